// Pointer arrays: ownership, detaching, checked limits and transfer inside dynamic arrays.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ArraysTesting.h"
#include "PObj/PointerArray.h"

using PObj::CArray;
using PObj::CPointerArray;

namespace {

// An owned object that logs its deletion; it can be told to raise from its destructor.
class CItem {
public:
    static std::vector<int> Deleted;
    static int Live;

    explicit CItem(int id, bool raise = false) : id(id), raise(raise) { Live++; }
    ~CItem() noexcept(false)
    {
        Deleted.push_back(id);
        Live--;
        if (raise)
            PObj::ThrowUserException();
    }
    int Id() const { return id; }

private:
    int id;
    bool raise;
};
std::vector<int> CItem::Deleted;
int CItem::Live = 0;

using ArraysTesting::CCountingAllocator;

template <typename Allocator>
CItem* NewItemOn(int id)
{
    return ::new (Allocator::Alloc(sizeof(CItem))) CItem(id);
}

std::vector<int> Ids(const CPointerArray<CItem>& array)
{
    std::vector<int> ids;
    for (int i = 0; i < array.Size(); i++)
        ids.push_back(array[i] ? array[i]->Id() : 0);
    return ids;
}

class PointerArrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        CItem::Deleted.clear();
        CItem::Live = 0;
    }
    void TearDown() override { EXPECT_EQ(0, CItem::Live); }

    // [1, 2, 3, 4]
    void Fill(CPointerArray<CItem>& array, int n = 4)
    {
        for (int i = 1; i <= n; i++)
            array.Add(new CItem(i));
    }
};


static_assert(PObj::CArrayRelocation<CPointerArray<CItem>>::Kind == PObj::AR_Transfer);

TEST_F(PointerArrayTest, DeleteAtDeletesInAscendingOrderAndRemovesTheEntries)
{
    CPointerArray<CItem> array;
    Fill(array);
    array.DeleteAt(1, 2);
    EXPECT_EQ((std::vector<int>{2, 3}), CItem::Deleted);
    EXPECT_EQ((std::vector<int>{1, 4}), Ids(array));

    array.Add(nullptr);
    array.DeleteAt(2, 1);
    EXPECT_EQ((std::vector<int>{1, 4}), Ids(array)) << "a null entry is removed without deleting";
    array.DeleteAt(2, 0);
    array.DeleteAll();
    EXPECT_EQ(0, array.Size());
    EXPECT_EQ((std::vector<int>{2, 3, 1, 4}), CItem::Deleted);
}

TEST_F(PointerArrayTest, DestructorSeesNoDanglingEntry)
{
    // Records, while it is deleted, whether the array still points at it.
    struct CPeeker {
        CPointerArray<CPeeker>* owner;
        std::vector<bool>* slotWasNull;
        ~CPeeker()
        {
            for (int i = 0; i < owner->Size(); i++)
                if ((*owner)[i] == this)
                    slotWasNull->push_back(false);
            slotWasNull->push_back(true);
        }
    };
    std::vector<bool> seen;
    CPointerArray<CPeeker> array;
    for (int i = 0; i < 3; i++)
        array.Add(new CPeeker{&array, &seen});
    array.DeleteAt(0, 2);
    EXPECT_EQ((std::vector<bool>{true, true}), seen);
    array.DeleteAll();
    EXPECT_EQ((std::vector<bool>{true, true, true}), seen);
}

TEST_F(PointerArrayTest, DeleteAndDetachByPointer)
{
    CPointerArray<CItem> array;
    Fill(array, 3);
    CItem outsider(9);

    EXPECT_FALSE(array.Delete(&outsider));
    EXPECT_FALSE(array.Detach(&outsider));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Ids(array));
    EXPECT_TRUE(CItem::Deleted.empty());

    CItem* second = array[1];
    EXPECT_TRUE(array.Detach(second));
    EXPECT_TRUE(CItem::Deleted.empty());
    EXPECT_EQ((std::vector<int>{1, 3}), Ids(array));
    array.InsertAt(second, 0);
    array.Add(second);  // the same object twice: only the first entry is found
    EXPECT_EQ(0, array.Find(second));
    EXPECT_EQ(3, array.Find(second, 1));
    EXPECT_EQ(-1, array.Find(second, 4));
    EXPECT_TRUE(array.Detach(second));
    EXPECT_EQ((std::vector<int>{1, 3, 2}), Ids(array));

    EXPECT_TRUE(array.Delete(array[0]));
    EXPECT_EQ((std::vector<int>{1}), CItem::Deleted);
    EXPECT_EQ((std::vector<int>{3, 2}), Ids(array));
    EXPECT_EQ(2, array.Last()->Id());
}

