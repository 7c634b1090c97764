// The processing display over the document object: the order of the document calls of a run, the
// attribute bits, deferred showing and hiding, modal parts and sessions, the message objects and
// the password question of the dialog factory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSWindow.h"
#include "Engine/Session.h"
#include "TATesting.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/UIController.h"

namespace {

using TATesting::CScriptedOperation;
using TATesting::Narrow;
using TATesting::SyncScript;

int cancelEvents()
{
    const PObj::CUnicodeString xml = GetShellStatistic()->GenerateXML(false);
    const std::wstring text(xml.Ptr(), static_cast<size_t>(xml.Length()));
    const std::wstring key = L"<counter name=\"cancelEvents\" value=\"";
    const size_t at = text.find(key);
    return at == std::wstring::npos ? 0 : std::stoi(text.substr(at + key.size()));
}

// Answers the modal session of the progress window.
class CSessionDelegate : public IDocumentDelegate {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "checkForModalSession") || sel_isEqual(selector, "beginModal") ||
               sel_isEqual(selector, "endModal") || IDocumentDelegate::answersSelector(selector);
    }
    NSModalSession checkForModalSession() override { return session; }
    void beginModal() override { calls.push_back("beginModal"); }
    void endModal() override { calls.push_back("endModal"); }
    NSModalSession session = nullptr;
    std::vector<std::string> calls;
};

class TAProcessDisplayTest : public TATesting::CTATest {};

TEST_F(TAProcessDisplayTest, TheDocumentHearsARunInOrder)
{
    CreateDocument(1);
    auto script = SyncScript(2);
    script->steps[0].result = false;
    script->steps[0].action = [](CTAExecuteContext* context) {
        CBatchProcessUI* ui = context->GetUI();
        ui->GetProcessPane()->SetProgress(40);
        ui->AddCommonProcessingMessage(L"Info", Engine::WS_Info);
        ui->AddCommonProcessingMessage(L"Warn", Engine::WS_Warning);
        ui->AddCommonProcessingMessage(L"Err", Engine::WS_Error);
        ui->SetCancelled(CBatchProcessUI::A_CancelledByUser);
    };
    CTAScenario scenario;
    scenario.Add(new CScriptedOperation(script));
    CTAExecutor executor;
    executor.Init(scenario, L"Run", TAPM_PageActions, CBatchPagesArray());
    EXPECT_FALSE(executor.Execute());
    EXPECT_TRUE(executor.Execute());
    const std::vector<std::string> expected = {
        "cleanDocumentMessage", "setBatchProcess", "setBatchProcess", "setProcessState 1", "beginProcessReport",
        "setProgress 40", "addMessage 0 Info 1", "addMessage 1 Warn 1", "addMessage 2 Err 1",
        "cancelProccessReport", "setProcessState 2", "setProcessState 3", "endProcessReport",
        "setBatchProcess nil",
    };
    EXPECT_EQ(expected, recording->calls);
    EXPECT_EQ((std::vector<std::string>{"0 Info", "1 Warn", "2 Err"}), PaneMessages());
    EXPECT_EQ(0, recording->processState());
    EXPECT_FALSE(recording->isShowingProcess());
    EXPECT_EQ(1, recording->cancelCount());
    CBatchProcessUI* ui = executor.GetBatchUI();
    EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_Severity0Messages | CBatchProcessUI::A_Severity1Messages |
                                 CBatchProcessUI::A_Severity2Messages));
    EXPECT_EQ(std::vector<int>{0}, script->executed);
}

