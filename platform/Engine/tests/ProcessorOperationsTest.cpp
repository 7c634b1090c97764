// The processor's operations: the callback protocol on a pool and on one thread, results,
// cancellation, stopping and releasing, pages deleted or changed during a run, and what the
// test reader puts into pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

using EngineTesting::Utf8Of;

// Logs the callbacks; notes any call that comes on another thread.
class CRecorder : public IProcessingCallback, public IPagesProcessingCallback {
public:
    void PumpMessages() override {}
    // The answer depends on the ends counted so far, so the cancel point is tied to a page and not
    // to time: with cancelAfterEnds at 1 it turns true as soon as the first page is finished. The
    // default of -1 never cancels.
    bool IsCancelled() override { return cancelAfterEnds >= 0 && ends >= cancelAfterEnds; }
    void ReportPercentage(int percent) override
    {
        check();
        // -1 is accepted as well as 0 to 100. A bad value goes into the log instead of failing
        // here, so it shows up where a test compares the whole log or its size.
        if (percent < -1 || percent > 100)
            log.push_back("bad percent");
    }
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override
    {
        note("message " + Utf8Of(text));
    }
    void NotifyProcessingStart() override { note("start"); }
    void NotifyProcessingEnd() override { note("end"); }
    // Progress calls are not logged, since their number would make exact comparisons of the log
    // unstable. They still have to come on the recorder's own thread.
    void ReportPagesProcessingProgress(int done, int remaining) override { check(); }
    void NotifyBeginProcessingPage(IBatchPage* page) override { note("begin " + label(page)); }
    void NotifyEndProcessingPage(IBatchPage* page) override
    {
        // The count and the log entry come before the hooks below. A cancel check made inside the
        // nested Update already sees this end, and "finish" stays in the log even when the
        // callback throws.
        ends++;
        note("finish " + label(page));
        if (reenter)
            reenter->Update();
        if (stopOnEnd)
            stopOnEnd->Stop();
        if (throwOnEnd)
            POBJ_INTERNAL_ERROR();
    }
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                     Engine::TBatchPageWarningType type) override
    {
        note("page message " + label(page) + " " + std::to_string(severity));
        messages.push_back(Utf8Of(text));
    }
    void ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect) override { check(); }
    void ReportPagePercentage(IBatchPage* page, int percent) override { check(); }

    std::string label(IBatchPage* page) const
    {
        // An unknown page gives "?" and is not added to the map, so a callback for a page the test
        // never made appears in the log as such.
        auto found = labels.find(page);
        return found == labels.end() ? "?" : found->second;
    }
    void note(const std::string& text)
    {
        check();
        log.push_back(text);
    }
    void check()
    {
        // The thread is compared with the one that created the recorder, so a recorder has to be
        // created on the thread that will call Update. The flag stays set once raised; one stray
        // call during a long run is enough to be seen.
        if (std::this_thread::get_id() != thread)
            offThread = true;
    }
    size_t count(const std::string& text) const { return static_cast<size_t>(std::count(log.begin(), log.end(), text)); }

    // Keyed by the bare address, which stays valid because the fixture's pages array holds a
    // reference to every page it labels.
    std::map<const IBatchPage*, std::string> labels;
    std::vector<std::string> log, messages;
    std::thread::id thread = std::this_thread::get_id();
    bool offThread = false;
    int cancelAfterEnds = -1, ends = 0;
    bool throwOnEnd = false;
    IBatchOperation* stopOnEnd = nullptr;  // stopped from inside the first end
    IBatchOperation* reenter = nullptr;    // updated again from inside each end
};

