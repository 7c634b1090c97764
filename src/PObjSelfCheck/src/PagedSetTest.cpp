// The paged bit set of fixed capacity: empty pages that count as missing, copies, searches across
// many pages, counts, set operations (also of a set with itself), complement, runs and the archive
// form.
#include "BitSetChecks.h"
#include "PObj/PagedBitSet.h"

namespace {

const char* const selfCheckSource = "../PagedSetTest";

typedef PObj::CPagedBitSet<128000, 256> CSet;

const int jElements[] = {0, 100, 200, 300, 400, 511};
const int kElements[] = {8, 130, 165};

struct CRunQuery {
    int First;
    int Count;
    bool Empty;
};

const CRunQuery runQueries[] = {
    {166, 24, true}, {165, 0, true},   {1, 7, true},     {10, 30, true},   {10, 115, true},
    {8, 1, false},   {120, 20, false}, {100, 62, false}, {129, 40, false},
};

using BitSetChecks::allIn;
using BitSetChecks::noneIn;

// Whether no page of the one set shares an element with the same page of the other.
bool disjoint(const CSet& a, const CSet& b)
{
    for (int i = 0; i < CSet::PageCount; i++) {
        if (!a.Page(i) || !b.Page(i))
            continue;
        CSet::CPage common = *a.Page(i);
        common &= *b.Page(i);
        if (!common.IsEmpty())
            return false;
    }
    return true;
}

}  // namespace

CSet CPagedBitSetGlobalInstance;

void testPagedBitSet()
{
    SetProgressText(L"Testing paged bit set...");

    CSet a;
    a.Set(100000);
    a.Reset(100000);
    CSet b;
    SELF_CHECK(b <= a);
    SELF_CHECK(a <= b);

    CSet c;
    SELF_CHECK(c.IsEmpty(300, 10));
    SELF_CHECK(c.IsEmpty());

    CSet d(c);
    d = c;
    SELF_CHECK(d.IsEmpty());
    SELF_CHECK(c <= d);
    SELF_CHECK(d.FindFirstElement() == -1);
    SELF_CHECK(d.FindNextElement(1) == -1);
    SELF_CHECK(d.FindLastElement() == -1);
    SELF_CHECK(d.FindPrevElement(10000) == -1);

    for (int e = 200; e <= 992; e += 8)
        d.Set(e);
    SELF_CHECK(d.ElementsCount() == 100);

    CSet e = d ^ c;
    SELF_CHECK(e == d);
    e.Clean();
    for (int element = 100000; element <= 119990; element += 10)
        e.Set(element);
    SELF_CHECK(e.ElementsCount() == 2000);
    SELF_CHECK(disjoint(e, d));

    {
        CSet common(d);
        common &= e;
        SELF_CHECK(common == c);
    }
    SELF_CHECK(e.FindFirstElement() == 100000);
    SELF_CHECK(e.FindLastElement() == 119990);

    int last = 100000;
    for (int next = e.FindNextElement(100000); next != -1; next = e.FindNextElement(next)) {
        SELF_CHECK(next - last == 10);
        last = next;
    }
    SELF_CHECK(last == 119990);
    last = 119990;
    for (int prev = e.FindPrevElement(119990); prev != -1; prev = e.FindPrevElement(prev)) {
        SELF_CHECK(last - prev == 10);
        last = prev;
    }
    SELF_CHECK(last == 100000);

    for (int element = 400; element <= 600; element += 8)
        c.Set(element);
    SELF_CHECK(c <= d);
    SELF_CHECK(d.Has(416));
    SELF_CHECK(!d.Has(420));
    {
        CSet common(d);
        common &= c;
        SELF_CHECK(common == c);
    }

    SELF_CHECK((d | e) == (d ^ e));

    d -= c;
    d |= e;
    SELF_CHECK(d.Has(100000));
    SELF_CHECK(!d.Has(416));

    d.Invert();
    SELF_CHECK(d.Has(0));
    const CSet& sameD = d;  // an object combined with itself
    d ^= sameD;
    SELF_CHECK(d.IsEmpty());

    const CSet& sameC = c;
    c &= sameC;
    c.Reset();
    SELF_CHECK(c.IsEmpty());
    const CSet& sameE = e;
    e |= sameE;
    e.Clean();
    e.Set(500);
    SELF_CHECK(e.Has(500));

    CSet j;
    for (int element : jElements)
        j.Set(element);
    SELF_CHECK(j.ElementsCount() == 6);
    for (int element : jElements) {
        SELF_CHECK(j.Has(element));
        SELF_CHECK(!j.Has(element + 1));
    }

    PObj::CPagedBitSet<190, 16> k;
    for (int element : kElements)
        k.Set(element);
    for (const CRunQuery& query : runQueries)
        SELF_CHECK(k.IsEmpty(query.First, query.Count) == query.Empty);

    PObj::CPagedBitSet<512, 32> l;
    SELF_CHECK(l.IsEmpty());
    BitSetChecks::checkSetAndInvertRuns(l, selfCheckSource);
    l.Set(257);
    l.Reset(257);
    testObjectSerialize(l);
    BitSetChecks::checkInvertAndResetRuns(l, selfCheckSource);
    l.Set(10, 191);
    SELF_CHECK(allIn(l, 10, 200));
    l.Reset(150, 251);
    SELF_CHECK(noneIn(l, 150, 400));
    l.Invert(100, 101);
    SELF_CHECK(noneIn(l, 100, 149));
    SELF_CHECK(allIn(l, 150, 200));

    PObj::CPagedBitSet<77, 32> m;
    m.Invert();
    SELF_CHECK(m.ElementsCount() == 77);
    SELF_CHECK(m.FindLastElement() == 76);
    testObjectSerialize(m);
}
