// The fast array, whose first N elements live inside the array object, and the fixed vector.
#pragma once

#include <cstring>
#include <type_traits>

#include "PObj/Array.h"

namespace PObj {

// A growable array of plain elements (no constructor, destructor or assignment of T runs: elements
// are copied as bytes) whose first N elements live in an inline buffer, so a short array needs no
// heap block. The buffer may point into the object itself, so a fast array never moves as plain
// bytes: inside a CArray it is relocated by transfer (MoveTo). Indexes are the caller's to keep in
// range.
template <typename T, int N, typename Allocator = CurrentMemoryManager>
class CFastArray {
    static_assert(N > 0, "the inline buffer holds at least one element");
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw bytes");

public:
    typedef T TElement;
    typedef Allocator TAllocator;

    CFastArray() : buffer(inlineElements()), count(0), capacity(N) {}
    // A copy is independent of its source: it has its own inline buffer or heap block.
    CFastArray(const CFastArray& other) : CFastArray() { other.CopyTo(*this); }
    CFastArray& operator=(const CFastArray& other)
    {
        other.CopyTo(*this);
        return *this;
    }
    ~CFastArray()
    {
        if (!usesInlineBuffer())
            Allocator::Free(buffer);
    }

    int Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    T& Last() { return buffer[count - 1]; }
    const T& Last() const { return buffer[count - 1]; }
    // The index of the first element equal to the value from the start index on, or -1.
    int Find(const T& value, int from = 0) const
    {
        for (int i = from; i < count; i++)
            if (buffer[i] == value)
                return i;
        return -1;
    }
    // The elements in use, or null when the array is empty (the inline buffer always exists).
    T* GetPtr() { return count == 0 ? nullptr : buffer; }
    const T* GetPtr() const { return count == 0 ? nullptr : buffer; }

    POBJ_SORTED_RANGE_MEMBERS(T)
    T& operator[](int index) { return buffer[index]; }
    const T& operator[](int index) const { return buffer[index]; }
    static constexpr int InitialBufferSize() { return N; }
    // The capacity: N while the inline buffer is in use.
    int GetBufferSize() const { return capacity; }

    // The value may be an element of this array: it is copied before the buffer moves.
    void Add(const T& value)
    {
        const T copy(value);
        grow(count + 1);
        count++;
        buffer[count - 1] = copy;
    }
    void Add(const CFastArray& other) { InsertAt(other, count); }
    void InsertAt(const T& value, int index)
    {
        const T copy(value);
        growAt(index, count + 1);
        buffer[index] = copy;
    }
    // Count copies of the value at the index; a count below 1 does nothing.
    void InsertAt(const T& value, int index, int n)
    {
        if (n < 1)
            return;
        const T copy(value);
        growAt(index, count + n);
        for (int i = index; i < index + n; i++)
            buffer[i] = copy;
    }
    // The other array may be this one.
    void InsertAt(const CFastArray& other, int index)
    {
        if (other.count == 0)
            return;
        if (&other == this) {
            CFastArray copy(*this);
            InsertAt(copy, index);
            return;
        }
        const int n = other.count;
        growAt(index, count + n);
        memcpy(static_cast<void*>(buffer + index), static_cast<const void*>(other.buffer), bytes(n));
    }
    // Forgets the elements; the storage stays.
    void DeleteAll() { count = 0; }
    // Forgets the elements and returns to the inline buffer.
    void FreeBuffer()
    {
        count = 0;
        if (!usesInlineBuffer()) {
            Allocator::Free(buffer);
            buffer = inlineElements();
            capacity = N;
        }
    }
    // Sets the count; new slots hold unspecified values.
    void SetSize(int n)
    {
        if (capacity < n)
            grow(n);
        count = n;
    }
    // Reserves exactly n elements when the capacity is smaller.
    void SetBufferSize(int n)
    {
        if (capacity < n)
            reallocateBuffer(n);
    }
    void Grow(int n) { grow(n); }

    void CopyTo(CFastArray& target) const
    {
        if (&target == this)
            return;
        target.DeleteAll();
        target.SetBufferSize(count);
        target.count = count;
        if (count > 0)
            memcpy(static_cast<void*>(target.buffer), static_cast<const void*>(buffer), bytes(count));
    }
    // Gives the contents to the target. Elements on the inline buffer are copied into the target's
    // storage; a heap block is handed over. This array is left empty on its inline buffer.
    void MoveTo(CFastArray& target)
    {
        if (&target == this)
            return;
        if (usesInlineBuffer()) {
            if (count > 0)
                memcpy(static_cast<void*>(target.buffer), static_cast<const void*>(buffer), bytes(count));
            target.count = count;
        } else {
            target.count = 0;
            if (!target.usesInlineBuffer())
                Allocator::Free(target.buffer);
            target.buffer = buffer;
            target.capacity = capacity;
            target.count = count;
            buffer = inlineElements();
        }
        count = 0;
        capacity = N;
    }

