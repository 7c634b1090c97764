// The vector of exactly N elements: access, searches, sorts, copies and the archive form.
#include <cstdlib>

#include "PObj/Archive.h"
#include "PObj/FastArray.h"
#include "PObj/MemoryFile.h"
#include "PObj/Search.h"
#include "PObj/Sort.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../VectorTest";

int compareInt(const int* a, const int* b)
{
    return *a - *b;
}

typedef PObj::CVector<int, 10> CVectorOf10Ints;

}  // namespace

PObj::CVector<int, 5> CVectorOf5IntsGlobalInstance;

void testVector()
{
    SetProgressText(L"Testing vector");
    CVectorOf10Ints v;
    for (int i = 0; i < 10; i++)
        v[i] = 7;
    for (int i = 0; i < 10; i++)
        SELF_CHECK(v[i] == 7);

    v[9] = 10;
    v[5] = 6;
    SELF_CHECK(v.Find(5) == -1);
    SELF_CHECK(v.Find(5) == -1);
    SELF_CHECK(v.Find(6) == 5);
    SELF_CHECK(v.Find(6) != -1);
    SELF_CHECK(v.Find(5, compareInt) == -1);
    SELF_CHECK(v.Find(6, compareInt) == 5);

    for (int i = 0; i < 10; i++)
        v[i] = rand() % 1000000 + 10;
    v[3] = 3;
    SELF_CHECK(v.Find(3) == 3);
    SELF_CHECK(v.Find(3) == 3);

    PObj::CCompareByFunction<int> byFunction(compareInt);
    PObj::QuickSort(v.GetPtr(), v.Size(), &byFunction);
    for (int i = 1; i < 10; i++) {
        SELF_CHECK(v[i] >= v[i - 1]);
        SELF_CHECK(compareInt(&v[i - 1], &v[i]) <= 0);
    }
    SELF_CHECK(PObj::BinarySearch(3, v.GetPtr(), v.Size(), &byFunction) == 0);
    SELF_CHECK(PObj::BinarySearch(1, v.GetPtr(), v.Size(), &byFunction) == -1);

    CVectorOf10Ints w = v;
    SELF_CHECK(w == v);
    for (int i = 0; i < 10; i++)
        w[i] = 100;
    SELF_CHECK(w != v);

    PObj::Descending<int> descending;
    PObj::QuickSort(v.GetPtr(), v.Size(), &descending);
    for (int i = 1; i < 10; i++)
        SELF_CHECK(v[i - 1] >= v[i]);
    PObj::Ascending<int> ascending;
    PObj::QuickSort(v.GetPtr(), v.Size(), &ascending);

    CVectorOf10Ints stored;
    for (int i = 0; i < 10; i++)
        stored[i] = 5;
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        stored.Serialize(archive);
        archive.Close();
    }
    SELF_CHECK(file.GetLength() == 40);
    file.Seek(0, PObj::CBaseFile::begin);
    for (int i = 0; i < 10; i++)
        stored[i] = 0;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        stored.Serialize(archive);
        archive.Close();
    }
    for (int i = 0; i < 10; i++)
        SELF_CHECK(stored[i] == 5);
}
