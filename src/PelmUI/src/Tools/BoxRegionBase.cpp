// The polygon under a block region and its edges.
#include <algorithm>
#include <cstdlib>

#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxRegion.h"

// ---------------------------------------------------------------------------------------------- edge

void CBoxEdge::SetEdge(const PObj::CPoint& first, const PObj::CPoint& last)
{
    // Two equal points also land here, because x is compared first: (5, 7) given twice becomes a
    // vertical edge with level 5 and start = end = 7.
    if (first.x == last.x) {
        orientation = EO_Vertical;
        // start and end keep the direction from first to last, so start may be the larger one.
        // Range tests on an edge therefore have to order the two with min and max.
        start = first.y;
        end = last.y;
        level = first.x;
    } else if (first.y == last.y) {
        orientation = EO_Horizontal;
        start = first.x;
        end = last.x;
        level = first.y;
    } else {
        POBJ_INTERNAL_ERROR();  // the points share neither x nor y
    }
}

PObj::CPoint CBoxEdge::First() const
{
    return orientation == EO_Horizontal ? PObj::CPoint(start, level) : PObj::CPoint(level, start);
}

PObj::CPoint CBoxEdge::Last() const
{
    return orientation == EO_Horizontal ? PObj::CPoint(end, level) : PObj::CPoint(level, end);
}

int CBoxEdge::DistanceFromPoint(const PObj::CPoint& point) const
{
    const int along = orientation == EO_Horizontal ? point.x : point.y;
    const int across = orientation == EO_Horizontal ? point.y : point.x;
    const int distance = std::abs(level - across);
    if (std::min(start, end) <= along && along <= std::max(start, end))
        return distance;
    // Past the ends, the gap along the edge is added to the gap across it. For a horizontal edge
    // at level 10 from 0 to 20, the point (25, 13) gives 3 + min(25, 5) = 8. The result is 0 only
    // for a point on the edge, which HasIntersection relies on.
    return distance + std::min(std::abs(start - along), std::abs(end - along));
}

bool CBoxEdge::HasIntersection(const CBoxEdge& other) const
{
    // A null edge is really a point whose stored orientation means nothing, so it is tested as a
    // point before orientations are compared.
    if (IsEdgeNull()) {
        if (other.IsEdgeNull())
            return First() == other.First();
        return other.DistanceFromPoint(First()) == 0;
    }
    if (other.IsEdgeNull())
        return DistanceFromPoint(other.First()) == 0;
    if (orientation == other.orientation)
        return DistanceFromPoint(other.First()) == 0 || DistanceFromPoint(other.Last()) == 0;
    auto between = [](int value, int a, int b) { return std::min(a, b) <= value && value <= std::max(a, b); };
    // Perpendicular edges meet when each level lies within the span of the other, ends included.
    // Edges that only share a corner therefore count as intersecting, and IsValid counts on that.
    return between(level, other.start, other.end) && between(other.level, start, end);
}

// ------------------------------------------------------------------------------------- stack of rects

void transpose(PObj::CRect& rect)
{
    // Mirrors the rectangle about the line x = y. Doing it twice gives the original back, and a
    // normalized rectangle stays normalized.
    std::swap(rect.left, rect.top);
    std::swap(rect.right, rect.bottom);
}

namespace {

bool isRowStack(const CBoxRectList& rects)
{
    // Compares neighbours only, so the list must already be sorted by top. Each row has to begin
    // exactly where the one before ends, and their x ranges must overlap or at least touch. Lists
    // of zero or one rectangle pass.
    for (int i = 1; i < rects.Size(); i++) {
        const PObj::CRect& previous = rects[i - 1];
        const PObj::CRect& rect = rects[i];
        if (rect.top != previous.bottom || rect.left > previous.right || rect.right < previous.left)
            return false;
    }
    return true;
}

bool isColumnStack(const CBoxRectList& rects)
{
    for (int i = 1; i < rects.Size(); i++) {
        const PObj::CRect& previous = rects[i - 1];
        const PObj::CRect& rect = rects[i];
        if (rect.left != previous.right || rect.top > previous.bottom || rect.bottom < previous.top)
            return false;
    }
    return true;
}

}  // namespace

