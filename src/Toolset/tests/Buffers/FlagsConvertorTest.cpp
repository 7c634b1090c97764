/*
 * Checks a table-driven translation between two sets of bit flags, in both directions and with an
 * inverting mask. Each test gives a CFlagsConvertor a small table of pairs and compares its
 * answers with values worked out by hand. The last test mixes a correct table with overlapping
 * ones and a mask that doesn't fit.
 */
#include <gtest/gtest.h>

#include "Toolset/Buffers/FlagsConvertor.h"

using PObjExt::CFlagsConversionPair;
using PObjExt::CFlagsConvertor;

TEST(FlagsConvertor, ConvertsByTheFirstPairSharingABit)
{
    const CFlagsConversionPair pairs[] = {{1, 16}, {2, 32}, {4 | 8, 64}};
    const CFlagsConvertor convertor(pairs, 3);
    // 3 has bits 1 and 2 set, but the first pair wins, so the result is 16 and not 48.
    const uint32_t cases[][2] = {{3, 16}, {2, 32}, {8, 64}, {0, 0}, {0x100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], convertor.Convert(c[0])) << c[0];
    const uint32_t reverse[][2] = {{32, 2}, {16 | 32, 1}, {64, 12}, {128, 0}};
    for (const auto& c : reverse)
        EXPECT_EQ(c[1], convertor.ReverseConvert(c[0])) << c[0];
    EXPECT_EQ(15u, convertor.GetAllFromFlags());
    EXPECT_EQ(112u, convertor.GetAllToFlags());
    EXPECT_TRUE(convertor.areFlagsCorrect());
}

TEST(FlagsConvertor, TheMaskInvertsSourceFlags)
{
    // "visible" (1) maps to "hidden" (16) with the source bit inverted.
    const CFlagsConversionPair pairs[] = {{1, 16}, {2, 32}};
    const CFlagsConvertor convertor(pairs, 2, 1);
    // The results fit an exclusive or with the mask before the lookup: 0 ^ 1 = 1 finds 16, and 3 ^
    // 1 = 2 finds 32.
    EXPECT_EQ(16u, convertor.Convert(0));
    EXPECT_EQ(32u, convertor.Convert(1 | 2));
    // On the way back the mask comes last: 1 ^ 1 = 0, 2 ^ 1 = 3, and no match leaves 0 ^ 1 = 1.
    EXPECT_EQ(0u, convertor.ReverseConvert(16));
    EXPECT_EQ(3u, convertor.ReverseConvert(32));
    EXPECT_EQ(1u, convertor.ReverseConvert(0));
}

TEST(FlagsConvertor, TablesThatAreNotCorrect)
{
    struct Case {
        CFlagsConversionPair pairs[2];
        uint32_t mask;
        bool correct;
    };
    const Case cases[] = {
        {{{1, 16}, {2, 32}}, 3, true},
        {{{1, 16}, {3, 32}}, 0, false},  // from-flags overlap
        {{{1, 16}, {2, 48}}, 0, false},  // to-flags overlap
        {{{1, 16}, {2, 32}}, 4, false},  // the mask reaches outside the from-flags
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.correct, CFlagsConvertor(c.pairs, 2, c.mask).areFlagsCorrect());
}
