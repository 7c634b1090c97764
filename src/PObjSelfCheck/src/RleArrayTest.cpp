// The run-length array, checked against a plain array that always holds the same elements: after
// every step the runs must be positive, maximal and agree with the plain elements.
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/MemoryFile.h"
#include "PObj/RleArray.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../RleArrayTest";

template <typename T, typename Allocator>
class CTestRleArray {
public:
    typedef PObj::CRleArray<T, Allocator> CRle;

    CTestRleArray() {}
    CTestRleArray(const T* values, int count)
    {
        for (int i = 0; i < count; i++) {
            rle.Add(values[i], 1);
            plain.Add(values[i]);
        }
        checkEquality();
    }
    CTestRleArray(const CTestRleArray&) = delete;
    CTestRleArray& operator=(const CTestRleArray&) = delete;
    ~CTestRleArray()
    {
        rle.DeleteAll();
        plain.FreeBuffer();
    }

    void InsertAt(const T& value, int position, int count)
    {
        rle.InsertAt(value, position, count);
        plain.InsertAt(value, position, count);
        checkEquality();
    }
    void DeleteAt(int position, int count)
    {
        rle.DeleteAt(position, count);
        plain.DeleteAt(position, count);
        checkEquality();
    }
    void SetAt(const T& value, int position)
    {
        rle.SetAt(value, position);
        plain[position] = value;
        checkEquality();
    }
    void Add(const T& value, int count)
    {
        rle.Add(value, count);
        for (int i = 0; i < count; i++)
            plain.Add(value);
        checkEquality();
    }
    void ResetTo(const T& value)
    {
        rle.ResetTo(value);
        const int count = plain.Size();
        plain.DeleteAll();
        for (int i = 0; i < count; i++)
            plain.Add(value);
        checkEquality();
    }
    void CopyFrom(const CTestRleArray& other)
    {
        other.rle.CopyTo(rle);
        other.plain.CopyTo(plain);
        checkEquality();
    }
    bool IsEmpty() const
    {
        SELF_CHECK(rle.Size() == 0 || plain.Size() != 0);
        SELF_CHECK(rle.Size() != 0 || plain.Size() == 0);
        return rle.Size() == 0;
    }
    int Size() const
    {
        SELF_CHECK(rle.Size() == plain.Size());
        return rle.Size();
    }
    int RunCount() const { return rle.Groups().Size(); }
    void Add(const CTestRleArray& source, int first, int count)
    {
        rle.Add(source.rle, first, count);
        for (int i = first; i < first + count; i++)
            plain.Add(source.plain[i]);
        checkEquality();
    }
    void InsertAt(const CTestRleArray& source, int position, int first, int count)
    {
        rle.InsertAt(source.rle, position, first, count);
        PObj::CArray<T, Allocator> part;
        for (int i = first; i < first + count; i++)
            part.Add(source.plain[i]);
        plain.InsertAt(part, position);
        checkEquality();
    }
    void MoveTo(CTestRleArray& target)
    {
        if (&target == this)
            return;
        target.rle.DeleteAll();
        target.plain.FreeBuffer();
        rle.MoveTo(target.rle);
        plain.MoveTo(target.plain);
        checkEquality();
        target.checkEquality();
    }
    T operator[](int index) const
    {
        int run = 0, start = 0;
        rle.GetGroupInfo(index, run, start);
        const T& value = rle.Groups()[run].value;
        SELF_CHECK(plain[index] == value);
        return value;
    }
    void Serialize(PObj::CArchive& archive)
    {
        if (archive.IsStoring()) {
            rle.store(archive);
        } else {
            rle.load(archive);
        }
        plain.Serialize(archive);
        if (archive.IsLoading())
            checkEquality();
    }

    void checkEquality() const
    {
        SELF_CHECK(rle.Size() == plain.Size());
        if (rle.Size() == 0) {
            SELF_CHECK(rle.Groups().Size() == 0);
            return;
        }
        int position = 0;
        int visited = 0;
        while (position < rle.Size() && position < plain.Size()) {
            int run = 0, start = 0;
            rle.GetGroupInfo(position, run, start);
            SELF_CHECK(run == visited);
            SELF_CHECK(start == position);
            const auto& group = rle.Groups()[run];
            SELF_CHECK(group.count >= 1);
            for (int i = position; i < position + group.count && i < plain.Size(); i++) {
                SELF_CHECK(plain[i] == group.value);
                int r = 0, s = 0;
                rle.GetGroupInfo(i, r, s);
                SELF_CHECK(rle.Groups()[r].value == group.value);
            }
            const int next = position + group.count;
            if (next < plain.Size())
                SELF_CHECK(plain[next] != group.value);
            if (group.count < 1)
                break;
            position = next;
            visited++;
        }
        SELF_CHECK(visited == rle.Groups().Size());
    }

private:
    CRle rle;
    PObj::CArray<T, Allocator> plain;
};

typedef CTestRleArray<int, PObj::CurrentMemoryManager> CPaired;

