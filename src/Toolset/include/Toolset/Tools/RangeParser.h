// Number sets as users type them: numbers and ranges separated by commas ("1-3, 5").
#pragma once

#include "PObj/DynamicBitSet.h"
#include "PObj/Strings.h"

class CRangeParser {
public:
    typedef PObj::CDynamicBitSet<1> CBitSet;

    // Bit i of a set stands for the number i + base.
    explicit CRangeParser(int base) : base(base) {}

    // Adds the numbers of the text to the set (which is not emptied first). True when the whole text
    // is valid; otherwise the positions give the first invalid piece: from the character where the
    // error begins to the piece's last character. Numbers of valid pieces, and those before the
    // error in an invalid piece, are added all the same.
    bool Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd) const;
    bool IsValid(const PObj::CUnicodeString& text) const;
    bool IsValid(const PObj::CUnicodeString& text, int& errorStart, int& errorEnd) const;

    // "1-3, 5, 6": runs of three or more as ranges. With a maximal length (-1: none) the text is cut
    // before the first piece that makes it longer and ends with "...".
    PObj::CUnicodeString GetString(const CBitSet& set) const { return GetString(set, -1); }
    PObj::CUnicodeString GetString(const CBitSet& set, int maximalLength) const;

private:
    // Parses one piece (text[first] .. text[last]); answers -1 when valid, else where the error begins.
    int parsePiece(const PObj::CUnicodeString& text, int first, int last, CBitSet& set) const;

    int base;
};
