// The clock behind dates, timers and run loops: the real monotonic clock, or a virtual clock that
// tests install and advance.
#pragma once

#include <condition_variable>
#include <limits>
#include <mutex>

#include "Cocoa/CocoaBase.h"

// Seconds on the clock's own scale; infinity stands for "never".
constexpr NSTimeInterval NSTimeNever = std::numeric_limits<double>::infinity();

class COCOA_API NSClock {
public:
    virtual ~NSClock();
    virtual NSTimeInterval now() const = 0;
    // Blocks the caller (holding the lock) until the deadline passes or the condition is notified.
    // May return early; the caller checks again.
    virtual void waitUntil(NSTimeInterval deadline, std::unique_lock<std::mutex>& lock,
                           std::condition_variable& wake) = 0;
};

// The clock of the process: the real clock unless one is installed.
COCOA_API NSClock& NSCurrentClock();
// Installs a clock (null restores the real one); answers the previous one.
COCOA_API NSClock* NSSetClock(NSClock* clock);

// A clock that moves only when told to. Waiting with a finite deadline moves it to the deadline at
// once, so a run loop driven by it passes time without sleeping; waiting for "never" blocks until
// another thread wakes the waiter. Installs itself while it lives.
class COCOA_API VirtualClock : public NSClock {
public:
    explicit VirtualClock(NSTimeInterval start = 1000.0);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    NSTimeInterval now() const override;
    void waitUntil(NSTimeInterval deadline, std::unique_lock<std::mutex>& lock,
                   std::condition_variable& wake) override;
    void advance(NSTimeInterval seconds);
    void setNow(NSTimeInterval time);

private:
    mutable std::mutex mutex;
    NSTimeInterval current;
    NSClock* previous;
};