int makeStackRects(CBoxRectList& rects)
{
    // The sorts and stack tests below read top as the smaller y and left as the smaller x, so the
    // corners are put in order first.
    for (int i = 0; i < rects.Size(); i++)
        rects[i].NormalizeRect();
    if (rects.Size() < 2)
        return 0;
    // The sorting is done on a copy, and the caller's list gets the new order only once a stack
    // has been recognized.
    CBoxRectList sorted;
    rects.CopyTo(sorted);
    PObj::CRect* begin = sorted.GetPtr();
    PObj::CRect* end = begin + sorted.Size();
    std::sort(begin, end, [](const PObj::CRect& a, const PObj::CRect& b) { return a.top < b.top; });
    if (isRowStack(sorted)) {
        sorted.CopyTo(rects);
        return CBoxRegionBorder::RT_Rows;
    }
    std::sort(begin, end, [](const PObj::CRect& a, const PObj::CRect& b) { return a.left < b.left; });
    if (isColumnStack(sorted)) {
        sorted.CopyTo(rects);
        return CBoxRegionBorder::RT_Columns;
    }
    // Rectangles that do not abut one to one may still cover a stack. The region then refills the
    // caller's list with its own rows, so their number and bounds can differ from the input.
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRects(sorted);
    if (region->IsVerticalStack()) {
        region->GetRows(rects);
        return CBoxRegionBorder::RT_Rows;
    }
    // Columns are tested as rows of the transposed region. The rows read from it are in swapped
    // coordinates and have to be transposed back before they are returned.
    region->Transpose();
    if (region->IsVerticalStack()) {
        region->GetRows(rects);
        for (int i = 0; i < rects.Size(); i++) {
            transpose(rects[i]);
            rects[i].NormalizeRect();
        }
        return CBoxRegionBorder::RT_Columns;
    }
    return CBoxRegionBorder::RT_None;
}

// -------------------------------------------------------------------------------------------- border

CBoxEdge CBoxRegionBorder::GetEdge(int index) const
{
    if (index < 0 || index >= points.Size()) {
        POBJ_INTERNAL_ERROR();  // edge index out of range
        return CBoxEdge();
    }
    return CBoxEdge(points[index], points[NextIndex(index)]);
}

// Walks the closed polygon and counts how often x and y change direction. A stack of rows may
// zigzag in x but goes down once and up once in y; for a stack of columns it is the other way
// round.
int CBoxRegionBorder::CalcRegionType() const
{
    const int n = points.Size();
    if (n == 0)
        return RT_Both;
    int directionX = 0, directionY = 0, reversalsX = 0, reversalsY = 0;
    auto step = [](int delta, int& direction, int& reversals) {
        const int sign = (delta > 0) - (delta < 0);
        // The first move that is not zero sets the direction without counting. Moves of zero
        // change nothing, as on vertical edges for x.
        if (direction == 0)
            direction = sign;
        else if (sign != 0 && sign != direction) {
            reversals++;
            direction = sign;
        }
    };
    for (int i = 0; i < n; i++) {
        // The point before index 0 is the last one, so the closing edge is counted as well.
        const PObj::CPoint& previous = points[(i + n - 1) % n];
        step(points[i].x - previous.x, directionX, reversalsX);
        step(points[i].y - previous.y, directionY, reversalsY);
    }
    // A full round with one way out and one way back has two turns, seen as 1 or 2 depending on
    // where the walk starts. The next possible number, four turns, shows as 3 or 4, hence the
    // limit of 3. A plain rectangle gives 1 and 1, so RT_Both.
    if (reversalsX < 3)
        return reversalsY < 3 ? RT_Both : RT_Columns;
    return reversalsY < 3 ? RT_Rows : RT_None;
}

