// The growable bit set: growth, searches cut at its size, comparison and hashing that ignore
// trailing zero words, shifts, relocation in arrays and the archive form.
#include <gtest/gtest.h>

#include <climits>

#include "BitSetsTesting.h"
#include "PObj/DynamicBitSet.h"

using BitSetsTesting::CArchiveFolder;
using BitSetsTesting::Elements;
using BitSetsTesting::IntBytes;
using BitSetsTesting::Range;
using PObj::CArchive;

// Checks CDynamicBitSet, whose storage is an array of 32-bit words that grows as elements are
// added. Of and WithWords build the sets: the first gets its length from its elements, the second
// forces extra zero words. Comparing the two shows where the word count is visible (Size, Words)
// and where it must not matter (equality, Compare, HashKey, containment, the archive). Other tests
// follow who owns the words when a set is moved or relocated inside an array.
typedef PObj::CDynamicBitSet<1> CSet;

namespace {

CSet Of(std::initializer_list<int> elements)
{
    CSet set;
    for (int e : elements)
        set |= e;
    return set;
}

// A set holding e with the given number of words.
CSet WithWords(int e, int words)
{
    CSet set;
    set.Set(e);
    // The test is needed because grow raises an internal error when asked for a count the set
    // already has. WithWords(0, 3) ^ Of({0}) then gives a set of three zero words, a form used
    // below to stand for an empty set that has storage.
    if (set.Words().Size() < words)
        set.grow(words);
    return set;
}

}  // namespace

TEST(DynamicBitSetTest, NewSetHasNoWords)
{
    CSet set;
    EXPECT_EQ(0, set.Size());
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(-1, set.FindFirstElement());
    EXPECT_EQ(-1, set.FindNextElement(0));
    EXPECT_EQ(-1, set.FindPrevElement(0));
    EXPECT_EQ(-1, set.FindPrevElement(set.Size()));
    // A start beyond the size is cut to the size, so INT_MAX can be used as "from the end" even
    // when there are no words.
    EXPECT_EQ(-1, set.FindPrevElement(INT_MAX));
    EXPECT_FALSE(set.Has(1000));
}

TEST(DynamicBitSetTest, SearchesStopAtTheSize)
{
    CSet set = Of({1, 9});
    // Size counts bits in whole words: one word is enough for 9, so it is 32 and not 10.
    EXPECT_EQ(32, set.Size());
    EXPECT_EQ(9, set.FindNextElement(1));
    EXPECT_EQ(1, set.FindPrevElement(9));
    EXPECT_EQ(9, set.FindPrevElement(INT_MAX));
    EXPECT_EQ(-1, set.FindNextElement(11));
    EXPECT_EQ(1, set.FindFirstElement());
    EXPECT_EQ(2, set.ElementsCount());
    const int elements[] = {70, 3, 64};
    // The constructor takes a pointer and a count, and the elements need not be sorted.
    EXPECT_EQ((std::vector<int>{3, 64, 70}), Elements(CSet(elements, 3)));
}

TEST(DynamicBitSetTest, RangeOperationsGrowTheSet)
{
    CSet set;
    set.Set(67, 1);
    // 67 = 2 * 32 + 3, so three words are needed and the last one holds 1 << 3 = 8.
    EXPECT_EQ(96, set.Size());
    EXPECT_EQ(8u, set.Words()[2]);

    CSet cleared = Of({3, 20});
    // The range runs from 15 to 80 and reaches word 2. A range Reset grows the set to cover it
    // although there is nothing there to clear, unlike the Reset of a single element.
    cleared.Reset(15, 66);
    EXPECT_EQ(3, cleared.Words().Size());
    EXPECT_EQ(0u, cleared.Words()[1]);
    EXPECT_EQ(0u, cleared.Words()[2]);
    EXPECT_EQ((std::vector<int>{3}), Elements(cleared));

    CSet toggled = Of({40});
    toggled.Invert(30, 20);
    std::vector<int> expected = Range(30, 20);
    // Index 10 of a range starting at 30 is 40, the one element that was set before and is
    // therefore switched off.
    expected.erase(expected.begin() + 10);
    EXPECT_EQ(expected, Elements(toggled));
    toggled.Set(0, 0);
    EXPECT_EQ(64, toggled.Size());
}

