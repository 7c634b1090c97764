#include "Toolset/Tools/Quad.h"

#include <algorithm>
#include <cmath>

#include "PObj/Object.h"

namespace {

// Products are formed in 64 bits so that no coordinate overflows them.
inline int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return ax * by - ay * bx;
}

struct Edge {
    PObj::CPoint from;
    PObj::CPoint to;
};

// The edges in outline order: top-left, top-right, bottom-right, bottom-left, back to top-left.
void outline(const CQuad& quad, Edge edges[4])
{
    edges[0] = Edge{quad.topLeft, quad.topRight};
    edges[1] = Edge{quad.topRight, quad.bottomRight};
    edges[2] = Edge{quad.bottomRight, quad.bottomLeft};
    edges[3] = Edge{quad.bottomLeft, quad.topLeft};
}

bool edgesMeet(const Edge& a, const Edge& b)
{
    int64_t ax = a.to.x - int64_t(a.from.x), ay = a.to.y - int64_t(a.from.y);
    int64_t bx = b.to.x - int64_t(b.from.x), by = b.to.y - int64_t(b.from.y);
    int64_t px = a.from.x - int64_t(b.from.x), py = a.from.y - int64_t(b.from.y);
    int64_t d = cross(ax, ay, bx, by);
    if (d == 0)
        return false;  // parallel edges do not count
    int64_t s = cross(bx, by, px, py);
    int64_t t = cross(ax, ay, px, py);
    if (d > 0)
        return 0 <= s && s <= d && 0 <= t && t <= d;
    return d <= s && s <= 0 && d <= t && t <= 0;
}

}  // namespace

PObj::CRect CQuad::GetBoundingRect() const
{
    return PObj::CRect(std::min({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x}),
                       std::min({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y}),
                       std::max({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x}),
                       std::max({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y}));
}

bool CQuad::PtInQuad(const PObj::CPoint& point) const
{
    if (!GetBoundingRect().PtInRect(point))
        return false;
    Edge edges[4];
    outline(*this, edges);
    for (const Edge& e : edges)
        if (cross(e.to.x - int64_t(e.from.x), e.to.y - int64_t(e.from.y), point.x - int64_t(e.from.x),
                  point.y - int64_t(e.from.y)) < 0)
            return false;
    return true;
}

bool CQuad::HasIntersect(const CQuad& other) const
{
    Edge mine[4], theirs[4];
    outline(*this, mine);
    outline(other, theirs);
    for (const Edge& a : mine)
        for (const Edge& b : theirs)
            if (edgesMeet(a, b))
                return true;
    return PtInQuad(other.topLeft) || other.PtInQuad(topLeft);
}

bool CQuad::IsAxisParallelRect() const
{
    return topLeft.x == bottomLeft.x && topRight.x == bottomRight.x && topLeft.y == topRight.y &&
           bottomLeft.y == bottomRight.y;
}

double CQuad::Square() const
{
    if (IsAxisParallelRect())
        return std::fabs(double(int64_t(topLeft.x) - topRight.x)) * std::fabs(double(int64_t(topLeft.y) - bottomLeft.y));
    // The shoelace formula over the outline.
    Edge edges[4];
    outline(*this, edges);
    int64_t twice = 0;
    for (const Edge& e : edges)
        twice += cross(e.from.x, e.from.y, e.to.x, e.to.y);
    return std::fabs(double(twice)) / 2.0;
}

void CQuad::Offset(int dx, int dy)
{
    topLeft.Offset(dx, dy);
    topRight.Offset(dx, dy);
    bottomLeft.Offset(dx, dy);
    bottomRight.Offset(dx, dy);
}

bool CQuad::operator==(const CQuad& other) const
{
    return topLeft == other.topLeft && topRight == other.topRight && bottomLeft == other.bottomLeft &&
           bottomRight == other.bottomRight;
}

double CQuad::distance(const PObj::CPoint& a, const PObj::CPoint& b)
{
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

void* CQuad::CreateRgn() const
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

void* CQuad::CreateRgnInRect(const tagRECT&) const
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}