bool CBoxRegionBorder::IsValid() const
{
    const int n = points.Size();
    if (n == 0)
        return true;
    if (n < 4 || CalcRegionType() == RT_None)
        return false;
    // Edges of zero length are left out: such an edge touches both of its neighbours and would
    // upset the count below.
    PObj::CArray<CBoxEdge> edges;
    for (int i = 0; i < n; i++) {
        const CBoxEdge edge = GetEdge(i);
        if (!edge.IsEdgeNull())
            edges.Add(edge);
    }
    for (int j = 0; j < edges.Size(); j++) {
        int intersections = 0;
        for (int m = j + 1; m < edges.Size(); m++)
            if (edges[j].HasIntersection(edges[m]))
                intersections++;
        // Each edge is compared with later ones only. Edge 0 meets its successor and the closing
        // edge, the others just their successor. A rectangle gives 2, 1, 1, 0; anything above the
        // limit means that the outline touches or crosses itself.
        if (intersections > (j == 0 ? 2 : 1))
            return false;
    }
    return true;
}

void CBoxRegionBorder::SetRect(const PObj::CRect& source)
{
    points.DeleteAll();
    PObj::CRect rect(source);
    rect.NormalizeRect();
    // An empty rectangle leaves an empty border and is no error.
    if (rect.IsRectEmpty())
        return;
    // The corners go clockwise on a y axis that points down. buildVerticalRegion depends on this
    // order when it takes NextIndex as the right side.
    points.Add(rect.TopLeft());
    points.Add(rect.TopRight());
    points.Add(rect.BottomRight());
    points.Add(rect.BottomLeft());
    if (!IsValid())
        POBJ_INTERNAL_ERROR();
}

void CBoxRegionBorder::SetRegion(const CBoxRectList& source)
{
    points.DeleteAll();
    if (source.IsEmpty())
        return;
    // makeStackRects looks for a stack only among two or more rectangles, so a single one is
    // handled here.
    if (source.Size() == 1) {
        SetRect(source[0]);
        return;
    }
    CBoxRectList rects;
    source.CopyTo(rects);
    const int kind = makeStackRects(rects);
    if (kind == RT_Rows) {
        // Left corners go to the front and right corners to the end, so the list runs up the left
        // side and down the right side. Rows (0,0,10,5) and (0,5,20,9) give (0,9) (0,5) (0,5)
        // (0,0) (10,0) (10,5) (20,5) (20,9).
        for (int i = 0; i < rects.Size(); i++) {
            points.InsertAt(rects[i].TopLeft(), 0);
            points.InsertAt(rects[i].BottomLeft(), 0);
            points.Add(rects[i].TopRight());
            points.Add(rects[i].BottomRight());
        }
    } else if (kind == RT_Columns) {
        for (int i = 0; i < rects.Size(); i++) {
            points.Add(rects[i].TopLeft());
            points.Add(rects[i].TopRight());
            points.InsertAt(rects[i].BottomLeft(), 0);
            points.InsertAt(rects[i].BottomRight(), 0);
        }
    } else {
        POBJ_INTERNAL_ERROR();  // the rectangles form no stack
        return;
    }
    // Drops points whose two neighbours share an x or a y, which are repeats or lie on a straight
    // side; in the example above both (0,5) go and six points stay. Running from the end keeps the
    // indices still to be visited in place.
    for (int i = points.Size() - 1; i >= 0 && points.Size() > 0; i--) {
        if (i >= points.Size())
            continue;
        const PObj::CPoint& next = points[NextIndex(i)];
        const PObj::CPoint& previous = points[PrevIndex(i)];
        if (next.x == previous.x || next.y == previous.y)
            points.DeleteAt(i, 1);
    }
    if (!IsValid())
        POBJ_INTERNAL_ERROR();
}

void CBoxRegionBorder::BuildRegion(CBoxRectList& rects) const
{
    if (!IsValid()) {
        POBJ_INTERNAL_ERROR();  // an invalid border
        return;
    }
    rects.DeleteAll();
    if (IsEmpty())
        return;
    // Transpose changes the points, so the work is done on a copy and this border stays as it is.
    CBoxRegionBorder copy;
    CopyTo(copy);
    const int type = copy.CalcRegionType();
    if (type == RT_None) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Columns are turned into rows, built by the same sweep and turned back one by one. A border
    // of type RT_Both is built directly as rows.
    if (type == RT_Columns) {
        copy.Transpose();
        copy.buildVerticalRegion(rects);
        for (int i = 0; i < rects.Size(); i++)
            transpose(rects[i]);
        return;
    }
    copy.buildVerticalRegion(rects);
}

