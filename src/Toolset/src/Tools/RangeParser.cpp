#include "Toolset/Tools/RangeParser.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cwctype>

namespace {

bool isSpace(wchar_t c)
{
    if (c < 128)
        return c == L' ' || (c >= L'\t' && c <= L'\r');
    return c < 256 ? isspace(static_cast<int>(c)) != 0 : iswspace(static_cast<wint_t>(c)) != 0;
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int skipSpaces(const wchar_t* text, int at, int end)
{
    while (at < end && isSpace(text[at]))
        at++;
    return at;
}

// Reads a decimal number at the position; false when there is none or it does not fit an int
// (its digits are passed over all the same).
bool readNumber(const wchar_t* text, int& at, int end, int& value)
{
    const int start = at;
    unsigned long long read = 0;
    for (; at < end; at++) {
        const unsigned digit = static_cast<unsigned>(text[at]) - L'0';
        if (digit > 9)
            break;
        read = read * 10 + digit;
        if (read > INT_MAX) {
            // Too large: the digits are passed over (a branch here, not a clamp, keeps the loop short).
            while (at < end && isDigit(text[at]))
                at++;
            return false;
        }
    }
    if (at == start)
        return false;
    value = static_cast<int>(read);
    return true;
}

// The bit of a number, computed in 64 bits; false when the number lies below the base or its bit
// at or beyond the limit.
bool bitOf(int number, int base, long long limit, int& bit)
{
    const long long index = static_cast<long long>(number) - base;
    if (index < 0 || index >= limit)
        return false;
    bit = static_cast<int>(index);
    return true;
}

// The last member of the run of consecutive members that starts at the member, found a word at a
// time.
int runEnd(const CRangeParser::CBitSet& set, int member)
{
    const auto& words = set.Words();
    const long long bits = 32LL * words.Size();
    long long at = static_cast<long long>(member) + 1;
    while (at < bits) {
        const int word = static_cast<int>(at >> 5);
        const uint32_t clear = ~static_cast<uint32_t>(words[word]) >> (at & 31);
        if (clear != 0)
            return static_cast<int>(at + __builtin_ctz(clear) - 1);
        at = (static_cast<long long>(word) + 1) * 32;
    }
    return static_cast<int>(bits - 1);
}

// Every bit an int counts, 0 .. INT_MAX.
const long long NoLimit = static_cast<long long>(INT_MAX) + 1;

}  // namespace

bool CRangeParser::CRanges::operator==(const CRanges& other) const
{
    if (runs.Size() != other.runs.Size())
        return false;
    for (int i = 0; i < runs.Size(); i++)
        if (runs[i].First != other.runs[i].First || runs[i].Last != other.runs[i].Last)
            return false;
    return true;
}

void CRangeParser::CRanges::Add(int first, int last)
{
    // Runs given in ascending order, as texts mostly give them, go to the end at once.
    if (runs.IsEmpty() || static_cast<long long>(runs.Last().Last) + 1 < first) {
        // Filled in place: a run built on the stack and copied whole costs a stalled load.
        const int at = runs.Size();
        runs.SetSize(at + 1);
        runs[at].First = first;
        runs[at].Last = last;
        return;
    }
    // The first run that ends at or after the bit before first: everything before it stays.
    int low = 0, high = runs.Size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (static_cast<long long>(runs[middle].Last) + 1 < first)
            low = middle + 1;
        else
            high = middle;
    }
    // The runs from there that begin at or before the bit after last touch the new one: one run
    // takes their place.
    int end = low;
    long long newFirst = first, newLast = last;
    while (end < runs.Size() && runs[end].First <= static_cast<long long>(last) + 1) {
        if (runs[end].First < newFirst)
            newFirst = runs[end].First;
        if (runs[end].Last > newLast)
            newLast = runs[end].Last;
        end++;
    }
    const CRange merged = {static_cast<int>(newFirst), static_cast<int>(newLast)};
    if (end > low) {
        runs[low] = merged;
        runs.DeleteAt(low + 1, end - low - 1);
    } else {
        runs.InsertAt(merged, low);
    }
}

bool CRangeParser::CRanges::Has(int bit) const
{
    int low = 0, high = runs.Size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (runs[middle].Last < bit)
            low = middle + 1;
        else
            high = middle;
    }
    return low < runs.Size() && runs[low].First <= bit;
}

void CRangeParser::CRanges::AddTo(CBitSet& set) const
{
    for (int i = 0; i < runs.Size(); i++) {
        if (runs[i].Last == INT_MAX) {  // the count would not fit an int: the last bit on its own
            set.Set(runs[i].First, INT_MAX - runs[i].First);
            set.Set(INT_MAX);
        } else {
            set.Set(runs[i].First, runs[i].Last - runs[i].First + 1);
        }
    }
}

