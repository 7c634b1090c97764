// The recognition, layout, delete and batch-option operations on the document's pages read by the
// engine's test reader, and the spelling operation with its page iterator and callback.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "Engine/Options.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "TAOperationsTesting.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TARecognitionOperations.h"
#include "VQAppCore/TASpellingOperation.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;
using TAOperationsTesting::CTAOperationsTest;

// Pages whose source images have texts beside them for the engine's test reader.
class TARecognitionTest : public CTAOperationsTest {
protected:
    // Saves the whole attribute word before switching the test reader on. In the other order the
    // saved value would already contain the flag, and TearDown would leave it on for later tests
    // in the process.
    void SetUp() override
    {
        // The base set-up comes first. The document, context, ui and run that the tests use are
        // inherited from it.
        CTAOperationsTest::SetUp();
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed, so debug may still be null here. The
        // mask has every bit set, so the whole word is restored and not just the test reader flag.
        if (debug)
            debug->ChangeAttributes(0xFFFFFFFFu, savedDebug);
        CTAOperationsTest::TearDown();
    }
    // A new document with one page a text, read by the test reader; a context over them all.
    void CreateReadablePages(const std::vector<std::string>& texts)
    {
        // Files are numbered from 0 and pages from 1: texts[0] goes with page0.png and is checked
        // through Page(1). The image's text is looked up under the full image name plus ".txt", as
        // in page0.png.txt.
        document->CreateUntitledBatch(false);
        for (size_t i = 0; i < texts.size(); i++) {
            const std::string image = Path("page" + std::to_string(i) + ".png");
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the page that refers to it is added.
            std::ofstream(image + ".txt") << "text 10 10 290 60\n> " << texts[i] << "\n";
            EngineTesting::CPageFixture fixture;
            fixture.Width = 300;
            fixture.Height = 200;
            fixture.Source.Kind = 1;
            fixture.Source.Path = SettingsTesting::Wide(image);
            EngineTesting::AddPage(document->Batch(), fixture);
        }
        // The added pages are committed together, before page 1 is opened and the list of all
        // pages is taken for the context. A test that wants fewer pages replaces that list with
        // its own SetPages call.
        document->Batch()->GetPages()->Commit();
        document->OpenPage(document->GetPageByNumber(1), 2);
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        context->SetPages(pages);
    }
    static bool IsRecognized(IBatchPage* page) { return page->GetRecognizedEvent() != nullptr; }
    // Adds the fast and normal mode counters, so the result does not depend on which mode a run
    // used. The statistic belongs to the shell and not to the test, so callers compare it with a
    // value taken earlier and never with a fixed number.
    int Recognitions() const
    {
        const CRecognitionStatistic& statistic = GetShellStatistic()->recognition;
        return statistic.Get(L"fastModeRecognitions") + statistic.Get(L"normalModeRecognitions");
    }
    // Returns a configured operation that has not run yet; the caller owns it. Parallel work is
    // off in each one, and a test that changes more settings starts from GetSettings() so that
    // this choice is kept.
    std::unique_ptr<CTARecognize> Recognize(bool askToReread = false, bool checkResult = false)
    {
        std::unique_ptr<CTARecognize> operation(new CTARecognize());
        CTARecognizeSettings settings;
        settings.askUserToRereadPages = askToReread;
        settings.checkResult = checkResult;
        settings.inParallel = false;
        operation->SetSettings(settings);
        return operation;
    }

    PObj::CPtr<IBinaryAttributes> debug;
    // The attribute word as it was before the test; TearDown writes it back.
    uint32_t savedDebug = 0;
};

