// Scrollers, clip views and scroll views.
#include <algorithm>
#include <cmath>

#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"

// Shows a document view through a movable window and lets the user move it. The clip view's bounds
// origin is the scroll position; wheel, knob, autoscroll and resizing reach it through
// scrollToPoint, which keeps it inside the document's frame. The scroll view lays out the clip
// view and scrollers in tile, which runs again when its frame, border, style or scrollers change.
// Scrollers keep no copy of that position: they measure the document when drawn or clicked. The
// exception is a document view that scrolls itself, which hands its extent to the scroller and
// hears of knob moves through an action.
NS_IMPLEMENT_CLASS(NSScroller, NSView)
NS_IMPLEMENT_CLASS(NSClipView, NSView)
NS_IMPLEMENT_CLASS(NSScrollView, NSView)

namespace {

CGFloat BorderWidth(NSBorderType type)
{
    switch (type) {
    case NSLineBorder:
    case NSBezelBorder: return 1;
    case NSGrooveBorder: return 2;
    default: return 0;
    }
}

// Points the wheel scrolls per line.
constexpr CGFloat wheelLine = 10;

}  // namespace

// --- NSScroller ----------------------------------------------------------------------------------

CGFloat NSScroller::scrollerWidthForControlSize(NSControlSize size, NSScrollerStyle style)
{
    // Overlay scrollers take no room; tile reads the zero as a sign to take them out of the view
    // tree.
    if (style == NSScrollerStyleOverlay)
        return 0;
    return size == NSControlSizeRegular ? 15 : 11;
}

// Only the direct superview counts, so a scroller that tile has removed has no scroll view, and
// knobRect and scrollKnobTo depend on that link.
NSScrollView* NSScroller::scrollView() const
{
    return dynamic_cast<NSScrollView*>(superview());
}

// Direction comes from the slot the scroll view keeps this scroller in, not from its shape. A
// scroller outside a scroll view counts as vertical.
bool NSScroller::isHorizontal() const
{
    const NSScrollView* scroll = scrollView();
    return scroll && scroll->horizontalScroller() == this;
}

// Lets a view that scrolls its own content state the numbers the knob shows. Negative sizes become
// 0 and the position is held to the scrollable range: document 1000, visible 200 and position 900
// give 800.
void NSScroller::setScrolledExtent(NSView* view, CGFloat document, CGFloat visible, CGFloat position)
{
    owner = NSRef<NSView>::retain(view);
    owned.document = std::max<CGFloat>(0, document);
    owned.visible = std::max<CGFloat>(0, visible);
    owned.position = std::clamp<CGFloat>(position, 0, std::max<CGFloat>(0, owned.document - owned.visible));
    setNeedsDisplay(true);
}

// The owner's numbers count only while the owner is still the document view. After the document is
// replaced, the scroller goes back to measuring the clip view.
bool NSScroller::scrolledByOwner() const
{
    const NSScrollView* scroll = scrollView();
    return owner && scroll && scroll->documentView() == owner.get();
}

NSScroller::CExtent NSScroller::extent() const
{
    CExtent e;
    if (scrolledByOwner()) {
        e = owned;
        // The track is measured now, since the scroller may have been resized after the owner gave
        // its extent.
        e.track = isHorizontal() ? frame().size.width : frame().size.height;
        return e;
    }
    const NSScrollView* scroll = scrollView();
    const NSView* document = scroll ? scroll->documentView() : nullptr;
    if (!document)
        return e;
    const NSRect d = document->frame();
    const NSRect b = scroll->contentView()->bounds();
    const bool horizontal = isHorizontal();
    e.track = horizontal ? frame().size.width : frame().size.height;
    e.document = horizontal ? d.size.width : d.size.height;
    e.visible = horizontal ? b.size.width : b.size.height;
    // The position is relative to the document's frame origin, which need not be zero;
    // scrollKnobTo adds that origin back.
    e.position = horizontal ? b.origin.x - d.origin.x : b.origin.y - d.origin.y;
    return e;
}

