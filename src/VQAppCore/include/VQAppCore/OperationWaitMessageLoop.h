// Waits, without blocking the user interface, until an operation of the task-automation library has
// finished: pumps the run loop and lets the operation advance every 500 ms.
#pragma once

#include "AutoTasks/Operation.h"
#include "PObj/Ptr.h"
#include "Toolset/Cocoa/Timer.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/MessageLoop.h"

// Made on the stack with the operation; DoMessageLoop returns once the operation stops running.
class VQAPPCORE_API COperationWaitMessageLoop : public CMessageLoop, public PObjExt::CTimer {
public:
    // Holds the operation and arms the timer for 500 ms.
    explicit COperationWaitMessageLoop(TA::IOperation* operation);
    ~COperationWaitMessageLoop() override;

    // The loop goes on while the operation runs.
    BOOL Continue() override;
    // Arms the timer again, then lets the operation advance.
    void OnTimer() override;

    static const int PollMilliseconds = 500;

private:
    PObj::CPtr<TA::IOperation> operation;
};