TEST_F(TARecognitionTest, RecognitionReadsThePagesSynthesisesTheDocumentAndMakesOneUndoStep)
{
    CreateReadablePages({"alpha beta", "gamma delta"});
    const int recognitions = Recognitions();
    std::unique_ptr<CTARecognize> recognize = Recognize();
    // A separate copy of the context's pages, taken before the run, so that the comparison
    // afterwards would notice a list the operation had changed.
    CBatchPagesArray before;
    context->GetPages().CopyTo(before);
    EXPECT_TRUE(recognize->Execute(0, context));
    // The last result is tested as a bit mask, since other flags may be set beside this one.
    EXPECT_NE(0u, recognize->GetLastResult() & TA::PPR_DocumentSynthesysNeeded);
    for (int number : {1, 2}) {
        EXPECT_TRUE(IsRecognized(Page(number))) << number;
        EXPECT_NE(nullptr, Page(number)->GetStructureEvent()) << number;
    }
    // The counter goes up once for a run and not once for a page: two pages were read and the sum
    // grows by 1.
    EXPECT_EQ(recognitions + 1, Recognitions());
    EXPECT_EQ(Numbers(before), Numbers(context->GetPages()));
    // Recognition fills 0 to 85, the synthesis the rest.
    EXPECT_NE(run->percentages.end(), std::find(run->percentages.begin(), run->percentages.end(), 85));
    EXPECT_EQ(100, run->percentages.back());
    // Recognition and synthesis are two phases under one progress run, so the callback sees a
    // single start and a single end.
    EXPECT_EQ(1, run->starts);
    EXPECT_EQ(1, run->ends);
    // The changes on the current page are one undo step.
    IUndoStack* stack = PObj::CheckCast<IUndoable>(Page(1))->GetUndoStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_TRUE(stack->CanUndo());
    // One Undo has to empty the stack. If recognition and synthesis had each left a step of their
    // own, CanUndo would still be true after it.
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
}

TEST_F(TARecognitionTest, RecognisedPagesAskWhetherToReadThemAgain)
{
    // Each row gives the number of pages, the button pressed, the expected question and whether
    // the pages are read again. The wording depends on the count: several pages are asked about as
    // pages, a single one by its areas.
    const struct {
        int pages;
        int answer;
        const char* question;
        bool again;
    } cases[] = {
        {2, PObj::IDOK, "The pages have already been recognized.\nClick OK to re-recognize the pages.", true},
        {2, PObj::IDCANCEL, "The pages have already been recognized.\nClick OK to re-recognize the pages.", false},
        {1, PObj::IDOK,
         "All areas have already been recognized. \nClick OK to re-recognize all the areas on the page.", true},
    };
    for (const auto& c : cases) {
        // Page count and answer are packed into one number for the failure message: two pages with
        // an answer of 1 would show as 21.
        SCOPED_TRACE(c.pages * 10 + c.answer);
        CreateReadablePages(std::vector<std::string>(c.pages, "words"));
        // The first reading happens before the scripted boxes are installed, so the count of
        // questions below belongs to the second operation alone.
        ASSERT_TRUE(Recognize()->Execute(0, context));
        PacketDocTesting::CScriptedMessageBoxes boxes(c.answer);
        // Declared after boxes and therefore destroyed before it, so the switcher is gone while
        // the handler it was given still exists.
        PObj::CMessageHandlerSwitcher switcher(&boxes);
        std::unique_ptr<CTARecognize> again = Recognize(true);
        // Execute returns true for OK and for Cancel alike. The two outcomes differ only in the
        // mode bit and in the last result, which are checked next.
        EXPECT_TRUE(again->Execute(0, context));
        ASSERT_EQ(1u, boxes.asked.size());
        EXPECT_EQ(c.question, boxes.asked[0]);
        EXPECT_EQ(static_cast<UINT>(PObj::MB_OKCANCEL), boxes.styles[0]);
        // An OK answer is remembered as bit 2 in the operation's own settings; after Cancel the
        // bit stays clear and the result is PPR_NothingToDo.
        EXPECT_EQ(c.again, (again->GetSettings().mode & 2) != 0);
        EXPECT_EQ(c.again, again->GetLastResult() != TA::PPR_NothingToDo);
        // Once the flag is set the operation does not ask again.
        if (c.again) {
            EXPECT_TRUE(again->Execute(0, context));
            EXPECT_EQ(1u, boxes.asked.size());
        }
        // Closes the batch so that the next row starts with newly created pages that have not been
        // recognized.
        document->CloseBatch(false);
    }
}

