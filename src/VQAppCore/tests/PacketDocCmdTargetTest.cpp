// The document command target: its construction check of the stored export settings, the page sets
// and their check errors, the document, recognition and image commands, and the update handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"
#include "CmdTargetTesting.h"
#include "VQAppCore/PacketViewCmdTarget.h"
#include "PObjTesting.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellSettings.h"

namespace {

using CmdTargetTesting::P_Blank;
using CmdTargetTesting::P_Read;
using CmdTargetTesting::P_Unread;

// A test brings the inherited document, frame and target into some state, calls one command of the
// target, and reads the outcome from Runs, whose entries carry the scenario, its operations and
// the page set it was started on.
class PacketDocCmdTargetTest : public CmdTargetTesting::CCmdTargetTest {
protected:
    // Closing when no document is open raises an internal error, so the check comes first. This
    // lets a state be prepared without knowing what the previous one left behind.
    void CloseAnyBatch()
    {
        if (document->HasBatch())
            document->CloseBatch(false);
    }
};

TEST_F(PacketDocCmdTargetTest, ConstructionMendsStoredExportSettingsThatNameNothingOffered)
{
    // The first three numbers are stored before construction and the last three are expected after
    // it. The values are judged apart from each other: in the row -5, 40718, 7 the stored command
    // 40718 survives, while the save command falls back to 40561 and the format to 0.
    const struct {
        int saveCommand, storedCommand, saveToFormat;
        int expectedSave, expectedStored, expectedFormat;
    } cases[] = {
        // Commands of the table and offered formats stay.
        {40564, -1, 3, 40564, -1, 3},
        {40575, 40565, 20, 40575, 40565, 20},
        {40521, 40610, 24, 40521, 40610, 24},
        // Commands outside the table go back to the default; formats not offered (2 WordML, 7 DBF,
        // 25 XPS, out of range) become the first offered one, RTF.
        {12345, 99, 2, 40561, -1, 0},
        {-5, 40718, 7, 40561, 40718, 0},
        {40561, 1, 25, 40561, -1, 0},
        {40561, -1, 30, 40561, -1, 0},
    };
    // The constructor mends these shared settings in place, so the same pointer serves to write
    // the bad values and to read the mended ones.
    CShellSettings* settings = GetShellSettings();
    for (const auto& c : cases) {
        settings->SaveCommand = c.saveCommand;
        settings->StoredSaveCommand = c.storedCommand;
        // The rows hold plain numbers so that values outside the offered formats, such as 30, can
        // be stored too.
        settings->SaveToFormat = static_cast<Engine::TBatchExportFormat>(c.saveToFormat);
        // Nothing is called on this object: its constructor does the mending. Building a new one
        // inside the loop makes the check run again on the values just stored.
        CPacketDocCmdTarget checked(document);
        EXPECT_EQ(c.expectedSave, settings->SaveCommand) << c.saveCommand;
        EXPECT_EQ(c.expectedStored, settings->StoredSaveCommand) << c.storedCommand;
        EXPECT_EQ(c.expectedFormat, settings->SaveToFormat) << c.saveToFormat;
    }
    // A target cannot exist without a document object. That differs from a document object with no
    // batch open, which is an ordinary state tested below.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CPacketDocCmdTarget none(nullptr); }));
}

TEST_F(PacketDocCmdTargetTest, PageSetErrorsComeBeforeAnythingRunsOrIsAsked)
{
    // The lambdas copy this plain pointer. It stays valid for them because the fixture's target
    // outlives the local lists.
    CPacketDocCmdTarget* t = target.get();
    // The name is more than a label for messages. The loop below searches it for Image or Kindle
    // to choose the expected error, so a new entry has to keep those words where they apply.
    const std::vector<std::pair<const char*, std::function<void()>>> selectedCommands = {
        {"OnAnalyzeActive", [t] { t->OnAnalyzeActive(); }},
        {"OnReadActive", [t] { t->OnReadActive(); }},
        {"OnDeleteText", [t] { t->OnDeleteText(); }},
        {"OnDeleteLayout", [t] { t->OnDeleteLayout(); }},
        {"OnDeletePage", [t] { t->OnDeletePage(); }},
        {"OnSendToSelected", [t] { t->OnSendToSelected(40541); }},
        {"OnEMailSelected", [t] { t->OnEMailSelected(40594); }},
        {"OnSaveSelectedImage", [t] { t->OnSaveSelectedImage(); }},
        {"OnMailSelectedImage", [t] { t->OnMailSelectedImage(); }},
        {"OnSendToKindleSelected", [t] { t->OnSendToKindleSelected(); }},
        {"OnBlocksLoad", [t] { t->OnBlocksLoad(L"/tmp/blocks.blk"); }},
    };
    // These commands take the whole document and do not look at the selection, so the state
    // without a selection is no error for them.
    const std::vector<std::pair<const char*, std::function<void()>>> allCommands = {
        {"OnAnalyzeAll", [t] { t->OnAnalyzeAll(); }},
        {"OnReadAll", [t] { t->OnReadAll(); }},
        {"OnSendTo", [t] { t->OnSendTo(40521); }},
        {"OnEMail", [t] { t->OnEMail(40594); }},
        {"OnSaveAsCommand", [t] { t->OnSaveAsCommand(); }},
        {"OnMailImage", [t] { t->OnMailImage(); }},
        {"OnSaveImage", [t] { t->OnSaveImage(); }},
    };
    // The states go one step further each time: no document, then a document without pages, then
    // pages of which none is chosen. An empty allError means that the whole-document commands are
    // not called in that state.
    const struct {
        const char* state;
        std::function<void()> prepare;
        std::wstring selectedError;
        std::wstring allError;
    } states[] = {
        {"no document", [this] { CloseAnyBatch(); }, L"ERR_SH_NO_BATCH_OPENED", L"ERR_SH_NO_BATCH_OPENED"},
        {"no pages", [this] { CloseAnyBatch(); CreateDocument({}); }, L"ERR_SH_NO_PAGES_IN_BATCH",
         L"ERR_SH_NO_PAGES_IN_BATCH"},
        {"no selection, no current page", [this] { CloseAnyBatch(); CreateDocument({P_Read, P_Read}); },
         L"ERR_SH_NO_PAGES_SELECTED", L""},
    };
    // All commands of a list run against one prepared state. That works because a refused command
    // must change nothing, so the next one finds the same state.
    for (const auto& state : states) {
        state.prepare();
        // The reset and the count of runs come after prepare, so that whatever the preparation
        // asked or started is not blamed on the commands.
        NSAlertResponder::reset();
        const size_t runs = Runs().size();
        for (const auto& command : selectedCommands) {
            // This text stays in place when the call leaves by an internal error, since the
            // assignment below is then never reached. It turns the two kinds of failure into
            // strings that one comparison can tell apart.
            std::wstring error = L"(internal error)";
            try {
                error = PObjTesting::CheckErrorOf(command.second);
            } catch (PObj::CInternalError* e) {
                // Exceptions travel as pointers here, and whoever catches one has to release it
                // with Delete.
                e->Delete();
            }
            // Without a document the image and Kindle commands stop at their own internal error.
            const bool needsBatch = std::string(command.first).find("Image") != std::string::npos ||
                                    std::string(command.first).find("Kindle") != std::string::npos;
            // The exception holds for the first state alone. With a document open but empty,
            // OnSaveSelectedImage is expected to give the same page error as OnReadActive.
            if (std::string(state.state) == "no document" && needsBatch)
                EXPECT_EQ(L"(internal error)", error) << command.first;
            else
                EXPECT_EQ(state.selectedError, error) << state.state << ": " << command.first;
        }
        // In the third state the document does have pages, so a command such as OnReadAll would
        // have work to do and would start a run. It would then spoil the count checked below.
        if (!state.allError.empty()) {
            for (const auto& command : allCommands) {
                std::wstring error = L"(internal error)";
                try {
                    error = PObjTesting::CheckErrorOf(command.second);
                } catch (PObj::CInternalError* e) {
                    e->Delete();
                }
                // Image is enough here, because the list of whole-document commands has no entry
                // with Kindle in its name.
                const bool needsBatch = std::string(command.first).find("Image") != std::string::npos;
                if (std::string(state.state) == "no document" && needsBatch)
                    EXPECT_EQ(L"(internal error)", error) << command.first;
                else
                    EXPECT_EQ(state.allError, error) << state.state << ": " << command.first;
            }
        }
        // An unchanged count shows that the page check stands before the executor. The empty
        // question and prompt lists show that it also stands before any dialogue with the user.
        EXPECT_EQ(runs, Runs().size()) << state.state;
        EXPECT_TRUE(NSAlertResponder::questions().empty()) << state.state;
        EXPECT_TRUE(controller->Prompts.empty()) << state.state;
        // A refused command must not leave pages behind in the target's working set.
        EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
    }

    // Saving blocks needs exactly one page.
    Select({1, 2});
    // The document is still the one with two read pages from the last state. Two selected pages
    // pass the check for a selection and fail on the stricter rule of this command.
    EXPECT_EQ(L"ERR_SH_SELECT_ONE_PAGE", PObjTesting::CheckErrorOf([&] { target->OnBlocksSave(L"/tmp/b.blk"); }));
    // Here the list itself is empty and not just unchanged, so nothing has run since the test
    // began.
    EXPECT_TRUE(Runs().empty());
}

TEST_F(PacketDocCmdTargetTest, WholeDocumentActionsRefuseWhileAScenarioRuns)
{
    // The end date given to the run loop further down is reckoned from this clock.
    VirtualClock clock{1000.0};
    CreateDocument({P_Read, P_Unread});
    // The scripted run stays busy for two passes, which keeps the document occupied while the
    // commands are tried. The script is handed over before ExecuteScenario because it shapes the
    // run started there.
    PacketDocTesting::CScriptedRun busy;
    busy.BusyPasses = 2;
    Script(busy);
    CTAScenario scenario;
    CPacketDoc::addRecognizeOperation(scenario, false, true);
    document->ExecuteScenario(scenario, L"Long", CBatchPagesArray(), nullptr);
    // The refusals below mean nothing if the scenario has already ended, so the test stops here in
    // that case.
    ASSERT_TRUE(document->IsScenarioExecute());
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING", PObjTesting::CheckErrorOf([&] { target->OnReadAll(); }));
    EXPECT_EQ(L"ERR_SH_ANOTHER_TAST_RUNNING", PObjTesting::CheckErrorOf([&] { target->OnAnalyzeAll(); }));
    // The one recorded run is the long scenario; neither refused command added another.
    EXPECT_EQ(1u, Runs().size());
    // Turning the main run loop lets the busy scenario use up its passes and finish. The same
    // OnReadAll that was refused before is then accepted.
    NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 2));
    EXPECT_FALSE(document->IsScenarioExecute());
    target->OnReadAll();
    // The next two checks index the second run, so its existence has to be certain first.
    ASSERT_EQ(2u, Runs().size());
    EXPECT_EQ((std::vector<int>{TAOT_Recognize}), RunTypes(1));
    // Page 1 was already read and is still in the set: reading the whole document does not leave
    // out recognised pages.
    EXPECT_EQ((std::vector<int>{1, 2}), Numbers(Runs()[1].Pages));
}

