// Code points as wide strings and C-style escapes of characters and strings.
#include <cstdio>

#include "Toolset/Strings/StringTools.h"

namespace PObjExt {

namespace {

struct CEscapePair {
    unsigned character;
    char letter;
};
const CEscapePair escapeTable[] = {
    {'\n', 'n'}, {'\t', 't'}, {'\v', 'v'},  {'\b', 'b'},  {'\r', 'r'}, {'\f', 'f'},
    {'\a', 'a'}, {'\\', '\\'}, {'?', '?'}, {'\'', '\''}, {'"', '"'}, {0, '0'},
};

// The escape letter of a table character, or 0.
char EscapeLetter(unsigned c)
{
    for (const CEscapePair& pair : escapeTable)
        if (pair.character == c)
            return pair.letter;
    return 0;
}

PObj::CString Escape(unsigned c, bool wide)
{
    if (char letter = EscapeLetter(c)) {
        const char text[3] = {'\\', letter, 0};
        return PObj::CString(text);
    }
    if (c >= 32 && c <= 127) {
        const char text[2] = {static_cast<char>(c), 0};
        return PObj::CString(text);
    }
    char text[8];
    snprintf(text, sizeof text, wide ? "\\x%04X" : "\\x%02X", c);
    return PObj::CString(text);
}

}  // namespace

PObj::CUnicodeString CharacterToString(uint32_t codePoint)
{
    if (codePoint > 0x10FFFF) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    if (codePoint < 0x10000)
        return PObj::CUnicodeString(static_cast<wchar_t>(codePoint), 1);
    const wchar_t pair[3] = {static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
                             static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)), 0};
    return PObj::CUnicodeString(pair, 2);
}

PObj::CString EscapeChar(char c)
{
    return Escape(static_cast<unsigned char>(c), false);
}

PObj::CString EscapeChar(wchar_t c)
{
    return Escape(static_cast<unsigned>(c) & 0xFFFF, true);
}

PObj::CString EscapeString(const PObj::CString& text)
{
    PObj::CString result;
    for (int i = 0; i < text.Length(); i++)
        result += EscapeChar(text[i]);
    return result;
}

PObj::CString EscapeString(const PObj::CUnicodeString& text)
{
    PObj::CString result;
    for (int i = 0; i < text.Length(); i++)
        result += EscapeChar(text[i]);
    return result;
}

}  // namespace PObjExt
