// Fractions whose parts do not fit 32 bits: reduced, or replaced by the nearest fraction that fits.
#include "PObj/Rational.h"


namespace PObj {

namespace {

typedef unsigned __int128 uint128;

uint64_t gcd(uint64_t a, uint64_t b)
{
    while (b != 0) {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

}  // namespace

rational rational::reduce(int64_t n, int64_t d)
{
    if (d == 0)
        GenerateCheck(ERR_DIVIDE_ZERO);
    const bool negative = (n < 0) != (d < 0);
    // Magnitudes as unsigned values: INT64_MIN has no positive counterpart in 64 signed bits.
    uint64_t a = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    uint64_t b = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    if (a == 0)
        return rational(0, 1);
    const uint64_t divisor = gcd(a, b);
    a /= divisor;
    b /= divisor;
    const uint64_t limit = INT32_MAX;
    if (a / b > limit || (a / b == limit && a % b != 0))
        GenerateCheck(ERR_RATIONAL_OVERFLOW);
    if (a > limit || b > limit) {
        // The last convergent of a / b whose parts both fit; the first one (floor(a / b) / 1) always
        // does. A value below 1 / limit has the convergent 0 / 1.
        uint128 pPrev = 1, p = a / b;
        uint128 qPrev = 0, q = 1;
        uint64_t x = a % b, y = b;  // the rest of the expansion is y / x
        while (x != 0) {
            const uint64_t term = y / x;
            const uint128 pNext = term * p + pPrev;
            const uint128 qNext = term * q + qPrev;
            if (pNext > limit || qNext > limit)
                break;
            pPrev = p;
            p = pNext;
            qPrev = q;
            q = qNext;
            const uint64_t r = y % x;
            y = x;
            x = r;
        }
        a = static_cast<uint64_t>(p);
        b = static_cast<uint64_t>(q);
    }
    const int32_t numerator = static_cast<int32_t>(a);
    return rational(negative ? -numerator : numerator, static_cast<int32_t>(b));
}

}  // namespace PObj
