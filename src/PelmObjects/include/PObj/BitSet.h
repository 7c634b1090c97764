// The fixed bit set: a set of small non-negative integers held in an array of 32-bit words, and the
// set of byte values built on it.
//
// Element e is bit (e mod 32) of word (e div 32); bit 0 is the least significant bit of a word. The
// bits of the last word at and above N mod 32 are always clear: the complement masks them and
// loading from an archive clears them.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "PObj/Archive.h"

namespace PObj {

// The number of set bits of every byte value.
inline constexpr unsigned char BitSetElementsTable[256] = {
#define POBJ_BITS2(n) n, n + 1, n + 1, n + 2
#define POBJ_BITS4(n) POBJ_BITS2(n), POBJ_BITS2(n + 1), POBJ_BITS2(n + 1), POBJ_BITS2(n + 2)
#define POBJ_BITS6(n) POBJ_BITS4(n), POBJ_BITS4(n + 1), POBJ_BITS4(n + 1), POBJ_BITS4(n + 2)
    POBJ_BITS6(0), POBJ_BITS6(1), POBJ_BITS6(1), POBJ_BITS6(2)
#undef POBJ_BITS6
#undef POBJ_BITS4
#undef POBJ_BITS2
};

namespace BitSetDetail {

// The word index and the bit of an element; the index is taken on the element as unsigned.
inline unsigned WordIndex(int e)
{
    return static_cast<unsigned>(e) >> 5;
}
inline uint32_t Mask(int e)
{
    return 1u << (static_cast<unsigned>(e) & 31);
}
// All bits of e's word at and above e's bit.
inline uint32_t MaskFrom(int e)
{
    return ~(Mask(e) - 1);
}
// All bits of e's word at and below e's bit.
inline uint32_t MaskTo(int e)
{
    return Mask(e) | (Mask(e) - 1);
}

// The number of elements in n words.
inline int CountElements(const uint32_t* words, int n)
{
    int count = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
    for (int i = 0; i < 4 * n; i++)
        count += BitSetElementsTable[bytes[i]];
    return count;
}

inline bool AreWordsZero(const uint32_t* words, int n)
{
    for (int i = 0; i < n; i++)
        if (words[i] != 0)
            return false;
    return true;
}

enum TRangeOperation { RO_Set, RO_Reset, RO_Invert };

inline void ApplyToWord(uint32_t& word, uint32_t mask, TRangeOperation operation)
{
    switch (operation) {
    case RO_Set:
        word |= mask;
        break;
    case RO_Reset:
        word &= ~mask;
        break;
    case RO_Invert:
        word ^= mask;
        break;
    }
}

// Sets, clears or toggles the elements first .. first + count - 1 of a row of words that covers them.
inline void ApplyToRange(uint32_t* words, int first, int count, TRangeOperation operation)
{
    if (count <= 0)
        return;
    const int last = first + (count - 1);
    const unsigned a = WordIndex(first);
    const unsigned b = WordIndex(last);
    const uint32_t lo = MaskFrom(first);
    const uint32_t hi = MaskTo(last);
    if (a == b) {
        ApplyToWord(words[a], lo & hi, operation);
        return;
    }
    ApplyToWord(words[a], lo, operation);
    for (unsigned i = a + 1; i < b; i++)
        ApplyToWord(words[i], ~0u, operation);
    ApplyToWord(words[b], hi, operation);
}

// Whether no element lies in first .. last (first <= last) of a row of words that covers them.
inline bool IsRangeEmpty(const uint32_t* words, int first, int last)
{
    const unsigned a = WordIndex(first);
    const unsigned b = WordIndex(last);
    if (a == b)
        return (words[a] & MaskFrom(first) & MaskTo(last)) == 0;
    if ((words[a] & MaskFrom(first)) != 0 || (words[b] & MaskTo(last)) != 0)
        return false;
    for (unsigned i = a + 1; i < b; i++)
        if (words[i] != 0)
            return false;
    return true;
}

// The smallest element above from in a row of words holding `limit` bit positions, or -1. The bits at
// and above limit must be clear.
inline int FindNext(const uint32_t* words, long long limit, int from)
{
    long long p = static_cast<long long>(from) + 1;
    if (p < 0)
        p = 0;
    while (p < limit) {
        const uint32_t word = words[p >> 5];
        const int bit = static_cast<int>(p & 31);
        const uint32_t rest = word >> bit;
        if (rest != 0)
            return static_cast<int>(p + __builtin_ctz(rest));
        p += 32 - bit;
    }
    return -1;
}

// The greatest element below from (from at most the number of bit positions), or -1.
inline int FindPrev(const uint32_t* words, int from)
{
    long long p = static_cast<long long>(from) - 1;
    while (p >= 0) {
        const uint32_t word = words[p >> 5] & MaskTo(static_cast<int>(p & 31));
        if (word != 0)
            return static_cast<int>((p & ~31LL) + 31 - __builtin_clz(word));
        p = (p & ~31LL) - 1;
    }
    return -1;
}

// Words in an archive: 4 bytes each, word 0 first, least significant byte first.
inline void WriteWords(CArchive& archive, const uint32_t* words, int n)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    archive.Write(words, 4 * n);
#else
    for (int i = 0; i < n; i++)
        archive << static_cast<unsigned>(words[i]);
#endif
}
inline void ReadWords(CArchive& archive, uint32_t* words, int n)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    archive.Read(words, 4 * n);
#else
    for (int i = 0; i < n; i++) {
        unsigned word = 0;
        archive >> word;
        words[i] = word;
    }
#endif
}

}  // namespace BitSetDetail

