// Text directions and the geometry that turns text terms (along the line, across it; the text's
// left, top, right and bottom) into page terms (x to the right, y downward). Header-only: the
// renderer turns its lines with it and the editor items place carets and ranges with it.
#pragma once

#include "PObj/Base.h"
#include "PObj/Geometry.h"

namespace TextRendering {

// 0 left to right; 1 turned by 180 degrees (right to left, lines from bottom to top); 2 turned
// 90 degrees clockwise (top to bottom, lines from right to left); 3 turned 90 degrees
// counter-clockwise (bottom to top, lines from left to right).
enum TRenderedTextDirection : int { RTD_LeftToRight = 0, RTD_UpsideDown = 1, RTD_TopToBottom = 2, RTD_BottomToTop = 3 };

class CDirectionTools {
public:
    explicit CDirectionTools(int direction) : direction(direction)
    {
        if (direction < 0 || direction > 3)
            POBJ_INTERNAL_ERROR();
    }

    int Direction() const { return direction; }

    // A text block's orientation (0 to 3) as a direction: 0 → 0, 1 → 2, 2 → 3, 3 → 1.
    static int TextOrientationToDirection(int orientation)
    {
        switch (orientation) {
        case 0: return RTD_LeftToRight;
        case 1: return RTD_TopToBottom;
        case 2: return RTD_BottomToTop;
        case 3: return RTD_UpsideDown;
        }
        POBJ_INTERNAL_ERROR();
        return RTD_LeftToRight;
    }

    // The component along the line.
    int& ParallelPart(PObj::CSize& size) const { return vertical() ? size.cy : size.cx; }
    int ParallelPart(const PObj::CSize& size) const { return vertical() ? size.cy : size.cx; }
    int& ParallelPart(PObj::CPoint& point) const { return vertical() ? point.y : point.x; }
    int ParallelPart(const PObj::CPoint& point) const { return vertical() ? point.y : point.x; }
    // The component across the line.
    int& PerpendicularPart(PObj::CSize& size) const { return vertical() ? size.cx : size.cy; }
    int PerpendicularPart(const PObj::CSize& size) const { return vertical() ? size.cx : size.cy; }

    // How far a lies forward of b along the line, and below b across it.
    int ParallelDifference(int a, int b) const { return (direction == 0 || direction == 2) ? a - b : b - a; }
    int PerpendicularDifference(int a, int b) const { return (direction == 0 || direction == 3) ? a - b : b - a; }

    // The page edge that the text's left (start), top (first line), right and bottom face.
    int& Left(PObj::CRect& r) const { return pick(r, r.left, r.right, r.top, r.bottom); }
    int Left(const PObj::CRect& r) const { return pick(r, r.left, r.right, r.top, r.bottom); }
    int& Top(PObj::CRect& r) const { return pick(r, r.top, r.bottom, r.right, r.left); }
    int Top(const PObj::CRect& r) const { return pick(r, r.top, r.bottom, r.right, r.left); }
    int& Right(PObj::CRect& r) const { return pick(r, r.right, r.left, r.bottom, r.top); }
    int Right(const PObj::CRect& r) const { return pick(r, r.right, r.left, r.bottom, r.top); }
    int& Bottom(PObj::CRect& r) const { return pick(r, r.bottom, r.top, r.left, r.right); }
    int Bottom(const PObj::CRect& r) const { return pick(r, r.bottom, r.top, r.left, r.right); }

    // The page corner at the text's top-left, top-right, bottom-left and bottom-right.
    PObj::CPoint TopLeft(const PObj::CRect& r) const { return corner(Left(r), Top(r)); }
    PObj::CPoint TopRight(const PObj::CRect& r) const { return corner(Right(r), Top(r)); }
    PObj::CPoint BottomLeft(const PObj::CRect& r) const { return corner(Left(r), Bottom(r)); }
    PObj::CPoint BottomRight(const PObj::CRect& r) const { return corner(Right(r), Bottom(r)); }

    // Moves along the reading direction, to the next line, to the previous line.
    void MoveForward(PObj::CPoint& p, int d) const
    {
        switch (direction) {
        case 0: p.x += d; break;
        case 1: p.x -= d; break;
        case 2: p.y += d; break;
        case 3: p.y -= d; break;
        }
    }
    void MoveDownward(PObj::CPoint& p, int d) const
    {
        switch (direction) {
        case 0: p.y += d; break;
        case 1: p.y -= d; break;
        case 2: p.x -= d; break;
        case 3: p.x += d; break;
        }
    }
    void MoveUpward(PObj::CPoint& p, int d) const { MoveDownward(p, -d); }

    // p lies after q in reading order (strictly, or not before it).
    bool IsOnRight(const PObj::CPoint& p, const PObj::CPoint& q) const { return ParallelDifference(ParallelPart(p), ParallelPart(q)) > 0; }
    bool IsOnRightEq(const PObj::CPoint& p, const PObj::CPoint& q) const { return ParallelDifference(ParallelPart(p), ParallelPart(q)) >= 0; }
    bool IsOnLeft(const PObj::CPoint& p, const PObj::CPoint& q) const { return ParallelDifference(ParallelPart(p), ParallelPart(q)) < 0; }

    // The rectangle c long along the line and d across it whose text top-left corner lies a before
    // the point along the line and b above it.
    PObj::CRect BuildRect(const PObj::CPoint& p, int a, int b, int c, int d) const
    {
        switch (direction) {
        case 0: return PObj::CRect(p.x - a, p.y - b, p.x - a + c, p.y - b + d);
        case 1: return PObj::CRect(p.x + a - c, p.y + b - d, p.x + a, p.y + b);
        case 2: return PObj::CRect(p.x + b - d, p.y - a, p.x + b, p.y - a + c);
        case 3: return PObj::CRect(p.x - b, p.y + a - c, p.x - b + d, p.y + a);
        }
        return PObj::CRect();
    }

private:
    bool vertical() const { return direction == 2 || direction == 3; }
    // The page point of an along-the-line edge and an across-the-line edge.
    PObj::CPoint corner(int along, int across) const { return vertical() ? PObj::CPoint(across, along) : PObj::CPoint(along, across); }
    template <typename R, typename E>
    static E& pickOf(int direction, R&, E& e0, E& e1, E& e2, E& e3)
    {
        switch (direction) {
        case 1: return e1;
        case 2: return e2;
        case 3: return e3;
        }
        return e0;
    }
    int& pick(PObj::CRect& r, int& e0, int& e1, int& e2, int& e3) const { return pickOf(direction, r, e0, e1, e2, e3); }
    int pick(const PObj::CRect& r, const int& e0, const int& e1, const int& e2, const int& e3) const
    {
        return pickOf(direction, r, e0, e1, e2, e3);
    }

    int direction;
};

}  // namespace TextRendering
