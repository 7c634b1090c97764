// The executor over scripted operations: synchronous and asynchronous steps, cancels, failures,
// progress modes, the run report and releasing the context; the message handler of a pass; the
// document's modeless run through its 200 ms poll.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PObj/CurrentMessageHandler.h"
#include "PObj/TempFile.h"
#include "TATesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/TARecognitionOperations.h"

namespace {

using TATesting::CInspectableExecutor;
using TATesting::CScript;
using TATesting::CScriptedOperation;
using TATesting::CStep;
using TATesting::SyncScript;

// Each test edits the steps of a CScript, wraps the script in an operation of the fixture's
// scenario, and after the run reads back from the same script which steps ran, how often it was
// updated and how it was broken off. Most tests hand the scenario to an executor through Start and
// then call Execute themselves, because one call may end with a step still waiting. The last run
// tests leave those calls to the document. Polls get their chance in RunForSeconds or in a single
// turn of the main run loop. The final test needs no executor: it checks the scenario as a list
// and as XML.
std::set<std::string> reportFiles()
{
    std::set<std::string> files;
    const PObj::CUnicodeString folder = PObj::TempFile::GetTemporaryDir();
    // This directory_iterator constructor throws if the folder cannot be opened, so a missing
    // folder ends the test instead of passing for an empty set.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr()))) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so rfind is a prefix
        // test here. "ScenarioReport1.xml" is kept, "ScenarioReport1.tmp" and
        // "MyScenarioReport.xml" are not.
        if (name.rfind("ScenarioReport", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".xml")
            files.insert(entry.path().string());
    }
    return files;
}

// Holds the one scenario that the tests refill and hand to an executor or to the document.
class TAExecutorTest : public TATesting::CTATest {
protected:
    // Replaces the content of the fixture's scenario, so a test can call it again for its next
    // run. The scripts are shared pointers: the test keeps its own reference and can read the
    // results after the executor's list has been emptied.
    CTAScenario& Scenario(std::initializer_list<std::shared_ptr<CScript>> scripts)
    {
        scenario.DeleteAll();
        for (const auto& script : scripts)
            scenario.Add(new CScriptedOperation(script));
        return scenario;
    }
    // Only prepares the run, with an empty page list; no step executes before Execute. The same
    // executor can be started again once its earlier run has ended or its context has been
    // released.
    void Start(CInspectableExecutor& executor, TTAProgressMode mode = TAPM_PageActions)
    {
        executor.Init(scenario, L"Run", mode, CBatchPagesArray());
    }

    CTAScenario scenario;
};

TEST_F(TAExecutorTest, SynchronousOperationsFinishInOneCall)
{
    CreateDocument(1);
    auto first = SyncScript(1), second = SyncScript(3), third = SyncScript(2);
    Scenario({first, second, third});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_FALSE(executor.InProcess());
    // The context exists from Init on, while InProcess stays false until a pass leaves the run
    // unfinished.
    EXPECT_TRUE(executor.HasContext());
    EXPECT_TRUE(executor.Execute());
    EXPECT_FALSE(executor.InProcess());
    // The executor empties its own list when the run ends. All 1 + 3 + 2 steps ran in the single
    // call above.
    EXPECT_EQ(0, executor.ScenarioSize());
    EXPECT_EQ(std::vector<int>{0}, first->executed);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), second->executed);
    EXPECT_EQ((std::vector<int>{0, 1}), third->executed);
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    EXPECT_FALSE(executor.GetBatchUI()->IsCancelled());
    // The caller's scenario is left as it was: the executor ran a copy.
    EXPECT_EQ(3, scenario.Size());

    // A pass over an empty scenario is a fault of the caller; the lock is released all the same.
    scenario.DeleteAll();
    // Init accepts the empty scenario; the error comes from Execute.
    Start(executor);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { executor.Execute(); }));
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    // An executor that never went through Init has nothing to run, and Execute raises for it too.
    CInspectableExecutor fresh;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { fresh.Execute(); }));
}

