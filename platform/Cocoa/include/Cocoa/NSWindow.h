// Windows: a content view in a rectangle of the screen, drawn into a Core Graphics bitmap context of
// the content size (the window's backing store), receiving the events the application dispatches.
// Windows have no frame decorations here: the frame is the content rectangle.
#pragma once

#include <functional>
#include <vector>

#include "Cocoa/NSView.h"

#include "Cocoa/NSDictionary.h"

class NSDate;

typedef NSUInteger NSWindowStyleMask;
enum : NSWindowStyleMask {
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1,
    NSClosableWindowMask = 2,
    NSMiniaturizableWindowMask = 4,
    NSResizableWindowMask = 8,
};
typedef NSUInteger NSBackingStoreType;
enum : NSBackingStoreType { NSBackingStoreRetained = 0, NSBackingStoreNonretained = 1, NSBackingStoreBuffered = 2 };

// Posted with the window as object when its backing scale or colour space changes.
extern COCOA_API NSString* const NSWindowDidChangeBackingPropertiesNotification;

class COCOA_API NSWindow : public NSResponder {
    NS_DECLARE_CLASS(NSWindow)

    NSWindow();  // a zero-sized borderless window
    // initWithContentRect:styleMask:backing:defer:; the rectangle is in screen coordinates.
    NSWindow(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, bool defer);
    ~NSWindow() override;

    NSString* title() const { return windowTitle.get(); }
    void setTitle(const NSString* title);
    NSWindowStyleMask styleMask() const { return style; }
    NSInteger windowNumber() const { return number; }

    NSRect frame() const { return frameRect; }
    // Resizes the content view to the new size and the backing store with it.
    void setFrame(NSRect frame, bool display);
    void setFrame(NSRect frame, bool display, bool animate) { setFrame(frame, display); }
    void setContentSize(NSSize size);
    // The smallest content size the user can give the window.
    NSSize minSize() const { return minimumSize; }
    void setMinSize(NSSize size);
    NSRect contentRectForFrameRect(NSRect frame) const { return frame; }
    NSRect frameRectForContentRect(NSRect content) const { return content; }

    NSView* contentView() const { return content.get(); }
    // The view fills the window; the previous content view leaves it.
    void setContentView(NSView* view);

    // The first responder is the window itself until a responder takes it.
    NSResponder* firstResponder() const { return first ? first : const_cast<NSWindow*>(this); }
    // Asks the current first responder to resign and the new one to accept and become first;
    // answers false (and keeps the current one) when either refuses. Null makes the window first.
    bool makeFirstResponder(NSResponder* responder);

    // --- the key-view loop ---
    // Makes the next (previous) valid key view after the first responder the first responder; from
    // the window itself the initial first responder, or the loop's first view. A loop is built
    // (recalculateKeyViewLoop) when the start has no next key view.
    void selectNextKeyView(NSObject* sender = nullptr);
    void selectPreviousKeyView(NSObject* sender = nullptr);
    void selectKeyViewFollowingView(NSView* view);
    void selectKeyViewPrecedingView(NSView* view);
    // Links the views of the window that accept first responder into one loop, in the order a
    // reader goes: the subviews of each view from top to bottom, then left to right, each view
    // before its own subviews.
    void recalculateKeyViewLoop();
    NSUInteger keyViewLoopRecalculations() const { return keyLoops; }
    NSView* initialFirstResponder() const { return initialFirst.get(); }
    void setInitialFirstResponder(NSView* view) { initialFirst = NSRef<NSView>::retain(view); }
    // Tab and Shift+Tab, when no view took them, go through the key-view loop.
    void keyDown(NSEvent* event) override;
    // The ring of the first responder (window base coordinates, along the inside of what shows of
    // it); empty when it draws none.
    NSRect keyboardFocusRingRect() const;
    // Draws the ring where it meets the area (base coordinates), on the backing store.
    void drawKeyboardFocusRing(CGContextRef port, NSRect area) const;

