// Pop-overs: a view controller's view shown in a borderless child window beside a rectangle of
// another view, closed by the application or, when transient, by a click elsewhere.
#pragma once

#include "Cocoa/NSView.h"
#include "Cocoa/NSViewController.h"

class NSWindow;

typedef NSInteger NSPopoverBehavior;
enum : NSPopoverBehavior {
    NSPopoverBehaviorApplicationDefined = 0,
    NSPopoverBehaviorTransient = 1,  // closes at a click outside it
    NSPopoverBehaviorSemitransient = 2,
};
typedef NSUInteger NSRectEdge;
enum : NSRectEdge { NSMinXEdge = 0, NSMinYEdge = 1, NSMaxXEdge = 2, NSMaxYEdge = 3 };

extern COCOA_API NSString* const NSPopoverWillShowNotification;
extern COCOA_API NSString* const NSPopoverDidShowNotification;
extern COCOA_API NSString* const NSPopoverWillCloseNotification;
extern COCOA_API NSString* const NSPopoverDidCloseNotification;

// The delegate is told "popoverWillShow:", "popoverDidShow:", "popoverWillClose:" and
// "popoverDidClose:" (each with the notification) when it answers them; the notifications are
// posted to the default centre too.
class COCOA_API NSPopover : public NSObject {
    NS_DECLARE_CLASS(NSPopover)

    ~NSPopover() override;

    NSViewController* contentViewController() const { return controller.get(); }
    void setContentViewController(NSViewController* value);
    // The content view's size unless set.
    NSSize contentSize();
    void setContentSize(NSSize value)
    {
        size = value;
        sized = true;
    }
    NSPopoverBehavior behavior() const { return popoverBehavior; }
    void setBehavior(NSPopoverBehavior value) { popoverBehavior = value; }
    bool animates() const { return animated; }
    void setAnimates(bool flag) { animated = flag; }
    // Not retained.
    NSObject* delegate() const { return popoverDelegate; }
    void setDelegate(NSObject* value) { popoverDelegate = value; }
    bool isShown() const { return static_cast<bool>(panel); }

    // Shows the content beside the rectangle of the view (in its coordinates) on the edge named in
    // them; a view outside a window is an internal error. Shown again, it moves.
    void showRelativeToRect(NSRect rect, NSView* view, NSRectEdge preferredEdge);
    void close();
    void performClose(NSObject* sender) { close(); }
    // The window that shows the content while shown.
    NSWindow* window() const { return panel.get(); }

private:
    void tell(const NSString* name, SEL message);
    NSRef<NSViewController> controller;
    NSRef<NSWindow> panel;
    NSObject* popoverDelegate = nullptr;
    NSObject* monitor = nullptr;
    NSSize size = NSZeroSize;
    NSPopoverBehavior popoverBehavior = NSPopoverBehaviorApplicationDefined;
    bool sized = false;
    bool animated = true;
};
