// The task sources seen from the calls handler's side: queue, multi-queue and per-process source
// driven through their contract with made-up process ids, and the queue's client interface.
#include <thread>

#include "BgRunner/TasksQueue.h"
#include "BgTesting.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"

namespace QueueSourceTests {

using BgTesting::MakeTask;
using BgTesting::Narrow;
using PObjTesting::RaisesInternalError;

// What a fetch handed out: the task's id and marker (its sleep time), or id -1 for nothing.
struct CFetched {
    int id = -1;
    int marker = -1;
    bool withContext = false;
    PObj::CPtr<const CBufferedObject> buffer;
};

CFetched Fetch(BE::ITasksSource& source, int processId)
{
    CFetched fetched;
    if (!source.GetNewTask(processId, fetched.buffer, fetched.withContext))
        return fetched;
    PObj::CPtr<BgTest::CTestTask> task = fetched.buffer->LoadObjectFromBuffer<BgTest::CTestTask>();
    fetched.id = task->id;
    fetched.marker = task->sleepMilliseconds;
    return fetched;
}

// The worker sends back the task it ran.
void Save(BE::ITasksSource& source, int processId, const CFetched& fetched)
{
    source.SaveCompleteTask(processId, fetched.buffer, nullptr);
}

void QueueIds(BE::CTasksQueue& queue, const std::vector<std::pair<int, int>>& idsAndMarkers)
{
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    for (const auto& [id, marker] : idsAndMarkers) {
        tasks.Add(PObj::CPtr<IGenericTask>(MakeTask(id, BgTest::TM_Sleep, marker).Ptr()));
        ids.Add(id);
    }
    queue.QueueNewTasks(tasks, ids);
}

std::vector<int> Ids(const PObj::CArray<int>& ids)
{
    std::vector<int> result;
    for (int i = 0; i < ids.Size(); i++)
        result.push_back(ids[i]);
    return result;
}

class SourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner = new BE::CBgRunner;
        // The sources here work without an executor: they then leave the pool alone.
        pointer = new BE::CBgRunnerPtr(runner.Ptr());
        pointer->RemovePtr();
    }
    PObj::CPtr<BE::CTasksQueue> MakeQueue(const IGenericTask* initTask = nullptr)
    {
        return PObj::CPtr<BE::CTasksQueue>(new BE::CTasksQueue(pointer, nullptr, initTask, nullptr, false, true));
    }

    PObj::CPtr<BE::CBgRunner> runner;
    PObj::CPtr<BE::CBgRunnerPtr> pointer;
};

