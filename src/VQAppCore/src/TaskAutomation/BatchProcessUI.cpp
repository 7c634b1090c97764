// The processing display of a run and its message aggregator, over the Cocoa document object.
#include "VQAppCore/BatchProcessUI.h"

#include "Cocoa/NSString.h"
#include "Engine/Session.h"
#include "PObj/Base.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/VQDocument.h"

namespace {

// Holds the state of a run's progress display and mirrors it to the current VQDocument when there
// is one. A message first shows the display if it calls for that, is then recorded, and goes
// through the aggregator to the document as a delegate object; after that the attribute bits are
// updated. Cancelling and delayed showing or hiding are attribute bits too, and the DoDelayed
// methods act on them later. Progress and texts are also kept in fields, which answer when there
// is no document.
class CProcessAttributes : public IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return bits; }
    // Clearing comes before setting, so a bit named in both masks ends up set. With bits 6, clear
    // 2 and set 1 the result is 5.
    void ChangeAttributes(uint32_t clear, uint32_t set) override { bits = (bits & ~clear) | set; }

private:
    uint32_t bits = 0;
};

NSRef<NSString> toNSString(const PObj::CUnicodeString& text)
{
    return NSString::stringWithUnicodeString(text);
}

// A null string from the document becomes an empty one, so the getters never have to deal with
// null.
PObj::CUnicodeString fromNSString(const NSString* text)
{
    return text ? text->unicodeString() : PObj::CUnicodeString();
}

void trace(const wchar_t* text)
{
    DebugTools::GetLog()(L"CBatchProcessUI: %ls\r\n", text);
}

}  // namespace

// --- the message aggregator ---

int CProcessMessagePaneLinks::ProcessLink(int)
{
    // The message pane has no links in this system.
    POBJ_INTERNAL_ERROR();
    return 0;
}

void CProcessMessagesAggregator::Init()
{
    if (VQDocument* document = GetVQDocument())
        document->cleanDocumentMessage();
}

// The result is true even without a document, when the message is not passed on; the display then
// still updates its severity bits.
bool CProcessMessagesAggregator::AddProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity)
{
    NSRef<CMessageDelegate> message = CMessageDelegate::messageDelegateWithText(toNSString(text).get(), severity);
    if (VQDocument* document = GetVQDocument())
        document->addMessage(message.get(), 1);
    return true;
}

bool CProcessMessagesAggregator::AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                                          Engine::TWarningSeverity severity,
                                                          Engine::TBatchPageWarningType type)
{
    // Without a page there is nothing to link the message to, so it becomes a common message and
    // its type is dropped.
    if (!page)
        return AddProcessingMessage(text, severity);
    NSRef<CPageMessageDelegate> message =
        CPageMessageDelegate::pageMessageDelegateWithText(toNSString(text).get(), severity, type);
    message->setRemoveOnlyOnNewOperation(true);
    message->addPage(PObj::CPtr<IBatchPage>(page));
    if (VQDocument* document = GetVQDocument())
        document->addMessage(message.get(), 1);
    return true;
}

bool CProcessMessagesAggregator::AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text)
{
    // An error without a file name is added as a common error message.
    if (fileName.IsEmpty())
        return AddProcessingMessage(text, Engine::WS_Error);
    NSRef<CFileMessageDelegate> message = CFileMessageDelegate::fileMessageDelegateWithText(
        toNSString(text).get(), Engine::WS_Error, toNSString(fileName).get());
    if (VQDocument* document = GetVQDocument())
        document->addMessage(message.get(), 1);
    return true;
}

// Writes a log line only; the path is not kept.
void CProcessMessagesAggregator::AddPath(const PObj::CUnicodeString&)
{
    DebugTools::GetLog()(L"void CProcessMessagesAggregator::AddPath(const PObj::CUnicodeString& path)\r\n");
}

// --- the display ---

CBatchProcessUI::CBatchProcessUI(HWND, const PObj::CUnicodeString& text) : title(text), attributes(new CProcessAttributes())
{
    // The aggregator cleans the document's messages before this display is registered as the
    // document's batch process.
    aggregator.Init();
    if (VQDocument* document = GetVQDocument())
        document->setBatchProcess(this);
}

