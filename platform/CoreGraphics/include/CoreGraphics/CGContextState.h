// Reading back the drawing state of a context: what the layers above need to combine their own
// drawing with the context's (raster operations, text and images) and what tests check.
#pragma once

#include "CoreGraphics/CGContext.h"

struct CGRGBA {
    CGFloat red, green, blue, alpha;
};

// Null contexts answer the defaults of a new context (black, alpha 1, width 1).
CG_API CGRGBA CGContextGetFillColor(CGContextRef c);
CG_API CGRGBA CGContextGetStrokeColor(CGContextRef c);
// The alpha set with CGContextSetAlpha.
CG_API CGFloat CGContextGetAlpha(CGContextRef c);
CG_API CGFloat CGContextGetLineWidth(CGContextRef c);
// The dash lengths (up to maxCount of them) and the phase; answers the number of lengths, 0 when
// lines are solid.
CG_API size_t CGContextGetLineDash(CGContextRef c, CGFloat* phase, CGFloat* lengths, size_t maxCount);
