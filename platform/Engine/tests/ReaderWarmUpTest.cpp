// The warm-up of page readers: the background-processes manager loads a reader per worker for the
// options' languages on threads of its own, the first pages of a recognition take them instead of
// loading their own, and a process may exit while they load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../src/ReadingTesseract.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

class ReaderWarmUp : public ReadingTesting::CReadingFixture {
protected:
    void SetUp() override
    {
        CReadingFixture::SetUp();
        manager = PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager");
        savedProcesses = manager->GetProcessesCount();
        manager->SetProcessesCount(3);
        EngineImpl::WaitForReaderWarmUps();
        EngineImpl::DropIdleReaders();
    }
    void TearDown() override
    {
        EngineImpl::WaitForReaderWarmUps();
        manager->SetProcessesCount(savedProcesses);
        CReadingFixture::TearDown();
    }

    // New options reading in the languages (internal names), seeking the orientation or not.
    static PObj::CPtr<IBatchOptions> OptionsFor(const std::vector<const wchar_t*>& languages, bool orientation = false)
    {
        PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
        PObj::CPtr<IBatchRecognitionLanguage> language =
            PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
        PObj::CArray<PObj::CUnicodeString> names;
        for (const wchar_t* name : languages)
            names.Add(PObj::CUnicodeString(name));
        language->SetNames(names);
        options->OCROptions()->SetRecognitionLanguage(language);
        options->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation, orientation);
        return options;
    }

    PObj::CPtr<IBatchPage> WordsPage(unsigned seed, const std::string& name)
    {
        PageGenerator::CPage page;
        page.Width = 900;
        page.Height = 240;
        PageGenerator::CText text;
        text.Left = 60;
        text.Top = 60;
        text.Width = 780;
        text.Text = PageGenerator::SampleWords(seed, 6);
        page.Texts.push_back(text);
        return AddPage(page, name);
    }

    PObj::CPtr<IBackgroundProcessesManager> manager;
    int savedProcesses = 1;
};

// Loading a reader takes a good part of a second, so the pool is still empty when the warm-up
// returns; it ends with a reader per worker, then loads nothing while enough are idle, and never
// more than the pool keeps.
TEST_F(ReaderWarmUp, LoadsAReaderPerWorkerInTheBackgroundAndNoMoreThanThePoolKeeps)
{
    const size_t loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(OptionsFor({L"English"}));
    EXPECT_EQ(0u, EngineImpl::IdleReadersCount());
    EXPECT_TRUE(manager->IsWarmedUp());
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(3u, EngineImpl::IdleReadersCount());
    EXPECT_EQ(loaded + 3, EngineImpl::LoadedReadersCount());

    manager->WarmUp(OptionsFor({L"English"}));
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(3u, EngineImpl::IdleReadersCount());
    EXPECT_EQ(loaded + 3, EngineImpl::LoadedReadersCount());

    // Eight are kept per language set.
    manager->SetProcessesCount(9);
    manager->WarmUp(OptionsFor({L"English"}));
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(8u, EngineImpl::IdleReadersCount());
    EXPECT_EQ(loaded + 8, EngineImpl::LoadedReadersCount());
    manager->EndOfRun();
    EXPECT_FALSE(manager->IsWarmedUp());
}

// A recognition started at once after the warm-up (its workers ask while the readers still load)
// reads with the warmed readers and loads none of its own.
TEST_F(ReaderWarmUp, ARecognitionRightAfterReadsWithTheWarmedReaders)
{
    CBatchPagesArray pages;
    for (unsigned i = 0; i < 3; i++)
        pages.Add(WordsPage(40 + i, "page" + std::to_string(i)));
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation, true);
    const size_t loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(batch->GetOptions());
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(pages));
    EXPECT_EQ(loaded + 3, EngineImpl::LoadedReadersCount());
    EXPECT_EQ(3u, EngineImpl::IdleReadersCount());
    for (int i = 0; i < pages.Size(); i++) {
        ReadingTesting::CLocked locked(batch, pages[i]);
        EXPECT_FALSE(ReadingTesting::PageText(pages[i]).empty());
    }
}

// A reading operation warms the readers of the workers that get a page as it starts (they load
// while the workers take their pages' images); an operation that does not read warms none.
TEST_F(ReaderWarmUp, AReadingOperationWarmsTheReadersOfItsBusyWorkersOnly)
{
    PObj::CPtr<IBatchPage> page = WordsPage(11, "alone");
    const size_t loaded = EngineImpl::LoadedReadersCount();
    PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
    CBatchPagesArray pages;
    pages.Add(page);
    Run(batch->GetProcessor()->CreateImageOperation(Engine::IO_Deskew, nullptr), pages, *callbacks);
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(loaded, EngineImpl::LoadedReadersCount());

    // Three workers, one page.
    EXPECT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(loaded + 1, EngineImpl::LoadedReadersCount());
    EXPECT_EQ(1u, EngineImpl::IdleReadersCount());
}

