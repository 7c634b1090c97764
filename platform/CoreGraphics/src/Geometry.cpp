// Geometry of points, sizes, rectangles and affine transforms.
#include <cmath>
#include <limits>

#include "CoreGraphics/CGGeometry.h"

// Holds the value arithmetic that the drawing code builds on: rectangles, and 2×3 affine
// transforms applied to points, sizes and rectangles. Functions take and return plain values and
// share only the constants below. Rectangles may arrive with negative sizes, so most functions
// first turn them into the form with its origin at the smallest corner. The null rectangle is a
// separate case, usually tested before any arithmetic because its infinite origin would spoil the
// sums. Transforms treat points as row vectors, so the left operand of a concatenation acts first.
const CGPoint CGPointZero = {0, 0};
const CGSize CGSizeZero = {0, 0};
const CGRect CGRectZero = {{0, 0}, {0, 0}};
// The infinite origin is what marks a rectangle as null. The zero size alone would not tell it
// from an ordinary empty rectangle.
const CGRect CGRectNull = {{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                           {0, 0}};
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

// Moves the origin by the negative extent and flips its sign, so the same area is covered: x 10
// with width -4 becomes x 6 with width 4.
CGRect CGRectStandardize(CGRect r)
{
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
CGFloat CGRectGetMaxX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r); }
CGFloat CGRectGetMaxY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r); }
CGFloat CGRectGetMidX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r) / 2; }
CGFloat CGRectGetMidY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r) / 2; }

// An infinity of either sign in either coordinate counts as null; the size is not looked at.
bool CGRectIsNull(CGRect r)
{
    return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

bool CGRectIsEmpty(CGRect r)
{
    return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b)
{
    return a.x == b.x && a.y == b.y;
}

bool CGSizeEqualToSize(CGSize a, CGSize b)
{
    return a.width == b.width && a.height == b.height;
}

// Null rectangles equal each other whatever their sizes. Others are compared by covered area, so x
// 10 with width -4 equals x 6 with width 4. The comparison is exact, without tolerance.
bool CGRectEqualToRect(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectIsNull(a) && CGRectIsNull(b);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}

CGRect CGRectIntersection(CGRect a, CGRect b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    // The overlap runs from the larger minimum to the smaller maximum on each axis. For x ranges
    // 0–10 and 6–20 that is 6–10, width 4; for 0–4 and 6–20 the end 4 lies before the start 6, and
    // the result is null.
    CGFloat x0 = std::fmax(a.origin.x, b.origin.x), y0 = std::fmax(a.origin.y, b.origin.y);
    CGFloat x1 = std::fmin(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that only touch meet in an empty rectangle.
    if (x1 < x0 || y1 < y0)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Rectangles that share just an edge give an intersection of zero width or height, so they do not
// count as intersecting.
bool CGRectIntersectsRect(CGRect a, CGRect b)
{
    return !CGRectIsEmpty(CGRectIntersection(a, b));
}

// Only a null operand is left out. An empty rectangle still counts by its position: {0,0,0,0}
// joined with {10,10,5,5} gives {0,0,15,15}.
CGRect CGRectUnion(CGRect a, CGRect b)
{
    if (CGRectIsNull(a))
        return CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    CGFloat x0 = std::fmin(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::fmin(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat x1 = std::fmax(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::fmax(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// The minimum edges belong to the rectangle and the maximum edges do not, so a point on the border
// between two adjoining rectangles is in just one of them.
bool CGRectContainsPoint(CGRect r, CGPoint p)
{
    if (CGRectIsNull(r))
        return false;
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

// Shared edges are allowed here, unlike the maximum edges for points, so a rectangle contains
// itself.
bool CGRectContainsRect(CGRect outer, CGRect inner)
{
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Width 10 inset by 3 leaves 4, by 5 leaves an empty rectangle, and by 6 gives -2 and so null.
    // The sign must be tested here, since standardizing later would turn -2 into a valid width of
    // 2. Negative insets enlarge.
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectNull;
    return r;
}

CGRect CGRectIntegral(CGRect r)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    // Rounds the edges outward rather than the size: x 0.5 with width 1 spans 0.5–1.5 and becomes
    // 0–2, width 2.
    CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    CGFloat x1 = std::ceil(CGRectGetMaxX(r)), y1 = std::ceil(CGRectGetMaxY(r));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return CGAffineTransform{a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty)
{
    return CGAffineTransform{1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy)
{
    return CGAffineTransform{sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    CGFloat s = std::sin(angle), c = std::cos(angle);
    return CGAffineTransform{c, s, -s, c, 0, 0};
}

// The result applies t1 first, then t2. Scaling by 2 and then moving by 5 takes x 1 to 7; the
// other order takes it to 12.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    return CGAffineTransform{t1.a * t2.a + t1.b * t2.c,
                             t1.a * t2.b + t1.b * t2.d,
                             t1.c * t2.a + t1.d * t2.c,
                             t1.c * t2.b + t1.d * t2.d,
                             t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                             t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The new step goes on the left and acts before t, so its distances are measured in t's own units:
// moving by 3 under a scale of 2 shifts the result by 6. Scaling and rotating below follow the
// same order.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty)
{
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    // A transform that flattens the plane has no inverse and comes back unchanged, so a caller who
    // must know has to test the determinant itself.
    if (det == 0)
        return t;
    return CGAffineTransform{t.d / det,
                             -t.b / det,
                             -t.c / det,
                             t.a / det,
                             (t.c * t.ty - t.d * t.tx) / det,
                             (t.b * t.tx - t.a * t.ty) / det};
}

bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

bool CGAffineTransformIsIdentity(CGAffineTransform t)
{
    return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size has no position, so the translation is left out. Rotations and flips can make the result
// negative.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t)
{
    return CGSize{t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    // A turned rectangle is no longer aligned with the axes, so all four corners are transformed
    // and the box around them is returned. {0,0,4,2} turned by 90° gives about {-2,0,2,4}. At
    // slanted angles the box is larger than the shape, and the inverse transform does not bring
    // the original back.
    CGPoint corners[4] = {
        CGPointApplyAffineTransform(CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)), t),
        CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(r), CGRectGetMinY(r)), t),
        CGPointApplyAffineTransform(CGPointMake(CGRectGetMinX(r), CGRectGetMaxY(r)), t),
        CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)), t),
    };
    CGFloat x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const CGPoint& p : corners) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
