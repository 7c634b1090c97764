// Plain-text tools: line breaks, code pages, escaping, joining, splitting, indenting and wrapping.
#include "Toolset/Text/TextTools.h"

#include <cwctype>
#include <vector>

#include "PObj/CodePages.h"
#include "Toolset/Extensions/ResourceFile.h"

using PObj::CString;
using PObj::CUnicodeString;

namespace TextTools {

namespace {

constexpr wchar_t LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D;

bool IsSpace(wchar_t ch)
{
    return ch != 0 && iswspace(static_cast<wint_t>(ch)) != 0;
}

// The C escapes, searched in this order.
const struct {
    char character;
    char letter;
} standardEscapes[] = {
    {'\r', 'r'}, {'\n', 'n'}, {'\t', 't'}, {'\f', 'f'}, {'\v', 'v'}, {'\a', 'a'},
    {'\\', '\\'}, {'?', '?'}, {'"', '"'}, {'\'', '\''},
};

void AppendHex(CUnicodeString& out, unsigned value)
{
    wchar_t digits[16];
    int n = 0;
    do {
        digits[n++] = L"0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < 4)
        digits[n++] = L'0';
    while (n > 0)
        out += digits[--n];
}

CUnicodeString ReplaceZerosBySpaces(CUnicodeString text)
{
    const wchar_t* p = text.Ptr();
    int length = text.Length();
    int first = 0;
    while (first < length && p[first] != 0)
        first++;
    if (first == length)
        return text;
    wchar_t* buffer = text.GetBuffer(length);
    for (int i = first; i < length; i++)
        if (buffer[i] == 0)
            buffer[i] = L' ';
    text.ReleaseBuffer(length);
    return text;
}

CUnicodeString ReadUtf16(const unsigned char* bytes, int count, unsigned codePage, const CUnicodeString& name)
{
    if (count % 2 != 0)
        PObj::GenerateCheck(PObj::ERR_BAD_TEXT_FILE, name);
    bool marked = count >= 2 && ((codePage == PObj::CP_UTF16LE && bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                 (codePage == PObj::CP_UTF16BE && bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (marked) {
        bytes += 2;
        count -= 2;
    }
    if (count == 0)
        return CUnicodeString();  // nothing after the mark: an empty text
    std::vector<wchar_t> wide(static_cast<size_t>(count / 2));
    int converted = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), count,
                                        wide.data(), count / 2);
    if (converted == 0) {
        if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION)
            PObj::GenerateCheck(PObj::ERR_BAD_TEXT_FILE, name);
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return CUnicodeString();
    }
    return ReplaceZerosBySpaces(CUnicodeString(wide.data(), converted));
}

CUnicodeString ReadTextNamed(const void* data, int count, unsigned codePage, const CUnicodeString& name)
{
    if (count < 0 || (!data && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (count >= 2)
        codePage = DetectTextEncoding(bytes, count, codePage);
    if (codePage == PObj::CP_UTF16LE || codePage == PObj::CP_UTF16BE)
        return ReadUtf16(bytes, count, codePage, name);
    if (codePage == PObj::CP_UTF8 && count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    CString narrow;
    char* buffer = narrow.GetBuffer(count);
    for (int i = 0; i < count; i++)
        buffer[i] = bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]);
    narrow.ReleaseBuffer(count);
    return narrow.ToUnicode(codePage);
}

CUnicodeString ReadOpenFile(PObj::CBaseFile* file, unsigned codePage)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    int64_t length = file->GetLength();
    if (length < 0 || length > 0x7FFFFFFF) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    int got = length > 0 ? file->Read(bytes.data(), static_cast<int>(length)) : 0;
    return ReadTextNamed(bytes.data(), got, codePage, file->GetFileName());
}

}  // namespace

bool IsLineBreakChar(wchar_t ch)
{
    return ch == LF || ch == VT || ch == FF || ch == CR || ch == 0x2028 || ch == 0x2029;
}

int FindNextLine(const wchar_t* text, int position, int& breakStart)
{
    if (!text || position < 0) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int i = position; text[i] != 0; i++) {
        if (IsLineBreakChar(text[i])) {
            breakStart = i;
            return text[i] == CR && text[i + 1] == LF ? i + 2 : i + 1;
        }
    }
    return -1;
}

int FindPrevLine(const wchar_t* text, int position, int& lineStart)
{
    if (!text || position < 0) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    for (int i = position - 1; i >= 0; i--) {
        if (IsLineBreakChar(text[i])) {
            lineStart = i + 1;
            return text[i] == LF && i > 0 && text[i - 1] == CR ? i - 1 : i;
        }
    }
    return -1;
}

unsigned DetectTextEncoding(const void* data, int count, unsigned defaultCodePage)
{
    if (count < 0 || (!data && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return defaultCodePage;
    }
    if (count < 2)
        return defaultCodePage;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        return PObj::CP_UTF16LE;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        return PObj::CP_UTF16BE;
    return defaultCodePage;
}

CUnicodeString ReadText(const void* bytes, int count, unsigned codePage)
{
    return ReadTextNamed(bytes, count, codePage, CUnicodeString());
}

CUnicodeString ReadTextFile(PObj::CBaseFile* file, unsigned codePage)
{
    return ReadOpenFile(file, codePage);
}

CUnicodeString ReadTextFile(const CUnicodeString& fileName, unsigned codePage)
{
    PObj::CFile file(fileName, unsigned(PObj::CFile::modeRead) | unsigned(PObj::CFile::shareDenyWrite));
    return ReadOpenFile(&file, codePage);
}

CUnicodeString ReadTextResource(const wchar_t* name, const wchar_t* type, unsigned codePage, HMODULE module)
{
    CResourceFile file(name, type, module);
    return ReadOpenFile(&file, codePage);
}

void WriteTextFile(PObj::CBaseFile* file, const CUnicodeString& text, unsigned codePage)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    bool atStart = file->GetPosition() == 0;
    if (codePage == PObj::CP_UTF16LE || codePage == PObj::CP_UTF16BE) {
        bool bigEndian = codePage == PObj::CP_UTF16BE;
        std::vector<unsigned char> bytes;
        bytes.reserve(static_cast<size_t>(text.Length()) * 2 + 2);
        if (atStart) {
            bytes.push_back(bigEndian ? 0xFE : 0xFF);
            bytes.push_back(bigEndian ? 0xFF : 0xFE);
        }
        for (int i = 0; i < text.Length(); i++) {
            unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
            unsigned char low = static_cast<unsigned char>(unit & 0xFF), high = static_cast<unsigned char>(unit >> 8);
            bytes.push_back(bigEndian ? high : low);
            bytes.push_back(bigEndian ? low : high);
        }
        if (!bytes.empty())
            file->Write(bytes.data(), static_cast<int>(bytes.size()));
        return;
    }
    if (codePage == PObj::CP_UTF8 && atStart) {
        static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
        file->Write(mark, 3);
    }
    CString bytes = text.CreateString(codePage);
    if (bytes.Length() > 0)
        file->Write(bytes.Ptr(), bytes.Length());
}

void WriteTextFile(const CUnicodeString& fileName, const CUnicodeString& text, unsigned codePage)
{
    PObj::CFile file(fileName, unsigned(PObj::CFile::modeCreate) | unsigned(PObj::CFile::shareExclusive) | unsigned(PObj::CFile::modeWrite));
    WriteTextFile(&file, text, codePage);
    file.Close();
}

CUnicodeString CoverSpecialCharacters(const CUnicodeString& text, const wchar_t* specialCharacters,
                                      wchar_t escapeCharacter)
{
    if (!specialCharacters) {
        POBJ_INTERNAL_ERROR();
        return text;
    }
    auto special = [&](wchar_t ch) {
        return ch == escapeCharacter || static_cast<unsigned>(ch) < 0x20 || wcschr(specialCharacters, ch) != nullptr;
    };
    const wchar_t* p = text.Ptr();
    int first = 0;
    while (p[first] != 0 && !special(p[first]))
        first++;
    if (p[first] == 0)
        return text;
    CUnicodeString out(p, first);
    for (int i = first; p[i] != 0; i++) {
        if (special(p[i])) {
            out += escapeCharacter;
            AppendHex(out, static_cast<unsigned>(p[i]));
        } else {
            out += p[i];
        }
    }
    return out;
}

CUnicodeString UncoverSpecialCharacters(const CUnicodeString& text, wchar_t escapeCharacter)
{
    if (text.Find(escapeCharacter) < 0)
        return text;
    CUnicodeString out;
    int length = text.Length();
    for (int i = 0; i < length; i++) {
        int code = 0;
        if (text[i] == escapeCharacter && i + 4 < length && text.Mid(i + 1, 4).Value(code, 16) && code != 0) {
            out += static_cast<wchar_t>(code);
            i += 4;
        } else {
            out += text[i];
        }
    }
    return out;
}

CString EscapeChar(char ch)
{
    for (const auto& escape : standardEscapes) {
        if (escape.character == ch) {
            char pair[3] = {'\\', escape.letter, 0};
            return CString(pair);
        }
    }
    if (static_cast<unsigned char>(ch) > 0x1F)
        return CString(&ch, 1);
    CString out;
    out.Format("\\%03o", static_cast<unsigned>(static_cast<unsigned char>(ch)));
    return out;
}

CString EscapeString(const char* text)
{
    if (!text) {
        POBJ_INTERNAL_ERROR();
        return CString();
    }
    CString out;
    for (; *text; text++)
        out += EscapeChar(*text);
    return out;
}

CUnicodeString CharacterToString(uint32_t codePoint)
{
    if (codePoint > 0x10FFFF) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    if (codePoint > 0xFFFF) {
        wchar_t pair[2] = {static_cast<wchar_t>(((codePoint - 0x10000) >> 10) + 0xD800),
                           static_cast<wchar_t>((codePoint & 0x3FF) | 0xDC00)};
        return CUnicodeString(pair, 2);
    }
    wchar_t single = static_cast<wchar_t>(codePoint);
    return CUnicodeString(&single, 1);
}

CUnicodeString Join(const PObj::CArray<CUnicodeString>& strings, const wchar_t* separator)
{
    if (!separator) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    CUnicodeString out;
    for (int i = 0; i < strings.Size(); i++) {
        if (i > 0)
            out += separator;
        out += strings[i];
    }
    return out;
}

void Split(const wchar_t* text, const wchar_t* separator, PObj::CArray<CUnicodeString>& parts, unsigned flags)
{
    if (!text || !separator || *separator == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    parts.DeleteAll();
    size_t separatorLength = wcslen(separator);
    const wchar_t* start = text;
    for (;;) {
        const wchar_t* hit = wcsstr(start, separator);
        CUnicodeString part = hit ? CUnicodeString(start, static_cast<int>(hit - start)) : CUnicodeString(start);
        if (flags & SF_Trim)
            part.Trim();
        if (!(flags & SF_RemoveEmpty) || !part.IsEmpty())
            parts.Add(part);
        if (!hit)
            break;
        start = hit + separatorLength;
    }
}

void SplitIntoLines(const wchar_t* text, PObj::CArray<CUnicodeString>& lines)
{
    if (!text) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    lines.DeleteAll();
    int position = 0;
    while (text[position] != 0) {
        int breakStart = 0;
        int next = FindNextLine(text, position, breakStart);
        if (next < 0) {
            lines.Add(CUnicodeString(text + position));
            break;
        }
        lines.Add(CUnicodeString(text + position, breakStart - position));
        position = next;
    }
}

CUnicodeString Indent(const wchar_t* text, const wchar_t* indent)
{
    if (!text || !indent) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    CUnicodeString out;
    int position = 0;
    while (text[position] != 0) {
        out += indent;
        int breakStart = 0;
        int next = FindNextLine(text, position, breakStart);
        if (next < 0) {
            out += text + position;
            break;
        }
        out += CUnicodeString(text + position, next - position);
        position = next;
    }
    return out;
}

CUnicodeString Wrap(const wchar_t* text, const wchar_t* lineBreak, int width)
{
    if (!text || !lineBreak || width < 1) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    CUnicodeString out;
    int position = 0;
    while (text[position] != 0) {
        int breakStart = 0;
        int next = FindNextLine(text, position, breakStart);
        int lineEnd = next < 0 ? position + static_cast<int>(wcslen(text + position)) : breakStart;
        int begin = position;
        while (begin < lineEnd) {
            if (lineEnd - begin <= width) {
                out += CUnicodeString(text + begin, lineEnd - begin);
                break;
            }
            int cut = begin + width;
            if (!IsSpace(text[cut])) {
                int k = cut - 1;
                while (k >= begin && !IsSpace(text[k]))
                    k--;
                if (k >= begin)
                    cut = k + 1;
            }
            int pieceEnd = cut;
            while (pieceEnd > begin && IsSpace(text[pieceEnd - 1]))
                pieceEnd--;
            out += CUnicodeString(text + begin, pieceEnd - begin);
            int resume = cut;
            while (resume < lineEnd && IsSpace(text[resume]))
                resume++;
            if (resume >= lineEnd)
                break;
            out += lineBreak;
            begin = resume;
        }
        if (next < 0)
            break;
        out += lineBreak;
        position = next;
    }
    return out;
}

CUnicodeString Trim(const CUnicodeString& text)
{
    CUnicodeString copy(text);
    copy.Trim();
    return copy;
}

}  // namespace TextTools
