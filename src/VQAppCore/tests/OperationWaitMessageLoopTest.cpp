// The operation wait loop: it pumps the run loop on the virtual clock and lets the operation
// advance every 500 ms until the operation stops running.
#include <gtest/gtest.h>

#include <vector>

#include "AutoTasks/Operation.h"
#include "Cocoa/NSClock.h"
#include "PObj/Ptr.h"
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

}  // namespace
