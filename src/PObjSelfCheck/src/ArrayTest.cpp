// The dynamic array and the array algorithms: growth, sizing with construction counts, insertion
// and deletion, copying and moving, searches, sorts under every kind of comparator, insertion
// points, sorted merge, copies between array kinds, arrays of arrays, of pointers and of counted
// pointers, and arrays on the different memory policies.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/MemoryManagers.h"
#include "PObj/PortLayer.h"
#include "PObj/TextForms.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../ArrayTest";

// Each constructor, the copy constructor included, adds one to ObjectCount and the destructor
// takes one away. Assignment leaves the count alone because it only overwrites an object that is
// already alive. The count is therefore zero again only when every constructed element has also
// been destroyed. The default value of -1 marks elements that were built without a given value.
class CSetSize {
public:
    CSetSize() : Value(-1) { ObjectCount++; }
    explicit CSetSize(int value) : Value(value) { ObjectCount++; }
    CSetSize(const CSetSize& other) : Value(other.Value) { ObjectCount++; }
    CSetSize& operator=(const CSetSize& other) = default;
    ~CSetSize() { ObjectCount--; }

    int Value;
    static int ObjectCount;
};

int CSetSize::ObjectCount = 0;

// Without a default constructor, elements can enter an array only as copies of a given value. The
// destructor writes -1, a number that none of the checks on this type expects.
class CTestStruct {
public:
    explicit CTestStruct(int value) : Value(value) {}
    CTestStruct(const CTestStruct& other) = default;
    CTestStruct& operator=(const CTestStruct& other) = default;
    ~CTestStruct() { Value = -1; }

    int Value;
};

struct CSortableData {
    int First;
    int Second;
    int GetField() const { return Second; }
};

// Passed to QuickSort by address, with no base class: the sort needs only these member functions.
// Predicate and IsEqual must derive the same key, or the order would contradict itself. With a
// divisor of 13, Second values 0 and 13 both give 0 and count as equal. The divisor must not be
// zero.
class CComparator {
public:
    explicit CComparator(int divisor) : Divisor(divisor) {}
    bool Predicate(const CSortableData& a, const CSortableData& b) const
    {
        return a.Second % Divisor < b.Second % Divisor;
    }
    bool IsEqual(const CSortableData& a, const CSortableData& b) const
    {
        return a.Second % Divisor == b.Second % Divisor;
    }
    void Swap(CSortableData& a, CSortableData& b) const { PObj::swap(a, b); }

    int Divisor;
};

class CIntObject : public PObj::IObject {
public:
    explicit CIntObject(int value) : Value(value) {}
    bool operator<(const CIntObject& other) const { return Value < other.Value; }
    bool operator==(const CIntObject& other) const { return Value == other.Value; }

    int Value;
};

// With no data, all elements are alike, so only sizes, positions and construction matter. The
// language still gives each element a size of at least one byte.
struct AddressOf {};

int compareFunction(const AddressOf*, const AddressOf*)
{
    return 0;
}

