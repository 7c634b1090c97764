// The split view.
#include "VQUIKit/VQSplitView.h"

#include <cmath>

#include "Cocoa/NSNotification.h"
#include "Cocoa/NSWindow.h"

// Draws a split view with a thin divider of settable colour and thickness, and collapses or
// expands panes on request. Two tables carry the state between calls: the index set of collapsed
// panes, and the pane sizes noted just before a collapse. Programmatic changes go through
// toggleSubview, which updates both tables itself. A divider dragged by the user arrives as a
// resize notification instead, and didResizeSubviews then compares each pane with the index set
// and tells the delegate about the differences.
NS_IMPLEMENT_CLASS(CVQSplitView, NSSplitView)

CVQSplitView::CVQSplitView(NSRect frame) : NSSplitView(frame)
{
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification* n) { didResizeSubviews(n); }, NSSplitViewDidResizeSubviewsNotification, this);
    appearance = NSMake<CVQAppearance>(this);
    NSSplitView::setDividerStyle(NSSplitViewDividerStyleThin);
    thickness = 1.0;
    color = NSColorWithCalibratedWhite(122.0 / 255, 1.0);
}

CVQSplitView::~CVQSplitView()
{
    // The observer block holds a plain pointer to this object, so it has to be gone before the
    // object is.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void CVQSplitView::setDelegate(CVQSplitViewDelegate* value)
{
    kitDelegate = value;
    NSSplitView::setDelegate(value);
    // The optional methods are looked up once, here. A delegate that is not an NSObject cannot be
    // asked and counts as answering all three; a null delegate answers none.
    const auto* o = dynamic_cast<const NSObject*>(value);
    answersMinSize = value && (!o || o->respondsToSelector("splitView:minSizeOfSubview:"));
    answersCollapse = value && (!o || o->respondsToSelector("splitView:didCollapseSubview:"));
    answersExpand = value && (!o || o->respondsToSelector("splitView:didExpandSubview:"));
}

void CVQSplitView::setDividerStyle(NSSplitViewDividerStyle)
{
    NSSplitView::setDividerStyle(NSSplitViewDividerStyleThin);
}

void CVQSplitView::setDividerColor(NSColor* value)
{
    // Colours are compared by address, so an equal colour in another object still causes a redraw.
    if (value == color.get())
        return;
    color = NSRef<NSColor>::retain(value);
    setNeedsDisplay(true);
}

void CVQSplitView::setDividerThickness(CGFloat value)
{
    if (value == thickness)
        return;
    NSParameterAssertText(std::isfinite(value) && value >= 0, "dividerThickness is finite and not negative");
    thickness = value;
    // The divider takes its room from the panes, so they are laid out again.
    adjustSubviews();
}

void CVQSplitView::drawDividerInRect(NSRect rect)
{
    const bool main = window() && window()->isMainWindow();
    NSColorSetFill(main ? color.get() : NSColor_VQUIKit::desaturatedColor(color).get());
    NSRectFillUsingOperation(rect, NSCompositingOperationSourceOver);
}

void CVQSplitView::drawRect(NSRect dirtyRect)
{
    if (appearance && appearance->view())
        appearance->drawWithFrame(bounds(), dirtyRect);
    NSSplitView::drawRect(dirtyRect);
}

void CVQSplitView::willRemoveSubview(NSView* subview)
{
    // The table is keyed by address. A stale entry could hand its size to a later view allocated
    // at the same place.
    sizes.erase(subview);
    NSSplitView::willRemoveSubview(subview);
}

NSView* CVQSplitView::subviewAtIndex(NSUInteger index) const
{
    return index < subviews().size() ? subviews()[index].get() : nullptr;
}

NSUInteger CVQSplitView::indexOfSubview(const NSView* subview) const
{
    for (size_t i = 0; i < subviews().size(); ++i)
        if (subviews()[i].get() == subview)
            return i;
    return NSNotFound;
}

NSSize CVQSplitView::minSizeForSubview(NSView* subview)
{
    if (answersMinSize) {
        const NSSize s = kitDelegate->splitViewMinSizeOfSubview(this, subview);
        // A size that cannot be laid out counts as 0.
        return NSMakeSize(std::isfinite(s.width) && s.width > 0 ? s.width : 0,
                          std::isfinite(s.height) && s.height > 0 ? s.height : 0);
    }
    return NSMakeSize(200, 200);
}

NSSize CVQSplitView::rememberedSizeOfSubview(const NSView* subview) const
{
    // A pane never collapsed gives zero, which lets the minimum size win when toggleSubview takes
    // the larger of the two.
    auto it = sizes.find(subview);
    return it == sizes.end() ? NSZeroSize : it->second;
}

void CVQSplitView::didResizeSubviews(NSNotification*)
{
    // Outside a drag toggleSubview keeps the index set current, so there is nothing to compare.
    if (!isInLiveDividerDrag())
        return;
    for (NSUInteger i = 0; i < subviews().size(); ++i) {
        NSRef<NSView> pane = subviews()[i];
        const bool isCollapsed = isSubviewCollapsed(pane);
        // The notification repeats while the divider moves. Checking against the set reports a
        // collapse once, at the step where the state changes.
        if (isCollapsed && !collapsed->containsIndex(i)) {
            if (answersCollapse)
                kitDelegate->splitViewDidCollapseSubview(this, pane);
            collapsed->addIndex(i);
        } else if (!isCollapsed && collapsed->containsIndex(i)) {
            if (answersExpand)
                kitDelegate->splitViewDidExpandSubview(this, pane);
            collapsed->removeIndex(i);
        }
    }
}

void CVQSplitView::toggleSubview(NSView* subview, bool animated)
{
    const NSUInteger i = indexOfSubview(subview);
    NSParameterAssertText(i != NSNotFound, "subviewIndex != NSNotFound");
    NSRef<NSView> p = NSRef<NSView>::retain(subview);
    // The space goes to or comes from the pane before this one, or from the second pane when this
    // is the first: pane 2 pairs with 1, pane 0 with 1. A lone pane has no sibling and fails the
    // assertion below.
    NSRef<NSView> s = NSRef<NSView>::retain(subviewAtIndex(i == 0 ? 1 : i - 1));
    NSParameterAssertText(s != nullptr, "sibling");
    const NSSize f = frame().size;
    NSSize pTarget, sTarget;
    if (!collapsed->containsIndex(i) && p->frame().size.height != 0) {
        // Noted before the pane shrinks, because its frame no longer tells the old size
        // afterwards.
        sizes[p.get()] = p->frame().size;
        if (isVertical()) {
            pTarget = NSMakeSize(0, p->frame().size.height);
            sTarget = NSMakeSize(f.width, s->frame().size.height);
        } else {
            pTarget = NSMakeSize(p->frame().size.width, 0);
            sTarget = NSMakeSize(s->frame().size.width, f.height);
        }
        collapsed->addIndex(i);
    } else {
        // Unhidden before it grows, or the animation would run unseen.
        p->setHidden(false);
        const NSSize m = minSizeForSubview(p);
        const NSSize r = rememberedSizeOfSubview(p);
        if (isVertical()) {
            // With 150 remembered, a minimum of 200, a split view 800 wide and a divider of 1, the
            // pane gets 200 and the sibling 599. The sibling stops at 0 when the pane needs more
            // than there is.
            const double w = std::max(r.width, m.width);
            pTarget = NSMakeSize(w, p->frame().size.height);
            sTarget = NSMakeSize(std::max(0.0, f.width - w - dividerThickness()), s->frame().size.height);
        } else {
            const double h = std::max(r.height, m.height);
            pTarget = NSMakeSize(p->frame().size.width, h);
            sTarget = NSMakeSize(s->frame().size.width, std::max(0.0, f.height - h - dividerThickness()));
        }
        collapsed->removeIndex(i);
    }
    NSRef<CVQSplitView> self = NSRef<CVQSplitView>::retain(this);
    if (animated) {
        NSAnimationContext_VQUIKit::runAnimationGroup(
            [&](NSAnimationContext*) {
                NSAnimator(p).setFrameSize(pTarget);
                NSAnimator(s).setFrameSize(sTarget);
            },
            [self, i] {
                // This runs after the animation, so the pane is looked up again by index and may
                // be gone; the captured reference keeps the split view alive until then.
                if (NSView* pane = self->subviewAtIndex(i))
                    pane->setHidden(pane->frame().size.width == 0 || pane->frame().size.height == 0);
            },
            0.2, NSAnimationContext_VQUIKit::timingFunctionEaseInEaseOut());
    } else {
        if (!isInLiveDividerDrag()) {
            p->setFrameSize(pTarget);
            s->setFrameSize(sTarget);
        }
        if (NSView* pane = subviewAtIndex(i))
            pane->setHidden(pane->frame().size.height == 0);
    }
}

void CVQSplitView::collapseSubview(NSView* subview, bool animated)
{
    const NSUInteger i = indexOfSubview(subview);
    // An unknown view is passed on so that the assertion in toggleSubview reports it, whereas
    // expandSubview ignores one.
    if (i == NSNotFound || !collapsed->containsIndex(i))
        toggleSubview(subview, animated);
}

void CVQSplitView::expandSubview(NSView* subview, bool animated)
{
    const NSUInteger i = indexOfSubview(subview);
    if (i != NSNotFound && collapsed->containsIndex(i))
        toggleSubview(subview, animated);
}
