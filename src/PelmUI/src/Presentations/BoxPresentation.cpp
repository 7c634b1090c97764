// One block on the block image view: its colours, hit tests, fill, frame and number.
#include <algorithm>
#include <cstring>

#include "Cocoa/NSFont.h"
#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/DrawingSupport.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// Keeps the on-screen state of one block and paints it. Construction subscribes to the block and
// caches its region in image coordinates along with its colours; the notification handlers refresh
// these caches and invalidate the affected bitmap areas, and OnDrawBitmap later paints fill, frame
// and number from them. Region edits through SetBlockRegion go to the block, not to the cache,
// which is reread when the block reports the change. Activation is held by the view, and numbering
// is validated by the owning list, which must be done before drawing.
uint32_t makeARGB(uint32_t rgb, uint8_t alpha)
{
    // Any old top byte is masked off first: 0x112233 with alpha 0x80 gives 0x80112233. The cast
    // widens alpha to unsigned before the shift, which would otherwise be done in signed int.
    return (rgb & 0xFFFFFF) | (static_cast<uint32_t>(alpha) << 24);
}

INotifySource<IBlockNotification>* blockSource(IBlock* block)
{
    return PObj::CheckCast<INotifySource<IBlockNotification>>(block);
}

}  // namespace

CBoxPresentation::CBoxPresentation(CBoxPresentations* owner, IBlock* block)
    : block(block), owner(owner), view(owner ? owner->View() : nullptr)
{
    if (!owner || !view || !block) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A new child makes the owner's numbering stale. The region is read before subscribing, and
    // the visual settings come last because they end in Invalidate, which needs the region.
    owner->InvalidateChildNumbers();
    readRegion();
    blockSource(block)->Advise(this, 0);
    UpdateVisualSettings();
}

CBoxPresentation::~CBoxPresentation()
{
    if (block)
        blockSource(block)->Unadvise(this);
}

// The new region is built in a local and moved into place at the end, so a failure in the
// correction or construction cannot leave a half-built one. GetRegion stands outside the try
// block, so its errors reach the caller.
void CBoxPresentation::readRegion()
{
    CRegionRects rects;
    block->GetRegion(rects);
    try {
        CBoxRegion::CorrectRegion(rects);
        CBoxRegion next(rects);
        next.MoveTo(region);
    } catch (PObj::CInternalError* e) {
        // A block whose rectangles form no region (a damaged page): the region stays as it was.
        e->Delete();
    }
}

// ---------------------------------------------------------------------------------------- settings

uint32_t CBoxPresentation::calcBlockColor(int painting, uint8_t* alpha) const
{
    const PObj::CPtr<const IBoxImageViewSettings> settings = view->GetBoxImageViewSettings();
    const TBlockTypePainting kind = static_cast<TBlockTypePainting>(painting);
    uint32_t color;
    switch (GetBlockType()) {
    case Engine::BT_Text:
        color = settings->GetTextBlockColor(kind);
        break;
    case Engine::BT_Picture:
        // Pictures on layer 0 count as background and have their own colour.
        color = block->GetLayer() == 0 ? settings->GetBkPictureBlockColor(kind) : settings->GetPictureBlockColor(kind);
        break;
    case Engine::BT_Table:
        color = settings->GetTableBlockColor(kind);
        break;
    case Engine::BT_Barcode:
        color = settings->GetBarcodeBlockColor(kind);
        break;
    case Engine::BT_AnalysisArea:
        color = settings->GetRecognitionBlockColor(kind);
        break;
    // Containers have a fixed colour and return before alpha is written; GetBoxAlpha answers 0 for
    // them without reading the cached value.
    case Engine::BT_Container:
        return 0xFFFF3F;
    default:
        return 0;
    }
    if (alpha)
        *alpha = GDISupport::GetAlpha(color);
    return color & 0xFFFFFF;
}

