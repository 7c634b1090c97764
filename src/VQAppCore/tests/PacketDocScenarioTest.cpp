// The document's scenario runs with the recording executor: the report rule, one modeless run at a
// time, the operations of the adding actions, the parallel switches, the modeless passes on the
// document's timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "VQAppCore/UIController.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

using PacketDocTesting::CPacketDocTest;
using PacketDocTesting::CScriptedRun;

// The import dialog of the Cocoa side: answers the files and, when given, page indexes.
class CImportController : public CHeadlessUIController {
public:
    // A null answer means that no file was chosen. The out parameter is written only when there
    // are page indexes, so the caller has to be ready for it to stay as it was.
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>* indexes) override
    {
        if (files.empty())
            return nullptr;
        NSRef<NSMutableArray> urls = NSMake<NSMutableArray>();
        for (const std::string& file : files) {
            NSRef<NSString> path = NSString::stringWithUTF8String(file.c_str());
            urls->addObject(NSURL::fileURLWithPath(path.get()).get());
        }
        // The indexes count from 0 and are not tied to any one of the files returned.
        if (!pages.empty()) {
            NSRef<NSMutableArray> numbers = NSMake<NSMutableArray>();
            for (int page : pages)
                numbers->addObject(NSNumber::numberWithInt(page).get());
            *indexes = numbers;
        }
        return urls;
    }
    std::vector<std::string> files;
    std::vector<int> pages;
};

// The fixture reads back what the recording factory noted and scripts how coming runs behave. The
// scenarios need no real recognition, since the checks look at the operations, pages and modes
// handed to the executor.
class PacketDocScenarioTest : public CPacketDocTest {
protected:
    // Runs the main loop up to a moment counted from the clock's present time, so that timers due
    // within that span fire before the call returns.
    void RunForSeconds(double seconds)
    {
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + seconds));
    }
    // In the order the runs were started, counted from the last time the list was cleared.
    const std::vector<PacketDocTesting::CRecordedRun>& Runs() const { return factory.recording.Runs; }
    // Has to be called before the run it is meant for. Runs are served in order, and one without a
    // script is finished by the time its start returns.
    void Script(const CScriptedRun& run) { factory.recording.Script.push_back(run); }
    // One shared scenario for all tests of the process. The count check keeps a second call from
    // adding the operation again.
    static CTAScenario& OneRecognition()
    {
        static CTAScenario scenario;
        if (scenario.GetCount() == 0)
            CPacketDoc::addRecognizeOperation(scenario, false, true);
        return scenario;
    }
    // The adding actions read the mode when they start, so it has to be set before the call.
    void SetProcessingMode(Engine::TOpenedPageProcessMode mode) { GetShellSettings()->ProcessingMode = mode; }

    // The run loop's deadlines are counted from this clock, which starts at 1000 seconds.
    VirtualClock clock{1000.0};
};

TEST_F(PacketDocScenarioTest, TheReportIsShownByTheFlagsAndNeverForCancelledRuns)
{
    // A flag lets through its own attribute: 0x100 is shown with flag 4 and not with flag 1.
    // Adding 0x10, 0x20 or 0x80 hides a report that would otherwise appear: flags 5 show 0x100 but
    // not 0x180.
    const struct {
        uint32_t flags;
        uint32_t attributes;
        bool shown;
    } cases[] = {
        {5, 0x400, false}, {5, 0x200, true},  {5, 0x100, true},  {2, 0x400, true},  {2, 0x200, false},
        {1, 0x100, false}, {4, 0x100, true},  {5, 0x180, false}, {7, 0x110, false}, {7, 0x620, false},
        {0, 0x700, false}, {3, 0x400, true},
    };
    for (const auto& c : cases) {
        document->setReportShowFlags(c.flags);
        EXPECT_EQ(c.shown, document->needShowReport(c.attributes)) << c.flags << " " << c.attributes;
    }
    // The setter returns the flags it replaces, here the 3 of the last case.
    EXPECT_EQ(3u, document->setReportShowFlags(5));
}

