// Windows of the layer: a WEMU::CWindow is a Windows-style window whose handlers (paint, mouse, keys,
// size, scroll, timers) are called by its one Cocoa view, a CView. A window handle (HWND) is that view;
// the view keeps its window as user data, so a handle leads back to the window.
//
// Everything here runs on the main thread.
#pragma once

#include <vector>

#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSView.h"
#include "CoreGraphics/CGImage.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

class NSNotification;
class NSScrollView;

namespace WEMU {
class CWindow;
}

// The view protocol of the layer: views that take the events their hover monitor preprocesses.
class WEMU_API IView {
public:
    virtual ~IView() = default;
    // Optional.
    virtual void preprocessEvent(NSEvent* event) {}
};

// What takes the drags that reach a CView: the view hands them on (the operation the drop would
// do; the drop itself). A view without one takes no drags.
class WEMU_API IDraggingDestination {
public:
    virtual ~IDraggingDestination() = default;
    virtual NSDragOperation DraggingUpdated(NSDraggingInfo* info) = 0;
    virtual void DraggingExited(NSDraggingInfo* info) = 0;
    virtual bool PerformDragOperation(NSDraggingInfo* info) = 0;
};

// The view of a WEMU::CWindow: flipped, opaque, takes the first responder, and hands painting and
// events to its window. A disabled view hands nothing to its window.
class WEMU_API CView : public NSView, public IView {
    NS_DECLARE_CLASS(CView)

    CView() : CView(NSZeroRect) {}
    explicit CView(NSRect frame);  // initWithFrame:
    ~CView() override;             // dealloc

    // The owning window (not retained); nothing while the view is disabled.
    WEMU::CWindow* userData() const { return enabled ? owner : nullptr; }
    void setUserData(WEMU::CWindow* window) { owner = window; }
    void attachToCWindow(WEMU::CWindow* window) { owner = window; }
    // The owning window whether or not the view is enabled.
    WEMU::CWindow* attachedWindow() const { return owner; }
    NSString* viewName() const { return name.get(); }
    void setViewName(const NSString* value) { name = NSRef<NSString>::retain(const_cast<NSString*>(value)); }
    // The hover-preprocessing monitor, or null.
    NSObject* monitor() const { return preprocessMonitor; }
    bool isEnable() const { return enabled; }
    void setIsEnable(bool value) { enabled = value; }
    // Not retained. Messages the view does not take itself go on to the controller (below).
    NSObject* controller() const { return controllerObject; }
    void setController(NSObject* value) { controllerObject = value; }
    bool inView() const { return mouseInView; }
    // Stores the flag; a change tells the window (even while the view is disabled): OnMouseEnter when
    // it goes up, OnMouseLeave when it goes down.
    void setInView(bool value);
    bool isResizing() const { return resizing; }
    void setIsResizing(bool value) { resizing = value; }
    // The rectangle being drawn, during drawRect only; zero otherwise.
    NSRect dirtyRect() const { return drawing; }
    bool preferDirtyRect() const { return preferDirty; }
    void setPreferDirtyRect(bool value) { preferDirty = value; }
    bool dontSendMessageToSuperView() const { return keepFromSuper; }
    void setDontSendMessageToSuperView(bool value) { keepFromSuper = value; }
    bool stopAutoScroll() const { return noAutoScroll; }
    void setStopAutoScroll(bool value) { noAutoScroll = value; }
    NSUInteger modifierFlags() const { return modifiers; }
    void setModifierFlags(NSUInteger value) { modifiers = value; }

    // Not retained; null: no drags are taken.
    void setDraggingDestination(IDraggingDestination* value) { dropDestination = value; }
    NSDragOperation draggingEntered(NSDraggingInfo* info) override { return draggingUpdated(info); }
    NSDragOperation draggingUpdated(NSDraggingInfo* info) override
    {
        return dropDestination ? dropDestination->DraggingUpdated(info) : NSDragOperationNone;
    }
    void draggingExited(NSDraggingInfo* info) override
    {
        if (dropDestination)
            dropDestination->DraggingExited(info);
    }
    bool performDragOperation(NSDraggingInfo* info) override { return dropDestination && dropDestination->PerformDragOperation(info); }

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    // The keyboard focus ring goes round what shows of the view.
    NSRect focusRingMaskBounds() const override { return bounds(); }
    // The cursor is never reset behind the window's back.
    void cursorUpdate(NSEvent*) override {}

