// The executor's self-test and its trivial task.
#pragma once

#include "BgRunner/BgRunner.h"
#include "Toolset/Reports/TestExecutor.h"

inline constexpr const wchar_t* SleepTestTaskClassName = L"Engine.BE.SleepTestTask";
inline constexpr const wchar_t* BgRunnerTestClassName = L"BgRun.Test";

namespace BE {

// Starts, becomes autonomous at once, sleeps its time and finishes.
class PELM_EXPORT CSleepTestTask : public IGenericTask {
public:
    void Serialize(PObj::CArchive& archive) override;
    TGenericTaskState GetState() const override { return state; }
    void Execute(PObj::IObject* context, IGenericTaskCallback* callback) override;
    void RemoveTemporaryData() override {}

    int sleepMilliseconds = 0;
    TGenericTaskState state = GTS_NotStarted;
};

// Runs real workers through queues: many small batches, queue order and dedication, cancelling
// all tasks and cancelling tasks one by one. A failed expectation is an internal error.
class PELM_EXPORT CTest : public IUnitTest {
public:
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, TMode) override {}
    void Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* results) override;
    // The four tests without timers.
    void doTests(IUnitTestCallback* callback);

    void testSynchronization(IUnitTestCallback* callback);
    void testQueueBehaviour(IUnitTestCallback* callback);
    void testQueueCancel(IUnitTestCallback* callback);
    void testQueueCancelTask(IUnitTestCallback* callback);
};

}  // namespace BE
