// Responders and views: the tree, geometry, drawing and scrolling.
#include <algorithm>
#include <utility>
#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSWindow.h"
#include "ControlLook.h"
#include "PObj/Base.h"

// Keeps the view tree and turns marks into drawing. A view owns its children and points back
// plainly to its parent and window; addSubview, removeFromSuperview and the destructor keep these
// links in step. Geometry rests on transformToSuperview: conversion, hit testing, visibility and
// drawing combine it or its inverse. Changes add to a view's dirty rectangle and notify the
// display; a later displayIfNeeded goes down the tree, displayRect climbs to an opaque ancestor,
// and drawTree paints from there and clears the marks. Events and actions that a responder does
// not handle go up the chain.
NS_IMPLEMENT_CLASS(NSResponder, NSObject)
NS_IMPLEMENT_CLASS(NSView, NSResponder)

NSString* const NSViewFrameDidChangeNotification = NSStr("NSViewFrameDidChangeNotification").detach();
NSString* const NSViewBoundsDidChangeNotification = NSStr("NSViewBoundsDidChangeNotification").detach();

// --- NSResponder: everything goes up the chain --------------------------------------------------

#define NS_PASS_UP(method)                       \
    void NSResponder::method(NSEvent* event)     \
    {                                            \
        if (next)                                \
            next->method(event);                 \
    }
// An override that does not call the base method stops the event there; at a responder with no
// next one the event is dropped.
NS_PASS_UP(mouseDown)
NS_PASS_UP(mouseUp)
NS_PASS_UP(mouseDragged)
NS_PASS_UP(mouseMoved)
NS_PASS_UP(mouseEntered)
NS_PASS_UP(mouseExited)
NS_PASS_UP(rightMouseDown)
NS_PASS_UP(rightMouseUp)
NS_PASS_UP(rightMouseDragged)
NS_PASS_UP(keyDown)
NS_PASS_UP(keyUp)
NS_PASS_UP(flagsChanged)
NS_PASS_UP(scrollWheel)
NS_PASS_UP(magnifyWithEvent)
NS_PASS_UP(cursorUpdate)
#undef NS_PASS_UP

bool NSResponder::tryToPerform(SEL action, NSObject* argument)
{
    for (NSResponder* responder = this; responder; responder = responder->next) {
        if (responder->respondsToSelector(action)) {
            // The action may take the responder out of its tree and release it.
            NSRef<NSObject> hold = NSRef<NSObject>::retain(responder);
            responder->performSelector(action, argument);
            return true;
        }
    }
    return false;
}

// --- NSView --------------------------------------------------------------------------------------

namespace {

NSPoint Apply(NSPoint p, const CGAffineTransform& t)
{
    return CGPointApplyAffineTransform(p, t);
}

NSRect Apply(NSRect r, const CGAffineTransform& t)
{
    return CGRectApplyAffineTransform(r, t);
}

// Makes the context current for a view while it draws, and puts back the previous one.
class CurrentContextScope {
public:
    CurrentContextScope(CGContextRef port, bool flipped)
        : previous(NSRef<NSGraphicsContext>::retain(NSGraphicsContext::currentContext()))
    {
        NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, flipped);
        NSGraphicsContext::setCurrentContext(context);
    }
    ~CurrentContextScope() { NSGraphicsContext::setCurrentContext(previous); }

private:
    NSRef<NSGraphicsContext> previous;
};

// Pairs save and restore on each way out of a block, early returns included; an unpaired restore
// would upset the caller's transform and clip.
class GStateScope {
public:
    explicit GStateScope(CGContextRef port) : port(port) { CGContextSaveGState(port); }
    ~GStateScope() { CGContextRestoreGState(port); }

private:
    CGContextRef port;
};

// How many pictures of views are being drawn (displayRectIgnoringOpacity) on this thread.
thread_local int picturesDrawing = 0;

}  // namespace

NSView::NSView(NSRect frame) : frameRect(frame) {}

// Takes the view out of the key-view loop, strokes a focus ring (KeyViewLoop.cpp).
void NSForgetKeyView(const NSView* view);
void NSStrokeFocusRing(CGContextRef port, NSRect ring, NSRect area);