TEST_F(PacketDocScenarioTest, AModalRunKeepsItsReportPendingUntilTheNextRun)
{
    CreateWithPages(2);
    CScriptedRun warned;
    warned.MessageAttributes = 0x200;
    // The run is given page 1 and scripted to return page 2, so the pages passed in and the pages
    // handed back through the out array cannot be confused.
    warned.ResultPages.push_back(document->GetPageByNumber(2));
    Script(warned);
    CBatchPagesArray pages, out;
    pages.Add(document->GetPageByNumber(1));
    CTAExceuteCustomParams params;
    params.InsertionPage = document->GetPageByNumber(2);
    PObj::CPtr<CTAExecuteContext> context =
        document->doExecuteModalScenario(OneRecognition(), L"Read", true, pages, &params, &out);
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ("Read", Runs()[0].Name);
    EXPECT_EQ(0, Runs()[0].ProgressMode);
    EXPECT_EQ(std::vector<int>{1}, Numbers(Runs()[0].Pages));
    EXPECT_EQ(document->GetPageByNumber(2).Ptr(), Runs()[0].InsertionPage.Ptr());
    EXPECT_EQ(std::vector<int>{2}, Numbers(out));
    // The report waits with its progress hidden; the next run drops it.
    EXPECT_FALSE(context->GetUI()->IsProgressDialogVisible());
    // The test's own context keeps the UI alive, so the count can still be read after the document
    // has let go. The drop by exactly one is the document's reference to the pending report.
    const int held = context->GetUI()->RefCount();
    document->doExecuteModalScenario(OneRecognition(), L"Again", true, pages, nullptr, nullptr);
    EXPECT_EQ(held - 1, context->GetUI()->RefCount());

    // A cancelled run shows nothing and keeps nothing.
    CScriptedRun cancelled;
    cancelled.CancelReason = 0x10;
    // The same attribute as in the severe run below, which does show a report. The cancel reason
    // is the only difference between the two scripts.
    cancelled.MessageAttributes = 0x100;
    Script(cancelled);
    context = document->doExecuteModalScenarioWithModalReport(OneRecognition(), L"Cancelled", false, pages, nullptr);
    EXPECT_EQ(0, context->GetUI()->GetShownReportsCount());
    // The third argument, false here, reaches the executor as progress mode 2; the first run, with
    // true, had 0.
    EXPECT_EQ(2, Runs()[2].ProgressMode);
    CScriptedRun severe;
    severe.MessageAttributes = 0x100;
    Script(severe);
    context = document->doExecuteModalScenarioWithModalReport(OneRecognition(), L"Severe", true, pages, nullptr);
    // Counted right after the call, with no further run: this variant shows the report before it
    // returns instead of leaving it pending.
    EXPECT_EQ(1, context->GetUI()->GetShownReportsCount());
}

TEST_F(PacketDocScenarioTest, OneModelessRunAtATime)
{
    CreateWithPages(1);
    CScriptedRun busy;
    // Two busy passes and a finishing one make three executions: the first inside ExecuteScenario,
    // the other two from the timer.
    busy.BusyPasses = 2;
    Script(busy);
    document->ExecuteScenario(OneRecognition(), L"Long", CBatchPagesArray(), nullptr);
    EXPECT_TRUE(document->IsScenarioExecute());
    EXPECT_TRUE(document->IsTimerActive());
    // Every way to start a modeless run has to be refused. The lambdas capture by reference, which
    // holds because they are called within this loop.
    for (auto action : std::vector<std::function<void()>>{
             [&] { document->ExecuteScenario(OneRecognition(), L"Second", CBatchPagesArray(), nullptr); },
             [&] {
                 PObj::CArray<PObj::CUnicodeString> files;
                 files.Add(PObj::CUnicodeString(L"/tmp/a.png"));
                 document->doAddImages(files, false, nullptr);
             },
             [&] { document->doAddImagePages(L"/tmp/a.pdf", CTAPageSet(), false, nullptr); },
             [&] { document->doScanImages(L"Scanner", false, nullptr); },
         })
        EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING", PObjTesting::CheckErrorOf(action));
    // The refusals come before an executor is set going: there is still one run, and it has had no
    // extra pass.
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ(1, Runs()[0].Executes);
    // A modal run meanwhile may not change the progress message of the running one.
    document->doExecuteModalScenario(OneRecognition(), L"Modal", true, CBatchPagesArray(), nullptr, nullptr);
    EXPECT_TRUE(Runs()[1].DeniedProgressMessage);
    // Long enough for the two passes still to come.
    RunForSeconds(2);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_EQ(3, Runs()[0].Executes);
    // The timer does not go on ticking once there is nothing left to run.
    EXPECT_FALSE(document->IsTimerActive());
}

