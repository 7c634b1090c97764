// The main frame's titles, its idle answer and progress, and the user-interface callback of the
// engine's session with its simple progress dialogs.
#include <algorithm>
#include <string>
#include <vector>

#include "AppHostTesting.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Engine/Session.h"
#include "ShellTools/LongOperation.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/StatisticsStore.h"
#include "VQAppCore/ShellUICallback.h"

// Stands for the Cocoa document object: records the messages it takes and, like the document, shows
// one process report at a time.
class CRecordingDocumentObject : public NSObject {
    NS_DECLARE_CLASS(CRecordingDocumentObject)

    bool answersSelector(SEL selector) const override
    {
        const std::string name(selector);
        // Keep this list in step with the branches of answerSelector: a selector handled there but
        // missing here is reported as not answered.
        return name == "beginProcessReport" || name == "endProcessReport" || name == "setProgress:" ||
               name == "setWindowTitle:" || name == "windowTitle" || NSObject::answersSelector(selector);
    }
    // Selectors in order of arrival, with the argument appended where there is one, as in
    // "setProgress:55". Reading the window title leaves no entry.
    std::vector<std::string> Messages;
    // Counts changes of the shown report, not calls: two begins and one end leave three entries in
    // Messages but 1 here and 1 in ReportsEnded.
    int ReportsBegun = 0;
    int ReportsEnded = 0;
    std::string Title;

protected:
    // The selector alone decides which class the argument is cast to, with no check, so a sender
    // must pass a number for setProgress: and a string for setWindowTitle:.
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        const std::string name(selector);
        if (name == "beginProcessReport") {
            Messages.push_back(name);
            // A begin while a report is already shown is recorded but not counted.
            if (!shown)
                ReportsBegun++;
            shown = true;
        } else if (name == "endProcessReport") {
            Messages.push_back(name);
            if (shown)
                ReportsEnded++;
            shown = false;
        } else if (name == "setProgress:") {
            Messages.push_back(name + std::to_string(static_cast<NSNumber*>(argument)->intValue()));
        } else if (name == "setWindowTitle:") {
            Title = static_cast<NSString*>(argument)->utf8();
            Messages.push_back(name + Title);
        } else if (name == "windowTitle") {
            // Gives back the last title that was set, or an empty string before the first.
            return NSString::stringWithUTF8String(Title.c_str());
        } else {
            return NSObject::answerSelector(selector, argument);
        }
        // Reached by the selectors that were handled but have no result to give.
        return nullptr;
    }

private:
    bool shown = false;
};
NS_IMPLEMENT_CLASS(CRecordingDocumentObject, NSObject)

