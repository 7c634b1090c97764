// The scroll position of an editor page, its moves and the shift saver.
#include <algorithm>
#include <cmath>

#include "PObj/ShellPortCalls.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/EditorViewSettings.h"

// Keeps the scroll position of an editor page in visible coordinates, bounded by the page and the
// item tree together. Steps, thumb moves, jumps to the ends and requests to show a rectangle each
// work out a new position; Update clamps it, tells the listeners and sets the scroll bars. The
// thumb and end moves write the position alone and take effect with the next Update, while
// SetScreenPosition does both. The shift saver stores the screen's place as a fraction of the page
// and restores it when destroyed, so the place survives a change of the page's visible size.
void CScrollSystemX::Create(CRenderSystemX* system) { link.AttachRenderSystemLink(system); }

void CScrollSystemX::Delete()
{
    // Everything Update compares against is forgotten. With updated false, the first Update after
    // a new Create notifies even if the values happen to match.
    position = lastPosition = PObj::CPoint();
    lastScreenSize = PObj::CSize();
    lastTreeRect = PObj::CRect();
    lastScale = 0;
    updated = false;
    link.DetachRenderSystemLink();
}

PObj::CSize CScrollSystemX::screenSize() const { return link.ViewportSystem()->GetScreenSize(); }

// The border is added after the conversion, so its width does not grow with the scale.
PObj::CRect CScrollSystemX::GetPageRect() const
{
    PObj::CRect page = link.ScaleSystem()->RenderToVisible(PObj::CRect(PObj::CPoint(0, 0), link.RenderSystem()->GetPageSize()));
    IEditorViewSettings* settings = link.EditorSettings();
    if (settings->HasPageBorder()) {
        const PObj::CSize border = settings->GetWindowBorderSize();
        page.InflateRect(border.cx, border.cy);
    }
    return page;
}

PObj::CRect CScrollSystemX::GetTreeRect() const
{
    CEditorItem* root = link.Tree();
    // Without a tree the rectangle is empty, and GetBoundRect falls back to the page.
    if (root == nullptr)
        return PObj::CRect();
    PObj::CRect tree = link.ScaleSystem()->RenderToVisible(root->GetRenderedRect());
    if (link.EditorSettings()->IsKeepingToPageLayout()) {
        // Leaves room for the border that is drawn around an active item, so an item at the tree's
        // edge can be scrolled fully into view.
        const PObj::CSize margin = DrawSupport::ActiveBorderInflate();
        tree.InflateRect(margin.cx, margin.cy);
    }
    return tree;
}

// Tree items may stick out of the page, so the start of the range can be negative: a page from 0
// to 800 and a tree from -20 to 700 give -20 to 800.
PObj::CRect CScrollSystemX::GetBoundRect() const
{
    const PObj::CRect page = GetPageRect(), tree = GetTreeRect();
    if (tree.IsRectEmpty())
        return page;
    if (page.IsRectEmpty())
        return tree;
    PObj::CRect bound;
    bound.UnionRect(page, tree);
    return bound;
}

void CScrollSystemX::SetScreenPosition(const PObj::CPoint& value)
{
    position = value;
    Update();
}

