// The growable bit set: a row of 32-bit words that lengthens on demand, its first words inside the
// object.
#pragma once

#include <climits>
#include <cstring>

#include "PObj/BitSet.h"
#include "PObj/FastArray.h"

namespace PObj {

// A set of non-negative integers. Element e is bit (e mod 32) of word (e div 32). Size() is the
// number of words in use times 32; elements beyond it are absent. Trailing zero words may exist and
// do not change the value: comparison, hashing and the archive form ignore them. Elements must be
// non-negative; no operation checks them.
template <int InitialBits, typename Allocator = CurrentMemoryManager>
class CDynamicBitSet {
    static_assert(InitialBits > 0, "the inline buffer holds at least one word");

public:
    static constexpr int InlineWords = (InitialBits + 31) / 32;
    typedef CFastArray<uint32_t, InlineWords, Allocator> TWords;

    CDynamicBitSet() {}
    // Words and word count of the source, trailing zero words included.
    CDynamicBitSet(const CDynamicBitSet& other) : words(other.words) {}
    CDynamicBitSet(const int* elements, int count)
    {
        for (int i = 0; i < count; i++)
            Set(elements[i]);
    }
    CDynamicBitSet& operator=(const CDynamicBitSet& other)
    {
        other.words.CopyTo(words);
        return *this;
    }

    int Size() const { return static_cast<int>(bitCount() < INT_MAX ? bitCount() : INT_MAX); }

    bool Has(int e) const
    {
        const unsigned index = BitSetDetail::WordIndex(e);
        return index < static_cast<unsigned>(words.Size()) && (words[index] & BitSetDetail::Mask(e)) != 0;
    }
    void Set(int e)
    {
        cover(BitSetDetail::WordIndex(e));
        words[BitSetDetail::WordIndex(e)] |= BitSetDetail::Mask(e);
    }
    CDynamicBitSet& operator|=(int e)
    {
        Set(e);
        return *this;
    }
    // Removing an element beyond the words changes nothing; inverting one grows the set.
    void Reset(int e)
    {
        if (BitSetDetail::WordIndex(e) < static_cast<unsigned>(words.Size()))
            words[BitSetDetail::WordIndex(e)] &= ~BitSetDetail::Mask(e);
    }
    void Invert(int e)
    {
        cover(BitSetDetail::WordIndex(e));
        words[BitSetDetail::WordIndex(e)] ^= BitSetDetail::Mask(e);
    }
    // The words in use; null while the set has none.
    uint32_t* GetPtr() { return words.Size() > 0 ? words.GetPtr() : nullptr; }
    const uint32_t* GetPtr() const { return words.Size() > 0 ? words.GetPtr() : nullptr; }