namespace MainFrameHostTests {
namespace {

using AppHostTesting::CAppHostTest;
using AppHostTesting::CTestApp;
using SettingsTesting::Narrow;

// A process pane that records what it is told.
class CRecordingProcessPane : public IProcessPane {
public:
    // The pane is created by class name behind the dialog, so the test has no pointer to it; this
    // slot holds the latest one built. It does not own the pane and may be used only while the
    // pane lives.
    static CRecordingProcessPane*& Last()
    {
        static CRecordingProcessPane* last = nullptr;
        return last;
    }
    CRecordingProcessPane() { Last() = this; }
    void SetProgressBounds(int, int) override {}
    void SetProgress(int value) override { progress = value; }
    int GetProgress() const override { return progress; }
    void SetSourceText(const PObj::CUnicodeString& text) override { source = text; }
    PObj::CUnicodeString GetSourceText() const override { return source; }
    void SetCommentText(const PObj::CUnicodeString& text) override { comment = text; }
    PObj::CUnicodeString GetCommentText() const override { return comment; }
    void SetState(TProcessPaneState) override {}
    void SetProcessPaneCallback(IProcessPaneCallback* value) override { callback = value; }
    int progress = 0;
    PObj::CUnicodeString source, comment;
    // Kept so that a test can play the user's part by calling NotifyCancel or NotifyHide on it.
    PObj::CPtr<IProcessPaneCallback> callback;
};

// A callback that was in the session before.
class CEarlierCallback : public IUICallback {
public:
    // The flags show which notifications a later callback passes on to this one.
    void MessagePending(bool flag) override { pending.push_back(flag); }
    void BeginLongOperation(const PObj::CUnicodeString&) override {}
    void EndLongOperation() override {}
    bool HasActiveLongOperation() const override { return false; }
    void RestoreWaitCursorIfNeeded() override {}
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString&) override { return nullptr; }
    std::vector<bool> pending;
};

class MainFrameHostTest : public CAppHostTest {
protected:
    void SetUp() override
    {
        // The base fixture and the application must be up before the main frame can be fetched.
        CAppHostTest::SetUp();
        Start(L"Pelmark");
        frame = GetMainFrame();
        // A failed assertion leaves SetUp at once with frame still null, which is why TearDown
        // tests it.
        ASSERT_NE(frame, nullptr);
        document = NSMake<CRecordingDocumentObject>();
        // The batch view gets a plain pointer, while the fixture's reference keeps the object
        // alive.
        frame->GetBatchView()->SetDocumentDelegate(document.get());
        // The tests find the main frame's callback already installed in this session, so long
        // operations begun here reach the frame.
        session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    }
    void TearDown() override
    {
        // The delegate is cleared before the base class tears down, and so before the document
        // object is released with the fixture.
        if (frame)
            frame->GetBatchView()->SetDocumentDelegate(nullptr);
        CAppHostTest::TearDown();
    }
    CMainFrame* frame = nullptr;
    NSRef<CRecordingDocumentObject> document;
    PObj::CPtr<IUserSession> session;
};

TEST_F(MainFrameHostTest, NestedLongOperationsMakeOneProcessReportWhileProgressIsModal)
{
    // Modal progress off: the document object hears nothing.
    session->BeginLongOperation(L"outer");
    session->EndLongOperation();
    EXPECT_TRUE(document->Messages.empty());

    {
        // Modal progress lasts as long as this object; the check after the block shows that its
        // destructor switches it off again.
        CShowProgressFroLongOperation modal;
        EXPECT_TRUE(frame->GetUICallback()->IsModalProgress());
        session->BeginLongOperation(L"outer");
        session->BeginLongOperation(L"inner");
        // Two nested operations are open here; the first end below closes only the inner one and
        // sends no message.
        EXPECT_TRUE(CLongOperation::HasCurrentOperation());
        session->EndLongOperation();
        session->EndLongOperation();
    }
    EXPECT_FALSE(frame->GetUICallback()->IsModalProgress());
    // Each begin asks for the report and the outermost end ends it; the document shows one report.
    EXPECT_EQ(document->Messages,
              (std::vector<std::string>{"beginProcessReport", "beginProcessReport", "endProcessReport"}));
    EXPECT_EQ(document->ReportsBegun, 1);
    EXPECT_EQ(document->ReportsEnded, 1);
}

TEST_F(MainFrameHostTest, TheCallbackGuardsItsCounterAndItsModalSwitch)
{
    CShellUICallback* callback = frame->GetUICallback();
    session->BeginLongOperation(L"busy");
    // The switch is refused while an operation is open (the counter is 1), and the checks below
    // show that neither the mode nor the counter moved.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { callback->ModalProgress(true); }));
    EXPECT_FALSE(callback->IsModalProgress());
    EXPECT_EQ(callback->GetLongOperationsCount(), 1);
    session->EndLongOperation();
    // With the counter back at 0, one more end raises an error and the counter does not go to -1.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { callback->EndLongOperation(); }));
    EXPECT_EQ(callback->GetLongOperationsCount(), 0);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { callback->Attach(); })) << "attached by the frame already";
}

