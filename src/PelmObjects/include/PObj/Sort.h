// Comparators and the in-place sorting of element ranges.
//
// A comparator is a small object passed by pointer with three operations on two elements:
// Predicate (a, b): a must come before b; IsEqual (a, b); Swap (a, b). Searches call Predicate and
// IsEqual with a key as the first argument; the by-member and by-method comparators accept a key of
// the member's or the method result's type (or anything convertible to it).
#pragma once

#include <type_traits>

namespace PObj {

// Exchanges two elements through a temporary copy; reference-counted values end with the counts
// they began with. A function object rather than a function template, so that argument-dependent
// lookup of an unqualified swap (as standard algorithms do) never finds it beside std::swap.
struct CSwap {
    template <typename T>
    void operator()(T& a, T& b) const
    {
        T temporary(a);
        a = b;
        b = temporary;
    }
};
inline constexpr CSwap swap{};

namespace SortDetails {

// Whether X is (or derives from) the element type T.
template <typename X, typename T>
constexpr bool isElement = std::is_base_of_v<T, std::remove_cvref_t<X>> || std::is_same_v<std::remove_cvref_t<X>, T>;

// Whether X points at an element of type T: a raw pointer, a pointer to const or a smart pointer.
template <typename X, typename T>
constexpr bool pointsToElement()
{
    if constexpr (requires(const X& x) { *x; })
        return isElement<decltype(*std::declval<const X&>()), T>;
    else
        return false;
}

// The compared value of an element, or a key converted to the compared type.
template <typename T, typename M, M T::*member, typename X>
decltype(auto) memberOf(const X& x)
{
    if constexpr (isElement<X, T>)
        return static_cast<const M&>(static_cast<const T&>(x).*member);
    else
        return static_cast<M>(x);
}
template <typename T, typename M, M T::*member, typename X>
decltype(auto) memberOfPointed(const X& x)
{
    if constexpr (pointsToElement<X, T>())
        return static_cast<const M&>(static_cast<const T&>(*x).*member);
    else
        return static_cast<M>(x);
}
template <typename T, typename R, R (T::*method)() const, typename X>
decltype(auto) resultOf(const X& x)
{
    typedef std::remove_cvref_t<R> TKey;
    if constexpr (isElement<X, T>)
        return static_cast<R>((static_cast<const T&>(x).*method)());
    else
        return static_cast<TKey>(x);
}
template <typename T, typename R, R (T::*method)() const, typename X>
decltype(auto) resultOfPointed(const X& x)
{
    typedef std::remove_cvref_t<R> TKey;
    if constexpr (pointsToElement<X, T>())
        return static_cast<R>((static_cast<const T&>(*x).*method)());
    else
        return static_cast<TKey>(x);
}

}  // namespace SortDetails

// --- the comparator family ------------------------------------------------------------------------

template <typename T>
struct Ascending {
    bool Predicate(const T& a, const T& b) const { return a < b; }
    bool IsEqual(const T& a, const T& b) const { return a == b; }
    void Swap(T& a, T& b) const { PObj::swap(a, b); }
};

template <typename T>
struct Descending {
    bool Predicate(const T& a, const T& b) const { return b < a; }
    bool IsEqual(const T& a, const T& b) const { return a == b; }
    void Swap(T& a, T& b) const { PObj::swap(a, b); }
};

namespace SortDetails {

// Orders elements by a key that TKey takes of an element, a pointer to one, or a key given directly;
// descending puts larger keys first. Equal keys are equal in either direction.
template <typename TKey, bool descending>
struct CKeyOrder {
    template <typename A, typename B>
    bool Predicate(const A& a, const B& b) const
    {
        if constexpr (descending)
            return TKey::Of(b) < TKey::Of(a);
        else
            return TKey::Of(a) < TKey::Of(b);
    }
    template <typename A, typename B>
    bool IsEqual(const A& a, const B& b) const
    {
        return TKey::Of(a) == TKey::Of(b);
    }
    template <typename P>
    void Swap(P& a, P& b) const
    {
        PObj::swap(a, b);
    }
};

template <typename T, typename M, M T::*member>
struct CMemberKey {
    template <typename X>
    static decltype(auto) Of(const X& x)
    {
        return memberOf<T, M, member>(x);
    }
};
template <typename T, typename M, M T::*member>
struct CPointedMemberKey {
    template <typename X>
    static decltype(auto) Of(const X& x)
    {
        return memberOfPointed<T, M, member>(x);
    }
};
// The method's result is computed anew at each comparison.
template <typename T, typename R, R (T::*method)() const>
struct CMethodKey {
    template <typename X>
    static decltype(auto) Of(const X& x)
    {
        return resultOf<T, R, method>(x);
    }
};
template <typename T, typename R, R (T::*method)() const>
struct CPointedMethodKey {
    template <typename X>
    static decltype(auto) Of(const X& x)
    {
        return resultOfPointed<T, R, method>(x);
    }
};
// The element a pointer points at.
struct CPointedKey {
    template <typename P>
    static decltype(auto) Of(const P& p)
    {
        return *p;
    }
};

}  // namespace SortDetails

template <typename T, typename M, M T::*member>
struct AscendingByMember : SortDetails::CKeyOrder<SortDetails::CMemberKey<T, M, member>, false> {};
template <typename T, typename M, M T::*member>
struct DescendingByMember : SortDetails::CKeyOrder<SortDetails::CMemberKey<T, M, member>, true> {};
template <typename T, typename R, R (T::*method)() const>
struct AscendingByMethod : SortDetails::CKeyOrder<SortDetails::CMethodKey<T, R, method>, false> {};
template <typename T, typename R, R (T::*method)() const>
struct DescendingByMethod : SortDetails::CKeyOrder<SortDetails::CMethodKey<T, R, method>, true> {};

// Elements are pointers to T: raw, to const, or counted pointers.
template <typename T>
struct AscendingPtr : SortDetails::CKeyOrder<SortDetails::CPointedKey, false> {};
template <typename T>
struct DescendingPtr : SortDetails::CKeyOrder<SortDetails::CPointedKey, true> {};
template <typename T, typename M, M T::*member>
struct AscendingPtrByMember : SortDetails::CKeyOrder<SortDetails::CPointedMemberKey<T, M, member>, false> {};
template <typename T, typename M, M T::*member>
struct DescendingPtrByMember : SortDetails::CKeyOrder<SortDetails::CPointedMemberKey<T, M, member>, true> {};
template <typename T, typename R, R (T::*method)() const>
struct AscendingPtrByMethod : SortDetails::CKeyOrder<SortDetails::CPointedMethodKey<T, R, method>, false> {};
template <typename T, typename R, R (T::*method)() const>
struct DescendingPtrByMethod : SortDetails::CKeyOrder<SortDetails::CPointedMethodKey<T, R, method>, true> {};

// Orders by a three-way compare function of two pointers to elements.
template <typename T>
class CCompareByFunction {
public:
    typedef int (*TCompareFunction)(const T*, const T*);
    explicit CCompareByFunction(TCompareFunction compare) : compare(compare) {}
    bool Predicate(const T& a, const T& b) const { return compare(&a, &b) < 0; }
    bool IsEqual(const T& a, const T& b) const { return compare(&a, &b) == 0; }
    void Swap(T& a, T& b) const { PObj::swap(a, b); }

private:
    TCompareFunction compare;
};

// Orders node pointers by a three-way compare function of two nodes (the list sorts).
template <typename T>
class CNodesCompare {
public:
    typedef int (*TCompareFunction)(const T*, const T*);
    explicit CNodesCompare(TCompareFunction compare) : compare(compare) {}
    bool Predicate(const T* a, const T* b) const { return compare(a, b) < 0; }
    bool IsEqual(const T* a, const T* b) const { return compare(a, b) == 0; }
    void Swap(T*& a, T*& b) const { PObj::swap(a, b); }

private:
    TCompareFunction compare;
};

// --- sorting ---------------------------------------------------------------------------------------

// Selection pass for short segments: moves the largest remaining element to the end each round.
template <typename T, typename TComparator>
void InsertionSort(T* data, int count, TComparator* comparator)
{
    for (int last = count - 1; last >= 1; last--) {
        int best = last;
        for (int k = last - 1; k >= 0; k--)
            if (comparator->Predicate(data[best], data[k]))
                best = k;
        if (best != last)
            comparator->Swap(data[best], data[last]);
    }
}

// Hoare partition around the middle element; answers the pivot's final index. Elements equal to the
// pivot stop both scans, so runs of equal keys are split evenly.
template <typename T, typename TComparator>
int divideArray(T* data, int count, TComparator* comparator)
{
    comparator->Swap(data[0], data[count / 2]);
    int i = 1;
    int j = count;
    for (;;) {
        while (i < count && comparator->Predicate(data[i], data[0]))
            i++;
        j--;
        while (j > 0 && comparator->Predicate(data[0], data[j]))
            j--;
        if (j < i)
            break;
        comparator->Swap(data[i], data[j]);
        i++;
    }
    if (j != 0)
        comparator->Swap(data[0], data[j]);
    return j;
}

// Non-recursive quick sort (not stable). The smaller part is sorted first and the larger one kept
// on a fixed table, which therefore never holds more than log2(count) segments.
template <typename T, typename TComparator>
void doQuickSort(T* data, int count, TComparator* comparator)
{
    if (count < 2)
        return;
    struct CSegment {
        T* data;
        int count;
    };
    CSegment pending[64];
    int pendingCount = 0;
    T* current = data;
    int currentCount = count;
    for (;;) {
        if (currentCount > 8) {
            int pivot = divideArray(current, currentCount, comparator);
            T* right = current + pivot + 1;
            int rightCount = currentCount - pivot - 1;
            if (pivot < rightCount) {
                if (rightCount > 1)
                    pending[pendingCount++] = CSegment{right, rightCount};
                if (pivot > 1) {
                    currentCount = pivot;
                    continue;
                }
            } else {
                if (pivot > 1)
                    pending[pendingCount++] = CSegment{current, pivot};
                if (rightCount > 1) {
                    current = right;
                    currentCount = rightCount;
                    continue;
                }
            }
        } else {
            InsertionSort(current, currentCount, comparator);
        }
        if (pendingCount == 0)
            return;
        pendingCount--;
        current = pending[pendingCount].data;
        currentCount = pending[pendingCount].count;
    }
}

template <typename T, typename TComparator>
void QuickSort(T* data, int count, TComparator* comparator)
{
    doQuickSort(data, count, comparator);
}

template <typename T>
void QuickSort(T* data, int count)
{
    Ascending<T> comparator;
    doQuickSort(data, count, &comparator);
}

// Each adjacent pair is in order when the first comes before the second or equals it.
template <typename T, typename TComparator>
bool isSorted(const T* data, int count, TComparator* comparator)
{
    for (int i = 0; i + 1 < count; i++)
        if (!comparator->Predicate(data[i], data[i + 1]) && !comparator->IsEqual(data[i], data[i + 1]))
            return false;
    return true;
}

template <typename T>
bool IsSorted(const T* data, int count)
{
    Ascending<T> comparator;
    return isSorted(data, count, &comparator);
}

// Merges 'other', sorted under the comparator, into the sorted array 'target' in place, from the
// end. Equal elements of 'other' end before those of 'target'. TArray offers Size, GetPtr,
// SetBufferSize and SetSize (the dynamic and fast arrays); 'other' must not be 'target'.
template <typename TArray, typename TOtherArray, typename TComparator>
void doSortedMerge(TArray& target, const TOtherArray& other, TComparator* comparator)
{
    const int count = target.Size();
    const int otherCount = other.Size();
    if (otherCount == 0)
        return;
    target.SetBufferSize(count + otherCount);
    target.SetSize(count + otherCount);
    auto* data = target.GetPtr();
    const auto* source = other.GetPtr();
    int i = count - 1;
    int j = otherCount - 1;
    while (i >= 0 && j >= 0) {
        if (comparator->Predicate(data[i], source[j])) {
            data[i + j + 1] = source[j];
            j--;
        } else {
            data[i + j + 1] = data[i];
            i--;
        }
    }
    for (; j >= 0; j--)
        data[j] = source[j];
}

}  // namespace PObj
