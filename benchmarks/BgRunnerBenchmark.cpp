// Tasks per second through the background executor with 1, 2 and 4 workers, against the same tasks
// rebuilt from their buffers and executed in this process. Two tasks: an empty one (the cost of
// the protocol) and one of about 5 ms of computation. All tasks of a round are queued at once
// and collected by polling every millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "BgRunner/BgRunner.h"
#include "BgRunner/OtherLibraryInitTask.h"
#include "BgRunner/Server.h"
#include "PObj/FileSystem.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Setup.h"
#include "module/BgTestTasks.h"

namespace {

// Rounds of computation of the 5 ms task, found once by timing it in this process.
int computeRounds = 0;
const int TasksPerRound = 64;

PObj::CPtr<BgTest::CTestTask> makeTask(int id, int mode, int rounds)
{
    PObj::CPtr<BgTest::CTestTask> task = PObj::CreateObject<BgTest::CTestTask>(L"BgTest.Task");
    task->id = id;
    task->mode = mode;
    task->sleepMilliseconds = rounds;
    return task;
}

class CNoCallback : public IGenericTaskCallback {
public:
    bool PumpMessages() override { return true; }
    bool IsCancelled() const override { return false; }
    void ReportPercentage(int) override {}
    void ReportExtraInfo(const PObj::IObject*) override {}
    void NotifyProcessingStart() override {}
    void NotifyProcessingBecomeAutonomous(bool) override {}
    void NotifyProcessingEnd() override {}
};

PObj::CPtr<CBufferedObject> pack(const PObj::IObject* object)
{
    PObj::CPtr<CBufferedObject> buffer = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
    buffer->WriteObjectToBuffer(object);
    return buffer;
}

// The processor time of this thread, in milliseconds: unlike the clock, it does not count the
// time other programs of a busy machine take from this one.
double threadMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Rounds for 5 ms of processor time: the fastest of five timings of a run long enough to measure well.
int calibrate()
{
    CNoCallback callback;
    const int rounds = 20000;
    double best = 0;
    for (int i = 0; i < 5; i++) {
        PObj::CPtr<BgTest::CTestTask> task = makeTask(0, BgTest::TM_Compute, rounds);
        double start = threadMilliseconds();
        task->Execute(nullptr, &callback);
        double ms = threadMilliseconds() - start;
        if (i == 0 || ms < best)
            best = ms;
    }
    return static_cast<int>(rounds * 5.0 / best);
}

int roundsFor(int kind)
{
    if (kind == 0)
        return 0;
    if (computeRounds == 0)
        computeRounds = calibrate();
    return computeRounds;
}

// The baseline: each task rebuilt from its buffer, executed here and packed again.
void InProcess(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int rounds = roundsFor(kind);
    std::vector<PObj::CPtr<CBufferedObject>> buffers;
    for (int i = 0; i < TasksPerRound; i++)
        buffers.push_back(pack(makeTask(i, kind == 0 ? BgTest::TM_Sleep : BgTest::TM_Compute, rounds)));
    CNoCallback callback;
    for (auto _ : state) {
        for (const auto& buffer : buffers) {
            PObj::CPtr<IGenericTask> task = buffer->LoadObjectFromBuffer<IGenericTask>();
            task->Execute(nullptr, &callback);
            benchmark::DoNotOptimize(pack(task));
        }
    }
    state.SetItemsProcessed(state.iterations() * TasksPerRound);
}

// The executor with n workers lent to one queue whose initialisation task loads the task module.
void Workers(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    const int rounds = roundsFor(kind);
    PObj::CPtr<IBgRunner> runner = PObj::CreateObject<IBgRunner>(BgRunnerClassName);
    runner->Initialize(workers, nullptr, BEPT_Default);
    PObj::CPtr<BE::COtherLibraryInitTask> init =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    init->SetLibraryPath(PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), L"BgTestTasks.dll"));
    PObj::CPtr<IGenericTasksQueue> queue = runner->CreateNewTaskQueue(nullptr, init, false, nullptr);
    queue->GetProcessAdjuster()->AddProcesses(workers);

    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    for (int i = 0; i < TasksPerRound; i++) {
        tasks.Add(PObj::CPtr<IGenericTask>(makeTask(i, kind == 0 ? BgTest::TM_Sleep : BgTest::TM_Compute, rounds).Ptr()));
        ids.Add(i);
    }
    auto runRound = [&]() {
        queue->QueueNewTasks(tasks, ids);
        int collected = 0;
        while (collected < TasksPerRound) {
            CGenericTaskArray ready;
            PObj::CArray<int> readyIds;
            queue->GetReadyTasks(ready, readyIds);
            collected += readyIds.Size();
            if (collected < TasksPerRound)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    runRound();  // every worker started and initialised
    for (auto _ : state)
        runRound();
    state.SetItemsProcessed(state.iterations() * TasksPerRound);
    queue->GetProcessAdjuster()->ReleaseAllProcesses(true, true);
}

}  // namespace

BENCHMARK(InProcess)->ArgName("compute")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Workers)
    ->ArgNames({"compute", "workers"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int PelmMain(int argc, wchar_t** argv)
{
    // The server listens on any free port.
    PObj::CSetup<unsigned int> port(BE::ServerPortSection, BE::ServerPortValue, BE::DefaultServerPort);
    port.Set(0);
    const int result = PelmBenchmarks::RunRegistered(argc, argv);
    BE::CServer::ReleaseInstance();
    return result;
}
