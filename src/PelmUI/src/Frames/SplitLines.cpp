// The split lines of the image-editing view: their presentation with the part numbers, the add,
// remove and move operations, and the split tools.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSStringDrawing.h"
#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/XorShapes.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// The distance is in bitmap units and compared strictly, so a point up to 2 units from a line
// counts as on it and one 3 units away does not.
const int OnLineDistance = 3;

// The conversion works on whole points, so the unused coordinate is passed as zero and dropped.
int toBitmapX(const CImageView* view, int x)
{
    PObj::CPoint p(x, 0);
    view->ImageToBitmap(p);
    return p.x;
}

int toBitmapY(const CImageView* view, int y)
{
    PObj::CPoint p(0, y);
    view->ImageToBitmap(p);
    return p.y;
}

// Counts decimal digits by repeated division: 12 becomes 1 after one step and gives 2. Zero gives
// 1, so the result can be used as a divisor.
int digits(int n)
{
    int k = 1;
    while (n >= 10) {
        n /= 10;
        k++;
    }
    return k;
}

// The handle of the part numbers' font: the system font of the size.
NSRef<NSObject> NumberFont(int size)
{
    return NSFont::systemFontOfSize(size);
}

}  // namespace

// ------------------------------------------------------------------------------------ presentation

CSplitPresentation::CSplitPresentation(CModifyImageView* view) : view(view)
{
    // This already asks the view for its settings, its image and its image rectangle, so the view
    // must be able to answer these calls when it constructs the presentation.
    UpdateVisualSettings();
}

void CSplitPresentation::UpdateVisualSettings()
{
    color = view->GetModifyViewSettings()->GetSplitBlockColor();
    Invalidate();
}

void CSplitPresentation::SetVisible(bool value)
{
    visible = value;
    Invalidate();
}

// The bounds are in image coordinates, as are the stored line positions. CSplitMoveOperation uses
// them to restrict its drag.
PObj::CRect CSplitPresentation::GetBoundRect() const
{
    return view->GetImageRect();
}

// The zone is the larger coordinate of the image point (resolution, resolution) after conversion
// to the bitmap, so it follows the zoom, but it never falls below 8. The same value sets the
// clearance around lines and borders and the size of the part numbers.
int CSplitPresentation::stopZoneDistance() const
{
    if (!view->HasImage())
        return 8;
    const int r = view->GetImage()->GetResolution();
    PObj::CPoint inch(r, r);
    view->ImageToBitmap(inch);
    return std::max({static_cast<int>(inch.x), static_cast<int>(inch.y), 8});
}

// Takes p in image coordinates but skip in bitmap coordinates; the point (-1, -1) means that no
// line is skipped. The PS_No flags tell that a line of that direction may not be placed at p, the
// PS_On flags that p lies on an existing line. A point outside the image gets PS_Outside alone,
// without any test against the lines.
unsigned CSplitPresentation::GetPointState(const PObj::CPoint& p, const PObj::CPoint& skip) const
{
    const int d = stopZoneDistance();
    PObj::CRect B = view->GetImageRect();
    view->ImageToBitmap(B);
    PObj::CPoint q(p);
    view->ImageToBitmap(q);
    if (!B.PtInRect(q))
        return PS_Outside;
    unsigned state = 0;
    // With a border at bitmap position 0 and a zone of 8, positions 0 to 7 are refused and 8 is
    // the first one allowed.
    if (q.x < B.left + d || q.x > B.right - d)
        state |= PS_NoVertical;
    if (q.y < B.top + d || q.y > B.bottom - d)
        state |= PS_NoHorizontal;
    const bool skipping = skip != PObj::CPoint(-1, -1);
    for (int i = 0; i < vertical.Size(); i++) {
        const int v = toBitmapX(view, vertical[i]);
        // Each line within the zone around skip is ignored, not just the line at skip itself. A
        // dragged line therefore does not block the places next to its own old position.
        if (skipping && skip.x - d < v && v < skip.x + d)
            continue;
        if (!(v - d < q.x && q.x < v + d))
            continue;
        state |= PS_NoVertical;
        // This test lies inside the wider zone, whose distance is at least 8, so PS_OnVertical
        // never comes without PS_NoVertical.
        if (v - OnLineDistance < q.x && q.x < v + OnLineDistance)
            state |= PS_OnVertical;
        break;
    }
    for (int i = 0; i < horizontal.Size(); i++) {
        const int h = toBitmapY(view, horizontal[i]);
        if (skipping && skip.y - d < h && h < skip.y + d)
            continue;
        if (!(h - d < q.y && q.y < h + d))
            continue;
        state |= PS_NoHorizontal;
        if (h - OnLineDistance < q.y && q.y < h + OnLineDistance)
            state |= PS_OnHorizontal;
        break;
    }
    return state;
}

