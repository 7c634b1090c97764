// Windows: backing store, first responder, key and main state, event dispatch to views.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSWindow.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNotification.h"
#include "PObj/Base.h"

// Keeps a window's frame, bitmap backing store, content view and first responder in step, and
// reports changes to the current display backend through tellDisplay. Construction registers the
// window in a process-wide list, makes the store and then installs a content view; setFrame renews
// the store and resizes the content when the size changes. Events enter at sendEvent, which
// hit-tests the content for mouse events and hands key events to the first responder. Key state is
// held by the application object, so ordering out and making key write to it there.
NS_IMPLEMENT_CLASS(NSWindow, NSResponder)
NS_IMPLEMENT_CLASS(NSPanel, NSWindow)

NSString* const NSWindowDidChangeBackingPropertiesNotification =
    NSStr("NSWindowDidChangeBackingPropertiesNotification").detach();

namespace {

// One mutex guards both the vector and the counter, so numbers are unique and grow in the order of
// registration.
struct WindowList {
    std::mutex mutex;
    std::vector<NSWindow*> windows;  // not retained: a window leaves the list when it ends
    NSInteger lastNumber = 0;
};

WindowList& Windows()
{
    // Allocated once and never deleted, so a window destroyed during static teardown can still
    // lock the mutex and leave the list.
    static WindowList* list = new WindowList;
    return *list;
}

// Called from the constructor's initializer list, so a window is listed before it has a store or a
// content view. The first one gets 1, and numbers are not reused after a window ends.
NSInteger Register(NSWindow* window)
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.windows.push_back(window);
    return ++list.lastNumber;
}

}  // namespace

// Returns a copy, so callers can walk it without the lock. The pointers are not retained and hold
// only while their windows live.
std::vector<NSWindow*> NSApplication::windows() const
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.windows;
}

NSWindow* NSApplication::windowWithWindowNumber(NSInteger number) const
{
    WindowList& list = Windows();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (NSWindow* window : list.windows)
        if (window->windowNumber() == number)
            return window;
    return nullptr;
}

// The zero rect leaves this window without a drawing context, though it still gets an empty
// content view.
NSWindow::NSWindow() : NSWindow(NSZeroRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false) {}

// The last two arguments are ignored: the store is made at once whatever they are. The content
// rect becomes the frame as it stands, with nothing added for a border or title.
NSWindow::NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType, bool)
    : frameRect(contentRect), style(style), number(Register(this))
{
    makeBackingStore();
    NSRef<NSView> view = NSMake<NSView>(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height));
    setContentView(view);
    // Sent once the store and content view are in place; the BackingStore change from
    // makeBackingStore has already gone out by then.
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Created));
}

// Without a current display the change is simply dropped, so windows also work with no screen.
void NSWindow::tellDisplay(int change) const
{
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->windowChanged(const_cast<NSWindow*>(this), static_cast<NSDisplayWindowChange>(change));
}

void NSWindow::setTitle(const NSString* title)
{
    windowTitle = NSRef<NSString>::retain(const_cast<NSString*>(title));
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Title));
}

void NSWindow::setMinSize(NSSize size)
{
    minimumSize = size;
    // The minimum travels as a Frame change; the current frame is not enlarged to meet it here.
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Frame));
}

void NSWindow::setAlphaValue(CGFloat value)
{
    alpha = value;
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Alpha));
}

// Only this path asks windowShouldClose; calling close() directly skips the question.
void NSWindow::performClose(NSObject* sender)
{
    if (windowShouldClose(sender ? sender : this))
        close();
}

// Lets go of what the window's focus ring kept (KeyViewLoop.cpp).
void NSForgetWindowRing(const NSWindow* window);

NSWindow::~NSWindow()
{
    NSForgetWindowRing(this);
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Destroyed));
    // Attached windows outlive this one as plain windows.
    if (sheet) {
        sheet->sheetOwner = nullptr;
        sheet->sheetEnded = nullptr;
    }
    // A child may be retained elsewhere and live on, so its plain pointer back to this window has
    // to be cleared.
    for (const NSRef<NSWindow>& child : children) {
        child->parent = nullptr;
        child->ordering = NSWindowOut;
    }
    {
        // The inner scope drops the lock before the content is touched, so view code run below can
        // ask for the window list without deadlocking.
        WindowList& list = Windows();
        std::lock_guard<std::mutex> lock(list.mutex);
        std::erase(list.windows, this);
    }
    if (content) {
        content->setNextResponder(nullptr);
        content->setWindowRecursively(nullptr);
    }
}