TEST_F(TAExecutorTest, AnAsynchronousStepWaitsForTheNextCall)
{
    CreateDocument(1);
    auto script = SyncScript(2);
    // Both flags are needed for a wait: the step returns false and its asynchronous part is still
    // open. With only the result false, the next step would follow in the same call.
    script->steps[0].result = false;
    script->steps[0].asyncCompleted = false;
    script->updatesToComplete = 2;
    bool lockedInStep = false;
    // The lock is sampled from inside the step, since it is already released when Execute returns.
    script->steps[0].action = [&](CTAExecuteContext*) { lockedInStep = CBatchProcessLock::IsInProcess(); };
    Scenario({script});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_FALSE(executor.Execute());
    EXPECT_TRUE(lockedInStep);
    EXPECT_TRUE(executor.InProcess());
    // The step number stays at the waiting step; it does not move on to 1 before that step is
    // complete.
    EXPECT_EQ(0, executor.GetStep());
    EXPECT_TRUE(executor.IsPollTimerActive());
    // The lock is held only during a pass.
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    EXPECT_TRUE(executor.IsOperationRunning());
    // Calling Execute while the operation still runs is an error, so a caller has to ask
    // IsOperationRunning first.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { executor.Execute(); }));

    // The 500 ms poll updates the step until it completes; it never advances the run.
    RunForSeconds(0.4);
    EXPECT_EQ(0, script->updates);
    RunForSeconds(0.2);
    EXPECT_EQ(1, script->updates);
    RunForSeconds(1.0);
    EXPECT_EQ(2, script->updates);
    EXPECT_FALSE(executor.IsPollTimerActive());
    EXPECT_FALSE(executor.IsOperationRunning());
    EXPECT_EQ(std::vector<int>{0}, script->executed);

    // The wait is over, so this call runs step 1 and ends the run.
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ((std::vector<int>{0, 1}), script->executed);
    EXPECT_FALSE(executor.InProcess());
}

TEST_F(TAExecutorTest, StepResultsDecideWhatFollows)
{
    CreateDocument(1);
    // False with the asynchronous part complete: the next step follows at once.
    auto chained = SyncScript(3);
    Scenario({chained});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), chained->executed);

    // True with the asynchronous part incomplete is a fault: the run is broken off.
    auto wrong = SyncScript(1);
    wrong->steps[0].asyncCompleted = false;
    auto after = SyncScript(1);
    Scenario({wrong, after});
    Start(executor);
    // The recorder has to exist before Execute: the executor handles the internal error itself and
    // returns true, so the test sees the error only through the recorder.
    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(errors.RaisedIn("TAExecutor.cpp"));
    EXPECT_TRUE(executor.GetBatchUI()->HasAttribute(CBatchProcessUI::A_CancelledBroken));
    EXPECT_TRUE(after->executed.empty());
    // The operation is told once that it is broken off. The flag is true here, as after an
    // exception or a release of the context; a user's cancel during a wait gives false instead.
    EXPECT_EQ(std::vector<bool>{true}, wrong->breaks);
    EXPECT_FALSE(executor.InProcess());
}

TEST_F(TAExecutorTest, ACancelBetweenStepsCompletesOnTheNextCall)
{
    CreateDocument(1);
    auto script = SyncScript(3);
    // The cancel is set while step 0 runs. That step still finishes, and the executor notices the
    // cancel before it would go on to step 1.
    script->steps[0].action = [](CTAExecuteContext* context) { context->GetUI()->SetCancelled(CBatchProcessUI::A_CancelledByUser); };
    auto next = SyncScript(1);
    Scenario({script, next});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_FALSE(executor.Execute());
    EXPECT_EQ(std::vector<int>{0}, script->executed);
    // A cancelled run is still in process until Execute is called once more; a caller that stops
    // calling after the cancel would leave it unfinished.
    EXPECT_TRUE(executor.InProcess());
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(std::vector<int>{0}, script->executed);
    EXPECT_TRUE(next->executed.empty());
    EXPECT_FALSE(executor.InProcess());
    EXPECT_TRUE(executor.GetBatchUI()->HasAttribute(CBatchProcessUI::A_CancelledByUser));
    // A user cancel is not a break: the reason stays the user's alone.
    EXPECT_FALSE(executor.GetBatchUI()->HasAttribute(CBatchProcessUI::A_CancelledBroken));
}

