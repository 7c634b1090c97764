// Counted pointers taken out of their pointer, checked casts that raise a given error, the
// copy-on-write pointer over both kinds of counted objects, bit set containment, vector searches and
// the fixed-size matrix.
#include <gtest/gtest.h>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/BitSet.h"
#include "PObj/FastArray.h"
#include "PObj/Matrix.h"
#include "PObj/MemoryFile.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"

namespace {

// The two classes differ in their counting base and have the same value member, so one typed test
// body can be compiled for both.
class CCountedValue : public PObj::IObject {
public:
    int value = 0;
};
class CFastCountedValue : public PObj::CFastObject {
public:
    int value = 0;
};

TEST(CounterPointerTest, DetachTakesTheOnlyReferenceOutWithoutDestroying)
{
    PObj::CPtr<CCountedValue> p = new CCountedValue;
    p->value = 3;
    // Detach brings the count to 0 without deleting the object. From here the raw pointer is the
    // sole owner, which is why the test deletes it by hand.
    CCountedValue* object = p.Detach();
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(nullptr, p.Ptr());
    EXPECT_EQ(0, object->RefCount());
    EXPECT_EQ(3, object->value);
    delete object;

    // A shared object cannot be taken out: it stays where it is.
    PObj::CPtr<CCountedValue> shared = new CCountedValue;
    PObj::CPtr<CCountedValue> other = shared;
    // With two holders, giving the object to the caller would leave the other pointer with an
    // object it does not control. The refusal has to come before any change, so both pointers and
    // the count of 2 stay as they were.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { shared.Detach(); }));
    EXPECT_EQ(other.Ptr(), shared.Ptr());
    EXPECT_EQ(2, other->RefCount());
}

TEST(CounterPointerTest, CheckedCastsGiveTheObjectOrRaiseTheirError)
{
    // The virtual destructor gives the classes runtime type information; without it a cast down
    // from CBase could not be checked.
    struct CBase {
        virtual ~CBase() {}
    };
    struct CDerived : CBase {};
    struct COther : CBase {};
    CDerived derived;
    COther other;
    CBase* base = &derived;
    EXPECT_EQ(&derived, PObj::CheckCast<CDerived>(base));
    EXPECT_EQ(&derived, PObj::CheckCast<CDerived>(base, PObj::CMessage(L"ERR_BADCAST")));
    // The static type is right but the object is a COther, so the cast fails at run time. With a
    // message the failure is that error; without one it is an internal error.
    CBase* wrong = &other;
    EXPECT_EQ(L"ERR_BADCAST", PObjTesting::CheckErrorOf([&] { PObj::CheckCast<CDerived>(wrong, PObj::CMessage(L"ERR_BADCAST")); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { PObj::CheckCast<CDerived>(wrong); }));

    PObj::CPtr<CCountedValue> counted = new CCountedValue;
    // The pointer to const counts the same object as the first one, and the checked cast must
    // accept a counted pointer and keep the const.
    PObj::CPtr<const PObj::IObject> constant = static_cast<const PObj::IObject*>(counted.Ptr());
    EXPECT_EQ(counted.Ptr(), PObj::CheckCast<const CCountedValue>(constant));
}

// The suite is instantiated once for each counted class, because the copy-on-write pointer has to
// read the count and copy the object through either base.
template <typename T>
class CopyOnWritePtrTest : public testing::Test {};
typedef testing::Types<CCountedValue, CFastCountedValue> CountedKinds;
TYPED_TEST_SUITE(CopyOnWritePtrTest, CountedKinds);

TYPED_TEST(CopyOnWritePtrTest, AWriteThroughASharedPointerCopiesAndLeavesTheOtherHolderAlone)
{
    PObj::CCopyOnWritePtr<TypeParam> p = new TypeParam;
    // A raw pointer adds no reference, so it can remember the first object without making it look
    // shared.
    const TypeParam* first = p;
    p->value = -1;
    EXPECT_EQ(first, static_cast<const TypeParam*>(p)) << "the only holder writes in place";
    {
        PObj::CCopyOnWritePtr<TypeParam> q = p;
        EXPECT_EQ(2, first->RefCount());
        // Going through a const reference selects the const access, which never copies. The same
        // expression on q itself counts as a write and would separate it.
        const PObj::CCopyOnWritePtr<TypeParam>& reading = q;
        EXPECT_EQ(-1, reading->value);
        EXPECT_EQ(first, static_cast<const TypeParam*>(q)) << "reading shares";
        // The count is 2, so q first gets its own copy and then writes 5 to it. The first object
        // keeps -1 and each object ends with one holder.
        q->value = 5;
        EXPECT_NE(first, static_cast<const TypeParam*>(q));
        EXPECT_EQ(5, static_cast<const TypeParam*>(q)->value);
        EXPECT_EQ(-1, first->value);
        EXPECT_EQ(1, first->RefCount());
        EXPECT_EQ(1, static_cast<const TypeParam*>(q)->RefCount());
    }
    PObj::CCopyOnWritePtr<TypeParam> empty;
    // A write through a null pointer has nothing to copy and raises an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty->value = 1; }));
}

TEST(BitSetContainmentTest, ASetIsContainedWhenEveryElementIsInTheOther)
{
    // The empty set is contained in any set, itself included. The characters 0xFE and 0xFF are
    // negative where char is signed, so they must be turned into elements 254 and 255 rather than
    // used as they are.
    struct CCase {
        const char* inner;
        const char* outer;
        bool contained;
    } cases[] = {
        {"", "", true}, {"", "abc", true}, {"c", "abc", true}, {"abc", "abc", true},
        {"d", "abc", false}, {"abcd", "abc", false}, {"\xff", "\xfe\xff", true},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(c.contained, PObj::CCharSet(c.inner) <= PObj::CCharSet(c.outer)) << c.inner << " in " << c.outer;
}

TEST(BitSetRunQueryTest, NoElementInARunGivenByItsFirstElementAndCount)
{
    PObj::CBitSet<180> set;
    set |= 8;
    set |= 130;
    set |= 165;
    // A run covers first to first + count - 1. {1, 7} ends at 7, just before element 8, and {1, 8}
    // reaches it; {9, 121} ends at 129, just before 130. {166, 14} ends at 179, the last element
    // of the set, and a run of no elements is empty even when it starts on a member.
    struct CCase {
        int first, count;
        bool empty;
    } cases[] = {
        {1, 7, true}, {1, 8, false}, {9, 121, true}, {10, 115, true}, {100, 60, false}, {8, 1, false},
        {166, 14, true}, {8, 0, true},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(c.empty, set.IsEmpty(c.first, c.count)) << c.first << " + " << c.count;
}

// Zero means equal, as the search expects. The values used here are small, so the difference
// cannot overflow.
int compareVectorInts(const int* a, const int* b)
{
    return *a - *b;
}

TEST(VectorTest, SearchesAndComparesElementByElement)
{
    PObj::CVector<int, 4> v;
    for (int i = 0; i < 4; i++)
        v[i] = 10 * i;
    // The vector is now 0, 10, 20, 10. The second 10 makes it visible that both searches stop at
    // the first match.
    v[3] = 10;
    EXPECT_EQ(1, v.Find(10)) << "the first equal element";
    EXPECT_EQ(-1, v.Find(5));
    EXPECT_EQ(1, v.Find(10, compareVectorInts));
    EXPECT_EQ(-1, v.Find(5, compareVectorInts));
    // The copy has its own elements: changing one in w makes the two differ.
    PObj::CVector<int, 4> w = v;
    EXPECT_TRUE(w == v);
    w[2] = 7;
    EXPECT_TRUE(w != v);
}

TEST(FastArrayInsertTest, CopiesOfAValueGoInPlaceAndFindLooksFromTheStart)
{
    PObj::CFastArray<int, 4> array;
    EXPECT_TRUE(array.IsEmpty());
    // The arguments are value, index and count. Three ones become 1, 2, 2, 1, 1 after the second
    // call, and the third inserts nothing, so 9 is never found. The fifth element exceeds the 4
    // kept inside the object.
    array.InsertAt(1, 0, 3);
    array.InsertAt(2, 1, 2);
    array.InsertAt(9, 0, 0);
    const std::vector<int> expected = {1, 2, 2, 1, 1};
    ASSERT_EQ(5, array.Size());
    EXPECT_FALSE(array.IsEmpty());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(expected[i], array[i]) << i;
    EXPECT_GT(array.GetBufferSize(), 4) << "the fifth element went to the heap";
    EXPECT_EQ(1, array.Last());
    EXPECT_EQ(1, array.Find(2));
    // The search starts at the given index: the 1 at index 0 is skipped and the next is at 3.
    EXPECT_EQ(3, array.Find(1, 1));
    EXPECT_EQ(-1, array.Find(9));
}

TEST(MatrixTest, RowsColumnsSearchAndTheArchiveForm)
{
    PObj::CMatrix<int, 3, 4> m;
    m.Fill(0);
    const int column[3] = {1, 2, 3};
    m.SetColumn(2, column);
    int row[4];
    m.GetRow(1, row);
    EXPECT_EQ(0, row[0]);
    EXPECT_EQ(2, row[2]);
    int r = 0, c = 0;
    EXPECT_TRUE(m.Find(3, r, c));
    EXPECT_EQ(2, r);
    EXPECT_EQ(2, c);
    // A failed search overwrites the position found before with -1 in both variables.
    EXPECT_FALSE(m.Find(9, r, c));
    EXPECT_EQ(-1, r);
    EXPECT_EQ(-1, c);

    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        m.Serialize(archive);
        // Closing brings all the data into the file before its length and bytes are looked at.
        archive.Close();
    }
    // Row after row, four bytes each, nothing before them.
    ASSERT_EQ(48, file.GetLength());
    file.Seek(0, PObj::CBaseFile::begin);
    // An element is at row * 4 + column, so column 2 of the three rows is at 2, 6 and 10. The 12
    // ints make up the 48 bytes.
    int stored[12] = {};
    file.Read(stored, 48);
    EXPECT_EQ(1, stored[2]);
    EXPECT_EQ(2, stored[6]);
    EXPECT_EQ(3, stored[10]);
    // Reading has left the position at the end, and the archive loads from the current position.
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CMatrix<int, 3, 4> loaded;
    // Starting from -1 everywhere, the matrix can only equal m if loading sets each element.
    loaded.Fill(-1);
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        loaded.Serialize(archive);
    }
    EXPECT_TRUE(loaded == m);
}

}  // namespace
