// Rational approximation, enumeration names, string lists and the text forms of values.
#include <gtest/gtest.h>

#include <cmath>

#include "PObj/EnumNames.h"
#include "PObj/Rational.h"
#include "PObj/StringLists.h"
#include "PObjTesting.h"

namespace {

using PObjTesting::RaisesInternalError;

TEST(Rational, ApproximatesDoublesByContinuedFractions)
{
    struct Case {
        double value, precision;
        int numerator, denominator;
    } cases[] = {
        {0.5, 0.001, 1, 2},
        {-0.75, 0.001, -3, 4},
        {2.0, 0.001, 2, 1},
        {3.141592653589793, 0.001, 333, 106},  // goes on past 22/7 while the denominator is below 31.6
        {3.141592653589793, 0.000001, 103993, 33102},
        {0.145, 0.000001, 29, 200},
        {1.0 / 3.0, 0.001, 1, 3},
        {0.0, 0.001, 0, 1},
        {-2147483647.0, 0.001, -2147483647, 1},
        // The next convergent's numerator would need more than 31 bits: the last that fits stays.
        {2147483646.5, 1e-9, 2147483646, 1},
    };
    for (const Case& c : cases) {
        PObj::rational r(c.value, c.precision);
        EXPECT_EQ(c.numerator, r.numerator) << c.value << " " << c.precision;
        EXPECT_EQ(c.denominator, r.denominator) << c.value << " " << c.precision;
    }
}

TEST(Rational, OutOfRangeArgumentsAreInternalErrors)
{
    EXPECT_TRUE(RaisesInternalError([] { PObj::rational(3e9, 0.001); }));
    EXPECT_TRUE(RaisesInternalError([] { PObj::rational(0.5, 0.0); }));
    EXPECT_TRUE(RaisesInternalError([] { PObj::rational(0.5, 4e-10); }));
}

TEST(Rational, ZeroDenominatorAndOutOfRangePartsAreCheckErrors)
{
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([] { PObj::rational(1, 0); }));
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([] { PObj::rational(1, 2) / PObj::rational(0, 5); }));
    EXPECT_EQ(L"ERR_DIVIDE_ZERO", PObjTesting::CheckErrorOf([] { PObj::rational::reduce(3, 0); }));
    EXPECT_EQ(L"ERR_RATIONAL_OVERFLOW", PObjTesting::CheckErrorOf([] { PObj::rational(INT32_MIN, 1); }));
    EXPECT_EQ(L"ERR_RATIONAL_OVERFLOW", PObjTesting::CheckErrorOf([] { PObj::rational(1, INT32_MIN); }));
    EXPECT_EQ(L"ERR_RATIONAL_OVERFLOW",
              PObjTesting::CheckErrorOf([] { PObj::rational(INT32_MAX) + PObj::rational(1); }));
    EXPECT_EQ(L"ERR_RATIONAL_OVERFLOW", PObjTesting::CheckErrorOf([] { PObj::rational::reduce(-4294967296LL, 2); }));
    PObj::rational untouched(5, 7);
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"-2147483648"), untouched));
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"1/-2147483648"), untouched));
    EXPECT_EQ(5, untouched.numerator);
}

TEST(Rational, ArithmeticKeepsFittingResultsUnreducedAndReducesTheOthers)
{
    const PObj::rational half(2, 4);
    const PObj::rational sum = half + PObj::rational(1, 4);
    EXPECT_EQ(12, sum.numerator);  // 2*4 + 1*4 over 16, not reduced
    EXPECT_EQ(16, sum.denominator);
    const PObj::rational product = PObj::rational(65536, 3) * PObj::rational(65536, 5);  // 2^32 / 15
    EXPECT_EQ(286331153, product.numerator);  // the next convergent's numerator would not fit
    EXPECT_EQ(1, product.denominator);
    const PObj::rational big = PObj::rational(46341, 46340) * PObj::rational(46341, 46339);  // parts beyond 31 bits
    EXPECT_NEAR(46341.0 * 46341.0 / (46340.0 * 46339.0), big.ToDouble(), 1e-12);
    EXPECT_TRUE(PObj::rational(-32766, 32766) == PObj::rational(-1));
    EXPECT_TRUE(PObj::rational(1, 3) < PObj::rational(1, 2));
    EXPECT_TRUE(PObj::rational(-1, 2) < PObj::rational(-1, 3));
    EXPECT_TRUE(PObj::rational(2, 4) <= PObj::rational(1, 2) && PObj::rational(2, 4) >= PObj::rational(1, 2));
    EXPECT_TRUE(-PObj::rational(1, 2) == PObj::rational(1, -2));
    EXPECT_TRUE(PObj::rational(1, 2) - PObj::rational(3, 4) == PObj::rational(-1, 4));
    EXPECT_TRUE(PObj::rational(1, 2) / PObj::rational(-3, 4) == PObj::rational(-2, 3));
    EXPECT_GT((PObj::rational(1, 2) / PObj::rational(-3, 4)).denominator, 0);

    // A value below the smallest fraction that fits becomes 0/1; a denominator never becomes 0.
    EXPECT_EQ(0, PObj::rational::reduce(1, 1152921502459363329LL).numerator);
    EXPECT_EQ(1, PObj::rational::reduce(1, 4611686014132420609LL).denominator);
    const PObj::rational third = PObj::rational::reduce(3000000001LL, 9000000003LL);  // gcd 3000000001
    EXPECT_EQ(1, third.numerator);
    EXPECT_EQ(3, third.denominator);
    const PObj::rational pi = PObj::rational::reduce(3141592653589793LL, 1000000000000000LL);
    EXPECT_NEAR(3.141592653589793, pi.ToDouble(), 1e-14);
}

