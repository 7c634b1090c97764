// The progress pane of the application ("PelmUI::IProcessPane"): it drives a Cocoa progress window
// controller ("setIndeterminate:", "setOperationTitle:", "setOperationStatusText:", "finishOperation",
// "progress", "setProgress:") and reports the user's buttons to the pane's callback.
#pragma once

#include "Cocoa/NSObject.h"
#include "VQAppCore/ProcessPane.h"

class VQAPPCORE_API CProcessView : public IProcessPane {
public:
    CProcessView() {}
    ~CProcessView() override {}

    // The controller must take every message of a progress window controller; it is retained.
    void AttachToController(NSObject* controller);

    void SetProgressBounds(int minimum, int maximum) override;
    void SetProgress(int progress) override;
    int GetProgress() const override;
    void SetSourceText(const PObj::CUnicodeString& text) override;
    PObj::CUnicodeString GetSourceText() const override;
    void SetCommentText(const PObj::CUnicodeString& text) override;
    PObj::CUnicodeString GetCommentText() const override;
    void SetState(TProcessPaneState state) override;
    void SetProcessPaneCallback(IProcessPaneCallback* callback) override { this->callback = callback; }
    TProcessPaneState GetState() const { return state; }
    bool IsIndeterminate() const { return indeterminate; }

    void OnOK();
    void OnCancel();

private:
    void send(SEL selector, NSObject* argument = nullptr) const;
    double shownProgress() const;

    NSRef<NSObject> controller;
    int maximum = 100;
    int minimum = 0;
    bool indeterminate = false;
    TProcessPaneState state = PPS_None;
    PObj::CPtr<IProcessPaneCallback> callback;
};