TEST_F(PacketDocScenarioTest, TheModelessRunWaitsWhileABatchProcessHoldsTheLock)
{
    CreateWithPages(1);
    CScriptedRun busy;
    busy.BusyPasses = 1;
    Script(busy);
    document->ExecuteScenario(OneRecognition(), L"Long", CBatchPagesArray(), nullptr);
    ASSERT_EQ(1, Runs()[0].Executes);
    {
        CBatchProcessLock lock;
        // Every 200 ms the timer looks and re-arms.
        RunForSeconds(1.9);
        // In 1.9 seconds the timer looks about nine times. None of these looks may reach the
        // executor while the lock is held.
        EXPECT_EQ(1, Runs()[0].Executes);
        EXPECT_TRUE(document->IsTimerActive());
    }
    // Longer than one 200 ms period, so a look falls into it now that the lock is gone. With one
    // busy pass scripted, this second execution finishes the run.
    RunForSeconds(0.25);
    EXPECT_EQ(2, Runs()[0].Executes);
    EXPECT_FALSE(document->IsScenarioExecute());
    // Stopping cancels the running scenario; it ends at its next pass.
    Script(busy);
    document->ExecuteScenario(OneRecognition(), L"Stopped", CBatchPagesArray(), nullptr);
    // Only marks the run as cancelled. The loop has to turn afterwards, or the scenario would
    // still count as executing.
    document->StopScenarioExecute();
    RunForSeconds(1);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_TRUE(Runs()[1].UI->IsCancelled());
}

TEST_F(PacketDocScenarioTest, AddingPagesBuildsTheOperationsOfTheProcessingMode)
{
    CreateWithPages(1);
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(PObj::CUnicodeString(L"/images/a.png"));
    files.Add(PObj::CUnicodeString(L"/images/b.tif"));
    CTAPageSet set;
    // Indexes 0 and 2 leave a gap at 1, so the checks below can tell a set from a range.
    set.Set(0);
    set.Set(2);
    // Files and pages of one file differ in a single mode: for Analyze, pages get a layout
    // operation while whole files are only opened.
    const struct {
        Engine::TOpenedPageProcessMode mode;
        std::vector<int> filesOperations;
        std::vector<int> pagesOperations;
        int scanMode;
    } cases[] = {
        {Engine::OPPM_Recognize, {TAOT_OpenImages, TAOT_Recognize}, {TAOT_OpenImages, TAOT_Recognize}, 3},
        {Engine::OPPM_Analyze, {TAOT_OpenImages}, {TAOT_OpenImages, TAOT_Layout}, 2},
        {Engine::OPPM_Preprocess, {TAOT_OpenImages, TAOT_ProcessImages}, {TAOT_OpenImages, TAOT_ProcessImages}, 1},
        {Engine::OPPM_None, {TAOT_OpenImages}, {TAOT_OpenImages}, 0},
    };
    for (const auto& c : cases) {
        SetProcessingMode(c.mode);
        // Cleared for each mode, so that runs 0, 1 and 2 are the files, the pages and the scan of
        // this case.
        factory.recording.Runs.clear();
        document->doAddImages(files, false, nullptr);
        document->doAddImagePages(L"/images/c.pdf", set, false, nullptr);
        document->doScanImages(L"Scanner", false, nullptr);
        // An ASSERT, because the lines below index into the three runs.
        ASSERT_EQ(3u, Runs().size());
        EXPECT_EQ(c.filesOperations, Runs()[0].Types()) << c.mode;
        EXPECT_EQ(c.pagesOperations, Runs()[1].Types()) << c.mode;
        // Recognition runs modally, the other modes step by step in the adding progress mode.
        EXPECT_EQ(c.mode == Engine::OPPM_Recognize ? 0 : 1, Runs()[0].ProgressMode);
        // The scan keeps this progress mode in every case, even for Recognize, where adding files
        // has 0.
        EXPECT_EQ(1, Runs()[2].ProgressMode);
        EXPECT_EQ("Adding the image to the document", Runs()[0].Name);
        // The cast is not checked at run time; it relies on the scan being the scenario's first
        // operation.
        const CTAScanImagesSettings& scan =
            static_cast<const CTAScanImages*>(Runs()[2].Scenario->GetOperation(0))->GetSettings();
        // The scan gets its page processing as a value in its own settings, from 3 for Recognize
        // down to 0 for None.
        EXPECT_EQ(c.scanMode, scan.pageProcessingMode);
        EXPECT_EQ("Scanner", SettingsTesting::Narrow(scan.scannerName));
        EXPECT_TRUE(scan.waitOperationEnd);
    }
    // The runs still listed are those of the last case, as each pass of the loop clears the ones
    // before.
    const CTAOpenImagesSettings& open =
        static_cast<const CTAOpenImages*>(Runs()[0].Scenario->GetOperation(0))->GetSettings();
    EXPECT_EQ(CTAOpenImagesSettings::M_Execute, open.mode);
    EXPECT_TRUE(open.waitOperationEnd);
    ASSERT_EQ(2u, open.files.size());
    EXPECT_EQ("/images/b.tif", SettingsTesting::Narrow(open.files[1].fileName));
    const CTAOpenImagesSettings& pages =
        static_cast<const CTAOpenImages*>(Runs()[1].Scenario->GetOperation(0))->GetSettings();
    // The page set goes along with its one file entry and keeps the gap at index 1.
    ASSERT_EQ(1u, pages.files.size());
    EXPECT_TRUE(pages.files[0].pages.Has(0));
    EXPECT_FALSE(pages.files[0].pages.Has(1));
    EXPECT_TRUE(pages.files[0].pages.Has(2));
}

