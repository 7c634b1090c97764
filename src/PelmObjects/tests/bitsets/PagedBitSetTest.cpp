// The paged bit set and the wide-character set: lazy pages, searches across pages, the set
// operators, sparse elements near the integer limit and the archive form.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "BitSetsTesting.h"
#include "PObj/PagedBitSet.h"

using BitSetsTesting::Bytes;
using BitSetsTesting::CArchiveFolder;
using BitSetsTesting::Elements;
using BitSetsTesting::ElementsDownFrom;
using BitSetsTesting::IntBytes;
using BitSetsTesting::Range;
using PObj::CArchive;
using PObj::CPagedBitSet;
using PObj::CUnicodeSet;

// Tests CPagedBitSet and CUnicodeSet, which have a fixed capacity and a table of page pointers
// that are null until a page is written. PagesAllocated counts the pointers in use, so the tests
// can tell a set without pages from one whose pages are merely empty. The two must behave alike in
// searches, comparison, containment and the archive, and differ only in storage. CSmallSet ends
// inside its third page, 77 = 2 * 32 + 13, which shows whether bits past the capacity stay out
// after a complement or a load.
typedef CPagedBitSet<77, 32> CSmallSet;  // three pages, the last one partly beyond the capacity

// The object is nothing but its table: 65536 characters at 1024 a page make 64 pointers.
static_assert(sizeof(CUnicodeSet) == 64 * sizeof(void*));
// A last page that is only partly used counts as a whole one: 190 / 16 = 11.875 gives 12.
static_assert(CPagedBitSet<128000, 256>::PageCount == 500 && CPagedBitSet<190, 16>::PageCount == 12);

namespace {

template <typename TSet>
int PagesAllocated(const TSet& set)
{
    int pages = 0;
    // A null pointer marks an absent page. A page that exists but holds no element is counted.
    for (int i = 0; i < TSet::PageCount; i++)
        pages += set.Page(i) != nullptr;
    return pages;
}

}  // namespace

TEST(PagedBitSetTest, NewSetHasNoPages)
{
    CUnicodeSet set;
    EXPECT_EQ(-1, set.FindNextElement(-1));
    EXPECT_EQ(-1, set.FindPrevElement(65536));
    EXPECT_TRUE(set.IsEmpty(165, 0));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(0, PagesAllocated(set));
    CArchiveFolder folder;
    // The presence bits are stored even for an empty set, one bit a page in whole words: 64 pages
    // take 8 bytes and 16 pages take 4.
    EXPECT_EQ(Bytes(8, 0), folder.Store([&](CArchive& a) { a << set; }));
    EXPECT_EQ(Bytes(4, 0), folder.Store([&](CArchive& a) { a << CPagedBitSet<512, 32>(); }));
}

TEST(PagedBitSetTest, PagesAreCreatedOnlyByWriting)
{
    CSmallSet set;
    // Clearing an absent page changes nothing, so neither the range nor the single Reset may
    // create one.
    set.Reset(0, 77);
    set.Reset(40);
    EXPECT_EQ(0, PagesAllocated(set));
    set.Set(0, 71);
    EXPECT_EQ(3, PagesAllocated(set));
    EXPECT_EQ(Range(0, 71), Elements(set));
    set.Reset(0, 71);
    EXPECT_EQ(3, PagesAllocated(set));  // empty but kept
    EXPECT_TRUE(set.IsEmpty());
    CArchiveFolder folder;
    EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& a) { a << set; }));
    EXPECT_EQ(0, PagesAllocated(CSmallSet(set)));  // copies skip empty pages
    // Reset without arguments frees the pages, while the range form above only clears their bits.
    set.Reset();
    EXPECT_EQ(0, PagesAllocated(set));
}