TEST_F(TAProcessDisplayTest, CancelReasonsAndTheirBits)
{
    CreateDocument(1);
    const struct {
        uint32_t reason;
        bool hard;
        bool countsCancel;
    } cases[] = {
        {CBatchProcessUI::A_CancelledByUser, false, true},
        {CBatchProcessUI::A_CancelledBroken, false, false},
        {CBatchProcessUI::A_CancelledByStop, true, false},
        {CBatchProcessUI::A_CancelledAppQuit, true, false},
    };
    for (const auto& c : cases) {
        PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
        ui->ShowProgressDialog(true);
        ui->GetAttributes()->SetAttribute(CBatchProcessUI::A_DelayedShow, true);
        EXPECT_FALSE(ui->IsCancelled());
        const int before = cancelEvents();
        recording->calls.clear();
        ui->SetCancelled(c.reason);
        EXPECT_EQ((std::vector<std::string>{"cancelProccessReport", "setProcessState 2"}), recording->calls);
        EXPECT_EQ(!c.hard, ui->HasAttribute(CBatchProcessUI::A_DelayedShow)) << c.reason;
        EXPECT_EQ(c.hard, ui->HasAttribute(CBatchProcessUI::A_DelayedHide)) << c.reason;
        EXPECT_TRUE(ui->IsCancelled());
        EXPECT_TRUE(ui->IsCancelled());
        EXPECT_EQ(before + (c.countsCancel ? 1 : 0), cancelEvents()) << c.reason;
        ui->DoDelayedModelessActions();
        EXPECT_EQ(!c.hard, ui->IsProgressDialogVisible()) << c.reason;
        EXPECT_FALSE(ui->HasAttribute(CBatchProcessUI::A_DelayedHide));
        ui->ShowProgressDialog(false);
    }
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ui->SetCancelled(0x4); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ui->SetCancelled(0x81); }));
    EXPECT_FALSE(ui->IsCancelled());
    // After the user closed the progress window a cancel leaves the document's report alone.
    ui->OnCloseProgressDialog();
    recording->calls.clear();
    ui->SetCancelled(CBatchProcessUI::A_CancelledByStop);
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_TRUE(ui->HasAttribute(CBatchProcessUI::A_CancelledByStop | CBatchProcessUI::A_ProgressWindowClosed));

    // The document's own cancel command sets every reason.
    PObj::CPtr<CBatchProcessUI> running(new CBatchProcessUI(nullptr, L"Run"));
    running->ShowProgressDialog(true);
    recording->cancelCurrentOperation();
    EXPECT_TRUE(running->HasAttribute(CBatchProcessUI::A_CancelMask));
    running->ShowProgressDialog(false);
}

TEST_F(TAProcessDisplayTest, MessagesShowTheDisplayByTheirSeverityAndTheBits)
{
    CreateDocument(1);
    const struct {
        uint32_t bits;
        Engine::TWarningSeverity severity;
        bool shown;
    } cases[] = {
        {0, Engine::WS_Info, false},
        {0, Engine::WS_Warning, false},
        {0, Engine::WS_Error, true},
        {CBatchProcessUI::A_DelayedShow, Engine::WS_Info, true},
        {CBatchProcessUI::A_ShowOnEveryMessage, Engine::WS_Info, true},
    };
    for (const auto& c : cases) {
        PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
        ui->GetAttributes()->SetAttribute(c.bits, true);
        ui->AddCommonProcessingMessage(L"Text", c.severity);
        EXPECT_EQ(c.shown, ui->IsProgressDialogVisible()) << c.bits << " " << c.severity;
        EXPECT_FALSE(ui->HasAttribute(CBatchProcessUI::A_DelayedShow));
        ui->ShowProgressDialog(false);
    }
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { ui->AddCommonProcessingMessage(L"Text", static_cast<Engine::TWarningSeverity>(3)); }));

    // Add-image errors: a file message, or a plain error without a file name; page messages keep
    // their page and belong to the running operation.
    PObj::CPtr<CBatchProcessUI> errors(new CBatchProcessUI(nullptr, L"Run"));
    errors->AddAddImageError(L"/in/a.tif", L"Cannot open");
    errors->AddAddImageError(L"", L"Cannot open");
    errors->AddPageProcessingMessage(Page(1), L"Low resolution", Engine::WS_Warning,
                                     static_cast<Engine::TBatchPageWarningType>(8));
    NSMutableArray* list = recording->messages(1);
    ASSERT_EQ(3u, list->count());
    EXPECT_EQ(2, dynamic_cast<CMessageDelegate*>(list->objectAtIndex(0))->type());
    EXPECT_EQ(0, dynamic_cast<CMessageDelegate*>(list->objectAtIndex(1))->type());
    EXPECT_EQ(2, dynamic_cast<CMessageDelegate*>(list->objectAtIndex(1))->severity());
    CPageMessageDelegate* page = dynamic_cast<CPageMessageDelegate*>(list->objectAtIndex(2));
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->removeOnlyOnNewOperation());
    EXPECT_EQ(8, page->warningType());
    ASSERT_EQ(1, page->batchPages().Size());
    EXPECT_EQ(Page(1), page->batchPages()[0].Ptr());
    errors->ShowProgressDialog(false);
}

