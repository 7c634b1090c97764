// Reading generated pages with the engine's page-image reader: one page through the engine's
// recognition operation against a plain Tesseract SetImage and GetUTF8Text of the same page with
// the same language, in the same run (target: the engine within 1.2 times); and eight pages on
// the engine's pool against one thread (target: at least 0.7 times the pool size times the
// one-thread rate); and pages scanned turned by quarter turns or skewed by a few degrees, read
// with orientation detection and image enhancement on, against the same pages upright read with
// both off (target: at most 1.3 times), and the same pages photographed under a desk lamp (light
// falling off across them, a shadowed edge, a tilt under a degree, blur, grain, JPEG) read with
// both on (target: at most 1.3 times the upright pages); and a Cancel during a read of eight pages,
// to the run's end (target: 0.5 s at most). Tesseract's OpenMP threads are limited to one before
// anything loads them: the program starts itself again with the variable set when it is missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "EngineBenchmarking.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PageGenerator.h"
#include "ProsePages.h"
#include "Toolset/Tools/TempFolder.h"
#include "TurnedPages.h"

using PelmBenchmarks::CPoolSize;

namespace {

// A page of two text columns and a ruled table at 300 dpi, written once.
const std::string& PagePath()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    static std::string path;
    if (!path.empty())
        return path;
    PageGenerator::CPage page;
    page.Width = 1240;
    page.Height = 1754;
    PageGenerator::CText column;
    column.Top = 90;
    column.Width = 500;
    column.Points = 11;
    column.Left = 70;
    column.Text = PageGenerator::SampleWords(1, 30);
    page.Texts.push_back(column);
    column.Left = 680;
    column.Text = PageGenerator::SampleWords(2, 30);
    page.Texts.push_back(column);
    PageGenerator::CTable table;
    table.Left = 120;
    table.Top = 930;
    table.ColumnWidths = {340, 320, 320};
    table.Cells = {{"Name", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}, {"window", "48", "9.90"}};
    page.Tables.push_back(table);
    PObj::CString bytes = PObj::FileSystem::Merge(folder.GetName(), L"page.png").CreateString(PObj::CP_UTF8);
    path.assign(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
    PageGenerator::WritePng(page, path);
    return path;
}


// A batch of the page images, the list taken round until the count is reached (the page of
// PagePath when none is given).
PObj::CPtr<IBatch> MakeBatch(int pages, std::vector<std::string> images = {})
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CArray<PObj::CUnicodeString> paths;
    if (images.empty())
        images.push_back(PagePath());
    for (int i = 0; i < pages; i++) {
        const std::string& path = images[static_cast<size_t>(i) % images.size()];
        paths.Add(PObj::CUnicodeString(path.data(), static_cast<int>(path.size()), PObj::CP_UTF8));
    }
    CBatchPagesArray added;
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
    return batch;
}

