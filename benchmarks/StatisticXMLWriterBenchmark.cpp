// Writing the statistics XML of 5,000 and of 10,000 counters; the writer appends to one text, so
// the second must take at most 2.2 times the first. Complexity reports the fitted order over the
// range of sizes.
#include <benchmark/benchmark.h>

#include "PObj/Strings.h"
#include "ShellTools/StatisticXMLWriter.h"

namespace {

void BM_StatisticXMLWriterCounters(benchmark::State& state)
{
    const int counterCount = static_cast<int>(state.range(0));
    PObj::CArray<PObj::CUnicodeString> names;
    for (int i = 0; i < counterCount; i++)
        names.Add(PObj::CUnicodeString::Formatted(L"counter%d", i));
    for (auto _ : state) {
        CStatisticXMLWriter writer;
        writer.OnStart(L"http://example.invalid/statistics");
        writer.OpenTag(L"product");
        for (int i = 0; i < counterCount; i++)
            writer.WriteCounter(names[i], i + 1);
        writer.CloseTag();
        writer.OnFinish();
        benchmark::DoNotOptimize(writer.GetXML().Ptr());
    }
    state.SetComplexityN(counterCount);
    state.SetItemsProcessed(state.iterations() * counterCount);
}
BENCHMARK(BM_StatisticXMLWriterCounters)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