TEST_F(PacketDocScenarioTest, TheParallelSwitchesOfAddedPages)
{
    CreateWithPages(1);
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(PObj::CUnicodeString(L"/images/a.png"));
    // Operation 0 opens the images, so the recognition is operation 1 of the latest run. This
    // holds only in a mode that adds a second operation.
    auto recognizeParallel = [&] {
        return static_cast<const CTARecognize*>(Runs().back().Scenario->GetOperation(1))->GetSettings().inParallel;
    };
    auto layoutParallel = [&] {
        return static_cast<const CTALayout*>(Runs().back().Scenario->GetOperation(1))->GetSettings().inParallel;
    };
    SetProcessingMode(Engine::OPPM_Recognize);
    document->doAddImages(files, false, nullptr);
    EXPECT_TRUE(recognizeParallel());
    EXPECT_FALSE(static_cast<const CTARecognize*>(Runs().back().Scenario->GetOperation(1))->GetSettings().askUserToRereadPages);
    // The second argument, true here, is the only change from the call before, and it alone makes
    // recognition sequential.
    document->doAddImages(files, true, nullptr);
    EXPECT_FALSE(recognizeParallel());
    // Training recognition runs sequentially; the layout analysis may still run in parallel.
    document->Batch()->GetOptions()->OCROptions()->SetTrainingMode(Engine::TM_Train);
    document->doAddImages(files, false, nullptr);
    EXPECT_FALSE(recognizeParallel());
    SetProcessingMode(Engine::OPPM_Analyze);
    // Uses the pages of one file, because adding whole files in the Analyze mode gives no layout
    // operation to look at.
    document->doAddImagePages(L"/images/c.pdf", CTAPageSet(), false, nullptr);
    EXPECT_TRUE(layoutParallel());
    // Training is switched off again so that only the debug option can account for the sequential
    // operations that follow.
    document->Batch()->GetOptions()->OCROptions()->SetTrainingMode(Engine::TM_None);
    // The debug option makes every added page sequential.
    CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations, true);
    document->doAddImagePages(L"/images/c.pdf", CTAPageSet(), false, nullptr);
    EXPECT_FALSE(layoutParallel());
    SetProcessingMode(Engine::OPPM_Recognize);
    document->doAddImages(files, false, nullptr);
    EXPECT_FALSE(recognizeParallel());
}

