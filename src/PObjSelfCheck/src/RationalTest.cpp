// Fractions: reduction of parts that do not fit, comparisons, rounding, arithmetic on unreduced
// fractions and the approximation of a double.
#include "PObj/Rational.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../RationalTest";

}  // namespace

void testRational()
{
    SetProgressText(L"Testing rational");

    SELF_CHECK(PObj::rational::reduce(1, 1152921502459363329LL).denominator != 0);
    SELF_CHECK(PObj::rational::reduce(1, 4611686014132420609LL).denominator != 0);

    const PObj::rational limit(32767);
    for (int k = 1; k <= 32767; k++)
        SELF_CHECK(PObj::rational(-1, -k) < limit);

    for (int b = 32766; b >= -32766; b--) {
        if (b == 0)
            continue;
        const PObj::rational r1(-b, b);
        const PObj::rational r2(b, -b);
        SELF_CHECK(PObj::Round(r1) == -1);
        SELF_CHECK(PObj::Round(r2) == -1);
        SELF_CHECK(PObj::Floor(r1) == -1);
        SELF_CHECK(PObj::Floor(r2) == -1);
        SELF_CHECK(PObj::Round(-r1) == 1);
        SELF_CHECK(PObj::Floor(-r2) == 1);
        SELF_CHECK(PObj::Round(PObj::Abs(r2)) == 1);
        SELF_CHECK(PObj::Floor(PObj::Abs(r1)) == 1);
        SELF_CHECK(PObj::Round(-PObj::Abs(r1)) == -1);
        SELF_CHECK(PObj::Floor(-PObj::Abs(r2)) == -1);

        SELF_CHECK(r1 != -r2);
        SELF_CHECK(r1 == r2);
        SELF_CHECK(r1 < -r2);
        SELF_CHECK(-r2 > r1);
        SELF_CHECK(-r1 == -r2);

        SELF_CHECK((r1 - r2) + r2 == r1);
        SELF_CHECK(r1 - r2 == r2 - r1);
        SELF_CHECK(r1 / r2 == -r1);
        SELF_CHECK(r1 / (-r1) == r2);
    }

    const PObj::rational small(0.000143542365, 1e-5);
    SELF_CHECK(PObj::rational(133, 1000000) < small && small < PObj::rational(144, 1000000));
    const PObj::rational nearTwo(-1.999999, 1e-6);
    SELF_CHECK(PObj::rational(-2) < nearTwo && nearTwo < PObj::rational(-1999998, 1000000));
}