TEST_F(TARecognitionTest, ACancelledRunNeitherAsksNorSynthesisesAndFinishesInStepZero)
{
    CreateReadablePages({"one"});
    // The page has to be recognized already. Otherwise the missing question below would prove
    // nothing, because there would be no reason to ask.
    ASSERT_TRUE(Recognize()->Execute(0, context));
    ui->SetCancelled(0x10);
    PacketDocTesting::CScriptedMessageBoxes boxes(PObj::IDOK);
    PObj::CMessageHandlerSwitcher switcher(&boxes);
    const int recognitions = Recognitions();
    // Both the question and the result check are asked for, so the run has every reason to ask and
    // to go on to another step; the cancelled state must override both.
    std::unique_ptr<CTARecognize> recognize = Recognize(true, true);
    // True means finished. An uncancelled run with the result check on returns false from step 0,
    // as the test of wrong steps shows.
    EXPECT_TRUE(recognize->Execute(0, context));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(recognitions, Recognitions());
}

// Cancelled once the first page of a second reading is done (before the synthesis, or during it):
// that page keeps its new text with its document structure, and every other page is read with its
// structure (the new reading's or the first one's).
TEST_F(TARecognitionTest, ACancelledRunKeepsThePagesItRead)
{
    // Cancels the run at the first progress above the start, or only once the synthesis runs.
    class CCancellingProcessing : public TAOperationsTesting::CRecordingProcessing {
    public:
        CCancellingProcessing(CBatchProcessUI* ui, int above) : ui(ui), above(above) {}
        // Records the value first and cancels afterwards, so the percentage that triggered the
        // cancel is in the record too. With above at 0 the first value from 1 to 99 cancels; with
        // 85 it takes one from 86 to 99, which only the synthesis reports. 100 is left out because
        // the run is then at its end.
        void ReportPercentage(int percent) override
        {
            CRecordingProcessing::ReportPercentage(percent);
            if (percent > above && percent < 100)
                ui->SetCancelled(0x10);
        }

    private:
        // A plain pointer to the ui made for the current pass; this class does not own it.
        CBatchProcessUI* ui;
        int above;
    };
    for (const int above : {0, 85}) {
        SCOPED_TRACE(above);
        // Each pass needs its own ui and context, because the previous pass left its ui cancelled
        // and a run started on that would stop at once.
        ui = new CBatchProcessUI();
        context = new CTAExecuteContext(ui);
        context->SetRunCallbacks(run, nullptr, nullptr, nullptr);
        CreateReadablePages({"one", "two", "six"});
        ASSERT_TRUE(Recognize()->Execute(0, context));
        // The symbol count of the short first text on page 1, kept as the measure for telling the
        // old reading from the new one.
        int firstCount = 0, uncertain = 0;
        Page(1)->GetSymbolCounts(firstCount, uncertain);
        // Replaces the texts beside all three images with a longer one. Page 1 goes from "one" to
        // "read once more", so a higher symbol count can only come from the second reading.
        for (int i = 0; i < 3; i++)
            std::ofstream(Path("page" + std::to_string(i) + ".png") + ".txt") << "text 10 10 290 60\n> read once more\n";
        PObj::CPtr<CCancellingProcessing> cancelling(new CCancellingProcessing(ui, above));
        context->SetRunCallbacks(cancelling, nullptr, nullptr, nullptr);
        std::unique_ptr<CTARecognize> again = Recognize();
        CTARecognizeSettings settings = again->GetSettings();
        // Sets the same bit that an OK answer to the question sets, so the recognized pages are
        // read again without a message box.
        settings.mode |= 2;
        again->SetSettings(settings);
        // The return value is not checked. The assertion that follows makes sure that a percentage
        // in the chosen range was reported and the cancel took place.
        again->Execute(0, context);
        ASSERT_TRUE(ui->IsCancelled());
        int total = 0;
        Page(1)->GetSymbolCounts(total, uncertain);
        EXPECT_GT(total, firstCount) << "the first page lacks its new text";
        EXPECT_TRUE(IsRecognized(Page(1)));
        EXPECT_NE(nullptr, Page(1)->GetStructureEvent()) << "the page read lost its structure";
        // Pages 2 and 3 may hold either reading, depending on where the cancel fell, so only the
        // presence of text and structure is required of them, not a symbol count.
        for (int number : {1, 2, 3}) {
            EXPECT_TRUE(Page(number)->IsPageRecognized()) << number;
            EXPECT_NE(nullptr, Page(number)->GetStructureEvent()) << number;
        }
        document->CloseBatch(false);
    }
}

