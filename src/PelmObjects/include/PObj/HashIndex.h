// The hashing core shared by the map and the hash set: a prime-sized index of pointer-sized slots with
// overflow groups of four slots, and the paged node store that holds the records.
//
// Index layout for hash size N: slots 0 .. N-1 are primary slots (hash h belongs to slot h mod N, h
// taken as unsigned); from N on, overflow groups of exactly four slots are appended as needed. A
// primary slot is free, holds one record, or links to a group; the fourth slot of a group may link to
// a further group. The index never grows beyond getIndexSize(N) slots; when a chain finds no room the
// index is rebuilt (same size when sparse) or grown to the next prime of UpperPrimeNumber. Records
// never move once placed: only their pointers move between slots.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "PObj/Array.h"
#include "PObj/HashFunctors.h"

namespace PObj {

// One index slot: 0 is free, an even value points to a record, an odd value 2g + 1 links to the
// overflow group that starts at slot g.
class CHashIndexEntry {
public:
    CHashIndexEntry() : value(0) {}
    explicit CHashIndexEntry(void* record) : value(reinterpret_cast<intptr_t>(record)) {}
    // The link is computed in 32 bits, then widened with sign.
    explicit CHashIndexEntry(int groupStart)
        : value(static_cast<intptr_t>(static_cast<int32_t>(2u * static_cast<uint32_t>(groupStart) + 1u)))
    {
    }

    bool IsFree() const { return value == 0; }
    bool IsGroupPointer() const { return (value & 1) != 0; }
    bool IsDataPointer() const { return value != 0 && (value & 1) == 0; }
    void* DataPointer() const { return reinterpret_cast<void*>(value); }
    int NextGroupStart() const { return static_cast<int>(static_cast<int32_t>(value >> 1)); }

private:
    intptr_t value;
};

// Header of a node page; the page's node area follows it in the same block.
struct CHashTableAllocatorPage {
    CHashTableAllocatorPage* next;  // the next older page
    int32_t size;                   // bytes of the node area

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// The paged node store. Nodes are handed out from the newest page; freed nodes go to a free list
// (each free node holds the next one in its first bytes) and are reused first. Pages double from 16
// nodes up to 1 MiB and are returned only all together.
template <typename Allocator, int NodeSize>
class CHashTableAllocator {
    static_assert(NodeSize >= static_cast<int>(sizeof(void*)), "a free node carries the free-list link");

public:
    static constexpr int initialPageSize = 16 * NodeSize;
    static constexpr int maximalPageSize = 1048576;

    CHashTableAllocator() : pages(nullptr), freeList(nullptr), used(0), nextPageSize(initialPageSize) {}
    ~CHashTableAllocator() { freeAllPages(); }
    CHashTableAllocator(const CHashTableAllocator&) = delete;
    CHashTableAllocator& operator=(const CHashTableAllocator&) = delete;

    // Uninitialised room for one record.
    void* Alloc()
    {
        if (freeList) {
            void* node = freeList;
            memcpy(&freeList, node, sizeof(void*));  // nodes of odd sizes may be unaligned for a pointer
            return node;
        }
        if (!pages || used + NodeSize > pages->size)
            allocPage();
        void* node = pages->Data() + used;
        used += NodeSize;
        return node;
    }
    // Puts a node whose record is already destroyed on the free list.
    void Free(void* node)
    {
        memcpy(node, &freeList, sizeof(void*));
        freeList = node;
    }
    // Opens a new newest page of the next page size.
    void allocPage()
    {
        const int size = nextPageSize;
        void* block = Allocator::Alloc(size + static_cast<int>(sizeof(CHashTableAllocatorPage)));
        CHashTableAllocatorPage* page = static_cast<CHashTableAllocatorPage*>(block);
        page->next = pages;
        page->size = size;
        pages = page;
        used = 0;
        nextPageSize = size <= maximalPageSize / 2 ? 2 * size : maximalPageSize;
    }
    // Enlarges the next page so that the pages can hold count records. The doubling stops at the first
    // size above 1 MiB, so a single request never asks for an unbounded page.
    void Reserve(int count)
    {
        const long long need = static_cast<long long>(count) * NodeSize;
        long long total = 0;
        for (const CHashTableAllocatorPage* page = pages; page; page = page->next)
            total += page->size;
        if (total >= need)
            return;
        while (nextPageSize <= maximalPageSize && total + nextPageSize < need)
            nextPageSize *= 2;
    }
    // Frees every page and returns to the initial state.
    void FreeBuffer()
    {
        freeList = nullptr;
        used = 0;
        freeAllPages();
        nextPageSize = initialPageSize;
    }
    // Hands every page to the memory manager, newest first.
    void freeAllPages()
    {
        while (pages) {
            CHashTableAllocatorPage* page = pages;
            pages = page->next;
            Allocator::Free(page);
        }
    }
    // Gives all pages and the free list to the target (whose pages are freed first); this allocator
    // returns to its initial state.
    void MoveTo(CHashTableAllocator& target)
    {
        if (&target == this)
            return;
        target.freeAllPages();
        target.pages = pages;
        target.freeList = freeList;
        target.used = used;
        target.nextPageSize = nextPageSize;
        pages = nullptr;
        freeList = nullptr;
        used = 0;
        nextPageSize = initialPageSize;
    }

