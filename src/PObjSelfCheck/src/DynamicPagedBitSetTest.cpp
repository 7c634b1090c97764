// The growable paged bit set: searches across pages, pages freed when emptied, set operations,
// containment, comparison, moving pages between sets, shifts, runs, the hash, a vector of sets and
// its archive form, and arrays of sets.
#include "BitSetChecks.h"
#include "PObj/DynamicPagedBitSet.h"

namespace {

const char* const selfCheckSource = "../DynamicPagedBitSetTest";

typedef PObj::CDynamicPagedBitSet<256> CSet;

template <int PageBits>
PObj::CDynamicPagedBitSet<PageBits> single(int element)
{
    return BitSetChecks::single<PObj::CDynamicPagedBitSet<PageBits>>(element);
}

template <int PageBits>
using CDynamicSet = PObj::CDynamicPagedBitSet<PageBits>;

// Whether no element lies in the run, asked the way a caller without a run query does.
template <int PageBits>
bool runIsEmpty(const PObj::CDynamicPagedBitSet<PageBits>& set, int first, int count)
{
    const int next = set.FindNextElement(first - 1);
    return next == -1 || next > first + count - 1;
}

struct CRunQuery {
    int First;
    int Count;
    bool Empty;
};

const CRunQuery runQueries[] = {
    {200, 20, true}, {166, 26, true}, {165, 0, true},   {1, 7, true},     {10, 30, true},
    {10, 115, true}, {8, 1, false},   {120, 20, false}, {100, 62, false}, {129, 40, false},
};

}  // namespace

PObj::CDynamicPagedBitSet<256> CDyndamicPagedBitSetGlobalInstance;

void testDynamicPagedBitSet()
{
    SetProgressText(L"Testing CDynamicPagedBitSet<PageSize>");

    CSet s;
    s |= 10;
    s.DeleteAll();
    SELF_CHECK(s.FindFirstElement() == -1);
    SELF_CHECK(s.FindLastElement() == -1);
    s |= 1;
    SELF_CHECK(s.FindFirstElement() == 1);
    SELF_CHECK(s.FindLastElement() == 1);
    SELF_CHECK(s.FindNextElement(1) == -1);
    SELF_CHECK(s.FindPrevElement(1) == -1);

    s |= 9;
    SELF_CHECK(s.FindNextElement(1) == 9);
    SELF_CHECK(s.FindPrevElement(9) == 1);
    SELF_CHECK(s.Has(9));
    SELF_CHECK(s.FindNextElement(11) == -1);
    s.Invert(9);
    SELF_CHECK(!s.Has(9));

    CSet b;
    b |= 20;
    b |= 28;
    CSet c = s ^ b;
    s.DeleteAll();
    SELF_CHECK(s.Pages().NumberOfChildren() == 0);
    SELF_CHECK(c.Has(28) && c.Has(20) && c.Has(1));

    single<256>(20).copyTo(b);
    SELF_CHECK(b <= c);
    c &= b;
    SELF_CHECK(c == single<256>(20));

    c.Reset(20);
    SELF_CHECK(!c.Has(20));
    SELF_CHECK((c & 20).Pages().NumberOfChildren() == 0);
    {
        CSet copy;
        c.copyTo(copy);
        copy &= 20;
        SELF_CHECK(copy.Pages().NumberOfChildren() == 0);
    }

    c ^= b;
    SELF_CHECK(c == b);
    SELF_CHECK(c == single<256>(20));
    SELF_CHECK(c != single<256>(5346));
    b.DeleteAll();
    while (CSet::CPage* page = c.Pages().First()) {
        page->Detach();
        b.Pages().AddLast(page);
    }
    SELF_CHECK(c.Pages().NumberOfChildren() == 0);
    SELF_CHECK(b == single<256>(20));

    CSet k;
    for (int e : {0, 5, 31, 40, 63})
        k |= e;
    SELF_CHECK(k.Has(0) && k.Has(5) && k.Has(31) && k.Has(40) && k.Has(63));
    SELF_CHECK(!k.Has(1) && !k.Has(6) && !k.Has(32) && !k.Has(41));
    k.ShiftForward();
    SELF_CHECK(!k.Has(0) && !k.Has(5) && !k.Has(31) && !k.Has(40) && !k.Has(63));
    SELF_CHECK(k.Has(1) && k.Has(6) && k.Has(32) && k.Has(41) && k.Has(64));
    k.ShiftBackward();
    SELF_CHECK(k.Has(0) && k.Has(5) && k.Has(31) && k.Has(40) && k.Has(63));
    SELF_CHECK(!k.Has(1) && !k.Has(6) && !k.Has(32) && !k.Has(41) && !k.Has(64));

    CSet l;
    l |= 8;
    l |= 130;
    l |= 165;
    for (const CRunQuery& query : runQueries)
        SELF_CHECK(runIsEmpty(l, query.First, query.Count) == query.Empty);

    BitSetChecks::checkVectorOfSingleSets<CSet>(selfCheckSource);

    BitSetChecks::checkArraysOfSingleSets<CDynamicSet>(selfCheckSource);

    PObj::CDynamicPagedBitSet<1> p;
    BitSetChecks::checkSetAndInvertRuns(p, selfCheckSource);
    BitSetChecks::checkInvertAndResetRuns(p, selfCheckSource);
    SELF_CHECK(p.Pages().NumberOfChildren() == 0);

    p.Set(0, 3);
    p.ShiftForward();
    SELF_CHECK(!p.Has(0) && !p.Has(4) && p.Has(1) && p.Has(2) && p.Has(3));
    p.ShiftBackward();
    SELF_CHECK(p.Has(0) && p.Has(1) && p.Has(2) && !p.Has(3));

    SELF_CHECK(single<100>(5).HashKey() != 0);
}
