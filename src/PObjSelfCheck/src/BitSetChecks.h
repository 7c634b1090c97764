// Steps that the self-checks of several bit set kinds share: the same data and expectations on sets
// of different kinds. A broken expectation is reported with the calling self-check's source path.
#pragma once

#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace BitSetChecks {

template <typename TSet>
bool allIn(const TSet& set, int first, int last)
{
    for (int e = first; e <= last; e++)
        if (!set.Has(e))
            return false;
    return true;
}

template <typename TSet>
bool noneIn(const TSet& set, int first, int last)
{
    for (int e = first; e <= last; e++)
        if (set.Has(e))
            return false;
    return true;
}

template <typename TSet>
TSet single(int element)
{
    TSet set;
    set |= element;
    return set;
}

// Sets holding only k, for k = n down to 0, each inserted at position 0 of an array so that the
// earlier ones move up; then element i must equal a new set holding only i.
template <typename TSet>
void checkArrayOfSingleSets(int n, const char* selfCheckSource)
{
    PObj::CArray<TSet> array;
    for (int k = n; k >= 0; k--)
        array.InsertAt(single<TSet>(k), 0);
    for (int i = 0; i <= n; i++)
        SELF_CHECK(array[i] == single<TSet>(i));
    array.DeleteAt(0, array.Size());
    array.FreeBuffer();
}

// The array check for eight sizes of a set kind's inline storage or pages, each with one or two
// highest elements: 1 (100), 32 (100, 300), 64 (100, 700), 128 (100, 200), 256 (400, 1000),
// 512 (20, 1000), 1024 (500, 300), 700 (512, 1020).
template <template <int> class TSetOf>
void checkArraysOfSingleSets(const char* selfCheckSource)
{
    checkArrayOfSingleSets<TSetOf<1>>(100, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<32>>(100, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<32>>(300, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<64>>(100, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<64>>(700, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<128>>(100, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<128>>(200, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<256>>(400, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<256>>(1000, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<512>>(20, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<512>>(1000, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<1024>>(500, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<1024>>(300, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<700>>(512, selfCheckSource);
    checkArrayOfSingleSets<TSetOf<700>>(1020, selfCheckSource);
}

// A vector of 1000 sets, set i united with a set holding only i (set 500 also gets 1000 added and
// removed again); each must compare equal to a set holding only i and unequal to its predecessor,
// and the vector must store and load unchanged.
template <typename TSet>
void checkVectorOfSingleSets(const char* selfCheckSource)
{
    typedef PObj::CVector<TSet, 1000> CSets;
    CSets* sets = new CSets;
    for (int i = 0; i < 1000; i++) {
        (*sets)[i] |= single<TSet>(i);
        if (i == 500) {
            (*sets)[i] |= 1000;
            (*sets)[i].Reset(1000);
        }
        SELF_CHECK((*sets)[i].Compare(single<TSet>(i)) == 0);
        if (i > 0)
            SELF_CHECK((*sets)[i].Compare((*sets)[i - 1]) != 0);
    }
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        sets->Serialize(archive);
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    CSets* loaded = new CSets;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        loaded->Serialize(archive);
        archive.Close();
    }
    for (int i = 0; i < 1000; i++)
        SELF_CHECK((*loaded)[i] == (*sets)[i]);
    delete loaded;
    delete sets;
}

// Runs set and inverted on an empty set: Set(67, 1), Set(2, 6), Set(31, 4), Set(30, 39),
// Invert(0, 71).
template <typename TSet>
void checkSetAndInvertRuns(TSet& set, const char* selfCheckSource)
{
    set.Set(67, 1);
    SELF_CHECK(set.Has(67));
    set.Set(2, 6);
    SELF_CHECK(!set.Has(1) && !set.Has(8) && set.Has(2) && set.Has(7) && set.Has(5));
    set.Set(31, 4);
    SELF_CHECK(!set.Has(30) && !set.Has(35) && set.Has(31) && set.Has(32) && set.Has(34));
    set.Set(30, 39);
    SELF_CHECK(!set.Has(29) && !set.Has(69));
    SELF_CHECK(allIn(set, 30, 68));
    set.Invert(0, 71);
    SELF_CHECK(noneIn(set, 30, 68));
    SELF_CHECK(set.Has(0) && set.Has(69) && !set.Has(5));
}

// Then Invert(32, 1), Invert(32, 2), Reset(0, 31) and Reset(15, 66), after which the set holds
// no element.
template <typename TSet>
void checkInvertAndResetRuns(TSet& set, const char* selfCheckSource)
{
    set.Invert(32, 1);
    SELF_CHECK(set.Has(32));
    set.Invert(32, 2);
    SELF_CHECK(set.Has(33) && !set.Has(32));
    set.Reset(0, 31);
    SELF_CHECK(noneIn(set, 0, 30));
    set.Reset(15, 66);
    SELF_CHECK(set.IsEmpty());
}

}  // namespace BitSetChecks
