// The executor with real PelmExec workers: its lifetime, queues, cancellation, dead workers, the
// multi-queue, running a task on every free worker and the self-test from a tests file.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BgRunner/BgTest.h"
#include "BgRunner/OtherLibraryInitTask.h"
#include "BgRunner/ProcessesHolder.h"
#include "BgRunner/Server.h"
#include "BgRunner/TasksQueue.h"
#include "BgTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "Toolset/Reports/TestExecutor.h"

namespace ExecutorTests {

using BgTesting::MakeTask;
using BgTesting::Narrow;
using BgTesting::WaitFor;
using BgTesting::Wide;
using PObjTesting::RaisesInternalError;

// The initialisation task that loads the test module, with an optional further task.
PObj::CPtr<BE::COtherLibraryInitTask> ModuleInitTask(const IGenericTask* further = nullptr,
                                                     const wchar_t* library = L"BgTestTasks.dll")
{
    PObj::CPtr<BE::COtherLibraryInitTask> task =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    PObj::CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    task->SetLibraryPath(library[0] == L'/' ? PObj::CUnicodeString(library) : PObj::FileSystem::Merge(resources, library));
    if (further != nullptr)
        task->SetInitTask(further);
    return task;
}

PObj::CPtr<IBgRunner> MakeRunner(int count)
{
    PObj::CPtr<IBgRunner> runner = PObj::CreateObject<IBgRunner>(BgRunnerClassName);
    runner->Initialize(count, nullptr, BEPT_Default);
    return runner;
}

void Queue(IGenericTasksQueue& queue, const std::vector<PObj::CPtr<IGenericTask>>& tasks, const std::vector<int>& ids)
{
    CGenericTaskArray taskArray;
    PObj::CArray<int> idArray;
    for (size_t i = 0; i < tasks.size(); i++) {
        taskArray.Add(tasks[i]);
        idArray.Add(ids[i]);
    }
    queue.QueueNewTasks(taskArray, idArray);
}

PObj::CPtr<IGenericTask> Task(int id, int mode, int sleepMilliseconds = 0,
                              const PObj::CUnicodeString& text = PObj::CUnicodeString())
{
    return PObj::CPtr<IGenericTask>(MakeTask(id, mode, sleepMilliseconds, text).Ptr());
}

// Everything a queue hands back, by id.
struct CCollected {
    std::map<int, int> ready;  // id -> times
    std::map<int, std::string> failed;
    std::map<int, int> failedTimes;
    std::map<int, int> readyWorker;
    std::vector<int> readyOrder;

