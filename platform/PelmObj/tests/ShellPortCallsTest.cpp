// Task memory, MulDiv, the colour setting and the program's folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/Strings.h"

namespace ShellPortCallsTests {

TEST(MulDivTest, RoundsAndRefusesWhatDoesNotFit)
{
    // Results are rounded to the nearest, halves away from zero: 20/3 gives 7, and -1/2 gives -1.
    // The product may exceed 32 bits as long as the quotient fits, as with 100000 * 100000 /
    // 100000. A zero denominator or a quotient of 2147483648 gives -1, which is also a valid
    // result.
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {
        {12, 96, 72, 16},    {10, 1, 3, 3},     {10, 2, 3, 7},          {-10, 2, 3, -7}, {10, -2, 3, -7},
        {10, 2, -3, -7},     {1, 1, 2, 1},      {-1, 1, 2, -1},         {5, 0, 7, 0},    {5, 3, 0, -1},
        {0x40000000, 4, 1, -1}, {0x40000000, 4, 2, -1},
        {65536, 65536, 2, -1}, {100000, 100000, 100000, 100000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MulDiv(c.number, c.numerator, c.denominator))
            << c.number << " " << c.numerator << " " << c.denominator;
    // The same size with a minus sign does fit, as int reaches one further below zero.
    EXPECT_EQ(static_cast<int>(0x80000000u), MulDiv(-0x40000000, 4, 2));
}

TEST(TaskMemoryTest, BlocksOfAnySizeAndNull)
{
    // A request for no bytes still gives a block, which has to be freed like the others.
    void* none = CoTaskMemAlloc(0);
    ASSERT_NE(nullptr, none);
    unsigned char* block = static_cast<unsigned char*>(CoTaskMemAlloc(4));
    ASSERT_NE(nullptr, block);
    block[3] = 7;
    CoTaskMemFree(block);
    CoTaskMemFree(none);
    CoTaskMemFree(nullptr);
}

TEST(ProgramFoldersTest, ExtensionsAndFolders)
{
    // Only a dot in the last part counts, and the last one there. A leading dot counts as well, so
    // ".hidden" is all extension.
    struct Case {
        const wchar_t* path;
        const wchar_t* ext;
    } cases[] = {
        {L"/a/b.c.txt", L".txt"}, {L"/a.dir/name", L""}, {L"name.", L"."},
        {L"/a/.hidden", L".hidden"}, {L"", L""},          {L"/a/b/", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.ext, PObj::FileSystem::GetExt(c.path).Ptr()) << c.path;

    PObj::CUnicodeString exeDir = PObj::FileSystem::GetEXEDir();
    ASSERT_FALSE(exeDir.IsEmpty());
    EXPECT_EQ(L'/', exeDir.Last());
    EXPECT_TRUE(PObj::FileSystem::AccessDir(exeDir));

    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv can invalidate the pointer.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/pelm-support-test", 1);
    EXPECT_STREQ(L"/tmp/pelm-support-test/Pelmark/", PObj::FileSystem::GetAplictionSupportDir().Ptr());
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(SetupColorTest, TextFormBothWays)
{
    PObj::CSetupColor color(L"Test\\ShellPortCalls", L"Colour", 0x00332211);
    // Red sits in the lowest byte: 0x11 is 17, 0x22 is 34 and 0x33 is 51.
    EXPECT_STREQ(L"R=17, G=34, B=51", color.ConvertToString(0x00332211).Ptr());
    EXPECT_EQ(0x00030201, color.ConvertFromString(L"B=3, R=1 , G = 2"));
    // An incomplete text gives the whole default, not a mix with the red that was read.
    EXPECT_EQ(0x00332211, color.ConvertFromString(L"R=1, X=2"));
    EXPECT_EQ(0x00332211, color.ConvertFromString(L"nonsense"));
    // The near-black every system colour used to be stored as reads as the default.
    EXPECT_EQ(0x00332211, color.ConvertFromString(L"R=1, G=1, B=1"));
    // One channel differs from 1, so the text is taken as it stands.
    EXPECT_EQ(0x00010102, color.ConvertFromString(L"R=2, G=1, B=1"));
}

}  // namespace ShellPortCallsTests
