// The process clock and NSDate.
#include <atomic>
#include <chrono>
#include <cmath>

#include "Cocoa/NSDate.h"

namespace {

// Supplies the time for NSDate and for timed waits, from a clock that can be exchanged at run
// time. By default this is the steady system clock, which blocks for real; a VirtualClock installs
// itself while it lives and jumps to the deadline instead of sleeping. The dates below read
// whichever clock is installed at the moment of the call.
class RealClock : public NSClock {
public:
    NSTimeInterval now() const override
    {
        // The steady clock does not follow changes of the system time, and its zero point is
        // arbitrary, so the values are no calendar times.
        auto t = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(t).count();
    }
    void waitUntil(NSTimeInterval deadline, std::unique_lock<std::mutex>& lock,
                   std::condition_variable& wake) override
    {
        if (std::isinf(deadline)) {
            wake.wait(lock);
            return;
        }
        NSTimeInterval left = deadline - now();
        if (left <= 0)
            return;
        // May return before the deadline, on a notification or spuriously, so callers must test
        // their condition again.
        wake.wait_for(lock, std::chrono::duration<double>(left));
    }
};

RealClock& TheRealClock()
{
    static RealClock* clock = new RealClock;
    return *clock;
}

// Null means the real clock.
std::atomic<NSClock*> installedClock{nullptr};

}  // namespace

NSClock::~NSClock() = default;

NSClock& NSCurrentClock()
{
    NSClock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : TheRealClock();
}

NSClock* NSSetClock(NSClock* clock)
{
    NSClock* previous = installedClock.exchange(clock, std::memory_order_acq_rel);
    return previous;
}

// Remembers the clock it replaces, and the destructor puts that one back. Nested virtual clocks
// must therefore end in reverse order of creation.
VirtualClock::VirtualClock(NSTimeInterval start) : current(start), previous(NSSetClock(this)) {}

VirtualClock::~VirtualClock()
{
    NSSetClock(previous);
}

NSTimeInterval VirtualClock::now() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return current;
}

void VirtualClock::waitUntil(NSTimeInterval deadline, std::unique_lock<std::mutex>& lock,
                             std::condition_variable& wake)
{
    if (std::isinf(deadline)) {
        wake.wait(lock);
        return;
    }
    // A finite wait returns at once, without releasing the caller's lock: at time 10, a deadline
    // of 12.5 sets the time to 12.5, and one of 8 leaves it at 10.
    std::lock_guard<std::mutex> guard(mutex);
    if (deadline > current)
        current = deadline;
}

void VirtualClock::advance(NSTimeInterval seconds)
{
    std::lock_guard<std::mutex> guard(mutex);
    current += seconds;
}

void VirtualClock::setNow(NSTimeInterval time)
{
    std::lock_guard<std::mutex> guard(mutex);
    current = time;
}

// --- NSDate --------------------------------------------------------------------------------------

NS_IMPLEMENT_CLASS(NSDate, NSObject)

NSDate::NSDate() : time(NSCurrentClock().now()) {}

NSRef<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds)
{
    return NSMake<NSDate>(NSCurrentClock().now() + seconds);
}

NSRef<NSDate> NSDate::distantPast()
{
    return NSMake<NSDate>(-NSTimeNever);
}

NSRef<NSDate> NSDate::distantFuture()
{
    return NSMake<NSDate>(NSTimeNever);
}

NSTimeInterval NSDate::timeIntervalSinceNow() const
{
    return time - NSCurrentClock().now();
}

NSRef<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const
{
    return NSMake<NSDate>(time + seconds);
}

bool NSDate::isDistantFuture() const
{
    return std::isinf(time) && time > 0;
}

bool NSDate::isEqual(const NSObject* other) const
{
    const auto* date = dynamic_cast<const NSDate*>(other);
    return date && date->time == time;
}

NSUInteger NSDate::hash() const
{
    // Infinity cannot be converted to an integer, so it hashes as 0. The step through a signed
    // type keeps negative times defined. Fractions are cut, so 3.2 and 3.9 share a hash.
    return static_cast<NSUInteger>(static_cast<long long>(std::isinf(time) ? 0 : time));
}
