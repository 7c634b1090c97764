// The window's view: its properties, how it follows the enclosing scroll view, and its paint entry.
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSWindow.h"
#include "WindowInternals.h"

// The view passes Cocoa's calls on to the window it belongs to: painting, resizing, scrolling,
// resolution changes and the mouse entering or leaving. The window is looked up at each call,
// because the view may outlive it, and a missing window is skipped. Selectors can be answered by a
// controller object.
NS_IMPLEMENT_CLASS(CView, NSView)

CView::CView(NSRect frame) : NSView(frame) {}

CView::~CView()
{
    owner = nullptr;
    if (preprocessMonitor)
        NSEvent::removeMonitor(preprocessMonitor);
}

// Only a change is passed on, so repeated calls with one value give a single enter or leave. The
// state is kept even without an owner.
void CView::setInView(bool value)
{
    if (mouseInView == value)
        return;
    mouseInView = value;
    if (!owner)
        return;
    if (value)
        owner->OnMouseEnter();
    else
        owner->OnMouseLeave();
}

void CView::viewDidMoveToSuperview()
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // A view taken out of its superview drops its registrations, so it stops following the old
    // scroll view.
    if (!superview()) {
        center->removeObserver(this);
        return;
    }
    NSScrollView* scroll = findScrollViewInView(this);
    // One registration, whichever superview came before.
    center->removeObserver(this, NSViewFrameDidChangeNotification, nullptr);
    center->addObserver(this, [this](NSNotification*) { viewDidEndLiveResize(); }, NSViewFrameDidChangeNotification,
                        scroll);
    // The view takes the size of the scroll view's content area and keeps its own origin; outside
    // a scroll view it shrinks to nothing.
    const NSSize size = scroll ? scroll->contentView()->frame().size : NSZeroSize;
    setFrame(NSRect{frame().origin, size});
    // The window lays itself out in its new place, also while disabled: a disabled window takes no
    // input and paints nothing, but keeps its size right for when it is enabled again.
    if (scroll)
        if (WEMU::CWindow* w = attachedWindow())
            w->OnSize(0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height));
}

void CView::viewDidMoveToWindow()
{
    // Cocoa windows do not deliver mouse-moved events unless they are asked to.
    if (NSWindow* w = window())
        w->setAcceptsMouseMovedEvents(true);
}

void CView::drawRect(NSRect rect)
{
    NSView::drawRect(rect);
    // The rectangle is valid only during the paint. The guard below clears it on leaving, also
    // when SmartPaint throws.
    drawing = rect;
    struct Reset {
        NSRect& r;
        ~Reset() { r = NSZeroRect; }
    } reset{drawing};
    if (WEMU::CWindow* w = userData())
        w->SmartPaint();
}

// Besides the end of a live resize, the frame observer set in viewDidMoveToSuperview calls this.
void CView::viewDidEndLiveResize()
{
    if (WEMU::CWindow* w = userData())
        w->OnSize(0, static_cast<int32_t>(frame().size.width), static_cast<int32_t>(frame().size.height));
    NSView::viewDidEndLiveResize();
}

void CView::changeResolution(NSNotification*)
{
    if (WEMU::CWindow* w = userData())
        w->ResolutionDidChange();
}

void CView::synchronizedViewScroll(NSNotification*)
{
    if (WEMU::CWindow* w = userData())
        w->OnClipViewChanged();
}

NSScrollView* CView::findScrollViewInView(NSView* view) const
{
    return WEMU::CWindow::findScrollViewInView(view);
}

NSObject* CView::forwardingTargetForSelector(SEL selector) const
{
    if (controllerObject && controllerObject->respondsToSelector(selector))
        return controllerObject;
    return nullptr;
}

bool CView::respondsToSelector(SEL selector) const
{
    // This has to agree with forwardingTargetForSelector: what the controller answers must count
    // as answered here, or callers that ask first would not send it.
    return NSView::respondsToSelector(selector) || (controllerObject && controllerObject->respondsToSelector(selector));
}

NSRef<NSString> CView::description() const
{
    return name ? name : NSView::description();
}
