// The unbounded paged bit set: pages kept sorted and never empty, merges, shifts across pages,
// elements near the integer limit and the archive form, which is checked on load.
#include <gtest/gtest.h>

#include <climits>

#include "BitSetsTesting.h"
#include "PObj/Array.h"
#include "PObj/DynamicPagedBitSet.h"

using BitSetsTesting::Bytes;
using BitSetsTesting::CArchiveFolder;
using BitSetsTesting::Elements;
using BitSetsTesting::ElementsDownFrom;
using BitSetsTesting::IntBytes;
using BitSetsTesting::Range;
using PObj::CArchive;
using PObj::CDynamicPagedBitSet;

namespace {

// Tests CDynamicPagedBitSet, which keeps its bits in a linked list of numbered pages. Of builds a
// set from single elements, and PageNumbers walks the list and fails if it meets a page without
// elements. Many tests compare both the elements and the page numbers, because a leftover empty
// page or a page out of order need not show in the elements alone. An element e lies on page e /
// PageBits at bit e % PageBits, also when PageBits is not a multiple of 32.
template <int PageBits>
CDynamicPagedBitSet<PageBits> Of(std::initializer_list<int> elements)
{
    CDynamicPagedBitSet<PageBits> set;
    for (int e : elements)
        set |= e;
    return set;
}

// The page numbers in list order; every page must hold an element.
template <int PageBits>
std::vector<int> PageNumbers(const CDynamicPagedBitSet<PageBits>& set)
{
    std::vector<int> numbers;
    // The order is taken from the links and not sorted here, so a page inserted in the wrong place
    // makes the comparison in the caller fail. EXPECT lets the walk go on after an empty page.
    for (auto* page = set.Pages().First(); page; page = page->Next()) {
        EXPECT_FALSE(page->bits.IsEmpty()) << "page " << page->number << " is empty";
        numbers.push_back(page->number);
    }
    return numbers;
}

}  // namespace

TEST(DynamicPagedBitSetTest, EmptySet)
{
    CDynamicPagedBitSet<256> set;
    EXPECT_EQ(-1, set.FindFirstElement());
    EXPECT_EQ(-1, set.FindNextElement(0));
    EXPECT_EQ(-1, set.FindPrevElement(1));
    EXPECT_TRUE(set.IsEmpty());
    CArchiveFolder folder;
    // An empty set is stored as its page count alone.
    EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& a) { a << set; }));
}

TEST(DynamicPagedBitSetTest, SingleElementsAddAndDeletePages)
{
    auto set = Of<256>({1, 9});
    EXPECT_EQ((std::vector<int>{0}), PageNumbers(set));
    EXPECT_EQ(9, set.FindNextElement(1));
    EXPECT_EQ(1, set.FindPrevElement(9));
    EXPECT_EQ(1, set.FindFirstElement());
    set |= 5000;
    // 700 is on page 2 and 5000 on page 19, and they are added in descending order, so page 2 has
    // to go in between the existing ones.
    set |= 700;
    EXPECT_EQ((std::vector<int>{0, 2, 19}), PageNumbers(set));
    EXPECT_EQ((std::vector<int>{1, 9, 700, 5000}), Elements(set));
    EXPECT_EQ((std::vector<int>{1, 9, 700, 5000}), ElementsDownFrom(set, INT_MAX));
    EXPECT_TRUE(set.Has(700));
    EXPECT_FALSE(set.Has(701));
    EXPECT_FALSE(set.Has(100000));
    // Resetting 9 keeps page 0, which still holds 1. 700 and 5000 are alone on their pages, so
    // those pages go, and by the time of 5001 its page no longer exists and nothing happens.
    for (int e : {9, 700, 5000, 5001})
        set.Reset(e);
    EXPECT_EQ((std::vector<int>{1}), Elements(set));
    EXPECT_EQ((std::vector<int>{0}), PageNumbers(set));
    set.Reset(1);
    EXPECT_TRUE(set.IsEmpty());
}

