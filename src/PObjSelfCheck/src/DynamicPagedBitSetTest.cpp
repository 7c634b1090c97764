// The growable paged bit set: searches across pages, pages freed when emptied, set operations,
// containment, comparison, moving pages between sets, shifts, runs, the hash, a vector of sets and
// its archive form, and arrays of sets.
#include "PObj/Array.h"
#include "PObj/DynamicPagedBitSet.h"
#include "PObj/FastArray.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../DynamicPagedBitSetTest";

typedef PObj::CDynamicPagedBitSet<256> CSet;

template <int PageBits>
PObj::CDynamicPagedBitSet<PageBits> single(int element)
{
    PObj::CDynamicPagedBitSet<PageBits> set;
    set |= element;
    return set;
}

template <int PageBits>
void testArrayOfDynamicBitSet(int n)
{
    PObj::CArray<PObj::CDynamicPagedBitSet<PageBits>> array;
    for (int k = n; k >= 0; k--)
        array.InsertAt(single<PageBits>(k), 0);
    for (int i = 0; i <= n; i++)
        SELF_CHECK(array[i] == single<PageBits>(i));
    array.DeleteAt(0, array.Size());
    array.FreeBuffer();
}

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

template <int PageBits>
bool allIn(const PObj::CDynamicPagedBitSet<PageBits>& set, int first, int last)
{
    for (int e = first; e <= last; e++)
        if (!set.Has(e))
            return false;
    return true;
}

template <int PageBits>
bool noneIn(const PObj::CDynamicPagedBitSet<PageBits>& set, int first, int last)
{
    for (int e = first; e <= last; e++)
        if (set.Has(e))
            return false;
    return true;
}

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

    {
        PObj::CVector<CSet, 1000>* v = new PObj::CVector<CSet, 1000>;
        for (int i = 0; i < 1000; i++) {
            (*v)[i] |= single<256>(i);
            if (i == 500) {
                (*v)[i] |= 1000;
                (*v)[i].Reset(1000);
            }
            SELF_CHECK((*v)[i] == single<256>(i));
            if (i > 0)
                SELF_CHECK((*v)[i] != (*v)[i - 1]);
        }
        PObj::CMemoryFile file;
        {
            PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
            v->Serialize(archive);
            archive.Close();
        }
        file.Seek(0, PObj::CBaseFile::begin);
        PObj::CVector<CSet, 1000>* loaded = new PObj::CVector<CSet, 1000>;
        {
            PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
            loaded->Serialize(archive);
            archive.Close();
        }
        for (int i = 0; i < 1000; i++)
            SELF_CHECK((*loaded)[i] == (*v)[i]);
        delete loaded;
        delete v;
    }

    testArrayOfDynamicBitSet<1>(100);
    testArrayOfDynamicBitSet<32>(100);
    testArrayOfDynamicBitSet<32>(300);
    testArrayOfDynamicBitSet<64>(100);
    testArrayOfDynamicBitSet<64>(700);
    testArrayOfDynamicBitSet<128>(100);
    testArrayOfDynamicBitSet<128>(200);
    testArrayOfDynamicBitSet<256>(400);
    testArrayOfDynamicBitSet<256>(1000);
    testArrayOfDynamicBitSet<512>(20);
    testArrayOfDynamicBitSet<512>(1000);
    testArrayOfDynamicBitSet<1024>(500);
    testArrayOfDynamicBitSet<1024>(300);
    testArrayOfDynamicBitSet<700>(512);
    testArrayOfDynamicBitSet<700>(1020);

    PObj::CDynamicPagedBitSet<1> p;
    p.Set(67, 1);
    SELF_CHECK(p.Has(67));
    p.Set(2, 6);
    SELF_CHECK(!p.Has(1) && !p.Has(8) && p.Has(2) && p.Has(7) && p.Has(5));
    p.Set(31, 4);
    SELF_CHECK(!p.Has(30) && !p.Has(35) && p.Has(31) && p.Has(32) && p.Has(34));
    p.Set(30, 39);
    SELF_CHECK(!p.Has(29) && !p.Has(69));
    SELF_CHECK(allIn(p, 30, 68));
    p.Invert(0, 71);
    SELF_CHECK(noneIn(p, 30, 68));
    SELF_CHECK(p.Has(0) && p.Has(69) && !p.Has(5));
    p.Invert(32, 1);
    SELF_CHECK(p.Has(32));
    p.Invert(32, 2);
    SELF_CHECK(p.Has(33) && !p.Has(32));
    p.Reset(0, 31);
    SELF_CHECK(noneIn(p, 0, 30));
    p.Reset(15, 66);
    SELF_CHECK(p.Pages().NumberOfChildren() == 0);

    p.Set(0, 3);
    p.ShiftForward();
    SELF_CHECK(!p.Has(0) && !p.Has(4) && p.Has(1) && p.Has(2) && p.Has(3));
    p.ShiftBackward();
    SELF_CHECK(p.Has(0) && p.Has(1) && p.Has(2) && !p.Has(3));

    SELF_CHECK(single<100>(5).HashKey() != 0);
}
