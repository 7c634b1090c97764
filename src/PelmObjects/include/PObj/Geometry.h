// Integer points, sizes and rectangles. Right and bottom edges are exclusive.
#pragma once

#include "PObj/Base.h"

namespace PObj {

class CSize;

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x, int y) : tagPOINT{x, y} {}
    CPoint(const tagPOINT& p) : tagPOINT(p) {}
    explicit CPoint(const tagSIZE& s) : tagPOINT{s.cx, s.cy} {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(const tagSIZE& s) { Offset(s.cx, s.cy); }
    CPoint& operator+=(const tagSIZE& s)
    {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator-=(const tagSIZE& s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint operator+(const tagSIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const tagSIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    inline CSize operator-(const tagPOINT& p) const;
    // One symmetric comparison (the compiler derives != and the reversed order from it).
    friend bool operator==(const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }
};

class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int cx, int cy) : tagSIZE{cx, cy} {}
    CSize(const tagSIZE& s) : tagSIZE(s) {}
    explicit CSize(const tagPOINT& p) : tagSIZE{p.x, p.y} {}

    CSize operator+(const tagSIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    friend bool operator==(const tagSIZE& a, const tagSIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
};

inline CSize CPoint::operator-(const tagPOINT& p) const
{
    return CSize(x - p.x, y - p.y);
}

class POBJ_API CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const tagRECT& r) : tagRECT(r) {}
    CRect(const tagPOINT& topLeft, const tagPOINT& bottomRight)
        : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }
    CRect(const tagPOINT& topLeft, const tagSIZE& size)
        : tagRECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(const tagPOINT& topLeft, const tagPOINT& bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint TopRight() const { return CPoint(right, top); }
    CPoint BottomLeft() const { return CPoint(left, bottom); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    static bool IsRectEmpty(const tagRECT& r) { return r.left >= r.right || r.top >= r.bottom; }
    bool IsRectEmpty() const { return IsRectEmpty(*this); }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(const tagPOINT& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    bool IncludesRect(const tagRECT& r) const
    {
        return IsRectEmpty(r) || (r.left >= left && right >= r.right && r.top >= top && bottom >= r.bottom);
    }
    void NormalizeRect()
    {
        if (right < left) {
            int t = left;
            left = right;
            right = t;
        }
        if (bottom < top) {
            int t = top;
            top = bottom;
            bottom = t;
        }
    }

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const tagSIZE& s) { OffsetRect(s.cx, s.cy); }

    // Never leaves right left of left or bottom above top.
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        right = right + r > left ? right + r : left;
        top -= t;
        bottom = bottom + b > top ? bottom + b : top;
    }
    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(const tagSIZE& s) { InflateRect(s.cx, s.cy, s.cx, s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy, -dx, -dy); }
    void DeflateRect(const tagSIZE& s) { InflateRect(-s.cx, -s.cy, -s.cx, -s.cy); }

    friend bool operator==(const tagRECT& a, const tagRECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    CRect operator&(const tagRECT& r) const
    {
        CRect result;
        result.IntersectRect(*this, r);
        return result;
    }
    CRect& operator&=(const tagRECT& r)
    {
        IntersectRect(*this, r);
        return *this;
    }
    CRect operator|(const tagRECT& r) const
    {
        CRect result;
        result.UnionRect(*this, r);
        return result;
    }
    CRect& operator|=(const tagRECT& r)
    {
        UnionRect(*this, r);
        return *this;
    }

    // Core: the common part (all zero when it is empty; answers whether it is not empty) and the
    // bounding rectangle of the non-empty ones (all zero when both are empty).
    bool IntersectRect(const tagRECT& a, const tagRECT& b);
    bool UnionRect(const tagRECT& a, const tagRECT& b);
};

}  // namespace PObj
