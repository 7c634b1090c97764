// The document's page actions read back from the recording executor: reading, analysing and
// clearing pages; adding, re-opening and re-scanning pages; the image-processing actions and their
// undo groups. Adding a platform bitmap runs on the engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSURL.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/BinaryAttributes.h"
#include "PObjTesting.h"
#include "PacketDocTesting.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/UIController.h"
#include "Wemu/Gdi.h"

namespace PacketDocActionsTesting {
namespace {

using PacketDocTesting::CPacketDocTest;
using PacketDocTesting::CRecordedRun;
using PacketDocTesting::CScriptedRun;

// The import dialog: answers the files (none: cancelled).
class CReopenController : public CHeadlessUIController {
public:
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>*) override
    {
        // Counted before the empty check, so a cancelled dialog counts too; the re-opening test
        // needs this to see that the question was put although nothing came of it.
        asked++;
        if (files.empty())
            return nullptr;
        NSRef<NSMutableArray> urls = NSMake<NSMutableArray>();
        // The URLs keep the order of the files, so the first name set in a test is the first file
        // of the recorded opening.
        for (const std::string& file : files)
            urls->addObject(NSURL::fileURLWithPath(NSString::stringWithUTF8String(file.c_str()).get()).get());
        return urls;
    }
    // Public and changeable after construction: one controller first plays the cancelled dialog
    // and then, once a name is set, an answered one.
    std::vector<std::string> files;
    int asked = 0;
};

// The pages of the numbers.
class CPagesOf : public CBatchPagesArray {
public:
    // Numbers count from 1 and are looked up at construction. After a deletion the same number
    // names another page, so a set has to be built anew for each call.
    CPagesOf(CPacketDoc* document, const std::vector<int>& numbers)
    {
        for (int number : numbers)
            Add(document->GetPageByNumber(number));
    }
};

class CFilesOf : public PObj::CArray<PObj::CUnicodeString> {
public:
    // Tests write the names as plain strings, while the document takes wide ones; the conversion
    // happens here, and SettingsTesting::Narrow turns them back for the comparisons.
    explicit CFilesOf(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            Add(SettingsTesting::Wide(name));
    }
};

// A test calls an action on the document and then reads what reached the recording executor in
// factory.recording: the run's name, pages, progress mode and operations. Scripted runs decide
// beforehand how a run ends; without one a run simply completes.
class PacketDocActionsTest : public CPacketDocTest {
protected:
    void TearDown() override
    {
        // The controller sits in a process-wide object, so it is taken out here lest a later test
        // asks the one made by this test.
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        CPacketDocTest::TearDown();
    }
    CPagesOf Pages(const std::vector<int>& numbers) const { return CPagesOf(document, numbers); }
    const std::vector<CRecordedRun>& Runs() const { return factory.recording.Runs; }
    // Needs at least one recorded run, as back() on an empty vector is undefined. The reference
    // points into the vector, so the next run may invalidate it; take it again after each action.
    const CRecordedRun& LastRun() const { return factory.recording.Runs.back(); }
    // One entry serves one run, in the order pushed. A test that scripts one cancelled run and
    // then acts twice gets false from the first call and true from the second.
    void Script(const CScriptedRun& run) { factory.recording.Script.push_back(run); }
    // The cast is unchecked: compare the run's Types() first, or a wrong operation would be read
    // as TOperation. The index is the operation's place in the scenario, 0 being the first.
    template <typename TOperation>
    const typename TOperation::TSettings& SettingsOf(const CRecordedRun& run, int index = 0) const
    {
        return static_cast<TOperation*>(run.Scenario->GetOperation(index))->GetSettings();
    }
    // Leaves a scenario executing when it returns, which lets a test see how actions behave beside
    // another run. It adds a record of its own to Runs(), and the caller ends it with
    // ReleaseContext().
    void StartModelessRun()
    {
        CScriptedRun busy;
        // Passes still to go keep the run unfinished after ExecuteScenario returns; the assertion
        // at the end proves that it really is still executing.
        busy.BusyPasses = 5;
        Script(busy);
        CTAScenario scenario;
        CPacketDoc::addRecognizeOperation(scenario, false, true);
        document->ExecuteScenario(scenario, L"Long", CBatchPagesArray(), nullptr);
        ASSERT_TRUE(document->IsScenarioExecute());
    }
    static CFilesOf Files(const std::vector<std::string>& names) { return CFilesOf(names); }
    // Compares whole lines; a trace line that merely contains the text does not count.
    static bool HasLine(const std::vector<std::string>& lines, const std::string& line)
    {
        for (const std::string& each : lines)
            if (each == line)
                return true;
        return false;
    }
};

// Walks through the conditions for parallel reading one at a time, then shows that analysing looks
// at the number of pages but not at the training mode.
TEST_F(PacketDocActionsTest, ReadingRunsInParallelOnlyForSeveralPagesOutsideTrainingAndOtherRuns)
{
    CreateWithPages(3);
    // Only the second row expects a parallel run: two pages and nothing in the way. Each other row
    // spoils exactly one condition, in turn a single page, training, another run in progress and
    // the option that disables parallel work, so a failure points to its cause.
    const struct {
        std::vector<int> pages;
        bool training, modelessRun, disabled, inParallel;
    } cases[] = {
        {{1}, false, false, false, false},    {{1, 2}, false, false, false, true},
        {{1, 2}, true, false, false, false},  {{1, 2}, false, true, false, false},
        {{1, 2, 3}, false, false, true, false},
    };
    for (const auto& c : cases) {
        // Both settings are written on each pass, also when off. Otherwise the training mode of
        // the third row would still hold in the fourth and hide the effect of the other run.
        document->Batch()->GetOptions()->OCROptions()->SetTrainingMode(c.training ? Engine::TM_Train : Engine::TM_None);
        CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations,
                                                                        c.disabled);
        // Has to come before the reading, both to be in progress when the parallel flag is chosen
        // and to leave the reading as the last recorded run.
        if (c.modelessRun)
            StartModelessRun();
        EXPECT_TRUE(document->DoReadPages(Pages(c.pages)));
        const CRecordedRun& run = LastRun();
        EXPECT_EQ("Reading", run.Name);
        EXPECT_EQ(TAPM_PageActions, run.ProgressMode);
        EXPECT_EQ(c.pages, Numbers(run.Pages));
        // Fatal on a mismatch, since the settings below are reached by an unchecked cast to
        // CTARecognize.
        ASSERT_EQ(std::vector<int>{TAOT_Recognize}, run.Types());
        EXPECT_TRUE(SettingsOf<CTARecognize>(run).askUserToRereadPages);
        EXPECT_EQ(c.inParallel, SettingsOf<CTARecognize>(run).inParallel) << c.pages.size() << c.training;
        // Ends the long run before the next row; left executing, it would be a second reason for
        // the fifth row's sequential reading.
        if (c.modelessRun)
            document->GetExecutor()->ReleaseContext();
    }
    // Analysing asks nothing of the training mode.
    document->Batch()->GetOptions()->OCROptions()->SetTrainingMode(Engine::TM_Train);
    // The last row of the table left parallel work disabled. Without this reset the two-page
    // analysis below could not come out parallel.
    CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations,
                                                                    false);
    // Page 2 alone gives inParallel false, pages 2 and 3 give true, with training switched on both
    // times.
    for (const std::vector<int>& pages : {std::vector<int>{2}, std::vector<int>{2, 3}}) {
        document->DoAnalyzePages(Pages(pages));
        ASSERT_EQ(std::vector<int>{TAOT_Layout}, LastRun().Types());
        EXPECT_EQ("Analyzing page layout", LastRun().Name);
        EXPECT_EQ(CTALayoutSettings::M_Analyze, SettingsOf<CTALayout>(LastRun()).mode);
        EXPECT_FALSE(SettingsOf<CTALayout>(LastRun()).correctResults);
        EXPECT_EQ(pages.size() > 1, SettingsOf<CTALayout>(LastRun()).inParallel);
    }
    // An empty set is a caller's error for both actions, raised as an internal error and not
    // treated as nothing to do.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->DoReadPages(CBatchPagesArray()); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->DoAnalyzePages(CBatchPagesArray()); }));
}

