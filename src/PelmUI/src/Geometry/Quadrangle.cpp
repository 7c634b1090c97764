// Quadrangles of the image-modification frames and the tests on their sides.
#include "PelmUI/Quadrangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PObj/Core.h"

namespace QuadGeometry {

int signOf(long long value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Tells the side of p by the sign of a cross product, with 0 for a point on the line. For a (0,
// 0), b (10, 0) and p (5, 3) it is 5 * 0 - 3 * 10 = -30, so -1. The products are taken in 64 bits,
// as those of large coordinates would overflow an int.
int signPtInLine(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p)
{
    if (a == b)
        POBJ_INTERNAL_ERROR();  // no line through one point
    return signOf(static_cast<long long>(p.x - a.x) * (b.y - a.y) - static_cast<long long>(p.y - a.y) * (b.x - a.x));
}

// A point on the line itself is on neither side, so this test and checkPointsOnOneSide both fail
// for it.
bool checkPointsOppositeSide(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p, const PObj::CPoint& q)
{
    const int s1 = signPtInLine(a, b, p), s2 = signPtInLine(a, b, q);
    return s1 != 0 && s2 != 0 && s1 != s2;
}

bool checkPointsOnOneSide(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p, const PObj::CPoint& q)
{
    const int s1 = signPtInLine(a, b, p), s2 = signPtInLine(a, b, q);
    return s1 != 0 && s1 == s2;
}

// Clockwise as seen with y growing downwards: (0, 0), (10, 0), (10, 10) gives 10 * 10 - 0 * 0 =
// 100. Three points on one line give 0 and fail.
bool isClockwiseOrientedPoints(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& c)
{
    return static_cast<long long>(b.x - a.x) * (c.y - b.y) - static_cast<long long>(b.y - a.y) * (c.x - b.x) > 0;
}

bool isPointInDeltaOf(const PObj::CPoint& c, const PObj::CPoint& p, const PObj::CSize& delta)
{
    return std::abs(c.x - p.x) <= delta.cx && std::abs(c.y - p.y) <= delta.cy;
}

// The offset is measured along one axis, not at right angles to the segment. Horizontal and
// vertical segments include their ends and the full delta; sloping ones exclude both.
bool isPointOnSegment(const PObj::CPoint& a, const PObj::CPoint& b, const PObj::CPoint& p, const PObj::CSize& delta)
{
    if (a == b)
        return false;
    if (a.x == b.x)
        return std::abs(p.x - a.x) <= delta.cx && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    if (a.y == b.y)
        return std::abs(p.y - a.y) <= delta.cy && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
    if (std::abs(a.x - b.x) > std::abs(a.y - b.y)) {
        // The share of a at the x of p. For a (0, 0), b (10, 4) and p (5, 3) it is 0.5, the
        // segment is at y 2 there, and p is 1 off. Using the longer axis keeps the divisor from
        // being zero.
        const double t = static_cast<double>(p.x - b.x) / (a.x - b.x);
        return 0 < t && t < 1 && std::fabs(p.y - (t * a.y + (1 - t) * b.y)) < delta.cy;
    }
    const double t = static_cast<double>(p.y - b.y) / (a.y - b.y);
    return 0 < t && t < 1 && std::fabs(p.x - (t * a.x + (1 - t) * b.x)) < delta.cx;
}

double distance(const PObj::CPoint& a, const PObj::CPoint& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace QuadGeometry

using namespace QuadGeometry;

// Any rectangle is accepted; an empty or reversed one simply gives a quadrangle that IsNormal
// rejects.
CQuadrangle& CQuadrangle::operator=(const tagRECT& rect)
{
    topLeft = PObj::CPoint(rect.left, rect.top);
    topRight = PObj::CPoint(rect.right, rect.top);
    bottomLeft = PObj::CPoint(rect.left, rect.bottom);
    bottomRight = PObj::CPoint(rect.right, rect.bottom);
    return *this;
}

// Normal means that both diagonals separate the other two corners, which makes the shape convex,
// and that the corners run clockwise, which rules out mirrored ones. Equal corners must be
// excluded first, since signPtInLine raises an error for a line through one point.
bool CQuadrangle::IsNormal() const
{
    if (topLeft == topRight || topLeft == bottomLeft || topLeft == bottomRight || topRight == bottomLeft ||
        topRight == bottomRight || bottomLeft == bottomRight)
        return false;
    return checkPointsOppositeSide(topLeft, bottomRight, bottomLeft, topRight) &&
           checkPointsOppositeSide(bottomLeft, topRight, topLeft, bottomRight) &&
           isClockwiseOrientedPoints(topLeft, topRight, bottomRight);
}

// The point must lie on the same side of each edge as a corner off that edge. Points on the border
// therefore do not count as inside. IsNormal comes first to keep equal corners away from the side
// tests.
bool CQuadrangle::PtInQuadrangle(const PObj::CPoint& p) const
{
    return IsNormal() && checkPointsOnOneSide(topLeft, topRight, bottomLeft, p) &&
           checkPointsOnOneSide(topRight, bottomRight, topLeft, p) &&
           checkPointsOnOneSide(bottomRight, bottomLeft, topRight, p) &&
           checkPointsOnOneSide(bottomLeft, topLeft, bottomRight, p);
}

PObj::CRect CQuadrangle::BoundBox() const
{
    return PObj::CRect(std::min(topLeft.x, bottomLeft.x), std::max(topLeft.y, topRight.y),
                       std::max(topRight.x, bottomRight.x), std::min(bottomLeft.y, bottomRight.y));
}

bool CQuadrangle::IsInRect(const tagRECT& rect) const
{
    const PObj::CRect r(rect);
    return IsNormal() && r.PtInRect(topLeft) && r.PtInRect(topRight) && r.PtInRect(bottomLeft) &&
           r.PtInRect(bottomRight);
}

void CQuadrangle::Move(const PObj::CSize& offset)
{
    for (PObj::CPoint* corner : {&topLeft, &topRight, &bottomLeft, &bottomRight}) {
        corner->x += offset.cx;
        corner->y += offset.cy;
    }
}