    // Archive form: the count as a 32-bit signed integer, then the elements as one block of bytes
    // exactly as they lie in memory. Loading overwrites the elements and sets the count.
    void Serialize(CArchive& archive)
    {
        if (archive.IsStoring()) {
            archive << count;
            archive.Write(buffer, static_cast<int>(bytes(count)));
            return;
        }
        int n = 0;
        archive >> n;
        ArrayDetail::CheckLoadedCount(archive, n, static_cast<int>(sizeof(T)), sizeof(T));
        SetBufferSize(n);
        SetSize(n);
        archive.Read(buffer, static_cast<int>(bytes(n)));
    }

    // --- internals ----------------------------------------------------------------------------
    // The growth rule: half the capacity more, at least N, and exactly n when the request exceeds it.
    void grow(int n)
    {
        if (capacity >= n)
            return;
        const long long step = capacity / 2 < N ? N : capacity / 2;
        long long newCapacity = static_cast<long long>(capacity) + (n - capacity > step ? n - capacity : step);
        const long long limit = static_cast<long long>(INT_MAX / sizeof(T));
        if (newCapacity > limit)
            newCapacity = n > limit ? n : limit;  // a request beyond the limit fails in the allocation
        reallocateBuffer(static_cast<int>(newCapacity < INT_MAX ? newCapacity : INT_MAX));
    }
    // Opens a gap of newCount - count slots at index.
    void growAt(int index, int newCount)
    {
        grow(newCount);
        const int oldCount = count;
        count = newCount;
        if (index != oldCount)
            memmove(static_cast<void*>(buffer + index + (newCount - oldCount)), static_cast<const void*>(buffer + index),
                    bytes(oldCount - index));
    }
    // Moves the elements to a heap block of newCapacity elements, or back to the inline buffer when
    // newCapacity is at most N. The new block is taken before anything changes.
    void reallocateBuffer(int newCapacity)
    {
        if (newCapacity > N) {
            T* block = static_cast<T*>(Allocator::Alloc(ArrayDetail::BufferBytes(newCapacity, sizeof(T))));
            if (count > 0)
                memcpy(static_cast<void*>(block), static_cast<const void*>(buffer), bytes(count));
            if (!usesInlineBuffer())
                Allocator::Free(buffer);
            buffer = block;
            capacity = newCapacity;
        } else if (!usesInlineBuffer()) {
            if (count > N)
                count = N;
            if (count > 0)
                memcpy(static_cast<void*>(inlineElements()), static_cast<const void*>(buffer), bytes(count));
            Allocator::Free(buffer);
            buffer = inlineElements();
            capacity = N;
        }
    }

private:
    T* inlineElements() { return reinterpret_cast<T*>(inlineBuffer); }
    bool usesInlineBuffer() const { return buffer == reinterpret_cast<const T*>(inlineBuffer); }
    static size_t bytes(int n) { return n > 0 ? static_cast<size_t>(n) * sizeof(T) : 0; }

    alignas(T) unsigned char inlineBuffer[N * sizeof(T)];
    T* buffer;
    int32_t count;
    int32_t capacity;
};

// Inside a CArray a fast array moves by transfer: its heap block is handed over, elements on its
// inline buffer are copied into the destination's own inline buffer.
template <typename T, int N, typename Allocator>
struct CArrayRelocation<CFastArray<T, N, Allocator>> {
    static constexpr TArrayRelocation Kind = AR_Transfer;
    static void Transfer(CFastArray<T, N, Allocator>& target, CFastArray<T, N, Allocator>& source)
    {
        source.MoveTo(target);
    }
};

// A fixed array of N elements stored inline. Its elements are constructed with the vector (0 to
// N-1) and destroyed with it (N-1 down to 0). The archive form is the N elements, no count.
template <typename T, int N>
class CVector {
    static_assert(N > 0, "a vector holds at least one element");

public:
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
    static constexpr int Size() { return N; }
    T* GetPtr() { return elements; }
    const T* GetPtr() const { return elements; }

    bool operator==(const CVector& other) const
    {
        for (int i = 0; i < N; i++)
            if (!(elements[i] == other.elements[i]))
                return false;
        return true;
    }
    bool operator!=(const CVector& other) const { return !(*this == other); }

    // The index of the first element equal to the value, or -1.
    int Find(const T& value) const
    {
        for (int i = 0; i < N; i++)
            if (elements[i] == value)
                return i;
        return -1;
    }
    // The index of the first element that the function, given the value and the element, reports
    // equal (0), or -1.
    int Find(const T& value, int (*compare)(const T*, const T*)) const
    {
        for (int i = 0; i < N; i++)
            if (compare(&value, &elements[i]) == 0)
                return i;
        return -1;
    }

    void Serialize(CArchive& archive)
    {
        if (archive.IsStoring()) {
            for (int i = 0; i < N; i++)
                archive << elements[i];
        } else {
            for (int i = 0; i < N; i++)
                archive >> elements[i];
        }
    }

private:
    T elements[N];
};

}  // namespace PObj
