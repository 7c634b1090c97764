// The page list following a batch: attached (a page object per page), every page changed, half of
// them announced as added and deleted. Target: 2,000 pages cost at most 2.2 times 1,000 pages, in
// the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "EngineTesting.h"
#include "PObj/Strings.h"
#include "VQAppCore/MainFrame.h"

namespace {

// One memory batch of each size, made once outside the timing (the engine's own cost of adding
// pages is not the page list's).
IBatch* BatchOf(int count)
{
    static std::map<int, PObj::CPtr<IBatch>> made;
    PObj::CPtr<IBatch>& batch = made[count];
    if (!batch) {
        batch = EngineTesting::CreateMemoryBatch();
        EngineTesting::CPageFixture fixture;
        fixture.Width = fixture.Height = 8;
        for (int i = 0; i < count; i++)
            EngineTesting::AddPage(batch.Ptr(), fixture);
        batch->GetPages()->Commit();
    }
    return batch.Ptr();
}

void FollowBatch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    IBatch* batch = BatchOf(count);
    for (auto _ : state) {
        CPacketWrapper list;
        // Attached: a page object per page.
        list.SetBatch(batch);
        CBatchPagesArray all, half;
        list.GetAllPages(all);
        // Every page changed, then half of them announced as added again and all as changed.
        list.NotifyBatchPagesChanged(all);
        for (int i = 0; i < all.Size(); i += 2)
            half.Add(all[i]);
        list.NotifyBatchPagesAdded(half);
        list.NotifyBatchPagesDeleted(half);
        benchmark::DoNotOptimize(list.GetPagesCount());
        list.SetBatch(nullptr);
    }
}

}  // namespace

BENCHMARK(FollowBatch)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

int PelmMain(int argc, wchar_t** argv)
{
    return PelmBenchmarks::RunRegistered(argc, argv);
}
