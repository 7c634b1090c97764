// Comparators, the array quick sort, the sortedness test and the sorted merge.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Sort.h"
#include "PObjTesting.h"
#include "SortingTesting.h"

using namespace PObj;

namespace {

// Order and equality look at the key alone, so the tag shows where a record came from when keys
// are equal.
struct CRecord {
    int key;
    int tag;
    bool operator<(const CRecord& other) const { return key < other.key; }
    bool operator==(const CRecord& other) const { return key == other.key; }
    int Key() const { return key; }
    const int& KeyRef() const { return key; }
    // Padding to three digits makes text order equal number order for keys from 0 to 999: "n009"
    // comes before "n010", while "n9" would come after "n10".
    CUnicodeString Name() const { return CUnicodeString::Formatted(L"n%03d", key); }
};

// Records every Swap of the sort, by index.
struct CSwapRecorder {
    // The address of an element minus this base is its index. That works because the sort passes
    // references into the array itself, and the array must not be reallocated meanwhile.
    const int* base;
    std::vector<std::pair<int, int>> swaps;
    bool Predicate(int a, int b) const { return a < b; }
    bool IsEqual(int a, int b) const { return a == b; }
    void Swap(int& a, int& b)
    {
        swaps.emplace_back(static_cast<int>(&a - base), static_cast<int>(&b - base));
        // The recorder must also do the swap, or the sort would work on unchanged data.
        PObj::swap(a, b);
    }
};

int CompareInts(const int* a, const int* b)
{
    return *a - *b;
}

using SortingTesting::CompareByteStrings;

// Takes a copy, so the caller's vector keeps its order, and sorts it with std::sort as an
// independent reference.
std::vector<int> Sorted(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace

TEST(QuickSortTest, EmptyAndSingleElementAreUntouched)
{
    // With a count of 0 the null pointer must not be followed.
    QuickSort(static_cast<int*>(nullptr), 0);
    int single = 42;
    CSwapRecorder recorder{&single, {}};
    doQuickSort(&single, 1, &recorder);
    EXPECT_EQ(single, 42);
    EXPECT_TRUE(recorder.swaps.empty());
}

// Up to 8 elements the selection pass runs alone (no swap on sorted input); from 9 on the segment
// is partitioned first, which starts by moving the middle element to the front.
TEST(QuickSortTest, ShortSegmentsUseTheSelectionPass)
{
    for (int count : {2, 5, 8}) {
        std::vector<int> values(static_cast<size_t>(count));
        for (int i = 0; i < count; i++)
            values[static_cast<size_t>(i)] = i;
        // The data is already ascending, so any recorded swap would mean that the segment was
        // partitioned.
        CSwapRecorder recorder{values.data(), {}};
        doQuickSort(values.data(), count, &recorder);
        EXPECT_TRUE(recorder.swaps.empty()) << count;
    }
    std::vector<int> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    CSwapRecorder recorder{nine.data(), {}};
    doQuickSort(nine.data(), 9, &recorder);
    // Must stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(recorder.swaps.empty());
    // The middle of 9 elements is index 4.
    EXPECT_EQ(recorder.swaps.front(), std::make_pair(0, 4));
    EXPECT_EQ(nine, Sorted(nine));
}

TEST(QuickSortTest, SelectionPassKeepsTheLastOfEqualLargestAtTheEnd)
{
    // The tags are the original positions. Taking the last of the largest each time, the pass
    // first swaps the 5 with tag 2 to the end and then puts the 5 with tag 0 in front of it.
    CRecord records[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}};
    Ascending<CRecord> ascending;
    InsertionSort(records, 4, &ascending);
    EXPECT_EQ(records[3].tag, 2);
    EXPECT_EQ(records[2].tag, 0);
}

TEST(QuickSortTest, DivideArrayReturnsThePivotIndex)
{
    Ascending<int> ascending;
    struct Case {
        std::vector<int> input;
        int pivot;
        std::vector<int> result;
    };
    // In the last row the middle element 5 goes to the front: 5, 8, 7, 6, 9, 4, 3, 2, 1. Swapping
    // from both ends gives 5, 1, 2, 3, 4, 9, 6, 7, 8, and the pivot then changes places with the 4
    // at index 4. In the first row the pivot is 1; nothing is smaller, so it stays at index 0.
    const Case cases[] = {
        {{4, 7, 1, 5, 3}, 0, {1, 7, 4, 5, 3}},
        {{2, 2}, 0, {2, 2}},
        {{2, 2, 2}, 1, {2, 2, 2}},
        {{2, 2, 2, 2, 2}, 2, {2, 2, 2, 2, 2}},  // equal keys are split evenly
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 4, {4, 1, 2, 3, 5, 9, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<int> data = c.input;
        EXPECT_EQ(divideArray(data.data(), static_cast<int>(data.size()), &ascending), c.pivot);
        // Compares the exact arrangement and not just which side of the pivot each element is on,
        // so a change in the order of swaps shows up here too.
        EXPECT_EQ(data, c.result);
    }
}

TEST(QuickSortTest, SortsEveryShapeOfInput)
{
    std::mt19937 random(7);
    // 8 and 9 lie on either side of the limit for the selection pass; the large sizes need many
    // levels of partitioning.
    const int sizes[] = {2, 3, 8, 9, 10, 17, 100, 1000, 20000};
    for (int size : sizes) {
        std::vector<std::vector<int>> shapes(6, std::vector<int>(static_cast<size_t>(size)));
        for (int i = 0; i < size; i++) {
            size_t k = static_cast<size_t>(i);
            shapes[0][k] = static_cast<int>(random() % 1000000);  // random
            shapes[1][k] = i;                                      // ascending
            shapes[2][k] = size - i;                               // descending
            shapes[3][k] = 7;                                      // all equal
            shapes[4][k] = static_cast<int>(random() % 3);         // few distinct keys
            // Rises and then falls: size 10 gives 0, 1, 2, 3, 4, 5, 4, 3, 2, 1.
            shapes[5][k] = i < size / 2 ? i : size - i;            // organ pipe
        }
        for (auto& values : shapes) {
            std::vector<int> expected = Sorted(values);
            QuickSort(values.data(), size);
            EXPECT_EQ(values, expected) << size;
        }
    }
}

TEST(QuickSortTest, ComparatorsGiveTheirOrders)
{
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing. Each lambda builds its own comparator, so different comparator types fit into
        // one table.
        void (*sort)(int*, int);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Ascending", [](int* d, int n) { Ascending<int> c; QuickSort(d, n, &c); }, {1, 2, 3}},
        {"Descending", [](int* d, int n) { Descending<int> c; QuickSort(d, n, &c); }, {3, 2, 1}},
        {"ByFunction", [](int* d, int n) { CCompareByFunction<int> c(&CompareInts); QuickSort(d, n, &c); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> data = {3, 1, 2};
        c.sort(data.data(), 3);
        EXPECT_EQ(data, c.expected) << c.name;
    }
}

TEST(QuickSortTest, MemberMethodAndPointerComparators)
{
    std::vector<CRecord> records;
    // 17 and 40 have no common factor, so each key from 0 to 39 occurs exactly once and the
    // expected orders leave no ties.
    for (int i = 0; i < 40; i++)
        records.push_back(CRecord{(i * 17) % 40, i});
    auto keys = [](const std::vector<CRecord>& r) {
        std::vector<int> k;
        for (const CRecord& x : r)
            k.push_back(x.key);
        return k;
    };
    std::vector<int> ascending(40), descending(40);
    for (int i = 0; i < 40; i++) {
        ascending[static_cast<size_t>(i)] = i;
        descending[static_cast<size_t>(i)] = 39 - i;
    }

    // All the sorts run on this copy and alternate between up and down, so a comparator that
    // changed nothing would fail its check. The original records stay unsorted for the pointer
    // tests.
    std::vector<CRecord> r = records;
    AscendingByMember<CRecord, int, &CRecord::key> byMember;
    QuickSort(r.data(), 40, &byMember);
    EXPECT_EQ(keys(r), ascending);
    DescendingByMember<CRecord, int, &CRecord::key> byMemberDown;
    QuickSort(r.data(), 40, &byMemberDown);
    EXPECT_EQ(keys(r), descending);
    AscendingByMethod<CRecord, int, &CRecord::Key> byMethod;
    QuickSort(r.data(), 40, &byMethod);
    EXPECT_EQ(keys(r), ascending);
    // The method returns a reference, so the key type is given as const int&.
    DescendingByMethod<CRecord, const int&, &CRecord::KeyRef> byRefMethodDown;
    QuickSort(r.data(), 40, &byRefMethodDown);
    EXPECT_EQ(keys(r), descending);
    // Sorts by text. The padded names give the same order as the keys.
    AscendingByMethod<CRecord, CUnicodeString, &CRecord::Name> byName;
    QuickSort(r.data(), 40, &byName);
    EXPECT_EQ(keys(r), ascending);

    // Pointer comparators: raw pointers, pointers to const.
    std::vector<const CRecord*> pointers;
    for (const CRecord& x : records)
        pointers.push_back(&x);
    DescendingPtr<CRecord> pointedDown;
    QuickSort(pointers.data(), 40, &pointedDown);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(pointers[static_cast<size_t>(i)]->key, 39 - i);
    AscendingPtrByMember<CRecord, int, &CRecord::key> pointedByMember;
    QuickSort(pointers.data(), 40, &pointedByMember);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(pointers[static_cast<size_t>(i)]->key, i);
    DescendingPtrByMethod<CRecord, int, &CRecord::Key> pointedByMethodDown;
    QuickSort(pointers.data(), 40, &pointedByMethodDown);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(pointers[static_cast<size_t>(i)]->key, 39 - i);
}

namespace {
// IObject supplies the reference count that CPtr keeps.
class CCounted : public IObject {
public:
    explicit CCounted(int value) : value(value) {}
    bool operator<(const CCounted& other) const { return value < other.value; }
    bool operator==(const CCounted& other) const { return value == other.value; }
    int value;
};
}  // namespace

TEST(QuickSortTest, CountedPointersKeepTheirReferenceCounts)
{
    CArray<CPtr<CCounted>> objects;
    // 7919 and 300 have no common factor, so the values are 0 to 299, each once, and after sorting
    // the value at index i must be i.
    for (int i = 0; i < 300; i++)
        objects.Add(CPtr<CCounted>(new CCounted((i * 7919) % 300)));
    AscendingPtr<CCounted> ascending;
    QuickSort(objects.GetPtr(), objects.Size(), &ascending);
    for (int i = 0; i < 300; i++) {
        EXPECT_EQ(objects[i]->value, i);
        // Only the array refers to each object. A sort that lost or duplicated a reference while
        // moving pointers would leave another count.
        EXPECT_EQ(objects[i]->RefCount(), 1);
    }
}

namespace {
// The three methods are declared again so that &CCountedRecord::KeyRef and the like are pointers
// to members of this class. Inherited ones would have the type of a pointer to a member of
// CRecord.
class CCountedRecord : public CRecord, public virtual IObject {
public:
    explicit CCountedRecord(int value) : CRecord{value, 0} {}
    int Key() const { return key; }
    const int& KeyRef() const { return key; }
    CUnicodeString Name() const { return CRecord::Name(); }
};
}  // namespace

TEST(QuickSortTest, ConstantAndCountedPointerFormsOfEveryComparator)
{
    CArray<CPtr<const CCountedRecord>> constant;
    CArray<CPtr<CCountedRecord>> counted;
    std::vector<CRecord> records;
    for (int i = 0; i < 60; i++) {
        const int key = (i * 23) % 30;  // every key twice
        constant.Add(CPtr<const CCountedRecord>(new CCountedRecord(key)));
        counted.Add(CPtr<CCountedRecord>(new CCountedRecord(key)));
        records.push_back(CRecord{key, i});
    }
    std::vector<const CRecord*> pointers;
    for (const CRecord& r : records)
        pointers.push_back(&r);
    // Needs no more than an index and an arrow, so it reads arrays of counted pointers as well as
    // the vector of raw pointers.
    auto keysOf = [](const auto& array, int n) {
        std::vector<int> keys;
        for (int i = 0; i < n; i++)
            keys.push_back(array[i]->key);
        return keys;
    };
    std::vector<int> up, down;
    for (int i = 0; i < 60; i++) {
        // Every key occurs twice, so index i holds key i / 2: indexes 14 and 15 hold 7.
        // Descending, they hold 22.
        up.push_back(i / 2);
        down.push_back(29 - i / 2);
    }

    DescendingPtr<CCountedRecord> pointedDown;
    constant.QuickSort(&pointedDown);
    EXPECT_EQ(down, keysOf(constant, 60));
    AscendingPtrByMethod<CCountedRecord, const int&, &CCountedRecord::KeyRef> byRef;
    constant.QuickSort(&byRef);
    EXPECT_EQ(up, keysOf(constant, 60));
    DescendingPtrByMember<CRecord, int, &CRecord::key> byMemberDown;  // a member of the base
    constant.QuickSort(&byMemberDown);
    EXPECT_EQ(down, keysOf(constant, 60));
    // Checked after three sorts, so moving pointers to const objects must have kept the counts as
    // well.
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(1, constant[i]->RefCount());

    DescendingPtrByMethod<CCountedRecord, const int&, &CCountedRecord::KeyRef> byRefDown;
    counted.QuickSort(&byRefDown);
    EXPECT_EQ(down, keysOf(counted, 60));
    // By text "n000" ... "n029": a counted pointer, an element pointer or a text is the key.
    AscendingPtrByMethod<CCountedRecord, CUnicodeString, &CCountedRecord::Name> byName;
    counted.QuickSort(&byName);
    EXPECT_EQ(up, keysOf(counted, 60));
    // A separate object that is not in the array, so it can be found only by its name and not by
    // its address.
    const CPtr<CCountedRecord> key(new CCountedRecord(7));
    // The key 7 is at 14 and 15: the binary search returns the last of them, the linear search the
    // first, and the insertion point follows at 16.
    EXPECT_EQ(15, counted.BinarySearch(key, &byName));
    EXPECT_EQ(14, counted.LinearSearch(key, &byName));
    EXPECT_EQ(16, counted.FindInsertionPoint(key, &byName));
    EXPECT_EQ(16, counted.FindInsertionPoint(L"n007", &byName));
    // This text would fall between "n007" and "n008", so nothing matches.
    EXPECT_EQ(-1, counted.BinarySearch(CUnicodeString(L"n0075"), &byName));

    DescendingPtrByMember<CRecord, int, &CRecord::key> recordsDown;
    QuickSort(pointers.data(), 60, &recordsDown);
    EXPECT_EQ(down, keysOf(pointers, 60));
    AscendingPtrByMethod<CRecord, CUnicodeString, &CRecord::Name> recordsByName;
    QuickSort(pointers.data(), 60, &recordsByName);
    EXPECT_EQ(up, keysOf(pointers, 60));
    const CRecord probe{29, 0};
    // The key 29 is at 58 and 59, and the last one is returned.
    EXPECT_EQ(59, BinarySearch(&probe, pointers.data(), 60, &recordsByName));
}

TEST(QuickSortTest, ByteStringsSortByTheirCompareFunction)
{
    CArray<CString> strings;
    for (int i = 0; i <= 1000; i++) {
        CString text;
        text.Format("%d", i);
        strings.Add(text);
    }
    CCompareByFunction<CString> compare(&CompareByteStrings);
    QuickSort(strings.GetPtr(), strings.Size(), &compare);
    // The order is that of texts, not numbers: "1000" comes right after "100", and "999" is the
    // largest.
    EXPECT_STREQ(strings.Last().Ptr(), "999");
    EXPECT_STREQ(strings[0].Ptr(), "0");
    EXPECT_TRUE(isSorted(strings.GetPtr(), strings.Size(), &compare));
}

TEST(IsSortedTest, AdjacentPairsInOrderOrEqual)
{
    struct Case {
        std::vector<int> values;
        bool sorted;
    };
    // In the last row the fault is in the middle, so looking at the two ends would not find it.
    const Case cases[] = {{{}, true}, {{5}, true}, {{1, 2, 2, 3}, true}, {{2, 1}, false}, {{1, 3, 2, 4}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSorted(c.values.data(), static_cast<int>(c.values.size())), c.sorted);
    int down[] = {3, 2, 2, 1};
    Descending<int> descending;
    // Sorted is judged by the comparator given, and the equal pair in the middle is in order too.
    EXPECT_TRUE(isSorted(down, 4, &descending));
}

TEST(SortedMergeTest, EqualElementsOfTheOtherArrayComeFirst)
{
    CArray<CRecord> target;
    // Tag 0 marks what was in the target, tag 1 what comes from the other array.
    for (CRecord r : {CRecord{1, 0}, CRecord{3, 0}, CRecord{5, 0}})
        target.Add(r);
    CArray<CRecord> other;
    for (CRecord r : {CRecord{2, 1}, CRecord{3, 1}, CRecord{4, 1}})
        other.Add(r);
    Ascending<CRecord> ascending;
    doSortedMerge(target, other, &ascending);
    const int keys[] = {1, 2, 3, 3, 4, 5};
    // The two 3s sit at indexes 2 and 3 with tags 1 and 0, so the merged-in element precedes the
    // one already there.
    const int tags[] = {0, 1, 1, 0, 1, 0};
    // Ends the test on a wrong size, since the loop below indexes six elements.
    ASSERT_EQ(target.Size(), 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(target[i].key, keys[i]) << i;
        EXPECT_EQ(target[i].tag, tags[i]) << i;
    }
}

TEST(SortedMergeTest, MergesIntoEmptyAndFromEmpty)
{
    // Runs the merge on strings, whose elements cannot simply be treated as plain values like the
    // ints further down.
    Ascending<CUnicodeString> ascending;
    CArray<CUnicodeString> target;
    CArray<CUnicodeString> other;
    other.Add(L"a");
    other.Add(L"c");
    doSortedMerge(target, other, &ascending);
    ASSERT_EQ(target.Size(), 2);
    EXPECT_EQ(target[0], L"a");
    EXPECT_EQ(target[1], L"c");
    CArray<CUnicodeString> empty;
    doSortedMerge(target, empty, &ascending);
    // Merging an empty array changes nothing.
    EXPECT_EQ(target.Size(), 2);
    CArray<CUnicodeString> more;
    more.Add(L"a");
    more.Add(L"b");
    more.Add(L"d");
    // "a" and "c" receive "a", "b" and "d": one equal to an element, one in between and one behind
    // the end.
    doSortedMerge(target, more, &ascending);
    const wchar_t* expected[] = {L"a", L"a", L"b", L"c", L"d"};
    ASSERT_EQ(target.Size(), 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(target[i], expected[i]) << i << " " << target[i].Ptr();
}

TEST(SortedMergeTest, OddNumbersIntoEvenNumbers)
{
    CArray<int> evens;
    CArray<int> odds;
    for (int i = 0; i < 100; i++) {
        // The evens run from 210 to 408 and the odds from 201 to 399, so the merge starts with
        // elements of the other array, alternates in the middle and ends with the target's own.
        evens.Add(210 + 2 * i);
        odds.Add(201 + 2 * i);
    }
    Ascending<int> ascending;
    doSortedMerge(evens, odds, &ascending);
    ASSERT_EQ(evens.Size(), 200);
    EXPECT_EQ(evens.GetBufferSize(), 200);  // reserved exactly, not by the growth rule
    EXPECT_EQ(evens[0], 201);
    EXPECT_EQ(evens[199], 408);
    EXPECT_TRUE(IsSorted(evens.GetPtr(), evens.Size()));
}

TEST(SortedMergeTest, FastArrayOfPlainValues)
{
    CFastArray<int, 16> evens;
    CFastArray<int, 16> odds;
    for (int i = 0; i < 100; i++) {
        evens.Add(210 + 2 * i);
        odds.Add(201 + 2 * i);
    }
    Ascending<int> ascending;
    doSortedMerge(evens, odds, &ascending);
    ASSERT_EQ(evens.Size(), 200);
    EXPECT_EQ(evens[0], 201);
    // Five odd numbers, 201 to 209, come before the first even one.
    EXPECT_EQ(evens[5], 210);
    EXPECT_EQ(evens[199], 408);
    EXPECT_TRUE(IsSorted(evens.GetPtr(), evens.Size()));
}
