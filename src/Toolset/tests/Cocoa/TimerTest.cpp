// One-shot timers on one dispatch timer source, driven by the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSRunLoop.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/Timer.h"

namespace {

// Each timer that runs adds one of these records to the fixture's list. A test arms its timers,
// moves the virtual clock by running the main loop up to a chosen millisecond, and then compares
// the recorded order and times. The number of live dispatch sources is recorded too, because all
// timers are meant to share one.
struct Firing {
    int id;
    double at;       // milliseconds since the test began
    int sources;     // dispatch sources alive while the timer ran
};

class Timers : public ::testing::Test {
protected:
    class Probe : public PObjExt::CTimer {
    public:
        Probe(Timers* test, int id) : test(test), id(id) {}
        void OnTimer() override
        {
            EXPECT_TRUE(IsInTimerProc());
            // The record is made before the test's own action runs, so a timer armed by that
            // action does not change the number of sources noted here.
            test->fired.push_back({id, test->elapsedMs(), dispatch_source_count()});
            if (onTimer)
                onTimer(*this);
        }
        Timers* test;
        int id;
        std::function<void(Probe&)> onTimer;
    };

    Probe& make(int id)
    {
        // Each probe is allocated separately, so references returned earlier stay valid when the
        // vector grows. Its index is the order of creation, which tests use to destroy a
        // particular timer.
        probes.push_back(std::make_unique<Probe>(this, id));
        return *probes.back();
    }
    double elapsedMs() const { return (clock.now() - start) * 1000.0; }
    void runUntilMs(double ms)
    {
        // The limit counts from the start of the test, not from the previous call: running to 150
        // and then to 500 covers 350 ms more.
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(start + ms / 1000.0));
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const Firing& f : fired)
            out.push_back(f.id);
        return out;
    }
    void TearDown() override
    {
        // The probes are destroyed here and not with the fixture, so that the next line can check
        // that no dispatch source outlives its timers.
        probes.clear();
        EXPECT_EQ(dispatch_source_count(), 0);
    }

    VirtualClock clock{100.0};
    // Has to stay below clock, because members are initialised in the order of their declaration.
    const double start = clock.now();
    std::vector<Firing> fired;
    std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(Timers, FireInDueOrderWithOneSystemTimer)
{
    Probe& slow = make(300);
    Probe& fast = make(100);
    Probe& middle = make(200);
    // The timers are armed out of due order, so the order of firing cannot come from the order of
    // arming.
    slow.SetTimer(300);
    fast.SetTimer(100);
    middle.SetTimer(200);
    EXPECT_EQ(dispatch_source_count(), 1);
    EXPECT_TRUE(fast.IsTimerActive());

    runUntilMs(1000);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(ids(), (std::vector<int>{100, 200, 300}));
    for (const Firing& f : fired) {
        // Here the ids double as the delays in milliseconds.
        EXPECT_NEAR(f.at, f.id, 1e-6);
        EXPECT_EQ(f.sources, 0);  // the dispatcher cancels the source before calling timers
    }
    EXPECT_FALSE(slow.IsTimerActive());
    EXPECT_EQ(dispatch_source_count(), 0);
}

TEST_F(Timers, EqualDueTimesFireInArmingOrder)
{
    Probe& first = make(1);
    Probe& second = make(2);
    Probe& third = make(3);
    Probe& fourth = make(4);
    // Armed in one dispatch pass: all count from the dispatcher's time.
    first.onTimer = [&](Probe&) {
        fourth.SetTimer(50);
        third.SetTimer(50);
    };
    second.SetTimer(100);
    first.SetTimer(10);
    runUntilMs(200);
    // The first timer fires at 10 ms and arms the fourth and then the third for 50 ms, so both are
    // due at 60, before the second at 100. Creation order would have put 3 before 4.
    EXPECT_EQ(ids(), (std::vector<int>{1, 4, 3, 2}));
    EXPECT_NEAR(fired[1].at, 60, 1e-6);
    EXPECT_NEAR(fired[2].at, 60, 1e-6);
}

TEST_F(Timers, ALongTimerDoesNotDelayAShortOne)
{
    Probe& shortOne = make(100);
    Probe& longOne = make(3000);
    shortOne.SetTimer(100);
    longOne.SetTimer(3000);
    runUntilMs(150);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0].at, 100, 1e-6);
    EXPECT_EQ(dispatch_source_count(), 1);  // set again for the long timer
    runUntilMs(3100);
    EXPECT_EQ(ids(), (std::vector<int>{100, 3000}));
    EXPECT_NEAR(fired[1].at, 3000, 1e-6);
}