TEST_F(PacketDocScenarioTest, TheAddingCaptionFollowsTheImageOptions)
{
    CreateWithPages(1);
    // These are the batch's own options, so each change shows in the next caption without any call
    // on the document.
    IImagePreprocessOptions* options = document->Batch()->GetOptions()->ImagePreprocessOptions();
    EXPECT_EQ("Adding the image to the document", SettingsTesting::Narrow(document->GetAddImageMsg()));
    options->SetAttribute(Engine::IPA_DiscardColor, true);
    EXPECT_EQ("Adding the grayscale image to the document", SettingsTesting::Narrow(document->GetAddImageMsg()));
    // Both attributes are now set, and black-and-white wins over the grayscale caption.
    options->SetAttribute(Engine::IPA_BlackAndWhite, true);
    EXPECT_EQ("Adding the black-and-white image to the document", SettingsTesting::Narrow(document->GetAddImageMsg()));
    // The listener keeps the batch's black-and-white flag with the attribute.
    EXPECT_NE(0u, document->Batch()->GetProcessingParams().Flags & Engine::BPF_BlackAndWhiteProcessing);
    // The flag follows the attribute in both directions, at once and without reopening a page.
    options->SetAttribute(Engine::IPA_BlackAndWhite, false);
    EXPECT_EQ(0u, document->Batch()->GetProcessingParams().Flags & Engine::BPF_BlackAndWhiteProcessing);
}

TEST_F(PacketDocScenarioTest, BlackAndWhiteProcessingRefreshesTheCurrentPage)
{
    CreateWithPages(2);
    // Page 3 is stored in black and white from the start, unlike what the first case needs from
    // page 1.
    EngineTesting::CPageFixture blackAndWhite;
    blackAndWhite.Width = 40;
    blackAndWhite.Height = 40;
    blackAndWhite.ColorType = Image::IIF_BlackWhite;
    EngineTesting::AddPage(document->Batch(), blackAndWhite);
    document->Batch()->GetPages()->Commit();
    IImagePreprocessOptions* options = document->Batch()->GetOptions()->ImagePreprocessOptions();
    // The expected reopening depends on the current page: page 1 is opened anew, while page 3,
    // already black-and-white, stays open as it is.
    const struct {
        int current;
        bool reopened;
    } cases[] = {{1, true}, {3, false}};
    for (const auto& c : cases) {
        // The step under test is the change from off to on, so each case has to begin with the
        // attribute off.
        options->SetAttribute(Engine::IPA_BlackAndWhite, false);
        // Page 2 is left in the cache, the current page is the case's.
        document->OpenPage(Page(2), 2);
        document->OpenPage(Page(c.current), 2);
        // Without this lock the checks below would prove nothing, since an unlocked page 2 is what
        // a cleared cache looks like.
        ASSERT_TRUE(Page(2)->IsLocked());
        frame.ClearTrace();
        // An option change that leaves the attribute as it was does nothing.
        options->SetAttribute(Engine::IPA_DetectOrientation, !options->HasAttribute(Engine::IPA_DetectOrientation));
        EXPECT_TRUE(Page(2)->IsLocked());
        options->SetAttribute(Engine::IPA_BlackAndWhite, true);
        // The cache is dropped in both cases, also when the current page itself is not reopened.
        EXPECT_FALSE(Page(2)->IsLocked()) << c.current;
        EXPECT_EQ(Page(c.current), document->GetCurrentPage());
        EXPECT_EQ(c.reopened, !frame.GetTrace().empty()) << c.current;
        // Switching it off touches no page.
        document->OpenPage(Page(2), 2);
        document->OpenPage(Page(c.current), 2);
        options->SetAttribute(Engine::IPA_BlackAndWhite, false);
        EXPECT_TRUE(Page(2)->IsLocked());
        EXPECT_EQ(0u, document->Batch()->GetProcessingParams().Flags & Engine::BPF_BlackAndWhiteProcessing);
    }
}

