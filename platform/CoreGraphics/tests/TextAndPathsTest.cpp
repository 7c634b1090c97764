// Paths apart from contexts, string measuring and drawing, images and raster operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/CGRasterOp.h"
#include "CoreGraphics/CGText.h"

namespace {

// Exercises paths, text and raster strokes by drawing into small bitmaps, then checking bounding
// boxes, measured sizes or single pixels. Each test builds its own contexts here and must release
// them, along with the fonts, paths and images it creates. The bitmap starts opaque white, so a
// low red value marks ink, and the fill colour is still white on return.
CGContextRef WhiteContext(size_t w, size_t h)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    // The context keeps its own reference to the colour space, so the local one can go at once.
    CGColorSpaceRelease(rgb);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, w, h));
    return c;
}

TEST(CGAdditions, PathsSurviveTheTripThroughAContext)
{
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddRect(path, nullptr, CGRectMake(2, 3, 4, 5));
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(path), CGRectMake(2, 3, 4, 5)));
    CGMutablePathRef copy = CGPathCreateMutableCopy(path);
    // Source and destination are the same path, so appending must cope with the list growing while
    // it is read. The rectangle is added over itself, which leaves the bounding box as it was.
    CGPathAddPath(copy, nullptr, copy);  // itself
    CGContextRef c = WhiteContext(10, 10);
    // No transform has been set on the context, so the copied path should come back with the same
    // coordinates.
    CGContextAddPath(c, copy);
    CGPathRef back = CGContextCopyPath(c);
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(back), CGRectMake(2, 3, 4, 5)));
    EXPECT_FALSE(CGPathIsEmpty(back));
    CGContextBeginPath(c);
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    // All three came from Create or Copy calls and are owned here. The casts give the list a
    // single element type.
    for (CGPathRef p : {static_cast<CGPathRef>(path), static_cast<CGPathRef>(copy), back})
        CGPathRelease(p);
    CGContextRelease(c);
}

TEST(CGAdditions, TextWrapsOnlyWithLineFragmentOrigin)
{
    CTFontRef font = CTFontCreateWithName("Helvetica", 12);
    const CGTextAttributes attributes{font, 0, 0, 0, 1};
    const char* text = "several words that need more than one line";
    const CGSize line = CGTextGetSize(text, &attributes);
    // Without the line fragment option the width of 60 does not wrap the text, and the height
    // stays that of one line.
    const CGRect one = CGTextGetBoundingRect(text, CGSizeMake(60, 1000), 0, &attributes);
    const CGRect wrapped = CGTextGetBoundingRect(text, CGSizeMake(60, 1000), kCGTextUsesLineFragmentOrigin, &attributes);
    // With room for 1.5 lines, the second line starts at 1.0 and counts in full, while a third
    // would start at 2.0 and is left out.
    const CGRect cut = CGTextGetBoundingRect(text, CGSizeMake(60, line.height * 1.5),
                                             kCGTextUsesLineFragmentOrigin | kCGTextTruncatesLastVisibleLine,
                                             &attributes);
    EXPECT_DOUBLE_EQ(one.size.height, line.height);
    EXPECT_GT(wrapped.size.height, 3 * line.height);
    EXPECT_LE(wrapped.size.width, 60);
    EXPECT_NEAR(cut.size.height, 2 * line.height, 1);  // lines starting inside the height
    EXPECT_GT(CTFontGetAscent(font), CTFontGetDescent(font));
    CTFontRelease(font);
}

TEST(CGAdditions, UnflippedTextStandsAboveItsPoint)
{
    CGContextRef c = WhiteContext(80, 40);
    const CGTextAttributes attributes{nullptr, 0, 0, 0, 1};
    CGContextDrawTextAtPoint(c, "Wg", CGPointMake(5, 10), &attributes, false);
    // Both start outside the rows 0 to 39, so the first dark pixel replaces them.
    int lowest = -1, highest = 100;  // rows from the top of the picture
    for (size_t y = 0; y < 40; y++)
        for (size_t x = 0; x < 80; x++)
            if (CGBitmapContextGetPixel(c, x, y).red < 128) {
                lowest = std::max(lowest, static_cast<int>(y));
                highest = std::min(highest, static_cast<int>(y));
            }
    // Pixel rows count down from the top while the point counts up from the bottom, so y = 10 is
    // row 30. The "g" has a descender, so the point marks the bottom of the text, not its
    // baseline.
    EXPECT_LE(lowest, 40 - 10);  // nothing below the point (y = 10 from the bottom)
    EXPECT_GE(highest, 40 - 10 - 20);
    CGContextRelease(c);
}

