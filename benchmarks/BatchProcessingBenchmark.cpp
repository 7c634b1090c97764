// Batch processing: 24 generated A4 grey pages at 300 dpi are deskewed, made black and white and
// read (by the test reader), on a pool of two workers and on one thread, in one run; and the
// same work polled every 500 ms as the application's timer does, against running it in process.
// Targets: with two free cores the pool of two is at least 1.6 times faster than one thread;
// workers never wait for Update, so polling every 500 ms costs at most 10% over running in process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineBenchmarking.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

using PelmBenchmarks::CPoolSize;

namespace {

const int PageCount = 24;

// A 2480 x 3508 grey PNG at 300 dpi (a light background with lines of dark words, one degree
// askew) and the test reader's text beside it, written once.
const PObj::CUnicodeString& A4GreyImage()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    static PObj::CUnicodeString made;
    if (!made.IsEmpty())
        return made;
    const int width = 2480, height = 3508;
    Pix* pix = pixCreate(width, height, 8);
    pixSetAllArbitrary(pix, 230);
    for (int line = 300; line < height - 300; line += 70)
        for (int x = 200; x < width - 200; x++) {
            if ((x / 40) % 4 == 3)
                continue;  // the gap between words
            const int top = line + x / 57;
            for (int y = top; y < top + 24 && y < height; y++)
                pixSetPixel(pix, x, y, 30);
        }
    pixSetResolution(pix, 300, 300);
    PObj::CString bytes = PObj::FileSystem::Merge(folder.GetName(), L"a4.png").CreateString(PObj::CP_UTF8);
    const std::string path(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
    pixWrite(path.c_str(), pix, IFF_PNG);
    pixDestroy(&pix);
    std::ofstream(path + ".txt") << "text 200 300 2280 1600 English\n> A page of words, one degree askew.\n"
                                    "table 200 1700 2280 3200 4 10\n";
    made = PObj::CUnicodeString(std::wstring(path.begin(), path.end()).c_str());
    return made;
}


PObj::CPtr<IBatch> MakeBatch()
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CArray<PObj::CUnicodeString> paths;
    for (int i = 0; i < PageCount; i++)
        paths.Add(A4GreyImage());
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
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
