// Appending to and reading from the object library's dynamic array against std::vector, with one
// million ints.
#include <benchmark/benchmark.h>

#include <vector>

#include "PObj/Array.h"

namespace {

const int ElementCount = 1000000;

void BM_ArrayAppend(benchmark::State& state)
{
    // The array is built inside the timed loop, so each iteration starts empty and pays for growth
    // and release as well as for the appends.
    for (auto _ : state) {
        PObj::CArray<int> array;
        for (int i = 0; i < ElementCount; i++)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetPtr());
    }
    // Counts single elements, so the report gives appends per second.
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_ArrayAppend)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state)
{
    // Nothing is reserved beforehand, so reallocation while growing is part of the measured time.
    for (auto _ : state) {
        std::vector<int> vector;
        for (int i = 0; i < ElementCount; i++)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

void BM_ArrayIndexRead(benchmark::State& state)
{
    // Filled once before the timed loop, which then measures reading alone.
    PObj::CArray<int> array;
    for (int i = 0; i < ElementCount; i++)
        array.Add(i);
    for (auto _ : state) {
        // The sum 0 + 1 + ... + 999999 is 499999500000, too large for a 32-bit int.
        long long sum = 0;
        for (int i = 0; i < array.Size(); i++)
            sum += array[i];
        // Without a visible use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_ArrayIndexRead)->Unit(benchmark::kMillisecond);

void BM_VectorIndexRead(benchmark::State& state)
{
    std::vector<int> vector;
    for (int i = 0; i < ElementCount; i++)
        vector.push_back(i);
    for (auto _ : state) {
        long long sum = 0;
        // The size is asked for on every pass and the index stays an int, matching the loop over
        // CArray.
        for (int i = 0; i < static_cast<int>(vector.size()); i++)
            sum += vector[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_VectorIndexRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
