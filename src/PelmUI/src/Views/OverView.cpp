// The page views of the main frame: attaching one page of a batch, the overview's zoom frame and the
// engine's processed rectangles, the zoom view's letter box.
#include "PelmUI/OverView.h"

#include <algorithm>

#include "Engine/Batch.h"
#include "PObj/Core.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/ImageViewSettings.h"
#include "Wemu/Gdi.h"
#include "Wemu/Window.h"

namespace GDISupport {

int BlendValues(int destination, int source, int alpha)
{
    // Multiplying by 257 and shifting by 16 comes close to dividing by 255. From 0 to 200 at alpha
    // 128 the step is 6579200 >> 16 = 100. At alpha 255 the same pair gives 199, so a full blend
    // does not quite reach the source.
    return destination + (((source - destination) * alpha * 257) >> 16);
}

uint32_t MergeColors(uint32_t first, uint32_t second, int alpha)
{
    if (alpha == 0)
        return first;
    // Returned directly because BlendValues would fall just short of the second colour. This is
    // also the one case where the high byte comes from the second colour.
    if (alpha == 255)
        return second;
    uint32_t result = first & 0xFF000000u;
    // The three low bytes are blended one at a time, so none carries into its neighbour; the high
    // byte stays that of the first colour.
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((first >> shift) & 0xFF), s = static_cast<int>((second >> shift) & 0xFF);
        result |= static_cast<uint32_t>(BlendValues(d, s, alpha) & 0xFF) << shift;
    }
    return result;
}

}  // namespace GDISupport

namespace {

// Draws the rectangles (bitmap pixels, relative to the paint rectangle) with a pen and brush of the
// colour ANDed with the picture.
void maskRects(CGContext* context, const PObj::CArray<PObj::CRect>& rects, uint32_t color)
{
    SetBkMode(context, 1);
    WEMU::CPen pen;
    pen.CreatePen(0, 1, color & 0xFFFFFF);
    WEMU::CBrush brush;
    brush.CreateSolidBrush(color & 0xFFFFFF);
    // The switchers are declared after the pen and brush, so they are destroyed before the objects
    // they refer to.
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, brush.Handle());
    // Under AND, white pixels take the colour and black ones stay black, so text remains readable
    // below the rectangle. The former mode is put back after the loop.
    const int previous = SetROP2(context, 9);
    for (int i = 0; i < rects.Size(); i++)
        Rectangle(context, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    SetROP2(context, previous);
}

// Moves the sight (the zoom frame, or the visible part) so that the rectangle comes into it.
void moveIntoSight(PObj::CRect& sight, const PObj::CRect& Z)
{
    // Only a rectangle wholly beyond an edge moves the sight. With a sight of 0 to 100, a
    // rectangle of 150 to 180 shifts it by 50 + 30 to 80 to 180, just enough to hold it. One of
    // 150 to 350 is too wide, and min limits the shift to 150, so the sight starts at its left
    // edge.
    if (Z.left > sight.right)
        sight.OffsetRect(Z.left - sight.right + std::min(Z.Width(), sight.Width()), 0);
    // On this side the left edges are aligned: a sight of 200 to 300 goes to 50 to 150 for a
    // rectangle of 50 to 80.
    if (Z.right < sight.left)
        sight.OffsetRect(Z.left - sight.left, 0);
    if (Z.top > sight.bottom)
        sight.OffsetRect(0, Z.top - sight.bottom + std::min(Z.Height(), sight.Height()));
    if (Z.bottom < sight.top)
        sight.OffsetRect(0, Z.top - sight.top);
}

}  // namespace

// ------------------------------------------------------------------------------------- page views

COverViewBase::COverViewBase()
{
    SetToolsSet(OverViewToolsMask);
}

void COverViewBase::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // Without an image every key is dropped, and the base class does not see it either.
    if (!HasImage())
        return;
    if (key == 46) {
        // Internal errors are thrown as pointers, so whoever catches one must also delete it.
        // Other exceptions pass through.
        try {
            DeleteSelectedBlocks();
        } catch (PObj::CInternalError* e) {
            e->Delete();  // a key handler is a boundary: the next event is served
        }
        return;
    }
    CBoxImageView::OnKeyDown(key, repeatCount, flags);
}