// The frame's trace shows whether the text pane was activated; the same reading is done once
// cancelled and once completed, so only the outcome differs.
TEST_F(PacketDocActionsTest, ReadPagesActivateTheTextPaneUnlessCancelled)
{
    CreateWithPages(2);
    // Drops what creating the document may have traced, so a line found later comes from the
    // reading.
    frame.ClearTrace();
    CScriptedRun cancelled;
    cancelled.CancelReason = CBatchProcessUI::A_CancelledByUser;
    // Only the next run is cancelled. The second DoReadPages finds the script used up and
    // completes.
    Script(cancelled);
    EXPECT_FALSE(document->DoReadPages(Pages({1, 2})));
    EXPECT_FALSE(HasLine(frame.GetTrace(), "ActivateTextView"));
    EXPECT_TRUE(document->DoReadPages(Pages({1, 2})));
    EXPECT_TRUE(HasLine(frame.GetTrace(), "ActivateTextView"));

    // The modal-report form answers the same and leaves the text pane alone.
    frame.ClearTrace();
    Script(cancelled);
    EXPECT_FALSE(document->DoModalReadPages(Pages({2})));
    EXPECT_TRUE(document->DoModalReadPages(Pages({2})));
    EXPECT_EQ(std::vector<int>{TAOT_Recognize}, LastRun().Types());
    // One page is read here, and the reading is not parallel, as with the single page of
    // DoReadPages.
    EXPECT_FALSE(SettingsOf<CTARecognize>(LastRun()).inParallel);
    EXPECT_FALSE(HasLine(frame.GetTrace(), "ActivateTextView"));
}

