// Keeping the user interface responsive while the main thread waits: pumping Cocoa events. Main
// thread only. Waits are measured on the run loop's clock.
#pragma once

#include "Toolset/Cocoa/UICallback.h"

namespace MessagePendingTools {

// Discards the mouse-button events queued before the current event, then asks the callback (may be
// null) to serve what is pending.
void MessagePending(IUICallback* callback, bool flag);
// While an event arrives within 0.1 s, asks the callback to serve it. Without a callback nothing
// would take the event out of the queue: it returns at once.
void PumpNewMessages(IUICallback* callback, bool flag);
// Serves events for about the time-out, calling the callback at least once.
void WaitForWithMessageFilter(IUICallback* callback, int milliseconds, bool flag);
// WaitForWithMessageFilter for a positive time; does nothing otherwise.
void SleepWithMessageFilter(IUICallback* callback, int milliseconds, bool flag);

}  // namespace MessagePendingTools

// While switched on with DeprecateProcessEvent, takes every queued event and sends it to the
// application, until a pass finds none. Does nothing while switched off (the default).
void CocoaMessagePending(bool notUsed);
void DeprecateProcessEvent(bool on);
