// Images decoded through Core Graphics.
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
    if (!decoded)
        return nullptr;
    if (picture)
        CGImageRelease(picture);
    picture = decoded;
    imageSize =
        NSMakeSize(static_cast<CGFloat>(CGImageGetWidth(decoded)), static_cast<CGFloat>(CGImageGetHeight(decoded)));
    return this;
}
