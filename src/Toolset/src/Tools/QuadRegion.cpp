#include "Toolset/Tools/QuadRegion.h"

#include <algorithm>

void CQuadRegion::addRects(const tagRECT* rects, int count)
{
    for (int i = 0; i < count; i++)
        quads.Add(CQuad(rects[i]));
}

int CQuadRegion::FindFirstQuad(const PObj::CPoint& point) const
{
    for (int i = 0; i < quads.Size(); i++)
        if (quads[i].PtInQuad(point))
            return i;
    return -1;
}

int CQuadRegion::FindLastQuad(const PObj::CPoint& point) const
{
    for (int i = quads.Size() - 1; i >= 0; i--)
        if (quads[i].PtInQuad(point))
            return i;
    return -1;
}

int CQuadRegion::FindFirstQuad(const tagRECT& rect) const
{
    CQuad quad(rect);
    for (int i = 0; i < quads.Size(); i++)
        if (quads[i].HasIntersect(quad))
            return i;
    return -1;
}

int CQuadRegion::FindLastQuad(const tagRECT& rect) const
{
    CQuad quad(rect);
    for (int i = quads.Size() - 1; i >= 0; i--)
        if (quads[i].HasIntersect(quad))
            return i;
    return -1;
}

PObj::CRect CQuadRegion::GetEnvelopingRect() const
{
    if (quads.IsEmpty())
        return PObj::CRect();
    return GetEnvelopingRect(0, quads.Size());
}

PObj::CRect CQuadRegion::GetEnvelopingRect(int first, int end) const
{
    if (first >= end) {
        POBJ_INTERNAL_ERROR();
        return PObj::CRect();
    }
    PObj::CRect result = quads[first].GetBoundingRect();
    for (int i = first + 1; i < end; i++) {
        PObj::CRect box = quads[i].GetBoundingRect();
        result.SetRect(std::min(result.left, box.left), std::min(result.top, box.top), std::max(result.right, box.right),
                       std::max(result.bottom, box.bottom));
    }
    return result;
}

PObj::CPoint CQuadRegion::CenterPoint() const
{
    PObj::CRect box = GetEnvelopingRect();
    return PObj::CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

void CQuadRegion::Offset(int dx, int dy)
{
    for (int i = 0; i < quads.Size(); i++)
        quads[i].Offset(dx, dy);
}

bool CQuadRegion::HasIntersect(const CQuadRegion& other) const
{
    PObj::CRect common;
    if (!common.IntersectRect(GetEnvelopingRect(), other.GetEnvelopingRect()))
        return false;
    for (int i = 0; i < other.quads.Size(); i++)
        for (int j = 0; j < quads.Size(); j++)
            if (other.quads[i].HasIntersect(quads[j]))
                return true;
    return false;
}

bool CQuadRegion::HasIntersect(const CQuad& quad) const
{
    for (int i = 0; i < quads.Size(); i++)
        if (quads[i].HasIntersect(quad))
            return true;
    return false;
}

void CQuadRegion::Exclude(const tagRECT& rect)
{
    PObj::CRect cut(rect);
    for (int i = quads.Size() - 1; i >= 0; i--) {
        if (!quads[i].IsAxisParallelRect())
            continue;
        PObj::CRect q = quads[i].GetBoundingRect();
        if (q.IsRectEmpty() ||
            (q.left >= cut.left && q.right <= cut.right && q.top >= cut.top && q.bottom <= cut.bottom)) {
            quads.DeleteAt(i, 1);
            continue;
        }
        PObj::CRect inner;
        if (!inner.IntersectRect(q, cut))
            continue;
        quads.DeleteAt(i, 1);
        const PObj::CRect pieces[] = {
            PObj::CRect(q.left, q.top, q.right, inner.top),
            PObj::CRect(q.left, inner.top, inner.left, inner.bottom),
            PObj::CRect(inner.right, inner.top, q.right, inner.bottom),
            PObj::CRect(q.left, inner.bottom, q.right, q.bottom),
        };
        for (const PObj::CRect& piece : pieces)
            if (!piece.IsRectEmpty())
                quads.Add(CQuad(piece));
    }
}

double CQuadRegion::Square() const
{
    double sum = 0;
    for (int i = quads.Size() - 1; i >= 0; i--)
        sum += quads[i].Square();
    return sum;
}

bool CQuadRegion::operator==(const CQuadRegion& other) const
{
    if (quads.Size() != other.quads.Size())
        return false;
    for (int i = 0; i < quads.Size(); i++)
        if (quads[i] != other.quads[i])
            return false;
    return true;
}
