// The operations of one gesture on the block image view: the click and drag bases, selecting,
// deleting, dividing, moving, resizing and scrolling.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "PObj/Core.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxPresentation.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"
#include "Wemu/Window.h"

const PObj::CPoint NullPoint(INT32_MIN, INT32_MIN);

const wchar_t* ResizeCursorOf(int pointType)
{
    switch (pointType) {
    case RPT_HorzEdge:
        return L"IDC_PU_NSCURSOR";
    case RPT_VertEdge:
        return L"IDC_PU_WECURSOR";
    case RPT_Corner_NW_SE:
        return L"IDC_PU_NWSECURSOR";
    case RPT_Corner_NE_SW:
        return L"IDC_PU_NESWCURSOR";
    case RPT_None:
        return nullptr;
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

// ------------------------------------------------------------------------------------------ drag base

CDragOperation::CDragOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                               const PObj::CSize& stickSize)
    : initialPoint(point), currentPoint(point), keyFlags(keyFlags), view(view), stickyX(stickSize.cx > 0),
      stickyY(stickSize.cy > 0), stickSize(stickSize)
{
}

CDragOperation::CDragOperation(const CDragOperation& other, unsigned keyFlags)
    : initialPoint(other.initialPoint), currentPoint(other.currentPoint), keyFlags(keyFlags), view(other.view),
      stickyX(other.stickyX), stickyY(other.stickyY), stickSize(other.stickSize)
{
}

void CDragOperation::DragTo(const PObj::CPoint& point)
{
    PObj::CPoint next(point);
    StickMouseMove(next);
    RestrictMouseMove(next);
    currentPoint = next;
}

bool CDragOperation::CanBegin() const
{
    return GetRestrictRect().PtInRect(initialPoint);
}

PObj::CRect CDragOperation::GetRestrictRect() const
{
    return view->GetImageRect();
}

void CDragOperation::StickMouseMove(PObj::CPoint& point)
{
    if (stickyX) {
        if (std::abs(point.x - initialPoint.x) <= stickSize.cx)
            point.x = initialPoint.x;
        else
            stickyX = false;
    }
    if (stickyY) {
        if (std::abs(point.y - initialPoint.y) <= stickSize.cy)
            point.y = initialPoint.y;
        else
            stickyY = false;
    }
}

void CDragOperation::RestrictMouseMove(PObj::CPoint& point) const
{
    const PObj::CRect r = GetRestrictRect();
    point.x = std::clamp(point.x, static_cast<int>(r.left), static_cast<int>(std::max(r.left, r.right)));
    point.y = std::clamp(point.y, static_cast<int>(r.top), static_cast<int>(std::max(r.top, r.bottom)));
}

void CDragOperation::XorDragShape(CGContext* context) const
{
    // The drawing layer draws plainly: the shape shows at the next paint of the view, which draws
    // the current operation's shape over the blocks.
    if (context)
        DoXorDragShape(context);
    else
        view->Invalidate();
}

void CDragOperation::DoXorDragShape(CGContext* context) const
{
    PObj::CPoint a(initialPoint), b(currentPoint);
    view->ImageToClient(a);
    view->ImageToClient(b);
    PObj::CArray<PObj::CPoint> points;
    points.Add(a);
    points.Add(PObj::CPoint(b.x, a.y));
    points.Add(b);
    points.Add(PObj::CPoint(a.x, b.y));
    drawPolygon(context, points);
}

void CDragOperation::drawPolygon(CGContext* context, const PObj::CArray<PObj::CPoint>& points) const
{
    if (points.IsEmpty())
        return;
    WEMU::CPen pen;
    pen.Attach(CreatePen(2, 1, 0));
    WEMU::CGdiObjectSwitcher selectPen(context, pen.Handle());
    const int previous = SetROP2(context, 7);
    SetBkColor(context, RGB(255, 255, 255));
    MoveToEx(context, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < points.Size(); i++)
        LineTo(context, points[i].x, points[i].y);
    LineTo(context, points[0].x, points[0].y);
    SetROP2(context, previous);
}

void CDragOperation::DoLayoutPreprocessing()
{
    intersecting.DeleteAll();
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    if (active.Size() == 1 && active[0]->GetBlockType() != Engine::BT_Separator)
        view->FindIntersectingPresentations(active[0], intersecting);
}

void CDragOperation::DoLayoutPostProcessing()
{
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    if (active.Size() != 1 || active[0]->GetBlockType() == Engine::BT_Separator) {
        intersecting.DeleteAll();
        return;
    }
    const IBlock* block = active[0]->GetBlock();
    PObj::CArray<CBoxPresentation*> covered;
    view->FindIntersectingPresentations(active[0], covered);
    for (int i = covered.Size() - 1; i >= 0; i--) {
        const IBlock* other = covered[i]->GetBlock();
        if (intersecting.Has(covered[i]) ||
            (other->GetLayer() != block->GetLayer() && other->GetType() != block->GetType()))
            covered.DeleteAt(i, 1);
    }
    intersecting.DeleteAll();
    if (!covered.IsEmpty())
        view->DeletePresentations(covered);
}

// ------------------------------------------------------------------------------------------- clicks

CActivateOperation::CActivateOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                       const wchar_t* cursor)
    : CClickOperation(view, point), cursor(cursor)
{
    const unsigned keys = keyFlags & 0x103;
    mode = keys == KF_Shift ? 1 : keys == KF_Command ? 2 : 0;
}

