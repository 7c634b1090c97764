// The paged bit set, a set of fixed capacity for large sparse domains whose pages are allocated
// when first written, and the set of wide characters built on it.
#pragma once

#include "PObj/BitSet.h"
#include "PObj/MemoryManagers.h"

namespace PObj {

// The allocator of the pages of wide-character sets.
class CUnicodeSetAllocator {
public:
    static void* Alloc(int bytes)
    {
        void* p = doAlloc(bytes > 0 ? static_cast<size_t>(bytes) : 1);
        if (!p)
            ThrowMemoryException();
        return p;
    }
    static void Free(void* p) { doFree(p); }
};

// A set of the integers 0 .. MaxBits-1 stored in pages of PageBits bits. The object is its table of
// page pointers; a page is allocated when an operation writes into it. An absent page reads as all
// clear; a present page may be empty. No operation checks its arguments: elements lie in
// [0, MaxBits) and FindPrevElement takes values from 0.
template <int MaxBits, int PageBits, typename Allocator = CurrentMemoryManager>
class CPagedBitSet {
    static_assert(MaxBits > 0 && PageBits > 0, "a paged set holds at least one page");

public:
    static constexpr int PageCount = static_cast<int>((static_cast<long long>(MaxBits) + PageBits - 1) / PageBits);
    // Bit positions of the last page that lie inside the capacity.
    static constexpr int LastPageBits = MaxBits - (PageCount - 1) * PageBits;
    typedef CBitSet<PageBits> CPage;

    CPagedBitSet() { clearTable(); }
    // Copies the pages that hold elements.
    CPagedBitSet(const CPagedBitSet& other)
    {
        clearTable();
        try {
            for (int i = 0; i < PageCount; i++)
                if (other.pages[i])
                    pages[i] = allocatePageCopy(other.pages[i]);
        } catch (...) {
            Reset();
            throw;
        }
    }
    ~CPagedBitSet() { Reset(); }

    // Frees every page.
    void Reset()
    {
        for (int i = 0; i < PageCount; i++)
            if (pages[i]) {
                freePage(pages[i]);
                pages[i] = nullptr;
            }
    }