// Text of a size far beyond any screen (a font made at such a size, or a scale that blows a normal
// one up) draws nothing visible, but the family's other text still draws afterwards, in the same
// context and in others.
TEST(CGAdditions, OversizedTextLeavesTheOtherTextDrawn)
{
    const auto inked = [](CGContextRef c, size_t w, size_t h) {
        size_t dark = 0;
        for (size_t y = 0; y < h; y++)
            for (size_t x = 0; x < w; x++)
                dark += CGBitmapContextGetPixel(c, x, y).red < 128 ? 1 : 0;
        return dark;
    };
    CTFontRef huge = CTFontCreateWithName("Helvetica", 102000);
    const CGTextAttributes hugeText{huge, 0, 0, 0, 1};
    const CGTextAttributes plain{nullptr, 0, 0, 0, 1};
    CGContextRef c = WhiteContext(80, 40);
    // Measuring must still work at a size that cannot be drawn visibly.
    EXPECT_GT(CGTextGetSize("Wg", &hugeText).height, 0);
    CGContextDrawTextAtPoint(c, "Wg", CGPointMake(5, 10), &hugeText, false);
    // The saved state confines the 20000-fold scale to the next draw; without the restore, the
    // white fill and the last text would be scaled too.
    CGContextSaveGState(c);
    CGContextScaleCTM(c, 20000, 20000);
    CGContextDrawTextAtPoint(c, "Wg", CGPointMake(0, 0), &plain, false);
    CGContextRestoreGState(c);
    // Wipes anything the oversized draws left, so that the count below sees only the normal text.
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 80, 40));
    CGContextDrawTextAtPoint(c, "Wg", CGPointMake(5, 10), &plain, false);
    EXPECT_GT(inked(c, 80, 40), 10u);
    // A fresh context shows that the oversized text left no damage outside the context it was
    // drawn in.
    CGContextRef other = WhiteContext(80, 40);
    CGContextDrawTextAtPoint(other, "Wg", CGPointMake(5, 10), &plain, false);
    EXPECT_GT(inked(other, 80, 40), 10u);
    CGContextRelease(other);
    CGContextRelease(c);
    CTFontRelease(huge);
}

TEST(CGAdditions, ImagesAndXorStrokes)
{
    CGContextRef c = WhiteContext(20, 20);
    // A width of 4 centred on y = 10 covers 8 to 12, which puts the sampled pixel well inside the
    // stroke.
    CGContextSetLineWidth(c, 4);
    CGContextMoveToPoint(c, 0, 10);
    CGContextAddLineToPoint(c, 20, 10);
    CGContextStrokePathWithRasterOperation(c, kCGRasterXor, 0xFF0000, nullptr);
    EXPECT_EQ(CGBitmapContextGetPixel(c, 5, 10).red, 0);  // white XOR red is cyan
    EXPECT_EQ(CGBitmapContextGetPixel(c, 5, 10).green, 255);
    // Stroking consumes the path, so the line has to be built again before the second stroke.
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    // Taken between the two strokes, the image must keep the cyan line even after the context
    // turns white again; the copy below relies on that.
    CGImageRef image = CGBitmapContextCreateImage(c);
    EXPECT_EQ(CGImageGetWidth(image), 20u);
    CGContextMoveToPoint(c, 0, 10);
    CGContextAddLineToPoint(c, 20, 10);
    // XOR undoes itself: red goes from FF to 00 with the first stroke and back to FF with this
    // one.
    CGContextStrokePathWithRasterOperation(c, kCGRasterXor, 0xFF0000, nullptr);
    EXPECT_EQ(CGBitmapContextGetPixel(c, 5, 10).red, 255);  // twice: back to white

    CGContextRef copy = WhiteContext(20, 20);
    CGContextDrawImage(copy, CGRectMake(0, 0, 20, 20), image);
    EXPECT_EQ(CGBitmapContextGetPixel(copy, 5, 10).green, 255);
    EXPECT_EQ(CGBitmapContextGetPixel(copy, 5, 10).red, 0);
    CGImageRelease(image);
    CGContextRelease(copy);
    CGContextRelease(c);
}

}  // namespace