TEST_F(TARecognitionTest, NoPagesTheSpellingCheckAndWrongStepsFail)
{
    CreateReadablePages({"one"});
    std::unique_ptr<CTARecognize> recognize = Recognize(false, true);
    // With the check asked for, step 0 goes on to the spelling check, whose speller this system
    // does not have.
    EXPECT_FALSE(recognize->Execute(0, context));
    // After step 0 has gone on to the check, step 1 on the same operation raises an internal
    // error. BreakProcessing then has to leave no dialog behind.
    EXPECT_TRUE(RaisesInternalError([&] { recognize->Execute(1, context); }));
    recognize->BreakProcessing(context, true);
    EXPECT_FALSE(recognize->DialogManager().IsCreated());
    // Steps 1 and 3 are also refused on a new operation that never ran step 0. Each lambda makes
    // its own operation, so no state carries over between the checks.
    EXPECT_TRUE(RaisesInternalError([&] { Recognize()->Execute(1, context); }));
    EXPECT_TRUE(RaisesInternalError([&] { Recognize()->Execute(3, context); }));
    CBatchPagesArray none;
    context->SetPages(none);
    // An empty page list is reported as a named check error, unlike a wrong step number, which is
    // an internal error.
    EXPECT_EQ(L"ERR_SH_TA_RECOGNIZE_PROCESS_NO_PAGES", PObjTesting::CheckErrorOf([&] { Recognize()->Execute(0, context); }));
    CTABatchCallbacksState state;
    state.process.processed = 3;
    state.process.total = 10;
    EXPECT_EQ(L"Recognized 3 of 10 pages", W(recognize->GetProcessComments(state)));
    // With a total of 0 the comment is empty, even though processed is still 3; no "3 of 0" is
    // shown.
    state.process.total = 0;
    EXPECT_EQ(L"", W(recognize->GetProcessComments(state)));
}

TEST_F(TARecognitionTest, LayoutAnalysesLoadsItsBlockFileAtEveryRunAndRemovesTextAndBlocks)
{
    CreateReadablePages({"first page", "second page"});
    // No settings are given: the default layout operation analyses the pages and finishes in step
    // 0.
    CTALayout analyze;
    EXPECT_TRUE(analyze.Execute(0, context));
    EXPECT_TRUE(Page(1)->HasBlocks());
    EXPECT_FALSE(analyze.IsInExecute());

    // The blocks of page 1 saved as a block file and loaded onto page 2 after its blocks were removed.
    const std::string blockFile = Path("blocks.xml");
    document->Batch()->GetProcessor()->SaveBlocks(Page(1), SettingsTesting::Wide(blockFile));
    CBatchPagesArray second;
    second.Add(PObj::CPtr<IBatchPage>(Page(2)));
    // Narrows the context to page 2, so the delete and the load below work on that page alone.
    context->SetPages(second);
    CTADeleteLayout deleteLayout;
    EXPECT_TRUE(deleteLayout.Execute(0, context));
    // Page 2 must be empty at this point, so that blocks found on it after the load can only have
    // come from the file.
    EXPECT_FALSE(Page(2)->HasBlocks());
    CTALayout load;
    CTALayoutSettings settings;
    settings.mode = CTALayoutSettings::M_BlockFile;
    settings.blockFileName = SettingsTesting::Wide(blockFile);
    load.SetSettings(settings);
    EXPECT_TRUE(load.Execute(0, context));
    EXPECT_TRUE(Page(2)->HasBlocks());
    // The run read the file into the settings.
    EXPECT_LT(0, load.GetSettings().loadBlocks.blockFile.Size());

    // Without the file the file error passes on and the operation is idle again.
    std::remove(blockFile.c_str());
    // Kept outside the try block so that the checks can tell a file exception from no exception at
    // all.
    PObj::CFileException* missing = nullptr;
    try {
        // The same operation runs again with the bytes of its first run still in its settings.
        // They do not stand in for the file: it is opened anew, and its absence is an error.
        load.Execute(0, context);
    } catch (PObj::CFileException* e) {
        missing = e;
    }
    ASSERT_NE(nullptr, missing);
    // The exception was caught by pointer, so the handler has to release it with Delete.
    missing->Delete();
    EXPECT_FALSE(load.IsInExecute());

    // Recognised text goes with delete text.
    CBatchPagesArray all;
    document->GetAllPages(all);
    // The context still held page 2 alone; both pages are needed for the recognition and for the
    // text removal.
    context->SetPages(all);
    ASSERT_TRUE(Recognize()->Execute(0, context));
    ASSERT_TRUE(IsRecognized(Page(1)));
    CTADeleteText deleteText;
    EXPECT_TRUE(deleteText.Execute(0, context));
    EXPECT_FALSE(IsRecognized(Page(1)));
    EXPECT_FALSE(IsRecognized(Page(2)));
    // Deleting text consists of step 0 only, so a request for step 1 raises an internal error.
    EXPECT_TRUE(RaisesInternalError([&] { deleteText.Execute(1, context); }));
}

