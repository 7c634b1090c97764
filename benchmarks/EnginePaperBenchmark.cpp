// What finding bent lines and coloured rules costs a page: on a clean page (where both checks
// find nothing, all the page pays) against a plain Tesseract SetImage and GetUTF8Text of the same
// page in the same run (target: a few thousandths of the read); and the mending itself on a book
// page bent into its spine and on a page of ruled notebook paper. The check for bent lines on a
// grey A4 page at 300 dpi, as each page of a scanned document pays it. Tesseract's OpenMP threads are
// limited to one before anything loads them.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "../platform/Engine/src/ImageOperations.h"
#include "../platform/Engine/src/ReadingPaper.h"
#include "EngineBenchmarking.h"
#include "PaperPages.h"
#include "ProsePages.h"
#include "TurnedPages.h"

namespace {

// A one-column prose page drawn in colour at 300 dpi (the caller destroys it).
Pix* CleanPage()
{
    std::vector<PageGenerator::CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain}, 1);
    return PageGenerator::Render(table[0].Layout);
}

void BM_PlainTesseractReadsCleanPage(benchmark::State& state)
{
    Pix* pix = CleanPage();
    PelmBenchmarks::PlainTesseractReads(state, pix);
    pixDestroy(&pix);
}

// Both checks as a clean colour page read with enhancement takes them: the rules sought on its
// colour image, the bend on the grey copy read.
void BM_CleanPageChecks(benchmark::State& state)
{
    Pix* pix = CleanPage();
    const EngineImpl::CPixelsPtr grey = EngineImpl::GreyOfNeutralColour(pix);
    const int64_t which = state.range(0);  // 0 both, 1 the rules, 2 the bend
    for (auto _ : state) {
        if (which != 2)
            benchmark::DoNotOptimize(EngineImpl::WithoutColouredRules(pix));
        if (which != 1)
            benchmark::DoNotOptimize(EngineImpl::LinesBend(grey->Get()));
    }
    pixDestroy(&pix);
}

// The check for bent lines on a grey A4 page of prose at 300 dpi, a scanner's page.
void BM_A4GreyPageBendCheck(benchmark::State& state)
{
    PageGenerator::CPage page = PageGenerator::ProsePage(40, 2480, 3508, 11);
    Pix* drawn = PageGenerator::Render(page);
    Pix* grey = pixConvertTo8(drawn, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineImpl::LinesBend(grey));
    pixDestroy(&grey);
    pixDestroy(&drawn);
}

void BM_BentPageFlattened(benchmark::State& state)
{
    Pix* drawn = CleanPage();
    Pix* bent = PageGenerator::CylinderWarped(drawn, 50);
    for (auto _ : state) {
        EngineImpl::CPixelsPtr flatRead, flatOwn;
        benchmark::DoNotOptimize(EngineImpl::LinesBend(bent) && EngineImpl::Flattened(bent, bent, flatRead, flatOwn));
    }
    pixDestroy(&bent);
    pixDestroy(&drawn);
}

void BM_RuledPageUnruled(benchmark::State& state)
{
    Pix* drawn = CleanPage();
    Pix* ruled = PageGenerator::OnRuledPaper(drawn, PageGenerator::CRuling());
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineImpl::WithoutColouredRules(ruled));
    pixDestroy(&ruled);
    pixDestroy(&drawn);
}

BENCHMARK(BM_PlainTesseractReadsCleanPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CleanPageChecks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_A4GreyPageBendCheck)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BentPageFlattened)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RuledPageUnruled)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    PelmBenchmarks::LimitReaderThreads(argv);
    PelmBenchmarks::RunBenchmarks(argc, argv);
    return 0;
}
