// Images: unchanging pictures of 32-bit pixels, drawn into contexts.
#pragma once

#include <vector>

#include "CoreGraphics/CGContext.h"

typedef struct CGImage* CGImageRef;

// A copy of the context's pixels; null for a null context.
CG_API CGImageRef CGBitmapContextCreateImage(CGContextRef c);
// The picture of a PNG file (a helper of this layer); null when the file cannot be read.
CG_API CGImageRef CGImageCreateWithPNGFile(const char* path);
// The picture of PNG bytes in memory (a helper of this layer); null when they hold no PNG picture.
CG_API CGImageRef CGImageCreateWithPNGData(const void* bytes, size_t length);
// The picture of JPEG bytes in memory (a helper of this layer), shrunk while decoded by halves (to
// an eighth at most) as long as its longer side stays at least largestSide (0: not shrunk); null
// when they hold no JPEG picture or one whose decoded picture would exceed 2^26 pixels.
CG_API CGImageRef CGImageCreateWithJPEGData(const void* bytes, size_t length, size_t largestSide = 0);
CG_API CGImageRef CGImageRetain(CGImageRef image);
CG_API void CGImageRelease(CGImageRef image);
CG_API size_t CGImageGetWidth(CGImageRef image);
CG_API size_t CGImageGetHeight(CGImageRef image);
// Draws the image scaled into the rectangle, its top row at the rectangle's maximum y (upright in the
// Core Graphics convention), with the context's alpha; composited source over.
CG_API void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
// As CGContextDrawImage, but in copy mode: the image's pixels (with its alpha) replace those under
// the rectangle instead of being composited over them.
CG_API void CGContextDrawImageCopy(CGContextRef c, CGRect rect, CGImageRef image);
// The image as PNG bytes (a helper of this layer); false, with no bytes, for a null image or when
// the encoder fails.
CG_API bool CGImageCopyPNGData(CGImageRef image, std::vector<unsigned char>& bytes);
