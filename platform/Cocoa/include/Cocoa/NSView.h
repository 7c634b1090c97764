// Views: rectangles in a tree inside a window, drawn into the window's Core Graphics context.
//
// A view's frame is in its superview's coordinates, its bounds (origin = scroll offset, size = the
// frame's size) in its own. A flipped view has y growing downwards. The frame centre rotation is
// kept but neither drawing nor conversions rotate.
#pragma once

#include <functional>
#include <vector>

#include "Cocoa/NSCursor.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSResponder.h"
#include "Cocoa/NSString.h"

class NSWindow;
class NSScrollView;

// Names a tool-tip rectangle of a view (0 is never one).
typedef NSInteger NSToolTipTag;
class NSArray;
class NSPasteboard;

// What a drop does with what is dragged; a destination answers one, the source allows a mask.
typedef NSUInteger NSDragOperation;
enum : NSDragOperation {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
    NSDragOperationPrivate = 8,
    NSDragOperationMove = 16,
    NSDragOperationDelete = 32,
    NSDragOperationEvery = ~NSUInteger(0),
};

// What a drag destination learns of a drag (the NSDraggingInfo protocol): the pasteboard with what
// is dragged, the pointer in the destination window's base coordinates, the operations the source
// allows. Drags come from other programs here: there is no source object.
class COCOA_API NSDraggingInfo : public NSObject {
    NS_DECLARE_CLASS(NSDraggingInfo)

    NSDraggingInfo() = default;
    NSDraggingInfo(NSPasteboard* pasteboard, NSWindow* window, NSPoint location, NSDragOperation sourceMask);
    ~NSDraggingInfo() override;
    NSPasteboard* draggingPasteboard() const { return pasteboard; }
    NSWindow* draggingDestinationWindow() const { return window; }
    NSPoint draggingLocation() const { return location; }
    void setDraggingLocation(NSPoint point) { location = point; }
    NSDragOperation draggingSourceOperationMask() const { return sourceMask; }
    NSObject* draggingSource() const { return nullptr; }

private:
    NSPasteboard* pasteboard = nullptr;  // retained
    NSWindow* window = nullptr;          // not retained
    NSPoint location = NSZeroPoint;
    NSDragOperation sourceMask = NSDragOperationNone;
};

// Posted by a view after its frame or bounds changed (while it posts them: on by default).
extern COCOA_API NSString* const NSViewFrameDidChangeNotification;
extern COCOA_API NSString* const NSViewBoundsDidChangeNotification;

typedef NSUInteger NSAutoresizingMaskOptions;
enum : NSAutoresizingMaskOptions {
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

typedef NSInteger NSWindowOrderingMode;
enum : NSWindowOrderingMode { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

class COCOA_API NSView : public NSResponder {
    NS_DECLARE_CLASS(NSView)

    NSView() = default;
    explicit NSView(NSRect frame);  // initWithFrame
    ~NSView() override;

    // --- geometry ---
    NSRect frame() const { return frameRect; }
    // Posts NSViewFrameDidChangeNotification; subviews follow their autoresizing masks. In a window
    // the superview marks the old and the new frame as needing display.
    virtual void setFrame(NSRect frame);
    void setFrameOrigin(NSPoint origin);
    void setFrameSize(NSSize size);
    NSRect bounds() const { return NSRect{boundsOrigin, frameRect.size}; }
    // Posts NSViewBoundsDidChangeNotification.
    void setBoundsOrigin(NSPoint origin);
    CGFloat frameCenterRotation() const { return rotation; }
    void setFrameCenterRotation(CGFloat degrees) { rotation = degrees; }
    virtual bool isFlipped() const { return false; }
    virtual bool isOpaque() const { return false; }
    bool isHidden() const { return hidden; }
    void setHidden(bool value);
    bool isHiddenOrHasHiddenAncestor() const;
    NSAutoresizingMaskOptions autoresizingMask() const { return resizingMask; }
    void setAutoresizingMask(NSAutoresizingMaskOptions mask) { resizingMask = mask; }
    bool autoresizesSubviews() const { return resizesSubviews; }
    void setAutoresizesSubviews(bool value) { resizesSubviews = value; }
    // Moves and sizes the subviews after this view's size changed: a sizable dimension takes the
    // whole change, else a flexible low margin does (so the view keeps its distance to the far side).
    virtual void resizeSubviewsWithOldSize(NSSize oldSize);
    bool postsFrameChangedNotifications() const { return postsFrame; }
    void setPostsFrameChangedNotifications(bool value) { postsFrame = value; }
    bool postsBoundsChangedNotifications() const { return postsBounds; }
    void setPostsBoundsChangedNotifications(bool value) { postsBounds = value; }
    // Always false here: nothing resizes live.
    bool inLiveResize() const { return false; }
    virtual void viewDidEndLiveResize() {}

