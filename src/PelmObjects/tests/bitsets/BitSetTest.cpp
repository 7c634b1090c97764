// The fixed bit set and the set of byte values: word layout, searches, range operations, set
// operators and the archive form.
#include <gtest/gtest.h>

#include "BitSetsTesting.h"
#include "PObj/Array.h"
#include "PObj/BitSet.h"

using BitSetsTesting::CArchiveFolder;
using BitSetsTesting::Elements;
using BitSetsTesting::ElementsDownFrom;
using BitSetsTesting::IntBytes;
using BitSetsTesting::Range;
using PObj::CArchive;
using PObj::CBitSet;

// Exercises CBitSet and CCharSet through their public calls, reading results back with Elements
// and ElementsDownFrom, which walk the search functions until they return -1. Each test builds its
// own sets, so the tests share no state and can run in any order. Several also check the raw
// words, because equality, counting and the archive form depend on the bits past the capacity
// staying zero. The assertions here fix the storage at compile time: a capacity is rounded up to
// whole 32-bit words, so 49 elements take two words, or 8 bytes.
static_assert(sizeof(CBitSet<1>) == 4 && sizeof(CBitSet<49>) == 8 && sizeof(CBitSet<256>) == 32 &&
              sizeof(CBitSet<1024>) == 128);
static_assert(PObj::CArrayRelocation<CBitSet<49>>::Kind == PObj::AR_Bitwise);

TEST(BitSetTest, ElementsCountTableCountsTheBitsOfEveryByte)
{
    // The table is indexed by a byte value, so 256 entries cover it. ASSERT ends the test at the
    // first wrong entry instead of reporting many.
    for (int b = 0; b < 256; b++)
        ASSERT_EQ(__builtin_popcount(b), PObj::BitSetElementsTable[b]) << b;
}

TEST(BitSetTest, NewSetIsEmpty)
{
    CBitSet<49> set;
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(0, set.ElementsCount());
    EXPECT_EQ(-1, set.FindFirstElement());
    EXPECT_EQ(-1, set.FindNextElement(0));
    // The start of a backward search is exclusive, so the capacity itself, one past the greatest
    // element 48, is a valid start.
    EXPECT_EQ(-1, set.FindPrevElement(49));
}

TEST(BitSetTest, ElementIsBitOfItsWordFromTheLeastSignificant)
{
    CBitSet<96> set;
    set.Set(0);
    // An int on the right of |= adds that one element. 33 = 32 + 1 is bit 1 of word 1, hence the
    // value 2 below, and 95 = 2 * 32 + 31 is the top bit of word 2.
    set |= 33;
    set.Set(95);
    EXPECT_EQ(1u, set.Words()[0]);
    EXPECT_EQ(2u, set.Words()[1]);
    EXPECT_EQ(0x80000000u, set.Words()[2]);
    set.Reset(33);
    EXPECT_EQ(0u, set.Words()[1]);
    EXPECT_EQ((std::vector<int>{0, 95}), Elements(set));
}