TEST_F(TAExecutorTest, AnExceptionGivesOneErrorMessageAndBreaksTheRun)
{
    // The first case's lambda holds this error by reference, so it must outlive the table and the
    // loop.
    const PObj::CError failure(L"ERR_SH_NO_PAGES_IN_BATCH");
    const struct {
        std::function<void(CTAExecuteContext*)> raise;
        std::vector<std::string> messages;
    } cases[] = {
        {[&](CTAExecuteContext*) { PObj::GenerateCheck(failure); }, {"2 There are no pages in the document."}},
        {[](CTAExecuteContext*) { PObj::ThrowUserException(); }, {}},
    };
    CreateDocument(1);
    for (const auto& c : cases) {
        auto script = SyncScript(2);
        // Step 0 succeeds and step 1 raises, so the failure meets an operation that is already
        // under way.
        script->steps[1].action = c.raise;
        auto next = SyncScript(1);
        Scenario({script, next});
        CInspectableExecutor executor;
        Start(executor);
        EXPECT_TRUE(executor.Execute());
        // The second case expects an empty list, which holds only if the message of the first run
        // is gone by then.
        EXPECT_EQ(c.messages, PaneMessages());
        CBatchProcessUI* ui = executor.GetBatchUI();
        EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_CancelledBroken));
        EXPECT_EQ(std::vector<bool>{true}, script->breaks);
        EXPECT_TRUE(next->executed.empty());
        EXPECT_FALSE(executor.InProcess());
        EXPECT_EQ(0, executor.ScenarioSize());
        // The context and the display survive for the caller.
        EXPECT_TRUE(executor.HasContext());
    }
}

TEST_F(TAExecutorTest, ProgressModesShowHideAndWrapTheCallback)
{
    CreateDocument(1);
    // The columns are the progress mode, whether a delayed show is pending right after Init,
    // whether the dialog is still visible after the run, and whether the main frame gets the
    // percentage too.
    const struct {
        TTAProgressMode mode;
        bool delayedShowAtInit;
        bool visibleAfterRun;
        bool percentToMainFrame;
    } cases[] = {
        {TAPM_PageActions, true, false, false},
        {TAPM_AddImages, true, true, true},
        {TAPM_ProcessFiles, false, false, false},
    };
    for (const auto& c : cases) {
        auto script = SyncScript(1);
        script->steps[0].action = [](CTAExecuteContext* context) { context->ProcessingCallback()->ReportPercentage(37); };
        Scenario({script});
        CInspectableExecutor executor;
        // Switched on for every case, so the table shows that the mode decides as well: only
        // TAPM_AddImages passes the percentage to the main frame.
        executor.SetManageMainFrameProgress(true);
        Start(executor, c.mode);
        EXPECT_EQ(c.delayedShowAtInit, executor.GetBatchUI()->HasAttribute(CBatchProcessUI::A_DelayedShow)) << c.mode;
        // Drops what Init recorded, so that the count below covers the run alone.
        recording->calls.clear();
        EXPECT_TRUE(executor.Execute());
        EXPECT_EQ(c.visibleAfterRun, executor.GetBatchUI()->IsProgressDialogVisible()) << c.mode;
        // The display shows the percentage; in mode 1 the main frame passes it on once more.
        int percents = 0;
        // Counts exact matches of the one value the step reports. TAPM_AddImages gives 2, the
        // other two modes give 1, even where the dialog never becomes visible.
        for (const std::string& call : recording->calls)
            percents += call == "setProgress 37" ? 1 : 0;
        EXPECT_EQ(c.percentToMainFrame ? 2 : 1, percents) << c.mode;
        // After the run the context keeps the callback of the run: in mode 1 the wrapper.
        CTAExecuteContext* context = executor.GetExecuteContext();
        EXPECT_EQ(c.mode == TAPM_AddImages,
                  dynamic_cast<COperationExecutorProcessingCallback*>(context->ProcessingCallback()) != nullptr);
        // TAPM_AddImages leaves the dialog open, so it is hidden before the next case starts.
        executor.GetBatchUI()->ShowProgressDialog(false);
    }
}

