// The line tools of tables (add vertical, add horizontal, remove) and the separator clicks of the
// tools' default click over a table.
#include "PObj/Core.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/TablePresentation.h"
#include "PelmUI/XorShapes.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

// ---------------------------------------------------------------------------- default operations

int TableSeparatorClickMode(unsigned modifiers)
{
    // The combination has to match exactly, so the caller passes modifier keys alone. Shift and
    // Control together with a mouse button flag would give -1, which means no separator click.
    switch (modifiers) {
    case KF_Shift | KF_Control:
        return SCM_AddVertical;
    case KF_Shift | KF_Alt:
        return SCM_AddHorizontal;
    case KF_Alt:
        return SCM_Remove;
    case KF_Control | KF_Alt:
        return SCM_Invert;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------- the tool

CTableBoxSeparatorChangeTool::CTableBoxSeparatorChangeTool(CBoxImageView* view, int mode)
    : CBoxEditorTool(view), mode(mode), guideStart(NullPoint), guideEnd(NullPoint)
{
}

bool CTableBoxSeparatorChangeTool::IsEnabled() const
{
    if (!view->HasPresentations())
        return false;
    const CBoxPresentations& list = view->Presentations();
    switch (mode) {
    case SCM_Remove:
        if (!CBoxEditorTool::IsEnabled())
            return false;
        // While an activity is going on, the tool stays enabled whatever lines the tables still
        // have.
        if (activity != TA_None)
            return true;
        for (int i = 0; i < list.Size(); i++) {
            CTableBoxPresentation* table = AsTable(const_cast<CBoxPresentation*>(list.Item(i)));
            // One table with more than two lines in either direction is enough; a table with two
            // of each does not enable the tool.
            if (table && (table->NumberOfVertLines() > 2 || table->NumberOfHorizLines() > 2))
                return true;
        }
        return false;
    case SCM_AddVertical:
    case SCM_AddHorizontal:
        if (!CBoxEditorTool::IsEnabled())
            return false;
        for (int i = 0; i < list.Size(); i++)
            if (list.Item(i)->GetBlockType() != Engine::BT_Separator)
                return true;
        return false;
    default:
        POBJ_INTERNAL_ERROR();  // not a tool mode
        return false;
    }
}

const wchar_t* CTableBoxSeparatorChangeTool::GetDefaultCursor() const
{
    switch (mode) {
    case SCM_Remove:
        return L"IDC_PU_DELETE_TABLE_SEPARATOR";
    case SCM_AddVertical:
    case SCM_AddHorizontal:
        return L"IDC_PU_SPLITSTOPCURSOR";
    default:
        return L"IDC_PU_STOPCURSOR";
    }
}

bool CTableBoxSeparatorChangeTool::canDoOperation(CBoxPresentation* presentation, const PObj::CPoint& point,
                                                  int asked) const
{
    // The mode is passed in instead of read from the member, because an adding tool also asks
    // whether a removal is possible. For a table, the table itself decides.
    if (CTableBoxPresentation* table = AsTable(presentation)) {
        switch (asked) {
        case SCM_AddVertical:
            return table->CanAddSeparator(point.x, true);
        case SCM_AddHorizontal:
            return table->CanAddSeparator(point.y, false);
        case SCM_Remove:
            return table->FindSeparator(point) != PObj::CPoint(-1, -1);
        default:
            return false;
        }
    }
    // A block that is no table can only be split, and only at a point inside it that is farther
    // from its border than the block's own tolerance. Removal is refused, as there is no
    // separator.
    return (asked == SCM_AddVertical || asked == SCM_AddHorizontal) && presentation->PointInBox(point) &&
           !presentation->PointOnBorder(point, presentation->GetIndepDeltaSize());
}

void CTableBoxSeparatorChangeTool::CreateOperations(const PObj::CPoint& point, unsigned, CClickOperation*& clickSlot,
                                                    CDragOperation*&)
{
    current = view->FindBestPresentation(point);
    // With no block under the point both slots stay as they were, so the click starts no operation
    // of this tool.
    if (!current)
        return;
    // Adding is tried first. Where it is refused and a separator lies under the point, the same
    // click of an adding tool removes that separator.
    if (canDoOperation(current, point, mode))
        clickSlot = new CSeparatorAddRemoveOperation(view, point, mode);
    else if ((mode == SCM_AddVertical || mode == SCM_AddHorizontal) && canDoOperation(current, point, SCM_Remove))
        clickSlot = new CSeparatorAddRemoveOperation(view, point, SCM_Remove);
}

void CTableBoxSeparatorChangeTool::MouseMove(const PObj::CPoint& point, unsigned flags)
{
    // The XOR leaves the Shift bit set only if Shift differs from the remembered flags. Pressing
    // Shift turns an adding tool from vertical to horizontal, and releasing it turns the tool
    // back; the remove mode is not affected.
    if ((flags ^ keyFlags) & KF_Shift) {
        if (mode == SCM_AddVertical)
            mode = SCM_AddHorizontal;
        else if (mode == SCM_AddHorizontal)
            mode = SCM_AddVertical;
        else if (mode != SCM_Remove)
            POBJ_INTERNAL_ERROR();
        // The guide is renewed even if the mouse has not moved, because its direction has just
        // changed.
        pointer = point;
        DrawLine();
    } else if (point != pointer) {
        pointer = point;
        DrawLine();
    }
    CBoxPresentation* under = view->FindBestPresentation(point);
    if (under != current) {
        eraseOuterRect();
        current = under;
        // drawOuterRect looks up the block by the stored pointer and not by an argument, so
        // pointer must be up to date before this call.
        drawOuterRect();
    }
    CBoxEditorTool::MouseMove(point, flags);
}

void CTableBoxSeparatorChangeTool::Deactivate()
{
    // EraseLine decides by the guide points whether a repaint is needed, so it must run before
    // they are cleared.
    EraseLine();
    guideStart = guideEnd = NullPoint;
}

// The guide and the outline are drawn with the view's paint (the drawing layer does not draw into
// the window outside it): showing or hiding one repaints the view.
void CTableBoxSeparatorChangeTool::redraw()
{
    view->Invalidate();
}

void CTableBoxSeparatorChangeTool::DrawLine()
{
    switch (mode) {
    case SCM_AddVertical:
        drawXORLine(pointer, true);
        break;
    case SCM_AddHorizontal:
        drawXORLine(pointer, false);
        break;
    case SCM_Remove:
        break;
    default:
        POBJ_INTERNAL_ERROR();
    }
}

void CTableBoxSeparatorChangeTool::EraseLine()
{
    if (guideStart != NullPoint && guideEnd != NullPoint)
        redraw();
}

void CTableBoxSeparatorChangeTool::drawXORLine(const PObj::CPoint& point, bool vertical)
{
    // Only works out the two ends of the guide and asks for a repaint. The line itself is drawn
    // later by doDrawXORLine, from OnDraw.
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation || presentation->GetBlockType() == Engine::BT_Separator) {
        EraseLine();
        guideStart = guideEnd = NullPoint;
        return;
    }
    const PObj::CRect r = presentation->BoxRegion().GetOuterRect();
    // The point must lie strictly inside the outer rectangle. With left 10 and right 50, a
    // vertical guide shows for x from 11 to 49 and disappears at 10 or 50.
    if (vertical && r.left < point.x && point.x < r.right) {
        guideStart = PObj::CPoint(point.x, r.top);
        guideEnd = PObj::CPoint(point.x, r.bottom);
    } else if (!vertical && r.top < point.y && point.y < r.bottom) {
        guideStart = PObj::CPoint(r.left, point.y);
        guideEnd = PObj::CPoint(r.right, point.y);
    } else {
        EraseLine();
        guideStart = guideEnd = NullPoint;
        return;
    }
    redraw();
}

void CTableBoxSeparatorChangeTool::doDrawXORLine(CGContext* context) const
{
    if (guideStart == NullPoint || guideEnd == NullPoint)
        return;
    // The guide is kept in image coordinates and converted on copies at each paint, so it stays on
    // the same place of the image when the view scrolls or zooms.
    PObj::CPoint a(guideStart), b(guideEnd);
    view->ImageToClient(a);
    view->ImageToClient(b);
    DrawXorLine(context, a, b, XP_Dotted, RGB(0, 0, 0));
}

void CTableBoxSeparatorChangeTool::drawOuterRect()
{
    CBoxPresentation* presentation = view->FindBestPresentation(pointer);
    // Remembered before the outline is replaced: an outline that disappears needs a repaint just
    // as one that appears does.
    const bool shown = !outline.IsRectEmpty();
    // For a rectangular block the outer rectangle is the block itself, so the dotted outline is
    // kept for blocks of other shapes.
    if (!presentation || presentation->GetBlockType() == Engine::BT_Separator ||
        presentation->BoxRegion().IsRectangular()) {
        outline = PObj::CRect();
    } else {
        outline = presentation->BoxRegion().GetOuterRect();
    }
    if (shown || !outline.IsRectEmpty())
        redraw();
}

void CTableBoxSeparatorChangeTool::eraseOuterRect()
{
    // The stored outline is not cleared here; in MouseMove drawOuterRect follows at once and
    // replaces it.
    if (!outline.IsRectEmpty())
        redraw();
}

void CTableBoxSeparatorChangeTool::doDrawOuterRect(CGContext* context) const
{
    if (outline.IsRectEmpty())
        return;
    PObj::CRect r(outline);
    view->ImageToClient(r);
    DrawXorRect(context, r, XP_Dotted, RGB(0, 0, 0));
}

void CTableBoxSeparatorChangeTool::OnDraw(CGContext* context)
{
    // The base drawing comes first, so that the guide and the outline are combined with what is
    // already there.
    CBoxEditorTool::OnDraw(context);
    doDrawXORLine(context);
    doDrawOuterRect(context);
}