    bool Has(int e) const
    {
        const CPage* page = pages[pageIndex(e)];
        return page && page->Has(bitInPage(e));
    }
    // Adds one element; its page is created when absent.
    void Set(int e) { pageFor(pageIndex(e))->Set(bitInPage(e)); }
    // Removes one element; an absent page stays absent, a present one stays allocated.
    void Reset(int e)
    {
        if (CPage* page = pages[pageIndex(e)])
            page->Reset(bitInPage(e));
    }
    void Set(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Set); }
    void Reset(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Reset); }
    void Invert(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Invert); }

    // Empties the set and keeps its pages, every word zero.
    void Clean()
    {
        for (int i = 0; i < PageCount; i++)
            if (pages[i])
                pages[i]->Clean();
    }
    // The complement within [0, MaxBits) in place: every page is made to exist.
    void Invert()
    {
        for (int i = 0; i < PageCount; i++) {
            CPage* page = pageFor(static_cast<unsigned>(i));
            *page = ~*page;
        }
        clearBeyondCapacity();
    }
    int ElementsCount() const
    {
        int count = 0;
        for (int i = 0; i < PageCount; i++)
            if (pages[i])
                count += pages[i]->ElementsCount();
        return count;
    }
    // Containment page by page; an absent page is an empty one.
    bool operator<=(const CPagedBitSet& other) const
    {
        for (int i = 0; i < PageCount; i++) {
            const CPage* a = pages[i];
            const CPage* b = other.pages[i];
            if (a && !(b ? *a <= *b : a->IsEmpty()))
                return false;
        }
        return true;
    }
    int FindFirstElement() const { return FindNextElement(-1); }
    int FindLastElement() const { return FindPrevElement(MaxBits); }

    // Whether the set holds no element at all.
    bool IsEmpty() const
    {
        for (int i = 0; i < PageCount; i++)
            if (pages[i] && !pages[i]->IsEmpty())
                return false;
        return true;
    }
    // Whether no element lies in first .. first + count - 1; count 0 gives true.
    bool IsEmpty(int first, int count) const
    {
        if (count <= 0)
            return true;
        const int last = first + (count - 1);
        const unsigned p = pageIndex(first);
        const unsigned q = pageIndex(last);
        for (unsigned i = p; i <= q; i++) {
            const CPage* page = pages[i];
            if (!page)
                continue;
            const int from = i == p ? bitInPage(first) : 0;
            const int to = i == q ? bitInPage(last) : PageBits - 1;
            if (!BitSetDetail::IsRangeEmpty(page->Words(), from, to))
                return false;
        }
        return true;
    }

    // The smallest element above from (from -1 searches from 0), or -1.
    int FindNextElement(int from) const
    {
        unsigned i = 0;
        int bit = -1;
        if (from >= 0) {
            i = pageIndex(from);
            bit = bitInPage(from);
        }
        for (; i < static_cast<unsigned>(PageCount); i++, bit = -1) {
            if (!pages[i])
                continue;
            const int found = pages[i]->FindNextElement(bit);
            if (found != -1)
                return static_cast<int>(i) * PageBits + found;
        }
        return -1;
    }
    // The greatest element below from, or -1; from >= MaxBits searches the whole set.
    int FindPrevElement(int from) const
    {
        if (from <= 0)
            return -1;
        int i = PageCount - 1;
        int bit = PageBits;
        if (from < MaxBits) {
            i = static_cast<int>(pageIndex(from));
            bit = bitInPage(from);
        }
        for (; i >= 0; i--, bit = PageBits) {
            if (!pages[i])
                continue;
            const int found = pages[i]->FindPrevElement(bit);
            if (found != -1)
                return i * PageBits + found;
        }
        return -1;
    }

    // Page by page: a copy of the other's words, or no page where the other has none (an empty page
    // of the other creates none here).
    CPagedBitSet& operator=(const CPagedBitSet& other)
    {
        if (&other == this)
            return *this;
        for (int i = 0; i < PageCount; i++) {
            if (!other.pages[i]) {
                if (pages[i]) {
                    freePage(pages[i]);
                    pages[i] = nullptr;
                }
            } else if (pages[i]) {
                *pages[i] = *other.pages[i];
            } else {
                pages[i] = allocatePageCopy(other.pages[i]);
            }
        }
        return *this;
    }
    CPagedBitSet& operator|=(const CPagedBitSet& other)
    {
        for (int i = 0; i < PageCount; i++) {
            if (!other.pages[i])
                continue;
            if (pages[i])
                *pages[i] |= *other.pages[i];
            else
                pages[i] = allocatePageCopy(other.pages[i]);
        }
        return *this;
    }
    // Pages the other set lacks are cleared and kept.
    CPagedBitSet& operator&=(const CPagedBitSet& other)
    {
        for (int i = 0; i < PageCount; i++) {
            if (!pages[i])
                continue;
            if (other.pages[i])
                *pages[i] &= *other.pages[i];
            else
                pages[i]->Clean();
        }
        return *this;
    }
    CPagedBitSet& operator-=(const CPagedBitSet& other)
    {
        for (int i = 0; i < PageCount; i++)
            if (pages[i] && other.pages[i])
                *pages[i] -= *other.pages[i];
        return *this;
    }
    // Where the other set has a page (even an empty one) this set gets one.
    CPagedBitSet& operator^=(const CPagedBitSet& other)
    {
        for (int i = 0; i < PageCount; i++) {
            if (!other.pages[i])
                continue;
            CPage* page = pageFor(static_cast<unsigned>(i));
            uint32_t* words = page->Words();
            const uint32_t* otherWords = other.pages[i]->Words();
            for (int w = 0; w < CPage::WordCount; w++)
                words[w] ^= otherWords[w];
        }
        return *this;
    }
    CPagedBitSet operator|(const CPagedBitSet& other) const
    {
        CPagedBitSet result(*this);
        result |= other;
        return result;
    }
    CPagedBitSet operator&(const CPagedBitSet& other) const
    {
        CPagedBitSet result(*this);
        result &= other;
        return result;
    }
    CPagedBitSet operator^(const CPagedBitSet& other) const
    {
        CPagedBitSet result(*this);
        result ^= other;
        return result;
    }
    // The complement within [0, MaxBits): every page exists in the result.
    CPagedBitSet operator~() const
    {
        CPagedBitSet result(*this);
        result.Invert();
        return result;
    }
    // Page by page; an absent page equals an empty one.
    bool operator==(const CPagedBitSet& other) const
    {
        for (int i = 0; i < PageCount; i++) {
            const CPage* a = pages[i];
            const CPage* b = other.pages[i];
            if (a && b) {
                if (*a != *b)
                    return false;
            } else if ((a && !a->IsEmpty()) || (b && !b->IsEmpty())) {
                return false;
            }
        }
        return true;
    }
    bool operator!=(const CPagedBitSet& other) const { return !(*this == other); }

    // The page of the given index, or null.
    const CPage* Page(int index) const { return pages[index]; }

    // --- internals ----------------------------------------------------------------------------
    static unsigned pageIndex(int e) { return static_cast<unsigned>(e) / PageBits; }
    static int bitInPage(int e) { return static_cast<int>(static_cast<unsigned>(e) % PageBits); }
    static CPage* allocatePage()
    {
        return ::new (Allocator::Alloc(static_cast<int>(sizeof(CPage)))) CPage();
    }
    // A copy of a page, or null for a page without elements.
    static CPage* allocatePageCopy(const CPage* source)
    {
        if (source->IsEmpty())
            return nullptr;
        return ::new (Allocator::Alloc(static_cast<int>(sizeof(CPage)))) CPage(*source);
    }
    static void freePage(CPage* page) { Allocator::Free(page); }

    // The page of the given index, created empty when absent.
    CPage* pageFor(unsigned index)
    {
        if (!pages[index])
            pages[index] = allocatePage();
        return pages[index];
    }
    // Drops bits of the last page that lie at or beyond the capacity.
    void clearBeyondCapacity()
    {
        if (LastPageBits < PageBits && pages[PageCount - 1])
            pages[PageCount - 1]->Reset(LastPageBits, PageBits - LastPageBits);
    }

    void store(CArchive& archive) const
    {
        CBitSet<PageCount> present;
        for (int i = 0; i < PageCount; i++)
            if (pages[i] && !pages[i]->IsEmpty())
                present.Set(i);
        archive << present;
        for (int i = present.FindFirstElement(); i != -1; i = present.FindNextElement(i))
            archive << *pages[i];
    }
    // A presence bit beyond the page table, or fewer page bytes than the presence set names, raises
    // ERR_BAD_ARCHIVE; the set is then left empty.
    void load(CArchive& archive)
    {
        Reset();
        CBitSet<PageCount> present;
        BitSetDetail::ReadWords(archive, present.Words(), CBitSet<PageCount>::WordCount);
        if ((present.Words()[CBitSet<PageCount>::WordCount - 1] & ~CBitSet<PageCount>::LastWordMask) != 0)
            GenerateCheck(ERR_BAD_ARCHIVE, archive.Name());
        archive.CheckCount(present.ElementsCount(), 4 * CPage::WordCount);
        try {
            for (int i = present.FindFirstElement(); i != -1; i = present.FindNextElement(i))
                archive >> *pageFor(static_cast<unsigned>(i));
            clearBeyondCapacity();
        } catch (...) {
            Reset();
            throw;
        }
    }

