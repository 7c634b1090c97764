#include "Toolset/Tools/RangeParser.h"

#include <cctype>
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

}  // namespace

int CRangeParser::parsePiece(const PObj::CUnicodeString& text, int first, int last, CBitSet& set) const
{
    int end = last + 1;
    int at = skipSpaces(text, first, end);
    if (at == end)
        return -1;
    int low = 0;
    if (!readNumber(text, at, end, low))
        return skipSpaces(text, first, end);
    if (low < base)
        return first;
    set.Set(low - base);
    at = skipSpaces(text, at, end);
    if (at == end)
        return -1;
    if (text[at] != L'-')
        return at;
    int dash = at;
    at = skipSpaces(text, at + 1, end);
    int high = 0;
    if (!readNumber(text, at, end, high) || high < base)
        return dash;
    int from = low < high ? low : high;
    int to = low < high ? high : low;
    set.Set(from - base, to - from + 1);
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
    // Appends a piece; false (and the text cut with "...") once the text outgrows the limit.
    auto append = [&](const PObj::CUnicodeString& piece) {
        PObj::CUnicodeString before = text;
        text += piece;
        if (maximalLength != -1 && text.Length() > maximalLength) {
            text = before + L"...";
            cut = true;
        }
        return !cut;
    };
    auto number = [&](int member) { return PObj::CUnicodeString::Formatted(L"%d", member + base); };

    int member = set.FindFirstElement();
    for (bool firstPiece = true; member != -1 && !cut; firstPiece = false) {
        int last = member;
        while (set.FindNextElement(last) == last + 1)
            last++;
        if (!append(firstPiece ? number(member) : L", " + number(member)))
            break;
        if (last - member >= 2)
            append(L"-" + number(last));
        else if (last == member + 1)
            append(L", " + number(last));
        member = set.FindNextElement(last);
    }
    return text;
}
