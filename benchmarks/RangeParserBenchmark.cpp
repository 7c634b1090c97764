// The page-range parser: its cost follows the text, not the numbers the text names. Parsing
// "1-2000000000", "7, 2147483647" and lists of 100 ranges, each against parsing "1-100" in the same
// run; the printed ratio is the time of one parse over the time of parsing "1-100" (the goal: at
// most 20 for one range however far it reaches; a list of 100 ranges is given per range too).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Toolset/Tools/RangeParser.h"

namespace {

std::wstring RangeList(int count, long long step)
{
    std::wstring text;
    for (int i = 0; i < count; i++) {
        if (i > 0)
            text += L", ";
        text += std::to_wstring(1 + i * step) + L"-" + std::to_wstring(i * step + step / 2);
    }
    return text;
}

const char* const Names[] = {"1-100", "1-2000000000", "7, 2147483647", "100 ranges to 1000",
                             "100 ranges to 2000000000"};

const std::wstring& TextOf(int which)
{
    static const std::wstring texts[] = {
        L"1-100", L"1-2000000000", L"7, 2147483647", RangeList(100, 10), RangeList(100, 20000000),
    };
    return texts[which];
}

void BM_ParseRanges(benchmark::State& state)
{
    const PObj::CUnicodeString text(TextOf(static_cast<int>(state.range(0))).c_str());
    const CRangeParser parser(1);
    for (auto _ : state) {
        CRangeParser::CRanges ranges;
        int start = 0, end = 0;
        benchmark::DoNotOptimize(parser.Parse(text, ranges, start, end));
        benchmark::DoNotOptimize(ranges.Count());
    }
    state.SetLabel(Names[state.range(0)]);
}
// 0 "1-100", 1 "1-2000000000", 2 "7, 2147483647", 3 100 small ranges, 4 100 ranges up to 2e9.
BENCHMARK(BM_ParseRanges)->DenseRange(0, 4);

// Reading a stored bit set: bounded, so a huge range is refused at once.
void BM_ParseStoredBitSet(benchmark::State& state)
{
    const PObj::CUnicodeString text(TextOf(static_cast<int>(state.range(0))).c_str());
    const CRangeParser parser(1);
    for (auto _ : state) {
        CRangeParser::CBitSet set;
        int start = 0, end = 0;
        benchmark::DoNotOptimize(parser.Parse(text, set, start, end, CRangeParser::StoredSetLimit));
    }
}
BENCHMARK(BM_ParseStoredBitSet)->DenseRange(0, 4);

// Printing the ranges back.
void BM_PrintRanges(benchmark::State& state)
{
    const PObj::CUnicodeString text(TextOf(static_cast<int>(state.range(0))).c_str());
    const CRangeParser parser(1);
    CRangeParser::CRanges ranges;
    int start = 0, end = 0;
    parser.Parse(text, ranges, start, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.GetString(ranges));
}
BENCHMARK(BM_PrintRanges)->DenseRange(0, 4);

// Prints what the console reporter prints, then each parse's time over that of "1-100".
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* family : {"BM_ParseRanges", "BM_ParseStoredBitSet", "BM_PrintRanges"}) {
            double base = 0;
            for (const auto& t : times)
                if (t.first == std::string(family) + "/0")
                    base = t.second;
            for (const auto& t : times)
                if (base > 0 && t.first.rfind(family, 0) == 0)
                    std::printf("%-28s %8.1fx of \"1-100\"\n", t.first.c_str(), t.second / base);
        }
    }

private:
    std::vector<std::pair<std::string, double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
