// Run loops with timers and queued blocks, one per thread; the main thread's loop is the main loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSString.h"

// Run-loop modes. Timers run only in the modes they were added to ("common" = both); queued blocks
// run in every mode.
extern COCOA_API NSString* const NSDefaultRunLoopMode;
extern COCOA_API NSString* const NSModalPanelRunLoopMode;
extern COCOA_API NSString* const NSRunLoopCommonModes;

class NSRunLoop;
class NSDisplayBackend;

class COCOA_API NSTimer : public NSObject {
    NS_DECLARE_CLASS(NSTimer)

    using Block = std::function<void(NSTimer*)>;

    NSTimer() = default;
    NSTimer(NSTimeInterval interval, bool repeats, Block block);

    // A timer that first fires after the interval (and then every interval when it repeats), added
    // to the current thread's loop in the default mode.
    static NSRef<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);
    // The same timer, not yet added to a loop (NSRunLoop::addTimer).
    static NSRef<NSTimer> timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);

    // Runs the block now; a one-shot timer is then invalid.
    void fire();
    // The timer never fires again and its loop lets it go.
    void invalidate();
    bool isValid() const;
    NSTimeInterval timeInterval() const { return interval; }
    NSRef<NSDate> fireDate() const;
    void setFireDate(const NSDate* date);

private:
    friend class NSRunLoop;
class NSDisplayBackend;
    NSTimeInterval interval = 0;
    bool repeats = false;
    Block block;
    // Guarded by the loop's lock once added.
    NSTimeInterval due = 0;
    uint64_t order = 0;
    std::atomic<bool> valid{true};
    bool inDefault = false;
    bool inModal = false;
};

class COCOA_API NSRunLoop : public NSObject {
    NS_DECLARE_CLASS(NSRunLoop)

    // The loop of the calling thread, made on first use.
    static NSRunLoop* currentRunLoop();
    // The main thread's loop (the thread the process started on).
    static NSRunLoop* mainRunLoop();
    static bool isMainThread();

    void addTimer(NSTimer* timer, const NSString* mode);
    // Queues a block; any thread may call this. Blocks run in order, in every mode.
    void performBlock(std::function<void()> block);

    // One pass in the mode: runs the queued blocks and the due timers; when nothing ran, waits for
    // the next timer or block, but not past the limit date, and runs what became due. Answers false
    // at once when nothing is attached to the loop in that mode (no timers, no blocks).
    // On a display a limit already past still takes in the display's input, without waiting.
    bool runMode(const NSString* mode, const NSDate* limitDate);
    // Runs the loop in the default mode until the date, passing the time even when nothing is
    // attached. Only the owning thread may run a loop.
    void runUntilDate(const NSDate* limitDate);
    // One pass without waiting; answers whether anything ran.
    bool runOnce();

    // Number of valid timers attached in any mode.
    NSUInteger timerCount() const;

    NSRunLoop();
    ~NSRunLoop() override;

private:
    enum ModeKind { Default, Modal, Other };
    static ModeKind modeKindOf(const NSString* mode);
    bool timerInMode(const NSTimer* timer, ModeKind mode) const;
    bool pass(ModeKind mode);
    void waitUntil(NSTimeInterval deadline, ModeKind mode);
    NSTimeInterval nextTimerDate(ModeKind mode) const;
    NSDisplayBackend* displayWaiter() const;
    friend class NSTimer;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<NSRef<NSTimer>> timers;
    std::deque<std::function<void()>> blocks;
    uint64_t nextOrder = 0;
};