// Both positions are converted before they are compared, so the tolerance is the same on the
// screen at every zoom. Returns the index of the first line within reach, or -1.
int CSplitPresentation::findNear(const PObj::CArray<int>& lines, int position, bool isVertical) const
{
    const int at = isVertical ? toBitmapX(view, position) : toBitmapY(view, position);
    for (int i = 0; i < lines.Size(); i++) {
        const int b = isVertical ? toBitmapX(view, lines[i]) : toBitmapY(view, lines[i]);
        if (std::abs(b - at) < OnLineDistance)
            return i;
    }
    return -1;
}

// Returns the stored position of the line, which can differ a little from the point asked about,
// or -1 when no line is near.
int CSplitPresentation::GetVertSeparatorPos(const PObj::CPoint& point) const
{
    const int i = findNear(vertical, point.x, true);
    return i < 0 ? -1 : vertical[i];
}

int CSplitPresentation::GetHorzSeparatorPos(const PObj::CPoint& point) const
{
    const int i = findNear(horizontal, point.y, false);
    return i < 0 ? -1 : horizontal[i];
}

// Keeps the array in ascending order, which GetSplitRects relies on to form the parts from
// neighbouring entries. A position on or beyond the image border is dropped silently, so each
// stored line lies strictly inside the image.
void CSplitPresentation::add(PObj::CArray<int>& lines, int position, bool isVertical)
{
    // The old bars and numbers are marked before the change, because a new line renumbers and
    // recentres the parts. The call after the insertion marks the new places.
    Invalidate();
    const PObj::CRect image = view->GetImageRect();
    const int low = isVertical ? image.left : image.top, high = isVertical ? image.right : image.bottom;
    if (position <= low || position >= high)
        return;
    int index = 0;
    // Adding 200 to 100 and 300 stops at index 1 and gives 100, 200, 300. An equal position is
    // passed over, so the new entry goes behind it.
    while (index < lines.Size() && lines[index] <= position)
        index++;
    lines.InsertAt(position, index);
    Invalidate();
}

// The caller must name a position within reach of an existing line; otherwise an internal error is
// raised. As in add, the areas are marked both before and after the change.
void CSplitPresentation::remove(PObj::CArray<int>& lines, int position, bool isVertical)
{
    Invalidate();
    const int index = findNear(lines, position, isVertical);
    if (index < 0)
        POBJ_INTERNAL_ERROR();  // no line there
    lines.DeleteAt(index, 1);
    Invalidate();
}

// The line is taken out and inserted anew instead of being overwritten, so the order holds even
// when it passes another line. If the target is on or outside the border, add drops it and the
// line is gone.
void CSplitPresentation::MoveVertSeparator(int from, int to)
{
    DeleteVertSeparator(from);
    AddVertSeparator(to);
}

void CSplitPresentation::MoveHorzSeparator(int from, int to)
{
    DeleteHorzSeparator(from);
    AddHorzSeparator(to);
}