    void Set(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Set); }
    void Reset(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Reset); }
    void Invert(int first, int count) { applyToRange(first, count, BitSetDetail::RO_Invert); }

    bool IsEmpty() const { return isTailEmpty(0); }
    // Whether no element lies in first .. first + count - 1; the range is cut at Size() - 1.
    bool IsEmpty(int first, int count) const
    {
        if (count <= 0 || static_cast<long long>(first) >= bitCount())
            return true;
        long long last = static_cast<long long>(first) + (count - 1);
        if (last >= bitCount())
            last = bitCount() - 1;
        return BitSetDetail::IsRangeEmpty(words.GetPtr(), first, static_cast<int>(last));
    }

    int FindFirstElement() const
    {
        if (words.Size() == 0)
            return -1;
        return Has(0) ? 0 : FindNextElement(0);
    }
    int FindNextElement(int from) const
    {
        return words.Size() == 0 ? -1 : BitSetDetail::FindNext(words.GetPtr(), bitCount(), from);
    }
    // Any from >= 0 is allowed; INT_MAX searches the whole set.
    int FindPrevElement(int from) const
    {
        if (words.Size() == 0)
            return -1;
        if (from > bitCount())
            from = static_cast<int>(bitCount());
        return BitSetDetail::FindPrev(words.GetPtr(), from);
    }
    int ElementsCount() const { return BitSetDetail::CountElements(words.GetPtr(), words.Size()); }

    CDynamicBitSet& operator|=(const CDynamicBitSet& other)
    {
        Set(other);
        return *this;
    }
    void Set(const CDynamicBitSet& other)
    {
        const int n = other.words.Size();
        if (words.Size() < n)
            grow(n);
        for (int i = 0; i < n; i++)
            words[i] |= other.words[i];
    }
    CDynamicBitSet& operator^=(const CDynamicBitSet& other)
    {
        const int n = other.words.Size();
        if (words.Size() < n)
            grow(n);
        for (int i = 0; i < n; i++)
            words[i] ^= other.words[i];
        return *this;
    }
    // Keeps the elements the other set holds too; the word count stays.
    CDynamicBitSet& operator&=(const CDynamicBitSet& other)
    {
        const int n = other.words.Size();
        for (int i = 0; i < words.Size(); i++)
            words[i] = i < n ? words[i] & other.words[i] : 0;
        return *this;
    }
    // Keeps only e, when it is an element.
    CDynamicBitSet& operator&=(int e)
    {
        const bool had = Has(e);
        cleanTail(0);
        if (had)
            words[BitSetDetail::WordIndex(e)] = BitSetDetail::Mask(e);
        return *this;
    }
    // Containment: every element of this set is one of the other's.
    bool operator<=(const CDynamicBitSet& other) const
    {
        const int n = other.words.Size();
        for (int i = 0; i < words.Size(); i++)
            if ((words[i] & ~(i < n ? other.words[i] : 0u)) != 0)
                return false;
        return true;
    }
    // The other set takes over the words; this set is left without words.
    void MoveTo(CDynamicBitSet& other)
    {
        if (&other != this)
            words.MoveTo(other.words);
    }
    CDynamicBitSet operator^(const CDynamicBitSet& other) const
    {
        CDynamicBitSet result(*this);
        const int n = other.words.Size();
        if (result.words.Size() < n)
            result.grow(n);
        for (int i = 0; i < n; i++)
            result.words[i] ^= other.words[i];
        return result;
    }
    // A set of this set's word count holding e when e is in this set, else no element.
    CDynamicBitSet operator&(int e) const
    {
        CDynamicBitSet result;
        if (words.Size() > 0) {
            result.grow(words.Size());
            if (Has(e))
                result.words[BitSetDetail::WordIndex(e)] = BitSetDetail::Mask(e);
        }
        return result;
    }

    // Orders two sets: the common words as byte strings, then the set with a further non-zero word
    // is the greater. Sets that differ only by trailing zero words are equal (0).
    int Compare(const CDynamicBitSet& other) const
    {
        const int m = words.Size() < other.words.Size() ? words.Size() : other.words.Size();
        if (m > 0) {
            const int result = memcmp(words.GetPtr(), other.words.GetPtr(), 4 * static_cast<size_t>(m));
            if (result != 0)
                return result;
        }
        if (!isTailEmpty(m))
            return 1;
        if (!other.isTailEmpty(m))
            return -1;
        return 0;
    }
    bool operator==(const CDynamicBitSet& other) const { return Compare(other) == 0; }
    bool operator!=(const CDynamicBitSet& other) const { return Compare(other) != 0; }

    // Every element moves up by one; a bit carried out of the last word appends a word.
    void ShiftForward()
    {
        uint32_t carry = 0;
        const int n = words.Size();
        for (int i = 0; i < n; i++) {
            const uint32_t out = words[i] >> 31;
            words[i] = (words[i] << 1) | carry;
            carry = out;
        }
        if (carry != 0)
            words.Add(1u);
    }
    // Every element moves down by one; element 0 drops out; the word count stays.
    void ShiftBackward()
    {
        uint32_t carry = 0;
        for (int i = words.Size() - 1; i >= 0; i--) {
            const uint32_t out = words[i] & 1u;
            words[i] = (words[i] >> 1) | (carry << 31);
            carry = out;
        }
    }

    // Over the words from the last to the first: hash * 33 + word, from 0.
    int HashKey() const
    {
        uint32_t hash = 0;
        for (int i = words.Size() - 1; i >= 0; i--)
            hash = hash * 33 + words[i];
        return static_cast<int>(hash);
    }

    // --- internals ----------------------------------------------------------------------------
    // Lengthens the set to n words, the new words zero. A length not above the current one is an
    // internal error.
    void grow(int n)
    {
        const int oldCount = words.Size();
        if (n <= oldCount)
            POBJ_INTERNAL_ERROR();
        words.SetSize(n);
        for (int i = oldCount; i < n; i++)
            words[i] = 0;
    }
    void cleanTail(int from)
    {
        for (int i = from; i < words.Size(); i++)
            words[i] = 0;
    }
    bool isTailEmpty(int from) const
    {
        for (int i = from; i < words.Size(); i++)
            if (words[i] != 0)
                return false;
        return true;
    }
    const TWords& Words() const { return words; }
    TWords& Words() { return words; }

private:
    friend struct CArrayRelocation<CDynamicBitSet>;

    long long bitCount() const { return 32LL * words.Size(); }
    // Makes the word of the given index exist.
    void cover(unsigned index)
    {
        if (index >= static_cast<unsigned>(words.Size()))
            grow(static_cast<int>(index) + 1);
    }
    void applyToRange(int first, int count, BitSetDetail::TRangeOperation operation)
    {
        if (count <= 0)
            return;
        cover(BitSetDetail::WordIndex(first + (count - 1)));
        BitSetDetail::ApplyToRange(words.GetPtr(), first, count, operation);
    }

    TWords words;
};

// Inside a CArray the set moves by transfer: a heap block changes owner, inline words are copied.
template <int InitialBits, typename Allocator>
struct CArrayRelocation<CDynamicBitSet<InitialBits, Allocator>> {
    static constexpr TArrayRelocation Kind = AR_Transfer;
    static void Transfer(CDynamicBitSet<InitialBits, Allocator>& target, CDynamicBitSet<InitialBits, Allocator>& source)
    {
        source.words.MoveTo(target.words);
    }
};

// The word count up to the last non-zero word, then those words as raw bytes.
template <int InitialBits, typename Allocator>
CArchive& operator<<(CArchive& archive, const CDynamicBitSet<InitialBits, Allocator>& set)
{
    const auto& words = set.Words();
    int count = words.Size();
    while (count > 0 && words[count - 1] == 0)
        count--;
    archive << count;
    if (count > 0)
        BitSetDetail::WriteWords(archive, words.GetPtr(), count);
    return archive;
}
// A count that is negative or larger than the archive can hold raises ERR_BAD_ARCHIVE before
// anything is allocated. The loaded set has exactly the stored words.
template <int InitialBits, typename Allocator>
CArchive& operator>>(CArchive& archive, CDynamicBitSet<InitialBits, Allocator>& set)
{
    int count = 0;
    archive >> count;
    archive.CheckCount(count, 4);
    auto& words = set.Words();
    words.DeleteAll();
    words.SetSize(count);
    try {
        if (count > 0)
            BitSetDetail::ReadWords(archive, words.GetPtr(), count);
    } catch (...) {
        words.DeleteAll();
        throw;
    }
    return archive;
}

}  // namespace PObj
