// The fixed-size bit set: membership, searches, counts, complement, containment, runs, arrays of
// sets and the archive form.
#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "Tests.h"

namespace {

// Checks the fixed-size bit set at 49, 180 and 500 elements, sizes that leave the last storage
// word only partly used. testBitSet starts with an empty set and a three-element set, goes on to
// single-element sets and an array sent through an archive, and ends with a chain of run
// operations in which each step depends on the bits left by the one before. allWordsZero looks at
// the raw words, single builds the sets to compare with.
const char* const selfCheckSource = "../BitSetTest";

typedef PObj::CBitSet<49> CSet49;
typedef PObj::CBitSet<180> CSet180;  // six words
typedef PObj::CBitSet<500> CSet500;  // sixteen words

template <int N>
bool allWordsZero(const PObj::CBitSet<N>& set)
{
    // Reading whole words also catches a stray bit beyond element N - 1.
    for (int i = 0; i < PObj::CBitSet<N>::WordCount; i++)
        if (set.Words()[i] != 0)
            return false;
    return true;
}

CSet49 single(int element)
{
    CSet49 set;
    set |= element;
    return set;
}

}  // namespace

PObj::CBitSet<100> CBitSetGlobalInstance;

void testBitSet()
{
    SetProgressText(L"Testing CBitSet");
    CSet49 e;
    SELF_CHECK(e.FindFirstElement() == -1);
    // The bound is exclusive: 49 is one past the last element, and from 40 the search in s further
    // down gives 19, not 40.
    SELF_CHECK(e.FindPrevElement(49) == -1);
    SELF_CHECK(e.IsEmpty());
    SELF_CHECK(e.ElementsCount() == 0);
    // The complement must leave the unused bits of the last word clear, or the count would exceed
    // 49.
    SELF_CHECK((~e).ElementsCount() == 49);

    CSet49 s;
    s |= 4;
    s |= 19;
    s |= 40;
    SELF_CHECK(e <= s);
    SELF_CHECK(s.Has(19) && s.Has(4) && s.Has(40));
    SELF_CHECK(s.Has(19));
    SELF_CHECK(s.ElementsCount() == 3);
    SELF_CHECK((~s).ElementsCount() == 46);
    SELF_CHECK(~~s == s);
    SELF_CHECK(e != s);
    testObjectSerialize(s);

    SELF_CHECK(s.FindFirstElement() == 4);
    SELF_CHECK(s.FindPrevElement(49) == 40);
    SELF_CHECK(e.FindFirstElement() == -1);
    SELF_CHECK(e.FindPrevElement(49) == -1);
    SELF_CHECK(e.FindNextElement(5) == -1);
    SELF_CHECK(e.FindPrevElement(40) == -1);
    SELF_CHECK(s.FindNextElement(4) == 19);
    SELF_CHECK(s.FindPrevElement(40) == 19);

    CSet49 x = single(20);
    SELF_CHECK(x == single(20));
    x.Reset(20);
    SELF_CHECK(x.IsEmpty());
    SELF_CHECK(CSet49().IsEmpty());
    x = single(5);
    SELF_CHECK(x == single(5));
    SELF_CHECK(CSet49().IsEmpty());
    x.Clean();
    SELF_CHECK(x.IsEmpty());

    CSet180 b;
    b |= 8;
    b |= 130;
    b |= 165;
    // The arguments are a first element and a count: (10, 115) covers 10 to 124 and misses 130,
    // while (100, 60) covers 100 to 159 and meets it.
    SELF_CHECK(b.IsEmpty(1, 7));
    SELF_CHECK(b.IsEmpty(10, 30));
    SELF_CHECK(b.IsEmpty(10, 115));
    SELF_CHECK(!b.IsEmpty(100, 60));
    b.Clean();
    SELF_CHECK(allWordsZero(b));

    PObj::CArray<CSet49> sets;
    for (int i = 0; i < 10; i++) {
        sets.Add(single(i));
        SELF_CHECK(sets[i] == single(i));
        if (i > 0)
            SELF_CHECK(sets[i] != sets[i - 1]);
    }
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        sets.Serialize(archive);
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArray<CSet49> loaded;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        loaded.Serialize(archive);
        archive.Close();
    }
    SELF_CHECK(loaded.Size() == 10);
    // The second bound keeps a short load from indexing past the end.
    for (int i = 0; i < 10 && i < loaded.Size(); i++)
        SELF_CHECK(loaded[i] == sets[i]);

    CSet500 c;
    SELF_CHECK(allWordsZero(c));
    c |= 67;
    c.Set(2, 6);
    SELF_CHECK(!c.Has(1) && !c.Has(8));
    c.Set(31, 4);
    SELF_CHECK(!c.Has(30) && !c.Has(35));
    c.Set(30, 39);
    SELF_CHECK(!c.Has(29) && !c.Has(69));
    for (int i = 30; i <= 68; i++)
        SELF_CHECK(c.Has(i));
    // Flips 0 to 70: the run 30 to 68 and 2 to 7 go out, leaving 0, 1, 8 to 29, 69 and 70.
    c.Invert(0, 71);
    for (int i = 30; i <= 68; i++)
        SELF_CHECK(!c.Has(i));
    SELF_CHECK(c.Has(0) && c.Has(69));
    SELF_CHECK(!c.Has(5));
    c.Invert(32, 1);
    SELF_CHECK(c.Has(32));
    c.Invert(32, 2);
    SELF_CHECK(c.Has(33) && !c.Has(32));
    c.Reset(0, 31);
    for (int i = 0; i <= 30; i++)
        SELF_CHECK(!c.Has(i));
    // Only 33, 69 and 70 are left here, and the run 15 to 80 covers them.
    c.Reset(15, 66);
    SELF_CHECK(allWordsZero(c));
}
