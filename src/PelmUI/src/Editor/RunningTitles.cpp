// Running titles and their texts.
#include "CoreGraphics/CGContext.h"
#include "PelmUI/DrawingSupport.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "Wemu/GdiWrappers.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/ImageViewSettings.h"
#include "Wemu/Gdi.h"

namespace {

// The veil over a title: light grey at 165 of 255.
constexpr uint32_t VeilColor = 0xF0F0F0;
// 165 / 255 is about 0.65, so roughly a third of the title's own colour still shows through.
constexpr uint8_t VeilAlpha = 165;
// The system colour of the active text's dotted frame.
constexpr int HighlightSysColor = 13;

}  // namespace

CEditorRunningTitle::CEditorRunningTitle(CRenderSystemX* system, TextRendering::IRenderedRunningTitle* title) : CEditorDefaultItem(system)
{
    SetRenderedItem(title);
}

TextRendering::IRenderedRunningTitle* CEditorRunningTitle::RunningTitle() const
{
    return PObj::CheckCast<TextRendering::IRenderedRunningTitle>(RenderedNode());
}

void CEditorRunningTitle::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        activeArea = PObj::CRect();
        TextRendering::IRenderedRunningTitle* title = RunningTitle();
        for (int i = 0; i < title->GetTextsCount(); i++) {
            // The owner keeps the new text until it is built, so a throw from Create destroys it;
            // Detach then hands it to the child list.
            PObjExt::CPtrOwner<CEditorRunningTitleText> text(new CEditorRunningTitleText(RenderSystem(), title->GetText(i).Ptr()));
            text->Create();
            AddLast(text.Detach());
        }
    });
}

// The active form takes the full rectangle, the inactive one the title rectangle. Keeping the page
// structure, either is cut to the page: on a page 800 wide, a title from -10 to 900 becomes 0 to
// 800.
PObj::CRect CEditorRunningTitle::GetRunningTitleRect(bool active) const
{
    PObj::CRect r = active ? RunningTitle()->GetRect() : RunningTitle()->GetTitleRect();
    if (IsSavingPageStructure(this)) {
        const PObj::CSize page = RenderSystem()->GetPageSize();
        r.IntersectRect(r, PObj::CRect(0, 0, page.cx, page.cy));
    }
    return r;
}

// Paints from the bottom up: background, inactive texts, border markers, veil, and the active text
// last, so that the veil dims the others but not the text being edited.
void CEditorRunningTitle::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // Keeping the page structure, the title is one stacked picture, so the caller must ask for the
    // layers together and not one by one.
    if (IsSavingPageStructure(this) && layers != EDL_All)
        POBJ_INTERNAL_ERROR();
    const bool printing = RenderSystem()->IsPrinting();
    // Printing takes the inactive rectangle even when the title is active, so editing state does
    // not change the output.
    const PObj::CRect area = GetRunningTitleRect(IsActive() && !printing);
    const PObj::CRect visible = ScaleSystem()->RenderToVisible(area);
    if (layers & EDL_Background)
        WEMU::FillSolidRect(context, visible, EditorSettings()->GetBackgroundColor());
    const CEditorItem* active = ActiveArea::FirstActiveChild(this);
    {
        // The clip lasts for this block alone; the markers, the veil and the active text below are
        // painted without it.
        CRegionClipSwitcher clipTo(context, area, RenderSystem(), 0, 0);
        for (const CEditorItem* child = First(); child; child = child->Next())
            if (child != active)
                DrawChild(context, layers, clip, child);
    }
    // A pass for the background alone ends here: the veil and the active text belong to the
    // foreground pass.
    if (!(layers & EDL_Foreground))
        return;
    if (!printing) {
        if (!IsActive()) {
            PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = RunningTitle()->GetBorderMarkers();
            CBorderMarkersPainter(ScaleSystem()).Draw(context, markers.Ptr());
        }
        // Comes after the inactive texts and the markers, which it dims, and before the active
        // text, which must stay clear. An active title is veiled too, around its active text.
        GDISupport::FillAlphaRect(context, visible,
                                  GDISupport::MakeARGB(VeilAlpha, GetRValue(VeilColor), GetGValue(VeilColor), GetBValue(VeilColor)));
    }
    PObj::CRect part;
    // activeArea is in visible coordinates, so the clip is converted before the two are compared.
    // An active text that does not touch the clip is skipped.
    if (active && part.IntersectRect(ScaleSystem()->RenderToVisible(clip), activeArea))
        active->Draw(context, layers, clip);
}

HCURSOR CEditorRunningTitle::GetCursor(PObj::CPoint point) const
{
    if (IsSavingPageStructure(this) && !GetRunningTitleRect(IsActive()).PtInRect(point))
        return ViewportSystem()->GetDefaultCursor();
    return CEditorDefaultItem::GetCursor(point);
}

// The default handling fills the range first, because the cut needs a finished region. An active
// title keeps its range whole.
bool CEditorRunningTitle::GetRange(CEditorRange* range)
{
    const bool result = CEditorDefaultItem::GetRange(range);
    if (IsSavingPageStructure(this) && !IsActive() && range->GetRangeRegion())
        range->GetRangeRegion()->IntersectRect(GetRunningTitleRect(false));
    return result;
}

