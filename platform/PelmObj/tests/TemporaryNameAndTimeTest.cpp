// Temporary file names that live with their object, and local time texts in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "PObj/Archive.h"
#include "PObj/Environment.h"
#include "PObj/HeapManager.h"
#include "PObj/MemoryFile.h"
#include "PObj/MemoryManagers.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/Strings.h"
#include "PObj/TempFile.h"
#include "PObj/TemporaryFileName.h"
#include "PObj/Time.h"

namespace {

namespace fs = std::filesystem;

// Converts by the stored length rather than up to a terminator, so the bytes reach the path
// exactly as the UTF-8 conversion gave them.
fs::path pathOf(const PObj::CUnicodeString& name)
{
    const PObj::CString bytes = PObj::WideToUtf8(name.Ptr(), name.Length());
    return fs::path(std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())));
}

TEST(TemporaryFileName, ExistsWhileTheObjectLivesAndIsPrivate)
{
    fs::path kept;
    {
        PObj::CTemporaryFileName name(L"Tmp");
        // Copied out of the object because the last check needs the path after the block has ended
        // and the name object is gone.
        kept = pathOf(name.Name());
        ASSERT_TRUE(fs::is_regular_file(kept));
        EXPECT_EQ(kept.parent_path(), pathOf(PObj::TempFile::GetTemporaryDir()));
        EXPECT_EQ(kept.filename().string().rfind("Tmp", 0), 0u);
        // The mask covers read, write and execute for group and others. A file of mode 0600 gives
        // 0600 & 0077 = 0, while 0644 would leave 0044 and fail.
        EXPECT_EQ(fs::status(kept).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TemporaryFileName, TakesAFolderAndAnExtensionAndTwoNamesDiffer)
{
    // A folder of its own lets the emptiness check after the block count for something: nothing
    // but these two names ever put a file here.
    const PObj::CUnicodeString folder = PObj::TempFile::NewDirInDir(PObj::TempFile::GetTemporaryDir(), L"names");
    {
        PObj::CTemporaryFileName first(folder, L"\x4319", L"\x4319");
        PObj::CTemporaryFileName second(folder, L"\x4319", L"\x4319");
        EXPECT_NE(first.Name(), second.Name());
        EXPECT_EQ(pathOf(first.Name()).parent_path(), pathOf(folder));
        // The character U+4319 takes three bytes in UTF-8 (E4 8C 99), so prefix and extension are
        // both tested beyond ASCII. Comparing through pathOf keeps the two sides in the same
        // encoding.
        EXPECT_EQ(pathOf(first.Name()).extension().string(), pathOf(L".\x4319").string());
        // Deleting early removes the file but leaves the name readable, which the next check
        // relies on. The second file is left to its destructor.
        first.Delete();
        EXPECT_FALSE(fs::exists(pathOf(first.Name())));
        first.Delete();  // gone already: no error
        EXPECT_TRUE(fs::exists(pathOf(second.Name())));
    }
    EXPECT_TRUE(fs::is_empty(pathOf(folder)));
    PObj::TempFile::DeleteDir(folder);
}

TEST(TemporaryFileName, AMissingFolderIsACheckError)
{
    const PObj::CUnicodeString missing = PObj::TempFile::GetTemporaryDir() + L"/no such folder";
    bool raised = false;
    try {
        PObj::CTemporaryFileName name(missing, L"x");
    } catch (PObj::CException* e) {
        // PObj exceptions are thrown as pointers. The handler that ends one releases it with
        // Delete(), or the object would leak.
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST(TimeFormat, LocalTimeInTheCLocaleWhateverTheProcessLocale)
{
    const PObj::CTime time(2013, 12, 15, 21, 30, 0, 0, 0);
    const char* before = std::setlocale(LC_TIME, nullptr);
    // The text setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before the locale is changed.
    const std::string kept = before ? before : "C";
    std::setlocale(LC_TIME, "C.UTF-8");
    // In the C locale %x is month/day/two-digit year and %X is a 24-hour time, which turns 15
    // December 2013 into 12/15/13.
    EXPECT_EQ(time.UnicodeFormat(L"%x %X"), PObj::CUnicodeString(L"12/15/13 21:30:00"));
    EXPECT_EQ(time.UnicodeFormat(L"%Y-%m-%d %H:%M:%S"), PObj::CUnicodeString(L"2013-12-15 21:30:00"));
    EXPECT_EQ(time.UnicodeFormat(L""), PObj::CUnicodeString());
    // The locale belongs to the whole process; left changed, it would reach the tests that run
    // after this one.
    std::setlocale(LC_TIME, kept.c_str());
}

TEST(Environment, ReferencesAreExpandedAndUnknownOnesStay)
{
    // The bytes D1 8F are U+044F in UTF-8, so the expansion has to decode the value and not widen
    // it byte by byte.
    setenv("POBJ_TEST_FOLDER", "/data/\xd1\x8f", 1);
    unsetenv("POBJ_TEST_MISSING");
    // Marks pair up from left to right, and a pair whose name is not set is copied through with
    // both its marks. In "%%POBJ_TEST_FOLDER%%" the first two marks enclose an empty name, so the
    // set variable between the pairs is plain text. The literal before "b" is split because a hex
    // escape takes every hex digit that follows: \x44fb would be another character.
    const struct {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        {L"%POBJ_TEST_FOLDER%/out", L"/data/\x44f/out"},
        {L"a%POBJ_TEST_FOLDER%%POBJ_TEST_FOLDER%b", L"a/data/\x44f/data/\x44f" L"b"},
        {L"%POBJ_TEST_MISSING%/x", L"%POBJ_TEST_MISSING%/x"},
        // The name between two marks is " of ", not set; the closing mark opens nothing.
        {L"50% of %POBJ_TEST_FOLDER%", L"50% of %POBJ_TEST_FOLDER%"},
        {L"%POBJ_TEST_MISSING%POBJ_TEST_FOLDER%", L"%POBJ_TEST_MISSING%POBJ_TEST_FOLDER%"},
        {L"%%POBJ_TEST_FOLDER%%", L"%%POBJ_TEST_FOLDER%%"},
        {L"%POBJ_TEST_FOLDER%%%", L"/data/\x44f%%"},
        {L"%%", L"%%"},
        {L"100%", L"100%"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PObj::ExpandEnvironmentStringsW(c.text), PObj::CUnicodeString(c.expanded)) << pathOf(c.text);
    unsetenv("POBJ_TEST_FOLDER");
}

TEST(TempFile, TheRecordKnowsFilesAndFoldersUntilTheyAreDeletedOrMadePermanent)
{
    namespace TempFile = PObj::TempFile;
    // This folder holds the files made below, so one DeleteDir near the end clears them together.
    const PObj::CUnicodeString folder = TempFile::NewDir(L"record");
    EXPECT_TRUE(TempFile::IsTempDir(folder));
    EXPECT_FALSE(TempFile::IsTempFile(folder));

    const PObj::CUnicodeString file = TempFile::NewInDir(folder, L"My.Temp.File", L"txt");
    EXPECT_TRUE(fs::is_regular_file(pathOf(file)));
    EXPECT_TRUE(TempFile::IsTempFile(file));
    EXPECT_EQ(pathOf(file).filename().string().rfind("My.Temp.File", 0), 0u);
    EXPECT_EQ(pathOf(file).extension().string(), ".txt");
    // The prefix is 12 characters long and has dots of its own; neither dot may be taken for the
    // start of the extension.
    EXPECT_EQ(PObj::FileSystem::GetName(file).Left(12), PObj::CUnicodeString(L"My.Temp.File"));

    // Made permanent under its own name, the file stays and leaves the record.
    TempFile::MakePermanent(file, file);
    EXPECT_TRUE(fs::exists(pathOf(file)));
    EXPECT_FALSE(TempFile::IsTempFile(file));

    // Made permanent under another name, the file moves there.
    const PObj::CUnicodeString moved = TempFile::NewInDir(folder, L"m", L"");
    const PObj::CUnicodeString target = folder + L"/kept";
    TempFile::MakePermanent(moved, target);
    EXPECT_FALSE(fs::exists(pathOf(moved)));
    EXPECT_TRUE(fs::exists(pathOf(target)));

    // Made just before the folder goes, to show that DeleteDir also drops the record of files
    // inside it. The files made permanent above go with the folder as well: leaving the record
    // does not shield them from it.
    const PObj::CUnicodeString inside = TempFile::NewInDir(folder, L"in", L"tmp");
    TempFile::DeleteDir(folder);
    EXPECT_FALSE(fs::exists(pathOf(folder)));
    EXPECT_FALSE(TempFile::IsTempDir(folder));
    EXPECT_FALSE(TempFile::IsTempFile(inside));

    const PObj::CUnicodeString gone = TempFile::New(L"gone", L"tmp");
    TempFile::Delete(gone);
    EXPECT_FALSE(fs::exists(pathOf(gone)));
    EXPECT_FALSE(TempFile::IsTempFile(gone));
    TempFile::Delete(gone);  // already gone: no error
}

TEST(TempFile, TheRecordOutlivesTheHeapThatWasCurrentWhileNamesWereMade)
{
    namespace TempFile = PObj::TempFile;
    // Plain arrays hold the names because a string made under the heap below must not be used once
    // that heap is gone. Being static keeps this large block off the stack.
    static wchar_t names[25][1024];
    {
        PObj::CHeapManager heap;
        heap.Create(1);
        // Declared after the heap, so it is destroyed first: the previous memory manager is
        // current again before the heap goes away.
        PObj::CMemoryManagerSwitcher switcher(&heap);
        for (auto& name : names) {
            const PObj::CUnicodeString made = TempFile::New(L"heap", L"tmp");
            // The copy below checks no bounds. A length of at most 1023 leaves room for the
            // terminator.
            ASSERT_LT(made.Length(), 1024);
            wcscpy(name, made.Ptr());
        }
    }
    // The heap is gone with every block it handed out; the record still answers and grows.
    for (const auto& name : names)
        EXPECT_TRUE(TempFile::IsTempFile(name));
    // One more name after the heap's end makes the record add an entry, not just look up old ones.
    const PObj::CUnicodeString more = TempFile::New(L"heap", L"tmp");
    EXPECT_TRUE(TempFile::IsTempFile(more));
    for (const auto& name : names)
        TempFile::Delete(name);
    TempFile::Delete(more);
    EXPECT_FALSE(TempFile::IsTempFile(names[0]));
}

TEST(FileSystem, TheCurrentFolderEndsWithASeparatorAndNamesIgnoreOne)
{
    // Kept so that the process can return to it; the current folder is shared by the tests that
    // follow.
    const PObj::CUnicodeString before = PObj::FileSystem::GetCurrentDir();
    ASSERT_EQ(before[before.Length() - 1], L'/');
    const PObj::CUnicodeString folder = PObj::TempFile::NewDir(L"cwd");
    PObj::FileSystem::ChangeDir(folder);
    EXPECT_EQ(PObj::FileSystem::CmpNames(PObj::FileSystem::GetCurrentDir(), folder), 0);
    // Plain equality sees the closing separator that CmpNames ignored one line earlier, so the
    // expected text has to carry it.
    EXPECT_EQ(PObj::FileSystem::GetCurrentDir(), folder + L"/");
    // Leave the folder before deleting it, or the process would be left standing in a folder that
    // no longer exists.
    PObj::FileSystem::ChangeDir(before);
    PObj::TempFile::DeleteDir(folder);

    EXPECT_EQ(PObj::FileSystem::CmpNames(L"/a/b/", L"/a/b"), 0);
    EXPECT_EQ(PObj::FileSystem::CmpNames(L"/", L"/"), 0);
    // Only a closing separator is ignored. A name that merely begins with the other one is still
    // different.
    EXPECT_NE(PObj::FileSystem::CmpNames(L"/a/b", L"/a/bc"), 0);
    EXPECT_LT(PObj::FileSystem::CmpNames(L"/a/b/", L"/a/c"), 0);

    bool raised = false;
    try {
        PObj::FileSystem::ChangeDir(L"/no such folder here");
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST(TimeSpan, FieldsArePartsInCapitalsAndTotalsInSmallLetters)
{
    // The count is in units of 100 nanoseconds: 2091110000000 / 10000000 = 209111 seconds, which
    // is 2 * 86400 + 10 * 3600 + 5 * 60 + 11.
    const PObj::CTimeSpan span(INT64_C(2091110000000));  // 2 days 10:05:11
    // Capitals give what is left after the larger units, small letters the whole span: 209111
    // seconds are 3485 full minutes and 58 full hours. An unknown letter or a lone mark at the end
    // is copied as it stands.
    const struct {
        const wchar_t* format;
        const wchar_t* text;
    } cases[] = {
        {L"%D %H:%M:%S", L"2 10:05:11"},
        {L"%h %m %s", L"58 3485 209111"},
        {L"100%%", L"100%"},
        {L"%x", L"%x"},
        {L"50%", L"50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(span.UnicodeFormat(c.format), PObj::CUnicodeString(c.text)) << pathOf(c.format);
    // Minus 3600 seconds is one hour back. The sign shows on the total, and the minutes part stays
    // an unsigned "00".
    EXPECT_EQ(PObj::CTimeSpan(-INT64_C(36000000000)).UnicodeFormat(L"%h:%M"), PObj::CUnicodeString(L"-1:00"));

    const PObj::CTime a(1996, 2, 29, 15, 23, 10, 0, 0);
    const PObj::CTime b(1996, 2, 29, 15, 23, 10, 345, 129);
    // 345 milliseconds are 3450000 units and 129 microseconds are 1290, together 3451290.
    EXPECT_EQ((b - a).GetSpan(), 3451290);
    EXPECT_EQ((b - a).GetMilliseconds(), 345);
    EXPECT_EQ((b - a).GetMicroseconds(), 129);
    EXPECT_EQ(a + (b - a), b);
}

TEST(Time, RecordsAndTimeTAndTheArchiveGiveBackTheSameTime)
{
    const PObj::CTime leapDay(1996, 2, 29, 15, 23, 10, 0, 0);
    SYSTEMTIME local = {};
    leapDay.GetAsSystemTime(local);
    // Days count from Sunday as 0, and 29 February 1996 was a Thursday.
    EXPECT_EQ(local.wDayOfWeek, 4);
    // Local fields go back through the local constructor and GMT fields through the GMT one, so
    // the test holds in whatever time zone it runs.
    EXPECT_EQ(PObj::CTime(local), leapDay);
    SYSTEMTIME gmt = {};
    leapDay.GetAsSystemTimeGmt(gmt);
    EXPECT_EQ(PObj::CTime::CreateFromSystemTimeGmt(gmt), leapDay);
    EXPECT_EQ(PObj::CTime::CreateFromTimeT(0), PObj::CTime::CreateFromTimeGmt(1970, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_LT(PObj::GetZeroTime(), leapDay);
    EXPECT_GT(PObj::GetInfiniteTime(), PObj::CTime::CreateFromTimeGmt(30201, 1, 18, 21, 10, 59, 0, 0));
    EXPECT_EQ(PObj::CTime(30201, 1, 18, 21, 10, 59, 0, 0).UnicodeFormat(L"%Y"), PObj::CUnicodeString(L"30201"));
    EXPECT_EQ(PObj::CTime(1635, 5, 15, 0, 0, 0, 0, 0).UnicodeFormat(L"%d-%m-%Y"), PObj::CUnicodeString(L"15-05-1635"));

    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        archive << leapDay << PObj::CTimeSpan(-5);
        archive.Close();
    }
    // Both values together take sixteen bytes. A different length would mean that the stored form
    // has changed and older data no longer reads back.
    EXPECT_EQ(file.GetLength(), 16);
    // Storing left the position behind the data; loading has to start at the beginning again.
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CTime time;
    PObj::CTimeSpan span;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        archive >> time >> span;
        archive.Close();
    }
    EXPECT_EQ(time, leapDay);
    EXPECT_EQ(span, PObj::CTimeSpan(-5));
}

TEST(Environment, VariablesAreSetReadAndRemoved)
{
    EXPECT_TRUE(PObj::SetEnvironmentVariable(L"POBJ_TEST_\x44f", L"value \x44f"));
    EXPECT_EQ(PObj::GetEnvironmentVariableW(L"POBJ_TEST_\x44f"), PObj::CUnicodeString(L"value \x44f"));
    // A null value removes the variable, after which reading it gives an empty string.
    EXPECT_TRUE(PObj::SetEnvironmentVariable(L"POBJ_TEST_\x44f", nullptr));
    EXPECT_TRUE(PObj::GetEnvironmentVariableW(L"POBJ_TEST_\x44f").IsEmpty());
    EXPECT_TRUE(PObj::SetEnvironmentVariable(L"POBJ_TEST_\x44f", nullptr));  // not set: no error
    // A name may be neither empty nor contain "=", the sign that parts name and value in the
    // environment. Both are refused with false, not with an exception.
    EXPECT_FALSE(PObj::SetEnvironmentVariable(L"", L"x"));
    EXPECT_FALSE(PObj::SetEnvironmentVariable(L"A=B", L"x"));
    EXPECT_FALSE(PObj::GetUserNameW().IsEmpty());
    EXPECT_FALSE(PObj::GetComputerNameW().IsEmpty());
}

}  // namespace
