// The dynamic array: growth, relocation by element kind, insertion and removal, copies and
// transfers, searching and the archive form.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ArraysTesting.h"
#include "PObj/Array.h"

using ArraysTesting::Bytes;
using ArraysTesting::CArchiveFolder;
using ArraysTesting::CCounted;
using ArraysTesting::IntBytes;
using PObj::CArchive;
using PObj::CArray;
using PObj::CUnicodeString;

// These counters are shared by all arrays of CCounted, so the fixture resets them before each
// test.
int CCounted::Live = 0;
int CCounted::Copies = 0;
std::vector<int> CCounted::Destroyed;

namespace {

// A record that counts its copies and is declared bitwise-relocatable: moving it must not copy.
struct CBitwiseRecord {
    static int Copies;
    CBitwiseRecord(int v = 0) : value(v) {}
    // Only copy construction is counted. A growth or shift that moves the bytes leaves the counter
    // alone.
    CBitwiseRecord(const CBitwiseRecord& other) : value(other.value) { Copies++; }
    // With its own copy constructor and destructor the record is not trivially copyable, so
    // bitwise moving has to come from the explicit declaration further down.
    ~CBitwiseRecord() {}
    int value;
};
int CBitwiseRecord::Copies = 0;

// An allocator that fails on request and remembers what it handed out.
struct CFailingAllocator {
    // The array takes the allocator as a type with static functions, so its switches are static
    // too. They outlast a test, which must set Blocks to a known value and turn Fail off again.
    static bool Fail;
    static int Blocks;
    static void* Alloc(int size)
    {
        // The failure comes before the counter changes, so Blocks is the number of blocks handed
        // out and not yet freed.
        if (Fail)
            PObj::ThrowMemoryException();
        Blocks++;
        return PObj::CurrentMemoryManager::Alloc(size);
    }
    static void Free(void* p)
    {
        Blocks--;
        PObj::CurrentMemoryManager::Free(p);
    }
};
bool CFailingAllocator::Fail = false;
int CFailingAllocator::Blocks = 0;

// Copies plain ints out of the elements, so looking at an array creates no CCounted objects and
// does not disturb the counters.
std::vector<int> Values(const CArray<CCounted>& array)
{
    std::vector<int> values;
    for (int i = 0; i < array.Size(); i++)
        values.push_back(array[i].Value());
    return values;
}

// Each value goes through a temporary, which is copied into the array and destroyed. Tests that
// look at Copies or Destroyed therefore clear them after filling.
void Fill(CArray<CCounted>& array, std::initializer_list<int> values)
{
    for (int v : values)
        array.Add(CCounted(v));
}

class ArrayTest : public testing::Test {
protected:
    void SetUp() override { CCounted::Reset(); }
    // TearDown runs after the test body has returned and its local arrays are gone, so any element
    // still counted was leaked. A negative count means one destroyed twice.
    void TearDown() override { EXPECT_EQ(0, CCounted::Live) << "an element leaked or was destroyed twice"; }
};

}  // namespace

// The macro stands at global scope, so the unnamed namespace is closed around it. It comes before
// the first array of the record, because the way elements move is chosen at compile time.
POBJ_DECLARE_BITWISE_RELOCATABLE(CBitwiseRecord);

