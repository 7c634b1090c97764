#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ToolsTesting.h"
#include "Toolset/Tools/RangeParser.h"

using ToolsTesting::Utf8;

namespace {

std::vector<int> Members(const CRangeParser::CBitSet& set)
{
    std::vector<int> members;
    for (int e = set.FindFirstElement(); e != -1; e = set.FindNextElement(e))
        members.push_back(e);
    return members;
}

CRangeParser::CBitSet SetOf(const std::vector<int>& members)
{
    return CRangeParser::CBitSet(members.data(), static_cast<int>(members.size()));
}

}  // namespace

TEST(RangeParser, ParsesValidTexts)
{
    const struct {
        int base;
        const wchar_t* text;
        std::vector<int> bits;
    } cases[] = {
        {1, L"1-3, 7", {0, 1, 2, 6}},
        {0, L"1-3, 5", {1, 2, 3, 5}},
        {0, L"5-3", {3, 4, 5}},                       // reversed
        {0, L"  2 -  4 ,\t6\n", {2, 3, 4, 6}},       // spaces anywhere between the parts
        {0, L"1-5, 3-8, 4", {1, 2, 3, 4, 5, 6, 7, 8}},  // overlapping
        {0, L"7,7,7", {7}},
        {0, L",, , ,", {}},                           // commas and spaces only
        {0, L"", {}},
        {10, L"10, 12-11", {0, 1, 2}},
        {0, L"40", {40}},
    };
    for (const auto& c : cases) {
        CRangeParser parser(c.base);
        CRangeParser::CBitSet set;
        int start = -7, end = -7;
        EXPECT_TRUE(parser.Parse(c.text, set, start, end)) << Utf8(c.text);
        EXPECT_EQ(c.bits, Members(set)) << Utf8(c.text);
        EXPECT_EQ(-7, start);  // untouched when valid
        EXPECT_EQ(-7, end);
        EXPECT_TRUE(parser.IsValid(c.text)) << Utf8(c.text);
    }
}

TEST(RangeParser, ReportsTheFirstErrorAndKeepsWhatWasRead)
{
    const struct {
        int base;
        const wchar_t* text;
        int start;
        int end;
        std::vector<int> bits;
    } cases[] = {
        {1, L"2, x", 3, 3, {1}},
        {1, L"2, x, 4", 3, 3, {1, 3}},             // later pieces are still read
        {1, L"3,  0 ", 2, 5, {2}},                 // below the base: the whole piece
        {0, L"1-3 5", 4, 4, {1, 2, 3}},            // something after the range
        {0, L"4 x", 2, 2, {4}},                    // neither "-" nor the end
        {0, L"2- ,6", 1, 2, {2, 6}},               // no second number: from the "-"
        {1, L" 5 - 0", 3, 5, {4}},                 // second number below the base
        {0, L"1-2-3", 3, 4, {1, 2}},
        {0, L"-4", 0, 1, {}},
        {0, L"a, b", 0, 0, {}},                    // the first error wins
        {0, L"99999999999", 0, 10, {}},            // beyond 32 bits
        {0, L"\u0661", 0, 0, {}},                  // other scripts' digits are not digits
    };
    for (const auto& c : cases) {
        CRangeParser parser(c.base);
        CRangeParser::CBitSet set;
        int start = -1, end = -1;
        EXPECT_FALSE(parser.Parse(c.text, set, start, end)) << Utf8(c.text);
        EXPECT_EQ(c.start, start) << Utf8(c.text);
        EXPECT_EQ(c.end, end) << Utf8(c.text);
        EXPECT_EQ(c.bits, Members(set)) << Utf8(c.text);
        int s2 = -1, e2 = -1;
        EXPECT_FALSE(parser.IsValid(c.text, s2, e2));
        EXPECT_EQ(c.start, s2);
    }
}

TEST(RangeParser, AddsToTheGivenSet)
{
    CRangeParser parser(0);
    CRangeParser::CBitSet set = SetOf({1});
    int start = 0, end = 0;
    EXPECT_TRUE(parser.Parse(L"3", set, start, end));
    EXPECT_EQ((std::vector<int>{1, 3}), Members(set));
}