    // Follows the enclosing scroll view: the frame takes the clip view's size, and every frame change
    // of the scroll view reaches the window's OnSize.
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;
    void drawRect(NSRect dirtyRect) override;
    void viewDidEndLiveResize() override;
    void changeResolution(NSNotification* notification);
    void synchronizedViewScroll(NSNotification* notification);
    // The first scroll view among the view and its superviews, or null.
    NSScrollView* findScrollViewInView(NSView* view) const;
    NSRef<NSString> description() const override;
    void setFrame(NSRect frame) override { NSView::setFrame(frame); }
    // A message the view does not take goes to its controller when the controller responds to it.
    NSObject* forwardingTargetForSelector(SEL selector) const override;
    // The view's own messages and those of its controller.
    bool respondsToSelector(SEL selector) const override;

    // --- events, translated into the window's handlers ---
    void mouseDown(NSEvent* event) override;  // runs the left-button tracking loop
    void mouseUp(NSEvent* event) override;
    void rightMouseDown(NSEvent* event) override;
    void rightMouseUp(NSEvent* event) override;
    void mouseMoved(NSEvent* event) override;
    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void keyUp(NSEvent* event) override;
    void flagsChanged(NSEvent* event) override;
    void scrollWheel(NSEvent* event) override;
    void magnifyWithEvent(NSEvent* event) override;
    // The window hears OnSetFocus and OnKillFocus.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Keys passed to the superclass after the window saw them: Tab only.
    bool canTranslateKey(unsigned short keyCode) const;

    // Hover tracking while the view is not the first responder.
    void needPreprocessEvent(bool need);
    void inPreprocessEvent(NSEvent* event);
    void preprocessMoveEvent(NSEvent* event);
    bool tryEnter(NSEvent* event);
    bool tryExit(NSEvent* event);
    bool tryCastEventToMyView(NSEvent* event);
    void preprocessEvent(NSEvent* event) override;
    // Whether the event lies inside the enclosing clip view; false without one.
    bool mouseInMyRect(NSEvent* event);
    // A mouse-moved event at the current mouse position.
    NSRef<NSEvent> getMouseMovedEvent();
    void sendMouseMovedEventToCWindow();

private:
    WEMU::CWindow* owner = nullptr;
    NSRef<NSString> name;
    NSObject* preprocessMonitor = nullptr;
    NSObject* controllerObject = nullptr;
    IDraggingDestination* dropDestination = nullptr;
    NSRect drawing = NSZeroRect;
    NSUInteger modifiers = 0;
    bool enabled = true;
    bool mouseInView = false;
    bool resizing = false;
    bool preferDirty = false;
    bool keepFromSuper = true;
    bool noAutoScroll = false;
};

// Counts the nesting of the class-wide graphics-state saves made through it.
class WEMU_API CGraphicsContext : public NSGraphicsContext {
    NS_DECLARE_CLASS(CGraphicsContext)

    CGraphicsContext() = default;
    static void saveGraphicsState();
    // A restore without a matching save raises an internal error.
    static void restoreGraphicsState();
    // The shared instance that keeps the depth; null before the first save.
    static CGraphicsContext* sharedInstance();

    int32_t stack = 0;
};

typedef uint64_t UINT_PTR;
typedef int64_t LONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
// A timer procedure: window handle, WM_TIMER, timer id, the timer's interval in milliseconds.
typedef void (*TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD interval);
constexpr UINT WM_TIMER = 275;

// Mouse-key flags of the mouse, key and wheel handlers.
constexpr UINT MK_LBUTTON = 1;
constexpr UINT MK_RBUTTON = 2;
constexpr UINT MK_SHIFT = 4;
constexpr UINT MK_CONTROL = 8;
// The scroll-bar code of OnHScroll and OnVScroll: the knob moved to the position given.
constexpr UINT SB_THUMBTRACK = 5;

// The window that holds the mouse capture (its handle), or null.
WEMU_API HWND GetCapture();
WEMU_API BOOL ReleaseCapture();

namespace WEMU {

// Of a fixed type: a caller's other value answers no scrolling, not undefined behaviour.
enum TScrollDirections : int {
    ScrollHorizontal = 0,
    ScrollVertical = 1,
};

// Accepted by CWindowDC and not used.
enum TWindowContextType {
    WindowContextClient = 0,
    WindowContextScreen = 1,
};

class WEMU_API CWindow {
public:
    // One running timer.
    struct CWinTimers {
        UINT_PTR id;
        dispatch_source_t source;
    };

    // Makes the window's view, zero-sized.
    CWindow();
    CWindow(const CWindow&) = delete;
    // Shares the other window's view; this window's own view is let go as at destruction.
    CWindow& operator=(const CWindow& other);
    // Cuts every tie of the view to the window (user data, notifications, monitors, timers) before
    // letting the view go, so that nothing reaches a destroyed window.
    virtual ~CWindow();

