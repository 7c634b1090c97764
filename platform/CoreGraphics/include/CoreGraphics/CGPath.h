// Paths kept apart from any context: made, copied, added to a context's current path.
#pragma once

#include "CoreGraphics/CGContext.h"

typedef struct CGPath* CGMutablePathRef;
typedef const struct CGPath* CGPathRef;

CG_API CGMutablePathRef CGPathCreateMutable();
// A new path with the elements of the path (null gives an empty one).
CG_API CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
CG_API CGPathRef CGPathRetain(CGPathRef path);
CG_API void CGPathRelease(CGPathRef path);

// The transform, when given, is applied to the points first.
CG_API void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
CG_API void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
CG_API void CGPathCloseSubpath(CGMutablePathRef path);
// A closed subpath: minimum corner, then along x, up y, back along x.
CG_API void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
CG_API void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);

CG_API bool CGPathIsEmpty(CGPathRef path);
// The smallest rectangle holding every point of the path; CGRectNull for an empty path.
CG_API CGRect CGPathGetBoundingBox(CGPathRef path);

// Appends the path to the context's current path (in user space).
CG_API void CGContextAddPath(CGContextRef c, CGPathRef path);
// A copy of the context's current path in user space, owned by the caller.
CG_API CGPathRef CGContextCopyPath(CGContextRef c);
