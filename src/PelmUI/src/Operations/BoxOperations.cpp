// The operations of one gesture on the block image view: the click and drag bases, selecting,
// deleting, dividing, moving, resizing and scrolling.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PObj/Core.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxPresentation.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"
#include "Wemu/Window.h"

// Turns mouse gestures on the block image view into changes of selection, block regions and scroll
// position. Click operations act on the block under the press point, while drag operations keep an
// initial and a current point in image coordinates and pass each new position through sticking and
// restriction. A drag previews its result as an outline or by activating blocks, and most edits
// are applied in Finish. Several operations take snapshots in Begin that the later steps rely on,
// so the order is Begin, DragTo, Finish. The active flags of the presentations are shared state:
// many steps read them back to learn which blocks to change.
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
    // A point that grips nothing is a normal result and has no cursor, unlike an unknown type,
    // which is an internal error.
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

// Continues a running drag under new key flags: both points and what is left of the sticking carry
// over, so the gesture does not jump. The list of intersecting blocks is not copied and starts
// empty in the new operation.
CDragOperation::CDragOperation(const CDragOperation& other, unsigned keyFlags)
    : initialPoint(other.initialPoint), currentPoint(other.currentPoint), keyFlags(keyFlags), view(other.view),
      stickyX(other.stickyX), stickyY(other.stickyY), stickSize(other.stickSize)
{
}

void CDragOperation::DragTo(const PObj::CPoint& point)
{
    // Sticking runs before restriction, so the last word belongs to the bounds and currentPoint
    // ends up inside them. Derived classes that extend DragTo call this one before they read
    // currentPoint.
    PObj::CPoint next(point);
    StickMouseMove(next);
    RestrictMouseMove(next);
    currentPoint = next;
}

// The press point must lie inside the restrict rectangle. A drag that starts inside can then be
// clamped without moving its origin.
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
    // Each axis holds at the start until the mouse leaves the tolerance, then is free for the rest
    // of the gesture. With a start x of 100 and a tolerance of 3, x = 103 still gives 100; x = 104
    // gives 104 and clears the flag, after which 102 stays 102. The axes are released separately,
    // so a nearly horizontal drag stays exactly horizontal.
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
    // std::clamp needs its lower bound not to exceed the upper one, and std::max guarantees that
    // even for an inverted rectangle. The right and bottom values themselves are reachable, so a
    // frame can extend to the very edge of the image.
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
    // The corners are converted to client coordinates before the polygon is built, so the frame
    // follows the current zoom and scroll of the view. The four points run around the rectangle,
    // and drawPolygon closes it.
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
    // The pen is declared before the switcher that selects it, so it is destroyed after the
    // switcher. Swapping the two declarations would destroy the pen first.
    WEMU::CPen pen;
    pen.Attach(CreatePen(2, 1, 0));
    WEMU::CGdiObjectSwitcher selectPen(context, pen.Handle());
    const int previous = SetROP2(context, 7);
    SetBkColor(context, RGB(255, 255, 255));
    MoveToEx(context, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < points.Size(); i++)
        LineTo(context, points[i].x, points[i].y);
    // The outline is closed here, so callers pass each vertex once and do not repeat the first.
    LineTo(context, points[0].x, points[0].y);
    SetROP2(context, previous);
}

// Records which blocks already intersect the single active block before its region changes.
// DoLayoutPostProcessing compares against this list, so it must be filled before the edit. With no
// active block, several, or a separator, the list stays empty.
void CDragOperation::DoLayoutPreprocessing()
{
    intersecting.DeleteAll();
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    if (active.Size() == 1 && active[0]->GetBlockType() != Engine::BT_Separator)
        view->FindIntersectingPresentations(active[0], intersecting);
}

// Deletes the blocks that the changed block has newly come to intersect. It works on the active
// block, so exactly one must be active when it is called; otherwise, or for a separator, it only
// clears the snapshot.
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
    // A block survives if it intersected before the edit, or if both its layer and its type differ
    // from those of the edited block. Sharing either one is enough for deletion. The loop runs
    // backwards because DeleteAt shifts the later entries down.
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
    // The masked keys must equal one flag exactly. Any other combination, including no key, gives
    // mode 0, which selects a single block. Mode 1 adds a block to the selection and mode 2
    // toggles it.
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
    // A press on an already active block changes nothing yet, so a selection of several blocks
    // survives the press. Finish narrows it to one block in mode 0.
    if (presentation->IsActive())
        return;
    if (mode == 0)
        view->LeaveOneActive(presentation);
    else {
        presentation->Activate(true);
        // Remembers that this press switched the block on. Without it, Finish in mode 2 would find
        // the block active and switch it straight off again.
        activatedAtPress = true;
    }
}