// Session modes and the pool size for the life of the object.
class CProcessingMode {
public:
    // The old modes and count are read in the initialiser list, before the body changes them.
    // Members are initialised in the order of their declaration, so session and manager must stay
    // declared ahead of modes and count.
    CProcessingMode(bool deterministic, int processes)
        : session(PObj::CreateObject<IUserSession>(L"Engine.UserSession")),
          manager(PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")),
          modes(session->GetModes()), count(manager->GetProcessesCount())
    {
        // Just the one bit is set or cleared; the session's other modes are passed on as they
        // were.
        session->SetModes(deterministic ? modes | Engine::SM_Deterministic : modes & ~Engine::SM_Deterministic);
        manager->SetProcessesCount(processes);
    }
    // The session and the manager are reached by name and outlive a test, so the old values must
    // go back. The tests declare this object ahead of their operations, which are therefore
    // released before the modes change back.
    ~CProcessingMode()
    {
        session->SetModes(modes);
        manager->SetProcessesCount(count);
    }

private:
    PObj::CPtr<IUserSession> session;
    PObj::CPtr<IBackgroundProcessesManager> manager;
    uint32_t modes;
    int count;
};

// The recorder is replaced or cleared between runs, while the batch and the folder last for the
// whole test. The folder is declared first and so destroyed last, after the batch and its pages.
class ProcessorOperations : public ::testing::Test {
protected:
    ProcessorOperations() : folder(PObj::TempFile::GetTemporaryDir()), batch(EngineTesting::CreateMemoryBatch()) {}

    // A page whose source image is "<name>.png" in the folder, with that text beside it (none
    // when the text is empty).
    PObj::CPtr<IBatchPage> addPage(const std::string& name, const std::string& sidecar)
    {
        // This method writes no image file, just the text beside its path. That text decides what
        // the reader finds on the page.
        const std::string image = Utf8Of(folder.GetName()) + "/" + name + ".png";
        if (!sidecar.empty())
            std::ofstream(image + ".txt") << sidecar;
        // The page is 1000 by 1400, and every rectangle of fullPage lies within it. A larger block
        // in a sidecar needs a larger page here.
        EngineTesting::CPageFixture fixture;
        fixture.Width = 1000;
        fixture.Height = 1400;
        fixture.Source.Kind = 1;
        fixture.Source.Path = PObj::CUnicodeString(std::wstring(image.begin(), image.end()).c_str());
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        // The label must be there before a run starts, or the callbacks for this page are logged
        // with "?".
        recorder->labels[page.Ptr()] = name;
        pages.push_back(page);
        return page;
    }
    void fill(CBatchPagesArray& list) const
    {
        // The list is emptied first, so it ends up with exactly the fixture's pages in the order
        // they were added. The deterministic cases compare the order of the callbacks with this
        // one.
        list.DeleteAll();
        for (const auto& page : pages)
            list.Add(page);
    }
    void givePages(IBatchOperation* operation) const
    {
        // All pages made so far are handed over, including those the operation was given before.
        CBatchPagesArray list;
        fill(list);
        operation->SetPages(list);
    }
    // Starts the operation on the pages and updates it until it completes (60 s at most: a loaded
    // machine, or a sanitizer's build, reads pages many times slower).
    uint32_t run(IBatchOperation* operation, bool inParallel = true)
    {
        givePages(operation);
        // The log's size is compared and not its emptiness, because a test may run several
        // operations on one recorder.
        const size_t told = recorder->log.size();
        operation->Start(recorder, recorder, inParallel);
        // A short pause gives workers a chance to call back too early, which the comparison after
        // it would catch.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(told, recorder->log.size()) << "nothing happens before the first update";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Callbacks are delivered from within Update, so the loop has to keep calling it; merely
        // waiting would not complete the run. After the time limit the check below fails, but the
        // result is still returned.
        while (!operation->IsCompleted() && std::chrono::steady_clock::now() < limit)
            operation->Update();
        EXPECT_TRUE(operation->IsCompleted());
        return operation->GetResult();
    }
    std::vector<std::wstring> paragraphsOf(IBatchPage* page)
    {
        // The page stays locked while its layout and texts are read, and is unlocked when the
        // method returns.
        EngineTesting::CPageLocked locked(page);
        std::vector<std::wstring> texts;
        CBlocksArray blocks;
        // BS_AllTextBlocks brings in the table's cells too. For fullPage that makes six
        // paragraphs: two of the letter and four of the 2 by 2 table.
        page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
        for (int b = 0; b < blocks.Size(); b++) {
            DocumentProcessing::CBlockId id;
            id.CreateFromString(blocks[b]->GetId());
            const auto* elements = page->GetTextStorage()->GetTextsOfTextBlock(id);
            // The storage may have no texts for a block, for example after analysis without
            // recognition; the null check then skips it.
            for (int e = 0; elements && e < elements->Size(); e++)
                for (int p = 0; p < (*elements)[e]->GetAsText()->GetParagraphsCount(); p++)
                    texts.push_back(EngineTesting::TextOf((*elements)[e]->GetAsText()->GetParagraph(p)));
        }
        return texts;
    }
    std::vector<int> blockTypesOf(IBatchPage* page)
    {
        EngineTesting::CPageLocked locked(page);
        std::vector<int> types;
        // Just the blocks directly under the page's root are listed. A table counts as one entry
        // and its cells do not appear, so fullPage gives three types.
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        for (int i = 0; i < blocks->Count(); i++)
            types.push_back(blocks->Item(i)->GetType());
        return types;
    }
    IBatchProcessor* processor() const { return batch->GetProcessor(); }

