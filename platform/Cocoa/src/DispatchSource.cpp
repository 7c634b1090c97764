// Dispatch timer sources as run-loop timers of the main loop in the common modes.
#include "Cocoa/DispatchSource.h"

#include <atomic>
#include <cmath>

#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"
#include "PObj/PortLayer.h"

struct CocoaDispatchSourceType {
    int kind;
};

namespace {
const CocoaDispatchSourceType timerType{1};
std::atomic<int> liveSources{0};
}  // namespace

const dispatch_source_type_t DISPATCH_SOURCE_TYPE_TIMER = &timerType;

struct CocoaDispatchSource {
    std::atomic<int> refCount{1};
    int suspendCount = 1;
    bool cancelled = false;
    bool timerSet = false;
    dispatch_time_t start = 0;
    uint64_t interval = 0;
    dispatch_block_t handler;
    NSRef<NSTimer> timer;

    void stopTimer()
    {
        if (timer) {
            timer->invalidate();
            timer.reset();
        }
    }
    // (Re)schedules the loop timer when the source is live, resumed and set.
    void schedule()
    {
        stopTimer();
        if (cancelled || suspendCount > 0 || !timerSet)
            return;
        const bool repeats = interval != DISPATCH_TIME_FOREVER && interval > 0;
        const NSTimeInterval seconds = repeats ? static_cast<double>(interval) / NSEC_PER_SEC : 0;
        CocoaDispatchSource* self = this;
        timer = NSTimer::timerWithTimeInterval(seconds, repeats, [self](NSTimer*) {
            if (!self->cancelled && self->handler) {
                dispatch_block_t hold = self->handler;  // the handler may cancel and release the source
                hold();
            }
        });
        timer->setFireDate(NSMake<NSDate>(static_cast<double>(start) / NSEC_PER_SEC));
        NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes);
    }
};

dispatch_queue_t dispatch_get_current_queue()
{
    return NSRunLoop::isMainThread() ? dispatch_get_main_queue() : nullptr;
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds)
{
    if (when == DISPATCH_TIME_FOREVER)
        return when;
    if (when == DISPATCH_TIME_NOW)
        when = static_cast<dispatch_time_t>(std::llround(NSCurrentClock().now() * NSEC_PER_SEC));
    return static_cast<dispatch_time_t>(static_cast<int64_t>(when) + deltaNanoseconds);
}

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t, unsigned long, dispatch_queue_t queue)
{
    if (type != DISPATCH_SOURCE_TYPE_TIMER || queue == nullptr || queue != dispatch_get_main_queue()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    liveSources++;
    return new CocoaDispatchSource;
}

void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler)
{
    if (source)
        source->handler = std::move(handler);
}

void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, uint64_t interval, uint64_t)
{
    if (!source)
        return;
    source->start = start == DISPATCH_TIME_NOW ? dispatch_time(DISPATCH_TIME_NOW, 0) : start;
    source->interval = interval;
    source->timerSet = true;
    source->schedule();
}

void dispatch_resume(dispatch_source_t source)
{
    if (!source)
        return;
    if (source->suspendCount == 0) {
        POBJ_INTERNAL_ERROR();  // resumed more often than suspended
        return;
    }
    if (--source->suspendCount == 0)
        source->schedule();
}

void dispatch_suspend(dispatch_source_t source)
{
    if (!source)
        return;
    if (source->suspendCount++ == 0)
        source->stopTimer();
}

void dispatch_source_cancel(dispatch_source_t source)
{
    if (!source)
        return;
    source->cancelled = true;
    source->stopTimer();
}

long dispatch_source_testcancel(dispatch_source_t source)
{
    return source && source->cancelled ? 1 : 0;
}

void dispatch_retain(dispatch_source_t source)
{
    if (source)
        source->refCount++;
}

void dispatch_release(dispatch_source_t source)
{
    if (!source || --source->refCount > 0)
        return;
    // A handler that releases its own source runs on from its own copy (see schedule).
    source->cancelled = true;
    source->stopTimer();
    delete source;
    liveSources--;
}

int dispatch_source_count()
{
    return liveSources;
}