int CRangeParser::parsePiece(const wchar_t* text, int first, int n, int& end, CRanges& ranges, long long bound) const
{
    // The piece is read in the same pass that looks for its end (a comma or the end of the text):
    // a character that ends a number or a blank run ends the piece when it is a comma.
    int at = skipSpaces(text, first, n);
    const int start = at;
    int error = -1;
    int low = 0, lowBit = 0, high = 0, highBit = 0;
    if (at == n || text[at] == L',') {
        // empty: nothing to add
    } else if (!readNumber(text, at, n, low)) {
        error = start;
    } else if (!bitOf(low, base, bound, lowBit)) {
        error = first;
    } else if ((at = skipSpaces(text, at, n)) == n || text[at] == L',') {
        ranges.Add(lowBit, lowBit);
    } else if (text[at] != L'-') {
        ranges.Add(lowBit, lowBit);
        error = at;
    } else {
        const int dash = at;
        at = skipSpaces(text, at + 1, n);
        if (!readNumber(text, at, n, high)) {
            ranges.Add(lowBit, lowBit);
            error = dash;
        } else if (!bitOf(high, base, bound, highBit)) {
            // Below the base: the first number stands; beyond the limit: the whole piece is refused.
            if (static_cast<long long>(high) - base < 0) {
                ranges.Add(lowBit, lowBit);
                error = dash;
            } else {
                error = first;
            }
        } else {
            ranges.Add(lowBit < highBit ? lowBit : highBit, lowBit < highBit ? highBit : lowBit);
            at = skipSpaces(text, at, n);
            if (at < n && text[at] != L',')
                error = at;
        }
    }
    // After an error the rest of the piece is passed over.
    while (at < n && text[at] != L',')
        at++;
    end = at;
    return error;
}

bool CRangeParser::parse(const PObj::CUnicodeString& text, CRanges& ranges, int& errorStart, int& errorEnd,
                         int limit) const
{
    const long long bound = limit < 0 ? NoLimit : limit;
    bool valid = true;
    const wchar_t* const chars = text.Ptr();
    const int n = text.Length();
    for (int first = 0;;) {
        int end = n;
        const int error = parsePiece(chars, first, n, end, ranges, bound);
        if (error >= 0 && valid) {
            valid = false;
            errorStart = error;
            errorEnd = end - 1;
        }
        if (end >= n)
            break;
        first = end + 1;
    }
    return valid;
}

bool CRangeParser::Parse(const PObj::CUnicodeString& text, CRanges& ranges, int& errorStart, int& errorEnd) const
{
    return parse(text, ranges, errorStart, errorEnd, -1);
}

bool CRangeParser::Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd) const
{
    CRanges ranges;
    const bool valid = parse(text, ranges, errorStart, errorEnd, -1);
    ranges.AddTo(set);
    return valid;
}

bool CRangeParser::Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd,
                         int limit) const
{
    CRanges ranges;
    const bool valid = parse(text, ranges, errorStart, errorEnd, limit);
    ranges.AddTo(set);
    return valid;
}

bool CRangeParser::IsValid(const PObj::CUnicodeString& text) const
{
    int start = 0, end = 0;
    return IsValid(text, start, end);
}

bool CRangeParser::IsValid(const PObj::CUnicodeString& text, int& errorStart, int& errorEnd) const
{
    CRanges scratch;
    return parse(text, scratch, errorStart, errorEnd, -1);
}

PObj::CUnicodeString CRangeParser::GetString(const CBitSet& set, int maximalLength) const
{
    CRanges ranges;
    for (int member = set.FindFirstElement(); member != -1;) {
        const int last = runEnd(set, member);
        ranges.Add(member, last);
        member = last == INT_MAX ? -1 : set.FindNextElement(last);
    }
    return GetString(ranges, maximalLength);
}

PObj::CUnicodeString CRangeParser::GetString(const CRanges& ranges, int maximalLength) const
{
    PObj::CUnicodeString text;
    bool cut = false;
    // Appends a piece; false (and "..." in its place) when the piece would make the text outgrow
    // the limit.
    auto append = [&](const PObj::CUnicodeString& piece) {
        if (maximalLength != -1 && text.Length() + piece.Length() > maximalLength) {
            text += L"...";
            cut = true;
        } else {
            text += piece;
        }
        return !cut;
    };
    auto number = [&](int member) {
        return PObj::CUnicodeString::Formatted(L"%lld", static_cast<long long>(member) + base);
    };

    for (int i = 0; i < ranges.Count() && !cut; i++) {
        const int member = ranges[i].First, last = ranges[i].Last;
        if (!append(i == 0 ? number(member) : L", " + number(member)))
            break;
        if (last - member >= 2)
            append(L"-" + number(last));
        else if (last - member == 1)  // no member + 1: the member may be the largest int
            append(L", " + number(last));
    }
    return text;
}