TEST(PagedBitSetTest, RangeOperationsAcrossPages)
{
    // The last column counts pages, not elements. Set(10, 40) ends at 49 and touches pages 0 to 3.
    // Invert(15, 20) covers 15 to 34, so 15 to 19 go off, 20 to 34 come on and page 2 is created.
    // Clearing 1 to 188 leaves the 12 pages in place although just two of them still hold an
    // element.
    struct Case {
        const char* what;
        void (*apply)(CPagedBitSet<190, 16>&);
        std::vector<int> expected;
        int pages;
    } cases[] = {
        {"inside one page", [](CPagedBitSet<190, 16>& s) { s.Set(3, 4); }, Range(3, 4), 1},
        {"over whole pages", [](CPagedBitSet<190, 16>& s) { s.Set(10, 40); }, Range(10, 40), 4},
        {"toggling", [](CPagedBitSet<190, 16>& s) { s.Set(10, 10); s.Invert(15, 20); },
         [] { auto r = Range(10, 5); auto t = Range(20, 15); r.insert(r.end(), t.begin(), t.end()); return r; }(), 3},
        {"reset keeps pages", [](CPagedBitSet<190, 16>& s) { s.Set(0, 190); s.Reset(1, 188); }, {0, 189}, 12},
        {"last element", [](CPagedBitSet<190, 16>& s) { s.Set(189, 1); }, {189}, 1},
    };
    for (const Case& c : cases) {
        CPagedBitSet<190, 16> set;
        c.apply(set);
        EXPECT_EQ(c.expected, Elements(set)) << c.what;
        EXPECT_EQ(c.expected, ElementsDownFrom(set, 190)) << c.what;
        EXPECT_EQ(c.pages, PagesAllocated(set)) << c.what;
    }
}

