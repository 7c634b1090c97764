// Raster operations of the Windows drawing model that cairo has no operator for: the shape is
// rasterised without antialiasing and each pixel it covers is combined with a colour bit by bit.
#pragma once

#include "CoreGraphics/CGContext.h"

enum CGRasterOperation {
    kCGRasterCopy,  // the colour replaces the pixel
    kCGRasterXor,   // pixel XOR colour: drawing the same shape twice restores the picture
    kCGRasterMask,  // pixel AND colour
};

// Colours here are 0xRRGGBB. The pixel's alpha is kept; colours are combined unpremultiplied.

// Strokes the current path (consumed) with the context's transform, clip, line width and dash.
// With a gap colour, pixels that the stroke would cover without its dash but that the dash leaves
// out are combined with the gap colour.
CG_API void CGContextStrokePathWithRasterOperation(CGContextRef c, CGRasterOperation op, uint32_t rgb,
                                                   const uint32_t* gapRgb);
// Fills the current path (consumed, non-zero winding).
CG_API void CGContextFillPathWithRasterOperation(CGContextRef c, CGRasterOperation op, uint32_t rgb);
