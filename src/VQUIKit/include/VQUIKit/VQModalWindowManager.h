// The process's one sheet stack: a new sheet suspends the one showing (return code 666), and when
// it ends the suspended one is shown again before the new one's completion handler runs. Window
// sheets are shown with NSApp's beginSheet/endSheet, panels with their own sheet runs.
#pragma once

#include <functional>
#include <map>

#include "Cocoa/NSWindow.h"
#include "VQUIKit/VQSingleton.h"

class CVQSavePanel;

// The sheet code of a sheet suspended under a newer one, and the code of a sheet not yet ended.
constexpr NSInteger VQSheetSuspendedCode = 666;
constexpr NSInteger VQSheetNotEndedCode = NSIntegerMax;

using CVQSheetCompletion = std::function<void(NSUInteger returnCode)>;

class VQUIKIT_API CVQModalContext : public NSObject {
    NS_DECLARE_CLASS(CVQModalContext)

    NSObject* sheet() const { return sheetObject.get(); }
    void setSheet(NSObject* value) { sheetObject = NSRef<NSObject>::retain(value); }
    NSWindow* window() const { return parentWindow.get(); }
    void setWindow(NSWindow* value) { parentWindow = NSRef<NSWindow>::retain(value); }
    const CVQSheetCompletion& completionHandler() const { return handler; }
    void setCompletionHandler(CVQSheetCompletion value) { handler = std::move(value); }

private:
    NSRef<NSObject> sheetObject;
    NSRef<NSWindow> parentWindow;
    CVQSheetCompletion handler;
};

class VQUIKIT_API CVQModalStack : public NSObject {
    NS_DECLARE_CLASS(CVQModalStack)

    void push(CVQModalContext* context);
    // The last context (owned by the caller now), or null on an empty stack.
    NSRef<CVQModalContext> pop();
    void clear() { stack.clear(); }
    // By position from the bottom; an index not below size fails its assertion.
    CVQModalContext* getContext(NSUInteger index) const;
    CVQModalContext* lastContext() const { return stack.empty() ? nullptr : stack.back().get(); }
    NSUInteger size() const { return stack.size(); }

private:
    std::vector<NSRef<CVQModalContext>> stack;
};

class VQUIKIT_API CVQModalWindowManager : public CVQSingleton {
    NS_DECLARE_CLASS(CVQModalWindowManager)

    static CVQModalWindowManager* instance() { return CVQSingleton::instance<CVQModalWindowManager>(); }

    // The one stack (the window must be given; every window gets the same stack).
    CVQModalStack* modalStakForWindow(NSWindow* window);
    bool isSheetWindowShow() const { return stack && stack->size() > 0; }
    // The sheet is a window or a panel wrapper.
    void beginSheet(NSObject* sheet, NSWindow* window, CVQSheetCompletion handler);
    NSUInteger runSheet(NSObject* sheet, NSWindow* window);
    void endSheet(NSObject* sheet, NSInteger returnCode);
    void sheetDidEnd(NSObject* sheet, NSUInteger returnCode, CVQModalContext* context);
    void cancelAllStack();

    // Takes and dispatches every queued event without waiting.
    static void drainEventQueue();

private:
    void showSheet(CVQModalContext* context);
    NSRef<CVQModalStack> stack;
};
