// Drawing aids by their pixels: alpha fills, gradients, bottom-up bitmap fills and the switchers.
#include <gtest/gtest.h>

#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"
#include "PelmUI/DrawingSupport.h"

namespace {

// A white RGB context of 300 × 4 pixels.
class DrawingSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // With null data and a row size of 0, Core Graphics allocates the pixels and picks the row
        // length itself. The context owns that memory until TearDown releases it.
        c = CGBitmapContextCreate(nullptr, W, H, 8, 0, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        // The context keeps its own reference to the colour space, so the local one can go at
        // once.
        CGColorSpaceRelease(rgb);
        // A fatal failure here skips the test body, but TearDown still runs; releasing a null
        // context does nothing.
        ASSERT_NE(c, nullptr);
        // On white, green and blue start at 255, so a drop in either shows that a pixel was
        // painted red.
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, W, H));
    }
    void TearDown() override { CGContextRelease(c); }
    // Samples row 1, which lies inside the four rows, so a column is judged by one pixel.
    CGPixelRGBA At(int x) const { return CGBitmapContextGetPixel(c, x, 1); }

    static constexpr int W = 300, H = 4;
    CGContextRef c = nullptr;
};

TEST_F(DrawingSupportTest, AlphaFillsBlend)
{
    // Red is the low byte of the colour and alpha the high byte, so the same red is used below
    // with alpha 0, 0xFF and 0x80.
    const uint32_t red = 0x0000FF;
    GDISupport::FillAlphaRect(c, PObj::CRect(0, 0, 10, H), red);  // alpha 0
    GDISupport::FillAlphaRect(c, PObj::CRect(10, 0, 20, H), red | 0xFF000000u);
    GDISupport::FillAlphaRect(c, PObj::CRect(20, 0, 30, H), red | 0x80000000u);
    // A null context is accepted and ignored. The next call has equal left and right edges, an
    // empty rectangle, so pixel 40 stays white.
    GDISupport::FillAlphaRect(nullptr, PObj::CRect(0, 0, 10, H), red | 0xFF000000u);
    GDISupport::FillAlphaRect(c, PObj::CRect(40, 0, 40, H), red | 0xFF000000u);
    EXPECT_EQ(255, At(5).green);
    EXPECT_EQ(255, At(5).blue);
    EXPECT_EQ(255, At(15).red);
    EXPECT_EQ(0, At(15).green);
    // Half red over white: green and blue keep about half.
    EXPECT_EQ(255, At(25).red);
    // Alpha 0x80 is 128 of 255, which leaves 255 - 128 = 127 of the white. The tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(127, At(25).green, 1);
    EXPECT_NEAR(127, At(25).blue, 1);
    EXPECT_EQ(255, At(40).green);
}

TEST_F(DrawingSupportTest, TwoColourGradientsFillRunsOfEqualColour)
{
    // Black to red over 255 pixels: step i has red i, the last red 254.
    GDISupport::FillGradientRect(c, PObj::CRect(0, 0, 255, H), 0xFF000000u, 0xFF0000FFu, GDISupport::GO_Horizontal);
    for (int x = 0; x < 255; x++) {
        ASSERT_EQ(x, At(x).red) << x;
        ASSERT_EQ(0, At(x).green) << x;
    }
    EXPECT_EQ(255, At(255).green);  // the rectangle ends there
    // Equal colours: one run over the whole rectangle.
    GDISupport::FillGradientRect(c, PObj::CRect(260, 0, 300, H), 0xFF00FF00u, 0xFF00FF00u, GDISupport::GO_Vertical);
    // Corner columns and both outer rows are sampled, because a single run must reach every edge
    // of the rectangle whatever the orientation. Red at 0 means that the white has been covered.
    EXPECT_EQ(255, At(260).green);
    EXPECT_EQ(0, At(299).red);
    EXPECT_EQ(0, CGBitmapContextGetPixel(c, 280, 0).red);
    EXPECT_EQ(0, CGBitmapContextGetPixel(c, 280, H - 1).red);
    // An orientation outside the enumeration is an internal error, not a fallback to one of the
    // two directions.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        GDISupport::FillGradientRect(c, PObj::CRect(0, 0, 5, H), 0, 0, static_cast<GDISupport::TGradientOrientation>(2));
    }));
}

