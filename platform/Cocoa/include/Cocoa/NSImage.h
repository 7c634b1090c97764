// Images: a picture held as a Core Graphics image, with a size in points.
#pragma once

#include "Cocoa/NSData.h"
#include "Cocoa/NSGeometry.h"
#include "CoreGraphics/CGImage.h"

class COCOA_API NSImage : public NSObject {
    NS_DECLARE_CLASS(NSImage)

    // init: an empty image of size zero.
    NSImage() = default;
    ~NSImage() override;

    // initWithData: decodes the bytes (PNG) into this image, sized one point per pixel. Answers this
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
