// Attributed strings measured and drawn into a flipped bitmap context.
#include <gtest/gtest.h>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSStringDrawing.h"
#include "CoreGraphics/CGContext.h"
#include "PObjTesting.h"

namespace {

// Measures short strings and draws them into a 60 by 60 bitmap, then judges the drawing by
// counting pixels. FontAndColor builds the attribute dictionary for the first test, and BluePixels
// turns the drawn result into a number per band of rows. Drawing goes to the current
// NSGraphicsContext, which is shared state, so each change to it sits between saveGraphicsState
// and restoreGraphicsState.
NSRef<NSDictionary> FontAndColor(NSFont* font, NSColor* color)
{
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(font, NSFontAttributeName);
    attributes->setObject(color, NSForegroundColorAttributeName);
    return attributes;
}

// Bluish pixels in rows [from, to) of the bitmap.
int BluePixels(CGContextRef c, size_t from, size_t to)
{
    int count = 0;
    for (size_t y = from; y < to; y++)
        for (size_t x = 0; x < CGBitmapContextGetWidth(c); x++) {
            // Pure blue passes and the white background fails on red and green. An edge pixel
            // blended half and half, about (127, 127, 255), fails too, so only well covered pixels
            // count.
            const CGPixelRGBA p = CGBitmapContextGetPixel(c, x, y);
            count += p.blue > 150 && p.red < 120 && p.green < 120;
        }
    return count;
}

TEST(StringDrawing, MeasuringWithTruncationAndDrawingAtThePointInAFlippedContext)
{
    NSRef<NSFont> font = NSFont::fontWithName(NSStr("Arial").get(), 18);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 18);
    EXPECT_TRUE(font->familyName()->isEqualToString(NSStr("Arial").get()));
    EXPECT_FALSE(NSFont::fontWithName(nullptr, 18));
    NSRef<NSDictionary> attributes = FontAndColor(font.get(), NSColor::blueColor().get());

    const NSSize one = NSStringSizeWithAttributes(NSStr("12").get(), attributes.get());
    EXPECT_GT(one.width, 10);
    EXPECT_GT(one.height, 15);
    // Within a part larger than the text the bounding rectangle is the text's own line.
    const NSRect fits = NSStringBoundingRect(NSStr("12").get(), NSMakeSize(200, 100),
                                             NSStringDrawingTruncatesLastVisibleLine, attributes.get());
    EXPECT_EQ(fits.origin.x, 0);
    EXPECT_EQ(fits.origin.y, 0);
    EXPECT_NEAR(fits.size.width, one.width, 1);
    EXPECT_NEAR(fits.size.height, one.height, 1);
    // A larger font measures larger.
    NSRef<NSDictionary> larger = FontAndColor(NSFont::fontWithName(NSStr("Arial").get(), 36).get(),
                                              NSColor::blueColor().get());
    // Doubling the point size should roughly double the height; 1.5 leaves room for rounding.
    EXPECT_GT(NSStringSizeWithAttributes(NSStr("12").get(), larger.get()).height, one.height * 1.5);

    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Null data and zero bytes per row leave the storage and row stride to CoreGraphics.
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 60, 60, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 60, 60));
    // Together the two transforms map y to 60 - y, so the point (2, 2) lands two rows below the
    // top edge.
    CGContextTranslateCTM(bitmap, 0, 60);
    CGContextScaleCTM(bitmap, 1, -1);
    NSRef<NSGraphicsContext> flipped = NSGraphicsContext::graphicsContextWithGraphicsPort(bitmap, true);
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(flipped.get());
    NSStringDrawAtPoint(NSStr("12").get(), NSMakePoint(2, 2), attributes.get());
    NSGraphicsContext::restoreGraphicsState();
    // The point is the line's top left: the blue digits stand in the top rows only.
    EXPECT_GT(BluePixels(bitmap, 0, 26), 10);
    // Without the flip the text would stand near the bottom and be counted here.
    EXPECT_EQ(BluePixels(bitmap, 30, 60), 0);
    CGContextRelease(bitmap);

    // Without a current context nothing is drawn and nothing fails.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(nullptr);
    NSStringDrawAtPoint(NSStr("12").get(), NSMakePoint(2, 2), attributes.get());
    NSGraphicsContext::restoreGraphicsState();
}

TEST(StringDrawing, AnAttributeOfTheWrongClassIsAnInternalError)
{
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSColor::blueColor().get(), NSFontAttributeName);
    // Storing the colour under the font key succeeds; the class is checked when the attributes are
    // used for measuring.
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { NSStringSizeWithAttributes(NSStr("1").get(), attributes.get()); }));
}

}  // namespace