TEST_F(Timers, StoppedAndCancelledTimersNeverFire)
{
    Probe& soonest = make(1);
    Probe& next = make(2);
    Probe& destroyed = make(3);
    Probe& negative = make(4);
    soonest.SetTimer(100);
    next.SetTimer(200);
    destroyed.SetTimer(150);
    negative.SetTimer(120);

    // A delay of zero stops the timer. The shared source is not moved at once; it wakes at 100 ms,
    // finds nothing due and is set again.
    soonest.SetTimer(0);  // the system timer stays set for 100 ms
    EXPECT_EQ(dispatch_source_count(), 1);
    // This is the timer called destroyed, the third one made. Its reference must not be used from
    // here on.
    probes[2].reset();
    // A negative delay is an internal error, and it also cancels the 120 ms the timer was already
    // armed for.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { negative.SetTimer(-5); }));
    EXPECT_FALSE(negative.IsTimerActive());

    runUntilMs(150);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(dispatch_source_count(), 1);  // nothing was due at 100 ms: set again for 200 ms
    runUntilMs(500);
    EXPECT_EQ(ids(), (std::vector<int>{2}));
    EXPECT_NEAR(fired[0].at, 200, 1e-6);

    // Destroying the last armed timer cancels the system timer.
    next.SetTimer(100);
    EXPECT_EQ(dispatch_source_count(), 1);
    // This is the timer called next. The remaining probes still exist but are not armed, so the
    // source has no one left to serve.
    probes[1].reset();
    EXPECT_EQ(dispatch_source_count(), 0);
}

TEST_F(Timers, ATimerReArmedFromItsCallbackRepeats)
{
    Probe& periodic = make(7);
    int left = 3;
    periodic.onTimer = [&](Probe& self) {
        // Starting from 3, the counter falls to 2 and 1, arming again both times, and then to 0,
        // where it stops. That makes three firings, at 100, 200 and 300 ms.
        if (--left > 0)
            self.SetTimer(100);
    };
    periodic.SetTimer(100);
    runUntilMs(1000);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[0].at, 100, 1e-6);
    EXPECT_NEAR(fired[1].at, 200, 1e-6);
    EXPECT_NEAR(fired[2].at, 300, 1e-6);
    EXPECT_FALSE(periodic.IsTimerActive());
}

TEST_F(Timers, ExceptionsOfCallbacksAreShownAndTheRestStillFire)
{
    Probe& failing = make(1);
    Probe& after = make(2);
    failing.onTimer = [](Probe&) { PObj::ThrowUserException(); };
    failing.SetTimer(10);
    after.SetTimer(20);
    runUntilMs(100);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
    // The mark for being inside the callback is cleared even when the callback leaves by an
    // exception.
    EXPECT_FALSE(failing.IsInTimerProc());
}

TEST_F(Timers, ArmingFromAnotherThreadIsHandedToTheMainLoop)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> firedOn;
    Probe& armed = make(1);
    armed.onTimer = [&](Probe&) { firedOn.push_back(std::this_thread::get_id()); };
    Probe& stopped = make(2);
    stopped.SetTimer(50);
    Probe& gone = make(3);
    bool raised = false;
    std::thread other([&] {
        raised = PObjTesting::RaisesInternalError([&] {
            // Arming and stopping from another thread are allowed, but they take effect only when
            // the main loop takes the requests.
            armed.SetTimer(100);
            stopped.SetTimer(0);
            gone.SetTimer(30);
        });
    });
    // The join comes before raised is read, so the two threads never touch it at the same time.
    other.join();
    EXPECT_FALSE(raised);
    // Removes gone, the last probe made. Its request for 30 ms is still waiting and must not reach
    // the destroyed timer.
    probes.pop_back();  // destroyed before the main loop takes its request
    // The request to arm is still waiting, since the main loop has not run yet.
    EXPECT_FALSE(armed.IsTimerActive());
    runUntilMs(300);
    // Only armed fires. The stop request reached the second timer before its 50 ms were over.
    ASSERT_EQ(std::vector<int>{1}, ids());
    EXPECT_NEAR(100.0, fired[0].at, 1.0);
    ASSERT_EQ(1u, firedOn.size());
    EXPECT_EQ(mainThread, firedOn[0]);
}

TEST_F(Timers, TimersBelongToOneThread)
{
    Probe& owned = make(1);
    // A timer of the main thread is alive and armed while the other thread tries to create its
    // own.
    owned.SetTimer(100);
    bool raised = false;
    std::thread other([&] {
        // The error is caught inside the thread, because an exception that leaves a thread's
        // function ends the program.
        raised = PObjTesting::RaisesInternalError([&] {
            // Constructing the timer is enough to raise the error; it is never armed and its
            // callback never runs.
            struct Other : PObjExt::CTimer {
                void OnTimer() override {}
            } timer;
        });
    });
    other.join();
    EXPECT_TRUE(raised);
}

}  // namespace
