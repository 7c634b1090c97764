// The clip switcher, the page-elements drawer, the active areas, the message font and the
// placeholders of hidden pictures and running titles.
#include <algorithm>
#include <cwchar>

#include "CoreGraphics/CGContext.h"
#include "MessageFontScope.h"
#include "PelmUI/Editor/EditorCaptions.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/Tools/ParagraphStylePainter.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/OverView.h"
#include "../RegisteredMessage.h"
#include "Toolset/Drawing/GDISupport.h"

namespace {

// Paints the parts of an editor page that surround the plain text flow: clipped drawing, the
// layered painting of a page element's children, the repaint of the active item's frame and the
// blocks that stand for hidden pictures and titles. Geometry arrives in render units and is
// converted to visible units by the scale system before it is inflated, measured or painted. A
// placeholder is filled first, and then its caption is measured, placed and drawn at the largest
// size that fits. The active-area helpers keep no state of their own: the caller owns the stored
// rectangle.
const PObj::CMessage MSG_PU_EDITOR_HIDDEN_RUNNING_TITLE =
    PelmUIMessages::Registered(L"MSG_PU_EDITOR_HIDDEN_RUNNING_TITLE", L"Header or Footer");
const PObj::CMessage MSG_PU_EDITOR_HIDDEN_PICTURE = PelmUIMessages::Registered(L"MSG_PU_EDITOR_HIDDEN_PICTURE", L"Picture");

constexpr uint32_t EVF_KeepPageStructureFlag = 0x1000;
constexpr unsigned DT_Centered = 0x1, DT_WordBreak = 0x10;

PObj::CPtr<Image::IRegion> newRegion() { return PObj::CreateObject<Image::IRegion>(L"Image.Region"); }

}  // namespace

// --- clip switcher ----------------------------------------------------------------------------