TEST_F(TAProcessDisplayTest, ThePaneTextsAndItsFaults)
{
    CreateDocument(1);
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    IProcessPane* pane = ui->GetProcessPane();
    pane->SetProgressBounds(0, 100);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { pane->SetProgressBounds(0, 50); }));
    pane->SetProgress(25);
    EXPECT_EQ(25, pane->GetProgress());
    pane->SetSourceText(L"Reading");
    pane->SetCommentText(L"Page 1 of 2");
    EXPECT_EQ("Reading", Narrow(recording->sourceText()));
    EXPECT_EQ(L"Page 1 of 2", PObjTesting::W(pane->GetCommentText()));
    recording->setSourceText(nullptr);
    EXPECT_TRUE(pane->GetSourceText().IsEmpty());
    // Message-pane links are not built: a click is an internal error and changes nothing.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ui->OnLinkClick(0); }));
    EXPECT_EQ(0u, recording->messages(1)->count());
}

TEST_F(TAProcessDisplayTest, ModalPartsAndSessions)
{
    CreateDocument(1);
    NSRef<CSessionDelegate> delegate = NSMake<CSessionDelegate>();
    recording->setDelegate(delegate.get());

    // Showing without a current session begins a modal state with the progress window's session.
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask, NSBackingStoreRetained, false);
    delegate->session = NSApp->beginModalSessionForWindow(window.get());
    const NSUInteger sessions = NSApp->modalSessionCount();
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    ui->ShowProgressDialog(true);
    EXPECT_TRUE(ui->IsInModalPart());
    ASSERT_NE(nullptr, CModalState::GetCurrentModalState());
    EXPECT_EQ(delegate->session, CModalState::GetCurrentModalState()->GetModalSession());
    // A second display shown while that session is current begins no modal part.
    PObj::CPtr<CBatchProcessUI> second(new CBatchProcessUI(nullptr, L"Second"));
    second->ShowProgressDialog(true);
    EXPECT_FALSE(second->IsInModalPart());
    second->ShowProgressDialog(false);
    ui->ShowProgressDialog(false);
    EXPECT_FALSE(ui->IsInModalPart());
    EXPECT_EQ(nullptr, CModalState::GetCurrentModalState());
    EXPECT_EQ(sessions, NSApp->modalSessionCount());
    NSApp->endModalSession(delegate->session);

    // A hidden display's modal part: a long operation of the engine's session, told to the document.
    delegate->calls.clear();
    PObj::CPtr<CBatchProcessUI> hidden(new CBatchProcessUI(nullptr, L"Hidden"));
    hidden->BeginModalPart();
    hidden->BeginModalPart();
    hidden->EndModalPart();
    hidden->EndModalPart();
    EXPECT_EQ((std::vector<std::string>{"beginModal", "endModal"}), delegate->calls);
    recording->setDelegate(nullptr);
}