TEST(DynamicPagedBitSetTest, MergesKeepPagesInOrder)
{
    // With 256 bits a page, 600 is on page 2, 1000 on 3, 2000 on 7 and 9000 on 35. In the third
    // row 600 cancels out and takes page 2 with it. In the first intersection both sets have page
    // 2, through 600 and 601, but share no element there, so the merged page must be deleted as
    // well.
    struct Case {
        const char* what;
        CDynamicPagedBitSet<256> a;
        CDynamicPagedBitSet<256> b;
        char op;
        std::vector<int> elements;
        std::vector<int> pages;
    } cases[] = {
        {"xor in one page", Of<256>({1, 9}), Of<256>({20, 28}), '^', {1, 9, 20, 28}, {0}},
        {"xor inserts between", Of<256>({0, 1000}), Of<256>({600}), '^', {0, 600, 1000}, {0, 2, 3}},
        {"xor deletes emptied pages", Of<256>({0, 600, 1000}), Of<256>({600, 2000}), '^', {0, 1000, 2000}, {0, 3, 7}},
        {"union inserts between and after", Of<256>({0, 1000}), Of<256>({1, 600, 9000}), '|', {0, 1, 600, 1000, 9000},
         {0, 2, 3, 35}},
        {"union into empty", Of<256>({}), Of<256>({5, 600}), '|', {5, 600}, {0, 2}},
        {"intersection", Of<256>({0, 1, 600, 1000}), Of<256>({1, 601, 1000, 9000}), '&', {1, 1000}, {0, 3}},
        {"intersection with empty", Of<256>({0, 1}), Of<256>({}), '&', {}, {}},
    };
    // The rows are changed in place, so the reference is not const. Xor runs through the binary
    // operator here, union and intersection through the assigning ones.
    for (Case& c : cases) {
        if (c.op == '^')
            c.a = c.a ^ c.b;
        else if (c.op == '|')
            c.a |= c.b;
        else
            c.a &= c.b;
        EXPECT_EQ(c.elements, Elements(c.a)) << c.what;
        EXPECT_EQ(c.pages, PageNumbers(c.a)) << c.what;
    }
    auto set = Of<256>({1, 9, 600});
    EXPECT_TRUE((set ^ set).IsEmpty());
    const auto& same = set;  // combined with itself
    // Operand and target are the same object, so every page becomes empty and is deleted from the
    // very list that is being read as the operand.
    set ^= same;
    EXPECT_TRUE(set.IsEmpty());
}

TEST(DynamicPagedBitSetTest, SingleElementMask)
{
    const auto set = Of<256>({1, 20, 600});
    EXPECT_EQ((std::vector<int>{20}), Elements(set & 20));
    // 21 falls on an existing page without being an element, while 5000 has no page at all. Both
    // give an empty set.
    EXPECT_TRUE((set & 21).IsEmpty());
    EXPECT_TRUE((set & 5000).IsEmpty());
}

TEST(DynamicPagedBitSetTest, RangeOperationsOnOneBitPages)
{
    CDynamicPagedBitSet<1> set;
    // With one bit a page the page number equals the element, so each element is added and removed
    // as a list node of its own.
    set.Invert(0, 71);
    EXPECT_EQ(Range(0, 71), PageNumbers(set));
    set.Invert(32, 1);
    EXPECT_EQ(70u, PageNumbers(set).size());
    EXPECT_FALSE(set.Has(32));
    // The range ends at 80, beyond the last page 70, and simply runs out of pages.
    set.Reset(15, 66);
    EXPECT_EQ(Range(0, 15), PageNumbers(set));
    // Pages 10 to 14 exist and 15 to 19 do not, so one range both reuses and creates pages.
    set.Set(10, 10);
    EXPECT_EQ(Range(0, 20), Elements(set));
    // 18 and 19 were set and lose their pages, 20 and 21 are created, all within one range.
    set.Invert(18, 4);
    EXPECT_EQ([] { auto r = Range(0, 18); r.push_back(20); r.push_back(21); return r; }(), PageNumbers(set));
}