NSView::~NSView()
{
    NSForgetKeyView(this);
    // Children may outlive this view if someone else holds them, so their plain pointers to it are
    // cleared and they leave the window.
    for (const NSRef<NSView>& child : children) {
        child->parent = nullptr;
        child->setNextResponder(nullptr);
        child->setWindowRecursively(nullptr);
    }
}

namespace {

// Tells the display about the controls inside a view that moved, was shown or was hidden: their
// widgets follow.
void TellControls(NSView* view, NSDisplayBackend* display)
{
    if (auto* control = dynamic_cast<NSControl*>(view))
        display->controlChanged(control, false);
    for (const NSRef<NSView>& child : view->subviews())
        TellControls(child.get(), display);
}

}  // namespace

void NSView::setFrame(NSRect frame)
{
    const NSRect old = frameRect;
    // Stored before the subviews are resized, since resizeSubviewsWithOldSize takes the new size
    // from frameRect.
    frameRect = frame;
    if (resizesSubviews && !CGSizeEqualToSize(old.size, frame.size))
        resizeSubviewsWithOldSize(old.size);
    // A 10 wide view moved from x 0 to x 90 marks 0 to 100, since the union covers the gap as
    // well.
    if (ownerWindow && !CGRectEqualToRect(old, frame)) {
        // The place the view leaves and the one it takes are drawn at the next pass.
        if (parent && !hidden)
            parent->setNeedsDisplayInRect(NSUnionRect(old, frame));
        if (NSDisplayBackend* display = NSCurrentDisplay())
            for (const NSRef<NSView>& child : std::vector<NSRef<NSView>>(children))
                TellControls(child.get(), display);
    }
    // Sent last, when the subviews have their new frames, and also when the frame is the same as
    // before.
    postFrameChange();
}

void NSView::postFrameChange()
{
    if (postsFrame)
        NSNotificationCenter::defaultCenter()->postNotificationName(NSViewFrameDidChangeNotification, this);
}

void NSView::setFrameOrigin(NSPoint origin)
{
    setFrame(NSRect{origin, frameRect.size});
}

void NSView::setFrameSize(NSSize size)
{
    setFrame(NSRect{frameRect.origin, size});
}

void NSView::setBoundsOrigin(NSPoint origin)
{
    boundsOrigin = origin;
    if (postsBounds)
        NSNotificationCenter::defaultCenter()->postNotificationName(NSViewBoundsDidChangeNotification, this);
}

void NSView::setHidden(bool value)
{
    if (hidden == value)
        return;
    hidden = value;
    if (!ownerWindow)
        return;
    // The parent is marked, because a hidden view does not draw the place it leaves.
    if (parent)
        parent->setNeedsDisplayInRect(frameRect);
    // Passes skip a hidden view, so what changed meanwhile was not drawn; all of it is marked.
    if (!value)
        setNeedsDisplay(true);
    if (NSDisplayBackend* display = NSCurrentDisplay())
        TellControls(this, display);
}

bool NSView::isHiddenOrHasHiddenAncestor() const
{
    for (const NSView* v = this; v; v = v->parent)
        if (v->hidden)
            return true;
    return false;
}

void NSView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    // With a width going from 100 to 140, dw is 40: a child that is width sizable grows by 40,
    // otherwise one with a flexible left margin moves right by 40. A child with both flags only
    // grows.
    const CGFloat dw = frameRect.size.width - oldSize.width;
    const CGFloat dh = frameRect.size.height - oldSize.height;
    // A copy, since setFrame can run code that changes the children.
    const std::vector<NSRef<NSView>> list = children;
    for (const NSRef<NSView>& child : list) {
        const NSAutoresizingMaskOptions mask = child->resizingMask;
        NSRect f = child->frameRect;
        if (mask & NSViewWidthSizable)
            f.size.width += dw;
        else if (mask & NSViewMinXMargin)
            f.origin.x += dw;
        if (mask & NSViewHeightSizable)
            f.size.height += dh;
        else if (mask & NSViewMinYMargin)
            f.origin.y += dh;
        if (!CGRectEqualToRect(f, child->frameRect))
            child->setFrame(f);
    }
}