TEST_F(PacketDocScenarioTest, TheImportDialogAnswersFilesAndThePagesOfOneFile)
{
    CreateWithPages(1);
    NSRef<CImportController> controller = NSMake<CImportController>();
    // Installed for the whole process, so it is taken out again below, while the local reference
    // still holds the controller.
    CGlobalInstances::globalInstances()->setUiController(controller.get());
    PObj::CArray<PObj::CUnicodeString> files;
    CTAPageSet pages;
    // No files are set yet, so the controller answers null, which the document treats as a
    // cancelled dialog.
    EXPECT_FALSE(document->ShowOpenImageDialog(nullptr, files, pages));
    controller->files = {"/images/a.tif"};
    controller->pages = {0, 2};
    EXPECT_TRUE(document->ShowOpenImageDialog(nullptr, files, pages));
    ASSERT_EQ(1, files.Size());
    EXPECT_EQ("/images/a.tif", SettingsTesting::Narrow(files[0]));
    // The indexes are passed on unchanged, with 0 as the first page; they are not turned into page
    // numbers.
    EXPECT_TRUE(pages.Has(0));
    EXPECT_FALSE(pages.Has(1));
    EXPECT_TRUE(pages.Has(2));
    // Pages of several files at once are a fault of the dialog.
    controller->files = {"/images/a.tif", "/images/b.tif"};
    PObj::CArray<PObj::CUnicodeString> two;
    CTAPageSet more;
    // The controller still answers the indexes 0 and 2, now with two files, so nothing tells which
    // file they belong to.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->ShowOpenImageDialog(nullptr, two, more); }));
    CGlobalInstances::globalInstances()->setUiController(nullptr);

    PObj::CArray<PObj::CUnicodeString> scanners;
    scanners.Add(PObj::CUnicodeString(L"One"));
    scanners.Add(PObj::CUnicodeString(L"Two"));
    // The scanner is found by name, here in second place. An unknown name is an internal error;
    // the first scanner is not taken instead.
    EXPECT_EQ("Two", SettingsTesting::Narrow(CPacketDoc::trySelectScannerWithoutDialog(L"Two", scanners)));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CPacketDoc::trySelectScannerWithoutDialog(L"Three", scanners); }));
}

TEST_F(PacketDocScenarioTest, WithoutAnInstalledFactoryTheSystemsExecutorRuns)
{
    // With no factory set, Create has to fall back on its own executor. The fixture's factory is
    // put back at the end of the test.
    SetTAExecutionFactory(nullptr);
    PObjExt::CPtrOwner<CTAExecutor> executor(CTAExecutor::Create());
    // The inner cast gets the plain pointer out of the owner, as dynamic_cast needs one. Null
    // means that it is not the recording kind.
    EXPECT_EQ(nullptr, dynamic_cast<PacketDocTesting::CRecordingExecutor*>(static_cast<CTAExecutor*>(executor)));
    EXPECT_FALSE(executor->InProcess());
    EXPECT_FALSE(executor->HasContext());
    // Init prepares the run without starting it: there is a context afterwards, but nothing is in
    // process.
    executor->Init(OneRecognition(), L"x", TAPM_PageActions, CBatchPagesArray());
    EXPECT_TRUE(executor->HasContext());
    EXPECT_FALSE(executor->InProcess());
    EXPECT_TRUE(executor->GetBatchUI()->HasAttribute(CBatchProcessUI::A_DelayedShow));
    SetTAExecutionFactory(&factory);
}

// A scan that runs takes the page processing of the import switches as the user changes them.
TEST_F(PacketDocScenarioTest, ARunningScanTakesTheImportSwitchesPageProcessing)
{
    // Only the user defaults are written here. The running scan follows them itself, since no call
    // on the document comes between a change and the check.
    auto setSwitches = [](bool read, bool enhance, bool split, bool orientation) {
        UserDefaults::SetNumber(L"ImportReadImportedPages", read);
        UserDefaults::SetNumber(L"ImportEnhanceImages", enhance);
        UserDefaults::SetNumber(L"ImportSplitFacingPages", split);
        UserDefaults::SetNumber(L"ImportDetectPagesOrientation", orientation);
    };
    document->CreateUntitledBatch(false);
    setSwitches(true, true, true, true);
    factory.recording.Runs.clear();
    PacketDocTesting::CScriptedRun busy;
    // Enough busy passes to keep the scan unfinished for the whole test.
    busy.BusyPasses = 100;
    factory.recording.Script.push_back(busy);
    document->doScanImages(L"Scanner", false, nullptr);
    ASSERT_EQ(1u, Runs().size());
    // Reads the settings anew at each call, because the operation of the running scenario is
    // changed in place.
    auto scanMode = [&] {
        return static_cast<const CTAScanImages*>(Runs()[0].Scenario->GetOperation(0))->GetSettings().pageProcessingMode;
    };
    // All four switches are on, and reading decides: the pages are recognised, not merely
    // preprocessed.
    EXPECT_EQ(Engine::APPM_Recognize, scanMode());
    // Splitting alone is enough for Preprocess; adding the read switch to it gives Recognize.
    const struct {
        bool read, enhance, split, orientation;
        Engine::TAddedPageProcessingMode mode;
    } cases[] = {
        {false, false, false, false, Engine::APPM_None},
        {false, false, true, false, Engine::APPM_Preprocess},
        {true, false, true, false, Engine::APPM_Recognize},
    };
    for (const auto& c : cases) {
        setSwitches(c.read, c.enhance, c.split, c.orientation);
        EXPECT_EQ(c.mode, scanMode()) << c.read << c.enhance << c.split << c.orientation;
    }
    // Once the scan is over, the switches no longer reach its operation.
    document->GetExecutor()->ReleaseContext();
    setSwitches(false, false, false, false);
    EXPECT_EQ(Engine::APPM_Recognize, scanMode());
}