// Caches the colours for both states, so drawing does not query the settings. It has to run again
// whenever the block type or layer changes. Invalidate comes last, so a window that paints at once
// already sees the new values.
void CBoxPresentation::UpdateVisualSettings()
{
    frameWidth = view->GetBoxImageViewSettings()->GetPresentationBoxWidth();
    activeFrame = calcBlockColor(BTP_ActiveBorder, nullptr);
    activeFill = calcBlockColor(BTP_ActiveFill, &activeAlpha);
    inactiveFrame = calcBlockColor(BTP_InactiveBorder, nullptr);
    inactiveFill = calcBlockColor(BTP_InactiveFill, &inactiveAlpha);
    Invalidate();
}

// ------------------------------------------------------------------------------------------ queries

IBlock* CBoxPresentation::GetParentContainer() const
{
    return owner->Container();
}

PObj::CUnicodeString CBoxPresentation::GetTipTextAtPoint(const PObj::CPoint&) const
{
    return PObj::CUnicodeString();
}

// The active state is not stored here: the view is asked each time, and Activate goes to the view
// as well.
bool CBoxPresentation::IsActive() const
{
    return view->IsActiveChild(this);
}

void CBoxPresentation::Activate(bool active)
{
    view->ActivateChild(this, active);
}

uint8_t CBoxPresentation::GetBoxAlpha() const
{
    if (GetBlockType() == Engine::BT_Container)
        return 0;
    return IsActive() ? activeAlpha : inactiveAlpha;
}

// Gives the hit tolerance in image units, about three bitmap pixels to each side at any zoom. If 6
// pixels cover 24 image units the result is 12; if they cover 1, the halving gives 0 and is raised
// to 1 so that borders can still be hit.
PObj::CSize CBoxPresentation::GetIndepDeltaSize() const
{
    PObj::CRect square(0, 0, 6, 6);
    view->BitmapToImage(square);
    return PObj::CSize(std::max(1, square.Width() / 2), std::max(1, square.Height() / 2));
}

bool CBoxPresentation::PointOnBorder(const PObj::CPoint& point, const PObj::CSize& tolerance) const
{
    // A cheap rejection by the widened bounds before the exact region test. The limits are
    // inclusive: with a right bound of 100 and a tolerance of 3, x = 103 goes on to the exact test
    // and 104 does not.
    PObj::CRect near = region.GetBounds();
    near.InflateRect(tolerance.cx, tolerance.cy);
    if (region.IsEmpty() || point.x < near.left || point.x > near.right || point.y < near.top || point.y > near.bottom)
        return false;
    return region.GetPointType(point, tolerance) != RPT_None;
}

bool CBoxPresentation::PointInBox(const PObj::CPoint& point) const
{
    return region.GetBounds().PtInRect(point) && region.IsPointInRegion(point);
}

// ----------------------------------------------------------------------------------- region changes

void CBoxPresentation::SetBlockRegion(const CBoxRectList& rects)
{
    CBoxRegion next(rects);
    changeBlockRegion(block, next);
}

// Sets a block's region after growing the containers around it, outermost first, so the parent
// already encloses the new shape when the block receives it. The parameters hide the members of
// the same names.
void CBoxPresentation::changeBlockRegion(IBlock* block, const CBoxRegion& region)
{
    CBoxRectList rects;
    region.GetRegion(rects);
    IBlock* owner = block->GetOwnerBlock();
    // The root of the layout bounds nothing: only real containers grow.
    if (owner && owner->GetOwnerBlock()) {
        CRegionRects ownerRects;
        owner->GetRegion(ownerRects);
        CBoxRegion::CorrectRegion(ownerRects);
        CBoxRegion ownerRegion(ownerRects);
        if (!ownerRegion.IsAllRectsInRegion(rects)) {
            // The container becomes one bounding rectangle. A container (0, 0, 100, 100) with a
            // child moved to (80, 50, 150, 90) grows to (0, 0, 150, 100); the recursion then does
            // the same for its own owner.
            PObj::CRect bounds = ownerRegion.GetOuterRect();
            for (int i = 0; i < rects.Size(); i++)
                bounds = bounds.IsRectEmpty() ? PObj::CRect(rects[i]) : (bounds | rects[i]);
            ownerRegion.SetRect(bounds);
            changeBlockRegion(owner, ownerRegion);
        }
    }
    block->SetRegion(rects);
}

