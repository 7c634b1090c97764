// Images decoded through Core Graphics (PNG) and libtiff (TIFF).
#include "Cocoa/NSImage.h"

#include <cmath>

#include "Cocoa/NSGraphicsContext.h"
#include "PObj/Base.h"

// Holds one decoded picture and its size in points, which may differ from its size in pixels. The
// init methods replace the picture and return the object, or return null and leave it as it was.
// Drawing into an image happens between lockFocusFlipped and unlockFocus: a bitmap copy becomes
// the thread's current context, and its content then becomes the new picture. Drawing an image
// goes the other way, into whatever context is current, and both drawing methods end in the same
// helper.
NS_IMPLEMENT_CLASS(NSImage, NSObject)

NSImage::~NSImage()
{
    // Still set when the image is destroyed between locking and unlocking the focus.
    if (focus)
        CGContextRelease(focus);
    if (picture)
        CGImageRelease(picture);
}

NSImage* NSImage::initWithData(const NSData* data)
{
    // Formats are tried in turn, PNG, then TIFF, then PDF, each only if the ones before gave
    // nothing.
    CGImageRef decoded = data ? CGImageCreateWithPNGData(data->bytes(), data->length()) : nullptr;
    NSBitmapPixels pixels;
    if (!decoded && data && NSReadTIFFPixels(data->bytes(), data->length(), pixels))
        decoded = NSCreateCGImageWithPixels(pixels);
    // For PNG and TIFF one pixel counts as one point. The PDF reader is handed the size instead.
    NSSize size =
        decoded ? NSMakeSize(static_cast<CGFloat>(CGImageGetWidth(decoded)), static_cast<CGFloat>(CGImageGetHeight(decoded)))
                : NSZeroSize;
    if (!decoded && data)
        decoded = NSCreateCGImageWithPDFData(data->bytes(), data->length(), &size);
    if (!decoded)
        return nullptr;
    if (picture)
        CGImageRelease(picture);
    picture = decoded;
    imageSize = size;
    return this;
}

namespace {

size_t pixelsOf(CGFloat points)
{
    // Rounds to the nearest pixel: 10.4 points give 10, and 0.4 gives 0, for which initWithSize
    // returns null.
    return points > 0 ? static_cast<size_t>(std::lround(points)) : 0;
}

CGContextRef makeBitmapContext(size_t width, size_t height)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // With no memory and a row length of 0, Core Graphics allocates the pixels and picks the row
    // length itself.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    return context;
}

// Draws the part of the picture (points of an image of the size, y up) into the rectangle.
void drawPart(CGImageRef picture, NSSize size, NSRect rect, NSRect fromRect, NSCompositingOperation operation,
              CGFloat fraction)
{
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef c = current ? current->graphicsPort() : nullptr;
    if (!c || !picture) {
        POBJ_INTERNAL_ERROR();  // nowhere to draw, or nothing to draw
        return;
    }
    // An empty source rectangle stands for the whole image.
    if (NSIsEmptyRect(fromRect))
        fromRect = NSMakeRect(0, 0, size.width, size.height);
    if (NSIsEmptyRect(rect) || size.width <= 0 || size.height <= 0)
        return;
    // For a 100 by 50 image with fromRect (50, 0, 50, 50) drawn into (10, 10, 100, 100) both
    // scales are 2. The whole image is placed at (-90, 10) with size 200 by 100, so source x 50
    // lands on -90 + 100 = 10.
    const CGFloat sx = rect.size.width / fromRect.size.width, sy = rect.size.height / fromRect.size.height;
    // The whole image placed so that fromRect lands on the rectangle; only the rectangle is painted.
    const CGRect whole = CGRectMake(rect.origin.x - fromRect.origin.x * sx, rect.origin.y - fromRect.origin.y * sy,
                                    size.width * sx, size.height * sy);
    // Keeps the clip and the alpha from leaking into later drawing by the caller.
    CGContextSaveGState(c);
    CGContextClipToRect(c, rect);
    CGContextSetAlpha(c, fraction);
    // Only the copy operation is told apart. Every other value takes the ordinary drawing call.
    if (operation == NSCompositingOperationCopy)
        CGContextDrawImageCopy(c, whole, picture);
    else
        CGContextDrawImage(c, whole, picture);
    CGContextRestoreGState(c);
}

}  // namespace

