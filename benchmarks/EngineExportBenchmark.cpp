// Export to PDF: 100 generated A4 colour pages at 200 dpi of a folder batch, read by the test
// reader, exported to one PDF with the text over the page image (mode 1), against writing the same
// page images as PNG files with pixWrite, in the same run. Target: the PDF at most twice the PNG
// time. The counter peak_growth_mb is how much the process's peak resident memory grew during the
// export: pages are prepared a few at a time ahead of the writer (two for each of its threads), so
// it stays at a few page images (one is 15 MB).
//
// Export to PDF as Pelmark does it: 10 generated A4 colour pages at 300 dpi (2480 x 3508, two columns
// of English, a ruled table and a picture, as PelmarkSamplePage draws them) of a folder batch, read
// by the test reader, exported with the default PDF options (the text under the page image, JPEG
// page images), on one thread (the deterministic session mode; argument 0) and on the export's
// threads (argument 1), in the same run. Target: on 4 cores the threads at least 1.5 times as fast
// (decoding the batch's page files, which the threads share out, is most of the work).
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <sys/resource.h>

#include "EngineTesting.h"
#include "PageGenerator.h"
#include "Image/ImagePix.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

const int PageCount = 100;
const int Width = 1654, Height = 2339, Resolution = 200;

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

CTempFolder& Scratch()
{
    static CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    return folder;
}

// A colour page: a tinted background, two columns of dark word-like bars and a coloured picture,
// with the test reader's text beside it.
PObj::CUnicodeString PageImage()
{
    const std::string path = Utf8(Scratch().GetName()) + "/page.png";
    Pix* pix = pixCreate(Width, Height, 32);
    l_uint32 background = 0, ink = 0;
    composeRGBPixel(246, 242, 232, &background);
    composeRGBPixel(25, 25, 40, &ink);
    pixSetAllArbitrary(pix, background);
    for (int column = 0; column < 2; column++)
        for (int line = 150; line < 1400; line += 45)
            for (int x = 120 + column * 720; x < 120 + column * 720 + 660; x++) {
                if ((x / 30) % 5 == 4)
                    continue;  // the gap between words
                for (int y = line; y < line + 18; y++)
                    pixSetPixel(pix, x, y, ink);
            }
    for (int y = 1500; y < 2200; y++)
        for (int x = 200; x < 1450; x++) {
            l_uint32 value = 0;
            composeRGBPixel((x * 255) / Width, (y * 255) / Height, 128 + (x + y) % 100, &value);
            pixSetPixel(pix, x, y, value);
        }
    pixSetResolution(pix, Resolution, Resolution);
    pixWrite(path.c_str(), pix, IFF_PNG);
    pixDestroy(&pix);
    std::ofstream text(path + ".txt");
    text << "text 120 150 780 1400 English\n";
    for (int i = 0; i < 12; i++)
        text << "> The harbour ledger lists every ship that came in, with its cargo and its master.\n";
    text << "text 840 150 1500 1400 English\n";
    for (int i = 0; i < 12; i++)
        text << "> Tides, weather and the pilots on duty are noted beside each arrival.\n";
    text << "picture 200 1500 1450 2200\n";
    return PObj::CUnicodeString(path.c_str());
}