// Both deletions go through the same steps: page 1, the current one, is cleared unasked, while
// pages 2 and 4 are first refused and then allowed.
TEST_F(PacketDocActionsTest, DeletingTextOrLayoutAsksForPagesOtherThanTheCurrentOne)
{
    CreateWithPages(4);
    const struct {
        std::function<void(CPacketDoc*, const CBatchPagesArray&)> action;
        int type;
        std::string question;
    } cases[] = {
        {[](CPacketDoc* doc, const CBatchPagesArray& pages) { doc->DoDeleteText(pages); }, TAOT_DeleteText,
         "Do you want to delete the text from the selected pages: 2, 4?"},
        {[](CPacketDoc* doc, const CBatchPagesArray& pages) { doc->DoDeleteLayout(pages); }, TAOT_DeleteLayout,
         "Do you want to delete the areas and text from the selected pages: 2, 4?"},
    };
    for (const auto& c : cases) {
        // The runs of the previous action are dropped, so that the indexes 0 and 1 below count
        // from this action.
        factory.recording.Runs.clear();
        // The number is the answer given to each question: here 2 refuses and 1 allows. The object
        // also keeps the texts asked, which are compared afterwards.
        PacketDocTesting::CScriptedMessageBoxes refuse(2);
        {
            PObj::CMessageHandlerSwitcher switcher(&refuse);
            // Runs under the refusing handler and is still carried out, which shows that no
            // question stood in its way.
            c.action(document, Pages({1}));
            c.action(document, Pages({2, 4}));
        }
        EXPECT_EQ(std::vector<std::string>{c.question}, refuse.asked);
        // Two calls but one run: the deletion on page 1 went through, the refused one on pages 2
        // and 4 never reached the executor.
        ASSERT_EQ(1u, Runs().size());
        EXPECT_EQ(std::vector<int>{c.type}, Runs()[0].Types());
        EXPECT_EQ("Deleting...", Runs()[0].Name);
        PacketDocTesting::CScriptedMessageBoxes allow(1);
        {
            PObj::CMessageHandlerSwitcher switcher(&allow);
            c.action(document, Pages({2, 4}));
        }
        ASSERT_EQ(2u, Runs().size());
        EXPECT_EQ((std::vector<int>{2, 4}), Numbers(Runs()[1].Pages));
    }
}

// The two actions of one page object choose their pages differently: deleting takes the object's
// own page, analysing takes the pages of the command.
TEST_F(PacketDocActionsTest, APageObjectsActionsRunOnTheDocument)
{
    CreateWithPages(3);
    // The analysis further down goes through this target, so the test stops here if there is none.
    ASSERT_NE(nullptr, GetPacketCmdTarget());
    // Made for page 3 while page 1 is current, so the page numbers of the runs tell whose page was
    // taken.
    NSRef<CPageDelegate> third = CPageDelegate::pageDelegateWithBatchPage(document->GetPageByNumber(3), nullptr);

    // Deleting all blocks clears this page only, after asking as for any page but the current one.
    PacketDocTesting::CScriptedMessageBoxes allow(1);
    {
        PObj::CMessageHandlerSwitcher switcher(&allow);
        third->removeAllBlocks();
    }
    EXPECT_EQ(1u, allow.asked.size());
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ(std::vector<int>{TAOT_DeleteLayout}, LastRun().Types());
    EXPECT_EQ(std::vector<int>{3}, Numbers(LastRun().Pages));

    // Analysing goes through the document's command target: the pages the command is for.
    third->analyzeLayout();
    ASSERT_EQ(2u, Runs().size());
    EXPECT_EQ(std::vector<int>{TAOT_Layout}, LastRun().Types());
    // Page 1 and not 3: the command target decides on the pages, whichever page object passed the
    // command on.
    EXPECT_EQ(std::vector<int>{1}, Numbers(LastRun().Pages));
}

