// The hash set: its own copies of the elements, copying, moving, emptying, enumeration, deletion,
// the archive form, sizing in advance and element types that bring their own hash.
#include "MapTests.h"
#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "PObj/FastArray.h"
#include "PObj/HashTable.h"
#include "PObj/PointerArray.h"
#include "PObj/TextForms.h"
#include "Tests.h"

namespace {

// The hash information of the test element, given to the set in place of its default hash.
class CTestStructHashInfo {
public:
    static int HashKey(const CTestStructForHash& key) { return key.First + key.Second; }
    static bool IsEqual(const CTestStructForHash& stored, const CTestStructForHash& key) { return stored == key; }
};

const int HashTableInitList[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

typedef PObj::CHashTable<char> CCharSet;
typedef PObj::CHashTable<int> CIntSet;

}  // namespace

void testHashTable()
{
    SetProgressText(L"Testing CHashTable");

    PObj::CHashTable<long long> l;
    const long long v = 0x200000000001LL;
    l.Set(v);
    SELF_CHECK(l.Has(v));
    const int vPos = l.GetPosition(v);
    SELF_CHECK(vPos != -1 && &l.GetValue(vPos) != &v);
    SELF_CHECK(!l.Has(0));
    const long long zero = 0;
    SELF_CHECK(&l.GetOrCreateValue(zero) != &zero);

    CCharSet g, e;
    PObj::CHashTable<char*> p;
    PObj::CPointerArray<char> buffers;
    for (int i = 0; i < 100; i++) {
        g.Set(static_cast<char>(i + 1));
        char* buffer = new char(static_cast<char>(i));
        buffers.Add(buffer);
        p.Set(buffer);
    }
    SELF_CHECK(g.Size() != 0);
    SELF_CHECK(g.Size() == 100);
    g.CopyTo(e);
    SELF_CHECK(g.Size() == 100 && e.Size() == 100);
    for (int i = 0; i < 100; i++) {
        SELF_CHECK(g.Has(static_cast<char>(i + 1)));
        SELF_CHECK(p.Has(buffers[i]));
    }

    e.DeleteAll();
    for (int i = 0; i < 100; i++)
        e.Set(static_cast<char>(i));
    e.CopyTo(g);
    e.FreeBuffer();
    SELF_CHECK(e.Size() == 0);
    SELF_CHECK(g.Size() == 100);
    for (int i = 0; i < 100; i++) {
        SELF_CHECK(g.Has(static_cast<char>(i)));
        const int pos = g.GetPosition(static_cast<char>(i));
        SELF_CHECK(pos != -1);
        SELF_CHECK(pos != -1 && g.GetValue(pos) == static_cast<char>(i));
    }
    g.CopyTo(e);
    e.DeleteAll();

    PObj::CBitSet<100> visited;
    for (int pos = g.GetFirstPosition(); pos != -1; pos = g.GetNextPosition(pos)) {
        const int c = g.GetValue(pos);
        SELF_CHECK(!visited.Has(c));
        visited.Set(c);
    }
    visited.Invert(0, 100);
    SELF_CHECK(visited.IsEmpty());

    for (int i = 0; i < 30; i++) {
        g.Delete(static_cast<char>(i));
        SELF_CHECK(!g.Has(static_cast<char>(i)));
    }
    for (int i = 30; i < 60; i++) {
        g.DeleteAt(g.GetPosition(static_cast<char>(i)));
        SELF_CHECK(!g.Has(static_cast<char>(i)));
    }

    storeAndSwap(g, e);
    SELF_CHECK(g.Size() == 0);
    for (int i = 60; i < 100; i++) {
        SELF_CHECK(e.Has(static_cast<char>(i)));
        SELF_CHECK(!g.Has(static_cast<char>(i)));
    }

    CIntSet h1, h2, h3;
    h1.Set(100);
    h1.Set(1000);
    h1.Set(30000);
    SELF_CHECK(!h1.Has(0));
    SELF_CHECK(h1.Has(100) && h1.Has(1000) && h1.Has(30000));
    h1.Delete(1000);
    SELF_CHECK(!h1.Has(1000));
    h1.MoveTo(h2);
    SELF_CHECK(!h1.Has(100) && !h1.Has(30000));
    SELF_CHECK(h1.Size() == 0);
    SELF_CHECK(h2.Has(100) && h2.Has(30000));
    h3.Set(500);
    h2.MoveTo(h3);
    SELF_CHECK(h2.Size() == 0);
    SELF_CHECK(!h3.Has(500) && h3.Has(100) && h3.Has(30000));
    h3.SetHashTableSize(10);
    SELF_CHECK(!h3.Has(500) && h3.Has(100) && h3.Has(30000));
    h3.SetHashTableSize(40);
    SELF_CHECK(!h3.Has(500) && h3.Has(100) && h3.Has(30000));
    SELF_CHECK(h3.Size() == 2);

    SetProgressText(L"Testing CHashTable with specialization of CDefaultHash");
    PObj::CHashTable<CTestStructForHash> d;
    d.Set(CTestStructForHash(1, 2));
    SELF_CHECK(d.Has(CTestStructForHash(1, 2)));

    SetProgressText(L"Testing CHashTable with custom HASHINFO implementation");
    PObj::CHashTable<CTestStructForHash, CTestStructHashInfo> info;
    info.Set(CTestStructForHash(1, 2));
    SELF_CHECK(info.Has(CTestStructForHash(1, 2)));

    PObj::CArray<PObj::CUnicodeString> texts;
    for (int i = 0; i < 100; i++)
        texts.Add(PObj::UnicodeStr(i, 10));
    PObj::CHashTable<PObj::CUnicodeString> ss;
    for (int i = 0; i < texts.Size(); i++)
        ss.Set(texts[i]);
    for (int i = 0; i < 100; i++)
        SELF_CHECK(ss.Has(PObj::UnicodeStr(i, 10)));

    PObj::CFastArray<int, 8> numbers;
    for (int i = 0; i < 100; i++)
        numbers.Add(i);
    CIntSet x;
    for (int i = 0; i < numbers.Size(); i++)
        x.Set(numbers[i]);
    for (int j = 0; j < 100; j++)
        SELF_CHECK(x.Has(j));
}

void testZeroSizeHashTable()
{
    CIntSet set(0);
    SELF_CHECK(!set.Has(1));
    SELF_CHECK(set.Size() == 0);
    SELF_CHECK(set.GetFirstPosition() == -1);
    SELF_CHECK(!set.Has(1));
    set.Set(2);
    SELF_CHECK(set.Has(2));
}

void charPtrHashTableTest()
{
    {
        const PObj::CString first("abc");
        const PObj::CString second("abc");
        PObj::CHashTable<const char*> set;
        set.Set(first.Ptr());
        SELF_CHECK(set.Has(second.Ptr()));
    }
    {
        const PObj::CUnicodeString first(L"abc");
        const PObj::CUnicodeString second(L"abc");
        PObj::CHashTable<const wchar_t*> set;
        set.Set(first.Ptr());
        SELF_CHECK(set.Has(second.Ptr()));
    }
}

void testStaticHashTable()
{
    CIntSet set(HashTableInitList, 50);
    SELF_CHECK(set.Size() == 50);
    SELF_CHECK(set.Has(1) && set.Has(10) && set.Has(50) && !set.Has(0) && !set.Has(51));
}
