// The recent documents list: order, trimming, the last-opened mark, display names and its stored
// form read by another process.
#include <string>

#include "AppCoreTesting.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "VQAppCore/RecentFileSettings.h"

namespace RecentFileSettingsTests {

const wchar_t* const Section = L"Shell\\MainFrame\\RecentFileList";

std::wstring pathOf(int i)
{
    return L"/docs/batch" + std::to_wstring(i);
}

TEST_F(AppCoreStoreTest, RecentListOrderAndMark)
{
    CRecentFileSettings list(30);
    list.Add(L"/docs/a");
    list.Add(L"/docs/b");
    list.Add(L"/docs/./a");  // the same folder: moved to the front, not doubled
    ASSERT_EQ(2, list.GetSize());
    EXPECT_STREQ(L"/docs/a", list.Get(0).Ptr());
    EXPECT_STREQ(L"/docs/b", list.Get(1).Ptr());
    EXPECT_STREQ(L"/docs/a", list.GetLastOpened().Ptr());

    list.Remove(L"/docs/b");  // not the first: the mark stays
    EXPECT_STREQ(L"/docs/a", list.GetLastOpened().Ptr());
    list.Remove(L"/docs/nothing");
    list.Remove(L"/docs/a");
    EXPECT_STREQ(L"", list.GetLastOpened().Ptr());
    list.Add(L"/docs/c");
    list.ResetLastOpened();
    EXPECT_STREQ(L"", list.GetLastOpened().Ptr());
    EXPECT_EQ(1, list.GetSize());
    list.Reset();
    EXPECT_EQ(0, list.GetSize());

    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { list.Add(L""); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { list.Get(0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { list.GetDisplayName(-1, 10); }));
}

TEST_F(AppCoreStoreTest, FullListIsSavedWithItsNewestThirtyAndReadByAnotherProcess)
{
    CRecentFileSettings list(30);
    for (int i = 0; i < 31; i++)
        list.Add(pathOf(i).c_str());
    EXPECT_EQ(31, list.GetSize());  // cut before the insertion
    list.Add(L"/docs/batch31");
    EXPECT_EQ(31, list.GetSize());
    list.Save(Section);

    std::string expected;
    for (int i = 31; i >= 2; i--)
        expected += "/docs/batch" + std::to_string(i) + "\n";
    expected += "LastUsed=1\n";
    EXPECT_EQ(expected, Child({"recent", "Shell\\MainFrame\\RecentFileList", "30"}));
    EXPECT_EQ(PObj::CUnicodeString(L"/docs/batch31"),
              PObj::CSetup<PObj::CUnicodeString>(Section, L"Path0", L"").Get());
    EXPECT_EQ(PObj::CUnicodeString(L"/docs/batch2"),
              PObj::CSetup<PObj::CUnicodeString>(Section, L"Path29", L"").Get());

    // A shorter list clears the keys after it.
    CRecentFileSettings shorter(30);
    shorter.Add(L"/docs/only");
    shorter.ResetLastOpened();
    shorter.Save(Section);
    EXPECT_EQ("/docs/only\nLastUsed=0\n", Child({"recent", "Shell\\MainFrame\\RecentFileList", "30"}));
}

TEST_F(AppCoreStoreTest, LoadingClosesGaps)
{
    PObj::CSetup<PObj::CUnicodeString>(Section, L"Path0", L"").Set(L"");
    PObj::CSetup<PObj::CUnicodeString>(Section, L"Path1", L"").Set(L"/docs/second");
    PObj::CSetup<PObj::CUnicodeString>(Section, L"Path5", L"").Set(L"/docs/sixth");
    CRecentFileSettings list(30);
    list.Load(Section);
    ASSERT_EQ(2, list.GetSize());
    EXPECT_STREQ(L"/docs/second", list.Get(0).Ptr());
    EXPECT_STREQ(L"/docs/sixth", list.Get(1).Ptr());
    EXPECT_FALSE(list.IsLastOpenedMarked());
}

TEST_F(AppCoreStoreTest, DisplayNames)
{
    PObj::CSetup<PObj::CUnicodeString>(Section, L"Path0", L"").Set(L"C:\\Users\\me\\Documents\\Projects\\Batch");
    PObj::CSetup<PObj::CUnicodeString>(Section, L"Path1", L"").Set(L"/home/me/a/very/long/folder/of/batches");
    CRecentFileSettings list(30);
    list.Load(Section);
    struct Case {
        int index;
        int maximum;
        const wchar_t* shown;
    } cases[] = {
        {0, 40, L"C:\\Users\\me\\Documents\\Projects\\Batch"},
        {0, 36, L"C:\\Users\\me\\Documents\\Projects\\Batch"},
        {0, 25, L"C:\\Users\\...\\Batch"},
        {0, 30, L"C:\\Users\\...\\Projects\\Batch"},
        {0, 5, L"Batch"},
        {0, 3, L"Batch"},
        {1, 10, L"/home/me/a/very/long/folder/of/batches"},  // forward slashes only: whole
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.shown, list.GetDisplayName(c.index, c.maximum).Ptr()) << c.maximum;
}

}  // namespace RecentFileSettingsTests
