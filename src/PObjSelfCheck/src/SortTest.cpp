// Every kind of element and comparator of the sorts and searches: values, raw and constant
// pointers, counted and constant counted pointers, ascending and descending by the element's order,
// by methods giving a value, a constant reference or a text, and by a data member.
#include "PObj/Array.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "PObj/TextForms.h"
#include "Tests.h"

namespace {

class CDataForSort {
public:
    explicit CDataForSort(int value = 0) : Field(value) {}
    bool operator<(const CDataForSort& other) const { return Field < other.Field; }
    bool operator==(const CDataForSort& other) const { return Field == other.Field; }
    int Method() const { return Field; }
    const int& Method2() const { return Field; }
    PObj::CUnicodeString StringMethod() const { return PObj::UnicodeStr(Field, 10); }

    PObj::CUnicodeString Text;
    int Field;
};

class CObjectForSort : public CDataForSort, public virtual PObj::IObject {
public:
    explicit CObjectForSort(int value) : CDataForSort(value), ObjectField(value) {}
    int Method() const { return Field; }
    const int& Method2() const { return Field; }
    PObj::CUnicodeString StringMethod() const { return PObj::UnicodeStr(Field, 10); }

    int ObjectField;
};

typedef PObj::CArray<CDataForSort, PObj::CurrentMemoryManager> CValues;
typedef PObj::CPointerArray<CDataForSort, PObj::CurrentMemoryManager> COwned;
typedef PObj::CArray<const CDataForSort*> CConstPointers;
typedef PObj::CArray<PObj::CPtr<CObjectForSort>> CObjects;
typedef PObj::CArray<PObj::CPtr<const CObjectForSort>> CConstObjects;

template <typename TArray, typename TComparator>
void sortBy(TArray& array)
{
    TComparator comparator;
    array.QuickSort(&comparator);
}

// The six searches with a text-giving method as the key: the key element, the text "6" as a literal
// and as a string.
template <typename TArray, typename TComparator, typename TKey>
void searchBy(const TArray& array, const TKey& key)
{
    TComparator comparator;
    array.BinarySearch(key, &comparator);
    array.BinarySearch(PObj::CUnicodeString(L"6"), &comparator);
    array.LinearSearch(key, &comparator);
    array.LinearSearch(L"6", &comparator);
    array.FindInsertionPoint(key, &comparator);
    array.FindInsertionPoint(L"6", &comparator);
}

}  // namespace