// Keeping the page structure, a point outside the texts finds nothing, and the caller gets null.
CEditorItem* CEditorRunningTitle::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsSavingPageStructure(this))
        return CEditorItem::FindItemByPoint(point);
    // The active text is asked first and by its rendered rectangle, so it wins where it overlaps a
    // neighbour; the loop then leaves it out.
    CEditorItem* active = ActiveArea::FirstActiveChild(this);
    if (active && active->GetRenderedRect().PtInRect(point))
        return active;
    for (CEditorItem* child = First(); child; child = child->Next()) {
        auto* text = dynamic_cast<CEditorRunningTitleText*>(child);
        if (child != active && text && text->RunningTitleText()->GetRunningTitleTextRect().PtInRect(point))
            return child;
    }
    return nullptr;
}

void CEditorRunningTitle::UpdateActiveArea()
{
    // In both modes the area follows the active text.
    ActiveArea::Refresh(this, activeArea, ActiveArea::FirstActiveChild(this), true);
}

// --- title text ---------------------------------------------------------------------------------

CEditorRunningTitleText::CEditorRunningTitleText(CRenderSystemX* system, TextRendering::IRenderedRunningTitleText* text)
    : CEditorDefaultItem(system)
{
    SetRenderedItem(text);
}

TextRendering::IRenderedRunningTitleText* CEditorRunningTitleText::RunningTitleText() const
{
    return PObj::CheckCast<TextRendering::IRenderedRunningTitleText>(RenderedNode());
}

void CEditorRunningTitleText::Create()
{
    CreateWith([&] {
        // A title text may have no rendered text; the item then stays without children.
        if (PObj::CPtr<TextRendering::IRenderedText> text = RunningTitleText()->GetRenderedText()) {
            PObjExt::CPtrOwner<CEditorText> item(new CEditorText(RenderSystem(), text.Ptr()));
            item->Create();
            AddLast(item.Detach());
        }
    });
}

// Gives the rendered rectangle for an active text or the flowing mode, and otherwise the text's
// own title rectangle, widened when it stands alone.
PObj::CRect CEditorRunningTitleText::getRunningTitleRect(bool active) const
{
    const bool pageStructure = IsSavingPageStructure(this);
    if (active || !pageStructure)
        return GetRenderedRect();
    PObj::CRect r = RunningTitleText()->GetRunningTitleTextRect();
    // A text without siblings owns the whole page width: on a page 800 wide, one from 200 to 400
    // becomes 0 to 800, with top and bottom unchanged.
    if (Prev() == nullptr && Next() == nullptr) {
        r.left = 0;
        r.right = RenderSystem()->GetPageSize().cx;
    }
    return r;
}

void CEditorRunningTitleText::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    const bool printing = RenderSystem()->IsPrinting();
    const PObj::CRect area = getRunningTitleRect(IsActive() && !printing);
    if (layers & EDL_Background)
        WEMU::FillSolidRect(context, ScaleSystem()->RenderToVisible(area), EditorSettings()->GetBackgroundColor());
    {
        CRegionClipSwitcher clipTo(context, area, RenderSystem(), 0, 0);
        CPageElementsItemDrawer(this).Draw(context, layers, clip);
    }
    // Frame and markers are foreground and screen matter, so neither is printed.
    if (!(layers & EDL_Foreground) || printing)
        return;
    // Drawn after the clip above has ended, since the frame may lie one pixel outside the text's
    // rectangle.
    if (IsActive()) {
        drawBorder(context);
    } else if (IsSavingPageStructure(this)) {
        PObj::CPtr<TextRendering::IRenderedBorderMarkers> markers = RunningTitleText()->GetBorderMarkers();
        CBorderMarkersPainter(ScaleSystem()).Draw(context, markers.Ptr());
    }
}

// The dotted frame of the active text in the highlight colour.
void CEditorRunningTitleText::drawBorder(CGContext* context) const
{
    // The frame always follows the active rectangle, the one the text occupies while edited.
    PObj::CRect v = ScaleSystem()->RenderToVisible(getRunningTitleRect(true));
    // Keeping the page structure, the frame steps out by one pixel at the left and top; in the
    // flowing mode it steps in at the right and bottom. A width from 10 to 50 gives a frame from 9
    // to 50 or from 10 to 49.
    if (IsSavingPageStructure(this)) {
        v.left -= 1;
        v.top -= 1;
    } else {
        v.right -= 1;
        v.bottom -= 1;
    }
    // Four corners and the first one again, which closes the line.
    const PObj::CPoint corners[] = {v.TopLeft(), PObj::CPoint(v.right, v.top), v.BottomRight(), PObj::CPoint(v.left, v.bottom), v.TopLeft()};
    DrawSupport::DrawPolyline(context, corners, 5, GetSysColor(HighlightSysColor), true);
}

HCURSOR CEditorRunningTitleText::GetCursor(PObj::CPoint point) const
{
    // The rectangle depends on the active state, so a lone inactive text accepts the pointer
    // across the page width.
    if (IsSavingPageStructure(this) && !getRunningTitleRect(IsActive()).PtInRect(point))
        return ViewportSystem()->GetDefaultCursor();
    return CEditorDefaultItem::GetCursor(point);
}
