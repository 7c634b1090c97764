// The port layer's attribute, folder-listing and current-folder calls over a real folder.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/PortFileFind.h"
#include "PObj/PortLayer.h"
#include "PObj/PortSync.h"

namespace {

// Calls the Win32-style functions on a real temporary folder and compares their results and
// last-error codes with the expected ones. The folder is made and removed with standard calls, so
// the functions under test are not needed for the setup. Paths given to the helpers are relative
// to that folder and start with a slash; an empty one means the folder itself.
class PortFileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-find-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Widens byte by byte, which is right for ASCII paths such as those used here.
    std::wstring Wide(const std::string& path) const
    {
        std::string full = folder + path;
        return std::wstring(full.begin(), full.end());
    }
    // Collects names in a set, so the order of the listing does not matter. The error is written
    // just when the search cannot start; otherwise the caller's value stays.
    std::set<std::wstring> List(const std::string& pattern, DWORD* error = nullptr)
    {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(Wide(pattern).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return names;
        }
        do
            names.insert(data.cFileName);
        while (FindNextFileW(find, &data));
        // Read before FindClose, which could change the last error. It tells a finished listing
        // from one that broke off.
        EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
        EXPECT_TRUE(FindClose(find));
        return names;
    }
    std::string folder;
};

TEST_F(PortFileFindTest, ListsMatchingEntries)
{
    std::ofstream(folder + "/a.xml") << "a";
    std::ofstream(folder + "/b.png") << "b";
    std::filesystem::create_directory(folder + "/Untitled.VQ12.0");
    // The pattern also brings the entries "." and "..", as on Windows.
    EXPECT_EQ((std::set<std::wstring>{L".", L"..", L"a.xml", L"b.png", L"Untitled.VQ12.0"}), List("/*.*"));
    EXPECT_EQ((std::set<std::wstring>{L"Untitled.VQ12.0"}), List("/Untitled.VQ12.*"));
    DWORD error = 0;
    EXPECT_TRUE(List("/*.doc", &error).empty());
    // Two failures are told apart: an existing folder without a match, and a folder that is
    // missing.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
    EXPECT_TRUE(List("/missing/*.*", &error).empty());
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), error);
}

TEST_F(PortFileFindTest, AttributesAndTheReadOnlyBit)
{
    std::ofstream(folder + "/a.xml") << "a";
    // The normal attribute is reported alone, so it must be gone once the file is read-only and
    // return when that is lifted.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), GetFileAttributesW(Wide("/a.xml").c_str()));
    EXPECT_TRUE(GetFileAttributesW(Wide("").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Wide("/none").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    ASSERT_TRUE(SetFileAttributesW(Wide("/a.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), GetFileAttributesW(Wide("/a.xml").c_str()));
    ASSERT_TRUE(SetFileAttributesW(Wide("/a.xml").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), GetFileAttributesW(Wide("/a.xml").c_str()));
}

TEST_F(PortFileFindTest, SetCurrentDirectory)
{
    // The current folder is shared by the whole process, so it is restored at the end, before
    // TearDown deletes the folder.
    char previous[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_TRUE(SetCurrentDirectoryW(Wide("").c_str()));
    // canonical resolves links, as the temporary folder may be reached through one.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::current_path());
    EXPECT_FALSE(SetCurrentDirectoryW(Wide("/missing").c_str()));
    ASSERT_EQ(0, chdir(previous));
}

}  // namespace