TEST(BitSetTest, SearchesFindNeighbouringElements)
{
    CBitSet<49> set;
    for (int e : {4, 19, 40})
        set.Set(e);
    // The start is never part of the result: from 4 the next element is 19 and the previous one is
    // -1. That lets a caller begin at -1 or at the capacity and feed each result back in.
    struct Case {
        bool next;
        int from;
        int expected;
    } cases[] = {
        {true, -1, 4}, {true, 0, 4},   {true, 4, 19},  {true, 19, 40},  {true, 40, -1},  {true, 48, -1},
        {false, 49, 40}, {false, 40, 19}, {false, 19, 4}, {false, 4, -1}, {false, 0, -1}, {false, 41, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.next ? set.FindNextElement(c.from) : set.FindPrevElement(c.from))
            << (c.next ? "next" : "prev") << " from " << c.from;
    EXPECT_EQ(4, set.FindFirstElement());
    set.Set(0);
    EXPECT_EQ(0, set.FindFirstElement());
    EXPECT_EQ(4, set.ElementsCount());
}

TEST(BitSetTest, SearchesCrossWordsAndReachTheLastElement)
{
    CBitSet<1024> set;
    // The pairs 31/32 and 63/64 lie on both sides of a word boundary, and 1023 is the top bit of
    // the last word, so a search that stops a word early or skips a bit loses an element.
    for (int e : {31, 32, 63, 64, 511, 1023})
        set.Set(e);
    EXPECT_EQ((std::vector<int>{31, 32, 63, 64, 511, 1023}), Elements(set));
    EXPECT_EQ((std::vector<int>{31, 32, 63, 64, 511, 1023}), ElementsDownFrom(set, 1024));
}

TEST(BitSetTest, ComplementStaysWithinTheCapacity)
{
    const CBitSet<49> full = ~CBitSet<49>();
    EXPECT_EQ(0xFFFFFFFFu, full.Words()[0]);
    // 49 - 32 = 17 elements fall in the second word, so its complement must be 17 ones. With the
    // upper 15 bits left set, the count would be 64 and a search from 48 could return 49.
    EXPECT_EQ(0x1FFFFu, full.Words()[1]);
    EXPECT_EQ(49, full.ElementsCount());
    EXPECT_EQ(48, full.FindPrevElement(49));
    EXPECT_EQ(-1, full.FindNextElement(48));
    EXPECT_TRUE((~full).IsEmpty());
}

TEST(BitSetTest, RangeOperationsTouchExactlyTheirElements)
{
    // Lambdas without captures convert to plain function pointers, so each row carries its own
    // operation. The second argument of the range calls is a count: Set(30, 39) covers 30 to 68,
    // that is two bits of word 0, the whole of word 1 and five bits of word 2. Invert(64, 10)
    // after Set(60, 10) clears 64 to 69 and sets 70 to 73. Ranges ending at bit 31 matter because
    // a mask made by shifting a 32-bit value by 32 is undefined in C++.
    struct Case {
        const char* what;
        void (*apply)(CBitSet<512>&);
        std::vector<int> expected;
    } cases[] = {
        {"Set over three words", [](CBitSet<512>& s) { s.Set(30, 39); }, Range(30, 39)},
        {"Invert undoes Set", [](CBitSet<512>& s) { s.Set(30, 39); s.Invert(30, 39); }, {}},
        {"Reset of 31 from 0", [](CBitSet<512>& s) { s.Set(0, 64); s.Reset(0, 31); }, Range(31, 33)},
        {"one bit at the end of a word", [](CBitSet<512>& s) { s.Set(31, 1); }, {31}},
        {"range ending at bit 31", [](CBitSet<512>& s) { s.Set(0, 32); }, Range(0, 32)},
        {"count 0", [](CBitSet<512>& s) { s.Set(5, 0); s.Invert(7, 0); }, {}},
        {"Invert over set and clear", [](CBitSet<512>& s) { s.Set(60, 10); s.Invert(64, 10); },
         {60, 61, 62, 63, 70, 71, 72, 73}},
        {"whole set", [](CBitSet<512>& s) { s.Set(0, 512); s.Reset(1, 510); }, {0, 511}},
    };
    for (const Case& c : cases) {
        CBitSet<512> set;
        c.apply(set);
        EXPECT_EQ(c.expected, Elements(set)) << c.what;
    }
}

TEST(BitSetTest, SetOperatorsWorkWordByWord)
{
    CBitSet<64> a;
    CBitSet<64> b;
    // a holds 0 to 39 and b holds 30 to 49, so they overlap in 30 to 39 and each operator gives a
    // different run.
    a.Set(0, 40);
    b.Set(30, 20);
    CBitSet<64> both = a;
    both &= b;
    EXPECT_EQ(Range(30, 10), Elements(both));
    CBitSet<64> either = a;
    either |= b;
    EXPECT_EQ(Range(0, 50), Elements(either));
    CBitSet<64> onlyA = a;
    onlyA -= b;
    EXPECT_EQ(Range(0, 30), Elements(onlyA));
    EXPECT_TRUE(either != a);
    // The difference and the intersection are disjoint parts of a, so joining them must restore it
    // exactly.
    onlyA |= both;
    EXPECT_TRUE(onlyA == a);
}

TEST(BitSetTest, ArchiveFormIsTheRawWords)
{
    CArchiveFolder folder;
    CBitSet<49> set;
    for (int e : {0, 4, 19, 40})
        set.Set(e);
    const auto bytes = folder.Store([&](CArchive& a) { a << set; });
    // There is no count in front, since the capacity is part of the type. Elements 0, 4 and 19
    // give 0x1 + 0x10 + 0x80000 = 0x80011, and 40 is bit 8 of the second word.
    EXPECT_EQ(IntBytes({0x00080011, 0x100}), bytes);
    CBitSet<49> loaded;
    folder.Load(bytes, [&](CArchive& a) { a >> loaded; });
    EXPECT_TRUE(loaded == set);
    // Capacity 33 uses one bit of its second word, yet both words are stored.
    EXPECT_EQ(IntBytes({0, 0}), folder.Store([&](CArchive& a) { a << CBitSet<33>(); }));
}

TEST(BitSetTest, LoadingDropsBitsBeyondTheCapacity)
{
    CArchiveFolder folder;
    CBitSet<49> loaded;
    folder.Load(IntBytes({-1, -1}), [&](CArchive& a) { a >> loaded; });
    EXPECT_EQ(0x1FFFFu, loaded.Words()[1]);
    EXPECT_EQ(49, loaded.ElementsCount());
    EXPECT_EQ(48, loaded.FindPrevElement(49));
    // Equality with the complement holds only if loading masks the last word the same way as
    // operator~ does.
    EXPECT_TRUE(loaded == ~CBitSet<49>());
}

TEST(BitSetTest, LoadingFromAShortArchiveFails)
{
    CArchiveFolder folder;
    CBitSet<64> loaded;
    bool failed = false;
    try {
        // The set needs two words and the archive holds one. The exception arrives as a pointer,
        // so the handler has to dispose of it with Delete.
        folder.Load(IntBytes({1}), [&](CArchive& a) { a >> loaded; });
    } catch (PObj::CException* e) {
        failed = true;
        e->Delete();
    }
    EXPECT_TRUE(failed);
}

TEST(BitSetTest, CharSetHoldsTheBytesOfATextAsUnsignedValues)
{
    // Where char is signed, '\xE9' is negative, so it must be converted to 233 before it serves as
    // an element. The two Has calls below reach the same element from a char and from an int.
    const PObj::CCharSet set("stop here\xE9");
    EXPECT_TRUE(set.Has("post"));
    // Has asks whether each character of the text is present, in any order, so an empty text
    // passes. HasOneOf needs a single hit: "xyz e" passes through the blank and the e.
    EXPECT_TRUE(set.Has(""));
    EXPECT_FALSE(set.Has("stopped"));
    EXPECT_TRUE(set.HasOneOf("xyz e"));
    EXPECT_FALSE(set.HasOneOf("xyz"));
    EXPECT_TRUE(set.Has('\xE9'));
    EXPECT_TRUE(set.Has(0xE9));
    EXPECT_EQ(' ', set.FindFirstElement());
    EXPECT_EQ(0xE9, set.FindPrevElement(256));
    EXPECT_EQ(9, set.ElementsCount());  // s t o p blank h e r 0xE9
}