NSImage* NSImage::initWithSize(NSSize size)
{
    const size_t width = pixelsOf(size.width), height = pixelsOf(size.height);
    CGContextRef context = width && height ? makeBitmapContext(width, height) : nullptr;
    if (!context)
        return nullptr;
    // A new image starts opaque white, not transparent.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
    if (picture)
        CGImageRelease(picture);
    picture = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    imageSize = size;
    return this;
}

NSImage* NSImage::initWithCGImage(CGImageRef image, NSSize size)
{
    if (!image)
        return nullptr;
    // Retained before the old picture is released, since both may be the same image.
    CGImageRetain(image);
    if (picture)
        CGImageRelease(picture);
    picture = image;
    // A size without a positive width and height falls back to the pixel size.
    imageSize = size.width > 0 && size.height > 0 ? size
                                                  : NSMakeSize(static_cast<CGFloat>(CGImageGetWidth(image)),
                                                               static_cast<CGFloat>(CGImageGetHeight(image)));
    return this;
}

NSRef<NSImage> NSImage::copy() const
{
    NSRef<NSImage> duplicate = NSMake<NSImage>();
    // The copy shares the picture. Drawing into either image later swaps only that image's own
    // pointer, so the other keeps its look.
    if (picture)
        duplicate->initWithCGImage(picture, imageSize);
    return duplicate;
}

void NSImage::lockFocusFlipped(bool flipped)
{
    if (focus || !picture) {
        POBJ_INTERNAL_ERROR();  // focus already locked, or no picture to draw into
        return;
    }
    const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    focus = makeBitmapContext(width, height);
    if (!focus)
        return;
    const CGRect pixels = CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
    // Drawn before the scaling below, because this rectangle is in pixels.
    CGContextDrawImageCopy(focus, pixels, picture);
    // From here on drawing is in points: a picture 200 pixels wide with a width of 100 points is
    // scaled by 2.
    CGContextScaleCTM(focus, width / imageSize.width, height / imageSize.height);
    if (flipped) {
        // Together the two steps send y to height - y, which puts the origin at the top.
        CGContextTranslateCTM(focus, 0, imageSize.height);
        CGContextScaleCTM(focus, 1, -1);
    }
    // The caller's context is saved before it is replaced, so that unlockFocus can bring it back.
    NSGraphicsContext::saveGraphicsState();
    // The wrapper is a temporary and survives because the current slot retains it.
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(focus, flipped).get());
}

void NSImage::unlockFocus()
{
    if (!focus) {
        POBJ_INTERNAL_ERROR();  // no focus locked
        return;
    }
    // Has to match the save made when locking, and takes the bitmap out of use as the current
    // context before it is released.
    NSGraphicsContext::restoreGraphicsState();
    CGImageRef drawn = CGBitmapContextCreateImage(focus);
    CGContextRelease(focus);
    focus = nullptr;
    // If no image can be made from the bitmap, the old picture stays and the drawing is lost.
    if (drawn) {
        CGImageRelease(picture);
        picture = drawn;
    }
}

void NSImage::drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const
{
    // Drawn unscaled, so the target takes the size of the source part.
    const NSSize part = NSIsEmptyRect(fromRect) ? imageSize : fromRect.size;
    drawPart(picture, imageSize, NSMakeRect(point.x, point.y, part.width, part.height), fromRect, operation, fraction);
}

void NSImage::drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction,
                         bool respectFlipped, const NSDictionary*) const
{
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef c = current ? current->graphicsPort() : nullptr;
    // Without a context this path is taken as well, and drawPart reports the error.
    if (!respectFlipped || !c || !current->isFlipped()) {
        drawPart(picture, imageSize, rect, fromRect, operation, fraction);
        return;
    }
    // Upright in a flipped context: mirror about the rectangle's middle.
    CGContextSaveGState(c);
    // Sends y to 2 * origin + height - y. For an origin of 10 and a height of 20, 10 and 30 change
    // places, so the rectangle covers the same area.
    CGContextTranslateCTM(c, 0, 2 * rect.origin.y + rect.size.height);
    CGContextScaleCTM(c, 1, -1);
    drawPart(picture, imageSize, rect, fromRect, operation, fraction);
    CGContextRestoreGState(c);
}
