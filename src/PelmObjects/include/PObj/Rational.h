// Simple fractions: a numerator and a denominator, and the nearest simple fraction of a double.
#pragma once

#include <cmath>
#include <cstdint>

#include "PObj/Object.h"
#include "PObj/TextForms.h"

namespace PObj {

POBJ_API extern const CError ERR_DIVIDE_ZERO;        // "Division by zero."
POBJ_API extern const CError ERR_RATIONAL_OVERFLOW;  // "The fraction is out of range."

class rational {
public:
    int32_t numerator;
    int32_t denominator;

    rational() : numerator(0), denominator(1) {}
    // The sign moves to the numerator; the fraction is not reduced. A zero denominator raises
    // ERR_DIVIDE_ZERO, a part outside +-2147483647 ERR_RATIONAL_OVERFLOW.
    rational(int32_t n, int32_t d = 1) : numerator(n), denominator(d)
    {
        if (d == 0)
            GenerateCheck(ERR_DIVIDE_ZERO);
        if (n == INT32_MIN || d == INT32_MIN)
            GenerateCheck(ERR_RATIONAL_OVERFLOW);
        if (d < 0) {
            numerator = -n;
            denominator = -d;
        }
    }
    // The continued-fraction approximation of x: the expansion stops once the fractional part left is
    // not above the precision or the denominator reaches sqrt(1 / precision), and keeps the last
    // convergent whose terms fit 31 bits.
    rational(double x, double precision)
    {
        const double limit = 2147483647.0;
        if (!(x >= -limit && x <= limit))
            POBJ_INTERNAL_ERROR();
        if (!(precision > 4.6566128752457969e-10))  // 2^-31 + 2^-62
            POBJ_INTERNAL_ERROR();
        const double maxDenominator = std::sqrt(1.0 / precision);
        double c = std::fabs(x);
        double a = std::floor(c);
        int64_t pPrev = 1, p = static_cast<int64_t>(a);
        int64_t qPrev = 0, q = 1;
        for (;;) {
            if (static_cast<double>(q) >= maxDenominator)
                break;
            double f = c - a;
            if (!(f > precision))
                break;
            c = 1.0 / f;
            a = std::floor(c);
            if (a > 4294967296.0)  // the next terms could not fit anyway
                break;
            int64_t ai = static_cast<int64_t>(a);
            int64_t pNext = ai * p + pPrev;
            int64_t qNext = ai * q + qPrev;
            if (pNext < -2147483647 || pNext > 2147483647 || qNext > 2147483647)
                break;
            pPrev = p;
            p = pNext;
            qPrev = q;
            q = qNext;
        }
        numerator = static_cast<int32_t>(x >= 0 ? p : -p);
        denominator = static_cast<int32_t>(q);
    }

    // The fraction n/d of 64-bit parts: kept as it is when both parts fit 32 bits, else reduced by
    // their greatest common divisor and, when still too large, replaced by the nearest fraction whose
    // parts fit (a continued-fraction convergent). A zero denominator raises ERR_DIVIDE_ZERO, a value
    // outside +-2147483647 ERR_RATIONAL_OVERFLOW.
    static POBJ_API rational reduce(int64_t n, int64_t d);

    double ToDouble() const { return static_cast<double>(numerator) / denominator; }
    // Equal ratios compare equal (cross products).
    bool operator==(const rational& other) const
    {
        return static_cast<int64_t>(numerator) * other.denominator ==
               static_cast<int64_t>(other.numerator) * denominator;
    }
    bool operator!=(const rational& other) const { return !(*this == other); }
    bool operator<(const rational& other) const
    {
        return static_cast<int64_t>(numerator) * other.denominator <
               static_cast<int64_t>(other.numerator) * denominator;
    }
    bool operator>(const rational& other) const { return other < *this; }
    bool operator<=(const rational& other) const { return !(other < *this); }
    bool operator>=(const rational& other) const { return !(*this < other); }

    rational operator-() const { return rational(-numerator, denominator); }
    rational operator+(const rational& other) const
    {
        return make(static_cast<int64_t>(numerator) * other.denominator +
                        static_cast<int64_t>(other.numerator) * denominator,
                    static_cast<int64_t>(denominator) * other.denominator);
    }
    rational operator-(const rational& other) const
    {
        return make(static_cast<int64_t>(numerator) * other.denominator -
                        static_cast<int64_t>(other.numerator) * denominator,
                    static_cast<int64_t>(denominator) * other.denominator);
    }
    rational operator*(const rational& other) const
    {
        return make(static_cast<int64_t>(numerator) * other.numerator,
                    static_cast<int64_t>(denominator) * other.denominator);
    }
    // Division by a zero fraction raises ERR_DIVIDE_ZERO.
    rational operator/(const rational& other) const
    {
        return make(static_cast<int64_t>(numerator) * other.denominator,
                    static_cast<int64_t>(denominator) * other.numerator);
    }
    rational& operator+=(const rational& other) { return *this = *this + other; }
    rational& operator-=(const rational& other) { return *this = *this - other; }
    rational& operator*=(const rational& other) { return *this = *this * other; }
    rational& operator/=(const rational& other) { return *this = *this / other; }

private:
    static rational make(int64_t n, int64_t d)
    {
        if (d != 0 && n > INT32_MIN && n <= INT32_MAX && d > INT32_MIN && d <= INT32_MAX)
            return rational(static_cast<int32_t>(n), static_cast<int32_t>(d));
        return reduce(n, d);
    }
};

// The integer nearest to the fraction, halves rounded upward: floor((n + d / 2) / d).
inline int Round(const rational& value)
{
    const int64_t n = static_cast<int64_t>(value.numerator) + value.denominator / 2;
    const int64_t q = n / value.denominator;
    return static_cast<int>(q * value.denominator > n ? q - 1 : q);
}
// The greatest integer not above the fraction.
inline int Floor(const rational& value)
{
    const int64_t n = value.numerator;
    const int64_t q = n / value.denominator;
    return static_cast<int>(q * value.denominator > n ? q - 1 : q);
}
inline rational Abs(const rational& value)
{
    return value.numerator < 0 ? -value : value;
}

// "n/d", or "n" alone when the denominator is 1.
inline CUnicodeString UnicodeStr(const rational& value)
{
    CUnicodeString text = UnicodeStr(static_cast<int>(value.numerator));
    if (value.denominator != 1) {
        text += L'/';
        text += UnicodeStr(static_cast<int>(value.denominator));
    }
    return text;
}
inline CString Str(const rational& value)
{
    return UnicodeStr(value).CreateString(CP_UTF8);
}

// Reads "n/d" or "n"; a zero denominator or a part outside +-2147483647 fails. The output is
// unchanged on failure.
inline bool Value(const CUnicodeString& text, rational& out)
{
    int slash = text.Find(L'/');
    int n = 0;
    int d = 1;
    if (slash < 0)
        return text.Value(n, 10) && n != INT32_MIN && (out = rational(n, 1), true);
    if (!text.Left(slash).Value(n, 10) || !text.Mid(slash + 1).Value(d, 10) || d == 0 || n == INT32_MIN ||
        d == INT32_MIN)
        return false;
    out = rational(n, d);
    return true;
}

}  // namespace PObj
