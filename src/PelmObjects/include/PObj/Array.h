// The growable array of the object library and the element relocation functions that every
// container uses when it moves elements between slots.
#pragma once

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "PObj/Archive.h"
#include "PObj/ArrayAllocators.h"
#include "PObj/Geometry.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Ptr.h"
#include "PObj/Search.h"
#include "PObj/Strings.h"

namespace PObj {

// --- element relocation ---------------------------------------------------------------------

// How the elements of a type move to other slots. Fixed per type at compile time.
enum TArrayRelocation {
    AR_Bitwise,   // one memmove; no constructor or destructor runs
    AR_Transfer,  // construct an empty element, transfer the source's contents into it, destroy the source
    AR_Copy,      // copy-construct the destination, destroy the source
};

// The relocation kind of an element type. Built-in arithmetic types, enumerations, pointers and
// types without copy constructor and destructor of their own move bitwise; every other type is
// copied unless it is declared otherwise: a record without pointers into itself is declared bitwise
// with POBJ_DECLARE_BITWISE_RELOCATABLE; a type relocated by transfer specialises this template
// with Kind = AR_Transfer and a static Transfer (target, source) that leaves the source empty.
template <typename T>
struct CArrayRelocation {
    static constexpr TArrayRelocation Kind =
        (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
         std::is_member_pointer_v<T> || std::is_trivially_copyable_v<T>)
            ? AR_Bitwise
            : AR_Copy;
};

// Declares a class bitwise-relocatable. Use it at global scope with the fully qualified name.
#define POBJ_DECLARE_BITWISE_RELOCATABLE(Type)                        \
    template <>                                                       \
    struct PObj::CArrayRelocation<Type> {                             \
        static constexpr ::PObj::TArrayRelocation Kind = ::PObj::AR_Bitwise; \
    }

template <>
struct CArrayRelocation<CUnicodeString> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};
template <>
struct CArrayRelocation<CString> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};
template <typename T>
struct CArrayRelocation<CPtr<T>> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};
template <>
struct CArrayRelocation<CPoint> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};
template <>
struct CArrayRelocation<CSize> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};

// The storage address of an element, even when its type has its own address-of operator.
template <typename T>
inline T* AddressOfObject(T& object)
{
    return __builtin_addressof(object);
}

// Moves n elements with one memmove; the ranges may overlap.
template <typename T>
inline void ArrayMemMoveBitwize(T* destination, const T* source, int n)
{
    if (n > 0 && destination != source)
        memmove(static_cast<void*>(destination), static_cast<const void*>(source), static_cast<size_t>(n) * sizeof(T));
}

// Moves one element by copy: the destination slot is copy-constructed, then the source destroyed.
template <typename T>
inline void ArrayMemMoveElement(T* destination, T* source)
{
    ::new (static_cast<void*>(destination)) T(*source);
    source->~T();
}

namespace ArrayDetail {
template <typename T>
inline void TransferElement(T* destination, T* source)
{
    ::new (static_cast<void*>(destination)) T();
    CArrayRelocation<T>::Transfer(*destination, *source);
    source->~T();
}
}  // namespace ArrayDetail

// Moves n elements from source to destination slots by the relocation kind of T. Overlapping ranges
// inside one buffer are moved correctly: the walk starts at the top when the destination lies above.
template <typename T>
inline void ArrayMemMove(T* destination, T* source, int n)
{
    if (n <= 0 || destination == source)
        return;
    constexpr TArrayRelocation kind = CArrayRelocation<T>::Kind;
    if constexpr (kind == AR_Bitwise) {
        ArrayMemMoveBitwize(destination, source, n);
    } else {
        if (destination > source) {
            for (int i = n - 1; i >= 0; i--) {
                if constexpr (kind == AR_Transfer)
                    ArrayDetail::TransferElement(destination + i, source + i);
                else
                    ArrayMemMoveElement(destination + i, source + i);
            }
        } else {
            for (int i = 0; i < n; i++) {
                if constexpr (kind == AR_Transfer)
                    ArrayDetail::TransferElement(destination + i, source + i);
                else
                    ArrayMemMoveElement(destination + i, source + i);
            }
        }
    }
}


namespace ArrayDetail {
// Raises ERR_BAD_ARCHIVE when a loaded count cannot be right: negative, more elements than the
// archive still holds, or a buffer of 2 GiB or more.
inline void CheckLoadedCount(CArchive& archive, int count, int minimalElementBytes, size_t elementSize)
{
    if (count < 0)
        GenerateCheck(ERR_BAD_ARCHIVE, archive.Name(), CUnicodeString(), CUnicodeString());
    archive.CheckCount(count, minimalElementBytes);
    if (static_cast<unsigned long long>(count) * elementSize > static_cast<unsigned long long>(INT_MAX))
        GenerateCheck(ERR_BAD_ARCHIVE, archive.Name(), CUnicodeString(), CUnicodeString());
}

// The byte size of a buffer of n elements; a buffer is limited to under 2 GiB, beyond that the
// request fails as an allocation would.
inline int BufferBytes(long long n, size_t elementSize)
{
    unsigned long long bytes = static_cast<unsigned long long>(n) * elementSize;
    if (n < 0 || bytes > static_cast<unsigned long long>(INT_MAX))
        ThrowMemoryException();
    return static_cast<int>(bytes);
}
}  // namespace ArrayDetail