TEST_F(ReaderWarmUp, TheTestsReaderLoadsNothing)
{
    debug->SetAttribute(Engine::DEA_TestReader, true);
    const size_t loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(OptionsFor({L"English"}));
    EXPECT_TRUE(manager->IsWarmedUp());
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(loaded, EngineImpl::LoadedReadersCount());
    EXPECT_EQ(0u, EngineImpl::IdleReadersCount());
}

// A language without data ends the warm-up quietly; the reading reports it as ever.
TEST_F(ReaderWarmUp, ALanguageThatCannotBeLoadedEndsTheWarmUpQuietly)
{
    const std::vector<std::vector<const wchar_t*>> cases = {{L"Yiddish"}, {L"NoSuchLanguage"}, {L"English", L"Yiddish"}};
    const size_t loaded = EngineImpl::LoadedReadersCount();
    for (const auto& languages : cases) {
        manager->WarmUp(OptionsFor(languages, true));
        EngineImpl::WaitForReaderWarmUps();
        EXPECT_EQ(loaded, EngineImpl::LoadedReadersCount());
        EXPECT_EQ(0u, EngineImpl::IdleReadersCount());
    }

    PObj::CPtr<IBatchPage> page = WordsPage(7, "yiddish");
    batch->GetOptions()->OCROptions()->SetRecognitionLanguage(OptionsFor({L"Yiddish"})->OCROptions()->GetRecognitionLanguage());
    manager->WarmUp(batch->GetOptions());
    EXPECT_NE(0u, RecognizePage(page) & Engine::PPR_NotAllPagesProcessed);
    EXPECT_NE(std::string::npos, EngineTesting::Utf8Of(page->GetErrorText()).find("Yiddish"));
}

// A lease of a set being warmed, with none idle, takes a warmed reader rather than loading its
// own; one the warm-up has none for loads its own, and so does one of a set the warm-up could not
// load.
TEST_F(ReaderWarmUp, ALeaseWaitsForTheReadersBeingWarmed)
{
    const std::string english = "eng";
    manager->SetProcessesCount(1);
    size_t loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(OptionsFor({L"English"}));
    {
        EngineImpl::CReaderLease lease(english);
        EXPECT_EQ(loaded + 1, EngineImpl::LoadedReadersCount());
        EXPECT_EQ(0u, EngineImpl::IdleReadersCount());
    }
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(1u, EngineImpl::IdleReadersCount());

    // One reader warmed, two leases held at once: the second loads its own.
    EngineImpl::DropIdleReaders();
    loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(OptionsFor({L"English"}));
    std::vector<std::thread> leases;
    std::atomic<int> leased{0};
    for (int i = 0; i < 2; i++)
        leases.emplace_back([&] {
            try {
                EngineImpl::CReaderLease lease(english);
                leased++;
                // Both held at once: the second cannot have the first's back.
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (leased < 2 && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } catch (PObj::CException* e) {
                e->Delete();
            }
        });
    for (std::thread& thread : leases)
        thread.join();
    EXPECT_EQ(2, leased.load());
    EXPECT_EQ(loaded + 2, EngineImpl::LoadedReadersCount());
    EngineImpl::WaitForReaderWarmUps();
    EXPECT_EQ(2u, EngineImpl::IdleReadersCount());

    EngineImpl::DropIdleReaders();
    loaded = EngineImpl::LoadedReadersCount();
    manager->WarmUp(OptionsFor({L"Yiddish"}));
    {
        EngineImpl::CReaderLease lease(english);
        EXPECT_EQ(loaded + 1, EngineImpl::LoadedReadersCount());
    }
}

// A process that exits while its readers are warmed (loading the backing module, finding the
// installed languages, loading languages and orientation data) ends cleanly, and the warm-up has
// ended before the handlers registered ahead of it (destructors of statics made before) run: each
// case runs in a fresh process of this program.
TEST_F(ReaderWarmUp, AProcessExitingDuringTheWarmUpEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exits that land while the warm-up threads load the language data (a busy single core took
    // 260 to 520 ms to get there) as well as before and after.
    for (const int milliseconds : {0, 30, 260, 300, 460, 520, 900}) {
        EXPECT_EXIT(
            {
                std::atexit([] {
                    if (EngineImpl::IsWarmingReaders())
                        std::_Exit(3);
                });
                manager->WarmUp(OptionsFor({L"English"}, true));
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "exit after " << milliseconds << " ms";
    }
}

}  // namespace
