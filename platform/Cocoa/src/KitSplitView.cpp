// Split views.
#include "Cocoa/NSSplitView.h"

#include <cmath>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNotification.h"

// Lines up child views as panes along one axis and lets the mouse move the dividers between them.
// Sizes come first, shared out over all panes or traded between two neighbours, and placePanes
// then derives every origin from them. Frame changes of panes are observed and lead back to
// placePanes, so the placing flag silences that path while the view itself is resizing. A drag
// runs from press to release through dragIndex, with the delegate narrowing the range before the
// divider is set.
NS_IMPLEMENT_CLASS(NSSplitView, NSView)

NSString* const NSSplitViewDidResizeSubviewsNotification = NSStr("NSSplitViewDidResizeSubviewsNotification").detach();

NSSplitView::~NSSplitView()
{
    // The observer blocks hold a bare pointer to this view, so they must be gone before it is.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void NSSplitView::setVertical(bool value)
{
    vertical = value;
    adjustSubviews();
}

void NSSplitView::setDividerStyle(NSSplitViewDividerStyle value)
{
    style = value;
    adjustSubviews();
}

CGFloat NSSplitView::dividerThickness() const
{
    // Layout, drawing and hit testing all ask here, so they agree on the gap.
    return style == NSSplitViewDividerStyleThin ? 1 : 9;
}

bool NSSplitView::isSubviewCollapsed(const NSView* subview) const
{
    return subview && (subview->isHidden() || along(subview->frame().size) <= 0);
}

void NSSplitView::didAddSubview(NSView* subview)
{
    // A pane that changes size moves its followers.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { placePanes(); }, NSViewFrameDidChangeNotification, subview);
}

void NSSplitView::willRemoveSubview(NSView* subview)
{
    // Takes back what didAddSubview registered, for this pane alone; the other panes stay
    // observed.
    NSNotificationCenter::defaultCenter()->removeObserver(this, NSViewFrameDidChangeNotification, subview);
}

void NSSplitView::placePanes()
{
    // A setFrame below can notify the observer, which calls this method again. The outer pass
    // already places every pane, so the inner one returns.
    if (placing)
        return;
    placing = true;
    const CGFloat t = std::isfinite(dividerThickness()) ? std::fmax(0.0, dividerThickness()) : 0;
    CGFloat at = 0;
    const NSSize b = bounds().size;
    // Works on a copy that holds references, so a change to the subviews during setFrame cannot
    // upset the loop. With a thickness of 9, panes 100 and 50 wide start at 0 and 109, and a third
    // at 168.
    for (const NSRef<NSView>& pane : std::vector<NSRef<NSView>>(subviews())) {
        const NSSize s = pane->frame().size;
        const NSRect f = vertical ? NSMakeRect(at, 0, s.width, b.height) : NSMakeRect(0, at, b.width, s.height);
        // Setting an equal frame is skipped, which spares needless change notifications.
        if (!NSEqualRects(f, pane->frame()))
            pane->setFrame(f);
        at += along(s) + t;
    }
    placing = false;
    setNeedsDisplay(true);
}

void NSSplitView::adjustSubviews()
{
    const std::vector<NSRef<NSView>> panes = subviews();
    if (!panes.empty()) {
        const CGFloat t = std::isfinite(dividerThickness()) ? std::fmax(0.0, dividerThickness()) : 0;
        // Gaps are counted for hidden panes too, just as placePanes steps over them. A width of
        // 209 with two panes and a thickness of 9 leaves 200.
        const CGFloat room = std::fmax(0.0, along(bounds().size) - t * static_cast<CGFloat>(panes.size() - 1));
        CGFloat total = 0;
        size_t open = 0;
        for (const NSRef<NSView>& p : panes)
            if (!p->isHidden()) {
                total += std::fmax(0.0, along(p->frame().size));
                ++open;
            }
        // Without the flag each resize could start a layout from a mix of old and new sizes.
        placing = true;
        for (const NSRef<NSView>& p : panes) {
            CGFloat size = 0;
            // Old proportions are kept: panes of 100 and 300 sharing 200 become 50 and 150. If no
            // visible pane has any size yet, they share equally; open cannot be 0 here, because
            // this pane is visible.
            if (!p->isHidden())
                size = total > 0 ? std::fmax(0.0, along(p->frame().size)) * room / total : room / static_cast<CGFloat>(open);
            const NSSize cross = bounds().size;
            p->setFrameSize(vertical ? NSMakeSize(size, cross.height) : NSMakeSize(cross.width, size));
        }
        // Must be cleared before the call below, which would otherwise return at once.
        placing = false;
        placePanes();
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(NSSplitViewDidResizeSubviewsNotification, this);
}

NSRect NSSplitView::dividerRectAtIndex(NSUInteger index) const
{
    const std::vector<NSRef<NSView>>& panes = subviews();
    // The last pane has no divider after it, and an index beyond it gets an empty rectangle as
    // well.
    if (index + 1 >= panes.size())
        return NSZeroRect;
    const NSRect f = panes[index]->frame();
    const CGFloat t = dividerThickness();
    // Starts where the pane ends, so it is right only after placePanes has run.
    return vertical ? NSMakeRect(CGRectGetMaxX(f), 0, t, bounds().size.height)
                    : NSMakeRect(0, CGRectGetMaxY(f), bounds().size.width, t);
}

void NSSplitView::drawDividerInRect(NSRect rect)
{
    NSColorSetFill(NSColorWithCalibratedWhite(0.6, 1));
    NSRectFillUsingOperation(rect, NSCompositingOperationSourceOver);
}

void NSSplitView::drawRect(NSRect)
{
    // Adding 1 to the index, and not taking 1 from the unsigned size, keeps the loop from running
    // when there are no panes.
    for (NSUInteger i = 0; i + 1 < subviews().size(); ++i)
        drawDividerInRect(dividerRectAtIndex(i));
}

void NSSplitView::setPositionOfDivider(CGFloat position, NSInteger dividerIndex)
{
    const std::vector<NSRef<NSView>> panes = subviews();
    if (dividerIndex < 0 || static_cast<size_t>(dividerIndex) + 1 >= panes.size() || !std::isfinite(position))
        return;
    NSView* before = panes[static_cast<size_t>(dividerIndex)];
    NSView* after = panes[static_cast<size_t>(dividerIndex) + 1];
    const CGFloat start = vertical ? before->frame().origin.x : before->frame().origin.y;
    const CGFloat end = vertical ? CGRectGetMaxX(after->frame()) : CGRectGetMaxY(after->frame());
    const CGFloat t = dividerThickness();
    // The position is where the divider starts. Both panes together keep their span, so later
    // panes stay put. For a span from 0 to 209 and a thickness of 9, position 250 is held to 200
    // and the second pane gets 0.
    CGFloat first = std::fmin(std::fmax(0.0, position - start), std::fmax(0.0, end - start - t));
    CGFloat second = std::fmax(0.0, end - start - t - first);
    placing = true;
    // A pane squeezed to nothing is hidden, and shown again once it has room.
    before->setHidden(first <= 0);
    after->setHidden(second <= 0);
    const CGFloat cross = vertical ? bounds().size.height : bounds().size.width;
    before->setFrameSize(vertical ? NSMakeSize(first, cross) : NSMakeSize(cross, first));
    after->setFrameSize(vertical ? NSMakeSize(second, cross) : NSMakeSize(cross, second));
    placing = false;
    placePanes();
    NSNotificationCenter::defaultCenter()->postNotificationName(NSSplitViewDidResizeSubviewsNotification, this);
}

void NSSplitView::mouseDown(NSEvent* event)
{
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    for (NSUInteger i = 0; i + 1 < subviews().size(); ++i) {
        // A thin divider is grabbed a little around it.
        const NSRect r = CGRectInset(dividerRectAtIndex(i), vertical ? -3 : 0, vertical ? 0 : -3);
        if (NSPointInRect(p, r)) {
            dragIndex = static_cast<NSInteger>(i);
            return;
        }
    }
}

void NSSplitView::mouseDragged(NSEvent* event)
{
    if (dragIndex < 0)
        return;
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const std::vector<NSRef<NSView>> panes = subviews();
    NSView* before = panes[static_cast<size_t>(dragIndex)];
    NSView* after = panes[static_cast<size_t>(dragIndex) + 1];
    const CGFloat start = vertical ? before->frame().origin.x : before->frame().origin.y;
    // The thickness comes off because limits and positions are measured at the divider's leading
    // edge.
    const CGFloat end = (vertical ? CGRectGetMaxX(after->frame()) : CGRectGetMaxY(after->frame())) - dividerThickness();
    CGFloat minimum = start, maximum = end;
    if (splitDelegate) {
        minimum = splitDelegate->constrainMinCoordinate(this, start, dragIndex);
        maximum = splitDelegate->constrainMaxCoordinate(this, end, dragIndex);
    }
    CGFloat position = vertical ? p.x : p.y;
    // Beyond half the way from a limit to the edge, a pane the delegate lets go collapses.
    if (position < minimum) {
        // With the pane starting at 0 and a minimum of 100, a pointer at 40 collapses it, while
        // one at 60 leaves it at 100. Without a delegate the limits are the edges themselves.
        const bool collapse = splitDelegate && splitDelegate->canCollapseSubview(this, before) &&
                              position < start + (minimum - start) / 2;
        position = collapse ? start : minimum;
    } else if (position > maximum) {
        const bool collapse = splitDelegate && splitDelegate->canCollapseSubview(this, after) &&
                              position > maximum + (end - maximum) / 2;
        position = collapse ? end : maximum;
    }
    setPositionOfDivider(position, dragIndex);
}

void NSSplitView::mouseUp(NSEvent*)
{
    // Back to the value mouseDragged takes for no drag.
    dragIndex = -1;
}