namespace {

// Strings, counted pointers and nested arrays can be moved as bytes: the handle changes its
// address but the number of holders does not. CCounted must stay with copying, or the tests that
// follow its copies and destructions would watch the wrong path.
static_assert(PObj::CArrayRelocation<int>::Kind == PObj::AR_Bitwise);
static_assert(PObj::CArrayRelocation<CUnicodeString>::Kind == PObj::AR_Bitwise);
static_assert(PObj::CArrayRelocation<PObj::CPtr<PObj::IObject>>::Kind == PObj::AR_Bitwise);
static_assert(PObj::CArrayRelocation<CArray<CCounted>>::Kind == PObj::AR_Bitwise);
static_assert(PObj::CArrayRelocation<CCounted>::Kind == PObj::AR_Copy);
// With 64-bit pointers this is 24 bytes, the two ints being padded to pointer size. An allocator
// object would have no room.
static_assert(sizeof(CArray<int>) == 3 * sizeof(void*), "count, buffer, capacity");

TEST_F(ArrayTest, NewArrayHasNoBuffer)
{
    CArray<int> array;
    EXPECT_EQ(0, array.Size());
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(0, array.GetBufferSize());
    EXPECT_EQ(nullptr, array.GetPtr());
}

TEST_F(ArrayTest, AppendingGrowsByHalfTheCapacityAtLeastEight)
{
    // Each step adds the larger of 8 and half the capacity, rounded down. 8 grows to 16 because
    // half would be only 4, 24 grows by 12 to 36, and 81 by 40 to 121. The last step, 1369 + 684 =
    // 2053, holds all 2000 elements.
    const std::vector<int> expected = {8, 16, 24, 36, 54, 81, 121, 181, 271, 406, 609, 913, 1369, 2053};
    CArray<int> array;
    std::vector<int> capacities;
    for (int i = 0; i < 2000; i++) {
        array.Add(i);
        if (capacities.empty() || capacities.back() != array.GetBufferSize())
            capacities.push_back(array.GetBufferSize());
    }
    EXPECT_EQ(expected, capacities);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(i, array[i]);
}

TEST_F(ArrayTest, ReservationAndSizeFollowTheGrowthRule)
{
    // SetSize takes the larger of the requested size and the growth step: 100 on an empty array
    // gives exactly 100, but 101 after that gives 150. SetBufferSize ignores the step: with a
    // capacity of 8, asking for 9 gives 9 and not 16. Neither one shrinks the buffer.
    struct Case {
        const char* what;
        std::vector<std::pair<char, int>> steps;  // 'a' appends n values, 's' SetSize, 'b' SetBufferSize
        int count;
        int capacity;
    } cases[] = {
        {"append 1", {{'a', 1}}, 1, 8},
        {"append 9", {{'a', 9}}, 9, 16},
        {"append 17", {{'a', 17}}, 17, 24},
        {"append 25", {{'a', 25}}, 25, 36},
        {"append 37", {{'a', 37}}, 37, 54},
        {"SetSize above the step is exact", {{'s', 100}}, 100, 100},
        {"SetSize by one more takes the step", {{'s', 100}, {'s', 101}}, 101, 150},
        {"SetBufferSize below the capacity", {{'a', 1}, {'b', 5}}, 1, 8},
        {"SetBufferSize on an empty array is exact", {{'b', 5}}, 0, 5},
        {"SetBufferSize is exact above the step", {{'a', 3}, {'b', 9}}, 3, 9},
        {"shrinking keeps the buffer", {{'s', 40}, {'s', 2}}, 2, 40},
        {"SetSize 0 on an empty array", {{'s', 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        CArray<int> array;
        // The steps of a case run in order on one array, since the capacity reached by one step
        // decides what the next one does.
        for (auto [op, n] : c.steps) {
            if (op == 'a')
                for (int i = 0; i < n; i++)
                    array.Add(i);
            else if (op == 's')
                array.SetSize(n);
            else
                array.SetBufferSize(n);
        }
        EXPECT_EQ(c.count, array.Size()) << c.what;
        EXPECT_EQ(c.capacity, array.GetBufferSize()) << c.what;
    }
}

TEST_F(ArrayTest, CopiedElementsSurviveGrowthInsertionAndRemoval)
{
    {
        CArray<CCounted> array;
        for (int i = 0; i < 100; i++)
            array.Add(CCounted(i));
        // The temporaries are gone and the slots left behind by growth have been destroyed, so
        // exactly the 100 elements remain.
        EXPECT_EQ(100, CCounted::Live);
        array.InsertAt(CCounted(-1), 0, 5);
        // Five elements now stand in front, so indexes 50 to 69 hold the values 45 to 64. What is
        // left is 100 + 5 - 20 + 1 = 86 elements.
        array.DeleteAt(50, 20);
        array.InsertAt(CCounted(-2), array.Size());
        EXPECT_EQ(86, CCounted::Live);
        std::vector<int> expected(5, -1);
        for (int i = 0; i < 100; i++)
            if (i < 45 || i >= 65)
                expected.push_back(i);
        expected.push_back(-2);
        EXPECT_EQ(expected, Values(array));
    }
    EXPECT_EQ(0, CCounted::Live);
}

TEST_F(ArrayTest, BitwiseElementsAreNeverCopiedWhenTheyMove)
{
    CArray<CBitwiseRecord> array;
    CBitwiseRecord::Copies = 0;
    for (int i = 0; i < 50; i++)
        array.Add(CBitwiseRecord(i));
    // The array has grown several times on the way to 50 elements, and none of those moves went
    // through the copy constructor.
    EXPECT_EQ(50, CBitwiseRecord::Copies) << "only the appended copies";
    // One more copy, from the temporary into slot 0; the 50 elements behind it shift as bytes.
    array.InsertAt(CBitwiseRecord(99), 0);
    // Indexes 10 to 14 hold the values 9 to 13 after the insertion. Closing the gap copies
    // nothing, and 46 elements remain with 49 still last.
    array.DeleteAt(10, 5);
    EXPECT_EQ(51, CBitwiseRecord::Copies);
    EXPECT_EQ(99, array[0].value);
    EXPECT_EQ(0, array[1].value);
    EXPECT_EQ(49, array.Last().value);
    EXPECT_EQ(46, array.Size());
}

TEST_F(ArrayTest, StringsSurviveGrowthAndGaps)
{
    CArray<CUnicodeString> array;
    for (int i = 0; i < 40; i++)
        array.Add(CUnicodeString::Formatted(L"s%d", i));
    CArray<CUnicodeString> other;
    other.Add(L"x");
    other.Add(L"y");
    // The array becomes s0, x, y, s1, s2, s3 and so on, 42 strings in all.
    array.InsertAt(other, 1);
    // Removes s3 to s32, so s33 moves to index 5 and 12 strings are left.
    array.DeleteAt(5, 30);
    // Replacing the string in slot 0 must release s0 and leave the neighbours alone.
    array.ReplaceAt(CUnicodeString(L"first"), 0);
    ASSERT_EQ(12, array.Size());
    EXPECT_EQ(CUnicodeString(L"first"), array[0]);
    EXPECT_EQ(CUnicodeString(L"x"), array[1]);
    EXPECT_EQ(CUnicodeString(L"y"), array[2]);
    EXPECT_EQ(CUnicodeString(L"s1"), array[3]);
    EXPECT_EQ(CUnicodeString(L"s2"), array[4]);
    EXPECT_EQ(CUnicodeString(L"s33"), array[5]);
    EXPECT_EQ(CUnicodeString(L"s39"), array.Last());
}

TEST_F(ArrayTest, InsertionAndRemovalEdgeCases)
{
    CArray<CCounted> array;
    Fill(array, {1, 2, 3});
    CCounted::Destroyed.clear();

    // Four operations on nothing follow: a count of 0, an empty array inserted, an empty array
    // added, and a removal of 0 elements at the index just past the end. None may copy, move or
    // destroy an element.
    array.InsertAt(CCounted(9), 0, 0);
    CArray<CCounted> empty;
    array.InsertAt(empty, 1);
    array.Add(empty);
    array.DeleteAt(3, 0);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(array));
    EXPECT_EQ((std::vector<int>{9}), CCounted::Destroyed) << "only the temporary";

    // The gap is opened at index 2 and filled with three copies of one value; the 3 behind it
    // moves to index 5.
    array.InsertAt(CCounted(7), 2, 3);
    EXPECT_EQ((std::vector<int>{1, 2, 7, 7, 7, 3}), Values(array));

    CArray<CCounted> other;
    Fill(other, {4, 5});
    // These two elements fill the capacity of 8. The insertion at the front then needs room for
    // 10, so the buffer has to grow and the elements shift in the same operation.
    array.Add(other);
    array.InsertAt(other, 0);
    EXPECT_EQ((std::vector<int>{4, 5, 1, 2, 7, 7, 7, 3, 4, 5}), Values(array));
}

TEST_F(ArrayTest, DeleteAtDestroysTheLastElementFirst)
{
    CArray<CCounted> array;
    Fill(array, {10, 11, 12, 13, 14});
    CCounted::Destroyed.clear();
    CCounted::Copies = 0;
    // Removes 11 and 12. The elements 13 and 14 then move down by copying, which destroys their
    // old slots as well, so only the start of the list of destructions is checked.
    array.DeleteAt(1, 2);
    EXPECT_EQ((std::vector<int>{10, 13, 14}), Values(array));
    // 12 before 11; then the two moved elements leave their old slots.
    ASSERT_GE(CCounted::Destroyed.size(), 2u);
    EXPECT_EQ(12, CCounted::Destroyed[0]);
    EXPECT_EQ(11, CCounted::Destroyed[1]);
    EXPECT_EQ(8, array.GetBufferSize()) << "the buffer is kept";
}

TEST_F(ArrayTest, SetSizeDestroysFromTheEndAndKeepsTheCapacity)
{
    CArray<CCounted> array;
    Fill(array, {0, 1, 2, 3, 4});
    CCounted::Destroyed.clear();
    // Nothing moves when the array is cut at the end, so the list holds exactly the three removed
    // elements, last one first.
    array.SetSize(2);
    EXPECT_EQ((std::vector<int>{4, 3, 2}), CCounted::Destroyed);
    EXPECT_EQ(8, array.GetBufferSize());
    // The size grows within the kept buffer. Slots 2 and 3 must be constructed anew and not show
    // the 2 and 3 that were there before.
    array.SetSize(4);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Values(array)) << "new elements are default-constructed";
    // Unlike SetSize, this gives up the buffer, and the elements still in it are destroyed first.
    array.FreeBuffer();
    EXPECT_EQ(0, array.GetBufferSize());
    EXPECT_EQ(0, array.Size());
}

TEST_F(ArrayTest, GetPtrIsNullWhenAllElementsAreDeleted)
{
    CArray<int> array;
    array.Add(1);
    EXPECT_NE(nullptr, array.GetPtr());
    array.DeleteAll();
    // The pointer depends on the count, not on the buffer: it is null although a capacity of 8 is
    // still there. A null pointer therefore does not mean that adding will allocate.
    EXPECT_EQ(nullptr, array.GetPtr());
    EXPECT_EQ(8, array.GetBufferSize());
}

TEST_F(ArrayTest, CopyToReplacesTheTargetsElements)
{
    CArray<CCounted> source;
    Fill(source, {1, 2, 3});
    CArray<CCounted> target;
    Fill(target, {7, 8});
    CCounted::Destroyed.clear();
    source.CopyTo(target);
    // Only the two old elements appear here. The three new ones fit the capacity of 8, so the
    // buffer is not replaced.
    EXPECT_EQ((std::vector<int>{8, 7}), CCounted::Destroyed);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(target));
    EXPECT_EQ(8, target.GetBufferSize()) << "the target keeps its buffer";

    CArray<CCounted> empty;
    source.CopyTo(empty);
    // Copying reserves the exact count and not the first growth step of 8.
    EXPECT_EQ(3, empty.GetBufferSize()) << "exactly the count";

    // Copying an array to itself must be noticed before the target is emptied, or the source would
    // be lost with it.
    source.CopyTo(source);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(source));
    // Three elements each in source, target and the array that was empty.
    EXPECT_EQ(9, CCounted::Live);
}