void CActivateOperation::Finish()
{
    // In mode 2 an inactive block is activated by the press and kept by the release, which only
    // clears the flag. A block that was active before the press reaches the last branch and is
    // deactivated. Press and release together thus make one toggle.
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
    // The lock is a local object that lives to the end of the method, so it spans both the
    // deletion and the deactivation.
    CToolUpdateLocker lock(view);
    view->DeleteAllActive();
    view->DeactivateAll();
}

void CDivideOperation::Begin()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    // Blocks that must stay rectangular are skipped. The tolerance comes from the presentation, as
    // it does for resizing.
    if (presentation && !presentation->IsRectangularOnly())
        presentation->DivideBorder(point, presentation->GetIndepDeltaSize());
}

CCutActivateOperation::CCutActivateOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                             CPartChangeOperation* partChange)
    : CActivateOperation(view, point, keyFlags, nullptr), partChange(partChange)
{
    if (!partChange)
        POBJ_INTERNAL_ERROR();
}

// Overrides the activating press: the selection stays untouched here and is only handed to the
// part change operation, which must have it before its own drag begins. With no presentations an
// empty list is passed, which clears any earlier one.
void CCutActivateOperation::Begin()
{
    // A press that turns into a cut applies to the blocks active now.
    PObj::CArray<CBoxPresentation*> active;
    if (view->HasPresentations())
        view->Presentations().GetAllActive(active);
    partChange->SetActivePresentations(active);
}

void CCutActivateOperation::Finish()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation)
        return;
    // Unlike the base class, a release with a modifier only adds: modes 1 and 2 behave alike and
    // an active block is not switched off.
    if (mode == 0)
        view->LeaveOneActive(presentation);
    else if (!presentation->IsActive())
        presentation->Activate(true);
}

CRenumberOperation::CRenumberOperation(CBoxImageView* view, const PObj::CPoint& point, int targetNumber,
                                       CBoxRenumberTool* tool)
    : CClickOperation(view, point), tool(tool), targetNumber(targetNumber)
{
}

// An operation destroyed before Finish has run to its end still has pending set and resets the
// tool. This covers a cancelled gesture as well as the early returns in Finish.
CRenumberOperation::~CRenumberOperation()
{
    if (pending)
        tool->Reset();
}

namespace {

// Finds a block by pointer identity, not by content. A block that is not in the list is an
// internal error, since the callers pass the list of the block's own owner.
int indexInList(IBlocks* blocks, const IBlock* block)
{
    for (int i = 0; i < blocks->Count(); i++)
        if (blocks->Item(i) == block)
            return i;
    POBJ_INTERNAL_ERROR();
    return -1;
}

}  // namespace

void CRenumberOperation::Finish()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A number of -1 skips the move, but the step still counts as complete and the tool is told so
    // below.
    if (presentation->BoxNumber() != -1) {
        CToolUpdateLocker lock(view);
        CUndoStackGroup group(view->GetUndoStack());
        // PrepareRenumber comes before both lookups, so the clicked block, the target and their
        // indexes are read from the layout as it stands after that call.
        view->PrepareRenumber();
        IBlock* clicked = presentation->GetBlock();
        IBlock* target = view->BlockByNumber(targetNumber);
        // Both blocks must have the same, non-null owner, because the move is a reordering inside
        // one owner's list and the two indexes are only comparable there.
        if (!target || clicked->GetOwnerBlock() != target->GetOwnerBlock() || !clicked->GetOwnerBlock()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(clicked->GetOwnerBlock())->GetBlocks();
        const int from = indexInList(blocks, clicked);
        const int to = indexInList(blocks, target);
        if (from != to)
            blocks->Move(from, to);
    }
    // Cleared only once the move is done, and before the tool is notified, so the destructor does
    // not reset a tool that has been told of completion.
    pending = false;
    tool->OnComplete(targetNumber);
}

// --------------------------------------------------------------------------------------------- move

const wchar_t* CMoveOperation::GetCursor() const
{
    return currentPoint == initialPoint ? L"IDC_PU_MOVEMODECURSOR" : L"IDC_PU_MOVECURSOR";
}

// Limits the mouse so that every vertex of the active blocks stays in the image. The four bounds
// start at the image edges and then track the worst overshoot so far, so the vertex that sticks
// out most decides. With the left edge at 0 and a drag of -15, a vertex at 10 lands at -5 and
// limits the shift to -10; a vertex at 8 lands at -7 and tightens it to -8.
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
    // The shift is a distance, not a position, so it is scaled with ImageToBitmap, while the
    // vertices go through ImageToClient. The scaled shift is then added to the converted vertices.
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
    MoveActiveBlocks(view, currentPoint - initialPoint);
}