    void Collect(IGenericTasksQueue& queue)
    {
        CGenericTaskArray tasks;
        PObj::CArray<int> ids;
        queue.GetReadyTasks(tasks, ids);
        for (int i = 0; i < ids.Size(); i++) {
            ready[ids[i]]++;
            readyOrder.push_back(ids[i]);
            if (BgTest::CTestTask* task = dynamic_cast<BgTest::CTestTask*>(tasks[i].Ptr()))
                readyWorker[ids[i]] = task->workerId;
        }
        CGenericTaskArray failedTasks;
        PObj::CArray<int> failedIds;
        PObj::CArray<PObj::CUnicodeString> errors;
        queue.GetFailedTasks(failedTasks, failedIds, errors);
        for (int i = 0; i < failedIds.Size(); i++) {
            failed[failedIds[i]] = Narrow(errors[i]);
            failedTimes[failedIds[i]]++;
        }
    }
    size_t Count() const
    {
        size_t count = 0;
        for (auto& entry : ready)
            count += static_cast<size_t>(entry.second);
        for (auto& entry : failedTimes)
            count += static_cast<size_t>(entry.second);
        return count;
    }
};

bool CollectUntil(IGenericTasksQueue& queue, CCollected& collected, size_t count, int milliseconds = 20000)
{
    return WaitFor([&]() {
        collected.Collect(queue);
        return collected.Count() >= count;
    }, milliseconds);
}

char StateOf(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << file.rdbuf();
    std::string stat = text.str();
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

TEST(Executor, LifetimeAndArguments)
{
    PObj::CPtr<IBgRunner> runner = PObj::CreateObject<IBgRunner>(BgRunnerClassName);
    EXPECT_TRUE(RaisesInternalError([&] { runner->GetNotUsedProcessesCount(); }));
    EXPECT_TRUE(RaisesInternalError([&] { runner->GetCurrentProcessesCount(); }));
    EXPECT_TRUE(RaisesInternalError([&] { runner->Initialize(-1, nullptr, BEPT_Default); }));
    PObj::CPtr<IGenericTasksQueue> early = runner->CreateNewTaskQueue(nullptr, nullptr, false, nullptr);
    EXPECT_TRUE(early);
    BE::CServer::ReleaseInstance();
    runner->Initialize(0, nullptr, BEPT_Default);
    EXPECT_TRUE(BE::CServer::HasInstance());
    EXPECT_EQ(runner->GetCurrentProcessesCount(), 0);
    EXPECT_TRUE(RaisesInternalError([&] { runner->Initialize(0, nullptr, BEPT_Default); }));
    EXPECT_TRUE(runner->IsAllProcessesInBatchAutonomousState());
    runner->ForgetTerminatedProcesses();  // nothing to report on an empty pool

    // Nothing free: true at once, with the errors array emptied.
    PObj::CArray<PObj::CUnicodeString> errors;
    errors.Add(L"old");
    PObj::CPtr<IGenericTask> task = PObj::CreateObject<IGenericTask>(SleepTestTaskClassName);
    EXPECT_TRUE(runner->RunTaskOnNotUsedProcesses(task, errors, nullptr));
    EXPECT_EQ(errors.Size(), 0);

    // One errors storage per process.
    PObj::CPtr<PObj::IObject> storage1 = PObj::DoCreateObject(BgRunnerErrorsStorageClassName);
    PObj::CPtr<PObj::IObject> storage2 = PObj::DoCreateObject(BgRunnerErrorsStorageClassName);
    EXPECT_TRUE(storage1 && storage1.Ptr() == storage2.Ptr());

    // A queue that outlives its executor leaves the pool alone.
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, nullptr, false, nullptr);
    runner.Release();
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    PObj::CArray<PObj::CUnicodeString> texts;
    queue->GetFailedTasks(tasks, ids, texts);
    queue->CancelAllTasks(tasks, ids);
    EXPECT_EQ(ids.Size(), 0);
    EXPECT_TRUE(RaisesInternalError([&] { queue->GetProcessAdjuster()->AddProcesses(1); }));
    EXPECT_TRUE(queue->GetProcessAdjuster()->LockProcesses(0, false));

    MessagePendingTools::CDefaultUICallback callback;
    callback.BeginLongOperation(L"one");
    callback.BeginLongOperation(L"two");
    callback.EndLongOperation();
    EXPECT_TRUE(callback.HasActiveLongOperation());
    callback.EndLongOperation();
    EXPECT_FALSE(callback.HasActiveLongOperation());
    EXPECT_FALSE(callback.CreateSimpleProgressDialog(L"text"));
}

TEST(Executor, QueueRunsItsTasksInOrderWithProgressAndADedicatedWorker)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(2);
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, ModuleInitTask(), false, nullptr);
    IGenericTasksQueueProcessesAdjuster* adjuster = queue->GetProcessAdjuster();
    ASSERT_NE(adjuster, nullptr);
    EXPECT_EQ(adjuster->GetProcessesCount(), 0);
    Queue(*queue, {Task(0, BgTest::TM_Sleep, 20), Task(1, BgTest::TM_Report, 1500), Task(2, BgTest::TM_Sleep),
                   Task(3, BgTest::TM_Sleep), Task(9, BgTest::TM_Sleep)},
          {0, 1, 2, 3, 9});
    adjuster->AddProcesses(1);
    adjuster->AddProcessForTask(9);
    EXPECT_EQ(adjuster->GetProcessesCount(), 2);
    EXPECT_EQ(runner->GetNotUsedProcessesCount(), 0);
    EXPECT_TRUE(RaisesInternalError([&] { adjuster->AddProcesses(1); }));  // none free

    // The reporting task shows its progress and information while it runs.
    ASSERT_TRUE(WaitFor([&]() {
        PObj::CArray<int> ids;
        PObj::CArray<PObj::CPtr<PObj::IObject>> information;
        PObj::CArray<int> percentages;
        queue->GetRunningTasksExtraInfo(ids, information, percentages);
        for (int i = 0; i < ids.Size(); i++) {
            BgTest::CTestInfo* info = dynamic_cast<BgTest::CTestInfo*>(information[i].Ptr());
            if (ids[i] == 1 && info != nullptr && info->value == 7 && percentages[i] == 42)
                return true;
        }
        return false;
    }));
    PObj::CArray<int> ids, percentages;
    int notStarted = -1, finished = -1;
    queue->GetRunningTasksPercentages(ids, percentages, notStarted, finished);
    EXPECT_TRUE(ids.Has(1));
    // 2 and 3 wait behind the running task; 9 waits until the dedicated worker first asks.
    EXPECT_GE(notStarted, 2);
    EXPECT_LE(notStarted, 3);

    CCollected collected;
    ASSERT_TRUE(CollectUntil(*queue, collected, 5));
    std::vector<int> shared;
    for (int id : collected.readyOrder)
        if (id != 9)
            shared.push_back(id);
    EXPECT_EQ(shared, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(collected.failed.empty());
    EXPECT_NE(collected.readyWorker[9], collected.readyWorker[0]);
    EXPECT_TRUE(adjuster->TryReleaseProcessForTask(9));
    EXPECT_EQ(adjuster->GetProcessesCount(), 1);
    EXPECT_EQ(runner->GetNotUsedProcessesCount(), 1);
    PObj::CArray<PObj::CUnicodeString> errors;
    queue->GetCommonErrors(errors);
    EXPECT_EQ(errors.Size(), 0);
    adjuster->ReleaseAllProcesses(true, true);
    EXPECT_EQ(adjuster->GetProcessesCount(), 0);
    EXPECT_EQ(runner->GetCurrentProcessesCount(), 1);
}

