// What a reading run answers: its result word, pages it could not read (their image damaged,
// gone, or past the pixel limit) while it reads the others, blank and tiny pages, cancellation,
// and the uncertain characters of poor print.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include <leptonica/allheaders.h>

#include "../src/Operation.h"
#include "../src/ReadingTesseract.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::CLocked;

PageGenerator::CPage WordsPage(unsigned seed, std::string& words, int count = 12)
{
    PageGenerator::CPage page;
    page.Width = 1000;
    page.Height = 400;
    PageGenerator::CText text;
    text.Left = 60;
    text.Top = 60;
    text.Width = 880;
    text.Text = words = PageGenerator::SampleWords(seed, count);
    page.Texts.push_back(text);
    return page;
}

// The bytes of a PNG file whose header claims the size (and holds no pixels).
std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be(static_cast<uint32_t>(data.size())) + body + be(static_cast<uint32_t>(crc));
    };
    const std::string ihdr = be(width) + be(height) + std::string{1, 0, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

class ReadingResults : public ReadingTesting::CReadingFixture {
protected:
    std::set<std::string> PageFiles()
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root + "/batch/pages"))
            if (entry.path().extension() == ".png")
                files.insert(entry.path().string());
        return files;
    }
    // Adds the page and answers the file the batch keeps its image in.
    std::string AddAndFind(PageGenerator::CPage& page, const std::string& name)
    {
        const std::set<std::string> before = PageFiles();
        AddPage(page, name);
        for (const std::string& file : PageFiles())
            if (!before.count(file))
                return file;
        ADD_FAILURE() << "no page image for " << name;
        return std::string();
    }
    void Reopen()
    {
        batch->Close();
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Open(ReadingTesting::WideOf(root + "/batch"));
    }
    void AllPages(CBatchPagesArray& pages)
    {
        for (int i = 0; i < batch->GetPages()->GetCount(); i++)
            pages.Add(batch->GetPages()->GetItem(i));
    }
};

TEST_F(ReadingResults, ReadingAgainIsNothingToDoUnlessAskedAndChangedTextAsksForSynthesis)
{
    std::string words;
    PageGenerator::CPage generated = WordsPage(51, words);
    PObj::CPtr<IBatchPage> page = AddPage(generated, "again");
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_NothingToDo), RecognizePage(page));
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page, 2));
    CLocked locked(batch, page);
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(words), PageGenerator::WordsOf(ReadingTesting::PageText(page))),
              0.95);
}

TEST_F(ReadingResults, PagesThatCannotBeReadFailWithAMessageWhileTheOthersAreRead)
{
    struct CCase {
        const char* name;
        std::function<void(const std::string& file)> spoil;  // null: left as it is
    } cases[] = {
        {"fine", nullptr},
        {"damaged", [](const std::string& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not an image"; }},
        {"empty", [](const std::string& file) { std::ofstream(file, std::ios::binary | std::ios::trunc); }},
        {"gone", [](const std::string& file) { std::remove(file.c_str()); }},
        {"past the pixel limit",
         [](const std::string& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << PngHeaderOnly(90000, 90000); }},
        {"also fine", nullptr},
    };
    std::vector<std::string> files, words(std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        PageGenerator::CPage generated = WordsPage(60 + static_cast<unsigned>(i), words[i]);
        files.push_back(AddAndFind(generated, cases[i].name));
    }
    batch->Close();
    for (size_t i = 0; i < std::size(cases); i++)
        if (cases[i].spoil)
            cases[i].spoil(files[i]);
    Reopen();
    CBatchPagesArray pages;
    AllPages(pages);
    ASSERT_EQ(static_cast<int>(std::size(cases)), pages.Size());
    PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_NotAllPagesProcessed | Engine::PPR_DocumentSynthesysNeeded),
              Run(operation, pages, *callbacks));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        IBatchPage* page = pages[static_cast<int>(i)];
        const bool fine = !cases[i].spoil;
        EXPECT_EQ(fine, page->IsRecognized());
        EXPECT_EQ(fine, page->GetErrorText().IsEmpty()) << EngineTesting::Utf8Of(page->GetErrorText());
        bool told = false;
        for (const auto& message : callbacks->messages)
            told = told || (message.Page == page->GetNumber() && message.Severity == Engine::WS_Error);
        EXPECT_EQ(!fine, told);
        if (std::string(cases[i].name) == "past the pixel limit") {
            EXPECT_NE(std::string::npos, EngineTesting::Utf8Of(page->GetErrorText()).find("too large"));
        }
        if (fine) {
            CLocked locked(batch, page);
            EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(words[i]),
                                                  PageGenerator::WordsOf(ReadingTesting::PageText(page))),
                      0.95);
        }
    }
    // The pages that failed are still there, with their numbers, after the batch is opened again.
    Reopen();
    ASSERT_EQ(static_cast<int>(std::size(cases)), batch->GetPages()->GetCount());
    for (int i = 0; i < batch->GetPages()->GetCount(); i++)
        EXPECT_EQ(i + 1, batch->GetPages()->GetItem(i)->GetNumber());
    EXPECT_TRUE(batch->GetPages()->GetItem(0)->IsRecognized());
}