    bool isVisible() const { return visible; }
    void orderFront(NSObject* sender = nullptr);
    void orderOut(NSObject* sender = nullptr);
    void makeKeyAndOrderFront(NSObject* sender = nullptr);
    // Hides the window; a modal session of the window then stops.
    void close();
    // The close box: closes the window when windowShouldClose answers true.
    void performClose(NSObject* sender = nullptr);
    // Asked before the close box closes the window; true by default.
    virtual bool windowShouldClose(NSObject* sender) { return true; }
    bool isKeyWindow() const;
    void makeKeyWindow();
    bool isMainWindow() const;
    void makeMainWindow();
    // Whether the window can be the application's main window (a document window, which on a
    // display carries the main menu bar): any titled window; panels answer false.
    virtual bool canBecomeMainWindow() const { return (style & NSTitledWindowMask) != 0; }
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    CGFloat alphaValue() const { return alpha; }
    void setAlphaValue(CGFloat value);
    // Pixels per point of the backing store: 1 headless, the screen's scale on a display.
    CGFloat backingScaleFactor() const { return scale; }
    // The window's device description: the main screen's (NSDeviceResolution 72 × 72) unless one
    // was set; a copy.
    NSRef<NSDictionary> deviceDescription() const;
    void setDeviceDescription(NSDictionary* value);

    // Between the screen and the window's base coordinates (origin bottom left, y up).
    NSRect convertRectFromScreen(NSRect rect) const;
    NSRect convertRectToScreen(NSRect rect) const;
    NSPoint convertPointFromScreen(NSPoint point) const;
    NSPoint convertPointToScreen(NSPoint point) const;
    NSPoint mouseLocationOutsideOfEventStream() const;
    bool acceptsMouseMovedEvents() const { return mouseMoved; }
    void setAcceptsMouseMovedEvents(bool value) { mouseMoved = value; }

    // The next queued event of the mask, taken from the application's queue; waits (running the main
    // loop) while something could still bring one, and answers null otherwise.
    NSRef<NSEvent> nextEventMatchingMask(NSEventMask mask);
    NSRef<NSEvent> nextEventMatchingMask(NSEventMask mask, const NSDate* expiration, const NSString* mode,
                                         bool dequeue);

    // Draws the whole content view, or what is marked as needing display. A backing store whose
    // context has failed is made again first, and all of the content is drawn into it.
    void display();
    void displayIfNeeded();
    void flushWindow() {}
    // The context views draw into while they draw in this window (base coordinates, y up).
    NSGraphicsContext* graphicsContext() const { return context.get(); }
    // The backing store, for tests that look at the pixels (row 0 at the top of the window).
    CGContextRef backingContext() const { return context ? context->graphicsPort() : nullptr; }

    // --- sheets: a window attached to this one, document-modal (mouse and key input of this window
    // is dropped while it shows) ---
    // beginSheet:completionHandler: shows the sheet centred at the top of this window; when the
    // sheet ends (endSheet) it is ordered out, then the handler gets the return code. One sheet per
    // window: beginning another while one shows is an internal error.
    using SheetCompletionHandler = std::function<void(NSInteger returnCode)>;
    void beginSheet(NSWindow* sheet, SheetCompletionHandler handler);
    // endSheet:returnCode: (endSheet: ends with NSModalResponseStop, −1000); a window that is no
    // sheet of this one is left alone.
    void endSheet(NSWindow* sheet, NSInteger returnCode);
    void endSheet(NSWindow* sheet) { endSheet(sheet, -1000); }
    // The sheet shown on this window, and the window this sheet is attached to (null: none).
    NSWindow* attachedSheet() const { return sheet.get(); }
    NSWindow* sheetParent() const { return sheetOwner; }
    bool isSheet() const { return sheetOwner != nullptr; }

    // --- child windows: ordered with their parent, above (or below) it ---
    // addChildWindow:ordered: (a child of another parent leaves that one first); removeChildWindow:.
    void addChildWindow(NSWindow* child, NSWindowOrderingMode place);
    void removeChildWindow(NSWindow* child);
    std::vector<NSWindow*> childWindows() const;
    NSWindow* parentWindow() const { return parent; }
    // The place of a child window relative to its parent (NSWindowOut when it is none).
    NSWindowOrderingMode childOrdering() const { return ordering; }