    // The numbers after a block's kind are left, top, right and bottom; a table adds its rows and
    // columns. Lines with ">" are the paragraphs, or the cells' texts in turn. A "~" is dropped
    // from the text and makes one character uncertain. Expected texts, counts and boxes in the
    // tests are worked out from this string, so a change here changes them.
    const std::string fullPage = "# a letter\n"
                                 "text 100 100 900 300 English\n"
                                 "> Dear Sir,\n"
                                 "> we wr~ite to y~ou.\n"
                                 "table 100 400 900 700 2 2\n"
                                 "> Name\n> Value\n> Paper\n> 12\n"
                                 "picture 100 800 500 1200\n";
    CTempFolder folder;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<CRecorder> recorder{new CRecorder};
    std::vector<PObj::CPtr<IBatchPage>> pages;
};

TEST_F(ProcessorOperations, RecognitionKeepsTheProtocolOnAPoolAndOnOneThread)
{
    struct {
        bool deterministic;
        // Both cases ask for three processes. The page order expected in the second one thus comes
        // from the deterministic mode and not from a pool of one.
        int processes;
    } cases[] = {{false, 3}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deterministic ? "deterministic" : "pool of three");
        CProcessingMode mode(c.deterministic, c.processes);
        pages.clear();
        // A new recorder starts with no labels, log or ends, so the counts below belong to this
        // case alone.
        recorder = new CRecorder;
        // The suffix keeps the files of the two cases apart in the shared folder. Page 2 gets no
        // sidecar and plays the blank page, which has to count as recognised and not as failed.
        for (int i = 0; i < 5; i++)
            addPage("p" + std::to_string(i) + (c.deterministic ? "d" : "p"), i == 2 ? "" : "sleep 20\n" + fullPage);
        PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
        EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, run(operation));
        const auto& log = recorder->log;
        EXPECT_FALSE(recorder->offThread);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("start", log.front());
        EXPECT_EQ("end", log.back());
        EXPECT_EQ(1u, recorder->count("start"));
        EXPECT_EQ(1u, recorder->count("end"));
        std::vector<std::string> begun;
        for (const auto& page : pages) {
            const std::string name = recorder->label(page);
            // If an entry is missing, its search gives log.end(). With both missing the two are
            // equal, and the strict comparison below fails as it should.
            const auto begin = std::find(log.begin(), log.end(), "begin " + name);
            const auto end = std::find(log.begin(), log.end(), "finish " + name);
            EXPECT_EQ(1u, recorder->count("begin " + name));
            EXPECT_EQ(1u, recorder->count("finish " + name));
            EXPECT_LT(begin, end);
        }
        // The names are collected in the order of their begins: "begin p0d" gives "p0d". With a
        // pool this order is left open, so it is checked for the deterministic case alone.
        for (const auto& entry : log)
            if (entry.rfind("begin ", 0) == 0)
                begun.push_back(entry.substr(6));
        if (c.deterministic) {
            for (size_t i = 0; i < pages.size(); i++)
                EXPECT_EQ(recorder->label(pages[i]), begun[i]) << "one thread, in page order";
        }
        // The operation is still held here, so it is completion and not release that ends the
        // processing.
        EXPECT_FALSE(processor()->IsProcessing());
        // Blocks, texts, the event and the counts of the reader's page; the blank page has none.
        EXPECT_EQ((std::vector<int>{Engine::BT_Text, Engine::BT_Table, Engine::BT_Picture}), blockTypesOf(pages[0]));
        EXPECT_EQ((std::vector<std::wstring>{L"Dear Sir,", L"we write to you.", L"Name", L"Value", L"Paper", L"12"}),
                  paragraphsOf(pages[0]));
        {
            // Characters keep their boxes: the block's lines shared evenly.
            EngineTesting::CPageLocked locked(pages[0]);
            CBlocksArray blocks;
            pages[0]->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Text, blocks);
            DocumentProcessing::CBlockId id;
            id.CreateFromString(blocks[0]->GetId());
            IAbstractTextParagraph* second =
                (*pages[0]->GetTextStorage()->GetTextsOfTextBlock(id))[0]->GetAsText()->GetParagraph(1);
            PObj::CPtr<IRecognizedCharParams> box = second->GetRecognizedParams(0);
            ASSERT_TRUE(box);
            // The text block is 100 100 900 300 with two lines, so each is 100 high and the second
            // runs from 200 to 300. "we write to you." has 16 characters with its spaces, and 800
            // / 16 = 50, which puts the first one from 100 to 150.
            EXPECT_EQ(PObj::CRect(100, 200, 150, 300), box->GetRect());
        }
        int total = 0, uncertain = 0;
        pages[0]->GetSymbolCounts(total, uncertain);
        // Spaces are not counted: 8 for "Dear Sir,", 13 for "we write to you." and 4 + 5 + 5 + 2 =
        // 16 for the cells make 37. The two uncertain ones come from the two "~" marks.
        EXPECT_EQ(37, total);
        EXPECT_EQ(2, uncertain);
        EXPECT_TRUE(pages[0]->IsRecognized());
        EXPECT_TRUE(pages[2]->IsRecognized());
        EXPECT_TRUE(pages[2]->IsBlank());
        // Everything is recognised: nothing to do, nothing changes, no page is begun.
        recorder->log.clear();
        PObj::CPtr<IBatchOperation> again = processor()->CreateRecognitionOperation(0);
        EXPECT_EQ(Engine::PPR_NothingToDo, run(again));
        EXPECT_EQ((std::vector<std::string>{"start", "end"}), recorder->log);
        // Flag 2 reads them again.
        PObj::CPtr<IBatchOperation> reread = processor()->CreateRecognitionOperation(2);
        EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, run(reread));
        // Still six, not twelve: the second reading replaces the first one's texts.
        EXPECT_EQ(6u, paragraphsOf(pages[0]).size());
    }
}

