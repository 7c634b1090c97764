// The array of owned pointers: removing an entry deletes its object unless it is detached.
#pragma once

#include "PObj/Array.h"

namespace PObj {

// An array of pointers to objects it owns. Null entries are allowed and skipped when deleting.
// Objects are deleted the way the allocator allocates them: with CurrentMemoryManager by delete,
// with another allocator by their destructor and the allocator's Free, so an object put into the
// array must have been allocated the matching way. Not copyable; inside a CArray it is relocated by
// transfer.
template <typename T, typename Allocator = CurrentMemoryManager>
class CPointerArray {
public:
    typedef T* TElement;

    CPointerArray() {}
    // Deletes the remaining objects and releases the pointer buffer. An exception raised by an
    // object's destructor does not escape: it is shown, and the other objects are still deleted.
    ~CPointerArray()
    {
        for (int i = 0; i < items.Size(); i++) {
            T* object = items[i];
            items[i] = nullptr;
            if (!object)
                continue;
            try {
                CAllocatorObjectDeleter<Allocator>::Delete(object);
            } catch (CException* e) {
                Warning(e);
                e->Delete();
            } catch (...) {
            }
        }
    }
    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;

    // A three-way comparison of two entries; a null entry may be handed to it.
    typedef int (*TCompareFunction)(const T* const*, const T* const*);

    int Size() const { return items.Size(); }
    int GetBufferSize() const { return items.GetBufferSize(); }
    bool IsEmpty() const { return items.IsEmpty(); }
    T* operator[](int index) const { return items[index]; }
    T* Last() const { return items.Last(); }
    T** GetPtr() { return items.GetPtr(); }
    T* const* GetPtr() const { return items.GetPtr(); }

    // Sorts and searches over the pointers (BinarySearch, FindInsertionPoint, QuickSort, ...).
    POBJ_SORTED_RANGE_MEMBERS(T*)
    // Sorting and searching under a comparison of two entries.
    void QSort(TCompareFunction compare)
    {
        CCompareEntries comparator(compare);
        ::PObj::QuickSort(GetPtr(), Size(), &comparator);
    }
    // The first entry that the function finds equal to the key, or -1.
    int LFind(const T* key, TCompareFunction compare) const
    {
        for (int i = 0; i < items.Size(); i++)
            if (compare(&key, &items[i]) == 0)
                return i;
        return -1;
    }

    // Appends the object; the array owns it from now on.
    void Add(T* object) { items.Add(object); }
    void InsertAt(T* object, int index) { items.InsertAt(object, index); }
    // n entries of the object at index (a null pointer gives empty entries).
    void InsertAt(T* object, int index, int n) { items.InsertAt(object, index, n); }
    // Moves every entry of the other array in at index; the other array is left empty and its
    // objects are owned by this one. Inserting an array into itself is an internal error.
    void InsertAt(CPointerArray& other, int index)
    {
        if (&other == this) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        items.InsertAt(other.items, index);
        other.items.DeleteAll();
    }
    // Puts the object into the entry at index and deletes the object it held.
    void SetAt(int index, T* object)
    {
        T* old = items[index];
        items[index] = object;
        if (old && old != object)
            CAllocatorObjectDeleter<Allocator>::Delete(old);
    }
    // A larger size adds null entries; a smaller one deletes the objects beyond it.
    void SetSize(int n)
    {
        if (n < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (n < items.Size())
            DeleteAt(n, items.Size() - n);
        else if (n > items.Size())
            items.InsertAt(nullptr, items.Size(), n - items.Size());
    }
    void SetBufferSize(int n) { items.SetBufferSize(n); }

    // The first entry at or after from that holds exactly the pointer, or -1.
    int Find(const T* object, int from = 0) const
    {
        if (from < 0) {
            POBJ_INTERNAL_ERROR();
            return -1;
        }
        if (from > items.Size()) {
            POBJ_INTERNAL_ERROR();
            return -1;
        }
        for (int i = from; i < items.Size(); i++)
            if (items[i] == object)
                return i;
        return -1;
    }

    // Deletes the n objects at index, the first first, and removes their entries. Each slot is set to
    // null before its object is deleted. When a destructor raises, the later objects of the range
    // stay in the array.
    void DeleteAt(int index, int n)
    {
        if (index < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (index > items.Size()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (n < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (index + n > items.Size()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (n == 0)
            return;
        for (int i = index; i < index + n; i++) {
            T* object = items[i];
            items[i] = nullptr;
            if (object)
                CAllocatorObjectDeleter<Allocator>::Delete(object);
        }
        items.DeleteAt(index, n);
    }
    bool Delete(T* object)
    {
        const int index = Find(object, 0);
        if (index == -1)
            return false;
        DeleteAt(index, 1);
        return true;
    }
    void DeleteAll() { DeleteAt(0, Size()); }

    // Removes the entry without deleting the object; the caller owns it.
    T* DetachAt(int index)
    {
        T* object = items[index];
        items.DeleteAt(index, 1);
        return object;
    }
    bool Detach(const T* object)
    {
        const int index = Find(object, 0);
        if (index == -1)
            return false;
        items.DeleteAt(index, 1);
        return true;
    }
    // Removes all entries without deleting any object; the buffer stays.
    void DetachAll() { items.DeleteAll(); }

private:
    friend struct CArrayRelocation<CPointerArray>;

    class CCompareEntries {
    public:
        explicit CCompareEntries(TCompareFunction compare) : compare(compare) {}
        bool Predicate(const T* a, const T* b) const { return compare(&a, &b) < 0; }
        bool IsEqual(const T* a, const T* b) const { return compare(&a, &b) == 0; }
        void Swap(T*& a, T*& b) const { PObj::swap(a, b); }

    private:
        TCompareFunction compare;
    };

    CArray<T*, Allocator> items;
};

// Inside a CArray a pointer array moves by transfer: the destination takes the buffer, count and
// capacity, the source is left empty. No owned object is copied or deleted.
template <typename T, typename Allocator>
struct CArrayRelocation<CPointerArray<T, Allocator>> {
    static constexpr TArrayRelocation Kind = AR_Transfer;
    static void Transfer(CPointerArray<T, Allocator>& target, CPointerArray<T, Allocator>& source)
    {
        source.items.MoveTo(target.items);
    }
};

}  // namespace PObj