// Shifts all active blocks by one common offset and returns whether anything moved. It limits the
// offset itself, so it does not depend on a mouse drag having been restricted first.
bool CMoveOperation::MoveActiveBlocks(CBoxImageView* view, PObj::CSize d)
{
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    if (active.Size() == 0)
        return false;
    PObj::CRect outer = active[0]->BoxRegion().GetOuterRect();
    for (int i = 1; i < active.Size(); i++)
        outer |= active[i]->BoxRegion().GetOuterRect();
    const PObj::CRect image = view->GetImageRect();
    // The offset is limited by the rectangle around all active blocks, which keeps their relative
    // positions. With an image from 0 to 1000 and blocks from 900 to 980, the range is -900 to 20,
    // so 50 becomes 20. Including 0 in the range means that a block already beyond an edge is not
    // pushed back by force, and for such blocks it also keeps the lower limit from exceeding the
    // upper.
    d.cx = std::clamp(d.cx, std::min(0, image.left - outer.left), std::max(0, image.right - outer.right));
    d.cy = std::clamp(d.cy, std::min(0, image.top - outer.top), std::max(0, image.bottom - outer.bottom));
    // Leaving before the undo group is opened means that a move of nothing records no group.
    if (d.cx == 0 && d.cy == 0)
        return false;
    CUndoStackGroup group(view->GetLayout());
    for (int i = 0; i < active.Size(); i++) {
        // The move is made on a copy and written back through SetBlockRegion, so the
        // presentation's own region is not edited in place.
        CBoxRegion moved;
        active[i]->BoxRegion().CopyTo(moved);
        moved.OffsetRegion(d.cx, d.cy);
        CBoxRectList rects;
        moved.GetRegion(rects);
        active[i]->SetBlockRegion(rects);
    }
    return true;
}

// ------------------------------------------------------------------------------------------- resize

CResizeOperation::CResizeOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                   const PObj::CSize& stickSize)
    : CDragOperation(view, point, keyFlags, stickSize), presentation(view->FindBestPresentation(point))
{
    // The block is looked up at construction, because CanBegin and GetCursor need it before Begin
    // runs. Begin looks it up again and takes a fresh copy.
    if (presentation)
        presentation->BoxRegion().CopyTo(region);
}

bool CResizeOperation::CanBegin() const
{
    PObj::CRect r = GetRestrictRect();
    if (presentation) {
        // A border may be gripped from slightly outside the block. For a block that touches the
        // right or bottom edge of the image, that grip lies beyond the image, so these two sides
        // are widened by the grip tolerance.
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
    // Leaves the resized block as the only active one, which DoLayoutPreprocessing on the next
    // line and DoLayoutPostProcessing in Finish both require.
    view->LeaveOneActive(presentation);
    DoLayoutPreprocessing();
}

void CResizeOperation::DragTo(const PObj::CPoint& point)
{
    CDragOperation::DragTo(point);
    if (!presentation)
        return;
    CBoxRegion copy;
    // Each step resizes a fresh copy of the block's unchanged region from initialPoint to
    // currentPoint. Steps therefore do not add up, and dragging back restores the old shape.
    presentation->BoxRegion().CopyTo(copy);
    const TRegionPointType type =
        copy.Resize(initialPoint, presentation->GetIndepDeltaSize(), currentPoint,
                    view->GetBoxImageViewSettings()->GetOnlyVerticalStackBlockAllowed());
    cursor = ResizeCursorOf(type);
    const PObj::CRect outer = copy.GetOuterRect();
    // The result is accepted only if it lies wholly within the image. Otherwise region keeps the
    // last accepted shape, which is what the outline shows and what Finish applies.
    if ((outer & view->GetImageRect()) == outer)
        copy.MoveTo(region);
}

const wchar_t* CResizeOperation::GetCursor() const
{
    // Before the first DragTo the cursor is derived from the grip under the press point and then
    // cached. Later DragTo replaces it with the type returned by Resize.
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
    // Runs while the undo group is still open, so the removal of newly covered blocks belongs to
    // the same group as the resize.
    DoLayoutPostProcessing();
}

// ------------------------------------------------------------------------------------- select, scroll

bool isRegionInRect(const CBoxRegion& region, const PObj::CRect& rect)
{
    PObj::CArray<PObj::CPoint> border;
    region.GetBoxBorder(border);
    // An empty border would pass the loop below without a test and count as contained, so it is
    // rejected here.
    if (border.IsEmpty())
        return false;
    // PtInRect excludes the right and bottom edges. Widening by one admits vertices lying exactly
    // on them, so a block that fills the frame from edge to edge counts as inside.
    PObj::CRect widened(rect);
    widened.right += 1;
    widened.bottom += 1;
    for (int i = 0; i < border.Size(); i++)
        if (!widened.PtInRect(border[i]))
            return false;
    return true;
}

CSelectOperation::CSelectOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags, int activateMode)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), activateMode(activateMode)
{
}

const wchar_t* CSelectOperation::GetCursor() const
{
    return CBoxEditorTools::DefaultCursor;
}