private:
    void clearTable()
    {
        for (int i = 0; i < PageCount; i++)
            pages[i] = nullptr;
    }
    void applyToRange(int first, int count, BitSetDetail::TRangeOperation operation)
    {
        if (count <= 0)
            return;
        const int last = first + (count - 1);
        const unsigned p = pageIndex(first);
        const unsigned q = pageIndex(last);
        for (unsigned i = p; i <= q; i++) {
            CPage* page = operation == BitSetDetail::RO_Reset ? pages[i] : pageFor(i);
            if (!page)
                continue;
            const int from = i == p ? bitInPage(first) : 0;
            const int to = i == q ? bitInPage(last) : PageBits - 1;
            BitSetDetail::ApplyToRange(page->Words(), from, to - from + 1, operation);
        }
    }

    CPage* pages[PageCount];
};

// A presence set of ceil(PageCount / 32) words (bit i: page i exists and holds an element), then
// the words of each such page in ascending order. Nothing else.
template <int MaxBits, int PageBits, typename Allocator>
CArchive& operator<<(CArchive& archive, const CPagedBitSet<MaxBits, PageBits, Allocator>& set)
{
    set.store(archive);
    return archive;
}
template <int MaxBits, int PageBits, typename Allocator>
CArchive& operator>>(CArchive& archive, CPagedBitSet<MaxBits, PageBits, Allocator>& set)
{
    set.load(archive);
    return archive;
}

