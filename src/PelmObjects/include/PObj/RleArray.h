// The run-length array: an array of values stored as maximal runs of equal values, with a cursor
// that makes walking through the positions cheap.
#pragma once

#include <climits>

#include "PObj/Array.h"

namespace PObj {

// A run: the number of elements, then their value.
template <typename T>
struct CRleGroup {
    CRleGroup(const T& value, int count) : count(count), value(value) {}

    int32_t count;
    T value;
};

// A run moves as its value does.
template <typename T>
struct CArrayRelocation<CRleGroup<T>> {
    static constexpr TArrayRelocation Kind = CArrayRelocation<T>::Kind == AR_Bitwise ? AR_Bitwise : AR_Copy;
};

// An array of values kept as runs. Every run holds at least one element, adjacent runs hold
// different values (T's ==), and the counts add up to Size(). The cursor names a run and its first
// position, or is (0, 0); lookups move it, also through const access. Positions are the caller's to
// keep in range: 0 <= pos < Size() for reading, replacing and deleting, 0 <= pos <= Size() for
// inserting; a position outside the array is an internal error.
template <typename T, typename Allocator = CurrentMemoryManager>
class CRleArray {
public:
    typedef CRleGroup<T> CGroup;

    // The cursor: a run and the position of its first element.
    struct CPosition {
        CPosition() : run(0), start(0) {}
        void Set(int newRun, int newStart)
        {
            run = newRun;
            start = newStart;
        }
        void Reset() { Set(0, 0); }

        int32_t run;
        int32_t start;
    };

    CRleArray() : size(0) {}
    CRleArray(const CRleArray&) = delete;
    CRleArray& operator=(const CRleArray&) = delete;

    int Size() const { return size; }
    // The runs, for reading.
    const CArray<CGroup, Allocator>& Groups() const { return runs; }
    const CPosition& Cursor() const { return cursor; }

    void DeleteAll()
    {
        runs.DeleteAll();
        size = 0;
        cursor.Reset();
    }

    const T& operator[](int pos) const
    {
        int run = 0;
        int start = 0;
        if (!GetGroupInfo(pos, run, start))
            return noValue();
        return runs[run].value;
    }

    // Finds the run that holds pos and its first position, and moves the cursor there. Answers false
    // (after the internal error) when pos is outside the array.
    bool GetGroupInfo(int pos, int& run, int& start) const
    {
        int r = cursor.run;
        int s = cursor.start;
        if (r >= runs.Size()) {
            r = 0;
            s = 0;
        }
        if (runs.Size() == 0 || pos < 0 || pos >= size) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        while (pos < s) {
            r--;
            s -= runs[r].count;
        }
        while (pos >= s + runs[r].count) {
            s += runs[r].count;
            r++;
        }
        cursor.Set(r, s);
        run = r;
        start = s;
        return true;
    }

    // Appends count copies of value.
    void Add(const T& value, int count)
    {
        if (count <= 0)
            return;
        if (runs.Size() > 0 && runs.Last().value == value)
            runs.Last().count += count;
        else
            runs.Add(CGroup(value, count));
        size += count;
    }
    // Appends the elements from .. from + count - 1 of another array.
    void Add(const CRleArray& other, int from, int count)
    {
        if (&other == this) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count <= 0)
            return;
        int run = 0;
        int start = 0;
        if (!other.GetGroupInfo(from, run, start))
            return;
        while (count > 0 && run < other.runs.Size()) {
            const int available = start + other.runs[run].count - from;
            const int n = count < available ? count : available;
            Add(other.runs[run].value, n);
            from += n;
            count -= n;
            start += other.runs[run].count;
            run++;
        }
    }