void CActivateOperation::Begin()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation) {
        if (mode == 0)
            view->DeactivateAll();
        return;
    }
    if (presentation->IsActive())
        return;
    if (mode == 0)
        view->LeaveOneActive(presentation);
    else {
        presentation->Activate(true);
        activatedAtPress = true;
    }
}

void CActivateOperation::Finish()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation)
        return;
    if (mode == 0)
        view->LeaveOneActive(presentation);
    else if (mode == 1)
        presentation->Activate(true);
    else if (!presentation->IsActive())
        presentation->Activate(true);
    else if (activatedAtPress)
        activatedAtPress = false;
    else
        presentation->Activate(false);
}

void CDeleteOperation::Begin()
{
    CToolUpdateLocker lock(view);
    view->DeleteAllActive();
    view->DeactivateAll();
}

void CDivideOperation::Begin()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (presentation && !presentation->IsRectangularOnly())
        presentation->DivideBorder(point, presentation->GetIndepDeltaSize());
}

// --------------------------------------------------------------------------------------------- move

const wchar_t* CMoveOperation::GetCursor() const
{
    return currentPoint == initialPoint ? L"IDC_PU_MOVEMODECURSOR" : L"IDC_PU_MOVECURSOR";
}

void CMoveOperation::RestrictMouseMove(PObj::CPoint& point) const
{
    const PObj::CRect r = GetRestrictRect();
    const PObj::CSize d = point - initialPoint;
    int left = r.left, right = r.right, top = r.top, bottom = r.bottom;
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++) {
        PObj::CArray<PObj::CPoint> border;
        active[i]->BoxRegion().GetBoxBorder(border);
        for (int k = 0; k < border.Size(); k++) {
            const PObj::CPoint& v = border[k];
            if (v.x + d.cx < left) {
                point.x = initialPoint.x + r.left - v.x;
                left = v.x + d.cx;
            }
            if (v.x + d.cx > right) {
                point.x = initialPoint.x + r.right - v.x;
                right = v.x + d.cx;
            }
            if (v.y + d.cy < top) {
                point.y = initialPoint.y + r.top - v.y;
                top = v.y + d.cy;
            }
            if (v.y + d.cy > bottom) {
                point.y = initialPoint.y + r.bottom - v.y;
                bottom = v.y + d.cy;
            }
        }
    }
}