// The sign of the comparison: a difference of two values drawn by rand() can overflow.
int ascInt(const int* a, const int* b)
{
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

// Swapping the arguments reverses the order: descInt of 7 and 5 becomes ascInt of 5 and 7, which
// is -1, so 7 goes first.
int descInt(const int* a, const int* b)
{
    return ascInt(b, a);
}

// Fails only if an element is strictly less than the one before it, so equal neighbours pass. The
// loop starts at 1, so an empty or one-element array counts as ordered.
template <typename TArray, typename TLess>
bool inOrder(const TArray& array, TLess less)
{
    for (int i = 1; i < array.Size(); i++)
        if (less(array[i], array[i - 1]))
            return false;
    return true;
}

void testSorting()
{
    PObj::Ascending<int> ascending;
    PObj::Descending<int> descending;
    PObj::CCompareByFunction<int> byAscInt(ascInt);
    PObj::CCompareByFunction<int> byDescInt(descInt);
    auto less = [](int a, int b) { return a < b; };
    auto greater = [](int a, int b) { return a > b; };

    PObj::CArray<int> a1;
    // Sorting and searching an empty array must work too; the search then reports -1.
    a1.QuickSort(&ascending);
    SELF_CHECK(inOrder(a1, less));
    SELF_CHECK(a1.BinarySearch(5, &ascending) == -1);
    a1.Add(5);
    a1.Add(7);
    SELF_CHECK(a1.BinarySearch(5, &ascending) == 0);
    SELF_CHECK(a1.FindInsertionPoint(6, &ascending) == 1);
    SELF_CHECK(a1.FindInsertionPoint(6, &byAscInt) == 1);
    SELF_CHECK(a1.FindInsertionPoint(4, &ascending) == 0);
    SELF_CHECK(a1.FindInsertionPoint(4, &byAscInt) == 0);
    a1.QuickSort(&descending);
    SELF_CHECK(a1[0] == 7);
    a1.DeleteAll();
    SELF_CHECK(a1.Size() == 0);

    // The seed changes from run to run, so the checks below may rely only on relations between the
    // values, and must also hold when two of them are equal.
    srand(GetTickCount());
    // Below the largest integer, so that the value plus one still is one.
    for (int i = 0; i < 3; i++)
        a1.Add(rand() % 1000000);
    // The copy is taken before the sort, because the insertion loop at the end needs the values in
    // their unsorted order.
    PObj::CArray<int> a2;
    a1.CopyTo(a2);
    const int v = a1[0];
    a1.QuickSort(&descending);
    SELF_CHECK(inOrder(a1, greater));
    for (int i = 1; i < a1.Size(); i++)
        SELF_CHECK(a1[i - 1] >= a1[i]);
    const int f = a1.BinarySearch(v, &descending);
    SELF_CHECK(f != -1);
    SELF_CHECK(f != -1 && a1[f] == v);
    // In descending order a larger value goes earlier. For 9, 7, 5 and v = 7, f is 1, v + 1 = 8
    // belongs at 1 and v - 1 = 6 at 2, so above <= f < below. If v occurs more than once, f may be
    // any of its positions and the bounds still hold.
    const int above = a1.FindInsertionPoint(v + 1, &descending);
    SELF_CHECK(above == a1.FindInsertionPoint(v + 1, &byDescInt));
    SELF_CHECK(f >= above);
    const int below = a1.FindInsertionPoint(v - 1, &descending);
    SELF_CHECK(below == a1.FindInsertionPoint(v - 1, &byDescInt));
    SELF_CHECK(f < below);

    // An insertion sort in which the first m elements are already in order. The point is at most
    // m, and deleting element m does not move those before it, so the point stays valid. For 5, 9,
    // 7 at m = 2, the value 7 gets point 1 and the result is 5, 7, 9.
    for (int m = 1; m < a2.Size(); m++) {
        const int value = a2[m];
        const int point = PObj::FindInsertionPoint(value, a2.GetPtr(), m);
        SELF_CHECK(point == PObj::doFindInsertionPoint(value, a2.GetPtr(), m, &byAscInt));
        a2.DeleteAt(m, 1);
        a2.InsertAt(value, point);
    }
    SELF_CHECK(inOrder(a2, less));
}

void testRecords()
{
    PObj::CArray<CSortableData> records;
    // 7 and 13 share no factor with 1000, so each field takes every value from 0 to 999 exactly
    // once. There are no ties, and each sort by a field has one possible result.
    for (int i = 0; i < 1000; i++)
        records.Add(CSortableData{(7 * i) % 1000, (13 * i) % 1000});
    auto firstUp = [](const CSortableData& a, const CSortableData& b) { return a.First < b.First; };
    auto secondUp = [](const CSortableData& a, const CSortableData& b) { return a.Second < b.Second; };
    auto secondDown = [](const CSortableData& a, const CSortableData& b) { return a.Second > b.Second; };

    PObj::AscendingByMember<CSortableData, int, &CSortableData::First> byFirst;
    records.QuickSort(&byFirst);
    SELF_CHECK(inOrder(records, firstUp));
    PObj::DescendingByMember<CSortableData, int, &CSortableData::Second> bySecondDown;
    records.QuickSort(&bySecondDown);
    SELF_CHECK(inOrder(records, secondDown));
    // The records are now in descending order of Second, so this sort starts from exactly reversed
    // input, and so does the next one.
    PObj::AscendingByMethod<CSortableData, int, &CSortableData::GetField> byField;
    records.QuickSort(&byField);
    SELF_CHECK(inOrder(records, secondUp));
    PObj::DescendingByMethod<CSortableData, int, &CSortableData::GetField> byFieldDown;
    records.QuickSort(&byFieldDown);
    SELF_CHECK(inOrder(records, secondDown));
    // Only 13 different keys for 1000 records, so each key is shared by 76 or 77 of them and the
    // sort has to cope with long runs of equal elements.
    CComparator byRemainder(13);
    records.QuickSort(&byRemainder);
}

void testSortedMerge()
{
    PObj::CArray<PObj::CUnicodeString> x, y;
    // x holds the even numbers 210 to 408 and y the odd numbers 201 to 399, so they overlap
    // without duplicates. All have three digits, which makes text order the same as numeric order.
    // Both must be sorted by the comparator's order before the merge.
    for (int k = 0; k < 100; k++) {
        x.Add(PObj::UnicodeStr(210 + 2 * k, 10));
        y.Add(PObj::UnicodeStr(201 + 2 * k, 10));
    }
    auto textUp = [](const PObj::CUnicodeString& a, const PObj::CUnicodeString& b) {
        return wcscmp(a.Ptr(), b.Ptr()) < 0;
    };
    SELF_CHECK(inOrder(x, textUp));
    SELF_CHECK(inOrder(y, textUp));
    PObj::Ascending<PObj::CUnicodeString> ascending;
    x.SortedMerge(y, &ascending);
    SELF_CHECK(x.Size() == 200);
    SELF_CHECK(x[0] == L"201");
    SELF_CHECK(x[199] == L"408");
    SELF_CHECK(inOrder(x, textUp));
}

}  // namespace