TEST_F(PacketDocScenarioTest, ScenariosHoldOperationsWithTheirSettings)
{
    CTAScenario scenario;
    EXPECT_EQ(nullptr, scenario.LastOperation());
    // Position -1 appends, any other inserts at that index. The list grows from Recognize to
    // OpenImages, Recognize and then to OpenImages, Layout, Recognize.
    scenario.AddByType(TAOT_Recognize, -1);
    scenario.AddByType(TAOT_OpenImages, 0);
    CTAOperation* layout = scenario.AddByType(TAOT_LoadBlocks, 1);
    // The last operation is the one added most recently, not the one at the end: the layout sits
    // at index 1 of 3.
    EXPECT_EQ(layout, scenario.LastOperation());
    // Loading blocks has no operation class of its own here: asking for that type yields a layout
    // operation.
    EXPECT_EQ(TAOT_Layout, layout->GetType());
    // This is a copy, so the change below reaches the operation only through SetSettings.
    CTALayoutSettings settings = static_cast<CTALayout*>(layout)->GetSettings();
    EXPECT_EQ(CTALayoutSettings::M_Analyze, settings.mode);
    EXPECT_TRUE(settings.inParallel);
    settings.correctResults = true;
    static_cast<CTALayout*>(layout)->SetSettings(settings);
    // Three refusals: a custom type, a position beyond the end and a type value that cannot be
    // made. None may leave anything behind, so the count is still 3.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { scenario.AddByType(TAOT_Custom, -1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { scenario.AddByType(TAOT_Recognize, 5); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { scenario.AddByType(static_cast<TTAOperationType>(25), -1); }));
    EXPECT_EQ(3, scenario.GetCount());

    CTAScenario copy;
    // The target starts with an operation of its own. Three operations after copying, not four,
    // show that the old content is replaced.
    copy.AddByType(TAOT_Export, -1);
    CTAScenario::CopyScenario(scenario, copy);
    ASSERT_EQ(3, copy.GetCount());
    EXPECT_EQ(TAOT_OpenImages, copy.GetOperation(0)->GetType());
    // The operations are duplicated, not shared, and their settings come along, as the changed
    // correctResults shows.
    EXPECT_NE(scenario.GetOperation(1), copy.GetOperation(1));
    EXPECT_TRUE(static_cast<CTALayout*>(copy.GetOperation(1))->GetSettings().correctResults);
    // The last operation is carried over by its place: it is the copy's own object at index 1, not
    // a pointer into the source.
    EXPECT_EQ(copy.GetOperation(1), copy.LastOperation());
    copy.DeleteAll();
    EXPECT_EQ(0, copy.GetCount());
    // Emptying the scenario also resets this pointer, which would otherwise refer to a deleted
    // operation.
    EXPECT_EQ(nullptr, copy.LastOperation());

    // The process-wide batch-process lock.
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    {
        // The lock lasts as long as the object. The check fails even for the code that holds the
        // lock itself, and passes into the free state again at the closing brace.
        CBatchProcessLock lock;
        EXPECT_TRUE(CBatchProcessLock::IsInProcess());
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS", PObjTesting::CheckErrorOf([] { CBatchProcessLock::CheckInProcess(); }));
    }
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
}

}  // namespace