TEST_F(ReadingResults, BlankAndTinyPagesHaveNoBlocksAndNoError)
{
    struct CCase {
        const char* name;
        int width, height;
    } cases[] = {{"blank", 800, 600}, {"one pixel", 1, 1}, {"one line of pixels", 500, 1}};
    CBatchPagesArray pages;
    for (const CCase& c : cases) {
        Pix* pix = pixCreate(c.width, c.height, 8);
        pixSetAll(pix);
        pixSetResolution(pix, 300, 300);
        pages.Add(AddImage(pix, c.name));
        pixDestroy(&pix);
    }
    const uint32_t result = Recognize(pages);
    EXPECT_EQ(0u, result & Engine::PPR_NotAllPagesProcessed);
    for (int i = 0; i < pages.Size(); i++) {
        SCOPED_TRACE(cases[i].name);
        CLocked locked(batch, pages[i]);
        EXPECT_TRUE(pages[i]->IsRecognized());
        EXPECT_TRUE(pages[i]->GetErrorText().IsEmpty());
        EXPECT_TRUE(ReadingTesting::BlocksOf(pages[i], Engine::BS_All).empty());
        int total = -1, uncertain = -1;
        pages[i]->GetSymbolCounts(total, uncertain);
        EXPECT_EQ(0, total);
        EXPECT_EQ(0, uncertain);
    }
}

TEST_F(ReadingResults, CancellingStopsHandingOutPages)
{
    CBatchPagesArray pages;
    for (int i = 0; i < 3; i++) {
        std::string words;
        PageGenerator::CPage generated = WordsPage(70 + static_cast<unsigned>(i), words, 6);
        pages.Add(AddPage(generated, "cancel" + std::to_string(i)));
    }
    PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
    callbacks->cancelAfterEnds = 1;
    // The worker waits before its second page, however slowly this thread comes round to the first
    // page's end (which cancels): until the operation has stopped handing out pages, or, were the
    // cancel to leave the pages handed out, until an update after that end is over.
    std::mutex gate;
    bool endTold = false, stoppedSeen = false;
    EngineImpl::SetBeforeTakingPage([&](int taken, const std::function<bool()>& stopped) {
        if (taken != 1)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            if (stopped()) {
                std::lock_guard<std::mutex> guard(gate);
                stoppedSeen = true;
                return;
            }
            {
                std::lock_guard<std::mutex> guard(gate);
                if (endTold)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct CGateRemoved {
        ~CGateRemoved() { EngineImpl::SetBeforeTakingPage({}); }
    } removed;
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    const uint32_t result = Run(operation, pages, *callbacks, false, [&] {
        if (callbacks->ends < 1)
            return;
        std::lock_guard<std::mutex> guard(gate);
        endTold = true;
    });
    // The worker was let go by the operation's stop, not by the gate's bound.
    EXPECT_TRUE(stoppedSeen);
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed),
              result & (Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed));
    EXPECT_EQ(1, callbacks->ends);
    EXPECT_TRUE(pages[0]->IsRecognized());
    EXPECT_FALSE(pages[1]->IsRecognized());
    EXPECT_FALSE(pages[2]->IsRecognized());
}

// A cancel ends the run while a page is being read, without waiting for that read: the page is
// let go (unlocked, told ended, left as it was), the page read before keeps its text, and the
// operation is released while the page's worker still holds it; what that worker reads afterwards
// reaches no page.
TEST_F(ReadingResults, ACancelEndsTheRunWithoutWaitingForThePageBeingRead)
{
    std::vector<std::string> words(2);
    CBatchPagesArray pages;
    for (int i = 0; i < 2; i++) {
        PageGenerator::CPage generated = WordsPage(90 + static_cast<unsigned>(i), words[static_cast<size_t>(i)], 8);
        pages.Add(AddPage(generated, "let go" + std::to_string(i)));
    }
    // Cancelled once the second page's begin is told: its worker has it then.
    class CCancelAtSecondBegin : public ReadingTesting::CCallbacks {
    public:
        bool IsCancelled() override { return begins >= 2; }
        void NotifyBeginProcessingPage(IBatchPage* page) override
        {
            CCallbacks::NotifyBeginProcessingPage(page);
            begins++;
        }
        void NotifyProcessingEnd() override
        {
            CCallbacks::NotifyProcessingEnd();
            endTold = true;
        }
        int begins = 0;
        bool endTold = false;
    };
    PObj::CPtr<CCancelAtSecondBegin> callbacks{new CCancelAtSecondBegin};
    // The worker is held with the second page, before reading it, until the run has let the page
    // go and the operation is released (or a bound passes, were the run to wait for the page).
    std::mutex gate;
    bool letGoSeen = false, released = false, releasedSeen = false;
    EngineImpl::SetBeforeWork([&](int place, const std::function<bool()>& letGo) {
        if (place != 1)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> guard(gate);
                letGoSeen = letGoSeen || letGo();
                if (released) {
                    releasedSeen = true;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct CHoldRemoved {
        ~CHoldRemoved()
        {
            EngineImpl::SetBeforeWork({});
            EngineImpl::WaitForLetGoThreads();
        }
    } removed;
    PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(0);
    const uint32_t result = Run(operation, pages, *callbacks, false);
    EXPECT_TRUE(callbacks->endTold);
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed),
              result & (Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed));
    EXPECT_EQ(2, callbacks->ends);
    // The held worker sees that it was let go when it next looks (on a busy machine that may come
    // after the run's end).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool seen = false; !seen && std::chrono::steady_clock::now() < until;) {
        {
            std::lock_guard<std::mutex> guard(gate);
            seen = letGoSeen;
        }
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Released while the worker still holds the second page: the release does not wait for it.
    operation.Release();
    {
        std::lock_guard<std::mutex> guard(gate);
        EXPECT_TRUE(letGoSeen);
        released = true;
    }
    EngineImpl::WaitForLetGoThreads();
    EXPECT_EQ(0, EngineImpl::LetGoThreadsRunning());
    {
        std::lock_guard<std::mutex> guard(gate);
        EXPECT_TRUE(releasedSeen);
    }
    // Once the worker is done: the first page keeps its words, the second is as it was and can be
    // taken (the run left it unlocked).
    {
        CLocked locked(batch, pages[0]);
        EXPECT_TRUE(pages[0]->IsRecognized());
        EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(words[0]),
                                              PageGenerator::WordsOf(ReadingTesting::PageText(pages[0]))),
                  0.95);
    }
    {
        CLocked locked(batch, pages[1]);
        EXPECT_FALSE(pages[1]->IsRecognized());
        EXPECT_TRUE(ReadingTesting::BlocksOf(pages[1], Engine::BS_All).empty());
        EXPECT_TRUE(pages[1]->GetErrorText().IsEmpty());
    }
    // A run after it reads the second page as any other.
    EXPECT_EQ(0u, RecognizePage(pages[1]) & Engine::PPR_NotAllPagesProcessed);
    CLocked locked(batch, pages[1]);
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::WordsOf(words[1]),
                                          PageGenerator::WordsOf(ReadingTesting::PageText(pages[1]))),
              0.95);
}