TEST_F(PacketDocCmdTargetTest, SelectedPageCommandsActOnTheSelectionOrTheCurrentPage)
{
    CreateDocument({P_Unread, P_Unread, P_Unread});
    // No selection, but a current page: that page alone.
    document->OpenPage(Page(2), 2);
    // Nothing has been selected so far, so the command falls back to the open page 2.
    target->OnDeleteText();
    ASSERT_EQ(1u, Runs().size());
    EXPECT_EQ((std::vector<int>{TAOT_DeleteText}), RunTypes(0));
    EXPECT_EQ((std::vector<int>{2}), Numbers(Runs()[0].Pages));

    // Page 2 is still the open page, yet the run below covers 1 and 3: a selection takes
    // precedence over the current page and does not add to it.
    Select({1, 3});
    target->OnAnalyzeActive();
    EXPECT_EQ((std::vector<int>{TAOT_Layout}), RunTypes(1));
    EXPECT_EQ((std::vector<int>{1, 3}), Numbers(Runs()[1].Pages));

    // A template goes to the selected pages, or to every page when the setting says so.
    Select({1});
    // Page 1 stays selected in both rounds, so the setting alone makes the difference. With true
    // the run gets page 1, with false it gets 1, 2 and 3.
    for (bool selectedOnly : {true, false}) {
        GetShellSettings()->ApplyTemplateToSelected = selectedOnly;
        // No such file is made here; the check is about the pages the run receives.
        target->OnBlocksLoad(L"/tmp/template.blk");
        const std::vector<int> expected = selectedOnly ? std::vector<int>{1} : std::vector<int>{1, 2, 3};
        EXPECT_EQ(expected, Numbers(Runs().back().Pages));
    }
}

