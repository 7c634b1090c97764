// The unbounded sparse bit set: only pages that hold elements exist, in a list sorted by page number.
#pragma once

#include <climits>
#include <cstring>

#include "PObj/BitSet.h"
#include "PObj/List.h"

namespace PObj {

// A set of non-negative integers. Element e lies in page e / PageBits at bit e % PageBits. Page
// numbers strictly ascend along the list and no page in it is empty. The pages point back to their
// list, so the set cannot move bytewise: an array relocates it by copy.
template <int PageBits, typename Allocator = CurrentMemoryManager>
class CDynamicPagedBitSet {
    static_assert(PageBits > 0, "a page holds at least one element");

public:
    typedef CBitSet<PageBits> TBits;

    // A page: one allocation through the set's allocator.
    class CPage : public CListNode<CPage, CList<CPage>> {
    public:
        explicit CPage(int number) : number(number) {}
        CPage(int number, const TBits& bits) : number(number), bits(bits) {}
        static void* operator new(size_t size) { return Allocator::Alloc(static_cast<int>(size)); }
        static void operator delete(void* p) { Allocator::Free(p); }

        int32_t number;
        TBits bits;
    };

    CDynamicPagedBitSet() {}
    CDynamicPagedBitSet(const CDynamicPagedBitSet& other) { other.copyTo(*this); }
    CDynamicPagedBitSet& operator=(const CDynamicPagedBitSet& other)
    {
        other.copyTo(*this);
        return *this;
    }

    const CList<CPage>& Pages() const { return pages; }
    // The pages themselves: a page detached from one set may be appended to another in order.
    CList<CPage>& Pages() { return pages; }
    bool IsEmpty() const { return pages.IsEmpty(); }
    void DeleteAll() { pages.DeleteAll(); }

    bool Has(int e) const
    {
        const int number = e / PageBits;
        for (const CPage* page = pages.First(); page; page = page->Next())
            if (page->number >= number)
                return page->number == number && page->bits.Has(e % PageBits);
        return false;
    }
    CDynamicPagedBitSet& operator|=(int e)
    {
        const int number = e / PageBits;
        CPage* page = firstPageFrom(number);
        if (!page || page->number != number)
            page = insertBefore(page, new CPage(number));
        page->bits.Set(e % PageBits);
        return *this;
    }
    // Removes one element; its page is deleted when left empty.
    void Reset(int e)
    {
        CPage* page = firstPageFrom(e / PageBits);
        if (!page || page->number != e / PageBits)
            return;
        page->bits.Reset(e % PageBits);
        if (page->bits.IsEmpty())
            delete page;
    }

    // Inverts one element: adds it, or removes it and deletes a page left empty.
    void Invert(int e)
    {
        if (Has(e))
            Reset(e);
        else
            *this |= e;
    }
    // Keeps only e, when it is an element.
    CDynamicPagedBitSet& operator&=(int e)
    {
        const bool had = Has(e);
        DeleteAll();
        if (had)
            *this |= e;
        return *this;
    }

    int FindLastElement() const
    {
        const CPage* page = pages.Last();
        return page ? position(page, page->bits.FindPrevElement(PageBits)) : -1;
    }
    int FindFirstElement() const
    {
        const CPage* page = pages.First();
        return page ? position(page, page->bits.FindFirstElement()) : -1;
    }
    // The smallest element above from (from may be -1), or -1.
    int FindNextElement(int from) const
    {
        const int number = from < 0 ? 0 : from / PageBits;
        const int bit = from < 0 ? -1 : from % PageBits;
        for (const CPage* page = pages.First(); page; page = page->Next()) {
            if (page->number < number)
                continue;
            if (page->number > number)
                return position(page, page->bits.FindFirstElement());
            const int found = page->bits.FindNextElement(bit);
            if (found != -1)
                return position(page, found);
        }
        return -1;
    }
    // The greatest element below from (from >= 0), or -1.
    int FindPrevElement(int from) const
    {
        const int number = from / PageBits;
        const int bit = from % PageBits;
        for (const CPage* page = pages.Last(); page; page = page->Prev()) {
            if (page->number > number)
                continue;
            const int found = page->bits.FindPrevElement(page->number == number ? bit : PageBits);
            if (found != -1)
                return position(page, found);
        }
        return -1;
    }