TEST(PagedBitSetTest, RangeEmptiness)
{
    CPagedBitSet<512, 32> set;
    set.Set(100);
    set.Set(200, 1);
    set.Reset(200);  // page 6 present but empty
    // 100 lies on page 3, which starts at 96, so {96, 4} checks the bits just below it on the same
    // page. {101, 411} ends at 511, the last element, and passes the empty page 6, which must not
    // count as filled.
    struct Case {
        int first;
        int count;
        bool empty;
    } cases[] = {{0, 100, true}, {0, 101, false}, {100, 1, false}, {101, 411, true}, {96, 4, true}, {5, 0, true},
                 {99, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.empty, set.IsEmpty(c.first, c.count)) << c.first << "+" << c.count;
}

TEST(PagedBitSetTest, SearchesSkipAbsentPages)
{
    CPagedBitSet<128000, 256> set;
    set.Set(255);
    EXPECT_EQ(255, set.FindPrevElement(128000));
    // 256 is the first element of page 1, which is absent, so the search has to step back to the
    // last bit of page 0.
    EXPECT_EQ(255, set.FindPrevElement(256));
    EXPECT_EQ(-1, set.FindPrevElement(255));
    EXPECT_EQ(255, set.FindNextElement(-1));
    EXPECT_EQ(-1, set.FindNextElement(255));
    set.Set(127999);
    set.Set(70000);
    EXPECT_EQ((std::vector<int>{255, 70000, 127999}), Elements(set));
    // A start above the capacity is cut to it, so INT_MAX works as "from the end".
    EXPECT_EQ((std::vector<int>{255, 70000, 127999}), ElementsDownFrom(set, INT_MAX));
    EXPECT_EQ(3, PagesAllocated(set));
}

TEST(PagedBitSetTest, SparseElementsNearTheIntegerLimit)
{
    typedef CPagedBitSet<INT_MAX, 1 << 20> CHugeSet;  // 2048 pages of 128 KiB
    auto set = std::make_unique<CHugeSet>();
    // The capacity is INT_MAX, so the elements end one below it.
    const int top = INT_MAX - 1;  // the greatest element
    set->Set(top);
    set->Set(0);
    set->Set(1 << 30);
    // The sum first + count is exactly INT_MAX here and still fits. The three pages are 0, 1024
    // and 2047.
    set->Set(top - 9, 10);
    EXPECT_EQ(3, PagesAllocated(*set));
    EXPECT_TRUE(set->Has(top));
    EXPECT_FALSE(set->Has(top - 10));
    EXPECT_EQ(1 << 30, set->FindNextElement(0));
    EXPECT_EQ(top - 9, set->FindNextElement(1 << 30));
    EXPECT_EQ(-1, set->FindNextElement(top));
    EXPECT_EQ(top, set->FindPrevElement(INT_MAX));
    EXPECT_EQ(1 << 30, set->FindPrevElement(top - 9));
    EXPECT_FALSE(set->IsEmpty(1, top));
    EXPECT_TRUE(set->IsEmpty(1, (1 << 30) - 1));

    CArchiveFolder folder;
    const auto bytes = folder.Store([&](CArchive& a) { a << *set; });
    // 2048 presence bits take 256 bytes, and each of the three stored pages has 2^20 / 8 = 131072.
    EXPECT_EQ(256u + 3u * 131072u, bytes.size());
    auto loaded = std::make_unique<CHugeSet>();
    folder.Load(bytes, [&](CArchive& a) { a >> *loaded; });
    EXPECT_TRUE(*loaded == *set);
    EXPECT_EQ(3, PagesAllocated(*loaded));
}

TEST(PagedBitSetTest, SetOperatorsWorkPageByPage)
{
    CPagedBitSet<512, 32> a;
    CPagedBitSet<512, 32> b;
    // a holds 0 to 39 and 300, on pages 0, 1 and 9. b holds 30 to 49 and 100, on pages 0, 1 and 3.
    // Each operator therefore meets pages that both sets have and pages that just one has.
    a.Set(0, 40);
    a.Set(300);
    b.Set(30, 20);
    b.Set(100);
    EXPECT_EQ([] { auto r = Range(0, 50); r.push_back(100); r.push_back(300); return r; }(), Elements(a | b));
    EXPECT_EQ(Range(30, 10), Elements(a & b));
    EXPECT_EQ([] { auto r = Range(0, 30); auto t = Range(40, 10); r.insert(r.end(), t.begin(), t.end());
                   r.push_back(100); r.push_back(300); return r; }(),
              Elements(a ^ b));
    CPagedBitSet<512, 32> c = a;
    c -= b;
    EXPECT_EQ([] { auto r = Range(0, 30); r.push_back(300); return r; }(), Elements(c));
    c &= b;
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(3, PagesAllocated(c));  // pages the other lacks are cleared, not freed
    c = b;
    EXPECT_TRUE(c == b);
    // Assignment gives c the pages of b, 0, 1 and 3. Had its old page 9 been kept, there would be
    // four.
    EXPECT_EQ(3, PagesAllocated(c));
    const auto& same = c;  // combined with itself
    // Target and operand share their pages, so each word is combined with itself and must come out
    // as zero.
    c ^= same;
    EXPECT_TRUE(c.IsEmpty());
    c |= same;
    EXPECT_TRUE(c.IsEmpty());
}

TEST(PagedBitSetTest, AbsentAndEmptyPagesCompareEqual)
{
    CSmallSet a;
    CSmallSet b;
    b.Set(40);
    b.Reset(40);
    // One set has no page and the other an empty one, so comparison must read a missing page as
    // zeros.
    EXPECT_TRUE(a == b);
    CSmallSet withZeroPage;
    withZeroPage.Set(5);
    withZeroPage ^= b;  // b's empty page creates an empty page here
    EXPECT_EQ(2, PagesAllocated(withZeroPage));
    EXPECT_EQ((std::vector<int>{5}), Elements(withZeroPage));
    a.Set(5);
    EXPECT_TRUE(a == withZeroPage);
    EXPECT_TRUE(a != b);
}

TEST(PagedBitSetTest, ComplementStaysWithinTheCapacity)
{
    CSmallSet set;
    set.Set(5);
    const CSmallSet complement = ~set;
    // Pages that were absent have to be created, because their complement is full. The last one
    // gets just 13 bits, so the greatest element is 76.
    EXPECT_EQ(3, PagesAllocated(complement));
    EXPECT_FALSE(complement.Has(5));
    EXPECT_EQ(76, complement.FindPrevElement(77));
    EXPECT_EQ(-1, complement.FindNextElement(76));
    EXPECT_TRUE(~complement == set);
}

TEST(PagedBitSetTest, ArchiveFormIsPresenceSetThenPages)
{
    CArchiveFolder folder;
    CSmallSet set;
    set.Set(1);
    set.Set(70);
    set.Set(40);
    set.Reset(40);  // page 1 present but empty: not stored
    const auto bytes = folder.Store([&](CArchive& a) { a << set; });
    // The first word is the presence set, 1 + 4 = 5 for pages 0 and 2. The pages follow without
    // numbers: 1 << 1 for element 1 and 1 << 6 for 70 = 64 + 6.
    EXPECT_EQ(IntBytes({5, 2, 1 << 6}), bytes);
    CSmallSet loaded;
    loaded.Set(50);
    folder.Load(bytes, [&](CArchive& a) { a >> loaded; });
    EXPECT_TRUE(loaded == set);
    EXPECT_EQ(2, PagesAllocated(loaded));

    CUnicodeSet characters(L"A\x4E2D");
    const auto wide = folder.Store([&](CArchive& a) { a << characters; });
    // 8 bytes of presence bits are followed by two pages of 1024 bits, 128 bytes each. 0x4E2D =
    // 20013 lies on page 19, since 19 * 1024 = 19456.
    ASSERT_EQ(8u + 2u * 128u, wide.size());
    EXPECT_EQ(IntBytes({(1 << 0) | (1 << 19), 0}), Bytes(wide.begin(), wide.begin() + 8));
    EXPECT_EQ(2, wide[8 + 8]);  // 'A' = 65: bit 1 of word 2
}

TEST(PagedBitSetTest, DamagedArchiveIsRefusedOrTrimmed)
{
    CArchiveFolder folder;
    // The presence word 8 names page 3, but the table ends at page 2. The word 7 promises three
    // pages where one follows.
    const std::pair<const char*, Bytes> refused[] = {
        {"presence bit beyond the page table", IntBytes({8, 1, 1, 1, 1})},
        {"pages missing", IntBytes({7, 1})},
    };
    for (const auto& c : refused) {
        CSmallSet loaded;
        loaded.Set(3);
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(c.second, [&](CArchive& a) { a >> loaded; })) << c.first;
        // Page 0, filled before the load, is freed as well: a refused load leaves no pages.
        EXPECT_EQ(0, PagesAllocated(loaded)) << c.first;
    }
    CSmallSet trimmed;
    folder.Load(IntBytes({4, -1}), [&](CArchive& a) { a >> trimmed; });
    // All 32 bits of page 2 are set in the archive, but the capacity allows 64 to 76 only.
    EXPECT_EQ(Range(64, 13), Elements(trimmed));
    CPagedBitSet<190, 16> halfWords;
    folder.Load(IntBytes({1, -1}), [&](CArchive& a) { a >> halfWords; });
    // A page of 16 bits is stored in a full 32-bit word. Its upper half must be dropped, since
    // those bits belong to no element of the page.
    EXPECT_EQ(Range(0, 16), Elements(halfWords));
}

