// Events, the event queue of the main thread and their dispatch.
#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "PObj/PortSync.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSNotification.h"
#include "PObj/Base.h"

// Carries input from whoever posts it to the window it belongs to. postEvent puts events in a
// queue under the mutex of the application; the main thread takes them out in
// nextEventMatchingMask, running its run loop while it waits, and run() passes them to sendEvent.
// There the mouse and modifier state is recorded first, then local monitors may change or swallow
// the event, then the menu and at last the window get it. Events number themselves as they are
// made, which lets a discard tell older from newer. Periodic events come from a timer through the
// same queue.
NS_IMPLEMENT_CLASS(NSEvent, NSObject)
NS_IMPLEMENT_CLASS(NSApplication, NSObject)

namespace {

std::atomic<uint64_t> eventSequence{0};

// What the application last saw of the mouse and the modifier keys.
struct InputState {
    std::mutex mutex;
    NSPoint mouse{0, 0};
    NSUInteger modifiers = 0;
};

InputState& Input()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static InputState* state = new InputState;
    return *state;
}

struct Monitor {
    NSRef<NSObject> token;
    NSEventMask mask;
    NSEvent::MonitorHandler handler;
};

struct MonitorList {
    std::mutex mutex;
    std::vector<Monitor> monitors;
};

MonitorList& Monitors()
{
    static MonitorList* list = new MonitorList;
    return *list;
}

bool Matches(NSEventMask mask, NSEventType type)
{
    // Types from 64 on have no bit in a mask, so they match nothing.
    return type < 64 && (mask & NSEventMaskFromType(type)) != 0;
}

bool CarriesInput(NSEventType type)
{
    // The range relies on the numeric order of the event types and takes in mouse moves, entering
    // and leaving as well as keys.
    return (type >= NSLeftMouseDown && type <= NSFlagsChanged) || type == NSScrollWheel || type == NSEventTypeMagnify;
}

}  // namespace

NSEvent::NSEvent(NSEventType type, NSWindow* window, NSUInteger modifierFlags, short subtype, NSInteger data1,
                 NSInteger data2)
    : eventType(type),
      eventWindow(window),
      flags(modifierFlags),
      eventSubtype(subtype),
      eventData1(data1),
      eventData2(data2),
      time(NSCurrentClock().now()),
      sequence(++eventSequence),
      fields(),
      number(window ? window->windowNumber() : 0)
{
    // Released in the destructor, so a queued event keeps its window alive.
    if (eventWindow)
        eventWindow->retain();
}

// The window is looked up from its number, and the number is kept even when no window is found.
NSEvent::NSEvent(const Fields& given)
    : eventType(given.type),
      eventWindow(NSApp->windowWithWindowNumber(given.windowNumber)),
      flags(given.modifierFlags),
      eventSubtype(0),
      eventData1(0),
      eventData2(0),
      time(given.timestamp >= 0 ? given.timestamp : NSCurrentClock().now()),
      sequence(++eventSequence),
      fields(given),
      location(given.location),
      number(given.windowNumber)
{
    if (eventWindow)
        eventWindow->retain();
}

namespace {

// The fields every kind of event has.
NSEvent::Fields BaseFields(NSEventType type, NSPoint location, NSUInteger modifierFlags, NSTimeInterval timestamp,
                           NSInteger windowNumber)
{
    NSEvent::Fields f;
    f.type = type;
    f.location = location;
    f.modifierFlags = modifierFlags;
    f.timestamp = timestamp;
    f.windowNumber = windowNumber;
    return f;
}

}  // namespace

NSRef<NSEvent> NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                           NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext*,
                                           NSInteger eventNumber, NSInteger clickCount, float pressure)
{
    Fields f = BaseFields(type, location, modifierFlags, timestamp, windowNumber);
    f.eventNumber = eventNumber;
    f.clickCount = clickCount;
    f.pressure = pressure;
    return NSMake<NSEvent>(f);
}

NSRef<NSEvent> NSEvent::enterExitEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                               NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext*,
                                               NSInteger eventNumber, NSInteger trackingNumber, void* userData)
{
    Fields f = BaseFields(type, location, modifierFlags, timestamp, windowNumber);
    f.eventNumber = eventNumber;
    f.trackingNumber = trackingNumber;
    f.userData = userData;
    return NSMake<NSEvent>(f);
}

