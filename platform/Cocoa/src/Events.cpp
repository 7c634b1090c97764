// Events, the event queue of the main thread and their dispatch.
#include <atomic>
#include <cmath>

#include "Cocoa/NSApplication.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(NSEvent, NSObject)
NS_IMPLEMENT_CLASS(NSWindow, NSObject)
NS_IMPLEMENT_CLASS(NSApplication, NSObject)

namespace {
std::atomic<uint64_t> eventSequence{0};
}

NSEvent::NSEvent(NSEventType type, NSWindow* window, NSUInteger modifierFlags, short subtype, NSInteger data1,
                 NSInteger data2)
    : eventType(type),
      eventWindow(window),
      flags(modifierFlags),
      eventSubtype(subtype),
      eventData1(data1),
      eventData2(data2),
      time(NSCurrentClock().now()),
      sequence(++eventSequence)
{
    if (eventWindow)
        eventWindow->retain();
}

NSEvent::~NSEvent()
{
    if (eventWindow)
        eventWindow->release();
}

void NSWindow::sendEvent(NSEvent*) {}

NSApplication::NSApplication() = default;
NSApplication::~NSApplication() = default;

NSApplication* NSApplication::sharedApplication()
{
    static NSApplication* application = new NSApplication;  // lives as long as the process
    return application;
}

void NSApplication::postEvent(NSEvent* event, bool atStart)
{
    if (!event) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (atStart)
            queue.push_front(NSRef<NSEvent>::retain(event));
        else
            queue.push_back(NSRef<NSEvent>::retain(event));
    }
    posted.notify_all();
    // Wakes the main loop if it waits for its timers.
    NSRunLoop::mainRunLoop()->performBlock([] {});
}

NSRef<NSEvent> NSApplication::take(NSEventMask mask, bool dequeue)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((*it)->type() < 64 && (mask & NSEventMaskFromType((*it)->type())) != 0) {
            NSRef<NSEvent> event = *it;
            if (dequeue)
                queue.erase(it);
            return event;
        }
    }
    return nullptr;
}

NSUInteger NSApplication::queuedEventCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return queue.size();
}

NSRef<NSEvent> NSApplication::nextEventMatchingMask(NSEventMask mask, const NSDate* expiration, const NSString* mode,
                                                    bool dequeue)
{
    if (!NSRunLoop::isMainThread()) {
        POBJ_INTERNAL_ERROR();  // the event queue belongs to the main thread
        return nullptr;
    }
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    NSClock& clock = NSCurrentClock();
    const NSTimeInterval deadline = expiration ? expiration->clockTime() : -NSTimeNever;
    const NSRef<NSDate> limit = NSMake<NSDate>(deadline);
    bool served = false;
    for (;;) {
        if (NSRef<NSEvent> event = take(mask, dequeue))
            return event;
        if (clock.now() >= deadline) {
            // Time is up: one pass of the loop without waiting, then one more look.
            if (served)
                return nullptr;
            served = true;
            loop->runMode(mode, limit);
            continue;
        }
        served = true;
        if (loop->runMode(mode, limit))
            continue;
        // Nothing attached to the loop: only another thread's post can bring an event.
        if (std::isinf(deadline))
            return nullptr;
        std::unique_lock<std::mutex> lock(mutex);
        if (queue.empty())
            clock.waitUntil(deadline, lock, posted);
    }
}

void NSApplication::discardEventsMatchingMask(NSEventMask mask, const NSEvent* lastEvent)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(queue, [&](const NSRef<NSEvent>& e) {
        const bool matches = e->type() < 64 && (mask & NSEventMaskFromType(e->type())) != 0;
        return matches && (!lastEvent || e->sequenceNumber() < lastEvent->sequenceNumber());
    });
}

void NSApplication::sendEvent(NSEvent* event)
{
    if (!event)
        return;
    NSRef<NSEvent> previous = current;
    current = NSRef<NSEvent>::retain(event);
    if (NSWindow* window = event->window())
        window->sendEvent(event);
    current = previous;
}