TEST_F(SourceTest, TasksGoFirstInFirstOutAndMovedIdsGoToTheHeadInReverseOrder)
{
    struct Case {
        const char* name;
        std::vector<int> moves;
        std::vector<int> markers;  // order of the fetches
    };
    // Markers 1..5 of the ids 10, 30, 20, 30, 40.
    const Case cases[] = {
        {"no move", {}, {1, 2, 3, 4, 5}},
        {"one id twice", {30}, {4, 2, 1, 3, 5}},
        {"two moves", {30, 40}, {5, 4, 2, 1, 3}},
        {"an id nobody has", {99}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
        queue->OnProcessAttach(100, -1);
        QueueIds(*queue, {{10, 1}, {30, 2}, {20, 3}, {30, 4}, {40, 5}});
        for (int id : c.moves)
            queue->MoveTaskToHeadOfQueue(id);
        std::vector<int> markers;
        for (CFetched fetched = Fetch(*queue, 100); fetched.id != -1; fetched = Fetch(*queue, 100)) {
            EXPECT_TRUE(fetched.withContext);  // no initialisation task
            markers.push_back(fetched.marker);
            Save(*queue, 100, fetched);
        }
        EXPECT_EQ(markers, c.markers);
        CGenericTaskArray tasks;
        PObj::CArray<int> ids;
        queue->GetReadyTasks(tasks, ids);
        EXPECT_EQ(tasks.Size(), 5);
        EXPECT_EQ(ids.Size(), 5);
        queue->GetReadyTasks(tasks, ids);
        EXPECT_EQ(ids.Size(), 5);  // nothing more
        EXPECT_FALSE(queue->HasNotCompletedTasks());
    }
}

TEST_F(SourceTest, ADedicatedProcessTakesOnlyItsIdAndIsFreeWhenItsTasksRan)
{
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    queue->OnProcessAttach(100, 7);
    queue->OnProcessAttach(200, -1);
    EXPECT_TRUE(RaisesInternalError([&] { queue->OnProcessAttach(300, 7); }));   // 7 has its process
    EXPECT_TRUE(RaisesInternalError([&] { queue->OnProcessAttach(200, -1); }));  // attached twice
    EXPECT_TRUE(RaisesInternalError([&] { queue->MoveTaskToHeadOfQueue(-1); }));
    int process = -1;
    EXPECT_TRUE(RaisesInternalError([&] { queue->CheckIfTaskProcessIsFree(8, process); }));

    QueueIds(*queue, {{1, 0}, {7, 0}, {2, 0}});
    EXPECT_FALSE(queue->CheckIfTaskProcessIsFree(7, process));  // waiting
    EXPECT_EQ(process, 100);
    CFetched dedicated = Fetch(*queue, 100);
    EXPECT_EQ(dedicated.id, 7);
    EXPECT_FALSE(queue->CheckIfTaskProcessIsFree(7, process));  // running on its process
    Save(*queue, 100, dedicated);
    EXPECT_TRUE(queue->CheckIfTaskProcessIsFree(7, process));
    EXPECT_EQ(Fetch(*queue, 100).id, -1);  // other tasks wait, but none of its id
    EXPECT_EQ(Fetch(*queue, 200).id, 1);
    EXPECT_TRUE(queue->IsIdleProcess(100));
    EXPECT_FALSE(queue->IsIdleProcess(200));

    // Detached, its pair goes: the id can be dedicated again.
    queue->OnProcessDetach(100, 0);
    queue->OnProcessAttach(300, 7);
    EXPECT_TRUE(queue->CheckIfTaskProcessIsFree(7, process));
    EXPECT_EQ(process, 300);
}

TEST_F(SourceTest, TheInitialisationTaskComesFirstAndOnlyWhenWorkWaits)
{
    PObj::CPtr<BgTest::CTestTask> init = MakeTask(100, BgTest::TM_Sleep);
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue(init.Ptr());
    queue->OnProcessAttach(1, -1);
    queue->OnProcessAttach(2, -1);
    queue->OnProcessAttach(3, -1);
    CFetched nothing = Fetch(*queue, 1);
    EXPECT_EQ(nothing.id, -1);
    EXPECT_FALSE(nothing.withContext);
    QueueIds(*queue, {{1, 0}, {2, 0}, {3, 0}});

    CFetched first = Fetch(*queue, 1);
    EXPECT_EQ(first.id, 100);
    EXPECT_FALSE(first.withContext);
    int removedBefore = BgTestRemovedCount();
    Save(*queue, 1, first);  // the initialisation task's result is dropped
    EXPECT_EQ(BgTestRemovedCount(), removedBefore + 1);
    CFetched task = Fetch(*queue, 1);
    EXPECT_EQ(task.id, 1);
    EXPECT_TRUE(task.withContext);

    // Failures outside a task: one common error per text; those processes get no more work.
    EXPECT_EQ(Fetch(*queue, 2).id, 100);
    EXPECT_EQ(Fetch(*queue, 3).id, 100);
    EXPECT_TRUE(queue->NotifyCatchUnhandledError(2, L"cannot load", nullptr));
    EXPECT_TRUE(queue->NotifyCatchUnhandledError(3, L"cannot load", nullptr));
    EXPECT_EQ(Fetch(*queue, 2).id, -1);
    EXPECT_EQ(Fetch(*queue, 3).id, -1);
    PObj::CArray<PObj::CUnicodeString> errors;
    errors.Add(L"old");
    queue->GetCommonErrors(errors);
    ASSERT_EQ(errors.Size(), 1);
    EXPECT_EQ(Narrow(errors[0]), "cannot load");
    queue->GetCommonErrors(errors);
    EXPECT_EQ(errors.Size(), 0);
    // A process never initialised here does not give its error to the queue.
    queue->OnProcessAttach(4, -1);
    EXPECT_FALSE(queue->NotifyCatchUnhandledError(4, L"elsewhere", nullptr));
    EXPECT_TRUE(RaisesInternalError([&] { queue->NotifyCatchUnhandledError(5, L"unknown", nullptr); }));
}

TEST_F(SourceTest, FailuresAndDeadProcessesFailTheirTaskOnce)
{
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    queue->OnProcessAttach(1, -1);
    queue->OnProcessAttach(2, -1);
    QueueIds(*queue, {{1, 0}, {2, 0}, {3, 0}});
    EXPECT_EQ(Fetch(*queue, 1).id, 1);
    EXPECT_EQ(Fetch(*queue, 2).id, 2);
    EXPECT_TRUE(queue->NotifyCatchUnhandledError(1, L"broken", nullptr));
    queue->OnProcessDetach(2, 137);  // killed
    EXPECT_TRUE(RaisesInternalError([&] { queue->OnProcessDetach(2, 0); }));
    // A queue without an initialisation task passes an error outside a task on.
    EXPECT_FALSE(queue->NotifyCatchUnhandledError(1, L"after the task", nullptr));

    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    PObj::CArray<PObj::CUnicodeString> errors;
    queue->GetFailedTasks(tasks, ids, errors);
    EXPECT_EQ(Ids(ids), (std::vector<int>{1, 2}));
    ASSERT_EQ(errors.Size(), 2);
    EXPECT_EQ(Narrow(errors[0]), "broken");
    EXPECT_EQ(Narrow(errors[1]), "Background process was terminated with code 0x89");
    queue->GetFailedTasks(tasks, ids, errors);
    EXPECT_EQ(ids.Size(), 2);
    EXPECT_EQ(Fetch(*queue, 1).id, 3);  // the failed tasks are not run again
    EXPECT_EQ(queue->GetNotStartedTasksCount(), 0);
}

TEST_F(SourceTest, RunningTasksShowTheirProgressAndInformation)
{
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    queue->OnProcessAttach(1, -1);
    queue->OnProcessAttach(2, -1);
    QueueIds(*queue, {{11, 0}, {12, 0}, {13, 0}, {14, 0}});
    CFetched first = Fetch(*queue, 1);
    Fetch(*queue, 2);
    Save(*queue, 1, first);
    Fetch(*queue, 1);
    queue->ReportTaskPercentage(2, 42);
    queue->ReportTaskPercentage(1, 100);
    BgTest::CTestInfo info;
    info.value = 7;
    queue->ReportTaskExtraInfo(2, BgTesting::Pack(&info));
    queue->NotifyEnteredAutonomousState(2);
    for (int bad : {101, -1})
        EXPECT_TRUE(RaisesInternalError([&] { queue->ReportTaskPercentage(1, bad); })) << bad;

    // Results replace what the arrays held.
    PObj::CArray<int> ids, percentages;
    ids.Add(-5);
    percentages.Add(-5);
    int notStarted = -1, finished = -1;
    queue->GetRunningTasksPercentages(ids, percentages, notStarted, finished);
    EXPECT_EQ(Ids(ids), (std::vector<int>{12, 13}));
    EXPECT_EQ(Ids(percentages), (std::vector<int>{42, 100}));
    EXPECT_EQ(notStarted, 1);
    EXPECT_EQ(finished, 1);
    PObj::CArray<PObj::CPtr<PObj::IObject>> information;
    queue->GetRunningTasksExtraInfo(ids, information, percentages);
    EXPECT_EQ(Ids(ids), (std::vector<int>{12, 13}));
    ASSERT_EQ(information.Size(), 2);
    BgTest::CTestInfo* reported = dynamic_cast<BgTest::CTestInfo*>(information[0].Ptr());
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(reported->value, 7);
    EXPECT_FALSE(information[1]);

    // Collected tasks are appended.
    CGenericTaskArray tasks;
    PObj::CArray<int> readyIds;
    readyIds.Add(-5);
    tasks.Add(PObj::CPtr<IGenericTask>());
    PObj::CPointerArray<CDebugTimersSnapshot> timers;
    queue->GetReadyTasks(tasks, readyIds, &timers);
    EXPECT_EQ(Ids(readyIds), (std::vector<int>{-5, 11}));
    EXPECT_EQ(tasks.Size(), 2);
    ASSERT_EQ(timers.Size(), 1);
    EXPECT_EQ(timers[0], nullptr);  // not collected by this queue
    queue->GetNotStartedTasks(tasks, readyIds);
    EXPECT_EQ(Ids(readyIds), (std::vector<int>{-5, 11, 14}));
    EXPECT_FALSE(queue->HasNotStartedTasks());
    EXPECT_TRUE(queue->HasNotCompletedTasks());
}

TEST_F(SourceTest, LockingTakesIdleProcessesFirstAndUnlockingBusyOnesFirst)
{
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    for (int process : {1, 2, 3})
        queue->OnProcessAttach(process, -1);
    EXPECT_EQ(Fetch(*queue, 1).id, -1);  // idle
    QueueIds(*queue, {{1, 0}, {2, 0}});
    EXPECT_EQ(Fetch(*queue, 2).id, 1);   // busy; 3 never asked
    EXPECT_FALSE(queue->LockProcesses(2, true));
    EXPECT_EQ(queue->GetLockedProcessesCount(), 1);
    int found = -1;
    EXPECT_TRUE(queue->FindLockedIdleProcess(found));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Fetch(*queue, 1).id, -1);  // locked: no task although one waits
    EXPECT_TRUE(queue->LockProcesses(2, false));
    EXPECT_EQ(queue->GetLockedProcessesCount(), 3);

    EXPECT_TRUE(RaisesInternalError([&] { queue->UnlockProcesses(4); }));
    EXPECT_EQ(queue->GetLockedProcessesCount(), 3);
    queue->UnlockProcesses(2);  // the two that are not idle
    EXPECT_EQ(queue->GetLockedProcessesCount(), 1);
    EXPECT_TRUE(queue->FindLockedIdleProcess(found));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Fetch(*queue, 3).id, 2);
}