void CMoveOperation::DoXorDragShape(CGContext* context) const
{
    PObj::CPoint d(currentPoint.x - initialPoint.x, currentPoint.y - initialPoint.y);
    view->ImageToBitmap(d);
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++) {
        PObj::CArray<PObj::CPoint> border;
        active[i]->BoxRegion().GetBoxBorder(border);
        for (int k = 0; k < border.Size(); k++) {
            view->ImageToClient(border[k]);
            border[k].x += d.x;
            border[k].y += d.y;
        }
        drawPolygon(context, border);
    }
}

void CMoveOperation::Finish()
{
    const PObj::CSize d = currentPoint - initialPoint;
    if (d.cx == 0 && d.cy == 0)
        return;
    CUndoStackGroup group(view->GetLayout());
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++) {
        CBoxRegion moved;
        active[i]->BoxRegion().CopyTo(moved);
        moved.OffsetRegion(d.cx, d.cy);
        CBoxRectList rects;
        moved.GetRegion(rects);
        active[i]->SetBlockRegion(rects);
    }
}

// ------------------------------------------------------------------------------------------- resize

CResizeOperation::CResizeOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                   const PObj::CSize& stickSize)
    : CDragOperation(view, point, keyFlags, stickSize), presentation(view->FindBestPresentation(point))
{
    if (presentation)
        presentation->BoxRegion().CopyTo(region);
}

bool CResizeOperation::CanBegin() const
{
    PObj::CRect r = GetRestrictRect();
    if (presentation) {
        const PObj::CSize tolerance = presentation->GetIndepDeltaSize();
        r.right += tolerance.cx;
        r.bottom += tolerance.cy;
    }
    return r.PtInRect(initialPoint);
}

void CResizeOperation::Begin()
{
    presentation = view->FindBestPresentation(currentPoint);
    if (!presentation)
        return;
    presentation->BoxRegion().CopyTo(region);
    view->LeaveOneActive(presentation);
    DoLayoutPreprocessing();
}

void CResizeOperation::DragTo(const PObj::CPoint& point)
{
    CDragOperation::DragTo(point);
    if (!presentation)
        return;
    CBoxRegion copy;
    presentation->BoxRegion().CopyTo(copy);
    const TRegionPointType type =
        copy.Resize(initialPoint, presentation->GetIndepDeltaSize(), currentPoint,
                    view->GetBoxImageViewSettings()->GetOnlyVerticalStackBlockAllowed());
    cursor = ResizeCursorOf(type);
    const PObj::CRect outer = copy.GetOuterRect();
    if ((outer & view->GetImageRect()) == outer)
        copy.MoveTo(region);
}

const wchar_t* CResizeOperation::GetCursor() const
{
    if (!cursor && presentation)
        cursor = ResizeCursorOf(presentation->BoxRegion().GetPointType(initialPoint, presentation->GetIndepDeltaSize()));
    return cursor;
}

void CResizeOperation::DoXorDragShape(CGContext* context) const
{
    PObj::CArray<PObj::CPoint> border;
    region.GetBoxBorder(border);
    for (int i = 0; i < border.Size(); i++)
        view->ImageToClient(border[i]);
    drawPolygon(context, border);
}

void CResizeOperation::Finish()
{
    CUndoStackGroup group(view->GetLayout());
    if (!presentation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBoxRectList rects;
    region.GetRegion(rects);
    presentation->SetBlockRegion(rects);
    DoLayoutPostProcessing();
}

// ------------------------------------------------------------------------------------------- scroll

CScrollOperation::CScrollOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), lastClient(point)
{
    view->ImageToClient(lastClient);
}

void CScrollOperation::DragTo(const PObj::CPoint& point)
{
    // The page follows the hand: the pressed image point comes back under the mouse.
    PObj::CPoint client(point);
    view->ImageToClient(client);
    const PObj::CSize by(lastClient.x - client.x, lastClient.y - client.y);
    currentPoint = point;
    if (by.cx == 0 && by.cy == 0)
        return;
    const PObj::CPoint topLeft = view->GetClientRect().TopLeft();
    view->Scroll(PObj::CPoint(topLeft.x + by.cx, topLeft.y + by.cy));
}
