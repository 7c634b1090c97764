// AppKit's names for the Core Graphics geometry types.
#pragma once

#include "CoreGraphics/CGGeometry.h"

// Plain aliases, so values pass to Core Graphics calls unconverted; the helpers add AppKit's
// treatment of empty rectangles.
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

inline constexpr NSRect NSZeroRect{{0, 0}, {0, 0}};
inline constexpr NSPoint NSZeroPoint{0, 0};
inline constexpr NSSize NSZeroSize{0, 0};

inline NSPoint NSMakePoint(CGFloat x, CGFloat y)
{
    return NSPoint{x, y};
}
inline NSSize NSMakeSize(CGFloat w, CGFloat h)
{
    return NSSize{w, h};
}
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return NSRect{{x, y}, {w, h}};
}
inline bool NSIsEmptyRect(NSRect r)
{
    // Written as a negation so that a NaN width or height also counts as empty.
    return !(r.size.width > 0 && r.size.height > 0);
}
inline bool NSEqualRects(NSRect a, NSRect b)
{
    return CGRectEqualToRect(a, b);
}
// The intersection; the zero rectangle when they do not meet.
inline NSRect NSIntersectionRect(NSRect a, NSRect b)
{
    const NSRect r = CGRectIntersection(a, b);
    // Rectangles that merely share an edge have no area in common and give the zero rectangle.
    return CGRectIsNull(r) || NSIsEmptyRect(r) ? NSZeroRect : r;
}
// The union; an empty rectangle adds nothing.
inline NSRect NSUnionRect(NSRect a, NSRect b)
{
    // When both are empty, b comes back unchanged, not zeroed.
    if (NSIsEmptyRect(a))
        return b;
    if (NSIsEmptyRect(b))
        return a;
    return CGRectUnion(a, b);
}
inline bool NSPointInRect(NSPoint p, NSRect r)
{
    // Half-open: a 10 by 10 rectangle at the origin holds (0, 0) but not (10, 5).
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}
inline bool NSContainsRect(NSRect outer, NSRect inner)
{
    return !NSIsEmptyRect(inner) && CGRectContainsRect(outer, inner);
}