TEST(DynamicPagedBitSetTest, RangeOperationsOnWidePages)
{
    // A page of 100 bits needs four words with 28 bits to spare, so page limits do not fall on
    // word limits. 450 lies on page 4, and Set(90, 30) covers 90 to 119 on pages 0 and 1.
    CDynamicPagedBitSet<100> set;
    set |= 450;
    set.Set(90, 30);
    EXPECT_EQ((std::vector<int>{0, 1, 4}), PageNumbers(set));
    // The range 95 to 444 empties page 1 and stops short of 450, which keeps page 4 alive.
    set.Reset(95, 350);
    EXPECT_EQ([] { auto r = Range(90, 5); r.push_back(450); return r; }(), Elements(set));
    EXPECT_EQ((std::vector<int>{0, 4}), PageNumbers(set));
    set.Invert(0, 500);
    // Before the call six elements were set, 90 to 94 and 450. Inverting 500 leaves 494, with the
    // pages in between newly created.
    EXPECT_EQ(494u, Elements(set).size());
    EXPECT_EQ(499, set.FindPrevElement(INT_MAX));
    EXPECT_EQ(89, set.FindPrevElement(95));
}

TEST(DynamicPagedBitSetTest, ShiftsCarryAcrossPages)
{
    // The top bit of a page moves to bit 0 of the following page. If that page is absent it has to
    // be inserted in its place, as page 1 between 0 and 7 in the third row. If the old page held
    // nothing else, it has to go, as in the first two rows.
    struct Case {
        const char* what;
        std::vector<int> elements;
        std::vector<int> forward;
        std::vector<int> forwardPages;
    } cases[] = {
        {"into a new page", {255}, {256}, {1}},
        {"into the next page", {255, 256}, {256, 257}, {1}},
        {"over a gap", {3, 255, 2000}, {4, 256, 2001}, {0, 1, 7}},
        {"a full page", Range(0, 256), Range(1, 256), {0, 1}},
    };
    for (const Case& c : cases) {
        CDynamicPagedBitSet<256> set;
        for (int e : c.elements)
            set |= e;
        set.ShiftForward();
        EXPECT_EQ(c.forward, Elements(set)) << c.what;
        EXPECT_EQ(c.forwardPages, PageNumbers(set)) << c.what;
        // Shifting back must undo the forward shift, including the carry from bit 0 to the top of
        // the page before.
        set.ShiftBackward();
        EXPECT_EQ(c.elements, Elements(set)) << c.what;
    }
    // Here the carry leaves at bit 99, in the middle of the last word, and not at bit 127 where
    // the word ends.
    auto odd = Of<100>({99, 100, 199});
    odd.ShiftForward();
    EXPECT_EQ((std::vector<int>{100, 101, 200}), Elements(odd));
    EXPECT_EQ((std::vector<int>{1, 2}), PageNumbers(odd));
    odd.ShiftBackward();
    odd.ShiftBackward();
    EXPECT_EQ((std::vector<int>{98, 99, 198}), Elements(odd));
    EXPECT_EQ((std::vector<int>{0, 1}), PageNumbers(odd));
}

TEST(DynamicPagedBitSetTest, ShiftingZeroBackwardIsAnInternalErrorAndDropsIt)
{
    auto set = Of<32>({0, 32});
    // The error is raised, yet the shift is still carried out: 0 is lost, 32 becomes 31 on page 0
    // and page 1 disappears. CDynamicBitSet drops element 0 without any error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { set.ShiftBackward(); }));
    EXPECT_EQ((std::vector<int>{31}), Elements(set));
    EXPECT_EQ((std::vector<int>{0}), PageNumbers(set));
}

