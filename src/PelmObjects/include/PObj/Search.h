// Searching element ranges with the comparators of the sorts. The key is always the first argument
// of the comparator's Predicate and IsEqual; it may be an element or a value of the compared
// member's or method result's type.
#pragma once

#include "PObj/Sort.h"

namespace PObj {

// The index just after the last element that is not after the key: inserting the key there keeps
// the range sorted and places it after the elements equal to it. 0 for an empty range.
template <typename TKey, typename T, typename TComparator>
int doFindInsertionPoint(const TKey& key, const T* data, int count, TComparator* comparator)
{
    // Throughout the loop, each element before lo has been found not after the key and each one
    // from hi on after it, provided the range is already sorted by this same comparator. Nothing
    // here checks that order; on an unsorted range the index returned means nothing.
    int lo = 0;
    // Starts at count and not at count - 1, because the answer is count itself when no element is
    // after the key.
    int hi = count;
    while (lo < hi) {
        // Since lo < hi, mid is at least lo and below hi, so data[mid] lies inside the range and
        // both branches below shrink the interval, which ends the loop.
        int mid = (lo + hi) / 2;
        // An element equal to the key must take the else branch, so Predicate has to be strict
        // (false for equals). For key 5 in {2, 5, 5, 9}, mid = 2 holds 5 and lo becomes 3; then
        // mid = 3 holds 9, hi becomes 3, and the result is 3, just after the second 5.
        if (comparator->Predicate(key, data[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The form without a comparator works in the order of Ascending<T>, so a range sorted by another
// comparator needs the form that takes one.
template <typename TKey, typename T>
int FindInsertionPoint(const TKey& key, const T* data, int count)
{
    Ascending<T> comparator;
    return doFindInsertionPoint(key, data, count, &comparator);
}

// An index of an element equal to the key (the last of several equal ones), or -1.
template <typename TKey, typename T, typename TComparator>
int BinarySearch(const TKey& key, const T* data, int count, TComparator* comparator)
{
    // Elements equal to the key end just before the insertion point, so only its two neighbours
    // are examined afterwards.
    int position = doFindInsertionPoint(key, data, count, comparator);
    // The bound matters when no element is after the key, as position is then count. Predicate has
    // already put this element after the key, so a match here arises only if IsEqual accepts pairs
    // that Predicate still orders.
    if (position < count && comparator->IsEqual(key, data[position]))
        return position;
    // This is the usual match: key 5 in {2, 5, 5, 9} gives position 3, 9 differs, and index 2 is
    // returned. At position 0 there is no element before to read.
    if (position > 0 && comparator->IsEqual(key, data[position - 1]))
        return position - 1;
    // Key 6 in the same range also gives position 3, but neither 9 nor 5 equals it. The -1 does
    // not tell where the key would belong; FindInsertionPoint does.
    return -1;
}

template <typename TKey, typename T>
int BinarySearch(const TKey& key, const T* data, int count)
{
    Ascending<T> comparator;
    // The fourth argument selects the overload with a comparator, so this is not a recursion.
    return BinarySearch(key, data, count, &comparator);
}

// The first index of an element equal to the key, or -1.
template <typename TKey, typename T, typename TComparator>
int LinearSearch(const TKey& key, const T* data, int count, TComparator* comparator)
{
    // Only IsEqual is called, so the range may be in any order, at the cost of up to count
    // comparisons. Among equal elements the lowest index wins: key 5 in {2, 5, 5, 9} gives 1,
    // where BinarySearch gives 2.
    for (int i = 0; i < count; i++)
        if (comparator->IsEqual(key, data[i]))
            return i;
    // Also reached at once for an empty range, without reading data.
    return -1;
}

}  // namespace PObj

// The sorting and searching members of the arrays over their element range (GetPtr, Size).
#define POBJ_SORTED_RANGE_MEMBERS(T)                                                          \
    template <typename TComparator>                                                           \
    void QuickSort(TComparator* comparator)                                                   \
    {                                                                                         \
        ::PObj::QuickSort(GetPtr(), Size(), comparator);                                      \
    }                                                                                         \
    void QuickSort() { ::PObj::QuickSort(GetPtr(), Size()); }                                 \
    void QSort(int (*compare)(const T*, const T*))                                            \
    {                                                                                         \
        ::PObj::CCompareByFunction<T> comparator(compare);                                    \
        ::PObj::QuickSort(GetPtr(), Size(), &comparator);                                     \
    }                                                                                         \
    bool IsSorted() const { return ::PObj::IsSorted(GetPtr(), Size()); }                      \
    template <typename TComparator>                                                           \
    bool IsSorted(TComparator* comparator) const                                              \
    {                                                                                         \
        return ::PObj::isSorted(GetPtr(), Size(), comparator);                                \
    }                                                                                         \
    template <typename TOther, typename TComparator>                                          \
    void SortedMerge(const TOther& other, TComparator* comparator)                            \
    {                                                                                         \
        ::PObj::doSortedMerge(*this, other, comparator);                                      \
    }                                                                                         \
    template <typename TKey>                                                                  \
    int BinarySearch(const TKey& key) const                                                   \
    {                                                                                         \
        return ::PObj::BinarySearch(key, GetPtr(), Size());                                   \
    }                                                                                         \
    template <typename TKey, typename TComparator>                                            \
    int BinarySearch(const TKey& key, TComparator* comparator) const                          \
    {                                                                                         \
        return ::PObj::BinarySearch(key, GetPtr(), Size(), comparator);                       \
    }                                                                                         \
    template <typename TKey>                                                                  \
    int FindInsertionPoint(const TKey& key) const                                             \
    {                                                                                         \
        return ::PObj::FindInsertionPoint(key, GetPtr(), Size());                             \
    }                                                                                         \
    template <typename TKey, typename TComparator>                                            \
    int FindInsertionPoint(const TKey& key, TComparator* comparator) const                    \
    {                                                                                         \
        return ::PObj::doFindInsertionPoint(key, GetPtr(), Size(), comparator);               \
    }                                                                                         \
    template <typename TKey, typename TComparator>                                            \
    int LinearSearch(const TKey& key, TComparator* comparator) const                          \
    {                                                                                         \
        return ::PObj::LinearSearch(key, GetPtr(), Size(), comparator);                       \
    }