// At namespace scope the array is constructed during static initialization and destroyed at
// program exit, outside any test function.
PObj::CArray<int> CArrayIntGlobalInstance;

void testArray()
{
    SetProgressText(L"Testing CArray");

    PObj::CArray<int> first;
    for (int i = 0; i < 100; i++)
        first.Add(i);
    first.DeleteAll();

    PObj::CArray<PObj::CString> a;
    PObj::CArray<CTestStruct> single;
    single.Add(CTestStruct(5));
    SELF_CHECK(a.IsEmpty());
    for (int i = 0; i <= 1000; i++)
        a.Add(PObj::Str(i));
    SELF_CHECK(a[0] == "0");
    SELF_CHECK(a.Size() == 1001);
    for (int i = 0; i <= 1000; i++)
        SELF_CHECK(a[i] == PObj::Str(i));
    PObj::CArray<PObj::CString> b;
    a.CopyTo(b);
    for (int i = 0; i <= 1000; i++)
        SELF_CHECK(b[i] == PObj::Str(i));
    // The target already holds 1001 strings. They must be replaced, not appended to, so the size
    // stays 1001 and does not become 2002.
    a.MoveTo(b);
    SELF_CHECK(b.Size() == 1001);
    // Copying an array onto itself must keep its contents. The loop is also bounded by Size(), so
    // a lost element shows up as a failed size check and not as an access past the end.
    b.CopyTo(b);
    for (int i = 0; i <= 1000 && i < b.Size(); i++)
        SELF_CHECK(b[i] == PObj::Str(i));
    SELF_CHECK(b.Size() == 1001);
    SELF_CHECK(b.Find("gd") == -1);
    SELF_CHECK(b.Find("gd") == -1);
    SELF_CHECK(b.Find("10") == 10);
    SELF_CHECK(b.Find("10") != -1);
    PObj::CCompareByFunction<PObj::CString> byText(PObj::CString::Cmp);
    // Text order differs from numeric order: "1000" comes before "101", and "999" is last.
    // BinarySearch needs this order and the same comparator. As the strings are distinct, it must
    // agree with Find on the index.
    b.QuickSort(&byText);
    SELF_CHECK(b.Last() == "999");
    SELF_CHECK(b.BinarySearch(PObj::CString("gd"), &byText) == -1);
    SELF_CHECK(b.Find("766") == b.BinarySearch(PObj::CString("766"), &byText));
    b.DeleteAt(0, 1);
    // The index is computed after the first deletion, when 1000 elements are left, so it is 999.
    b.DeleteAt(b.Size() - 1, 1);
    b.DeleteAt(500, 1);
    SELF_CHECK(b.Size() == 998);

    {
        // The block ends the life of both the array and the separate object last, so that the
        // count can be compared with zero after it.
        PObj::CArray<CSetSize> sized;
        sized.SetSize(10);
        SELF_CHECK(!sized.IsEmpty());
        SELF_CHECK(sized.Size() == 10);
        SELF_CHECK(sized.Size() == 10);
        for (int i = 0; i < 10; i++)
            SELF_CHECK(sized[i].Value == -1);
        for (int i = 0; i < 10; i++)
            sized[i].Value = i;
        // Growing keeps the ten old values and default-constructs only the five new elements.
        sized.SetSize(15);
        for (int i = 0; i < 10; i++)
            SELF_CHECK(sized[i].Value == i);
        for (int i = 10; i < 15; i++)
            SELF_CHECK(sized[i].Value == -1);
        const CSetSize last(999);
        sized.Add(last);
        SELF_CHECK(sized.Size() == 16);
        SELF_CHECK(sized[15].Value == 999);
        sized.SetSize(4);
        SELF_CHECK(sized.Size() == 4);
        for (int i = 0; i < 4; i++)
            SELF_CHECK(sized[i].Value == i);
        sized.SetSize(4);
        SELF_CHECK(sized.Size() == 4);
        sized.SetSize(0);
        SELF_CHECK(sized.Size() == 0);
    }
    SELF_CHECK(CSetSize::ObjectCount == 0);

    PObj::CArray<int> reserved;
    reserved.Add(0);
    // Reserves room without changing the size. The 99 additions below bring the total to exactly
    // 100, so the buffer must not move and p stays valid.
    reserved.SetBufferSize(100);
    SELF_CHECK(reserved[0] == 0);
    SELF_CHECK(reserved.GetPtr() != nullptr);
    const int* const p = reserved.GetPtr();
    for (int i = 1; i < 100; i++) {
        reserved.Add(i);
        SELF_CHECK(reserved.GetPtr() == p);
    }
    // A request below the current size must neither drop elements nor move the buffer.
    reserved.SetBufferSize(50);
    SELF_CHECK(reserved.Size() == 100);
    SELF_CHECK(reserved.GetPtr() == p);
    SELF_CHECK(reserved[99] == 99);
    SELF_CHECK(reserved.Last() == 99);
    SELF_CHECK(reserved.Find(99) == 99);
    reserved.FreeBuffer();
    SELF_CHECK(reserved.Size() == 0);
    reserved.Add(1);

    PObj::CArray<CTestStruct> t;
    t.InsertAt(CTestStruct(1), 0, 4);
    SELF_CHECK(t.Size() == 4);
    SELF_CHECK(t[0].Value == 1 && t[3].Value == 1);
    // Five copies go in at index 2, giving 1 1 2 2 2 2 2 1 1.
    t.InsertAt(CTestStruct(2), 2, 5);
    SELF_CHECK(t.Size() == 9);
    SELF_CHECK(t[2].Value == 2 && t[6].Value == 2);
    SELF_CHECK(t[7].Value == 1);
    PObj::CArray<CTestStruct> s;
    s.InsertAt(CTestStruct(666), 0, 3);
    // An index equal to Size() is valid and appends.
    t.InsertAt(s, t.Size());
    SELF_CHECK(t.Size() == 12);
    SELF_CHECK(t[11].Value == 666);
    t.InsertAt(s, 1);
    SELF_CHECK(t.Size() == 15);
    SELF_CHECK(t[1].Value == 666 && t[3].Value == 666);
    SELF_CHECK(s.Size() == 3);
    // A count of zero inserts nothing.
    s.InsertAt(CTestStruct(55), s.Size(), 0);
    SELF_CHECK(s.Size() == 3);

    testSorting();
    testRecords();
    testSortedMerge();

    {
        PObj::CArray<double> doubles;
        for (double value : {1.34535, 12423.234234, -80234.12, 112334.112342342, 0.0})
            doubles.Add(value);
        doubles.DeleteAt(0, 1);
        doubles.DeleteAt(0, 1);
        // Exact comparison is fine here, since the values are only moved and never computed.
        SELF_CHECK(doubles.Size() == 3 && doubles[0] == -80234.12 && doubles[1] == 112334.112342342 &&
                   doubles[2] == 0.0);
    }

    // Locals are destroyed in reverse order: the arrays below go first, then the switcher, then
    // the manager it points to. Keep this order of declarations.
    PObj::CStackManager stack(65536);
    PObj::CMemoryManagerSwitcher switcher(&stack);

    PObj::CArray<int> onStack;
    onStack.Add(1);
    onStack.InsertAt(1, onStack.Size(), 40);
    onStack.FreeBuffer();
    onStack.Add(1);
    PObj::CArray<int, PObj::CurrentMemoryManager> onCurrent;
    onCurrent.Add(1);
    PObj::CArray<int, PObj::RuntimeHeap> onRuntimeHeap;
    onRuntimeHeap.Add(1);
    PObj::CArray<int, PObj::ProcessHeap> onProcessHeap;
    onProcessHeap.Add(1);

    PObj::CArray<PObj::CArray<int>> nested;
    nested.SetSize(5);
    // The inner arrays get different lengths, 10 to 18, so each must grow on its own. The
    // remainder is taken before the sum: nested[4][17] is 4 + 3 = 7.
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 10 + 2 * i; j++)
            nested[i].Add(i + j % 7);
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 10 + 2 * i; j++)
            SELF_CHECK(nested[i][j] == i + j % 7);

    PObj::CArray<int> kept;
    kept.Add(456);
    PObj::CArray<int> c;
    c.Add(0);
    c.Add(32767);
    c.Add(-32768);
    // The values include both limits of a 16-bit short, so they survive the trip from int to short
    // and back. The second copy replaces the contents of c, which keeps three elements.
    PObj::CFastArray<short, 3> narrow;
    PObj::CopyTo(c, narrow);
    PObj::CopyTo(narrow, c);
    SELF_CHECK(c.Size() == 3 && c[0] == 0 && c[1] == 32767 && c[2] == -32768);

    const int local = static_cast<int>(0xDEADFACE);
    // The array stores only the address, so local has to outlive its use.
    PObj::CArray<const int*> pointers;
    pointers.Add(&local);
    SELF_CHECK(*pointers[0] == static_cast<int>(0xDEADFACE));

    {
        // object, p1 and p2 all refer to one CIntObject, so the value must be readable through
        // either array.
        PObj::CPtr<CIntObject> object(new CIntObject(static_cast<int>(0xDEADBEEF)));
        PObj::CArray<PObj::CPtr<CIntObject>> p1;
        p1.Add(object);
        SELF_CHECK(p1[0] != nullptr && p1[0]->Value == static_cast<int>(0xDEADBEEF));
        SELF_CHECK(p1[0]->Value == static_cast<int>(0xDEADBEEF));
        PObj::CArray<PObj::CPtr<CIntObject>> p2;
        p2.Add(object);
        SELF_CHECK(p2[0]->Value == static_cast<int>(0xDEADBEEF));
    }

    // The size goes from 1000 to 989, to 0 when the buffer is freed, then to 3, 4 and 9. The copy
    // and the move back keep it at 9, so both SetBufferSize calls below ask for exactly the
    // current size.
    PObj::CArray<AddressOf> empties;
    empties.SetSize(1000);
    empties.DeleteAt(0, 1);
    empties.DeleteAt(0, 10);
    empties.FreeBuffer();
    empties.SetSize(3);
    empties.InsertAt(AddressOf(), 0);
    empties.InsertAt(AddressOf(), 0, 5);
    {
        PObj::CArray<AddressOf> exact;
        empties.CopyTo(exact);
        exact.MoveTo(empties);
    }
    // Every pair compares equal, so the sort and the search must finish without any difference to
    // guide them.
    PObj::CCompareByFunction<AddressOf> allEqual(compareFunction);
    empties.QuickSort(&allEqual);
    empties.FindInsertionPoint(AddressOf(), &allEqual);
    empties.SetBufferSize(9);
    empties.SetBufferSize(empties.Size());

    PObj::CArray<char>* bytes = new PObj::CArray<char>;
    // Both requests are made while the array is empty, so the buffer is resized with no elements
    // to carry over.
    bytes->SetBufferSize(512);
    bytes->SetBufferSize(2664);
    delete bytes;
}
