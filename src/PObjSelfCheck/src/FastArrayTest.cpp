// The array with inside places: growth onto the heap and back, copies and moves, reserving,
// insertion, searches, sorts, merges, fast arrays as elements and the capacity rules.
#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Search.h"
#include "PObj/Sort.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../FastArrayTest";

int compareIntAsc(const int* a, const int* b)
{
    return (*a > *b) - (*a < *b);
}

typedef PObj::CFastArray<char, 1000> CCharArray;
typedef PObj::CFastArray<int, 5> CIntArray5;

template <typename TArray>
bool ascends(const TArray& array)
{
    for (int i = 1; i < array.Size(); i++)
        if (array[i - 1] > array[i])
            return false;
    return true;
}

}  // namespace

PObj::CFastArray<int, 1> CFastArrayGlobalInstance;

void testFastArray()
{
    SetProgressText(L"Testing CFastArray");
    CCharArray a;
    for (int i = 0; i <= 4096; i++)
        a.Add(static_cast<char>(i));
    SELF_CHECK(a.Size() >= 4097);
    SELF_CHECK(a.Find(0) == 0);
    SELF_CHECK(a.Find(0) != -1);
    SELF_CHECK(!a.IsEmpty());
    SELF_CHECK(a[0] == 0);
    SELF_CHECK(a.Last() == 0);
    SELF_CHECK(a.Size() == 4097);
    for (int i = 0; i < a.Size(); i++)
        SELF_CHECK(a[i] == static_cast<char>(i));

    CCharArray b;
    a.CopyTo(b);
    for (int i = 0; i < b.Size(); i++)
        SELF_CHECK(b[i] == static_cast<char>(i));
    a.MoveTo(b);
    SELF_CHECK(a.Size() == 0);
    SELF_CHECK(a.Size() == 0);
    SELF_CHECK(a.GetBufferSize() == 1000);
    SELF_CHECK(b.Size() == 4097);
    for (int i = 0; i < b.Size(); i++)
        SELF_CHECK(b[i] == static_cast<char>(i));
    SELF_CHECK(b.Size() == 4097);
    b.DeleteAll();

    for (int i = 0; i <= 4096; i++)
        b.Add(static_cast<char>(i));
    while (b.Size() > 0)
        b.SetSize(b.Size() - 1);

    CCharArray c;
    c.Add(99);
    SELF_CHECK(c.GetPtr()[0] == 99);
    const char* p = c.GetPtr();
    c.SetBufferSize(2000);
    SELF_CHECK(c.GetPtr() != p);
    const char* q = c.GetPtr();
    SELF_CHECK(c.Size() == 1);
    for (int i = 0; i < 1999; i++)
        c.Add(100);
    SELF_CHECK(c.GetPtr() == q);
    c.Add(99);
    SELF_CHECK(c.GetPtr() != q);
    c.FreeBuffer();
    SELF_CHECK(c.Size() == 0);
    SELF_CHECK(c.GetPtr() == nullptr);

    CIntArray5 t;
    t.InsertAt(1, 0, 4);
    SELF_CHECK(t.Size() == 4);
    SELF_CHECK(t[0] == 1 && t[3] == 1);
    t.InsertAt(2, 2, 5);
    SELF_CHECK(t.Size() == 9);
    SELF_CHECK(t[2] == 2 && t[6] == 2);
    SELF_CHECK(t[7] == 1);
    CIntArray5 s;
    for (int i = 0; i < 3; i++)
        s.Add(666);
    t.InsertAt(s, t.Size());
    SELF_CHECK(t.Size() == 12);
    SELF_CHECK(t[11] == 666);
    t.InsertAt(s, 1);
    SELF_CHECK(t.Size() == 15);
    SELF_CHECK(t[1] == 666 && t[3] == 666);
    SELF_CHECK(s.Size() == 3);
    SELF_CHECK(s.Find(1000) == -1);
    SELF_CHECK(t.Find(666) != -1);
    PObj::Ascending<int> ascending;
    t.QuickSort(&ascending);
    PObj::CCompareByFunction<int> byFunction(compareIntAsc);
    SELF_CHECK(t.FindInsertionPoint(500, &ascending) == t.FindInsertionPoint(500, &byFunction));
    PObj::Descending<int> descending;
    t.QuickSort(&descending);
    SELF_CHECK(t.BinarySearch(500, &descending) == -1);

    {
        PObj::CArray<PObj::CFastArray<int, 6>> arrays;
        arrays.SetSize(5);
        for (int i = 0; i < 5; i++) {
            SELF_CHECK(arrays[i].GetBufferSize() == 6);
            for (int j = 0; j < 10 + 2 * i; j++)
                arrays[i].Add(i + j % 7);
        }
        for (int i = 0; i < 5; i++)
            for (int j = 0; j < 10 + 2 * i; j++)
                SELF_CHECK(arrays[i][j] == i + j % 7);
    }

    PObj::CFastArray<int, 4> f4;
    f4.InsertAt(0, 0, 5);
    SELF_CHECK(f4.GetBufferSize() >= 5);
    SELF_CHECK(f4.GetBufferSize() > f4.Size());

    PObj::CFastArray<int, 100> x, y;
    for (int k = 0; k < 100; k++) {
        x.Add(210 + 2 * k);
        y.Add(201 + 2 * k);
    }
    SELF_CHECK(ascends(x));
    SELF_CHECK(ascends(y));
    x.SortedMerge(y, &ascending);
    SELF_CHECK(x.Size() == 200);
    SELF_CHECK(x[0] == 201);
    SELF_CHECK(x[199] == 408);
    SELF_CHECK(ascends(x));

    PObj::CFastArray<int, 8> f8;
    f8.SetBufferSize(128);
    f8.Grow(6);
    SELF_CHECK(f8.GetBufferSize() == 128);
    f8.Grow(666);
    SELF_CHECK(f8.GetBufferSize() >= 666);
}