// Clamps the position, and if anything differs from the last call runs the listeners in a fixed
// order: before, render scroll, visible scroll, after.
void CScrollSystemX::Update()
{
    const PObj::CRect bound = GetBoundRect();
    const PObj::CSize screen = screenSize();
    // The outer max must win. With a range 0 to 2000 and a screen of 800, a position of 1500
    // becomes 1200; with a range 0 to 500 the inner min gives -300 and the max brings it back to
    // 0, so short content sticks to its start.
    position.x = std::max(static_cast<int>(bound.left), std::min(static_cast<int>(bound.right) - screen.cx, static_cast<int>(position.x)));
    position.y = std::max(static_cast<int>(bound.top), std::min(static_cast<int>(bound.bottom) - screen.cy, static_cast<int>(position.y)));
    const PObj::CRect tree = GetTreeRect();
    const unsigned scale = static_cast<unsigned>(link.ScaleSystem()->GetScale());
    // Compared after the clamp, so a scroll past the end that changes nothing sends no
    // notification.
    if (updated && tree == lastTreeRect && screen == lastScreenSize && position == lastPosition && scale == lastScale)
        return;
    listeners.Notify([](IScrollSystemNotification* sink) { sink->NotifyBeforeUpdate(); });
    // Old minus new is the way the content moves on the screen: scrolling down from 100 to 150
    // gives -50.
    const PObj::CPoint shift(lastPosition.x - position.x, lastPosition.y - position.y);
    const PObj::CPoint renderShift = link.ScaleSystem()->VisibleToRender(shift);
    listeners.Notify([&](IScrollSystemNotification* sink) { sink->NotifyRenderScroll(renderShift); });
    listeners.Notify([&](IScrollSystemNotification* sink) { sink->NotifyVisibleScroll(shift); });
    if (!link.RenderSystem()->IsPrinting()) {
        CViewportSystem* viewport = link.ViewportSystem();
        // The thumb is counted from the start of the range: with a top of -20, position 30 is sent
        // as 50. VScrollTo and HScrollTo add the start back.
        viewport->SetScrollData(1, bound.Height(), screen.cy + 1, position.y - bound.top);
        viewport->SetScrollData(0, bound.Width(), screen.cx + 1, position.x - bound.left);
    }
    // Recorded before the last notification, so a listener that calls Update again without a
    // change returns at the comparison above.
    lastTreeRect = tree;
    lastScreenSize = screen;
    lastPosition = position;
    lastScale = scale;
    updated = true;
    const PObj::CSize treeSize = tree.Size();
    listeners.Notify([&](IScrollSystemNotification* sink) { sink->NotifyAfterUpdate(treeSize); });
}

// --- steps ------------------------------------------------------------------------------------------

// The line and page steps look for the line edges of the laid-out text near the screen's edge, so
// that a step never cuts a line; without an edge in the band they move by the plain fractions.
bool CScrollSystemX::findLineEdge(int bandTop, int bandBottom, int type, int& edge) const
{
    CEditorItem* root = link.Tree();
    if (root == nullptr)
        return false;
    const PObj::CRect screen(position, screenSize());
    const PObj::CRect band(screen.left, bandTop, screen.right, bandBottom);
    // The search works in render coordinates, so the band is converted on the way in and the found
    // edge on the way out. The caller's edge is written only on success.
    CFindScrollLinePositionCommand search(link.ScaleSystem()->VisibleToRender(band), static_cast<TScrollLinePositionSearchType>(type));
    if (!search.Execute(root))
        return false;
    edge = link.ScaleSystem()->RenderToVisible(search.GetPosition());
    return true;
}

// Brings a line edge above the screen to its top. With a height of 1000 and the top at 500 the
// band is 300 to 499; an edge at 350 moves the screen up by 150. An edge 300 or more away is
// refused, and the step is then a fifth of the height, 200.
void CScrollSystemX::VScrollLineUp()
{
    const int height = screenSize().cy, top = position.y;
    int found = 0;
    if (findLineEdge(top - height / 5, top - 1, SLP_LineUp, found) && top - found < 3 * height / 10)
        moveBy(0, -(top - found));
    else
        VScrollUp(1, 5);
}

// Mirrors the step up at the lower side, bringing the found edge to the screen's bottom: with the
// bottom at 1500, an edge at 1620 moves down by 120.
void CScrollSystemX::VScrollLineDown()
{
    const int height = screenSize().cy, bottom = position.y + height;
    int found = 0;
    if (findLineEdge(bottom + 1, bottom + height / 5, SLP_LineDown, found) && found - bottom < 3 * height / 10)
        moveBy(0, found - bottom);
    else
        VScrollDown(1, 5);
}

// Looks in the top fifth of the screen and makes the edge found there the new bottom, so the line
// cut at the top shows whole. Height 1000, top 2000 and an edge at 2100 move up by 900. The max
// keeps the step at four fifths or more, here 800.
void CScrollSystemX::VScrollPageUp()
{
    const int height = screenSize().cy, top = position.y, bottom = top + height;
    int found = 0;
    if (findLineEdge(top, top + height / 5, SLP_PageUp, found))
        moveBy(0, -std::max(bottom - found, 4 * height / 5));
    else
        VScrollUp(4, 5);
}

