// Number sets as users type them: numbers and ranges separated by commas ("1-3, 5").
#pragma once

#include "PObj/Array.h"
#include "PObj/DynamicBitSet.h"
#include "PObj/Strings.h"

class CRangeParser {
public:
    typedef PObj::CDynamicBitSet<1> CBitSet;

    // The bits first .. last, both included.
    struct CRange {
        int First;
        int Last;
    };
    // A set of bits held as its runs: ascending, disjoint and not adjacent, so that its size follows
    // the number of runs and not the number of members ("1-2000000000" is one run).
    class CRanges {
    public:
        CRanges() {}
        CRanges(const CRanges& other) { other.runs.CopyTo(runs); }
        CRanges& operator=(const CRanges& other)
        {
            other.runs.CopyTo(runs);
            return *this;
        }
        bool operator==(const CRanges& other) const;

        // Adds the bits first .. last (first <= last), merging the runs it meets.
        void Add(int first, int last);
        bool Has(int bit) const;
        bool IsEmpty() const { return runs.IsEmpty(); }
        void Empty() { runs.DeleteAll(); }
        int Count() const { return runs.Size(); }
        const CRange& operator[](int index) const { return runs[index]; }
        // Sets the members in the bit set.
        void AddTo(CBitSet& set) const;

    private:
        PObj::CArray<CRange> runs;
    };

    // Bit i of a set stands for the number i + base.
    explicit CRangeParser(int base) : base(base) {}

    // Adds the numbers of the text to the set (which is not emptied first). True when the whole text
    // is valid; otherwise the positions give the first invalid piece: from the character where the
    // error begins to the piece's last character. Numbers of valid pieces, and those before the
    // error in an invalid piece, are added all the same. A number that an int does not hold, or
    // whose bit would lie beyond the last an int counts, is an error.
    bool Parse(const PObj::CUnicodeString& text, CRanges& ranges, int& errorStart, int& errorEnd) const;
    // The same into a bit set; its cost follows the numbers the text names.
    bool Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd) const;
    // The same with the bits bounded: a piece with a bit at or beyond the limit is an error (from
    // the piece's first character). Readers of stored settings use StoredSetLimit, so that a short
    // text can not ask for a huge set.
    bool Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd, int limit) const;
    bool IsValid(const PObj::CUnicodeString& text) const;
    bool IsValid(const PObj::CUnicodeString& text, int& errorStart, int& errorEnd) const;

    // The bound of a bit set read from a stored file: 16 777 216 members (two megabytes).
    static const int StoredSetLimit = 1 << 24;

    // "1-3, 5, 6": runs of three or more as ranges. With a maximal length (-1: none) the text is cut
    // before the first piece that makes it longer and ends with "...".
    PObj::CUnicodeString GetString(const CBitSet& set) const { return GetString(set, -1); }
    PObj::CUnicodeString GetString(const CBitSet& set, int maximalLength) const;
    PObj::CUnicodeString GetString(const CRanges& ranges) const { return GetString(ranges, -1); }
    PObj::CUnicodeString GetString(const CRanges& ranges, int maximalLength) const;

private:
    // Parses the piece that begins at first and ends at the next comma or at n, which end is set to;
    // answers -1 when valid, else where the error begins. Bits at or beyond the bound are refused.
    int parsePiece(const wchar_t* text, int first, int n, int& end, CRanges& ranges, long long bound) const;
    bool parse(const PObj::CUnicodeString& text, CRanges& ranges, int& errorStart, int& errorEnd, int limit) const;

    int base;
};
