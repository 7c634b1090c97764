// Block regions: a block's shape as a rectilinear polygon in image pixels (`CBoxRegion`), the polygon
// under it (`CBoxRegionBorder`) and one of its edges (`CBoxEdge`). Plain value classes: copied with
// CopyTo, handed over with MoveTo; every change re-checks the validity rule and reports an internal
// error when it breaks.
#pragma once

#include "PObj/Array.h"
#include "PObj/Base.h"
#include "PObj/Geometry.h"

namespace Image {
class IRegion;
}

typedef PObj::CArray<PObj::CRect> CBoxRectList;

// Where a point lies on a region's border: 0 on a horizontal edge, 1 on a vertical edge, 2 at a
// corner whose diagonal runs top-left to bottom-right, 3 at one running top-right to bottom-left, 4 not
// near the border.
enum TRegionPointType { RPT_HorzEdge = 0, RPT_VertEdge = 1, RPT_Corner_NW_SE = 2, RPT_Corner_NE_SW = 3, RPT_None = 4 };

class PELM_EXPORT CBoxEdge {
public:
    enum TEdgeOrientation { EO_Horizontal = 0, EO_Vertical = 1 };

    CBoxEdge() = default;
    CBoxEdge(const PObj::CPoint& first, const PObj::CPoint& last) { SetEdge(first, last); }
    CBoxEdge(const CBoxEdge&) = default;
    CBoxEdge& operator=(const CBoxEdge&) = default;

    // Two points sharing neither x nor y are an internal error (the edge stays as it was).
    void SetEdge(const PObj::CPoint& first, const PObj::CPoint& last);
    static bool MayBeEdge(const PObj::CPoint& first, const PObj::CPoint& last)
    {
        return first.x == last.x || first.y == last.y;
    }
    int Type() const { return orientation; }
    bool IsEdgeNull() const { return start == end; }
    PObj::CPoint First() const;
    PObj::CPoint Last() const;
    int Start() const { return start; }
    int End() const { return end; }
    int Level() const { return level; }
    int DistanceFromPoint(const PObj::CPoint& point) const;
    // Touching counts.
    bool HasIntersection(const CBoxEdge& other) const;

private:
    int orientation = 0;
    int start = 0;
    int end = 0;
    int level = 0;
};

// Orders and classifies a rectangle list: 0 a stack of rows, 1 of columns, 3 neither.
PELM_EXPORT int makeStackRects(CBoxRectList& rects);
PELM_EXPORT void transpose(PObj::CRect& rect);

class PELM_EXPORT CBoxRegionBorder {
public:
    // 0 rows only, 1 columns only, 2 both, 3 neither.
    enum TRegionType { RT_Rows = 0, RT_Columns = 1, RT_Both = 2, RT_None = 3 };

    CBoxRegionBorder() = default;
    CBoxRegionBorder(const CBoxRegionBorder&) = delete;
    CBoxRegionBorder& operator=(const CBoxRegionBorder&) = delete;

    PObj::CPoint& operator[](int index) { return points[index]; }
    const PObj::CPoint& operator[](int index) const { return points[index]; }
    int Size() const { return points.Size(); }
    bool IsEmpty() const { return points.IsEmpty(); }
    void SetEmpty() { points.DeleteAll(); }
    int NextIndex(int index) const { return (index + 1) % points.Size(); }
    int PrevIndex(int index) const { return (index + points.Size() - 1) % points.Size(); }
    void InsertPoint(const PObj::CPoint& point, int index) { points.InsertAt(point, index); }
    void DeletePoint(int index) { points.DeleteAt(index, 1); }
    void CopyTo(CBoxRegionBorder& other) const { points.CopyTo(other.points); }
    void MoveTo(CBoxRegionBorder& other) { points.MoveTo(other.points); }

    CBoxEdge GetEdge(int index) const;
    bool IsValid() const;
    int CalcRegionType() const;
    void SetRect(const PObj::CRect& rect);
    void SetRegion(const CBoxRectList& rects);
    void BuildRegion(CBoxRectList& rects) const;
    void Transpose();
    PObj::CRect GetOuterRect() const;
    // The bounding rectangle of the vertices, without the validity check; (0,0,0,0) when empty.
    PObj::CRect GetBounds() const;
    int getTopLeftPointIndex() const;
    PObj::CPoint GetTopLeftPoint() const;
    PObj::CPoint GetTopRightPoint() const;
    PObj::CPoint GetBottomRightPoint() const;

private:
    void buildVerticalRegion(CBoxRectList& rects) const;