    // Every page the range touches is made to exist, then the range's bits are set.
    void Set(int first, int count) { changeRange(first, count, BitSetDetail::RO_Set); }
    // Like Set, toggling; pages left empty are deleted.
    void Invert(int first, int count) { changeRange(first, count, BitSetDetail::RO_Invert); }
    // Clears the range in the pages that exist; pages left empty are deleted.
    void Reset(int first, int count)
    {
        if (count <= 0)
            return;
        const int last = first + (count - 1);
        const int p = first / PageBits;
        const int q = last / PageBits;
        for (CPage* page = firstPageFrom(p); page && page->number <= q;) {
            CPage* next = page->Next();
            applyInPage(page, p, q, first, last, BitSetDetail::RO_Reset);
            page = next;
        }
    }

    CDynamicPagedBitSet& operator|=(const CDynamicPagedBitSet& other)
    {
        if (&other == this)
            return *this;
        CPage* page = pages.First();
        for (const CPage* theirs = other.pages.First(); theirs;) {
            if (page && page->number < theirs->number) {
                page = page->Next();
            } else if (page && page->number == theirs->number) {
                page->bits |= theirs->bits;
                page = page->Next();
                theirs = theirs->Next();
            } else {
                insertBefore(page, new CPage(theirs->number, theirs->bits));
                theirs = theirs->Next();
            }
        }
        return *this;
    }
    CDynamicPagedBitSet& operator&=(const CDynamicPagedBitSet& other)
    {
        if (&other == this)
            return *this;
        const CPage* theirs = other.pages.First();
        for (CPage* page = pages.First(); page;) {
            CPage* next = page->Next();
            if (theirs && theirs->number < page->number) {
                theirs = theirs->Next();
                continue;
            }
            if (theirs && theirs->number == page->number) {
                page->bits &= theirs->bits;
                theirs = theirs->Next();
                if (page->bits.IsEmpty())
                    delete page;
            } else {
                delete page;
            }
            page = next;
        }
        return *this;
    }
    // The symmetric difference; with the set itself it empties the set.
    CDynamicPagedBitSet& operator^=(const CDynamicPagedBitSet& other)
    {
        if (&other == this) {
            DeleteAll();
            return *this;
        }
        CPage* page = pages.First();
        for (const CPage* theirs = other.pages.First(); theirs;) {
            if (page && page->number < theirs->number) {
                page = page->Next();
            } else if (page && page->number == theirs->number) {
                CPage* next = page->Next();
                uint32_t* words = page->bits.Words();
                for (int w = 0; w < TBits::WordCount; w++)
                    words[w] ^= theirs->bits.Words()[w];
                if (page->bits.IsEmpty())
                    delete page;
                page = next;
                theirs = theirs->Next();
            } else {
                insertBefore(page, new CPage(theirs->number, theirs->bits));
                theirs = theirs->Next();
            }
        }
        return *this;
    }
    // Containment: every page of this set has a page of its number in the other holding its bits.
    bool operator<=(const CDynamicPagedBitSet& other) const
    {
        const CPage* theirs = other.pages.First();
        for (const CPage* page = pages.First(); page; page = page->Next()) {
            while (theirs && theirs->number < page->number)
                theirs = theirs->Next();
            if (!theirs || theirs->number != page->number || !(page->bits <= theirs->bits))
                return false;
        }
        return true;
    }
    // Orders two sets page by page: a smaller page number first, then the page's words as bytes;
    // the set with further pages is the greater. 0 for equal sets.
    int Compare(const CDynamicPagedBitSet& other) const
    {
        const CPage* a = pages.First();
        const CPage* b = other.pages.First();
        for (; a && b; a = a->Next(), b = b->Next()) {
            if (a->number != b->number)
                return a->number < b->number ? -1 : 1;
            const int result = memcmp(a->bits.Words(), b->bits.Words(), sizeof(uint32_t) * TBits::WordCount);
            if (result != 0)
                return result;
        }
        return a ? 1 : b ? -1 : 0;
    }
    bool operator==(const CDynamicPagedBitSet& other) const { return Compare(other) == 0; }
    bool operator!=(const CDynamicPagedBitSet& other) const { return Compare(other) != 0; }
    // Over the pages from the first: hash * 33 + the page's hash, itself hash * 33 + word over its
    // words from the first, from 0; page numbers do not enter it.
    int HashKey() const
    {
        uint32_t hash = 0;
        for (const CPage* page = pages.First(); page; page = page->Next()) {
            uint32_t pageHash = 0;
            for (int i = 0; i < TBits::WordCount; i++)
                pageHash = pageHash * 33 + page->bits.Words()[i];
            hash = hash * 33 + pageHash;
        }
        return static_cast<int>(hash);
    }