// Places the knob along the track, or returns an empty rect when the whole document is visible.
// With track 200, document 1000, visible 200 and position 400, the length is 40, the share is 400
// / 800 = 0.5, and the start is (200 - 40) * 0.5 = 80.
NSRect NSScroller::knobRect() const
{
    const CExtent e = extent();
    // This test also keeps both divisions below from dividing by zero.
    if (e.document <= e.visible || e.track <= 0)
        return NSZeroRect;
    // The knob's length is the visible share of the track, never shorter than a grip.
    const CGFloat length = std::min(e.track, std::max<CGFloat>(20, e.track * e.visible / e.document));
    const CGFloat share = std::clamp(e.position / (e.document - e.visible), CGFloat(0), CGFloat(1));
    const CGFloat start = (e.track - length) * share;
    const NSSize size = frame().size;
    return isHorizontal() ? NSMakeRect(start, 2, length, size.height - 4) : NSMakeRect(2, start, size.width - 4, length);
}

void NSScroller::drawRect(NSRect dirtyRect)
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context || !context->graphicsPort())
        return;
    CGContextRef port = context->graphicsPort();
    CGContextSetRGBFillColor(port, 0.92, 0.92, 0.92, 1);
    CGContextFillRect(port, dirtyRect);
    const NSRect knob = knobRect();
    if (NSIsEmptyRect(knob))
        return;
    CGContextSetRGBFillColor(port, 0.55, 0.55, 0.55, 1);
    CGContextFillRect(port, knob);
}

// The inverse of knobRect: turns a wanted knob start into a scroll position. With the numbers used
// there, a start of 120 is 120 / 160 = 0.75 of the room, so the position is 0.75 * 800 = 600.
// Starts outside the track are clamped to its ends.
void NSScroller::scrollKnobTo(CGFloat knobStart)
{
    NSScrollView* scroll = scrollView();
    const NSRect knob = knobRect();
    if (!scroll || NSIsEmptyRect(knob))
        return;
    const CExtent e = extent();
    const CGFloat length = isHorizontal() ? knob.size.width : knob.size.height;
    const CGFloat room = e.track - length;
    // A knob as long as its track has no room to move, and the share is then 0 instead of a
    // division by zero.
    const CGFloat share = room > 0 ? std::clamp(knobStart / room, CGFloat(0), CGFloat(1)) : 0;
    if (scrolledByOwner()) {
        // Owners get whole positions, and a drag too small to change the rounded value does not
        // call the action.
        const CGFloat position = std::round(share * (e.document - e.visible));
        if (position == owned.position)
            return;
        // Stored before the action runs, so that an extent the action sets is not overwritten
        // afterwards. The reference held below keeps this scroller alive if the action removes it.
        owned.position = position;
        setNeedsDisplay(true);
        // The action may replace the extent (or the document view).
        const NSRef<NSScroller> hold = NSRef<NSScroller>::retain(this);
        if (scrolledAction)
            scrolledAction(position);
        return;
    }
    const NSRect d = scroll->documentView()->frame();
    NSPoint origin = scroll->contentView()->bounds().origin;
    if (isHorizontal())
        origin.x = d.origin.x + share * (e.document - e.visible);
    else
        origin.y = d.origin.y + share * (e.document - e.visible);
    scroll->contentView()->scrollToPoint(origin);
}

// A press on the knob starts a drag; a press beside it scrolls by one page and leaves grab as it
// was.
void NSScroller::mouseDown(NSEvent* event)
{
    const NSRect knob = knobRect();
    if (!event || NSIsEmptyRect(knob))
        return;
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const CGFloat at = along(p);
    const CGFloat start = isHorizontal() ? knob.origin.x : knob.origin.y;
    const CGFloat length = isHorizontal() ? knob.size.width : knob.size.height;
    if (at >= start && at <= start + length) {
        // The distance from the knob's start to the pointer. Dragging subtracts it, so the knob
        // does not jump to put its start under the pointer.
        grab = at - start;
        return;
    }
    // Beside the knob: a page towards the click.
    const CExtent e = extent();
    // One visible length, expressed as knob travel. With track 200, knob 40, document 1000 and
    // visible 200, it is 160 * 200 / 800 = 40, which scrollKnobTo turns back into 200 points.
    const CGFloat page = (e.track - length) * e.visible / std::max<CGFloat>(1, e.document - e.visible);
    scrollKnobTo(at < start ? start - page : start + page);
}

