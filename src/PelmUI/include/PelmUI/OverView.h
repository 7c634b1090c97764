// The page views of the main frame: the overview and the zoom view over one page of a batch.
#pragma once

#include "PelmUI/BoxImageView.h"
#include "PelmUI/OverViewInterfaces.h"
#include "Wemu/GdiWrappers.h"

// The tools of the page views: the block tools, the table line tools, renumbering, the hands, the
// block split and the redaction tool.
inline constexpr unsigned OverViewToolsMask = 0x3C4FFF;

class PELM_EXPORT COverViewBase : public CBoxImageView, public IOverViewBase {
public:
    COverViewBase();
    void SetPageLayout(IBatchPage* page, IBoxImageViewSync* sync) override;
    void ReleasePageLayout() override;
    bool HasAnyPageLayout() const override;
    void SetErrorLayout(const PObj::CUnicodeString& text) override;
    // Delete deletes the selected blocks; every other key as in any block view.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
};

class PELM_EXPORT COverView : public COverViewBase, public IOverView {
public:
    COverView();
    using COverViewBase::SetSettings;
    void SetSettings(const IOverViewSettings* settings) override;
    void SetZoomFrame(const PObj::CRect& rect) override;
    void ReportProcessRect(int kind, const PObj::CRect& rect) override;
    void NotifyRecognitionEnd() override;
    void ReleasePageLayout() override;
    void OnDrawBitmap(CGContext* context, const PObj::CRect& rect) override;
    void SetZoomOnRect(const PObj::CRect& rect) override;
    void SetZoomOnRectStrict(const PObj::CRect& rect) override;

    const PObj::CRect& ZoomFrame() const { return zoomFrame; }
    int CurrentKind() const { return currentKind; }
    const PObj::CArray<PObj::CRect>& ProcessedRects() const { return processed; }
    const PObj::CArray<PObj::CRect>& SecondPassRects() const { return secondPass; }
    // The colour of a kind of processed rectangle (COLORREF).
    uint32_t KindColor(int kind) const;
    // The four strips (bitmap pixels) of the zoom frame's outline.
    void ZoomFrameStrips(PObj::CArray<PObj::CRect>& strips) const;

private:
    void invalidateZoomFrame();
    void drawRects(CGContext* context, const PObj::CRect& paint, const PObj::CArray<PObj::CRect>& rects,
                   uint32_t color, bool bitmap) const;

    PObj::CPtr<const IOverViewSettings> settings;
    WEMU::CPen framePen;
    PObj::CRect zoomFrame;
    int currentKind = -1;
    PObj::CArray<PObj::CRect> processed;
    PObj::CArray<PObj::CRect> secondPass;
};

class PELM_EXPORT CZoomView : public COverViewBase, public IZoomView {
public:
    CZoomView();
    using COverViewBase::SetSettings;
    void SetSettings(const IZoomViewSettings* settings) override;
    void SetSymbolRect(const PObj::CRect& rect) override;
    void SetSymbolRect(const PObj::CRect& symbol, const PObj::CRect& context, bool show) override;
    void ReleasePageLayout() override;
    bool IsLargeImage() const override;
    void OnDrawBitmap(CGContext* context, const PObj::CRect& rect) override;
    void SetZoomOnRect(const PObj::CRect& rect) override;
    const PObj::CRect& LetterBox() const { return letterBox; }

private:
    void invalidateLetterBox();
    void replaceLetterBox(const PObj::CRect& rect);

    PObj::CPtr<const IZoomViewSettings> settings;
    PObj::CRect letterBox;
};

namespace GDISupport {
// Channel by channel: d + (((s - d) * alpha * 257) >> 16).
PELM_EXPORT int BlendValues(int destination, int source, int alpha);
// The first colour blended towards the second (alpha 0 leaves it, 255 replaces it).
PELM_EXPORT uint32_t MergeColors(uint32_t first, uint32_t second, int alpha);
}  // namespace GDISupport
