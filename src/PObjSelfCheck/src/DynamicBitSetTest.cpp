// The growable bit set: growth from no words, searches, the word pointer, set operations,
// containment, comparison and moving, shifts, runs, the hash, vectors and arrays of sets and the
// archive form.
#include <climits>
#include <cstring>

#include "BitSetChecks.h"
#include "PObj/DynamicBitSet.h"

namespace {

const char* const selfCheckSource = "../DynamicBitSetTest";

typedef PObj::CDynamicBitSet<1> CSet;

template <int N>
PObj::CDynamicBitSet<N> single(int element)
{
    return BitSetChecks::single<PObj::CDynamicBitSet<N>>(element);
}

template <int N>
using CDynamicSet = PObj::CDynamicBitSet<N>;

struct CRunQuery {
    int First;
    int Count;
    bool Empty;
};

const CRunQuery runQueries[] = {
    {200, 20, true}, {166, 26, true}, {1, 7, true},      {10, 30, true},  {10, 115, true},
    {8, 1, false},   {120, 20, false}, {100, 62, false}, {129, 40, false},
};

}  // namespace

PObj::CDynamicBitSet<32> CDynamicBitSetGlobalInstance;

void testBitRow()
{
    SetProgressText(L"Testing CDynamicBitSet<>");

    CSet a;
    SELF_CHECK(a.FindPrevElement(0) == -1);
    a.grow(1);
    memset(a.GetPtr(), 0, 4 * a.Words().Size());
    SELF_CHECK(a.IsEmpty());
    SELF_CHECK(4 * a.Words().Size() == 4);
    SELF_CHECK(a.FindFirstElement() == -1);
    SELF_CHECK(a.FindPrevElement(a.Size()) == -1);
    SELF_CHECK(a.FindPrevElement(INT_MAX) == -1);

    a |= 1;
    SELF_CHECK(a.GetPtr()[0] == 2);
    a.GetPtr()[0] = 1u << 25;
    SELF_CHECK(a.Has(25));
    a.GetPtr()[0] = 2;

    SELF_CHECK(a.FindFirstElement() == 1);
    SELF_CHECK(a.FindPrevElement(a.Size()) == 1);
    SELF_CHECK(a.FindNextElement(1) == -1);
    SELF_CHECK(a.FindPrevElement(1) == -1);

    a |= 9;
    SELF_CHECK(a.FindNextElement(1) == 9);
    SELF_CHECK(a.FindPrevElement(9) == 1);
    SELF_CHECK(a.Has(9));
    SELF_CHECK(a.FindPrevElement(INT_MAX) == 9);
    SELF_CHECK(a.FindNextElement(11) == -1);
    a.Invert(9);
    SELF_CHECK(!a.Has(9));

    CSet b;
    b |= 20;
    b |= 28;
    CSet c = a ^ b;
    SELF_CHECK(c.Has(28) && c.Has(20));
    b = single<1>(20);
    SELF_CHECK(b <= c);
    c &= b;
    SELF_CHECK(c == single<1>(20));

    c.Reset(20);
    SELF_CHECK(!c.Has(20));
    SELF_CHECK((c & 20).IsEmpty());
    {
        CSet copy(c);
        copy &= 20;
        SELF_CHECK(copy.IsEmpty());
    }

    c ^= b;
    SELF_CHECK(c == b);
    SELF_CHECK(c.Compare(single<1>(20)) == 0);
    SELF_CHECK(c.Compare(single<1>(5346)) != 0);
    c.MoveTo(b);
    SELF_CHECK(c.IsEmpty());
    SELF_CHECK(b == single<1>(20));

    const int kElements[] = {0, 5, 31, 40, 63};
    CSet k(kElements, 5);
    SELF_CHECK(k.Has(0) && k.Has(5) && k.Has(31) && k.Has(40) && k.Has(63));
    SELF_CHECK(!k.Has(1) && !k.Has(6) && !k.Has(32) && !k.Has(41));
    k.ShiftForward();
    SELF_CHECK(!k.Has(0) && !k.Has(5) && !k.Has(31) && !k.Has(40) && !k.Has(63));
    SELF_CHECK(k.Has(1) && k.Has(6) && k.Has(32) && k.Has(41) && k.Has(64));
    k.ShiftBackward();
    SELF_CHECK(k.Has(0) && k.Has(5) && k.Has(31) && k.Has(40) && k.Has(63));
    SELF_CHECK(!k.Has(1) && !k.Has(6) && !k.Has(32) && !k.Has(41) && !k.Has(64));
    SELF_CHECK(4 * k.Words().Size() == ((k.Size() + 7) / 8 + 3) / 4 * 4);

    const int lElements[] = {8, 130, 165};
    const CSet l(lElements, 3);
    for (const CRunQuery& query : runQueries)
        SELF_CHECK(l.IsEmpty(query.First, query.Count) == query.Empty);

    BitSetChecks::checkVectorOfSingleSets<CSet>(selfCheckSource);

    BitSetChecks::checkArraysOfSingleSets<CDynamicSet>(selfCheckSource);

    CSet m;
    m.Set(67, 1);
    SELF_CHECK(m.Words().Size() == 3);
    BitSetChecks::checkSetAndInvertRuns(m, selfCheckSource);
    BitSetChecks::checkInvertAndResetRuns(m, selfCheckSource);

    SELF_CHECK(single<100>(5).HashKey() != 0);
}