// The set of wide characters (UTF-16 code units, 0 to 65535), in 64 pages of 1024 characters.
// A character outside that range is in no set and is ignored when a text is added.
class CUnicodeSet : public CPagedBitSet<65536, 1024, CUnicodeSetAllocator> {
public:
    typedef CPagedBitSet<65536, 1024, CUnicodeSetAllocator> TPagedSet;

    CUnicodeSet() {}
    CUnicodeSet(const CUnicodeSet& other) : TPagedSet(other) {}
    CUnicodeSet(const TPagedSet& other) : TPagedSet(other) {}
    // The set of the characters of a zero-terminated text.
    explicit CUnicodeSet(const wchar_t* text) { *this |= text; }

    bool Has(wchar_t c) const { return isCharacter(c) && TPagedSet::Has(static_cast<int>(c)); }
    // Whether every character of the text (of its first n characters) is in the set; true when there
    // are none.
    bool Has(const wchar_t* text) const
    {
        for (; *text != 0; text++)
            if (!Has(*text))
                return false;
        return true;
    }
    bool Has(const wchar_t* text, int n) const
    {
        for (int i = 0; i < n; i++)
            if (!Has(text[i]))
                return false;
        return true;
    }
    // Whether at least one character of the text (of its first n characters) is in the set.
    bool HasOneOf(const wchar_t* text) const
    {
        for (; *text != 0; text++)
            if (Has(*text))
                return true;
        return false;
    }
    bool HasOneOf(const wchar_t* text, int n) const
    {
        for (int i = 0; i < n; i++)
            if (Has(text[i]))
                return true;
        return false;
    }

    CUnicodeSet& operator=(const CUnicodeSet& other)
    {
        TPagedSet::operator=(other);
        return *this;
    }
    CUnicodeSet& operator|=(const CUnicodeSet& other)
    {
        TPagedSet::operator|=(other);
        return *this;
    }
    CUnicodeSet& operator&=(const CUnicodeSet& other)
    {
        TPagedSet::operator&=(other);
        return *this;
    }
    CUnicodeSet& operator-=(const CUnicodeSet& other)
    {
        TPagedSet::operator-=(other);
        return *this;
    }
    CUnicodeSet& operator^=(const CUnicodeSet& other)
    {
        TPagedSet::operator^=(other);
        return *this;
    }
    // Adds, toggles, or keeps only the characters of a text.
    CUnicodeSet& operator|=(const wchar_t* text)
    {
        for (; *text != 0; text++)
            if (isCharacter(*text))
                Set(static_cast<int>(*text));
        return *this;
    }
    CUnicodeSet& operator^=(const wchar_t* text)
    {
        for (; *text != 0; text++)
            if (isCharacter(*text))
                Invert(static_cast<int>(*text), 1);
        return *this;
    }
    CUnicodeSet& operator&=(const wchar_t* text)
    {
        const CUnicodeSet other(text);
        TPagedSet::operator&=(other);
        return *this;
    }

    CUnicodeSet operator|(const CUnicodeSet& other) const { return CUnicodeSet(TPagedSet::operator|(other)); }
    CUnicodeSet operator&(const CUnicodeSet& other) const { return CUnicodeSet(TPagedSet::operator&(other)); }
    CUnicodeSet operator~() const { return CUnicodeSet(TPagedSet::operator~()); }
    CUnicodeSet operator|(const wchar_t* text) const
    {
        CUnicodeSet result(*this);
        result |= text;
        return result;
    }
    CUnicodeSet operator^(const wchar_t* text) const
    {
        CUnicodeSet result(*this);
        result ^= text;
        return result;
    }

private:
    static bool isCharacter(wchar_t c) { return c >= 0 && c < 65536; }
};

}  // namespace PObj
