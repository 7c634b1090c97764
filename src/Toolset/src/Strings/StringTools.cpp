// URI percent-encoding, word wrapping, indenting and line splitting.
#include <cwctype>

#include "Toolset/Strings/StringTools.h"

namespace PObjExt {

namespace {

// The characters besides ASCII letters and digits that a URI carries unencoded.
const char* UriCharacters()
{
    static const PObj::CString characters("!#$&'()*+,-./:;=?@_~");
    return characters.Ptr();
}

bool MayStandInUri(char c)
{
    return IsAsciiDigitOrLetter(c) || (c != 0 && strchr(UriCharacters(), c) != nullptr);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool IsSpace(wchar_t c)
{
    return c != 0 && iswspace(static_cast<wint_t>(c)) != 0;
}

}  // namespace

PObj::CString EncodeStringAsUri(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    int count = 0;
    for (int i = 0; i < bytes.Length(); i++)
        if (!MayStandInUri(bytes[i]))
            count++;
    if (count == 0)
        return bytes;
    static const char digits[] = "0123456789ABCDEF";
    PObj::CString result;
    char* out = result.GetBuffer(bytes.Length() + 2 * count);
    int n = 0;
    for (int i = 0; i < bytes.Length(); i++) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (MayStandInUri(static_cast<char>(byte))) {
            out[n++] = static_cast<char>(byte);
        } else {
            // Always two digits, so that every encoded byte decodes back.
            out[n++] = '%';
            out[n++] = digits[byte >> 4];
            out[n++] = digits[byte & 0xF];
        }
    }
    result.ReleaseBuffer(n);
    return result;
}

bool IsCorrectUriEncodedString(const PObj::CString& text)
{
    const int length = text.Length();
    for (int i = 0; i < length; i++) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= length)
                return false;
            if (!IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!MayStandInUri(c)) {
            return false;
        }
    }
    return true;
}

PObj::CUnicodeString DecodeStringAsUri(const PObj::CString& text)
{
    if (text.Find('%') < 0)
        return text.ToUnicode(PObj::CP_ACP);
    if (!IsCorrectUriEncodedString(text)) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    PObj::CString bytes;
    char* out = bytes.GetBuffer(text.Length());
    int n = 0;
    for (int i = 0; i < text.Length(); i++) {
        if (text[i] == '%') {
            out[n++] = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out[n++] = text[i];
        }
    }
    bytes.ReleaseBuffer(n);
    return bytes.ToUnicode(PObj::CP_UTF8);
}

PObj::CUnicodeString WrapText(const PObj::CUnicodeString& text, const PObj::CUnicodeString& separator, int width)
{
    if (width < 1) {
        POBJ_INTERNAL_ERROR();
        return text;
    }
    const int length = text.Length();
    PObj::CUnicodeString result;
    int a = 0;
    while (a < length) {
        int end = length - a < width ? length : a + width;
        if (end < length && !IsSpace(text[end])) {
            int k = end - 1;
            while (k >= a && !IsSpace(text[k]))
                k--;
            end = k >= a ? k + 1 : a + width;
        }
        PObj::CUnicodeString line = text.Mid(a, end - a);
        line.Trim();
        if (!result.IsEmpty() && !line.IsEmpty())
            result += separator;
        result += line;
        a = end;
        while (a < length && IsSpace(text[a]))
            a++;
    }
    return result;
}

PObj::CUnicodeString IndentText(const wchar_t* text, const wchar_t* indent)
{
    if (!text || !indent) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    PObj::CUnicodeString result;
    if (*text == 0)
        return result;
    int start = 0;
    while (text[start] != 0) {
        result += indent;
        int next = FindNextLine(text, start);
        if (next < 0) {
            result += text + start;
            break;
        }
        result += PObj::CUnicodeString(text + start, next - start);
        start = next;
    }
    return result;
}

void SplitIntoLines(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& lines)
{
    lines.DeleteAll();
    if (text.IsEmpty()) {
        lines.Add(PObj::CUnicodeString());
        return;
    }
    int start = 0;
    for (;;) {
        int lineBreak = -1;
        int next = FindNextLine(text.Ptr(), start, &lineBreak);
        if (next < 0) {
            if (start < text.Length())
                lines.Add(text.Mid(start));
            return;
        }
        lines.Add(text.Mid(start, lineBreak - start));
        if (next >= text.Length()) {
            lines.Add(PObj::CUnicodeString());
            return;
        }
        start = next;
    }
}

int FindNextLine(const wchar_t* text, int start, int* breakIndex)
{
    if (breakIndex)
        *breakIndex = -1;
    if (!text || start < 0) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int k = start; text[k] != 0; k++) {
        if (IsLineBreak(text[k])) {
            if (breakIndex)
                *breakIndex = k;
            return text[k] == L'\r' && text[k + 1] == L'\n' ? k + 2 : k + 1;
        }
    }
    return -1;
}

int FindPrevLine(const wchar_t* text, int index, int* lineStart)
{
    if (lineStart)
        *lineStart = -1;
    if (!text || index < 0) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int k = index - 1; k >= 0; k--) {
        if (IsLineBreak(text[k])) {
            if (lineStart)
                *lineStart = k + 1;
            return k > 0 && text[k - 1] == L'\r' && text[k] == L'\n' ? k - 1 : k;
        }
    }
    return -1;
}

}  // namespace PObjExt