TEST_F(ProcessorOperations, AFailingPageGetsItsErrorAndTheOthersAreRead)
{
    CProcessingMode mode(true, 1);
    addPage("good", fullPage);
    // What follows "fail" on the line becomes the page's error text.
    PObj::CPtr<IBatchPage> bad = addPage("bad", "fail The scan is torn\n");
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    const uint32_t result = run(operation);
    // The flags add up over the pages: the good one asks for synthesis, the bad one leaves the run
    // incomplete.
    EXPECT_EQ(Engine::PPR_NotAllPagesProcessed | Engine::PPR_DocumentSynthesysNeeded, result);
    EXPECT_EQ(L"The scan is torn", std::wstring(bad->GetErrorText().Ptr()));
    EXPECT_FALSE(bad->IsRecognized());
    EXPECT_EQ(1u, recorder->count("page message bad 2"));
    EXPECT_TRUE(pages[0]->IsRecognized());
    // The page reads well later: its error goes.
    std::ofstream(Utf8Of(bad->GetImageSource().Path) + ".txt") << fullPage;
    // Flag 0 is enough here, because a page that failed does not count as recognised and is taken
    // up again. The good page is passed over without making the result incomplete.
    PObj::CPtr<IBatchOperation> again = processor()->CreateRecognitionOperation(0);
    EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, run(again));
    EXPECT_TRUE(bad->GetErrorText().IsEmpty());
}