    // The part of the bounds its ancestors do not clip away; empty outside a window.
    NSRect visibleRect() const;
    // Conversions between this view and another one of the same window; a null view stands for the
    // window's base coordinates (origin bottom left, y up).
    NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
    NSPoint convertPointToView(NSPoint point, const NSView* view) const;
    NSRect convertRectFromView(NSRect rect, const NSView* view) const;
    NSRect convertRectToView(NSRect rect, const NSView* view) const;
    // The deepest visible view under the point, given in the superview's coordinates; null when
    // the point is outside this view.
    virtual NSView* hitTest(NSPoint point);

    // --- the tree ---
    NSView* superview() const { return parent; }
    const std::vector<NSRef<NSView>>& subviews() const { return children; }
    NSWindow* window() const { return ownerWindow; }
    // Adds the view on top of the others (retained); it leaves its previous superview first. In a
    // window the superview marks the frame of a view it gains or loses (unless hidden).
    void addSubview(NSView* view);
    void addSubview(NSView* view, NSWindowOrderingMode place, NSView* otherView);
    void removeFromSuperview();
    bool isDescendantOf(const NSView* view) const;
    NSScrollView* enclosingScrollView() const;
    virtual void viewWillMoveToSuperview(NSView* newSuperview) {}
    virtual void viewDidMoveToSuperview() {}
    virtual void viewWillMoveToWindow(NSWindow* newWindow) {}
    virtual void viewDidMoveToWindow() {}
    virtual void didAddSubview(NSView* subview) {}
    virtual void willRemoveSubview(NSView* subview) {}

    // --- drawing ---
    // Draws the rectangle (own coordinates) into the current context; does nothing here.
    virtual void drawRect(NSRect dirtyRect) {}
    bool needsDisplay() const { return !NSIsEmptyRect(dirty); }
    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(NSRect rect);
    // Draws the visible part (or the rectangle) now, in the window, with the subviews; a view
    // that is not opaque is drawn over what its opaque ancestor draws.
    void display();
    void displayRect(NSRect rect);
    // Draws the marked parts of this view and its subviews (only inside the rectangle).
    void displayIfNeeded();
    void displayIfNeededInRect(NSRect rect);
    // Draws the view and its subviews into any context, the view's bounds origin at the context's
    // origin, whether or not the view is in a window.
    void displayRectIgnoringOpacity(NSRect rect, NSGraphicsContext* context);
    // Makes the window's context current, set up for this view; false when the view cannot draw
    // (no window, or hidden).
    bool lockFocusIfCanDraw();
    void lockFocus() { lockFocusIfCanDraw(); }
    void unlockFocus();

    // --- tool tips ---
    // The text shown while the mouse rests over the view (on a display); null for none.
    NSString* toolTip() const { return tip.get(); }
    void setToolTip(const NSString* text);
    // A tip over a rectangle of the view (own coordinates): its text is the owner's description (a
    // string gives itself), read when the tip shows. The owner is kept until the rectangle goes.
    NSToolTipTag addToolTipRect(NSRect rect, NSObject* owner, void* userData);
    void removeToolTip(NSToolTipTag tag);
    void removeAllToolTips();
    // The tip at a point (own coordinates): the latest rectangle that holds it, else the view's own
    // tip; null when none. The rectangle it applies over is given when asked (the bounds for the
    // view's own tip).
    NSRef<NSString> toolTipAtPoint(NSPoint point, NSRect* area = nullptr) const;
    struct ToolTipRect {
        NSToolTipTag tag;
        NSRect rect;
        NSRef<NSObject> owner;
        void* userData;
    };
    const std::vector<ToolTipRect>& toolTipRects() const { return toolTipRectList; }

    // --- cursor rectangles ---
    // While the pointer is inside the rectangle (own coordinates, within the visible part), the
    // cursor is the one given; the window asks resetCursorRects again after
    // invalidateCursorRectsForView. The latest rectangle added wins where they overlap.
    void addCursorRect(NSRect rect, NSCursor* cursor);
    void removeCursorRect(NSRect rect, NSCursor* cursor);
    void discardCursorRects();
    virtual void resetCursorRects() {}
    struct CursorRect {
        NSRect rect;
        NSRef<NSCursor> cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return cursorRectList; }

