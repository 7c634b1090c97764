// Whole-file text of disk files, file status, the Win32-style open, archives opened later and the
// message handler switch that ends before its destruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/MemoryFile.h"
#include "PObj/CurrentMessageHandler.h"
#include "PObj/FileMessageHandler.h"
#include "PObj/FileShare.h"
#include "PObj/MessageBox.h"
#include "PObj/Strings.h"
#include "PObj/TempFile.h"

namespace FileTextTests {

using PObj::CArray;
using PObj::CFile;
using PObj::CString;
using PObj::CUnicodeString;

// Checks whole-file text, file status, archives and the message handler against real files in a
// folder made fresh for each test. Put and Bytes go through the standard streams, so what the
// library wrote is compared byte for byte without its own reading code, and Utf8 turns the
// library's wide names into names those streams take. Failures arrive as exceptions thrown by
// pointer, which the catching test must release with Delete.
std::string Utf8(const CUnicodeString& text)
{
    const CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// A file that can't be opened gives an empty string, not an error, so a comparison with expected
// bytes fails instead of the helper.
std::string Bytes(const CUnicodeString& name)
{
    std::ifstream in(Utf8(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller's next line. Existing content is replaced.
void Put(const CUnicodeString& name, const std::string& bytes)
{
    std::ofstream(Utf8(name), std::ios::binary) << bytes;
}

class FileText : public testing::Test {
protected:
    void SetUp() override { folder = PObj::TempFile::NewDir(L"text"); }
    void TearDown() override { PObj::TempFile::DeleteDir(folder); }
    CUnicodeString Name(const wchar_t* name) const { return folder + L"/" + name; }
    CUnicodeString folder;
};

TEST_F(FileText, WideTextIsMarkedAndReadsBackUnchanged)
{
    const CUnicodeString name = Name(L"wide.txt");
    // Mixes "\n" and "\r\n" on purpose: read as one text both stay as they are, read as lines both
    // count as an end.
    const CUnicodeString text(L"abcd\n\x44f\x4319\r\nxyz\n");
    CFile::WriteText(name, text);
    EXPECT_EQ(Bytes(name).substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_TRUE(CFile::IsUnicode(name));
    CUnicodeString read;
    CFile::ReadText(name, read, 0);
    EXPECT_EQ(read, text);

    CArray<CUnicodeString> lines;
    CFile::ReadText(name, lines, 0);
    // The "\n" after "xyz" opens a fourth, empty line: "abcd", the two wide characters, "xyz", "".
    ASSERT_EQ(lines.Size(), 4);
    EXPECT_EQ(lines[1], CUnicodeString(L"\x44f\x4319"));
    EXPECT_TRUE(lines[3].IsEmpty());
    CFile::WriteText(name, lines);
    CFile::ReadText(name, read, 0);
    // Four lines are joined by three "\r\n". The empty last line supplies the closing line end, so
    // reading and writing lines neither adds nor loses one, but a lone "\n" becomes "\r\n".
    EXPECT_EQ(read, CUnicodeString(L"abcd\r\n\x44f\x4319\r\nxyz\r\n"));
}

TEST_F(FileText, BytesStayAsTheyStandAndUtf8IsMarked)
{
    const CUnicodeString name = Name(L"bytes.txt");
    Put(name, "abcd\nefgh\nxyz\n");
    EXPECT_FALSE(CFile::IsUnicode(name));
    CUnicodeString wide;
    CFile::ReadText(name, wide, 0);
    EXPECT_EQ(wide, CUnicodeString(L"abcd\nefgh\nxyz\n"));
    CString bytes;
    CFile::ReadANSIText(name, bytes);
    EXPECT_EQ(bytes, CString("abcd\nefgh\nxyz\n"));

    CArray<CString> lines;
    CFile::ReadANSIText(name, lines);
    ASSERT_EQ(lines.Size(), 4);
    EXPECT_EQ(lines[2], CString("xyz"));
    CFile::WriteANSIText(name, lines);
    EXPECT_EQ(Bytes(name), "abcd\r\nefgh\r\nxyz\r\n");

    // Code page 65001 is UTF-8: the file gets the mark EF BB BF, then U+044F as D1 8F. With that
    // mark IsUnicode holds too, and ReadText drops the mark from the text.
    CFile::WriteANSIText(name, CUnicodeString(L"\x44f\n"), 65001);
    EXPECT_EQ(Bytes(name), "\xEF\xBB\xBF\xD1\x8F\n");
    EXPECT_TRUE(CFile::IsUnicode(name));
    CFile::ReadText(name, wide, 0);
    EXPECT_EQ(wide, CUnicodeString(L"\x44f\n"));
    // Latin-1 has no mark, so the file is just four bytes, with U+00E9 as the single byte E9.
    CFile::WriteANSIText(name, CUnicodeString(L"caf\xe9"), PObj::CP_LATIN1);
    EXPECT_EQ(Bytes(name), "caf\xE9");
    EXPECT_EQ(CString(L"caf\xe9", PObj::CP_LATIN1), CString("caf\xE9"));
    EXPECT_EQ(CString("caf\xE9").CreateUnicodeString(PObj::CP_LATIN1), CUnicodeString(L"caf\xe9"));
}

TEST_F(FileText, AMissingFileIsAFileException)
{
    CUnicodeString text;
    // Stays 0 if nothing is thrown, which makes the check after the catch fail.
    int kind = 0;
    try {
        CFile::ReadText(Name(L"missing"), text, 0);
    } catch (PObj::CFileException* e) {
        kind = e->ErrorType();
        e->Delete();
    }
    EXPECT_EQ(kind, 2);  // not found
    try {
        CFile::WriteText(Name(L"no folder/x"), text);
        ADD_FAILURE();
    } catch (PObj::CFileException* e) {
        e->Delete();
    }
}

TEST_F(FileText, StatusAndTheWin32StyleOpen)
{
    const CUnicodeString name = Name(L"record.bin");
    Put(name, std::string("\x19\x30\x75", 3));
    PObj::CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name, status));
    EXPECT_EQ(status.m_szFullName, name);
    EXPECT_EQ(status.m_szFileName, CUnicodeString(L"record.bin"));
    EXPECT_EQ(status.m_size, 3);
    EXPECT_FALSE(status.IsDirectory());
    EXPECT_GT(status.m_mtime, 0);
    // The root has a full name but no last part, so the file name is empty. The status object is
    // reused, so the old "record.bin" must be cleared.
    ASSERT_TRUE(CFile::GetStatus(L"/", status));
    EXPECT_EQ(status.m_szFullName, CUnicodeString(L"/"));
    EXPECT_TRUE(status.m_szFileName.IsEmpty());
    EXPECT_TRUE(status.IsDirectory());
    EXPECT_FALSE(CFile::GetStatus(Name(L"missing"), status));

    CFile file;
    // The fifth argument decides how the name is treated: 3 opens an existing file and fails on a
    // missing one, 1 makes a new file and fails if the name is taken. Failure is a false result
    // here, not an exception.
    ASSERT_TRUE(file.Create(name, 0x80000000u, 0, nullptr, 3, 0x80, nullptr, 0));
    EXPECT_NE(file.Handle(), -1);
    unsigned char first = 0;
    file.ReadRecord(&first, 1);
    EXPECT_EQ(first, 0x19);
    file.Close();
    // Close puts the handle back to -1, after which the same object can be used for another
    // Create.
    EXPECT_EQ(file.Handle(), -1);
    EXPECT_FALSE(file.Create(name, 0x80000000u, 0, nullptr, 1, 0x80, nullptr, 0));  // exists already
    EXPECT_FALSE(file.Create(Name(L"missing"), 0x80000000u, 0, nullptr, 3, 0x80, nullptr, 0));
    ASSERT_TRUE(file.Create(Name(L"new"), 0xC0000000u, 3, nullptr, 1, 0x80, nullptr, 0));
    file.Write("ab", 2);
    file.Close();
    EXPECT_EQ(Bytes(Name(L"new")), "ab");
}

TEST_F(FileText, AnArchiveOpenedLaterWritesWhereItsFileStands)
{
    PObj::CMemoryFile file;
    file.Write("xy", 2);
    PObj::CArchive archive(4096);
    // The file stands at 2 after "xy", so the four bytes of the int go to offsets 2 to 5 and the
    // length becomes 6. Loading needs the Seek back to 2, as the archive starts where its file
    // stands.
    archive.Open(&file, PObj::CArchive::store);
    archive << 7;
    archive.Close();
    EXPECT_EQ(file.GetLength(), 6);
    file.Seek(2, PObj::CBaseFile::begin);
    archive.Open(&file, PObj::CArchive::load);
    int value = 0;
    archive >> value;
    EXPECT_EQ(value, 7);
    archive.Close();
}

TEST_F(FileText, MessagesGoToTheFileEachEndedByALineEnd)
{
    const CUnicodeString name = Name(L"messages.txt");
    {
        PObj::CFileMessageHandler handler(name);
        // The handler is a local object, so the last argument must be false: the switcher may not
        // delete it. Being declared later, the switcher is also destroyed first.
        PObj::CMessageHandlerSwitcher switcher(&handler, true, false);
        PObj::MessageBoxW(nullptr, L"Test1", L"caption", 0);
        PObj::MessageBoxW(nullptr, L"Test2\nTest3\r\n\x44f", nullptr, 0);
        switcher.End();
        PObj::MessageBoxW(nullptr, L"not in the file", nullptr, 0);
    }
    // The explicit length is needed because the text is full of zero bytes: 2 for the mark plus 24
    // UTF-16 units of 2 bytes make 50. The digits are written as \x31 and so on, since "\0"
    // followed by "1" would be read as one octal escape.
    const std::string expected("\xFF\xFET\0e\0s\0t\0\x31\0\r\0\n\0T\0e\0s\0t\0\x32\0\r\0\n\0T\0e\0s\0t\0\x33\0\r\0\n\0\x4F\x04\r\0\n\0",
                               50);
    EXPECT_EQ(Bytes(name), expected);

    // A file that already holds text without the mark goes on in UTF-8; one with the mark in UTF-16.
    const CUnicodeString plain = Name(L"plain.txt");
    Put(plain, "before\r\n");
    {
        PObj::CFileMessageHandler handler(plain);
        handler.ShowMessage(nullptr, L"after \x44f", L"", 0);
        // A second handler on a file that has the mark appends without writing another. U+1F600
        // becomes the pair D83D DE00, four bytes, and the line end adds four more.
        PObj::CFileMessageHandler again(name);
        again.ShowMessage(nullptr, L"\x1F600", L"", 0);
    }
    EXPECT_EQ(Bytes(plain), "before\r\nafter \xD1\x8F\r\n");
    EXPECT_EQ(Bytes(name), expected + std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8));

    // Constructing a handler for an impossible path raises nothing; the error comes with the first
    // message, so the constructor can stand outside the try.
    PObj::CFileMessageHandler nowhere(Name(L"no folder/messages.txt"));
    try {
        nowhere.ShowMessage(nullptr, L"lost", L"", 0);
        ADD_FAILURE();
    } catch (PObj::CFileException* e) {
        e->Delete();
    }
}

TEST_F(FileText, AttributesReadOnlyTakesEffectTheOthersAreAccepted)
{
    const CUnicodeString name = Name(L"attributes");
    Put(name, "x");
    const DWORD normal = PObj::FileSystem::GetAttributes(name);
    EXPECT_EQ(normal, 0x80u);
    PObj::FileSystem::SetAttributes(name, normal | 0x2);  // hidden: no place here, no error
    // Setting 0x1 makes the file read-only, and setting 0x80 later takes that away again, so 0x80
    // is reported once more.
    PObj::FileSystem::SetAttributes(name, 0x1);
    EXPECT_EQ(PObj::FileSystem::GetAttributes(name) & 0x1, 0x1u);
    PObj::FileSystem::SetAttributes(name, 0x80);
    EXPECT_EQ(PObj::FileSystem::GetAttributes(name), 0x80u);
    EXPECT_EQ(PObj::FileSystem::GetAttributes(folder) & 0x10, 0x10u);
    try {
        PObj::FileSystem::GetAttributes(Name(L"missing"));
        ADD_FAILURE();
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(e->ErrorType(), 2);
        e->Delete();
    }
}

// A minimal handler: the switcher test compares its address with the current handler to see which
// one is in force.
class CCountingHandler : public PObj::CMessageHandler {
public:
    int ShowMessage(HWND, const CUnicodeString&, const CUnicodeString&, UINT) override
    {
        shown++;
        return 0;
    }
    int shown = 0;
};

TEST(MessageHandlerSwitcher, EndsBeforeItIsDestroyed)
{
    CCountingHandler handler;
    {
        PObj::CMessageHandlerSwitcher switcher(&handler, true, false);
        EXPECT_EQ(PObj::GetCurrentMessageHandler(), &handler);
        switcher.End();
        EXPECT_NE(PObj::GetCurrentMessageHandler(), &handler);
        switcher.End();  // once is enough
    }
    // The destructor ran after End and must not have put the handler back.
    EXPECT_NE(PObj::GetCurrentMessageHandler(), &handler);
    {
        // With false as the second argument the switcher leaves the current handler alone.
        PObj::CMessageHandlerSwitcher inactive(&handler, false, false);
        EXPECT_NE(PObj::GetCurrentMessageHandler(), &handler);
    }
    CCountingHandler* owned = new CCountingHandler;
    PObj::CMessageHandlerSwitcher owner(owned, true, true);
    owner.End();  // deletes the handler (the sanitizers see a leak otherwise)
    // The handler is gone by now; its pointer is compared, not followed.
    EXPECT_NE(PObj::GetCurrentMessageHandler(), owned);
}

}  // namespace FileTextTests