TEST(DynamicBitSetTest, RangeEmptinessIsCutAtTheSize)
{
    const CSet set = Of({5, 40});
    // The set has two words, so its size is 64. {6, 34} ends at 39, just before the element 40,
    // and {6, 35} includes it. With {40, INT_MAX - 40} the end is exactly INT_MAX and still fits
    // an int. {64, 10} starts at the size, where there is nothing to read.
    struct Case {
        int first;
        int count;
        bool empty;
    } cases[] = {{0, 5, true}, {0, 6, false}, {6, 34, true}, {6, 35, false}, {41, 1000, true},
                 {40, INT_MAX - 40, false}, {64, 10, true}, {5, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.empty, set.IsEmpty(c.first, c.count)) << c.first << "+" << c.count;
}

TEST(DynamicBitSetTest, GrowthFollowsTheRuleAndCopiesAreExact)
{
    PObj::CDynamicBitSet<32> set;
    std::vector<int> capacities;
    // Each step of 32 needs exactly one more word, so every change of capacity on the way to 20
    // words is seen.
    for (int e = 0; e < 32 * 20; e += 32) {
        set.Set(e);
        if (capacities.empty() || capacities.back() != set.Words().GetBufferSize())
            capacities.push_back(set.Words().GetBufferSize());
    }
    // The capacity grows by half of itself, rounded down, and by at least one: 1 to 2, 4 to 6, 9
    // to 13, 19 to 28. A copy drops the spare room and gets just the 20 words in use.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 6, 9, 13, 19, 28}), capacities);
    const PObj::CDynamicBitSet<32> copy(set);
    EXPECT_EQ(20, copy.Words().GetBufferSize());
    EXPECT_TRUE(copy == set);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { set.grow(20); }));
}

TEST(DynamicBitSetTest, ComparisonIgnoresTrailingZeroWords)
{
    // Compare orders by bytes from the lowest address, not by the numeric value of a word. As a
    // number, {8} is 0x100 and greater than the 2 of {1}, yet it sorts first. In the third row the
    // set with fewer words is the greater one, so length does not decide either.
    struct Case {
        CSet a;
        CSet b;
        int sign;
    } cases[] = {
        {Of({7}), WithWords(7, 32), 0},
        {Of({}), WithWords(0, 3) ^ Of({0}), 0},
        {Of({7, 100}), WithWords(7, 32), 1},
        {Of({7}), Of({7, 100}), -1},
        {Of({0}), Of({1}), -1},  // bytes 01 against 02
        {Of({8}), Of({1}), -1},  // bytes 00 01 against 02 00: the first byte decides
    };
    for (const Case& c : cases) {
        const int result = c.a.Compare(c.b);
        // Only the sign of the result is compared, so Compare may return any positive or negative
        // number.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << Elements(c.a).size() << " against " << Elements(c.b).size();
        EXPECT_EQ(c.sign == 0, c.a == c.b);
    }
}

TEST(DynamicBitSetTest, HashIgnoresTrailingZeroWords)
{
    EXPECT_EQ(32, Of({5}).HashKey());
    EXPECT_EQ(Of({5}).HashKey(), WithWords(5, 10).HashKey());
    // The words are 32 and 1, and the result 65 corresponds to hash = hash * 33 + word taken from
    // the last word down. In that order trailing zero words leave the hash at 0, which is why sets
    // that compare equal also hash equal. Starting from the first word would give 32 * 33 + 1.
    EXPECT_EQ(33 * 1 + 32, Of({5, 32}).HashKey());
    EXPECT_EQ(0, CSet().HashKey());
}

TEST(DynamicBitSetTest, ShiftsMoveEveryElementByOne)
{
    CSet set = Of({0, 5, 31, 40, 63});
    // 31 crosses into word 1 and 63 into a new word 2. Shifting back empties that word but keeps
    // it.
    set.ShiftForward();
    EXPECT_EQ((std::vector<int>{1, 6, 32, 41, 64}), Elements(set));
    EXPECT_EQ(3, set.Words().Size());
    set.ShiftBackward();
    EXPECT_EQ((std::vector<int>{0, 5, 31, 40, 63}), Elements(set));
    EXPECT_EQ(3, set.Words().Size());
    // Element 0 has nowhere to go and is dropped without an error.
    set.ShiftBackward();
    EXPECT_EQ((std::vector<int>{4, 30, 39, 62}), Elements(set));
}

TEST(DynamicBitSetTest, UnionsDifferencesAndSingleElementMasks)
{
    CSet a = Of({1, 70});
    const CSet b = Of({2, 70, 200});
    EXPECT_EQ((std::vector<int>{1, 2, 200}), Elements(a ^ b));
    a |= b;
    EXPECT_EQ((std::vector<int>{1, 2, 70, 200}), Elements(a));

    // Masking with one element keeps the word count of the left operand. An element that is
    // absent, or lies beyond the words, gives an empty set.
    const CSet masked = a & 70;
    EXPECT_EQ((std::vector<int>{70}), Elements(masked));
    EXPECT_EQ(a.Words().Size(), masked.Words().Size());
    EXPECT_TRUE((a & 20).IsEmpty());
    EXPECT_TRUE((a & 5000).IsEmpty());
    EXPECT_TRUE((CSet() & 20).IsEmpty());
}

