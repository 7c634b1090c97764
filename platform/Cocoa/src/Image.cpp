// Images decoded through Core Graphics (PNG) and libtiff (TIFF).
#include "Cocoa/NSImage.h"

NS_IMPLEMENT_CLASS(NSImage, NSObject)

NSImage::~NSImage()
{
    if (picture)
        CGImageRelease(picture);
}

NSImage* NSImage::initWithData(const NSData* data)
{
    CGImageRef decoded = data ? CGImageCreateWithPNGData(data->bytes(), data->length()) : nullptr;
    NSBitmapPixels pixels;
    if (!decoded && data && NSReadTIFFPixels(data->bytes(), data->length(), pixels))
        decoded = NSCreateCGImageWithPixels(pixels);
    if (!decoded)
        return nullptr;
    if (picture)
        CGImageRelease(picture);
    picture = decoded;
    imageSize =
        NSMakeSize(static_cast<CGFloat>(CGImageGetWidth(decoded)), static_cast<CGFloat>(CGImageGetHeight(decoded)));
    return this;
}
