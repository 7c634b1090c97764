// Shell item identifier lists: sharing, the empty value and the text form both ways.
#include <gtest/gtest.h>

#include <vector>

#include "ShellTools/PIDL.h"

namespace PIDLTests {

// Builds identifier lists from byte vectors and compares them with their text form, with lists
// read back, and with the raw structure. The helper appends the items in order, and an empty
// vector makes an item without data. The tests then check that reading replaces the target as a
// whole or leaves it alone, and that copies and empty lists share one body until one of them
// changes.
CPIDL listOf(const std::vector<std::vector<unsigned char>>& items)
{
    CPIDL list;
    for (const std::vector<unsigned char>& item : items)
        list.AppendItem(item.data(), static_cast<int>(item.size()));
    return list;
}

TEST(PIDLTest, TextFormOfLists)
{
    // Each item is written as its size and then its bytes in decimal. The size counts its own two
    // bytes, so {7, 200} gives 4 7 200 and an item without data gives 2.
    struct Case {
        std::vector<std::vector<unsigned char>> items;
        const wchar_t* text;
    } cases[] = {
        {{}, L""},
        {{{7, 200}}, L"4 7 200"},
        {{{7, 200}, {1}}, L"4 7 200 3 1"},
        {{{}}, L"2"},
        {{{5}, {}}, L"3 5 2"},  // an item without data at the end: no trailing blank
        {{{}, {0, 255}}, L"2 4 0 255"},
    };
    for (const Case& c : cases) {
        CPIDL list = listOf(c.items);
        EXPECT_STREQ(c.text, PObj::UnicodeStr(list).Ptr());
        CPIDL back;
        // Starts with an item, so the comparison fails if reading appends instead of replacing.
        back.AppendItem("x", 1);
        ASSERT_TRUE(PObj::Value(c.text, back)) << c.text;
        EXPECT_TRUE(back == list) << c.text;
        EXPECT_EQ(static_cast<int>(c.items.size()), back.GetItemCount());
    }
}

TEST(PIDLTest, ReadingAcceptsBlanksAndRefusesDamagedTexts)
{
    struct Good {
        const wchar_t* text;
        std::vector<std::vector<unsigned char>> items;
    } good[] = {
        {L"  4  7 200", {{7, 200}}},
        {L"4 7 200 ", {{7, 200}}},   // written so by older versions after an item without data
        {L"3 5 2 ", {{5}, {}}},
        {L"   ", {}},
    };
    for (const Good& g : good) {
        CPIDL list;
        ASSERT_TRUE(PObj::Value(g.text, list)) << g.text;
        EXPECT_TRUE(list == listOf(g.items)) << g.text;
    }

    const CPIDL kept = listOf({{9}});
    // Refused are missing data (4 7), sizes below 2, bytes above 255, a size beyond 16 bits,
    // letters, signs, and a second item cut short (2 3).
    const wchar_t* bad[] = {L"4 7", L"1", L"0", L"1 5", L"4 7 256", L"65536", L"x", L"4 7 -1", L"3 +5", L"2 3"};
    for (const wchar_t* text : bad) {
        CPIDL target = kept;
        EXPECT_FALSE(PObj::Value(text, target)) << text;
        EXPECT_TRUE(target == kept) << text;
        // Stronger than equality: a failed read does not even give the target a body of its own.
        EXPECT_TRUE(target.SharesBodyWith(kept)) << text;
    }
}

TEST(PIDLTest, SharedBodiesAndTheEmptyValue)
{
    CPIDL empty;
    EXPECT_TRUE(empty.SharesBodyWith(CPIDL::GetEmpty()));
    EXPECT_TRUE(empty.IsEmpty());
    // The empty list is just the two-byte zero size that ends a list.
    EXPECT_EQ(2, empty.GetListSize());
    const _ITEMIDLIST* raw = empty;
    EXPECT_EQ(0, raw->mkid.cb);

    CPIDL first = listOf({{1, 2, 3}});
    CPIDL second = first;
    EXPECT_TRUE(second.SharesBodyWith(first));
    // Emptying one copy moves it to the shared empty body and leaves the item in the other.
    second.MakeEmpty();
    EXPECT_TRUE(second.SharesBodyWith(empty));
    EXPECT_EQ(1, first.GetItemCount());
    EXPECT_STREQ(L"5 1 2 3", PObj::UnicodeStr(first).Ptr());
    const _ITEMIDLIST* items = first;
    // Three data bytes plus the two of the size field.
    EXPECT_EQ(5, items->mkid.cb);
    EXPECT_EQ(1, items->mkid.abID[0]);

    CPIDL again = CPIDL::GetEmpty();
    again.MakeEmpty();
    EXPECT_TRUE(again.SharesBodyWith(empty));

    CPIDL fromText;
    fromText.AppendItem("z", 1);
    // An empty text leads back to the shared empty body, not to a new one of the same content.
    ASSERT_TRUE(PObj::Value(L"", fromText));
    EXPECT_TRUE(fromText.SharesBodyWith(empty));
}

}  // namespace PIDLTests