NSRef<NSEvent> NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                         NSTimeInterval timestamp, NSInteger windowNumber, NSGraphicsContext*,
                                         const NSString* characters, const NSString* charactersIgnoringModifiers,
                                         bool isARepeat, unsigned short keyCode)
{
    Fields f = BaseFields(type, location, modifierFlags, timestamp, windowNumber);
    // Null characters become an empty string, and without charactersIgnoringModifiers both fields
    // share the same string, so a key event made here holds no null text.
    f.characters = characters ? NSRef<NSString>::retain(const_cast<NSString*>(characters)) : NSStr("");
    f.charactersIgnoringModifiers = charactersIgnoringModifiers
                                        ? NSRef<NSString>::retain(const_cast<NSString*>(charactersIgnoringModifiers))
                                        : f.characters;
    f.isARepeat = isARepeat;
    f.keyCode = keyCode;
    return NSMake<NSEvent>(f);
}

NSRef<NSEvent> NSEvent::scrollWheelEvent(NSPoint location, NSUInteger modifierFlags, NSInteger windowNumber,
                                         CGFloat deltaX, CGFloat deltaY)
{
    // A negative timestamp makes the constructor take the clock's time; 0 would be kept as given.
    Fields f = BaseFields(NSScrollWheel, location, modifierFlags, -1, windowNumber);
    f.deltaX = deltaX;
    f.deltaY = deltaY;
    return NSMake<NSEvent>(f);
}

NSRef<NSEvent> NSEvent::magnifyEvent(NSPoint location, NSUInteger modifierFlags, NSInteger windowNumber,
                                     CGFloat magnification)
{
    Fields f = BaseFields(NSEventTypeMagnify, location, modifierFlags, -1, windowNumber);
    f.magnification = magnification;
    return NSMake<NSEvent>(f);
}

void NSEvent::requireKeyEvent(bool flagsChangedToo) const
{
    // Only keyCode() passes true: a change of a modifier key has a key code but no characters. For
    // other types an exception is raised instead of returning an empty field.
    if (eventType == NSKeyDown || eventType == NSKeyUp || (flagsChangedToo && eventType == NSFlagsChanged))
        return;
    NSException::raise(NSInternalInconsistencyException,
                       NSStr("Invalid message sent to event of type " + std::to_string(eventType)));
}

unsigned short NSEvent::keyCode() const
{
    requireKeyEvent(true);
    return fields.keyCode;
}

NSString* NSEvent::characters() const
{
    requireKeyEvent(false);
    return fields.characters.get();
}

NSString* NSEvent::charactersIgnoringModifiers() const
{
    requireKeyEvent(false);
    return fields.charactersIgnoringModifiers.get();
}

bool NSEvent::isARepeat() const
{
    requireKeyEvent(false);
    return fields.isARepeat;
}

NSPoint NSEvent::mouseLocation()
{
    std::lock_guard<std::mutex> lock(Input().mutex);
    return Input().mouse;
}

void NSEvent::setMouseLocation(NSPoint screenPoint)
{
    std::lock_guard<std::mutex> lock(Input().mutex);
    Input().mouse = screenPoint;
}

NSUInteger NSEvent::currentModifierFlags()
{
    std::lock_guard<std::mutex> lock(Input().mutex);
    return Input().modifiers;
}

void NSEvent::setCurrentModifierFlags(NSUInteger flags)
{
    std::lock_guard<std::mutex> lock(Input().mutex);
    Input().modifiers = flags;
}

namespace {

// The timer that queues the periodic events while they run (main thread only).
NSRef<NSTimer>& PeriodicTimer()
{
    static NSRef<NSTimer>* timer = new NSRef<NSTimer>;  // lives as long as the process
    return *timer;
}

}  // namespace