// Each mode is set in the shell settings, the same two files are dropped, and the recorded run
// shows which operation follows the opening. The refusals and their lack of effect come after.
TEST_F(PacketDocActionsTest, DroppedFilesAreProcessedByTheProcessingMode)
{
    CreateWithPages(1);
    const struct {
        Engine::TOpenedPageProcessMode mode;
        std::vector<int> types;
        int progressMode;
    } cases[] = {
        {Engine::OPPM_Recognize, {TAOT_OpenImages, TAOT_Recognize}, TAPM_PageActions},
        {Engine::OPPM_Analyze, {TAOT_OpenImages, TAOT_Layout}, TAPM_AddImages},
        {Engine::OPPM_Preprocess, {TAOT_OpenImages, TAOT_ProcessImages}, TAPM_AddImages},
        {Engine::OPPM_None, {TAOT_OpenImages}, TAPM_AddImages},
    };
    for (const auto& c : cases) {
        // The drop itself takes no mode; it is read from the settings, so it must be set before
        // the call.
        GetShellSettings()->ProcessingMode = c.mode;
        document->AddDragDropImages(Files({"/drop/a.png", "/drop/b.tif"}));
        // The run has ended when the call returns; were it still executing, the next drop would be
        // refused.
        EXPECT_FALSE(document->IsScenarioExecute());
        EXPECT_EQ(c.types, LastRun().Types()) << c.mode;
        EXPECT_EQ(c.progressMode, LastRun().ProgressMode) << c.mode;
        const CTAOpenImagesSettings& open = SettingsOf<CTAOpenImages>(LastRun());
        // The count guards the index below, and checking the second name shows that both files
        // arrived in the order given.
        ASSERT_EQ(2u, open.files.size());
        EXPECT_EQ("/drop/b.tif", SettingsTesting::Narrow(open.files[1].fileName));
        // Only some modes add a second operation, so index 1 is read just where the types above
        // promise a CTAProcessImages there.
        if (c.mode == Engine::OPPM_Preprocess) {
            EXPECT_EQ(19, SettingsOf<CTAProcessImages>(LastRun(), 1).imageOperation);
        }
    }
    // Adding and reading at once never reads in parallel when asked to go page by page.
    for (bool sequential : {false, true}) {
        // A single file is still read in parallel unless the sequential flag is set, whereas
        // DoReadPages reads a single page without the parallel flag.
        document->AddAndReadImages(Files({"/drop/c.png"}), sequential);
        ASSERT_EQ((std::vector<int>{TAOT_OpenImages, TAOT_Recognize}), LastRun().Types());
        EXPECT_FALSE(SettingsOf<CTARecognize>(LastRun(), 1).askUserToRereadPages);
        EXPECT_EQ(!sequential, SettingsOf<CTARecognize>(LastRun(), 1).inParallel);
    }
    // Taken before the long run starts, so runs + 1 below means that run and nothing else: the
    // refused calls left no record.
    const size_t runs = Runs().size();
    StartModelessRun();
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING",
              PObjTesting::CheckErrorOf([&] { document->AddDragDropImages(Files({"/drop/d.png"})); }));
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING",
              PObjTesting::CheckErrorOf([&] { document->AddAndReadImages(Files({"/drop/d.png"}), false); }));
    EXPECT_EQ(runs + 1, Runs().size());
    // With the long run gone, the errors that follow cannot come from another scenario being in
    // progress.
    document->GetExecutor()->ReleaseContext();
    // What this platform cannot do is reported before anything is added.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AddScreenshot(Files({"/shot.png"}), false); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->RescanPages(Pages({1})); }));
    EXPECT_EQ(runs + 1, Runs().size());
    // Still one page after all those drops: the recording executor notes the opening of images but
    // adds no pages.
    EXPECT_EQ(1, document->GetPagesCount());
}