void CSplitPresentation::ResetSplitRects()
{
    // The areas are computed from the two arrays, so this must come before they are emptied;
    // afterwards there would be no bars or numbers left to mark.
    Invalidate();
    vertical.DeleteAll();
    horizontal.DeleteAll();
}

// Lists the parts row by row, left to right, and this order gives the part numbers. An image 0, 0,
// 100, 80 with a vertical line at 40 and a horizontal one at 30 gives columns 0-40 and 40-100 in
// rows 0-30 and 30-80, four parts. Without lines the whole image is the single part. Earlier
// contents of rects are discarded.
void CSplitPresentation::GetSplitRects(PObj::CArray<PObj::CRect>& rects) const
{
    const PObj::CRect image = view->GetImageRect();
    PObj::CArray<int> xs, ys;
    xs.Add(image.left);
    for (int i = 0; i < vertical.Size(); i++)
        xs.Add(vertical[i]);
    xs.Add(image.right);
    ys.Add(image.top);
    for (int i = 0; i < horizontal.Size(); i++)
        ys.Add(horizontal[i]);
    ys.Add(image.bottom);
    rects.DeleteAll();
    for (int r = 0; r + 1 < ys.Size(); r++)
        for (int c = 0; c + 1 < xs.Size(); c++)
            rects.Add(PObj::CRect(xs[c], ys[r], xs[c + 1], ys[r + 1]));
}

int CSplitPresentation::NumberFontSize() const
{
    const int columns = vertical.IsEmpty() ? 0 : vertical.Size() + 1;
    const int rows = horizontal.IsEmpty() ? 0 : horizontal.Size() + 1;
    const int parts = columns * rows == 0 ? 1 : columns * rows;
    // The zone is divided among the digits of the count, so longer numbers get a smaller font: a
    // zone of 48 with 12 parts gives 48 / 2 = 24.
    return stopZoneDistance() / digits(parts);
}

// Each line starts as a rectangle of no thickness in image coordinates. It is widened by 2 on both
// sides only after the conversion, so the bar is 4 bitmap units thick at every zoom.
void CSplitPresentation::bars(CBoxRectList& result) const
{
    const PObj::CRect image = view->GetImageRect();
    for (int i = 0; i < horizontal.Size(); i++) {
        PObj::CRect bar(image.left, horizontal[i], image.right, horizontal[i]);
        view->ImageToBitmap(bar);
        bar.top -= 2;
        bar.bottom += 2;
        result.Add(bar);
    }
    for (int i = 0; i < vertical.Size(); i++) {
        PObj::CRect bar(vertical[i], image.top, vertical[i], image.bottom);
        view->ImageToBitmap(bar);
        bar.left -= 2;
        bar.right += 2;
        result.Add(bar);
    }
}

// Computes the boxes of the part numbers in bitmap coordinates and, when texts is given, the
// numbers themselves at the same indexes. Invalidate passes null because it needs only the areas.
// Drawing and invalidation must use the same font size, or the marked areas would not match the
// drawn numbers.
void CSplitPresentation::labels(CBoxRectList& result, PObj::CArray<PObj::CUnicodeString>* texts,
                                const NSObject* fontHandle) const
{
    PObj::CArray<PObj::CRect> parts;
    GetSplitRects(parts);
    // An undivided image carries no number.
    if (parts.Size() <= 1)
        return;
    NSRef<NSMutableDictionary> attributes = NSMake<NSMutableDictionary>();
    attributes->setObject(CastObjCType<NSFont>(fontHandle), NSFontAttributeName);
    for (int i = 0; i < parts.Size(); i++) {
        PObj::CRect part(parts[i]);
        view->ImageToBitmap(part);
        const std::string number = std::to_string(i + 1);
        const NSSize measured = NSStringBoundingRect(NSStr(number.c_str()).get(), NSMakeSize(part.Width(), part.Height()),
                                                     NSStringDrawingTruncatesLastVisibleLine, attributes.get())
                                    .size;
        // Sizes are rounded up so that the box does not cut off a fraction of the text.
        const PObj::CSize textSize(static_cast<int>(std::ceil(measured.width)), static_cast<int>(std::ceil(measured.height)));
        // Centres the box in whole units: a part from 100 with width 50 and a text 11 wide starts
        // at 100 + 25 - 5 = 120.
        const PObj::CPoint origin(part.left + part.Width() / 2 - textSize.cx / 2,
                                  part.top + part.Height() / 2 - textSize.cy / 2);
        result.Add(PObj::CRect(origin, textSize));
        if (texts)
            texts->Add(PObj::CUnicodeString(std::to_wstring(i + 1).c_str()));
    }
}