TEST(DynamicPagedBitSetTest, ElementsNearTheIntegerLimit)
{
    auto set = Of<256>({0, INT_MAX - 300, INT_MAX});
    EXPECT_EQ(INT_MAX - 300, set.FindNextElement(0));
    EXPECT_EQ(INT_MAX, set.FindNextElement(INT_MAX - 300));
    EXPECT_EQ(-1, set.FindNextElement(INT_MAX));
    EXPECT_EQ(INT_MAX - 300, set.FindPrevElement(INT_MAX));
    EXPECT_TRUE(set.Has(INT_MAX));
    // The last element of the range is INT_MAX, so first + count would be one more than an int can
    // hold. The range code must not depend on that sum.
    set.Set(INT_MAX - 5, 6);
    EXPECT_EQ((std::vector<int>{0, INT_MAX - 300, INT_MAX - 5, INT_MAX - 4, INT_MAX - 3, INT_MAX - 2, INT_MAX - 1,
                                INT_MAX}),
              Elements(set));
    // INT_MAX is the last bit of page 8388607, and INT_MAX - 300 falls on the page before. Page 0
    // is the third.
    EXPECT_EQ(3u, PageNumbers(set).size());
    CArchiveFolder folder;
    const auto bytes = folder.Store([&](CArchive& a) { a << set; });
    CDynamicPagedBitSet<256> loaded;
    folder.Load(bytes, [&](CArchive& a) { a >> loaded; });
    EXPECT_EQ(Elements(set), Elements(loaded));

    auto wide = Of<1024>({INT_MAX});
    EXPECT_EQ((std::vector<int>{INT_MAX / 1024}), PageNumbers(wide));
    EXPECT_EQ(INT_MAX, wide.FindFirstElement());
    // The first bit of this page plus 1024 no longer fits an int, so a search must not compute the
    // end of the page that way.
    EXPECT_EQ(INT_MAX, wide.FindNextElement(-1));
}

TEST(DynamicPagedBitSetTest, ArchiveFormIsPagesWithNumbers)
{
    CArchiveFolder folder;
    const auto set = Of<32>({1, 70});
    const auto bytes = folder.Store([&](CArchive& a) { a << set; });
    // The page count comes first, then each page as its number and its words. Element 1 is bit 1
    // of page 0, giving 2. 70 = 2 * 32 + 6 is bit 6 of page 2, giving 64.
    EXPECT_EQ(IntBytes({2, 0, 2, 2, 64}), bytes);
    auto loaded = Of<32>({5000});
    folder.Load(bytes, [&](CArchive& a) { a >> loaded; });
    EXPECT_EQ((std::vector<int>{0, 2}), PageNumbers(loaded));
    EXPECT_EQ((std::vector<int>{1, 70}), Elements(loaded));
}

TEST(DynamicPagedBitSetTest, DamagedArchiveIsRefused)
{
    CArchiveFolder folder;
    // After the count, a page of 100 bits takes five ints: its number and four words. Bit 4 of the
    // last word is 3 * 32 + 4 = 100, the first bit beyond the page, so -1 << 4 leaves nothing
    // after trimming and the page counts as empty. In the last row bit 99 of page 21474836 would
    // be element 2147483699, above INT_MAX.
    const std::pair<const char*, Bytes> cases[] = {
        {"negative count", IntBytes({-1})},
        {"more pages than stored", IntBytes({2, 0, 1})},
        {"huge count", IntBytes({INT_MAX, 0, 1})},
        {"descending page numbers", IntBytes({2, 5, 1, 0, 0, 0, 3, 1, 0, 0, 0})},
        {"repeated page number", IntBytes({2, 3, 1, 0, 0, 0, 3, 2, 0, 0, 0})},
        {"negative page number", IntBytes({1, -4, 1, 0, 0, 0})},
        {"empty page", IntBytes({2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"only bits beyond the page", IntBytes({1, 0, 0, 0, 0, -1 << 4})},
        {"element beyond the integer range", IntBytes({1, 21474836, 0, 0, 0, 1 << 3})},
    };
    for (const auto& c : cases) {
        CDynamicPagedBitSet<100> loaded;
        loaded |= 7;
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(c.second, [&](CArchive& a) { a >> loaded; })) << c.first;
        // The element 7 set beforehand is gone too: a refused load leaves an empty set, not the
        // old contents and not the pages read so far.
        EXPECT_TRUE(loaded.IsEmpty()) << c.first;
    }
    // A page reaching exactly up to the integer limit is accepted; bits beyond the page are dropped.
    CDynamicPagedBitSet<100> loaded;
    // Page 21474836 starts at 2147483600. 32 bits of the first word and 16 of the second reach
    // exactly 2147483647. The 0xF0 stands for bits 100 to 103 and is ignored.
    folder.Load(IntBytes({1, 21474836, -1, 0xFFFF, 0, 0xF0}), [&](CArchive& a) { a >> loaded; });
    EXPECT_EQ(Range(2147483600, 48), Elements(loaded));
    EXPECT_EQ((std::vector<int>{21474836}), PageNumbers(loaded));
    // One more bit, number 48, would be element 2147483648, so the whole archive is refused.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE",
              folder.LoadError(IntBytes({1, 21474836, -1, 0x1FFFF, 0, 0}), [&](CArchive& a) { a >> loaded; }));
}

