// A region made of quadrangles: their union, in insertion order; nothing merges them.
#pragma once

#include "PObj/Array.h"
#include "Toolset/Tools/Quad.h"

class CQuadRegion {
public:
    CQuadRegion() {}
    explicit CQuadRegion(const tagRECT& rect) { quads.Add(CQuad(rect)); }
    CQuadRegion(const tagRECT* rects, int count) { addRects(rects, count); }
    explicit CQuadRegion(const PObj::CArray<PObj::CRect>& rects) { AddRects(rects); }
    explicit CQuadRegion(const PObj::CArray<CQuad>& source) { source.CopyTo(quads); }
    explicit CQuadRegion(const CQuad& quad) { quads.Add(quad); }
    CQuadRegion(const CQuadRegion& other) { other.quads.CopyTo(quads); }
    CQuadRegion& operator=(const CQuadRegion& other)
    {
        if (this != &other)
            other.quads.CopyTo(quads);
        return *this;
    }

    void AddRects(const PObj::CArray<PObj::CRect>& rects) { addRects(rects.GetPtr(), rects.Size()); }
    const PObj::CArray<CQuad>& GetQuads() const { return quads; }
    int GetQuadCount() const { return quads.Size(); }

    bool IsRect() const { return false; }
    bool PtInRegion(const PObj::CPoint& point) const { return FindFirstQuad(point) != -1; }
    // The index of the first / last quad that contains the point, or -1.
    int FindFirstQuad(const PObj::CPoint& point) const;
    int FindLastQuad(const PObj::CPoint& point) const;
    // The index of the first / last quad that intersects the rectangle, or -1.
    int FindFirstQuad(const tagRECT& rect) const;
    int FindLastQuad(const tagRECT& rect) const;

    // The rectangle holding every corner; (0, 0, 0, 0) for an empty region.
    PObj::CRect GetEnvelopingRect() const;
    // The same over the quads first .. end - 1; first >= end is an internal error.
    PObj::CRect GetEnvelopingRect(int first, int end) const;
    PObj::CPoint CenterPoint() const;
    void Offset(int dx, int dy);

    bool HasIntersect(const CQuadRegion& other) const;
    bool HasIntersect(const CQuad& quad) const;
    bool HasIntersect(const tagRECT& rect) const { return HasIntersect(CQuad(rect)); }

    // Cuts the rectangle out of every quad that is an axis-parallel rectangle; other quads stay.
    void Exclude(const tagRECT& rect);
    double Square() const;

    bool operator==(const CQuadRegion& other) const;
    bool operator!=(const CQuadRegion& other) const { return !(*this == other); }

private:
    void addRects(const tagRECT* rects, int count);

    PObj::CArray<CQuad> quads;
};