TEST_F(MainFrameHostTest, DetachPutsBackTheCallbackThatWasThere)
{
    // Kept so that the frame's own callback can be put back at the end, whatever the steps between
    // install.
    IUICallback* frames = session->GetUICallback();
    PObj::CPtr<CEarlierCallback> earlier(new CEarlierCallback());
    session->SetUICallback(earlier.Ptr());
    {
        PObj::CPtr<CShellUICallback> callback(new CShellUICallback());
        callback->Attach();
        EXPECT_EQ(session->GetUICallback(), static_cast<IUICallback*>(callback.Ptr()));
        callback->MessagePending(true);
        // While attached, the new callback hands the notification on to the one it replaced.
        EXPECT_EQ(earlier->pending, std::vector<bool>{true});
        callback->Detach();
        EXPECT_EQ(session->GetUICallback(), static_cast<IUICallback*>(earlier.Ptr()));
        // Whatever is installed after the detach stays when the callback goes.
        session->SetUICallback(frames);
    }
    // The callback was destroyed at the end of the block. Had its destructor restored the earlier
    // callback a second time, this would not be the frame's.
    EXPECT_EQ(session->GetUICallback(), frames);

    // No callback before: none after.
    session->SetUICallback(nullptr);
    PObj::CPtr<CShellUICallback> callback(new CShellUICallback());
    callback->Attach();
    callback->MessagePending(false);  // nobody to pass it on to
    callback->Detach();
    EXPECT_EQ(session->GetUICallback(), nullptr);
    // Detaching without an earlier attach is an error, even on a fresh object.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] {
        CShellUICallback never;
        never.Detach();
    }));
    session->SetUICallback(frames);
}

TEST_F(MainFrameHostTest, SimpleProgressDialogsDriveTheProcessPaneUntilTheUserStops)
{
    // Must come before the registrar below, which registers the recording pane under the same
    // name.
    EXPECT_TRUE(PObj::IsClassRegistered(ProcessPaneClassName)) << "the core provides the process pane";

    // From here the class name creates recording panes, so the dialog has to be created after this
    // line.
    PObj::CClassRegistrar<CRecordingProcessPane> panes(ProcessPaneClassName);
    PObj::CPtr<ISimpleProgressDialog> dialog = session->CreateSimpleProgressDialog(L"Reading");
    ASSERT_TRUE(dialog);
    // Filled in by the pane's constructor while the dialog was being created.
    CRecordingProcessPane* pane = CRecordingProcessPane::Last();
    dialog->SetSourceText(L"page 1");
    dialog->SetComment(L"reading text");
    dialog->SetPercentage(40);
    EXPECT_EQ(Narrow(pane->source), "page 1");
    EXPECT_EQ(Narrow(pane->comment), "reading text");
    EXPECT_EQ(pane->progress, 40);
    EXPECT_TRUE(dialog->ProcessMessages());
    // Hiding is refused with an error and does not count as a stop: ProcessMessages still returns
    // true afterwards.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { pane->callback->NotifyHide(); }));
    EXPECT_TRUE(dialog->ProcessMessages());
    pane->callback->NotifyCancel();
    EXPECT_FALSE(dialog->ProcessMessages());
    // Asked twice because the cancel must stick; the first false does not reset it.
    EXPECT_FALSE(dialog->ProcessMessages());
    // A dialog cannot be built with a null first argument.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CShellSimpleProgressDialog orphan(nullptr, L""); }));
}

