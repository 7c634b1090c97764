// Simple fractions: a numerator and a denominator, and the nearest simple fraction of a double.
#pragma once

#include <cmath>
#include <cstdint>

#include "PObj/Object.h"
#include "PObj/TextForms.h"

namespace PObj {

class rational {
public:
    int32_t numerator;
    int32_t denominator;

    rational() : numerator(0), denominator(1) {}
    // The sign moves to the numerator; a zero denominator is an internal error and gives 0/1.
    rational(int32_t n, int32_t d = 1) : numerator(n), denominator(d)
    {
        if (d == 0) {
            POBJ_INTERNAL_ERROR();
            numerator = 0;
            denominator = 1;
        } else if (d < 0 && d != INT32_MIN && n != INT32_MIN) {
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

    double ToDouble() const { return static_cast<double>(numerator) / denominator; }
    // Equal ratios compare equal (cross products).
    bool operator==(const rational& other) const
    {
        return static_cast<int64_t>(numerator) * other.denominator ==
               static_cast<int64_t>(other.numerator) * denominator;
    }
    bool operator!=(const rational& other) const { return !(*this == other); }
};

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

// Reads "n/d" or "n"; a zero denominator fails. The output is unchanged on failure.
inline bool Value(const CUnicodeString& text, rational& out)
{
    int slash = text.Find(L'/');
    int n = 0;
    int d = 1;
    if (slash < 0)
        return text.Value(n, 10) && (out = rational(n, 1), true);
    if (!text.Left(slash).Value(n, 10) || !text.Mid(slash + 1).Value(d, 10) || d == 0)
        return false;
    out = rational(n, d);
    return true;
}

}  // namespace PObj