// Marks the places of the current lines and numbers, whatever the value of visible, so that hiding
// them also gets their areas repainted. Code that changes the lines must call it before the change
// as well, since the old places cannot be computed later.
void CSplitPresentation::Invalidate() const
{
    CBoxRectList areas;
    bars(areas);
    // The temporary font reference lives until the end of this statement, so the raw handle stays
    // valid for the whole call.
    labels(areas, nullptr, NumberFont(NumberFontSize()).get());
    for (int i = 0; i < areas.Size(); i++)
        view->InvalidateBitmapRect(areas[i]);
}

// Answers false only when the presentation is hidden. It answers true even when there are no lines
// and nothing appears.
bool CSplitPresentation::OnDrawBitmap(CGContext* context, const PObj::CRect& paint) const
{
    if (!visible)
        return false;
    CBoxRectList barList;
    bars(barList);
    const uint32_t alpha = view->IsHighColorWindow() ? 160u : 255u;
    // The top byte of the colour is cleared before the alpha goes in: 0x0000FF with alpha 160
    // becomes 0xA00000FF.
    CBoxPresentation::FillAlphaRegion(context, paint, (color & 0xFFFFFF) | (alpha << 24), barList);
    // The font is made anew for every drawing: the stop zone follows the zoom and the resolution.
    const NSRef<NSObject> font = NumberFont(NumberFontSize());
    CBoxRectList labelList;
    PObj::CArray<PObj::CUnicodeString> texts;
    labels(labelList, &texts, font.get());
    if (labelList.IsEmpty())
        return true;
    WEMU::CTextColorSwitcher textColor(context, color);
    WEMU::CBkModeSwitcher mode(context, TRANSPARENT);
    NSColor::setIgnoresAlpha(true);
    NSRef<NSMutableDictionary> attributes = NSMake<NSMutableDictionary>();
    attributes->setObject(CastObjCType<NSFont>(font.get()), NSFontAttributeName);
    attributes->setObject(NSColor::blueColor().get(), NSForegroundColorAttributeName);
    // The numbers are drawn top down, at their labels' top left corners.
    NSRef<NSGraphicsContext> port = NSGraphicsContext::graphicsContextWithGraphicsPort(context, true);
    // The state is saved before the current context is replaced, so the matching restore below
    // brings back the caller's context. Nothing in the loop may return early past that restore.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(port.get());
    for (int i = 0; i < labelList.Size(); i++) {
        // The boxes are in bitmap coordinates and so is paint; a number that does not touch the
        // painted area is left out.
        if ((labelList[i] & paint).IsRectEmpty())
            continue;
        // The index is shared with the label boxes, which holds because labels adds to both lists
        // together.
        const PObj::CString text = PObj::WideToUtf8(texts[i].Ptr(), texts[i].Length());
        NSStringDrawAtPoint(NSStr(text.Ptr()).get(),
                            NSMakePoint(labelList[i].left - paint.left, labelList[i].top - paint.top), attributes.get());
    }
    NSGraphicsContext::restoreGraphicsState();
    return true;
}

// ---------------------------------------------------------------------------------- click and drag

CSplitAddRemoveOperation::CSplitAddRemoveOperation(CModifyImageView* view, const PObj::CPoint& point, int action)
    : CClickOperation(view, point), modifyView(view), action(action)
{
}