TEST_F(ProcessorOperations, CancellingStopsHandingOutPagesAndLeavesTheRest)
{
    CProcessingMode mode(true, 1);
    for (int i = 0; i < 6; i++)
        addPage("c" + std::to_string(i), "sleep 150\n" + fullPage);
    // The run is cancelled once c0 has ended. That page's result is kept, which is why the
    // synthesis flag stands beside the cancel flag.
    recorder->cancelAfterEnds = 1;
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    EXPECT_EQ(Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed | Engine::PPR_DocumentSynthesysNeeded,
              run(operation));
    EXPECT_TRUE(pages[0]->IsRecognized());
    EXPECT_FALSE(pages[5]->IsRecognized());
    EXPECT_EQ(0u, recorder->count("begin c5"));
    // Whether c1 had begun by then is left open. The rule is that a page begun is also ended, so
    // the counts are both 0 or both 1.
    EXPECT_EQ(recorder->count("begin c1"), recorder->count("finish c1"));
    for (const auto& page : pages)
        EXPECT_FALSE(page->IsOpened()) << "the run leaves no page locked";
}

TEST_F(ProcessorOperations, StopAndReleaseEndARunWithoutCallbacks)
{
    CProcessingMode mode(false, 2);
    // Pages slow enough that a loaded machine cannot finish them within the first Update.
    for (int i = 0; i < 4; i++)
        addPage("s" + std::to_string(i), "sleep 1500\n" + fullPage);
    {
        PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
        givePages(operation);
        operation->Start(recorder, recorder, true);
        operation->Update();
        EXPECT_TRUE(processor()->IsProcessing());
        // With two processes and four slow pages the last one is still waiting. Pages handed over
        // but not yet read therefore count as in process too.
        EXPECT_TRUE(processor()->IsPageInProcess(pages[3]));
        // Taken after the first Update, whose callbacks are allowed. From here neither Stop, a
        // second Stop nor a later Update may add an entry, not even "end".
        const size_t told = recorder->log.size();
        operation->Stop();
        operation->Stop();
        EXPECT_TRUE(operation->IsCompleted());
        // There is no synthesis flag, since no page was finished before the stop. This is why the
        // pages must be slow.
        EXPECT_EQ(Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed, operation->GetResult());
        operation->Update();
        EXPECT_EQ(told, recorder->log.size()) << "nothing is called after Stop";
        EXPECT_FALSE(processor()->IsProcessing());
    }
    for (const auto& page : pages) {
        EXPECT_FALSE(page->IsOpened());
        // Only a page whose end was told has its result.
        EXPECT_EQ(recorder->count("finish " + recorder->label(page)) == 1, page->IsRecognized());
    }
    // Released while its workers read: it waits for them and calls nothing.
    recorder->log.clear();
    {
        PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
        givePages(operation);
        operation->Start(recorder, recorder, true);
        operation->Update();
    }
    // Counted after the release, so the entries of that run's one Update do not matter; just later
    // ones would fail the test.
    const size_t told = recorder->log.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(told, recorder->log.size());
    for (const auto& page : pages)
        EXPECT_FALSE(page->IsOpened());
    // Stop after completion changes nothing.
    PObj::CPtr<IBatchOperation> done = processor()->CreateLayoutAnalysisOperation();
    run(done);
    const uint32_t result = done->GetResult();
    done->Stop();
    done->Stop();
    EXPECT_EQ(result, done->GetResult());
}

TEST_F(ProcessorOperations, APageDeletedDuringARunGetsItsEndAndNoResult)
{
    CProcessingMode mode(true, 1);
    addPage("kept", "sleep 50\n" + fullPage);
    // This reference and the one in pages keep the object alive after its deletion from the batch,
    // so it can still be labelled in the callbacks and asked for its state.
    PObj::CPtr<IBatchPage> doomed = addPage("doomed", "sleep 50\n" + fullPage);
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    givePages(operation);
    operation->Start(recorder, recorder, false);
    // One Update gets the run going, so the deletion falls into a run that already has both pages.
    operation->Update();
    CBatchPagesArray deleted;
    deleted.Add(doomed);
    batch->GetPages()->DeletePages(deleted);
    while (!operation->IsCompleted())
        operation->Update();
    EXPECT_EQ(1u, recorder->count("finish doomed"));
    EXPECT_FALSE(doomed->IsRecognized());
    EXPECT_TRUE(pages[0]->IsRecognized());
    // A page can be told its end and still not count as processed: the deleted one is missing from
    // this list.
    CBatchPagesArray processed;
    operation->GetProcessedPages(processed);
    ASSERT_EQ(1, processed.Size());
    EXPECT_EQ(pages[0].Ptr(), processed[0].Ptr());
}

