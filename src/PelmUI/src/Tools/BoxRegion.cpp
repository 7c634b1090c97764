// A block's shape: hit tests, resizing by an edge or a corner, splitting an edge, union and cut
// through the image library's rectangle regions.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxRegion.h"

namespace {

// Region operations start from a new library object made here, so no image region is kept in
// CBoxRegion between calls; border is what persists.
PObj::CPtr<Image::IRegion> newImageRegion()
{
    return PObj::CreateObject<Image::IRegion>(L"Image.Region");
}

// The comparisons are strict, so rectangles that only share an edge don't overlap: x ranges 0 to
// 10 and 10 to 20 fail on 10 < 10. AddRegion depends on this through HasIntersection.
bool rectsOverlap(const PObj::CRect& a, const PObj::CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Spans that only touch at an end overlap.
bool spansOverlap(int a1, int a2, int b1, int b2)
{
    // The ends of a span may come in either order, since edges run both ways round the border; min
    // and max sort them first. Spans 20 to 0 and 20 to 35 overlap, because they meet at 20.
    return !(std::max(a1, a2) < std::min(b1, b2) || std::max(b1, b2) < std::min(a1, a2));
}

}  // namespace

// Copies the border without repeated neighbours, such as the doubled vertex that DivideBorder
// inserts. Vertices are compared with their cyclic predecessor, so the first of a run survives,
// and a run that wraps from the last index to 0 is reduced as well.
void CBoxRegion::GetBoxBorder(PObj::CArray<PObj::CPoint>& result) const
{
    result.DeleteAll();
    const int n = border.Size();
    for (int i = 0; i < n; i++)
        if (!(border[i] == border[border.PrevIndex(i)]))
            result.Add(border[i]);
    // If all vertices coincide, the loop drops every one of them; one is put back so that a
    // non-empty border never gives an empty result.
    if (n > 0 && result.IsEmpty())
        result.Add(border[0]);
}

// Compares rectangle by rectangle in list order. The same area cut into other rectangles, or
// listed in another order, counts as different.
bool CBoxRegion::operator==(const CBoxRectList& rects) const
{
    CBoxRectList own;
    GetRegion(own);
    if (own.Size() != rects.Size())
        return false;
    for (int i = 0; i < own.Size(); i++)
        if (own[i] != rects[i])
            return false;
    return true;
}

bool CBoxRegion::operator==(const CBoxRegion& other) const
{
    CBoxRectList rects;
    other.GetRegion(rects);
    return *this == rects;
}

// True also for a shape that reads both ways (RT_Both). This is the extra condition that
// acceptable() sets when onlyVertical is given.
bool CBoxRegion::IsReadableAsRows() const
{
    const int type = border.CalcRegionType();
    return type == CBoxRegionBorder::RT_Rows || type == CBoxRegionBorder::RT_Both;
}

// Gives the side that can block a moving edge: restrictMoveEdge looks for right edges when a left
// edge moves, and so on.
int CBoxRegion::inverseEdgeType(int type)
{
    switch (type) {
    case ET_Left:
        return ET_Right;
    case ET_Top:
        return ET_Bottom;
    case ET_Right:
        return ET_Left;
    case ET_Bottom:
        return ET_Top;
    default:
        POBJ_INTERNAL_ERROR();
        return ET_Left;
    }
}

// ------------------------------------------------------------------------------------- image regions

void CBoxRegion::getImageRegion(Image::IRegion* region) const
{
    CBoxRectList rects;
    GetRegion(rects);
    region->SetRects(rects);
}

// Rebuilds the border from a library region. SetRegion is fed rows, so a shape that stacks only
// after swapping the axes is transposed, read as rows, and the finished border is transposed back.
// With onlyVertical the swap is not tried, and the rows are taken as they come.
void CBoxRegion::setImageRegion(const Image::IRegion* source, bool onlyVertical)
{
    // The source is const and the attempt below may transpose the region, so the work is done on a
    // copy.
    PObj::CPtr<Image::IRegion> copy = newImageRegion();
    copy->CopyFrom(source);
    bool transposed = false;
    if (!onlyVertical && !copy->IsVerticalStack()) {
        copy->Transpose();
        if (copy->IsVerticalStack())
            transposed = true;
        else
            copy->Transpose();
    }
    CBoxRectList rows;
    copy->GetRows(rows);
    border.SetRegion(rows);
    if (transposed) {
        if (onlyVertical)
            POBJ_INTERNAL_ERROR();
        border.Transpose();
    }
}

// Leaves the list untouched if its region is a vertical stack either as it stands or with the axes
// swapped. Otherwise the list is replaced by the rows of the region, which cover the same area.
void CBoxRegion::CorrectRegion(CBoxRectList& rects)
{
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    region->SetRects(rects);
    if (region->IsVerticalStack())
        return;
    region->Transpose();
    if (region->IsVerticalStack())
        return;
    // Undoes the trial swap; without it the rows would be written back with x and y exchanged.
    region->Transpose();
    region->GetRows(rects);
}

// -------------------------------------------------------------------------------------------- queries

bool CBoxRegion::HasIntersection(const PObj::CRect& rect) const
{
    CBoxRectList rects;
    GetRegion(rects);
    for (int i = 0; i < rects.Size(); i++)
        if (rectsOverlap(rects[i], rect))
            return true;
    return false;
}

bool CBoxRegion::HasIntersection(const CBoxRectList& list) const
{
    for (int i = 0; i < list.Size(); i++)
        if (HasIntersection(list[i]))
            return true;
    return false;
}

bool CBoxRegion::IsPointInRegion(const PObj::CPoint& point) const
{
    CBoxRectList rects;
    GetRegion(rects);
    for (int i = 0; i < rects.Size(); i++)
        if (rects[i].PtInRect(point))
            return true;
    return false;
}

// The test goes through a library region because a rectangle may lie across several rectangles of
// the list. With rows at y 0 to 10 and 10 to 20, a rectangle at y 5 to 15 is inside the shape but
// inside neither row.
bool CBoxRegion::IsRectInRegion(const PObj::CRect& rect) const
{
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    getImageRegion(region.Ptr());
    return region->ContainsRect(rect);
}

// Builds the region once and reuses it for the whole list. An empty list gives true.
bool CBoxRegion::IsAllRectsInRegion(const CBoxRectList& list) const
{
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    getImageRegion(region.Ptr());
    for (int i = 0; i < list.Size(); i++)
        if (!region->ContainsRect(list[i]))
            return false;
    return true;
}

// The plain sum is the area only as long as the rectangles from GetRegion don't overlap one
// another.
int CBoxRegion::Area() const
{
    CBoxRectList rects;
    GetRegion(rects);
    int area = 0;
    for (int i = 0; i < rects.Size(); i++)
        area += rects[i].Width() * rects[i].Height();
    return area;
}

// Both shapes must be valid. The intersection replaces the contents of the temporary first region,
// so neither argument changes.
int CBoxRegion::GetIntersectionArea(const CBoxRegion& a, const CBoxRegion& b)
{
    if (!a.IsValid() || !b.IsValid()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    PObj::CPtr<Image::IRegion> first = newImageRegion();
    PObj::CPtr<Image::IRegion> second = newImageRegion();
    a.getImageRegion(first.Ptr());
    b.getImageRegion(second.Ptr());
    first->Intersect(second.Ptr());
    return static_cast<int>(first->GetArea());
}

// Finds the topmost, then leftmost, place where a rectangle of this size fits. Only vertex
// coordinates are tried as its corner: a fitting rectangle can be slid up and left until edges
// stop it, and those edges lie at vertex coordinates. An all-zero rectangle means that nothing
// fits or the region is empty.
PObj::CRect CBoxRegion::GetTopLeftRect(const PObj::CSize& size) const
{
    if (IsEmpty())
        return PObj::CRect(0, 0, 0, 0);
    PObj::CArray<int> xs, ys;
    for (int i = 0; i < border.Size(); i++) {
        if (!xs.Has(border[i].x))
            xs.Add(border[i].x);
        if (!ys.Has(border[i].y))
            ys.Add(border[i].y);
    }
    std::sort(xs.GetPtr(), xs.GetPtr() + xs.Size());
    std::sort(ys.GetPtr(), ys.GetPtr() + ys.Size());
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    getImageRegion(region.Ptr());
    // Rows run in the outer loop, so a higher place wins over one further left. Take a shape with
    // x 10 to 30 for y 0 to 5 and x 0 to 30 for y 5 to 20, and a size of 10 by 10: the corner (0,
    // 0) fails and (10, 0) is returned, although (0, 5) would fit too.
    for (int j = 0; j < ys.Size(); j++)
        for (int i = 0; i < xs.Size(); i++) {
            const PObj::CRect candidate(xs[i], ys[j], xs[i] + size.cx, ys[j] + size.cy);
            if (region->ContainsRect(candidate))
                return candidate;
        }
    return PObj::CRect(0, 0, 0, 0);
}

// ------------------------------------------------------------------------------------------- hit test

int CBoxRegion::findCornerEdge(int edge, const PObj::CPoint& point, const PObj::CSize& tolerance) const
{
    const CBoxEdge own = border.GetEdge(edge);
    int best = -1, bestDistance = INT_MAX;
    const int before = border.PrevIndex(edge);
    const int after = border.NextIndex(edge);
    const CBoxEdge previous = border.GetEdge(before);
    const CBoxEdge next = border.GetEdge(after);
    const bool previousDiffers = previous.Type() != own.Type();
    const bool nextDiffers = next.Type() != own.Type();
    const int previousDistance = previousDiffers ? previous.DistanceFromPoint(point) : INT_MAX;
    const int nextDistance = nextDiffers ? next.DistanceFromPoint(point) : INT_MAX;
    if (previousDiffers && (!nextDiffers || previousDistance < nextDistance)) {
        best = before;
        bestDistance = previousDistance;
    } else if (nextDiffers) {
        best = after;
        bestDistance = nextDistance;
    }
    if (best < 0)
        return -1;
    // The neighbour is perpendicular to the edge, so its distance is measured against the other
    // axis: a vertical edge has a horizontal neighbour, which is limited by tolerance.cy.
    const int limit = own.Type() == CBoxEdge::EO_Vertical ? tolerance.cy : tolerance.cx;
    return bestDistance < limit ? best : -1;
}

// Finds the edge or corner under the point. On return both indexes are -1, just one is set, or the
// two edges are neighbours; getPointTypeFromIndexes, Resize and DivideBorder rely on that.
// Distances must be strictly below the tolerance, so a tolerance of 0 finds nothing.
void CBoxRegion::findNearEdges(const PObj::CPoint& point, const PObj::CSize& tolerance, int& horz, int& vert) const
{
    horz = vert = -1;
    int horzDistance = INT_MAX, vertDistance = INT_MAX;
    for (int i = 0; i < border.Size(); i++) {
        const CBoxEdge edge = border.GetEdge(i);
        // A zero-length edge, as left by DivideBorder, offers nothing to grab and would compete
        // with the two edges that meet there.
        if (edge.IsEdgeNull())
            continue;
        const int distance = edge.DistanceFromPoint(point);
        if (edge.Type() == CBoxEdge::EO_Horizontal) {
            if (distance < tolerance.cy && distance < horzDistance) {
                horz = i;
                horzDistance = distance;
            }
        } else if (distance < tolerance.cx && distance < vertDistance) {
            vert = i;
            vertDistance = distance;
        }
    }
    if (horz < 0 || vert < 0)
        return;
    // Neighbouring edges already form a corner. Past this point the two nearest edges belong to
    // different parts of the border, so one of them has to give way.
    if (border.NextIndex(horz) == vert || border.NextIndex(vert) == horz)
        return;
    // The nearer edge is kept and the other is replaced by a neighbour of the kept one, or by -1.
    // With the vertical edge at distance 1 and the horizontal at 3, vert stays and horz is looked
    // up again. Both flags are true only on a tie.
    const bool keepHorz = horzDistance <= vertDistance;
    const bool keepVert = vertDistance <= horzDistance;
    if (keepVert && !keepHorz) {
        horz = findCornerEdge(vert, point, tolerance);
        return;
    }
    if (keepHorz && !keepVert) {
        vert = findCornerEdge(horz, point, tolerance);
        return;
    }
    const int cornerOfVert = findCornerEdge(vert, point, tolerance);
    const int cornerOfHorz = findCornerEdge(horz, point, tolerance);
    // On a tie, the edge whose corner partner lies closer to the point is kept. If the partners
    // tie too, horz is kept; if neither edge has a partner, only vert remains.
    if (cornerOfVert >= 0 && cornerOfHorz >= 0) {
        const int distanceOfVertPair = border.GetEdge(cornerOfVert).DistanceFromPoint(point);
        const int distanceOfHorzPair = border.GetEdge(cornerOfHorz).DistanceFromPoint(point);
        if (distanceOfVertPair < distanceOfHorzPair)
            horz = cornerOfVert;
        else
            vert = cornerOfHorz;
    } else if (cornerOfVert >= 0) {
        horz = cornerOfVert;
    } else if (cornerOfHorz >= 0) {
        vert = cornerOfHorz;
    } else {
        horz = -1;
    }
}

TRegionPointType CBoxRegion::getPointTypeFromIndexes(int horz, int vert) const
{
    if (horz < 0 && vert < 0)
        return RPT_None;
    if (vert < 0)
        return RPT_HorzEdge;
    if (horz < 0)
        return RPT_VertEdge;
    // Edge i runs from vertex i to the next vertex, so the corner shared by two neighbouring edges
    // is the start of the later one.
    int vertex;
    if (border.NextIndex(horz) == vert)
        vertex = vert;
    else if (border.NextIndex(vert) == horz)
        vertex = horz;
    else {
        POBJ_INTERNAL_ERROR();  // the edges are no neighbours
        return RPT_None;
    }
    if (vertex < 0 || vertex >= border.Size()) {
        POBJ_INTERNAL_ERROR();
        return RPT_None;
    }
    const PObj::CPoint& v = border[vertex];
    const PObj::CPoint& p = border[border.PrevIndex(vertex)];
    const PObj::CPoint& n = border[border.NextIndex(vertex)];
    if (!CBoxEdge::MayBeEdge(p, v) || !CBoxEdge::MayBeEdge(v, n)) {
        POBJ_INTERNAL_ERROR();
        return RPT_None;
    }
    // With the outer vertices differing in both x and y, the border really turns at v. Otherwise
    // the two edges lie on one line, or one has no length, and the answer is a plain edge along
    // that line.
    if (p.x != n.x && p.y != n.y) {
        auto sign = [&](const PObj::CPoint& q) {
            // Tells on which side of the falling diagonal through v a neighbour lies. At a top
            // left corner the neighbours are to the right (-1) and below (+1); the signs differ,
            // so the resize direction is NW_SE. At a top right corner they are to the left (+1)
            // and below (+1), which gives NE_SW.
            const int value = (q.y - v.y) - (q.x - v.x);
            return (value > 0) - (value < 0);
        };
        return sign(p) == sign(n) ? RPT_Corner_NE_SW : RPT_Corner_NW_SE;
    }
    return p.y == n.y ? RPT_HorzEdge : RPT_VertEdge;
}

TRegionPointType CBoxRegion::GetPointType(const PObj::CPoint& point, const PObj::CSize& tolerance) const
{
    if (IsEmpty())
        return RPT_None;
    int horz, vert;
    findNearEdges(point, tolerance, horz, vert);
    return getPointTypeFromIndexes(horz, vert);
}

// ------------------------------------------------------------------------------------------- changes

void CBoxRegion::AddRegion(const CBoxRegion& other, bool onlyVertical)
{
    if (!IsValid() || !other.IsValid()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        // A plain copy could keep a shape that doesn't read as rows, so with onlyVertical the
        // border is rebuilt from rows.
        if (onlyVertical) {
            PObj::CPtr<Image::IRegion> region = newImageRegion();
            other.getImageRegion(region.Ptr());
            setImageRegion(region.Ptr(), true);
        } else {
            other.CopyTo(*this);
        }
    } else {
        CBoxRectList rects;
        other.GetRegion(rects);
        if (!HasIntersection(rects)) {
            POBJ_INTERNAL_ERROR();  // two separate pieces
            return;
        }
        PObj::CPtr<Image::IRegion> own = newImageRegion();
        PObj::CPtr<Image::IRegion> added = newImageRegion();
        getImageRegion(own.Ptr());
        other.getImageRegion(added.Ptr());
        own->AddRegion(added.Ptr());
        setImageRegion(own.Ptr(), onlyVertical);
    }
    if (!acceptable(onlyVertical))
        POBJ_INTERNAL_ERROR();
}

void CBoxRegion::CutRect(const PObj::CRect& rect, bool onlyVertical)
{
    if (!IsValid()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    getImageRegion(region.Ptr());
    region->SubtractRect(rect);
    setImageRegion(region.Ptr(), onlyVertical);
    if (!acceptable(onlyVertical))
        POBJ_INTERNAL_ERROR();
}

// The condition a changed border has to meet. moveEdge uses it as the probe of its search, so it
// is evaluated on borders that are only being tried out.
bool CBoxRegion::acceptable(bool onlyVertical) const
{
    return IsValid() && (!onlyVertical || IsReadableAsRows());
}

// A zero-length edge has no direction of its own to go by. The reference is the same border before
// the first of two moves, so the edge with the same index there tells the orientation; this needs
// equal vertex counts.
int CBoxRegion::edgeOrientation(int edge, const CBoxRegion* reference) const
{
    const CBoxEdge own = border.GetEdge(edge);
    if (!own.IsEdgeNull() || !reference)
        return own.Type();
    if (reference->border.Size() != border.Size()) {
        POBJ_INTERNAL_ERROR();  // the reference has another number of vertices
        return own.Type();
    }
    return reference->border.GetEdge(edge).Type();
}

// Reads the side from the direction of travel, the border running clockwise with y growing
// downwards: left edges go up, top edges go right. For a rectangle 20 high, the left edge runs
// from y = 20 to y = 0, so End() <= Start() gives ET_Left. Without a reference, a zero-length edge
// counts as left or top.
int CBoxRegion::edgeType(int edge, const CBoxRegion* reference) const
{
    CBoxEdge own = border.GetEdge(edge);
    if (own.IsEdgeNull() && reference) {
        if (reference->border.Size() != border.Size()) {
            POBJ_INTERNAL_ERROR();  // the reference has another number of vertices
            return ET_Left;
        }
        own = reference->border.GetEdge(edge);
    }
    if (own.Type() == CBoxEdge::EO_Vertical)
        return own.End() <= own.Start() ? ET_Left : ET_Right;
    return own.End() >= own.Start() ? ET_Top : ET_Bottom;
}

// Limits how far an edge may move into the shape: it stops 3 units before the nearest opposite
// edge ahead of it whose span meets its own. A left edge at 10 facing a right edge at 50 and asked
// to go to 60 gets 47; asked for 20, it gets 20. Outward moves are not limited here.
int CBoxRegion::restrictMoveEdge(const PObj::CPoint& target, int edge, const CBoxRegion* reference) const
{
    const int side = edgeType(edge, reference);
    const PObj::CPoint& vertex = border[edge];
    const PObj::CPoint& nextVertex = border[border.NextIndex(edge)];
    const bool vertical = side == ET_Left || side == ET_Right;
    const int spanStart = vertical ? vertex.y : vertex.x;
    const int spanEnd = vertical ? nextVertex.y : nextVertex.x;
    const int opposite = inverseEdgeType(side);
    int nearest = (side == ET_Left || side == ET_Top) ? INT_MAX : INT_MIN;
    for (int i = 0; i < border.Size(); i++) {
        const CBoxEdge candidate = border.GetEdge(i);
        if (i == edge || candidate.IsEdgeNull() || edgeType(i, nullptr) != opposite)
            continue;
        // Touching at an end is enough to block, so an opposite edge that starts exactly where
        // this one stops is respected as well.
        if (!spansOverlap(candidate.Start(), candidate.End(), spanStart, spanEnd))
            continue;
        const int level = candidate.Level();
        switch (side) {
        case ET_Left:
            if (level > vertex.x)
                nearest = std::min(nearest, level);
            break;
        case ET_Top:
            if (level > vertex.y)
                nearest = std::min(nearest, level);
            break;
        case ET_Right:
            if (level < vertex.x)
                nearest = std::max(nearest, level);
            break;
        default:
            if (level < vertex.y)
                nearest = std::max(nearest, level);
            break;
        }
    }
    // The INT_MAX and INT_MIN marks mean that no edge was in the way. They are tested before the 3
    // is applied, and min or max then lets the target through unchanged.
    switch (side) {
    case ET_Left:
        return std::min(target.x, nearest == INT_MAX ? INT_MAX : nearest - 3);
    case ET_Top:
        return std::min(target.y, nearest == INT_MAX ? INT_MAX : nearest - 3);
    case ET_Right:
        return std::max(target.x, nearest == INT_MIN ? INT_MIN : nearest + 3);
    default:
        return std::max(target.y, nearest == INT_MIN ? INT_MIN : nearest + 3);
    }
}

// Moves both ends together, which keeps the edge straight and stretches or shortens its two
// neighbours. The orientation is passed in because the edge itself may have zero length.
void CBoxRegion::setEdgeCoordinate(int edge, int orientation, int value)
{
    PObj::CPoint& first = border[edge];
    PObj::CPoint& last = border[border.NextIndex(edge)];
    if (orientation == CBoxEdge::EO_Horizontal)
        first.y = last.y = value;
    else
        first.x = last.x = value;
}

// Moves one edge as near to the target as the shape allows and returns the distance still missing.
// With a target of 60 cut to 47 by restrictMoveEdge, and 47 accepted, the result is 13. Resize
// compares these values to choose between two orders of moves.
int CBoxRegion::moveEdge(int edge, const PObj::CPoint& target, bool onlyVertical, const CBoxRegion* reference)
{
    if (IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int wanted = restrictMoveEdge(target, edge, reference);
    const int orientation = edgeOrientation(edge, reference);
    const bool horizontal = orientation == CBoxEdge::EO_Horizontal;
    const int requested = horizontal ? target.y : target.x;
    // Has to be read before setEdgeCoordinate overwrites it; the search below falls back to this
    // position.
    const int old = horizontal ? border[edge].y : border[edge].x;
    setEdgeCoordinate(edge, orientation, wanted);
    if (acceptable(onlyVertical))
        return std::abs(wanted - requested);
    // Halves the gap between a position taken as good and one known to be bad until they are
    // adjacent. From 10 towards 50, if positions up to 23 are acceptable, it tries 30, 20, 25, 22,
    // 23 and 24 and ends with valid = 23. The starting position has to be acceptable itself, or
    // the check after the loop reports an error. The sums use long long, since two int coordinates
    // could overflow.
    int valid = old, invalid = wanted;
    while (std::abs(static_cast<long long>(valid) - invalid) > 1) {
        const int middle = static_cast<int>((static_cast<long long>(valid) + invalid) / 2);
        if (middle == valid || middle == invalid) {
            POBJ_INTERNAL_ERROR();
            break;
        }
        setEdgeCoordinate(edge, orientation, middle);
        if (acceptable(onlyVertical))
            valid = middle;
        else
            invalid = middle;
    }
    // The last position tried may have been a rejected one, so the good one is set again.
    setEdgeCoordinate(edge, orientation, valid);
    if (!acceptable(onlyVertical))
        POBJ_INTERNAL_ERROR();
    return static_cast<int>(std::abs(static_cast<long long>(valid) - requested));
}

// Moves the edge or corner found at grab towards target. The returned type is determined before
// the move, so it describes what was grabbed and not the new shape; with nothing in reach the
// region stays unchanged and the type is RPT_None.
TRegionPointType CBoxRegion::Resize(const PObj::CPoint& grab, const PObj::CSize& tolerance, const PObj::CPoint& target,
                                    bool onlyVertical)
{
    if (IsEmpty() || !IsValid()) {
        POBJ_INTERNAL_ERROR();
        return RPT_None;
    }
    int horz, vert;
    findNearEdges(grab, tolerance, horz, vert);
    const TRegionPointType type = getPointTypeFromIndexes(horz, vert);
    int requested = 0;
    if (vert >= 0)
        requested = std::abs(border[vert].x - target.x);
    else if (horz >= 0)
        requested = std::abs(border[horz].y - target.y);
    int shortfall = 0;
    if (horz >= 0 && vert >= 0) {
        // The first move of a corner changes the limits for the second, so both orders are played
        // through on copies and the one with the smaller total shortfall is kept; on a tie, the
        // one that moved the vertical edge first. The second move gets this, still unmoved, as
        // reference, because the first may have shrunk that edge to zero length.
        CBoxRegion first, second;
        CopyTo(first);
        CopyTo(second);
        const int shortfallFirst = first.moveEdge(horz, target, onlyVertical, nullptr) +
                                   first.moveEdge(vert, target, onlyVertical, this);
        const int shortfallSecond = second.moveEdge(vert, target, onlyVertical, nullptr) +
                                    second.moveEdge(horz, target, onlyVertical, this);
        if (shortfallFirst < shortfallSecond) {
            first.MoveTo(*this);
            shortfall = shortfallFirst;
        } else {
            second.MoveTo(*this);
            shortfall = shortfallSecond;
        }
    } else if (horz >= 0) {
        shortfall = moveEdge(horz, target, onlyVertical, nullptr);
    } else if (vert >= 0) {
        shortfall = moveEdge(vert, target, onlyVertical, nullptr);
    }
    // For a single edge, a shortfall equal to the requested distance means that it stayed where it
    // was. A shape that didn't read as rows is then not reported here.
    if (!IsValid() || (onlyVertical && shortfall != requested && !IsReadableAsRows()))
        POBJ_INTERNAL_ERROR();
    return type;
}

// Splits the edge near the point so that its halves can be moved separately. Returns false if no
// edge is in reach or if the point is at a corner, where two edges would qualify.
bool CBoxRegion::DivideBorder(const PObj::CPoint& point, const PObj::CSize& tolerance)
{
    if (IsEmpty() || !IsValid()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    int horz, vert;
    findNearEdges(point, tolerance, horz, vert);
    if ((horz < 0) == (vert < 0))
        return false;
    PObj::CPoint vertex;
    int edge;
    if (horz >= 0) {
        edge = horz;
        vertex = PObj::CPoint(point.x, border[horz].y);
    } else {
        edge = vert;
        vertex = PObj::CPoint(border[vert].x, point.y);
    }
    // The same vertex goes in twice, leaving a zero-length edge between the halves. A top edge
    // from (0, 0) to (20, 0) split at x = 8 gets (8, 0) two times; moving the left half to y = -5
    // then stretches the zero-length edge into the step from (8, -5) to (8, 0).
    border.InsertPoint(vertex, edge + 1);
    border.InsertPoint(vertex, edge + 1);
    return true;
}

void CBoxRegion::OffsetRegion(int dx, int dy)
{
    for (int i = 0; i < border.Size(); i++) {
        border[i].x += dx;
        border[i].y += dy;
    }
    if (!IsValid())
        POBJ_INTERNAL_ERROR();
}

// The library region is built and inflated before result is written, so result may be this same
// object. Rows are not forced: the new shape may also be one that stacks only with the axes
// swapped.
void CBoxRegion::InflateRegion(int dx, int dy, CBoxRegion& result) const
{
    PObj::CPtr<Image::IRegion> region = newImageRegion();
    getImageRegion(region.Ptr());
    region->Inflate(dx, dy);
    result.setImageRegion(region.Ptr(), false);
    if (!result.IsValid())
        POBJ_INTERNAL_ERROR();
}