    // --- drag destination (NSDraggingDestination) ---
    // The pasteboard types a drop onto the view may carry (registerForDraggedTypes:); a drag whose
    // pasteboard holds none of them passes the view by.
    void registerForDraggedTypes(const NSArray* types);
    void unregisterDraggedTypes();
    NSRef<NSArray> registeredDraggedTypes() const;
    // A drag entered the view, moved in it, left it: the operation the view would do (none by
    // default; draggingUpdated answers what draggingEntered did).
    virtual NSDragOperation draggingEntered(NSDraggingInfo* sender) { return NSDragOperationNone; }
    virtual NSDragOperation draggingUpdated(NSDraggingInfo* sender) { return draggingEntered(sender); }
    virtual void draggingExited(NSDraggingInfo* sender) {}
    // The drop: prepare (true by default), perform (false: nothing taken, by default), conclude.
    virtual bool prepareForDragOperation(NSDraggingInfo* sender) { return true; }
    virtual bool performDragOperation(NSDraggingInfo* sender) { return false; }
    virtual void concludeDragOperation(NSDraggingInfo* sender) {}

    // --- drag source ---
    // Drags what the pasteboard holds out of the view from the point (own coordinates): runs until
    // the drag is dropped or cancelled and answers what the destination did with it (none when
    // nobody took it). The destination chooses among the operations of the mask. On a display the
    // display runs the drag and the window then gets the button's release; headless nothing is
    // dragged, unless a test runs drags (NSSetDragRunnerForTesting).
    NSDragOperation dragPasteboard(NSPasteboard* pasteboard, NSPoint point, NSDragOperation mask);

    // --- the key-view loop: the views Tab and Shift+Tab go through ---
    // The view Tab goes to from this one, and the one Shift+Tab goes to (the last view that named
    // this one its next); not retained: a view that goes away leaves the loop.
    NSView* nextKeyView() const;
    void setNextKeyView(NSView* view);
    NSView* previousKeyView() const;
    // The first view along the loop (after this one) that can take the keyboard now; null when none.
    NSView* nextValidKeyView() const;
    NSView* previousValidKeyView() const;
    // Whether the view can take the keyboard now: it accepts first responder, is in a window and
    // shows (neither it nor a superview hidden, some of it visible).
    virtual bool canBecomeKeyView() const;
    // The bounds of the view's keyboard focus ring (own coordinates): empty, no ring, unless the
    // view draws one. The window draws the ring of its first responder along the inside of what
    // shows of them.
    virtual NSRect focusRingMaskBounds() const { return NSZeroRect; }
    // The ring's place on the view needs drawing again (the first responder changed).
    void noteFocusRingMaskChanged();
    // A ring around the rectangle (own coordinates) needs drawing again: the rectangle and the
    // ring's width around it are marked, inside the bounds.
    void setKeyboardFocusRingNeedsDisplayInRect(NSRect rect);

    // --- scrolling ---
    // Scrolls the enclosing clip view so that the point (own coordinates) is its bounds origin.
    void scrollPoint(NSPoint point);
    // Scrolls the enclosing clip view towards an event outside it; answers whether it scrolled.
    bool autoscroll(NSEvent* event);

    // The transform from this view's coordinates to its superview's (the window's for a view
    // without one).
    CGAffineTransform transformToSuperview() const;

protected:
    friend class NSWindow;
    void setWindowRecursively(NSWindow* window);
    // Draws this view and the subviews the rectangle reaches, the context set up for this view.
    void drawTree(NSRect rect, CGContextRef port);
    // The transform from this view's coordinates to the top of its tree (the window's base).
    CGAffineTransform transformToBase() const;
    void postFrameChange();

private:
    std::vector<NSRef<NSString>> draggedTypes;
    std::vector<CursorRect> cursorRectList;
    std::vector<ToolTipRect> toolTipRectList;
    void clearDirty(NSRect drawn);
    void tellDisplayNeeded() const;
    void markPlaceInSuperview();
    void displayIfNeededIn(NSRect rect, bool limited);

    NSRect frameRect = NSZeroRect;
    NSPoint boundsOrigin = NSZeroPoint;
    NSRect dirty = NSZeroRect;
    CGFloat rotation = 0;
    NSView* parent = nullptr;
    NSWindow* ownerWindow = nullptr;
    std::vector<NSRef<NSView>> children;
    NSRef<NSString> tip;
    NSAutoresizingMaskOptions resizingMask = NSViewNotSizable;
    bool resizesSubviews = true;
    bool hidden = false;
    bool postsFrame = true;
    bool postsBounds = true;
    int focusDepth = 0;
};

// For tests without a display: the drags that views start run through the function (null: no drag
// runs), which answers the operation done.
COCOA_API void NSSetDragRunnerForTesting(std::function<NSDragOperation(NSView* source, NSPasteboard* pasteboard, NSDragOperation mask)> runner);
