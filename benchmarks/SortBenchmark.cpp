// The object library's quick sort of a dynamic array against std::sort of a std::vector, on the
// same one million pseudo-random ints.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "PObj/Array.h"
#include "PObj/Sort.h"

namespace {

const int ElementCount = 1000000;

std::vector<int> RandomInts()
{
    // The fixed seed gives the same sequence on each call, so both benchmarks sort equal values
    // from the same starting order.
    std::mt19937 random(12345);
    std::vector<int> values(ElementCount);
    for (int& value : values)
        value = static_cast<int>(random());
    return values;
}

void BM_ObjectLibraryQuickSort(benchmark::State& state)
{
    const std::vector<int> source = RandomInts();
    PObj::CArray<int> array;
    // The size is set before the copy because std::copy writes through the raw pointer and cannot
    // grow the array.
    array.SetSize(ElementCount);
    for (auto _ : state) {
        // Sorting is in place, so each pass first restores the shuffled values with the clock
        // stopped. Without this, passes after the first would time an already sorted array.
        state.PauseTiming();
        std::copy(source.begin(), source.end(), array.GetPtr());
        state.ResumeTiming();
        PObj::QuickSort(array.GetPtr(), array.Size());
        benchmark::DoNotOptimize(array.GetPtr());
    }
    // Counts elements, not sorts: 10 passes report 10,000,000 items.
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_ObjectLibraryQuickSort)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state)
{
    const std::vector<int> source = RandomInts();
    std::vector<int> values(ElementCount);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.begin(), source.end(), values.begin());
        state.ResumeTiming();
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