TEST_F(SourceTest, CancellationReturnsEveryTaskOnce)
{
    PObj::CSetup<unsigned int> limit(BE::CancelWaitSection, BE::CancelWaitValue, BE::DefaultCancelWaitMilliseconds);
    limit.Set(300);
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    for (int process : {1, 2, 3})
        queue->OnProcessAttach(process, -1);
    QueueIds(*queue, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}});
    CFetched autonomous = Fetch(*queue, 1);
    CFetched stuck = Fetch(*queue, 2);
    EXPECT_EQ(Fetch(*queue, 3).id, 3);
    queue->NotifyEnteredAutonomousState(1);

    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    EXPECT_TRUE(RaisesInternalError([&] { queue->CancelTasksId(-1, tasks, ids); }));
    bool cancelOffThread = false, collectOffThread = false;
    std::thread([&] {
        cancelOffThread = RaisesInternalError([&] { queue->CancelAllTasks(tasks, ids); });
        PObj::CArray<PObj::CUnicodeString> errors;
        collectOffThread = RaisesInternalError([&] { queue->GetFailedTasks(tasks, ids, errors); });
    }).join();
    EXPECT_TRUE(cancelOffThread);
    EXPECT_TRUE(collectOffThread);
    EXPECT_EQ(ids.Size(), 0);
    EXPECT_EQ(queue->GetNotStartedTasksCount(), 2);

    // An autonomous task comes back at once.
    queue->CancelTasksId(1, tasks, ids);
    EXPECT_EQ(Ids(ids), (std::vector<int>{1}));
    EXPECT_TRUE(queue->IsCancelled(1));
    // A task that neither finishes nor fails comes back when the wait runs out, after the waiting one.
    queue->CancelTasksId(2, tasks, ids);
    EXPECT_EQ(Ids(ids), (std::vector<int>{1, 2, 2}));
    EXPECT_TRUE(queue->IsCancelled(2));
    EXPECT_FALSE(queue->IsCancelled(3));
    EXPECT_EQ(tasks.Size(), 3);

    // Their later results are dropped after RemoveTemporaryData; the process's next fetch clears
    // its cancel state.
    int removedBefore = BgTestRemovedCount();
    Save(*queue, 1, autonomous);
    Save(*queue, 2, stuck);
    EXPECT_EQ(BgTestRemovedCount(), removedBefore + 2);
    EXPECT_EQ(Fetch(*queue, 2).id, 4);
    EXPECT_FALSE(queue->IsCancelled(2));
    CGenericTaskArray ready;
    PObj::CArray<int> readyIds;
    queue->GetReadyTasks(ready, readyIds);
    EXPECT_EQ(readyIds.Size(), 0);

    // Cancelling the rest leaves every process idle.
    queue->CancelTasksId(3, tasks, ids);  // 3 still runs: back when the wait runs out
    EXPECT_EQ(Ids(ids), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_TRUE(queue->LockProcesses(3, true));
    limit.Set(BE::DefaultCancelWaitMilliseconds);
}