    // --- handlers; all empty except OnTimer ---
    virtual void OnPaint() {}
    virtual void OnLButtonDown(UINT flags, PObj::CPoint point) {}
    virtual void OnLButtonUp(UINT flags, PObj::CPoint point) {}
    virtual void OnLButtonDblClk(UINT flags, PObj::CPoint point) {}
    virtual void OnRButtonDown(UINT flags, PObj::CPoint point) {}
    virtual void OnRButtonUp(UINT flags, PObj::CPoint point) {}
    virtual void OnMouseMove(UINT flags, PObj::CPoint point) {}
    virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags) {}
    virtual void OnSysKeyDown(UINT key, UINT repeatCount, UINT flags) {}
    virtual void OnSysKeyUp(UINT key, UINT repeatCount, UINT flags) {}
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags) {}
    // Whether Tab reaches the handlers (a text editor types it; Ctrl+Tab then moves the focus on);
    // otherwise Tab and Shift+Tab move the keyboard focus to the window's next and previous views.
    virtual bool WantsTabKey() const { return false; }
    // Whether Shift+Tab is the window's own too, rather than a step back through the key views.
    virtual bool WantsBackTabKey() const { return WantsTabKey(); }
    virtual void OnSize(UINT type, int cx, int cy) {}
    virtual void OnMouseWheel(UINT flags, short delta, PObj::CPoint point) {}
    virtual void OnIdleUpdate() {}
    virtual void DoScroll(PObj::CSize distance) {}
    // The knob of the window's scroll bar (SetScrollBar) was moved: SB_THUMBTRACK with the
    // new position.
    virtual void OnHScroll(UINT code, int position) {}
    virtual void OnVScroll(UINT code, int position) {}
    virtual void ResolutionDidChange() {}
    // Called by a timer without procedure; this one kills the timer.
    virtual void OnTimer(UINT_PTR id);
    // One call per character a key press typed, after its OnKeyDown (function keys type none).
    virtual void OnChar(UINT character, UINT repeatCount, UINT flags) {}
    // The window's view became or stopped being the first responder of its Cocoa window; the other
    // window is the one that loses or takes the focus, when it is a window of the layer.
    virtual void OnSetFocus(CWindow* other) {}
    virtual void OnKillFocus(CWindow* other) {}
    // Once, from DestroyWindow, before the view goes.
    virtual void OnDestroy() {}
    // The fonts of the system changed (BroadcastFontChange).
    virtual void OnFontChange() {}

    // --- creation, handles and state ---
    // Takes the view (once); answers true.
    bool attachToNSView(NSView* view);
    // The window of a view handle; nothing while the view is disabled. Another object raises an
    // internal error.
    static CWindow* FromHandle(HWND handle);
    HWND Handle() const { return handleOf(view.get()); }
    HWND SafeHandle() const { return Handle(); }
    CView* GetNSView() const { return view.get(); }
    void SetViewName(const PObj::CUnicodeString& name);
    void EnableWindow(bool enable);
    void AttachToController(NSObject* controller);
    bool IsActive() const;
    bool IsResizing() const;
    bool IsWindowVisible() const;
    // Whether the window takes input and paints (EnableWindow).
    bool IsWindowEnabled() const;
    int Lock() { return ++lockCount; }
    void UnLock();
    bool CanRedraw() const { return lockCount == 0; }
    NSScrollView* GetScrollView() const;
    static NSScrollView* findScrollViewInView(NSView* view);

    // --- geometry: the client rectangle is the whole (scrollable) view ---
    CGRect GetCGClientRect() const;
    PObj::CRect GetClientRect() const;
    CGRect GetCGVisibleRect() const;
    PObj::CRect GetVisibleRect() const;
    CGSize GetCGScrollTotalSize() const;
    void SetCGClientRect(CGRect rect);
    void SetCGClientSize(CGSize size);
    void SetScrollTotalSize(PObj::CSize size);
    CGRect GetContainerRect() const;
    bool IsScrollingPossible(TScrollDirections direction) const;
    // Screen point (y up from the bottom of the main screen) to a client point, in place.
    void ScreenToClient(PObj::CPoint& point) const;

    // --- painting ---
    // The paint entry of the view's drawRect.
    void SmartPaint();
    CGContextRef CurrentContext() const { return currentContext; }
    void Invalidate(bool erase = true);
    void InvalidateRect(const PObj::CRect& rect, bool erase = true);
    void UpdateWindow(bool force);
    // With update: draws the image at the origin of the current context, flushes the window and keeps
    // the image; without: draws the kept image. The rectangle is not read.
    void DrawImageWithCache(CGImageRef image, const PObj::CRect& rect, bool update);
    void DrawDebugTextAtPoint(PObj::CPoint point, const PObj::CUnicodeString& text) {}
    void Rotate(float degrees);
    float Rotation() const { return rotation; }
    // While on, paints replay no hover event (the left button is held: from its press through the
    // tracking loop to its release).
    void DeprecatedAnimate(bool on) { tracking = on; }

    // --- scrolling ---
    bool Scroll(PObj::CPoint target);
    // For a window that scrolls what it shows itself (its view stays the size of the enclosing clip
    // view): the enclosing scroll view's scroller of the direction, when it has one, shows the
    // range (0 to range), the page and the position, as a Windows scroll bar does; the knob's moves
    // come back as OnHScroll or OnVScroll.
    void SetScrollBar(TScrollDirections direction, int range, int page, int position);
    void StopAutoScroll(bool stop);
    // Not supported: internal error.
    void EnableAutoScroll(bool enable);
    void OnClipViewChanged() {}

    // --- events ---
    void ProcessEvent(NSEvent* event, bool hoverReplayAllowed);
    void PostEvent(NSEvent* event);
    UINT getWinFlags(NSEvent* event);
    void processKeyCode(NSEvent* event);
    void OnMouseEnter();
    void OnMouseLeave();
    void PreprocessEvent(bool need);
    void addHandlingEvents();
    void removeHandlingEvents();
    int GetWheelScrollLines() const;
    int LastKeyCode() const { return lastKeyCode; }
    int RepeatCount() const { return repeatCount; }
    bool IsMouseInside() const { return mouseInside; }
    NSEvent* PostedEvent() const { return postedEvent.get(); }

    // --- timers, capture, messages and focus ---
    // Starts a repeating timer on the current queue; the same id replaces a running timer.
    void SetTimer(UINT_PTR id, UINT interval, TIMERPROC procedure);
    void KillTimer(UINT_PTR id);
    int TimerCount() const { return static_cast<int>(timers.size()); }
    // The window takes every mouse event of the process until ReleaseCapture, also outside its
    // view.
    void SetCapture();
    // OnDestroy, then the view leaves its superview; a second call does nothing.
    void DestroyWindow();
    bool IsDestroyed() const { return destroyed; }
    // Calls OnFontChange of every window of the layer.
    static void BroadcastFontChange();
    void TrackMouseEvent(DWORD flags, DWORD hoverTime);
    CWindow* SetFocus();
    bool PostMessageW(UINT message, WPARAM wParam, LPARAM lParam);

    static HWND handleOf(NSView* view) { return static_cast<NSObject*>(view); }

