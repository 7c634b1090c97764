// Batches in folders: adding generated A4 pages (300 dpi, black and white) from bitmaps, opening
// the batch with a new object and reading every page's number and events, and locking one page.
// Targets: the open costs at most a tenth of the adding; per page, opening 200 pages costs at most
// 1.5 times opening 20; a lock and unlock in the 200-page batch at most 1.5 times one in the
// 20-page batch.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

// A 2480 x 3508 bottom-up 1-bit DIB with a few dark lines.
std::vector<unsigned char> A4Dib()
{
    const int width = 2480, height = 3508, rowSize = (width + 31) / 32 * 4;
    std::vector<unsigned char> dib(40 + 8 + static_cast<size_t>(rowSize) * height, 0xFF);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            dib[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    dib[12] = 1;
    dib[13] = 0;
    dib[14] = 1;
    dib[15] = 0;
    put32(16, 0);
    put32(20, 0);
    put32(24, 11811);
    put32(28, 11811);
    put32(32, 2);
    put32(36, 0);
    put32(40, 0x000000);
    put32(44, 0xFFFFFF);
    for (int y = 200; y < height - 200; y += 60)
        for (int x = 40; x < rowSize - 40; x++)
            dib[48 + static_cast<size_t>(y) * rowSize + static_cast<size_t>(x)] = 0x00;
    return dib;
}

CTempFolder& Scratch()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    return folder;
}

PObj::CUnicodeString AddPages(int count, const PObj::CUnicodeString& name)
{
    static const std::vector<unsigned char> dib = A4Dib();
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(Scratch().GetName(), name);
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(folder);
    for (int i = 0; i < count; i++)
        batch->GetProcessor()->AddPageFromDib(dib.data(), static_cast<int>(dib.size()), 0, 0);
    batch->Close();
    return folder;
}

// One batch of each size, made once.
PObj::CUnicodeString BatchOf(int count)
{
    static std::map<int, PObj::CUnicodeString> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    return made[count] = AddPages(count, PObj::CUnicodeString::Formatted(L"pages%d", count));
}

void BM_AddPagesFromDib(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        PObj::CUnicodeString folder = AddPages(count, PObj::CUnicodeString::Formatted(L"add%d-%d", count, round++));
        state.PauseTiming();
        PObj::FileSystem::DelTree(folder, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_OpenAndReadPages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const PObj::CUnicodeString folder = BatchOf(count);
    for (auto _ : state) {
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Open(folder);
        IBatchPages* pages = batch->GetPages();
        int sum = 0;
        for (int i = 0; i < pages->GetCount(); i++) {
            PObj::CPtr<IBatchPage> page = pages->GetItem(i);
            sum += page->GetNumber() + (page->GetRecognizedEvent() ? 1 : 0) + (page->GetEditedEvent() ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
        batch->Close();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LockAndUnlockOnePage(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Open(BatchOf(count));
    PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(count / 2);
    for (auto _ : state) {
        batch->GetPages()->LockPage(page);
        batch->GetPages()->UnlockPage(page);
    }
    batch->Close();
}

}  // namespace

BENCHMARK(BM_AddPagesFromDib)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenAndReadPages)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockAndUnlockOnePage)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