void CSelectOperation::DragTo(const PObj::CPoint& point)
{
    CDragOperation::DragTo(point);
    if (!view->HasPresentations())
        return;
    PObj::CRect rect(initialPoint.x, initialPoint.y, currentPoint.x, currentPoint.y);
    rect.NormalizeRect();
    CBoxPresentations& list = view->Presentations();
    for (int i = 0; i < list.Size(); i++) {
        CBoxPresentation* presentation = list.Item(i);
        // Only blocks wholly inside the frame are selected; touching is not enough. The list
        // selected holds those this drag has covered, so that they can be released when the frame
        // shrinks.
        if (isRegionInRect(presentation->BoxRegion(), rect)) {
            presentation->Activate(true);
            if (!selected.Has(presentation))
                selected.Add(presentation);
            continue;
        }
        const int index = selected.Find(presentation);
        if (index >= 0)
            selected.DeleteAt(index, 1);
        // In mode 0 every block outside the frame is switched off, so the frame alone defines the
        // selection. In other modes only blocks that this drag had covered are released, and the
        // rest keep their state.
        if (activateMode == 0 || index >= 0)
            presentation->Activate(false);
    }
}

CDragDeleteOperation::CDragDeleteOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CSelectOperation(view, point, keyFlags, (keyFlags & KF_Modifiers) == KF_Shift ? 1 : 0)
{
}

// The deletion takes every active block, not just those in the frame. With Shift alone held,
// blocks that were active before the drag stay active and are deleted too; with other modifiers or
// none, only the framed ones are left by DragTo.
void CDragDeleteOperation::Finish()
{
    CSelectOperation::Finish();
    if (view->HasSelectedBlocks())
        view->DeleteAllActive();
}

CScrollOperation::CScrollOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), startArea(view->GetClientRect()), scrolled(0, 0)
{
    // Converted once at the start, this is the fixed reference in image coordinates from which the
    // later scroll distance is measured.
    view->ClientToImage(startArea);
    // Auto scrolling is held off for the lifetime of the operation and released by the destructor,
    // so a cancelled drag releases it as well.
    view->StopAutoScroll(true);
}

CScrollOperation::~CScrollOperation()
{
    view->StopAutoScroll(false);
}

// The bounds are the visible part of the image and move along as the view scrolls, so they are
// computed anew on each call.
PObj::CRect CScrollOperation::GetRestrictRect() const
{
    PObj::CRect visible = view->GetClientRect();
    view->ClientToImage(visible);
    return visible;
}

void CScrollOperation::DragTo(const PObj::CPoint& point)
{
    if (!GetRestrictRect().PtInRect(point))
        return;
    CDragOperation::DragTo(point);
    // Mouse points arrive in image coordinates, which shift as the view scrolls, so the distance
    // already scrolled is added back. Starting at x = 100 and dragging to 80 gives a shift of 20.
    // After that scroll the same place on the screen reads as 100, and 20 + 100 - 100 is again 20,
    // so the view stays still.
    const PObj::CSize shift(scrolled.cx + initialPoint.x - currentPoint.x, scrolled.cy + initialPoint.y - currentPoint.y);
    if (shift.cx == 0 && shift.cy == 0)
        return;
    PObj::CRect target(startArea);
    target.OffsetRect(shift.cx, shift.cy);
    view->ShowImageRect(target);
    PObj::CRect now = view->GetClientRect();
    view->ClientToImage(now);
    // The distance is measured from what the view now shows and not taken from the request, since
    // the two can differ, for instance at the end of the scroll range.
    scrolled = PObj::CSize(now.left - startArea.left, now.top - startArea.top);
}

// ------------------------------------------------------------------------------------------ combine

int CCombineOperation::modeFromKeys(unsigned keyFlags)
{
    // Modes 0 to 6 create a block of a given type, 7 selects, 9 adds the frame to blocks and 10
    // cuts it from them. The whole key combination decides, so Shift with Control gives 0 and not
    // the 9 of Shift alone.
    switch (keyFlags & 0x7) {
    case KF_Shift:
        return 9;
    case KF_Shift | KF_Control:
        return 0;
    case KF_Shift | KF_Alt:
        return 10;
    case KF_Control | KF_Alt:
        return 1;
    case KF_Shift | KF_Control | KF_Alt:
        return 3;
    default:
        return 7;
    }
}

int CCombineOperation::combineModeByBlockType(int type, int layer)
{
    switch (type) {
    case Engine::BT_Text:
        return 0;
    case Engine::BT_Picture:
        // Pictures have two modes because the layer must survive the trip through a single number.
        // A background picture becomes 3, blockTypeByCombineMode turns that back into a picture,
        // and createBlock sets the background layer for it.
        return layer == Engine::BLT_Background ? 3 : 2;
    case Engine::BT_Table:
        return 1;
    case Engine::BT_Barcode:
        return 4;
    case Engine::BT_AnalysisArea:
        return 5;
    case Engine::BT_Container:
        return 6;
    default:
        POBJ_INTERNAL_ERROR();
        return 0;
    }
}

