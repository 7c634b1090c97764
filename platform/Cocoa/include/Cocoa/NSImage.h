// Images: a picture held as a Core Graphics image, with a size in points.
#pragma once

#include <cstdint>
#include <vector>

#include "Cocoa/NSData.h"
#include "Cocoa/NSGeometry.h"
#include "CoreGraphics/CGImage.h"

class NSDictionary;
class NSGraphicsContext;

// How a drawn image meets what is under it.
enum NSCompositingOperation : int {
    NSCompositingOperationCopy = 1,
    NSCompositingOperationSourceOver = 2,
};

class COCOA_API NSImage : public NSObject {
    NS_DECLARE_CLASS(NSImage)

    // init: an empty image of size zero.
    NSImage() = default;
    ~NSImage() override;

    // initWithData: decodes the bytes (PNG, or TIFF in any form libtiff reads) into this image, sized one point per pixel;
    // a PDF document's first page is drawn at its size in points (with more pixels). Answers this
    // image, or null when the data holds no picture this layer reads; the image then stays empty.
    // The caller keeps its reference either way.
    NSImage* initWithData(const NSData* data);

    // initWithSize: a picture of the size (whole pixels, one a point) filled with white.
    NSImage* initWithSize(NSSize size);
    // A picture of the Core Graphics image (retained) at the size; a zero size takes the pixel size.
    // (Of this layer: the image of a bitmap handle.)
    NSImage* initWithCGImage(CGImageRef image, NSSize size);
    // copy: a new image of the same picture and size.
    NSRef<NSImage> copy() const;

    // Makes the picture the current drawing destination (y up; flipped: y down from the top), in
    // points of the image's size; the picture takes what was drawn at unlockFocus. Pairs do not nest.
    void lockFocus() { lockFocusFlipped(false); }
    void lockFocusFlipped(bool flipped);
    void unlockFocus();

    // Draws the part fromRect (points of the image, y up; the zero rectangle: the whole image) at the
    // point of the current context, at its own size, ignoring whether the context is flipped.
    void drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const;
    // Draws the part fromRect scaled into the rectangle; respecting a flipped context, the image stands
    // upright in it. The hints are not read.
    void drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction,
                    bool respectFlipped, const NSDictionary* hints) const;

    NSSize size() const { return imageSize; }
    // Sets the size the picture is drawn at; the picture keeps its pixels.
    void setSize(NSSize size) { imageSize = size; }

    // The picture, not retained for the caller; null for an empty image. (Of this layer: stands for
    // CGImageForProposedRect:context:hints: without a proposed rectangle.)
    CGImageRef CGImage() const { return picture; }

private:
    CGImageRef picture = nullptr;
    NSSize imageSize = NSZeroSize;
    CGContextRef focus = nullptr;  // the drawing destination between lockFocus and unlockFocus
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
// The first page of PDF bytes as an image of Core Graphics (the caller releases it), with several
// pixels a point, its size in points given back; null for anything else.
COCOA_API CGImageRef NSCreateCGImageWithPDFData(const void* bytes, size_t length, NSSize* size);
// The pixels as an image of Core Graphics (the caller releases it); null for empty pixels.
COCOA_API CGImageRef NSCreateCGImageWithPixels(const NSBitmapPixels& pixels);
// The straight RGBA pixels of an image of Core Graphics; false, with empty pixels, for a null image and
// for pictures of more than 2^26 pixels.
COCOA_API bool NSReadCGImagePixels(CGImageRef image, NSBitmapPixels& pixels);
// The pixels as TIFF bytes (Deflate; RGB when every pixel is opaque, else RGB with straight alpha);
// null for empty pixels and for pictures of more than 2^26 pixels. (Of this layer: the TIFF
// representation of a bitmap.)
COCOA_API NSRef<NSData> NSTIFFDataWithPixels(const NSBitmapPixels& pixels);
