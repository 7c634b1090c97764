// Character classes, C-style escapes, URI percent-encoding, word wrapping, indenting and line
// splitting. Wide strings hold UTF-16 code units, one per element; byte strings hold bytes.
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace PObjExt {

// --- character classes (bytes are taken unsigned; wide IsAscii forms look at the low 16 bits) ---
inline bool IsAscii(char c)
{
    return static_cast<unsigned char>(c) < 128;
}
inline bool IsAscii(wchar_t c)
{
    return (static_cast<unsigned>(c) & 0xFFFF) < 128;
}
inline bool IsAsciiNonControl(char c)
{
    return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 127;
}
inline bool IsAsciiNonControl(wchar_t c)
{
    unsigned low = static_cast<unsigned>(c) & 0xFFFF;
    return low >= 32 && low <= 127;
}
inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
inline bool IsAsciiDigitOrLetter(char c)
{
    return IsAsciiDigit(c) || IsAsciiLetter(c);
}
inline bool IsAsciiDigitOrLetter(wchar_t c)
{
    return IsAsciiDigit(c) || IsAsciiLetter(c);
}
inline bool IsHexDigit(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsHexDigit(wchar_t c)
{
    return IsAsciiDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}
// LF, VT, FF, CR, U+2028 and U+2029.
inline bool IsLineBreak(wchar_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x2028 || c == 0x2029;
}

// One element, or the surrogate pair of a code point above U+FFFF; above U+10FFFF an internal error.
PObj::CUnicodeString CharacterToString(uint32_t codePoint);

// A backslash and a letter for the characters of the C escape table (\n \t \v \b \r \f \a \\ \? \'
// \" \0), the character itself from 32 to 127, otherwise "\x" and two (bytes) or four (wide: the
// low 16 bits) upper-case hexadecimal digits.
PObj::CString EscapeChar(char c);
PObj::CString EscapeChar(wchar_t c);
PObj::CString EscapeString(const PObj::CString& text);
PObj::CString EscapeString(const PObj::CUnicodeString& text);

// --- URIs -----------------------------------------------------------------------------------------
// The UTF-8 bytes of the text; every byte other than ASCII letters, digits and
// "!#$&'()*+,-./:;=?@_~" is written as '%' and two upper-case hexadecimal digits.
PObj::CString EncodeStringAsUri(const PObj::CUnicodeString& text);
// Every '%' is followed by two hexadecimal digits and every other byte may stand unencoded in a URI.
bool IsCorrectUriEncodedString(const PObj::CString& text);
// The inverse of EncodeStringAsUri; text that is not correctly encoded is an internal error.
PObj::CUnicodeString DecodeStringAsUri(const PObj::CString& text);

// --- lines ----------------------------------------------------------------------------------------
// Breaks the text into lines of at most width characters at spaces (a word longer than the width is
// cut), trims each line and joins the non-empty lines with the separator.
PObj::CUnicodeString WrapText(const PObj::CUnicodeString& text, const PObj::CUnicodeString& separator, int width);
// Puts the indent before every line; nothing after a final line break.
PObj::CUnicodeString IndentText(const wchar_t* text, const wchar_t* indent);
// The lines without their breaks; an empty text, and a break at the very end, give an empty line.
void SplitIntoLines(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& lines);
// The start of the line after the first break at or after start, or -1; the break's own index goes to
// breakIndex (-1 when none). CR LF counts as one break.
int FindNextLine(const wchar_t* text, int start, int* breakIndex = nullptr);
// The index where the last break before index begins (the CR of a CR LF pair), or -1; the start of
// the line after that break goes to lineStart (-1 when none).
int FindPrevLine(const wchar_t* text, int index, int* lineStart = nullptr);

}  // namespace PObjExt