void COverViewBase::SetPageLayout(IBatchPage* page, IBoxImageViewSync* sync)
{
    // A view holds one page at a time: ReleasePageLayout has to come before the next attachment.
    if (HasAnyPageLayout() || !page)
        POBJ_INTERNAL_ERROR();  // a page is attached already, or none is given
    SetImageDocument(page->GetImage());
    if (!HasImageDocument())
        POBJ_INTERNAL_ERROR();
    // Set before the layout, because the presentations share their activity through the sync
    // object and attaching them already activates a block.
    SetBoxImageViewSync(sync);
    // If attaching the layout fails, including by the internal error raised inside the block, the
    // image document is taken off again before the exception goes on to the caller.
    try {
        PObj::CPtr<ILayout> layout = page->GetLayout();
        SetLayout(layout, new CBoxPresentations(this, layout));
        if (!HasLayout())
            POBJ_INTERNAL_ERROR();
    } catch (...) {
        SetImageDocument(nullptr);
        throw;
    }
    // A tool that is already active is kept; the default is chosen only when there is none.
    if (!Tools().HasActiveTool())
        SelectDefaultTool();
    if (!Tools().HasActiveTool())
        POBJ_INTERNAL_ERROR();  // no tool is active
}

void COverViewBase::ReleasePageLayout()
{
    // Each part is tested separately, so this also works on a half-attached view or an empty one,
    // as SetErrorLayout needs.
    if (HasLayout())
        ReleaseLayout();
    if (HasImageDocument())
        SetImageDocument(nullptr);
    SetBoxImageViewSync(nullptr);
}

bool COverViewBase::HasAnyPageLayout() const
{
    return HasLayout() || HasImageDocument();
}

void COverViewBase::SetErrorLayout(const PObj::CUnicodeString& text)
{
    ReleasePageLayout();
    SetErrorMessage(text);
}

// --------------------------------------------------------------------------------------- overview

COverView::COverView() : settings(PObj::CreateObject<const IOverViewSettings>(L"PelmUI.OverViewSettings"))
{
    // The pen is kept between paints, unlike those of the zoom view, so SetSettings has to rebuild
    // it when the settings change.
    framePen.CreatePen(2, 1, settings->GetZoomRectColor() & 0xFFFFFF);
}

void COverView::SetSettings(const IOverViewSettings* next)
{
    if (!next)
        POBJ_INTERNAL_ERROR();
    if (PObj::IsEqualBySerialization(settings.Ptr(), next))
        return;
    settings = PObj::DuplicateObject<IOverViewSettings>(next).Ptr();
    framePen.DeleteObject();
    framePen.CreatePen(2, 1, settings->GetZoomRectColor() & 0xFFFFFF);
    if (HasImageDocument())
        invalidateZoomFrame();
}

void COverView::ZoomFrameStrips(PObj::CArray<PObj::CRect>& strips) const
{
    // Emptied first, so without a zoom frame the caller gets no strips and repaints nothing.
    strips.DeleteAll();
    if (zoomFrame.IsRectEmpty())
        return;
    PObj::CRect frame(zoomFrame);
    ImageToBitmap(frame);
    // The strips cover the frame's line and one pixel on either side, leaving the interior
    // unpainted. For a frame of 10, 10, 50, 40 the top strip is 9, 9, 52, 12 and the right one 49,
    // 9, 52, 42, each three pixels thick; they overlap at the corners.
    PObj::CRect outer(frame), inner(frame);
    outer.InflateRect(1, 1);
    inner.DeflateRect(1, 1);
    strips.Add(PObj::CRect(outer.left, outer.top, outer.right + 1, inner.top + 1));
    strips.Add(PObj::CRect(inner.right, outer.top, outer.right + 1, outer.bottom + 1));
    strips.Add(PObj::CRect(outer.left, inner.bottom, outer.right + 1, outer.bottom + 1));
    strips.Add(PObj::CRect(outer.left, outer.top, inner.left + 1, outer.bottom + 1));
}

void COverView::invalidateZoomFrame()
{
    PObj::CArray<PObj::CRect> strips;
    ZoomFrameStrips(strips);
    for (int i = 0; i < strips.Size(); i++)
        InvalidateBitmapRect(strips[i]);
}

void COverView::SetZoomFrame(const PObj::CRect& rect)
{
    if (rect == zoomFrame)
        return;
    // The strips are computed from zoomFrame, so the old place must be invalidated before the
    // assignment and the new one after it.
    invalidateZoomFrame();
    // Cut to the image; a rectangle wholly outside leaves an empty frame, which is not drawn.
    zoomFrame = rect & GetImageRect();
    invalidateZoomFrame();
}