// Follows the order of the steps: files are asked for first, then the deletion is confirmed, then
// the pages go and the new files are opened in their place.
TEST_F(PacketDocActionsTest, ReopenedPagesTakeThePlaceOfTheDeletedOnes)
{
    CreateWithPages(4);
    NSRef<CReopenController> controller = NSMake<CReopenController>();
    CGlobalInstances::globalInstances()->setUiController(controller.get());
    // A cancelled dialog deletes nothing.
    document->ReopenPages(Pages({2}));
    // The dialog was shown once, yet no alert answer was scripted for this call: with no files the
    // action ends before the deletion is put to the user.
    EXPECT_EQ(1, controller->asked);
    EXPECT_EQ(4, document->GetPagesCount());
    EXPECT_TRUE(Runs().empty());
    // A refused deletion adds nothing.
    controller->files = {"/new/a.png"};
    // Chooses the button of the coming deletion alert, so it must precede the call; 1 refuses and
    // 0 agrees.
    NSAlertResponder::scriptButton(1);
    document->ReopenPages(Pages({2}));
    EXPECT_EQ(4, document->GetPagesCount());
    EXPECT_TRUE(Runs().empty());
    // The new pages go before the page after the set...
    PObj::CPtr<IBatchPage> third = document->GetPageByNumber(3);
    NSAlertResponder::scriptButton(0);
    document->ReopenPages(Pages({1, 2}));
    // Four pages less the two deleted. The opened file adds none, because its run is only
    // recorded.
    EXPECT_EQ(2, document->GetPagesCount());
    ASSERT_EQ(1u, Runs().size());
    // The insertion point is compared with the page object fetched before the call; by number it
    // could not be found, as the old page 3 is page 1 once the two before it are gone.
    EXPECT_EQ(third.Ptr(), Runs()[0].InsertionPage.Ptr());
    EXPECT_EQ(TAOT_OpenImages, Runs()[0].Types().at(0));
    EXPECT_EQ("/new/a.png", SettingsTesting::Narrow(SettingsOf<CTAOpenImages>(Runs()[0]).files.at(0).fileName));
    // ... or at the end when the set ends the document.
    NSAlertResponder::scriptButton(0);
    // Number 2 now means the old page 4, the last of the two left. No page follows it, so the
    // insertion page is null, which stands for the end of the document.
    document->ReopenPages(Pages({2}));
    ASSERT_EQ(2u, Runs().size());
    EXPECT_EQ(nullptr, Runs()[1].InsertionPage.Ptr());
    EXPECT_EQ(1, document->GetPagesCount());
}

// Builds a small blue image with Core Graphics, wraps it as a bitmap and adds it. Unlike the
// opened files of the other tests this one really becomes a page, so the page count and the
// current page can be checked.
TEST_F(PacketDocActionsTest, AnAddedBitmapBecomesTheOpenPage)
{
    CreateWithPages(1);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // A null buffer and 0 bytes per row let Core Graphics allocate the pixels and choose the row
    // length for the 30 by 20 picture.
    CGContextRef context =
        CGBitmapContextCreate(nullptr, 30, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Each Create call gives a reference that has to be released. The context retains the colour
    // space, so it can be let go at once.
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 30, 20));
    // The image is a snapshot of the context and does not depend on it, hence the release right
    // after.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    NSBITMAP bitmap(image);
    CGImageRelease(image);

    document->AddBitmap(&bitmap);
    ASSERT_EQ(2, document->GetPagesCount());
    EXPECT_EQ(Page(2), document->GetCurrentPage());
    EXPECT_EQ(std::vector<std::string>{"Adding the image to the document"}, factory.processTexts);
    {
        // A process lock held elsewhere refuses the bitmap with its own message, another one than
        // a running scenario gives for dropped files. The braces free the lock before the batch is
        // closed.
        CBatchProcessLock busy;
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS", PObjTesting::CheckErrorOf([&] { document->AddBitmap(&bitmap); }));
    }
    EXPECT_EQ(2, document->GetPagesCount());
    // Without a document nothing is added anywhere.
    ASSERT_TRUE(document->CloseBatch(false));
    // With the batch closed all three ways of adding raise an internal error, not one of the
    // messages checked above.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AddBitmap(&bitmap); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AddDragDropImages(Files({"/drop/a.png"})); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AddAndReadImages(Files({"/drop/a.png"}), false); }));
}