    CDynamicPagedBitSet operator^(const CDynamicPagedBitSet& other) const
    {
        CDynamicPagedBitSet result(*this);
        result ^= other;
        return result;
    }
    // A set holding e when e is in this set, else no element.
    CDynamicPagedBitSet operator&(int e) const
    {
        CDynamicPagedBitSet result;
        if (Has(e))
            result |= e;
        return result;
    }

    // Empties the target, then appends a copy of every page in order. An empty page in this set is
    // an internal error and is not copied.
    void copyTo(CDynamicPagedBitSet& target) const
    {
        if (&target == this)
            return;
        target.DeleteAll();
        for (const CPage* page = pages.First(); page; page = page->Next()) {
            if (page->bits.IsEmpty()) {
                POBJ_INTERNAL_ERROR();
                continue;
            }
            target.pages.AddLast(new CPage(page->number, page->bits));
        }
    }

    // Every element e becomes e + 1.
    void ShiftForward()
    {
        bool carry = false;
        for (CPage* page = pages.First(); page;) {
            CPage* next = page->Next();
            const bool out = shiftUp(page->bits, carry);
            carry = false;
            if (out) {
                if (next && next->number == page->number + 1) {
                    carry = true;
                } else {
                    CPage* added = new CPage(page->number + 1);
                    added->bits.Set(0);
                    page->InsertNext(added);
                }
            }
            if (page->bits.IsEmpty())
                delete page;
            page = next;
        }
    }
    // Every element e becomes e - 1. Element 0 must not be in the set: it is dropped with an
    // internal error.
    void ShiftBackward()
    {
        bool carry = false;
        bool lostZero = false;
        for (CPage* page = pages.Last(); page;) {
            CPage* prev = page->Prev();
            const bool out = page->bits.Has(0);
            shiftDown(page->bits, carry);
            carry = false;
            if (out) {
                if (page->number == 0) {
                    lostZero = true;
                } else if (prev && prev->number == page->number - 1) {
                    carry = true;
                } else {
                    CPage* added = new CPage(page->number - 1);
                    added->bits.Set(PageBits - 1);
                    page->InsertPrev(added);
                }
            }
            if (page->bits.IsEmpty())
                delete page;
            page = prev;
        }
        if (lostZero)
            POBJ_INTERNAL_ERROR();
    }