uint32_t COverView::KindColor(int kind) const
{
    switch (kind) {
    case 0:
        // Kind 0 is shown about halfway between the two colours: channels of 0 and 200 give 100.
        return GDISupport::MergeColors(settings->GetRecognitionColor1(), settings->GetRecognitionColor2(), 128);
    case 1:
        return settings->GetRecognitionColor1();
    case 2:
        return settings->GetRecognitionColor2();
    default:
        POBJ_INTERNAL_ERROR();  // not a kind of processing
        return 0;
    }
}

void COverView::ReportProcessRect(int kind, const PObj::CRect& rect)
{
    // The layer draws plainly: the rectangle shows with the view's next paint, which draws the lists.
    PObj::CRect client(rect);
    ImageToClient(client);
    // Kind 2 has a list of its own and leaves the current kind alone, so its rectangles stay when
    // the other kinds change.
    if (kind == 2) {
        secondPass.Add(rect);
        InvalidateRect(client);
        return;
    }
    KindColor(kind);  // a kind other than 0 to 2 is an internal error
    // The processed list is painted in one colour, that of currentKind, so it can hold only one
    // kind. After reports of kinds 0, 0 and 1 just the last rectangle is left. The old ones are
    // invalidated before the list is emptied, as their places are unknown afterwards.
    if (kind != currentKind) {
        currentKind = kind;
        for (int i = 0; i < processed.Size(); i++) {
            PObj::CRect old(processed[i]);
            ImageToClient(old);
            InvalidateRect(old);
        }
        processed.DeleteAll();
    }
    processed.Add(rect);
    InvalidateRect(client);
}

void COverView::NotifyRecognitionEnd()
{
    // Walked from the end, so that each deletion takes the last element and the indices still to
    // come stay valid.
    for (PObj::CArray<PObj::CRect>* list : {&processed, &secondPass})
        for (int i = list->Size() - 1; i >= 0; i--) {
            PObj::CRect r((*list)[i]);
            ImageToBitmap(r);
            InvalidateBitmapRect(r);
            list->DeleteAt(i, 1);
        }
    // No kind has this value, so the next report of kind 0 or 1 counts as a change.
    currentKind = -1;
}

void COverView::ReleasePageLayout()
{
    COverViewBase::ReleasePageLayout();
    // The rectangles and the zoom frame are in coordinates of the page just released and must not
    // show on the next one.
    processed.DeleteAll();
    secondPass.DeleteAll();
    zoomFrame = PObj::CRect();
}

void COverView::drawRects(CGContext* context, const PObj::CRect& paint, const PObj::CArray<PObj::CRect>& rects,
                          uint32_t color, bool) const
{
    PObj::CArray<PObj::CRect> shown;
    for (int i = 0; i < rects.Size(); i++) {
        PObj::CRect r(rects[i]);
        ImageToBitmap(r);
        if ((r & paint).IsRectEmpty())
            continue;
        // The context's origin is the corner of the paint rectangle: with paint at 100, 50, a
        // rectangle at 120, 80 is drawn at 20, 30.
        r.OffsetRect(-paint.left, -paint.top);
        shown.Add(r);
    }
    maskRects(context, shown, color);
}

void COverView::OnDrawBitmap(CGContext* context, const PObj::CRect& paint)
{
    COverViewBase::OnDrawBitmap(context, paint);
    // The test is needed as well as useful: with no kind reported, KindColor would raise an
    // internal error.
    if (!processed.IsEmpty())
        drawRects(context, paint, processed, KindColor(currentKind), true);
    if (!secondPass.IsEmpty())
        drawRects(context, paint, secondPass, KindColor(2), true);
    if (zoomFrame.IsRectEmpty())
        return;
    PObj::CRect frame(zoomFrame);
    ImageToBitmap(frame);
    if ((frame & paint).IsRectEmpty())
        return;
    WEMU::CGdiObjectSwitcher usePen(context, framePen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, static_cast<BRUSH*>(GetStockObject(5)));
    // The former drawing mode is kept and restored below, so later drawing in this context is not
    // affected.
    const int previous = SetROP2(context, 13);
    frame.OffsetRect(-paint.left, -paint.top);
    Rectangle(context, frame.left, frame.top, frame.right, frame.bottom);
    SetROP2(context, previous);
}