TEST(Executor, CancellingThirtyTasksOnTenWorkersReturnsEachOnce)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(10);
    PObj::CPtr<MessagePendingTools::CDefaultUICallback> callback(new MessagePendingTools::CDefaultUICallback);
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, ModuleInitTask(), false, callback);
    std::vector<PObj::CPtr<IGenericTask>> tasks;
    std::vector<int> ids;
    for (int i = 0; i < 30; i++) {
        tasks.push_back(Task(i, BgTest::TM_Sleep, 300));
        ids.push_back(i);
    }
    // An autonomous task that sleeps long: a cancellation does not wait for it.
    PObj::CPtr<BE::CSleepTestTask> sleeper = PObj::CreateObject<BE::CSleepTestTask>(SleepTestTaskClassName);
    sleeper->sleepMilliseconds = 3000;
    tasks.push_back(PObj::CPtr<IGenericTask>(sleeper.Ptr()));
    ids.push_back(100);
    Queue(*queue, tasks, ids);
    queue->MoveTaskToHeadOfQueue(100);
    queue->GetProcessAdjuster()->AddProcesses(10);
    ASSERT_TRUE(WaitFor([&]() {
        PObj::CArray<int> running, percentages;
        int notStarted = 0, finished = 0;
        queue->GetRunningTasksPercentages(running, percentages, notStarted, finished);
        return running.Has(100) && running.Size() >= 5;
    }, 60000));  // ten workers start slowly on a loaded machine or under a sanitizer

    CGenericTaskArray cancelledTasks;
    PObj::CArray<int> cancelledIds;
    queue->CancelTasksId(100, cancelledTasks, cancelledIds);
    ASSERT_EQ(cancelledIds.Size(), 1);  // taken out, not waited for
    EXPECT_EQ(cancelledIds[0], 100);
    queue->CancelAllTasks(cancelledTasks, cancelledIds);
    EXPECT_EQ(cancelledTasks.Size(), cancelledIds.Size());
    EXPECT_GT(cancelledIds.Size(), 1);
    EXPECT_TRUE(queue->GetProcessAdjuster()->LockProcesses(10, true));

    CCollected collected;
    collected.Collect(*queue);
    std::multiset<int> all(collected.readyOrder.begin(), collected.readyOrder.end());
    for (int i = 0; i < cancelledIds.Size(); i++)
        all.insert(cancelledIds[i]);
    for (auto& entry : collected.failed)
        all.insert(entry.first);
    EXPECT_EQ(all.size(), 31u);
    for (int id : ids)
        EXPECT_EQ(all.count(id), 1u) << id;
    EXPECT_FALSE(queue->HasNotCompletedTasks());
    queue->GetProcessAdjuster()->ReleaseAllLockedIdleProcesses();
    EXPECT_EQ(queue->GetProcessAdjuster()->GetProcessesCount(), 0);
    EXPECT_EQ(runner->GetNotUsedProcessesCount(), 10);
}

