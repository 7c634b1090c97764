// The pixel work of the image operations on generated images: geometry, pixels, depths, clipping,
// split and resolution detection; the source never changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageOperations.h"
#include "PObjTesting.h"
#include "PixOwner.h"

namespace ImageOperationsTesting {
namespace {

using PixTesting::CPixOwner;

// 40×30 at 200 dpi, white, with one dark pixel at (3, 4).
Pix* MarkedImage(int depth)
{
    // pixCreate zeroes the raster, and zero means white at 1 bit but black at 8 and 32 bits. A
    // 1-bit page is therefore ready at once and gets its mark by setting a bit, while the deeper
    // pages must first be filled with ones and get their mark by writing 0.
    Pix* pix = pixCreate(40, 30, depth);
    if (depth == 1) {
        pixSetPixel(pix, 3, 4, 1);
    } else {
        pixSetAll(pix);
        pixSetPixel(pix, 3, 4, 0);
    }
    // Tests rely on this value: the geometry cases expect it on the result, and the resolution
    // test derives its scale factor of 300 / 200 from it.
    pixSetResolution(pix, 200, 200);
    return pix;
}

// Tells dark from light at the three depths used here. At 1 bit a set pixel is dark; at 8 bits
// values up to 127 are dark.
bool IsDark(Pix* pix, int x, int y)
{
    l_uint32 value = 0;
    pixGetPixel(pix, x, y, &value);
    if (pixGetDepth(pix) == 1)
        return value == 1;
    // At 32 bits the top byte, red, decides alone. That is enough for pages whose marks are black
    // on white, but a strong red would count as light, so pages in real colours need another
    // check.
    return pixGetDepth(pix) == 8 ? value < 128 : (value >> 24) < 128;
}

// Dark pixels of an image, row by row.
std::vector<std::pair<int, int>> DarkPixels(Pix* pix)
{
    // Pairs are (x, y) although the walk goes row by row. Comparing the whole list with a single
    // expected pair proves two things at once: the mark is where it should be, and no other pixel
    // turned dark.
    std::vector<std::pair<int, int>> dark;
    for (int y = 0; y < pixGetHeight(pix); y++)
        for (int x = 0; x < pixGetWidth(pix); x++)
            if (IsDark(pix, x, y))
                dark.emplace_back(x, y);
    return dark;
}

// A page of "text": rows of glyph-like dark boxes of the height, in the columns given.
Pix* TextPage(int width, int height, int glyphHeight, const std::vector<std::pair<int, int>>& columns)
{
    // The caller owns the returned Pix. With no columns the loops draw nothing and the page stays
    // white, which is how the blank pages of later tests are made.
    Pix* pix = pixCreate(width, height, 8);
    pixSetAll(pix);
    // Integer division throughout: height 12 gives boxes 8 wide with gaps of 4, so a box starts
    // every 12 pixels. On a page 200 high the rows start at 12, 36 and so on to 156, seven in all,
    // and column {20, 130} holds nine boxes, the last from 116 to 124.
    const int glyphWidth = glyphHeight * 2 / 3;
    for (const auto& column : columns)
        for (int y = glyphHeight; y + glyphHeight < height - glyphHeight; y += glyphHeight * 2)
            for (int x = column.first; x + glyphWidth <= column.second; x += glyphWidth + glyphHeight / 3)
                pixRasterop(pix, x, y, glyphWidth, glyphHeight, PIX_CLR, nullptr, 0, 0);  // dark on 8 bits
    // The recorded resolution is 300 whatever the glyph height, so a detector that merely returned
    // it would fail for the other heights.
    pixSetResolution(pix, 300, 300);
    return pix;
}

// Runs a table of turns, flips and a crop at three depths. The mark sits off both centre lines, at
// (3, 4) of an image that is not square, so a turn the wrong way or a flip about the wrong axis
// puts it somewhere else.
TEST(ImageOperations, GeometryMovesTheMarkedPixelAndLeavesTheSource)
{
    // IO_Rotate takes its direction from the parameters and must agree with the dedicated
    // clockwise operation, so both rows of the table expect the same result.
    EngineImpl::CImageOperationParams clockwise;
    clockwise.Rotation = OC_Clockwise;
    EngineImpl::CImageOperationParams crop;
    // Right and bottom are exclusive: 12 - 2 and 13 - 3 give 10 x 10, and the mark moves from (3,
    // 4) to (1, 1).
    crop.CropRect = PObj::CRect(2, 3, 12, 13);
    // Expected places follow from the 40 x 30 source and the mark (x, y) = (3, 4). Clockwise gives
    // (29 - y, x) = (25, 3), counterclockwise (y, 39 - x) = (4, 36), upside down (39 - x, 29 - y)
    // = (36, 25). A flip about the horizontal axis changes y alone, to 25, and one about the
    // vertical axis x alone, to 36.
    const struct {
        Engine::TImageOperation operation;
        EngineImpl::CImageOperationParams params;
        int width, height, x, y;
    } cases[] = {
        {Engine::IO_RotateClockwise, {}, 30, 40, 25, 3},
        {Engine::IO_RotateUpsideDown, {}, 40, 30, 36, 25},
        {Engine::IO_RotateCounterclockwise, {}, 30, 40, 4, 36},
        {Engine::IO_Rotate, clockwise, 30, 40, 25, 3},
        {Engine::IO_FlipHorizontalAxis, {}, 40, 30, 3, 25},
        {Engine::IO_FlipVerticalAxis, {}, 40, 30, 36, 4},
        {Engine::IO_Crop, crop, 10, 10, 1, 1},
    };
    for (int depth : {1, 8, 32})
        for (const auto& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", operation " + std::to_string(c.operation));
            CPixOwner source(MarkedImage(depth));
            // A deep copy taken before the call. A clone would share the raster with the source
            // and could not show a change made in place.
            CPixOwner before(pixCopy(nullptr, source.pix));
            EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(c.operation, c.params, source.pix);
            // A fatal check, because an empty pointer is a possible answer of ApplyImageOperation
            // and the lines below dereference the result.
            ASSERT_TRUE(result);
            EXPECT_EQ(c.width, pixGetWidth(result->Get()));
            EXPECT_EQ(c.height, pixGetHeight(result->Get()));
            EXPECT_EQ(depth, pixGetDepth(result->Get()));
            EXPECT_EQ(200, pixGetXRes(result->Get()));
            EXPECT_EQ((std::vector<std::pair<int, int>>{{c.x, c.y}}), DarkPixels(result->Get()));
            // Starting from 0 makes a comparison that fails to run count as a difference too,
            // since its return code is not looked at here.
            l_int32 same = 0;
            pixEqual(source.pix, before.pix, &same);
            EXPECT_TRUE(same);
        }
}

// Inverting must be its own inverse: twice applied, it has to restore the source at each of the
// three depths.
TEST(ImageOperations, InversionFlipsEveryPixel)
{
    for (int depth : {1, 8, 32}) {
        CPixOwner source(MarkedImage(depth));
        EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(Engine::IO_Invert, {}, source.pix);
        ASSERT_TRUE(result);
        // Of 1200 pixels, all but the mark were white, so 1199 must now be dark and the mark
        // light.
        EXPECT_EQ(40 * 30 - 1, static_cast<int>(DarkPixels(result->Get()).size())) << depth;
        EXPECT_FALSE(IsDark(result->Get(), 3, 4)) << depth;
        EngineImpl::CPixelsPtr back = EngineImpl::ApplyImageOperation(Engine::IO_Invert, {}, result->Get());
        l_int32 same = 0;
        pixEqual(source.pix, back->Get(), &same);
        EXPECT_TRUE(same) << depth;
    }
}

// Every operation that needs no parameters gives an image of a depth the engine keeps (1, 8, 32
// bits), at the source's resolution, without touching the source.
TEST(ImageOperations, EveryOperationGivesAKeptDepthAndLeavesTheSource)
{
    // Operations flagged binary must give 1 bit from any of the three source depths; the others
    // must hand back the depth they were given, even if they work at another depth inside.
    const struct {
        Engine::TImageOperation operation;
        bool binary;  // the result is black and white
    } cases[] = {
        {Engine::IO_StraightenTextLines, false}, {Engine::IO_Deskew, false},
        {Engine::IO_EqualizeBrightness, false},  {Engine::IO_RemoveMotionBlur, false},
        {Engine::IO_ReduceISONoise, false},      {Engine::IO_DiscardToBlackAndWhite, true},
        {Engine::IO_PreprocessImage, false},     {Engine::IO_StraightenPhotoTextLines, false},
    };
    for (int depth : {1, 8, 32})
        for (const auto& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", operation " + std::to_string(c.operation));
            CPixOwner grey(TextPage(300, 200, 12, {{20, 130}, {170, 280}}));
            // All three sources derive from the same grey page, so a failure at one depth points
            // to the handling of that depth and not to different content.
            CPixOwner source(depth == 8 ? pixCopy(nullptr, grey.pix)
                                        : depth == 1 ? pixThresholdToBinary(grey.pix, 128) : pixConvertTo32(grey.pix));
            // Set again on the finished source, so that the 300 expected below does not depend on
            // which of the three conversions made it.
            pixSetResolution(source.pix, 300, 300);
            CPixOwner before(pixCopy(nullptr, source.pix));
            EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(c.operation, {}, source.pix);
            ASSERT_TRUE(result);
            EXPECT_EQ(c.binary ? 1 : depth, pixGetDepth(result->Get()));
            EXPECT_EQ(300, pixGetXRes(result->Get()));
            // Even an operation that finds nothing to improve must return another Pix than the
            // source. Equal pixels are allowed, the same pointer is not.
            EXPECT_NE(source.pix, result->Get());
            l_int32 same = 0;
            pixEqual(source.pix, before.pix, &same);
            EXPECT_TRUE(same);
        }
}

