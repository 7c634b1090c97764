/*
 * Checks two unrelated helpers: CTempFolder, which makes a folder in its constructor and removes
 * it in its destructor, and CShiftCoder, which codes text by shifting its characters. The folder
 * tests put the object in an inner block, remember its name, and look at the disk after the block
 * has ended. The coder tests encode and decode with the same shift and expect the original text
 * back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "PObj/Guid.h"
#include "PObjTesting.h"
#include "ToolsTesting.h"
#include "Toolset/Tools/ShiftCoder.h"
#include "Toolset/Tools/TempFolder.h"

using ToolsTesting::Utf8;
using ToolsTesting::Wide;
namespace fs = std::filesystem;

namespace {
class TempFolder : public ToolsTesting::ScratchFolder {};

TEST_F(TempFolder, IsUniquePrivateAndNamedByAGuid)
{
    std::set<std::string> names;
    for (int i = 0; i < 5; i++) {
        CTempFolder temp(Wide(folder.string()));
        std::string name = Utf8(temp.GetName());
        // The set outlives each folder object, so a name that came up again would be noticed even
        // after its folder is gone.
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_EQ(folder.string(), fs::path(name).parent_path().string());
        GUID guid;
        EXPECT_TRUE(PObj::Value(Wide(fs::path(name).filename().string()), guid)) << name;
        struct stat info;
        ASSERT_EQ(0, stat(name.c_str(), &info));
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must
        // be exactly owner-only.
        EXPECT_EQ(0700u, info.st_mode & 07777u);
    }
}

TEST_F(TempFolder, RemovedWithItsContentsButNotWhatLinksPointAt)
{
    std::string outside = Path("outside");
    fs::create_directory(outside);
    std::ofstream(outside + "/keep.txt") << "keep";
    std::string name;
    int held = -1;
    {
        CTempFolder temp(Wide(folder.string()));
        name = Utf8(temp.GetName());
        fs::create_directories(name + "/a/b");
        std::ofstream(name + "/a/b/file.txt") << "data";
        std::ofstream(name + "/top.txt") << "top";
        // Removal has to delete the link itself. Following it would take keep.txt, which lies
        // outside the temporary folder.
        fs::create_directory_symlink(outside, name + "/link");
        held = open((name + "/top.txt").c_str(), O_RDONLY);  // a file held open does not hinder
    }
    close(held);
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST_F(TempFolder, UnremovableFolderStaysBehindWithoutAnException)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    std::string name;
    {
        CTempFolder temp(Wide(folder.string()));
        name = Utf8(temp.GetName());
        fs::create_directory(name + "/locked");
        std::ofstream(name + "/locked/file") << "x";
        // Deleting a file needs write permission on the folder that holds it, so without it the
        // destructor can not remove locked/file. It must not throw over that.
        chmod((name + "/locked").c_str(), 0500);
    }
    EXPECT_TRUE(fs::exists(name + "/locked/file"));
    // Gives the write permission back so that the leftovers can be deleted later.
    chmod((name + "/locked").c_str(), 0700);
}

// The folder is made with every missing folder above it; those stay when it goes.
TEST_F(TempFolder, MissingParentsAreMadeAndOutliveTheFolder)
{
    const std::string parent = Path("missing/levels");
    std::string name;
    {
        // Neither "missing" nor "levels" exists yet.
        CTempFolder temp(Wide(parent));
        name = Utf8(temp.GetName());
        EXPECT_EQ(parent, fs::path(name).parent_path().string());
        EXPECT_TRUE(fs::is_directory(name));
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(fs::is_directory(parent));
}

// A parent that cannot hold a folder passes the file exception of the creation to the caller.
TEST_F(TempFolder, ParentThatIsAFileRaisesTheFileException)
{
    const std::string parent = Path("plain-file");
    std::ofstream(parent) << "x";
    try {
        CTempFolder temp(Wide(parent));
        ADD_FAILURE() << "no exception";
    } catch (PObj::CFileException* e) {
        // The exception arrives as a pointer, so the handler has to release it with Delete. As the
        // constructor threw, no destructor runs for temp, and the plain file must still be there
        // afterwards.
        EXPECT_EQ(3, e->ErrorType());  // the path is not found: a file stands where a folder must be
        e->Delete();
    }
    EXPECT_TRUE(fs::is_regular_file(parent));
}

TEST(ShiftCoder, RoundTripsEveryCharacterOnAnyComputerName)
{
    // Names whose hash modulo 65536 is 0, or lies above 32767 (a negative shift as a signed value).
    std::vector<PObj::CUnicodeString> names = {L"", L"build-host", L"päge", L"WORKSTATION-01", L"localhost"};
    // Multiples of 7919 give forty differing names, and with them a spread of shifts to try.
    for (int i = 0; i < 40; i++)
        names.push_back(PObj::CUnicodeString::Formatted(L"host-%d", i * 7919));
    // Holds each value from 1 to 65535 once. Zero is left out because it ends a null-terminated
    // string.
    PObj::CUnicodeString all;
    for (int c = 1; c < 65536; c++)
        all += static_cast<wchar_t>(c);
    for (const PObj::CUnicodeString& name : names) {
        int shift = CShiftCoder::GetShift(name);
        ASSERT_GE(shift, 1) << Utf8(name);
        ASSERT_LE(shift, 65535) << Utf8(name);
        PObj::CUnicodeString coded = CShiftCoder::Encode(all, shift);
        ASSERT_EQ(all.Length(), coded.Length());
        // A zero in the coded text would cut it short wherever it is read as a null-terminated
        // string.
        for (int i = 0; i < coded.Length(); i++)
            ASSERT_NE(0, coded[i]) << Utf8(name) << " at " << i;
        PObj::CUnicodeString back;
        EXPECT_TRUE(CShiftCoder::Decode(coded, back, shift));
        EXPECT_TRUE(back == all) << Utf8(name);
    }
    // 0 and 65536 are the nearest values outside the valid shifts, 1 to 65535.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CShiftCoder::Encode(L"x", 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CShiftCoder::Encode(L"x", 65536); }));
}

TEST(ShiftCoder, ThisComputerRoundTripsAndChangesTheText)
{
    PObj::CUnicodeString text = L"/key:\"value with spaces\" \u00e4\u20ac";
    // No shift is passed, so Encode and Decode must each arrive at the same one by themselves. The
    // text mixes quotes, spaces and characters beyond ASCII.
    PObj::CUnicodeString coded = CShiftCoder::Encode(text);
    EXPECT_EQ(text.Length(), coded.Length());
    EXPECT_FALSE(coded == text);
    PObj::CUnicodeString back;
    EXPECT_TRUE(CShiftCoder::Decode(coded, back));
    EXPECT_TRUE(back == text);
}

}  // namespace