void NSEvent::startPeriodicEventsAfterDelay(NSTimeInterval delay, NSTimeInterval period)
{
    // The period must be above 0, while the delay may be 0. Both tests are written as negations so
    // that a NaN fails as well.
    if (!NSRunLoop::isMainThread() || !(period > 0) || !(delay >= 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSRef<NSTimer>& timer = PeriodicTimer();
    // The reference is to the one timer of the process, so a second start without a stop raises.
    if (timer)
        NSException::raise(NSInternalInconsistencyException, NSStr("Periodic events are already being generated"));
    timer = NSTimer::timerWithTimeInterval(period, true, [](NSTimer*) {
        // A loop busy elsewhere finds one waiting event, not a backlog.
        NSApp->discardEventsMatchingMask(NSPeriodicMask, nullptr);
        NSApp->postEvent(NSEvent::eventWithType(NSPeriodic).get(), false);
    });
    // Set before the timer joins the loop, so that the first event comes after the delay and not
    // after a period: with a delay of 0.5 and a period of 0.1, at 0.5, 0.6 and 0.7 seconds.
    timer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(delay).get());
    NSRunLoop::mainRunLoop()->addTimer(timer.get(), NSRunLoopCommonModes);
}

void NSEvent::stopPeriodicEvents()
{
    if (!NSRunLoop::isMainThread()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSRef<NSTimer>& timer = PeriodicTimer();
    if (!timer)
        return;
    timer->invalidate();
    timer = nullptr;
    // An event already queued by the timer goes too, so none is delivered after the stop.
    NSApp->discardEventsMatchingMask(NSPeriodicMask, nullptr);
}

NSObject* NSEvent::addLocalMonitorForEventsMatchingMask(NSEventMask mask, MonitorHandler handler)
{
    if (!handler) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    NSRef<NSObject> token = NSMake<NSObject>();
    MonitorList& list = Monitors();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.monitors.push_back(Monitor{token, mask, std::move(handler)});
    // The list holds the reference, so the pointer stays valid until removeMonitor; the caller
    // need not retain it.
    return token.get();
}

void NSEvent::removeMonitor(NSObject* monitor)
{
    std::vector<Monitor> removed;  // handlers (and what they hold) go outside the lock
    MonitorList& list = Monitors();
    // Declared after removed and so destroyed before it: the mutex is free when the handlers die,
    // and one whose destruction calls removeMonitor does not block itself.
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto it = list.monitors.begin(); it != list.monitors.end();) {
        if (it->token == monitor) {
            removed.push_back(std::move(*it));
            it = list.monitors.erase(it);
        } else {
            ++it;
        }
    }
}

NSRef<NSEvent> NSEvent::runLocalMonitors(NSEvent* event)
{
    std::vector<Monitor> monitors;
    {
        MonitorList& list = Monitors();
        std::lock_guard<std::mutex> lock(list.mutex);
        // Handlers run from a copy with the mutex free, so they may add or remove monitors. One
        // added meanwhile does not see this event.
        monitors = list.monitors;
    }
    NSRef<NSEvent> current = NSRef<NSEvent>::retain(event);
    for (const Monitor& monitor : monitors) {
        // A handler that returned null has swallowed the event; later monitors and the window get
        // nothing.
        if (!current)
            break;
        // Tested on the current event, as an earlier handler may have put one of another type in
        // its place.
        if (!Matches(monitor.mask, current->type()))
            continue;
        {
            // A monitor removed by an earlier handler sees nothing more.
            MonitorList& list = Monitors();
            std::lock_guard<std::mutex> lock(list.mutex);
            if (std::none_of(list.monitors.begin(), list.monitors.end(),
                             [&](const Monitor& m) { return m.token == monitor.token; }))
                continue;
        }
        current = NSRef<NSEvent>::retain(monitor.handler(current));
    }
    return current;
}

NSEvent::~NSEvent()
{
    if (eventWindow)
        eventWindow->release();
}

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
    // Two waits can be going on: the condition ends the one in nextEventMatchingMask, the empty
    // block the one inside the run loop.
    posted.notify_all();
    // Wakes the main loop if it waits for its timers.
    NSRunLoop::mainRunLoop()->performBlock([] {});
}

NSRef<NSEvent> NSApplication::take(NSEventMask mask, bool dequeue)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The first match from the front is taken; events outside the mask stay in their order for a
    // later call.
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

namespace {

// The wake-mask class of an event type.
DWORD InputKindOf(NSEventType type)
{
    switch (type) {
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged:
        return QS_KEY;
    case NSMouseMoved:
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSMouseEntered:
    case NSMouseExited:
        return QS_MOUSEMOVE;
    case NSLeftMouseDown:
    case NSLeftMouseUp:
    case NSRightMouseDown:
    case NSRightMouseUp:
    case NSScrollWheel:
        return QS_MOUSEBUTTON;
    // Everything else, such as NSPeriodic or NSAppKitDefined, counts as a posted message.
    default:
        return QS_POSTMESSAGE;
    }
}

// Waits of the port layer (MsgWaitForMultipleObjectsEx) see the application's queued events.
struct CInputProbeInstaller {
    // Done by the constructor of a static object, so the probe is set along with the program's
    // other static objects and taken back at exit.
    CInputProbeInstaller() { PortLayer::SetInputProbe(&NSApplication::hasQueuedInput); }
    ~CInputProbeInstaller() { PortLayer::SetInputProbe(nullptr); }
} inputProbeInstaller;

}  // namespace