// Blurred pale print: the characters the reader is unsure of carry the uncertain flag, and the
// page's symbol counts are those of its text.
TEST_F(ReadingResults, UncertainCharactersOfPoorPrintAreFlaggedAndCounted)
{
    PageGenerator::CPage generated;
    generated.Width = 1000;
    generated.Height = 500;
    PageGenerator::CText text;
    text.Left = 60;
    text.Top = 60;
    text.Width = 880;
    text.Points = 6;
    text.Gray = 0.65;
    text.Text = PageGenerator::SampleWords(80, 30);
    generated.Texts.push_back(text);
    Pix* sharp = PageGenerator::Render(generated);
    ASSERT_TRUE(sharp);
    Pix* blurred = PageGenerator::Blurred(sharp, 3);
    PObj::CPtr<IBatchPage> page = AddImage(blurred, "poor");
    pixDestroy(&blurred);
    pixDestroy(&sharp);
    RecognizePage(page);
    CLocked locked(batch, page);
    int flagged = 0, total = 0;
    std::string all;
    for (IBlock* block : ReadingTesting::BlocksOf(page, Engine::BS_AllTextBlocks)) {
        if (block->GetType() != Engine::BT_Text)
            continue;
        const std::string read = ReadingTesting::TextOfBlock(page, block, &flagged);
        all += read + "\n";
        const PObj::CUnicodeString units = ReadingTesting::WideOf(read);
        const std::wstring wide(units.Ptr(), static_cast<size_t>(units.Length()));
        total += static_cast<int>(std::count_if(wide.begin(), wide.end(),
                                                [](wchar_t c) { return c != L' ' && c != L'\t' && c != L'\n'; }));
    }
    int counted = -1, uncertain = -1;
    page->GetSymbolCounts(counted, uncertain);
    EXPECT_GT(flagged, 0) << all;
    EXPECT_EQ(flagged, uncertain);
    EXPECT_EQ(total, counted);
}

// Readers stay loaded between runs for the next one, unless the batch must not keep them.
TEST_F(ReadingResults, ReadersAreKeptBetweenRunsUnlessTheBatchSaysNot)
{
    std::string words;
    PageGenerator::CPage generated = WordsPage(95, words, 4);
    PObj::CPtr<IBatchPage> page = AddPage(generated, "kept");
    RecognizePage(page, 2);
    EXPECT_GE(EngineImpl::IdleReadersCount(), 1u);
    CBatchProcessingParams params = batch->GetProcessingParams();
    params.Flags |= Engine::BPF_DontCacheRecognizerSession;
    batch->SetProcessingParams(params);
    RecognizePage(page, 2);
    EXPECT_EQ(0u, EngineImpl::IdleReadersCount());
    params.Flags &= ~static_cast<uint32_t>(Engine::BPF_DontCacheRecognizerSession);
    batch->SetProcessingParams(params);
}

}  // namespace