    PObj::CArray<PObj::CPoint> points;
};

class PELM_EXPORT CBoxRegion {
public:
    // The side an edge forms, from its direction: 0 left, 1 top, 2 right, 3 bottom.
    enum TEdgeType { ET_Left = 0, ET_Top = 1, ET_Right = 2, ET_Bottom = 3 };

    CBoxRegion() = default;
    explicit CBoxRegion(const PObj::CRect& rect) { SetRect(rect); }
    explicit CBoxRegion(const CBoxRectList& rects) { SetRegion(rects); }
    CBoxRegion(const CBoxRegion&) = delete;
    CBoxRegion& operator=(const CBoxRegion&) = delete;

    void SetRect(const PObj::CRect& rect) { border.SetRect(rect); }
    void SetRegion(const CBoxRectList& rects) { border.SetRegion(rects); }
    void CopyTo(CBoxRegion& other) const { border.CopyTo(other.border); }
    void MoveTo(CBoxRegion& other) { border.MoveTo(other.border); }
    void GetRegion(CBoxRectList& rects) const { border.BuildRegion(rects); }
    void GetBoxBorder(PObj::CArray<PObj::CPoint>& points) const;
    const CBoxRegionBorder& Border() const { return border; }
    bool operator==(const CBoxRectList& rects) const;
    bool operator==(const CBoxRegion& other) const;
    bool IsEmpty() const { return border.IsEmpty(); }
    bool IsValid() const { return border.IsValid(); }
    bool IsRectangular() const { return border.IsEmpty() || border.Size() == 4; }
    PObj::CRect GetOuterRect() const { return border.GetOuterRect(); }
    // As GetOuterRect, for a region known to be valid (every change checks it).
    PObj::CRect GetBounds() const { return border.GetBounds(); }
    PObj::CPoint GetTopLeftPoint() const { return border.GetTopLeftPoint(); }
    PObj::CPoint GetBottomRightPoint() const { return border.GetBottomRightPoint(); }

    bool HasIntersection(const PObj::CRect& rect) const;
    bool HasIntersection(const CBoxRectList& rects) const;
    bool IsPointInRegion(const PObj::CPoint& point) const;
    bool IsRectInRegion(const PObj::CRect& rect) const;
    bool IsAllRectsInRegion(const CBoxRectList& rects) const;
    int Area() const;
    static int GetIntersectionArea(const CBoxRegion& a, const CBoxRegion& b);
    PObj::CRect GetTopLeftRect(const PObj::CSize& size) const;
    TRegionPointType GetPointType(const PObj::CPoint& point, const PObj::CSize& tolerance) const;

    void AddRegion(const CBoxRegion& other, bool onlyVertical);
    void CutRect(const PObj::CRect& rect, bool onlyVertical);
    TRegionPointType Resize(const PObj::CPoint& grab, const PObj::CSize& tolerance, const PObj::CPoint& target,
                            bool onlyVertical);
    bool DivideBorder(const PObj::CPoint& point, const PObj::CSize& tolerance);
    void OffsetRegion(int dx, int dy);
    void InflateRegion(int dx, int dy, CBoxRegion& result) const;
    static void CorrectRegion(CBoxRectList& rects);

    // Whether the region can be read as rows (rows only or both).
    bool IsReadableAsRows() const;
    static int inverseEdgeType(int type);

private:
    void getImageRegion(Image::IRegion* region) const;
    void setImageRegion(const Image::IRegion* region, bool onlyVertical);
    void findNearEdges(const PObj::CPoint& point, const PObj::CSize& tolerance, int& horz, int& vert) const;
    int findCornerEdge(int edge, const PObj::CPoint& point, const PObj::CSize& tolerance) const;
    TRegionPointType getPointTypeFromIndexes(int horz, int vert) const;
    int edgeType(int edge, const CBoxRegion* reference) const;
    int edgeOrientation(int edge, const CBoxRegion* reference) const;
    int restrictMoveEdge(const PObj::CPoint& target, int edge, const CBoxRegion* reference) const;
    int moveEdge(int edge, const PObj::CPoint& target, bool onlyVertical, const CBoxRegion* reference);
    void setEdgeCoordinate(int edge, int orientation, int value);
    bool acceptable(bool onlyVertical) const;

    CBoxRegionBorder border;
};