int CCombineOperation::blockTypeByCombineMode(int mode)
{
    static const int types[] = {Engine::BT_Text,    Engine::BT_Table,        Engine::BT_Picture,  Engine::BT_Picture,
                                Engine::BT_Barcode, Engine::BT_AnalysisArea, Engine::BT_Container};
    if (mode < 0 || mode > 6) {
        POBJ_INTERNAL_ERROR();
        return Engine::BT_Text;
    }
    return types[mode];
}

// Tells whether a new block may be started on top of an existing one. A picture may start on text
// or a table and the reverse, while analysis areas and containers accept any type. On other
// blocks, a barcode for example, nothing can be started.
bool CCombineOperation::canCreateCreateDragOperation(int outerType, int newType)
{
    switch (outerType) {
    case Engine::BT_Text:
    case Engine::BT_Table:
        return newType == Engine::BT_Picture;
    case Engine::BT_Picture:
        return newType == Engine::BT_Text || newType == Engine::BT_Table;
    case Engine::BT_AnalysisArea:
    case Engine::BT_Container:
        return true;
    default:
        return false;
    }
}

CCombineOperation::CCombineOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), mode(modeFromKeys(keyFlags))
{
}

CCombineOperation::CCombineOperation(CBoxImageView* view, const PObj::CPoint& point, Engine::TBlockType type, int layer)
    : CDragOperation(view, point, 0x40, PObj::CSize(0, 0)), mode(combineModeByBlockType(type, layer))
{
}

CCombineOperation::CCombineOperation(const CCombineOperation& other, unsigned keyFlags)
    : CDragOperation(other, keyFlags), mode(modeFromKeys(keyFlags)), baseType(other.baseType),
      baseTypeKnown(other.baseTypeKnown), begun(other.begun)
{
    // The selection from the start of the gesture is carried over, since the blocks active now may
    // be only the preview of the old mode. A running drag also needs canFinish worked out again
    // for the new mode.
    other.initiallyActive.CopyTo(initiallyActive);
    if (begun)
        updateState();
}

CDragOperation* CCombineOperation::ConvertOnKeysChange(unsigned keyFlags)
{
    if (modeFromKeys(keyFlags) == mode)
        return nullptr;
    // Allocates a replacement that the receiver has to take over. A null result means that the
    // mode is unchanged and this operation goes on.
    return new CCombineOperation(*this, keyFlags);
}

void CCombineOperation::updateState()
{
    // The verdict depends on the block under the start of the drag, not under the mouse, so moving
    // on does not change it while the blocks stay the same. Adding and cutting are refused only
    // when the start lies on a table.
    CBoxPresentation* under = view->FindBestPresentation(initialPoint);
    if (mode <= 5)
        canFinish = !under || canCreateCreateDragOperation(under->GetBlockType(), blockTypeByCombineMode(mode));
    else if (mode == 6 || mode == 7)
        canFinish = true;
    else
        canFinish = !under || under->GetBlockType() != Engine::BT_Table;
}

void CCombineOperation::findIntersected(PObj::CArray<CBoxPresentation*>& result, PObj::CRect* rectOut) const
{
    result.DeleteAll();
    const PObj::CRect rect = DragHitRect(initialPoint, currentPoint);
    if (rectOut)
        *rectOut = rect;
    if ((mode != 7 && mode != 9 && mode != 10) || !view->HasPresentations())
        return;
    CBoxPresentations& list = view->Presentations();
    for (int i = 0; i < list.Size(); i++) {
        CBoxPresentation* presentation = list.Item(i);
        if (!presentation->BoxRegion().HasIntersection(rect))
            continue;
        // Blocks that must stay rectangular cannot take part in adding or cutting but can be
        // selected in mode 7. When adding, blocks of another type than the base type are left out
        // as well, so that one type is merged.
        if (mode != 7 && presentation->IsRectangularOnly())
            continue;
        if (mode == 9 && baseTypeKnown && presentation->GetBlockType() != baseType)
            continue;
        result.Add(presentation);
    }
}

void CCombineOperation::findBasePresentationType()
{
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    UpdateBaseType(touched, baseType, baseTypeKnown);
}

void CCombineOperation::Begin()
{
    updateState();
    initiallyActive.DeleteAll();
    view->FindAllActivePresentations(initiallyActive);
    findBasePresentationType();
    begun = true;
}

void CCombineOperation::DragTo(const PObj::CPoint& point)
{
    updateState();
    CDragOperation::DragTo(point);
    findBasePresentationType();
    activateIntersected();
}

