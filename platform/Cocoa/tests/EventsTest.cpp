// The event queue on the main loop and dispatch timer sources, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSNotification.h"
#include "PObj/PortSync.h"

namespace {

class EventQueue : public ::testing::Test {
protected:
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }
    NSRef<NSEvent> next(NSEventMask mask, const NSDate* until, bool dequeue = true)
    {
        return NSApp->nextEventMatchingMask(mask, until, NSDefaultRunLoopMode, dequeue);
    }
    VirtualClock clock{2000.0};
    NSAutoreleasePool pool;
};

TEST_F(EventQueue, TakesMatchingEventsPeeksAndDiscards)
{
    NSRef<NSEvent> down = NSEvent::eventWithType(NSLeftMouseDown);
    NSRef<NSEvent> key = NSEvent::eventWithType(NSKeyDown);
    NSRef<NSEvent> up = NSEvent::eventWithType(NSLeftMouseUp);
    NSApp->postEvent(down, false);
    NSApp->postEvent(key, false);
    NSApp->postEvent(up, false);

    EXPECT_EQ(next(NSEventMaskFromType(NSKeyDown), nullptr, false).get(), key.get());  // peek
    EXPECT_EQ(NSApp->queuedEventCount(), 3u);
    NSApp->discardEventsMatchingMask(31, key);  // mouse buttons made before the key event
    EXPECT_EQ(next(NSAnyEventMask, nullptr).get(), key.get());
    EXPECT_EQ(next(NSAnyEventMask, nullptr).get(), up.get());
    EXPECT_EQ(next(NSAnyEventMask, nullptr).get(), nullptr);
    EXPECT_EQ(clock.now(), 2000.0);  // no date: no wait
}

TEST_F(EventQueue, WaitsOnTheLoopUntilAnEventOrTheDate)
{
    // Nothing comes: the wait passes the time and answers nothing.
    EXPECT_EQ(next(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.25)).get(), nullptr);
    EXPECT_NEAR(clock.now(), 2000.25, 1e-9);
    // Nothing attached and no end: answers at once instead of waiting for ever.
    EXPECT_EQ(next(NSAnyEventMask, NSDate::distantFuture()).get(), nullptr);

    // A main-queue block that posts an event ends the wait.
    dispatch_async(dispatch_get_main_queue(), [] { NSApp->postEvent(NSEvent::eventWithType(NSAppKitDefined), false); });
    NSRef<NSEvent> event = next(NSAnyEventMask, NSDate::distantFuture());
    ASSERT_NE(event.get(), nullptr);
    EXPECT_EQ(event->type(), NSAppKitDefined);

    // So does an event posted by another thread.
    std::thread poster([] { NSApp->postEvent(NSEvent::eventWithType(NSKeyUp), false); });
    poster.join();
    EXPECT_EQ(next(NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(1.0))->type(), NSKeyUp);
}

TEST_F(EventQueue, TimerSourcesFireOnTheMainLoopInEveryMode)
{
    std::vector<double> fired;
    dispatch_source_t source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_current_queue());
    ASSERT_NE(source, nullptr);
    dispatch_source_set_event_handler(source, [&] { fired.push_back(clock.now() - 2000.0); });
    dispatch_source_set_timer(source, dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), 100 * NSEC_PER_MSEC, 0);
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.5));
    EXPECT_TRUE(fired.empty());  // still suspended

    dispatch_resume(source);
    loop->runMode(NSModalPanelRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(1.0));
    loop->runUntilDate(NSMake<NSDate>(2000.0 + 0.85));
    // The start passed while suspended: it fires once at once, then every interval.
    ASSERT_EQ(fired.size(), 4u);
    for (size_t i = 0; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i], 0.5 + 0.1 * static_cast<double>(i), 1e-9);

    dispatch_source_cancel(source);
    EXPECT_EQ(dispatch_source_testcancel(source), 1);
    loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.0));
    EXPECT_EQ(fired.size(), 4u);
    dispatch_release(source);
    EXPECT_EQ(dispatch_source_count(), 0);
    EXPECT_EQ(loop->timerCount(), 0u);

    std::thread other([] { EXPECT_EQ(dispatch_get_current_queue(), nullptr); });
    other.join();
    EXPECT_EQ(dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, nullptr), nullptr);
}

