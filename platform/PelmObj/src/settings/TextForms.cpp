// Text forms of numbers and geometry, and joining and splitting string lists.
#include "PObj/TextForms.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "PObj/StringLists.h"

namespace PObj {

namespace {

// Turns numbers, rectangles, sizes and points into text and back, and joins and splits string
// lists. Integers are written by FormatInteger from a sign and a magnitude. They are read by
// ParseInteger; ParseSigned adds the range check, and ParseIntegers cuts a blank-separated list
// into pieces for it. The Value functions accept a text only as a whole: on failure they return
// false and leave the output as it was.
CUnicodeString FromAscii(const char* text, int length)
{
    CUnicodeString result;
    wchar_t* out = result.GetBuffer(length);
    for (int i = 0; i < length; i++)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    result.ReleaseBuffer(length);
    return result;
}

CUnicodeString FormatInteger(bool negative, unsigned long long magnitude, int radix)
{
    if (radix < 2 || radix > 36) {
        POBJ_INTERNAL_ERROR();
        // Keeps the division below valid if the error call returns.
        radix = 10;
    }
    // The longest result is 64 binary digits and a sign, 65 characters.
    char digits[72];
    int n = 0;
    // Digits come out lowest first and are reversed below: 26 in radix 16 gives "A", then "1", and
    // so "1A". Testing at the end makes zero come out as "0".
    do {
        int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    if (negative)
        digits[n++] = '-';
    char text[72];
    for (int i = 0; i < n; i++)
        text[i] = digits[n - 1 - i];
    return FromAscii(text, n);
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Reads a signed integer of the radix from the whole text (blanks around allowed); no overflow
// beyond the 64-bit magnitude.
// Radix 0: a leading 0x (or 0X) means hexadecimal, a leading 0 octal, anything else decimal.
bool ParseInteger(const CUnicodeString& text, int radix, bool& negative, unsigned long long& magnitude)
{
    if (radix != 0 && (radix < 2 || radix > 36))
        return false;
    const wchar_t* p = text.Ptr();
    while (IsBlank(*p))
        p++;
    negative = false;
    if (*p == L'-' || *p == L'+') {
        negative = *p == L'-';
        p++;
    }
    if (radix == 0) {
        // Each character is looked at only after the one before it matched, so the reading never
        // passes the terminator.
        if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
            radix = 16;
            p += 2;
        } else {
            // A lone "0" becomes octal and still reads as 0, since the zero is counted as a digit.
            // "08" fails, because 8 is no octal digit.
            radix = p[0] == L'0' ? 8 : 10;
        }
    } else if (radix == 16 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && p[2] != 0) {
        p += 2;
    }
    magnitude = 0;
    int digits = 0;
    for (;; p++, digits++) {
        wchar_t c = *p;
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (c >= L'a' && c <= L'z')
            d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'Z')
            d = c - L'A' + 10;
        else
            break;
        if (d >= radix)
            break;
        // Checked before multiplying, as the product could wrap. In radix 10, 1844674407370955161
        // may still take a final 5, which gives the 64-bit maximum, but not a 6.
        if (magnitude > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(radix))
            return false;
        magnitude = magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    }
    while (IsBlank(*p))
        p++;
    // At least one digit is required and nothing but blanks may follow, so "", "-" and "12a" fail.
    return digits > 0 && *p == 0;
}

// The minimum is tested only for negative input, so it must not be above zero, and the maximum
// must not be negative.
bool ParseSigned(const CUnicodeString& text, int radix, long long minimum, long long maximum, long long& out)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!ParseInteger(text, radix, negative, magnitude))
        return false;
    if (negative) {
        // The negative side reaches one further than the positive. That one magnitude, 2^63, is
        // mapped to LLONG_MIN directly, because it does not fit a long long before negation.
        if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1)
            return false;
        long long value = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1
                              ? LLONG_MIN
                              : -static_cast<long long>(magnitude);
        if (value < minimum)
            return false;
        out = value;
        return true;
    }
    if (magnitude > static_cast<unsigned long long>(maximum))
        return false;
    out = static_cast<long long>(magnitude);
    return true;
}

// Reads exactly count integers separated by blanks.
bool ParseIntegers(const CUnicodeString& text, int* values, int count)
{
    CUnicodeString rest(text);
    rest.Trim();
    for (int i = 0; i < count; i++) {
        int end = rest.FindOneOf(L" \t");
        bool last = i == count - 1;
        // A blank must follow each piece except the last, so too few and too many numbers both
        // fail: for a count of 2, "1" and "1 2 3" are refused.
        if (last != (end < 0))
            return false;
        CUnicodeString piece = last ? rest : rest.Left(end);
        long long value = 0;
        if (!ParseSigned(piece, 10, INT_MIN, INT_MAX, value))
            return false;
        // Numbers before a bad piece are already stored, so callers pass a local array and use it
        // only on success.
        values[i] = static_cast<int>(value);
        if (!last) {
            rest = rest.Mid(end);
            rest.TrimLeft();
        }
    }
    return true;
}

}  // namespace

CUnicodeString UnicodeStr(int value, int radix)
{
    // Widened first, because negating the smallest int would overflow.
    long long v = value;
    return FormatInteger(v < 0, static_cast<unsigned long long>(v < 0 ? -v : v), radix);
}

CUnicodeString UnicodeStr(unsigned value, int radix)
{
    return FormatInteger(false, value, radix);
}