void CCombineOperation::activateIntersected()
{
    if (!view->HasPresentations())
        return;
    CBoxPresentations& list = view->Presentations();
    // A forbidden gesture shows the selection as it was at Begin, undoing any preview activation.
    if (!canFinish) {
        for (int i = 0; i < list.Size(); i++)
            list.Item(i)->Activate(initiallyActive.Has(list.Item(i)));
        return;
    }
    if (mode <= 6) {
        view->DeactivateAll();
        return;
    }
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    for (int i = 0; i < list.Size(); i++) {
        CBoxPresentation* presentation = list.Item(i);
        // Selecting keeps the initially active blocks and adds the touched ones. Adding and
        // cutting show only the touched ones, which are the blocks that Finish will change.
        const bool on = touched.Has(presentation) || (mode == 7 && initiallyActive.Has(presentation));
        presentation->Activate(on);
    }
}

void CCombineOperation::Finish()
{
    // Mode 7 has no branch here because DragTo has already made the selection.
    if (canFinish) {
        if (mode <= 6)
            createBlock();
        else if (mode == 9)
            summRegions();
        else if (mode == 10)
            substractRegions();
    }
    begun = false;
}

const wchar_t* CCombineOperation::GetCursor() const
{
    const bool stop = begun && !canFinish;
    switch (mode) {
    case 0:
        return stop ? L"IDC_PU_BLOCKTEXTSTOPCURSOR" : L"IDC_PU_BLOCKTEXTCURSOR";
    case 1:
        return stop ? L"IDC_PU_BLOCKTABLESTOPCURSOR" : L"IDC_PU_BLOCKTABLECURSOR";
    case 2:
    case 3:
        return stop ? L"IDC_PU_BLOCKPICTURESTOPCURSOR" : L"IDC_PU_BLOCKPICTURECURSOR";
    case 4:
        return stop ? L"IDC_PU_BLOCKBARCODESTOPCURSOR" : L"IDC_PU_BLOCKBARCODECURSOR";
    case 5:
        return stop ? L"IDC_PU_BLOCKREADSTOPCURSOR" : L"IDC_PU_BLOCKREADCURSOR";
    case 7:
        return CBoxEditorTools::DefaultCursor;
    case 9:
        return begun ? L"IDC_PU_ADDBLOCKPARTMODECURSOR" : L"IDC_PU_ADDBLOCKPARTCURSOR";
    case 10:
        return begun ? L"IDC_PU_CUTBLOCKPARTMODECURSOR" : L"IDC_PU_CUTBLOCKPARTCURSOR";
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

// Grows a container, and where needed its owners, until the rectangle fits. The region becomes one
// rectangle: a container of (0, 0, 100, 100) and a new area of (80, 80, 150, 120) give (0, 0, 150,
// 120). The recursion stops at the first block that already holds the area or that has no owner.
void CCombineOperation::correctContainerRegion(IBlock* block, const PObj::CRect& rect)
{
    CRegionRects rects;
    block->GetRegion(rects);
    CBoxRegion::CorrectRegion(rects);
    CBoxRegion region(rects);
    if (region.IsRectInRegion(rect))
        return;
    PObj::CRect united(rect);
    if (!region.IsEmpty())
        united |= region.GetOuterRect();
    // Owners are enlarged first, so the block does not reach beyond its owner when its own region
    // is set below.
    if (IBlock* owner = block->GetOwnerBlock())
        correctContainerRegion(owner, united);
    CRegionRects one;
    one.Add(united);
    block->SetRegion(one);
}

void CCombineOperation::createBlock()
{
    PObj::CRect rect(initialPoint.x, initialPoint.y, currentPoint.x, currentPoint.y);
    rect.NormalizeRect();
    // The minimum size is set in bitmap pixels and converted, so it looks the same at every zoom.
    // Where one bitmap pixel covers two image pixels, the limit is 12: a frame 12 wide is dropped
    // and one 13 wide is accepted. A plain click has no size and creates nothing.
    PObj::CRect smallest(0, 0, 6, 6);
    view->BitmapToImage(smallest);
    if (rect.Width() <= smallest.Width() || rect.Height() <= smallest.Height())
        return;
    if (!view->HasPresentations())
        return;
    CUndoStackGroup group(view->GetLayout());
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    PObj::CPtr<IBlock> block = support->CreateBlock(static_cast<Engine::TBlockType>(blockTypeByCombineMode(mode)));
    if (mode == 3)
        block->SetLayer(Engine::BLT_Background);
    CRegionRects one;
    one.Add(rect);
    block->SetRegion(one);
    IBlock* container = view->Presentations().Container();
    // The container is enlarged before the insertion, so the new block lies within it from the
    // start.
    correctContainerRegion(container, rect);
    IBlocks* blocks = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    blocks->Insert(block.Ptr(), blocks->Count());
    // The new block must become the only active one, because DoLayoutPostProcessing works on the
    // single active block. Begin records no intersecting blocks for this gesture, so those already
    // under the frame count as newly covered there.
    if (CBoxPresentation* presentation = view->FindPresentation(block.Ptr()))
        view->LeaveOneActive(presentation);
    DoLayoutPostProcessing();
}

void CCombineOperation::summRegions()
{
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    SumBlockRegions(view, PObj::CRect(initialPoint.x, initialPoint.y, currentPoint.x, currentPoint.y), touched);
}

void CCombineOperation::substractRegions()
{
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    SubtractBlockRegions(view, PObj::CRect(initialPoint.x, initialPoint.y, currentPoint.x, currentPoint.y), touched);
}

// --------------------------------------------------------------------------------------- part change

void UpdateBaseType(const PObj::CArray<CBoxPresentation*>& touched, int& baseType, bool& known)
{
    // Touching nothing forgets the type, so the next block reached sets a new one. While something
    // is touched the first choice holds, even if the frame grows over blocks of a lower type
    // value. The minimum makes the choice independent of list order when several blocks are
    // touched at once.
    if (touched.IsEmpty()) {
        known = false;
        baseType = -1;
        return;
    }
    if (known)
        return;
    baseType = touched[0]->GetBlockType();
    for (int i = 1; i < touched.Size(); i++)
        baseType = std::min(baseType, static_cast<int>(touched[i]->GetBlockType()));
    known = true;
}

PObj::CRect DragHitRect(const PObj::CPoint& a, const PObj::CPoint& b)
{
    PObj::CRect rect(a.x, a.y, b.x, b.y);
    rect.NormalizeRect();
    // A drag with no width or height would give an empty rectangle that intersects nothing.
    // Widening the flat axis by one on both sides turns x = 100 to 100 into 99 to 101, so a click
    // or a straight line still touches blocks.
    if (a.x == b.x)
        rect.InflateRect(1, 0);
    if (a.y == b.y)
        rect.InflateRect(0, 1);
    rect.NormalizeRect();
    return rect;
}

// Every new region is computed before anything changes, so a result that is no valid block shape (a
// cut across a middle, a ring, no rows under the vertical-stack setting) changes nothing.
void SumBlockRegions(CBoxImageView* view, const PObj::CRect& spanned, const PObj::CArray<CBoxPresentation*>& touched)
{
    PObj::CRect rect(spanned);
    rect.NormalizeRect();
    // This uses the exact frame and not the widened one of DragHitRect, so a click or a straight
    // line changes no region although it may have highlighted blocks.
    if (rect.IsRectEmpty() || touched.IsEmpty())
        return;
    const bool onlyVertical = view->GetBoxImageViewSettings()->GetOnlyVerticalStackBlockAllowed();
    CBoxRegion sum(rect);
    try {
        for (int i = touched.Size() - 1; i >= 0; i--)
            sum.AddRegion(touched[i]->BoxRegion(), onlyVertical);
    } catch (PObj::CInternalError* e) {
        // The exception is caught by pointer and has to be released with its own Delete. No block
        // has been changed yet, since only the local sum was built.
        e->Delete();
        return;
    }
    CUndoStackGroup group(view->GetUndoStack());
    CBoxRectList rects;
    sum.GetRegion(rects);
    // The first touched block survives with its type and takes the united region. The others are
    // deleted first, within the same undo group.
    for (int i = touched.Size() - 1; i >= 1; i--)
        view->Presentations().Delete(touched[i]);
    touched[0]->SetBlockRegion(rects);
}

void SubtractBlockRegions(CBoxImageView* view, const PObj::CRect& spanned,
                          const PObj::CArray<CBoxPresentation*>& touched)
{
    PObj::CRect rect(spanned);
    rect.NormalizeRect();
    if (rect.IsRectEmpty() || touched.IsEmpty())
        return;
    const bool onlyVertical = view->GetBoxImageViewSettings()->GetOnlyVerticalStackBlockAllowed();
    PObj::CArray<CBoxPresentation*> gone;
    PObj::CArray<CBoxPresentation*> cut;
    std::vector<std::unique_ptr<CBoxRectList>> results;
    for (int i = touched.Size() - 1; i >= 0; i--) {
        // A block wholly inside the frame would have nothing left after the cut, so it is set
        // aside for deletion.
        if (isRegionInRect(touched[i]->BoxRegion(), rect)) {
            gone.Add(touched[i]);
            continue;
        }
        CBoxRegion copy;
        touched[i]->BoxRegion().CopyTo(copy);
        try {
            copy.CutRect(rect, onlyVertical);
        } catch (PObj::CInternalError* e) {
            e->Delete();
            return;
        }
        // The result and its block are appended in the same pass, after the cut has succeeded, so
        // results[i] belongs to cut[i]. The second loop below relies on this pairing.
        results.push_back(std::make_unique<CBoxRectList>());
        copy.GetRegion(*results.back());
        cut.Add(touched[i]);
    }
    CUndoStackGroup group(view->GetUndoStack());
    for (int i = 0; i < cut.Size(); i++)
        cut[i]->SetBlockRegion(*results[i]);
    for (int i = 0; i < gone.Size(); i++)
        view->Presentations().Delete(gone[i]);
}

CPartChangeOperation::CPartChangeOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                           int changeMode)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), mode(changeMode)
{
}

