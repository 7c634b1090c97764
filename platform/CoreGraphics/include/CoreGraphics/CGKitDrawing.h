// Gradients, blend modes, shadows, pattern phase and tiled images of Core Graphics.
#pragma once

#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"

// A gradient: colours (straight RGBA) at locations 0..1, ascending.
struct CGGradientStop {
    CGFloat location;
    CGFloat red, green, blue, alpha;
};
typedef struct CGGradient* CGGradientRef;
CG_API CGGradientRef CGGradientCreateWithStops(const CGGradientStop* stops, size_t count);
CG_API CGGradientRef CGGradientRetain(CGGradientRef gradient);
CG_API void CGGradientRelease(CGGradientRef gradient);
// Paints the gradient along the line from start to end over the clip, extended beyond both ends.
CG_API void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint start, CGPoint end);

enum CGBlendMode { kCGBlendModeNormal = 0, kCGBlendModeScreen = 4, kCGBlendModeCopy = 17 };
CG_API void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);

// The shadow of what is filled afterwards (until the state is restored): the shape again, in the
// colour, moved by the offset (y up) and blurred by the radius. A zero alpha turns it off.
CG_API void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGFloat red, CGFloat green,
                                        CGFloat blue, CGFloat alpha);
// The shadow set, or false when none is.
struct CGShadowState {
    CGSize offset;
    CGFloat blur;
    CGFloat red, green, blue, alpha;
};
CG_API bool CGContextGetShadow(CGContextRef c, CGShadowState* shadow);

// Where pattern colours start, in base space (kept with the state).
CG_API void CGContextSetPatternPhase(CGContextRef c, CGSize phase);
CG_API CGSize CGContextGetPatternPhase(CGContextRef c);

// Repeats the image over the clip, tiles of the rectangle's size starting at its origin.
CG_API void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image);
// An 8-bit grey image without alpha made of the bytes, one a pixel, rows from the top.
CG_API CGImageRef CGImageCreateGray(const unsigned char* bytes, size_t width, size_t height);
// Draws the image into the rectangle with a fraction of its opacity.
CG_API void CGContextDrawImageWithAlpha(CGContextRef c, CGRect rect, CGImageRef image, CGFloat fraction);
// Fills the rounded rectangle (corner radii rx, ry) with the fill colour.
CG_API void CGContextAddRoundedRect(CGContextRef c, CGRect rect, CGFloat rx, CGFloat ry);
