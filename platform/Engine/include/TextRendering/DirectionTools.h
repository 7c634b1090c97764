// The four directions of text on a page and the rules that turn text-relative sides and moves into
// page terms (x to the right, y downward). Shared by the renderer and the editor's items.
#pragma once

#include "PObj/Geometry.h"

namespace TextRendering {

// 0 left to right, 1 turned by 180 degrees (right to left, upside down), 2 top to bottom, 3 bottom
// to top.
enum TRenderedTextDirection : int { RTD_LeftToRight = 0, RTD_UpsideDown = 1, RTD_TopToBottom = 2, RTD_BottomToTop = 3 };

// The heights of a glyph group at the caret: all zero when built.
struct CRenderedGlyphGroupHeight {
    int A = 0, B = 0, C = 0;
    int Height() const { return A + B; }
    int Ascent() const { return A + C; }
};

// A direction and its geometry. A direction outside 0 to 3 is an internal error (answers are then
// those of direction 0).
class CDirectionTools {
public:
    explicit CDirectionTools(int direction) : direction(direction)
    {
        if (direction < 0 || direction > 3)
            POBJ_INTERNAL_ERROR();
    }
    int Direction() const { return direction; }

    int& ParallelPart(PObj::CSize& size) const { return vertical() ? size.cy : size.cx; }
    int ParallelPart(const PObj::CSize& size) const { return vertical() ? size.cy : size.cx; }
    int& ParallelPart(PObj::CPoint& point) const { return vertical() ? point.y : point.x; }
    int& PerpendicularPart(PObj::CSize& size) const { return vertical() ? size.cx : size.cy; }
    int PerpendicularPart(const PObj::CSize& size) const { return vertical() ? size.cx : size.cy; }
    int ParallelDifference(int a, int b) const { return (direction == 1 || direction == 3) ? b - a : a - b; }
    int PerpendicularDifference(int a, int b) const { return (direction == 1 || direction == 2) ? b - a : a - b; }

    int& Left(PObj::CRect& r) const { return pick(r, r.left, r.right, r.top, r.bottom); }
    int Left(const PObj::CRect& r) const { return Left(const_cast<PObj::CRect&>(r)); }
    int& Top(PObj::CRect& r) const { return pick(r, r.top, r.bottom, r.right, r.left); }
    int Top(const PObj::CRect& r) const { return Top(const_cast<PObj::CRect&>(r)); }
    int& Right(PObj::CRect& r) const { return pick(r, r.right, r.left, r.bottom, r.top); }
    int& Bottom(PObj::CRect& r) const { return pick(r, r.bottom, r.top, r.left, r.right); }
    int Bottom(const PObj::CRect& r) const { return Bottom(const_cast<PObj::CRect&>(r)); }

    PObj::CPoint TopLeft(const PObj::CRect& r) const { return corner(r, 0); }
    PObj::CPoint TopRight(const PObj::CRect& r) const { return corner(r, 1); }
    PObj::CPoint BottomLeft(const PObj::CRect& r) const { return corner(r, 2); }
    PObj::CPoint BottomRight(const PObj::CRect& r) const { return corner(r, 3); }

    void MoveForward(PObj::CPoint& p, int d) const { move(p, d, 0); }
    void MoveDownward(PObj::CPoint& p, int d) const { move(p, 0, d); }
    void MoveUpward(PObj::CPoint& p, int d) const { move(p, 0, -d); }

    bool IsOnRight(const PObj::CPoint& p, const PObj::CPoint& q) const { return along(p) > along(q); }
    bool IsOnRightEq(const PObj::CPoint& p, const PObj::CPoint& q) const { return along(p) >= along(q); }
    bool IsOnLeft(const PObj::CPoint& p, const PObj::CPoint& q) const { return along(p) < along(q); }

    // The rectangle c long along the line and d across it whose text-top-left corner lies a before
    // the point along the line and b above it.
    PObj::CRect BuildRect(const PObj::CPoint& p, int a, int b, int c, int d) const
    {
        switch (direction) {
        case 1:
            return PObj::CRect(p.x + a - c, p.y + b - d, p.x + a, p.y + b);
        case 2:
            return PObj::CRect(p.x + b - d, p.y - a, p.x + b, p.y - a + c);
        case 3:
            return PObj::CRect(p.x - b, p.y + a - c, p.x - b + d, p.y + a);
        default:
            return PObj::CRect(p.x - a, p.y - b, p.x - a + c, p.y - b + d);
        }
    }

    // The direction of a text orientation: 0 → 0, 1 → 2, 2 → 3, 3 → 1; anything else is an
    // internal error and gives 0.
    static int TextOrientationToDirection(int orientation)
    {
        static const int map[] = {0, 2, 3, 1};
        if (orientation < 0 || orientation > 3) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        return map[orientation];
    }

private:
    bool vertical() const { return direction == 2 || direction == 3; }
    int& pick(PObj::CRect&, int& d0, int& d1, int& d2, int& d3) const
    {
        switch (direction) {
        case 1:
            return d1;
        case 2:
            return d2;
        case 3:
            return d3;
        default:
            return d0;
        }
    }
    // Corners in text terms: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    PObj::CPoint corner(const PObj::CRect& r, int which) const
    {
        const bool right = which == 1 || which == 3, bottom = which >= 2;
        switch (direction) {
        case 1:
            return PObj::CPoint(right ? r.left : r.right, bottom ? r.top : r.bottom);
        case 2:
            return PObj::CPoint(bottom ? r.left : r.right, right ? r.bottom : r.top);
        case 3:
            return PObj::CPoint(bottom ? r.right : r.left, right ? r.top : r.bottom);
        default:
            return PObj::CPoint(right ? r.right : r.left, bottom ? r.bottom : r.top);
        }
    }
    void move(PObj::CPoint& p, int forward, int down) const
    {
        switch (direction) {
        case 1:
            p.x -= forward;
            p.y -= down;
            break;
        case 2:
            p.y += forward;
            p.x -= down;
            break;
        case 3:
            p.y -= forward;
            p.x += down;
            break;
        default:
            p.x += forward;
            p.y += down;
        }
    }
    // The coordinate along the text, growing forward.
    int along(const PObj::CPoint& p) const
    {
        switch (direction) {
        case 1:
            return -p.x;
        case 2:
            return p.y;
        case 3:
            return -p.y;
        default:
            return p.x;
        }
    }

    int direction;
};

}  // namespace TextRendering
