// Device pictures as displayable images, with the colour mode's filter.
#include "PelmCapture/ImageTransformer.h"

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImageFilters.h"

// Makes an NSImage from a picture, unchanged, in grey or in black and white, as the filter field
// selects. Every branch ends in ImageOwning, which consumes one reference and passes null through,
// so a failed drawing step comes out as a null image.
NS_IMPLEMENT_CLASS(CCGImageToNSImageTransformer, NSValueTransformer)

namespace {

// An image of the picture's own size, taking over the caller's reference.
NSRef<NSImage> ImageOwning(CGImageRef picture)
{
    if (!picture)
        return nullptr;
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithCGImage(picture, NSZeroSize);
    CGImageRelease(picture);
    return image;
}

// The constant exists for its initializer, which registers the transformer by name when the
// statics of this module are set up.
[[maybe_unused]] const bool Registered = [] {
    NSValueTransformer::setValueTransformer(NSMake<CCGImageToNSImageTransformer>(), NSStr("CGImageToNSImage"));
    return true;
}();

}  // namespace

const NSClass* CCGImageToNSImageTransformer::transformedValueClass() const
{
    return NSImage::staticClass();
}

NSRef<NSObject> CCGImageToNSImageTransformer::transformedValue(NSObject* value) const
{
    auto* holder = dynamic_cast<NSImage*>(value);
    // The input is an NSImage whose picture is extracted here; null or another class gives null.
    return holder ? imageFromCGImage(holder->CGImage()) : nullptr;
}

NSRef<NSImage> CCGImageToNSImageTransformer::imageFromCGImage(CGImageRef image) const
{
    if (!image)
        return nullptr;
    switch (filter) {
    case 0:
        // ImageOwning releases a reference, but this one belongs to the caller, so an extra one is
        // taken first.
        return ImageOwning(CGImageRetain(image));
    case 1:
        return grayscaleNSImageFromCGImage(image);
    case 2:
        return blackAndWhiteNSImageFromCGImage(image);
    default:
        return nullptr;
    }
}

NSRef<NSImage> CCGImageToNSImageTransformer::grayscaleNSImageFromCGImage(CGImageRef image)
{
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
    // One grey byte per pixel and no alpha, so a row takes exactly width bytes: 640 for a picture
    // 640 wide.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width, grey, kCGImageAlphaNone);
    // The context holds its own reference to the colour space, so ours can go even before the null
    // check.
    CGColorSpaceRelease(grey);
    if (!context)
        return nullptr;
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGContextSetShouldAntialias(context, false);
    CGContextDrawImage(context, CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)), image);
    CGImageRef drawn = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return ImageOwning(drawn);
}

NSRef<NSImage> CCGImageToNSImageTransformer::blackAndWhiteNSImageFromCGImage(CGImageRef image)
{
    CGImageRef posterized = CGImageCreatePosterized(image, 2);
    if (!posterized)
        return nullptr;
    CGImageRef controlled = CGImageCreateWithColorControls(posterized, 0, 0, 4);
    // The intermediate picture is released whether or not the second step produced a result.
    CGImageRelease(posterized);
    return ImageOwning(controlled);
}