TEST(PagedBitSetTest, UnicodeSetOperatorsWithSetsAndTexts)
{
    const CUnicodeSet letters(L"ABCDF");
    const CUnicodeSet united = letters | CUnicodeSet(L"XYZ");
    EXPECT_TRUE(united.Has(L"AF"));
    EXPECT_TRUE(united.Has(L'Y'));
    EXPECT_FALSE(united.Has(L'K'));
    // The second argument limits how many characters are read, so the K is not looked at. With a
    // count of 0, Has is true and HasOneOf is false, as for an empty text.
    EXPECT_TRUE(united.Has(L"AFK", 2));
    EXPECT_TRUE(united.Has(L"K", 0));
    EXPECT_FALSE(united.HasOneOf(L"A", 0));

    CUnicodeSet set = letters;
    set |= L"abc";
    EXPECT_TRUE(set.Has(L"abcABC"));
    // Xor with the same text takes out exactly what the union added, because none of these letters
    // was in the set before.
    set ^= L"abc";
    EXPECT_FALSE(set.HasOneOf(L"abc"));
    EXPECT_TRUE(set == letters);

    EXPECT_TRUE((letters & CUnicodeSet(L"BKF")).Has(L"BF"));
    EXPECT_FALSE((letters & CUnicodeSet(L"BKF")).HasOneOf(L"ACDK"));
    EXPECT_TRUE((letters | L"\x4E2D").Has(L'\x4E2D'));
    // A is in both and cancels out, while Z is in the text alone and is added.
    EXPECT_FALSE((letters ^ L"AZ").Has(L'A'));
    EXPECT_TRUE((letters ^ L"AZ").Has(L'Z'));
    CUnicodeSet kept = letters;
    // The text acts as a set of its own: E is not in letters and adds nothing.
    kept &= L"CDE";
    EXPECT_EQ((std::vector<int>{'C', 'D'}), Elements(kept));
    kept -= CUnicodeSet(L"C");
    EXPECT_EQ((std::vector<int>{'D'}), Elements(kept));

    const CUnicodeSet others = ~letters;
    EXPECT_FALSE(others.HasOneOf(L"ABCDF"));
    EXPECT_TRUE(others.Has(L"EGZ\xFFFF"));
    // The terminating zero of a text is not taken as a character, so 0 is missing from letters and
    // is the first element of the complement.
    EXPECT_EQ(0, others.FindNextElement(-1));
}

