/*
 * Checks how long paths are shortened for display, and how the folder of shared files is looked up
 * in a settings file. The shortening tests pass a maximum in characters or use the variants that
 * need a window or device, which report internal errors here. The lookup tests redirect the global
 * resources folder to a scratch folder, so the SharedFiles fixture has to put the old setting back
 * after each of them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PObj/FileSystem.h"
#include "PObjTesting.h"
#include "ToolsTesting.h"
#include "Toolset/Tools/FileTools.h"

using ToolsTesting::Utf8;
using ToolsTesting::Wide;

TEST(FileTools, AbbreviateName)
{
    // The root and the name stay, and folders are dropped from the left until the rest fits. For a
    // maximum of 26, "/.../pages/scan.png" has 19 characters, while keeping "documents/" as well
    // would need 29. A server and its share count as the root. If even the name is too long,
    // keepName decides between the whole name and an empty text.
    const struct {
        const char* path;
        int maximum;
        bool keepName;
        const char* expected;
    } cases[] = {
        {"C:\\aaa\\bbb\\ccc\\file.txt", 20, true, "C:\\...\\ccc\\file.txt"},
        {"C:\\aaa\\bbb\\ccc\\file.txt", 23, true, "C:\\aaa\\bbb\\ccc\\file.txt"},  // fits
        {"/home/user/documents/pages/scan.png", 26, true, "/.../pages/scan.png"},
        {"/home/user/documents/pages/scan.png", 17, true, "/.../scan.png"},
        {"/home/user/documents/pages/scan.png", 8, true, "scan.png"},    // name alone: no room for "/..."
        {"/home/user/documents/pages/scan.png", 5, true, "scan.png"},    // name longer than the maximum
        {"/home/user/documents/pages/scan.png", 5, false, ""},
        {"\\\\server\\share\\dir\\deeper\\sub\\file.txt", 32, true, "\\\\server\\share\\...\\sub\\file.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(File::AbbreviateName(Wide(c.path), c.maximum, c.keepName)))
            << c.path << " " << c.maximum;
}

TEST(FileTools, UnavailableVariantsAreInternalErrors)
{
    PObj::CUnicodeString result;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { File::AbbreviateName(L"/a/b", HWND(nullptr), true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { File::GetFileCompression(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { File::SetFileCompression(nullptr, true); }));
    {
        // Under this policy a call returns after reporting its error, so the fallback results can
        // be checked as well. The recorder must have seen one report for each of the four calls.
        PObj::TInternalErrorPolicy old = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
        PObjTesting::InternalErrorRecorder recorder;
        EXPECT_EQ("/a/b.txt", Utf8(File::AbbreviateName(L"/a/b.txt", 0, nullptr, true)));
        EXPECT_EQ("b.txt", Utf8(File::AbbreviateName(L"/a/b.txt", -1, nullptr, true)));
        EXPECT_EQ("", Utf8(File::AbbreviateName(L"/a/b.txt", -1, nullptr, false)));
        EXPECT_EQ("", Utf8(File::AbbreviateName(L"/a/b.txt", HWND(nullptr), true)));
        EXPECT_EQ(4u, recorder.Count());
        // The policy outlives this test unless it is restored. The checks above are EXPECT, which
        // carry on after a failure, so this line is still reached.
        PObj::SetInternalErrorPolicy(old);
    }
}

namespace {

class SharedFiles : public ToolsTesting::ScratchFolder {
protected:
    void SetUp() override
    {
        // The base class goes first because it provides the folder used below.
        ScratchFolder::SetUp();
        saved = PObj::FileSystem::GetResourcesDir();
        PObj::FileSystem::SetResourcesDir(Wide(folder.string()));
    }
    void TearDown() override
    {
        PObj::FileSystem::SetResourcesDir(saved);
        ScratchFolder::TearDown();
    }
    std::string Resources() const { return folder.string() + "/"; }
    PObj::CUnicodeString saved;
};


TEST_F(SharedFiles, MissingSettingsFileGivesTheResourcesFolder)
{
    EXPECT_EQ(Resources(), Utf8(File::GetSharedFilesFolder(L"x64")));
    EXPECT_FALSE(File::HasSharedFilesFolder(L"x64"));
}

TEST_F(SharedFiles, FoldersRelativeOrAbsolute)
{
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the first lookup. An entry with an empty value counts as no entry.
    std::ofstream(Path("SharedFiles.ini")) << "[Folders]\nx64=Worker64\nabs=/opt/shared\nempty=\n";
    EXPECT_EQ(Resources() + "Worker64", Utf8(File::GetSharedFilesFolder(L"x64")));
    EXPECT_TRUE(File::HasSharedFilesFolder(L"x64"));
    EXPECT_EQ("/opt/shared", Utf8(File::GetSharedFilesFolder(L"abs")));
    EXPECT_EQ(Resources(), Utf8(File::GetSharedFilesFolder(L"empty")));
    EXPECT_FALSE(File::HasSharedFilesFolder(L"empty"));
    EXPECT_FALSE(File::HasSharedFilesFolder(L"other"));
}

}  // namespace