    const CHashTableAllocatorPage* Pages() const { return pages; }
    int NextPageSize() const { return nextPageSize; }

private:
    CHashTableAllocatorPage* pages;
    void* freeList;
    int32_t used;
    int32_t nextPageSize;
};

// The node size of a record: its size, but at least a pointer's. Nodes follow each other at this
// stride from a page's node area, which is aligned for any record of at most pointer alignment.
template <typename Record>
constexpr int HashNodeSize()
{
    static_assert(alignof(Record) <= alignof(CHashTableAllocatorPage), "records align within a page");
    constexpr int pointer = static_cast<int>(sizeof(void*));
    return static_cast<int>(sizeof(Record)) < pointer ? pointer : static_cast<int>(sizeof(Record));
}

// The index and the record store of a map or a hash set. Derived supplies
//   static int recordHash(const Record&)  - the hash functor's HashKey of the record's key;
//   static void reportLinkInChain()       - the internal error for a link met where a free or data
//                                           slot belongs (raised from the container's own header).
// The containers build and destroy their records; this class only places them.
template <typename Derived, typename Record, typename Allocator>
class CHashIndex {
public:
    typedef CHashIndexEntry CIndexEntry;
    typedef CArray<CIndexEntry, Allocator> CIndexArray;
    typedef CHashTableAllocator<Allocator, HashNodeSize<Record>()> CNodeAllocator;

    CHashIndex(const CHashIndex&) = delete;
    CHashIndex& operator=(const CHashIndex&) = delete;

    int Size() const { return entryCount; }

    // Reserves node room for size records and makes sure the hash size is at least size.
    void SetHashTableSize(int size)
    {
        nodeAllocator.Reserve(size);
        if (hashSize < size)
            growIndex(size);
    }

protected:
    explicit CHashIndex(int initialSize) : entryCount(0), hashSize(0), initialHashSize(initialSize) {}
    ~CHashIndex() = default;

    // The hash size for a container meant to hold size records.
    static int primeFor(int size) { return UpperPrimeNumber(size <= 0 ? -1 : size - 1); }

    Record* record(int pos) const { return static_cast<Record*>(index[pos].DataPointer()); }

    // --- chain walk -----------------------------------------------------------------------------
    int first(int hash) const { return first(hash, hashSize, index); }
    static int first(int hash, int size, const CIndexArray& slots)
    {
        if (slots.Size() == 0)
            return -1;
        const int p = static_cast<int>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(size));
        return slots[p].IsGroupPointer() ? slots[p].NextGroupStart() : p;
    }
    int next(int pos) const { return next(pos, hashSize, index); }
    static int next(int pos, int size, const CIndexArray& slots)
    {
        if (pos < size || (pos - size + 1) % 4 == 0)
            return -1;
        return slots[pos + 1].IsGroupPointer() ? slots[pos + 1].NextGroupStart() : pos + 1;
    }
    // The lowest slot at or above from that holds a record, or -1.
    int nextDataSlot(int from) const
    {
        for (int i = from; i < index.Size(); i++)
            if (index[i].IsDataPointer())
                return i;
        return -1;
    }

    // --- free slots and growth -------------------------------------------------------------------
    static int getIndexSize(int size)
    {
        const long long extra = (static_cast<long long>(size / 2) + 3) / 4 * 4;
        const long long total = size + extra;
        return total > INT_MAX ? INT_MAX : static_cast<int>(total);
    }
    bool checkRehashPossibility() const { return entryCount + 1 < hashSize / 4; }

