// Rectangles scaled by an integer, the bounding rectangle of many rectangles, the port layer's
// intersection, and the archive forms of points and rectangles.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"

// Win32's intersection: the common part of the two rectangles into dst (all zero when it is empty);
// TRUE when it is not empty.
POBJ_API BOOL IntersectRect(tagRECT* dst, const tagRECT* a, const tagRECT* b);

namespace PObj {

// Every coordinate multiplied or divided (truncating) by the factor.
inline CRect operator*(const CRect& rect, int factor)
{
    return CRect(rect.left * factor, rect.top * factor, rect.right * factor, rect.bottom * factor);
}
inline CRect operator/(const CRect& rect, int divisor)
{
    return CRect(rect.left / divisor, rect.top / divisor, rect.right / divisor, rect.bottom / divisor);
}

// The bounding rectangle of the non-empty rectangles; all zero when every one is empty.
POBJ_API CRect UnionRect(const CRect* rects, int count);
template <typename Allocator>
CRect UnionRect(const CArray<CRect, Allocator>& rects)
{
    return UnionRect(rects.GetPtr(), rects.Size());
}

// A point as x and y, a rectangle as left, top, right and bottom, each a 32-bit integer.
inline CArchive& operator<<(CArchive& archive, const tagPOINT& point)
{
    return archive << static_cast<int>(point.x) << static_cast<int>(point.y);
}
inline CArchive& operator>>(CArchive& archive, tagPOINT& point)
{
    int x = 0, y = 0;
    archive >> x >> y;
    point.x = x;
    point.y = y;
    return archive;
}
inline CArchive& operator<<(CArchive& archive, const tagRECT& rect)
{
    return archive << static_cast<int>(rect.left) << static_cast<int>(rect.top) << static_cast<int>(rect.right)
                   << static_cast<int>(rect.bottom);
}
inline CArchive& operator>>(CArchive& archive, tagRECT& rect)
{
    int values[4] = {};
    archive >> values[0] >> values[1] >> values[2] >> values[3];
    rect.left = values[0];
    rect.top = values[1];
    rect.right = values[2];
    rect.bottom = values[3];
    return archive;
}

}  // namespace PObj
