// Event pumping while the main thread waits.
#include "Toolset/Cocoa/MessagePendingTools.h"

#include <cmath>

#include "Cocoa/NSApplication.h"

namespace {

bool deprecateProcessEvent = false;

// Milliseconds on the clock behind the run loop (a virtual clock in tests).
int64_t TickCount()
{
    // Rounded down to whole milliseconds, so a deadline computed from it is a whole number too.
    return static_cast<int64_t>(std::floor(NSCurrentClock().now() * 1000.0));
}

void DiscardMouseButtons()
{
    NSApplication* app = NSApp;
    app->discardEventsMatchingMask(31, app->currentEvent());
}

}  // namespace

namespace MessagePendingTools {

// The discard comes first, so the callback does not meet the events dropped by it.
void MessagePending(IUICallback* callback, bool flag)
{
    NSAutoreleasePool pool;
    DiscardMouseButtons();
    if (callback)
        callback->MessagePending(flag);
}

void PumpNewMessages(IUICallback* callback, bool flag)
{
    for (;;) {
        NSAutoreleasePool pool;
        // Waits up to 0.1 seconds for an event but leaves it in the queue. Taking it out is up to
        // the callback; the loop ends once a wait passes without an event.
        NSRef<NSEvent> event =
            NSApp->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.1),
                                         NSDefaultRunLoopMode, false);
        if (!event || !callback)
            return;  // without a callback the event would stay pending for ever
        callback->MessagePending(flag);
    }
}

void WaitForWithMessageFilter(IUICallback* callback, int milliseconds, bool flag)
{
    NSAutoreleasePool pool;
    MessagePending(callback, flag);
    const int64_t end = TickCount() + milliseconds;
    // The comparison includes the end, so a wait of 0 milliseconds can still make one pass.
    for (int64_t now = TickCount(); now <= end; now = TickCount()) {
        const double remaining = static_cast<double>(end - now) / 1000.0;
        // Used only as a sleep that an event cuts short: the result is ignored and the event stays
        // queued for the callback. With 250 milliseconds left the wait lasts at most 0.25 seconds.
        NSApp->nextEventMatchingMask(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(remaining),
                                     NSDefaultRunLoopMode, false);
        NSAutoreleasePool inner;
        DiscardMouseButtons();
        if (callback)
            callback->MessagePending(flag);
        if (remaining <= 0)
            break;  // the last look at the queue is done
    }
}

void SleepWithMessageFilter(IUICallback* callback, int milliseconds, bool flag)
{
    // Zero or less returns without calling the callback, whereas WaitForWithMessageFilter calls it
    // at least once.
    if (milliseconds > 0)
        WaitForWithMessageFilter(callback, milliseconds, flag);
}

}  // namespace MessagePendingTools

void DeprecateProcessEvent(bool on)
{
    deprecateProcessEvent = on;
}

void CocoaMessagePending(bool)
{
    // Does nothing until DeprecateProcessEvent has switched it on.
    if (!deprecateProcessEvent)
        return;
    NSAutoreleasePool pool;
    NSApplication* app = NSApp;
    // Handling an event can queue new ones, so passes repeat until one finds the queue empty.
    for (bool found = true; found;) {
        found = false;
        // A date in the past makes the call return at once when no event is waiting.
        NSRef<NSDate> past = NSDate::distantPast();
        while (NSRef<NSEvent> event = app->nextEventMatchingMask(NSAnyEventMask, past, NSDefaultRunLoopMode, true)) {
            app->sendEvent(event);
            found = true;
        }
    }
}