void NSWindow::makeBackingStore()
{
    // On a display the backing store has the screen's pixels (two per point on a HiDPI screen).
    const NSDisplayBackend* display = NSCurrentDisplay();
    scale = display ? std::max<CGFloat>(1, const_cast<NSDisplayBackend*>(display)->screenScale()) : 1.0;
    // Rounds up so that a part pixel at the edge is still covered: 100.5 points at scale 2 give
    // 201 pixels, at scale 1 they give 101. Negative sizes count as zero.
    const auto width = static_cast<size_t>(std::ceil(std::max<CGFloat>(0, frameRect.size.width) * scale));
    const auto height = static_cast<size_t>(std::ceil(std::max<CGFloat>(0, frameRect.size.height) * scale));
    // Dropped first, so an early return leaves no context rather than one of the old size.
    context = nullptr;
    if (width == 0 || height == 0) {
        tellDisplay(static_cast<int>(NSDisplayWindowChange::BackingStore));
        return;  // nothing to draw into
    }
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Null data and zero bytes per row let Core Graphics allocate the memory and choose the row
    // length. The flags give 32-bit pixels with premultiplied alpha, stored as B, G, R, A in
    // memory.
    CGContextRef port = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!port)
        return;
    // Lets views draw in points whatever the pixel density.
    if (scale != 1.0)
        CGContextScaleCTM(port, scale, scale);
    context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
    CGContextRelease(port);
    tellDisplay(static_cast<int>(NSDisplayWindowChange::BackingStore));
}

// Replaces the store only if its context has failed. The new one is blank, so the whole content is
// marked for drawing.
void NSWindow::renewFailedBackingStore(bool drawsAtOnce)
{
    if (!CGContextHasFailed(backingContext()))
        return;
    // Drawing in progress still uses the old context, so the swap waits for the endDrawing that
    // brings the count to zero.
    if (drawsUsingStore > 0) {
        renewAfterDrawing = true;
        return;
    }
    makeBackingStore();
    if (!content)
        return;
    // The draw that follows takes the marks: telling the display would only bring another pass.
    if (drawsAtOnce)
        content->dirty = content->bounds();
    else
        content->setNeedsDisplay(true);
}

void NSWindow::endDrawing()
{
    if (drawsUsingStore == 0) {
        POBJ_INTERNAL_ERROR();  // more ends than begins
        return;
    }
    // With two nested draws, the first end takes the count from 2 to 1 and stops there; the second
    // reaches 0 and renews if asked. The flag is cleared before renewing, so one request is served
    // once.
    if (--drawsUsingStore == 0 && std::exchange(renewAfterDrawing, false))
        renewFailedBackingStore(false);
}

void NSWindow::setFrame(NSRect frame, bool display)
{
    const bool resized = !CGSizeEqualToSize(frame.size, frameRect.size);
    // Taken before frameRect is overwritten. Moving from (100, 100) to (130, 90) gives (30, -10),
    // so a child at (200, 200) goes to (230, 190), and its own children follow through the same
    // call.
    const NSPoint moved = NSMakePoint(frame.origin.x - frameRect.origin.x, frame.origin.y - frameRect.origin.y);
    frameRect = frame;
    // Child windows keep their place relative to this window.
    for (const NSRef<NSWindow>& child : children)
        if (moved.x != 0 || moved.y != 0)
            child->setFrame(CGRectOffset(child->frameRect, moved.x, moved.y), false);
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Frame));
    if (resized) {
        // The new store is blank: the whole content is drawn into it.
        makeBackingStore();
        if (content) {
            content->setFrame(NSMakeRect(0, 0, frame.size.width, frame.size.height));
            content->setNeedsDisplay(true);
        }
    }
    if (display)
        this->display();
}

void NSWindow::setContentSize(NSSize size)
{
    // Frame and content share one size here, so the size is passed on unchanged.
    setFrame(NSRect{frameRect.origin, size}, false);
}

