// Paths of several rectangles stroked and filled into a bitmap, the named blue and the alpha switch.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/NSColor.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"
#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"

namespace {

// 'r', 'b' or 'w' (white) or '?' for the pixel at column x, row y from the top.
char PathPixel(CGContextRef c, size_t x, size_t y)
{
    // The limits leave a gap from 50 to 200, so a blended pixel such as (255, 128, 128) reads as
    // '?' and fails its check instead of passing for the nearest colour.
    const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, y);
    if (p.red > 200 && p.green > 200 && p.blue > 200)
        return 'w';
    if (p.red > 200 && p.green < 50 && p.blue < 50)
        return 'r';
    if (p.red < 50 && p.green < 50 && p.blue > 200)
        return 'b';
    return '?';
}

class KitPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // With null data the context allocates its own pixels, and 0 lets it work out the row
        // length. It keeps the colour space it needs, so the local reference can go right after.
        bitmap = CGBitmapContextCreate(nullptr, 40, 40, 8, 0, space, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(space);
        // The white ground makes pixels that nothing has touched read as 'w'; on the cleared
        // bitmap they would read as '?'.
        CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
        CGContextFillRect(bitmap, CGRectMake(0, 0, 40, 40));
        // y downwards, as in a flipped view.
        CGContextTranslateCTM(bitmap, 0, 40);
        // A point at y now lands at 40 - y from the bottom, so y 4 is row 4 from the top and path
        // coordinates match the rows PathPixel takes.
        CGContextScaleCTM(bitmap, 1, -1);
        CGContextSetShouldAntialias(bitmap, false);
        context = NSGraphicsContext::graphicsContextWithGraphicsPort(bitmap, true);
        // Saved before the test context becomes current, so that TearDown can bring back whatever
        // was current earlier.
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(context.get());
    }
    void TearDown() override
    {
        NSGraphicsContext::restoreGraphicsState();
        context = nullptr;
        CGContextRelease(bitmap);
    }
    CGContextRef bitmap = nullptr;
    NSRef<NSGraphicsContext> context;
};

TEST_F(KitPaths, AppendedRectanglesAreFilledAndStrokedEachAsAClosedOutline)
{
    // A rectangle path grows into segments when a second rectangle joins it; a reversed rectangle
    // counts as its normalised form.
    NSRef<NSBezierPath> path = NSBezierPath::bezierPathWithRect(NSMakeRect(4, 4, 10, 10));
    path->appendBezierPathWithRect(NSMakeRect(36, 36, -10, -10));
    // Normalised, the second rectangle runs from 26 to 36; joined with 4 to 14 that gives an
    // origin of 4 and a size of 32.
    EXPECT_TRUE(NSEqualRects(path->bounds(), NSMakeRect(4, 4, 32, 32)));

    CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
    path->fill();
    CGContextSetRGBStrokeColor(bitmap, 0, 0, 1, 1);
    // A width of 2 puts one unit on either side of an outline: the side at x 4 covers columns 3
    // and 4, the one at 36 covers 35 and 36. The stroke must follow the fill, which would
    // otherwise paint columns 4 and 35 red again.
    path->setLineWidth(2);
    path->stroke();
    const struct {
        size_t x, y;
        char expected;
        const char* what;
    } pixels[] = {
        {9, 9, 'r', "inside the first"},      {31, 31, 'r', "inside the second"},
        {20, 20, 'w', "between them"},        {4, 9, 'b', "the first's closing side"},
        {9, 4, 'b', "the first's top"},       {26, 31, 'b', "the second's closing side"},
        {35, 31, 'b', "the second's right"},  {1, 1, 'w', "outside"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(PathPixel(bitmap, p.x, p.y), p.expected) << p.what;
}

TEST_F(KitPaths, RoundedRectanglesTakeNoMoreRectanglesAndClosingWithoutASubpathIsNothing)
{
    NSRef<NSBezierPath> rounded = NSBezierPath::bezierPathWithRoundedRect(NSMakeRect(0, 0, 10, 10), 2, 2);
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { rounded->appendBezierPathWithRect(NSMakeRect(20, 20, 5, 5)); }));
    // The refused append must leave the path as it was, not half changed.
    EXPECT_TRUE(NSEqualRects(rounded->bounds(), NSMakeRect(0, 0, 10, 10)));

    NSRef<NSBezierPath> empty = NSBezierPath::bezierPath();
    empty->closePath();
    CGContextSetRGBStrokeColor(bitmap, 0, 0, 1, 1);
    empty->stroke();
    // A stray point or line at the origin would turn this corner blue.
    EXPECT_EQ(PathPixel(bitmap, 0, 0), 'w');
    EXPECT_TRUE(NSEqualRects(empty->bounds(), NSZeroRect));
}

TEST(KitColors, BlueAndTheAlphaSwitch)
{
    NSRef<NSColor> blue = NSColor::blueColor();
    EXPECT_EQ(blue->redComponent(), 0);
    EXPECT_EQ(blue->greenComponent(), 0);
    EXPECT_EQ(blue->blueComponent(), 1);
    EXPECT_EQ(blue->alphaComponent(), 1);
    EXPECT_FALSE(NSColor::ignoresAlpha());
    NSColor::setIgnoresAlpha(true);
    EXPECT_TRUE(NSColor::ignoresAlpha());
    // The switch is static and outlives the test, so it is put back for the tests that follow.
    NSColor::setIgnoresAlpha(false);
}

}  // namespace
