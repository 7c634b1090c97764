// The plane geometry of the image-modification frames: the corner lists of the perspective frame
// and the working quadrangle of its drag, with the side and orientation tests their rules rest on.
// Corners are held top-left, top-right, bottom-left, bottom-right; y grows downwards.
#pragma once

#include "PObj/Geometry.h"
#include "Toolset/Tools/Quad.h"

// A quad's corners in the cyclic order of its sides: top-left, top-right, bottom-right, bottom-left.
class PELM_EXPORT CQuadBorder {
public:
    explicit CQuadBorder(const CQuad& quad)
        : points{toPoint(quad.topLeft), toPoint(quad.topRight), toPoint(quad.bottomRight), toPoint(quad.bottomLeft)}
    {
    }
    operator const tagPOINT*() const { return points; }
    const tagPOINT& operator[](int index) const { return points[index]; }

private:
    static tagPOINT toPoint(const PObj::CPoint& p) { return tagPOINT{p.x, p.y}; }
    tagPOINT points[4];
};

// The working copy of the perspective frame while it is dragged.
class PELM_EXPORT CQuadrangle {
public:
    CQuadrangle() {}
    CQuadrangle(const PObj::CPoint& topLeft, const PObj::CPoint& topRight, const PObj::CPoint& bottomLeft,
                const PObj::CPoint& bottomRight)
        : topLeft(topLeft), topRight(topRight), bottomLeft(bottomLeft), bottomRight(bottomRight)
    {
    }
    explicit CQuadrangle(const tagRECT& rect) { *this = rect; }
    CQuadrangle& operator=(const tagRECT& rect);

    // Convex, free of self-intersection and ordered clockwise on screen.
    bool IsNormal() const;
    // Strictly inside a normal quadrangle (a point on a side is outside).
    bool PtInQuadrangle(const PObj::CPoint& point) const;
    // Outer horizontally, inner vertically: the frame's minimum size is measured on it.
    PObj::CRect BoundBox() const;
    // Normal, and every corner in the rectangle (right and bottom excluded).
    bool IsInRect(const tagRECT& rect) const;
    void Move(const PObj::CSize& offset);
    CQuad ToQuad() const { return CQuad(topLeft, topRight, bottomLeft, bottomRight); }

    PObj::CPoint topLeft, topRight, bottomLeft, bottomRight;
};

namespace QuadGeometry {

PELM_EXPORT int signOf(long long value);
// The side of p against the line a-b (internal error for a equal to b).
PELM_EXPORT int signPtInLine(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p);
PELM_EXPORT bool checkPointsOppositeSide(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p,
                                         const PObj::CPoint& q);
PELM_EXPORT bool checkPointsOnOneSide(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p,
                                      const PObj::CPoint& q);
PELM_EXPORT bool isClockwiseOrientedPoints(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& c);
PELM_EXPORT bool isPointInDeltaOf(const PObj::CPoint& c, const PObj::CPoint& p, const PObj::CSize& delta);
// Within the tolerance of the segment; the ends of an oblique segment do not count.
PELM_EXPORT bool isPointOnSegment(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p,
                                  const PObj::CSize& delta);
PELM_EXPORT double distance(const PObj::CPoint& a, const PObj::CPoint& b);

}  // namespace QuadGeometry