// Adds the division to the cached region only; the block is not told here, and the next readRegion
// replaces the cached region. Activation makes the corner squares visible, and just a small area
// is repainted: bitmap point (50, 40) gives (44, 34, 56, 46).
bool CBoxPresentation::DivideBorder(const PObj::CPoint& point, const PObj::CSize& tolerance)
{
    if (!region.DivideBorder(point, tolerance))
        return false;
    Activate(true);
    PObj::CPoint at(point);
    view->ImageToBitmap(at);
    PObj::CRect square(at.x, at.y, at.x, at.y);
    square.InflateRect(6, 6);
    view->InvalidateBitmapRect(square);
    return true;
}

// ---------------------------------------------------------------------------------------- numbering

void CBoxPresentation::SetBoxNumber(int number)
{
    if (number == boxNumber)
        return;
    // The area is invalidated before and after the change because its width follows the text:
    // going from "9" to "10" makes it wider, and the way back must erase the old digits.
    view->InvalidateBitmapRect(NumberRect());
    boxNumber = number;
    view->InvalidateBitmapRect(NumberRect());
}

// Numbers are validated on demand, so outside callers should use this rather than boxNumber, which
// may be stale.
int CBoxPresentation::BoxNumber() const
{
    if (owner->HasInvalidChildNumbers())
        owner->ValidateBoxNumbers();
    return boxNumber;
}

void CBoxPresentation::InvalidateBoxNumber()
{
    owner->InvalidateChildNumbers();
    view->InvalidateBitmapRect(NumberRect());
}

PObj::CUnicodeString CBoxPresentation::NumberText() const
{
    // -1 means no number. Numbers are stored from zero and shown from one, so 0 becomes "1". The
    // field is read directly, so measuring or invalidating never triggers a renumbering.
    if (boxNumber == -1)
        return PObj::CUnicodeString();
    return PObj::CUnicodeString(std::to_wstring(boxNumber + 1).c_str());
}

// Returns the number's area in bitmap coordinates and also stores the text size in numberSize. The
// extra 4 and 3 pixels match the text offset in drawNumber: a corner at (100, 50) and a 20 by 12
// text give (100, 50, 124, 65).
PObj::CRect CBoxPresentation::NumberRect() const
{
    numberSize = PObj::CSize(0, 0);
    if (region.IsEmpty())
        return PObj::CRect();
    numberSize = WEMU::GetStringSize(nullptr, NumberText());
    PObj::CPoint topLeft = region.GetTopLeftPoint();
    view->ImageToBitmap(topLeft);
    return PObj::CRect(topLeft.x, topLeft.y, topLeft.x + numberSize.cx + 4, topLeft.y + numberSize.cy + 3);
}

// ------------------------------------------------------------------------------------------ drawing

// ------------------------------------------------------------------------------------- operations

void CBoxPresentation::CreateActivateClickOperation(const PObj::CPoint& point, CClickOperation*& operation,
                                                    unsigned keyFlags)
{
    operation = new CActivateOperation(view, point, keyFlags, nullptr);
}

void CBoxPresentation::CreateBorderClickOperation(const PObj::CPoint& point, CClickOperation*& operation)
{
    const TRegionPointType type = region.GetPointType(point, GetIndepDeltaSize());
    // Only a point on an edge, not on a corner, can be divided, and only if the block may have a
    // shape other than a rectangle. Otherwise the operation just shows a stop cursor.
    if (!IsRectangularOnly() && (type == RPT_HorzEdge || type == RPT_VertEdge))
        operation = new CDivideOperation(view, point);
    else
        operation = new CShowCursorOperation(view, point, L"IDC_PU_CROSSSTOPCURSOR");
}

void CBoxPresentation::CreateResizeDragOperation(const PObj::CPoint& point, unsigned keyFlags,
                                                 CDragOperation*& operation)
{
    // Away from the border operation is left untouched, so the caller must initialise it.
    if (PointOnBorder(point, GetIndepDeltaSize()))
        operation = new CResizeOperation(view, point, keyFlags, PObj::CSize(0, 0));
}

