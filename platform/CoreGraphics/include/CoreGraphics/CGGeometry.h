// Points, sizes, rectangles and affine transforms.
#pragma once

#include "CoreGraphics/CGBase.h"

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
// (x', y') = (a·x + c·y + tx, b·x + d·y + ty)
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};

extern CG_API const CGPoint CGPointZero;
extern CG_API const CGSize CGSizeZero;
extern CG_API const CGRect CGRectZero;
// The result of intersecting rectangles that do not meet.
extern CG_API const CGRect CGRectNull;
extern CG_API const CGAffineTransform CGAffineTransformIdentity;

inline CGPoint CGPointMake(CGFloat x, CGFloat y)
{
    return CGPoint{x, y};
}
inline CGSize CGSizeMake(CGFloat width, CGFloat height)
{
    return CGSize{width, height};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect{{x, y}, {width, height}};
}

// Rectangles with a negative width or height are read as their standardised form.
CG_API CGFloat CGRectGetMinX(CGRect r);
CG_API CGFloat CGRectGetMidX(CGRect r);
CG_API CGFloat CGRectGetMaxX(CGRect r);
CG_API CGFloat CGRectGetMinY(CGRect r);
CG_API CGFloat CGRectGetMidY(CGRect r);
CG_API CGFloat CGRectGetMaxY(CGRect r);
CG_API CGFloat CGRectGetWidth(CGRect r);
CG_API CGFloat CGRectGetHeight(CGRect r);
CG_API CGRect CGRectStandardize(CGRect r);
CG_API bool CGRectIsNull(CGRect r);
CG_API bool CGRectIsEmpty(CGRect r);  // null, or zero width or height
CG_API bool CGRectEqualToRect(CGRect a, CGRect b);
CG_API bool CGPointEqualToPoint(CGPoint a, CGPoint b);
CG_API bool CGSizeEqualToSize(CGSize a, CGSize b);
CG_API CGRect CGRectIntersection(CGRect a, CGRect b);
CG_API bool CGRectIntersectsRect(CGRect a, CGRect b);
CG_API CGRect CGRectUnion(CGRect a, CGRect b);
// Contains the minimum edges, not the maximum ones.
CG_API bool CGRectContainsPoint(CGRect r, CGPoint p);
CG_API bool CGRectContainsRect(CGRect outer, CGRect inner);
CG_API CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy);
CG_API CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy);
// The smallest rectangle of integer edges holding the rectangle.
CG_API CGRect CGRectIntegral(CGRect r);

CG_API CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CG_API CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CG_API CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CG_API CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
// t1 then t2.
CG_API CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// The operation applied before t.
CG_API CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CG_API CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CG_API CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// A singular transform is returned unchanged.
CG_API CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CG_API bool CGAffineTransformIsIdentity(CGAffineTransform t);
CG_API bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2);
CG_API CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CG_API CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
// The bounding box of the transformed corners.
CG_API CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);