void CBoxRegionBorder::buildVerticalRegion(CBoxRectList& rects) const
{
    const int type = CalcRegionType();
    if (!IsValid() || type == RT_Columns || type == RT_None) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The sweep starts at the top left point and goes down two chains, left by PrevIndex and right
    // by NextIndex. Each time the higher of the two chain ends moves down, the band passed is
    // added as a rectangle.
    const int s = getTopLeftPointIndex();
    int left = s, right = s;
    int leftX = points[s].x, rightX = points[s].x, top = points[s].y;
    // The chains have met when the next point on the right is the current one on the left; by then
    // every point has been used.
    while (left != NextIndex(right)) {
        // The higher side moves first. At equal height the side whose next point is higher goes
        // first, so horizontal steps at this level are taken before a side goes down. Otherwise a
        // band would be built with an x that is already out of date.
        const bool advanceLeft = points[left].y < points[right].y ||
                                 (points[left].y == points[right].y &&
                                  points[PrevIndex(left)].y < points[NextIndex(right)].y);
        if (advanceLeft) {
            left = PrevIndex(left);
            leftX = points[left].x;
        } else {
            right = NextIndex(right);
            rightX = points[right].x;
        }
        const int level = std::min(points[left].y, points[right].y);
        if (level < top || rightX < leftX) {
            POBJ_INTERNAL_ERROR();  // the chains cross
            return;
        }
        // Horizontal steps leave the level unchanged and only move leftX or rightX. For the six
        // points of the SetRegion example the bands are (0,0,10,5) and then (0,5,20,9).
        if (level > top) {
            rects.Add(PObj::CRect(leftX, top, rightX, level));
            top = level;
        }
    }
}

void CBoxRegionBorder::Transpose()
{
    const int n = points.Size();
    for (int i = 0; i < n; i++)
        std::swap(points[i].x, points[i].y);
    // Swapping x and y turns a clockwise outline into a counterclockwise one. Reversing the points
    // restores the order that the sweep needs.
    for (int i = 0; i < n / 2; i++)
        std::swap(points[i], points[n - 1 - i]);
}

PObj::CRect CBoxRegionBorder::GetOuterRect() const
{
    // Unlike GetBounds, which takes the points as they are, this insists on a valid border.
    if (!IsValid()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CRect(0, 0, 0, 0);
    }
    return GetBounds();
}

PObj::CRect CBoxRegionBorder::GetBounds() const
{
    if (IsEmpty())
        return PObj::CRect(0, 0, 0, 0);
    PObj::CRect rect(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < points.Size(); i++) {
        rect.left = std::min(rect.left, points[i].x);
        rect.top = std::min(rect.top, points[i].y);
        rect.right = std::max(rect.right, points[i].x);
        rect.bottom = std::max(rect.bottom, points[i].y);
    }
    return rect;
}

int CBoxRegionBorder::getTopLeftPointIndex() const
{
    if (IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    // The smallest y decides first and x only breaks ties, so this is the leftmost of the topmost
    // points and not the corner of the bounds.
    int best = 0;
    for (int i = 1; i < points.Size(); i++)
        if (points[i].y < points[best].y || (points[i].y == points[best].y && points[i].x < points[best].x))
            best = i;
    return best;
}

PObj::CPoint CBoxRegionBorder::GetTopLeftPoint() const
{
    const int index = getTopLeftPointIndex();
    return index < 0 ? PObj::CPoint(0, 0) : points[index];
}

PObj::CPoint CBoxRegionBorder::GetTopRightPoint() const
{
    if (IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPoint(0, 0);
    }
    int best = 0;
    for (int i = 1; i < points.Size(); i++)
        if (points[i].y < points[best].y || (points[i].y == points[best].y && points[i].x > points[best].x))
            best = i;
    return points[best];
}

PObj::CPoint CBoxRegionBorder::GetBottomRightPoint() const
{
    if (IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPoint(0, 0);
    }
    // The largest y decides first, then the largest x: the rightmost of the lowest points.
    int best = 0;
    for (int i = 1; i < points.Size(); i++)
        if (points[i].y > points[best].y || (points[i].y == points[best].y && points[i].x > points[best].x))
            best = i;
    return points[best];
}