TEST_F(ProcessorOperations, ACallbacksExceptionLeavesUpdateAndStopEndsTheRun)
{
    CProcessingMode mode(true, 1);
    addPage("t0", fullPage);
    addPage("t1", fullPage);
    recorder->throwOnEnd = true;
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    givePages(operation);
    operation->Start(recorder, recorder, false);
    bool thrown = false;
    // Without an exception the loop would go on calling Update, so it gives up after ten seconds
    // and the assertion below reports it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!thrown && std::chrono::steady_clock::now() < limit) {
        try {
            operation->Update();
        } catch (PObj::CInternalError* e) {
            // The exception is thrown as a pointer, so whoever catches it must release it with
            // Delete.
            e->Delete();
            thrown = true;
        }
    }
    ASSERT_TRUE(thrown);
    // The exception leaves the run unfinished. Stop completes it and unlocks the pages, and the
    // recorder never gets an "end".
    operation->Stop();
    EXPECT_TRUE(operation->IsCompleted());
    EXPECT_EQ(0u, recorder->count("end"));
    for (const auto& page : pages)
        EXPECT_FALSE(page->IsOpened());

    // A callback that updates again changes nothing of the order; one that stops ends the run.
    recorder->throwOnEnd = false;
    for (int stop = 0; stop < 2; stop++) {
        recorder->log.clear();
        // Flag 2 is needed because the first round leaves both pages recognised; with 0 the second
        // would have nothing to do and no page would end.
        PObj::CPtr<IBatchOperation> next = processor()->CreateRecognitionOperation(2);
        recorder->reenter = next;
        recorder->stopOnEnd = stop ? next.Ptr() : nullptr;
        run(next);
        // The recorder holds bare pointers, and next is released at the end of this round, so they
        // are cleared first.
        recorder->reenter = recorder->stopOnEnd = nullptr;
        EXPECT_EQ("begin t0", recorder->log[1]);
        EXPECT_EQ("finish t0", recorder->log[2]);
        EXPECT_EQ(stop ? 0u : 1u, recorder->count("end"));
        // A full run logs start, begin and finish for t0 and t1, and end, which makes 6. Stopped
        // inside the first end, it logs start, begin t0 and finish t0, which makes 3.
        EXPECT_EQ(stop ? 3u : 6u, recorder->log.size());
    }
}

TEST_F(ProcessorOperations, AResultOfAnOlderSnapshotDoesNotOverwriteTheUsersChange)
{
    CProcessingMode mode(true, 1);
    PObj::CPtr<IBatchPage> page = addPage("edited", "sleep 200\n" + fullPage);
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    givePages(operation);
    operation->Start(recorder, recorder, false);
    // This Update has to come before the edit: the reading must already rest on the page as it was
    // without the user's block.
    operation->Update();
    {
        // The user draws a block while the page is read.
        EngineTesting::CPageLocked locked(page);
        EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, PObj::CRect(10, 10, 50, 50));
    }
    while (!operation->IsCompleted())
        operation->Update();
    // The synthesis flag is missing because the reader's result was dropped and the page's texts
    // did not change.
    EXPECT_EQ(Engine::PPR_NotAllPagesProcessed, operation->GetResult());
    EXPECT_EQ((std::vector<int>{Engine::BT_Picture}), blockTypesOf(page));
    EXPECT_FALSE(page->IsRecognized());
    // A dropped result is told with severity 1, while a page that fails to read gets 2.
    EXPECT_EQ(1u, recorder->count("page message edited 1"));
}