TEST_F(TAExecutorTest, TheRunReportIsWrittenOnlyWithItsDebugOption)
{
    CreateDocument(1);
    auto script = SyncScript(1);
    // The same step runs with the option off and on, so the context must offer a report root in
    // both cases; the option decides only whether a file is written.
    script->steps[0].action = [](CTAExecuteContext* context) {
        XML::CXmlElement root(context->GetReportRoot());
        root.SetAttribute(L"scenario", L"Run");
        root.AppendChild(L"operation");
    };
    // Other reports may already lie in the temporary folder, so the test compares sets of paths
    // and does not expect an empty folder.
    const std::set<std::string> before = reportFiles();
    Scenario({script});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(before, reportFiles());

    // The options belong to a process-wide instance. The flag is cleared right after the run,
    // before the first ASSERT that could leave the test, so that later tests do not write reports.
    CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_WriteTAReport, true);
    Scenario({script});
    Start(executor);
    EXPECT_TRUE(executor.Execute());
    CPelmDebugSupport::GetInstance().GetShellUIOptions()->SetAttribute(CPelmDebugSupport::SUI_WriteTAReport, false);
    const std::set<std::string> after = reportFiles();
    // Exactly one new file is required, because the search below keeps just one path.
    ASSERT_EQ(before.size() + 1, after.size());
    std::string written;
    for (const std::string& file : after)
        if (!before.count(file))
            written = file;
    struct stat status {};
    ASSERT_EQ(0, stat(written.c_str(), &status));
    // The mask strips the file type bits from the mode. 0600 means that the owner may read and
    // write the report and nobody else has access.
    EXPECT_EQ(0600u, status.st_mode & 0777u);
    XML::CXmlDocument report;
    report.LoadFromFile(PObj::Utf8ToWide(written.c_str(), static_cast<int>(written.size())));
    XML::CXmlElement root = report.GetRootElement();
    // The attribute and the child element were written by the step, so this shows that the file
    // holds the tree the context handed out, under a root named Report.
    EXPECT_EQ(L"Report", PObjTesting::W(root.GetName()));
    EXPECT_EQ(L"Run", PObjTesting::W(root.GetAttribute(L"scenario").GetText()));
    EXPECT_EQ(L"operation", PObjTesting::W(root.GetFirstChild().GetName()));
    std::filesystem::remove(written);
}

TEST_F(TAExecutorTest, ReleasingTheContextStopsTheRunWithReason16)
{
    CreateDocument(1);
    auto script = SyncScript(2);
    script->steps[0].result = false;
    script->steps[0].asyncCompleted = false;
    script->updatesToComplete = 0;
    Scenario({script});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_FALSE(executor.Execute());
    // This reference keeps the display alive after the context is released, so its cancel reasons
    // can still be read.
    PObj::CPtr<CBatchProcessUI> ui = executor.GetBatchUI();
    // The release comes while step 0 is still waiting, so it has a running operation to break off.
    executor.ReleaseContext();
    EXPECT_FALSE(executor.HasContext());
    EXPECT_FALSE(executor.InProcess());
    EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_CancelledByStop));
    // A hard cancel defers the hide.
    EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_DelayedHide));
    EXPECT_EQ(std::vector<bool>{true}, script->breaks);
    // After the release both calls raise: there is no context to return and no run to continue.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { executor.GetExecuteContext(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { executor.Execute(); }));
    // The poll finds nothing to do.
    RunForSeconds(1.0);
    EXPECT_EQ(0, script->updates);

    // Cancelled while it waits: the wait lets the operation break, and the next call ends the run.
    Scenario({script});
    // The script is shared with the run just stopped, so its records are cleared; otherwise step 0
    // and the break of that run would be counted again.
    script->executed.clear();
    script->breaks.clear();
    Start(executor);
    EXPECT_FALSE(executor.Execute());
    executor.GetBatchUI()->SetCancelled(CBatchProcessUI::A_CancelledByUser);
    // Once this answers false, the operation has already received its break, with false where the
    // release above gave true.
    EXPECT_FALSE(executor.IsOperationRunning());
    EXPECT_EQ(std::vector<bool>{false}, script->breaks);
    EXPECT_TRUE(executor.Execute());
    // Step 1 is never reached: the last call only ends the cancelled run.
    EXPECT_EQ(std::vector<int>{0}, script->executed);
}

TEST_F(TAExecutorTest, PlainMessagesOfAPassGoToThePane)
{
    CreateDocument(1);
    // The scripted boxes answer 7 to a question. They are the current handler before the pass, so
    // whatever reaches them was passed on by the handler of the pass.
    PacketDocTesting::CScriptedMessageBoxes boxes(7);
    PObj::CMessageHandlerSwitcher switcher(&boxes);
    int plain = -1, question = -1;
    auto script = SyncScript(1);
    script->steps[0].action = [&](CTAExecuteContext*) {
        // A message of type 0 goes to the pane and returns 0, while the one of type 4 needs an
        // answer and is forwarded to the boxes, which give 7. Both results start at -1, so an
        // untouched value would show.
        plain = PObj::GetCurrentMessageHandler()->ShowMessage(nullptr, L"Plain note", L"", 0);
        question = PObj::GetCurrentMessageHandler()->ShowMessage(nullptr, L"Go on?", L"", 4);
        // A warning also ends up in the pane, with the prefix 2 where the plain note has 0, and
        // the boxes record none.
        PObj::CCheckException warning(PObj::CError(L"ERR_SH_NO_PAGES_IN_BATCH"), L"", L"", L"");
        PObj::Warning(&warning);
    };
    Scenario({script});
    CInspectableExecutor executor;
    Start(executor);
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(0, plain);
    EXPECT_EQ(7, question);
    EXPECT_EQ(std::vector<std::string>{"Go on?"}, boxes.asked);
    EXPECT_TRUE(boxes.warnings.empty());
    EXPECT_EQ((std::vector<std::string>{"0 Plain note", "2 There are no pages in the document."}), PaneMessages());
    // After the pass the previous handler is current again.
    EXPECT_EQ(&boxes, PObj::GetCurrentMessageHandler());
}