TEST_F(TAProcessDisplayTest, MessageObjectsMergeAndKeepTheirPagesInOrder)
{
    CreateDocument(3);
    NSRef<NSString> low = NSString::stringWithUTF8String("Low resolution");
    NSRef<CPageMessageDelegate> third =
        CPageMessageDelegate::pageMessageDelegateWithText(low.get(), Engine::WS_Warning, static_cast<Engine::TBatchPageWarningType>(8));
    third->addPage(PObj::CPtr<IBatchPage>(Page(3)));
    NSRef<CPageMessageDelegate> first =
        CPageMessageDelegate::pageMessageDelegateWithText(low.get(), Engine::WS_Warning, static_cast<Engine::TBatchPageWarningType>(8));
    first->addPage(PObj::CPtr<IBatchPage>(Page(1)));
    first->addPage(PObj::CPtr<IBatchPage>(Page(1)));
    recording->addMessage(third.get(), 0);
    recording->addMessage(first.get(), 0);
    NSMutableArray* pages = recording->messages(0);
    ASSERT_EQ(1u, pages->count());
    CPageMessageDelegate* stored = dynamic_cast<CPageMessageDelegate*>(pages->objectAtIndex(0));
    ASSERT_EQ(2, stored->batchPages().Size());
    EXPECT_EQ(1, stored->batchPages()[0]->GetNumber());
    EXPECT_EQ(3, stored->batchPages()[1]->GetNumber());
    EXPECT_NE(std::string::npos, Narrow(stored->description().get()).find("warning type: PIR_Resolution\npages: 1, 3\n"));
    stored->removePage(Page(3));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { stored->removePage(Page(3)); }));

    // Equal plain messages are stored once; a file message of the same text is another message; a
    // file message without text is dropped; collections other than 0 and 1 keep nothing.
    NSRef<NSString> text = NSString::stringWithUTF8String("Done");
    recording->addMessage(CMessageDelegate::messageDelegateWithText(text.get(), Engine::WS_Info).get(), 1);
    recording->addMessage(CMessageDelegate::messageDelegateWithText(text.get(), Engine::WS_Info).get(), 1);
    NSRef<NSString> file = NSString::stringWithUTF8String("/in/a.tif");
    recording->addMessage(CFileMessageDelegate::fileMessageDelegateWithText(text.get(), Engine::WS_Info, file.get()).get(), 1);
    recording->addMessage(
        CFileMessageDelegate::fileMessageDelegateWithText(NSString::string().get(), Engine::WS_Error, file.get()).get(), 1);
    recording->addMessage(CMessageDelegate::messageDelegateWithText(NSString::string().get(), Engine::WS_Error).get(), 1);
    recording->addMessage(CMessageDelegate::messageDelegateWithText(text.get(), Engine::WS_Info).get(), 5);
    EXPECT_EQ((std::vector<std::string>{"0 Done", "0 Done", "2 "}), PaneMessages());
    EXPECT_EQ(nullptr, recording->messages(5));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { CMessageDelegate::messageDelegateWithText(text.get(), static_cast<Engine::TWarningSeverity>(3)); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        CPageMessageDelegate::pageMessageDelegateWithText(text.get(), Engine::WS_Info, static_cast<Engine::TBatchPageWarningType>(13));
    }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { stored->updateMessageWith(CMessageDelegate::messageDelegateWithText(text.get(), Engine::WS_Info).get()); }));

    // A new report clears the operations' messages and marks the page messages seen.
    recording->beginProcessReport();
    EXPECT_TRUE(PaneMessages().empty());
    EXPECT_FALSE(stored->isNewMessage());
    recording->endProcessReport();
}

// Answers the password question with a scripted code and password.
class CPasswordController : public CHeadlessUIController {
public:
    NSInteger getPdfPasswordToString(const NSURL* url, NSRef<NSString>* password) override
    {
        asked = url ? Narrow(url->absoluteString()) : std::string("(nil)");
        if (password && answerPassword)
            *password = NSString::stringWithUTF8String(answerPassword);
        return answer;
    }
    NSInteger answer = 0;
    const char* answerPassword = nullptr;
    std::string asked;
};

