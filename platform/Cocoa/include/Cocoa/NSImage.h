// Images: a picture held as a Core Graphics image, with a size in points.
#pragma once

#include <cstdint>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSGeometry.h"
#include "CoreGraphics/CGImage.h"

class COCOA_API NSImage : public NSObject {
    NS_DECLARE_CLASS(NSImage)

    // init: an empty image of size zero.
    NSImage() = default;
    ~NSImage() override;

    // initWithData: decodes the bytes (PNG, or TIFF in any form libtiff reads) into this image, sized one point per pixel. Answers this
    // image, or null when the data holds no picture this layer reads; the image then stays empty.
    // The caller keeps its reference either way.
    NSImage* initWithData(const NSData* data);

    NSSize size() const { return imageSize; }
    // Sets the size the picture is drawn at; the picture keeps its pixels.
    void setSize(NSSize size) { imageSize = size; }

    // The picture, not retained for the caller; null for an empty image. (Of this layer: stands for
    // CGImageForProposedRect:context:hints: without a proposed rectangle.)
    CGImageRef CGImage() const { return picture; }

private:
    CGImageRef picture = nullptr;
    NSSize imageSize = NSZeroSize;
};

// A picture as straight (not premultiplied) RGBA samples, rows from the top. (Of this layer.)
struct NSBitmapPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};
// The first picture of TIFF bytes, in any compression, sample size and colour model libtiff reads
// (uncompressed, PackBits, LZW, Deflate, JPEG, CCITT; 1 to 16 bits; grey, palette, RGB, alpha).
// False, with empty pixels, for anything else and for pictures of more than 2^26 pixels.
COCOA_API bool NSReadTIFFPixels(const void* bytes, size_t length, NSBitmapPixels& pixels);
// The pixels as an image of Core Graphics (the caller releases it); null for empty pixels.
COCOA_API CGImageRef NSCreateCGImageWithPixels(const NSBitmapPixels& pixels);
