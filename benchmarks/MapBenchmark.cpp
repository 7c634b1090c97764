// Inserting into and looking up in the object library's hash map against std::unordered_map, with one
// million int keys mapped to ints. Keys are spread over the whole int range (a multiplicative
// scramble of 0 .. n-1), so neither container sees only consecutive keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "PObj/Map.h"

namespace {

const int ElementCount = 1000000;

// The product is taken in uint32_t, where it wraps modulo 2^32; in int it would overflow, which is
// undefined. Index 1 becomes 2654435761, stored as -1640531535.
std::vector<int> MakeKeys()
{
    std::vector<int> keys(ElementCount);
    for (int i = 0; i < ElementCount; i++)
        keys[i] = static_cast<int>(static_cast<uint32_t>(i) * 2654435761u);  // odd factor: all distinct
    return keys;
}

// Built on the first call and then shared, so all four benchmarks use the same keys in the same
// order. They fetch it before their timed loop, which keeps the building out of the figures.
const std::vector<int>& Keys()
{
    static const std::vector<int> keys = MakeKeys();
    return keys;
}

void BM_MapInsert(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    for (auto _ : state) {
        // A new map each iteration, so growing from empty and destroying the map are timed as well
        // as the inserts.
        PObj::CMap<int, int> map;
        for (int i = 0; i < ElementCount; i++)
            map.Set(keys[i], i);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_MapInsert)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsert(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    for (auto _ : state) {
        std::unordered_map<int, int> map;
        for (int i = 0; i < ElementCount; i++)
            map[keys[i]] = i;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_UnorderedMapInsert)->Unit(benchmark::kMillisecond);

// The map is filled once, untimed. Keys are looked up in insertion order and each was set before,
// so misses are not measured.
void BM_MapLookup(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    PObj::CMap<int, int> map;
    for (int i = 0; i < ElementCount; i++)
        map.Set(keys[i], i);
    for (auto _ : state) {
        // The values 0 to 999,999 add up to 499,999,500,000, too much for a 32-bit int. Handing
        // the sum to DoNotOptimize keeps the lookups from being dropped as unused.
        long long sum = 0;
        int value = 0;
        for (int i = 0; i < ElementCount; i++)
            if (map.Lookup(keys[i], value))
                sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_MapLookup)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const std::vector<int>& keys = Keys();
    std::unordered_map<int, int> map;
    for (int i = 0; i < ElementCount; i++)
        map[keys[i]] = i;
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < ElementCount; i++) {
            // Uses find because operator[] would insert an entry for a missing key.
            auto found = map.find(keys[i]);
            if (found != map.end())
                sum += found->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