// Looks in the bottom fifth and makes the edge found there the new top: height 1000, top 2000 and
// an edge at 2950 move down by 950.
void CScrollSystemX::VScrollPageDown()
{
    const int height = screenSize().cy, top = position.y, bottom = top + height;
    int found = 0;
    if (findLineEdge(bottom - height / 5, bottom, SLP_PageDown, found))
        moveBy(0, std::max(found - top, 4 * height / 5));
    else
        VScrollDown(4, 5);
}

// MulDiv rounds to the nearest whole number, so a fifth of 999 is 200 and not 199.
void CScrollSystemX::VScrollUp(int numerator, int denominator) { moveBy(0, -MulDiv(screenSize().cy, numerator, denominator)); }
void CScrollSystemX::VScrollDown(int numerator, int denominator) { moveBy(0, MulDiv(screenSize().cy, numerator, denominator)); }
void CScrollSystemX::HScrollLineLeft() { HScrollLeft(1, 5); }
void CScrollSystemX::HScrollLineRight() { HScrollRight(1, 5); }
void CScrollSystemX::HScrollPageLeft() { HScrollLeft(4, 5); }
void CScrollSystemX::HScrollPageRight() { HScrollRight(4, 5); }
void CScrollSystemX::HScrollLeft(int numerator, int denominator) { moveBy(-MulDiv(screenSize().cx, numerator, denominator), 0); }
void CScrollSystemX::HScrollRight(int numerator, int denominator) { moveBy(MulDiv(screenSize().cx, numerator, denominator), 0); }

void CScrollSystemX::VScrollTo(int thumb)
{
    const PObj::CRect bound = GetBoundRect();
    // The last valid thumb shows the end of the range: a range of 2000 with a screen of 800
    // accepts 0 to 1200.
    if (thumb < 0 || thumb > bound.Height() - screenSize().cy) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    position.y = bound.top + thumb;
}

void CScrollSystemX::HScrollTo(int thumb)
{
    const PObj::CRect bound = GetBoundRect();
    if (thumb < 0 || thumb > bound.Width() - screenSize().cx) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    position.x = bound.left + thumb;
}

// The thumb value matters for SB_ThumbTrack alone. The top and bottom codes go to a corner, so
// they change the horizontal position as well. Unknown codes are ignored.
void CScrollSystemX::OnVScroll(unsigned code, int thumb)
{
    switch (code) {
    case SB_LineUp: VScrollLineUp(); break;
    case SB_LineDown: VScrollLineDown(); break;
    case SB_PageUp: VScrollPageUp(); break;
    case SB_PageDown: VScrollPageDown(); break;
    case SB_ThumbTrack: VScrollTo(thumb); break;
    case SB_Top: ScrollTopLeft(); break;
    case SB_Bottom: ScrollBottomRight(); break;
    default: break;
    }
}

void CScrollSystemX::OnHScroll(unsigned code, int thumb)
{
    switch (code) {
    // Line codes share the page step here, four fifths of the screen width.
    case SB_LineUp:
    case SB_PageUp: HScrollPageLeft(); break;
    case SB_LineDown:
    case SB_PageDown: HScrollPageRight(); break;
    case SB_ThumbTrack: HScrollTo(thumb); break;
    case SB_Top: ScrollTopLeft(); break;
    case SB_Bottom: ScrollBottomRight(); break;
    default: break;
    }
}

namespace {
// Whether a scroll code moves along one axis: position, range start and end, screen extent.
bool canScroll(unsigned code, int thumb, int at, int first, int last, int extent)
{
    // A position at either end blocks that direction: in a range 0 to 2000 with an extent of 800,
    // position 1200 allows back but not forward.
    const bool back = at > first, forward = at < last - extent;
    switch (code) {
    case CScrollSystemX::SB_LineUp:
    case CScrollSystemX::SB_PageUp:
    case CScrollSystemX::SB_Top: return back;
    case CScrollSystemX::SB_LineDown:
    case CScrollSystemX::SB_PageDown:
    case CScrollSystemX::SB_Bottom: return forward;
    case CScrollSystemX::SB_ThumbTrack: {
        // The thumb is relative to the range start, so first -20 and thumb 70 aim at 50. A target
        // equal to the current position is accepted even where neither direction is open.
        const int target = first + thumb;
        return (target < at && back) || (target > at && forward) || target == at;
    }
    default: return false;
    }
}
}  // namespace