TEST_F(SourceTest, QueueingArraysOfDifferentLengthsQueuesNothing)
{
    PObj::CPtr<BE::CTasksQueue> queue = MakeQueue();
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    for (int i = 0; i < 3; i++)
        tasks.Add(PObj::CPtr<IGenericTask>(MakeTask(i, BgTest::TM_Sleep).Ptr()));
    ids.Add(0);
    ids.Add(1);
    EXPECT_TRUE(RaisesInternalError([&] { queue->QueueNewTasks(tasks, ids); }));
    EXPECT_EQ(queue->GetNotStartedTasksCount(), 0);
}

// --- multi-queue ----------------------------------------------------------------------------

TEST_F(SourceTest, MultiQueueAsksItsQueuesInTurnAndReusesDeletedSlots)
{
    PObj::CPtr<BE::CTasksMultiQueue> multi(new BE::CTasksMultiQueue(pointer, false));
    multi->OnProcessAttach(1, -1);
    multi->OnProcessAttach(2, 7);
    EXPECT_EQ(Fetch(*multi, 1).id, -1);  // no queues yet
    EXPECT_TRUE(RaisesInternalError([&] { multi->OnProcessAttach(1, -1); }));
    EXPECT_TRUE(RaisesInternalError([&] { Fetch(*multi, 3); }));

    int first = multi->AddNewTaskQueue(nullptr, nullptr, nullptr);
    int second = multi->AddNewTaskQueue(nullptr, nullptr, nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    BE::CTasksQueue* queue0 = dynamic_cast<BE::CTasksQueue*>(multi->GetQueue(0));
    BE::CTasksQueue* queue1 = dynamic_cast<BE::CTasksQueue*>(multi->GetQueue(1));
    ASSERT_TRUE(queue0 != nullptr && queue1 != nullptr);
    EXPECT_EQ(queue0->GetProcessAdjuster(), nullptr);
    QueueIds(*queue0, {{1, 0}, {2, 0}, {3, 0}});
    QueueIds(*queue1, {{101, 0}, {102, 0}, {7, 0}});
    std::vector<int> fetched;
    for (int i = 0; i < 4; i++) {
        CFetched task = Fetch(*multi, 1);
        fetched.push_back(task.id);
        Save(*multi, 1, task);
    }
    EXPECT_EQ(fetched, (std::vector<int>{1, 101, 2, 102}));
    // The process attached before the queues existed is dedicated in each of them.
    CFetched seven = Fetch(*multi, 2);
    EXPECT_EQ(seven.id, 7);
    int process = -1;
    EXPECT_FALSE(multi->CheckIfTaskProcessIsFree(7, process));
    EXPECT_EQ(process, 2);
    Save(*multi, 2, seven);
    EXPECT_TRUE(multi->CheckIfTaskProcessIsFree(7, process));

    // Deleting with cancellation: the worker hears of it until it fetches again; its result is
    // dropped after RemoveTemporaryData, and an error of it reaches no queue.
    CFetched running = Fetch(*multi, 1);
    EXPECT_EQ(running.id, 3);
    PObj::CPtr<IGenericTasksQueue> deleted(queue0);
    multi->DeleteTaskQueue(queue0, true);
    EXPECT_TRUE(multi->IsCancelled(1));
    EXPECT_FALSE(multi->IsCancelled(2));
    EXPECT_FALSE(multi->NotifyCatchUnhandledError(1, L"late failure", nullptr));
    int removedBefore = BgTestRemovedCount();
    Save(*multi, 1, running);
    EXPECT_EQ(BgTestRemovedCount(), removedBefore + 1);
    EXPECT_TRUE(RaisesInternalError([&] { multi->DeleteTaskQueue(queue0, false); }));
    EXPECT_TRUE(RaisesInternalError([&] { multi->GetQueue(0); }));
    EXPECT_TRUE(RaisesInternalError([&] { multi->GetQueue(2); }));
    EXPECT_EQ(Fetch(*multi, 1).id, -1);  // queue 1 holds only the dedicated id now
    EXPECT_FALSE(multi->IsCancelled(1));

    // The slot is reused; the other queue keeps its index; the new queue has both processes.
    EXPECT_EQ(multi->AddNewTaskQueue(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(multi->GetQueue(1), static_cast<IGenericTasksQueue*>(queue1));
    BE::CTasksQueue* added = dynamic_cast<BE::CTasksQueue*>(multi->GetQueue(0));
    ASSERT_NE(added, nullptr);
    QueueIds(*added, {{8, 0}, {7, 1}});
    EXPECT_EQ(Fetch(*multi, 2).id, 7);
    EXPECT_EQ(Fetch(*multi, 1).id, 8);
    // Locking goes through the multi-queue.
    EXPECT_TRUE(multi->LockProcesses(1, false));
    EXPECT_EQ(multi->GetLockedProcessesCount(), 1);
    multi->UnlockProcesses(1);
    EXPECT_TRUE(RaisesInternalError([&] { multi->UnlockProcesses(1); }));
}

// --- per-process source ---------------------------------------------------------------------

TEST_F(SourceTest, PerProcessSourceHandsItsTaskOnceToEachProcess)
{
    PObj::CPtr<BgTest::CTestTask> task = MakeTask(5, BgTest::TM_Sleep);
    BE::CTaskForEachProcessSource source(task);
    for (int process : {1, 2, 3})
        source.OnProcessAttach(process, -1);
    EXPECT_TRUE(RaisesInternalError([&] { source.OnProcessAttach(4, 9); }));
    EXPECT_TRUE(RaisesInternalError([&] { source.LockProcesses(1, true); }));
    EXPECT_TRUE(RaisesInternalError([&] { source.UnlockProcesses(1); }));
    EXPECT_FALSE(source.NotifyCatchUnhandledError(1, L"before", nullptr));  // has not received it
    for (int process : {1, 2, 3})
        EXPECT_EQ(Fetch(source, process).id, 5) << process;
    EXPECT_EQ(Fetch(source, 1).id, -1);
    EXPECT_EQ(source.GetStartedProcessesCount(), 3);
    EXPECT_FALSE(source.HasErrors());
    EXPECT_TRUE(source.NotifyCatchUnhandledError(1, L"same", nullptr));
    EXPECT_TRUE(source.NotifyCatchUnhandledError(2, L"same", nullptr));
    EXPECT_TRUE(source.HasErrors());
    PObj::CArray<PObj::CUnicodeString> errors;
    errors.Add(L"old");
    source.GetErrors(errors);
    ASSERT_EQ(errors.Size(), 1);
    EXPECT_EQ(Narrow(errors[0]), "same");
    // A process that dies drops out; the one in its place receives the task again.
    source.OnProcessDetach(3, 137);
    EXPECT_EQ(source.GetStartedProcessesCount(), 2);
    source.OnProcessAttach(4, -1);
    EXPECT_EQ(Fetch(source, 4).id, 5);
    int removedBefore = BgTestRemovedCount();
    source.SaveCompleteTask(4, BgTesting::Pack(task), nullptr);
    EXPECT_EQ(BgTestRemovedCount(), removedBefore + 1);
}

}  // namespace QueueSourceTests
