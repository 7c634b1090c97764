// Encoding wide text into an 8-bit code page and back, 4,000 and 400,000 characters with a few
// characters the code page lacks.
#include <benchmark/benchmark.h>

#include "PObj/Strings.h"

namespace {

PObj::CUnicodeString Sample(int length)
{
    const wchar_t pattern[] = L"Abc \u0416\u0438\u0437\u043d\u044c \u4e2d 123, ";
    PObj::CUnicodeString text;
    // The - 1 leaves out the terminating null: index 17 wraps to 0, and no null lands inside the
    // text.
    for (int i = 0; i < length; i++)
        text += pattern[i % (sizeof pattern / sizeof pattern[0] - 1)];
    return text;
}

void BM_EncodeCodePage1251(benchmark::State& state)
{
    const PObj::CUnicodeString text = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.CreateString(1251));
    // Counting characters rather than calls makes the rates of the two lengths comparable; a cost
    // growing faster than the length shows as a lower rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeCodePage1251)->Arg(4000)->Arg(400000);

void BM_DecodeCodePage1251(benchmark::State& state)
{
    // Encoded once before the loop, so only the decoding is timed.
    const PObj::CString bytes = Sample(static_cast<int>(state.range(0))).CreateString(1251);
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes.ToUnicode(1251));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeCodePage1251)->Arg(4000)->Arg(400000);

}  // namespace

BENCHMARK_MAIN();