PObj::CRect CBoxPresentation::GetBoundRect() const
{
    PObj::CRect rect = region.GetBounds();
    rect.InflateRect(1, 1);
    view->ImageToBitmap(rect);
    if (rect.left > rect.right || rect.top > rect.bottom)
        POBJ_INTERNAL_ERROR();
    // The margin must cover whatever drawFrame paints outside the border, both the pen and the
    // corner squares, or traces would remain after a move. A pen width of 2 gives a margin of 5.
    const int grow = GetBorderPenWidth() + 3;
    rect.InflateRect(grow, grow);
    return rect;
}

void CBoxPresentation::Invalidate()
{
    if (region.IsEmpty())
        return;
    view->InvalidateBitmapRect(GetBoundRect());
    view->InvalidateBitmapRect(NumberRect());
}

// The context's origin is the top left corner of update, so the rectangle is shifted before the
// clip test. With update starting at (100, 100), a rectangle at (150, 120) is tested at (50, 20).
bool CBoxPresentation::isVisibleIn(CGContext* context, const PObj::CRect& update, const PObj::CRect& bitmapRect) const
{
    if ((bitmapRect & update).IsRectEmpty())
        return false;
    PObj::CRect local(bitmapRect);
    local.OffsetRect(-update.left, -update.top);
    return RectVisible(context, &local) != 0;
}

// Takes rectangles in bitmap coordinates, cuts them to the clip and shifts them into the context.
// With update and clip both at (100, 50, 300, 250), the rectangle (90, 60, 120, 80) is cut to
// (100, 60, 120, 80) and filled at (0, 10, 20, 30).
void CBoxPresentation::FillAlphaRegion(CGContext* context, const PObj::CRect& update, uint32_t color,
                                       const CBoxRectList& rects)
{
    const CGRect box = CGContextGetClipBoundingBox(context);
    PObj::CRect clip(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y),
                     static_cast<int>(box.origin.x + box.size.width), static_cast<int>(box.origin.y + box.size.height));
    // An empty clip box falls back to the whole update area; otherwise the box is moved from
    // context to bitmap coordinates to match the rectangles.
    if (clip.IsRectEmpty())
        clip = update;
    else
        clip.OffsetRect(update.left, update.top);
    for (int i = 0; i < rects.Size(); i++) {
        PObj::CRect part = rects[i] & clip;
        part.OffsetRect(-update.left, -update.top);
        if (!part.IsRectEmpty())
            GDISupport::FillAlphaRect(context, part, color);
    }
}

// Returns whether the block was painted. The number is tested apart from the frame because its
// text can reach beyond a small block. Fill, frame and number are painted in that order so the
// later ones stay on top.
bool CBoxPresentation::OnDrawBitmap(CGContext* context, const PObj::CRect& update)
{
    if (region.IsEmpty())
        return false;
    if (owner->HasInvalidChildNumbers())
        POBJ_INTERNAL_ERROR();  // the list renumbers before drawing
    // The number area counts only while numbers are drawn (measuring it is the costly part).
    if (!isVisibleIn(context, update, GetBoundRect()) &&
        !(view->NeedDrawNumbers() && isVisibleIn(context, update, NumberRect())))
        return false;
    if (view->IsHighColorWindow() && view->ShouldFillBlockInterior()) {
        CRegionRects rects;
        block->GetRegion(rects);
        for (int i = 0; i < rects.Size(); i++)
            view->ImageToBitmap(rects[i]);
        FillAlphaRegion(context, update, makeARGB(GetBoxFillColor(), GetBoxAlpha()), rects);
    }
    drawFrame(context, update);
    if (view->NeedDrawNumbers())
        drawNumber(context, update);
    return true;
}