// Reads every page again (flag 2), polling as the application does.
void ReadAll(IBatch* batch, bool inParallel)
{
    CBatchPagesArray pages;
    for (int i = 0; i < batch->GetPages()->GetCount(); i++)
        pages.Add(batch->GetPages()->GetItem(i));
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(2);
    operation->SetPages(pages);
    operation->Start(nullptr, nullptr, inParallel);
    while (!operation->IsCompleted()) {
        operation->Update();
        if (!operation->IsCompleted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    operation->Finish();
}

void BM_EngineReadsOnePage(benchmark::State& state)
{
    CPoolSize pool(1);
    PObj::CPtr<IBatch> batch = MakeBatch(1);
    ReadAll(batch, false);  // loads the reader and its language once
    for (auto _ : state)
        ReadAll(batch, false);
    batch->Close();
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainTesseractReadsOnePage(benchmark::State& state)
{
    Pix* pix = pixRead(PagePath().c_str());
    PelmBenchmarks::PlainTesseractReads(state, pix);
    pixDestroy(&pix);
    state.SetItemsProcessed(state.iterations());
}

// Argument: the pool size.
void BM_EightPagesOnThePool(benchmark::State& state)
{
    CPoolSize pool(static_cast<int>(state.range(0)));
    PObj::CPtr<IBatch> batch = MakeBatch(8);
    ReadAll(batch, true);  // every worker's reader loaded
    for (auto _ : state)
        ReadAll(batch, true);
    batch->Close();
    state.SetItemsProcessed(state.iterations() * 8);
}

// Processor time of the whole process so far (every thread), in seconds.
double ProcessSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Six prose pages, upright, as scanned askew (turned by a quarter, a half and three quarters,
// skewed by 3 and -6 degrees, then turned by a quarter and skewed by 1 degree) or photographed
// (the light falling off by 40 to 60 %, every other one with a shadowed edge, tilted by up to
// 0.8 degrees, as JPEG of quality 50 to 60); written once.
enum TProseScan { PS_Upright, PS_Askew, PS_Photographed };

const std::vector<std::string>& ProsePaths(TProseScan scan)
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    static std::vector<std::string> paths[3];
    std::vector<std::string>& made = paths[scan];
    if (!made.empty())
        return made;
    const struct {
        int Turns;
        double Degrees;
    } scans[] = {{1, 0}, {2, 0}, {3, 0}, {0, 3}, {0, -6}, {1, 1}};
    for (size_t i = 0; i < sizeof scans / sizeof scans[0]; i++) {
        PageGenerator::CPage page = PageGenerator::ProsePage(i + 20);
        Pix* upright = PageGenerator::Render(page);
        Pix* pix = nullptr;
        if (scan == PS_Photographed) {
            const PageGenerator::CPhotoLook look{0.4 + 0.04 * static_cast<double>(i), i % 2 == 1,
                                                 (i % 2 ? -0.8 : 0.6) + 0.05 * static_cast<double>(i),
                                                 50 + 2 * static_cast<int>(i)};
            pix = PageGenerator::Photographed(upright, look, static_cast<unsigned>(i) + 1);
        } else {
            pix = scan == PS_Askew ? PageGenerator::Turned(upright, scans[i].Turns, scans[i].Degrees) : pixClone(upright);
        }
        static const char* const stems[] = {"upright", "askew", "photo"};
        const std::string name = stems[scan] + std::to_string(i) + (scan == PS_Photographed ? ".jpg" : ".png");
        PObj::CString bytes = PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(name.c_str())).CreateString(PObj::CP_UTF8);
        made.emplace_back(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
        if (scan == PS_Photographed)
            pixWrite(made.back().c_str(), pix, IFF_JFIF_JPEG);
        else
            PageGenerator::WritePng(pix, made.back());
        pixDestroy(&pix);
        pixDestroy(&upright);
    }
    return made;
}

// Argument 0: the upright pages with orientation detection and enhancement off; 1: the askew
// pages with both on; 2: the photographed pages with both on. Each run reads new pages, whose
// layout is still to be found (and the askew ones set upright and level first).
void BM_ProsePagesOnOneThread(benchmark::State& state)
{
    const auto scan = static_cast<TProseScan>(state.range(0));
    const bool askew = scan != PS_Upright;
    CPoolSize pool(1);
    const std::vector<std::string>& paths = ProsePaths(scan);
    auto read = [&] {
        PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
        batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                    askew);
        PObj::CArray<PObj::CUnicodeString> files;
        for (const std::string& path : paths)
            files.Add(PObj::CUnicodeString(path.data(), static_cast<int>(path.size()), PObj::CP_UTF8));
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(files, false, nullptr, nullptr, nullptr, added);
        return batch;
    };
    {
        PObj::CPtr<IBatch> warm = read();
        ReadAll(warm, false);  // loads the readers (and the orientation data) once
        warm->Close();
    }
    // The process's processor time of the reading too: on a busy machine it varies less than the
    // time on the clock.
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PObj::CPtr<IBatch> batch = read();
        const double before = ProcessSeconds();
        state.ResumeTiming();
        ReadAll(batch, false);
        state.PauseTiming();
        cpu += ProcessSeconds() - before;
        batch->Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
    state.counters["cpu_ms_per_page"] = cpu * 1000 / static_cast<double>(state.iterations() * paths.size());
}

// What the application's run gives the operation: a Cancel the benchmark presses, and the pages
// finished so far.
class CCancelButton : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return pressed; }
    void ReportPercentage(int) override {}
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override { ended = true; }
    bool pressed = false, ended = false;
};

class CPagesDone : public IPagesProcessingCallback {
public:
    void ReportPagesProcessingProgress(int done, int) override { this->done = done; }
    void NotifyBeginProcessingPage(IBatchPage*) override {}
    void NotifyEndProcessingPage(IBatchPage*) override {}
    void NotifyPageProcessingMessage(IBatchPage*, const PObj::CUnicodeString&, Engine::TWarningSeverity,
                                     Engine::TBatchPageWarningType) override {}
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override {}
    void ReportPagePercentage(IBatchPage*, int) override {}
    int done = 0;
};

// Cancel to idle: eight scanned A4 pages of prose (300 dpi) read on a pool of four, cancelled once
// the first page is done; the time from Cancel until the operation has told its end (target: 0.5 s
// at most). The pages being read when Cancel comes are the ones the cancel could wait for.
void BM_CancelToEnd(benchmark::State& state)
{
    CPoolSize pool(4);
    PObj::CPtr<IBatch> batch = MakeBatch(8, ProsePaths(PS_Upright));
    ReadAll(batch, true);  // every worker's reader loaded
    for (auto _ : state) {
        CBatchPagesArray pages;
        for (int i = 0; i < batch->GetPages()->GetCount(); i++)
            pages.Add(batch->GetPages()->GetItem(i));
        // The operation holds its callbacks (and lets them go with its last reference).
        PObj::CPtr<CCancelButton> cancelButton(new CCancelButton);
        PObj::CPtr<CPagesDone> pagesDone(new CPagesDone);
        CCancelButton& cancel = *cancelButton;
        CPagesDone& done = *pagesDone;
        PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(2);
        operation->SetPages(pages);
        operation->Start(cancelButton.Ptr(), pagesDone.Ptr(), true);
        while (!operation->IsCompleted() && done.done < 1) {
            operation->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto pressed = std::chrono::steady_clock::now();
        cancel.pressed = true;
        while (!operation->IsCompleted()) {
            operation->Update();
            if (!operation->IsCompleted())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count());
        operation->Finish();
        state.counters["pages_read"] = done.done;
    }
    batch->Close();
}

}  // namespace

BENCHMARK(BM_ProsePagesOnOneThread)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainTesseractReadsOnePage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_EngineReadsOnePage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_EightPagesOnThePool)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CancelToEnd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv)
{
    PelmBenchmarks::LimitReaderThreads(argv);
    PelmBenchmarks::ReadWithTesseract();
    PelmBenchmarks::RunBenchmarks(argc, argv);
    return 0;
}
