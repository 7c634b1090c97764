// Temporary file names that live with their object, and local time texts in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "PObj/Environment.h"
#include "PObj/Strings.h"
#include "PObj/TempFile.h"
#include "PObj/TemporaryFileName.h"
#include "PObj/Time.h"

namespace {

namespace fs = std::filesystem;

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
        kept = pathOf(name.Name());
        ASSERT_TRUE(fs::is_regular_file(kept));
        EXPECT_EQ(kept.parent_path(), pathOf(PObj::TempFile::GetTemporaryDir()));
        EXPECT_EQ(kept.filename().string().rfind("Tmp", 0), 0u);
        EXPECT_EQ(fs::status(kept).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TemporaryFileName, TakesAFolderAndAnExtensionAndTwoNamesDiffer)
{
    const PObj::CUnicodeString folder = PObj::TempFile::NewDirInDir(PObj::TempFile::GetTemporaryDir(), L"names");
    {
        PObj::CTemporaryFileName first(folder, L"\x4319", L"\x4319");
        PObj::CTemporaryFileName second(folder, L"\x4319", L"\x4319");
        EXPECT_NE(first.Name(), second.Name());
        EXPECT_EQ(pathOf(first.Name()).parent_path(), pathOf(folder));
        EXPECT_EQ(pathOf(first.Name()).extension().string(), pathOf(L".\x4319").string());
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
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST(TimeFormat, LocalTimeInTheCLocaleWhateverTheProcessLocale)
{
    const PObj::CTime time(2013, 12, 15, 21, 30, 0, 0, 0);
    const char* before = std::setlocale(LC_TIME, nullptr);
    const std::string kept = before ? before : "C";
    std::setlocale(LC_TIME, "C.UTF-8");
    EXPECT_EQ(time.UnicodeFormat(L"%x %X"), PObj::CUnicodeString(L"12/15/13 21:30:00"));
    EXPECT_EQ(time.UnicodeFormat(L"%Y-%m-%d %H:%M:%S"), PObj::CUnicodeString(L"2013-12-15 21:30:00"));
    EXPECT_EQ(time.UnicodeFormat(L""), PObj::CUnicodeString());
    std::setlocale(LC_TIME, kept.c_str());
}

TEST(Environment, ReferencesAreExpandedAndUnknownOnesStay)
{
    setenv("POBJ_TEST_FOLDER", "/data/\xd1\x8f", 1);
    unsetenv("POBJ_TEST_MISSING");
    const struct {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        {L"%POBJ_TEST_FOLDER%/out", L"/data/\x44f/out"},
        {L"a%POBJ_TEST_FOLDER%%POBJ_TEST_FOLDER%b", L"a/data/\x44f/data/\x44f" L"b"},
        {L"%POBJ_TEST_MISSING%/x", L"%POBJ_TEST_MISSING%/x"},
        {L"50% of %POBJ_TEST_FOLDER%", L"50% of /data/\x44f"},
        {L"%%", L"%%"},
        {L"100%", L"100%"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PObj::ExpandEnvironmentStringsW(c.text), PObj::CUnicodeString(c.expanded)) << pathOf(c.text);
    unsetenv("POBJ_TEST_FOLDER");
}

}  // namespace
