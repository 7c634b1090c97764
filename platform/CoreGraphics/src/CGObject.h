// The counted base of every Core Graphics object of this layer.
#pragma once

#include <atomic>

#include "CoreGraphics/CGBase.h"

struct CGObjectBase {
    CGObjectBase() = default;
    CGObjectBase(const CGObjectBase&) = delete;
    CGObjectBase& operator=(const CGObjectBase&) = delete;
    virtual ~CGObjectBase() = default;
    mutable std::atomic<int32_t> refCount{1};
};

typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;

// The grey bytes of a device-grey bitmap context, up to date, rows from the top; null for another
// context.
const unsigned char* CGContextGreyPixels(CGContextRef c, size_t* bytesPerRow);
// An image of 8-bit grey bytes, one a pixel, rows from the top and bytesPerRow apart (null for no
// bytes or a size out of range).
CGImageRef CGImageCreateGrayRows(const unsigned char* bytes, size_t width, size_t height, size_t bytesPerRow);
