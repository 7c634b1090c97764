// Alerts and their scripted responder.
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSDisplay.h"
#include "PObj/Base.h"
#include "ScriptedAnswers.h"

// Builds alerts, puts them to the user or to a scripted responder, and reports the chosen button
// as a return code. Both runModal() and beginSheetModalForWindow() go to the current display if
// there is one and no scripted answer waits; otherwise the responder answers at once. Either way
// the choice passes through Record(), which turns the button index into the code and logs the
// question in the shared responder state under its mutex. A modal run returns the code directly,
// while a sheet delivers it later from the main queue.
NS_IMPLEMENT_CLASS(NSAlert, NSObject)

namespace {

struct Script {
    NSUInteger button;
    bool postEvent;
};

using ResponderState = ScriptedAnswers<Script, NSAlertResponder::Question>;

ResponderState& State()
{
    // Allocated once and never deleted, so the state can still be used while other static objects
    // are being destroyed at exit.
    static ResponderState* state = new ResponderState;
    return *state;
}

NSRef<NSString> Retained(const NSString* text)
{
    return NSRef<NSString>::retain(const_cast<NSString*>(text));
}

std::string Utf8(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

}  // namespace

NSRef<NSAlert> NSAlert::alertWithMessageText(const NSString* message, const NSString* defaultButton,
                                             const NSString* alternateButton, const NSString* otherButton,
                                             const NSString* informativeText)
{
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->legacy = true;
    alert->setMessageText(message);
    alert->setInformativeText(informativeText);
    alert->addButtonWithTitle(defaultButton ? defaultButton : NSStr("OK").get());
    if (alternateButton)
        alert->addButtonWithTitle(alternateButton);
    if (otherButton)
        alert->addButtonWithTitle(otherButton);
    return alert;
}

NSRef<NSAlert> NSAlert::alertWithError(const NSError* error)
{
    if (!error) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->setMessageText(error->localizedDescription());
    alert->addButtonWithTitle(NSStr("OK"));
    return alert;
}

bool NSApplication::presentError(const NSError* error)
{
    // A null error gives no alert, so nothing is shown. The result is false whichever button ends
    // the alert.
    NSRef<NSAlert> alert = NSAlert::alertWithError(error);
    if (alert)
        alert->runModal();
    return false;
}

void NSAlert::setMessageText(const NSString* text)
{
    message = Retained(text);
}

void NSAlert::setInformativeText(const NSString* text)
{
    informative = Retained(text);
}

void NSAlert::addButtonWithTitle(const NSString* title)
{
    buttonTitles.push_back(title ? Retained(title) : NSStr(""));
}

NSString* NSAlert::buttonTitleAtIndex(NSUInteger index) const
{
    return index < buttonTitles.size() ? buttonTitles[index].get() : nullptr;
}

NSInteger NSAlert::returnCodeForButton(NSUInteger index) const
{
    // Legacy alerts know three codes, chosen by position: 0, 1, and anything after. Other alerts
    // count up from NSAlertFirstButtonReturn, so index 2 gives NSAlertFirstButtonReturn + 2. The
    // index is not checked against the number of buttons.
    if (legacy)
        return index == 0 ? NSAlertDefaultReturn : index == 1 ? NSAlertAlternateReturn : NSAlertOtherReturn;
    return NSAlertFirstButtonReturn + static_cast<NSInteger>(index);
}

void NSAlert::beginSheetModalForWindow(NSWindow* window, DidEndHandler didEnd, void* contextInfo)
{
    // A waiting scripted answer takes precedence over the display, so a scripted run does not stop
    // for a user even when a display is present.
    if (NSDisplayBackend* display = NSCurrentDisplay(); display && !NSAlertResponder::hasScriptedAnswer()) {
        // The user answers on the display; the did-end message and the event follow as below.
        NSRef<NSAlert> self = NSRef<NSAlert>::retain(this);
        NSRef<NSWindow> sheetWindow = NSRef<NSWindow>::retain(window);
        display->showAlert(this, window, [self, sheetWindow, didEnd, contextInfo](NSUInteger button) {
            const NSInteger code = NSAlertResponder::answered(self.get(), sheetWindow.get(), button);
            // The code is recorded as soon as the user answers, but the handler runs from the main
            // queue and not inside the display's callback. The captured references keep the alert
            // and its window alive until then; contextInfo is a bare pointer that the caller must
            // keep valid.
            dispatch_async(dispatch_get_main_queue(), [self, sheetWindow, didEnd, contextInfo, code] {
                if (didEnd)
                    didEnd(self.get(), code, contextInfo);
                NSApp->postEvent(NSEvent::otherEventWithType(NSAppKitDefined, sheetWindow.get(),
                                                             NSAlertSheetEndedEventSubtype, code, 0),
                                 false);
            });
        });
        return;
    }
    bool postEvent = true;
    // The script is taken now, not when the block runs, so sheets use up scripted answers in the
    // order in which they are begun.
    const NSInteger code = NSAlertResponder::answer(this, window, &postEvent);
    NSRef<NSAlert> self = NSRef<NSAlert>::retain(this);
    NSRef<NSWindow> sheetWindow = NSRef<NSWindow>::retain(window);
    dispatch_async(dispatch_get_main_queue(), [self, sheetWindow, didEnd, contextInfo, code, postEvent] {
        // The handler runs before the event is posted, so code that reacts to the event finds the
        // handler's work done.
        if (didEnd)
            didEnd(self.get(), code, contextInfo);
        // False after scriptSilentAnswer(): the handler still gets its code, but no sheet-ended
        // event follows.
        if (postEvent) {
            NSRef<NSEvent> ended =
                NSEvent::otherEventWithType(NSAppKitDefined, sheetWindow.get(), NSAlertSheetEndedEventSubtype, code, 0);
            NSApp->postEvent(ended, false);
        }
    });
}

NSInteger NSAlert::runModal()
{
    if (!NSRunLoop::isMainThread())
        POBJ_INTERNAL_ERROR();  // alerts run on the main thread
    if (NSDisplayBackend* display = NSCurrentDisplay(); display && !NSAlertResponder::hasScriptedAnswer()) {
        // Application-modal: the loop runs in the modal-panel mode until the user answers.
        NSRef<NSAlert> self = NSRef<NSAlert>::retain(this);
        // NSNotFound stands for "not answered yet". The value is shared with the callback, so it
        // stays valid for as long as the display keeps that callback.
        auto chosen = std::make_shared<NSUInteger>(NSNotFound);
        display->showAlert(this, nullptr, [chosen](NSUInteger button) { *chosen = button; });
        // One runMode() call may return for input that has nothing to do with the alert, so the
        // loop tests the answer again each time.
        while (*chosen == NSNotFound)
            NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture());
        return NSAlertResponder::answered(this, nullptr, *chosen);
    }
    return NSAlertResponder::answer(this, nullptr, nullptr);
}