    // --- cursor rectangles ---
    // The views' cursor rectangles are built again (discardCursorRects, then resetCursorRects of
    // every shown view) before the pointer is next looked at.
    void invalidateCursorRectsForView(NSView* view);
    void resetCursorRects() { invalidateCursorRectsForView(nullptr); }
    void discardCursorRects();
    bool areCursorRectsEnabled() const { return cursorRectsEnabled; }
    void enableCursorRects() { cursorRectsEnabled = true; }
    void disableCursorRects() { cursorRectsEnabled = false; }
    // The pointer is at the location (base coordinates; the display reports every move, mouse
    // events do too): inside a cursor rectangle its cursor is set; leaving the rectangles sets the
    // arrow. Answers the rectangle's cursor, or null outside them all.
    NSCursor* updateCursorAt(NSPoint location);

    // --- drags from other programs over the window (the display reports them; tests may too) ---
    // The drag is at its dragging location: the deepest view under it that registered one of the
    // pasteboard's types is its destination; a new destination hears draggingEntered (the old one
    // draggingExited), the same one draggingUpdated. Answers the destination's operation.
    NSDragOperation dragMoved(NSDraggingInfo* info);
    // The drag left the window (or was cancelled): the destination hears draggingExited.
    void dragExited(NSDraggingInfo* info);
    // The user dropped: the destination under the location, when its operation is not none, hears
    // prepareForDragOperation, performDragOperation and concludeDragOperation (each only after the
    // one before said yes); answers whether the drop was taken.
    bool dragDropped(NSDraggingInfo* info);

    // Sends the event to its view: mouse presses to the view under the mouse (a left press also
    // makes it first responder when it accepts), drags and releases to the view that got the press,
    // moves to the first responder (when the window accepts them), keys and modifier changes to the
    // first responder, entries, exits, wheels and magnifications to the view under the mouse.
    virtual void sendEvent(NSEvent* event);

private:
    friend class NSView;
    void makeBackingStore();
    // Before a draw: a backing store whose context has gone into an error (every later drawing
    // into it would do nothing) gives way to a fresh one of the window's size, the whole content
    // marked (telling the display, unless the caller draws everything at once). While a draw uses
    // the store, that waits until the last one has ended.
    void renewFailedBackingStore(bool drawsAtOnce);
    // A view's draw into the backing store (displayRect, lockFocus) begins or ends.
    void beginDrawing() { ++drawsUsingStore; }
    void endDrawing();
    void tellDisplay(int change) const;
    friend class NSApplication;
    // Attaches the sheet; 'ended' runs once when it ends (with the return code).
    void attachSheet(NSWindow* sheet, std::function<void(NSInteger)> ended);

    NSRef<NSString> windowTitle;
    NSRef<NSDictionary> description;
    NSRect frameRect = NSZeroRect;
    NSWindowStyleMask style = NSBorderlessWindowMask;
    NSInteger number = 0;
    NSRef<NSView> content;
    NSResponder* first = nullptr;  // a view of the window or the window itself; not retained
    NSRef<NSView> initialFirst;
    NSUInteger keyLoops = 0;
    NSRef<NSView> mouseDownView;
    NSRef<NSView> rightDownView;
    NSRef<NSGraphicsContext> context;
    int drawsUsingStore = 0;
    bool renewAfterDrawing = false;
    CGFloat alpha = 1.0;
    CGFloat scale = 1.0;
    NSSize minimumSize = NSZeroSize;
    bool visible = false;
    bool mouseMoved = false;
    NSRef<NSWindow> sheet;           // the attached sheet
    NSWindow* sheetOwner = nullptr;  // the window this sheet is attached to (it holds the sheet)
    std::function<void(NSInteger)> sheetEnded;
    std::vector<NSRef<NSWindow>> children;
    NSWindow* parent = nullptr;  // holds this window among its children
    NSWindowOrderingMode ordering = NSWindowOut;
    NSRef<NSView> dragDestination;
    bool cursorRectsValid = false;
    bool cursorRectsEnabled = true;
    NSRef<NSCursor> rectCursor;  // the cursor of the rectangle the pointer is in
    NSDragOperation dragOperation = NSDragOperationNone;
};

// A secondary window (preferences, an inspector, a dialog): never the main window, so it carries
// no main menu bar.
class COCOA_API NSPanel : public NSWindow {
    NS_DECLARE_CLASS(NSPanel)
    using NSWindow::NSWindow;
    bool canBecomeMainWindow() const override { return false; }
};