bool CScrollSystemX::CanVScroll(unsigned code, int thumb) const
{
    const PObj::CRect bound = GetBoundRect();
    return canScroll(code, thumb, position.y, bound.top, bound.bottom, screenSize().cy);
}

bool CScrollSystemX::CanHScroll(unsigned code, int thumb) const
{
    const PObj::CRect bound = GetBoundRect();
    return canScroll(code, thumb, position.x, bound.left, bound.right, screenSize().cx);
}

// --- ends -------------------------------------------------------------------------------------------

void CScrollSystemX::ScrollTopLeft() { position = GetBoundRect().TopLeft(); }

// The max keeps content smaller than the screen at its start, as the clamp in Update does.
void CScrollSystemX::ScrollBottomRight()
{
    const PObj::CRect bound = GetBoundRect();
    const PObj::CSize screen = screenSize();
    position.x = std::max(static_cast<int>(bound.left), static_cast<int>(bound.right) - screen.cx);
    position.y = std::max(static_cast<int>(bound.top), static_cast<int>(bound.bottom) - screen.cy);
}

void CScrollSystemX::ScrollBottomLeft()
{
    ScrollBottomRight();
    position.x = GetBoundRect().left;
}

// Goes to the top but keeps the wanted x as far as the range allows.
void CScrollSystemX::ScrollTop(int x)
{
    const PObj::CRect bound = GetBoundRect();
    position.y = bound.top;
    position.x = std::max(static_cast<int>(bound.left), std::min(static_cast<int>(bound.right) - screenSize().cx, x));
}

void CScrollSystemX::ScrollBottom(int x)
{
    // Called for the clamped x; the y it sets is replaced below.
    ScrollTop(x);
    const PObj::CRect bound = GetBoundRect();
    position.y = std::max(static_cast<int>(bound.top), static_cast<int>(bound.bottom) - screenSize().cy);
}

// Aims at the page's corner, border included, which differs from the range's corner when the tree
// sticks out to the left or top.
void CScrollSystemX::ScrollPageTopLeft() { position = GetPageRect().TopLeft(); }

// --- into view --------------------------------------------------------------------------------------

namespace {
// One axis of a placement: the new start of [start, end) inside [first, last).
int placeAxis(int start, int end, int first, int last, bool always, bool margin, bool toStart, bool toEnd)
{
    const bool inside = start >= first && end <= last;
    // A segment that already fits stays where it is unless placement is forced.
    if (inside && !always)
        return start;
    if (toStart && toEnd) {
        POBJ_INTERNAL_ERROR();  // both sides asked for
        return start;
    }
    // free is negative when the segment is longer than the screen; the margins below are then
    // dropped.
    const int size = end - start, free = (last - first) - size;
    const int before = start - first, after = last - end;
    if (!toStart && !toEnd) {
        // Negative values are overhangs. The nearer side is chosen, the start on a tie: 900 to
        // 1000 in a screen of 0 to 800 has before 900 and after -200, so it goes to the end and
        // starts at 700.
        if (before < 0 || after < 0) {
            if (std::abs(after) < std::abs(before))
                toEnd = true;
            else
                toStart = true;
        } else if (always && margin) {
            // The two gaps add up to the free space, so half of it centres the segment: a size of
            // 200 in 0 to 800 starts at 300.
            return first + (before + after) / 2;
        } else {
            return start;
        }
    }
    // The margin is a quarter of the free space: a size of 200 in 0 to 800 leaves 600, so the
    // start is 150 here and 450 when placed at the end.
    if (toStart)
        return first + (margin && free > 0 ? free / 4 : 0);
    return last - size - (margin && free > 0 ? free / 4 : 0);
}
}  // namespace

