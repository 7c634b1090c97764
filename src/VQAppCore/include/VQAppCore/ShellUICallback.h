// The application's user-interface callback in the engine's user session: it counts nested long
// operations, tells the Cocoa document object to show or end its process report while modal
// progress is on, passes pending-message checks on to the callback installed before it, and makes
// simple progress dialogs that drive a process pane.
#pragma once

#include "Engine/Session.h"
#include "PObj/Ptr.h"
#include "Toolset/Cocoa/UICallback.h"
#include "VQAppCore/ProcessPane.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CShellUICallback : public IUICallback {
public:
    CShellUICallback() {}
    // Detaches when attached, then releases the session.
    ~CShellUICallback() override;
    CShellUICallback(const CShellUICallback&) = delete;
    CShellUICallback& operator=(const CShellUICallback&) = delete;

    // Installs this callback in the engine's user session, remembering the one installed before;
    // attaching twice is an internal error.
    void Attach();
    // Installs the previous callback again; an internal error when not attached.
    void Detach();
    bool IsAttached() const { return session != nullptr; }
    // Switches modal progress; an internal error while a long operation is active.
    void ModalProgress(bool modal);
    bool IsModalProgress() const { return modalProgress; }
    int GetLongOperationsCount() const { return longOperations; }

    void MessagePending(bool flag) override;
    void BeginLongOperation(const PObj::CUnicodeString& text) override;
    void EndLongOperation() override;
    bool HasActiveLongOperation() const override { return longOperations > 0; }
    void RestoreWaitCursorIfNeeded() override;
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& caption) override;

private:
    void updateWaitCursor(const PObj::CUnicodeString& text);

    PObj::CPtr<IUserSession> session;
    IUICallback* previous = nullptr;
    bool detached = false;
    int longOperations = 0;
    bool modalProgress = false;
};

class VQAPPCORE_API CShellSimpleProcessPaneCallback : public IProcessPaneCallback {
public:
    void NotifyCancel() override { stop = true; }
    void NotifyClose() override { stop = true; }
    // Hiding a simple progress pane is not offered: an internal error.
    void NotifyHide() override;
    bool ShouldStop() const { return stop; }

private:
    bool stop = false;
};

class VQAPPCORE_API CShellSimpleProgressDialog : public ISimpleProgressDialog {
public:
    // Makes the process pane ("PelmUI::IProcessPane") and gives it its callback; the caption is not
    // used. A null owner is an internal error.
    CShellSimpleProgressDialog(CShellUICallback* owner, const PObj::CUnicodeString& caption);

    // False once the user cancelled or closed the pane.
    bool ProcessMessages() override;
    void SetSourceText(const PObj::CUnicodeString& text) override;
    void SetComment(const PObj::CUnicodeString& text) override;
    void SetPercentage(int percent) override;

    IProcessPane* GetProcessPane() const { return pane.Ptr(); }

private:
    PObj::CPtr<IProcessPane> pane;
    PObj::CPtr<CShellSimpleProcessPaneCallback> paneCallback;
};