TEST(RangeParser, PrintsSets)
{
    const struct {
        int base;
        std::vector<int> bits;
        int maximum;
        const char* text;
    } cases[] = {
        {0, {}, -1, ""},
        {0, {1, 2, 3, 5, 6}, -1, "1-3, 5, 6"},
        {0, {4, 5}, -1, "4, 5"},
        {0, {4, 5, 6}, -1, "4-6"},
        {1, {4, 5}, -1, "5, 6"},
        {1, {4, 5, 6}, -1, "5-7"},
        {0, {0, 2, 4, 5, 6, 7, 9, 40, 41}, -1, "0, 2, 4-7, 9, 40, 41"},
        {0, {1, 2, 3, 5, 6}, 9, "1-3, 5, 6"},
        {0, {1, 2, 3, 5, 6}, 8, "1-3, 5..."},   // cut only at a piece boundary
        {0, {1, 2, 3, 5, 6}, 3, "1-3..."},
        {0, {1, 2, 3, 5, 6}, 2, "1..."},
        {0, {10, 11, 12}, 1, "..."},
    };
    for (const auto& c : cases) {
        CRangeParser parser(c.base);
        EXPECT_EQ(c.text, Utf8(parser.GetString(SetOf(c.bits), c.maximum))) << c.text;
    }
}

TEST(RangeParser, PrintedTextParsesBackToTheSameSet)
{
    CRangeParser parser(1);
    CRangeParser::CBitSet set = SetOf({0, 1, 2, 4, 6, 7, 8, 9, 63, 64, 65, 200});
    CRangeParser::CBitSet back;
    int start = 0, end = 0;
    EXPECT_TRUE(parser.Parse(parser.GetString(set), back, start, end));
    EXPECT_TRUE(set == back);
}

// Ranges up to the last number an int holds are set and printed as ranges, with the arithmetic of
// the bounds done in 64 bits.
TEST(RangeParser, RangesReachTheLargestNumber)
{
    const struct {
        int base;
        const wchar_t* text;
        int first;
        int last;  // the largest member
        const char* printed;
        const char* shortened;  // at most three characters and "..."
    } cases[] = {
        {0, L"0-2147483647", 0, 2147483647, "0-2147483647", "0..."},
        {1, L"3, 2147483647-5", 2, 2147483646, "3, 5-2147483647", "3..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        CRangeParser parser(c.base);
        CRangeParser::CBitSet set;
        int start = -1, end = -1;
        ASSERT_TRUE(parser.Parse(c.text, set, start, end));
        EXPECT_EQ(c.first, set.FindFirstElement());
        EXPECT_TRUE(set.Has(c.last));
        EXPECT_EQ(-1, set.FindNextElement(c.last));
        EXPECT_EQ(c.printed, Utf8(parser.GetString(set)));
        EXPECT_EQ(c.shortened, Utf8(parser.GetString(set, 3)));
    }
    // A number beyond an int is an error, and so is one whose bit would lie beyond the last.
    CRangeParser parser(-1);
    int start = -1, end = -1;
    EXPECT_FALSE(parser.IsValid(L"2147483648", start, end));
    EXPECT_FALSE(parser.IsValid(L"7, 2147483647", start, end));
    EXPECT_EQ(2, start);  // the whole piece
    EXPECT_EQ(12, end);
}

namespace {

std::vector<std::pair<int, int>> Runs(const CRangeParser::CRanges& ranges)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < ranges.Count(); i++)
        runs.emplace_back(ranges[i].First, ranges[i].Last);
    return runs;
}

}  // namespace