TEST_F(ProcessorOperations, AnOperationStartedWithoutPagesStaysOpenUntilFinished)
{
    CProcessingMode mode(false, 2);
    PObj::CPtr<IBatchOperation> operation = processor()->CreateRecognitionOperation(0);
    operation->Start(recorder, recorder, true);
    operation->Update();
    // Completed here means that no page is waiting, not that the run is over. NeedsFinish tells
    // the two apart, and "end" is held back until Finish.
    EXPECT_TRUE(operation->IsCompleted());
    EXPECT_TRUE(operation->NeedsFinish());
    EXPECT_EQ((std::vector<std::string>{"start"}), recorder->log);
    addPage("late", "sleep 30\n" + fullPage);
    givePages(operation);
    // New pages count as in process as soon as they are set, before the next Update, and the
    // operation is no longer completed.
    EXPECT_TRUE(operation->IsPageInProcess(pages[0]));
    operation->Update();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!operation->IsCompleted() && std::chrono::steady_clock::now() < limit)
        operation->Update();
    EXPECT_TRUE(pages[0]->IsRecognized());
    EXPECT_TRUE(operation->NeedsFinish());
    EXPECT_EQ(0u, recorder->count("end"));
    addPage("last", "sleep 30\n" + fullPage);
    // The list holds "late" again beside "last". The page already read does no harm to the result
    // checked at the end.
    givePages(operation);
    // No Update follows the new page: Finish itself sees the remaining page read, and then sends
    // the one "end".
    operation->Finish();
    EXPECT_TRUE(pages[1]->IsRecognized());
    EXPECT_FALSE(operation->NeedsFinish());
    EXPECT_TRUE(operation->IsCompleted());
    EXPECT_EQ("end", recorder->log.back());
    EXPECT_EQ(1u, recorder->count("end"));
    EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, operation->GetResult());
}

TEST_F(ProcessorOperations, AnalysisFindsBlocksAndBlockOperationsWorkInsideOne)
{
    CProcessingMode mode(true, 1);
    PObj::CPtr<IBatchPage> page = addPage("layout", fullPage);
    PObj::CPtr<IBatchOperation> analysis = processor()->CreateLayoutAnalysisOperation();
    // Analysis finds blocks but reads no text, so it sets no flag at all, not even the one for
    // synthesis.
    EXPECT_EQ(0u, run(analysis));
    EXPECT_EQ((std::vector<int>{Engine::BT_Text, Engine::BT_Table, Engine::BT_Picture}), blockTypesOf(page));
    EXPECT_FALSE(page->IsRecognized());
    // Reading one block of them.
    PObj::CUnicodeString textId, tableId;
    {
        EngineTesting::CPageLocked locked(page);
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        textId = blocks->Item(0)->GetId();
        tableId = blocks->Item(1)->GetId();
    }
    PObj::CArray<PObj::CUnicodeString> ids;
    ids.Add(textId);
    // This call does its work before it returns and gives the result directly, with no operation
    // to start or update. Just the text block's two paragraphs appear afterwards; the table's four
    // cells stay unread.
    EXPECT_EQ(Engine::PPR_DocumentSynthesysNeeded, processor()->RecognizeBlocks(page, ids, recorder, recorder));
    EXPECT_EQ((std::vector<std::wstring>{L"Dear Sir,", L"we write to you."}), paragraphsOf(page));
    // An analysis area is replaced by the blocks found inside it.
    PObj::CUnicodeString areaId;
    {
        EngineTesting::CPageLocked locked(page);
        // The indices are gathered first and deleted in one call, so none of them shifts while the
        // blocks go away.
        PObj::CArray<int> all;
        IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
        for (int i = 0; i < blocks->Count(); i++)
            all.Add(i);
        blocks->DeleteAt(all);
        // The area ends at 750. The text (down to 300) and the table (down to 700) lie inside it,
        // while the picture starts at 800 and is not found again, which leaves two blocks below.
        areaId = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_AnalysisArea, PObj::CRect(0, 0, 1000, 750))
                     ->GetId();
    }
    // The block calls also run with no callbacks given.
    processor()->AnalyzeBlock(page, areaId, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{Engine::BT_Text, Engine::BT_Table}), blockTypesOf(page));
    // A table without lines gets those the reader finds.
    PObj::CUnicodeString drawnTable;
    {
        EngineTesting::CPageLocked locked(page);
        // Drawn over the same rectangle as the table in fullPage, so the reader has lines to find
        // for it.
        drawnTable = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, PObj::CRect(100, 400, 900, 700))
                         ->GetId();
    }
    processor()->AnalyzeTable(page, drawnTable, nullptr, nullptr);
    EngineTesting::CPageLocked locked(page);
    IBlocks* blocks = PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
    // The drawn table comes third, after the text and the table found in the area. The sidecar's 2
    // by 2 table gives it four cells.
    EXPECT_EQ(4, PObj::CheckCast<ITableBlock>(blocks->Item(2))->Cells()->Count());
}

}  // namespace
