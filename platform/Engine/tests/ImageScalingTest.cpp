// Pictures of a page at a screen's scale: the channels of a colour page scaled side by side give
// the same pixels as Leptonica's own scaling, at every factor and for every kind of image.
#include <gtest/gtest.h>

#include <cstdint>

#include <leptonica/allheaders.h>

#include "../src/ImageLib.h"

namespace ImageScalingTesting {
namespace {

// Pixels that differ from their neighbours everywhere (sharpening and area mapping both show).
Pix* Noise(int width, int height, int depth)
{
    Pix* pix = pixCreate(width, height, depth);
    uint32_t state = 12345;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            state = state * 1103515245u + 12345u;
            const uint32_t value = state >> 8;
            pixSetPixel(pix, x, y, depth == 32 ? (value & 0xFFFFFFu) << 8 : depth == 8 ? value & 0xFF : value & 1);
        }
    pixSetResolution(pix, 300, 300);
    return pix;
}

struct CCase {
    const char* Name;
    int Width, Height, Depth, ToWidth, ToHeight;
};

TEST(ImageScaling, GivesLeptonicasPixelsAtEveryFactor)
{
    const CCase cases[] = {
        {"colour page to a zoom view (sharpened area map)", 1000, 1400, 32, 551, 771},
        {"colour page to an overview (area map only)", 1000, 1400, 32, 166, 233},
        {"colour page, factors unequal across 0.2", 1200, 1000, 32, 300, 150},
        {"colour page enlarged (interpolation)", 1000, 1100, 32, 1500, 1650},
        {"colour page at 0.8 (interpolation and sharpening)", 1000, 1100, 32, 800, 880},
        {"small colour image", 300, 200, 32, 150, 100},
        {"grey page", 1000, 1200, 8, 500, 600},
        {"black-and-white page", 1000, 1200, 1, 400, 480},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Pix* source = Noise(c.Width, c.Height, c.Depth);
        Pix* expected = pixScaleToSize(source, c.ToWidth, c.ToHeight);
        Pix* scaled = EngineImpl::ScaledToSize(source, c.ToWidth, c.ToHeight);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(pixGetWidth(scaled), c.ToWidth);
        EXPECT_EQ(pixGetHeight(scaled), c.ToHeight);
        EXPECT_EQ(pixGetDepth(scaled), pixGetDepth(expected));
        l_int32 same = 0;
        pixEqual(scaled, expected, &same);
        EXPECT_TRUE(same);
        EXPECT_EQ(pixGetXRes(scaled), pixGetXRes(expected));
        EXPECT_EQ(pixGetYRes(scaled), pixGetYRes(expected));
        // The source is the caller's still.
        EXPECT_EQ(pixGetRefcount(source), 1);
        pixDestroy(&scaled);
        pixDestroy(&expected);
        pixDestroy(&source);
    }
}

}  // namespace
}  // namespace ImageScalingTesting
