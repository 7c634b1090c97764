// Whole text files with byte-order marks, busy-file variants, escaping and the version text.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PObj/CodePages.h"
#include "PObjTesting.h"
#include "Toolset/TextFiles/TextFiles.h"

using PObj::CUnicodeString;

namespace {

using PObjTesting::W;

// Runs the SharedToolset text-file functions on real files in a folder made for each test. Put and
// Get reach the disk through standard streams, so stored bytes are set and checked independently
// of the functions under test. Read joins the two sides: it stores the given bytes in a file,
// opens that file with the library and returns the decoded text. The tests after the file tests
// work on strings and process queries and do without the folder.
class TextFiles : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/textfiles-XXXXXX";
        // The name is completed in pattern itself, so folder must be set after this call.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    CUnicodeString Name(const char* name) const { return CUnicodeString((folder / name).c_str()); }
    void Put(const char* name, const std::string& bytes) const
    {
        std::ofstream((folder / name).string(), std::ios::binary) << bytes;
    }
    std::string Get(const char* name) const
    {
        std::ifstream in((folder / name).string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CUnicodeString Read(const std::string& bytes, unsigned codePage) const
    {
        // The same name is used for each case, and opening the stream for output empties the file,
        // so nothing of the previous case remains.
        Put("in.txt", bytes);
        PObj::CFile file(Name("in.txt"), PObj::CFile::modeRead);
        return SharedToolset::ReadText(&file, codePage);
    }

    std::filesystem::path folder;
};


TEST_F(TextFiles, ReadsByTheByteOrderMark)
{
    // A mark decides before the code page: the bytes after EF BB BF are read as UTF-8 although
    // 1252 is passed. The mark itself does not appear in the text.
    struct Case {
        std::string bytes;
        unsigned codePage;
        std::wstring text;
    } cases[] = {
        {std::string("\xFF\xFEO\0K\0", 6), 0, L"OK"},
        {std::string("\xFE\xFF\0O\0K", 6), 0, L"OK"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), 0, std::wstring{0xD83D, 0xDE00}},  // a surrogate pair
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", 1252, L"\u00E9t\u00E9"},        // UTF-8 whatever the code page
        {"\xE9t\xE9", 1252, L"\u00E9t\u00E9"},                             // no mark: the code page
        {"\xC3\xA9t\xC3\xA9", PObj::CP_UTF8, L"\u00E9t\u00E9"},
        {std::string("a\0b", 3), 0, L"a b"},                                // zero bytes read as spaces
        {std::string("\xFF\xFE" "a\0\0\0b\0", 8), 0, L"a b"},
        {"", 0, L""},
        {"\xFF\xFE", 0, L""},  // only a mark: the empty text
        {"\xFE\xFF", 0, L""},
        {"\xEF\xBB\xBF", 0, L""},
        {"\xFF\xFE" "A", 1252, L"\u00FF\u00FE" L"A"},  // three bytes are never UTF-16
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, W(Read(c.bytes, c.codePage))) << c.bytes;
}

TEST_F(TextFiles, OddUtf16AndShortReadsFail)
{
    // After the mark three bytes remain, one and a half code units. Five bytes are therefore a bad
    // UTF-16 file, whereas the three-byte file in the test above is read by its code page.
    EXPECT_EQ(L"ERR_BAD_TEXT_FILE",
              PObjTesting::CheckErrorOf([&] { Read(std::string("\xFF\xFEO\0K", 5), 0); }));

    // A file that delivers fewer bytes than its length promises.
    Put("short.txt", std::string("\xFF\xFEO\0", 4));
    PObj::CFile file(Name("short.txt"), PObj::CFile::modeRead);
    // Passes reading and positioning on to the real file of four bytes but claims a length of 6,
    // so the reader waits for two bytes that do not come. Close does nothing here; the inner file
    // belongs to the test.
    struct LyingFile : PObj::CBaseFile {
        PObj::CFile& inner;
        explicit LyingFile(PObj::CFile& inner) : inner(inner) {}
        CUnicodeString GetFileName() const override { return inner.GetFileName(); }
        int Read(void* destination, int count) override { return inner.Read(destination, count); }
        void Write(const void* source, int count) override { inner.Write(source, count); }
        int64_t GetPosition() const override { return inner.GetPosition(); }
        int64_t Seek(int64_t offset, int origin) override { return inner.Seek(offset, origin); }
        void SetLength(int64_t length) override { inner.SetLength(length); }
        int64_t GetLength() const override { return 6; }
        void Abort() override {}
        void Flush() override {}
        void Close() override {}
    } lying(file);
    try {
        SharedToolset::ReadText(&lying, 0);
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(PObj::CFileException::endOfFile, e->ErrorType());
        // The name reaches the exception through the forwarded GetFileName, so it is that of the
        // real file.
        EXPECT_EQ(W(Name("short.txt")), W(e->FileName()));
        e->Delete();
    }
}

TEST_F(TextFiles, SplitsLinesKeepingAFinalEmptyLine)
{
    // Unlike TextTools::SplitIntoLines, a break at the end opens one more, empty line: two CR LF
    // give three empty lines. The empty text still gives no lines. E2 80 A8 and E2 80 A9 are the
    // UTF-8 forms of U+2028 and U+2029.
    struct Case {
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"a\r\nb\n", {L"a", L"b", L""}},
        {"a\rb\x0B" "c\x0C" "d", {L"a", L"b", L"c", L"d"}},
        {"\r\n\r\n", {L"", L"", L""}},
        {"\xEF\xBB\xBF" "x\xE2\x80\xA8y\xE2\x80\xA9z", {L"x", L"y", L"z"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Put("lines.txt", c.bytes);
        PObj::CFile file(Name("lines.txt"), PObj::CFile::modeRead);
        PObj::CArray<CUnicodeString> lines;
        // This entry must not show up in the result, since reading replaces the array's content.
        lines.Add(L"old");
        SharedToolset::ReadText(&file, lines, 0);
        std::vector<std::wstring> got;
        for (int i = 0; i < lines.Size(); i++)
            got.push_back(W(lines[i]));
        EXPECT_EQ(c.lines, got) << c.bytes;
    }
}

TEST_F(TextFiles, WritesUtf16LittleEndianAfterTheMarkAndCutsTheRest)
{
    // The old content is longer than the 10 bytes written below, and the file is opened without
    // modeCreate, so any x that writing failed to cut off would show up.
    Put("out.txt", std::string(40, 'x'));
    {
        PObj::CFile file(Name("out.txt"), PObj::CFile::modeReadWrite);
        SharedToolset::WriteText(&file, CUnicodeString(L"A\u00E9"));
        SharedToolset::WriteText(&file, CUnicodeString(L"\xD83D\xDE00"));  // appended, no second mark
    }
    EXPECT_EQ(std::string("\xFF\xFE" "A\0\xE9\0\x3D\xD8\x00\xDE", 10), Get("out.txt"));

    PObj::CArray<CUnicodeString> lines;
    {
        PObj::CFile file(Name("none.txt"), unsigned(PObj::CFile::modeCreate) | unsigned(PObj::CFile::modeWrite));
        // An empty list writes nothing, not even the mark, and the new file stays at zero bytes.
        SharedToolset::WriteText(&file, lines);
    }
    EXPECT_EQ("", Get("none.txt"));

    lines.Add(L"one");
    lines.Add(L"");
    lines.Add(L"two");
    {
        PObj::CFile file(Name("lines.txt"), unsigned(PObj::CFile::modeCreate) | unsigned(PObj::CFile::modeReadWrite));
        SharedToolset::WriteText(&file, lines);
        // Writing leaves the position at the end, so the file has to be rewound before it is read
        // back.
        file.Seek(0, PObj::CBaseFile::begin);
        PObj::CArray<CUnicodeString> back;
        SharedToolset::ReadText(&file, back, 0);
        ASSERT_EQ(3, back.Size());
        EXPECT_EQ(L"two", W(back[2]));
    }
    // Breaks stand between the lines, with none after the last; otherwise reading would return a
    // fourth, empty line. The size is 2 for the mark, 6 for one, 4 for each of two CR LF and 6 for
    // two, 22 in all.
    EXPECT_EQ(std::string("\xFF\xFEo\0n\0e\0\r\0\n\0\r\0\n\0t\0w\0o\0", 22), Get("lines.txt"));
}

TEST_F(TextFiles, BusyFileVariantsWaitForAnotherProcess)
{
    CUnicodeString name = Name("busy.txt");
    SharedToolset::SaveTextSync(name, L"first", 0);
    EXPECT_EQ(L"first", W(SharedToolset::LoadTextSync(name, 0)));
    EXPECT_EQ(std::string("\xFF\xFE" "f\0i\0r\0s\0t\0", 12), Get("busy.txt"));

    // A second process holds the file exclusively for a moment.
    int ready[2];
    // The child reports through this pipe that it holds the file. Without that signal the parent
    // could try to read before the lock exists.
    ASSERT_EQ(0, pipe(ready));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PObj::CFile held;
        bool opened = held.Open(name, PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive);
        // A failed open is reported as 0 instead of leaving the parent waiting for a byte.
        char byte = opened ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        usleep(400 * 1000);
        held.Close();
        // _exit ends the child here. If it ran on, it would repeat the rest of the test and remove
        // the folder the parent still uses.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ('1', byte);
    try {
        // With a limit of 0 the call does not wait, so it fails while the child holds the file.
        SharedToolset::LoadTextSync(name, 0);
        ADD_FAILURE() << "read a file held exclusively";
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(32, e->ErrorType());  // sharing violation
        e->Delete();
    }
    // The limit of 5000 outlasts the child's hold of 400 milliseconds, so the save gets through
    // once the file is released.
    SharedToolset::SaveTextSync(name, L"second", 5000);
    int status = 0;
    // Collects the ended child, so that it does not remain as a zombie process.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(L"second", W(SharedToolset::LoadTextSync(name, -1)));
}

TEST(TextEscapes, CoverAndUncoverSpecialCharacters)
{
    // The semicolon is covered because it is listed, % because it is the escape character, and
    // tab, CR and LF without being listed. The semicolon is U+003B, hence %003B.
    struct Case {
        const wchar_t* text;
        const wchar_t* covered;
    } cases[] = {
        {L"plain", L"plain"},
        {L"a\tb;c%d", L"a%0009b%003Bc%0025d"},
        {L"\r\n", L"%000D%000A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.covered, W(SharedToolset::CoverSpecialCharacters(c.text, L";", L'%'))) << c.text;
        EXPECT_EQ(c.text, W(SharedToolset::UncoverSpecialCharacters(c.covered, L'%'))) << c.covered;
    }
    // Processing stops at the first zero character.
    EXPECT_EQ(L"a%003B", W(SharedToolset::CoverSpecialCharacters(CUnicodeString(L"a;\0;", 4), L";", L'%')));
    // A character beyond U+FFFF is its surrogate pair: each unit is covered and restored.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    // The pair also serves as the list of special characters, so its two halves are found there as
    // separate units.
    EXPECT_EQ(L"%D83D%DE00", W(SharedToolset::CoverSpecialCharacters(CUnicodeString(pair, 2), pair, L'%')));
    EXPECT_EQ(std::wstring(pair), W(SharedToolset::UncoverSpecialCharacters(L"%D83D%DE00", L'%')));
    // Five digits are not read: the fifth stays a character of its own.
    EXPECT_EQ(L"\u1F60" L"0", W(SharedToolset::UncoverSpecialCharacters(L"%1F600", L'%')));
    // Too few or invalid digits, and a code of zero, stay as written.
    for (const wchar_t* kept : {L"%123", L"50%", L"%12G4", L"%0000"})
        EXPECT_EQ(kept, W(SharedToolset::UncoverSpecialCharacters(kept, L'%'))) << kept;
}

TEST(TextVersion, VersionAndProcessQueries)
{
    // The version text is compared in full, so a change of version number has to be made here too.
    EXPECT_EQ(L"12.00", W(SharedToolset::VersionNumberString()));
    EXPECT_FALSE(SharedToolset::IsRunningUnderLocalSystem());
    EXPECT_TRUE(SharedToolset::AllowSetForegroundWindow());
}

}  // namespace
