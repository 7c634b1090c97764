// Waiting for a library operation inside one step: the run loop turns (timers, queued blocks, user
// input) and the operation's Update is called every 500 ms while it answers IsRunning.
#pragma once

#include "AutoTasks/Operation.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"

namespace TAWaitLoop {

inline void WaitForOperation(TA::IOperation* operation)
{
    if (operation == nullptr || !operation->IsRunning())
        return;
    PObj::CPtr<TA::IOperation> held(operation);
    NSRef<NSTimer> timer =
        NSTimer::scheduledTimerWithTimeInterval(0.5, true, [held](NSTimer*) { held->Update(); });
    try {
        while (held->IsRunning()) {
            NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(0.1);
            NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, limit.get());
        }
    } catch (...) {
        timer->invalidate();
        throw;
    }
    timer->invalidate();
}

}  // namespace TAWaitLoop
