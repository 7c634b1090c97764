// Waits, without blocking the user interface, until an operation of the task-automation library has
// finished: pumps the run loop and lets the operation advance when it wakes the loop (an operation
// of the engine does whenever it has news), and every 500 ms in any case.
#pragma once

#include <functional>
#include <memory>

#include "AutoTasks/Operation.h"
#include "PObj/Ptr.h"
#include "Toolset/Cocoa/Timer.h"
#include "VQAppCore/LoopWakeUp.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/MessageLoop.h"

// Made on the stack with the operation; DoMessageLoop returns once the operation stops running.
class CBatchProcessUI;

class VQAPPCORE_API COperationWaitMessageLoop : public CMessageLoop, public PObjExt::CTimer {
public:
    // Holds the operation, asks it for wake-ups and arms the timer for 500 ms.
    explicit COperationWaitMessageLoop(TA::IOperation* operation);
    ~COperationWaitMessageLoop() override;

    // Lets an operation that wakes the loop advance at once, then pumps until it stops running.
    void DoMessageLoop() override;
    // The loop goes on while the operation runs.
    BOOL Continue() override;
    // Arms the timer again, then lets the operation advance.
    void OnTimer() override;
    // Lets the operation advance (its Update).
    virtual void Advance();

    // A cancel set on the run's display lets the operation advance at the loop's next pass, not at
    // its next poll, so that it stops its pages at once; for the loop's life.
    void WakeOnCancel(CBatchProcessUI* ui);

    // Whether the operation wakes the loop, and how often it did.
    bool Wakes() const;
    int WakeUps() const;

    static const int PollMilliseconds = 500;

private:
    void woken();
    // Advances the operation and ends the pass that waits for events when the operation is over.
    void advanceNow();

    PObj::CPtr<TA::IOperation> operation;
    std::unique_ptr<CLoopWakeUp> waking;
    int wakeUps = 0;
    CBatchProcessUI* cancelling = nullptr;
    std::function<void()> cancelWakeUpBefore;
    std::unique_ptr<CLoopWakeUp> onCancel;
};