void NSWindow::setContentView(NSView* view)
{
    // The new view may be a subview of the old content and owned only by it; this reference keeps
    // it alive when the old content is released.
    NSRef<NSView> hold = NSRef<NSView>::retain(view);
    if (content == view)
        return;
    if (content) {
        content->setNextResponder(nullptr);
        content->setWindowRecursively(nullptr);
    }
    content = hold;
    if (!content)
        return;
    content->removeFromSuperview();
    content->setFrame(NSMakeRect(0, 0, frameRect.size.width, frameRect.size.height));
    // Set after removeFromSuperview, so leaving the old view tree cannot undo these links.
    content->setNextResponder(this);
    content->setWindowRecursively(this);
    // What the window showed was the previous content's.
    if (!content->isHidden())
        content->setNeedsDisplay(true);
}

// A null first stands for the window itself, which is why passing the window is treated as passing
// null. If the current responder refuses to resign, nothing changes.
bool NSWindow::makeFirstResponder(NSResponder* responder)
{
    if (responder == this)
        responder = nullptr;
    if (responder == first)
        return true;
    if (first && !first->resignFirstResponder())
        return false;
    // The old ring goes, the new one shows.
    if (auto* view = dynamic_cast<NSView*>(first))
        view->noteFocusRingMaskChanged();
    // Cleared before the new responder is asked, so a refusal returns false with the old responder
    // already gone.
    first = nullptr;
    if (!responder)
        return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;  // the window itself stays first
    first = responder;
    if (auto* view = dynamic_cast<NSView*>(first))
        view->noteFocusRingMaskChanged();
    return true;
}

void NSWindow::orderFront(NSObject*)
{
    visible = true;
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Visibility));
}

void NSWindow::orderOut(NSObject*)
{
    visible = false;
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Visibility));
    NSApplication* app = NSApp;
    if (app->key == this) {
        // The window resigns while the application still names it as key. Clearing app->key comes
        // last because it may release the final reference to this window.
        resignKeyWindow();
        app->key = nullptr;
    }
}

void NSWindow::makeKeyAndOrderFront(NSObject* sender)
{
    orderFront(sender);
    makeKeyWindow();
}

// Closing only hides the window and gives up key state; it stays in the window list until its
// destructor runs.
void NSWindow::close()
{
    orderOut(nullptr);
}

bool NSWindow::isKeyWindow() const
{
    return NSApp->keyWindow() == this;
}

void NSWindow::makeKeyWindow()
{
    NSApplication* app = NSApp;
    if (app->key == this)
        return;
    // Keeps the old key window alive past the assignment below. It resigns before app->key
    // changes, and the new window is told only afterwards.
    NSRef<NSWindow> previous = app->key;
    if (previous)
        previous->resignKeyWindow();
    app->key = NSRef<NSWindow>::retain(this);
    becomeKeyWindow();
    tellDisplay(static_cast<int>(NSDisplayWindowChange::Key));
}

bool NSWindow::isMainWindow() const
{
    return NSApp->mainWindow() == this;
}

void NSWindow::makeMainWindow()
{
    NSRef<NSWindow> previous = NSRef<NSWindow>::retain(NSApp->mainWindow());
    if (previous.get() == this)
        return;
    // Changed before either notification is posted, so observers of both already find the new main
    // window; resign is posted before become.
    NSApp->setMainWindow(this);
    if (previous)
        NSNotificationCenter::defaultCenter()->postNotificationName(NSWindowDidResignMainNotification, previous);
    NSNotificationCenter::defaultCenter()->postNotificationName(NSWindowDidBecomeMainNotification, this);
}

// Only the origin shifts, in points: with the window at (100, 50), a screen rect at (130, 70)
// becomes one at (30, 20) of the same size.
NSRect NSWindow::convertRectFromScreen(NSRect rect) const
{
    return CGRectOffset(rect, -frameRect.origin.x, -frameRect.origin.y);
}

NSRect NSWindow::convertRectToScreen(NSRect rect) const
{
    return CGRectOffset(rect, frameRect.origin.x, frameRect.origin.y);
}

NSPoint NSWindow::convertPointFromScreen(NSPoint point) const
{
    return NSMakePoint(point.x - frameRect.origin.x, point.y - frameRect.origin.y);
}

NSPoint NSWindow::convertPointToScreen(NSPoint point) const
{
    return NSMakePoint(point.x + frameRect.origin.x, point.y + frameRect.origin.y);
}

