// Binary search, insertion points and linear search.
#include <cstring>

#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/Search.h"
#include "PObjTesting.h"
#include "SortingTesting.h"

using namespace PObj;

// The insertion point lies behind elements equal to the key. In each row the binary result is the
// insertion point minus one if that element equals the key, and otherwise -1.
TEST(SearchTest, InsertionPointsAndBinarySearchAtTheEndsAndBetweenDuplicates)
{
    struct Case {
        std::vector<int> data;
        int key;
        int insertionPoint;
        int binary;
        int linear;
    };
    const Case cases[] = {
        {{5, 7}, 4, 0, -1, -1},
        {{5, 7}, 5, 1, 0, 0},
        {{5, 7}, 6, 1, -1, -1},
        {{5, 7}, 7, 2, 1, 1},
        {{5, 7}, 8, 2, -1, -1},
        {{1, 2, 2, 2, 3}, 2, 4, 3, 1},  // the last of the equal ones; the linear search finds the first
        {{1, 2, 2, 2, 3}, 1, 1, 0, 0},
        {{1, 2, 2, 2, 3}, 3, 5, 4, 4},
        {{}, 1, 0, -1, -1},
    };
    Ascending<int> ascending;
    for (const Case& c : cases) {
        // An empty array is passed as null with count 0, which the searches must accept.
        const int* data = c.data.empty() ? nullptr : c.data.data();
        int count = static_cast<int>(c.data.size());
        EXPECT_EQ(FindInsertionPoint(c.key, data, count), c.insertionPoint) << c.key;
        // The form with a comparator must agree with the one that uses the default order.
        EXPECT_EQ(doFindInsertionPoint(c.key, data, count, &ascending), c.insertionPoint) << c.key;
        EXPECT_EQ(BinarySearch(c.key, data, count), c.binary) << c.key;
        EXPECT_EQ(LinearSearch(c.key, data, count, &ascending), c.linear) << c.key;
    }
}

TEST(SearchTest, DescendingComparatorSearchesDescendingData)
{
    const int data[] = {9, 7, 7, 3};
    Descending<int> descending;
    // The data must be sorted by the comparator that searches it. 8 belongs between 9 and 7, and 7
    // belongs behind both sevens, at 3, so the binary search reports 2.
    EXPECT_EQ(doFindInsertionPoint(8, data, 4, &descending), 1);
    EXPECT_EQ(doFindInsertionPoint(7, data, 4, &descending), 3);
    EXPECT_EQ(BinarySearch(7, data, 4, &descending), 2);
    EXPECT_EQ(BinarySearch(1, data, 4, &descending), -1);
}

namespace {
struct CNamed {
    CUnicodeString name;
    int id;
    CUnicodeString Name() const
    {
        // The counter is static, so this const method may raise it.
        calls++;
        return name;
    }
    static int calls;
};
int CNamed::calls = 0;

using SortingTesting::CompareByteStrings;
}  // namespace

TEST(SearchTest, MemberAndMethodComparatorsTakeKeysOfTheComparedType)
{
    // The items are in order by name and by id at once, so one array serves all the comparators
    // below.
    CNamed items[] = {{L"apple", 1}, {L"kiwi", 2}, {L"pear", 3}};
    AscendingByMethod<CNamed, CUnicodeString, &CNamed::Name> byName;
    CNamed::calls = 0;
    // The key is a text, not a CNamed: the comparator reads the name from the element and compares
    // it with the key.
    EXPECT_EQ(BinarySearch(L"kiwi", items, 3, &byName), 1);
    EXPECT_GT(CNamed::calls, 0);  // the method is called for each probed element
    EXPECT_EQ(BinarySearch(L"banana", items, 3, &byName), -1);
    // Not found, but it would go between "apple" and "kiwi".
    EXPECT_EQ(doFindInsertionPoint(L"banana", items, 3, &byName), 1);
    EXPECT_EQ(LinearSearch(CUnicodeString(L"pear"), items, 3, &byName), 2);

    AscendingByMember<CNamed, int, &CNamed::id> byId;
    EXPECT_EQ(BinarySearch(3, items, 3, &byId), 2);
    EXPECT_EQ(doFindInsertionPoint(0, items, 3, &byId), 0);

    // The comparators with Ptr in their name look through the pointer, while the key remains a
    // plain id or name.
    const CNamed* pointers[] = {&items[0], &items[1], &items[2]};
    AscendingPtrByMember<CNamed, int, &CNamed::id> pointedById;
    EXPECT_EQ(BinarySearch(2, pointers, 3, &pointedById), 1);
    AscendingPtrByMethod<CNamed, CUnicodeString, &CNamed::Name> pointedByName;
    EXPECT_EQ(BinarySearch(L"apple", pointers, 3, &pointedByName), 0);
}

TEST(SearchTest, SortedByteStringsAgreeWithFind)
{
    CArray<CString> strings;
    for (int i = 0; i <= 1000; i++) {
        CString text;
        text.Format("%d", i);
        strings.Add(text);
    }
    CCompareByFunction<CString> compare(&CompareByteStrings);
    // The texts were added in the order of their numbers, so they must be sorted by the comparator
    // that the search uses.
    QuickSort(strings.GetPtr(), strings.Size(), &compare);
    int found = BinarySearch(CString("766"), strings.GetPtr(), strings.Size(), &compare);
    // Each text occurs once, so both searches must name the same index. The check for -1 rules out
    // that both merely failed.
    EXPECT_EQ(found, strings.Find(CString("766")));
    EXPECT_NE(found, -1);
    EXPECT_EQ(BinarySearch(CString("gd"), strings.GetPtr(), strings.Size(), &compare), -1);
}

namespace {

TEST(ArrayMembers, SortSearchAndMergeThroughTheArrays)
{
    PObj::CArray<int> a;
    const int values[] = {9, 2, 7, 2, 5};
    for (int v : values)
        a.Add(v);
    a.QuickSort();
    EXPECT_TRUE(a.IsSorted());
    EXPECT_EQ(2, a[0]);
    EXPECT_EQ(9, a.Last());
    EXPECT_EQ(2, a.FindInsertionPoint(2));  // after the equal ones
    EXPECT_EQ(-1, a.BinarySearch(4));
    // Looks at the value found, not the index, because 2 occurs twice.
    EXPECT_EQ(2, a[a.BinarySearch(2)]);

    PObj::CFastArray<int, 4> b;
    b.Add(1);
    b.Add(8);
    PObj::Ascending<int> ascending;
    a.SortedMerge(b, &ascending);
    // Five elements and two more give 1, 2, 2, 5, 7, 8, 9.
    ASSERT_EQ(7, a.Size());
    EXPECT_TRUE(a.IsSorted(&ascending));
    EXPECT_EQ(1, a[0]);
    // The merge left b as it was, with 8 still at index 1.
    EXPECT_EQ(1, b.BinarySearch(8));

    // A lambda without captures converts to a function pointer. Subtracting x from y reverses the
    // order, so 9 comes first.
    a.QSort([](const int* x, const int* y) { return *y - *x; });
    EXPECT_EQ(9, a[0]);
}

}  // namespace
