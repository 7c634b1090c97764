#include "Toolset/Tools/RangeParser.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cwctype>

namespace {

bool isSpace(wchar_t c)
{
    return c < 256 ? isspace(static_cast<int>(c)) != 0 : iswspace(static_cast<wint_t>(c)) != 0;
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int skipSpaces(const PObj::CUnicodeString& text, int at, int end)
{
    while (at < end && isSpace(text[at]))
        at++;
    return at;
}

// Reads a decimal number at the position; false when there is none (or it does not fit 32 bits).
bool readNumber(const PObj::CUnicodeString& text, int& at, int end, int& value)
{
    int start = at;
    while (at < end && isDigit(text[at]))
        at++;
    return at > start && text.Mid(start, at - start).Value(value, 10);
}

// The bit of a number, computed in 64 bits; false when the number lies below the base or its bit
// beyond the last one a set can hold.
bool bitOf(int number, int base, int& bit)
{
    const long long index = static_cast<long long>(number) - base;
    if (index < 0 || index > INT_MAX)
        return false;
    bit = static_cast<int>(index);
    return true;
}

// Sets the bits from..to (both included) as one range; the count may exceed an int.
void setRange(CRangeParser::CBitSet& set, int from, int to)
{
    const long long count = static_cast<long long>(to) - from + 1;
    if (count > INT_MAX) {
        set.Set(from, INT_MAX);
        set.Set(static_cast<int>(from + static_cast<long long>(INT_MAX)), static_cast<int>(count - INT_MAX));
    } else {
        set.Set(from, static_cast<int>(count));
    }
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

}  // namespace

int CRangeParser::parsePiece(const PObj::CUnicodeString& text, int first, int last, CBitSet& set) const
{
    int end = last + 1;
    int at = skipSpaces(text, first, end);
    if (at == end)
        return -1;
    int low = 0, lowBit = 0;
    if (!readNumber(text, at, end, low))
        return skipSpaces(text, first, end);
    if (!bitOf(low, base, lowBit))
        return first;
    set.Set(lowBit);
    at = skipSpaces(text, at, end);
    if (at == end)
        return -1;
    if (text[at] != L'-')
        return at;
    int dash = at;
    at = skipSpaces(text, at + 1, end);
    int high = 0, highBit = 0;
    if (!readNumber(text, at, end, high) || !bitOf(high, base, highBit))
        return dash;
    setRange(set, lowBit < highBit ? lowBit : highBit, lowBit < highBit ? highBit : lowBit);
    at = skipSpaces(text, at, end);
    return at == end ? -1 : at;
}

bool CRangeParser::Parse(const PObj::CUnicodeString& text, CBitSet& set, int& errorStart, int& errorEnd) const
{
    bool valid = true;
    int n = text.Length();
    for (int first = 0; first <= n;) {
        int comma = text.Find(L',', first);
        int end = comma < 0 ? n : comma;
        if (end > first) {
            int error = parsePiece(text, first, end - 1, set);
            if (error >= 0 && valid) {
                valid = false;
                errorStart = error;
                errorEnd = end - 1;
            }
        }
        if (comma < 0)
            break;
        first = comma + 1;
    }
    return valid;
}

bool CRangeParser::IsValid(const PObj::CUnicodeString& text) const
{
    int start = 0, end = 0;
    return IsValid(text, start, end);
}

bool CRangeParser::IsValid(const PObj::CUnicodeString& text, int& errorStart, int& errorEnd) const
{
    CBitSet scratch;
    return Parse(text, scratch, errorStart, errorEnd);
}

PObj::CUnicodeString CRangeParser::GetString(const CBitSet& set, int maximalLength) const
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

    int member = set.FindFirstElement();
    for (bool firstPiece = true; member != -1 && !cut; firstPiece = false) {
        const int last = runEnd(set, member);
        if (!append(firstPiece ? number(member) : L", " + number(member)))
            break;
        if (last - member >= 2)
            append(L"-" + number(last));
        else if (last == member + 1)
            append(L", " + number(last));
        member = last == INT_MAX ? -1 : set.FindNextElement(last);
    }
    return text;
}