TEST_F(PointerArrayTest, DetachedObjectsBelongToTheCaller)
{
    CItem* a = nullptr;
    std::vector<CItem*> rest;
    {
        CPointerArray<CItem> array;
        Fill(array, 3);
        a = array.DetachAt(0);
        EXPECT_EQ(1, a->Id());
        EXPECT_EQ((std::vector<int>{2, 3}), Ids(array));
        rest = {array[0], array[1]};
        array.DetachAll();
        EXPECT_EQ(0, array.Size());
        EXPECT_TRUE(array.IsEmpty());
    }
    EXPECT_TRUE(CItem::Deleted.empty()) << "destroying the array deleted nothing";
    EXPECT_EQ(3, CItem::Live);
    delete a;
    for (CItem* item : rest)
        delete item;
}

TEST_F(PointerArrayTest, ViolatedLimitsAreInternalErrorsAndChangeNothing)
{
    CPointerArray<CItem> array;
    Fill(array, 3);
    struct Case {
        const char* what;
        int index;
        int n;
    } cases[] = {
        {"negative index", -1, 1},
        {"index past the end", 4, 0},
        {"negative count", 1, -1},
        {"range past the end", 2, 2},
    };
    // Whether the statement reported an internal error from the pointer array's header.
    auto raisedInHeader = [](auto&& statement) {
        PObjTesting::InternalErrorRecorder recorder;
        try {
            statement();
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        return recorder.Count() == 1 && recorder.RaisedIn("PointerArray.h");
    };
    for (const Case& c : cases)
        EXPECT_TRUE(raisedInHeader([&] { array.DeleteAt(c.index, c.n); })) << c.what;
    for (int from : {-1, 4})
        EXPECT_TRUE(raisedInHeader([&] { array.Find(array[0], from); })) << from;
    {
        // Under "report and return" the call goes on without touching out-of-range slots.
        PObjTesting::InternalErrorRecorder recorder;
        PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
        array.DeleteAt(2, 5);
        EXPECT_EQ(-1, array.Find(array[0], 7));
        PObj::SetInternalErrorPolicy(previous);
        EXPECT_EQ(2u, recorder.Count());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Ids(array));
    EXPECT_TRUE(CItem::Deleted.empty());


    PObjTesting::InternalErrorRecorder recorder;
    array.DeleteAt(3, 0);
    EXPECT_EQ(-1, array.Find(array[0], 3));
    EXPECT_EQ(0u, recorder.Count()) << "index = count is allowed";
}

TEST_F(PointerArrayTest, RaisingDestructorLeavesTheRestOwned)
{
    {
        CPointerArray<CItem> array;
        array.Add(new CItem(1));
        array.Add(new CItem(2, true));
        array.Add(new CItem(3));
        array.Add(new CItem(4));
        bool raised = false;
        try {
            array.DeleteAt(0, 3);
        } catch (PObj::CUserException* e) {
            e->Delete();
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ((std::vector<int>{1, 2}), CItem::Deleted);
        EXPECT_EQ((std::vector<int>{0, 0, 3, 4}), Ids(array)) << "deleted slots are null, the others still owned";
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), CItem::Deleted) << "the destructor deletes the rest";
}

TEST_F(PointerArrayTest, DestructorDeletesEveryObjectEvenWhenOneRaises)
{
    {
        CPointerArray<CItem> array;
        array.Add(new CItem(1, true));
        array.Add(nullptr);
        array.Add(new CItem(2));
    }
    EXPECT_EQ((std::vector<int>{1, 2}), CItem::Deleted);
}

TEST_F(PointerArrayTest, ObjectsAndBufferGoBackToTheAllocator)
{
    CCountingAllocator::Blocks = 0;
    {
        CPointerArray<CItem, CCountingAllocator> array;
        for (int i = 1; i <= 10; i++)
            array.Add(NewItemOn<CCountingAllocator>(i));
        EXPECT_EQ(11, CCountingAllocator::Blocks) << "ten objects and the pointer buffer";
        array.DeleteAt(0, 5);
        EXPECT_EQ(6, CCountingAllocator::Blocks);
    }
    EXPECT_EQ(0, CCountingAllocator::Blocks);
    EXPECT_EQ(10u, CItem::Deleted.size());

    // Objects of the process heap are freed to it (a mismatch shows under the address sanitizer).
    {
        CPointerArray<CItem, PObj::ProcessHeap> array;
        array.Add(NewItemOn<PObj::ProcessHeap>(11));
        array.Add(NewItemOn<PObj::ProcessHeap>(12));
        EXPECT_TRUE(array.Delete(array[1]));
    }
    EXPECT_EQ(12u, CItem::Deleted.size());
}

TEST_F(PointerArrayTest, DynamicArrayOfPointerArraysGrowsWithoutTouchingTheObjects)
{
    {
        CArray<CPointerArray<CItem>> outer;
        for (int k = 0; k < 30; k++) {
            outer.SetSize(k + 1);
            for (int i = 0; i <= k % 5; i++)
                outer.Last().Add(new CItem(k * 10 + i));
        }
        outer.DeleteAt(0, 2);
        EXPECT_EQ((std::vector<int>{10, 11, 0}), CItem::Deleted) << "the outer array destroys its last element first";
        CItem::Deleted.clear();
        outer.SetSize(100);
        EXPECT_TRUE(CItem::Deleted.empty()) << "growth deletes nothing";
        for (int j = 0; j < 28; j++) {
            const int k = j + 2;
            ASSERT_EQ(k % 5 + 1, outer[j].Size()) << k;
            for (int i = 0; i <= k % 5; i++)
                ASSERT_EQ(k * 10 + i, outer[j][i]->Id());
        }
    }
    EXPECT_EQ(0, CItem::Live);
}

int CompareItems(const CItem* const* a, const CItem* const* b)
{
    if (*a == nullptr)
        return *b == nullptr ? 0 : -1;
    if (*b == nullptr)
        return 1;
    return (*a)->Id() - (*b)->Id();
}

TEST_F(PointerArrayTest, ResizingReplacingSortingAndSearchingEntries)
{
    CPointerArray<CItem> array;
    for (int id : {5, 3, 9})
        array.Add(new CItem(id));
    array.SetSize(5);
    EXPECT_EQ(5, array.Size());
    EXPECT_EQ(nullptr, array[3]);
    array.SetAt(1, new CItem(7));
    EXPECT_EQ((std::vector<int>{3}), CItem::Deleted) << "the replaced object is deleted";
    array.SetAt(1, array[1]);  // the same object again: nothing is deleted
    EXPECT_EQ(1u, CItem::Deleted.size());

    array.QSort(CompareItems);
    EXPECT_EQ(nullptr, array[0]);
    EXPECT_EQ(nullptr, array[1]);
    EXPECT_EQ(5, array[2]->Id());
    EXPECT_EQ(9, array[4]->Id());
    const CItem key(7);
    EXPECT_EQ(3, array.LFind(&key, CompareItems));
    PObj::CCompareByFunction<const CItem*> byFunction(CompareItems);
    EXPECT_EQ(3, array.BinarySearch(&key, &byFunction));
    EXPECT_EQ(4, array.FindInsertionPoint(&key, &byFunction));

    array.SetSize(3);  // the objects beyond are deleted
    EXPECT_EQ((std::vector<int>{3, 7, 9}), CItem::Deleted);
    EXPECT_EQ(3, array.Size());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { array.SetSize(-1); }));
    array.SetBufferSize(100);
    EXPECT_LE(100, array.GetBufferSize());
    EXPECT_EQ(3, array.Size());
}

TEST_F(PointerArrayTest, InsertingAnotherArrayMovesItsEntries)
{
    CPointerArray<CItem> a, b;
    a.Add(new CItem(1));
    a.Add(new CItem(4));
    b.Add(new CItem(2));
    b.Add(new CItem(3));
    a.InsertAt(b, 1);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Ids(a));
    EXPECT_EQ(0, b.Size());
    EXPECT_TRUE(CItem::Deleted.empty());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { a.InsertAt(a, 0); }));
    a.InsertAt(static_cast<CItem*>(nullptr), 0, 2);
    EXPECT_EQ(6, a.Size());
    EXPECT_EQ(nullptr, a[1]);
}

}  // namespace