TEST_F(DrawingSupportTest, ColourArrayGradientsFillSegments)
{
    // Three colours over 10 pixels make two segments of 5, so a channel moves by 255 / 5 = 51 per
    // pixel. Pixel 5 opens the second segment in full red; pixel 6 has red 204 and blue 51. The
    // last pixel stops at blue 204, as the end colour itself is not reached.
    PObj::CArray<unsigned int, PObj::CurrentMemoryManager> colors;
    colors.Add(0xFF000000u);  // black
    colors.Add(0xFF0000FFu);  // red
    colors.Add(0xFFFF0000u);  // blue
    GDISupport::FillGradientRect(c, PObj::CRect(0, 0, 10, H), colors, GDISupport::GO_Horizontal);
    const int reds[10] = {0, 51, 102, 153, 204, 255, 204, 153, 102, 51};
    const int blues[10] = {0, 0, 0, 0, 0, 0, 51, 102, 153, 204};
    for (int x = 0; x < 10; x++) {
        EXPECT_EQ(reds[x], At(x).red) << x;
        EXPECT_EQ(blues[x], At(x).blue) << x;
    }
    EXPECT_EQ(255, At(10).green);
    PObj::CArray<unsigned int, PObj::CurrentMemoryManager> one;
    // One colour makes no segment. The call must raise before it paints, so pixel 25 is still
    // white afterwards.
    one.Add(0xFF000000u);
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { GDISupport::FillGradientRect(c, PObj::CRect(20, 0, 30, H), one, GDISupport::GO_Horizontal); }));
    EXPECT_EQ(255, At(25).green);
}

TEST(DrawingSupportDibTest, RowsAreBottomUp)
{
    const PObj::CSize size(4, 3);
    std::vector<tagRGBQUAD> pixels(12, tagRGBQUAD{0, 0, 0, 0});
    // Turns a row counted from the top into an index in the bottom-up array of 4 × 3 pixels: (1,
    // 0) is (2 - 0) * 4 + 1 = 9, and (0, 2) is 0.
    auto at = [&](int x, int y) -> const tagRGBQUAD& { return pixels[static_cast<size_t>(2 - y) * 4 + x]; };
    // The top row of the image is the last row in memory.
    GDISupport::FillRectOnDIB(pixels.data(), size, PObj::CRect(1, 0, 3, 1), 0x00332211u, 0x7F, 1);
    // Red comes from the low byte of 0x00332211. Flag 1 writes the colour only, so the alpha 0x7F
    // is not stored.
    EXPECT_EQ(0x11, pixels[9].rgbRed);
    EXPECT_EQ(0x22, pixels[9].rgbGreen);
    EXPECT_EQ(0x33, pixels[9].rgbBlue);
    EXPECT_EQ(0, pixels[9].rgbReserved);
    EXPECT_EQ(0x11, at(2, 0).rgbRed);
    EXPECT_EQ(0, at(0, 0).rgbRed);
    // Partly outside: only the pixels inside; flag 2 writes only the alpha.
    GDISupport::FillRectOnDIB(pixels.data(), size, PObj::CRect(-2, 2, 2, 5), 0x00FFFFFFu, 0x40, 2);
    // The rectangle from (-2, 2) to (2, 5) is cut to x 0 and 1 in row 2, the first row in memory.
    // Red stays 0 although the colour passed is white.
    EXPECT_EQ(0x40, at(0, 2).rgbReserved);
    EXPECT_EQ(0x40, at(1, 2).rgbReserved);
    EXPECT_EQ(0, at(2, 2).rgbReserved);
    EXPECT_EQ(0, at(0, 2).rgbRed);
    EXPECT_EQ(0x40, pixels[0].rgbReserved);
    // Both flags.
    GDISupport::FillRectOnDIB(pixels.data(), size, PObj::CRect(3, 1, 4, 2), 0x000000FFu, 0xFF, 3);
    EXPECT_EQ(0xFF, at(3, 1).rgbRed);
    EXPECT_EQ(0xFF, at(3, 1).rgbReserved);

    // A copy to show that the refused calls below write nothing before they raise.
    const std::vector<tagRGBQUAD> before = pixels;
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { GDISupport::FillRectOnDIB(nullptr, size, PObj::CRect(0, 0, 1, 1), 0, 0, 1); }));
    // Only bits 1 and 2 have a meaning in the flags, so 4 is refused even with a valid bitmap and
    // rectangle.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { GDISupport::FillRectOnDIB(pixels.data(), size, PObj::CRect(0, 0, 1, 1), 0xFFFFFF, 0xFF, 4); }));
    EXPECT_EQ(0, memcmp(before.data(), pixels.data(), pixels.size() * sizeof(tagRGBQUAD)));
    // Outside the bitmap: nothing, not even for a null bitmap.
    GDISupport::FillRectOnDIB(nullptr, size, PObj::CRect(5, 5, 6, 6), 0, 0, 1);
}