CUnicodeString UnicodeStr(long long value, int radix)
{
    // Adding 1 before negating keeps LLONG_MIN in range: its magnitude is formed as LLONG_MAX,
    // then raised by 1 as unsigned.
    unsigned long long magnitude =
        value < 0 ? static_cast<unsigned long long>(-(value + 1)) + 1 : static_cast<unsigned long long>(value);
    return FormatInteger(value < 0, magnitude, radix);
}

CUnicodeString UnicodeStr(unsigned long long value, int radix)
{
    return FormatInteger(false, value, radix);
}

CUnicodeString UnicodeStr(bool value)
{
    return CUnicodeString(value ? L"true" : L"false");
}

CUnicodeString UnicodeStr(double value)
{
    if (std::isnan(value))
        return CUnicodeString(L"nan");
    if (std::isinf(value))
        return CUnicodeString(value < 0 ? L"-inf" : L"inf");
    char text[64];
    // Writes the shortest text that reads back as the same double, with a point whatever the
    // locale. It adds no terminator, so the length comes from the end pointer.
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return FromAscii(text, static_cast<int>(result.ptr - text));
}

CUnicodeString UnicodeStr(const CRect& value)
{
    return CUnicodeString::Formatted(L"%d %d %d %d", value.left, value.top, value.right, value.bottom);
}

CUnicodeString UnicodeStr(const CSize& value)
{
    return CUnicodeString::Formatted(L"%d %d", value.cx, value.cy);
}

CUnicodeString UnicodeStr(const CPoint& value)
{
    return CUnicodeString::Formatted(L"%d %d", value.x, value.y);
}

bool Value(const CUnicodeString& text, short& out, int radix)
{
    long long value = 0;
    if (!ParseSigned(text, radix, SHRT_MIN, SHRT_MAX, value))
        return false;
    out = static_cast<short>(value);
    return true;
}

bool Value(const CUnicodeString& text, unsigned& out, int radix)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    // A minus sign is accepted only before zero: "-0" reads as 0, "-1" fails.
    if (!ParseInteger(text, radix, negative, magnitude) || (negative && magnitude != 0) || magnitude > UINT_MAX)
        return false;
    out = static_cast<unsigned>(magnitude);
    return true;
}

bool Value(const CUnicodeString& text, long long& out, int radix)
{
    return ParseSigned(text, radix, LLONG_MIN, LLONG_MAX, out);
}

bool Value(const CUnicodeString& text, unsigned long long& out, int radix)
{
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!ParseInteger(text, radix, negative, magnitude) || (negative && magnitude != 0))
        return false;
    out = magnitude;
    return true;
}

// The wide string's own number readers are these forms.
bool CUnicodeString::Value(int& out, int radix) const
{
    long long value = 0;
    if (ParseSigned(*this, radix, INT_MIN, INT_MAX, value)) {
        out = static_cast<int>(value);
        return true;
    }
    // Texts of full 32-bit words in another radix ("FFFFFFFF") are accepted as their bit pattern.
    unsigned word = 0;
    // In radix 16 "FFFFFFFF" is 4294967295, too large for an int, and becomes -1. Radix 10 is left
    // out, so there such a number stays an error. The PObj:: prefix is needed because a plain
    // Value would find the member functions.
    if (radix != 10 && PObj::Value(*this, word, radix) && word > static_cast<unsigned>(INT_MAX)) {
        out = static_cast<int>(word);
        return true;
    }
    return false;
}
bool CUnicodeString::Value(short& out, int radix) const
{
    return PObj::Value(*this, out, radix);
}
bool CUnicodeString::Value(unsigned& out, int radix) const
{
    return PObj::Value(*this, out, radix);
}
bool CUnicodeString::Value(long long& out, int radix) const
{
    return PObj::Value(*this, out, radix);
}
bool CUnicodeString::Value(unsigned long long& out, int radix) const
{
    return PObj::Value(*this, out, radix);
}

bool Value(const CUnicodeString& text, CRect& out)
{
    int v[4];
    if (!ParseIntegers(text, v, 4))
        return false;
    out = CRect(v[0], v[1], v[2], v[3]);
    return true;
}

bool Value(const CUnicodeString& text, CSize& out)
{
    int v[2];
    if (!ParseIntegers(text, v, 2))
        return false;
    out = CSize(v[0], v[1]);
    return true;
}

bool Value(const CUnicodeString& text, CPoint& out)
{
    int v[2];
    if (!ParseIntegers(text, v, 2))
        return false;
    out = CPoint(v[0], v[1]);
    return true;
}

// --- string lists -----------------------------------------------------------------------------

CUnicodeString JoinStrings(const CUnicodeStringArray& strings, const CUnicodeString& delimiter)
{
    CUnicodeString result;
    for (int i = 0; i < strings.Size(); i++) {
        if (i > 0)
            result += delimiter;
        result += strings[i];
    }
    return result;
}

void SplitStringsByDelimiter(CUnicodeStringArray& parts, const CUnicodeString& text,
                             const CUnicodeString& delimiter, bool keepEmpty)
{
    // An empty delimiter separates nothing, so the text is one part. It must not reach the loop,
    // which moves forward by the delimiter's length.
    if (delimiter.IsEmpty()) {
        if (keepEmpty || !text.IsEmpty())
            parts.Add(text);
        return;
    }
    int start = 0;
    for (;;) {
        int hit = text.Find(delimiter.Ptr(), start);
        int end = hit < 0 ? text.Length() : hit;
        // Parts are added after what the array already holds. "a,,b" split at "," gives "a", "",
        // "b" with keepEmpty and "a", "b" without.
        if (keepEmpty || end > start)
            parts.Add(text.Mid(start, end - start));
        if (hit < 0)
            break;
        start = hit + delimiter.Length();
    }
}

}  // namespace PObj