TEST(Rational, RoundingTakesHalvesUpwardAndFloorGoesDown)
{
    struct Case {
        int n, d, round, floor;
    } cases[] = {
        {1, 2, 1, 0}, {-1, 2, 0, -1}, {-3, 2, -1, -2}, {5, 3, 2, 1}, {-5, 3, -2, -2}, {-32766, 32766, -1, -1},
        {7, 1, 7, 7}, {-7, 1, -7, -7}, {1, 3, 0, 0}, {-1, 3, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.round, PObj::Round(PObj::rational(c.n, c.d))) << c.n << "/" << c.d;
        EXPECT_EQ(c.floor, PObj::Floor(PObj::rational(c.n, c.d))) << c.n << "/" << c.d;
    }
    EXPECT_TRUE(PObj::Abs(PObj::rational(-3, 4)) == PObj::rational(3, 4));
}

TEST(Rational, TextForm)
{
    struct Case {
        PObj::rational value;
        const wchar_t* text;
    } cases[] = {{PObj::rational(3, 2), L"3/2"}, {PObj::rational(3, 1), L"3"}, {PObj::rational(1, -2), L"-1/2"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PObj::CUnicodeString(c.text), PObj::UnicodeStr(c.value));
        PObj::rational back;
        EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(c.text), back));
        EXPECT_EQ(c.value.numerator, back.numerator);
        EXPECT_EQ(c.value.denominator, back.denominator);
    }
    PObj::rational untouched(5, 7);
    for (const wchar_t* bad : {L"", L"1/0", L"x", L"1/", L"/2", L"1/2/3"})
        EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(bad), untouched)) << bad;
    EXPECT_EQ(5, untouched.numerator);
}

enum TColour { Red = 1, Green = 2, Blue = 7 };
const PObj::CEnumItem ColourNames[] = {{Red, L"Red"}, {Green, L"Green"}, {Blue, L"Blue"}, {Red, L"Crimson"}, {0, nullptr}};

TEST(EnumNames, NamesAreFoundBothWays)
{
    struct Case {
        TColour value;
        const wchar_t* name;
        const wchar_t* parsedFrom;
    } cases[] = {{Red, L"Red", L"red"}, {Green, L"Green", L"GREEN"}, {Blue, L"Blue", L"Blue"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PObj::CUnicodeString(c.name), PObj::UnicodeStr(c.value, ColourNames));
        TColour parsed = Green;
        EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(c.parsedFrom), parsed, ColourNames));
        EXPECT_EQ(c.value, parsed);
    }
    // A second name of a value is accepted when reading; the first is the one written.
    TColour parsed = Green;
    EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(L"crimson"), parsed, ColourNames));
    EXPECT_EQ(Red, parsed);
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"Purple"), parsed, ColourNames));
    EXPECT_EQ(Red, parsed);
}

TEST(EnumNames, MissingValuesAndTablesAreInternalErrors)
{
    PObj::CUnicodeString name(L"x");
    PObjTesting::InternalErrorRecorder recorder;
    PObj::TInternalErrorPolicy old = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    name = PObj::UnicodeStr(static_cast<TColour>(5), ColourNames);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(1u, recorder.Count());
    name = PObj::UnicodeStr(Red, nullptr);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(2u, recorder.Count());
    PObj::SetInternalErrorPolicy(old);
}

PObj::CUnicodeStringArray& Fill(PObj::CUnicodeStringArray& array, std::initializer_list<const wchar_t*> items)
{
    array.DeleteAll();
    for (const wchar_t* item : items)
        array.Add(item);
    return array;
}

