// The message box of the process: Win32-style message boxes shown as Cocoa alerts.
//
// The application installs the one instance as the object library's message handler, so every
// message box, warning and error report reaches the user through it. The low four bits of the type
// choose the buttons (MB_OK … MB_RETRYCANCEL); the answer is the Win32 result of the button chosen.
// The alert runs on the main thread: asked from another thread, the question is handed to the main
// queue and the asking thread waits for the answer, so the main thread must be running its loop.
#pragma once

#include "PObj/MessageBox.h"
#include "Wemu/WemuBase.h"

// Button sets and the icon flag of the message box types (MB_OK and MB_OKCANCEL are the object
// library's).
enum : UINT {
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONQUESTION = 0x20,
};
// Results (IDOK and IDCANCEL are the object library's).
enum : int {
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

namespace PObj {
WEMU_API extern const CMessage MSG_MESSAGEBOX_OK;
WEMU_API extern const CMessage MSG_MESSAGEBOX_CANCEL;
WEMU_API extern const CMessage MSG_MESSAGEBOX_YES;
WEMU_API extern const CMessage MSG_MESSAGEBOX_NO;
WEMU_API extern const CMessage MSG_MESSAGEBOX_YESALL;
WEMU_API extern const CMessage MSG_MESSAGEBOX_NOALL;
WEMU_API extern const CMessage MSG_MESSAGEBOX_ABORT;
WEMU_API extern const CMessage MSG_MESSAGEBOX_RETRY;
WEMU_API extern const CMessage MSG_MESSAGEBOX_IGNORE;
}  // namespace PObj

class WEMU_API CCocoaMessageBox : public PObj::CMessageHandler {
public:
    CCocoaMessageBox();
    ~CCocoaMessageBox() override;

    // The caption is the alert's message text, the text its informative text (shown as it is, per
    // cent signs included). The window and the bits above the button set are not read. A button set
    // above 5 is an internal error (the alert then has an OK button only and the answer is 0).
    int ShowMessage(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                    UINT type) override;
    // The icon name is not read.
    int ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                            UINT type, const PObj::CUnicodeString& iconName) override;

    static CCocoaMessageBox* GetCocoaMessageBox();

    // The instance, alive from the module's load to its unload.
    static CCocoaMessageBox cocoaMessageBox;
};

WEMU_API PObj::CMessageHandler* GetCocoaMessageHandler();

namespace WEMU {
// A button caption without its mnemonic marks: every "&" goes, "&&" stands for one "&".
WEMU_API PObj::CUnicodeString PrepareButtonCaption(const PObj::CUnicodeString& caption);
}  // namespace WEMU
