// The user-interface callback of the engine's user session and its simple progress dialogs.
#include "VQAppCore/ShellUICallback.h"

#include "PObj/Base.h"
#include "VQAppCore/DocumentDelegate.h"
#include "VQAppCore/GlobalInstances.h"

namespace {
constexpr const wchar_t* UserSessionClass = L"Engine.UserSession";
}  // namespace

CShellUICallback::~CShellUICallback()
{
    // A callback detached already leaves the session's callback alone: putting the previous one back
    // a second time would undo whatever was installed since.
    if (session && !detached) {
        try {
            Detach();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    session.Release();
}

void CShellUICallback::Attach()
{
    if (session) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<IUserSession> created = PObj::CreateObject<IUserSession>(UserSessionClass);
    if (!created) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    session = created;
    previous = session->GetUICallback();
    session->SetUICallback(this);
    detached = false;
}

void CShellUICallback::Detach()
{
    if (!session) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    session->SetUICallback(previous);
    detached = true;
}

void CShellUICallback::ModalProgress(bool modal)
{
    if (longOperations != 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    modalProgress = modal;
}

void CShellUICallback::MessagePending(bool flag)
{
    if (previous)
        previous->MessagePending(flag);
}

void CShellUICallback::BeginLongOperation(const PObj::CUnicodeString& text)
{
    if (longOperations < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    longOperations++;
    updateWaitCursor(text);
}

void CShellUICallback::EndLongOperation()
{
    if (longOperations < 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    longOperations--;
    if (longOperations == 0)
        updateWaitCursor(PObj::CUnicodeString());
}

void CShellUICallback::RestoreWaitCursorIfNeeded()
{
    if (longOperations > 0)
        updateWaitCursor(PObj::CUnicodeString());
}

void CShellUICallback::updateWaitCursor(const PObj::CUnicodeString&)
{
    if (longOperations < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!modalProgress)
        return;
    NSObject* document = GetDocumentDelegate();
    if (longOperations >= 1)
        DocumentDelegateMessages::beginProcessReport(document);
    else
        DocumentDelegateMessages::endProcessReport(document);
}

PObj::CPtr<ISimpleProgressDialog> CShellUICallback::CreateSimpleProgressDialog(const PObj::CUnicodeString& caption)
{
    return PObj::CPtr<ISimpleProgressDialog>(new CShellSimpleProgressDialog(this, caption));
}

void CShellSimpleProcessPaneCallback::NotifyHide()
{
    POBJ_INTERNAL_ERROR();
}

CShellSimpleProgressDialog::CShellSimpleProgressDialog(CShellUICallback* owner, const PObj::CUnicodeString&)
{
    pane = PObj::CreateObject<IProcessPane>(ProcessPaneClassName);
    paneCallback = new CShellSimpleProcessPaneCallback();
    if (!owner) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    pane->SetProcessPaneCallback(paneCallback.Ptr());
}

bool CShellSimpleProgressDialog::ProcessMessages()
{
    return !paneCallback->ShouldStop();
}

void CShellSimpleProgressDialog::SetSourceText(const PObj::CUnicodeString& text)
{
    pane->SetSourceText(text);
}

void CShellSimpleProgressDialog::SetComment(const PObj::CUnicodeString& text)
{
    pane->SetCommentText(text);
}

void CShellSimpleProgressDialog::SetPercentage(int percent)
{
    pane->SetProgress(percent);
}
