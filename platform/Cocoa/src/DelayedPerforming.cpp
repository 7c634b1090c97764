// Messages sent later: one-shot timers of the current thread's loop, and main-queue items.
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSDelayedPerforming.h"

namespace {

struct DelayedRequest {
    NSRef<NSObject> target;
    std::string selector;
    NSRef<NSObject> argument;
    NSRef<NSTimer> timer;
};

std::mutex delayedMutex;
std::vector<DelayedRequest>& delayedRequests()
{
    static std::vector<DelayedRequest> requests;
    return requests;
}

bool sameArgument(const NSObject* a, const NSObject* b)
{
    return a == b || (a && b && a->isEqual(b));
}

}  // namespace

void NSPerformSelectorAfterDelay(NSObject* target, SEL selector, NSObject* argument, NSTimeInterval delay)
{
    if (!target || !selector)
        return;
    DelayedRequest request{NSRef<NSObject>::retain(target), selector, NSRef<NSObject>::retain(argument), nullptr};
    NSTimer* timer = nullptr;
    request.timer = NSTimer::timerWithTimeInterval(std::max(0.0, delay), false, [](NSTimer* fired) {
        DelayedRequest taken;
        {
            std::lock_guard<std::mutex> lock(delayedMutex);
            auto& requests = delayedRequests();
            auto it = std::find_if(requests.begin(), requests.end(), [&](const DelayedRequest& r) { return r.timer.get() == fired; });
            if (it == requests.end())
                return;
            taken = std::move(*it);
            requests.erase(it);
        }
        taken.target->performSelector(taken.selector.c_str(), taken.argument);
    });
    timer = request.timer.get();
    {
        std::lock_guard<std::mutex> lock(delayedMutex);
        delayedRequests().push_back(std::move(request));
    }
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
}

namespace {

void cancelWhere(const std::function<bool(const DelayedRequest&)>& matches)
{
    std::vector<DelayedRequest> cancelled;
    {
        std::lock_guard<std::mutex> lock(delayedMutex);
        auto& requests = delayedRequests();
        for (auto it = requests.begin(); it != requests.end();) {
            if (matches(*it)) {
                cancelled.push_back(std::move(*it));
                it = requests.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Released outside the lock: a target's end may cancel requests of its own.
    for (DelayedRequest& request : cancelled)
        request.timer->invalidate();
}

}  // namespace

void NSCancelPreviousPerformRequests(NSObject* target, SEL selector, NSObject* argument)
{
    cancelWhere([&](const DelayedRequest& r) {
        return r.target.get() == target && sel_isEqual(r.selector.c_str(), selector) && sameArgument(r.argument, argument);
    });
}

void NSCancelPreviousPerformRequests(NSObject* target)
{
    cancelWhere([&](const DelayedRequest& r) { return r.target.get() == target; });
}

void NSPerformSelectorOnMainThread(NSObject* target, SEL selector, NSObject* argument)
{
    if (!target || !selector)
        return;
    NSRef<NSObject> held = NSRef<NSObject>::retain(target);
    NSRef<NSObject> given = NSRef<NSObject>::retain(argument);
    std::string name = selector;
    NSRunLoop::mainRunLoop()->performBlock([held, given, name] { held->performSelector(name.c_str(), given); });
}
