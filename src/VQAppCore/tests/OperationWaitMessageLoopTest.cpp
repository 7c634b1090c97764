// The operation wait loop: it pumps the run loop on the virtual clock and lets the operation
// advance every 500 ms until the operation stops running, and at once when the operation wakes it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "Engine/Batch.h"

#include "AutoTasks/Operation.h"
#include "Cocoa/NSClock.h"
#include "PObj/Ptr.h"
#include "Toolset/Cocoa/Timer.h"
#include "VQAppCore/BatchProcessUI.h"
#include "VQAppCore/OperationWaitMessageLoop.h"

namespace {

// An operation that runs until it was updated the given number of times; records when.
class CCountingOperation : public TA::IOperation {
public:
    explicit CCountingOperation(int updatesToFinish) : remaining(updatesToFinish) {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, TMode) override {}
    bool Execute(int, TA::IExecuteContext*) override { return true; }
    bool IsRunning() const override { return remaining > 0; }
    void Update() override
    {
        updateTimes.push_back(NSCurrentClock().now());
        if (remaining > 0)
            remaining--;
    }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray&) override {}
    void Stop() override {}
    uint32_t GetProcessResult() const override { return 0; }
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }

    int remaining;
    std::vector<double> updateTimes;
};

TEST(OperationWaitMessageLoopTest, UpdatesEveryHalfSecondUntilTheOperationStops)
{
    VirtualClock clock{1000.0};
    PObj::CPtr<CCountingOperation> operation = new CCountingOperation(4);
    {
        COperationWaitMessageLoop loop(operation);
        EXPECT_TRUE(loop.IsTimerActive());
        loop.DoMessageLoop();
        EXPECT_FALSE(operation->IsRunning());
    }
    ASSERT_EQ(4u, operation->updateTimes.size());
    for (size_t i = 0; i < operation->updateTimes.size(); i++)
        EXPECT_NEAR(1000.0 + 0.5 * static_cast<double>(i + 1), operation->updateTimes[i], 0.01) << i;
}

TEST(OperationWaitMessageLoopTest, AnOperationThatHasStoppedEndsTheLoopAfterOneSlice)
{
    VirtualClock clock{1000.0};
    PObj::CPtr<CCountingOperation> operation = new CCountingOperation(0);
    {
        COperationWaitMessageLoop loop(operation);
        loop.DoMessageLoop();
        EXPECT_LE(clock.now(), 1000.0 + 0.11);
    }
    EXPECT_TRUE(operation->updateTimes.empty());
    // The loop's timer ended with it: nothing fires later.
    clock.advance(2.0);
    EXPECT_TRUE(operation->updateTimes.empty());
}

// An operation that wakes its waiter from a worker thread on each Update but the last: the work
// it hands out is done by then.
class CWakingOperation : public CCountingOperation, public IOperationWakeUp {
public:
    explicit CWakingOperation(int updatesToFinish) : CCountingOperation(updatesToFinish) {}
    bool SetWakeUp(std::function<void()> given) override
    {
        wakeUp = std::move(given);
        return true;
    }
    void Update() override
    {
        CCountingOperation::Update();
        if (remaining > 0 && wakeUp) {
            std::thread worker(wakeUp);
            worker.join();
        }
    }
    std::function<void()> wakeUp;
};

TEST(OperationWaitMessageLoopTest, AnOperationThatWakesTheLoopAdvancesAtOnceAndEndsItWithoutWaiting)
{
    VirtualClock clock{1000.0};
    PObj::CPtr<CWakingOperation> operation = new CWakingOperation(3);
    {
        COperationWaitMessageLoop loop(operation);
        EXPECT_TRUE(loop.Wakes());
        EXPECT_TRUE(static_cast<bool>(operation->wakeUp));
        loop.DoMessageLoop();
        EXPECT_FALSE(operation->IsRunning());
        EXPECT_EQ(2, loop.WakeUps());
        EXPECT_EQ(1000.0, clock.now()) << "no slice and no poll waited";
    }
    ASSERT_EQ(3u, operation->updateTimes.size());
    for (double time : operation->updateTimes)
        EXPECT_EQ(1000.0, time);
    EXPECT_FALSE(static_cast<bool>(operation->wakeUp)) << "the loop took its wake-up back";
}

// An operation that runs until an Update finds its run's display cancelled.
class CCancellableOperation : public CCountingOperation {
public:
    explicit CCancellableOperation(CBatchProcessUI& ui) : CCountingOperation(1000), ui(ui) {}
    void Update() override
    {
        CCountingOperation::Update();
        if (ui.IsCancelled())
            remaining = 0;
    }
    CBatchProcessUI& ui;
};

// Cancels the display when its time comes, as the process pane's Cancel does.
class CCancelLater : public PObjExt::CTimer {
public:
    explicit CCancelLater(CBatchProcessUI& ui) : ui(ui) {}
    void OnTimer() override { ui.SetCancelled(CBatchProcessUI::A_CancelledBroken); }
    CBatchProcessUI& ui;
};

TEST(OperationWaitMessageLoopTest, ACancelOfTheRunsDisplayAdvancesTheOperationAtOnce)
{
    VirtualClock clock{1000.0};
    CBatchProcessUI ui;
    bool earlierWakeUp = false;
    ui.SetCancelWakeUp([&] { earlierWakeUp = true; });
    PObj::CPtr<CCancellableOperation> operation = new CCancellableOperation(ui);
    CCancelLater cancel(ui);
    cancel.SetTimer(100);
    {
        COperationWaitMessageLoop loop(operation);
        loop.WakeOnCancel(&ui);
        loop.DoMessageLoop();
        EXPECT_FALSE(operation->IsRunning());
        EXPECT_NEAR(1000.1, clock.now(), 0.01) << "the loop waited for its poll";
    }
    ASSERT_EQ(1u, operation->updateTimes.size());
    EXPECT_NEAR(1000.1, operation->updateTimes[0], 0.01);
    EXPECT_TRUE(earlierWakeUp) << "the display's earlier wake-up was not called";
    // The loop gave the display its earlier wake-up back.
    earlierWakeUp = false;
    ASSERT_TRUE(static_cast<bool>(ui.CancelWakeUp()));
    ui.CancelWakeUp()();
    EXPECT_TRUE(earlierWakeUp);
}

}  // namespace