// A hard edge between grey 40 and grey 220 down the middle of the page leaves no doubt about any
// pixel, so the count can be exact.
TEST(ImageOperations, BlackAndWhiteSeparatesDarkFromLight)
{
    Pix* grey = pixCreate(64, 32, 8);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++)
            pixSetPixel(grey, x, y, x < 32 ? 40 : 220);
    pixSetResolution(grey, 300, 300);
    CPixOwner source(grey);
    EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(Engine::IO_DiscardToBlackAndWhite, {}, source.pix);
    ASSERT_TRUE(result);
    EXPECT_EQ(1, pixGetDepth(result->Get()));
    l_int32 darkCount = 0;
    pixCountPixels(result->Get(), &darkCount, nullptr);
    // The left 32 columns of 32 rows, 1024 pixels. A threshold that let the edge creep by one
    // column would be off by 32.
    EXPECT_EQ(32 * 32, darkCount);
    EXPECT_TRUE(IsDark(result->Get(), 0, 0));
    EXPECT_FALSE(IsDark(result->Get(), 63, 31));
}

// Measures the skew with Leptonica before and after the operation, so the test does not depend on
// the exact pixels of the result.
TEST(ImageOperations, DeskewStraightensRules)
{
    // Horizontal rules turned by 3 degrees.
    CPixOwner straight(pixCreate(1200, 900, 1));
    // Draws 18 rules, 3 pixels thick, at rows 100 to 780. They keep 100 pixels from the left and
    // right edges, which leaves room for the turn.
    for (int y = 100; y < 800; y += 40)
        pixRasterop(straight.pix, 100, y, 1000, 3, PIX_SET, nullptr, 0, 0);
    // Leptonica takes radians, here about 0.052. The two zeros ask for no enlargement, so the page
    // keeps its 1200 x 900 pixels.
    CPixOwner skewed(pixRotate(straight.pix, 3.0f * 3.14159265f / 180.0f, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    pixSetResolution(skewed.pix, 300, 300);
    l_float32 before = 0, after = 0, confidence = 0;
    pixFindSkew(skewed.pix, &before, &confidence);
    // Guards the test itself: if the input did not measure as skewed, the check after the
    // operation would pass without proving anything. The absolute value leaves the sign convention
    // out of it.
    EXPECT_GT(std::fabs(before), 2.5f);
    EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(Engine::IO_Deskew, {}, skewed.pix);
    ASSERT_TRUE(result);
    pixFindSkew(result->Get(), &after, &confidence);
    EXPECT_LT(std::fabs(after), 0.5f);
}

// Levelling turns a grey or colour page to the very pixels Leptonica's area-mapped turn makes,
// white brought in at the corners, at angles either way and widths that end inside a word or not;
// the bytes past a grey row's last pixel are zeros.
TEST(ImageOperations, LevellingTurnsPagesAsLeptonicaDoes)
{
    // At 8 bits four pixels fill a 32-bit word. Width 640 fills its last word, while 601 leaves
    // one pixel and three spare bytes in it.
    for (const int width : {601, 640}) {
        // Soft strokes on a ground of grain, in colours that differ in every channel.
        CPixOwner colour(pixCreate(width, 457, 32));
        // A fixed seed gives the same grain on each run, so a failure can be repeated.
        uint32_t seed = 7;
        for (int y = 0; y < 457; y++)
            for (int x = 0; x < width; x++) {
                seed = seed * 1103515245u + 12345u;
                // Grain runs from 0 to 20, which keeps the channels below within 0 to 255: red 40
                // to 60 in ink and 215 to 235 on paper, green 30 to 89 and 210 to 220, blue 70 to
                // 90 and 180 to 249. A larger value would spill into the neighbouring channel when
                // the bytes are packed.
                const int grain = static_cast<int>(seed >> 24) % 21;
                // Cells of 7 x 11 pixels, one in five inked along diagonals, so edges run in both
                // directions across the page.
                const bool ink = (x / 7 + y / 11) % 5 == 0;
                const int r = ink ? 40 + grain : 235 - grain, g = ink ? 30 + x % 60 : 220 - grain / 2;
                const int b = ink ? 90 - grain : 180 + y % 70;
                pixSetPixel(colour.pix, x, y, static_cast<l_uint32>(r << 24 | g << 16 | b << 8));
            }
        pixSetResolution(colour.pix, 300, 300);
        CPixOwner grey(pixConvertRGBToLuminance(colour.pix));
        pixSetResolution(grey.pix, 300, 300);
        for (const float degrees : {0.6f, -0.2f, -2.3f, 7.9f}) {
            for (Pix* page : {grey.pix, colour.pix}) {
                SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(degrees) + " degrees, " +
                             std::to_string(pixGetDepth(page)) + " bits");
                EngineImpl::CPreparationSteps steps;
                // The other steps keep their defaults, so the comparison is with a single turn.
                // The angle is in degrees here and in radians for Leptonica below.
                steps.FirstLevelling = degrees;
                const EngineImpl::CPixelsPtr ours = EngineImpl::Prepared(page, steps);
                ASSERT_TRUE(ours);
                CPixOwner theirs(pixRotate(page, degrees * static_cast<float>(M_PI / 180.0), L_ROTATE_AREA_MAP,
                                           L_BRING_IN_WHITE, 0, 0));
                ASSERT_EQ(pixGetDepth(page), pixGetDepth(ours->Get()));
                ASSERT_EQ(pixGetWidth(page), pixGetWidth(ours->Get()));
                ASSERT_EQ(pixGetHeight(page), pixGetHeight(ours->Get()));
                EXPECT_EQ(300, pixGetXRes(ours->Get()));
                l_int32 same = 0;
                // Size and depth are asserted first, so a difference found here is one of pixels.
                // The match is exact, with no tolerance for rounding.
                ASSERT_EQ(0, pixEqual(theirs.pix, ours->Get(), &same));
                EXPECT_TRUE(same);
                l_uint32 corner = 0;
                pixGetPixel(ours->Get(), 0, 0, &corner);
                // The corner comes from outside the page and must be the white brought in. At 32
                // bits that is 255 in the three colour bytes and zero in the lowest byte.
                EXPECT_EQ(pixGetDepth(page) == 8 ? 0xFFu : 0xFFFFFF00u, corner);
                if (pixGetDepth(page) == 8 && width % 4) {
                    // Takes the last word of row 200. At width 601 a row has 151 words, and the
                    // mask 0xFFFFFFFF >> 8 keeps the three bytes after the last pixel, which lies
                    // in the top byte. A width divisible by four is skipped, since the mask would
                    // then cover four real pixels.
                    const l_uint32 last = pixGetData(ours->Get())[pixGetWpl(ours->Get()) * 200 + pixGetWpl(ours->Get()) - 1];
                    EXPECT_EQ(0u, last & (0xFFFFFFFFu >> (8 * (width % 4))));
                }
            }
        }
    }
}

// An empty pointer is the answer for parameters that are valid to pass but leave nothing to do. An
// operation that ApplyImageOperation does not take raises an internal error instead.
TEST(ImageOperations, ParametersThatLeaveNothingToDoGiveNoImage)
{
    CPixOwner source(MarkedImage(8));
    const auto apply = [&](Engine::TImageOperation operation, const EngineImpl::CImageOperationParams& params) {
        return EngineImpl::ApplyImageOperation(operation, params, source.pix);
    };
    EngineImpl::CImageOperationParams p;
    p.CropRect = PObj::CRect(50, 50, 60, 60);  // outside
    EXPECT_FALSE(apply(Engine::IO_Crop, p));
    // Corners given in reverse order are put right, not refused: the rectangle means 2 to 12 by 3
    // to 13, so the crop is 10 wide.
    p.CropRect = PObj::CRect(12, 13, 2, 3);  // reversed corners
    ASSERT_TRUE(apply(Engine::IO_Crop, p));
    EXPECT_EQ(10, pixGetWidth(apply(Engine::IO_Crop, p)->Get()));
    // Clipping leaves columns 0 to 40 and rows 20 to 30.
    p.CropRect = PObj::CRect(-10, 20, 100, 100);  // clipped to the image
    EXPECT_EQ(40, pixGetWidth(apply(Engine::IO_Crop, p)->Get()));
    EXPECT_EQ(10, pixGetHeight(apply(Engine::IO_Crop, p)->Get()));
    EXPECT_FALSE(apply(Engine::IO_Rotate, {}));  // OC_None
    EXPECT_FALSE(apply(Engine::IO_CorrectResolution, {}));
    EngineImpl::CImageOperationParams levels;
    // Black above white leaves no input range to stretch.
    levels.Levels.InputBlack = 200;
    levels.Levels.InputWhite = 100;
    EXPECT_FALSE(apply(Engine::IO_AdjustLevels, levels));
    // In all four corners x equals y, so the quadrilateral has no area and no perspective can be
    // derived from it.
    EngineImpl::CImageOperationParams line;  // all four corners on one line
    line.TopLeft = {0, 0};
    line.TopRight = {10, 10};
    line.BottomRight = {20, 20};
    line.BottomLeft = {5, 5};
    EXPECT_FALSE(apply(Engine::IO_CorrectPerspective, line));
    // Splitting yields several images and goes through SplitImage, so asking for it here is an
    // error of the caller.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { apply(Engine::IO_Split, {}); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { apply(static_cast<Engine::TImageOperation>(21), {}); }));
}

// Checks sizes for resolution and perspective, then exact grey values for the tone operations.
TEST(ImageOperations, ResolutionPerspectiveAndTones)
{
    CPixOwner source(MarkedImage(8));
    EngineImpl::CImageOperationParams p;
    // The source is at 200 dpi, so the factor is 1.5: 40 x 30 becomes 60 x 45, and both
    // resolutions read 300.
    p.Resolution = 300;
    EngineImpl::CPixelsPtr scaled = EngineImpl::ApplyImageOperation(Engine::IO_CorrectResolution, p, source.pix);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(60, pixGetWidth(scaled->Get()));
    EXPECT_EQ(45, pixGetHeight(scaled->Get()));
    EXPECT_EQ(300, pixGetXRes(scaled->Get()));
    EXPECT_EQ(300, pixGetYRes(scaled->Get()));
    // A factor of 10000 would ask for 400000 x 300000 pixels. This has to end in the error for an
    // image too large, not in an empty pointer.
    p.Resolution = 2000000;  // far above the pixel limit
    EXPECT_EQ(L"ERR_EN_IMAGE_TOO_LARGE", PObjTesting::CheckErrorOf([&] {
                  EngineImpl::ApplyImageOperation(Engine::IO_CorrectResolution, p, source.pix);
              }));

    // The top side is 30.07 pixels long and the bottom 32.06; left and right are 23.02 each. The
    // expected 33 x 24 is the next whole pixel above the longer side in each direction.
    EngineImpl::CImageOperationParams quad;
    quad.TopLeft = {5, 2};
    quad.TopRight = {35, 4};
    quad.BottomRight = {36, 27};
    quad.BottomLeft = {4, 25};
    EngineImpl::CPixelsPtr corrected = EngineImpl::ApplyImageOperation(Engine::IO_CorrectPerspective, quad, source.pix);
    ASSERT_TRUE(corrected);
    EXPECT_EQ(33, pixGetWidth(corrected->Get()));
    EXPECT_EQ(24, pixGetHeight(corrected->Get()));

    // Grey 100 and 200 through brightness, contrast and levels.
    Pix* two = pixCreate(2, 1, 8);
    pixSetPixel(two, 0, 0, 100);
    pixSetPixel(two, 1, 0, 200);
    CPixOwner tones(two);
    // Applies an operation to the two-pixel image and returns both grey values, left first. The
    // source stays as it was, so the calls do not build on each other.
    const auto valuesAfter = [&](Engine::TImageOperation operation, const EngineImpl::CImageOperationParams& params) {
        EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(operation, params, tones.pix);
        l_uint32 a = 0, b = 0;
        pixGetPixel(result->Get(), 0, 0, &a);
        pixGetPixel(result->Get(), 1, 0, &b);
        return std::make_pair(static_cast<int>(a), static_cast<int>(b));
    };
    EXPECT_EQ(std::make_pair(100, 200), valuesAfter(Engine::IO_AdjustLevels, {}));  // defaults change nothing
    EngineImpl::CImageOperationParams stretch;
    // The input range 100 to 200 is stretched over 0 to 255, so its two ends land exactly on black
    // and white.
    stretch.Levels.InputBlack = 100;
    stretch.Levels.InputWhite = 200;
    EXPECT_EQ(std::make_pair(0, 255), valuesAfter(Engine::IO_AdjustLevels, stretch));
    EXPECT_EQ(std::make_pair(100, 200), valuesAfter(Engine::IO_CorrectBrightnessContrast, {}));
    EngineImpl::CImageOperationParams brighter;
    // Brightness 40 adds 51, which is 40 hundredths of 127.5. The brighter pixel reaches 251,
    // still short of 255, so clipping does not blur the check.
    brighter.Brightness = 40;
    EXPECT_EQ(std::make_pair(151, 251), valuesAfter(Engine::IO_CorrectBrightnessContrast, brighter));
    EngineImpl::CImageOperationParams flatter;
    // The lowest contrast used here must shrink the distance of 100 between the two greys to under
    // 30; the exact values are left open.
    flatter.Contrast = -100;
    const auto flat = valuesAfter(Engine::IO_CorrectBrightnessContrast, flatter);
    EXPECT_LT(flat.second - flat.first, 30);
}

// Parts come back in the order of the rectangles, but a dropped one leaves no gap, so an index
// into the parts need not match an index into the rectangles.
TEST(ImageOperations, SplitClipsAndDropsEmptyRectangles)
{
    CPixOwner source(MarkedImage(32));
    PObj::CArray<PObj::CRect> rects;
    rects.Add(PObj::CRect(0, 0, 20, 30));
    // Columns 20 to 45 and rows 0 to 35 are cut to the 40 x 30 image, leaving 20 x 30.
    rects.Add(PObj::CRect(20, 0, 45, 35));  // reaches past the image
    rects.Add(PObj::CRect(50, 0, 60, 10));  // outside
    std::vector<EngineImpl::CPixelsPtr> parts = EngineImpl::SplitImage(source.pix, rects);
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(20, pixGetWidth(parts[0]->Get()));
    EXPECT_EQ(30, pixGetHeight(parts[0]->Get()));
    EXPECT_EQ(20, pixGetWidth(parts[1]->Get()));
    EXPECT_EQ(30, pixGetHeight(parts[1]->Get()));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 4}}), DarkPixels(parts[0]->Get()));
    // The mark at (3, 4) belongs to the first part, so the second must be blank.
    EXPECT_TRUE(DarkPixels(parts[1]->Get()).empty());
}