TEST_F(PacketDocCmdTargetTest, SelectionKindsOfThePageList)
{
    // Four pages give two odd and two even ones, so that the odd and even kinds can be told from a
    // single selected page.
    CreateDocument({P_Unread, P_Unread, P_Unread, P_Unread});
    // The open page decides between the two kinds for a single page: with page 1 open, selecting 1
    // is PSK_CurrentPage and selecting 2 is PSK_OnePage.
    document->OpenPage(Page(1), 2);
    // A set must be complete to get its own kind. Pages 1 and 3 are all the odd pages of four,
    // while 1, 3, 4 mixes both sorts without being the whole document and so counts as PSK_Other.
    const struct {
        std::vector<int> selection;
        int kind;
    } cases[] = {
        {{}, PSK_None},          {{1}, PSK_CurrentPage}, {{2}, PSK_OnePage},   {{1, 3}, PSK_AllOdd},
        {{2, 4}, PSK_AllEven},   {{1, 2, 3, 4}, PSK_All}, {{1, 2}, PSK_Other}, {{1, 3, 4}, PSK_Other},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(c.kind, frame.GetBatchViewController()->GetSelectionType()) << c.selection.size();
    }
}

TEST_F(PacketDocCmdTargetTest, ImageCommandsRunTheirOperationOnTheSelection)
{
    CreateDocument({P_Unread, P_Unread});
    Select({2});
    // The operation cannot be worked out from the command by counting: 40063 gives 2 and 40064
    // gives 1. The pairs are therefore listed one by one.
    const struct {
        int command;
        int operation;
    } cases[] = {
        {40062, 0}, {40063, 2}, {40064, 1}, {40065, 5}, {40066, 6}, {40067, 4},
        {40263, 12}, {41052, 7}, {41053, 8}, {41057, 10}, {41058, 11},
    };
    // Page 2 remains selected through the loop, and each command adds one run, so the newest run
    // belongs to the command just called.
    for (const auto& c : cases) {
        target->OnProcessImage(c.command);
        EXPECT_EQ(c.operation, SettingsOf<CTAProcessImages>(Runs().size() - 1).imageOperation) << c.command;
        EXPECT_EQ((std::vector<int>{2}), Numbers(Runs().back().Pages));
        // The pages are gathered for one command and released after it, on success as well as on
        // failure.
        EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
    }
    const size_t runs = Runs().size();
    // Command 40068 follows directly on the last number of the first group but has no operation.
    // It is refused before a run starts, and the working set is empty afterwards too.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->OnProcessImage(40068); }));
    EXPECT_TRUE(target->GetProcessingPages().IsEmpty());
    EXPECT_EQ(runs, Runs().size());

    // The photo corrections run in their fixed order, only those chosen.
    target->OnProcessImage(true, false, true);
    // The first and third corrections were chosen and the second was not. Both land in a single
    // scenario, operation 11 before operation 20, instead of in two runs.
    const CTAScenario& photo = *Runs().back().Scenario;
    // The count is asserted because the next two lines fetch operations 0 and 1.
    ASSERT_EQ(2, photo.GetCount());
    EXPECT_EQ(11, dynamic_cast<const CTAProcessImages*>(photo.GetOperation(0))->GetSettings().imageOperation);
    EXPECT_EQ(20, dynamic_cast<const CTAProcessImages*>(photo.GetOperation(1))->GetSettings().imageOperation);

    // The current page only, whatever is selected.
    document->OpenPage(Page(1), 2);
    // Page 2 is still selected from the start of the test, so the page 1 in the run can only come
    // from the open page.
    target->OnProcessCurrentPageImage(40067);
    EXPECT_EQ((std::vector<int>{1}), Numbers(Runs().back().Pages));
}

