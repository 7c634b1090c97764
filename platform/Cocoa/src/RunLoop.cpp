// Run loops, timers and the main queue.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(NSTimer, NSObject)
NS_IMPLEMENT_CLASS(NSRunLoop, NSObject)

NSString* const NSDefaultRunLoopMode = NSStr("kCFRunLoopDefaultMode").detach();
NSString* const NSModalPanelRunLoopMode = NSStr("NSModalPanelRunLoopMode").detach();
NSString* const NSRunLoopCommonModes = NSStr("kCFRunLoopCommonModes").detach();

namespace {

NSRunLoop*& ThreadLoop()
{
    thread_local NSRunLoop* loop = nullptr;
    return loop;
}

// Releases the thread's loop when the thread ends (never for the main thread's loop, which other
// threads may still post to).
struct ThreadLoopOwner {
    NSRunLoop* loop = nullptr;
    ~ThreadLoopOwner()
    {
        if (loop && !NSRunLoop::isMainThread())
            loop->release();
    }
};
thread_local ThreadLoopOwner threadLoopOwner;

std::mutex mainLoopMutex;
NSRunLoop* mainLoop = nullptr;

NSRunLoop* MainLoopCreate()
{
    std::lock_guard<std::mutex> lock(mainLoopMutex);
    if (!mainLoop)
        mainLoop = new NSRunLoop;  // lives as long as the process
    return mainLoop;
}

}  // namespace

// --- NSTimer -------------------------------------------------------------------------------------

NSTimer::NSTimer(NSTimeInterval interval, bool repeats, Block block)
    : interval(std::max(interval, 0.0)), repeats(repeats), block(std::move(block))
{
    // A repeating timer of interval 0 would fire without end; Cocoa takes 0.1 ms.
    if (this->repeats && this->interval <= 0)
        this->interval = 0.0001;
    due = NSCurrentClock().now() + this->interval;
}

NSRef<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block)
{
    return NSMake<NSTimer>(interval, repeats, std::move(block));
}

NSRef<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block)
{
    NSRef<NSTimer> timer = timerWithTimeInterval(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

void NSTimer::fire()
{
    if (!isValid())
        return;
    NSRef<NSTimer> hold = NSRef<NSTimer>::retain(this);
    // A one-shot timer ends before its block runs, so a loop run inside the block (a modal run, a
    // drained queue) does not fire it again.
    if (!repeats)
        invalidate();
    if (block)
        block(this);
}

// Timers are touched from their loop's thread only; the loop lock guards the fields the loop reads
// while another thread posts.
void NSTimer::invalidate()
{
    valid = false;
}

bool NSTimer::isValid() const
{
    return valid;
}

NSRef<NSDate> NSTimer::fireDate() const
{
    return NSMake<NSDate>(due);
}

void NSTimer::setFireDate(const NSDate* date)
{
    if (date)
        due = date->clockTime();
}

// --- NSRunLoop -----------------------------------------------------------------------------------

NSRunLoop::NSRunLoop() = default;
NSRunLoop::~NSRunLoop() = default;

bool NSRunLoop::isMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

NSRunLoop* NSRunLoop::currentRunLoop()
{
    NSRunLoop*& loop = ThreadLoop();
    if (!loop) {
        if (isMainThread()) {
            loop = MainLoopCreate();
        } else {
            loop = new NSRunLoop;
            threadLoopOwner.loop = loop;
        }
    }
    return loop;
}

NSRunLoop* NSRunLoop::mainRunLoop()
{
    return MainLoopCreate();
}

NSRunLoop::ModeKind NSRunLoop::modeKindOf(const NSString* mode)
{
    if (!mode || mode->isEqual(NSDefaultRunLoopMode))
        return Default;
    if (mode->isEqual(NSModalPanelRunLoopMode))
        return Modal;
    return Other;
}

bool NSRunLoop::timerInMode(const NSTimer* timer, ModeKind mode) const
{
    return timer->valid && ((mode == Default && timer->inDefault) || (mode == Modal && timer->inModal));
}

void NSRunLoop::addTimer(NSTimer* timer, const NSString* mode)
{
    if (!timer || !mode) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const bool common = mode->isEqual(NSRunLoopCommonModes);
    const ModeKind kind = modeKindOf(mode);
    if (!common && kind == Other) {
        POBJ_INTERNAL_ERROR();  // only the default and modal-panel modes are provided
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (common || kind == Default)
        timer->inDefault = true;
    if (common || kind == Modal)
        timer->inModal = true;
    for (const NSRef<NSTimer>& t : timers)
        if (t.get() == timer)
            return;
    timer->order = nextOrder++;
    timers.push_back(NSRef<NSTimer>::retain(timer));
}

void NSRunLoop::performBlock(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.push_back(std::move(block));
    }
    wake.notify_all();
    if (this == mainLoop)
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->wake();
}

NSUInteger NSRunLoop::timerCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<NSUInteger>(
        std::count_if(timers.begin(), timers.end(), [](const NSRef<NSTimer>& t) { return t->valid.load(); }));
}

NSTimeInterval NSRunLoop::nextTimerDate(ModeKind mode) const
{
    NSTimeInterval next = NSTimeNever;
    for (const NSRef<NSTimer>& t : timers)
        if (timerInMode(t.get(), mode))
            next = std::min(next, t->due);
    return next;
}

// Runs the blocks queued before the pass began, then every timer that is due, earliest first (ties
// in the order the timers were added). Answers whether anything ran.
bool NSRunLoop::pass(ModeKind mode)
{
    bool ran = false;
    std::deque<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queued.swap(blocks);
    }
    for (auto& block : queued) {
        NSAutoreleasePool pool;
        block();
        ran = true;
    }

    const NSTimeInterval now = NSCurrentClock().now();
    std::vector<NSTimer*> fired;
    for (;;) {
        NSRef<NSTimer> next;
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::erase_if(timers, [](const NSRef<NSTimer>& t) { return !t->valid.load(); });
            for (const NSRef<NSTimer>& t : timers) {
                if (!timerInMode(t.get(), mode) || t->due > now)
                    continue;
                if (std::find(fired.begin(), fired.end(), t.get()) != fired.end())
                    continue;
                if (!next || t->due < next->due || (t->due == next->due && t->order < next->order))
                    next = t;
            }
            if (!next)
                break;
            fired.push_back(next.get());
            if (next->repeats) {
                // The next firing after now; firings missed while the loop was away are dropped.
                NSTimeInterval due = next->due + next->interval;
                if (due <= now)
                    due += std::ceil((now - due) / next->interval + 1e-9) * next->interval;
                next->due = due;
            }
        }
        NSAutoreleasePool pool;
        next->fire();
        ran = true;
    }
    return ran;
}

