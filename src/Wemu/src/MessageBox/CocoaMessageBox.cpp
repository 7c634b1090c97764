// Message boxes as Cocoa alerts, always asked on the main thread.
#include "Wemu/CocoaMessageBox.h"

#include <future>
#include <memory>

#include "Cocoa/Dispatch.h"
#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSAlert.h"

namespace {

// The English texts; the message resources of the interface language replace them.
struct CEnglishTexts {
    CEnglishTexts()
    {
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_OK", L"OK");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_CANCEL", L"Cancel");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_YES", L"&Yes");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_NO", L"&No");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_YESALL", L"Yes to &All");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_NOALL", L"No to A&ll");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_ABORT", L"&Abort");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_RETRY", L"&Retry");
        PObj::RegisterMessageText(L"MSG_MESSAGEBOX_IGNORE", L"&Ignore");
    }
} englishTexts;

}  // namespace

namespace PObj {
const CMessage MSG_MESSAGEBOX_OK(L"MSG_MESSAGEBOX_OK");
const CMessage MSG_MESSAGEBOX_CANCEL(L"MSG_MESSAGEBOX_CANCEL");
const CMessage MSG_MESSAGEBOX_YES(L"MSG_MESSAGEBOX_YES");
const CMessage MSG_MESSAGEBOX_NO(L"MSG_MESSAGEBOX_NO");
const CMessage MSG_MESSAGEBOX_YESALL(L"MSG_MESSAGEBOX_YESALL");
const CMessage MSG_MESSAGEBOX_NOALL(L"MSG_MESSAGEBOX_NOALL");
const CMessage MSG_MESSAGEBOX_ABORT(L"MSG_MESSAGEBOX_ABORT");
const CMessage MSG_MESSAGEBOX_RETRY(L"MSG_MESSAGEBOX_RETRY");
const CMessage MSG_MESSAGEBOX_IGNORE(L"MSG_MESSAGEBOX_IGNORE");
}  // namespace PObj

CCocoaMessageBox CCocoaMessageBox::cocoaMessageBox;

namespace {

// A button set: the captions of the default, alternate and other buttons (null: no button) and
// the results of the answers 1 (default), 0 (alternate) and -1 (other); 0 marks no button.
struct CButtonSet {
    const PObj::CMessage* buttons[3];
    int results[3];
};

const CButtonSet ButtonSets[] = {
    {{&PObj::MSG_MESSAGEBOX_OK, nullptr, nullptr}, {PObj::IDOK, 0, 0}},
    {{&PObj::MSG_MESSAGEBOX_OK, &PObj::MSG_MESSAGEBOX_CANCEL, nullptr}, {PObj::IDOK, PObj::IDCANCEL, 0}},
    {{&PObj::MSG_MESSAGEBOX_ABORT, &PObj::MSG_MESSAGEBOX_RETRY, &PObj::MSG_MESSAGEBOX_IGNORE}, {IDABORT, IDRETRY, IDIGNORE}},
    {{&PObj::MSG_MESSAGEBOX_YES, &PObj::MSG_MESSAGEBOX_NO, &PObj::MSG_MESSAGEBOX_CANCEL}, {IDYES, IDNO, PObj::IDCANCEL}},
    {{&PObj::MSG_MESSAGEBOX_YES, &PObj::MSG_MESSAGEBOX_NO, nullptr}, {IDYES, IDNO, 0}},
    {{&PObj::MSG_MESSAGEBOX_RETRY, &PObj::MSG_MESSAGEBOX_CANCEL, nullptr}, {IDRETRY, PObj::IDCANCEL, 0}},
};

NSRef<NSString> Caption(const PObj::CMessage* message)
{
    if (!message)
        return nullptr;
    return NSString::stringWithUnicodeString(WEMU::PrepareButtonCaption(message->Text()));
}

// Runs the alert application-modally on the main thread and answers its response; from another
// thread the alert is handed to the main queue and this thread waits for the answer.
NSInteger RunOnMainThread(const NSRef<NSAlert>& alert)
{
    if (dispatch_get_current_queue() == dispatch_get_main_queue())
        return alert->runModal();
    auto answer = std::make_shared<std::promise<NSInteger>>();
    std::future<NSInteger> answered = answer->get_future();
    dispatch_async(dispatch_get_main_queue(), [alert, answer] {
        try {
            answer->set_value(alert->runModal());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    return answered.get();
}

}  // namespace

CCocoaMessageBox::CCocoaMessageBox() = default;
CCocoaMessageBox::~CCocoaMessageBox() = default;

int CCocoaMessageBox::ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString& caption,
                                  UINT type)
{
    NSAutoreleasePool pool;
    const UINT kind = type & 0x0F;
    const CButtonSet* set = kind < std::size(ButtonSets) ? &ButtonSets[kind] : nullptr;
    if (!set)
        POBJ_INTERNAL_ERROR();  // a button set the layer does not know
    NSRef<NSAlert> alert = NSAlert::alertWithMessageText(
        NSString::stringWithUnicodeString(caption), set ? Caption(set->buttons[0]) : nullptr,
        set ? Caption(set->buttons[1]) : nullptr, set ? Caption(set->buttons[2]) : nullptr,
        NSString::stringWithUnicodeString(text));
    const NSInteger response = RunOnMainThread(alert);
    if (!set) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int slot = response == NSAlertDefaultReturn ? 0 : response == NSAlertAlternateReturn ? 1
                   : response == NSAlertOtherReturn   ? 2
                                                      : -1;
    if (slot >= 0 && set->results[slot] != 0)
        return set->results[slot];
    POBJ_INTERNAL_ERROR();  // an answer the button set does not have
    return kind == PObj::MB_OK ? PObj::IDOK : 0;
}

int CCocoaMessageBox::ShowMessageWithIcon(HWND window, const PObj::CUnicodeString& text,
                                          const PObj::CUnicodeString& caption, UINT type,
                                          const PObj::CUnicodeString&)
{
    return ShowMessage(window, text, caption, type);
}

CCocoaMessageBox* CCocoaMessageBox::GetCocoaMessageBox()
{
    return &cocoaMessageBox;
}

PObj::CMessageHandler* GetCocoaMessageHandler()
{
    return &CCocoaMessageBox::cocoaMessageBox;
}

namespace WEMU {

PObj::CUnicodeString PrepareButtonCaption(const PObj::CUnicodeString& caption)
{
    PObj::CUnicodeString shown;
    for (int i = 0; i < caption.Length(); i++) {
        if (caption[i] == L'&') {
            if (i + 1 < caption.Length() && caption[i + 1] == L'&')
                i++;
            else
                continue;
        }
        shown += caption[i];
    }
    return shown;
}

}  // namespace WEMU