void CPartChangeOperation::SetActivePresentations(const PObj::CArray<CBoxPresentation*>& list)
{
    list.CopyTo(initiallyActive);
}

void CPartChangeOperation::SetOnlyActivePresentation(CBoxPresentation* presentation)
{
    initiallyActive.DeleteAll();
    initiallyActive.Add(presentation);
}

// Collects the touched blocks that may change shape, skipping those that must stay rectangular.
// Cutting takes any type, while adding keeps to the base type once it is known.
void CPartChangeOperation::findIntersected(PObj::CArray<CBoxPresentation*>& result) const
{
    result.DeleteAll();
    if ((mode != CM_Add && mode != CM_Cut) || !view->HasPresentations())
        return;
    const PObj::CRect rect = DragHitRect(initialPoint, currentPoint);
    CBoxPresentations& list = view->Presentations();
    for (int i = 0; i < list.Size(); i++) {
        CBoxPresentation* presentation = list.Item(i);
        if (presentation->IsRectangularOnly() || !presentation->BoxRegion().HasIntersection(rect))
            continue;
        if (mode == CM_Add && baseTypeKnown && presentation->GetBlockType() != baseType)
            continue;
        result.Add(presentation);
    }
}

void CPartChangeOperation::findBasePresentationType()
{
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    UpdateBaseType(touched, baseType, baseTypeKnown);
}