// The process id a running TM_ReportPid task reported, or 0 while none has.
int RunningWorkerPid(IGenericTasksQueue& queue)
{
    int pid = 0;
    PObj::CArray<int> running, percentages;
    PObj::CArray<PObj::CPtr<PObj::IObject>> information;
    queue.GetRunningTasksExtraInfo(running, information, percentages);
    for (int i = 0; i < running.Size(); i++)
        if (BgTest::CTestInfo* info = dynamic_cast<BgTest::CTestInfo*>(information[i].Ptr()))
            pid = info->value;
    return pid;
}

TEST(Executor, AWorkerKilledMidTaskFailsThatTaskAloneAndIsReplaced)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(3);
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, ModuleInitTask(), false, nullptr);
    std::vector<PObj::CPtr<IGenericTask>> tasks{Task(100, BgTest::TM_ReportPid, 10000)};
    std::vector<int> ids{100};
    for (int i = 0; i < 12; i++) {
        tasks.push_back(Task(i, BgTest::TM_Sleep, 50));
        ids.push_back(i);
    }
    Queue(*queue, tasks, ids);
    queue->GetProcessAdjuster()->AddProcesses(3);
    int pid = 0;
    ASSERT_TRUE(WaitFor([&]() { return (pid = RunningWorkerPid(*queue)) != 0; }));
    ASSERT_EQ(kill(pid, SIGKILL), 0);

    CCollected collected;
    ASSERT_TRUE(CollectUntil(*queue, collected, 13));
    EXPECT_EQ(collected.failed.size(), 1u);
    EXPECT_EQ(collected.failed[100], "Background process was terminated with code 0x89");
    EXPECT_EQ(collected.ready.count(100), 0u);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(collected.ready[i], 1) << i;
    EXPECT_NE(StateOf(pid), 'Z');  // reaped
    EXPECT_EQ(runner->GetCurrentProcessesCount(), 3);
    EXPECT_EQ(queue->GetProcessAdjuster()->GetProcessesCount(), 3);
    // The new worker serves the same queue.
    Queue(*queue, {Task(50, BgTest::TM_Sleep), Task(51, BgTest::TM_Sleep), Task(52, BgTest::TM_Sleep)}, {50, 51, 52});
    ASSERT_TRUE(CollectUntil(*queue, collected, 16));
    EXPECT_FALSE(queue->HasNotCompletedTasks());
    WaitFor([&]() { return false; }, 300);
    collected.Collect(*queue);
    EXPECT_EQ(collected.Count(), 16u);
    queue->GetProcessAdjuster()->ReleaseAllProcesses(true, true);
}

