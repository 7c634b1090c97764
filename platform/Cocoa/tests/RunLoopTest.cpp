// The main loop: timers on the virtual clock, modes and the main queue.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSRunLoop.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (NSTimer* t : made)
            t->invalidate();
        loop->runOnce();  // lets the loop drop the invalidated timers
        EXPECT_EQ(loop->timerCount(), 0u);
    }
    NSRef<NSTimer> schedule(NSTimeInterval interval, bool repeats, NSTimer::Block block,
                            const NSString* mode = NSDefaultRunLoopMode)
    {
        NSRef<NSTimer> timer = NSTimer::timerWithTimeInterval(interval, repeats, std::move(block));
        loop->addTimer(timer, mode);
        made.push_back(timer);
        return timer;
    }
    NSRef<NSDate> in(NSTimeInterval seconds) { return NSDate::dateWithTimeIntervalSinceNow(seconds); }

    VirtualClock clock{5000.0};
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    std::vector<NSRef<NSTimer>> made;
};

TEST_F(MainLoop, TimersFireInDueOrderAtTheirTimes)
{
    ASSERT_TRUE(NSRunLoop::isMainThread());
    ASSERT_EQ(NSRunLoop::currentRunLoop(), loop);
    std::vector<std::pair<int, NSTimeInterval>> fired;
    auto record = [&](int id) { return [&, id](NSTimer*) { fired.emplace_back(id, clock.now() - 5000.0); }; };
    schedule(0.3, false, record(3));
    schedule(0.1, false, record(1));
    schedule(0.2, false, record(2));
    schedule(0.2, false, record(22));  // same date: the order of adding decides
    NSRef<NSTimer> cancelled = schedule(0.15, false, record(99));
    cancelled->invalidate();

    loop->runUntilDate(in(1.0));
    std::vector<std::pair<int, NSTimeInterval>> expected = {{1, 0.1}, {2, 0.2}, {22, 0.2}, {3, 0.3}};
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first);
        EXPECT_NEAR(fired[i].second, expected[i].second, 1e-9);
    }
    EXPECT_NEAR(clock.now(), 5001.0, 1e-9);
    EXPECT_EQ(loop->timerCount(), 0u);  // one-shot timers are done
}

TEST_F(MainLoop, RepeatingTimersRepeatUntilInvalidated)
{
    int ticks = 0;
    int victimFired = 0;
    NSRef<NSTimer> victim = schedule(0.25, false, [&](NSTimer*) { ++victimFired; });
    schedule(0.1, true, [&](NSTimer* self) {
        if (++ticks == 2)
            victim->invalidate();  // before its date: it must never fire
        if (ticks == 4)
            self->invalidate();
    });
    loop->runUntilDate(in(2.0));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(victimFired, 0);
    EXPECT_FALSE(victim->isValid());

    // Firings missed while nobody ran the loop come as one.
    int late = 0;
    NSRef<NSTimer> slow = schedule(0.1, true, [&](NSTimer*) { ++late; });
    clock.advance(0.55);
    EXPECT_TRUE(loop->runOnce());
    EXPECT_EQ(late, 1);
    EXPECT_NEAR(slow->fireDate()->clockTime() - clock.now(), 0.05, 1e-9);
}

TEST_F(MainLoop, ModesSelectTheTimersThatRun)
{
    int defaultOnly = 0, common = 0;
    schedule(0.1, false, [&](NSTimer*) { ++defaultOnly; });
    schedule(0.1, false, [&](NSTimer*) { ++common; }, NSRunLoopCommonModes);

    EXPECT_TRUE(loop->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture()));
    EXPECT_EQ(common, 1);
    EXPECT_EQ(defaultOnly, 0);
    // Nothing is left in the modal-panel mode: the loop answers at once instead of waiting for ever.
    EXPECT_FALSE(loop->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture()));
    EXPECT_TRUE(loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture()));
    EXPECT_EQ(defaultOnly, 1);
    EXPECT_FALSE(loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture()));
}

TEST_F(MainLoop, RunUntilDatePassesTimeWhenIdleAndAPastDateDoesNotWait)
{
    loop->runUntilDate(in(3.0));
    EXPECT_NEAR(clock.now(), 5003.0, 1e-9);
    int fired = 0;
    schedule(1.0, false, [&](NSTimer*) { ++fired; });
    EXPECT_TRUE(loop->runMode(NSDefaultRunLoopMode, NSDate::distantPast()));
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(clock.now(), 5003.0, 1e-9);
    EXPECT_TRUE(loop->runMode(NSDefaultRunLoopMode, in(0.5)));  // the limit comes first
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(clock.now(), 5003.5, 1e-9);
}

TEST_F(MainLoop, MainQueueRunsBlocksInOrderFromAnyThread)
{
    std::vector<int> order;
    dispatch_async(dispatch_get_main_queue(), [&] {
        order.push_back(1);
        // Queued while the queue runs: waits for the next pass.
        dispatch_async(dispatch_get_main_queue(), [&] { order.push_back(3); });
    });
    std::thread poster([&] { dispatch_async(dispatch_get_main_queue(), [&] { order.push_back(2); }); });
    poster.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the loop does
    EXPECT_TRUE(loop->runOnce());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(loop->runMode(NSModalPanelRunLoopMode, NSDate::distantPast()));  // blocks run in every mode
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(loop->runOnce());
}

// On the real clock: a loop waiting for a far timer wakes as soon as another thread queues a block.
TEST(MainLoopRealClock, AWaitingLoopWakesForABlockFromAnotherThread)
{
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    NSRef<NSTimer> far = NSTimer::timerWithTimeInterval(60.0, false, [](NSTimer*) {});
    loop->addTimer(far, NSDefaultRunLoopMode);
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dispatch_async(dispatch_get_main_queue(), [&] { ran = true; });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture()));
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    far->invalidate();
    loop->runOnce();
    EXPECT_EQ(loop->timerCount(), 0u);
}

}  // namespace