    // A free slot of the hash's chain in the given index, appending a group when the index has room
    // for one; -1 when there is none.
    static int findIndexFreePos(int hash, int size, CIndexArray& slots)
    {
        int lastData = -1;
        for (int p = first(hash, size, slots); p != -1; p = next(p, size, slots)) {
            if (slots[p].IsFree())
                return p;
            if (slots[p].IsGroupPointer()) {
                Derived::reportLinkInChain();
                continue;
            }
            lastData = p;
        }
        if (lastData < 0 || static_cast<long long>(slots.Size()) + 4 > getIndexSize(size))
            return -1;
        const int groupStart = slots.Size();
        slots.SetSize(groupStart + 4);
        slots[groupStart] = slots[lastData];
        slots[lastData] = CIndexEntry(groupStart);
        return groupStart + 1;
    }
    // A free slot in the own index; creates, rebuilds or grows the index as needed.
    int findIndexFreePosWithGrow(int hash)
    {
        if (index.Size() == 0)
            init(initialHashSize);
        int pos = findIndexFreePos(hash, hashSize, index);
        if (pos == -1 && checkRehashPossibility()) {
            growIndex(hashSize);  // same prime: drops holes and emptied groups
            pos = findIndexFreePos(hash, hashSize, index);
        }
        while (pos == -1) {
            growIndex(UpperPrimeNumber(hashSize));
            pos = findIndexFreePos(hash, hashSize, index);
        }
        return pos;
    }
    // Rebuilds the index at hash size UpperPrimeNumber(size - 1), or at a larger prime when the
    // records do not fit. A failed allocation leaves the current index as it was.
    void growIndex(int size)
    {
        int n = UpperPrimeNumber(size - 1);
        for (;;) {
            CIndexArray newIndex;
            newIndex.SetBufferSize(getIndexSize(n));
            newIndex.SetSize(n);
            bool placed = true;
            for (int i = 0; i < index.Size() && placed; i++) {
                if (!index[i].IsDataPointer())
                    continue;
                const int pos = findIndexFreePos(Derived::recordHash(*record(i)), n, newIndex);
                if (pos == -1)
                    placed = false;
                else
                    newIndex[pos] = index[i];
            }
            if (placed) {
                newIndex.MoveTo(index);
                hashSize = n;
                return;
            }
            n = UpperPrimeNumber(n);
        }
    }
    // Hash size `size`, the index emptied and set to size free slots.
    void init(int size)
    {
        index.DeleteAll();
        index.SetBufferSize(getIndexSize(size));
        index.SetSize(size);
        hashSize = size;
    }

    // --- records --------------------------------------------------------------------------------
    // Builds a record in a new node at a free slot of the hash's chain and answers it.
    template <typename... Args>
    Record* addRecord(int hash, const Args&... args)
    {
        const int pos = findIndexFreePosWithGrow(hash);
        void* node = nodeAllocator.Alloc();
        Record* result;
        try {
            result = ::new (node) Record(args...);
        } catch (...) {
            nodeAllocator.Free(node);
            throw;
        }
        entryCount++;
        index[pos] = CIndexEntry(static_cast<void*>(result));
        return result;
    }
    // Frees the slot, destroys its record and puts the node on the free list.
    void deleteAtPos(int pos)
    {
        Record* r = record(pos);
        index[pos] = CIndexEntry();
        entryCount--;
        r->~Record();
        nodeAllocator.Free(r);
    }

    void deleteAllRecords()
    {
        if (entryCount == 0)
            return;
        for (int i = 0; i < index.Size(); i++) {
            if (index[i].IsDataPointer()) {
                Record* r = record(i);
                r->~Record();
                nodeAllocator.Free(r);
            }
            index[i] = CIndexEntry();
        }
        index.SetSize(hashSize);
        entryCount = 0;
    }
    void freeAll()
    {
        if (entryCount != 0) {
            for (int i = 0; i < index.Size(); i++)
                if (index[i].IsDataPointer())
                    record(i)->~Record();
        }
        entryCount = 0;
        index.FreeBuffer();
        nodeAllocator.FreeBuffer();
        hashSize = 0;
    }
    // Makes other an exact copy: same slots, so the same positions and iteration order.
    void copyTo(CHashIndex& other) const
    {
        if (&other == this)
            return;
        other.deleteAllRecords();
        index.CopyTo(other.index);
        other.entryCount = entryCount;
        other.hashSize = hashSize;
        int i = 0;
        int copied = 0;
        try {
            for (; i < other.index.Size(); i++) {
                if (!other.index[i].IsDataPointer())
                    continue;
                void* node = other.nodeAllocator.Alloc();
                Record* copy;
                try {
                    copy = ::new (node) Record(*record(i));
                } catch (...) {
                    other.nodeAllocator.Free(node);
                    throw;
                }
                other.index[i] = CIndexEntry(static_cast<void*>(copy));
                copied++;
            }
        } catch (...) {
            // Slots not yet copied still point at this container's records: drop them.
            for (; i < other.index.Size(); i++)
                if (other.index[i].IsDataPointer())
                    other.index[i] = CIndexEntry();
            other.entryCount = copied;
            throw;
        }
    }
    // Gives other the index, the records and the pages; this container is left without index.
    void moveTo(CHashIndex& other)
    {
        if (&other == this)
            return;
        other.deleteAllRecords();
        other.index.FreeBuffer();
        index.MoveTo(other.index);
        other.entryCount = entryCount;
        other.hashSize = hashSize;
        entryCount = 0;
        hashSize = 0;
        nodeAllocator.MoveTo(other.nodeAllocator);
    }

    CIndexArray index;
    int32_t entryCount;
    int32_t hashSize;
    int32_t initialHashSize;
    CNodeAllocator nodeAllocator;
};

}  // namespace PObj
