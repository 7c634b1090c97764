// The hashing core: slot placement in the primary slots and overflow groups, rebuilds and growth at
// the primes of UpperPrimeNumber, and the paged node store.
#include <gtest/gtest.h>

#include <vector>

#include "HashTesting.h"
#include "PObj/HashTable.h"
#include "PObj/Map.h"

using PObj::CHashIndexEntry;

namespace {

// A set of int that shows its index, for checks of the slot layout.
class CProbeSet : public PObj::CHashTable<int> {
public:
    CProbeSet() {}
    explicit CProbeSet(int size) : PObj::CHashTable<int>(size) {}
    int HashSize() const { return hashSize; }
    int IndexLength() const { return index.Size(); }
    int InitialHashSize() const { return initialHashSize; }
    // The element in a slot, or a code for what else the slot holds.
    enum { Free = -1000, Link = -2000 };
    int SlotValue(int slot) const
    {
        if (index[slot].IsFree())
            return Free;
        if (index[slot].IsGroupPointer())
            return Link + index[slot].NextGroupStart();
        return *static_cast<const int*>(index[slot].DataPointer());
    }
    bool IsLinkTo(int slot, int groupStart) const { return SlotValue(slot) == Link + groupStart; }
    static int IndexSizeFor(int n) { return getIndexSize(n); }
    // Damages the index: the slot becomes a link where a record belongs.
    void PutLink(int slot, int groupStart) { index[slot] = CHashIndexEntry(groupStart); }
    void ClearSlot(int slot)
    {
        index[slot] = CHashIndexEntry();
        entryCount--;
    }
};

TEST(HashIndexEntry, EncodesFreeRecordAndLinkSlots)
{
    EXPECT_TRUE(CHashIndexEntry().IsFree());
    int record = 0;
    CHashIndexEntry data(static_cast<void*>(&record));
    EXPECT_TRUE(data.IsDataPointer());
    EXPECT_FALSE(data.IsGroupPointer());
    EXPECT_EQ(&record, data.DataPointer());
    CHashIndexEntry link(35);
    EXPECT_TRUE(link.IsGroupPointer());
    EXPECT_FALSE(link.IsDataPointer());
    EXPECT_EQ(35, link.NextGroupStart());
}

TEST(HashIndex, IndexSizeLeavesRoomForHalfTheSlotsInGroups)
{
    EXPECT_EQ(47, CProbeSet::IndexSizeFor(31));
    EXPECT_EQ(6, CProbeSet::IndexSizeFor(2));
    EXPECT_EQ(7, CProbeSet::IndexSizeFor(3));
    EXPECT_EQ(1, CProbeSet::IndexSizeFor(1));
}

TEST(HashIndex, HashesAreReducedAsUnsigned)
{
    CProbeSet set;
    set.Set(-1);  // 4294967295 mod 31 = 3
    EXPECT_EQ(31, set.HashSize());
    EXPECT_EQ(-1, set.SlotValue(3));
    EXPECT_EQ(3, set.GetPosition(-1));
}

TEST(HashIndex, CollisionsFillGroupsAndLinkThemInOrder)
{
    CProbeSet set;
    const int p = 5;
    const int a = p, b = p + 31, c = p + 62, d = p + 93, e = p + 124;
    set.Set(a);
    set.Set(b);
    // A moves to the first group, the primary slot links to it, B takes the group's second slot.
    EXPECT_EQ(35, set.IndexLength());
    EXPECT_TRUE(set.IsLinkTo(p, 31));
    EXPECT_EQ(a, set.SlotValue(31));
    EXPECT_EQ(b, set.SlotValue(32));
    set.Set(c);
    set.Set(d);
    EXPECT_EQ(c, set.SlotValue(33));
    EXPECT_EQ(d, set.SlotValue(34));
    // E appends a second group: D moves there, the group's last slot links to it, E follows.
    set.Set(e);
    EXPECT_EQ(39, set.IndexLength());
    EXPECT_TRUE(set.IsLinkTo(34, 35));
    EXPECT_EQ(d, set.SlotValue(35));
    EXPECT_EQ(e, set.SlotValue(36));
    for (int key : {a, b, c, d, e})
        EXPECT_TRUE(set.Has(key)) << key;

    // A deletion leaves a hole that the chain's next record fills, even inside a group.
    set.Delete(b);
    EXPECT_EQ(CProbeSet::Free, set.SlotValue(32));
    set.Set(p + 155);
    EXPECT_EQ(p + 155, set.SlotValue(32));
    EXPECT_EQ(39, set.IndexLength());
}

// Four chains with one group each use up the groups of N = 31; the records of their second slots are
// then deleted, so the groups stay while the set holds few records.
void UseUpGroups(CProbeSet& set)
{
    for (int slot = 1; slot <= 4; slot++) {
        set.Set(slot);
        set.Set(slot + 31);
    }
    for (int slot = 1; slot <= 4; slot++)
        set.Delete(slot + 31);
    ASSERT_EQ(47, set.IndexLength());
}

TEST(HashIndex, FullIndexIsRebuiltAtTheSameSizeWhenSparse)
{
    CProbeSet set;
    UseUpGroups(set);
    set.Set(10);  // 5 records
    set.Set(41);  // chain of slot 10 is full and no group can be added: 5 + 1 < 31 / 4
    EXPECT_EQ(31, set.HashSize());
    EXPECT_EQ(35, set.IndexLength());  // emptied groups dropped, one group for the new collision
    EXPECT_EQ(6, set.Size());
    for (int key : {1, 2, 3, 4, 10, 41})
        EXPECT_TRUE(set.Has(key)) << key;
}

TEST(HashIndex, FullIndexGrowsToTheNextPrimeWhenNotSparse)
{
    CProbeSet set;
    UseUpGroups(set);
    set.Set(10);
    set.Set(20);  // 6 records: 6 + 1 < 7 fails
    set.Set(41);
    EXPECT_EQ(PObj::UpperPrimeNumber(31), set.HashSize());
    EXPECT_EQ(7, set.Size());
    for (int key : {1, 2, 3, 4, 10, 20, 41})
        EXPECT_TRUE(set.Has(key)) << key;
}

TEST(HashIndex, HashSizesComeFromUpperPrimeNumber)
{
    struct Case {
        int constructedSize;
        int expectedInitial;
    };
    const Case cases[] = {{0, PObj::UpperPrimeNumber(-1)}, {1, PObj::UpperPrimeNumber(0)},
                          {10, PObj::UpperPrimeNumber(9)}, {31, 31}, {1000, PObj::UpperPrimeNumber(999)}};
    for (const Case& c : cases) {
        CProbeSet set(c.constructedSize);
        EXPECT_EQ(c.expectedInitial, set.InitialHashSize()) << c.constructedSize;
        EXPECT_EQ(0, set.HashSize());  // no index before the first insertion
        set.Set(1);
        EXPECT_EQ(c.expectedInitial, set.HashSize()) << c.constructedSize;
    }

    // Growth walks the primes of UpperPrimeNumber upwards and keeps every element findable.
    CProbeSet set;
    std::vector<int> sizes{31};
    for (int i = 0; i < 5000; i++) {
        set.Set(i * 7);
        if (set.HashSize() != sizes.back())
            sizes.push_back(set.HashSize());
    }
    ASSERT_GT(sizes.size(), 3u);
    for (size_t i = 1; i < sizes.size(); i++) {
        EXPECT_EQ(sizes[i], PObj::UpperPrimeNumber(sizes[i] - 1));  // a prime of the sequence
        EXPECT_GT(sizes[i], sizes[i - 1]);
    }
    EXPECT_LE(set.IndexLength(), CProbeSet::IndexSizeFor(set.HashSize()));
    for (int i = 0; i < 5000; i++)
        ASSERT_TRUE(set.Has(i * 7)) << i;
}

TEST(HashIndex, SetHashTableSizeGrowsOnlyWhenBelow)
{
    CProbeSet set;
    set.SetHashTableSize(10);  // creates the index at once
    EXPECT_GE(set.HashSize(), PObj::UpperPrimeNumber(9));
    const int before = set.HashSize();
    set.Set(3);
    set.SetHashTableSize(before);  // not above: only reserves
    EXPECT_EQ(before, set.HashSize());
    set.SetHashTableSize(200);
    EXPECT_EQ(PObj::UpperPrimeNumber(199), set.HashSize());
    EXPECT_TRUE(set.Has(3));
}

TEST(HashIndex, LinkMetWhereARecordBelongsIsAnInternalErrorOfTheContainer)
{
    CProbeSet set;
    set.Set(5);
    set.Set(36);  // chain of slot 5: the group at 31, records in 31 and 32
    set.PutLink(31, 0);  // damage: the group's first slot holds a link
    PObjTesting::InternalErrorRecorder recorder;
    try {
        set.Set(67);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    EXPECT_TRUE(recorder.RaisedIn("HashTable.h"));
    set.ClearSlot(31);
}

// --- node pages -----------------------------------------------------------------------------------

typedef PObj::CHashTableAllocator<PObj::CurrentMemoryManager, 32> CAllocator32;
typedef PObj::CHashTableAllocator<PObj::CurrentMemoryManager, 8> CAllocator8;

int PageCount(const PObj::CHashTableAllocatorPage* page)
{
    int n = 0;
    for (; page; page = page->next)
        n++;
    return n;
}

TEST(HashTableAllocator, PagesDoubleFromSixteenNodesUpToOneMebibyte)
{
    CAllocator8 allocator;
    EXPECT_EQ(128, allocator.NextPageSize());
    for (int i = 0; i < 16; i++)
        allocator.Alloc();
    EXPECT_EQ(1, PageCount(allocator.Pages()));
    EXPECT_EQ(128, allocator.Pages()->size);
    allocator.Alloc();
    EXPECT_EQ(2, PageCount(allocator.Pages()));
    EXPECT_EQ(256, allocator.Pages()->size);
    EXPECT_EQ(512, allocator.NextPageSize());

    CAllocator32 big;
    for (int i = 0; i < 20; i++)
        big.allocPage();
    EXPECT_EQ(1048576, big.Pages()->size);
    EXPECT_EQ(1048576, big.NextPageSize());
}

TEST(HashTableAllocator, FreedNodesAreReusedFirst)
{
    CAllocator8 allocator;
    void* a = allocator.Alloc();
    void* b = allocator.Alloc();
    allocator.Free(a);
    allocator.Free(b);
    EXPECT_EQ(b, allocator.Alloc());
    EXPECT_EQ(a, allocator.Alloc());
    EXPECT_EQ(1, PageCount(allocator.Pages()));
}

TEST(HashTableAllocator, ReserveDoublesTheNextPageUntilTheCountFits)
{
    CAllocator32 allocator;
    allocator.Reserve(100);  // 3200 bytes: 512 -> 1024 -> 2048 -> 4096
    EXPECT_EQ(4096, allocator.NextPageSize());
    allocator.Reserve(10);  // already enough
    EXPECT_EQ(4096, allocator.NextPageSize());

    CAllocator32 large;
    large.Reserve(1 << 20);  // the doubling stops at the first size above 1 MiB
    EXPECT_EQ(2097152, large.NextPageSize());
    large.allocPage();
    EXPECT_EQ(2097152, large.Pages()->size);
    EXPECT_EQ(1048576, large.NextPageSize());

    CAllocator32 huge;
    huge.Reserve(2147483647);  // no overflow of count * node size
    EXPECT_EQ(2097152, huge.NextPageSize());
}

TEST(HashTableAllocator, FreeBufferReturnsToTheInitialState)
{
    CAllocator8 allocator;
    for (int i = 0; i < 40; i++)
        allocator.Alloc();
    allocator.FreeBuffer();
    EXPECT_EQ(nullptr, allocator.Pages());
    EXPECT_EQ(128, allocator.NextPageSize());
    allocator.Alloc();
    EXPECT_EQ(1, PageCount(allocator.Pages()));
}

TEST(HashTableAllocator, ContainersKeepTheirPagesAcrossDeletion)
{
    PObj::CMap<int, int> map;
    std::vector<const int*> addresses;
    for (int i = 0; i < 100; i++)
        addresses.push_back(&map.AddValue(i));
    map.Delete(50);
    EXPECT_EQ(addresses[50], &map.AddValue(1000));  // the freed record's node comes back
    map.DeleteAll();
    EXPECT_EQ(0, map.Size());
    // Record addresses survive growth: only pointers move.
    PObj::CMap<int, int> grown;
    const int* first = &grown.AddValue(1);
    for (int i = 2; i < 3000; i++)
        grown.Add(i, i);
    EXPECT_EQ(first, &grown.Get(1));
}

}  // namespace