// Each case pairs a call with a check of the settings it should have produced. The whole table
// runs twice, with parallel work allowed and disabled, and the check is told which flag to expect.
TEST_F(PacketDocActionsTest, ImageActionsBuildTheirOperationWithTheParallelFlag)
{
    CreateWithPages(2);
    // Five different values, so that two fields exchanged on the way to the settings would show.
    CAdjustLevelsParams levels;
    levels.InputBlack = 10;
    levels.InputWhite = 200;
    levels.Gamma = 1.5;
    levels.OutputBlack = 20;
    levels.OutputWhite = 220;
    // The corners are passed clockwise from the top left, and all differ; the perspective case
    // compares each with its named field.
    const PObj::CPoint a(1, 2), b(30, 4), c(31, 40), d(2, 41);
    const struct {
        std::function<void()> action;
        int type;
        std::function<void(const CRecordedRun&, bool)> check;
    } cases[] = {
        {[&] { document->DoCorrectResolution(Pages({1}), 400); }, TAOT_CorrectResolution,
         [&](const CRecordedRun& run, bool parallel) {
             EXPECT_EQ(400, SettingsOf<CTACorrectResolution>(run).resolution);
             EXPECT_EQ(parallel, SettingsOf<CTACorrectResolution>(run).runInParallel);
         }},
        {[&] { document->DoProcessImages(Pages({1}), static_cast<Engine::TImageOperation>(7)); }, TAOT_ProcessImages,
         [&](const CRecordedRun& run, bool parallel) {
             // The operation number is passed through unchanged, so any recognisable value would
             // do for the check.
             EXPECT_EQ(7, SettingsOf<CTAProcessImages>(run).imageOperation);
             EXPECT_EQ(parallel, SettingsOf<CTAProcessImages>(run).runInParallel);
         }},
        {[&] { EXPECT_TRUE(document->DoCropPages(Pages({1}), PObj::CRect(5, 6, 70, 80))); }, TAOT_CropPage,
         [&](const CRecordedRun& run, bool) {
             // The crop check ignores the parallel argument and compares only the rectangle.
             EXPECT_TRUE(SettingsOf<CTACropPage>(run).cropRect == PObj::CRect(5, 6, 70, 80));
         }},
        {[&] { document->DoCorrectPerspective(Pages({1}), a, b, c, d); }, TAOT_CorrectPerspective,
         [&](const CRecordedRun& run, bool parallel) {
             const CTACorrectPerspectiveSettings& s = SettingsOf<CTACorrectPerspective>(run);
             EXPECT_TRUE(s.topLeft == a && s.topRight == b && s.bottomRight == c && s.bottomLeft == d);
             EXPECT_EQ(parallel, s.runInParallel);
         }},
        {[&] { document->DoCorrectBrightnessContrast(Pages({1}), -20, 35); }, TAOT_CorrectBrightnessContrast,
         [&](const CRecordedRun& run, bool parallel) {
             EXPECT_EQ(-20, SettingsOf<CTACorrectBrightnessContrast>(run).brightness);
             EXPECT_EQ(35, SettingsOf<CTACorrectBrightnessContrast>(run).contrast);
             EXPECT_EQ(parallel, SettingsOf<CTACorrectBrightnessContrast>(run).runInParallel);
         }},
        {[&] { document->DoAdjustLevels(Pages({1}), levels); }, TAOT_AdjustLevels,
         [&](const CRecordedRun& run, bool parallel) {
             const CTAAdjustLevelsSettings& s = SettingsOf<CTAAdjustLevels>(run);
             // Listed as input black, input white, gamma, output black, output white; gamma
             // arrives as mediumPoint. The exact comparison works because 1.5 and the whole
             // numbers have exact double values.
             EXPECT_EQ((std::vector<double>{10, 200, 1.5, 20, 220}),
                       (std::vector<double>{double(s.inputBlackPoint), double(s.inputWhitePoint), s.mediumPoint,
                                            double(s.outputBlackPoint), double(s.outputWhitePoint)}));
             EXPECT_EQ(parallel, s.runInParallel);
         }},
    };
    for (bool disabled : {false, true}) {
        CPelmDebugSupport::GetInstance().GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DisableParallelOperations,
                                                                        disabled);
        for (const auto& each : cases) {
            each.action();
            ASSERT_EQ(std::vector<int>{each.type}, LastRun().Types());
            EXPECT_EQ("Processing images", LastRun().Name);
            EXPECT_EQ(std::vector<int>{1}, Numbers(LastRun().Pages));
            // One page is given, yet the flag is expected to be on whenever the option allows it:
            // the number of pages plays no part for these actions.
            each.check(LastRun(), !disabled);
        }
    }
    // The three corrections in their order; none gives an empty scenario.
    document->DoProcessImages(Pages({1}), true, true, true);
    // All three corrections share one run as separate operations, and the count guards the indexes
    // read next.
    ASSERT_EQ(3, LastRun().Scenario->GetCount());
    EXPECT_EQ((std::vector<int>{11, 10, 20}),
              (std::vector<int>{SettingsOf<CTAProcessImages>(LastRun(), 0).imageOperation,
                                SettingsOf<CTAProcessImages>(LastRun(), 1).imageOperation,
                                SettingsOf<CTAProcessImages>(LastRun(), 2).imageOperation}));
    document->DoProcessImages(Pages({1}), false, false, false);
    // A run is still recorded although no correction was chosen; were none started, the last run
    // would be the earlier one with three operations.
    EXPECT_EQ(0, LastRun().Scenario->GetCount());
}

