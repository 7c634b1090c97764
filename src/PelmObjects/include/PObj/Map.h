// The hash map of the object library. A multimap by construction: Add stores a further entry even
// when the key is present, Set replaces all entries of a key by one, single-key lookups answer the
// first entry of the key's chain.
#pragma once

#include "PObj/HashIndex.h"

namespace PObj {

// An entry: the key, then the value (destroyed value first, then key).
template <typename Key, typename Value>
struct CMapData {
    explicit CMapData(const Key& key) : key(key), value() {}
    CMapData(const Key& key, const Value& value) : key(key), value(value) {}

    Key key;
    Value value;
};

template <typename Key, typename Value, typename Hash = CDefaultHash<Key>, typename Allocator = CurrentMemoryManager>
class CMap : public CHashIndex<CMap<Key, Value, Hash, Allocator>, CMapData<Key, Value>, Allocator> {
    typedef CHashIndex<CMap, CMapData<Key, Value>, Allocator> CBase;
    friend CBase;

public:
    typedef CMapData<Key, Value> CData;

    CMap() : CBase(31) {}
    explicit CMap(int size) : CBase(CBase::primeFor(size)) { this->nodeAllocator.Reserve(size); }
    // Every item is a record whose first member is the key and whose second member is the value;
    // all items are added in table order, duplicate keys giving several entries. Usable while static
    // initialisers run.
    template <typename Item>
    CMap(const Item* items, int count) : CBase(CBase::primeFor(count))
    {
        if (items == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count < 1)
            POBJ_INTERNAL_ERROR();
        this->nodeAllocator.Reserve(count);
        this->init(this->initialHashSize);
        for (int i = 0; i < count; i++) {
            const auto& [key, value] = items[i];
            Add(key, value);
        }
    }
    ~CMap() { FreeBuffer(); }

    // --- insertion ------------------------------------------------------------------------------
    // Key and value may be parts of entries of this map: where entries of the key are removed first
    // (Set, CreateValue), they are copied before.
    void Add(const Key& key, const Value& value) { addValue(key, value); }
    Value& AddValue(const Key& key) { return addValue(key)->value; }
    void Set(const Key& key, const Value& value)
    {
        if (entryOfKeyHolds(key, &key) || entryOfKeyHolds(key, &value)) {
            const Key keyCopy(key);
            const Value valueCopy(value);
            Set(keyCopy, valueCopy);
            return;
        }
        deleteAllValues(key);
        addValue(key, value);
    }
    Value& CreateValue(const Key& key)
    {
        if (entryOfKeyHolds(key, &key)) {
            const Key keyCopy(key);
            return CreateValue(keyCopy);
        }
        deleteAllValues(key);
        return addValue(key)->value;
    }
    Value& GetOrCreateValue(const Key& key)
    {
        const int pos = GetFirstPosition(key);
        return pos != -1 ? this->record(pos)->value : addValue(key)->value;
    }
    Value& GetOrCreateValue(const Key& key, const Value& defaultValue)
    {
        const int pos = GetFirstPosition(key);
        return pos != -1 ? this->record(pos)->value : addValue(key, defaultValue)->value;
    }

    // --- lookup ---------------------------------------------------------------------------------
    // The first entry's value; a missing key is an internal error and the answer must not be used.
    Value& Get(const Key& key)
    {
        const int pos = GetFirstPosition(key);
        if (pos == -1) {
            POBJ_INTERNAL_ERROR();
            return missingValue();
        }
        return this->record(pos)->value;
    }
    const Value& Get(const Key& key) const
    {
        const int pos = GetFirstPosition(key);
        if (pos == -1) {
            POBJ_INTERNAL_ERROR();
            return missingValue();
        }
        return this->record(pos)->value;
    }
    Value& operator[](const Key& key) { return Get(key); }

    bool Lookup(const Key& key, Value& value) const
    {
        const int pos = GetFirstPosition(key);
        if (pos == -1)
            return false;
        value = this->record(pos)->value;
        return true;
    }
    bool Has(const Key& key) const { return GetFirstPosition(key) != -1; }
    // Empties the array and appends the value of every entry of the key in chain order.
    template <typename TArray>
    bool LookupAllValues(const Key& key, TArray& values) const
    {
        values.DeleteAll();
        bool found = false;
        for (int pos = GetFirstPosition(key); pos != -1; pos = GetNextPosition(key, pos)) {
            values.Add(this->record(pos)->value);
            found = true;
        }
        return found;
    }