TEST_F(TARecognitionTest, LayoutModesWithoutWorkOrWithoutTheirWindowsOrDialog)
{
    CreateReadablePages({"one"});
    // In a row with error set, finishesAtOnce is not looked at, because Execute raises before it
    // can return a value.
    const struct {
        CTALayoutSettings::TMode mode;
        bool correct;
        bool finishesAtOnce;
        bool error;
    } cases[] = {
        {CTALayoutSettings::M_None, false, true, false},
        {CTALayoutSettings::M_None, true, false, false},
        {CTALayoutSettings::M_BlockFileDialog, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CTALayout layout;
        CTALayoutSettings settings;
        settings.mode = c.mode;
        settings.correctResults = c.correct;
        layout.SetSettings(settings);
        if (c.error) {
            EXPECT_TRUE(RaisesInternalError([&] { layout.Execute(0, context); }));
            continue;
        }
        EXPECT_EQ(c.finishesAtOnce, layout.Execute(0, context));
        // The mode without analysis creates no blocks, whether or not a correction was asked for.
        EXPECT_FALSE(Page(1)->HasBlocks());
        if (!c.finishesAtOnce) {
            // The correction window: this system has none.
            EXPECT_TRUE(RaisesInternalError([&] { layout.Execute(1, context); }));
            EXPECT_FALSE(layout.IsInExecute());
            // Step 2 completes the operation even though step 1 raised just before; the failed
            // step left it idle and able to go on.
            EXPECT_TRUE(layout.Execute(2, context));
        }
    }
    CBatchPagesArray none;
    context->SetPages(none);
    CTALayout layout;
    EXPECT_EQ(L"ERR_SH_TA_ANALYZE_PROCESS_NO_PAGES", PObjTesting::CheckErrorOf([&] { layout.Execute(0, context); }));
}

TEST_F(TARecognitionTest, BatchOptionsAreReplacedAndAMalformedTextShowsOneWarningAndStops)
{
    CreateReadablePages({"one"});
    // This pointer refers to the batch's own options, so the comparisons further down see what
    // Execute did to them.
    IBatchOptions* options = document->Batch()->GetOptions();
    PObj::CPtr<IBatchOptions> changed = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    PObj::CopyObject(options, changed.Ptr());
    // Picks a training mode that surely differs from the present one: 0 becomes 2, anything else
    // becomes 0. Without a real difference the equality check after Execute would pass even if
    // nothing had been applied.
    changed->OCROptions()->SetTrainingMode(changed->OCROptions()->GetTrainingMode() == 0 ? 2 : 0);
    CTASetBatchOptions set;
    set.SetFromOptions(changed);
    // A find result of 0 means that the text starts with the element, not merely that it contains
    // it.
    EXPECT_EQ(0, W(set.GetBatchOptionsXML()).find(L"<batchOptions"));
    EXPECT_TRUE(set.Execute(0, context));
    EXPECT_TRUE(PObj::IsEqualBySerialization(changed.Ptr(), options));

    // Applying the text to other options gives them the same values.
    PObj::CPtr<IBatchOptions> applied = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    set.ApplyToOptions(applied);
    EXPECT_TRUE(PObj::IsEqualBySerialization(changed.Ptr(), applied.Ptr()));

    // Taken after the successful replacement. Comparing the archived bytes later shows that the
    // malformed text changed no option, not even some of them.
    const std::vector<unsigned char> kept = EngineTesting::ArchivedBytes(options);
    PacketDocTesting::CScriptedMessageBoxes boxes(PObj::IDOK);
    PObj::CMessageHandlerSwitcher switcher(&boxes);
    CTASetBatchOptions malformed;
    malformed.SetBatchOptionsXML(L"<batchOptions><unclosed></batchOptions");
    bool stopped = false;
    try {
        malformed.Execute(0, context);
    } catch (PObj::CUserException* e) {
        // The failure arrives as a user exception after the warning was shown, so a caller can
        // stop the run without showing a second message.
        stopped = true;
        e->Delete();
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(1u, boxes.warnings.size());
    EXPECT_EQ(kept, EngineTesting::ArchivedBytes(options));
    EXPECT_FALSE(malformed.IsInExecute());
    // The operation must give the context its original callback back on the failing path as well.
    EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
}

TEST_F(TARecognitionTest, TheSpellingIteratorSkipsDeletedPagesAndTheCallbackNotesTheEnd)
{
    CreateReadablePages({"a", "b", "c"});
    CBatchPagesArray pages;
    document->GetAllPages(pages);
    PObj::CPtr<CTASpellingPageIterator> iterator(new CTASpellingPageIterator(pages));
    // Both pointers are fetched before anything is deleted, so the later checks do not depend on
    // how pages are numbered after a deletion.
    IBatchPage* a = Page(1);
    IBatchPage* c = Page(3);
    EXPECT_EQ(a, iterator->GetFirstPage());
    EXPECT_EQ(c, iterator->GetLastPage());
    // The iterator does not wrap around: there is nothing after the last page and nothing before
    // the first.
    EXPECT_EQ(nullptr, iterator->GetNextPage(c));
    EXPECT_EQ(nullptr, iterator->GetPrevPage(a));
    EXPECT_EQ(a, iterator->GetCurrentPage());
    CBatchPagesArray middle;
    // The array goes on holding page 2 after its deletion, which lets the test hand that page to
    // the iterator later on.
    middle.Add(PObj::CPtr<IBatchPage>(Page(2)));
    document->Batch()->GetPages()->DeletePages(middle);
    document->Batch()->GetPages()->Commit();
    // The iterator was built while page 2 still existed. It passes over the page now, so deletion
    // is noticed at the time of the call and not when the list is made.
    EXPECT_EQ(c, iterator->GetNextPage(a));
    EXPECT_EQ(a, iterator->GetPrevPage(c));
    // A page not in the list: the first (next) or the last (previous).
    EXPECT_EQ(a, iterator->GetNextPage(middle[0]));
    EXPECT_EQ(c, iterator->GetPrevPage(middle[0]));
    // Every page of the list deleted: none (the first page stays, it is open in the views).
    CBatchPagesArray last;
    last.Add(PObj::CPtr<IBatchPage>(c));
    last.Add(middle[0]);
    // The list consists of page 3, still present here, and the already deleted page 2. Once page 3
    // is deleted too, no page is left to return.
    PObj::CPtr<CTASpellingPageIterator> lastOnes(new CTASpellingPageIterator(last));
    CBatchPagesArray third;
    third.Add(PObj::CPtr<IBatchPage>(c));
    document->Batch()->GetPages()->DeletePages(third);
    document->Batch()->GetPages()->Commit();
    EXPECT_EQ(nullptr, lastOnes->GetFirstPage());
    EXPECT_EQ(nullptr, lastOnes->GetLastPage());

    // The speller's end marks the step closed first; the main frame shows the page in its text
    // editor, and the editor's part of the end is not available here.
    PObj::CPtr<CTASpellingDialogCallback> callback(new CTASpellingDialogCallback());
    EXPECT_FALSE(callback->WasSpellerClosed());
    // NotifyComplete works with the main frame's editor view, so the test stops here if there is
    // none.
    ASSERT_TRUE(GetMainFrame() && GetMainFrame()->GetEditorView());
    EXPECT_TRUE(RaisesInternalError([&] { callback->NotifyComplete(); }));
    // The flag is set although NotifyComplete raised, which shows that it is set before the part
    // that fails.
    EXPECT_TRUE(callback->WasSpellerClosed());
}

TEST_F(TARecognitionTest, TheSpellingOperationOpensTheSpellerWhichThisSystemLacks)
{
    CreateReadablePages({"a"});
    for (CTASpellingSettings::TMode mode : {CTASpellingSettings::M_ShowSpeller, CTASpellingSettings::M_Manual}) {
        CTASpelling spelling;
        CTASpellingSettings settings;
        settings.mode = mode;
        spelling.SetSettings(settings);
        EXPECT_TRUE(RaisesInternalError([&] { spelling.Execute(0, context); })) << mode;
        EXPECT_FALSE(spelling.IsInExecute());
        // A failed start leaves the replaced callback in the context, although the operation is no
        // longer executing. It takes BreakProcessing to restore the original one, so that call is
        // needed after a failure too.
        EXPECT_NE(run.Ptr(), context->ProcessingCallback());
        // Breaking off ends the speller and gives the context its callback back.
        spelling.BreakProcessing(context, true);
        EXPECT_FALSE(spelling.HasCallbackHelper());
        EXPECT_FALSE(spelling.DialogManager().IsCreated());
        EXPECT_EQ(run.Ptr(), context->ProcessingCallback());
        EXPECT_TRUE(spelling.IsAsyncStepCompleted());
    }
    CTASpelling spelling;
    // Step 2 without an earlier step 0 raises an internal error, as it does for the other
    // operations with wrong steps.
    EXPECT_TRUE(RaisesInternalError([&] { spelling.Execute(2, context); }));
    EXPECT_EQ(L"Check spelling...", W(spelling.GetAction()));
}

// Every operation of this family keeps its settings through the scenario's XML form.
TEST(TARecognitionXmlTest, SettingsSurviveTheScenariosXmlForm)
{
    {
        CTARecognize recognize;
        CTARecognizeSettings settings;
        settings.askUserToRereadPages = true;
        settings.checkResult = true;
        settings.inParallel = false;
        // Two bits are set, 4 and 2, so the check covers the whole mode value and not just the bit
        // for reading again.
        settings.mode = 6;
        recognize.SetSettings(settings);
        std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&recognize);
        // The cast to a reference throws if another operation type was read back. The reference
        // points into the object that read owns, so read must outlive it.
        const CTARecognizeSettings& back = dynamic_cast<CTARecognize&>(*read).GetSettings();
        EXPECT_TRUE(back.askUserToRereadPages);
        EXPECT_TRUE(back.checkResult);
        EXPECT_FALSE(back.inParallel);
        EXPECT_EQ(6u, back.mode);
    }
    for (CTALayoutSettings::TMode mode : {CTALayoutSettings::M_Analyze, CTALayoutSettings::M_BlockFile,
                                          CTALayoutSettings::M_None, CTALayoutSettings::M_BlockFileDialog}) {
        CTALayout layout;
        CTALayoutSettings settings;
        settings.mode = mode;
        settings.blockFileName = L"/tmp/blocks.xml";
        settings.correctResults = true;
        settings.inParallel = false;
        // A single byte of value 7 makes the content easy to find: it appears in the text as
        // blockFile="7".
        settings.loadBlocks.blockFile.Add(7);
        layout.SetSettings(settings);
        std::string xml;
        std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&layout, &xml);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(TAOT_Layout, read->GetType());
        const CTALayoutSettings& back = dynamic_cast<CTALayout&>(*read).GetSettings();
        EXPECT_EQ(mode, back.mode);
        EXPECT_EQ(L"/tmp/blocks.xml", W(back.blockFileName));
        EXPECT_TRUE(back.correctResults);
        EXPECT_FALSE(back.inParallel);
        // The block file's bytes go into the library settings; read back, the operation reads the
        // file again when it runs.
        const bool blockFile = mode == CTALayoutSettings::M_BlockFile || mode == CTALayoutSettings::M_BlockFileDialog;
        // The bytes are written for the two block file modes only; for the other two modes the
        // attribute must be absent although the settings contain the byte.
        EXPECT_EQ(blockFile, xml.find("blockFile=\"7\"") != std::string::npos) << xml;
        EXPECT_EQ(0, back.loadBlocks.blockFile.Size());
    }
    for (CTASpellingSettings::TMode mode : {CTASpellingSettings::M_ShowSpeller, CTASpellingSettings::M_Manual}) {
        CTASpelling spelling;
        CTASpellingSettings settings;
        settings.mode = mode;
        spelling.SetSettings(settings);
        std::string xml;
        std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&spelling, &xml);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(mode, dynamic_cast<CTASpelling&>(*read).GetSettings().mode);
        EXPECT_NE(std::string::npos, xml.find(mode == CTASpellingSettings::M_Manual ? "mode=\"manual\"" : "mode=\"showSpeller\""))
            << xml;
    }
    {
        CTASetBatchOptions set;
        // The attribute is arbitrary, since the round trip has to return the text unchanged
        // without applying it to any options.
        set.SetBatchOptionsXML(L"<batchOptions a=\"1\"/>");
        std::unique_ptr<CTAOperation> read = TAOperationsTesting::RoundTrip(&set);
        EXPECT_EQ(L"<batchOptions a=\"1\"/>", W(dynamic_cast<CTASetBatchOptions&>(*read).GetBatchOptionsXML()));
    }
    for (TTAOperationType type : {TAOT_DeleteText, TAOT_DeleteLayout}) {
        std::unique_ptr<CTAOperation> operation(GetTAOperationFactory().CreateOperationByType(type));
        // These two operations are checked by type alone. The object returned by RoundTrip is a
        // temporary that lives until the end of this statement, long enough for GetType.
        EXPECT_EQ(type, TAOperationsTesting::RoundTrip(operation.get())->GetType());
    }
}