TEST(StringLists, JoinAndSplitByOneCharacter)
{
    PObj::CUnicodeStringArray a;
    Fill(a, {L"String1", L"", L"\u2029", L"", L" ", L"Lya-Lya!"});
    PObj::CUnicodeString joined = PObj::JoinStrings(a, L';');
    EXPECT_EQ(PObj::CUnicodeString(L"String1;;\u2029;; ;Lya-Lya!"), joined);

    struct Case {
        bool keepEmpty;
        std::vector<std::wstring> parts;
    } cases[] = {
        {true, {L"String1", L"", L"\u2029", L"", L" ", L"Lya-Lya!"}},
        {false, {L"String1", L"\u2029", L" ", L"Lya-Lya!"}},
    };
    for (const Case& c : cases) {
        PObj::CUnicodeStringArray parts;
        PObj::SplitStringsByDelimiter(parts, joined, L';', c.keepEmpty);
        ASSERT_EQ(static_cast<int>(c.parts.size()), parts.Size()) << c.keepEmpty;
        for (int i = 0; i < parts.Size(); i++)
            EXPECT_EQ(c.parts[static_cast<size_t>(i)], parts[i].Ptr()) << i;
    }
    // Longer delimiters, and an empty array.
    PObj::CUnicodeStringArray parts;
    PObj::SplitStringsByDelimiter(parts, PObj::JoinStrings(a, PObj::DefaultDelimiter()), PObj::DefaultDelimiter(), true);
    EXPECT_EQ(6, parts.Size());
    PObj::CUnicodeStringArray none;
    EXPECT_TRUE(PObj::JoinStrings(none, L',').IsEmpty());
}

TEST(StringLists, ReverseByteOrderSwapsEachCharacterAndLeavesTheSourceAlone)
{
    PObj::CUnicodeString text(L"A\u0416");
    PObj::CUnicodeString shared(text);
    PObj::CUnicodeString reversed = PObj::ReverseByteOrder(shared);
    ASSERT_EQ(2, reversed.Length());
    EXPECT_EQ(0x41000000u, static_cast<uint32_t>(reversed[0]));
    EXPECT_EQ(0x16040000u, static_cast<uint32_t>(reversed[1]));
    EXPECT_EQ(PObj::CUnicodeString(L"A\u0416"), shared);
    EXPECT_EQ(text, PObj::ReverseByteOrder(reversed));
}

TEST(TextForms, ValuesRoundTripThroughText)
{
    EXPECT_EQ(PObj::CUnicodeString(L"-4095"), PObj::UnicodeStr(-4095));
    EXPECT_EQ(PObj::CUnicodeString(L"FF"), PObj::UnicodeStr(255, 16));
    EXPECT_EQ(PObj::CUnicodeString(L"4294967295"), PObj::UnicodeStr(4294967295u));
    EXPECT_EQ(PObj::CUnicodeString(L"true"), PObj::UnicodeStr(true));
    EXPECT_EQ(PObj::CUnicodeString(L"0.145"), PObj::UnicodeStr(0.145));
    EXPECT_EQ(PObj::CUnicodeString(L"1 2 3 4"), PObj::UnicodeStr(PObj::CRect(1, 2, 3, 4)));
    EXPECT_EQ(PObj::CUnicodeString(L"-1 2"), PObj::UnicodeStr(PObj::CSize(-1, 2)));
    EXPECT_EQ(PObj::CUnicodeString(L"abc"), PObj::UnicodeStr(L"abc"));

    for (double d : {0.1, -1.3, 1e300, 5e-324, 3.141592653589793}) {
        double back = 0;
        EXPECT_TRUE(PObj::Value(PObj::UnicodeStr(d), back));
        EXPECT_EQ(d, back);
    }
    PObj::CRect rect;
    EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(L" 1  -2 3 4 "), rect));
    EXPECT_EQ(PObj::CRect(1, -2, 3, 4), rect);
    PObj::CPoint point;
    for (const wchar_t* bad : {L"", L"1", L"1 2 3", L"1,2", L"a b"})
        EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(bad), point)) << bad;

    short s = 0;
    EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(L"-32768"), s));
    EXPECT_EQ(-32768, s);
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"100000"), s));
    unsigned u = 0;
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"-1"), u));
    EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(L"8589934592"), u));
    EXPECT_TRUE(PObj::Value(PObj::CUnicodeString(L"4294967295"), u));
    EXPECT_EQ(4294967295u, u);
}

}  // namespace