TEST_F(MainFrameHostTest, TheTitleNamesTheDocumentItsCurrentPageAndTheApplication)
{
    frame->SetDocumentTitle(L"Report");
    EXPECT_EQ(Narrow(frame->GetMainTitle()), "") << "no open document: the application title alone";
    CPacketDoc* packet = GetPacketDoc();
    packet->CreateUntitledBatch(false);
    for (int i = 0; i < 2; i++)
        EngineTesting::AddPage(packet->Batch());
    packet->Batch()->GetPages()->Commit();
    // With no current page the title carries no page number in brackets.
    packet->CloseCurrentPage();
    frame->SetDocumentTitle(L"Report");
    // The application's title is empty in this test, so the text ends right after the separator.
    EXPECT_EQ(Narrow(frame->GetMainTitle()), "Report - ");
    EXPECT_EQ(document->Title, "Report - ");
    ASSERT_TRUE(packet->OpenPage(packet->GetPageByNumber(2), 2));
    // Rebuilds the title from the name set earlier, now with the number of the page just opened.
    frame->UpdateTitle();
    EXPECT_EQ(Narrow(frame->GetMainTitle()), "Report [2] - ");
    EXPECT_EQ(Narrow(frame->GetDocumentTitle()), "Report [2] - ") << "the Cocoa window's title";
    frame->SetDocumentTitle(L"");
    // An empty document title drops the page number and the separator too, although the page is
    // still open.
    EXPECT_EQ(Narrow(frame->GetMainTitle()), "");

    frame->SetProgressPercentage(55);
    // Only the last message is checked, since the title changes above are recorded in the same
    // list.
    EXPECT_EQ(document->Messages.back(), "setProgress:55");
}

TEST_F(MainFrameHostTest, TheApplicationMayCloseOnlyWhenIdle)
{
    EXPECT_TRUE(frame->CloseApplicationIfIdle());
    {
        // The operation lasts until the end of the block, so the same question is answered true
        // again after it.
        CLongOperation operation(L"busy", 0);
        EXPECT_FALSE(frame->CloseApplicationIfIdle());
    }
    EXPECT_TRUE(frame->CloseApplicationIfIdle());
    {
        CBatchProcessLock process;
        EXPECT_FALSE(frame->CloseApplicationIfIdle());
        // 0 refuses the exit while a batch process holds its lock; once the lock is gone the same
        // call returns 1.
        EXPECT_EQ(app->OnAppExit(), 0);
    }
    EXPECT_EQ(app->OnAppExit(), 1);
}

TEST_F(MainFrameHostTest, AQuickTaskRunsItsScenarioOnTheDocument)
{
    struct Case {
        int id;
        // Compared below as a pointer, not as text, so the function must return the very constant.
        // Null stands for a task without a format, as for 7 and 13.
        const wchar_t* format;
    };
    for (const Case& c : std::vector<Case>{{1, VQParameterExportFormatPdf}, {25, VQParameterExportFormatPdf},
                                           {2, VQParameterExportFormatWord}, {10, VQParameterExportFormatTxt},
                                           {36, VQParameterExportFormatHtml}, {7, nullptr}, {13, nullptr}})
        EXPECT_EQ(CMainFrame::scenatioToStatisticFormat(c.id), c.format) << c.id;

    // Shown first, so that finding it hidden after the task proves the task did it.
    frame->SetImageEditPaneVisible(true);
    EXPECT_TRUE(frame->RunQuickTaskScenario(QTS_OpenToPdf, nullptr));
    // Stops the test if there was no run, because the first one is read next.
    ASSERT_EQ(factory.recording.Runs.size(), 1u);
    const std::vector<int> types = factory.recording.Runs[0].Types();
    // The export may stand anywhere among the run's steps; its position is not fixed here.
    EXPECT_NE(std::find(types.begin(), types.end(), TAOT_Export), types.end()) << ::testing::PrintToString(types);
    EXPECT_FALSE(frame->IsImageEditPaneVisible()) << "the image editor is hidden for the task";
    // The running flag must be down again by the time the call returns.
    EXPECT_FALSE(VQDocumentSettings::instance()->qtRunning());
    const std::vector<std::string>& trace = frame->GetTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "StatBeginQT format"), trace.end());
}

TEST_F(MainFrameHostTest, EntryPointsOfTheDesktopFrameAreInternalErrors)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { frame->ReloadMenu(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { frame->HasPanes(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { frame->ShowOptionsEditor(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { frame->IsActivePane(1); }));
    // Id 1 raises an error above while this one answers true, so the result depends on the id.
    EXPECT_TRUE(frame->IsActivePane(40758));
    EXPECT_EQ(CMainFrame::GetMainFrameCount(), 1);
}

}  // namespace
}  // namespace MainFrameHostTests