CRegionClipSwitcher::CRegionClipSwitcher(CGContext* context, const PObj::CRect& rect, const CRenderSystemX* system, int dx, int dy)
    : context(context)
{
    // The state is saved before the argument check, because the destructor restores it in every
    // case and the two calls must pair up.
    CGContextSaveGState(context);
    if (system == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CRect visible = system->ScaleSystem()->RenderToVisible(rect);
    // Inflating after the conversion makes dx and dy visible units, so the margin does not change
    // with the zoom.
    visible.InflateRect(dx, dy);
    rects.Add(visible);
    clip();
}

CRegionClipSwitcher::CRegionClipSwitcher(CGContext* context, const Image::IRegion* region, const CRenderSystemX* system, int dx, int dy)
    : context(context)
{
    CGContextSaveGState(context);
    if (region == nullptr || system == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The conversion and the inflation change a region in place, so they work on a copy and the
    // caller's region stays in render units.
    PObj::CPtr<Image::IRegion> copy = newRegion();
    copy->CopyFrom(region);
    system->ScaleSystem()->RenderToVisible(copy);
    copy->Inflate(dx, dy);
    copy->GetRects(rects);
    clip();
}

CRegionClipSwitcher::~CRegionClipSwitcher() { CGContextRestoreGState(context); }

// Adds the non-empty rectangles to one path and clips to it. CGContextClip uses the nonzero
// winding rule and the rectangles all run the same way round, so overlapping ones clip to their
// union.
void CRegionClipSwitcher::clip()
{
    // Visible coordinates are the context's user space: the rectangles clip as they stand.
    CGContextBeginPath(context);
    for (int i = 0; i < rects.Size(); i++)
        if (!rects[i].IsRectEmpty())
            CGContextAddRect(context, CGRectMake(rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height()));
    // With no rectangle left the context is clipped to a zero rectangle, so that nothing is
    // painted until the state is restored.
    if (CGContextIsPathEmpty(context))
        CGContextClipToRect(context, CGRectMake(0, 0, 0, 0));
    else
        CGContextClip(context);
}

// --- page elements ------------------------------------------------------------------------------

CPageElementsItemDrawer::CPageElementsItemDrawer(const CEditorItem* item) : item(item)
{
    if (item == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Paints the text children layer by layer, so that the background of one does not cover the text
// of another. Tables, pictures and captioned items follow whole after the text; a call without
// EDL_Foreground leaves them out, and a child of another kind is not drawn at all.
void CPageElementsItemDrawer::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (item == nullptr)
        return;
    // Shifting walks the layers from EDL_Background up to EDL_Foreground, which needs each layer
    // to be a single bit, in painting order.
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1) {
        if (!(layers & layer))
            continue;
        // The highlighted paragraph style lies under the text.
        if (layer == EDL_Text)
            CParagraphStylePainter(const_cast<CEditorItem*>(item), item->RenderSystem()).Draw(context);
        for (const CEditorItem* child = item->First(); child; child = child->Next())
            if (dynamic_cast<const CEditorText*>(child))
                CEditorItem::DrawChild(context, layer, clip, child);
    }
    if (!(layers & EDL_Foreground))
        return;
    for (const CEditorItem* child = item->First(); child; child = child->Next())
        if (dynamic_cast<const CEditorTable*>(child) || dynamic_cast<const CEditorPicture*>(child) ||
            dynamic_cast<const CEditorCaptionedItem*>(child))
            CEditorItem::DrawChild(context, EDL_All, clip, child);
}

// --- active areas -------------------------------------------------------------------------------

namespace ActiveArea {

PObj::CRect ItemRect(const CEditorItem* item)
{
    if (item == nullptr) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    // Both margins are added on each side in visible units: with an inflate of 3 and a width of 1,
    // a span of 100 to 200 becomes 96 to 204.
    PObj::CRect r = item->ScaleSystem()->RenderToVisible(item->GetRenderedRect());
    r.InflateRect(DrawSupport::ActiveBorderInflate().cx, DrawSupport::ActiveBorderInflate().cy);
    r.InflateRect(DrawSupport::ActiveBorderWidth().cx, DrawSupport::ActiveBorderWidth().cy);
    return r;
}

// Stores the fresh rectangle and returns the area to repaint, which covers the old frame as well
// as the new one. Spans 0 to 10 and 20 to 30 give 0 to 30; equal rectangles give an empty result
// and no repaint.
PObj::CRect Update(PObj::CRect& stored, const PObj::CRect& fresh)
{
    if (fresh == stored)
        return {};
    PObj::CRect both;
    if (stored.IsRectEmpty())
        both = fresh;
    else if (fresh.IsRectEmpty())
        both = stored;
    else
        both.UnionRect(stored, fresh);
    stored = fresh;
    return both;
}

CEditorItem* FirstActiveChild(const CEditorItem* item)
{
    for (CEditorItem* child = const_cast<CEditorItem*>(item)->First(); child; child = child->Next())
        if (child->IsActive())
            return child;
    return nullptr;
}

// With keep set, the stored area follows the active item, and a null active item empties it and
// repaints the old place. Without keep, the old area is repainted once and forgotten, so a second
// call does nothing.
void Refresh(const CEditorItem* item, PObj::CRect& stored, const CEditorItem* active, bool keep)
{
    PObj::CRect r;
    if (keep) {
        r = Update(stored, active ? ItemRect(active) : PObj::CRect());
    } else {
        r = stored;
        stored = PObj::CRect();
    }
    if (!r.IsRectEmpty())
        item->ViewportSystem()->InvalidateRect(r);
}

}  // namespace ActiveArea

bool IsSavingPageStructure(const CEditorItem* item) { return (item->EditorSettings()->GetFlags() & EVF_KeepPageStructureFlag) != 0; }

// --- hidden pictures and running titles ---------------------------------------------------------

void CHiddenEditorItemDrawer::DrawPicture(CGContext* context, const CEditorItem* picture) const
{
    auto* rendered = dynamic_cast<TextRendering::IRenderedPicture*>(picture ? picture->RenderedNode() : nullptr);
    if (rendered == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<Image::IRegion> region = rendered->GetRegion();
    if (region)
        drawItemRegion(context, region, system->EditorSettings()->GetPictureBlockColor(), MSG_PU_EDITOR_HIDDEN_PICTURE.Text());
}

void CHiddenEditorItemDrawer::DrawPicture(CGContext* context, const PObj::CRect& rect) const
{
    PObj::CPtr<Image::IRegion> region = newRegion();
    region->SetRect(rect);
    drawItemRegion(context, region, system->EditorSettings()->GetPictureBlockColor(), MSG_PU_EDITOR_HIDDEN_PICTURE.Text());
}

void CHiddenEditorItemDrawer::DrawRunningTitle(CGContext* context, const PObj::CRect& rect) const
{
    PObj::CPtr<Image::IRegion> region = newRegion();
    region->SetRect(rect);
    DrawRunningTitle(context, region);
}

void CHiddenEditorItemDrawer::DrawRunningTitle(CGContext* context, const Image::IRegion* region) const
{
    drawItemRegion(context, region, system->EditorSettings()->GetTextBlockColor(), MSG_PU_EDITOR_HIDDEN_RUNNING_TITLE.Text());
}

void CHiddenEditorItemDrawer::HiddenItemColors(uint32_t blockColor, uint32_t& frame, uint32_t& fill) const
{
    uint32_t color = 0;
    uint8_t frameWeight = 0, fillWeight = 0;
    system->EditorSettings()->GetHiddenItemDrawColors(color, frameWeight, fillWeight);
    frame = GDISupport::MergeColors(color, blockColor, frameWeight);
    // The frame colour has to be ready at this point, because the fill is blended from the
    // background and the finished frame colour.
    fill = GDISupport::MergeColors(system->EditorSettings()->GetBackgroundColor(), frame, fillWeight);
}

void CHiddenEditorItemDrawer::drawItemRegion(CGContext* context, const Image::IRegion* region, uint32_t blockColor,
                                             const PObj::CUnicodeString& message) const
{
    if (region == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!fillItemRegion(context, region, blockColor))
        return;
    // Tries each point size from the default down to 6 and draws at the first that fits: a default
    // of 9 gives 9, 8, 7 and 6. If none fits, or the default is below 6, the block stays without a
    // caption. The font stays selected through measuring and drawing, so both see the same
    // metrics.
    for (int size = system->EditorSettings()->GetDefaultTextFontSize(); size >= 6; size--) {
        CMessageFontScope font(context, system, size);
        const PObj::CSize s = getMessageSize(context, message, region->GetBoundingRect());
        PObj::CPoint topLeft;
        if (tryToPlaceMessageInRegion(region, s, topLeft)) {
            drawMessageInRect(context, PObj::CRect(topLeft, s), message);
            return;
        }
    }
}

bool CHiddenEditorItemDrawer::fillItemRegion(CGContext* context, const Image::IRegion* region, uint32_t blockColor) const
{
    PObj::CPtr<Image::IRegion> r = newRegion();
    r->CopyFrom(region);
    system->ScaleSystem()->RenderToVisible(r);
    // Shrinking by one visible unit on each side leaves nothing of a region two units thick or
    // thinner; the false result then also skips the caption.
    r->Inflate(-1, -1);
    if (r->IsEmpty())
        return false;
    uint32_t frame = 0, fill = 0;
    HiddenItemColors(blockColor, frame, fill);
    PObj::CArray<PObj::CRect> rects;
    const PObj::CRect screen = system->ViewportSystem()->GetViewScreenRect();
    if (DrawSupport::CreateRgnByImageRegion(r, &screen, rects)) {
        DrawSupport::CBackgroundColor background(context, fill);
        DrawSupport::FillRects(context, rects);
        // The frame: one pixel inside the edge of each rectangle, in the frame colour.
        DrawSupport::SetStrokeColor(context, frame);
        // The half-unit shift centres a line of width one on whole pixels: a rectangle from 10 to
        // 20 is stroked from 10.5 to 19.5 and colours pixels 10 and 19.
        for (int i = 0; i < rects.Size(); i++)
            CGContextStrokeRect(context, CGRectMake(rects[i].left + 0.5, rects[i].top + 0.5, rects[i].Width() - 1, rects[i].Height() - 1));
    }
    return true;
}

PObj::CSize CHiddenEditorItemDrawer::getMessageSize(CGContext* context, const PObj::CUnicodeString& message, const PObj::CRect& bounds) const
{
    PObj::CRect v = system->ScaleSystem()->RenderToVisible(bounds);
    v.DeflateRect(1, 1);
    RECT r = {v.left, v.top, v.right, v.bottom};
    // DT_CALCRECT measures without drawing and adjusts r. A word wider than the limit can widen r,
    // so the width is capped afterwards.
    const int height = DrawTextW(context, message.Ptr(), message.Length(), &r, DT_CALCRECT | DT_WordBreak | DT_Centered);
    const int width = std::min(static_cast<int>(r.right - r.left), static_cast<int>(v.Width()));
    const CScaleSystemX* scale = system->ScaleSystem();
    // Bounds 100 visible units wide were deflated to 98, so the widest result is 98 + 1 = 99 and
    // still lies within them.
    return PObj::CSize(scale->VisibleToRender(width + 1), scale->VisibleToRender(height + 1));
}

// Only the centre of the bounding rectangle is tried, so an L-shaped region can refuse a size that
// would fit in one of its arms. Bounds from 0 to 100 and a width of 40 give 30 to 70. topLeft is
// written only on success.
bool CHiddenEditorItemDrawer::tryToPlaceMessageInRegion(const Image::IRegion* region, const PObj::CSize& size, PObj::CPoint& topLeft) const
{
    const PObj::CRect b = region->GetBoundingRect();
    const PObj::CPoint centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const PObj::CRect m(PObj::CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2), size);
    if (!region->ContainsRect(m))
        return false;
    topLeft = m.TopLeft();
    return true;
}

void CHiddenEditorItemDrawer::drawMessageInRect(CGContext* context, const PObj::CRect& rect, const PObj::CUnicodeString& message) const
{
    GDISupport::DrawGrayedText(context, message, system->ScaleSystem()->RenderToVisible(rect), DT_Centered | DT_WordBreak);
}