TEST(PagedBitSetTest, UnicodeSetHoldsNoCharacterBeyondSixteenBits)
{
    // These values need a 32-bit wchar_t. A character outside 0 to 65535 is skipped when the set
    // is built.
    const wchar_t text[] = {L'a', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(-5), 0};
    const CUnicodeSet set(text);
    EXPECT_EQ((std::vector<int>{'a'}), Elements(set));
    EXPECT_FALSE(set.Has(static_cast<wchar_t>(0x1F600)));
    // Cut to 16 bits, this value would be 'a' and would be found wrongly, so the range has to be
    // checked before the lookup.
    EXPECT_FALSE(set.Has(static_cast<wchar_t>(65536 + 'a')));
    // Has fails because two characters of the text can never be in the set, while HasOneOf is
    // satisfied by the 'a'.
    EXPECT_FALSE(set.Has(text));
    EXPECT_TRUE(set.HasOneOf(text));
}

TEST(PagedBitSetTest, CountContainmentComplementAndCleaningInPlace)
{
    CSmallSet set;
    set.Set(5);
    set.Set(70);
    set.Reset(70);  // page 2 stays, empty
    EXPECT_EQ(1, set.ElementsCount());
    EXPECT_EQ(5, set.FindFirstElement());
    // The search from the end has to pass the empty page 2 and go on to page 0.
    EXPECT_EQ(5, set.FindLastElement());

    CSmallSet other;
    // other has no pages at all, so the page of set that holds 5 meets a missing one and must not
    // count as contained.
    EXPECT_FALSE(set <= other);
    EXPECT_TRUE(other <= set);
    other.Set(5);
    EXPECT_TRUE(set <= other);  // the empty page contains nothing
    EXPECT_TRUE(other <= set);
    other.Set(40);
    EXPECT_FALSE(other <= set);

    // The complement in place creates page 1 as well and leaves 77 - 1 = 76 elements.
    set.Invert();
    EXPECT_EQ(3, PagesAllocated(set));
    EXPECT_EQ(76, set.ElementsCount());
    EXPECT_FALSE(set.Has(5));
    EXPECT_EQ(76, set.FindLastElement());  // nothing beyond the capacity
    EXPECT_EQ(0, set.FindFirstElement());
    CSmallSet five;
    five.Set(5);
    EXPECT_TRUE(~set == five);

    // Clean zeroes the pages and keeps them, in contrast to Reset without arguments, which frees
    // them.
    set.Clean();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(3, PagesAllocated(set));
    EXPECT_EQ(-1, set.FindFirstElement());
    EXPECT_EQ(-1, set.FindLastElement());
}
