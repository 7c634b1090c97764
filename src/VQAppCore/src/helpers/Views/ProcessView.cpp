/*
 * Connects a running operation with the controller object that displays it. Values and texts go
 * out as messages by selector through one sending method, which does nothing until a controller is
 * attached. The shown progress is not kept here but asked back from the controller, and it reads
 * as 0 without one. Button presses travel the other way, to the callback, and the state set from
 * outside decides which notification it gets.
 */
#include "VQAppCore/ProcessView.h"

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "PObj/MemoryTools.h"

namespace {

const SEL controllerMessages[] = {"setIndeterminate:", "setOperationTitle:", "setOperationStatusText:",
                                  "finishOperation",   "progress",           "setProgress:"};

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    // The text is registered first, so it is known under the id when the message object is made.
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

[[maybe_unused]] const PObj::CMessage MSG_PU_BTN_STOP = registeredMessage(L"MSG_PU_BTN_STOP", L"&Stop");
[[maybe_unused]] const PObj::CMessage MSG_PU_BTN_HIDE = registeredMessage(L"MSG_PU_BTN_HIDE", L"&Hide");

PObj::CClassRegistrar<CProcessView> registrarProcessView(ProcessPaneClassName);

}  // namespace

// Checks the selectors up front, because they are plain names that the compiler cannot match to
// methods. A null object fails at the first one.
void CProcessView::AttachToController(NSObject* object)
{
    for (SEL selector : controllerMessages)
        if (!object || !object->respondsToSelector(selector))
            POBJ_INTERNAL_ERROR();
    controller = NSRef<NSObject>::retain(object);
}

void CProcessView::send(SEL selector, NSObject* argument) const
{
    // Without a controller the messages reach no object.
    if (controller)
        controller->performSelector(selector, argument);
}

void CProcessView::SetProgressBounds(int low, int high)
{
    // Equal bounds are accepted: 40 and 40 pass, 60 and 40 do not.
    if (low < 0 || low > high || high > 100)
        POBJ_INTERNAL_ERROR();
    minimum = low;
    maximum = high;
    SetProgress(0);
}

void CProcessView::SetProgress(int progress)
{
    indeterminate = progress == -2;
    // Nothing is sent for a value already on display. With 30 shown, 30 returns here, while 31
    // switches to determinate and then sends the number.
    if (shownProgress() == progress)
        return;
    if (progress == -1) {
        PObj::Trace(L"TODO Hide Progress\n");
        return;
    }
    if (indeterminate) {
        send("setIndeterminate:", NSNumber::numberWithBool(true).get());
        return;
    }
    send("setIndeterminate:", NSNumber::numberWithBool(false).get());
    send("setProgress:", NSNumber::numberWithDouble(progress).get());
}

double CProcessView::shownProgress() const
{
    if (!controller)
        return 0;
    // An answer that is not a number casts to null and counts as 0.
    NSRef<NSNumber> value = NSDynamicCast<NSNumber>(controller->performSelector("progress"));
    return value ? value->doubleValue() : 0;
}

int CProcessView::GetProgress() const
{
    // The cast cuts off the fraction: 41.9 gives 41.
    return static_cast<int>(shownProgress());
}

void CProcessView::SetSourceText(const PObj::CUnicodeString& text)
{
    send("setOperationTitle:", NSString::stringWithUnicodeString(text).get());
}

PObj::CUnicodeString CProcessView::GetSourceText() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

void CProcessView::SetCommentText(const PObj::CUnicodeString& text)
{
    send("setOperationStatusText:", NSString::stringWithUnicodeString(text).get());
}

PObj::CUnicodeString CProcessView::GetCommentText() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

void CProcessView::SetState(TProcessPaneState value)
{
    state = value;
    // The check relies on PPS_None being the lowest and PPS_Hidden the highest state.
    if (value < PPS_None || value > PPS_Hidden)
        POBJ_INTERNAL_ERROR();
}

void CProcessView::OnOK()
{
    if (state != PPS_Running)
        POBJ_INTERNAL_ERROR();
    if (callback)
        callback->NotifyHide();
}

void CProcessView::OnCancel()
{
    if (!callback)
        return;
    // The first press asks to cancel. Once the state has been set to PPS_Cancelled, another press
    // closes.
    if (state == PPS_Cancelled)
        callback->NotifyClose();
    else
        callback->NotifyCancel();
}