void NSScroller::mouseDragged(NSEvent* event)
{
    if (!event || grab < 0)
        return;
    scrollKnobTo(along(convertPointFromView(event->locationInWindow(), nullptr)) - grab);
}

void NSScroller::mouseUp(NSEvent*)
{
    // Any negative value means that no knob is held, and mouseDragged then does nothing.
    grab = -1;
}

// --- NSClipView ----------------------------------------------------------------------------------

NSClipView::~NSClipView()
{
    // The frame observer added in setDocumentView captures this, so it must not outlive the clip
    // view.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Replaces the document. The old view's observer goes before the view does, so later frame changes
// of that view no longer scroll this clip view. Null just removes the old document.
void NSClipView::setDocumentView(NSView* view)
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (NSView* old = documentView()) {
        center->removeObserver(this, NSViewFrameDidChangeNotification, old);
        old->removeFromSuperview();
    }
    if (!view)
        return;
    addSubview(view);
    // A document that changes its size keeps the clip view inside it.
    center->addObserver(
        this, [this](NSNotification*) { scrollToPoint(bounds().origin); }, NSViewFrameDidChangeNotification, view);
    // The origin left from the previous document may lie outside the new one.
    scrollToPoint(bounds().origin);
}

void NSClipView::drawRect(NSRect dirtyRect)
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context || !context->graphicsPort())
        return;
    // An opaque document draws every point it covers: only what it leaves uncovered is filled. A
    // document that is not opaque may leave any part of itself undrawn (the gaps between a list's
    // rows): the background goes under all of it, or what the window showed there before stays.
    CGContextRef port = context->graphicsPort();
    CGContextSetRGBFillColor(port, 1, 1, 1, 1);
    NSView* document = documentView();
    if (!document || !document->isOpaque() || document->isHidden()) {
        CGContextFillRect(port, dirtyRect);
        return;
    }
    const NSRect covered = document->frame();
    const CGFloat left = covered.origin.x, right = covered.origin.x + covered.size.width;
    const CGFloat bottom = covered.origin.y, top = covered.origin.y + covered.size.height;
    const CGFloat x0 = dirtyRect.origin.x, x1 = dirtyRect.origin.x + dirtyRect.size.width;
    const CGFloat y0 = dirtyRect.origin.y, y1 = dirtyRect.origin.y + dirtyRect.size.height;
    // Left and right strips take the full height of the dirty rect; the lower and upper ones span
    // only the document's width, so corners are not filled twice. For a dirty rect of 100 by 100
    // and a document covering its first 60 points of height, only the last strip, 100 by 40, is
    // left to fill.
    const NSRect strips[] = {
        NSMakeRect(x0, y0, left - x0, y1 - y0),
        NSMakeRect(right, y0, x1 - right, y1 - y0),
        NSMakeRect(left, y0, right - left, bottom - y0),
        NSMakeRect(left, top, right - left, y1 - top),
    };
    for (const NSRect& strip : strips) {
        // A strip can reach past the dirty rect when the document lies partly outside it, and can
        // be empty when the document covers that side.
        const NSRect part = NSIntersectionRect(strip, dirtyRect);
        if (part.size.width > 0 && part.size.height > 0)
            CGContextFillRect(port, part);
    }
}

// Runs for added and removed subviews alike, and ignores those that are not the document.
void NSClipView::documentChanged(NSView* subview)
{
    if (subview != documentView())
        return;
    setNeedsDisplay(true);
    // The scrollers show the document that is there when they are drawn.
    if (auto* scroll = dynamic_cast<NSScrollView*>(superview()))
        scroll->reflectScrolledClipView(this);
}

void NSClipView::didAddSubview(NSView* subview)
{
    documentChanged(subview);
}

void NSClipView::willRemoveSubview(NSView* subview)
{
    documentChanged(subview);
}

// Takes the document's orientation, so both count y in the same direction; scrollWheel relies on
// this for its sign.
bool NSClipView::isFlipped() const
{
    NSView* document = documentView();
    return document && document->isFlipped();
}

