// Many small allocations with global operator new: inside an arena scope (the arena is the thread's
// current memory manager and releases everything at once) against the process allocator.
#include <benchmark/benchmark.h>

#include "PObj/MemoryManagers.h"

namespace {

const int AllocationCount = 100000;

struct CSmallRecord {
    int a, b, c;
    double weight;
};

void BM_ProcessAllocatorSmallBlocks(benchmark::State& state)
{
    static CSmallRecord* records[AllocationCount];
    for (auto _ : state) {
        for (int i = 0; i < AllocationCount; i++)
            records[i] = new CSmallRecord{i, i, i, 1.0};
        benchmark::DoNotOptimize(records[AllocationCount - 1]);
        for (int i = 0; i < AllocationCount; i++)
            delete records[i];
    }
    state.SetItemsProcessed(state.iterations() * AllocationCount);
}
BENCHMARK(BM_ProcessAllocatorSmallBlocks)->Unit(benchmark::kMillisecond);

void BM_ArenaScopeSmallBlocks(benchmark::State& state)
{
    static CSmallRecord* records[AllocationCount];
    for (auto _ : state) {
        PObj::CStackManager arena(256 * 1024);
        PObj::CMemoryManagerSwitcher scope(&arena);
        for (int i = 0; i < AllocationCount; i++)
            records[i] = new CSmallRecord{i, i, i, 1.0};
        benchmark::DoNotOptimize(records[AllocationCount - 1]);
        // Nothing is freed one by one: the arena goes at the end of the scope.
    }
    state.SetItemsProcessed(state.iterations() * AllocationCount);
}
BENCHMARK(BM_ArenaScopeSmallBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