// The action was fixed when the operation was created; here it is only carried out. SST_None falls
// to the default case and changes nothing.
void CSplitAddRemoveOperation::Finish()
{
    CSplitPresentation& split = modifyView->GetSplitPresentation();
    switch (action) {
    case SST_Vertical:
        split.AddVertSeparator(point.x);
        break;
    case SST_Horizontal:
        split.AddHorzSeparator(point.y);
        break;
    case SST_RemoveVertical:
        split.DeleteVertSeparator(point.x);
        break;
    case SST_RemoveHorizontal:
        split.DeleteHorzSeparator(point.y);
        break;
    default:
        break;
    }
}

const wchar_t* CSplitAddRemoveOperation::GetCursor() const
{
    switch (action) {
    case SST_Vertical:
        return L"IDC_PU_VERTSEPCURSOR";
    case SST_Horizontal:
        return L"IDC_PU_HORZSEPCURSOR";
    // SST_None arises when Command is held away from any line, so the cursor shows that there is
    // nothing to delete.
    case SST_None:
        return L"IDC_PU_DELSEPSTOPCURSOR";
    default:
        return L"IDC_PU_DELSEPCURSOR";
    }
}

// The line that a click would add, as a rectangle of no thickness in image coordinates. Removal
// and SST_None have no such line and give an empty rectangle.
PObj::CRect CSplitAddRemoveOperation::GetSepPosition() const
{
    const PObj::CRect image = view->GetImageRect();
    if (action == SST_Vertical)
        return PObj::CRect(point.x, image.top, point.x, image.bottom);
    if (action == SST_Horizontal)
        return PObj::CRect(image.left, point.y, image.right, point.y);
    return PObj::CRect();
}

CSplitMoveOperation::CSplitMoveOperation(CModifyImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                         int direction)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), modifyView(view), direction(direction)
{
}

PObj::CRect CSplitMoveOperation::GetRestrictRect() const
{
    return modifyView->GetSplitPresentation().GetBoundRect();
}

// The stored position of the line is kept, not the pressed point, which may lie up to 2 bitmap
// units beside it. It must be set before update, which uses it to leave the dragged line out of
// the test.
void CSplitMoveOperation::Begin()
{
    CSplitPresentation& split = modifyView->GetSplitPresentation();
    start = direction == SST_Horizontal ? split.GetHorzSeparatorPos(initialPoint) : split.GetVertSeparatorPos(initialPoint);
    update();
}

void CSplitMoveOperation::DragTo(const PObj::CPoint& point)
{
    // The base class handles the new point first, since update works from currentPoint.
    CDragOperation::DragTo(point);
    update();
}

// Recomputes the drag line in client coordinates and decides whether dropping here would delete
// the line. That happens within the stop zone of a border or of another line: with a zone of 8 and
// another line at bitmap position 100, drops from 93 to 107 delete.
void CSplitMoveOperation::update()
{
    const PObj::CRect image = view->GetImageRect();
    const bool horizontal = direction == SST_Horizontal;
    lineStart = horizontal ? PObj::CPoint(image.left, currentPoint.y) : PObj::CPoint(currentPoint.x, image.top);
    lineEnd = horizontal ? PObj::CPoint(image.right, currentPoint.y) : PObj::CPoint(currentPoint.x, image.bottom);
    view->ImageToClient(lineStart);
    view->ImageToClient(lineEnd);
    // Only the coordinate across the line matters for skipping. It is converted because
    // GetPointState expects skip in bitmap coordinates.
    PObj::CPoint skip = horizontal ? PObj::CPoint(0, start) : PObj::CPoint(start, 0);
    view->ImageToBitmap(skip);
    const unsigned state = modifyView->GetSplitPresentation().GetPointState(currentPoint, skip);
    removeOnDrop = (state & (horizontal ? CSplitPresentation::PS_NoHorizontal : CSplitPresentation::PS_NoVertical)) != 0;
}