// Moves the proposed origin so that the view stays within the document's frame. For a document
// from 0 to 1000 and a visible width of 200, x is held between 0 and 800. When the document is the
// smaller one, the upper limit falls back to its origin, which pins it there and keeps the limits
// of clamp in order.
NSRect NSClipView::constrainBoundsRect(NSRect proposed) const
{
    NSView* document = documentView();
    if (!document)
        return proposed;
    const NSRect d = document->frame();
    const NSSize size = proposed.size;
    proposed.origin.x = std::clamp(proposed.origin.x, d.origin.x,
                                   std::max(d.origin.x, d.origin.x + d.size.width - size.width));
    proposed.origin.y = std::clamp(proposed.origin.y, d.origin.y,
                                   std::max(d.origin.y, d.origin.y + d.size.height - size.height));
    return proposed;
}

// The one place that moves the bounds origin. Calling it with the current origin is useful too: it
// clamps again after the document or the clip view changed size.
void NSClipView::scrollToPoint(NSPoint point)
{
    // The scrollers follow the place and the document's size, which may change without a move.
    if (auto* scroll = dynamic_cast<NSScrollView*>(superview()))
        scroll->reflectScrolledClipView(this);
    const NSRect constrained = constrainBoundsRect(NSRect{point, bounds().size});
    // Stops here when nothing moves, so repeated calls cause no redraw of the clip view.
    if (CGPointEqualToPoint(constrained.origin, bounds().origin))
        return;
    setBoundsOrigin(constrained.origin);
    // What the clip view shows moved: all of it is drawn again at the next display.
    setNeedsDisplay(true);
}

NSRect NSClipView::documentVisibleRect() const
{
    NSView* document = documentView();
    if (!document)
        return NSZeroRect;
    return NSIntersectionRect(convertRectToView(bounds(), document), document->bounds());
}

// Scrolls by as far as the pointer lies outside the bounds: 12 points past the right edge move the
// origin 12 to the right. The result tells whether the origin really changed, so it is false at
// the document's end and a caller can stop repeating.
bool NSClipView::autoscroll(NSEvent* event)
{
    if (!event)
        return false;
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const NSRect b = bounds();
    auto beyond = [](CGFloat v, CGFloat low, CGFloat high) { return v < low ? v - low : v > high ? v - high : 0.0; };
    const CGFloat dx = beyond(p.x, b.origin.x, b.origin.x + b.size.width);
    const CGFloat dy = beyond(p.y, b.origin.y, b.origin.y + b.size.height);
    if (dx == 0 && dy == 0)
        return false;
    const NSPoint before = b.origin;
    scrollToPoint(NSMakePoint(before.x + dx, before.y + dy));
    return !CGPointEqualToPoint(before, bounds().origin);
}

void NSClipView::setFrame(NSRect frame)
{
    // The new size comes first, because the clamping in scrollToPoint reads it from the bounds.
    NSView::setFrame(frame);
    scrollToPoint(bounds().origin);
}

// --- NSScrollView --------------------------------------------------------------------------------

NSScrollView::NSScrollView() : NSScrollView(NSZeroRect) {}

NSScrollView::NSScrollView(NSRect frame) : NSView(frame), clip(NSMake<NSClipView>())
{
    // The clip view needs its superview before tile resizes it, since it looks for the scroll view
    // there.
    addSubview(clip);
    tile();
}

// What is left for the clip view after the border on both sides and the scrollers. A 200 by 100
// frame with a line border and a regular vertical scroller leaves 200 - 2 - 15 = 183 by 98. A
// frame too small for its parts gives 0, not a negative size.
NSSize NSScrollView::contentSizeForFrameSize(NSSize frameSize, const NSClass* horizontalScrollerClass,
                                             const NSClass* verticalScrollerClass, NSBorderType borderType,
                                             NSControlSize controlSize, NSScrollerStyle scrollerStyle)
{
    const CGFloat border = 2 * BorderWidth(borderType);
    const CGFloat scroller = NSScroller::scrollerWidthForControlSize(controlSize, scrollerStyle);
    NSSize size{frameSize.width - border, frameSize.height - border};
    if (verticalScrollerClass)
        size.width -= scroller;
    if (horizontalScrollerClass)
        size.height -= scroller;
    return NSSize{std::max<CGFloat>(0, size.width), std::max<CGFloat>(0, size.height)};
}

