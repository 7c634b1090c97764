// The hash set of the object library. It never holds two equal elements: adding an element that is
// present replaces the stored copy (so a case-insensitive set keeps the letter case added last).
#pragma once

#include "PObj/HashIndex.h"

namespace PObj {

template <typename T, typename Hash = CDefaultHash<T>, typename Allocator = CurrentMemoryManager>
class CHashTable : public CHashIndex<CHashTable<T, Hash, Allocator>, T, Allocator> {
    typedef CHashIndex<CHashTable, T, Allocator> CBase;
    friend CBase;

public:
    CHashTable() : CBase(31) {}
    explicit CHashTable(int size) : CBase(CBase::primeFor(size)) { this->nodeAllocator.Reserve(size); }
    // Adds the elements in array order; duplicates collapse into one.
    CHashTable(const T* elements, int count) : CBase(CBase::primeFor(count))
    {
        if (elements == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count < 1)
            POBJ_INTERNAL_ERROR();
        this->nodeAllocator.Reserve(count);
        this->init(this->initialHashSize);
        for (int i = 0; i < count; i++)
            Set(elements[i]);
    }
    ~CHashTable() { FreeBuffer(); }

    // Adds the element, or replaces the stored equal element by a copy of this one.
    void Set(const T& element)
    {
        if (this->index.Size() == 0)
            this->init(this->initialHashSize);
        const int hash = Hash::HashKey(element);
        const int pos = findValueInIndex(element, hash);
        if (pos == -1) {
            this->addRecord(hash, element);
            return;
        }
        T* stored = this->record(pos);
        if (stored == &element)
            return;
        stored->~T();
        try {
            ::new (static_cast<void*>(stored)) T(element);
        } catch (...) {
            // The old element is gone and the copy failed: the slot must not keep a dead element.
            this->index[pos] = CHashIndexEntry();
            this->entryCount--;
            this->nodeAllocator.Free(stored);
            throw;
        }
    }
    void Add(const T& element) { Set(element); }
    // The stored element equal to the given one, adding a copy first when there is none.
    const T& GetOrCreateValue(const T& element)
    {
        if (this->index.Size() == 0)
            this->init(this->initialHashSize);
        const int hash = Hash::HashKey(element);
        const int pos = findValueInIndex(element, hash);
        return pos != -1 ? *this->record(pos) : *this->addRecord(hash, element);
    }

    bool Has(const T& element) const { return GetPosition(element) != -1; }
    int GetPosition(const T& element) const { return findValueInIndex(element, Hash::HashKey(element)); }

    // Positions of all elements, in ascending slot order.
    int GetFirstPosition() const { return this->nextDataSlot(0); }
    int GetNextPosition(int pos) const { return this->nextDataSlot(pos + 1); }
    const T& GetValue(int pos) const { return *this->record(pos); }

    // Removes the stored equal element; an absent element is an internal error and nothing changes.
    void Delete(const T& element)
    {
        const int pos = GetPosition(element);
        if (pos == -1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        DeleteAt(pos);
    }
    void DeleteAt(int pos) { this->deleteAtPos(pos); }
    void DeleteAll() { this->deleteAllRecords(); }
    void FreeBuffer() { this->freeAll(); }
    void CopyTo(CHashTable& other) const { this->copyTo(other); }
    void MoveTo(CHashTable& other) { this->moveTo(other); }

    // Archive form: the element count as int32, then the elements in position order.
    void Serialize(CArchive& archive)
    {
        if (archive.IsStoring())
            store(archive);
        else
            load(archive);
    }
    void store(CArchive& archive) const
    {
        archive << static_cast<int>(this->entryCount);
        int written = 0;
        for (int pos = GetFirstPosition(); pos != -1; pos = GetNextPosition(pos)) {
            ArchiveElement::Store(archive, *this->record(pos));
            written++;
        }
        if (written != this->entryCount)
            POBJ_INTERNAL_ERROR();
    }
    // Loading empties the set; a count that is negative or larger than the archive can hold raises
    // ERR_BAD_ARCHIVE before anything is allocated. Repeated elements load as one.
    void load(CArchive& archive)
    {
        DeleteAll();
        int count = 0;
        archive >> count;
        archive.CheckCount(count, CArchiveElementSize<T>::Value);
        this->init(UpperPrimeNumber(count - 1));
        for (int i = 0; i < count; i++) {
            T element{};
            ArchiveElement::Load(archive, element);
            Set(element);
        }
    }

private:
    static int recordHash(const T& element) { return Hash::HashKey(element); }
    static void reportLinkInChain() { POBJ_INTERNAL_ERROR(); }

    int findValueInIndex(const T& element, int hash) const
    {
        for (int pos = this->first(hash); pos != -1; pos = this->next(pos)) {
            const CHashIndexEntry& slot = this->index[pos];
            if (slot.IsDataPointer() && Hash::IsEqual(*static_cast<const T*>(slot.DataPointer()), element))
                return pos;
        }
        return -1;
    }
};

template <typename T, typename Hash, typename Allocator>
CArchive& operator<<(CArchive& archive, const CHashTable<T, Hash, Allocator>& set)
{
    set.store(archive);
    return archive;
}
template <typename T, typename Hash, typename Allocator>
CArchive& operator>>(CArchive& archive, CHashTable<T, Hash, Allocator>& set)
{
    set.load(archive);
    return archive;
}

}  // namespace PObj