// Ranges are held as runs, however many numbers they name: the cost follows the text.
TEST(RangeParser, HoldsRangesAsRunsWhateverTheirLength)
{
    const int Max = 2147483647;
    const struct {
        int base;
        const wchar_t* text;
        bool valid;
        std::vector<std::pair<int, int>> runs;
        const char* printed;
    } cases[] = {
        {1, L"7, 2147483647", true, {{6, 6}, {Max - 1, Max - 1}}, "7, 2147483647"},
        {1, L"1-2000000000", true, {{0, 1999999999}}, "1-2000000000"},
        {1, L"1-2147483647", true, {{0, Max - 1}}, "1-2147483647"},
        {0, L"0-2147483647", true, {{0, Max}}, "0-2147483647"},
        {0, L"7, 2147483647", true, {{7, 7}, {Max, Max}}, "7, 2147483647"},  // a run of the largest int alone
        {0, L"2147483647, 2147483646", true, {{Max - 1, Max}}, "2147483646, 2147483647"},
        {0, L"5-7, 1-3, 4", true, {{1, 7}}, "1-7"},                       // adjacent runs join
        {0, L"10-20, 1-3, 15-30, 5, 0", true, {{0, 3}, {5, 5}, {10, 30}}, "0-3, 5, 10-30"},
        {0, L"9, 7, 5, 3, 1, 2", true, {{1, 3}, {5, 5}, {7, 7}, {9, 9}}, "1-3, 5, 7, 9"},
        {0, L"1-100, 3-4, 50", true, {{1, 100}}, "1-100"},
        {0, L"2147483648", false, {}, ""},                                // past an int
        {0, L"1, 0-2147483648", false, {{0, 1}}, "0, 1"},                 // the piece's first number stands
        {-1, L"2147483647", false, {}, ""},                               // its bit would be past an int
        {1, L"3, 99999999999999999999-4", false, {{2, 2}}, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        CRangeParser parser(c.base);
        CRangeParser::CRanges ranges;
        int start = -1, end = -1;
        EXPECT_EQ(c.valid, parser.Parse(c.text, ranges, start, end));
        EXPECT_EQ(c.runs, Runs(ranges));
        EXPECT_EQ(c.printed, Utf8(parser.GetString(ranges)));
        EXPECT_EQ(c.valid, parser.IsValid(c.text));
        for (const auto& run : c.runs) {
            EXPECT_TRUE(ranges.Has(run.first));
            EXPECT_TRUE(ranges.Has(run.second));
            if (run.first > 0) {
                EXPECT_FALSE(ranges.Has(run.first - 1));
            }
        }
    }
}

// Runs agree with the sets of numbers they stand for, for texts of many overlapping pieces.
TEST(RangeParser, RunsAgreeWithTheNumbersTheTextNames)
{
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; round++) {
        std::wstring text;
        std::vector<bool> model(80, false);
        const int pieces = 1 + static_cast<int>(next(12));
        for (int p = 0; p < pieces; p++) {
            const int a = static_cast<int>(next(70)), b = static_cast<int>(next(70));
            if (!text.empty())
                text += L", ";
            if (next(3) == 0) {
                text += std::to_wstring(a);
                model[a] = true;
            } else {
                text += std::to_wstring(a) + L"-" + std::to_wstring(b);
                for (int i = std::min(a, b); i <= std::max(a, b); i++)
                    model[i] = true;
            }
        }
        SCOPED_TRACE(Utf8(text.c_str()));
        CRangeParser parser(0);
        CRangeParser::CRanges ranges;
        CRangeParser::CBitSet set;
        int start = 0, end = 0;
        ASSERT_TRUE(parser.Parse(text.c_str(), ranges, start, end));
        ASSERT_TRUE(parser.Parse(text.c_str(), set, start, end));
        for (int i = 0; i < 80; i++) {
            EXPECT_EQ(model[i], ranges.Has(i)) << i;
            EXPECT_EQ(model[i], set.Has(i)) << i;
        }
        for (int i = 1; i < ranges.Count(); i++)
            EXPECT_LT(static_cast<long long>(ranges[i - 1].Last) + 1, ranges[i].First);  // apart, not adjacent
        EXPECT_EQ(Utf8(parser.GetString(set)), Utf8(parser.GetString(ranges)));
    }
}

// A bounded parse refuses a piece that reaches the limit, so that a short stored text can not ask
// for a huge bit set.
TEST(RangeParser, ABoundedParseRefusesPiecesThatReachTheLimit)
{
    const struct {
        const wchar_t* text;
        int limit;
        bool valid;
        int start;
        int end;
        std::vector<int> bits;
    } cases[] = {
        {L"1-3", 3, true, -1, -1, {0, 1, 2}},
        {L"1-4", 3, false, 0, 2, {}},
        {L"2, 1-2000000000", 8, false, 2, 14, {1}},
        {L"7, 2147483647", 1 << 24, false, 2, 12, {6}},
        {L"2147483647-1, 5", 1 << 24, false, 0, 11, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        CRangeParser parser(1);
        CRangeParser::CBitSet set;
        int start = -1, end = -1;
        EXPECT_EQ(c.valid, parser.Parse(c.text, set, start, end, c.limit));
        EXPECT_EQ(c.start, start);
        EXPECT_EQ(c.end, end);
        EXPECT_EQ(c.bits, Members(set));
        EXPECT_LE(set.Words().Size(), c.limit / 32 + 1);
    }
}
