// "Image.Region": sets of pixels as y-banded rectangle lists.
//
// A region is a list of bands from top to bottom; a band is a half-open y-range [top, bottom) with
// its x-spans [left, right), sorted, disjoint and not touching. Bands do not overlap, and two bands
// that meet have different spans (they would be one band otherwise). Every operation keeps this
// form, so equal pixel sets have equal forms.
#include <algorithm>
#include <climits>
#include <vector>

#include "EngineInternal.h"
#include "Image/ImageLibrary.h"

namespace Image {
namespace {

struct CSpan {
    int left, right;
    bool operator==(const CSpan& other) const { return left == other.left && right == other.right; }
};

struct CBand {
    int top, bottom;
    std::vector<CSpan> spans;
};

typedef std::vector<CBand> CBands;

enum TCombine { C_Union, C_Intersect, C_Subtract };

// The spans of a and b combined; both sorted and disjoint.
void combineSpans(const std::vector<CSpan>& a, const std::vector<CSpan>& b, TCombine op, std::vector<CSpan>& out)
{
    out.clear();
    std::vector<int> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (const CSpan& s : a) {
        xs.push_back(s.left);
        xs.push_back(s.right);
    }
    for (const CSpan& s : b) {
        xs.push_back(s.left);
        xs.push_back(s.right);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
        const int x0 = xs[i], x1 = xs[i + 1];
        while (ia < a.size() && a[ia].right <= x0)
            ia++;
        while (ib < b.size() && b[ib].right <= x0)
            ib++;
        const bool inA = ia < a.size() && a[ia].left <= x0;
        const bool inB = ib < b.size() && b[ib].left <= x0;
        const bool in = op == C_Union ? (inA || inB) : op == C_Intersect ? (inA && inB) : (inA && !inB);
        if (!in)
            continue;
        if (!out.empty() && out.back().right == x0)
            out.back().right = x1;
        else
            out.push_back(CSpan{x0, x1});
    }
}

// Appends a band, joining it to the last one when they meet and have the same spans.
void appendBand(CBands& bands, int top, int bottom, std::vector<CSpan>&& spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back(CBand{top, bottom, std::move(spans)});
}

CBands combine(const CBands& a, const CBands& b, TCombine op)
{
    std::vector<int> ys;
    ys.reserve((a.size() + b.size()) * 2);
    for (const CBand& band : a) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const CBand& band : b) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    CBands out;
    const std::vector<CSpan> none;
    size_t ia = 0, ib = 0;
    std::vector<CSpan> spans;
    for (size_t i = 0; i + 1 < ys.size(); i++) {
        const int y0 = ys[i], y1 = ys[i + 1];
        while (ia < a.size() && a[ia].bottom <= y0)
            ia++;
        while (ib < b.size() && b[ib].bottom <= y0)
            ib++;
        const std::vector<CSpan>& sa = ia < a.size() && a[ia].top <= y0 ? a[ia].spans : none;
        const std::vector<CSpan>& sb = ib < b.size() && b[ib].top <= y0 ? b[ib].spans : none;
        combineSpans(sa, sb, op, spans);
        appendBand(out, y0, y1, std::move(spans));
        spans = std::vector<CSpan>();
    }
    return out;
}

// The rectangles as bands: each y-interval between the rectangles' edges gets the union of the
// x-ranges of the rectangles covering it. Rectangles are normalised; empty ones add nothing.
CBands bandsOf(const std::vector<PObj::CRect>& input)
{
    std::vector<PObj::CRect> rects;
    rects.reserve(input.size());
    for (PObj::CRect r : input) {
        r.NormalizeRect();
        if (!r.IsRectEmpty())
            rects.push_back(r);
    }
    std::vector<int> ys;
    for (const PObj::CRect& r : rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(rects.begin(), rects.end(), [](const PObj::CRect& a, const PObj::CRect& b) { return a.left < b.left; });
    CBands out;
    for (size_t i = 0; i + 1 < ys.size(); i++) {
        const int y0 = ys[i], y1 = ys[i + 1];
        std::vector<CSpan> spans;
        for (const PObj::CRect& r : rects) {
            if (r.top > y0 || r.bottom <= y0)
                continue;
            if (!spans.empty() && r.left <= spans.back().right)
                spans.back().right = std::max(spans.back().right, r.right);
            else
                spans.push_back(CSpan{r.left, r.right});
        }
        appendBand(out, y0, y1, std::move(spans));
    }
    return out;
}

std::vector<PObj::CRect> rectsOf(const CBands& bands)
{
    std::vector<PObj::CRect> rects;
    for (const CBand& band : bands)
        for (const CSpan& span : band.spans)
            rects.push_back(PObj::CRect(span.left, band.top, span.right, band.bottom));
    return rects;
}

PObj::CRect boundsOf(const CBands& bands)
{
    if (bands.empty())
        return PObj::CRect();
    int left = INT_MAX, right = INT_MIN;
    for (const CBand& band : bands) {
        left = std::min(left, band.spans.front().left);
        right = std::max(right, band.spans.back().right);
    }
    return PObj::CRect(left, bands.front().top, right, bands.back().bottom);
}

// Grows (d >= 0) the region by d pixels on each side in x, or in y when vertical.
CBands dilate(const CBands& bands, int d, bool vertical)
{
    std::vector<PObj::CRect> rects = rectsOf(bands);
    for (PObj::CRect& r : rects)
        vertical ? r.InflateRect(0, d) : r.InflateRect(d, 0);
    return bandsOf(rects);
}

// Grows (d > 0) or shrinks (d < 0) along one axis; shrinking is growing the complement.
CBands inflate(const CBands& bands, int d, bool vertical)
{
    if (d == 0 || bands.empty())
        return bands;
    if (d > 0)
        return dilate(bands, d, vertical);
    PObj::CRect frame = boundsOf(bands);
    frame.InflateRect(-d + 1, -d + 1);
    CBands complement = combine(bandsOf({frame}), bands, C_Subtract);
    return combine(bands, dilate(complement, -d, vertical), C_Subtract);
}

class CRegion : public IRegion {
public:
    void SetRects(const PObj::CArray<PObj::CRect>& rects) override { bands = bandsOf(EngineImpl::VectorOf(rects)); }
    void SetRect(const PObj::CRect& rect) override { bands = bandsOf({rect}); }
    void CopyFrom(const IRegion* other) override
    {
        if (const CRegion* own = of(other))
            bands = own->bands;
    }
    void AddRect(const PObj::CRect& rect) override { bands = combine(bands, bandsOf({rect}), C_Union); }
    void AddRegion(const IRegion* other) override
    {
        if (const CRegion* own = of(other))
            bands = combine(bands, own->bands, C_Union);
    }
    void Intersect(const IRegion* other) override
    {
        if (const CRegion* own = of(other))
            bands = combine(bands, own->bands, C_Intersect);
    }
    void IntersectRect(const PObj::CRect& rect) override { bands = combine(bands, bandsOf({rect}), C_Intersect); }
    void SubtractRect(const PObj::CRect& rect) override { bands = combine(bands, bandsOf({rect}), C_Subtract); }
    void SubtractRegion(const IRegion* other) override
    {
        if (const CRegion* own = of(other))
            bands = combine(bands, own->bands, C_Subtract);
    }
    void Move(int dx, int dy) override
    {
        for (CBand& band : bands) {
            band.top += dy;
            band.bottom += dy;
            for (CSpan& span : band.spans) {
                span.left += dx;
                span.right += dx;
            }
        }
    }
    void Inflate(int dx, int dy) override { bands = inflate(inflate(bands, dx, false), dy, true); }
    void Transpose() override
    {
        std::vector<PObj::CRect> rects = rectsOf(bands);
        for (PObj::CRect& r : rects)
            r = PObj::CRect(r.top, r.left, r.bottom, r.right);
        bands = bandsOf(rects);
    }
    void Clear() override { bands.clear(); }
    bool IsEmpty() const override { return bands.empty(); }
    bool IsSingleRect() const override { return bands.size() == 1 && bands[0].spans.size() == 1; }
    bool IsVerticalStack() const override
    {
        if (bands.empty())
            return false;
        for (size_t i = 0; i < bands.size(); i++) {
            if (bands[i].spans.size() != 1)
                return false;
            if (i == 0)
                continue;
            const CSpan& above = bands[i - 1].spans[0];
            const CSpan& row = bands[i].spans[0];
            if (bands[i].top != bands[i - 1].bottom || row.left > above.right || row.right < above.left)
                return false;
        }
        return true;
    }
    PObj::CRect GetBoundingRect() const override { return boundsOf(bands); }
    int64_t GetArea() const override
    {
        int64_t area = 0;
        for (const CBand& band : bands)
            for (const CSpan& span : band.spans)
                area += static_cast<int64_t>(band.bottom - band.top) * (span.right - span.left);
        return area;
    }
    bool ContainsRect(const PObj::CRect& rect) const override
    {
        return combine(bandsOf({rect}), bands, C_Subtract).empty();
    }
    bool ContainsPoint(const PObj::CPoint& point) const override
    {
        for (const CBand& band : bands) {
            if (point.y < band.top || point.y >= band.bottom)
                continue;
            for (const CSpan& span : band.spans)
                if (point.x >= span.left && point.x < span.right)
                    return true;
            return false;
        }
        return false;
    }
    bool IntersectsRect(const PObj::CRect& rect) const override
    {
        return !combine(bands, bandsOf({rect}), C_Intersect).empty();
    }
    bool IsRegionInRect(const PObj::CRect& rect) const override
    {
        return combine(bands, bandsOf({rect}), C_Subtract).empty();
    }
    bool IsEqual(const IRegion* other) const override
    {
        const CRegion* own = of(other);
        if (!own || own->bands.size() != bands.size())
            return false;
        for (size_t i = 0; i < bands.size(); i++)
            if (bands[i].top != own->bands[i].top || bands[i].bottom != own->bands[i].bottom ||
                !(bands[i].spans == own->bands[i].spans))
                return false;
        return true;
    }
    void GetRects(PObj::CArray<PObj::CRect>& rects) const override { EngineImpl::FillArray(rects, rectsOf(bands)); }
    int GetRowsCount() const override
    {
        int count = 0;
        for (const CBand& band : bands)
            count += static_cast<int>(band.spans.size());
        return count;
    }

private:
    // The region's own form; a null region or one of another library is an internal error.
    static const CRegion* of(const IRegion* other)
    {
        const CRegion* own = dynamic_cast<const CRegion*>(other);
        if (!own)
            POBJ_INTERNAL_ERROR();
        return own;
    }

    CBands bands;
};

PObj::CClassRegistrar<CRegion> registrarRegion(L"Image.Region");

}  // namespace
}  // namespace Image