CGAffineTransform NSView::transformToSuperview() const
{
    const bool parentFlipped = parent && parent->isFlipped();
    const NSRect& f = frameRect;
    // A root view has no parent and counts the parent as not flipped, so base coordinates run
    // upward.
    if (isFlipped() == parentFlipped)
        return CGAffineTransformMake(1, 0, 0, 1, f.origin.x - boundsOrigin.x, f.origin.y - boundsOrigin.y);
    // The y axis turns over: with frame y 10, height 50 and bounds origin 0, local 0 lands on 60
    // and local 50 on 10.
    return CGAffineTransformMake(1, 0, 0, -1, f.origin.x - boundsOrigin.x, f.origin.y + f.size.height + boundsOrigin.y);
}

CGAffineTransform NSView::transformToBase() const
{
    CGAffineTransform t = transformToSuperview();
    // Concat applies its first argument first, so the steps go outward from this view; swapped,
    // the shifts of flipped ancestors would come out wrong.
    for (const NSView* v = parent; v; v = v->parent)
        t = CGAffineTransformConcat(t, v->transformToSuperview());
    return t;
}

// A null view means the base coordinates, the space around the root view. Two views must share a
// root for the result to have a meaning.
NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const
{
    const NSPoint base = Apply(point, transformToBase());
    return view ? Apply(base, CGAffineTransformInvert(view->transformToBase())) : base;
}

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const
{
    const NSPoint base = view ? Apply(point, view->transformToBase()) : point;
    return Apply(base, CGAffineTransformInvert(transformToBase()));
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* view) const
{
    const NSRect base = Apply(rect, transformToBase());
    return view ? Apply(base, CGAffineTransformInvert(view->transformToBase())) : base;
}

NSRect NSView::convertRectFromView(NSRect rect, const NSView* view) const
{
    const NSRect base = view ? Apply(rect, view->transformToBase()) : rect;
    return Apply(base, CGAffineTransformInvert(transformToBase()));
}

NSRect NSView::visibleRect() const
{
    if (!ownerWindow)
        return NSZeroRect;
    // The cutting is done in base coordinates, where the bounds of the ancestors can be compared,
    // and the rest is brought back at the end. Hidden ancestors and siblings lying on top are not
    // considered.
    NSRect visible = convertRectToView(bounds(), nullptr);
    for (const NSView* v = parent; v && !NSIsEmptyRect(visible); v = v->parent)
        visible = NSIntersectionRect(visible, v->convertRectToView(v->bounds(), nullptr));
    if (NSIsEmptyRect(visible))
        return NSZeroRect;
    return convertRectFromView(visible, nullptr);
}

NSView* NSView::hitTest(NSPoint point)
{
    if (hidden)
        return nullptr;
    // The point comes in the superview's coordinates, and each child gets it in this view's.
    const NSPoint local = Apply(point, CGAffineTransformInvert(transformToSuperview()));
    if (!NSPointInRect(local, bounds()))
        return nullptr;
    // From last to first: later children are drawn over earlier ones, so the topmost is hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (NSView* hit = (*it)->hitTest(local))
            return hit;
    return this;
}

// --- the tree ---

void NSView::addSubview(NSView* view)
{
    addSubview(view, NSWindowAbove, nullptr);
}