// --- the dynamic array ----------------------------------------------------------------------

// The growable array: count, buffer and capacity, in that order (the core shares this layout).
// Elements live in slots 0 .. count-1; slots count .. capacity-1 are raw storage. Indexes and counts
// are the caller's to keep in range; nothing is checked.
template <typename T, typename Allocator = CurrentMemoryManager>
class CArray {
public:
    typedef T TElement;
    typedef Allocator TAllocator;

    CArray() : count(0), buffer(nullptr), capacity(0) {}
    ~CArray()
    {
        DeleteAll();
        if (buffer)
            Allocator::Free(buffer);
    }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // The first element, or null when the array is empty (even with a buffer reserved).
    T* GetPtr() { return count == 0 ? nullptr : buffer; }
    const T* GetPtr() const { return count == 0 ? nullptr : buffer; }
    // The capacity: elements the buffer can hold.
    int GetBufferSize() const { return capacity; }

    POBJ_SORTED_RANGE_MEMBERS(T)

    T& operator[](int index) { return buffer[index]; }
    const T& operator[](int index) const { return buffer[index]; }
    T& First() { return buffer[0]; }
    const T& First() const { return buffer[0]; }
    T& Last() { return buffer[count - 1]; }
    const T& Last() const { return buffer[count - 1]; }

    // The value may be an element of this array: it is copied before the buffer moves.
    void Add(const T& value)
    {
        if (count == capacity && holds(value)) {
            const T copy(value);
            Add(copy);
            return;
        }
        grow(count + 1);
        ::new (static_cast<void*>(buffer + count)) T(value);
        count++;
    }
    void Add(const CArray& other) { InsertAt(other, count); }

    void InsertAt(const T& value, int index) { InsertAt(value, index, 1); }
    void InsertAt(const T& value, int index, int n)
    {
        if (n <= 0)
            return;
        if (holds(value)) {
            const T copy(value);
            InsertAt(copy, index, n);
            return;
        }
        growAt(index, count + n);
        for (int i = 0; i < n; i++)
            ::new (static_cast<void*>(buffer + index + i)) T(value);
    }
    // The other array may be this one.
    void InsertAt(const CArray& other, int index)
    {
        if (other.count == 0)
            return;
        if (&other == this && index != count) {
            CArray copy;
            CopyTo(copy);
            InsertAt(copy, index);
            return;
        }
        const int n = other.count;
        growAt(index, count + n);
        for (int i = 0; i < n; i++)
            ::new (static_cast<void*>(buffer + index + i)) T(other.buffer[i]);
    }
    // Destroys the element at index and copy-constructs the value in its slot.
    void ReplaceAt(const T& value, int index)
    {
        T* slot = buffer + index;
        if (AddressOfObject(value) == slot)
            return;
        if (holds(value)) {
            const T copy(value);
            ReplaceAt(copy, index);
            return;
        }
        slot->~T();
        ::new (static_cast<void*>(slot)) T(value);
    }

    // Removes n elements starting at index; the last of them is destroyed first. The buffer stays.
    void DeleteAt(int index, int n)
    {
        if (n == 0)
            return;
        for (int i = index + n - 1; i >= index; i--)
            buffer[i].~T();
        const int tail = count - index - n;
        if (tail > 0)
            moveData(buffer + index, buffer + index + n, tail);
        count -= n;
    }
    void DeleteAll() { DeleteAt(0, count); }
    void Empty() { DeleteAll(); }
    // Removes all elements and releases the buffer.
    void FreeBuffer()
    {
        DeleteAll();
        reallocateBuffer(0);
    }

    // Sets the count, default-constructing new elements at the end (built-in types keep unspecified
    // values) or destroying elements from the end. The buffer never shrinks.
    void SetSize(int n)
    {
        if (n > count) {
            grow(n);
            for (; count < n; count++)
                ::new (static_cast<void*>(buffer + count)) T;
        } else if (n < count) {
            DeleteAt(n, count - n);
        }
    }
    // Reserves room for at least n elements: exactly n when the buffer must grow.
    void SetBufferSize(int n)
    {
        if (capacity < n)
            reallocateBuffer(n);
    }