TEST_F(PacketDocCmdTargetTest, UpdateHandlersFollowTheDocumentTheSelectionAndTheImageEditor)
{
    // The handlers share one signature, so a pointer to a member lets the loop below call them all
    // through the same target.
    typedef void (CPacketDocCmdTarget::*THandler)(CCmdUI*);
    // The order of this list is part of the test: the digit at a place in the enabled strings
    // belongs to the handler at that place. A handler put in the middle needs a digit at the same
    // place in each string.
    const std::vector<std::pair<const char*, THandler>> handlers = {
        {"HasBatch", &CPacketDocCmdTarget::OnUpdateHasBatch},
        {"Allways", &CPacketDocCmdTarget::OnUpdateAllways},
        {"BatchDelete", &CPacketDocCmdTarget::OnUpdateBatchDelete},
        {"PrintText", &CPacketDocCmdTarget::OnUpdatePrintText},
        {"OpenPage", &CPacketDocCmdTarget::OnUpdateOpenPage},
        {"HasOpenPage", &CPacketDocCmdTarget::OnUpdateHasOpenPage},
        {"HasPages", &CPacketDocCmdTarget::OnUpdateHasPages},
        {"HasSelection", &CPacketDocCmdTarget::OnUpdateHasSelection},
        {"NextPage", &CPacketDocCmdTarget::OnUpdateNextPage},
        {"PrevPage", &CPacketDocCmdTarget::OnUpdatePrevPage},
        {"PageProperties", &CPacketDocCmdTarget::OnUpdatePageProperties},
        {"NextError", &CPacketDocCmdTarget::OnUpdateNextError},
        {"Undo", &CPacketDocCmdTarget::OnUpdateUndo},
        {"Redo", &CPacketDocCmdTarget::OnUpdateRedo},
        {"BlocksSave", &CPacketDocCmdTarget::OnUpdateBlocksSave},
        {"BlocksLoad", &CPacketDocCmdTarget::OnUpdateBlocksLoad},
        {"HasSelectionLayout", &CPacketDocCmdTarget::OnUpdateHasSelectionLayout},
        {"SaveImage", &CPacketDocCmdTarget::OnUpdateSaveImage},
        {"EditFontStyles", &CPacketDocCmdTarget::OnUpdateEditFontStyles},
    };
    // The folder is made before the states, because the lambda of the last state captures its path
    // by value.
    const std::string folderPath = MakeDocumentFolder("Report", 1);
    // The states build on each other. The image editor state and the page 2 state go on with the
    // document made by the second state, so their order cannot be changed freely.
    const struct {
        const char* state;
        std::function<void()> prepare;
        const char* enabled;  // one digit per handler, in the order above
    } states[] = {
        {"no document", [this] { CloseAnyBatch(); }, "0100000000000000000"},
        {"untitled, page 1 (read) open",
         [this] {
             // Page 1 is read and the others are not, which is what separates this state from the
             // one with page 2. Saving blocks and the selection's layout are enabled here and
             // disabled there.
             CreateDocument({P_Read, P_Unread, P_Unread});
             document->OpenPage(Page(1), 2);
         },
         "1101011110110011111"},
        {"the same with the image editor shown", [this] { frame.SetImageEditPaneVisible(true); },
         "1100011110100001011"},
        {"page 2 (unread) open and selected",
         [this] {
             // The editor is hidden again first. While it was shown, PrintText, NextError,
             // BlocksSave and HasSelectionLayout were off although the page had not changed.
             frame.SetImageEditPaneVisible(false);
             document->OpenPage(Page(2), 2);
             // Exactly one selected page switches the OpenPage digit on. PrevPage comes on as
             // well, because page 1 lies before the open page.
             Select({2});
         },
         "1101111111110001011"},
        {"a document folder", [this, folderPath] {
             CloseAnyBatch();
             ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(folderPath)));
             // Opening a folder also opens a page. Closing it again shows the handlers with a
             // document but no current page, so those for the open page, the selection and the
             // page steps go off. BatchDelete is on here and off for the untitled document.
             document->CloseCurrentPage();
         },
         "1111001000010001011"},
    };
    for (const auto& state : states) {
        state.prepare();
        std::string got;
        for (const auto& handler : handlers) {
            // A new object for each handler keeps one handler's answer from passing as the next
            // one's.
            CCmdUI ui;
            // The check mark starts out set so that the page properties handler has something to
            // clear; starting from false, doing nothing would look the same.
            ui.check = true;
            (target.get()->*handler.second)(&ui);
            // Collecting digits in a string gives one comparison per state, and the place of a
            // wrong digit names the handler.
            got += ui.enabled ? '1' : '0';
            if (std::string(handler.first) == "PageProperties") {
                EXPECT_FALSE(ui.check);
            }
        }
        EXPECT_EQ(state.enabled, got) << state.state;
    }
}

