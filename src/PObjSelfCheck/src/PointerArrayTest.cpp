// The owning pointer array: adding, searching by pointer, by function and by binary search,
// detaching, deleting, empty entries, replacing, sorting, resizing, moving the entries of another
// array in, and arrays of pointer arrays.
#include <cwchar>

#include "PObj/Array.h"
#include "PObj/PointerArray.h"
#include "PObj/TextForms.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../PointerArrayTest";

class CTestClass {
public:
    explicit CTestClass(int value) : Value(value) { Count++; }
    CTestClass(const CTestClass& other) : Value(other.Value) { Count++; }
    ~CTestClass() { Count--; }

    int Value;
    static int Count;
};

int CTestClass::Count = 0;

int compareTestClasses(const CTestClass* const* a, const CTestClass* const* b)
{
    if (*a == nullptr)
        return -1;
    if (*b == nullptr)
        return 1;
    return (*a)->Value - (*b)->Value;
}

typedef PObj::CPointerArray<PObj::CUnicodeString, PObj::CurrentMemoryManager> CStrings;

bool sortedByText(const CStrings& strings)
{
    for (int i = 1; i < strings.Size(); i++)
        if (wcscmp(strings[i - 1]->Ptr(), strings[i]->Ptr()) > 0)
            return false;
    return true;
}

}  // namespace

PObj::CPointerArray<int, PObj::CurrentMemoryManager> CPointerArrayOfIntGlobalInstance;

void testPtrArray()
{
    SetProgressText(L"Testing CPointerArray");

    {
        PObj::CPointerArray<CTestClass> p;
        for (int i = 0; i < 100; i++)
            p.Add(new CTestClass(i));
        SELF_CHECK(p.Size() == 100);
        SELF_CHECK(p.Size() >= 100 && p.Size() <= 100);
        SELF_CHECK(p.GetBufferSize() >= p.Size());

        CTestClass* x = p[34];
        PObj::CCompareByFunction<const CTestClass*> byFunction(compareTestClasses);
        SELF_CHECK(p.Find(x) == 34);
        SELF_CHECK(p.Find(x) != -1);
        SELF_CHECK(p.LFind(x, compareTestClasses) == 34);
        SELF_CHECK(p.BinarySearch(static_cast<const CTestClass*>(x), &byFunction) == 34);
        SELF_CHECK(p[34] == x);

        SELF_CHECK(p.Detach(x));
        delete x;
        p.DeleteAt(24, 1);
        SELF_CHECK(p.Size() == 98);
        p.InsertAt(static_cast<CTestClass*>(nullptr), 15);
        SELF_CHECK(p[15] == nullptr);
        p.SetAt(20, new CTestClass(4));

        p.QSort(compareTestClasses);
        for (int i = 1; i < p.Size(); i++)
            if (p[i - 1] && p[i])
                SELF_CHECK(p[i - 1]->Value <= p[i]->Value);

        {
            const CTestClass onStack(200);
            const int point = p.FindInsertionPoint(&onStack, &byFunction);
            SELF_CHECK(point >= 0 && point <= p.Size());
        }
        SELF_CHECK(p.Size() == 99);

        p.SetSize(105);
        SELF_CHECK(p.Size() == 105);
        SELF_CHECK(p[101] == nullptr);
        p.SetSize(30);
        SELF_CHECK(p.Size() == 30);
        p.DeleteAll();
        SELF_CHECK(p.Size() == 0);
        p.SetBufferSize(2000);
        SELF_CHECK(p.Size() == 0);
    }
    SELF_CHECK(CTestClass::Count == 0);

    CStrings s;
    s.SetBufferSize(8);
    s.Add(new PObj::CUnicodeString(L"ccc"));
    s.Add(new PObj::CUnicodeString(L"eee"));
    s.Add(new PObj::CUnicodeString(L"ddd"));
    {
        int first = -1;
        for (int i = 0; i < s.Size() && first == -1; i++)
            if (*s[i] == L"ccc")
                first = i;
        SELF_CHECK(first == 0);
    }
    PObj::CUnicodeString* const ccc = s[0];
    PObj::CUnicodeString* const eee = s[1];
    PObj::CUnicodeString* const ddd = s[2];
    PObj::AscendingPtr<PObj::CUnicodeString> byText;
    s.QuickSort(&byText);
    const PObj::AscendingPtr<PObj::CUnicodeString> explicitByText = PObj::AscendingPtr<PObj::CUnicodeString>();
    s.QuickSort(&explicitByText);
    SELF_CHECK(s.Size() == 3 && s[0] == ccc && s[1] == ddd && s[2] == eee);
    SELF_CHECK(s.BinarySearch(ddd, &byText) == 1);
    SELF_CHECK(s.BinarySearch(ddd, &explicitByText) == 1);

    PObj::CUnicodeString* cdd = new PObj::CUnicodeString(L"cdd");
    SELF_CHECK(s.FindInsertionPoint(cdd, &byText) == 1);
    SELF_CHECK(s.FindInsertionPoint(cdd, &explicitByText) == 1);
    SELF_CHECK(sortedByText(s));
    SELF_CHECK(sortedByText(s));
    delete cdd;

    {
        CStrings a, b;
        a.Add(new PObj::CUnicodeString(L"a"));
        b.Add(new PObj::CUnicodeString(L"b"));
        a.InsertAt(b, a.Size());
        SELF_CHECK(*a[0] == L"a" && *a[1] == L"b" && a.Size() == 2);
    }

    {
        PObj::CArray<CStrings> outer;
        outer.SetSize(2);
        for (int j = 0; j < 100; j++) {
            outer[0].Add(new PObj::CUnicodeString(PObj::UnicodeStr(j, 10)));
            outer[1].Add(new PObj::CUnicodeString(PObj::UnicodeStr(j + 1, 10)));
        }
        SELF_CHECK(*outer[0][0] == L"0");
        outer.DeleteAt(0, 1);
        SELF_CHECK(*outer[0][0] == L"1");
        outer[0].DeleteAll();
        outer.DeleteAll();
    }

    PObj::CPointerArray<int> numbers;
    numbers.SetBufferSize(128);
    numbers.SetBufferSize(666);
}