TEST_F(TAProcessDisplayTest, TheDialogCreatorAsksForPasswords)
{
    PObj::CPtr<IDialogFactory> factory = PObj::CreateObject<IDialogFactory>(L"PelmUI.DialogCreator");
    PObj::CPtr<IDialogFactory> other = PObj::CreateObject<IDialogFactory>(L"PelmUI.DialogCreator");
    EXPECT_NE(factory.Ptr(), other.Ptr());
    // The other dialogs are the Cocoa application's own: asking the factory is an internal error.
    {
        PObjTesting::InternalErrorRecorder errors;
        for (const std::function<void()>& ask : std::vector<std::function<void()>>{
                 [&] { factory->ShowPatternsEditor(nullptr, nullptr); },
                 [&] { factory->GetPDFOptionsPane(nullptr); },
                 [&] { factory->CreateEditorComboCallback(nullptr, nullptr); }}) {
            bool raised = false;
            try {
                ask();
            } catch (PObj::CInternalError* e) {
                e->Delete();
                raised = true;
            }
            EXPECT_TRUE(raised);
        }
        EXPECT_EQ(3u, errors.Count());
    }
    NSRef<CPasswordController> controller = NSMake<CPasswordController>();
    CGlobalInstances::globalInstances()->setUiController(controller.get());
    const struct {
        NSInteger answer;
        const char* password;
        int status;
        std::wstring result;
    } cases[] = {
        {0, "secret", 0, L"secret"}, {0, nullptr, 0, L""}, {1, "x", 2, L""}, {2, "x", 1, L""}, {7, "x", 2, L""},
    };
    for (const auto& c : cases) {
        controller->answer = c.answer;
        controller->answerPassword = c.password;
        const CPasswordDialogResult result = factory->ShowPasswordDialog(nullptr, L"file:///in/a.pdf", false);
        EXPECT_EQ(c.status, result.status) << c.answer;
        EXPECT_EQ(c.result, PObjTesting::W(result.password)) << c.answer;
        EXPECT_EQ("file:///in/a.pdf", controller->asked);
    }
    CGlobalInstances::globalInstances()->setUiController(nullptr);

    // Headless, the alert responder answers: its default button skips the file, the second cancels.
    NSAlertResponder::scriptButton(1);
    EXPECT_EQ(2, factory->ShowPasswordDialog(nullptr, L"file:///in/a.pdf", false).status);
    EXPECT_EQ(1, factory->ShowPasswordDialog(nullptr, L"file:///in/a.pdf", false).status);
    EXPECT_EQ(2u, NSAlertResponder::questions().size());
}

TEST_F(TAProcessDisplayTest, TheDisplayFindsTheDocumentObjectOfThePageList)
{
    CreateWithPages(1);
    EXPECT_EQ(nullptr, GetVQDocument());
    // Another object installed as the document object is not a VQDocument.
    NSRef<NSObject> other = NSMake<NSObject>();
    frame.GetBatchView()->SetDocumentDelegate(other.get());
    EXPECT_EQ(nullptr, GetVQDocument());
    NSRef<VQDocument> made = NSRef<VQDocument>::adopt(new VQDocument(document, frame.GetBatchView()));
    frame.GetBatchView()->SetDocumentDelegate(made.get());
    EXPECT_EQ(made.get(), GetVQDocument());
    EXPECT_EQ(document, made->packetDoc());
    EXPECT_EQ(0, made->documentStatusType());
    // A display made now registers with it.
    PObj::CPtr<CBatchProcessUI> ui(new CBatchProcessUI(nullptr, L"Run"));
    EXPECT_EQ(ui.Ptr(), made->batchProcess());
    ui.Release();
    EXPECT_EQ(nullptr, made->batchProcess());
    // The main frame's messages by name reach it.
    frame.SetProgressPercentage(55);
    EXPECT_EQ(55, made->progress());
    frame.GetBatchView()->SetDocumentDelegate(nullptr);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { VQDocument none(nullptr, frame.GetBatchView()); }));
}

}  // namespace