    // --- archive ------------------------------------------------------------------------------
    void store(CArchive& archive) const
    {
        archive << pages.NumberOfChildren();
        for (const CPage* page = pages.First(); page; page = page->Next()) {
            archive << static_cast<int>(page->number);
            archive << page->bits;
        }
    }
    // Refuses with ERR_BAD_ARCHIVE a negative or impossible page count, page numbers that are
    // negative or not ascending, empty pages and elements beyond the integer range; the set is then
    // left empty.
    void load(CArchive& archive)
    {
        DeleteAll();
        int count = 0;
        archive >> count;
        archive.CheckCount(count, 4 + 4 * TBits::WordCount);
        try {
            long long previous = -1;
            for (int i = 0; i < count; i++) {
                int number = 0;
                TBits bits;
                archive >> number;
                archive >> bits;
                if (number <= previous || bits.IsEmpty() ||
                    static_cast<long long>(number) * PageBits + bits.FindPrevElement(PageBits) > INT_MAX)
                    GenerateCheck(ERR_BAD_ARCHIVE, archive.Name());
                pages.AddLast(new CPage(number, bits));
                previous = number;
            }
        } catch (...) {
            DeleteAll();
            throw;
        }
    }

private:
    static int position(const CPage* page, int bit) { return page->number * PageBits + bit; }

    // The first page whose number is at least the given one, or null.
    CPage* firstPageFrom(int number)
    {
        CPage* page = pages.First();
        while (page && page->number < number)
            page = page->Next();
        return page;
    }
    // Links a new page before the given one, or at the end when it is null.
    CPage* insertBefore(CPage* place, CPage* page)
    {
        if (place)
            place->InsertPrev(page);
        else
            pages.AddLast(page);
        return page;
    }
    // Applies the operation to the part of the range first .. last (pages p .. q) inside the page;
    // deletes the page when it is left empty.
    static void applyInPage(CPage* page, int p, int q, int first, int last, BitSetDetail::TRangeOperation operation)
    {
        const int from = page->number == p ? first % PageBits : 0;
        const int to = page->number == q ? last % PageBits : PageBits - 1;
        BitSetDetail::ApplyToRange(page->bits.Words(), from, to - from + 1, operation);
        if (page->bits.IsEmpty())
            delete page;
    }
    void changeRange(int first, int count, BitSetDetail::TRangeOperation operation)
    {
        if (count <= 0)
            return;
        const int last = first + (count - 1);
        const int p = first / PageBits;
        const int q = last / PageBits;
        CPage* page = firstPageFrom(p);
        for (long long n = p; n <= q; n++) {
            CPage* target = page;
            if (page && page->number == n)
                page = page->Next();
            else
                target = insertBefore(page, new CPage(static_cast<int>(n)));
            applyInPage(target, p, q, first, last, operation);
        }
    }
    // Shifts the page's bits up by one, the carry entering at bit 0; answers the bit shifted out.
    static bool shiftUp(TBits& bits, bool carryIn)
    {
        const bool out = bits.Has(PageBits - 1);
        uint32_t carry = carryIn ? 1u : 0u;
        uint32_t* words = bits.Words();
        for (int w = 0; w < TBits::WordCount; w++) {
            const uint32_t next = words[w] >> 31;
            words[w] = (words[w] << 1) | carry;
            carry = next;
        }
        bits.ClearTail();
        return out;
    }
    // Shifts the page's bits down by one, the carry entering at bit PageBits - 1.
    static void shiftDown(TBits& bits, bool carryIn)
    {
        uint32_t carry = 0;
        uint32_t* words = bits.Words();
        for (int w = TBits::WordCount - 1; w >= 0; w--) {
            const uint32_t next = words[w] & 1u;
            words[w] = (words[w] >> 1) | (carry << 31);
            carry = next;
        }
        if (carryIn)
            bits.Set(PageBits - 1);
    }

    CList<CPage> pages;
};

// The page count, then per page its number and its words as raw bytes.
template <int PageBits, typename Allocator>
CArchive& operator<<(CArchive& archive, const CDynamicPagedBitSet<PageBits, Allocator>& set)
{
    set.store(archive);
    return archive;
}
template <int PageBits, typename Allocator>
CArchive& operator>>(CArchive& archive, CDynamicPagedBitSet<PageBits, Allocator>& set)
{
    set.load(archive);
    return archive;
}

}  // namespace PObj
