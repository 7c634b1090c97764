// The headless application: the main thread's event queue, event dispatch to windows, the main
// window, and a minimal window that receives events.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "Cocoa/NSEvent.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"

// A modal session: the state of one window's modal run.
typedef struct NSModalSessionState* NSModalSession;
typedef NSInteger NSModalResponse;
enum : NSModalResponse {
    NSModalResponseStop = -1000,
    NSModalResponseAbort = -1001,
    NSModalResponseContinue = -1002,
};

class NSError;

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
    // Whether queued events of the kinds in the wake mask (QS_ flags of the port layer) wait; any
    // thread may ask.
    static bool hasQueuedInput(DWORD wakeMask);

    // The main event loop: takes each event from the queue and dispatches it, until stop. Returns at
    // once when nothing could ever bring an event (headless, nothing attached to the main loop).
    void run();
    // Ends run after the event being dispatched (an empty app-kit-defined event wakes the loop).
    void stop(NSObject* sender = nullptr);
    bool isRunning() const { return running; }
    // terminate:: announces NSApplicationWillTerminateNotification (its observers keep what the user
    // made) and ends the process with status 0; with a termination handler installed (tests) the
    // handler runs instead and the process goes on. Main thread.
    void terminate(NSObject* sender);
    void setTerminationHandler(std::function<void()> handler) { terminationHandler = std::move(handler); }

    // The menu bar's menu; key equivalents of its items are tried before a Command key event goes to
    // its window.
    NSMenu* mainMenu() const { return menu.get(); }
    void setMainMenu(NSMenu* value);

    // --- window sheets (main thread) ---
    // The modal delegate's did-end message (sheetDidEnd:returnCode:contextInfo:): sheet, return
    // code, context.
    using SheetDidEndHandler = std::function<void(NSWindow* sheet, NSInteger returnCode, void* contextInfo)>;
    // beginSheet:modalForWindow:modalDelegate:didEndSelector:contextInfo: shows the sheet on the
    // window (on a display: a modal window kept above it); the handler stands for the delegate's
    // did-end selector. One sheet per window (another while one shows is an internal error).
    void beginSheet(NSWindow* sheet, NSWindow* docWindow, SheetDidEndHandler didEnd, void* contextInfo);
    // endSheet:returnCode: detaches the sheet and calls its did-end handler once, before it returns;
    // the sheet stays on screen until the handler (or anyone) orders it out, as in Cocoa. A window
    // that is no sheet is left alone. endSheet: ends with NSModalResponseStop.
    void endSheet(NSWindow* sheet, NSInteger returnCode);
    void endSheet(NSWindow* sheet) { endSheet(sheet, NSModalResponseStop); }

    // presentError: shows the error application-modally in an alert (NSAlert alertWithError:,
    // answered by the user or the alert responder); answers whether the error was recovered from,
    // which it never is here. A null error is an internal error. Main thread.
    bool presentError(const NSError* error);

    NSWindow* mainWindow() const { return main.get(); }
    void setMainWindow(NSWindow* window) { main = NSRef<NSWindow>::retain(window); }
    NSWindow* keyWindow() const { return key.get(); }
    // The windows that exist, in the order they were made (borrowed).
    std::vector<NSWindow*> windows() const;
    NSWindow* windowWithWindowNumber(NSInteger number) const;

    // --- modal sessions (main thread) ---
    // Sessions stack: the last one begun is the one that runs. The window is shown and made key.
    NSModalSession beginModalSessionForWindow(NSWindow* window);
    // One step: dispatches the events queued now, except mouse and key events of other windows,
    // which are dropped; then runs the main loop once in the modal-panel mode without waiting. Answers NSModalResponseContinue, or the
    // code that stopped the session (stopModal, abortModal, or NSModalResponseStop when the window
    // closed).
    NSModalResponse runModalSession(NSModalSession session);
    // Ends the session (the innermost one; ending another one is an internal error, and it ends all
    // the same).
    void endModalSession(NSModalSession session);
    // Runs a session for the window until it stops. When nothing could ever stop it (no queued
    // event, nothing attached to the main loop), it ends with NSModalResponseAbort after an internal
    // error instead of waiting for ever.
    NSModalResponse runModalForWindow(NSWindow* window);
    // Stops the innermost session at the end of its current or next step.
    void stopModal() { stopModalWithCode(NSModalResponseStop); }
    void stopModalWithCode(NSModalResponse code);
    void abortModal() { stopModalWithCode(NSModalResponseAbort); }
    // Stops every session that runs with NSModalResponseAbort (the display went away: nobody is
    // left to end them).
    void abortModalSessions();
    // The window of the innermost session, or null.
    NSWindow* modalWindow() const;
    NSUInteger modalSessionCount() const { return sessions.size(); }

    NSApplication();
    ~NSApplication() override;

private:
    NSRef<NSEvent> take(NSEventMask mask, bool dequeue);

    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<NSRef<NSEvent>> queue;
    NSRef<NSEvent> current;
    NSRef<NSWindow> main;
    NSRef<NSMenu> menu;
    NSRef<NSWindow> key;
    std::vector<NSModalSession> sessions;
    bool running = false;
    bool stopAsked = false;
    std::function<void()> terminationHandler;
    friend class NSWindow;
};

extern COCOA_API NSString* const NSApplicationWillTerminateNotification;

// The application object, as NSApp stands for it in Cocoa.
#define NSApp (NSApplication::sharedApplication())
