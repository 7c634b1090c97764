// Quadrangles given by four integer corners, in image pixels with y growing downwards.
#pragma once

#include "PObj/Geometry.h"

class CQuad {
public:
    CQuad() {}
    // (left, top), (right, top), (left, bottom), (right, bottom).
    explicit CQuad(const tagRECT& rect)
        : topLeft(rect.left, rect.top), topRight(rect.right, rect.top), bottomLeft(rect.left, rect.bottom),
          bottomRight(rect.right, rect.bottom)
    {
    }
    CQuad(const PObj::CPoint& topLeft, const PObj::CPoint& topRight, const PObj::CPoint& bottomLeft,
          const PObj::CPoint& bottomRight)
        : topLeft(topLeft), topRight(topRight), bottomLeft(bottomLeft), bottomRight(bottomRight)
    {
    }

    // Edges that cross or touch, or one quad inside the other.
    bool HasIntersect(const CQuad& other) const;
    // Whether the point lies in the quad: within the corners' bounds (right and bottom excluded) and
    // on the inner side of every edge of the outline top-left, top-right, bottom-right, bottom-left.
    bool PtInQuad(const PObj::CPoint& point) const;
    // Whether the sides are vertical and horizontal.
    bool IsAxisParallelRect() const;
    // The corners' bounding rectangle (min x, min y, max x, max y).
    PObj::CRect GetBoundingRect() const;
    PObj::CRect GetBoundRect() const { return GetBoundingRect(); }
    // Whether the bounding rectangle is empty (no width or no height).
    bool IsQuadEmpty() const { return GetBoundingRect().IsRectEmpty(); }
    // The area enclosed by the outline.
    double Square() const;
    void Offset(int dx, int dy);
    bool operator==(const CQuad& other) const;
    bool operator!=(const CQuad& other) const { return !(*this == other); }

    static double distance(const PObj::CPoint& a, const PObj::CPoint& b);

    // Regions of the Windows API layer are not made from quads here: internal error, null.
    void* CreateRgn() const;
    void* CreateRgnInRect(const tagRECT& rect) const;

    PObj::CPoint topLeft;
    PObj::CPoint topRight;
    PObj::CPoint bottomLeft;
    PObj::CPoint bottomRight;
};