// Relies on the last update for removeOnDrop, so the cursor shown during the drag and the outcome
// of the drop agree.
void CSplitMoveOperation::Finish()
{
    CSplitPresentation& split = modifyView->GetSplitPresentation();
    const bool horizontal = direction == SST_Horizontal;
    if (removeOnDrop) {
        if (horizontal)
            split.DeleteHorzSeparator(start);
        else
            split.DeleteVertSeparator(start);
    } else if (horizontal) {
        split.MoveHorzSeparator(start, currentPoint.y);
    } else {
        split.MoveVertSeparator(start, currentPoint.x);
    }
}

const wchar_t* CSplitMoveOperation::GetCursor() const
{
    if (removeOnDrop)
        return L"IDC_PU_DELSEPCURSOR";
    return direction == SST_Horizontal ? L"IDC_PU_HSPLITBARCURSOR" : L"IDC_PU_VSPLITBARCURSOR";
}

void CSplitMoveOperation::DoXorDragShape(CGContext* context) const
{
    DrawXorLine(context, lineStart, lineEnd, XP_Solid, RGB(0, 0, 0));
}

// ------------------------------------------------------------------------------------------- tool

CSplitTool::CSplitTool(CModifyImageView* view, int direction)
    : CBoxEditorToolExt(view), modifyView(view), direction(direction)
{
}

// The cast gives null when there is no click operation or when it is of another kind, such as the
// one that only shows a stop cursor; the result is then empty.
PObj::CRect CSplitTool::PreparedSeparatorLine() const
{
    if (const auto* split = dynamic_cast<const CSplitAddRemoveOperation*>(GetClickOperation()))
        return split->GetSepPosition();
    return PObj::CRect();
}

// Fills the drag slot when the point is on a line, and the click slot for adding, removing or
// showing a stop cursor. On a line without Command only the drag is offered; with Command both are
// filled, so a click removes the line and a drag moves it. Where two lines cross, the drag takes
// the horizontal one.
void CSplitTool::CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& clickSlot,
                                  CDragOperation*& dragSlot)
{
    if (clickSlot || dragSlot)
        POBJ_INTERNAL_ERROR();  // the slots are filled once
    const unsigned state = modifyView->GetSplitPresentation().GetPointState(point);
    if (state & CSplitPresentation::PS_OnHorizontal)
        dragSlot = new CSplitMoveOperation(modifyView, point, keyFlags, SST_Horizontal);
    else if (state & CSplitPresentation::PS_OnVertical)
        dragSlot = new CSplitMoveOperation(modifyView, point, keyFlags, SST_Vertical);
    if (dragSlot && !(keyFlags & KF_Command))
        return;
    int action = direction;
    // Alt swaps the direction of the tool and is tested before Command, so with both keys held the
    // click adds instead of removing. Command alone removes the line under the point, the vertical
    // one first at a crossing.
    if (keyFlags & KF_Alt)
        action = direction == SST_Vertical ? SST_Horizontal : SST_Vertical;
    else if (keyFlags & KF_Command)
        action = (state & CSplitPresentation::PS_OnVertical)     ? SST_RemoveVertical
                 : (state & CSplitPresentation::PS_OnHorizontal) ? SST_RemoveHorizontal
                                                                  : SST_None;
    // Only adding is held back by the PS_No flags. A removal passes through even though a point on
    // a line always carries such a flag.
    if (action == SST_Vertical && (state & CSplitPresentation::PS_NoVertical))
        clickSlot = new CShowCursorOperation(view, point, L"IDC_PU_VERTSEPSTOPCURSOR");
    else if (action == SST_Horizontal && (state & CSplitPresentation::PS_NoHorizontal))
        clickSlot = new CShowCursorOperation(view, point, L"IDC_PU_HORZSEPSTOPCURSOR");
    else
        clickSlot = new CSplitAddRemoveOperation(modifyView, point, action);
}
