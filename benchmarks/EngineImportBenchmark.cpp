// Adding image files to a folder batch on the caller's thread: ten generated A4 text pages (2480 x
// 3508 RGB at 300 dpi, two columns of English, a table and a picture) as PNG files, which the
// batch takes as they stand, and as JPEG files, which it decodes and writes again as PNG (the next
// file decoded on a background thread meanwhile). For scale: decoding the ten PNG files alone.
// Target: adding the PNG pages costs at most a third of decoding them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PageGenerator.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

constexpr int PageCount = 10;

CTempFolder& Scratch()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    return folder;
}

std::string PathIn(const std::string& name)
{
    return EngineTesting::Utf8Of(PObj::FileSystem::Merge(Scratch().GetName(), PObj::CUnicodeString(name.c_str())));
}

// The pages as files of the extension ("png" or "jpg"), written once.
const std::vector<std::string>& Pages(const std::string& extension)
{
    static std::vector<std::string> png, jpg;
    if (png.empty())
        for (int i = 1; i <= PageCount; i++) {
            PageGenerator::CPage page = PageGenerator::TwoColumnPage(static_cast<unsigned>(i), 120, true);
            png.push_back(PathIn("page" + std::to_string(i) + ".png"));
            if (!PageGenerator::WritePng(page, png.back()))
                std::abort();
            Pix* pix = pixRead(png.back().c_str());
            jpg.push_back(PathIn("page" + std::to_string(i) + ".jpg"));
            if (!pix || pixWrite(jpg.back().c_str(), pix, IFF_JFIF_JPEG) != 0)
                std::abort();
            pixDestroy(&pix);
        }
    return extension == "png" ? png : jpg;
}

void AddTenPages(benchmark::State& state, const std::string& extension)
{
    PObj::CArray<PObj::CUnicodeString> paths;
    for (const std::string& page : Pages(extension))
        paths.Add(PObj::CUnicodeString(page.c_str()));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const PObj::CUnicodeString folder =
            PObj::FileSystem::Merge(Scratch().GetName(), PObj::CUnicodeString::Formatted(L"batch%d", round++));
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(folder);
        state.ResumeTiming();
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        state.PauseTiming();
        if (added.Size() != PageCount)
            state.SkipWithError("pages missing");
        batch->Delete();
        state.ResumeTiming();
    }
}

void BM_AddTenPngPages(benchmark::State& state)
{
    AddTenPages(state, "png");
}
BENCHMARK(BM_AddTenPngPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_AddTenJpegPages(benchmark::State& state)
{
    AddTenPages(state, "jpg");
}
BENCHMARK(BM_AddTenJpegPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DecodeTenPngPages(benchmark::State& state)
{
    const std::vector<std::string>& pages = Pages("png");
    for (auto _ : state)
        for (const std::string& page : pages) {
            Pix* pix = pixRead(page.c_str());
            benchmark::DoNotOptimize(pix);
            pixDestroy(&pix);
        }
}
BENCHMARK(BM_DecodeTenPngPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