    // Makes the target an element-wise copy of this array.
    void CopyTo(CArray& target) const
    {
        if (&target == this)
            return;
        target.DeleteAll();
        if (target.capacity < count)
            target.SetBufferSize(count);
        for (int i = 0; i < count; i++) {
            ::new (static_cast<void*>(target.buffer + i)) T(buffer[i]);
            target.count = i + 1;
        }
    }
    // Gives this array's storage and elements to the target; this array is left with no buffer.
    void MoveTo(CArray& target)
    {
        if (&target == this)
            return;
        target.FreeBuffer();
        target.buffer = buffer;
        target.count = count;
        target.capacity = capacity;
        buffer = nullptr;
        count = 0;
        capacity = 0;
    }

    int Find(const T& value, int from = 0) const
    {
        for (int i = from; i < count; i++)
            if (buffer[i] == value)
                return i;
        return -1;
    }
    bool Has(const T& value) const { return Find(value, 0) != -1; }
    int LFind(const T& key, int (*compare)(const T*, const T*)) const
    {
        for (int i = 0; i < count; i++)
            if (compare(AddressOfObject(key), buffer + i) == 0)
                return i;
        return -1;
    }

    // Archive form: the count as a 32-bit signed integer, then each element by its own operators.
    void Serialize(CArchive& archive)
    {
        if (archive.IsStoring()) {
            archive << count;
            for (int i = 0; i < count; i++)
                ArchiveElement::Store(archive, buffer[i]);
            return;
        }
        DeleteAll();
        int n = 0;
        archive >> n;
        ArrayDetail::CheckLoadedCount(archive, n, CArchiveElementSize<T>::Value, sizeof(T));
        SetBufferSize(n);
        SetSize(n);
        for (int i = 0; i < n; i++)
            ArchiveElement::Load(archive, buffer[i]);
    }

    // --- internals ----------------------------------------------------------------------------
    // Makes room for n elements by the growth rule: half the capacity more, at least 8, and
    // exactly n when the request exceeds that step.
    void grow(int n)
    {
        if (capacity >= n)
            return;
        const long long step = capacity / 2 < 8 ? 8 : capacity / 2;
        long long newCapacity = static_cast<long long>(capacity) + (n - capacity > step ? n - capacity : step);
        const long long limit = static_cast<long long>(INT_MAX / sizeof(T));
        if (newCapacity > limit)
            newCapacity = n > limit ? n : limit;  // a request beyond the limit fails in the allocation
        reallocateBuffer(static_cast<int>(newCapacity < INT_MAX ? newCapacity : INT_MAX));
    }
    // Opens a gap of newCount - count raw slots at index; the caller constructs the new elements.
    void growAt(int index, int newCount)
    {
        grow(newCount);
        if (index != count)
            moveData(buffer + index + (newCount - count), buffer + index, count - index);
        count = newCount;
    }
    // Replaces the buffer by one of the new capacity and relocates the elements into it. The new
    // buffer is taken before anything changes.
    void reallocateBuffer(int newCapacity)
    {
        T* oldBuffer = buffer;
        T* newBuffer = nullptr;
        if (newCapacity > 0) {
            newBuffer = static_cast<T*>(Allocator::Alloc(ArrayDetail::BufferBytes(newCapacity, sizeof(T))));
            if (oldBuffer)  // without a buffer there is nothing to move
                moveData(newBuffer, oldBuffer, count);
        }
        if (oldBuffer)
            Allocator::Free(oldBuffer);
        buffer = newBuffer;
        capacity = newCapacity > 0 ? newCapacity : 0;
    }
    static void moveData(T* destination, T* source, int n) { ArrayMemMove(destination, source, n); }
    // Whether the object lies in this array's buffer (an element or a part of one).
    bool holds(const T& value) const
    {
        const void* p = AddressOfObject(value);
        return buffer && p >= static_cast<const void*>(buffer) && p < static_cast<const void*>(buffer + capacity);
    }

private:
    int32_t count;
    T* buffer;
    int32_t capacity;
};

// The array holds no pointer into itself: it moves bitwise.
template <typename T, typename Allocator>
struct CArrayRelocation<CArray<T, Allocator>> {
    static constexpr TArrayRelocation Kind = AR_Bitwise;
};

// Copies between array kinds (CArray, CFastArray) whose element types convert into each other:
// the target is emptied, reserves the source's count and gets each converted element appended.
template <typename TSource, typename TTarget>
inline void CopyTo(const TSource& source, TTarget& target)
{
    typedef typename TTarget::TElement TTargetElement;
    if (static_cast<const void*>(&source) == static_cast<const void*>(&target))
        return;
    target.DeleteAll();
    target.SetBufferSize(source.Size());
    for (int i = 0; i < source.Size(); i++)
        target.Add(static_cast<TTargetElement>(source[i]));
}

}  // namespace PObj
