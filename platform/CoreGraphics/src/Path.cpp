// Paths as lists of elements, turned into cairo paths when they reach a context.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CGObject.h"
#include "CoreGraphics/CGPath.h"
#include "PObj/Base.h"

namespace {
// Records paths as a list of move, line, curve and close elements that can be built, copied and
// measured without a context. Transforms are applied when elements are added, so the stored points
// are final and the matrix need not be kept. Adding a path to a context replays the list as cairo
// calls, and copying a context's path translates cairo's data back into elements.
enum class Kind { Move, Line, Curve, Close };
// A move or line uses the first point, a curve uses two control points and then its end, and a
// close uses none. Unused points are zero-initialized by the braces at each push.
struct Element {
    Kind kind;
    CGPoint points[3];
};
}  // namespace

struct CGPath : CGObjectBase {
    std::vector<Element> elements;
};

namespace {

// A null matrix means no transform.
CGPoint Apply(const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    return m ? CGPointApplyAffineTransform(CGPointMake(x, y), *m) : CGPointMake(x, y);
}

// Reports a null pointer as an internal error, so callers simply return when this gives false.
bool Valid(const void* p)
{
    if (p)
        return true;
    POBJ_INTERNAL_ERROR();
    return false;
}

}  // namespace

CGMutablePathRef CGPathCreateMutable()
{
    return new CGPath;
}

// A null path gives an empty copy rather than null. The elements are copied, so changing one path
// does not affect the other.
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path)
{
    auto* copy = new CGPath;
    if (path)
        copy->elements = path->elements;
    return copy;
}

CGPathRef CGPathRetain(CGPathRef path)
{
    CFRetain(static_cast<const CGObjectBase*>(path));
    return path;
}

void CGPathRelease(CGPathRef path)
{
    CFRelease(static_cast<const CGObjectBase*>(path));
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (Valid(path))
        path->elements.push_back(Element{Kind::Move, {Apply(m, x, y)}});
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (!Valid(path))
        return;
    if (path->elements.empty()) {
        POBJ_INTERNAL_ERROR();  // a line needs a start
        return;
    }
    path->elements.push_back(Element{Kind::Line, {Apply(m, x, y)}});
}

// Closing an empty or already closed path does nothing and is not reported as an error, unlike a
// line without a start.
void CGPathCloseSubpath(CGMutablePathRef path)
{
    if (Valid(path) && !path->elements.empty() && path->elements.back().kind != Kind::Close)
        path->elements.push_back(Element{Kind::Close, {}});
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect)
{
    if (!Valid(path))
        return;
    rect = CGRectStandardize(rect);
    // The corners are computed before the transform and mapped one by one, so a rotated rectangle
    // keeps its shape instead of becoming its bounding box. An x of 10 with width -4 gives x0 6
    // and x1 10.
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    path->elements.push_back(Element{Kind::Move, {Apply(m, x0, y0)}});
    path->elements.push_back(Element{Kind::Line, {Apply(m, x1, y0)}});
    path->elements.push_back(Element{Kind::Line, {Apply(m, x1, y1)}});
    path->elements.push_back(Element{Kind::Line, {Apply(m, x0, y1)}});
    path->elements.push_back(Element{Kind::Close, {}});
}

void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other)
{
    if (!Valid(path) || !other)
        return;
    const std::vector<Element> added = other->elements;  // the path may be added to itself
    for (Element e : added) {
        // All three points are mapped whatever the kind; drawing and measuring ignore the unused
        // ones.
        for (CGPoint& p : e.points)
            p = Apply(m, p.x, p.y);
        path->elements.push_back(e);
    }
}

bool CGPathIsEmpty(CGPathRef path)
{
    return !path || path->elements.empty();
}

CGRect CGPathGetBoundingBox(CGPathRef path)
{
    if (CGPathIsEmpty(path))
        return CGRectNull;
    // The bounds start inside out, so the first point sets all four of them.
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Element& e : path->elements) {
        // A curve's control points count too, so the box can be larger than the visible curve.
        // From (0,0) through controls (0,10) and (10,10) to (10,0), the curve peaks at y 7.5 but
        // the box reaches 10.
        const int n = e.kind == Kind::Curve ? 3 : e.kind == Kind::Close ? 0 : 1;
        for (int i = 0; i < n; i++) {
            x0 = std::min(x0, e.points[i].x);
            y0 = std::min(y0, e.points[i].y);
            x1 = std::max(x1, e.points[i].x);
            y1 = std::max(y1, e.points[i].y);
        }
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Appends to the context's current path without clearing it. The points pass through the context's
// matrix at the time of this call.
void CGContextAddPath(CGContextRef c, CGPathRef path)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!Valid(cr) || !path)
        return;
    for (const Element& e : path->elements) {
        switch (e.kind) {
        case Kind::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case Kind::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case Kind::Curve:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Kind::Close: cairo_close_path(cr); break;
        }
    }
}

// Returns a new path that the caller must release. Its points are in the user space in force at
// the call, and if cairo cannot copy its path the result is empty, not null.
CGPathRef CGContextCopyPath(CGContextRef c)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!Valid(cr))
        return nullptr;
    auto* path = new CGPath;
    cairo_path_t* p = cairo_copy_path(cr);
    // Cairo stores a header followed by its points, and the header's length counts itself: 2 for a
    // move or line, 4 for a curve. The loop steps by that length, and point numbers therefore
    // start at 1.
    for (int i = 0; p->status == CAIRO_STATUS_SUCCESS && i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t* d = &p->data[i];
        auto pt = [&](int k) { return CGPointMake(d[k].point.x, d[k].point.y); };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO: path->elements.push_back(Element{Kind::Move, {pt(1)}}); break;
        case CAIRO_PATH_LINE_TO: path->elements.push_back(Element{Kind::Line, {pt(1)}}); break;
        case CAIRO_PATH_CURVE_TO: path->elements.push_back(Element{Kind::Curve, {pt(1), pt(2), pt(3)}}); break;
        case CAIRO_PATH_CLOSE_PATH: path->elements.push_back(Element{Kind::Close, {}}); break;
        }
    }
    cairo_path_destroy(p);
    return path;
}