void CPartChangeOperation::Begin()
{
    findBasePresentationType();
    dragging = true;
}

void CPartChangeOperation::DragTo(const PObj::CPoint& point)
{
    CDragOperation::DragTo(point);
    findBasePresentationType();
    activate();
}

void CPartChangeOperation::activate()
{
    if (!view->HasPresentations())
        return;
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    CBoxPresentations& list = view->Presentations();
    if (mode == CM_Add) {
        // When adding, the active blocks are exactly the touched ones, and blocks left behind by a
        // shrinking frame are switched off again.
        for (int i = 0; i < list.Size(); i++)
            list.Item(i)->Activate(touched.Has(list.Item(i)));
        return;
    }
    const CBoxRegion dragRegion(DragHitRect(initialPoint, currentPoint));
    for (int i = 0; i < list.Size(); i++) {
        CBoxPresentation* p = list.Item(i);
        // When cutting, blocks active before the gesture stay active throughout, whether the frame
        // touches them or not.
        if (initiallyActive.Has(p))
            continue;
        const bool hit = touched.Has(p);
        if (hit && p == cutTarget)
            continue;
        // With no block active beforehand, the first one touched becomes the target of the cut and
        // stays so until the frame leaves it.
        if (hit && initiallyActive.IsEmpty() && !cutTarget) {
            cutTarget = p;
            p->Activate(true);
        } else if (hit) {
            // Other touched blocks join only when the frame covers them completely. A block with
            // an area of 500 and an overlap of 400 stays inactive and uncut; at 500 it is
            // activated, and Finish will remove it.
            p->Activate(CBoxRegion::GetIntersectionArea(p->BoxRegion(), dragRegion) >= p->GetArea());
        } else {
            if (p == cutTarget)
                cutTarget = nullptr;
            p->Activate(false);
        }
    }
}

void CPartChangeOperation::Finish()
{
    CDragOperation::Finish();
    PObj::CArray<CBoxPresentation*> touched;
    findIntersected(touched);
    const PObj::CRect spanned(initialPoint.x, initialPoint.y, currentPoint.x, currentPoint.y);
    if (mode == CM_Add) {
        SumBlockRegions(view, spanned, touched);
    } else if (mode == CM_Cut) {
        // The active flags set by activate decide which touched blocks are cut, so a block that is
        // merely brushed keeps its shape. The loop runs backwards because entries are removed on
        // the way.
        for (int i = touched.Size() - 1; i >= 0; i--)
            if (!touched[i]->IsActive())
                touched.DeleteAt(i, 1);
        SubtractBlockRegions(view, spanned, touched);
    } else {
        POBJ_INTERNAL_ERROR();
    }
    dragging = false;
}

const wchar_t* CPartChangeOperation::GetCursor() const
{
    switch (mode) {
    case CM_Add:
        return dragging ? L"IDC_PU_ADDBLOCKPARTMODECURSOR" : L"IDC_PU_ADDBLOCKPARTCURSOR";
    case CM_Cut:
        return dragging ? L"IDC_PU_CUTBLOCKPARTMODECURSOR" : L"IDC_PU_CUTBLOCKPARTCURSOR";
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}
