// Reading accuracy and time per kind of page: the generated table of real prose (plain, two
// columns, numbered clauses, nested lists, headings, a grey background, noise, blur, JPEG at
// quality 40, 200 dpi) read through the engine's recognition operation on one thread, and by a
// plain whole-page Tesseract read (automatic page layout, as its command line) of the same images
// in the same run. Accuracy is the share of the source's words found in reading order. Targets:
// the engine at most half a point below the plain read on every kind, and at most 1.3 times its
// time. The barcode search of the page (part of the engine's time) is shown apart. Tesseract's OpenMP threads are limited to one before anything loads them: the program
// starts itself again with the variable set when it is missing.
//
// EngineAccuracyBenchmark [pages per kind (2)] [-v]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "../platform/Engine/src/Barcodes.h"
#include "../platform/Engine/src/ReadingLayout.h"
#include "EngineBenchmarking.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "ProsePages.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The words of the page's text blocks (table cells included) in document order.
std::vector<std::string> PageWords(IBatchPage* page)
{
    std::wstring text;
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
    for (int b = 0; b < blocks.Size(); b++) {
        if (blocks[b]->GetType() != Engine::BT_Text)
            continue;
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[b]->GetId());
        const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
        for (int t = 0; texts && t < texts->Size(); t++) {
            IText* read = (*texts)[t]->GetAsText();
            for (int p = 0; read && p < read->GetParagraphsCount(); p++)
                text += EngineTesting::TextOf(read->GetParagraph(p)) + L"\n";
        }
    }
    return PageGenerator::WordsOf(EngineTesting::Utf8Of(PObj::CUnicodeString(text.c_str())));
}

// Reads the page through the recognition operation on this thread, and answers its words.
std::vector<std::string> EngineRead(IBatch* batch, IBatchPage* page, double& seconds)
{
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(page));
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    operation->SetPages(pages);
    const Clock::time_point start = Clock::now();
    operation->Start(nullptr, nullptr, false);
    while (!operation->IsCompleted())
        operation->Update();
    seconds = SecondsSince(start);
    operation->Finish();
    batch->GetPages()->LockPage(page);
    std::vector<std::string> words = PageWords(page);
    batch->GetPages()->UnlockPage(page);
    return words;
}

struct CTotals {
    double engineFound = 0, plainFound = 0, words = 0, engineSeconds = 0, plainSeconds = 0, barcodeSeconds = 0;
    int pages = 0;
    void Add(const CTotals& other)
    {
        engineFound += other.engineFound;
        plainFound += other.plainFound;
        words += other.words;
        engineSeconds += other.engineSeconds;
        plainSeconds += other.plainSeconds;
        barcodeSeconds += other.barcodeSeconds;
        pages += other.pages;
    }
    void Print(const char* name) const
    {
        const double engine = 100 * engineFound / words, plain = 100 * plainFound / words;
        const double ratio = engineSeconds / plainSeconds;
        std::printf("%-18s %5d %9.2f %9.2f %+7.2f %9.2f %9.2f %6.2fx %9.3f %s\n", name, pages, engine, plain,
                    engine - plain, engineSeconds / pages, plainSeconds / pages, ratio, barcodeSeconds / pages,
                    engine >= plain - 0.5 && ratio <= 1.3 ? "" : "(off target)");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    PelmBenchmarks::LimitReaderThreads(argv);
    const int perKind = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    // -v: the words of each page the two read differently.
    const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
    PelmBenchmarks::ReadWithTesseract();
    PObj::CPtr<IBackgroundProcessesManager> manager =
        PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager");
    manager->SetProcessesCount(1);

    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    // A new document seeks barcodes.
    batch->GetOptions()->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, true);
    tesseract::TessBaseAPI api;
    api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
    api.SetVariable("debug_file", "/dev/null");
    api.SetPageSegMode(tesseract::PSM_AUTO);

    std::vector<PageGenerator::CProsePage> table = PageGenerator::ProsePageTable(PageGenerator::ProseKinds(), perKind);
    std::printf("%-18s %5s %9s %9s %7s %9s %9s %7s %9s\n", "kind", "pages", "engine %", "plain %", "diff", "engine s",
                "plain s", "time", "barcode s");
    CTotals all;
    bool warmed = false;
    size_t checkBlocks = 0, checkWords = 0;
    for (PageGenerator::TProseKind kind : PageGenerator::ProseKinds()) {
        CTotals totals;
        for (PageGenerator::CProsePage& page : table) {
            if (page.Kind != kind)
                continue;
            Pix* pix = PageGenerator::RenderProsePage(page);
            const PObj::CString path =
                PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(std::to_wstring(all.pages + totals.pages).c_str()) + L".png")
                    .CreateString(PObj::CP_UTF8);
            pixWrite(path.Ptr(), pix, IFF_PNG);
            PObj::CArray<PObj::CUnicodeString> paths;
            paths.Add(PObj::CUnicodeString(path.Ptr(), path.Length(), PObj::CP_UTF8));
            CBatchPagesArray added;
            batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
            double seconds = 0;
            if (!warmed) {
                // Loads the reader and its language once, on a batch of its own: a page read again
                // is read block by block.
                PObj::CPtr<IBatch> warm = EngineTesting::CreateMemoryBatch();
                CBatchPagesArray warmPages;
                warm->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, warmPages);
                EngineRead(warm, warmPages[0], seconds);
                warm->Close();
                warmed = true;
            }
            size_t blocksBefore = 0, wordsBefore = 0, blocksAfter = 0, wordsAfter = 0;
            EngineImpl::PageCheckCounts(blocksBefore, wordsBefore);
            const std::vector<std::string> engine = EngineRead(batch, added[0], seconds);
            EngineImpl::PageCheckCounts(blocksAfter, wordsAfter);
            checkBlocks += blocksAfter - blocksBefore;
            checkWords += wordsAfter - wordsBefore;
            totals.engineSeconds += seconds;

            Pix* read = pixRead(path.Ptr());
            const Clock::time_point searched = Clock::now();
            EngineImpl::DecodeBarcodes(read);
            totals.barcodeSeconds += SecondsSince(searched);
            const Clock::time_point start = Clock::now();
            api.SetImage(read);
            api.SetSourceResolution(page.Resolution);
            char* text = api.GetUTF8Text();
            totals.plainSeconds += SecondsSince(start);
            const std::vector<std::string> plain = PageGenerator::WordsOf(text ? text : "");
            delete[] text;
            api.Clear();
            pixDestroy(&read);
            pixDestroy(&pix);

            const std::vector<std::string> expected = PageGenerator::ProseWords(page);
            const double count = static_cast<double>(expected.size());
            totals.engineFound += PageGenerator::WordAccuracy(expected, engine) * count;
            totals.plainFound += PageGenerator::WordAccuracy(expected, plain) * count;
            totals.words += count;
            totals.pages++;
            if (verbose && PageGenerator::WordAccuracy(expected, engine) != PageGenerator::WordAccuracy(expected, plain)) {
                std::printf("%s:\n  engine:", page.Name.c_str());
                for (const std::string& word : engine)
                    std::printf(" %s", word.c_str());
                std::printf("\n  plain:");
                for (const std::string& word : plain)
                    std::printf(" %s", word.c_str());
                std::printf("\n");
            }
        }
        totals.Print(PageGenerator::ProseKindName(kind));
        all.Add(totals);
    }
    all.Print("all");
    std::printf("check for lost words: %zu blocks added with %zu words on %d pages\n", checkBlocks, checkWords, all.pages);
    api.End();
    batch->Close();
    return 0;
}