TEST(DynamicBitSetTest, ArrayRelocatesSetsByTransfer)
{
    PObj::CArray<PObj::CDynamicBitSet<32>> sets;
    // Each round puts a pair at the front, which pushes the earlier sets back and makes the array
    // move them. Round i therefore ends at positions 2 * (39 - i) and the one after. A heap block
    // freed or shared by such a move would show as wrong elements in the loop below.
    for (int i = 0; i < 40; i++) {
        PObj::CDynamicBitSet<32> set;
        set.Set(i);
        set.Set(1000 + i);  // on the heap
        sets.InsertAt(set, 0);
        PObj::CDynamicBitSet<32> small;
        small.Set(i);  // inline words only
        sets.InsertAt(small, 1);
    }
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ((std::vector<int>{39 - i, 1039 - i}), Elements(sets[2 * i]));
        EXPECT_EQ((std::vector<int>{39 - i}), Elements(sets[2 * i + 1]));
    }
}

TEST(DynamicBitSetTest, ArchiveFormStopsAtTheLastNonZeroWord)
{
    CArchiveFolder folder;
    CSet set = Of({1, 40});
    set.Reset(60, 100);  // trailing zero words
    const auto bytes = folder.Store([&](CArchive& a) { a << set; });
    // The first int is the number of words that follow, counted up to the last nonzero one:
    // element 1 gives 2, and 40 gives 1 << 8 = 0x100. The Reset above reached element 159 and left
    // five words, of which three are not stored.
    EXPECT_EQ(IntBytes({2, 2, 0x100}), bytes);
    CSet loaded = Of({500});
    folder.Load(bytes, [&](CArchive& a) { a >> loaded; });
    // Loading replaces the former contents and also the length: 500 had needed 16 words.
    EXPECT_EQ(2, loaded.Words().Size());
    EXPECT_EQ(0, loaded.Compare(set));
    EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& a) { a << (WithWords(0, 4) ^ Of({0})); }));
    EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& a) { a << CSet(); }));
}

TEST(DynamicBitSetTest, DamagedArchiveIsRefused)
{
    CArchiveFolder folder;
    const std::pair<const char*, PObjTesting::Bytes> cases[] = {
        {"negative count", IntBytes({-1, 5})},
        {"more words than stored", IntBytes({3, 1, 2})},
        {"huge count", IntBytes({INT_MAX, 1})},
    };
    for (const auto& c : cases) {
        CSet loaded = Of({3});
        std::wstring name;
        // The error also carries the path of the archive, returned through name.
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(c.second, [&](CArchive& a) { a >> loaded; }, &name)) << c.first;
        EXPECT_EQ(folder.WidePath(), name) << c.first;
    }
}

TEST(DynamicBitSetTest, InPlaceOperationsContainmentAndMoving)
{
    CSet a = Of({1, 40});
    a ^= Of({1, 100});
    EXPECT_EQ(Of({40, 100}), a);
    EXPECT_EQ(4, a.Words().Size());  // grown to the other's words

    CSet b = WithWords(40, 5);
    b &= Of({40, 2});
    EXPECT_EQ(Of({40}), b);
    EXPECT_EQ(5, b.Words().Size());  // the word count stays
    // The operand has a single word. The words of b beyond it count as met by zeros and must be
    // cleared, or 40 would survive.
    b &= Of({2});
    EXPECT_TRUE(b.IsEmpty());

    CSet c = Of({3, 70});
    c &= 70;
    EXPECT_EQ(Of({70}), c);
    c &= 3;
    EXPECT_TRUE(c.IsEmpty());

    EXPECT_TRUE(Of({40}) <= a);
    EXPECT_TRUE(WithWords(40, 8) <= a);  // trailing zero words contain nothing
    EXPECT_FALSE(Of({41}) <= a);
    // 200 lies in word 6 and a has four words, so the missing words must be read as zero.
    EXPECT_FALSE(Of({200}) <= a);
    EXPECT_TRUE(CSet() <= CSet());

    CSet d = Of({1});
    d.Reset(1);
    d.Reset(500);  // beyond the words: nothing happens
    EXPECT_EQ(1, d.Words().Size());
    // A single Invert has to grow the set, since it may switch the element on. The second one
    // clears the bit again but leaves the word.
    d.Invert(33);
    d.Invert(33);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(2, d.Words().Size());

    CSet e;
    EXPECT_EQ(nullptr, e.GetPtr());
    CSet heap = Of({300});
    // The address is kept to show that MoveTo hands over the block instead of copying it. The
    // source ends up without words.
    const uint32_t* words = heap.GetPtr();
    heap.MoveTo(e);
    EXPECT_EQ(words, e.GetPtr());  // the heap block changes owner
    EXPECT_EQ(Of({300}), e);
    EXPECT_EQ(nullptr, heap.GetPtr());
    // Moving a set onto itself must leave it alone; emptying the target first would lose the
    // elements.
    e.MoveTo(e);
    EXPECT_EQ(Of({300}), e);
}