CBatchProcessUI::~CBatchProcessUI()
{
    if (inModalPart) {
        // An exception that left a destructor would end the program, so it is reported and deleted
        // here, and the detaching below still takes place.
        try {
            leaveModalPart();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    VQDocument* document = GetVQDocument();
    // Another display may have registered itself in the meantime; only this one's own registration
    // is taken back.
    if (document && document->batchProcess() == this)
        document->setBatchProcess(nullptr);
}

bool CBatchProcessUI::IsCancelled()
{
    if (!attributes->HasAnyAttribute(A_CancelMask))
        return false;
    // Callers poll this method, so the flag keeps one cancelled run from being counted again at
    // each poll. The first poll that sees a cancel sets it, whatever the reason was.
    if (!userCancelCounted) {
        userCancelCounted = true;
        if (attributes->HasAttribute(A_CancelledByUser))
            GetShellStatistic()->OnCancel();
    }
    return true;
}

void CBatchProcessUI::SetCancelled(uint32_t reason)
{
    // A reason with even one bit outside the cancel mask is refused whole, so that other
    // attributes cannot be switched on through this method.
    if ((reason & ~static_cast<uint32_t>(A_CancelMask)) != 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    attributes->ChangeAttributes(0, reason);
    // Once OnCloseProgressDialog has set the closed bit, the document's report is no longer told
    // of a cancel.
    if (!attributes->HasAttribute(A_ProgressWindowClosed)) {
        if (VQDocument* document = GetVQDocument()) {
            document->cancelProccessReport();
            document->setProcessState(2);
        }
    }
    // A hard cancel drops a pending show and asks for a hide instead, which
    // DoDelayedModelessActions carries out later.
    if (attributes->HasAnyAttribute(A_HardCancelMask))
        attributes->ChangeAttributes(A_DelayedShow, A_DelayedHide);
    // Called last, so that whoever is woken already finds the cancel bits set.
    if (cancelWakeUp)
        cancelWakeUp();
}

void CBatchProcessUI::OnCloseProgressDialog()
{
    attributes->ChangeAttributes(0, A_ProgressWindowClosed);
}

void CBatchProcessUI::ShowProgressDialog(bool show)
{
    // Repeated calls end here, so the document's report is begun and ended once for each change of
    // visibility.
    if (show == progressVisible)
        return;
    // Without a document object nothing is shown; the display still knows whether it is meant to be.
    progressVisible = show;
    VQDocument* document = GetVQDocument();
    if (!document)
        return;
    if (show) {
        // Hiding sets the document's batch process to null, so each new show has to register the
        // display again.
        document->setBatchProcess(this);
        trace(L"Show progress window");
        document->setProcessState(1);
        document->beginProcessReport();
        CModalState* current = CModalState::GetCurrentModalState();
        // If the current modal state already has a session, that one stays in charge. inModalPart
        // then remains false and hiding has no modal part to leave.
        if (!inModalPart && !(current && current->GetModalSession())) {
            BeginModalPart();
            modalState.Begin(GetModalSession());
            inModalPart = true;
        }
        return;
    }
    trace(L"Hide progress window");
    if (inModalPart)
        leaveModalPart();
    document->setProcessState(3);
    document->endProcessReport();
    document->setBatchProcess(nullptr);
}

void CBatchProcessUI::leaveModalPart()
{
    // Cleared before the calls that may throw, so that the destructor does not try to leave the
    // same part a second time.
    inModalPart = false;
    EndModalPart();
    // Taken off the stack wherever it is; ending a state that is not the top one is reported.
    modalState.End();
}

void CBatchProcessUI::DoDelayedDialogShow()
{
    if (!attributes->HasAttribute(A_DelayedShow))
        return;
    // The request is used up before the display is shown, and also when it is already visible, so
    // one delayed show never opens it twice.
    attributes->ChangeAttributes(A_DelayedShow, 0);
    if (!progressVisible)
        ShowProgressDialog(true);
}

void CBatchProcessUI::DoDelayedModelessActions()
{
    if (!attributes->HasAttribute(A_DelayedHide))
        return;
    // A show still pending is dropped along with the hide; otherwise the next DoDelayedDialogShow
    // would bring the display back.
    attributes->ChangeAttributes(A_DelayedHide | A_DelayedShow, 0);
    ShowProgressDialog(false);
}

void CBatchProcessUI::BeginModalPart()
{
    if (longOperationBegun || progressVisible)
        return;
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    session->BeginLongOperation(PObj::CUnicodeString());
    // Set only after the session has accepted the operation. If creating the session or beginning
    // throws, EndModalPart finds nothing to end.
    longOperationBegun = true;
    if (VQDocument* document = GetVQDocument())
        document->beginModalReport();
}

// Ends only what BeginModalPart really began, so an extra call does nothing.
void CBatchProcessUI::EndModalPart()
{
    if (!longOperationBegun)
        return;
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    session->EndLongOperation();
    longOperationBegun = false;
    if (VQDocument* document = GetVQDocument())
        document->endModalReport();
}

// Gives null when there is no document, no delegate, or a delegate that does not offer
// checkForModalSession; the method is asked for before it is called.
NSModalSession CBatchProcessUI::GetModalSession()
{
    VQDocument* document = GetVQDocument();
    IDocumentDelegate* delegate = document ? document->delegate() : nullptr;
    if (delegate && delegate->respondsToSelector("checkForModalSession"))
        return delegate->checkForModalSession();
    return nullptr;
}

// Runs after the message was added. If showBeforeMessage showed the display because of
// A_DelayedShow, the call of DoDelayedDialogShow below only clears that bit. An unknown severity
// is reported and changes nothing.
void CBatchProcessUI::updateContextForMessage(Engine::TWarningSeverity severity)
{
    switch (severity) {
    case Engine::WS_Info: attributes->ChangeAttributes(0, A_Severity0Messages); break;
    case Engine::WS_Warning: attributes->ChangeAttributes(0, A_Severity1Messages); break;
    case Engine::WS_Error: attributes->ChangeAttributes(0, A_Severity2Messages); break;
    default: POBJ_INTERNAL_ERROR(); return;
    }
    if (severity == Engine::WS_Error || attributes->HasAttribute(A_ShowOnEveryMessage))
        ShowProgressDialog(true);
    DoDelayedDialogShow();
}

void CBatchProcessUI::showBeforeMessage(Engine::TWarningSeverity severity)
{
    // Showing starts the document's report, which clears the operations' messages: a message that
    // shows the display is added after that, so that it is not lost.
    if (progressVisible)
        return;
    // An information message with neither attribute set leaves a hidden display hidden, while an
    // error shows it in any case.
    if (severity == Engine::WS_Error || attributes->HasAnyAttribute(A_ShowOnEveryMessage | A_DelayedShow))
        ShowProgressDialog(true);
}

void CBatchProcessUI::AddCommonProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity)
{
    showBeforeMessage(severity);
    // Recorded before the aggregator is asked, so this list holds the message whatever the
    // aggregator answers.
    messages.push_back(CMessage{nullptr, PObj::CUnicodeString(), text, severity});
    if (aggregator.AddProcessingMessage(text, severity))
        updateContextForMessage(severity);
}

void CBatchProcessUI::AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                               Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type)
{
    showBeforeMessage(severity);
    messages.push_back(CMessage{PObj::CPtr<IBatchPage>(page), PObj::CUnicodeString(), text, severity});
    if (aggregator.AddPageProcessingMessage(page, text, severity, type))
        updateContextForMessage(severity);
}

void CBatchProcessUI::AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text)
{
    showBeforeMessage(Engine::WS_Error);
    messages.push_back(CMessage{nullptr, fileName, text, Engine::WS_Error});
    if (aggregator.AddAddImageError(fileName, text))
        updateContextForMessage(Engine::WS_Error);
}