// Two rectangles are expected where two columns of text face each other, and the whole page as one
// rectangle in the other cases, a blank page included.
TEST(ImageOperations, SplitDetectionFindsTheGutterOfFacingPages)
{
    // The gutter of the facing pages lies between 560 and 700, so the split is expected near 630.
    // In the wide page the gaps of 8 pixels between glyphs must not pass for a gutter.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> columns;
        std::vector<PObj::CRect> expected;
    } cases[] = {
        {"facing pages", {{60, 560}, {700, 1180}}, {PObj::CRect(0, 0, 630, 800), PObj::CRect(630, 0, 1240, 800)}},
        {"one wide page", {{60, 1180}}, {PObj::CRect(0, 0, 1240, 800)}},
        {"left page only", {{60, 560}}, {PObj::CRect(0, 0, 1240, 800)}},
        {"blank", {}, {PObj::CRect(0, 0, 1240, 800)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPixOwner page(TextPage(1240, 800, 24, c.columns));
        PObj::CArray<PObj::CRect> rects;
        EngineImpl::DetectSplitRects(page.pix, rects);
        ASSERT_EQ(static_cast<int>(c.expected.size()), rects.Size());
        for (int i = 0; i < rects.Size(); i++) {
            EXPECT_EQ(c.expected[static_cast<size_t>(i)].top, rects[i].top);
            EXPECT_EQ(c.expected[static_cast<size_t>(i)].bottom, rects[i].bottom);
            // The last glyph of the left column ends at 556 and not at 560, so the middle of the
            // white gap is 628. The tolerance covers this, while top and bottom, which the split
            // does not touch, must be exact.
            EXPECT_NEAR(c.expected[static_cast<size_t>(i)].left, rects[i].left, 20);
            EXPECT_NEAR(c.expected[static_cast<size_t>(i)].right, rects[i].right, 20);
        }
    }
}

// Glyph heights are about a twelfth of an inch at the expected resolution, and the answer is a
// usual round value: 17 x 12 = 204 gives 200, 33 x 12 = 396 gives 400, 12 x 12 = 144 gives 150.
TEST(ImageOperations, ResolutionDetectionReadsTheHeightOfText)
{
    const struct {
        int glyphHeight, resolution;
    } cases[] = {{12, 150}, {17, 200}, {25, 300}, {33, 400}, {50, 600}};
    for (const auto& c : cases) {
        CPixOwner page(TextPage(1200, 1000, c.glyphHeight, {{50, 1150}}));
        EXPECT_EQ(c.resolution, EngineImpl::DetectResolution(page.pix)) << c.glyphHeight;
    }
    // Without text there is no height to measure, and the detection must report an error instead
    // of falling back on the 300 dpi recorded in the page.
    CPixOwner blank(TextPage(600, 600, 20, {}));
    EXPECT_EQ(L"ERR_EN_RESOLUTION_NOT_FOUND", PObjTesting::CheckErrorOf([&] { EngineImpl::DetectResolution(blank.pix); }));
}

// A single dark pixel is no text, so no direction can be found. That counts as upright and not as
// a failure, and preprocessing must still return an image.
TEST(ImageOperations, OrientationDetectionLeavesAnImageWithoutTextUpright)
{
    CPixOwner source(MarkedImage(8));
    EngineImpl::CImageOperationParams p;
    p.PreprocessAttributes = Engine::IPA_DetectOrientation;
    EXPECT_EQ(OC_None, EngineImpl::DetectOrientation(source.pix));
    EngineImpl::CPixelsPtr result = EngineImpl::ApplyImageOperation(Engine::IO_PreprocessImage, p, source.pix);
    ASSERT_TRUE(result);
    // The source is 40 x 30, so a quarter turn made by mistake would swap the sides and show here.
    EXPECT_EQ(pixGetWidth(source.pix), pixGetWidth(result->Get()));
    EXPECT_EQ(pixGetHeight(source.pix), pixGetHeight(result->Get()));
    EXPECT_EQ(EngineImpl::IOF_CropRect, EngineImpl::FillOfOperation(Engine::IO_Crop));
    EXPECT_EQ(EngineImpl::IOF_None, EngineImpl::FillOfOperation(Engine::IO_PreprocessImage));
}

// A0 at 600 dpi is about 558 million pixels and must be allowed. A strip of 100001 x 10 has barely
// a million and is still refused, so the length of a side is limited as well as the area.
TEST(ImageOperations, ThePixelLimitHoldsA0At600Dpi)
{
    EXPECT_TRUE(EngineImpl::IsImageSizeAllowed(19866, 28087));  // 841 × 1189 mm
    EXPECT_FALSE(EngineImpl::IsImageSizeAllowed(60000, 60000));
    EXPECT_FALSE(EngineImpl::IsImageSizeAllowed(100001, 10));
    EXPECT_FALSE(EngineImpl::IsImageSizeAllowed(0, 10));
}

}  // namespace
}  // namespace ImageOperationsTesting