// Covers the three ways a crop does not go through: the warning is declined, the run is cancelled,
// or there are no pages.
TEST_F(PacketDocActionsTest, SeveralPagesAreChangedOnlyAfterTheWarning)
{
    CreateWithPages(3);
    PacketDocTesting::CScriptedMessageBoxes cancel(2);
    {
        PObj::CMessageHandlerSwitcher switcher(&cancel);
        EXPECT_FALSE(document->DoCropPages(Pages({1, 2, 3}), PObj::CRect(0, 0, 10, 10)));
    }
    ASSERT_EQ(1u, cancel.asked.size());
    // Position 0 means that the warning begins with this text; more may follow. Neighbouring pages
    // are written as a range, 1-3, where the deletion question lists 2, 4.
    EXPECT_EQ(0u, cancel.asked[0].find("Warning:\nPages 1-3 are about to be modified."));
    EXPECT_TRUE(Runs().empty());
    // A run cancelled in its progress display answers false.
    CScriptedRun cancelled;
    cancelled.CancelReason = CBatchProcessUI::A_CancelledByUser;
    Script(cancelled);
    // Here false comes from the run's cancellation, not from a declined warning: page 1 alone is
    // cropped, and the run takes the scripted result.
    EXPECT_FALSE(document->DoCropPages(Pages({1}), PObj::CRect(0, 0, 10, 10)));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->DoCropPages(CBatchPagesArray(), PObj::CRect()); }));
}

// The scripted result pages stand in for what a split would produce, as the recording executor
// cuts nothing itself.
TEST_F(PacketDocActionsTest, SplittingDetectsTheRectanglesWhenNoneAreGivenAndOpensTheLastResult)
{
    CreateWithPages(3);
    CScriptedRun split;
    // Given as 3 before 2 on purpose: page 3 is opened, so the last result is found by its place
    // in the document and not by its place in this list.
    split.ResultPages = {document->GetPageByNumber(3), document->GetPageByNumber(2)};
    Script(split);
    // The empty array is what switches the detection on; a filled one switches it off and is
    // passed along.
    document->DoSplitPages(Pages({1}), PObj::CArray<PObj::CRect>());
    ASSERT_EQ(std::vector<int>{TAOT_SplitPage}, LastRun().Types());
    EXPECT_TRUE(SettingsOf<CTASplitPage>(LastRun()).autoDetectSplitRects);
    EXPECT_TRUE(SettingsOf<CTASplitPage>(LastRun()).splitRects.empty());
    EXPECT_EQ(Page(3), document->GetCurrentPage());

    PObj::CArray<PObj::CRect> rects;
    rects.Add(PObj::CRect(0, 0, 20, 40));
    rects.Add(PObj::CRect(20, 0, 40, 40));
    // No script is left for this run, so it brings no result pages and the test ends with no
    // current page.
    document->DoSplitPages(Pages({3}), rects);
    EXPECT_FALSE(SettingsOf<CTASplitPage>(LastRun()).autoDetectSplitRects);
    EXPECT_EQ(2u, SettingsOf<CTASplitPage>(LastRun()).splitRects.size());
    // Without result pages the page stays closed.
    EXPECT_EQ(nullptr, document->GetCurrentPage());
}