void NSAlertResponder::scriptButton(NSUInteger index)
{
    State().add(Script{index, true});
}

void NSAlertResponder::scriptSilentAnswer(NSUInteger index)
{
    State().add(Script{index, false});
}

std::vector<NSAlertResponder::Question> NSAlertResponder::questions()
{
    return State().asked();
}

void NSAlertResponder::reset()
{
    State().reset();
}

void NSAlertResponder::setEchoToStderr(bool on)
{
    State().setEcho(on);
}

bool NSAlertResponder::hasScriptedAnswer()
{
    return State().waiting();
}

namespace {

// Logs the question with its answer (the code of the button at the index); the state is locked.
NSInteger Record(ResponderState& state, NSAlert* alert, NSWindow* window, NSUInteger button, const char* how)
{
    // The caller must already hold the state's mutex, because the list of questions is changed
    // here without locking. For a non-legacy alert answered with button 1, the code logged and
    // returned is NSAlertFirstButtonReturn + 1.
    const NSInteger code = alert->returnCodeForButton(button);
    NSAlertResponder::Question question{Utf8(alert->messageText()), Utf8(alert->informativeText()), {}, window, code};
    for (NSUInteger i = 0; i < alert->buttonCount(); ++i)
        question.buttons.push_back(Utf8(alert->buttonTitleAtIndex(i)));
    // The echo comes before the push, since the move below leaves the question's strings
    // unspecified.
    if (state.echo)
        fprintf(stderr, "Alert: \"%s\" (%s) answered %ld%s\n", question.messageText.c_str(),
                question.informativeText.c_str(), static_cast<long>(code), how);
    state.questions.push_back(std::move(question));
    return code;
}

}  // namespace

NSInteger NSAlertResponder::answered(NSAlert* alert, NSWindow* window, NSUInteger button)
{
    ResponderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Record(state, alert, window, button, " by the user");
}

NSInteger NSAlertResponder::answer(NSAlert* alert, NSWindow* window, bool* postEvent)
{
    ResponderState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Script{0, true} is handed over as the fallback: the first button, with the sheet-ended
    // event.
    const Script script = state.takeLocked(Script{0, true});
    // runModal() passes null here because it posts no sheet-ended event.
    if (postEvent)
        *postEvent = script.postEvent;
    return Record(state, alert, window, script.button, "");
}
