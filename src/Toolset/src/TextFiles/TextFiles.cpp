// Whole text files with byte-order marks, escaping of special characters and the version text.
#include "Toolset/TextFiles/TextFiles.h"

#include <climits>
#include <vector>

#include "PObj/CodePages.h"
#include "PObj/LibraryInit.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "Toolset/Text/TextTools.h"

using PObj::CUnicodeString;

namespace SharedToolset {

namespace {

constexpr int MajorVersion = 12;
constexpr int MinorVersion = 0;

bool IsUtf16Mark(const unsigned char* bytes, bool& bigEndian)
{
    bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    return bigEndian || (bytes[0] == 0xFF && bytes[1] == 0xFE);
}

// Reads the rest of the file after the mark as UTF-16 units, one per wide element.
CUnicodeString ReadUtf16(PObj::CBaseFile* file, int length, bool bigEndian)
{
    if (length % 2 != 0)
        PObj::GenerateCheck(PObj::ERR_BAD_TEXT_FILE, file->GetFileName());
    int count = length / 2 - 1;
    if (count == 0)
        return CUnicodeString();
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 2);
    file->ReadRecord(bytes.data(), count * 2);
    CUnicodeString text;
    wchar_t* units = text.GetBuffer(count);
    for (int i = 0; i < count; i++) {
        unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
        wchar_t unit = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
        units[i] = unit == 0 ? L' ' : unit;
    }
    text.ReleaseBuffer(count);
    return text;
}

// Reads count bytes of 8-bit text in the code page; zero bytes read as spaces.
CUnicodeString Read8Bit(PObj::CBaseFile* file, int count, unsigned codePage)
{
    PObj::CString bytes;
    char* buffer = bytes.GetBuffer(count);
    if (count > 0)
        file->ReadRecord(buffer, count);
    for (int i = 0; i < count; i++)
        if (buffer[i] == 0)
            buffer[i] = ' ';
    bytes.ReleaseBuffer(count);
    return bytes.ToUnicode(codePage);
}

// The UTF-16 little-endian bytes of the text, after the mark when asked.
void WriteUnits(PObj::CBaseFile* file, const CUnicodeString& text, bool withMark)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(text.Length()) * 2 + 2);
    if (withMark) {
        bytes.push_back(static_cast<unsigned char>(PObj::UnicodeFileTag & 0xFF));
        bytes.push_back(static_cast<unsigned char>(PObj::UnicodeFileTag >> 8));
    }
    for (int i = 0; i < text.Length(); i++) {
        unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    if (!bytes.empty())
        file->Write(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

CUnicodeString VersionNumberString()
{
    return CUnicodeString::Formatted(L"%d.%02d", MajorVersion, MinorVersion);
}

bool IsRunningUnderLocalSystem()
{
    return false;
}

bool AllowSetForegroundWindow()
{
    return true;
}

CUnicodeString ReadText(PObj::CBaseFile* file, unsigned codePage)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    int64_t fileLength = file->GetLength();
    if (fileLength < 0 || fileLength > INT_MAX) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    const int length = static_cast<int>(fileLength);
    unsigned char head[3];
    // A file of three bytes is never UTF-16; one of only the two bytes of a mark is the empty text.
    if (length == 2 || length > 3) {
        file->ReadRecord(head, 2);
        bool bigEndian = false;
        if (IsUtf16Mark(head, bigEndian))
            return ReadUtf16(file, length, bigEndian);
        file->Seek(0, PObj::CBaseFile::begin);
    }
    if (length > 2) {
        file->ReadRecord(head, 3);
        if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
            return Read8Bit(file, length - 3, PObj::CP_UTF8);
        file->Seek(0, PObj::CBaseFile::begin);
    }
    return Read8Bit(file, length, codePage);
}

void ReadText(PObj::CBaseFile* file, PObj::CArray<CUnicodeString>& lines, unsigned codePage)
{
    lines.DeleteAll();
    CUnicodeString text = ReadText(file, codePage);
    if (text.IsEmpty())
        return;
    const wchar_t* p = text.Ptr();
    int position = 0;
    for (;;) {
        int breakStart = 0;
        int next = TextTools::FindNextLine(p, position, breakStart);
        if (next < 0) {
            lines.Add(CUnicodeString(p + position, text.Length() - position));
            return;
        }
        lines.Add(CUnicodeString(p + position, breakStart - position));
        position = next;
    }
}

void WriteText(PObj::CBaseFile* file, const CUnicodeString& text)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int64_t position = file->GetPosition();
    if (position < 0 || position > INT_MAX) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    WriteUnits(file, text, position == 0);
    file->SetLength(file->GetPosition());
}

void WriteText(PObj::CBaseFile* file, const PObj::CArray<CUnicodeString>& lines)
{
    for (int i = 0; i < lines.Size(); i++)
        WriteText(file, i + 1 < lines.Size() ? lines[i] + L"\r\n" : lines[i]);
}

CUnicodeString LoadTextSync(const CUnicodeString& fileName, int busyWait)
{
    PObj::CFile file;
    File::CBusyFileAccess(busyWait, nullptr).Open(file, fileName, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite);
    CUnicodeString text = ReadText(&file, 0);
    file.Close();
    return text;
}

void SaveTextSync(const CUnicodeString& fileName, const CUnicodeString& text, int busyWait)
{
    PObj::CFile file;
    File::CBusyFileAccess(busyWait, nullptr)
        .Open(file, fileName, unsigned(PObj::CFile::modeCreate) | unsigned(PObj::CFile::modeReadWrite),
              PObj::CFile::shareExclusive);
    WriteUnits(&file, text, true);
    file.Close();
}

CUnicodeString CoverSpecialCharacters(const CUnicodeString& text, const wchar_t* specialCharacters,
                                      wchar_t escapeCharacter)
{
    return TextTools::CoverSpecialCharacters(text, specialCharacters, escapeCharacter);
}

CUnicodeString UncoverSpecialCharacters(const CUnicodeString& text, wchar_t escapeCharacter)
{
    return TextTools::UncoverSpecialCharacters(text, escapeCharacter);
}

}  // namespace SharedToolset
