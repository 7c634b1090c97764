// Disk files: open modes, fixed-width values through the file interface, seeking from the three
// origins, the end-of-file test, the Win32-style open, file status, the file message handler and the
// whole-file text operations.
#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/FileMessageHandler.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/MessageBox.h"
#include "PObj/TempFile.h"
#include "PObj/Time.h"
#include "Tests.h"

using PObj::CArray;
using PObj::CFile;
using PObj::CString;
using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../FileTest";

const wchar_t* const wideText = L"abcd\nefgh\nxyz\n";
const char* const byteText = "abcd\nefgh\nxyz\n";

bool holdsLines(const CArray<CString>& lines)
{
    return lines.Size() == 4 && lines[0] == CString("abcd") && lines[1] == CString("efgh") &&
           lines[2] == CString("xyz") && lines[3].IsEmpty();
}

bool holdsWideLines(const CArray<CUnicodeString>& lines)
{
    return lines.Size() == 4 && lines[0] == CUnicodeString(L"abcd") && lines[1] == CUnicodeString(L"efgh") &&
           lines[2] == CUnicodeString(L"xyz") && lines[3].IsEmpty();
}

CUnicodeString readText(const CUnicodeString& name)
{
    CUnicodeString text;
    CFile::ReadText(name, text, 0);
    return text;
}

void writeBytes(const CUnicodeString& name)
{
    CFile file(name, 0x1021);
    file.Write(byteText, 14);
    file.Close();
    SELF_CHECK(!file.IsOpen());
}

void testRecord()
{
    const CUnicodeString n1 = PObj::TempFile::New(L"tmp", L"tmp");
    CFile file(n1, 0x1041);
    PObj::CBaseFile& base = file;
    SELF_CHECK(file.IsOpen());
    SELF_CHECK(file.Handle() != -1);
    SELF_CHECK(file.UnicodeName() == n1);
    SELF_CHECK(file.UnicodeName() == n1);

    const uint8_t byte = 25;
    const uint16_t word = 30000;
    const uint32_t dword = 100000;
    const uint16_t last = 777;
    base.Write(&byte, 1);
    base.Write(&word, 2);
    base.Write(&dword, 4);
    file.Write("Str", 3);
    base.Write(&last, 2);
    file.Close();

    file.Open(n1, 0x40);
    uint8_t readByte = 0;
    uint16_t readWord = 0;
    uint32_t readDword = 0;
    file.ReadRecord(&readByte, 1);
    SELF_CHECK(readByte == 25);
    file.ReadRecord(&readWord, 2);
    SELF_CHECK(readWord == 30000);
    file.ReadRecord(&readDword, 4);
    SELF_CHECK(readDword == 100000);
    char text[3] = {};
    SELF_CHECK(file.Read(text, 3) == 3);
    SELF_CHECK(text[0] == 'S' && text[1] == 't' && text[2] == 'r');
    file.ReadRecord(&readWord, 2);
    SELF_CHECK(readWord == 777);

    base.Seek(0, PObj::CBaseFile::begin);
    file.ReadRecord(&readByte, 1);
    SELF_CHECK(readByte == 25);
    file.Seek(2147483647, PObj::CBaseFile::begin);
    base.Seek(0, PObj::CBaseFile::end);
    file.Seek(-2, PObj::CBaseFile::current);
    file.ReadRecord(&readWord, 2);
    SELF_CHECK(readWord == 777);
    SELF_CHECK(file.IsEndOfFile());
    file.Close();

    SELF_CHECK_CALL(file.Create(n1, 0x80000000u, 0, nullptr, 3, 0x80, nullptr, 0));
    file.ReadRecord(&readByte, 1);
    SELF_CHECK(readByte == 25);
    file.Close();

    PObj::CFileStatus status;
    CFile::GetStatus(n1, status);
    SELF_CHECK(PObj::FileSystem::GetNameExt(status.m_szFullName) == status.m_szFileName);
    const CUnicodeString modified =
        PObj::CTime(status.m_mtime).UnicodeFormat(L"\tFile modification time %H:%M:%S");
    PObj::MessageBoxW(nullptr, modified.Ptr(), nullptr, 0);
    PObj::TempFile::Delete(n1);

    CFile::GetStatus(L"/", status);
    SELF_CHECK(status.m_szFullName == CUnicodeString(L"/"));
    SELF_CHECK(status.m_szFileName.IsEmpty());
    SELF_CHECK((status.m_attribute & 0x10) != 0);
}

void testMessageFile()
{
    const CUnicodeString n2 = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::CFileMessageHandler handler(n2);
    PObj::CMessageHandlerSwitcher switcher(&handler, true, false);
    PObj::MessageBoxW(nullptr, L"Test1", nullptr, 0);
    PObj::MessageBoxW(nullptr, L"Test2\nTest3", nullptr, 0);
    switcher.End();
    SELF_CHECK(readText(n2) == CUnicodeString(L"Test1\r\nTest2\r\nTest3\r\n"));
    PObj::TempFile::Delete(n2);
}

void testWholeFileText()
{
    const CUnicodeString n3 = PObj::TempFile::New(L"tmp", L"tmp");
    writeBytes(n3);
    SELF_CHECK(readText(n3) == CUnicodeString(wideText));
    CArray<CUnicodeString> lines;
    CFile::ReadText(n3, lines, 0);
    SELF_CHECK(holdsWideLines(lines));
    CFile::WriteText(n3, lines);
    const CUnicodeString joined = readText(n3);
    SELF_CHECK(joined == CUnicodeString(L"abcd\r\nefgh\r\nxyz\r\n"));
    CFile::WriteText(n3, joined);
    CFile::ReadText(n3, lines, 0);
    SELF_CHECK(holdsWideLines(lines));
    PObj::TempFile::Delete(n3);

    // A hidden file is written and deleted like any other.
    const CUnicodeString n4 = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::FileSystem::SetAttributes(n4, PObj::FileSystem::GetAttributes(n4) | 0x2);
    CFile::WriteText(n4, CUnicodeString(L"Test hidden file\r\n"));
    PObj::TempFile::Delete(n4);

    // Stays in the temporary folder.
    const CUnicodeString n5 = PObj::TempFile::New(L"tmp", L"tmp");
    CFile::WriteANSIText(n5, CUnicodeString(wideText), 65001);
    SELF_CHECK(CFile::IsUnicode(n5));
    SELF_CHECK(readText(n5) == CUnicodeString(wideText));

    const CUnicodeString n6 = PObj::TempFile::New(L"tmp", L"tmp");
    writeBytes(n6);
    CString bytes;
    CFile::ReadANSIText(n6, bytes);
    SELF_CHECK(bytes == CString(byteText));
    CArray<CString> byteLines;
    CFile::ReadANSIText(n6, byteLines);
    SELF_CHECK(holdsLines(byteLines));
    CFile::WriteANSIText(n6, byteLines);
    const CUnicodeString wideJoined = readText(n6);
    SELF_CHECK(wideJoined == CUnicodeString(L"abcd\r\nefgh\r\nxyz\r\n"));
    CFile::WriteANSIText(n6, wideJoined, 0);
    byteLines.DeleteAt(0, byteLines.Size());
    CFile::ReadANSIText(n6, byteLines);
    SELF_CHECK(holdsLines(byteLines));
    PObj::TempFile::Delete(n6);
}

}  // namespace

void testFile()
{
    SetProgressText(L"Testing CFile");
    testRecord();
    testMessageFile();
    testWholeFileText();
}