void CBatchProcessUI::AddPath(const PObj::CUnicodeString& path)
{
    aggregator.AddPath(path);
}

void CBatchProcessUI::UpdatePageLinks()
{
    pageLinkUpdates++;
    aggregator.UpdatePageLinks();
}

int CBatchProcessUI::OnLinkClick(int link)
{
    return aggregator.ProcessLink(link);
}

// The range is fixed at 0 to 100. The bounds are only checked and not stored.
void CBatchProcessUI::SetProgressBounds(int lower, int upper)
{
    if (lower != 0 || upper != 100)
        POBJ_INTERNAL_ERROR();
}

// The value is not checked here: besides percentages, callers also pass -1.
void CBatchProcessUI::SetProgress(int value)
{
    progress = value;
    if (VQDocument* document = GetVQDocument())
        document->setProgress(value);
}

// The document's value wins over the field, so a change made there directly is seen here. Its
// fraction, if it has one, is cut off.
int CBatchProcessUI::GetProgress() const
{
    VQDocument* document = GetVQDocument();
    return document ? static_cast<int>(document->progress()) : progress;
}

void CBatchProcessUI::SetSourceText(const PObj::CUnicodeString& text)
{
    sourceText = text;
    if (VQDocument* document = GetVQDocument())
        document->setSourceText(toNSString(text).get());
}

// The field answers only when there is no document; a document with a null text gives an empty
// string, not the field.
PObj::CUnicodeString CBatchProcessUI::GetSourceText() const
{
    VQDocument* document = GetVQDocument();
    return document ? fromNSString(document->sourceText()) : sourceText;
}

void CBatchProcessUI::SetCommentText(const PObj::CUnicodeString& text)
{
    commentText = text;
    if (VQDocument* document = GetVQDocument())
        document->setCommentString(toNSString(text).get());
}

PObj::CUnicodeString CBatchProcessUI::GetCommentText() const
{
    VQDocument* document = GetVQDocument();
    return document ? fromNSString(document->commentString()) : commentText;
}