// A client that only collects ready tasks and asks whether any are left: the death of a worker
// is noticed without the client looking for failed tasks. The worker is reaped at once, its task
// leaves the running ones, a replacement serves the queue and the next task succeeds.
TEST(Executor, AWorkersDeathIsNoticedAtOnceWithoutTheClientAsking)
{
    struct CCase {
        const char* name;
        int signal;
        const char* error;
    };
    const CCase cases[] = {
        {"killed", SIGKILL, "Background process was terminated with code 0x89"},
        {"terminated", SIGTERM, "Background process was terminated with code 0x8F"},
        {"hung up", SIGHUP, "Background process was terminated with code 0x81"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        PObj::CPtr<IBgRunner> runner = MakeRunner(2);
        PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, ModuleInitTask(), false, nullptr);
        Queue(*queue, {Task(1, BgTest::TM_ReportPid, 20000)}, {1});
        queue->GetProcessAdjuster()->AddProcesses(2);
        int pid = 0;
        ASSERT_TRUE(WaitFor([&]() { return (pid = RunningWorkerPid(*queue)) != 0; }));
        ASSERT_EQ(kill(pid, c.signal), 0);

        // No GetFailedTasks: only what a client waiting for its results calls.
        EXPECT_TRUE(WaitFor([&]() { return !queue->HasNotCompletedTasks(); }, 3000));
        EXPECT_TRUE(WaitFor([&]() { return StateOf(pid) == 0; }, 3000)) << "the dead worker stays a zombie";
        Queue(*queue, {Task(2, BgTest::TM_Sleep, 20)}, {2});
        std::set<int> ready;
        EXPECT_TRUE(WaitFor([&]() {
            CGenericTaskArray tasks;
            PObj::CArray<int> ids;
            queue->GetReadyTasks(tasks, ids);
            for (int i = 0; i < ids.Size(); i++)
                ready.insert(ids[i]);
            return ready.count(2) == 1;
        }, 10000));
        EXPECT_EQ(ready.count(1), 0u);

        CGenericTaskArray failedTasks;
        PObj::CArray<int> failedIds;
        PObj::CArray<PObj::CUnicodeString> errors;
        queue->GetFailedTasks(failedTasks, failedIds, errors);
        ASSERT_EQ(failedIds.Size(), 1);
        EXPECT_EQ(failedIds[0], 1);
        EXPECT_EQ(Narrow(errors[0]), c.error);
        EXPECT_EQ(runner->GetCurrentProcessesCount(), 2);
        EXPECT_EQ(queue->GetProcessAdjuster()->GetProcessesCount(), 2);
        queue->GetProcessAdjuster()->ReleaseAllProcesses(true, true);
    }
}