TEST_F(TAExecutorTest, TheDocumentRunsScenariosOnItsPoll)
{
    CreateDocument(3);
    auto script = SyncScript(2);
    script->steps[0].result = false;
    script->steps[0].asyncCompleted = false;
    script->updatesToComplete = 1;
    script->steps[1].action = [&](CTAExecuteContext* context) {
        // The run's pages, less a page deleted meanwhile.
        context->GetPages().DeleteAt(0, 1);
    };
    Scenario({script});
    CBatchPagesArray pages, out;
    // The run covers pages 1 and 3 of three, so deleting one entry at index 0 in step 1 leaves
    // page 3 in the context.
    pages.Add(document->GetPageByNumber(1));
    pages.Add(document->GetPageByNumber(3));
    // The call returns while the run is still going, so the page array for the result has to stay
    // in scope until the run has ended.
    document->ExecuteScenario(scenario, L"Run", pages, &out);
    EXPECT_TRUE(document->IsScenarioExecute());
    // A second scenario is refused while one runs. The refusal leaves the first run alone, which
    // still executes steps 0 and 1 once each.
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING",
              PObjTesting::CheckErrorOf([&] { document->ExecuteScenario(scenario, L"Again", pages, nullptr); }));
    // Enough for the 500 ms poll that completes step 0 and for the 200 ms pass that then runs step
    // 1.
    RunForSeconds(2.0);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_EQ((std::vector<int>{0, 1}), script->executed);
    // The document releases the context itself at the end of a run, unlike an executor that a test
    // drives directly.
    EXPECT_FALSE(document->GetExecutor()->HasContext());
}

