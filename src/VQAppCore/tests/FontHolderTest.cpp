// The font holder: font codes, the cache, style flags and heights; the routines that cannot make
// a font on this platform.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "VQAppCore/FontHolder.h"

namespace FontHolderTests {

TEST(FontHolderTest, StyleFlagsInTheFontRecord)
{
    struct Case {
        uint32_t flags;
        LONG weight;
        uint8_t italic, underline;
        LONG turn;
    } cases[] = {
        {0, 400, 0, 0, 0},
        {0x40000000, 700, 0, 0, 0},
        {0x80000000 | 0x20000000, 400, 1, 1, 0},
        {0x18000000, 400, 0, 0, 900},
        {0x10000000, 400, 0, 0, 900},
        {0x08000000, 400, 0, 0, -900},
    };
    for (const Case& c : cases) {
        LOGFONTW record{};
        // The fields start out dirty, so a flag that is clear has to write its zero: the first
        // case expects italic, underline and both angles back at 0. The height has no flag and
        // must come through as -13.
        record.lfItalic = 1;
        record.lfUnderline = 1;
        record.lfEscapement = 5;
        record.lfHeight = -13;
        // The flags combine freely except for the two turn bits. With both set, 0x18000000, the
        // result is 900, so 0x10000000 wins over 0x08000000, which alone gives -900.
        CFontHolder::setFontFlags(record, c.flags);
        EXPECT_EQ(c.weight, record.lfWeight) << c.flags;
        EXPECT_EQ(c.italic, record.lfItalic) << c.flags;
        EXPECT_EQ(c.underline, record.lfUnderline) << c.flags;
        EXPECT_EQ(c.turn, record.lfEscapement) << c.flags;
        EXPECT_EQ(c.turn, record.lfOrientation) << c.flags;
        EXPECT_EQ(-13, record.lfHeight) << c.flags;
    }
}

TEST(FontHolderTest, HeightsAtTheConverterResolution)
{
    EXPECT_EQ(0, CFontHolder::GetLOGFONTHeight(12));  // no resolution set
    // The resolution is static state. At 96, 12 points give 12 * 96 / 72 = 16 and 8 points give
    // 10.67, rounded to 11; the sign is negative, as LOGFONT uses for a character height.
    CFontHolder::SetConverterResolution(96);
    EXPECT_EQ(-16, CFontHolder::GetLOGFONTHeight(12));
    EXPECT_EQ(-11, CFontHolder::GetLOGFONTHeight(8));
    // Put back to zero so that later tests in the same process again start with no resolution.
    CFontHolder::SetConverterResolution(0);
}

TEST(FontHolderTest, NoFontCanBeMadeHere)
{
    CFontHolder holder;
    EXPECT_FALSE(holder.IsInited());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.GetOrigineFontSize(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.GetFont(0x40000000); }));
    // The call raises, but only after it has recorded size 12, which the next two checks read
    // back.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.SetFont(L"Helvetica", 12); }));
    // The entry of the base size stays, without a font.
    EXPECT_TRUE(holder.IsInited());
    EXPECT_EQ(12u, holder.GetOrigineFontSize());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.SetFont(L"Helvetica", 1024); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.SetFont(static_cast<NSFONT*>(nullptr)); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { holder.SetMenuFont(0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CFontHolder::IsVertical(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CFontHolder::CreateFontFrom(nullptr, 12); }));
    // The code is the size in the low bits joined with the style flags: 12 is 0x0C, hence
    // 0x4000000C.
    EXPECT_EQ(0x4000000Cu, CFontHolder::getFontCode(12, 0x40000000));
}

}  // namespace FontHolderTests