    // Positions of the entries of one key, in chain order.
    int GetFirstPosition(const Key& key) const
    {
        const int hash = Hash::HashKey(key);
        return findKeyFrom(key, this->first(hash));
    }
    int GetNextPosition(const Key& key, int pos) const { return findKeyFrom(key, this->next(pos)); }

    // Positions of all entries, in ascending slot order.
    int GetFirstPosition() const { return this->nextDataSlot(0); }
    int GetNextPosition(int pos) const { return this->nextDataSlot(pos + 1); }
    const Key& GetKey(int pos) const { return this->record(pos)->key; }
    Value& GetValue(int pos) { return this->record(pos)->value; }
    const Value& GetValue(int pos) const { return this->record(pos)->value; }

    // --- removal and transfer -------------------------------------------------------------------
    void Delete(const Key& key) { deleteAllValues(key); }
    void DeleteAt(int pos) { this->deleteAtPos(pos); }
    void DeleteAll() { this->deleteAllRecords(); }
    void Empty() { this->deleteAllRecords(); }
    void FreeBuffer() { this->freeAll(); }
    void CopyTo(CMap& other) const { this->copyTo(other); }
    void MoveTo(CMap& other) { this->moveTo(other); }

    // Archive form: the entry count as int32, then key and value of every entry in position order.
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
            ArchiveElement::Store(archive, this->record(pos)->key);
            ArchiveElement::Store(archive, this->record(pos)->value);
            written++;
        }
        if (written != this->entryCount)
            POBJ_INTERNAL_ERROR();
    }
    // Loading empties the map; a count that is negative or larger than the archive can hold raises
    // ERR_BAD_ARCHIVE before anything is allocated. Duplicate keys give duplicate entries.
    void load(CArchive& archive)
    {
        DeleteAll();
        int count = 0;
        archive >> count;
        archive.CheckCount(count, CArchiveElementSize<Key>::Value + CArchiveElementSize<Value>::Value);
        this->init(UpperPrimeNumber(count - 1));
        for (int i = 0; i < count; i++) {
            Key key{};
            ArchiveElement::Load(archive, key);
            ArchiveElement::Load(archive, AddValue(key));
        }
    }

private:
    static int recordHash(const CData& data) { return Hash::HashKey(data.key); }
    static void reportLinkInChain() { POBJ_INTERNAL_ERROR(); }
    static Value& missingValue()
    {
        static Value value;
        return value;
    }

    int findKeyFrom(const Key& key, int pos) const
    {
        for (; pos != -1; pos = this->next(pos)) {
            const CHashIndexEntry& slot = this->index[pos];
            if (slot.IsDataPointer() && Hash::IsEqual(static_cast<const CData*>(slot.DataPointer())->key, key))
                return pos;
        }
        return -1;
    }
    // Whether the object lies inside one of the entries of the key.
    bool entryOfKeyHolds(const Key& key, const void* object) const
    {
        if (this->index.Size() == 0)
            return false;
        for (int pos = GetFirstPosition(key); pos != -1; pos = GetNextPosition(key, pos)) {
            const CData* data = this->record(pos);
            if (object >= static_cast<const void*>(data) && object < static_cast<const void*>(data + 1))
                return true;
        }
        return false;
    }
    template <typename... Args>
    CData* addValue(const Key& key, const Args&... args)
    {
        return this->addRecord(Hash::HashKey(key), key, args...);
    }
    // Removes every entry of the key; the walk goes over the whole chain. When the key is itself the
    // key of one of the entries (Delete(GetKey(pos))), that entry goes last so the key stays valid
    // for the whole walk.
    void deleteAllValues(const Key& key)
    {
        if (this->index.Size() == 0)
            return;
        int own = -1;
        for (int pos = this->first(Hash::HashKey(key)); pos != -1; pos = this->next(pos)) {
            const CHashIndexEntry& slot = this->index[pos];
            if (!slot.IsDataPointer())
                continue;
            const CData* data = static_cast<const CData*>(slot.DataPointer());
            if (!Hash::IsEqual(data->key, key))
                continue;
            if (&data->key == &key)
                own = pos;
            else
                this->deleteAtPos(pos);
        }
        if (own != -1)
            this->deleteAtPos(own);
    }
};

template <typename Key, typename Value, typename Hash, typename Allocator>
CArchive& operator<<(CArchive& archive, const CMap<Key, Value, Hash, Allocator>& map)
{
    map.store(archive);
    return archive;
}
template <typename Key, typename Value, typename Hash, typename Allocator>
CArchive& operator>>(CArchive& archive, CMap<Key, Value, Hash, Allocator>& map)
{
    map.load(archive);
    return archive;
}

}  // namespace PObj