void COverView::SetZoomOnRect(const PObj::CRect& Z)
{
    // Works on a copy: zoomFrame itself does not change here. With a frame of 0 to 100 and a
    // rectangle of 150 to 180 the copy moves to 80 to 180, and the click is reported at 130. A
    // rectangle that already meets the frame reports the frame's own centre.
    PObj::CRect F(zoomFrame);
    moveIntoSight(F, Z);
    DoNotifyAfterClick(PObj::CPoint((F.left + F.right) / 2, (F.top + F.bottom) / 2));
    ShowImageRect(F);
}

void COverView::SetZoomOnRectStrict(const PObj::CRect& Z)
{
    // Reports the centre of the rectangle itself, even if the zoom frame already holds it: 150 to
    // 180 gives 165.
    DoNotifyAfterClick(PObj::CPoint((Z.left + Z.right) / 2, (Z.top + Z.bottom) / 2));
}

// -------------------------------------------------------------------------------------- zoom view

CZoomView::CZoomView() : settings(PObj::CreateObject<const IZoomViewSettings>(L"PelmUI.ZoomViewSettings"))
{
    SetFillBlockInterior(false);
}

void CZoomView::SetSettings(const IZoomViewSettings* next)
{
    if (!next)
        POBJ_INTERNAL_ERROR();
    if (PObj::IsEqualBySerialization(settings.Ptr(), next))
        return;
    settings = PObj::DuplicateObject<IZoomViewSettings>(next).Ptr();
    if (HasImageDocument())
        invalidateLetterBox();
}

void CZoomView::invalidateLetterBox()
{
    PObj::CRect r(letterBox);
    ImageToClient(r);
    // OnDrawBitmap draws the box one pixel larger on each side; the invalidated area has to grow
    // with it, or traces of the old box would remain.
    r.InflateRect(1, 1);
    InvalidateRect(r);
}

void CZoomView::replaceLetterBox(const PObj::CRect& rect)
{
    if (rect == letterBox)
        return;
    // Called on both sides of the assignment, to erase the old box and to paint the new one.
    invalidateLetterBox();
    letterBox = rect;
    invalidateLetterBox();
}

void CZoomView::SetSymbolRect(const PObj::CRect& rect)
{
    replaceLetterBox(rect);
    ShowImageRect(rect);
}

void CZoomView::SetSymbolRect(const PObj::CRect& symbol, const PObj::CRect& context, bool show)
{
    // The surroundings are shown first and the symbol last, so that if both do not fit, the symbol
    // has the final say over the position.
    if (show)
        ShowImageRect(context);
    replaceLetterBox(symbol);
    if (show) {
        ShowImageRect(symbol);
        UpdateWindow(false);
    }
}

void CZoomView::ReleasePageLayout()
{
    COverViewBase::ReleasePageLayout();
    letterBox = PObj::CRect();
}

bool CZoomView::IsLargeImage() const
{
    // Outside colour mode every image counts as large, whatever its size.
    if (!GetSettings()->IsColorMode())
        return true;
    return COverViewBase::IsLargeImage();
}

void CZoomView::OnDrawBitmap(CGContext* context, const PObj::CRect& paint)
{
    COverViewBase::OnDrawBitmap(context, paint);
    if (letterBox.IsRectEmpty())
        return;
    PObj::CRect r(letterBox);
    ImageToBitmap(r);
    r.InflateRect(1, 1);
    if ((r & paint).IsRectEmpty())
        return;
    WEMU::CPen pen;
    pen.CreatePen(0, 1, settings->GetLetterBoxColor() & 0xFFFFFF);
    WEMU::CBrush brush;
    brush.CreateSolidBrush(settings->GetLetterBoxBackgroundColor() & 0xFFFFFF);
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, brush.Handle());
    // The same AND drawing as in maskRects, so the symbol's dark pixels stay visible through the
    // box's background.
    const int previous = SetROP2(context, 9);
    r.OffsetRect(-paint.left, -paint.top);
    Rectangle(context, r.left, r.top, r.right, r.bottom);
    SetROP2(context, previous);
}

void CZoomView::SetZoomOnRect(const PObj::CRect& Z)
{
    PObj::CRect V = GetVisibleImageRect();
    // If the rectangle already meets the visible part, V stays as it is and the view is centred
    // where it was.
    moveIntoSight(V, Z);
    SetCenterPoint(PObj::CPoint((V.left + V.right) / 2, (V.top + V.bottom) / 2));
}

namespace {
PObj::CClassRegistrar<COverView> registrarOverView(L"PelmUI.OverView");
PObj::CClassRegistrar<CZoomView> registrarZoomView(L"PelmUI.ZoomView");
}  // namespace
