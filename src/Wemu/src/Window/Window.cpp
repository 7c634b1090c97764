// The window object: its view, state, geometry, painting and scrolling; the window context, the
// graphics-state counter and the main-window handle.
#include <algorithm>
#include <cmath>

#include "../Common/CastObjCType.h"

#include "Cocoa/NSException.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGImage.h"
#include "WindowInternals.h"

using namespace WemuWindow;

// A window drives a Cocoa view, which points back to it, so handles lead to views and from there
// to windows. Painting starts in the view and enters SmartPaint, which publishes the graphics
// context for the length of OnPaint and then replays a mouse event. CWindowDC borrows that context
// during a paint and locks the view's focus otherwise. The list of live windows, the capturing
// window and the main handle are shared by the process. Teardown undoes these links before the
// view is released.
NS_IMPLEMENT_CLASS(CGraphicsContext, NSGraphicsContext)

namespace {

// Null until the first saveGraphicsState, so sharedInstance can return null before that.
CGraphicsContext* sharedGraphicsContext = nullptr;
HWND mainWindow = nullptr;

// A context that measures text for callers without a window; nothing shows what is drawn into it.
CGContextRef ScreenContext()
{
    // Built once, on first use, and kept for the process. A row size of 0 lets Core Graphics work
    // it out, and the colour space can be released because the context holds its own reference.
    static CGContextRef context = [] {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef c = CGBitmapContextCreate(nullptr, 1, 1, 8, 0, space,
                                               kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        return c;
    }();
    return context;
}

// The view of a window handle for CWindowDC: another class is logged and raises a cast exception.
CView* CastView(HWND handle)
{
    return WemuInternal::CastObjCType<CView>(ObjectOf(handle));
}

}  // namespace

// Returns a reference so that callers can also assign it. Null means no capture, and a window that
// is destroyed while capturing resets it.
WEMU::CWindow*& WemuWindow::CapturingWindow()
{
    static WEMU::CWindow* captured = nullptr;
    return captured;
}

// The pointers are not owned. The constructor adds a window and the destructor removes it, so an
// entry stays valid only as long as no window is deleted.
std::vector<WEMU::CWindow*>& WemuWindow::LiveWindows()
{
    static std::vector<WEMU::CWindow*> windows;
    return windows;
}

// --- CGraphicsContext --------------------------------------------------------------------------------

void CGraphicsContext::saveGraphicsState()
{
    NSGraphicsContext::saveGraphicsState();
    if (!sharedGraphicsContext)
        sharedGraphicsContext = new CGraphicsContext;  // lives as long as the process
    ++sharedGraphicsContext->stack;
}

void CGraphicsContext::restoreGraphicsState()
{
    NSGraphicsContext::restoreGraphicsState();
    if (!sharedGraphicsContext) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A count below zero means more restores than saves, which is reported.
    if (--sharedGraphicsContext->stack < 0)
        POBJ_INTERNAL_ERROR();
}

CGraphicsContext* CGraphicsContext::sharedInstance()
{
    return sharedGraphicsContext;
}

namespace WEMU {

// --- creation, handles and state ------------------------------------------------------------------

CWindow::CWindow()
{
    NSRef<CView> created = NSMake<CView>(NSZeroRect);
    // The window joins the live list only after its view is attached, so a broadcast meets it with
    // a view.
    attachToNSView(created);
    WemuWindow::LiveWindows().push_back(this);
}

CWindow& CWindow::operator=(const CWindow& other)
{
    if (this != &other) {
        // The other view is retained before the own one is released, so it survives when both
        // windows already share it. It stays attached to the other window, so releasing it here
        // later does not detach it there.
        NSRef<CView> shared = other.view;
        releaseView();
        view = shared;
    }
    return *this;
}

CWindow::~CWindow()
{
    // The window leaves the shared list and the capture first, so nothing finds it through them
    // during the rest of the teardown.
    auto& live = WemuWindow::LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (WemuWindow::CapturingWindow() == this)
        WemuWindow::CapturingWindow() = nullptr;
    // Timer handlers hold a plain pointer to this window, so they are cancelled before its members
    // go.
    killAllTimers();
    if (eventMonitor)
        NSEvent::removeMonitor(eventMonitor);
    eventMonitor = nullptr;
    releaseView();
    if (cachedImage)
        CGImageRelease(cachedImage);
}

void CWindow::releaseView()
{
    if (!view)
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->removeObserver(view, NSWindowDidChangeBackingPropertiesNotification, nullptr);
    // Assignment lets two windows share a view. Only the one it is attached to may cut the link
    // back; the other just drops its reference.
    if (view->attachedWindow() == this) {
        // The view may outlive the window (its superview keeps it): nothing of it may reach us.
        Quietly([&] { view->needPreprocessEvent(false); });
        center->removeObserver(view);
        view->attachToCWindow(nullptr);
    }
    view = nullptr;
}

void CWindow::DestroyWindow()
{
    if (destroyed)
        return;
    // Set before OnDestroy, so a handler that calls DestroyWindow again returns at once.
    destroyed = true;
    OnDestroy();
    // This comes after OnDestroy, so a timer started by that handler is stopped too.
    killAllTimers();
    if (WemuWindow::CapturingWindow() == this)
        WemuWindow::CapturingWindow() = nullptr;
    if (view)
        view->removeFromSuperview();
}

void CWindow::BroadcastFontChange()
{
    // A copy: a handler may make or destroy windows.
    const std::vector<CWindow*> windows = WemuWindow::LiveWindows();
    for (CWindow* window : windows) {
        const auto& live = WemuWindow::LiveWindows();
        // Each pointer is looked up in the current list before use, because an earlier handler may
        // have deleted the window it names.
        if (std::find(live.begin(), live.end(), window) != live.end())
            window->OnFontChange();
    }
}

CFrameWindow::~CFrameWindow() = default;

// A window takes one view in its life through here: a second view, or an object that is not a
// CView, is reported and refused without changing anything.
bool CWindow::attachToNSView(NSView* object)
{
    if (view) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    auto* given = dynamic_cast<CView*>(object);
    if (!given) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    given->setUserData(this);
    view = NSRef<CView>::retain(given);
    given->attachToCWindow(this);
    // The observer captures the view and not the window. changeResolution then looks up the window
    // at the time of the notification, when it may be gone.
    CView* observer = given;
    NSNotificationCenter::defaultCenter()->addObserver(
        given, [observer](NSNotification* n) { observer->changeResolution(n); },
        NSWindowDidChangeBackingPropertiesNotification, nullptr);
    return true;
}

// A handle without an object gives null quietly, while an object of another class is also
// reported. The result is null too for a view that has no window now.
CWindow* CWindow::FromHandle(HWND handle)
{
    NSObject* object = ObjectOf(handle);
    if (!object)
        return nullptr;
    auto* found = dynamic_cast<CView*>(object);
    if (!found) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return found->userData();
}

void CWindow::SetViewName(const PObj::CUnicodeString& name)
{
    if (view)
        view->setViewName(NSString::stringWithUnicodeString(name));
}

void CWindow::EnableWindow(bool enable)
{
    if (view)
        view->setIsEnable(enable);
}

void CWindow::AttachToController(NSObject* controller)
{
    if (view)
        view->setController(controller);
}

// Active means that the view is the first responder of its Cocoa window; whether that window is in
// front is not considered.
bool CWindow::IsActive() const
{
    return view && view->window() && view->window()->firstResponder() == view.get();
}

bool CWindow::IsResizing() const
{
    return view && view->isResizing();
}

bool CWindow::IsWindowVisible() const
{
    // A view that is scrolled or clipped away entirely has an empty visible rectangle and counts
    // as not visible.
    return view && !NSIsEmptyRect(view->visibleRect()) && !view->isHidden();
}

bool CWindow::IsWindowEnabled() const
{
    return view && view->isEnable();
}

void CWindow::UnLock()
{
    // Below zero there were more unlocks than locks, which is reported.
    if (--lockCount < 0)
        POBJ_INTERNAL_ERROR();
}

NSScrollView* CWindow::GetScrollView() const
{
    return findScrollViewInView(view);
}

void CWindow::SetScrollBar(TScrollDirections direction, int range, int page, int position)
{
    NSScrollView* scroll = GetScrollView();
    if (!scroll || !view)
        return;
    const bool horizontal = direction == ScrollHorizontal;
    NSScroller* scroller = horizontal ? scroll->horizontalScroller() : scroll->verticalScroller();
    if (!scroller)
        return;
    // Positions run from 0 to range - page + 1 (a page as wide as the range and more: no knob).
    scroller->setScrolledExtent(view.get(), std::max(0, range) + 1, std::max(0, page), position);
    CView* shown = view.get();
    scroller->setScrolledAction([shown, horizontal](CGFloat moved) {
        // The view outlives the action (the scroller holds it); its window may have gone.
        WEMU::CWindow* window = shown->userData();
        if (!window)
            return;
        // The scroller reports fractions, which are rounded to the nearest whole position: 12.6
        // becomes 13.
        const int at = static_cast<int>(std::lround(moved));
        if (horizontal)
            window->OnHScroll(SB_THUMBTRACK, at);
        else
            window->OnVScroll(SB_THUMBTRACK, at);
    });
}

// The search begins with the given view itself and climbs through its superviews. A null start
// gives null.
NSScrollView* CWindow::findScrollViewInView(NSView* start)
{
    for (NSView* v = start; v; v = v->superview())
        if (auto* scroll = dynamic_cast<NSScrollView*>(v))
            return scroll;
    return nullptr;
}

// --- geometry -----------------------------------------------------------------------------------------

CGRect CWindow::GetCGClientRect() const
{
    // This is the view's frame, so its origin is a position in the superview and need not be zero.
    return view ? view->frame() : NSZeroRect;
}

PObj::CRect CWindow::GetClientRect() const
{
    return TruncatedRect(GetCGClientRect());
}

CGRect CWindow::GetCGVisibleRect() const
{
    return view ? view->visibleRect() : NSZeroRect;
}

PObj::CRect CWindow::GetVisibleRect() const
{
    return TruncatedRect(GetCGVisibleRect());
}

CGSize CWindow::GetCGScrollTotalSize() const
{
    // Inside a scroll view the frame spans the whole content, of which the visible rectangle shows
    // a part.
    return GetCGClientRect().size;
}

void CWindow::SetCGClientRect(CGRect rect)
{
    if (view)
        view->setFrame(rect);
}

void CWindow::SetCGClientSize(CGSize size)
{
    if (view)
        view->setFrame(NSRect{view->frame().origin, size});
}

void CWindow::SetScrollTotalSize(PObj::CSize size)
{
    SetCGClientSize(CGSizeMake(size.cx, size.cy));
}

// Gives the area a scroll view leaves for content after its border and scrollers. A missing
// scroller is passed as a null class and takes no room. Without a scroll view the result is empty.
CGRect CWindow::GetContainerRect() const
{
    NSScrollView* scroll = view ? view->enclosingScrollView() : nullptr;
    if (!scroll)
        return NSZeroRect;
    NSRect rect = scroll->bounds();
    NSScroller* horizontal = scroll->horizontalScroller();
    NSScroller* vertical = scroll->verticalScroller();
    rect.size = NSScrollView::contentSizeForFrameSize(
        rect.size, horizontal ? horizontal->objectClass() : nullptr, vertical ? vertical->objectClass() : nullptr,
        scroll->borderType(), horizontal ? horizontal->controlSize() : NSControlSizeRegular, scroll->scrollerStyle());
    return rect;
}

bool CWindow::IsScrollingPossible(TScrollDirections direction) const
{
    const CGRect frame = GetCGClientRect();
    const CGRect visible = GetCGVisibleRect();
    switch (direction) {
    case ScrollHorizontal:
        // True while content remains beyond the right edge. A frame 500 wide with the visible part
        // starting at 300 and 200 wide is at its end, since 500 is not greater than 500.
        return frame.size.width > visible.origin.x + visible.size.width;
    case ScrollVertical:
        return frame.size.height > visible.origin.y + visible.size.height;
    }
    return false;
}

void CWindow::ScreenToClient(PObj::CPoint& point) const
{
    NSRect rect = NSMakeRect(point.x, point.y, 0, 0);
    NSPoint result = NSZeroPoint;
    if (view) {
        NSWindow* window = view->window();
        // The point goes from the screen to the window and then to the view. Without a Cocoa
        // window there is no screen position, so the window's origin is converted instead.
        rect = window ? window->convertRectFromScreen(rect) : NSZeroRect;
        result = view->convertPointFromView(rect.origin, nullptr);
    } else {
        POBJ_INTERNAL_ERROR();
    }
    point = TruncatedPoint(result);
}

// --- painting -----------------------------------------------------------------------------------------

void CWindow::SmartPaint()
{
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    currentContext = graphics ? graphics->graphicsPort() : nullptr;
    // Without a graphics context nothing is painted and no event is replayed.
    if (!currentContext)
        return;
    DrawingGuard([&] {
        OnPaint();
        // Hover feedback survives the repaint: a made-up move at the mouse is replayed after it.
        if (!postedEvent && !replaySuppressed && !tracking && view)
            postedEvent = view->getMouseMovedEvent();
        // The suppression covers one paint only.
        replaySuppressed = false;
        if (postedEvent) {
            // An own reference keeps the event alive if handling it replaces postedEvent.
            const NSRef<NSEvent> event = postedEvent;
            CGraphicsContext::saveGraphicsState();
            // With the mouse outside the view only an exit event is replayed, so that the window
            // can still take back its hover state.
            if ((view && view->inView()) || event->type() == NSMouseExited)
                ProcessEvent(event, true);
            CGraphicsContext::restoreGraphicsState();
        }
    });
    // The context is the paint's: drawing after it ends needs a CWindowDC.
    currentContext = nullptr;
}

void CWindow::Invalidate(bool)
{
    // The view is drawn during this call and not merely marked for a later pass.
    if (view)
        view->display();
}

void CWindow::InvalidateRect(const PObj::CRect& rect, bool)
{
    if (!view)
        return;
    const NSRect area = NSMakeRect(rect.left, rect.top, rect.Width(), rect.Height());
    // Marking alone would wait for the next display pass; the second call draws the marked area
    // now.
    view->setNeedsDisplayInRect(area);
    view->displayIfNeededInRect(area);
}

void CWindow::UpdateWindow(bool force)
{
    NSWindow* window = view ? view->window() : nullptr;
    if (!window)
        return;
    // Forcing redraws the whole Cocoa window, while the other branch draws only what is marked as
    // needing it.
    if (force)
        window->display();
    else
        window->displayIfNeeded();
}

void CWindow::DrawImageWithCache(CGImageRef image, const PObj::CRect&, bool update)
{
    if (update) {
        // The new image is retained before the old one is released, so passing the cached image
        // again does not free it. With update set, a null image empties the cache.
        if (image)
            CGImageRetain(image);
        if (cachedImage)
            CGImageRelease(cachedImage);
        cachedImage = image;
    }
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    CGContextRef port = graphics ? graphics->graphicsPort() : nullptr;
    if (!port || !cachedImage)
        return;
    const CGFloat width = CGImageGetWidth(cachedImage), height = CGImageGetHeight(cachedImage);
    CGContextSaveGState(port);
    // In a flipped context the matrix maps y to height - y, so for an image 50 high the row at 0
    // lands at 50 and the picture is not upside down.
    if (graphics->isFlipped())  // images stand upright
        CGContextConcatCTM(port, CGAffineTransformMake(1, 0, 0, -1, 0, height));
    CGContextDrawImage(port, CGRectMake(0, 0, width, height), cachedImage);
    CGContextRestoreGState(port);
    if (update)
        graphics->flushGraphics();
}

void CWindow::Rotate(float degrees)
{
    // The angle is remembered even when there is no view to turn.
    rotation = degrees;
    if (!view)
        return;
    const NSRect frame = view->frame();
    CGAffineTransform t = CGAffineTransformMakeTranslation(frame.origin.x + frame.size.width * 0.5,
                                                           frame.origin.y + frame.size.height * 0.5);
    t = CGAffineTransformRotate(t, degrees * M_PI / 180.0);
    view->setFrameOrigin(CGPointApplyAffineTransform(frame.origin, t));
    view->setFrameCenterRotation(degrees);
}

// --- scrolling ----------------------------------------------------------------------------------------

bool CWindow::Scroll(PObj::CPoint target)
{
    if (!view)
        return true;
    if (postedEvent && postedEvent->type() == NSLeftMouseDragged) {
        // The view pans with the hand while a drag is delivered.
        const PObj::CPoint at = TruncatedPoint(postedEvent->locationInWindow());
        // The distance from the drag's anchor decides the position here, not the target. The
        // horizontal part is negated so that the content follows the hand.
        const PObj::CSize d = at - dragAnchor;
        view->scrollPoint(NSMakePoint(-d.cx, d.cy));
    } else {
        view->scrollPoint(NSMakePoint(target.x, target.y));
    }
    const CGRect visible = view->visibleRect();
    // DoScroll receives what is left between the target and the position reached. If 120 was asked
    // for and the view stopped at 100, it gets 20.
    DoScroll(PObj::CSize(static_cast<int>(target.x - visible.origin.x), static_cast<int>(target.y - visible.origin.y)));
    return true;
}

void CWindow::StopAutoScroll(bool stop)
{
    if (view)
        view->setStopAutoScroll(stop);
}

void CWindow::EnableAutoScroll(bool)
{
    POBJ_INTERNAL_ERROR();
}

// --- the window context and the main window -----------------------------------------------------------

CWindowDC::CWindowDC(HWND handle, TWindowContextType)
{
    if (!handle) {
        context = ScreenContext();
        // The state is saved because this context is shared by all callers without a window; the
        // destructor's restore undoes their settings.
        CGContextSaveGState(context);
        return;
    }
    view = CastView(handle);
    CWindow* window = view->userData();
    // During a paint the window's own context is used. Outside one the view's focus has to be
    // locked to get a context, and focusLocked records that the destructor must unlock it.
    if (window && window->CurrentContext()) {
        context = window->CurrentContext();
    } else if (view->lockFocusIfCanDraw()) {
        focusLocked = true;
        context = NSGraphicsContext::currentContext()->graphicsPort();
    }
    // The context is null when the view cannot draw. Save and restore both test it, so they stay
    // paired.
    if (context)
        CGContextSaveGState(context);
}

CWindowDC::~CWindowDC()
{
    // The state is restored while the context is still in focus, before the unlock ends the
    // drawing.
    if (context)
        CGContextRestoreGState(context);
    if (focusLocked)
        Quietly([&] { view->unlockFocus(); });
}

HWND GetMainWindow()
{
    return mainWindow;
}

void SetMainWindow(HWND window)
{
    // The handle is stored as given, without a check and without taking ownership.
    mainWindow = window;
}

}  // namespace WEMU