TEST_F(EventQueue, PeriodicEventsComeAfterTheDelayEveryPeriodOneAtATime)
{
    const NSEventMask periodic = NSPeriodicMask;
    NSEvent::startPeriodicEventsAfterDelay(0.3, 0.1);
    EXPECT_THROW(NSEvent::startPeriodicEventsAfterDelay(0.3, 0.1), NSException);
    // A tracking loop that waits for the mouse takes the first one at the delay, then one a period.
    std::vector<double> came;
    for (int i = 0; i < 3; i++) {
        NSRef<NSEvent> event = next(periodic | NSLeftMouseUpMask, NSDate::distantFuture());
        ASSERT_NE(event.get(), nullptr);
        EXPECT_EQ(event->type(), NSPeriodic);
        came.push_back(clock.now() - 2000.0);
    }
    EXPECT_NEAR(came[0], 0.3, 1e-9);
    EXPECT_NEAR(came[1], 0.4, 1e-9);
    EXPECT_NEAR(came[2], 0.5, 1e-9);
    // The mouse's events come between them, in their order.
    NSApp->postEvent(NSEvent::eventWithType(NSLeftMouseUp), false);
    EXPECT_EQ(next(periodic | NSLeftMouseUpMask, NSDate::distantFuture())->type(), NSLeftMouseUp);
    // While nobody takes them, one waits on the queue, not one for each period.
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.0));
    EXPECT_EQ(NSApp->queuedEventCount(), 1u);
    NSEvent::stopPeriodicEvents();
    EXPECT_EQ(NSApp->queuedEventCount(), 0u);
    EXPECT_EQ(next(periodic, NSDate::dateWithTimeIntervalSinceNow(1.0)).get(), nullptr);
    EXPECT_EQ(NSRunLoop::mainRunLoop()->timerCount(), 0u);
    NSEvent::stopPeriodicEvents();  // none run: nothing happens
    // They start again after a stop.
    NSEvent::startPeriodicEventsAfterDelay(0, 0.05);
    EXPECT_EQ(next(periodic, NSDate::distantFuture())->type(), NSPeriodic);
    NSEvent::stopPeriodicEvents();
}

}  // namespace

namespace InputWaitTesting {

// The port layer's wait for objects and input sees the application's queued events.
TEST(InputWait, QueuedEventsOfTheWakeMaskEndTheWait)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), MsgWaitForMultipleObjectsEx(1, &event, 20, QS_ALLINPUT, 4));

    NSApp->postEvent(NSEvent::eventWithType(NSKeyDown), false);
    struct {
        DWORD wakeMask;
        DWORD result;
    } cases[] = {
        {QS_ALLINPUT, WAIT_OBJECT_0 + 1},
        {QS_KEY, WAIT_OBJECT_0 + 1},
        {QS_MOUSEBUTTON | QS_MOUSEMOVE, WAIT_TIMEOUT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, MsgWaitForMultipleObjectsEx(1, &event, 20, c.wakeMask, 4)) << c.wakeMask;
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);

    // An event posted by another thread while the wait runs; a signalled handle still comes first.
    std::thread poster([] {
        usleep(30 * 1000);
        NSApp->postEvent(NSEvent::eventWithType(NSLeftMouseDown), false);
    });
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0 + 1), MsgWaitForMultipleObjectsEx(1, &event, 5000, QS_ALLINPUT, 4));
    poster.join();
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
    SetEvent(event);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjectsEx(1, &event, 5000, QS_ALLINPUT, 4));
    CloseHandle(event);
}

}  // namespace InputWaitTesting

// terminate: announces the quit first, then ends: here the test's handler stands for the end of
// the process.
TEST(Application, TerminateAnnouncesTheQuitThenEnds)
{
    std::vector<std::string> steps;
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSApplicationWillTerminateNotification, nullptr, [&](NSNotification* note) {
            steps.push_back(note->object() == NSApp ? "announced by the application" : "announced by another");
        });
    NSApp->setTerminationHandler([&] { steps.push_back("ended"); });
    NSApp->terminate(nullptr);
    NSApp->setTerminationHandler(nullptr);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    EXPECT_EQ(steps, (std::vector<std::string>{"announced by the application", "ended"}));
}