TEST_F(PacketDocCmdTargetTest, DocumentAndPageCommands)
{
    CreateDocument({P_Unread, P_Unread, P_Unread});
    document->OpenPage(Page(1), 2);
    target->OnNextPage();
    EXPECT_EQ(Page(2), document->GetCurrentOpenedPage());
    target->OnPrevPage();
    EXPECT_EQ(Page(1), document->GetCurrentOpenedPage());
    // There is no page before page 1. The step is refused with an internal error, and page 1 stays
    // open.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->OnPrevPage(); }));
    EXPECT_EQ(Page(1), document->GetCurrentOpenedPage());

    // Opening needs exactly one selected page.
    Select({3});
    target->OnOpenPage();
    EXPECT_EQ(Page(3), document->GetCurrentPage());
    // With two pages selected it is not clear which one to open, so the command refuses and page 3
    // stays current.
    Select({1, 2});
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->OnOpenPage(); }));
    EXPECT_EQ(Page(3), document->GetCurrentPage());

    // A refused close question creates nothing.
    IBatch* batch = document->Batch();
    // The answer is scripted before the command, because the question comes up inside OnBatchNew.
    // The batch pointer compared afterwards shows that the old document was kept and not replaced
    // by a new one.
    NSAlertResponder::scriptButton(2);  // Cancel
    target->OnBatchNew();
    EXPECT_EQ(batch, document->Batch());

    // Saving the document elsewhere: no folder chosen (headless), the remembered page is opened again.
    document->OpenPage(Page(2), 2);
    // The command answers false when no target folder comes back. Page 2 must be current
    // afterwards as if nothing had been tried.
    EXPECT_FALSE(target->OnBatchSaveAs());
    EXPECT_EQ(Page(2), document->GetCurrentPage());

    // Closing quietly opens the quick-task pane when the setting asks for it.
    GetShellSettings()->OpenQuickTaskWindowOnBatchOpen = true;
    // The trace is emptied first, so the OpenQTPane entry found below must come from this close
    // and not from an earlier step.
    frame.ClearTrace();
    // No answer is scripted for this call although the document is untitled and has pages: the
    // quiet close asks nothing.
    target->OnBatchClose(true);
    EXPECT_FALSE(document->HasBatch());
    EXPECT_NE(frame.GetTrace().end(), std::find(frame.GetTrace().begin(), frame.GetTrace().end(), "OpenQTPane"));
    // The document is gone by now, so closing or deleting once more is misuse and not a silent
    // no-op.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->OnBatchClose(true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->OnBatchDelete(); }));
    // With no document open there is nothing to save, so the command goes straight on to a new
    // untitled one. No button is scripted for it.
    target->OnBatchNew();
    EXPECT_TRUE(document->HasBatch());
    EXPECT_TRUE(document->IsUntitledBatch());
}