TEST(Executor, CancellationRestartsDeadWorkersAndIsBounded)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(2);
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, ModuleInitTask(), false, nullptr);
    Queue(*queue, {Task(1, BgTest::TM_ReportPid, 20000), Task(2, BgTest::TM_ReportPid, 20000)}, {1, 2});
    queue->GetProcessAdjuster()->AddProcesses(2);
    std::map<int, int> pids;
    ASSERT_TRUE(WaitFor([&]() {
        PObj::CArray<int> running, percentages;
        PObj::CArray<PObj::CPtr<PObj::IObject>> information;
        queue->GetRunningTasksExtraInfo(running, information, percentages);
        for (int i = 0; i < running.Size(); i++)
            if (BgTest::CTestInfo* info = dynamic_cast<BgTest::CTestInfo*>(information[i].Ptr()))
                pids[running[i]] = info->value;
        return pids.size() == 2;
    }));
    // The dead worker's task fails during the wait; the other one, which ignores the
    // cancellation, comes back when the wait runs out.
    PObj::CSetup<unsigned int> limit(BE::CancelWaitSection, BE::CancelWaitValue, BE::DefaultCancelWaitMilliseconds);
    limit.Set(1500);
    ASSERT_EQ(kill(pids[1], SIGKILL), 0);
    CGenericTaskArray cancelledTasks;
    PObj::CArray<int> cancelledIds;
    queue->CancelAllTasks(cancelledTasks, cancelledIds);
    limit.Set(BE::DefaultCancelWaitMilliseconds);
    ASSERT_EQ(cancelledIds.Size(), 1);
    EXPECT_EQ(cancelledIds[0], 2);
    CCollected collected;
    collected.Collect(*queue);
    EXPECT_EQ(collected.failed[1], "Background process was terminated with code 0x89");
    EXPECT_EQ(collected.Count(), 1u);
    EXPECT_EQ(queue->GetProcessAdjuster()->GetProcessesCount(), 2);
    queue->GetProcessAdjuster()->ReleaseAllProcesses(true, true);
}

TEST(Executor, MultiQueueSharesItsWorkersBetweenItsQueues)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(2);
    PObj::CPtr<IGenericTasksMultiQueue> multi = runner->CreateNewTaskMultiQueue(false);
    IGenericTasksQueueProcessesAdjuster* adjuster = multi->GetProcessAdjuster();
    adjuster->AddProcesses(2);
    EXPECT_EQ(adjuster->GetProcessesCount(), 2);
    int first = multi->AddNewTaskQueue(nullptr, ModuleInitTask(), nullptr);
    int second = multi->AddNewTaskQueue(nullptr, ModuleInitTask(), nullptr);
    Queue(*multi->GetQueue(first), {Task(1, BgTest::TM_Sleep, 20), Task(2, BgTest::TM_Sleep, 20)}, {1, 2});
    Queue(*multi->GetQueue(second), {Task(11, BgTest::TM_Sleep, 20), Task(12, BgTest::TM_Sleep, 20)}, {11, 12});
    CCollected one, two;
    ASSERT_TRUE(WaitFor([&]() {
        one.Collect(*multi->GetQueue(first));
        two.Collect(*multi->GetQueue(second));
        return one.Count() == 2 && two.Count() == 2;
    }));
    multi->DeleteTaskQueue(multi->GetQueue(first), true);
    int third = multi->AddNewTaskQueue(nullptr, ModuleInitTask(), nullptr);
    EXPECT_EQ(third, first);
    Queue(*multi->GetQueue(third), {Task(21, BgTest::TM_Sleep), Task(22, BgTest::TM_Sleep)}, {21, 22});
    CCollected three;
    ASSERT_TRUE(CollectUntil(*multi->GetQueue(third), three, 2));
    EXPECT_EQ(three.ready[21], 1);
    EXPECT_EQ(three.ready[22], 1);
    // Both workers become idle once they find no more work.
    ASSERT_TRUE(WaitFor([&]() {
        if (adjuster->LockProcesses(2, true))
            return true;
        adjuster->UnlockProcesses(adjuster->GetLockedProcessesCount());
        return false;
    }));
    adjuster->ReleaseAllLockedIdleProcesses();
    EXPECT_EQ(adjuster->GetProcessesCount(), 0);
}