NSPoint NSWindow::mouseLocationOutsideOfEventStream() const
{
    return convertPointFromScreen(NSEvent::mouseLocation());
}

NSRef<NSEvent> NSWindow::nextEventMatchingMask(NSEventMask mask)
{
    // The distant future as expiry means waiting until a matching event comes, which is then taken
    // off the queue. The application's queue is used, with no filter for this window.
    return NSApp->nextEventMatchingMask(mask, NSDate::distantFuture(), NSDefaultRunLoopMode, true);
}

NSRef<NSEvent> NSWindow::nextEventMatchingMask(NSEventMask mask, const NSDate* expiration, const NSString* mode,
                                               bool dequeue)
{
    return NSApp->nextEventMatchingMask(mask, expiration, mode, dequeue);
}

void NSWindow::display()
{
    renewFailedBackingStore(true);
    if (content)
        content->displayRect(content->bounds());
}

void NSWindow::displayIfNeeded()
{
    // A renewed store marks the full bounds dirty, so the call below then redraws everything, not
    // just earlier marks.
    renewFailedBackingStore(true);
    if (content)
        content->displayIfNeeded();
}

void NSWindow::sendEvent(NSEvent* event)
{
    // Without a content view key events are dropped too, not just mouse events.
    if (!event || !content)
        return;
    // A handler may let go of the event or change the view tree, so the event and each view found
    // by hit-testing are retained during dispatch.
    NSRef<NSEvent> hold = NSRef<NSEvent>::retain(event);
    const NSPoint location = event->locationInWindow();
    auto under = [&]() { return NSRef<NSView>::retain(content->hitTest(location)); };
    switch (event->type()) {
    case NSLeftMouseDown:
        if (visible)
            makeKeyWindow();
        // Remembered until the button goes up, so drags and the release reach the view that was
        // pressed even when the pointer has left it.
        mouseDownView = under();
        if (mouseDownView) {
            // A view that declines first responder, or fails to get it, still receives the click.
            if (mouseDownView != first && mouseDownView->acceptsFirstResponder())
                makeFirstResponder(mouseDownView);
            mouseDownView->mouseDown(event);
        }
        break;
    case NSLeftMouseDragged:
        if (NSRef<NSView> view = mouseDownView ? mouseDownView : under())
            view->mouseDragged(event);
        break;
    case NSLeftMouseUp:
        if (NSRef<NSView> view = mouseDownView ? mouseDownView : under())
            view->mouseUp(event);
        mouseDownView = nullptr;
        break;
    case NSRightMouseDown:
        // Tracked apart from the left button, so both can be held at once. A right click changes
        // neither key state nor first responder.
        rightDownView = under();
        if (rightDownView)
            rightDownView->rightMouseDown(event);
        break;
    case NSRightMouseDragged:
        if (NSRef<NSView> view = rightDownView ? rightDownView : under())
            view->rightMouseDragged(event);
        break;
    case NSRightMouseUp:
        if (NSRef<NSView> view = rightDownView ? rightDownView : under())
            view->rightMouseUp(event);
        rightDownView = nullptr;
        break;
    case NSMouseMoved:
        updateCursorAt(location);
        // The cursor is updated on every move, but the event is delivered only if the mouseMoved
        // flag is set, and then to the first responder rather than the view under the pointer.
        if (mouseMoved)
            firstResponder()->mouseMoved(event);
        break;
    case NSMouseEntered:
        updateCursorAt(location);
        if (NSRef<NSView> view = under())
            view->mouseEntered(event);
        break;
    case NSMouseExited:
        if (NSRef<NSView> view = under())
            view->mouseExited(event);
        break;
    case NSKeyDown:
        firstResponder()->keyDown(event);
        break;
    case NSKeyUp:
        firstResponder()->keyUp(event);
        break;
    case NSFlagsChanged:
        firstResponder()->flagsChanged(event);
        break;
    case NSScrollWheel:
        // Scrolling goes to the view under the pointer, whichever view has key focus.
        if (NSRef<NSView> view = under())
            view->scrollWheel(event);
        break;
    case NSEventTypeMagnify:
        if (NSRef<NSView> view = under())
            view->magnifyWithEvent(event);
        break;
    default:
        break;
    }
}
