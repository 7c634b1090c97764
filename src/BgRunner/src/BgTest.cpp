// The executor's self-test.
#include "BgRunner/BgTest.h"

#include <vector>

#include "PObj/PortLayer.h"
#include "Toolset/Xml/XmlTools.h"

namespace BE {

namespace {

// A failed expectation.
void expect(bool condition)
{
    if (!condition)
        POBJ_INTERNAL_ERROR();
}

// The executor, the callback and the queue of one test, with k of its n workers lent to the queue.
struct CSetUp {
    PObj::CPtr<IBgRunner> runner;
    PObj::CPtr<MessagePendingTools::CDefaultUICallback> uiCallback;
    PObj::CPtr<IGenericTasksQueue> queue;
    IGenericTasksQueueProcessesAdjuster* adjuster = nullptr;

    CSetUp(int n, int k)
    {
        runner = PObj::CreateObject<IBgRunner>(BgRunnerClassName);
        runner->Initialize(n, nullptr, BEPT_Default);
        uiCallback = new MessagePendingTools::CDefaultUICallback;
        queue = runner->CreateNewTaskQueue(nullptr, nullptr, true, uiCallback);
        adjuster = queue->GetProcessAdjuster();
        expect(adjuster != nullptr);
        expect(adjuster->GetProcessesCount() == 0);
        adjuster->AddProcesses(k);
        expect(adjuster->GetProcessesCount() == k);
    }
    ~CSetUp()
    {
        // After a failed expectation the workers may still serve the queue: they go first.
        try {
            adjuster->ReleaseAllProcesses(true, true);
        } catch (PObj::CException* e) {
            e->Delete();
        }
        queue.Release();
        runner.Release();
        uiCallback.Release();
    }

    void queueTasks(int count)
    {
        CGenericTaskArray tasks;
        PObj::CArray<int> ids;
        for (int i = 0; i < count; i++) {
            tasks.Add(PObj::CreateObject<IGenericTask>(SleepTestTaskClassName));
            ids.Add(i);
        }
        queue->QueueNewTasks(tasks, ids);
    }

    // Until the first of 30 tasks has started, then half a second more.
    void waitForStart(IUnitTestCallback* callback)
    {
        while (queue->GetNotStartedTasksCount() == 30)
            callback->SleepPumpingMessages(100);
        callback->SleepPumpingMessages(500);
    }
};

bool contains(const PObj::CArray<int>& ids, int id)
{
    return ids.Has(id);
}

}  // namespace

// --- the sleep task ---------------------------------------------------------------------------

void CSleepTestTask::Serialize(PObj::CArchive& archive)
{
    archive.Serialize(sleepMilliseconds);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(static_cast<int>(state));
    } else {
        int value = archive.ReadSmallValue();
        state = static_cast<TGenericTaskState>(value);
    }
}

void CSleepTestTask::Execute(PObj::IObject*, IGenericTaskCallback* callback)
{
    if (callback == nullptr)
        POBJ_INTERNAL_ERROR();
    callback->NotifyProcessingStart();
    callback->NotifyProcessingBecomeAutonomous(true);
    if (sleepMilliseconds > 0)
        Sleep(static_cast<DWORD>(sleepMilliseconds));
    state = GTS_Finished;
    callback->NotifyProcessingEnd();
}

// --- the self-test ----------------------------------------------------------------------------

void CTest::Run(IUnitTestCallback* callback, XERCES_CPP_NAMESPACE::DOMElement* results)
{
    if (callback == nullptr)
        POBJ_INTERNAL_ERROR();
    if (results == nullptr)
        POBJ_INTERNAL_ERROR();
    CDebugTimersSnapshot timers;
    timers.TakeSnapshot();
    doTests(callback);
    timers.DiffFromCurrentSnapshot();
    timers.DumpDebugTimers(XML::CXmlElement(results));
}

void CTest::doTests(IUnitTestCallback* callback)
{
    testSynchronization(callback);
    testQueueBehaviour(callback);
    testQueueCancel(callback);
    testQueueCancelTask(callback);
}

void CTest::testSynchronization(IUnitTestCallback* callback)
{
    CSetUp test(16, 16);
    for (int pass = 0; pass < 10 && !callback->IsCanceled(); pass++) {
        test.queueTasks(1000);
        std::vector<bool> pending(1000, true);
        int pendingCount = 1000;
        while (pendingCount > 0 && !callback->IsCanceled()) {
            CGenericTaskArray tasks;
            PObj::CArray<int> ids;
            test.queue->GetReadyTasks(tasks, ids);
            for (int i = 0; i < ids.Size(); i++) {
                expect(ids[i] >= 0 && ids[i] < 1000 && pending[static_cast<size_t>(ids[i])]);
                pending[static_cast<size_t>(ids[i])] = false;
                pendingCount--;
            }
            callback->SleepPumpingMessages(100);
        }
    }
    test.adjuster->ReleaseAllProcesses(true, true);
}

void CTest::testQueueBehaviour(IUnitTestCallback* callback)
{
    CSetUp test(2, 1);
    test.queueTasks(10);
    test.queue->MoveTaskToHeadOfQueue(9);
    test.adjuster->AddProcessForTask(8);
    expect(test.adjuster->GetProcessesCount() == 2);
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    bool checked = false;
    while (test.queue->HasNotCompletedTasks()) {
        test.queue->GetReadyTasks(tasks, ids);
        // Once, on the pass where task 8 arrives: one worker less.
        if (!checked && contains(ids, 8)) {
            checked = true;
            expect(test.adjuster->LockProcesses(1, true));
            test.adjuster->ReleaseAllLockedIdleProcesses();
            expect(test.adjuster->GetProcessesCount() == 1);
        }
        callback->SleepPumpingMessages(100);
    }
    test.queue->GetReadyTasks(tasks, ids);
    test.adjuster->ReleaseAllProcesses(true, true);
}

void CTest::testQueueCancel(IUnitTestCallback* callback)
{
    CSetUp test(10, 10);
    test.queueTasks(30);
    test.waitForStart(callback);
    CGenericTaskArray cancelledTasks;
    PObj::CArray<int> cancelledIds;
    test.queue->CancelAllTasks(cancelledTasks, cancelledIds);
    expect(test.adjuster->LockProcesses(10, true));
    test.adjuster->ReleaseAllLockedIdleProcesses();
    expect(test.adjuster->GetProcessesCount() == 0);
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    test.queue->GetReadyTasks(tasks, ids);
    expect(cancelledTasks.Size() + tasks.Size() == 30);
    expect(cancelledIds.Size() + ids.Size() == 30);
}

void CTest::testQueueCancelTask(IUnitTestCallback* callback)
{
    CSetUp test(10, 10);
    test.queueTasks(30);
    test.waitForStart(callback);
    CGenericTaskArray cancelledTasks;
    PObj::CArray<int> cancelledIds;
    for (int id = 0; id < 30; id += 2) {
        int before = cancelledTasks.Size();
        test.queue->CancelTasksId(id, cancelledTasks, cancelledIds);
        expect(cancelledTasks.Size() == cancelledIds.Size());
        expect(cancelledTasks.Size() - before <= 1);
    }
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    while (test.queue->HasNotCompletedTasks()) {
        test.queue->GetReadyTasks(tasks, ids);
        callback->SleepPumpingMessages(100);
    }
    test.queue->GetReadyTasks(tasks, ids);
    expect(cancelledTasks.Size() + tasks.Size() == 30);
    expect(cancelledIds.Size() + ids.Size() == 30);
    test.adjuster->ReleaseAllProcesses(true, true);
}

}  // namespace BE