TEST_F(ArrayTest, MoveToHandsOverTheBuffer)
{
    CArray<CCounted> source;
    Fill(source, {1, 2, 3});
    // Remembered so that the test can tell a handed-over buffer from a new one with equal
    // contents.
    const CCounted* storage = source.GetPtr();
    CArray<CCounted> target;
    Fill(target, {7, 8});
    CCounted::Destroyed.clear();
    CCounted::Copies = 0;
    // The target destroys its own elements and takes over the block. The source is left without a
    // buffer, since otherwise both arrays would free the same one.
    source.MoveTo(target);
    EXPECT_EQ((std::vector<int>{8, 7}), CCounted::Destroyed);
    EXPECT_EQ(0, CCounted::Copies);
    EXPECT_EQ(storage, target.GetPtr());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(target));
    EXPECT_EQ(0, source.Size());
    EXPECT_EQ(0, source.GetBufferSize());
    EXPECT_EQ(nullptr, source.GetPtr());

    // A move to itself must do nothing; emptying the target first would destroy the elements to be
    // moved.
    target.MoveTo(target);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(target));
}

TEST_F(ArrayTest, FindHasAndLFind)
{
    CArray<int> array;
    for (int v : {5, 7, 5, 9})
        array.Add(v);
    struct Case {
        int value;
        int from;
        int index;
    } cases[] = {{5, 0, 0}, {5, 1, 2}, {5, 3, -1}, {9, 0, 3}, {9, 4, -1}, {9, 10, -1}, {4, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, array.Find(c.value, c.from)) << c.value << " from " << c.from;
    EXPECT_TRUE(array.Has(7));
    EXPECT_FALSE(array.Has(8));

    // The key comes first and the element second, and zero means equal. Integer division makes 3
    // and 5 both 0, so the first element matches; 12 gives 1 and no element does.
    auto byTens = [](const int* key, const int* element) { return *key / 10 - *element / 10; };
    EXPECT_EQ(0, array.LFind(3, byTens));
    EXPECT_EQ(-1, array.LFind(12, byTens));
}

TEST_F(ArrayTest, FailedAllocationLeavesTheArrayUnchanged)
{
    // Eight elements exactly fill the first buffer, so the ninth has to allocate.
    CArray<CCounted, CFailingAllocator> array;
    for (int i = 0; i < 8; i++)
        array.Add(CCounted(i));
    const CCounted* storage = array.GetPtr();
    CFailingAllocator::Fail = true;
    bool raised = false;
    try {
        array.Add(CCounted(8));
    } catch (PObj::CMemoryException* e) {
        // The exception is thrown as a pointer, and the handler has to dispose of it through
        // Delete.
        e->Delete();
        raised = true;
    }
    // The switch is static and would make allocations fail in later tests too.
    CFailingAllocator::Fail = false;
    EXPECT_TRUE(raised);
    EXPECT_EQ(8, array.Size());
    EXPECT_EQ(8, array.GetBufferSize());
    // The same address shows that the new block is obtained before the old one is touched. Live
    // stays at 8, as the value that could not be added was destroyed while the exception passed.
    EXPECT_EQ(storage, array.GetPtr());
    EXPECT_EQ(7, array.Last().Value());
    EXPECT_EQ(8, CCounted::Live);
}

TEST_F(ArrayTest, BufferOfTwoGibibytesOrMoreIsRefusedNotTruncated)
{
    // Sixteen bytes an element let a count that fits an int need a byte size that does not.
    struct CWide {
        char bytes[16];
    };
    CArray<CWide, CFailingAllocator> array;
    // Set to 0 here because the counter is shared with other tests; after the refusal it must
    // still be 0.
    CFailingAllocator::Blocks = 0;
    bool raised = false;
    try {
        // 200000000 * 16 is 3200000000, above the int limit of 2147483647. The product has to be
        // checked before it is passed to Alloc, whose size is an int.
        array.SetBufferSize(200000000);  // 3.2 GB: its byte size does not fit the 32-bit size
    } catch (PObj::CMemoryException* e) {
        e->Delete();
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(0, CFailingAllocator::Blocks) << "nothing was allocated";
    EXPECT_EQ(0, array.GetBufferSize());
}

TEST_F(ArrayTest, FreeCopyToConvertsBetweenArraysOfOtherElementTypes)
{
    CArray<int> source;
    for (int v : {1, 70000, -3})
        source.Add(v);
    CArray<short> target;
    // The free function replaces what the target holds, so the 42 must be gone afterwards.
    target.Add(42);
    PObj::CopyTo(source, target);
    ASSERT_EQ(3, target.Size());
    EXPECT_EQ(1, target[0]);
    // 70000 is 0x11170; its low 16 bits are 0x1170, which is 4464.
    EXPECT_EQ(static_cast<short>(70000 & 0xFFFF), target[1]) << "narrowing keeps the low bits";
    EXPECT_EQ(-3, target[2]);
}

TEST_F(ArrayTest, RuntimeHeapArrayWorksLikeAnyOther)
{
    // The second template argument changes where the buffer comes from; elements are still
    // constructed, moved and destroyed in the same way.
    CArray<CUnicodeString, PObj::RuntimeHeap> array;
    for (int i = 0; i < 20; i++)
        array.Add(CUnicodeString::Formatted(L"%d", i));
    array.DeleteAt(0, 10);
    EXPECT_EQ(CUnicodeString(L"10"), array[0]);
    array.FreeBuffer();
    EXPECT_EQ(0, array.GetBufferSize());
}

// --- archive form -------------------------------------------------------------------------------

class ArrayArchiveTest : public ArrayTest {
protected:
    // Store returns the bytes that a callback writes to an archive, and Load gives bytes to a
    // callback that reads them, so a test can compare or make up the stored form directly.
    CArchiveFolder folder;
};

TEST_F(ArrayArchiveTest, StoresTheCountThenEachElement)
{
    CArray<int> ints;
    for (int v : {1, 2, 3})
        ints.Add(v);
    // The count is a four-byte integer with the low byte first, and the elements follow without
    // padding.
    EXPECT_EQ(IntBytes({3, 1, 2, 3}), folder.Store([&](CArchive& a) { ints.Serialize(a); }));

    CArray<unsigned char> bytes;
    bytes.Add(0xAB);
    bytes.Add(0x01);
    EXPECT_EQ((Bytes{2, 0, 0, 0, 0xAB, 0x01}), folder.Store([&](CArchive& a) { bytes.Serialize(a); }));

    CArray<bool> flags;
    flags.Add(true);
    flags.Add(false);
    EXPECT_EQ((Bytes{2, 0, 0, 0, 1, 0}), folder.Store([&](CArchive& a) { flags.Serialize(a); }));

    CArray<CUnicodeString> empty;
    // An empty array still writes its count, so loading can tell zero elements from missing data.
    EXPECT_EQ(IntBytes({0}), folder.Store([&](CArchive& a) { empty.Serialize(a); }));

    // Every integer keeps its own width; enumerations are ints.
    CArray<short> shorts;
    shorts.Add(-2);
    // -2 takes two bytes, FE FF.
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0xFE, 0xFF}), folder.Store([&](CArchive& a) { shorts.Serialize(a); }));
    CArray<int64_t> wide;
    // A value above 32 bits shows that the upper half is stored: the 1 lands in the fifth of the
    // eight bytes.
    wide.Add(int64_t(1) << 32);
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), folder.Store([&](CArchive& a) { wide.Serialize(a); }));
    enum TColour { red = 1, blue = 2 };
    CArray<TColour> colours;
    colours.Add(blue);
    const Bytes colourBytes = folder.Store([&](CArchive& a) { colours.Serialize(a); });
    // One element of value 2: the enumeration takes four bytes, just like the count before it.
    EXPECT_EQ(IntBytes({1, 2}), colourBytes);
    CArray<TColour> back;
    folder.Load(colourBytes, [&](CArchive& a) { back.Serialize(a); });
    ASSERT_EQ(1, back.Size());
    EXPECT_EQ(blue, back[0]);
}

