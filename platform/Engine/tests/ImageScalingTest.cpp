// Pictures of a page at a screen's scale: the channels of a colour page scaled side by side give
// the same pixels as Leptonica's own scaling, at every factor and for every kind of image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <leptonica/allheaders.h>

#include "../src/ImageFiles.h"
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

// A scanned page's look: lines of dark words of random widths on white, and a grey band.
Pix* Page(int width, int height, int depth)
{
    Pix* pix = pixCreate(width, height, 32);
    pixSetAll(pix);
    uint32_t state = 777;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % range);
    };
    BOX* band = boxCreate(width / 16, height / 16, width * 7 / 8, height / 8);
    pixSetInRectArbitrary(pix, band, 0x60606000);
    boxDestroy(&band);
    for (int y = height / 4; y + 30 < height; y += 37)
        for (int x = width / 16; x < width * 15 / 16;) {
            const int word = 20 + next(90);
            BOX* box = boxCreate(x, y + next(4), std::min(word, width - x), 22 + next(6));
            pixSetInRectArbitrary(pix, box, static_cast<uint32_t>(next(60)) * 0x01010100u + 0x10000000u);
            boxDestroy(&box);
            x += word + 8 + next(10);
        }
    pixSetResolution(pix, 300, 300);
    if (depth == 32)
        return pix;
    Pix* grey = pixConvertRGBToLuminance(pix);
    pixDestroy(&pix);
    return grey;
}

// How far two pictures of the same size are apart: the largest difference of a sample (channel)
// inside the last row and column (which area mapping fills from the source's edge, where a copy
// ends otherwise than the pixels), and the mean difference over all.
void Differences(Pix* a, Pix* b, int& largest, double& mean)
{
    largest = 0;
    double sum = 0;
    const int width = pixGetWidth(a), height = pixGetHeight(a), depth = pixGetDepth(a);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            l_uint32 p = 0, q = 0;
            pixGetPixel(a, x, y, &p);
            pixGetPixel(b, x, y, &q);
            for (int shift = depth == 32 ? 8 : 0; shift <= (depth == 32 ? 24 : 0); shift += 8) {
                const int d = std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF));
                if (x + 1 < width && y + 1 < height)
                    largest = std::max(largest, d);
                sum += d;
            }
        }
    mean = sum / (static_cast<double>(width) * height * (depth == 32 ? 3 : 1));
}

// A page shown small is scaled from its reduced copy: the picture is Leptonica's scaling of every
// pixel but for the rounding of the copy's means and of the area mapping's footprint edges, which
// the copy makes coarser by a source pixel (at a sharp word edge a sample may move by a quarter of
// the range, the page as a whole by about a level in 255); where the scaling enlarges or reduces
// less than four times, or the copy would not halve the sides evenly, nothing changes.
TEST(ImageScaling, ScalesAPageShownSmallFromItsReducedCopy)
{
    struct CSmall {
        const char* Name;
        int Width, Height, Depth, ToWidth, ToHeight;
        bool Reduced;  // scaled from a reduced copy
    };
    const CSmall cases[] = {
        {"A4 at 300 dpi to an overview (copy by 2, unsharpened)", 2480, 3508, 32, 180, 233, true},
        {"A4 at 300 dpi to a zoom view (copy by 2, sharpened)", 2480, 3508, 32, 536, 694, true},
        {"A4 at 300 dpi to a thumbnail (copy by 4)", 2480, 3508, 32, 62, 88, true},
        {"Letter at 300 dpi to a thumbnail (copy by 2: the sides are not quartered evenly)", 2550, 3300, 32, 62, 80, true},
        {"grey page to a zoom view", 2480, 3508, 8, 536, 758, true},
        {"sides not halved evenly (every pixel)", 2551, 3301, 32, 181, 234, false},
        {"zoomed to 40% (every pixel)", 2480, 3508, 32, 992, 1403, false},
        {"zoomed in (every pixel)", 1200, 1600, 32, 1800, 2400, false},
        {"black-and-white page (no copy)", 2480, 3508, 1, 536, 758, false},
    };
    for (const CSmall& c : cases) {
        SCOPED_TRACE(c.Name);
        Pix* page = Page(c.Width, c.Height, c.Depth == 1 ? 8 : c.Depth);
        if (c.Depth == 1) {
            Pix* binary = pixConvertTo1(page, 128);
            pixDestroy(&page);
            page = binary;
        }
        EngineImpl::CPixels pixels(page);
        Pix* whole = EngineImpl::ScaledToSize(pixels.Get(), c.ToWidth, c.ToHeight);
        Pix* shown = EngineImpl::ScaledDownToSize(pixels, c.ToWidth, c.ToHeight);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(pixGetWidth(shown), c.ToWidth);
        ASSERT_EQ(pixGetHeight(shown), c.ToHeight);
        EXPECT_EQ(pixGetDepth(shown), pixGetDepth(whole));
        EXPECT_EQ(pixGetXRes(shown), pixGetXRes(whole));
        EXPECT_EQ(pixGetYRes(shown), pixGetYRes(whole));
        l_int32 same = 0;
        pixEqual(shown, whole, &same);
        if (c.Reduced) {
            int largest = 0;
            double mean = 0;
            Differences(shown, whole, largest, mean);
            EXPECT_LE(largest, 64);
            EXPECT_LT(mean, 1.5);
            // The copy is made once and kept with the pixels.
            Pix* copy = pixels.Reduced(2);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy, pixels.Reduced(2));
            EXPECT_EQ(pixGetWidth(copy), c.Width / 2);
        } else {
            EXPECT_TRUE(same);
        }
        EXPECT_EQ(pixGetRefcount(pixels.Get()), 1);
        pixDestroy(&shown);
        pixDestroy(&whole);
    }
}

}  // namespace
}  // namespace ImageScalingTesting
