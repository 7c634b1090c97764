// Alerts, answered headlessly by a responder that tests script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSError.h"

// Answers of alerts made with alertWithMessageText (legacy) ...
enum : NSInteger {
    NSAlertDefaultReturn = 1,
    NSAlertAlternateReturn = 0,
    NSAlertOtherReturn = -1,
};
// ... and of alerts whose buttons were added one by one.
enum : NSInteger {
    NSAlertFirstButtonReturn = 1000,
    NSAlertSecondButtonReturn = 1001,
    NSAlertThirdButtonReturn = 1002,
};

typedef NSUInteger NSAlertStyle;
enum : NSAlertStyle {
    NSWarningAlertStyle = 0,
    NSInformationalAlertStyle = 1,
    NSCriticalAlertStyle = 2,
};

class COCOA_API NSAlert : public NSObject {
    NS_DECLARE_CLASS(NSAlert)

    // The modal delegate's did-end message: alert, return code, context.
    using DidEndHandler = std::function<void(NSAlert*, NSInteger, void*)>;

    NSAlert() = default;
    // A legacy alert: its buttons answer NSAlertDefaultReturn, NSAlertAlternateReturn and
    // NSAlertOtherReturn; a null default button is "OK", null others are left out.
    static NSRef<NSAlert> alertWithMessageText(const NSString* message, const NSString* defaultButton,
                                               const NSString* alternateButton, const NSString* otherButton,
                                               const NSString* informativeText);

    // An alert telling the error: its localized description as the message and one button, "OK"
    // (answering NSAlertFirstButtonReturn). A null error is an internal error (null).
    static NSRef<NSAlert> alertWithError(const NSError* error);

    NSString* messageText() const { return message.get(); }
    void setMessageText(const NSString* text);
    NSString* informativeText() const { return informative.get(); }
    void setInformativeText(const NSString* text);
    NSAlertStyle alertStyle() const { return style; }
    void setAlertStyle(NSAlertStyle value) { style = value; }
    void addButtonWithTitle(const NSString* title);
    NSUInteger buttonCount() const { return buttonTitles.size(); }
    NSString* buttonTitleAtIndex(NSUInteger index) const;
    bool isLegacy() const { return legacy; }
    // The answer of the button at the index (0 is the default button).
    NSInteger returnCodeForButton(NSUInteger index) const;

    // Shows the alert as a sheet of the window (may be null). The responder answers later, from the
    // main queue: it calls the handler with the answer and the context, then posts an app-kit-defined
    // event so that a loop waiting for events sees that the sheet ended.
    void beginSheetModalForWindow(NSWindow* window, DidEndHandler didEnd, void* contextInfo);
    // Asks the question application-modally: the responder answers at once (main thread only).
    NSInteger runModal();

private:
    NSRef<NSString> message;
    NSRef<NSString> informative;
    std::vector<NSRef<NSString>> buttonTitles;
    NSAlertStyle style = NSWarningAlertStyle;
    bool legacy = false;
};

// Subtype of the app-kit-defined event posted when a sheet alert was answered.
constexpr short NSAlertSheetEndedEventSubtype = 0x5A1;

// Answers the alerts of the process. By default the default button; tests script the buttons of the
// next alerts. Every question is logged (and written to stderr unless silenced).
class COCOA_API NSAlertResponder {
public:
    struct Question {
        std::string messageText;
        std::string informativeText;
        std::vector<std::string> buttons;
        NSWindow* window;  // the sheet's window; not retained, compare only
        NSInteger answer;
    };

    // The next alert is answered with the button at the index (0 default, 1 alternate, 2 other).
    static void scriptButton(NSUInteger index);
    // The next alert is answered by the handler's call, without the event that ends the wait (a
    // responder that forgets to wake the caller).
    static void scriptSilentAnswer(NSUInteger index);
    static std::vector<Question> questions();
    // Forgets the scripted answers and the logged questions.
    static void reset();
    static void setEchoToStderr(bool on);

    // The answer for the alert, logged; used by NSAlert.
    static NSInteger answer(NSAlert* alert, NSWindow* window, bool* postEvent);
    // Whether a scripted answer waits (then even a display leaves the alert to the responder).
    static bool hasScriptedAnswer();
    // Logs the user's answer on a display (the button's index) and answers its code.
    static NSInteger answered(NSAlert* alert, NSWindow* window, NSUInteger button);
};