    // Inserts count copies of value before pos (pos = Size() appends).
    void InsertAt(const T& value, int pos, int count)
    {
        if (count <= 0)
            return;
        if (pos == size) {
            Add(value, count);
            return;
        }
        int c = 0;
        int d = 0;
        if (!GetGroupInfo(pos, c, d))
            return;
        if (runs[c].value == value) {
            runs[c].count += count;
        } else if (pos == d && c > 0 && runs[c - 1].value == value) {
            runs[c - 1].count += count;
            cursor.Set(c, d + count);
        } else if (pos == d) {
            runs.InsertAt(CGroup(value, count), c);
        } else {
            const int after = d + runs[c].count - pos;
            runs.InsertAt(CGroup(value, count), c + 1);
            if (after > 0)
                runs.InsertAt(CGroup(runs[c].value, after), c + 2);
            runs[c].count = pos - d;
        }
        size += count;
    }
    // Inserts the elements from .. from + count - 1 of another array before pos.
    void InsertAt(const CRleArray& other, int pos, int from, int count)
    {
        if (&other == this) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count <= 0)
            return;
        if (pos == size) {
            Add(other, from, count);
            return;
        }
        int run = 0;
        int start = 0;
        if (!other.GetGroupInfo(from, run, start))
            return;
        while (count > 0 && run < other.runs.Size()) {
            const int available = start + other.runs[run].count - from;
            const int n = count < available ? count : available;
            InsertAt(other.runs[run].value, pos, n);
            pos += n;
            from += n;
            count -= n;
            start += other.runs[run].count;
            run++;
        }
    }

    // Removes count elements from pos.
    void DeleteAt(int pos, int count)
    {
        if (count <= 0)
            return;
        int e = 0;
        int f = 0;
        if (!GetGroupInfo(pos, e, f))
            return;
        if (e > 0)
            cursor.Set(e - 1, f - runs[e - 1].count);
        else
            cursor.Reset();
        while (count > 0) {
            if (e >= runs.Size()) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            const int available = f + runs[e].count - pos;
            const int n = count < available ? count : available;
            if (n == runs[e].count) {
                runs.DeleteAt(e, 1);
                if (e > 0 && e < runs.Size() && runs[e - 1].value == runs[e].value) {
                    f -= runs[e - 1].count;
                    runs[e - 1].count += runs[e].count;
                    runs.DeleteAt(e, 1);
                    e--;
                }
            } else {
                runs[e].count -= n;
                e++;
                f = pos;
            }
            size -= n;
            count -= n;
        }
    }

    // Replaces the element at pos.
    void SetAt(const T& value, int pos)
    {
        int b = 0;
        int c = 0;
        if (!GetGroupInfo(pos, b, c))
            return;
        if (runs[b].value == value)
            return;
        const int count = runs[b].count;
        if (pos == c && b > 0 && runs[b - 1].value == value) {
            // The element joins the run before.
            runs[b - 1].count++;
            runs[b].count--;
            cursor.Set(b - 1, c - runs[b - 1].count + 1);
            if (runs[b].count == 0) {
                runs.DeleteAt(b, 1);
                if (b < runs.Size() && runs[b].value == value) {
                    runs[b - 1].count += runs[b].count;
                    runs.DeleteAt(b, 1);
                }
            }
        } else if (pos == c + count - 1 && b + 1 < runs.Size() && runs[b + 1].value == value) {
            // The element joins the run after.
            runs[b].count--;
            runs[b + 1].count++;
            if (runs[b].count == 0)
                runs.DeleteAt(b, 1);
        } else if (pos == c) {
            if (count > 1) {
                runs[b].count--;
                runs.InsertAt(CGroup(value, 1), b);
            } else {
                runs[b].value = value;
            }
        } else {
            const int after = c + count - 1 - pos;
            runs.InsertAt(CGroup(value, 1), b + 1);
            if (after > 0)
                runs.InsertAt(CGroup(runs[b].value, after), b + 2);
            runs[b].count = pos - c;
        }
    }

    // Keeps the size; every element becomes value.
    void ResetTo(const T& value)
    {
        if (size <= 0)
            return;
        runs.DeleteAll();
        runs.Add(CGroup(value, size));
        cursor.Reset();
    }

    void CopyTo(CRleArray& target) const
    {
        if (&target == this)
            return;
        runs.CopyTo(target.runs);
        target.size = size;
        target.cursor = cursor;
    }
    // Gives the runs to the target; this array is left empty.
    void MoveTo(CRleArray& target)
    {
        if (&target == this)
            return;
        runs.MoveTo(target.runs);
        target.size = size;
        target.cursor = cursor;
        size = 0;
        cursor.Reset();
    }

    // Archive form: the size, then the runs as an array: their number, then per run its count and
    // its value.
    void store(CArchive& archive) const
    {
        archive << size;
        archive << runs.Size();
        for (int i = 0; i < runs.Size(); i++) {
            archive << runs[i].count;
            archive << runs[i].value;
        }
    }
    // Runs that are empty, that repeat the value of the run before, or whose counts do not add up to
    // the stored size raise ERR_BAD_ARCHIVE, and so do negative or impossible counts; the array is
    // then left empty. The cursor starts at (0, 0).
    void load(CArchive& archive)
    {
        DeleteAll();
        int storedSize = 0;
        int runCount = 0;
        archive >> storedSize;
        archive >> runCount;
        archive.CheckCount(storedSize, 0);
        archive.CheckCount(runCount, 4 + CArchiveElementSize<T>::Value);
        CArray<CGroup, Allocator> loaded;
        loaded.SetBufferSize(runCount);
        long long total = 0;
        for (int i = 0; i < runCount; i++) {
            int count = 0;
            archive >> count;
            loaded.Add(CGroup(T(), count));
            archive >> loaded.Last().value;
            total += count;
            if (count <= 0 || total > storedSize || (i > 0 && loaded[i - 1].value == loaded[i].value))
                GenerateCheck(ERR_BAD_ARCHIVE, archive.Name());
        }
        if (total != storedSize)
            GenerateCheck(ERR_BAD_ARCHIVE, archive.Name());
        loaded.MoveTo(runs);
        size = storedSize;
    }

private:
    static const T& noValue()
    {
        static const T none{};
        return none;
    }

    CArray<CGroup, Allocator> runs;
    int32_t size;
    mutable CPosition cursor;
};

template <typename T, typename Allocator>
CArchive& operator<<(CArchive& archive, const CRleArray<T, Allocator>& array)
{
    array.store(archive);
    return archive;
}
template <typename T, typename Allocator>
CArchive& operator>>(CArchive& archive, CRleArray<T, Allocator>& array)
{
    array.load(archive);
    return archive;
}

}  // namespace PObj
