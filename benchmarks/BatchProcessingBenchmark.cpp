// Batch processing: 24 generated A4 grey pages at 300 dpi are deskewed, made black and white and
// read (by the test reader), on a pool of two workers and on one thread, in one run; and the
// same work polled every 500 ms as the application's timer does, against running it in process.
// Targets: with two free cores the pool of two is at least 1.6 times faster than one thread;
// workers never wait for Update, so polling every 500 ms costs at most 10% over running in process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "EngineTesting.h"

namespace {

const int PageCount = 24;

// A 2480 x 3508 bottom-up 8-bit grey DIB: a light background with lines of dark words, one
// degree askew.
const std::vector<unsigned char>& A4GreyDib()
{
    static std::vector<unsigned char> dib;
    if (!dib.empty())
        return dib;
    const int width = 2480, height = 3508, header = 40 + 256 * 4;
    dib.assign(static_cast<size_t>(header) + static_cast<size_t>(width) * height, 230);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            dib[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    dib[12] = 1;
    dib[13] = 0;
    dib[14] = 8;
    dib[15] = 0;
    put32(16, 0);
    put32(20, 0);
    put32(24, 11811);
    put32(28, 11811);
    put32(32, 256);
    put32(36, 0);
    for (uint32_t g = 0; g < 256; g++)
        put32(40 + g * 4, g | (g << 8) | (g << 16));
    for (int line = 300; line < height - 300; line += 70)
        for (int x = 200; x < width - 200; x++) {
            if ((x / 40) % 4 == 3)
                continue;  // the gap between words
            const int top = line + x / 57;
            for (int y = top; y < top + 24 && y < height; y++)
                dib[static_cast<size_t>(header) + static_cast<size_t>(height - 1 - y) * width + x] = 30;
        }
    return dib;
}

// The pool size and the session's modes for the life of the object.
class CPoolSize {
public:
    explicit CPoolSize(int count)
        : session(PObj::CreateObject<IUserSession>(L"Engine.UserSession")),
          manager(PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")),
          modes(session->GetModes()), saved(manager->GetProcessesCount())
    {
        session->SetModes(modes & ~Engine::SM_Deterministic);
        manager->SetProcessesCount(count);
    }
    ~CPoolSize()
    {
        session->SetModes(modes);
        manager->SetProcessesCount(saved);
    }

private:
    PObj::CPtr<IUserSession> session;
    PObj::CPtr<IBackgroundProcessesManager> manager;
    uint32_t modes;
    int saved;
};

PObj::CPtr<IBatch> MakeBatch()
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    const std::vector<unsigned char>& dib = A4GreyDib();
    for (int i = 0; i < PageCount; i++)
        batch->GetProcessor()->AddPageFromDib(dib.data(), static_cast<int>(dib.size()), 0, 0);
    return batch;
}

// How the operations are driven.
struct CDrive {
    bool inProcess;       // ExecuteBatchOperationInproc (one worker)
    bool inParallel;      // on the pool
    int pollMilliseconds;  // pause between updates
};

// Runs the operation over every page.
void Run(IBatch* batch, PObj::CPtr<IBatchOperation> operation, const CDrive& drive)
{
    CBatchPagesArray pages;
    for (int i = 0; i < batch->GetPages()->GetCount(); i++)
        pages.Add(batch->GetPages()->GetItem(i));
    operation->SetPages(pages);
    if (drive.inProcess) {
        IBatchProcessor::ExecuteBatchOperationInproc(operation, nullptr, nullptr);
        return;
    }
    const int pollMilliseconds = drive.pollMilliseconds;
    operation->Start(nullptr, nullptr, drive.inParallel);
    while (!operation->IsCompleted()) {
        operation->Update();
        if (!operation->IsCompleted())
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
    }
    operation->Finish();
}

void Process(IBatch* batch, const CDrive& drive)
{
    IBatchProcessor* processor = batch->GetProcessor();
    Run(batch, processor->CreateImageOperation(Engine::IO_Deskew, nullptr), drive);
    Run(batch, processor->CreateImageOperation(Engine::IO_DiscardToBlackAndWhite, nullptr), drive);
    Run(batch, processor->CreateRecognitionOperation(0), drive);
}

// Argument: the pool size.
void BM_DeskewBinariseRead(benchmark::State& state)
{
    CPoolSize pool(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PObj::CPtr<IBatch> batch = MakeBatch();
        state.ResumeTiming();
        Process(batch, CDrive{false, true, 0});
        state.PauseTiming();
        batch->Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

// Argument: milliseconds between polls of one worker (0: ExecuteBatchOperationInproc).
void BM_PolledAgainstInProcess(benchmark::State& state)
{
    CPoolSize pool(1);
    const int poll = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PObj::CPtr<IBatch> batch = MakeBatch();
        state.ResumeTiming();
        Process(batch, CDrive{poll == 0, false, poll});
        state.PauseTiming();
        batch->Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

}  // namespace

BENCHMARK(BM_DeskewBinariseRead)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PolledAgainstInProcess)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
