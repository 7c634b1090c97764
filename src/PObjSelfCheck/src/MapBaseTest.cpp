// The hash map: adding and replacing, lookups, enumeration, copying and moving, several entries
// under one key, deletion while the entries of a key are walked, the archive form and maps built
// from static tables.
#include <cstdlib>

#include "MapTests.h"
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Map.h"
#include "PObj/PortLayer.h"
#include "Tests.h"

namespace {

struct CMapValueStruct {
    int First;
    int Second;
};

struct CStaticMapValueStruct {
    int Key;
    int Value;
};

const CStaticMapValueStruct staticMapTable[] = {{3, 6}, {2, 4}, {1, 2}, {3, 7}, {3, 5}, {2, 3}};

typedef PObj::CMap<int, int> CIntMap;

// A key of 5 to 10 characters of the codes 32 to 81.
PObj::CString randomKey()
{
    char text[10];
    const int length = rand() % 6 + 5;
    for (int i = 0; i < length; i++)
        text[i] = static_cast<char>(rand() % 50 + 32);
    return PObj::CString(text, length);
}

}  // namespace

void testMapBase()
{
    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> a;
    a.Set(L"1", L"One");
    a.Set(PObj::CUnicodeString(L"1", 2), L"One");

    srand(GetTickCount());

    CIntMap m;
    for (int n = 0; n < 10000; n++) {
        SELF_CHECK(m.Size() == n);
        m.Set(n, 0);
        SELF_CHECK(m.Has(n));
        SELF_CHECK(m.Get(n) == 0);
        m.Set(n, n);
        SELF_CHECK(m.Get(n) == n);
    }
    SELF_CHECK(m.Size() != 0);

    CIntMap c;
    m.CopyTo(c);
    SELF_CHECK(m.GetFirstPosition() != -1);
    SELF_CHECK(c.Size() == m.Size());
    for (int n = 0; n < 10000; n++) {
        SELF_CHECK(m.Get(n) == n);
        SELF_CHECK(c.Get(n) == n);
    }

    {
        PObj::CArray<bool> seen;
        seen.InsertAt(false, 0, 10000);
        int walked = 0;
        for (int pos = m.GetFirstPosition(); pos != -1; pos = m.GetNextPosition(pos)) {
            const int key = m.GetKey(pos);
            SELF_CHECK(m.GetValue(pos) == key);
            SELF_CHECK(!seen[key]);
            SELF_CHECK(c.GetKey(pos) == key && c.GetValue(pos) == key);
            seen[key] = true;
            walked++;
        }
        SELF_CHECK(walked == m.Size());
    }

    for (int n = 0; n < 10000; n++) {
        int value = -1;
        SELF_CHECK(m.Lookup(n, value) && value == n);
        SELF_CHECK(m.Get(n) == n);
    }
    m.DeleteAll();

    PObj::CMap<PObj::CString, PObj::CString> b;
    for (int i = 0; i < 10000; i++) {
        SELF_CHECK(b.Size() == i);
        // Distinct keys: a key drawn before is drawn again.
        PObj::CString key = randomKey();
        while (b.Has(key))
            key = randomKey();
        b.Set(key, key.Mid(1, 2));
    }
    for (int pos = b.GetFirstPosition(); pos != -1; pos = b.GetNextPosition(pos))
        SELF_CHECK(b.GetKey(pos).Mid(1, 2) == b.GetValue(pos));
    for (int pos = b.GetFirstPosition(); pos != -1; pos = b.GetNextPosition(pos)) {
        PObj::CString value = b.GetValue(pos);
        value += "T";
        b.GetValue(pos) = value;
        SELF_CHECK(b.Get(b.GetKey(pos)) == value);
    }

    {
        PObj::CMap<int, PObj::CArray<int>> r;
        r.SetHashTableSize(100);
        r.CreateValue(0).Add(100);
        r.CreateValue(100);
        r.Get(100).Add(10);
        r.Get(100).Add(1);
        SELF_CHECK(r.Get(100).Size() == 2);
        SELF_CHECK(r.Get(0).Size() == 1);
        SELF_CHECK(r.Get(100)[0] == 10);
        SELF_CHECK(!r.Has(1));
        SELF_CHECK(r.Size() == 2);
        SELF_CHECK(r.Has(100));
        SELF_CHECK(r.Has(0));
        SELF_CHECK(!r.Has(-1));
        PObj::CArray<int>& v1 = r.CreateValue(100);
        v1.Add(1);
        PObj::CArray<int>& v2 = r.AddValue(100);
        v2.Add(2);
        const int first = r.GetFirstPosition(100);
        SELF_CHECK(first != -1);
        const int next = first != -1 ? r.GetNextPosition(100, first) : -1;
        SELF_CHECK(next != -1 && next != first);
        SELF_CHECK(v1.Size() == 1 && v1[0] == 1);
        SELF_CHECK(v2.Size() == 1 && v2[0] == 2);
    }

    {
        PObj::CMap<int, CMapValueStruct> s;
        s.Set(0, CMapValueStruct{10, 15});
        SELF_CHECK(s.Has(0));
        SELF_CHECK(s[0].First == 10);
        SELF_CHECK(s[0].Second == 15);
        SELF_CHECK(s[0].Second == 15);
    }

    m.FreeBuffer();
    for (int h = 0; h < 100; h++) {
        m.Add(h, h);
        m.Add(h, 2 * h);
    }
    SELF_CHECK(m.Size() == 200);
    for (int k = 0; k < 100; k++) {
        int value = -1;
        SELF_CHECK(m.Lookup(k, value) && (value == k || value == 2 * k));
        const int p1 = m.GetFirstPosition(k);
        SELF_CHECK(p1 != -1);
        if (p1 == -1)
            continue;
        const int p2 = m.GetNextPosition(k, p1);
        SELF_CHECK(p2 != -1);
        if (p2 == -1)
            continue;
        SELF_CHECK(m.GetNextPosition(k, p2) == -1);
        SELF_CHECK(m.GetKey(p1) == k && m.GetKey(p2) == k);
        SELF_CHECK(m.GetValue(p1) == k || m.GetValue(p1) == 2 * k);
        SELF_CHECK(m.GetValue(p2) == k || m.GetValue(p2) == 2 * k);
        if (k != 0)
            SELF_CHECK(m.GetValue(p1) != m.GetValue(p2));
    }
    for (int k = 0; k < 30; k++) {
        m.Set(k, 3 * k);
        const int pos = m.GetFirstPosition(k);
        SELF_CHECK(pos != -1 && m.GetValue(pos) == 3 * k);
        SELF_CHECK(pos == -1 || m.GetNextPosition(k, pos) == -1);
    }
    for (int k = 30; k < 60; k++) {
        const int pos = m.GetFirstPosition(k);
        m.DeleteAt(pos);
        const int other = m.GetNextPosition(k, pos);
        SELF_CHECK(other != -1);
        SELF_CHECK(other == m.GetFirstPosition(k));
        SELF_CHECK(other != -1 && (m.GetValue(other) == k || m.GetValue(other) == 2 * k));
    }
    for (int k = 60; k < 100; k++) {
        m.Delete(k);
        SELF_CHECK(!m.Has(k));
    }

    m.MoveTo(c);
    SELF_CHECK(m.Size() == 0);
    SELF_CHECK(c.Size() >= 1);
    for (int k = 0; k < 30; k++) {
        SELF_CHECK(c[k] == 3 * k);
        SELF_CHECK(!m.Has(k));
    }

    storeAndSwap(c, m);
    SELF_CHECK(c.Size() == 0);
    for (int k = 0; k < 30; k++) {
        SELF_CHECK(m[k] == 3 * k);
        SELF_CHECK(!c.Has(k));
    }

    {
        CIntMap g;
        for (int j = 0; j < 100; j++)
            g.Add(j % 10, j);
        PObj::CArray<int> l;
        PObj::CFastArray<int, 100> f;
        for (int j = 0; j < 10; j++) {
            SELF_CHECK(g.LookupAllValues(j, l));
            f.DeleteAll();
            bool found = false;
            for (int pos = g.GetFirstPosition(j); pos != -1; pos = g.GetNextPosition(j, pos)) {
                f.Add(g.GetValue(pos));
                found = true;
            }
            SELF_CHECK(found);
            SELF_CHECK(l.Size() == 10 && f.Size() == 10);
            for (int k = 0; k < 10 && k < l.Size() && k < f.Size(); k++) {
                SELF_CHECK(l[k] % 10 == j);
                SELF_CHECK(f[k] % 10 == j);
            }
        }
        SELF_CHECK(!g.LookupAllValues(-1, l));
        SELF_CHECK(l.Size() == 0);
        f.DeleteAll();
        bool found = false;
        for (int pos = g.GetFirstPosition(-1); pos != -1; pos = g.GetNextPosition(-1, pos)) {
            f.Add(g.GetValue(pos));
            found = true;
        }
        SELF_CHECK(!found);
        SELF_CHECK(f.Size() == 0);
    }

    {
        CIntMap t(staticMapTable, 6);
        PObj::CArray<int> values;
        for (int j = 1; j <= 2; j++)
            SELF_CHECK(t.LookupAllValues(j, values) && values.Size() == j);
        SELF_CHECK(!t.LookupAllValues(-1, values));
        SELF_CHECK(values.Size() == 0);
    }

    {
        PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> u;
        u.Add(L"111", L"111");
        u.Add(L"222", L"222");
        u.Add(L"333", L"333");
        SELF_CHECK(u.GetOrCreateValue(L"111") == L"111");
        PObj::CUnicodeString& created = u.GetOrCreateValue(L"444");
        SELF_CHECK(created.IsEmpty());
        created = L"444";
        SELF_CHECK(u.GetOrCreateValue(L"444") == L"444");
    }

    CIntMap w;
    SELF_CHECK(w.GetOrCreateValue(0, 6) == 6);
    SELF_CHECK(w.GetOrCreateValue(0, 0) == 6);
}