struct CBatchOfPages {
    CBatchOfPages()
    {
        // The pages are read by the test reader.
        PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
        dynamic_cast<IBinaryAttributes*>(debug.Ptr())->ChangeAttributes(0, Engine::DEA_TestReader);
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(PObj::FileSystem::Merge(Scratch().GetName(), L"batch"));
        const PObj::CUnicodeString image = PageImage();
        PObj::CArray<PObj::CUnicodeString> paths;
        for (int i = 0; i < PageCount; i++)
            paths.Add(image);
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
        PObj::CPtr<IBatchOperation> read = batch->GetProcessor()->CreateRecognitionOperation(0);
        read->SetPages(pages);
        IBatchProcessor::ExecuteBatchOperationInproc(read, nullptr, nullptr);
        batch->GetOptions()->ExportOptions()->PDFExportOptions()->SetMode(Engine::PEM_TextOverImage);
    }
    ~CBatchOfPages() { batch->Close(); }
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

CBatchOfPages& Batch()
{
    static CBatchOfPages batch;
    return batch;
}

// Ten sample pages, each with the test reader's text beside it.
struct CA4Pages {
    CA4Pages()
    {
        PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
        dynamic_cast<IBinaryAttributes*>(debug.Ptr())->ChangeAttributes(0, Engine::DEA_TestReader);
        const std::string folder = Utf8(Scratch().GetName());
        PObj::CArray<PObj::CUnicodeString> paths;
        for (int i = 1; i <= 10; i++) {
            PageGenerator::CPage page = PageGenerator::TwoColumnPage(static_cast<unsigned>(i), 120, true);
            const std::string path = folder + "/a4-" + std::to_string(i) + ".png";
            if (!PageGenerator::WritePng(page, path))
                throw std::runtime_error("the sample page was not written");
            std::ofstream text(path + ".txt");
            for (const PageGenerator::CText& written : page.Texts) {
                text << "text " << written.Left << " " << written.Top << " " << written.Left + written.Width << " "
                     << written.Bottom << " English\n";
                const std::vector<std::string> words = PageGenerator::WordsOf(written.Text);
                for (size_t w = 0; w < words.size(); w += 6) {
                    text << ">";
                    for (size_t k = w; k < words.size() && k < w + 6; k++)
                        text << " " << words[k];
                    text << "\n";
                }
            }
            text << "table 400 1900 2000 2200 3 3\n> Item\n> Count\n> Price\n> river\n> 12\n> 4.50\n> garden\n> 305\n"
                    "> 17.25\n";
            text << "picture 640 2500 1840 3200\n";
            paths.Add(PObj::CUnicodeString(path.c_str()));
        }
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(PObj::FileSystem::Merge(Scratch().GetName(), L"a4-batch"));
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
        PObj::CPtr<IBatchOperation> read = batch->GetProcessor()->CreateRecognitionOperation(0);
        read->SetPages(pages);
        IBatchProcessor::ExecuteBatchOperationInproc(read, nullptr, nullptr);
        batch->GetPages()->Commit();
    }
    ~CA4Pages() { batch->Close(); }
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

long PeakResidentKb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ExportPdfTextOverImage(benchmark::State& state)
{
    CBatchOfPages& pages = Batch();
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(Scratch().GetName(), L"export.pdf");
    const long before = PeakResidentKb();
    for (auto _ : state) {
        const uint32_t result = pages.batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile,
                                                                   pages.pages, target, nullptr, nullptr);
        if (result != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["peak_growth_mb"] = static_cast<double>(PeakResidentKb() - before) / 1024.0;
    state.SetItemsProcessed(state.iterations() * PageCount);
}

// Argument: 0 on one thread, 1 on the export's threads.
void BM_ExportPdfA4Pages(benchmark::State& state)
{
    static CA4Pages pages;
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    const uint32_t modes = session->GetModes();
    session->SetModes(state.range(0) == 0 ? modes | Engine::SM_Deterministic : modes & ~Engine::SM_Deterministic);
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(Scratch().GetName(), L"a4.pdf");
    for (auto _ : state) {
        const uint32_t result = pages.batch->GetExporter()->Export(Engine::BEF_PDF, Engine::FEM_SingleFile, pages.pages,
                                                                   target, nullptr, nullptr);
        if (result != 0)
            state.SkipWithError("the export failed");
    }
    session->SetModes(modes);
    state.SetItemsProcessed(state.iterations() * pages.pages.Size());
}

void BM_WritePngPages(benchmark::State& state)
{
    CBatchOfPages& pages = Batch();
    const std::string folder = Utf8(Scratch().GetName());
    for (auto _ : state) {
        for (int i = 0; i < pages.pages.Size(); i++) {
            IBatchPage* page = pages.pages[i];
            EngineTesting::CPageLocked locked(page);
            PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
            Pix* pix = Image::PixFromImage(image.Ptr());
            pixWrite((folder + "/page" + std::to_string(i) + ".png").c_str(), pix, IFF_PNG);
            pixDestroy(&pix);
        }
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

}  // namespace

BENCHMARK(BM_ExportPdfTextOverImage)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportPdfA4Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WritePngPages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