// An operation that wakes the executor from its worker thread: the step is updated and the
// document's run goes on at the executor's next pass, with no time gone by (neither the 500 ms poll
// nor the document's 200 ms pass); an operation that cannot wake it is left to the poll.
TEST_F(TAExecutorTest, AStepThatWakesTheExecutorIsNoticedWhenItCompletes)
{
    CreateDocument(1);
    struct {
        const char* name;
        bool wakes;
    } cases[] = {{"wakes", true}, {"cannot wake", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = SyncScript(2);
        script->steps[0].result = false;
        script->steps[0].asyncCompleted = false;
        script->updatesToComplete = 1;
        script->wakes = c.wakes;
        Scenario({script});
        document->ExecuteScenario(scenario, L"Run", CBatchPagesArray(), nullptr);
        CTAExecutor* executor = document->GetExecutor();
        ASSERT_TRUE(document->IsScenarioExecute());
        EXPECT_EQ(c.wakes, executor->IsListeningForWakeUps());
        // The operation that can wake the executor holds its wake-up as soon as the scenario has
        // been started; the other one is never given one.
        EXPECT_EQ(c.wakes, static_cast<bool>(script->wakeUp));
        const double start = clock.now();
        if (c.wakes) {
            // The worker's news: the step is done.
            std::thread worker([&] { script->wakeUp(); });
            worker.join();
            NSRunLoop::mainRunLoop()->runOnce();
            EXPECT_EQ(start, clock.now());
            EXPECT_EQ(1, executor->GetWakeUps());
            EXPECT_EQ(1, script->updates);
            EXPECT_EQ((std::vector<int>{0, 1}), script->executed);
            EXPECT_FALSE(document->IsScenarioExecute());
            EXPECT_FALSE(executor->IsListeningForWakeUps());
            EXPECT_FALSE(static_cast<bool>(script->wakeUp)) << "the executor took its wake-up back";
        } else {
            // Without a wake-up the same turn of the loop changes nothing, because no timer is due
            // yet.
            NSRunLoop::mainRunLoop()->runOnce();
            EXPECT_EQ(0, script->updates);
            EXPECT_TRUE(document->IsScenarioExecute());
            // The update comes with the poll at 0.5 s and the document's next pass at most 0.2 s
            // later, so 0.8 s is enough for both.
            RunForSeconds(0.8);
            EXPECT_EQ(1, script->updates);
            EXPECT_FALSE(document->IsScenarioExecute());
        }
    }
}

TEST_F(TAExecutorTest, ScenariosKeepTheirOperationsThroughTheirXmlForm)
{
    CTAScenario written;
    // An index of -1 appends, any other is the place to insert at. Recognition is appended, the
    // layout goes in front of it at 0 and spelling is appended, which gives layout, recognition,
    // spelling.
    CTARecognize* recognize = static_cast<CTARecognize*>(written.AddByType(TAOT_Recognize, -1));
    // The settings are copied out, changed and set back; changing the copy alone would not reach
    // the operation.
    CTARecognizeSettings reading = recognize->GetSettings();
    reading.askUserToRereadPages = true;
    reading.inParallel = false;
    recognize->SetSettings(reading);
    // TAOT_LoadBlocks also creates a CTALayout, and the operation reports TAOT_Layout as its type,
    // as the checks below show.
    CTALayout* layout = static_cast<CTALayout*>(written.AddByType(TAOT_LoadBlocks, 0));
    CTALayoutSettings blocks = layout->GetSettings();
    blocks.mode = CTALayoutSettings::M_BlockFile;
    blocks.blockFileName = L"/in/blocks.xml";
    layout->SetSettings(blocks);
    written.AddByType(TAOT_Spelling, -1);

    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"root");
    written.DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    CTAScenario read;
    // The target already holds an operation, so the size of 3 after reading shows that reading
    // replaces the list; appending would give 4.
    read.AddByType(TAOT_Recognize, -1);
    read.DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
    ASSERT_EQ(3, read.Size());
    EXPECT_EQ(TAOT_Layout, read.Operation(0)->GetType());
    EXPECT_EQ(TAOT_Recognize, read.Operation(1)->GetType());
    EXPECT_EQ(TAOT_Spelling, read.Operation(2)->GetType());
    const CTALayoutSettings& readBlocks = static_cast<CTALayout*>(read.Operation(0))->GetSettings();
    EXPECT_EQ(CTALayoutSettings::M_BlockFile, readBlocks.mode);
    EXPECT_EQ(L"/in/blocks.xml", PObjTesting::W(readBlocks.blockFileName));
    const CTARecognizeSettings& readReading = static_cast<CTARecognize*>(read.Operation(1))->GetSettings();
    EXPECT_TRUE(readReading.askUserToRereadPages);
    EXPECT_FALSE(readReading.inParallel);

    // An empty scenario writes and reads as empty; the list operations keep their order.
    CTAScenario empty;
    XML::CXmlDocument emptyDocument;
    XML::CXmlElement emptyRoot = emptyDocument.SetRootElement(L"root");
    empty.DoDataExchage(emptyRoot.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    // Reading the empty form clears the three operations left from the first read.
    read.DoDataExchage(emptyRoot.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(0, read.Size());
    // A type that does not occur gives -1.
    EXPECT_EQ(-1, read.FindFirstByType(TAOT_Recognize));
    EXPECT_EQ(1, written.FindFirstByType(TAOT_Recognize));
    // An index equal to the size is allowed and appends: the list grows from 3 to 4, with
    // recognition at 1 and 3. Index 5 is then past the end and raises.
    written.AddByType(TAOT_Recognize, 3);
    EXPECT_EQ(3, written.FindLastByType(TAOT_Recognize));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { written.AddByType(TAOT_Recognize, 5); }));
    // A detached operation belongs to the caller, hence the unique_ptr. Detaching layout and then
    // deleting at 0 removes the first two entries and leaves spelling and recognition, so index 2
    // is out of range.
    std::unique_ptr<CTAOperation> detached(written.DetachAt(0));
    EXPECT_EQ(TAOT_Layout, detached->GetType());
    written.DeleteAt(0);
    EXPECT_EQ(2, written.Size());
    EXPECT_EQ(TAOT_Spelling, written.Operation(0)->GetType());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { written.Operation(2); }));
}

}  // namespace