TEST(TARecognitionXmlTest, ModeNamesAreReadWithoutRegardToCaseAndUnknownOnesAreDataErrors)
{
    XML::CXmlDocument document;
    XML::CXmlElement ui = document.SetRootElement(L"root");
    PObj::CPtr<TA::IOperation> analyze = PObj::CreateObject<TA::IOperation>(L"AutoTasks.AnalyzeOperation");
    // The layout reads its mode from the very element it is given, while the spelling operation
    // below expects a child element of its own.
    ui.SetAttribute(L"mode", L"NONE");
    CTALayout layout;
    layout.DoDataExchangeWithTa(analyze, ui.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(CTALayoutSettings::M_None, layout.GetSettings().mode);
    ui.SetAttribute(L"mode", L"draw");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { layout.DoDataExchangeWithTa(analyze, ui.GetInterfacePtr(), IXMLDDXObject::modeRead); }));

    PObj::CPtr<TA::IOperation> custom = PObj::CreateObject<TA::IOperation>(L"AutoTasks.CustomOperation");
    CTASpelling spelling;
    XML::CXmlDocument empty;
    XML::CXmlElement noChild = empty.SetRootElement(L"root");
    // A missing child element and a null element are both internal errors, in contrast to an
    // unknown mode name, which is reported as a bad value in the data.
    EXPECT_TRUE(RaisesInternalError(
        [&] { spelling.DoDataExchangeWithTa(custom, noChild.GetInterfacePtr(), IXMLDDXObject::modeRead); }));
    EXPECT_TRUE(RaisesInternalError([&] { spelling.DoDataExchangeWithTa(custom, nullptr, IXMLDDXObject::modeRead); }));
    XML::CXmlElement child = noChild.AppendChild(L"spelling");
    // Saving writes the name as "manual"; the capital letter here shows that reading ignores case
    // for the spelling modes too.
    child.SetAttribute(L"mode", L"Manual");
    spelling.DoDataExchangeWithTa(custom, noChild.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(CTASpellingSettings::M_Manual, spelling.GetSettings().mode);
    child.SetAttribute(L"mode", L"byHand");
    EXPECT_EQ(L"ERR_XML_BAD_VALUE", PObjTesting::CheckErrorOf(
        [&] { spelling.DoDataExchangeWithTa(custom, noChild.GetInterfacePtr(), IXMLDDXObject::modeRead); }));
}

}  // namespace