private:
    void translate(NSEvent* event);
    void killAllTimers();
    // Cuts the view's ties to this window and lets it go.
    void releaseView();

    NSRef<CView> view;
    NSObject* eventMonitor = nullptr;
    int32_t lockCount = 0;
    bool mouseInside = false;
    float rotation = 0;
    CGContextRef currentContext = nullptr;
    int32_t lastKeyCode = 0;
    int32_t repeatCount = 0;
    bool replaySuppressed = false;
    bool tracking = false;
    int32_t lastWheelDelta = 0;
    std::vector<CWinTimers> timers;
    PObj::CPoint dragAnchor;
    CGImageRef cachedImage = nullptr;
    NSRef<NSEvent> postedEvent;
    NSRef<NSEvent> lastEvent;
    uint64_t lastModifierState = 0;
    bool destroyed = false;
};

// A frame window: a window by another name.
class WEMU_API CFrameWindow : public CWindow {
public:
    CFrameWindow() = default;
    ~CFrameWindow() override;
};

// The context to draw into a window outside its paint: the paint's context when one is in progress,
// else the window's with the view's focus locked. Its graphics state is saved for its lifetime. A
// null handle gets the screen context, which measures text but shows nothing.
class WEMU_API CWindowDC {
public:
    CWindowDC(HWND window, TWindowContextType type = WindowContextClient);
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;
    ~CWindowDC();
    CGContextRef Handle() const { return context; }
    operator CGContextRef() const { return context; }

private:
    CView* view = nullptr;
    CGContextRef context = nullptr;
    bool focusLocked = false;
};

// The process's main window handle.
WEMU_API HWND GetMainWindow();
WEMU_API void SetMainWindow(HWND window);

}  // namespace WEMU