TEST_F(ArrayArchiveTest, LoadingReplacesTheElements)
{
    CArray<int> array;
    // The array starts longer than the stored one, so leftover elements would show in the size.
    for (int i = 0; i < 7; i++)
        array.Add(100 + i);
    folder.Load(IntBytes({3, 1, 2, 3}), [&](CArchive& a) { array.Serialize(a); });
    ASSERT_EQ(3, array.Size());
    EXPECT_EQ(1, array[0]);
    EXPECT_EQ(2, array[1]);
    EXPECT_EQ(3, array[2]);
}

TEST_F(ArrayArchiveTest, StringsRoundTrip)
{
    CArray<CUnicodeString> stored;
    stored.Add(L"alpha");
    stored.Add(L"");
    // The hex escape ends at the 't', which is not a hex digit. Together the three strings cover
    // plain, empty and non-ASCII text.
    stored.Add(L"\x00E9t\x00E9");
    Bytes bytes = folder.Store([&](CArchive& a) { stored.Serialize(a); });
    CArray<CUnicodeString> loaded;
    loaded.Add(L"old");
    folder.Load(bytes, [&](CArchive& a) { loaded.Serialize(a); });
    ASSERT_EQ(3, loaded.Size());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(stored[i], loaded[i]);
}

TEST_F(ArrayArchiveTest, UntrustworthyCountsAreRefusedBeforeAnyAllocation)
{
    // The count is compared with the bytes that remain. Three ints need 12 bytes and only 8 follow
    // in the third case. INT_MAX ints need more bytes than an int can express, so the comparison
    // must not overflow either.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative count", IntBytes({-1})},
        {"most negative count", IntBytes({INT_MIN})},
        {"more ints than the archive holds", IntBytes({3, 1, 2})},
        {"huge count", IntBytes({INT_MAX, 1})},
        {"count without elements", IntBytes({1000000})},
    };
    for (const Case& c : cases) {
        CArray<int, CFailingAllocator> array;
        // The counter is static, so it is cleared for each case; at 0 afterwards it shows that the
        // count was refused before the array asked for a buffer.
        CFailingAllocator::Blocks = 0;
        std::wstring name;
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(c.bytes, [&](CArchive& a) { array.Serialize(a); }, &name))
            << c.what;
        // The error also carries the path of the archive file, so a user can be told which file is
        // bad.
        EXPECT_EQ(folder.WidePath(), name) << c.what;
        EXPECT_EQ(0, array.Size()) << c.what;
        EXPECT_EQ(0, CFailingAllocator::Blocks) << c.what;
    }
}