TEST(Executor, RunTaskOnNotUsedProcessesReachesEveryFreeWorkerOnce)
{
    PObj::CPtr<IBgRunner> runner = MakeRunner(3);
    std::filesystem::path folder = std::filesystem::path(BgTesting::RunFolder()) / "touched";
    std::filesystem::create_directories(folder);
    PObj::CPtr<IGenericTask> touch = Task(1, BgTest::TM_Touch, 0, Wide(folder.string()));
    PObj::CArray<PObj::CUnicodeString> errors;
    EXPECT_TRUE(runner->RunTaskOnNotUsedProcesses(ModuleInitTask(touch), errors, nullptr));
    EXPECT_EQ(errors.Size(), 0);
    EXPECT_EQ(runner->GetNotUsedProcessesCount(), 3);
    BE::CProcessesHolder& pool = dynamic_cast<BE::CBgRunner*>(runner.Ptr())->GetProcessesHolder();
    PObj::CArray<int> pids;
    pool.GetProcessIds(pids);
    auto touchedAll = [&]() {
        for (int i = 0; i < pids.Size(); i++)
            if (!std::filesystem::exists(folder / std::to_string(pids[i])))
                return false;
        return true;
    };
    ASSERT_TRUE(WaitFor(touchedAll));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);

    // A failing task: the same text from every worker comes back once.
    EXPECT_FALSE(runner->RunTaskOnNotUsedProcesses(ModuleInitTask(nullptr, L"/nowhere/Missing.dll"), errors, nullptr));
    EXPECT_EQ(errors.Size(), 1);
    EXPECT_EQ(runner->GetNotUsedProcessesCount(), 3);

    // With every worker lent, nothing to do.
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, nullptr, false, nullptr);
    queue->GetProcessAdjuster()->AddProcesses(3);
    EXPECT_TRUE(runner->RunTaskOnNotUsedProcesses(touch, errors, nullptr));
    EXPECT_EQ(errors.Size(), 0);
    queue->GetProcessAdjuster()->ReleaseAllProcesses(false, false);
}

TEST(Executor, SelfTestPassesFromATestsFile)
{
    std::filesystem::path folder = std::filesystem::path(BgTesting::RunFolder()) / "selftest";
    std::filesystem::create_directories(folder);
    {
        std::ofstream file(folder / "tests.xml");
        file << "<tests><test class='BgRun.Test' tag='background executor'/></tests>\n";
    }
    DebugTools::CTestsFile file;
    file.Load(Wide((folder / "tests.xml").string()));
    ASSERT_EQ(file.Count(), 1);
    DebugTools::CReportWriter writer(Wide((folder / "report.xml").string()));
    DebugTools::CTestExecutorCall call(writer);
    DebugTools::CTestInprocExecutor executor;
    EXPECT_TRUE(call.CallExecute(executor, file.Item(0)));
    writer.Flush(0);
    std::ifstream report(folder / "report.xml");
    std::stringstream text;
    text << report.rdbuf();
    std::string ascii;  // the report is UTF-16
    for (char c : text.str())
        if (c > 0)
            ascii += c;
    EXPECT_NE(ascii.find("result=\"ok\""), std::string::npos) << ascii;
    EXPECT_NE(ascii.find("<debugTimers"), std::string::npos) << ascii;
}

TEST(Executor, SleepTestTaskReportsStartAutonomousAndEnd)
{
    class CRecorder : public IGenericTaskCallback {
    public:
        bool PumpMessages() override { return true; }
        bool IsCancelled() const override { return false; }
        void ReportPercentage(int) override {}
        void ReportExtraInfo(const PObj::IObject*) override {}
        void NotifyProcessingStart() override { events += "start "; }
        void NotifyProcessingBecomeAutonomous(bool) override { events += "autonomous "; }
        void NotifyProcessingEnd() override { events += "end"; }
        std::string events;
    };
    BE::CSleepTestTask task;
    EXPECT_TRUE(RaisesInternalError([&] { task.Execute(nullptr, nullptr); }));
    CRecorder recorder;
    task.Execute(nullptr, &recorder);
    EXPECT_EQ(recorder.events, "start autonomous end");
    EXPECT_EQ(task.GetState(), GTS_Finished);
    PObj::CPtr<BE::CSleepTestTask> copy = BgTesting::Pack(&task)->LoadObjectFromBuffer<BE::CSleepTestTask>();
    EXPECT_EQ(copy->GetState(), GTS_Finished);
}

}  // namespace ExecutorTests