// The brightest 3 x 3 mean of each block is, to the last level, what Leptonica's mean image and its
// block maximum give: on pages of noise, of white with dark specks and of a ramp, at sizes that
// end inside a block and at the smallest sizes, its first two and last rows and columns included.
TEST(ImageOperations, BrightestOfBlocksIsLeptonicasBlockMaximumOfTheMean)
{
    // Some sizes divide evenly by the step, such as 40 x 40 by 20; others leave a rest, such as 61
    // x 47 by 10. At 5 x 40 with step 4 the width holds one whole block and a single column more.
    const struct {
        int width, height, step;
    } sizes[] = {{61, 47, 10}, {200, 120, 10}, {33, 29, 4}, {40, 40, 20}, {9, 12, 3}, {5, 40, 4}, {1241, 95, 10}};
    for (const auto& size : sizes)
        for (int kind = 0; kind < 3; kind++) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " step " +
                         std::to_string(size.step) + " kind " + std::to_string(kind));
            Pix* grey = pixCreate(size.width, size.height, 8);
            unsigned seed = 7u + static_cast<unsigned>(kind);
            for (int y = 0; y < size.height; y++)
                for (int x = 0; x < size.width; x++) {
                    seed = seed * 1103515245u + 12345u;
                    const unsigned noise = seed >> 16 & 0xff;
                    // Kind 0 is plain noise, kind 1 turns about 8 in 100 pixels into specks of 0
                    // to 19 on white, and kind 2 is a ramp that wraps at 256 and so has sharp
                    // steps.
                    const unsigned value = kind == 0 ? noise : kind == 1 ? (noise < 20 ? noise : 255u) : (x * 7 + y * 3) % 256;
                    pixSetPixel(grey, x, y, value);
                }
            // Half widths of 1 make a 3 x 3 window. The mean is taken over the whole page before
            // the blocks are formed, so pixels of a neighbouring block count towards a mean at a
            // block's edge.
            Pix* mean = pixBlockconv(grey, 1, 1);
            Pix* expected = pixScaleGrayMinMax(mean, size.step, size.step, L_CHOOSE_MAX);
            Pix* got = EngineImpl::BrightestOfBlocks(grey, size.step);
            l_int32 same = 0;
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(pixGetWidth(expected), pixGetWidth(got));
            EXPECT_EQ(pixGetHeight(expected), pixGetHeight(got));
            EXPECT_EQ(0, pixEqual(expected, got, &same));
            EXPECT_TRUE(same);
            // BrightestOfBlocks hands over a new Pix, which the caller must destroy like the
            // Leptonica ones.
            pixDestroy(&got);
            pixDestroy(&expected);
            pixDestroy(&mean);
            pixDestroy(&grey);
        }
}