// Lays out the clip view and scrollers for the current settings, and may be called repeatedly.
// Frames are set only when they differ, which spares needless frame changes.
void NSScrollView::tile()
{
    const NSSize size = contentSizeForFrameSize(frame().size, horizontal ? NSScroller::staticClass() : nullptr,
                                                vertical ? NSScroller::staticClass() : nullptr, border,
                                                NSControlSizeRegular, style);
    const CGFloat inset = BorderWidth(border);
    const NSRect wanted = NSMakeRect(inset, inset, size.width, size.height);
    if (!CGRectEqualToRect(wanted, clip->frame()))
        clip->setFrame(wanted);
    // Scrollers that take room stand beside and below the clip view; overlay scrollers show nothing.
    const CGFloat width = NSScroller::scrollerWidthForControlSize(NSControlSizeRegular, style);
    const std::pair<NSScroller*, NSRect> places[] = {
        {vertical.get(), NSMakeRect(inset + size.width, inset, width, size.height)},
        {horizontal.get(), NSMakeRect(inset, inset + size.height, size.width, width)}};
    for (const auto& [scroller, place] : places) {
        if (!scroller)
            continue;
        // The scroller object is kept though it leaves the view tree, so a later change of style
        // puts the same one back.
        if (width <= 0) {
            if (scroller->superview() == this)
                scroller->removeFromSuperview();
            continue;
        }
        if (scroller->superview() != this)
            addSubview(scroller);
        if (!CGRectEqualToRect(place, scroller->frame()))
            scroller->setFrame(place);
        scroller->setNeedsDisplay(true);
    }
}

// Only asks for a redraw; the scrollers read the new position when they draw. It must not call
// tile, which can itself lead here through the clip view's setFrame.
void NSScrollView::reflectScrolledClipView(NSClipView*)
{
    for (NSScroller* scroller : {vertical.get(), horizontal.get()})
        if (scroller && scroller->superview() == this)
            scroller->setNeedsDisplay(true);
}

void NSScrollView::setHasHorizontalScroller(bool value)
{
    if (!value && horizontal && horizontal->superview() == this)
        horizontal->removeFromSuperview();
    // An existing scroller is reused when the value is already true. When it is false, the view
    // was taken out above, while the pointer to it was still held.
    horizontal = value ? (horizontal ? horizontal : NSMake<NSScroller>()) : nullptr;
    tile();
}

void NSScrollView::setHasVerticalScroller(bool value)
{
    if (!value && vertical && vertical->superview() == this)
        vertical->removeFromSuperview();
    vertical = value ? (vertical ? vertical : NSMake<NSScroller>()) : nullptr;
    tile();
}

void NSScrollView::setBorderType(NSBorderType value)
{
    border = value;
    tile();
}

void NSScrollView::setScrollerStyle(NSScrollerStyle value)
{
    style = value;
    tile();
}

void NSScrollView::setFrame(NSRect frame)
{
    // The clip view is laid out before anyone hears of the new frame.
    const bool posts = postsFrameChangedNotifications();
    // Keeps NSView::setFrame from announcing the frame while the clip view still has its old size;
    // the caller's setting is restored before the change is posted.
    setPostsFrameChangedNotifications(false);
    NSView::setFrame(frame);
    setPostsFrameChangedNotifications(posts);
    tile();
    postFrameChange();
}

void NSScrollView::scrollWheel(NSEvent* event)
{
    if (!event || !documentView())
        return;
    NSPoint origin = clip->bounds().origin;
    origin.x -= event->deltaX() * wheelLine;
    // A flipped clip view counts y downwards, so the sign turns: from y 100, a deltaY of 3 leads
    // to 70 when flipped and to 130 when not. scrollToPoint clamps the result.
    origin.y += (clip->isFlipped() ? -1 : 1) * event->deltaY() * wheelLine;
    clip->scrollToPoint(origin);
}
