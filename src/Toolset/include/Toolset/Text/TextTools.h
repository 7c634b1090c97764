// Plain-text tools: line breaks, reading and writing text in code pages, escaping, joining,
// splitting, indenting and wrapping.
//
// Line breaks everywhere: LF, VT, FF, CR, the pair CR LF (one break), U+2028 and U+2029.
// Code pages: 1200 UTF-16 little-endian (mark FF FE), 1201 UTF-16 big-endian (mark FE FF), 65001
// UTF-8 (mark EF BB BF), 0 the system's default; any other is an 8-bit code page.
#pragma once

#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace TextTools {

enum TSplitFlags : unsigned {
    SF_Trim = 1,            // trim each part
    SF_RemoveEmpty = 2,     // drop parts that are empty (after trimming)
};

// Whether the character is one of the line-break characters (CR LF counts as one break).
bool IsLineBreakChar(wchar_t ch);

// Searches from position on for the next break: answers the index just after it and sets breakStart
// to where it begins; -1 (breakStart unchanged) when the text ends first.
int FindNextLine(const wchar_t* text, int position, int& breakStart);
// Searches backwards from position - 1 for a break: answers where it begins and sets lineStart to
// the index after it; -1 when the position is 0 or no break precedes it.
int FindPrevLine(const wchar_t* text, int position, int& lineStart);

// 1200 for FF FE, 1201 for FE FF, else the default (the UTF-8 mark included).
unsigned DetectTextEncoding(const void* bytes, int count, unsigned defaultCodePage);
// The text of the bytes: a UTF-16 mark overrides the code page; UTF-16 that is not valid raises
// PObj::ERR_BAD_TEXT_FILE; malformed bytes of other code pages become U+FFFD. Zero characters
// become spaces.
PObj::CUnicodeString ReadText(const void* bytes, int count, unsigned codePage);
// Reads from the file's position to its end.
PObj::CUnicodeString ReadTextFile(PObj::CBaseFile* file, unsigned codePage);
PObj::CUnicodeString ReadTextFile(const PObj::CUnicodeString& fileName, unsigned codePage);
// The text of a module resource (the first module that holds it when none is given), read as a file
// in that code page; a missing resource raises as CResourceFile does.
PObj::CUnicodeString ReadTextResource(const wchar_t* name, const wchar_t* type, unsigned codePage,
                                      HMODULE module = nullptr);

// Writes the text at the file's position, with the code page's mark when the position is 0.
void WriteTextFile(PObj::CBaseFile* file, const PObj::CUnicodeString& text, unsigned codePage);
// Creates or truncates the file.
void WriteTextFile(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text, unsigned codePage);

// The escape character, characters below U+0020 and the special characters become the escape
// character and at least four upper-case hex digits of their code ("%" -> "\0025").
PObj::CUnicodeString CoverSpecialCharacters(const PObj::CUnicodeString& text, const wchar_t* specialCharacters,
                                            wchar_t escapeCharacter);
PObj::CUnicodeString UncoverSpecialCharacters(const PObj::CUnicodeString& text, wchar_t escapeCharacter);

// C escapes into 8-bit text: "\r", "\n", "\t", "\f", "\v", "\a", "\\", "\?", "\"", "\'", other
// bytes below 0x20 as three octal digits, everything else unchanged.
PObj::CString EscapeChar(char ch);
PObj::CString EscapeString(const char* text);

// One character, or the surrogate pair of a code point above U+FFFF.
PObj::CUnicodeString CharacterToString(uint32_t codePoint);

PObj::CUnicodeString Join(const PObj::CArray<PObj::CUnicodeString>& strings, const wchar_t* separator);
// Cuts the text at every separator (n separators give n + 1 parts), then applies TSplitFlags.
void Split(const wchar_t* text, const wchar_t* separator, PObj::CArray<PObj::CUnicodeString>& parts,
           unsigned flags);
// The lines without their breaks; a break at the very end starts no further line.
void SplitIntoLines(const wchar_t* text, PObj::CArray<PObj::CUnicodeString>& lines);
// The indent before every line; nothing after a break at the very end.
PObj::CUnicodeString Indent(const wchar_t* text, const wchar_t* indent);
// Lines cut at whitespace to at most width characters (longer words are cut hard), joined by the
// given line break, which also replaces the text's own breaks.
PObj::CUnicodeString Wrap(const wchar_t* text, const wchar_t* lineBreak, int width);
PObj::CUnicodeString Trim(const PObj::CUnicodeString& text);

}  // namespace TextTools