TEST_F(ArrayArchiveTest, NegativeCountLeavesTheArrayEmptyWithItsBuffer)
{
    CArray<CUnicodeString> strings;
    strings.Add(L"kept?");
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(IntBytes({-1}), [&](CArchive& a) { strings.Serialize(a); }));
    // The old string is dropped even though loading fails: the array ends up empty and does not go
    // back to its former contents.
    EXPECT_EQ(0, strings.Size());
    EXPECT_EQ(8, strings.GetBufferSize());
}

TEST_F(ArrayArchiveTest, TruncatedElementsRaiseTheCheckErrorWithoutLeaking)
{
    CArray<CUnicodeString> stored;
    stored.Add(L"first");
    stored.Add(L"second string");
    Bytes bytes = folder.Store([&](CArchive& a) { stored.Serialize(a); });
    // Cuts into the second string only. The count of 2 is still believable, so the failure comes
    // while an element is being read and not from the check of the count.
    bytes.resize(bytes.size() - 3);
    CArray<CUnicodeString> loaded;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", folder.LoadError(bytes, [&](CArchive& a) { loaded.Serialize(a); }));
    // Both elements are constructed before reading starts, which is why the size is already 2 when
    // the second one fails.
    ASSERT_EQ(2, loaded.Size()) << "the elements stay in place";
    EXPECT_EQ(CUnicodeString(L"first"), loaded[0]);
    EXPECT_TRUE(loaded[1].IsEmpty()) << "the unread element keeps its default value";
}

}  // namespace