void NSView::addSubview(NSView* view, NSWindowOrderingMode place, NSView* otherView)
{
    // isDescendantOf refuses an ancestor, which would close the tree into a ring and make each
    // walk up the parents endless.
    if (!view || view == this || isDescendantOf(view)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The old parent may hold the only reference, which removal drops.
    NSRef<NSView> hold = NSRef<NSView>::retain(view);
    view->removeFromSuperview();
    view->viewWillMoveToSuperview(this);
    // Taken after the removal, because erasing from the same vector would invalidate it. If
    // otherView is not among the children, the view goes to the end, on top.
    auto at = children.end();
    if (otherView) {
        at = std::find_if(children.begin(), children.end(), [otherView](const NSRef<NSView>& c) { return c == otherView; });
        if (at != children.end() && place == NSWindowAbove)
            ++at;
    } else if (place == NSWindowBelow) {
        at = children.begin();
    }
    children.insert(at, hold);
    view->parent = this;
    view->setNextResponder(this);
    view->setWindowRecursively(ownerWindow);
    view->markPlaceInSuperview();
    view->viewDidMoveToSuperview();
    didAddSubview(view);
}

void NSView::removeFromSuperview()
{
    NSView* from = parent;
    if (!from)
        return;
    NSRef<NSView> hold = NSRef<NSView>::retain(this);
    from->willRemoveSubview(this);
    viewWillMoveToSuperview(nullptr);
    // Order matters: the mark needs parent and window, which the next steps clear. The erase can
    // drop the last reference of the tree, so hold keeps this alive to the end.
    markPlaceInSuperview();
    setWindowRecursively(nullptr);
    std::erase_if(from->children, [this](const NSRef<NSView>& c) { return c == this; });
    parent = nullptr;
    setNextResponder(nullptr);
    viewDidMoveToSuperview();
}

// A view put in or taken out: what the superview shows at its place changes.
void NSView::markPlaceInSuperview()
{
    if (parent && ownerWindow && !hidden)
        parent->setNeedsDisplayInRect(frameRect);
}

bool NSView::isDescendantOf(const NSView* view) const
{
    for (const NSView* v = this; v; v = v->parent)
        if (v == view)
            return true;
    return false;
}

NSScrollView* NSView::enclosingScrollView() const
{
    // Starts at the parent, so a scroll view gets the one around it, not itself.
    for (NSView* v = parent; v; v = v->parent)
        if (auto* scroll = dynamic_cast<NSScrollView*>(v))
            return scroll;
    return nullptr;
}

void NSView::setWindowRecursively(NSWindow* window)
{
    // Views of one tree share a window, so if this one is right, those below are too and the walk
    // can stop.
    if (ownerWindow != window) {
        viewWillMoveToWindow(window);
        // The window must not keep a view that has left it as first responder.
        if (ownerWindow && ownerWindow->first == this)
            ownerWindow->first = nullptr;
        ownerWindow = window;
        for (const NSRef<NSView>& child : children)
            child->setWindowRecursively(window);
        // Sent after the subviews have the window, so their calls come before this view's.
        viewDidMoveToWindow();
    }
}

// --- drawing ---

void NSView::setToolTip(const NSString* text)
{
    tip = text ? NSString::stringWithString(text) : nullptr;
}

NSToolTipTag NSView::addToolTipRect(NSRect rect, NSObject* owner, void* userData)
{
    // One counter for the process: tags start at 1 and are not repeated between views.
    static NSToolTipTag lastTag = 0;
    const NSToolTipTag tag = ++lastTag;
    toolTipRectList.push_back(ToolTipRect{tag, rect, NSRef<NSObject>::retain(owner), userData});
    return tag;
}

void NSView::removeToolTip(NSToolTipTag tag)
{
    for (auto it = toolTipRectList.begin(); it != toolTipRectList.end(); ++it)
        if (it->tag == tag) {
            toolTipRectList.erase(it);
            return;
        }
}

void NSView::removeAllToolTips() { toolTipRectList.clear(); }

NSRef<NSString> NSView::toolTipAtPoint(NSPoint point, NSRect* area) const
{
    // The last rectangle added wins, and the view's own tip applies only outside them. area is
    // left alone when neither applies.
    for (auto it = toolTipRectList.rbegin(); it != toolTipRectList.rend(); ++it)
        if (NSPointInRect(point, it->rect)) {
            if (area)
                *area = it->rect;
            return it->owner ? it->owner->description() : nullptr;
        }
    if (!tip)
        return nullptr;
    if (area)
        *area = bounds();
    return tip;
}

void NSView::setNeedsDisplay(bool flag)
{
    dirty = flag ? bounds() : NSZeroRect;
    tellDisplayNeeded();
}

void NSView::setNeedsDisplayInRect(NSRect rect)
{
    // Only one rectangle is kept, so marks in two far corners cover what lies between. The part
    // outside the bounds is dropped.
    dirty = NSUnionRect(dirty, NSIntersectionRect(rect, bounds()));
    tellDisplayNeeded();
}

// On a display the loop draws what is marked soon, as Cocoa does at the end of a loop pass.
void NSView::tellDisplayNeeded() const
{
    if (ownerWindow && needsDisplay())
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->windowNeedsDisplay(ownerWindow);
}

void NSView::clearDirty(NSRect drawn)
{
    // A mark is not cleared by halves: with 0 to 100 marked and 0 to 50 drawn, all of it stays
    // marked.
    if (!needsDisplay() || CGRectContainsRect(drawn, dirty))
        dirty = NSZeroRect;
}

// Expects the context's transform to map this view's coordinates already; the children get theirs
// by concatenation below.
void NSView::drawTree(NSRect rect, CGContextRef port)
{
    GStateScope state(port);
    const NSRect area = NSIntersectionRect(rect, bounds());
    if (NSIsEmptyRect(area))
        return;
    // The clip also holds for the children drawn before state ends, so they cannot paint outside
    // this view.
    CGContextClipToRect(port, area);
    CurrentContextScope current(port, isFlipped());
    drawRect(area);
    clearDirty(area);
    // drawRect may change the children, so the loop goes over a copy that also keeps them alive.
    const std::vector<NSRef<NSView>> list = children;
    for (const NSRef<NSView>& child : list) {
        if (child->hidden)
            continue;
        const CGAffineTransform toChild = child->transformToSuperview();
        GStateScope childState(port);
        CGContextConcatCTM(port, toChild);
        child->drawTree(Apply(area, CGAffineTransformInvert(toChild)), port);
    }
}

void NSView::display()
{
    displayRect(visibleRect());
}

void NSView::displayRect(NSRect rect)
{
    if (!ownerWindow || isHiddenOrHasHiddenAncestor())
        return;
    ownerWindow->renewFailedBackingStore(false);
    if (!ownerWindow->backingContext())
        return;
    // Drawing starts at the nearest opaque view, so that what shows through is drawn first.
    const NSView* start = this;
    // Only what shows of the view: a document view larger than its clip view draws nothing beyond it.
    NSRect area = NSIntersectionRect(rect, visibleRect());
    // Each step turns area into the superview's coordinates before moving up, so it fits start at
    // the end. With no opaque view the root is taken.
    while (!start->isOpaque() && start->parent) {
        area = Apply(area, start->transformToSuperview());
        start = start->parent;
    }
    if (NSIsEmptyRect(area))
        return;
    // Asked while the window draws (an event handled inside a paint changes another view), the
    // context still holds that paint's transform and clip: on a display the view is marked once the
    // outermost paint has ended (that paint clears the marks of what it drew) and the loop's next
    // pass draws it.
    struct Deferred {
        NSRef<NSView> view;
        NSRect area;
    };
    static const NSWindow* drawing = nullptr;
    static std::vector<Deferred> deferred;
    NSDisplayBackend* display = NSCurrentDisplay();
    if (display && drawing == ownerWindow) {
        deferred.push_back({NSRef<NSView>::retain(const_cast<NSView*>(start)), area});
        return;
    }
    // A draw of another window may run inside this one, so the previous window is put back after.
    const NSWindow* outer = drawing;
    drawing = ownerWindow;
    struct Restore {
        const NSWindow*& slot;
        const NSWindow* value;
        ~Restore() { slot = value; }
    } restore{drawing, outer};
    // The backing store is not renewed while this draw uses it.
    struct StoreInUse {
        NSRef<NSWindow> window;
        explicit StoreInUse(NSWindow* window) : window(NSRef<NSWindow>::retain(window)) { window->beginDrawing(); }
        ~StoreInUse() { window->endDrawing(); }
    } use(ownerWindow);
    CGContextRef port = ownerWindow->backingContext();
    {
        GStateScope state(port);
        CGContextConcatCTM(port, start->transformToBase());
        const_cast<NSView*>(start)->drawTree(area, port);
    }
    // The first responder's ring over what was drawn.
    const NSRect drawn = Apply(area, start->transformToBase());
    ownerWindow->drawKeyboardFocusRing(port, drawn);
    if (display)
        display->windowDamaged(ownerWindow, drawn);
    // Only the outermost draw hands out the marks. The list is emptied first, so that marking can
    // add to it without upsetting the loop.
    if (!outer && !deferred.empty()) {
        const std::vector<Deferred> marks = std::exchange(deferred, {});
        for (const Deferred& mark : marks)
            mark.view->setNeedsDisplayInRect(mark.area);
    }
}

void NSView::displayIfNeeded()
{
    displayIfNeededIn(bounds(), false);
}

void NSView::displayIfNeededInRect(NSRect rect)
{
    displayIfNeededIn(NSIntersectionRect(rect, bounds()), true);
}

void NSView::displayIfNeededIn(NSRect rect, bool limited)
{
    if (hidden || !ownerWindow || NSIsEmptyRect(rect))
        return;
    if (needsDisplay()) {
        const NSRect area = NSIntersectionRect(dirty, rect);
        if (!NSIsEmptyRect(area))
            displayRect(area);
        // Marks beyond what shows (a document view past its clip view) would have every later pass
        // draw the part that shows again: they go once that part is drawn. Whatever brings them into
        // view (a scroll, a move, a resize) marks them then.
        if (needsDisplay()) {
            // If rect leaves out some of what shows, the mark stays for a later pass.
            const NSRect shown = NSIntersectionRect(dirty, visibleRect());
            if (NSIsEmptyRect(shown) || CGRectContainsRect(rect, shown))
                dirty = NSZeroRect;
        }
    }
    const std::vector<NSRef<NSView>> list = children;
    for (const NSRef<NSView>& child : list)
        child->displayIfNeededIn(Apply(rect, CGAffineTransformInvert(child->transformToSuperview())), limited);
}

void NSView::displayRectIgnoringOpacity(NSRect rect, NSGraphicsContext* context)
{
    if (!context || !context->graphicsPort())
        return;
    CGContextRef port = context->graphicsPort();
    GStateScope state(port);
    // A count, not a flag, so that a picture drawn within a picture does not end the outer one.
    struct Picture {
        Picture() { ++picturesDrawing; }
        ~Picture() { --picturesDrawing; }
    } picture;
    // With height 40 and bounds origin 0, differing flips send y 0 to 40 and y 40 to 0; equal
    // flips only shift.
    const NSRect b = bounds();
    // The bounds fill the context from its origin, upright whichever way each is flipped.
    if (isFlipped() == context->isFlipped())
        CGContextConcatCTM(port, CGAffineTransformMake(1, 0, 0, 1, -b.origin.x, -b.origin.y));
    else
        CGContextConcatCTM(port, CGAffineTransformMake(1, 0, 0, -1, -b.origin.x, b.size.height + b.origin.y));
    drawTree(rect, port);
    // A window's content drawn elsewhere shows the focus ring the window shows.
    if (ownerWindow && ownerWindow->contentView() == this) {
        const NSRect ring = ownerWindow->keyboardFocusRingRect();
        if (!NSIsEmptyRect(ring))
            NSStrokeFocusRing(port, convertRectFromView(ring, nullptr), rect);
    }
}

// After true the caller must call unlockFocus once; after false it must not, since nothing was
// saved.
bool NSView::lockFocusIfCanDraw()
{
    if (!ownerWindow || isHiddenOrHasHiddenAncestor())
        return false;
    ownerWindow->renewFailedBackingStore(false);
    if (!ownerWindow->backingContext())
        return false;
    ownerWindow->beginDrawing();
    CGContextRef port = ownerWindow->backingContext();
    NSGraphicsContext::saveGraphicsState();
    CGContextSaveGState(port);
    // The view's transform is absolute: focusing inside another view's drawing (or its own) must
    // not stack on the transform already in place.
    CGContextConcatCTM(port, CGAffineTransformInvert(CGContextGetCTM(port)));
    CGContextConcatCTM(port, transformToBase());
    CGContextClipToRect(port, visibleRect());
    NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, isFlipped());
    NSGraphicsContext::setCurrentContext(context);
    ++focusDepth;
    return true;
}

void NSView::unlockFocus()
{
    if (focusDepth == 0) {
        POBJ_INTERNAL_ERROR();  // unlockFocus without lockFocus
        return;
    }
    --focusDepth;
    // The order mirrors lockFocusIfCanDraw: the port is reached through the current context, so
    // its state is restored before the former context returns.
    CGContextRestoreGState(NSGraphicsContext::currentContext()->graphicsPort());
    NSGraphicsContext::restoreGraphicsState();
    if (ownerWindow)
        ownerWindow->endDrawing();
}

// --- scrolling ---

void NSView::scrollPoint(NSPoint point)
{
    for (NSView* v = parent; v; v = v->parent) {
        if (auto* clip = dynamic_cast<NSClipView*>(v)) {
            // The nearest clip view scrolls; without one nothing happens.
            clip->scrollToPoint(convertPointToView(point, clip));
            return;
        }
    }
}

bool NSView::autoscroll(NSEvent* event)
{
    for (NSView* v = parent; v; v = v->parent)
        if (auto* clip = dynamic_cast<NSClipView*>(v))
            return clip->autoscroll(event);
    return false;
}

bool NSViewDrawsPicture()
{
    // Per thread, so a picture drawn on another thread does not count.
    return picturesDrawing > 0;
}
