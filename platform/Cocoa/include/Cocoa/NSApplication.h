// The headless application: the main thread's event queue, event dispatch to windows, the main
// window, and a minimal window that receives events.
#pragma once

#include <deque>

#include "Cocoa/NSEvent.h"
#include "Cocoa/NSRunLoop.h"

// A window as far as events and sheets need one: it receives the events sent to it.
class COCOA_API NSWindow : public NSObject {
    NS_DECLARE_CLASS(NSWindow)

    NSWindow() = default;
    NSString* title() const { return windowTitle.get(); }
    void setTitle(const NSString* title) { windowTitle = NSRef<NSString>::retain(const_cast<NSString*>(title)); }
    // Called by NSApplication::sendEvent for events of this window; does nothing here.
    virtual void sendEvent(NSEvent* event);

private:
    NSRef<NSString> windowTitle;
};

class COCOA_API NSApplication : public NSObject {
    NS_DECLARE_CLASS(NSApplication)

    // The application object of the process, made on first use.
    static NSApplication* sharedApplication();

    // Adds an event to the queue, at the front or the back; any thread may post.
    void postEvent(NSEvent* event, bool atStart);
    // The first queued event matching the mask, taken from the queue when 'dequeue'. While there is
    // none the main loop runs in the mode (timers, main-queue blocks) until the date: a null date or
    // a past one waits for nothing (one pass of the loop), distantFuture waits as long as something
    // is attached to the loop, and answers null when nothing is (nothing could ever come). Main
    // thread only.
    NSRef<NSEvent> nextEventMatchingMask(NSEventMask mask, const NSDate* expiration, const NSString* mode,
                                         bool dequeue);
    // Removes the queued events matching the mask that were made before the event (all of them when
    // the event is null).
    void discardEventsMatchingMask(NSEventMask mask, const NSEvent* lastEvent);
    // Dispatches the event: it becomes the current event and goes to its window.
    void sendEvent(NSEvent* event);
    // The event being dispatched, or null.
    NSEvent* currentEvent() const { return current.get(); }
    // Number of queued events.
    NSUInteger queuedEventCount() const;

    NSWindow* mainWindow() const { return main.get(); }
    void setMainWindow(NSWindow* window) { main = NSRef<NSWindow>::retain(window); }

    NSApplication();
    ~NSApplication() override;

private:
    NSRef<NSEvent> take(NSEventMask mask, bool dequeue);

    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<NSRef<NSEvent>> queue;
    NSRef<NSEvent> current;
    NSRef<NSWindow> main;
};

// The application object, as NSApp stands for it in Cocoa.
#define NSApp (NSApplication::sharedApplication())
