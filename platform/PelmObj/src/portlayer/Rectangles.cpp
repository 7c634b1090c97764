// The bounding rectangle of many rectangles and the port layer's intersection.
#include "PObj/GeometryTools.h"

BOOL IntersectRect(tagRECT* dst, const tagRECT* a, const tagRECT* b)
{
    PObj::CRect result;
    const bool common = result.IntersectRect(*a, *b);
    *dst = result;
    return common ? TRUE : FALSE;
}

namespace PObj {

CRect UnionRect(const CRect* rects, int count)
{
    CRect result;
    for (int i = 0; i < count; i++)
        result.UnionRect(result, rects[i]);
    return result;
}

}  // namespace PObj
