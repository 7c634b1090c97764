// Pop-overs.
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSPopover.h"
#include "Cocoa/NSWindow.h"
#include "PObj/Base.h"

// Shows a view controller's view in a borderless child window placed against one edge of a
// rectangle in another view. The window's presence is the open state: a second show while it
// exists only moves it, and closing without it does nothing. Opening and closing each post a
// notification and send the delegate the matching message, once before the change and once after.
// Unless the behaviour is application-defined, opening also installs an event monitor that closes
// the pop-over on a press elsewhere.
NS_IMPLEMENT_CLASS(NSPopover, NSObject)

NSString* const NSPopoverWillShowNotification = NSStr("NSPopoverWillShowNotification").detach();
NSString* const NSPopoverDidShowNotification = NSStr("NSPopoverDidShowNotification").detach();
NSString* const NSPopoverWillCloseNotification = NSStr("NSPopoverWillCloseNotification").detach();
NSString* const NSPopoverDidCloseNotification = NSStr("NSPopoverDidCloseNotification").detach();

NSPopover::~NSPopover()
{
    // The monitor's block holds a bare this, so it must go before the object does.
    if (monitor)
        NSEvent::removeMonitor(monitor);
    if (panel) {
        if (NSWindow* parent = panel->parentWindow())
            parent->removeChildWindow(panel.get());
        panel->orderOut();
    }
}

void NSPopover::setContentViewController(NSViewController* value)
{
    controller = NSRef<NSViewController>::retain(value);
    // An open pop-over swaps its content at once; its frame is worked out again by the next show.
    if (panel && controller && controller->view())
        panel->setContentView(controller->view());
}

NSSize NSPopover::contentSize()
{
    if (sized || !controller || !controller->view())
        return size;
    return controller->view()->frame().size;
}

void NSPopover::tell(const NSString* name, SEL message)
{
    // Observers and the delegate get the same notification object, observers first.
    NSRef<NSNotification> note = NSMake<NSNotification>(name, this, nullptr);
    NSNotificationCenter::defaultCenter()->postNotification(note.get());
    if (popoverDelegate && popoverDelegate->respondsToSelector(message))
        popoverDelegate->performSelector(message, note.get());
}

void NSPopover::showRelativeToRect(NSRect rect, NSView* view, NSRectEdge preferredEdge)
{
    NSWindow* owner = view ? view->window() : nullptr;
    if (!owner || !controller || !controller->view())
        POBJ_INTERNAL_ERROR();  // a pop-over shows beside a view in a window, with content
    // Handlers run by tell may drop the last outside reference, so this one keeps the object alive
    // to the end.
    NSRef<NSPopover> hold = NSRef<NSPopover>::retain(this);
    const bool first = !panel;
    if (first)
        tell(NSPopoverWillShowNotification, "popoverWillShow:");
    const NSSize content = contentSize();
    const NSRect anchor = owner->convertRectToScreen(view->convertRectToView(rect, nullptr));
    // The edge is named in the view's coordinates: in a flipped view the maximum y is the bottom.
    NSRectEdge edge = preferredEdge;
    if (view->isFlipped() && (edge == NSMinYEdge || edge == NSMaxYEdge))
        edge = edge == NSMinYEdge ? NSMaxYEdge : NSMinYEdge;
    // Centres the content on both axes; the switch then replaces one of them. With an anchor at x
    // 100, 40 wide, and content 200 wide, x is 100 + (40 - 200) / 2 = 20.
    NSPoint origin = NSMakePoint(anchor.origin.x + (anchor.size.width - content.width) / 2,
                                 anchor.origin.y + (anchor.size.height - content.height) / 2);
    switch (edge) {
    case NSMinXEdge:
        origin.x = anchor.origin.x - content.width;
        break;
    case NSMaxXEdge:
        origin.x = anchor.origin.x + anchor.size.width;
        break;
    case NSMinYEdge:
        origin.y = anchor.origin.y - content.height;
        break;
    default:
        origin.y = anchor.origin.y + anchor.size.height;
        break;
    }
    const NSRect frame = NSMakeRect(origin.x, origin.y, content.width, content.height);
    if (first) {
        panel = NSMake<NSWindow>(frame, NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        panel->setContentView(controller->view());
    } else {
        panel->setFrame(frame, true);
    }
    if (panel->parentWindow() != owner)
        owner->addChildWindow(panel.get(), NSWindowAbove);
    panel->orderFront();
    // Only the opening show gets here, so repeated shows do not stack monitors.
    if (first && popoverBehavior != NSPopoverBehaviorApplicationDefined) {
        // A press in any other window of the application closes a transient pop-over.
        monitor = NSEvent::addLocalMonitorForEventsMatchingMask(
            NSLeftMouseDownMask | NSRightMouseDownMask, [this](NSEvent* event) {
                if (panel && event->window() != panel.get())
                    close();
                // The press still goes on to its own window. Nothing of this is touched after
                // close, which may have ended the object.
                return event;
            });
    }
    if (first)
        tell(NSPopoverDidShowNotification, "popoverDidShow:");
}

void NSPopover::close()
{
    if (!panel)
        return;
    NSRef<NSPopover> hold = NSRef<NSPopover>::retain(this);
    tell(NSPopoverWillCloseNotification, "popoverWillClose:");
    if (monitor) {
        NSEvent::removeMonitor(monitor);
        monitor = nullptr;
    }
    // The member is cleared before the did-close message, so a handler finds the pop-over closed
    // and may show it again.
    NSRef<NSWindow> shown = panel;
    panel = nullptr;
    if (NSWindow* parent = shown->parentWindow())
        parent->removeChildWindow(shown.get());
    shown->orderOut();
    tell(NSPopoverDidCloseNotification, "popoverDidClose:");
}