// Places the two axes independently and keeps the size. The result is where the rectangle should
// appear, in the same coordinates as the screen.
PObj::CRect CScrollSystemX::PlaceRect(const PObj::CRect& rect, const PObj::CRect& screen, unsigned flags)
{
    const int left = placeAxis(rect.left, rect.right, screen.left, screen.right, (flags & SP_PlaceHorizontally) != 0,
                               (flags & SP_HorizontalMargin) != 0, (flags & SP_Left) != 0, (flags & SP_Right) != 0);
    const int top = placeAxis(rect.top, rect.bottom, screen.top, screen.bottom, (flags & SP_PlaceVertically) != 0,
                              (flags & SP_VerticalMargin) != 0, (flags & SP_Top) != 0, (flags & SP_Bottom) != 0);
    return PObj::CRect(PObj::CPoint(left, top), rect.Size());
}

void CScrollSystemX::ScrollIntoView(const PObj::CRect& rect)
{
    const PObj::CRect visible = link.ScaleSystem()->RenderToVisible(rect);
    const PObj::CRect target = PlaceRect(visible, link.ViewportSystem()->GetViewScreenRect(), SP_HorizontalMargin);
    // The screen moves by as much as the rectangle is off its place: a left edge at 900 with a
    // target of 450 scrolls right by 450. A rectangle already in view gives zero on both axes.
    moveBy(visible.left - target.left, visible.top - target.top);
}

void CScrollSystemX::ScrollIntoViewTop(const PObj::CRect& rect)
{
    const PObj::CRect visible = link.ScaleSystem()->RenderToVisible(rect);
    // Both axes are forced: the top goes to the screen's top without a margin, and a rectangle
    // that fits horizontally is centred.
    const PObj::CRect target = PlaceRect(visible, link.ViewportSystem()->GetViewScreenRect(),
                                         SP_PlaceHorizontally | SP_PlaceVertically | SP_HorizontalMargin | SP_Top);
    moveBy(visible.left - target.left, visible.top - target.top);
}

// --- wheel ------------------------------------------------------------------------------------------

void CScrollSystemX::VMouseScroll(int delta) { moveBy(0, -MulDiv(screenSize().cy, delta, 1200)); }
// A positive delta scrolls towards the start. One Windows wheel notch, 120, moves a tenth of the
// screen.
void CScrollSystemX::HMouseScroll(int delta) { moveBy(-MulDiv(screenSize().cx, delta, 1200), 0); }

// --- shift saver --------------------------------------------------------------------------------------

CScrollShiftSaver::CScrollShiftSaver(CRenderSystemX* value) : system(value)
{
    if (system == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const PObj::CRect page = pageRect();
    const PObj::CPoint screen = system->ViewportSystem()->GetViewScreenRect().TopLeft();
    // With a page 1000 wide starting at 0, a screen at 250 gives 0.25; if the page later becomes
    // 2000 wide, restore aims at 500. An empty page gives 0 and avoids the division.
    horizontal = page.Width() > 0 ? static_cast<double>(screen.x - page.left) / page.Width() : 0;
    vertical = page.Height() > 0 ? static_cast<double>(screen.y - page.top) / page.Height() : 0;
}

CScrollShiftSaver::~CScrollShiftSaver()
{
    // The scroll system may have been taken down during the saver's life; there is then no
    // position to restore.
    if (system == nullptr || !system->ScrollSystem()->IsCreated())
        return;
    // An exception leaving a destructor would end the program, so it is reported here and its
    // object released.
    try {
        restore();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CScrollShiftSaver::restore()
{
    // Measured again, because the page's visible size may have changed since the constructor.
    const PObj::CRect page = pageRect();
    const PObj::CPoint target(static_cast<int>(std::floor(horizontal * page.Width())) + page.left,
                              static_cast<int>(std::floor(vertical * page.Height())) + page.top);
    const PObj::CPoint screen = system->ViewportSystem()->GetViewScreenRect().TopLeft();
    CScrollSystemX* scroll = system->ScrollSystem();
    const PObj::CPoint at = scroll->ScreenPosition();
    // Only the difference between the wanted and the present corner is applied, since the view
    // rectangle's corner need not equal the scroll position. The call also clamps and notifies.
    scroll->SetScreenPosition(PObj::CPoint(at.x + target.x - screen.x, at.y + target.y - screen.y));
}

// Taken without the window border, unlike GetPageRect: the border does not scale and would distort
// the fraction.
PObj::CRect CScrollShiftSaver::pageRect() const
{
    return system->ScaleSystem()->RenderToVisible(PObj::CRect(PObj::CPoint(0, 0), system->GetPageSize()));
}