TEST_F(DrawingSupportTest, SwitchersRestorePenBrushAndRasterOperation)
{
    PEN* pen = CreatePen(0, 1, 0x0000FF);
    BRUSH* brush = CreateSolidBrush(0x00FF00);
    SelectObject(c, pen);
    SelectObject(c, brush);
    // A known starting state that is neither 7 nor 9, so each restore below can be told from a
    // value left behind by a switcher.
    SetROP2(c, 13);
    {
        // Given colours, the switcher selects a pen and a brush of its own, which is why the
        // selected objects must differ from the caller's.
        CDrawingModeSwitcher made(c, 0x123456u, 0x654321u, 7);
        EXPECT_NE(pen, GetCurrentObject(c, OBJ_PEN));
        EXPECT_NE(brush, GetCurrentObject(c, OBJ_BRUSH));
        EXPECT_EQ(7, GetROP2(c));
    }
    EXPECT_EQ(pen, GetCurrentObject(c, OBJ_PEN));
    EXPECT_EQ(brush, GetCurrentObject(c, OBJ_BRUSH));
    EXPECT_EQ(13, GetROP2(c));
    PEN* otherPen = CreatePen(2, 1, 0);
    BRUSH* otherBrush = CreateSolidBrush(0);
    {
        CDrawingModeSwitcher given(c, otherPen, otherBrush, 9);
        EXPECT_EQ(otherPen, GetCurrentObject(c, OBJ_PEN));
        EXPECT_EQ(otherBrush, GetCurrentObject(c, OBJ_BRUSH));
        EXPECT_EQ(9, GetROP2(c));
        // Mixes a caller's pen with a brush colour, on top of the first switcher. At the closing
        // brace this one is destroyed first and gives back operation 9, then the outer one gives
        // back 13 and the first pen. Another order would leave the wrong state.
        CDrawingModeSwitcher mixed(c, otherPen, 0x1u, 7);
        EXPECT_EQ(otherPen, GetCurrentObject(c, OBJ_PEN));
        EXPECT_EQ(7, GetROP2(c));
    }
    EXPECT_EQ(pen, GetCurrentObject(c, OBJ_PEN));
    EXPECT_EQ(13, GetROP2(c));
    {
        // This switcher takes only the raster operation; pen and brush are not passed to it.
        CRop2Switcher rop(c, 9);
        EXPECT_EQ(9, GetROP2(c));
    }
    EXPECT_EQ(13, GetROP2(c));
    // The caller's objects are still the caller's to delete.
    EXPECT_TRUE(DeleteObject(otherPen));
    EXPECT_TRUE(DeleteObject(otherBrush));
}

}  // namespace