// A set of the integers 0 .. N-1 of fixed capacity. No size field and no heap memory: the object is
// its words and may be copied bytewise. No operation checks its arguments: elements and range ends
// lie in [0, N), FindNextElement takes -1 .. N-1 and FindPrevElement 0 .. N.
template <int N>
class CBitSet {
    static_assert(N > 0, "a bit set holds at least one element");

public:
    static constexpr int WordCount = (N + 31) / 32;
    // The bits of the last word that belong to the set.
    static constexpr uint32_t LastWordMask = N % 32 == 0 ? ~0u : (1u << (N % 32)) - 1;

    CBitSet() { Clean(); }

    void Clean() { memset(words, 0, sizeof words); }

    bool Has(int e) const { return (words[BitSetDetail::WordIndex(e)] & BitSetDetail::Mask(e)) != 0; }
    void Set(int e) { words[BitSetDetail::WordIndex(e)] |= BitSetDetail::Mask(e); }
    void Reset(int e) { words[BitSetDetail::WordIndex(e)] &= ~BitSetDetail::Mask(e); }
    CBitSet& operator|=(int e)
    {
        Set(e);
        return *this;
    }

    void Set(int first, int count) { BitSetDetail::ApplyToRange(words, first, count, BitSetDetail::RO_Set); }
    void Reset(int first, int count) { BitSetDetail::ApplyToRange(words, first, count, BitSetDetail::RO_Reset); }
    void Invert(int first, int count) { BitSetDetail::ApplyToRange(words, first, count, BitSetDetail::RO_Invert); }

    int FindFirstElement() const { return Has(0) ? 0 : FindNextElement(0); }
    int FindNextElement(int from) const { return BitSetDetail::FindNext(words, N, from); }
    int FindPrevElement(int from) const { return BitSetDetail::FindPrev(words, from); }

    bool IsEmpty() const { return BitSetDetail::AreWordsZero(words, WordCount); }
    // Whether no element lies in the run first .. first + count - 1; a count of 0 gives true.
    bool IsEmpty(int first, int count) const
    {
        return count <= 0 || BitSetDetail::IsRangeEmpty(words, first, first + count - 1);
    }
    int ElementsCount() const { return BitSetDetail::CountElements(words, WordCount); }

    CBitSet& operator|=(const CBitSet& other)
    {
        for (int i = 0; i < WordCount; i++)
            words[i] |= other.words[i];
        return *this;
    }
    CBitSet& operator&=(const CBitSet& other)
    {
        for (int i = 0; i < WordCount; i++)
            words[i] &= other.words[i];
        return *this;
    }
    CBitSet& operator-=(const CBitSet& other)
    {
        for (int i = 0; i < WordCount; i++)
            words[i] &= ~other.words[i];
        return *this;
    }
    // The complement within [0, N).
    CBitSet operator~() const
    {
        CBitSet result;
        for (int i = 0; i < WordCount; i++)
            result.words[i] = ~words[i];
        result.words[WordCount - 1] &= LastWordMask;
        return result;
    }
    bool operator==(const CBitSet& other) const { return memcmp(words, other.words, sizeof words) == 0; }
    bool operator!=(const CBitSet& other) const { return !(*this == other); }
    // Containment: every element of this set is an element of the other.
    bool operator<=(const CBitSet& other) const
    {
        for (int i = 0; i < WordCount; i++)
            if ((words[i] & ~other.words[i]) != 0)
                return false;
        return true;
    }

    uint32_t* Words() { return words; }
    const uint32_t* Words() const { return words; }
    // Clears the bits of the last word at and above N mod 32.
    void ClearTail() { words[WordCount - 1] &= LastWordMask; }

private:
    uint32_t words[WordCount];
};

// The words as raw bytes, no count: 4 * ceil(N / 32) bytes.
template <int N>
CArchive& operator<<(CArchive& archive, const CBitSet<N>& set)
{
    BitSetDetail::WriteWords(archive, set.Words(), CBitSet<N>::WordCount);
    return archive;
}
// Reads the words back. Bits beyond the capacity in a damaged archive are dropped, so the set keeps
// its invariant.
template <int N>
CArchive& operator>>(CArchive& archive, CBitSet<N>& set)
{
    BitSetDetail::ReadWords(archive, set.Words(), CBitSet<N>::WordCount);
    set.ClearTail();
    return archive;
}

// The set of byte values.
class CCharSet : public CBitSet<256> {
public:
    CCharSet() {}
    CCharSet(const CBitSet<256>& set) : CBitSet<256>(set) {}
    // The set of the bytes of a zero-terminated text.
    explicit CCharSet(const char* text)
    {
        for (; *text != 0; text++)
            Set(static_cast<unsigned char>(*text));
    }
    using CBitSet<256>::Has;
    bool Has(char c) const { return CBitSet<256>::Has(static_cast<unsigned char>(c)); }
    // Whether every byte of the text is in the set (true for an empty text).
    bool Has(const char* text) const
    {
        for (; *text != 0; text++)
            if (!Has(*text))
                return false;
        return true;
    }
    // Whether at least one byte of the text is in the set.
    bool HasOneOf(const char* text) const
    {
        for (; *text != 0; text++)
            if (Has(*text))
                return true;
        return false;
    }
};

}  // namespace PObj