// For a page of 600 by 900 a sixth is 100 across and 150 down, so the corners run from 100 to 600
// - 100 = 500 and from 150 to 900 - 150 = 750.
TEST_F(PacketDocActionsTest, TheDefaultPerspectiveCornersLieASixthInside)
{
    document->CreateUntitledBatch(false);
    EngineTesting::CPageFixture fixture;
    fixture.Width = 600;
    fixture.Height = 900;
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(document->Batch(), fixture);
    // The page stays locked for the rest of the test, thus also while its size is read for the
    // corners.
    EngineTesting::CPageLocked locked(page);
    PObj::CPoint topLeft, topRight, bottomRight, bottomLeft;
    document->GetDefaultPerspactivePoints(page, topLeft, topRight, bottomRight, bottomLeft);
    EXPECT_TRUE(topLeft == PObj::CPoint(100, 150));
    EXPECT_TRUE(topRight == PObj::CPoint(500, 150));
    EXPECT_TRUE(bottomRight == PObj::CPoint(500, 750));
    EXPECT_TRUE(bottomLeft == PObj::CPoint(100, 750));
}

// A failed detection is told twice, by -1 to the caller and by a warning to the user.
TEST_F(PacketDocActionsTest, DetectingTheResolutionAnswersMinusOneAfterAWarning)
{
    CreateWithPages(1);
    PacketDocTesting::CScriptedMessageBoxes messages(1);
    PObj::CMessageHandlerSwitcher switcher(&messages);
    // A blank page shows no letters to measure.
    EXPECT_EQ(-1, document->DoAutoDetectResolution(Page(1)));
    EXPECT_EQ(1u, messages.warnings.size());
    EXPECT_EQ(std::vector<std::string>{"Processing images"}, factory.processTexts);
    // The process lock must be free again after the failure, or each later action would be refused
    // as already in process.
    EXPECT_FALSE(CBatchProcessLock::IsInProcess());
    {
        CBatchProcessLock busy;
        EXPECT_EQ(L"ERR_SH_BATCH_ALREADY_IN_PROCESS",
                  PObjTesting::CheckErrorOf([&] { document->DoAutoDetectResolution(Page(1)); }));
    }
}

// An undo event that counts its replays.
class CCountingUndoEvent : public IUndoEvent {
public:
    // Keeps a reference to the test's counter, so several events on different stacks add to one
    // total and the counter must exist as long as they can be undone.
    explicit CCountingUndoEvent(int& count) : count(count) {}
    void Undo() override { count++; }
    // Refusing to merge keeps two events added in a row apart, so undoing both counts two.
    bool MergeWithNext(IUndoEvent*) override { return false; }

private:
    int& count;
};

// Opens a group with the same info on the document's stack and on a separate one, adds two events
// to each and shows that one undo takes back both.
TEST_F(PacketDocActionsTest, OneImageEditingGroupOnEveryStackClosedInReverseOrder)
{
    CreateWithPages(1);
    IUndoStack* first = document->getUndoStack();
    ASSERT_NE(nullptr, first);
    PObj::CPtr<IUndoStack> second = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CPtr<IUndoStackGroupInfo> info = PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
    PObj::CheckCast<IBinaryAttributes>(info.Ptr())->SetAttribute(Engine::UGA_ImageEditing, true);
    int undone = 0;
    {
        // The groups stay open until this object is destroyed at the closing brace; the events
        // have to be added within the braces to belong to them.
        CUndoStackGroupWithInfoArray groups(info);
        // The overload for pages finds the stack itself: the checks below expect the group on the
        // document's own stack.
        groups.BeginGroup(Pages({1}));
        groups.BeginGroup(second);
        // A null stack is accepted and leaves the other groups as they are.
        groups.BeginGroup(static_cast<IUndoStack*>(nullptr));
        for (IUndoStack* stack : {first, second.Ptr()}) {
            stack->AddEvent(PObj::CPtr<IUndoEvent>(new CCountingUndoEvent(undone)));
            stack->AddEvent(PObj::CPtr<IUndoEvent>(new CCountingUndoEvent(undone)));
        }
    }
    for (IUndoStack* stack : {first, second.Ptr()}) {
        ASSERT_TRUE(stack->CanUndo());
        // The very same info object is expected on both stacks, compared by address and not by
        // content.
        EXPECT_EQ(info.Ptr(), PObj::CheckCast<IUndoStackWithInfo>(stack)->GetUndoInfo().Ptr());
        stack->Undo();
        // Nothing is left after a single undo, so the two events were one group.
        EXPECT_FALSE(stack->CanUndo());
    }
    // Two stacks with two events each, replayed once: 2 x 2 = 4.
    EXPECT_EQ(4, undone);
}

}  // namespace
}  // namespace PacketDocActionsTesting