// The display's wait stands in for the main loop's own while a display is connected and time is real
// (a virtual clock keeps its own waits, so tests stay in charge of time).
NSDisplayBackend* NSRunLoop::displayWaiter() const
{
    NSDisplayBackend* display = this == mainLoop ? NSCurrentDisplay() : nullptr;
    if (display && dynamic_cast<VirtualClock*>(&NSCurrentClock()))
        return nullptr;
    return display;
}

void NSRunLoop::waitUntil(NSTimeInterval deadline, ModeKind mode)
{
    std::unique_lock<std::mutex> lock(mutex);
    NSClock& clock = NSCurrentClock();
    deadline = std::min(deadline, nextTimerDate(mode));
    if (!blocks.empty() || clock.now() >= deadline)
        return;
    if (NSDisplayBackend* display = displayWaiter()) {
        lock.unlock();
        display->waitForInput(deadline - clock.now());
        return;
    }
    clock.waitUntil(deadline, lock, wake);
}

bool NSRunLoop::runMode(const NSString* mode, const NSDate* limitDate)
{
    const ModeKind kind = modeKindOf(mode);
    if (kind == Other) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    const NSTimeInterval limit = limitDate ? limitDate->clockTime() : -NSTimeNever;
    // A pass that may not wait still takes in the display's input that came meanwhile: a caller
    // pumping between steps of long work keeps its windows answering and drawn.
    if (NSCurrentClock().now() >= limit)
        if (NSDisplayBackend* display = displayWaiter())
            display->waitForInput(0);
    if (pass(kind))
        return true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A display is always attached: the user's input may come at any time.
        if (blocks.empty() && nextTimerDate(kind) == NSTimeNever && !displayWaiter())
            return false;
    }
    if (NSCurrentClock().now() < limit)
        waitUntil(limit, kind);
    pass(kind);
    return true;
}

void NSRunLoop::runUntilDate(const NSDate* limitDate)
{
    const NSTimeInterval limit = limitDate ? limitDate->clockTime() : -NSTimeNever;
    if (std::isinf(limit) && limit > 0) {
        // Running for ever: only possible while something is attached.
        while (runMode(NSDefaultRunLoopMode, limitDate)) {
        }
        return;
    }
    for (;;) {
        pass(Default);
        if (NSCurrentClock().now() >= limit)
            break;
        waitUntil(limit, Default);
    }
}

bool NSRunLoop::runOnce()
{
    return pass(Default);
}

// --- main queue ----------------------------------------------------------------------------------

struct CocoaDispatchQueue {
};

namespace {
CocoaDispatchQueue mainQueue;
}

dispatch_queue_t dispatch_get_main_queue()
{
    return &mainQueue;
}

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block)
{
    if (queue != &mainQueue) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}