void testSort()
{
    AddProgressMessage(L"Testing sort...");

    CValues c1;
    COwned c2;
    CConstPointers c3;
    CObjects c4;
    CConstObjects c5;
    for (int i = 0; i < 1000; i++) {
        const int v = (53 * i) % 23;
        c1.Add(CDataForSort(v));
        c2.Add(new CDataForSort(v));
        c3.Add(c2[i]);
        c4.Add(PObj::CPtr<CObjectForSort>(new CObjectForSort(v)));
        c5.Add(PObj::CPtr<const CObjectForSort>(new CObjectForSort(v)));
    }
    const CDataForSort k1(6);
    const PObj::CPtr<CObjectForSort> k2(new CObjectForSort(9));

    sortBy<CValues, PObj::Ascending<CDataForSort>>(c1);
    sortBy<COwned, PObj::AscendingPtr<CDataForSort>>(c2);
    sortBy<CConstPointers, PObj::AscendingPtr<CDataForSort>>(c3);
    sortBy<CObjects, PObj::AscendingPtr<CObjectForSort>>(c4);
    sortBy<CConstObjects, PObj::AscendingPtr<CObjectForSort>>(c5);

    typedef PObj::AscendingByMethod<CDataForSort, PObj::CUnicodeString, &CDataForSort::StringMethod> CByText;
    sortBy<CValues, PObj::AscendingByMethod<CDataForSort, int, &CDataForSort::Method>>(c1);
    sortBy<CValues, CByText>(c1);
    searchBy<CValues, CByText>(c1, k1);
    sortBy<CValues, PObj::AscendingByMethod<CDataForSort, const int&, &CDataForSort::Method2>>(c1);

    typedef PObj::AscendingPtrByMethod<CDataForSort, PObj::CUnicodeString, &CDataForSort::StringMethod>
        CPointedByText;
    sortBy<COwned, PObj::AscendingPtrByMethod<CDataForSort, int, &CDataForSort::Method>>(c2);
    sortBy<COwned, CPointedByText>(c2);
    searchBy<COwned, CPointedByText>(c2, &k1);
    sortBy<COwned, PObj::AscendingPtrByMethod<CDataForSort, const int&, &CDataForSort::Method2>>(c2);

    typedef PObj::AscendingPtrByMethod<CObjectForSort, PObj::CUnicodeString, &CObjectForSort::StringMethod>
        CObjectByText;
    sortBy<CObjects, PObj::AscendingPtrByMethod<CObjectForSort, int, &CObjectForSort::Method>>(c4);
    sortBy<CObjects, CObjectByText>(c4);
    searchBy<CObjects, CObjectByText>(c4, k2);
    sortBy<CObjects, PObj::AscendingPtrByMethod<CObjectForSort, const int&, &CObjectForSort::Method2>>(c4);

    sortBy<CConstPointers, PObj::AscendingPtrByMethod<CDataForSort, int, &CDataForSort::Method>>(c3);
    sortBy<CConstObjects, PObj::AscendingPtrByMethod<CObjectForSort, int, &CObjectForSort::Method>>(c5);

    sortBy<CValues, PObj::AscendingByMember<CDataForSort, int, &CDataForSort::Field>>(c1);
    sortBy<COwned, PObj::AscendingPtrByMember<CDataForSort, int, &CDataForSort::Field>>(c2);
    sortBy<CConstPointers, PObj::AscendingPtrByMember<CDataForSort, int, &CDataForSort::Field>>(c3);
    sortBy<CObjects, PObj::AscendingPtrByMember<CObjectForSort, int, &CObjectForSort::ObjectField>>(c4);
    sortBy<CConstObjects, PObj::AscendingPtrByMember<CObjectForSort, int, &CObjectForSort::ObjectField>>(c5);

    sortBy<CValues, PObj::Descending<CDataForSort>>(c1);
    sortBy<COwned, PObj::DescendingPtr<CDataForSort>>(c2);
    sortBy<CConstPointers, PObj::DescendingPtr<CDataForSort>>(c3);
    sortBy<CObjects, PObj::DescendingPtr<CObjectForSort>>(c4);
    sortBy<CConstObjects, PObj::DescendingPtr<CObjectForSort>>(c5);
    sortBy<CValues, PObj::DescendingByMethod<CDataForSort, int, &CDataForSort::Method>>(c1);
    sortBy<CValues, PObj::DescendingByMethod<CDataForSort, const int&, &CDataForSort::Method2>>(c1);
    sortBy<COwned, PObj::DescendingPtrByMethod<CDataForSort, int, &CDataForSort::Method>>(c2);
    sortBy<COwned, PObj::DescendingPtrByMethod<CDataForSort, const int&, &CDataForSort::Method2>>(c2);
    sortBy<CObjects, PObj::DescendingPtrByMethod<CObjectForSort, int, &CObjectForSort::Method>>(c4);
    sortBy<CObjects, PObj::DescendingPtrByMethod<CObjectForSort, const int&, &CObjectForSort::Method2>>(c4);
    sortBy<CConstPointers, PObj::DescendingPtrByMethod<CDataForSort, int, &CDataForSort::Method>>(c3);
    sortBy<CConstObjects, PObj::DescendingPtrByMethod<CObjectForSort, int, &CObjectForSort::Method>>(c5);
    sortBy<CValues, PObj::DescendingByMember<CDataForSort, int, &CDataForSort::Field>>(c1);
    sortBy<COwned, PObj::DescendingPtrByMember<CDataForSort, int, &CDataForSort::Field>>(c2);
    sortBy<CObjects, PObj::DescendingPtrByMember<CObjectForSort, int, &CObjectForSort::ObjectField>>(c4);
    sortBy<CConstPointers, PObj::DescendingPtrByMember<CDataForSort, int, &CDataForSort::Field>>(c3);
    sortBy<CConstObjects, PObj::DescendingPtrByMember<CObjectForSort, int, &CObjectForSort::ObjectField>>(c5);
}
