// Scrollers, clip views and scroll views.
#include <algorithm>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"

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
    if (style == NSScrollerStyleOverlay)
        return 0;
    return size == NSControlSizeRegular ? 15 : 11;
}

// --- NSClipView ----------------------------------------------------------------------------------

NSClipView::~NSClipView()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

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
    const NSRect strips[] = {
        NSMakeRect(x0, y0, left - x0, y1 - y0),
        NSMakeRect(right, y0, x1 - right, y1 - y0),
        NSMakeRect(left, y0, right - left, bottom - y0),
        NSMakeRect(left, top, right - left, y1 - top),
    };
    for (const NSRect& strip : strips) {
        const NSRect part = NSIntersectionRect(strip, dirtyRect);
        if (part.size.width > 0 && part.size.height > 0)
            CGContextFillRect(port, part);
    }
}

bool NSClipView::isFlipped() const
{
    NSView* document = documentView();
    return document && document->isFlipped();
}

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

void NSClipView::scrollToPoint(NSPoint point)
{
    const NSRect constrained = constrainBoundsRect(NSRect{point, bounds().size});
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
    NSView::setFrame(frame);
    scrollToPoint(bounds().origin);
}

// --- NSScrollView --------------------------------------------------------------------------------

NSScrollView::NSScrollView() : NSScrollView(NSZeroRect) {}

NSScrollView::NSScrollView(NSRect frame) : NSView(frame), clip(NSMake<NSClipView>())
{
    addSubview(clip);
    tile();
}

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

void NSScrollView::tile()
{
    const NSSize size = contentSizeForFrameSize(frame().size, horizontal ? NSScroller::staticClass() : nullptr,
                                                vertical ? NSScroller::staticClass() : nullptr, border,
                                                NSControlSizeRegular, style);
    const CGFloat inset = BorderWidth(border);
    const NSRect wanted = NSMakeRect(inset, inset, size.width, size.height);
    if (!CGRectEqualToRect(wanted, clip->frame()))
        clip->setFrame(wanted);
}

void NSScrollView::setHasHorizontalScroller(bool value)
{
    horizontal = value ? (horizontal ? horizontal : NSMake<NSScroller>()) : nullptr;
    tile();
}

void NSScrollView::setHasVerticalScroller(bool value)
{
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
    origin.y += (clip->isFlipped() ? -1 : 1) * event->deltaY() * wheelLine;
    clip->scrollToPoint(origin);
}
