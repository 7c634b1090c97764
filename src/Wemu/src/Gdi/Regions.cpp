// Regions: pieces of Core Graphics paths. The rectangle creators and CombineRgn keep a region's
// area as disjoint rectangles, which makes every combine mode exact.
#include <algorithm>
#include <vector>

#include "CoreGraphics/CGContextState.h"
#include "GdiState.h"

using namespace WemuGdi;

namespace {

CGMutablePathRef RectPath(CGRect rect)
{
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddRect(path, nullptr, rect);
    return path;
}

// --- the area of regions as disjoint rectangles --------------------------------------------------

typedef std::vector<CGRect> CArea;

CArea AreaOf(const RGN* region)
{
    CArea area;
    for (int i = 0; i < region->PathsPtr().Size(); i++) {
        const CGRect box = CGPathGetBoundingBox(region->PathsPtr()[i]);
        if (!CGRectIsEmpty(box))
            area.push_back(box);
    }
    return area;
}

bool Covers(const CArea& area, CGFloat x, CGFloat y)
{
    for (const CGRect& r : area)
        if (x > r.origin.x && x < CGRectGetMaxX(r) && y > r.origin.y && y < CGRectGetMaxY(r))
            return true;
    return false;
}

bool Keeps(int mode, bool a, bool b)
{
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;  // RGN_COPY
    }
}

// The area the mode gives for a and b: the cells of the grid of all their edges, merged into rows of
// spans and the spans of equal rows merged downwards.
CArea Combine(const CArea& a, const CArea& b, int mode)
{
    std::vector<CGFloat> xs, ys;
    for (const CArea* area : {&a, &b})
        for (const CGRect& r : *area) {
            xs.push_back(r.origin.x);
            xs.push_back(CGRectGetMaxX(r));
            ys.push_back(r.origin.y);
            ys.push_back(CGRectGetMaxY(r));
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    CArea result;
    std::vector<size_t> previousRow;  // indexes into result of the spans of the row above
    for (size_t j = 0; j + 1 < ys.size(); j++) {
        const CGFloat cy = (ys[j] + ys[j + 1]) / 2;
        std::vector<std::pair<CGFloat, CGFloat>> spans;
        for (size_t i = 0; i + 1 < xs.size(); i++) {
            const CGFloat cx = (xs[i] + xs[i + 1]) / 2;
            if (!Keeps(mode, Covers(a, cx, cy), Covers(b, cx, cy)))
                continue;
            if (!spans.empty() && spans.back().second == xs[i])
                spans.back().second = xs[i + 1];
            else
                spans.emplace_back(xs[i], xs[i + 1]);
        }
        std::vector<size_t> row;
        bool same = spans.size() == previousRow.size();
        for (size_t k = 0; same && k < spans.size(); k++) {
            const CGRect& above = result[previousRow[k]];
            same = above.origin.x == spans[k].first && CGRectGetMaxX(above) == spans[k].second &&
                   CGRectGetMaxY(above) == ys[j];
        }
        if (same) {
            for (size_t index : previousRow)
                result[index].size.height = ys[j + 1] - result[index].origin.y;
            continue;
        }
        for (const auto& span : spans) {
            row.push_back(result.size());
            result.push_back(CGRectMake(span.first, ys[j], span.second - span.first, ys[j + 1] - ys[j]));
        }
        previousRow = row;
    }
    return result;
}

}  // namespace

// --- RGN -----------------------------------------------------------------------------------------

RGN::RGN()
{
    createPath(nullptr);
}

RGN::RGN(CGPathRef path)
{
    createPath(path);
}

RGN::~RGN()
{
    releasePath();
}

void RGN::createPath(CGPathRef path)
{
    releasePath();
    paths.Add(path ? CGPathCreateMutableCopy(path) : CGPathCreateMutable());
    operations.Add(0);
}

void RGN::releasePath()
{
    for (int i = 0; i < paths.Size(); i++)
        CGPathRelease(paths[i]);
    paths.DeleteAll();
    operations.DeleteAll();
}

void RGN::Clear()
{
    createPath(nullptr);
}

void RGN::resetPath()
{
    createPath(nullptr);
}

void RGN::SetNewPath(CGPathRef path)
{
    createPath(path);
}

void RGN::SetNewPath(const RGN* region)
{
    if (!region || region == this)
        return;
    releasePath();
    CombineWith(region, 0);
}

void RGN::CombineWith(const RGN* region, int mode)
{
    if (!region)
        return;
    const int first = paths.Size();
    const int count = region->paths.Size();  // the region may be this one
    for (int i = 0; i < count; i++) {
        paths.Add(CGPathCreateMutableCopy(region->paths[i]));
        operations.Add(region->operations[i]);
    }
    if (count > 0)
        operations[first] = mode;
}