void CBoxPresentation::drawFrame(CGContext* context, const PObj::CRect& update) const
{
    PObj::CArray<PObj::CPoint> image;
    region.GetBoxBorder(image);
    const int n = image.Size();
    if (n == 0)
        return;
    PObj::CArray<PObj::CPoint> points;
    image.CopyTo(points);
    for (int i = 0; i < n; i++)
        view->ImageToBitmap(points[i]);
    // Rounding keeps every edge axis-parallel.
    for (int i = 0; i < n; i++) {
        // The edge's direction is decided on the image coordinates: when zoomed out, both ends of
        // a short vertical edge can land on the same bitmap row and would look horizontal.
        const int j = (i + 1) % n;
        if (image[i].y == image[j].y)
            points[i].y = points[j].y = (points[i].y + points[j].y) / 2;
        else
            points[i].x = points[j].x = (points[i].x + points[j].x) / 2;
    }
    // Splits the pen width around the edge, the odd pixel going right and down: with w = 3, a
    // horizontal edge at y = 50 covers rows 49 to 51. The same extension at the ends closes the
    // corners.
    const int w = GetBorderPenWidth(), a = w / 2, b = w - a;
    const bool active = IsActive();
    CBoxRectList rects;
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        PObj::CRect edge(points[i].x, points[i].y, points[j].x, points[j].y);
        // The border runs in both directions, so an edge may come out reversed; widening it
        // without this would shrink it.
        edge.NormalizeRect();
        edge.left -= a;
        edge.top -= a;
        edge.right += b;
        edge.bottom += b;
        rects.Add(edge);
        if (active) {
            // Corner squares on an active block are 7 by 7 pixels, three to each side of the
            // point.
            PObj::CRect square(points[i].x, points[i].y, points[i].x + 1, points[i].y + 1);
            square.InflateRect(3, 3);
            rects.Add(square);
        }
    }
    // Edges and squares overlap at the corners; full opacity keeps the overlaps from showing.
    FillAlphaRegion(context, update, makeARGB(GetBoxBoundColor(), 255), rects);
}

void CBoxPresentation::drawNumber(CGContext* context, const PObj::CRect& update) const
{
    PObj::CRect area = NumberRect();
    if ((area & update).IsRectEmpty())
        return;
    area.OffsetRect(-update.left, -update.top);
    WEMU::CBkModeSwitcher mode(context, 0);
    WEMU::CTextColorSwitcher color(context, RGB(0, 0, 0));
    // "Arial" at 18 points (a substitute where the font is missing).
    const NSRef<NSFont> arial = NSFont::fontWithName(NSStr("Arial"), 18);
    // Declared before the switcher so that it is destroyed after it, once the font is no longer
    // selected.
    WEMU::CFont font;
    font.Attach(NSFONT::Create(arial ? arial->CTFont() : nullptr));
    WEMU::CGdiObjectSwitcher select(context, font.Handle());
    const PObj::CUnicodeString number = NumberText();
    const PObj::CString text = PObj::WideToUtf8(number.Ptr(), number.Length());
    TextOut(context, area.left + 4, area.top + 3, text.Ptr(), text.Length());
}

// ---------------------------------------------------------------------------------- notifications

void CBoxPresentation::NotifyBlockRegionChanged(IBlock* changed, const CRegionRects&)
{
    // The window may draw an invalidated area at once: the old area is drawn again only once the
    // new region is in place.
    PObj::CRect oldBound, oldNumber;
    // The old areas must be measured before readRegion replaces the region; if there was none they
    // stay empty and are skipped below.
    if (!region.IsEmpty()) {
        oldBound = GetBoundRect();
        oldNumber = NumberRect();
    }
    // The rectangles passed in are not used: the region is read from the block again, so it gets
    // the same correction as at construction.
    readRegion();
    if (!oldBound.IsRectEmpty()) {
        view->InvalidateBitmapRect(oldBound);
        view->InvalidateBitmapRect(oldNumber);
    }
    Invalidate();
    view->CancelToolOperation();
    view->DoNotifyOnActiveBlockRegionChanged(changed);
}

// Attributes may include the type or layer that the colours depend on, so these are recalculated;
// that also invalidates the block.
void CBoxPresentation::NotifyAfterBlockAttributesChange(IBlock* changed, uint32_t)
{
    UpdateVisualSettings();
    view->DoNotifyOnActiveBlockChanged(changed);
}

// Repaints without rereading the region or colours, after ending any tool operation in progress.
void CBoxPresentation::NotifyAfterBlockStructureChange(IBlock* changed)
{
    view->CancelToolOperation();
    Invalidate();
    view->DoNotifyOnActiveBlockChanged(changed);
}

void CBoxPresentation::NotifyAfterBlockStateChange(IBlock*)
{
    Invalidate();
}