// The dark pixels at half size are, pixel for pixel, what Leptonica's search for skew makes of the
// page's black and white image at full size, so the skew measured on them is the one it measures
// on that image; and the grey halved is, to the last level, Leptonica's area map halving: grey
// noise and a skewed page of dark words, at even and odd sizes.
TEST(ImageOperations, HalvedDarkPixelsAreTheSkewSearchsOwnHalf)
{
    for (int kind = 0; kind < 2; kind++)
        for (int odd = 0; odd < 2; odd++) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (odd ? ", odd size" : ", even size"));
            const int width = 900 + odd, height = 1200 + odd;
            Pix* page = pixCreate(width, height, 8);
            pixSetAllArbitrary(page, 255);
            unsigned seed = 3u + static_cast<unsigned>(kind);
            // Gives 15 bits, 0 to 32767, and advances the seed it holds by reference, so the order
            // of the calls fixes the page.
            auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
            if (kind == 0) {
                for (int y = 0; y < height; y++)
                    for (int x = 0; x < width; x++)
                        pixSetPixel(page, x, y, next() % 256);
            } else {
                for (int line = 0; line < 30; line++)
                    for (int x = 60; x < width - 120;) {
                        // Words are 20 to 99 long and start left of width - 120, so they end
                        // inside the page. The 30 lines, 36 rows apart, end at row 1122 of at
                        // least 1200.
                        const int length = 20 + static_cast<int>(next() % 80);
                        Box* word = boxCreate(x, 60 + 36 * line, length, 18);
                        pixSetInRectArbitrary(page, word, 40 + next() % 60);
                        boxDestroy(&word);
                        x += length + 14;
                    }
                // The turn also gives the word edges intermediate greys, so the halving and the
                // thresholds meet more than flat ink and paper.
                Pix* skewed = pixRotate(page, 2.3f * 3.14159265f / 180, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
                pixDestroy(&page);
                page = skewed;
            }
            Pix* halved = EngineImpl::HalvedMean(page);
            Pix* areaMap = pixScaleAreaMap2(page);
            l_int32 equalMeans = 0;
            ASSERT_NE(halved, nullptr);
            EXPECT_EQ(0, pixEqual(areaMap, halved, &equalMeans));
            EXPECT_TRUE(equalMeans);
            pixDestroy(&areaMap);
            pixDestroy(&halved);
            Pix* full = pixThresholdToBinary(page, 128);
            // One halving at rank 1: a pixel of the half is dark if at least one of its four is.
            // That differs from thresholding the mean: one black pixel among three white ones has
            // mean 191, light at a threshold of 128, yet it is dark here.
            Pix* expected = pixReduceRankBinaryCascade(full, 1, 0, 0, 0);
            Pix* got = EngineImpl::HalvedDark(page);
            l_int32 same = 0;
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(0, pixEqual(expected, got, &same));
            EXPECT_TRUE(same);
            // Rows halved and made black and white at once are the rows cut out, halved and
            // thresholded: the whole page, a third from an odd row, an odd number of rows.
            for (const int top : {0, 401}) {
                // Starting at row 401 pairs rows 401 and 402, so the pairs must be counted from
                // the given top and not from the page's even rows.
                for (const int rows : {height - top, 300, 301}) {
                    SCOPED_TRACE("rows from " + std::to_string(top) + ", " + std::to_string(rows) + " of them");
                    Box* box = boxCreate(0, top, width, rows);
                    Pix* cut = pixClipRectangle(page, box, nullptr);
                    boxDestroy(&box);
                    Pix* cutHalf = EngineImpl::HalvedMean(cut);
                    Pix* cutInk = pixThresholdToBinary(cutHalf, 140);
                    Pix* ink = EngineImpl::HalvedMeanBelow(page, top, rows, 140);
                    ASSERT_NE(ink, nullptr);
                    l_int32 sameInk = 0;
                    EXPECT_EQ(0, pixEqual(cutInk, ink, &sameInk));
                    EXPECT_TRUE(sameInk);
                    pixDestroy(&ink);
                    pixDestroy(&cutInk);
                    pixDestroy(&cutHalf);
                    pixDestroy(&cut);
                }
            }
            // A band of columns read in place is the half of the band cut out, from a left edge
            // on a word's first pixel, to the right edge and short of it, of even and odd widths.
            for (const int left : {0, 96, 400}) {
                // All left edges are multiples of four, the pixels in a 32-bit word at 8 bits;
                // other left edges are not covered by this test.
                for (const int bandWidth : {width - left, 225, 226}) {
                    SCOPED_TRACE("band from " + std::to_string(left) + ", " + std::to_string(bandWidth) + " wide");
                    Box* box = boxCreate(left, 0, bandWidth, height);
                    Pix* cut = pixClipRectangle(page, box, nullptr);
                    boxDestroy(&box);
                    Pix* cutHalf = EngineImpl::HalvedDark(cut);
                    Pix* band = EngineImpl::HalvedDark(page, left, bandWidth);
                    ASSERT_NE(band, nullptr);
                    l_int32 sameBand = 0;
                    EXPECT_EQ(0, pixEqual(cutHalf, band, &sameBand));
                    EXPECT_TRUE(sameBand);
                    pixDestroy(&band);
                    pixDestroy(&cutHalf);
                    pixDestroy(&cut);
                }
            }
            // Noise has no lines of text, so a skew is measured on the page of words alone.
            if (kind == 1) {
                l_float32 angle = 0, confidence = 0;
                // The reductions are 4 for the sweep and 2 for the finer search. Nothing here
                // needs the page at full size, which is why the halved dark pixels are enough for
                // MeasureSkew.
                ASSERT_EQ(0, pixFindSkewSweepAndSearch(full, &angle, &confidence, 4, 2, EngineImpl::SkewSweepRange, 1.0f,
                                                       0.01f));
                float degrees = 0;
                ASSERT_TRUE(EngineImpl::MeasureSkew(page, degrees));
                // MeasureSkew gives the angle with the opposite sign to Leptonica's. Equality is
                // exact because the same pixels go through the same search.
                EXPECT_EQ(-angle, degrees);
                EXPECT_NEAR(2.3, std::fabs(degrees), 0.1);
            }
            pixDestroy(&got);
            pixDestroy(&expected);
            pixDestroy(&full);
            pixDestroy(&page);
        }
}