const int t9[] = {0, 1, 2, 3, 3, 2, 1, 0, 0};
const int d10[] = {0, 1, 0, 1, 1, 1, 1, 0, 1, 0};
const int d10Positions[] = {5, 3, 6, 3, 0, 4, 0, 2, 0, 0};
const int d20[] = {1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1};
const int setPositions[] = {2, 3, 7, 5, 6, 0, 1, 5, 4};

void testEmpty()
{
    CPaired a;
    a.checkEquality();
    SELF_CHECK(a.IsEmpty());
    SELF_CHECK(a.Size() == 0);
    SELF_CHECK(a.RunCount() == 0);
    a.ResetTo(-1);
    SELF_CHECK(a.IsEmpty());
    SELF_CHECK(a.Size() == 0);
    SELF_CHECK(a.RunCount() == 0);
}

void testCopy()
{
    CPaired a, b;
    b.CopyFrom(a);
    SELF_CHECK(a.IsEmpty() && b.IsEmpty());
    a.MoveTo(b);
    SELF_CHECK(a.IsEmpty() && b.IsEmpty());

    CPaired c(t9, 9);
    CPaired d;
    d.CopyFrom(c);
    SELF_CHECK(d.RunCount() == c.RunCount());
    for (int i = 0; i < c.Size(); i++)
        SELF_CHECK(c[i] == d[i]);
    d.MoveTo(a);
    a.MoveTo(d);
    SELF_CHECK(a.IsEmpty());
    SELF_CHECK(d.RunCount() == c.RunCount());
    for (int i = 0; i < c.Size(); i++)
        SELF_CHECK(c[i] == d[i]);
}

void testAdd()
{
    CPaired a;
    a.Add(0, 1);
    a.Add(0, 1);
    a.Add(1, 2);
    a.Add(0, 2);
    CPaired b;
    b.CopyFrom(a);
    a.Add(b, 0, b.Size());
    a.Add(b, 3, 2);
    a.MoveTo(b);
    a.Add(b, 0, b.Size());
    CPaired empty;
    a.Add(empty, 0, 0);
}

void testSet()
{
    CPaired a;
    a.Add(0, 9);
    for (int position : setPositions)
        a.SetAt(1, position);
    for (int position : {1, 0, 6, 7})
        a.SetAt(0, position);
    a.ResetTo(0);
    a.SetAt(1, a.Size() / 2);
    a.ResetTo(1);
}

void testInsert()
{
    CPaired a;
    a.InsertAt(0, 0, 2);
    a.InsertAt(0, 0, 2);
    a.InsertAt(1, 0, 1);
    a.InsertAt(1, a.Size(), 1);
    a.InsertAt(1, a.Size() / 2, 2);
    a.InsertAt(1, a.Size() - 1, 1);
    a.InsertAt(1, 1, 1);
    CPaired b;
    a.MoveTo(b);
    a.InsertAt(b, 0, 0, b.Size());
    a.InsertAt(b, a.Size(), 0, b.Size());
    a.InsertAt(b, b.Size(), 0, b.Size());
    a.CopyFrom(b);
    a.InsertAt(b, 6, 0, b.Size());
    a.InsertAt(b, 3, 3, 3);
    a.InsertAt(b, 0, 0, b.Size());
    a.InsertAt(b, 3, 4, 4);
}

void testDelete()
{
    CPaired a(d10, 10);
    for (int position : d10Positions)
        a.DeleteAt(position, 1);
    SELF_CHECK(a.IsEmpty());
    CPaired b(d20, 20);
    const int runs[][2] = {{18, 2}, {15, 3}, {10, 3}, {6, 5}, {2, 3}, {0, 2}, {0, 2}};
    for (const auto& run : runs)
        b.DeleteAt(run[0], run[1]);
    SELF_CHECK(b.IsEmpty());
}

void testSerialize()
{
    PObj::CMemoryFile file;
    CPaired a;
    CPaired b(t9, 9);
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        a.Serialize(archive);
        b.Serialize(archive);
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    CPaired c, d;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        c.Serialize(archive);
        d.Serialize(archive);
        archive.Close();
    }
    SELF_CHECK(a.IsEmpty() && c.IsEmpty());
    SELF_CHECK(a.RunCount() == 0 && c.RunCount() == 0);
    SELF_CHECK(d.RunCount() == b.RunCount());
    for (int i = 0; i < b.Size(); i++)
        SELF_CHECK(b[i] == d[i]);
}

}  // namespace

void testRleArray()
{
    SetProgressText(L"RleArray test started");
    try {
        testEmpty();
        testCopy();
        testAdd();
        testSet();
        testInsert();
        testDelete();
        testSerialize();
        SetProgressText(L"RleArray test finished successfully");
    } catch (PObj::CException* exception) {
        SetProgressText(PObj::CUnicodeString(L"RleArray test failed with exception: ") + exception->MessageText());
        exception->Delete();
        // The run did not end as it should: that is a broken expectation, not only a text.
        SELF_CHECK(false);
    }
}