int RGN::Count() const
{
    if (paths.Size() != operations.Size())
        POBJ_INTERNAL_ERROR();
    return paths.Size();
}

void RGN::pathToContext(HDC hdc, TPathMode mode) const
{
    CGContextRef context = HDC2Context(hdc);
    WithOwnPath(context, [&] {
        for (int i = 0; i < Count(); i++)
            CGContextAddPath(context, paths[i]);
        switch (mode) {
        case PM_Fill: CGContextFillPath(context); break;
        case PM_Stroke: CGContextStrokePath(context); break;
        case PM_Clip: CGContextClip(context); break;
        case PM_FillStroke: CGContextDrawPath(context, kCGPathFillStroke); break;
        }
    });
}

void RGN::FillPath(HDC context) const
{
    CGContextSaveGState(context);
    pathToContext(context, PM_Fill);
    CGContextRestoreGState(context);
}

void RGN::StrokePath(HDC context) const
{
    CGContextSaveGState(context);
    pathToContext(context, PM_Stroke);
    CGContextRestoreGState(context);
}

void RGN::FillStrokePath(HDC context) const
{
    CGContextSaveGState(context);
    pathToContext(context, PM_FillStroke);
    CGContextRestoreGState(context);
}

void RGN::ClipPath(HDC context) const
{
    pathToContext(context, PM_Clip);
}

void RGN::BoundingBox(HDC context, CGRect* box) const
{
    CGContextSaveGState(context);
    ClipPath(context);
    *box = CGContextGetClipBoundingBox(context);
    CGContextRestoreGState(context);
}

// --- region functions ------------------------------------------------------------------------------

RGN* CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const PObj::CRect r(*rect);
    CGMutablePathRef path = RectPath(CGRectMake(r.left, r.top, r.Width(), r.Height()));
    auto* region = new RGN(path);
    CGPathRelease(path);
    State().rgns.Add(region);
    return region;
}

RGN* CreateRectRgn(int left, int top, int right, int bottom)
{
    const PObj::CRect rect(left, top, right, bottom);
    return CreateRectRgnIndirect(&rect);
}

int CombineRgn(RGN* destination, RGN* source1, RGN* source2, int mode)
{
    if (!destination || !source1 || (!source2 && mode != RGN_COPY) || mode < RGN_AND || mode > RGN_COPY) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const CArea area = Combine(AreaOf(source1), mode == RGN_COPY ? CArea() : AreaOf(source2), mode);
    destination->releasePath();
    for (const CGRect& rect : area) {
        destination->PathsPtr().Add(RectPath(rect));
        destination->OperationsPtr().Add(0);
    }
    if (area.empty())
        destination->createPath(nullptr);
    return area.empty() ? NULLREGION : area.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL FillRgn(HDC hdc, RGN* region, BRUSH* brush)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return FALSE;
    if (!region || !brush) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    CGContextSaveGState(context);
    SetFillColor(context, brush->GetColor(), brush->GetAlpha());
    region->FillPath(context);
    CGContextRestoreGState(context);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, RGN* region, BRUSH* brush, int width, int height)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return FALSE;
    if (!region || !brush) {
        POBJ_INTERNAL_ERROR();
        return FALSE;
    }
    CGRect box;
    region->BoundingBox(context, &box);
    if (CGRectIsNull(box))
        return TRUE;
    CGContextSaveGState(context);
    CGContextSetLineWidth(context, std::max(width, height));
    SetStrokeColor(context, brush->GetColor(), brush->GetAlpha());
    CGContextStrokeRect(context, box);
    CGContextRestoreGState(context);
    return TRUE;
}

int GetClipRgn(HDC hdc, RGN* region)
{
    CGContextRef context = HDC2Context(hdc);
    if (!context)
        return 0;
    if (!region) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    const CGRect box = CGContextGetClipBoundingBox(context);
    if (CGRectIsNull(box)) {
        region->createPath(nullptr);
        return 1;
    }
    const int left = static_cast<int>(box.origin.x), top = static_cast<int>(box.origin.y);
    const int right = static_cast<int>(box.origin.x + box.size.width);
    const int bottom = static_cast<int>(box.origin.y + box.size.height);
    CGMutablePathRef path = RectPath(CGRectMake(left, top, right - left, bottom - top));
    region->createPath(path);
    CGPathRelease(path);
    return 1;
}

int GetRgnBox(RGN*, RECT*)
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

RGN* CreateRoundRectRgn(int, int, int, int, int, int)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

RGN* CreateEllipticRgn(int, int, int, int)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

RGN* CreateEllipticRgnIndirect(const RECT*)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

RGN* CreatePolygonRgn(const POINT*, int, int)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

RGN* CreatePolyPolygonRgn(const POINT*, const int*, int, int)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

RGN* PathToRegion(HDC)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}