TEST(DynamicPagedBitSetTest, CopiesAndArraysCopyThePages)
{
    PObj::CArray<CDynamicPagedBitSet<64>> sets;
    for (int i = 0; i < 30; i++)
        sets.InsertAt(Of<64>({i, 1000 + i}), 0);
    for (int i = 0; i < 30; i++)
        EXPECT_EQ((std::vector<int>{29 - i, 1029 - i}), Elements(sets[i]));
    CDynamicPagedBitSet<64> copy(sets[0]);
    copy = sets[1];
    EXPECT_EQ(Elements(sets[1]), Elements(copy));
    // Each page points back to the list that owns it. After the moves in the array that pointer
    // must lead to the list inside the element itself, not to an address it had before.
    EXPECT_EQ(sets[1].Pages().First()->Parent(), &sets[1].Pages());
}

TEST(DynamicPagedBitSetTest, ComparisonContainmentHashAndSingleElements)
{
    typedef CDynamicPagedBitSet<256> CSet;
    EXPECT_EQ(0, Of<256>({1, 600}).Compare(Of<256>({600, 1})));
    EXPECT_NE(0, Of<256>({1}).Compare(Of<256>({1, 600})));
    // When one set continues where the other ends, the longer one is greater. When the first pages
    // differ in number, the one with the later page is greater.
    EXPECT_LT(Of<256>({1}).Compare(Of<256>({1, 600})), 0);
    EXPECT_GT(Of<256>({600}).Compare(Of<256>({1})), 0);  // a later page
    EXPECT_TRUE(Of<256>({20}) != Of<256>({5346}));

    EXPECT_TRUE(Of<256>({20}) <= Of<256>({20, 28, 1}));
    EXPECT_FALSE(Of<256>({20, 700}) <= Of<256>({20, 28}));
    EXPECT_FALSE(Of<256>({21}) <= Of<256>({20}));
    EXPECT_TRUE(CSet() <= Of<256>({3}));

    EXPECT_EQ(0, CSet().HashKey());
    // Both pages hold the word 32, which gives 32 * 33 + 32 = 1088. Since the page numbers are
    // left out, sets that differ only in where their pages lie collide, so equal hashes still need
    // a comparison.
    EXPECT_EQ((1u << 5) * 33 + (1u << 5), static_cast<uint32_t>(Of<32>({5, 37}).HashKey()));  // element 5 of pages 0 and 1
    EXPECT_EQ(Of<32>({5}).HashKey(), Of<32>({5 + 320}).HashKey());  // page numbers do not enter it

    CSet s = Of<256>({9, 700});
    EXPECT_EQ(700, s.FindLastElement());
    // Inverting the only element of a page deletes the page, and inverting an element without a
    // page creates one, so the rule against empty pages holds in both directions.
    s.Invert(700);
    EXPECT_EQ((std::vector<int>{0}), PageNumbers(s));
    s.Invert(1000);
    EXPECT_EQ((std::vector<int>{0, 3}), PageNumbers(s));
    // Masking in place with one element deletes the pages around it, and an element that is not in
    // the set empties the set.
    s &= 1000;
    EXPECT_EQ(Of<256>({1000}), s);
    s &= 9;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(-1, s.FindLastElement());
}