TEST_F(PacketDocCmdTargetTest, CommandsThisPlatformCannotCarryOutRaiseTheirInternalError)
{
    CreateDocument({P_Read, P_Read});
    document->OpenPage(Page(1), 2);
    CPacketDocCmdTarget* t = target.get();
    // No resolution dialog, no splitting, no Kindle dialog, no property panes in the main frame.
    const std::vector<std::function<void()>> commands = {
        [t] { t->OnCorrectImageResolution(); }, [t] { t->OnSplitDocument(41511); },
        [t] { t->OnSplitDocument(41510); },     [t] { t->OnSendToKindle(); },
        [t] { t->OnProperties(); },
    };
    // These commands have a read, open page to work on, so the refusal comes from the command
    // itself and not from a missing document or page.
    for (size_t i = 0; i < commands.size(); i++)
        EXPECT_TRUE(PObjTesting::RaisesInternalError(commands[i])) << i;
    // The refusal comes before any run or question, and the open page is left alone.
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(NSAlertResponder::questions().empty());
    EXPECT_EQ(Page(1), document->GetCurrentPage());
}

// The commands the Cocoa side carries out itself do nothing here, and raise nothing: an interface
// that calls them, or polls their update handlers, goes on with the document as it was.
TEST_F(PacketDocCmdTargetTest, CommandsTheCocoaSideCarriesOutDoNothingHere)
{
    // The document is given read pages and an open one, so that a command that did act would have
    // something to act on.
    CreateDocument({P_Read, P_Read});
    document->OpenPage(Page(1), 2);
    CPacketDocCmdTarget* t = target.get();
    const std::vector<std::function<void()>> commands = {
        [t] { t->OnOptions(); }, [t] { t->OnExportOptions(); }, [t] { t->OnLanguageEditor(); },
        [t] { t->OnPatternsEditor(); }, [t] { t->OnViewDictionaries(); }, [t] { t->OnScanImage(); },
        [t] { t->OnSwitchExportRunningTitles(); }, [t] { t->OnSwitchExportPictures(); },
        [t] { t->OnOperationChanged(1); }, [t] { t->OnPrintText(); }, [t] { t->OnPageNumber(); },
        [t] { t->OnRenumber(); }, [t] { t->OnPageProperties(); }, [t] { t->OnAreaProperties(); },
        [t] { t->OnTextProperties(); }, [t] { t->OnFind(); }, [t] { t->OnReplace(); }, [t] { t->OnFindNext(); },
        [t] { t->OnFindPrev(); }, [t] { t->OnProofing(); }, [t] { t->OnNextError(); }, [t] { t->OnPrevError(); },
        [t] { t->OnRedactionMode(); }, [t] { t->OnPaste(); }, [t] { t->OnSaveWizard(); },
        [t] { t->OnEditFontStyles(); }, [t] { t->OnReadAndSaveLater(); }, [t] { t->OnPrintImage(); },
        [t] { CCmdUI ui; t->OnUpdateProperties(&ui); },
    };
    for (size_t i = 0; i < commands.size(); i++) {
        // The exception is kept outside the try block so that a failure is reported with the index
        // of its command and the loop still reaches the rest.
        PObj::CInternalError* e = nullptr;
        try {
            commands[i]();
        } catch (PObj::CInternalError* raised) {
            e = raised;
        }
        EXPECT_EQ(nullptr, e) << i;
        if (e)
            e->Delete();
    }
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(NSAlertResponder::questions().empty());
    EXPECT_EQ(Page(1), document->GetCurrentPage());

    // Their update handlers leave the state as it was.
    typedef void (CPacketDocCmdTarget::*THandler)(CCmdUI*);
    // These handlers are left out of the enabled strings of the earlier test, because their answer
    // depends on what the interface put in and not on the document.
    const THandler untouched[] = {
        &CPacketDocCmdTarget::OnUpdateSwitchExportRunningTitles, &CPacketDocCmdTarget::OnUpdateSwitchExportPictures,
        &CPacketDocCmdTarget::OnUpdateRenumber,         &CPacketDocCmdTarget::OnUpdateAreaProperties,
        &CPacketDocCmdTarget::OnUpdateTextProperties,   &CPacketDocCmdTarget::OnUpdateFind,
        &CPacketDocCmdTarget::OnUpdateProofing,         &CPacketDocCmdTarget::OnUpdateRedactionMode,
        &CPacketDocCmdTarget::OnUpdatePaste,            &CPacketDocCmdTarget::OnUpdateHasSelectionText,
        &CPacketDocCmdTarget::OnUpdateSaveToWeb,        &CPacketDocCmdTarget::OnUpdateSplitDocument,
    };
    // Both flags are tried with both values, always opposite to each other. A handler that set
    // either flag to a fixed value would go unnoticed in one round and be caught in the other.
    for (bool state : {false, true}) {
        for (THandler handler : untouched) {
            CCmdUI ui;
            ui.enabled = state;
            ui.check = !state;
            (target.get()->*handler)(&ui);
            EXPECT_EQ(state, ui.enabled);
            EXPECT_EQ(!state, ui.check);
        }
    }
}

}  // namespace