bool NSApplication::hasQueuedInput(DWORD wakeMask)
{
    NSApplication* application = sharedApplication();
    std::lock_guard<std::mutex> lock(application->mutex);
    for (const NSRef<NSEvent>& event : application->queue) {
        // With only NSMouseMoved queued, a wait for QS_KEY is not ended but one for QS_MOUSEMOVE
        // is. The events stay in the queue.
        if (InputKindOf(event->type()) & wakeMask)
            return true;
    }
    return false;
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
    // Without an expiration the deadline lies in the past, so the call only polls.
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
            // Even an expired call gives the loop one pass, so timers and blocks that are due can
            // post. With an empty queue the order is look, pass, look, return null.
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
        // Looked at again under the mutex that postEvent holds while adding, so an event posted
        // since take() is not slept through.
        if (queue.empty())
            clock.waitUntil(deadline, lock, posted);
    }
}

void NSApplication::run()
{
    running = true;
    stopAsked = false;
    while (!stopAsked) {
        NSAutoreleasePool pool;
        NSRef<NSEvent> event = nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(), NSDefaultRunLoopMode, true);
        if (!event)
            break;
        sendEvent(event);
    }
    running = false;
}

void NSApplication::stop(NSObject*)
{
    if (!running)
        return;
    // run() looks at the flag only between events, so an event is posted to end its wait.
    stopAsked = true;
    postEvent(NSEvent::otherEventWithType(NSAppKitDefined, nullptr, 0, 0, 0), false);
}

NSString* const NSApplicationWillTerminateNotification = NSStr("NSApplicationWillTerminateNotification").detach();

void NSApplication::terminate(NSObject*)
{
    NSRef<NSNotification> note = NSMake<NSNotification>(NSApplicationWillTerminateNotification, this, nullptr);
    NSNotificationCenter::defaultCenter()->postNotification(note.get());
    // A handler set here replaces the exit, and terminate() may then return to its caller.
    if (terminationHandler)
        return terminationHandler();
    std::fflush(nullptr);
    std::exit(0);
}

void NSApplication::discardEventsMatchingMask(NSEventMask mask, const NSEvent* lastEvent)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(queue, [&](const NSRef<NSEvent>& e) {
        const bool matches = e->type() < 64 && (mask & NSEventMaskFromType(e->type())) != 0;
        // Age goes by sequence number and not by place in the queue. With 5, 7 and 9 queued and 7
        // as the last event, only 5 goes; without one, all matches go.
        return matches && (!lastEvent || e->sequenceNumber() < lastEvent->sequenceNumber());
    });
}

namespace {

// Keeps what the class queries answer (held modifiers, mouse location) in step with an input event.
void RecordInputState(NSEvent* event)
{
    if (!CarriesInput(event->type()))
        return;
    NSEvent::setCurrentModifierFlags(event->modifierFlags());
    // Key events leave the mouse where it was. Without a window the location is taken as a screen
    // point already.
    if (event->type() != NSKeyDown && event->type() != NSKeyUp && event->type() != NSFlagsChanged) {
        NSWindow* window = event->window();
        const NSPoint location = event->locationInWindow();
        NSEvent::setMouseLocation(window ? window->convertPointToScreen(location) : location);
    }
}

}  // namespace

void NSApplication::sendEvent(NSEvent* event)
{
    if (!event)
        return;
    // The modifier and mouse state already reflect the event when its monitors look at it.
    RecordInputState(event);
    NSRef<NSEvent> dispatched = NSEvent::runLocalMonitors(event);
    if (!dispatched)
        return;
    // A monitor may have put another event in its place; the state follows the one that is
    // delivered.
    if (dispatched.get() != event)
        RecordInputState(dispatched);
    NSWindow* window = dispatched->window();
    // Restored at the end, because a handler may run its own event loop and send further events
    // from inside this call.
    NSRef<NSEvent> previous = current;
    current = dispatched;
    // The menu is asked first for keys with Command held, before the sheet is looked at, so its
    // shortcuts work while a sheet is shown.
    const bool keyEquivalent = dispatched->type() == NSKeyDown && (dispatched->modifierFlags() & NSCommandKeyMask) &&
                               menu && menu->performKeyEquivalent(dispatched);
    // A window showing a sheet takes no mouse or key input: the sheet is document-modal.
    const NSEventType type = dispatched->type();
    // Mouse moves, entering and leaving are left out, so they still reach a window that shows a
    // sheet.
    const bool input = (type >= NSLeftMouseDown && type <= NSFlagsChanged && type != NSMouseMoved &&
                        type != NSMouseEntered && type != NSMouseExited) ||
                       type == NSScrollWheel || type == NSEventTypeMagnify;
    if (window && !keyEquivalent && !(input && window->attachedSheet()))
        window->sendEvent(dispatched);
    current = previous;
}
