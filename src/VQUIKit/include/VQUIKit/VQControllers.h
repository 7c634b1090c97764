// View and window controller bases: nibs named after the class, view loading hooks, and windows
// shown as plain windows, application-modal windows or sheets that close with a return code.
#pragma once

#include "Cocoa/NSViewController.h"
#include "VQUIKit/VQModalWindowManager.h"

// The nib name of a controller class: "Controller" removed everywhere, the first character dropped.
VQUIKIT_API NSRef<NSString> VQNibNameForClassName(const char* className);

class VQUIKIT_API CVQViewController : public NSViewController {
    NS_DECLARE_CLASS(CVQViewController)

    CVQViewController();
    // The nib name of the receiver's class when a nib of that name exists, else null.
    NSRef<NSString> defaultNibName() const;
    // The main bundle: the builders of every module register in one table.
    NSBundle* defaultNibBundle() const { return NSBundle::mainBundle(); }

    bool isViewLoaded() const { return viewLoaded; }
    bool isViewVisible() const;
    void setView(NSView* view) override;
    void loadView() override;
    virtual void vqviewWillLoad() {}
    virtual void vqviewDidLoad() {}

private:
    bool viewLoaded = false;
};

class VQUIKIT_API CVQWindowController : public NSWindowController {
    NS_DECLARE_CLASS(CVQWindowController)

    CVQWindowController();
    NSRef<NSString> defaultNibName() const { return VQNibNameForClassName(className()); }

    bool closing() const { return isClosing; }
    int32_t displayMode() const { return mode; }
    const CVQSheetCompletion& completionHandler() const { return handler; }

    bool isWindowVisible() const;
    void showWindow(NSObject* sender) override;
    void beginSheetModalForWindow(NSWindow* parent, CVQSheetCompletion completion);
    NSUInteger runSheetModalForWindow(NSWindow* parent);
    void closeSheetWithReturnCode(NSInteger code);
    void showWindowModal(NSObject* sender, CVQSheetCompletion completion);
    void closeModalWindowWithReturnCode(NSInteger code);
    void closeWithReturnCode(NSInteger code);
    void close() override { closeWithReturnCode(0); }
    // The action of a window's buttons: the sender's tag is the return code.
    void closeWindow(NSObject* sender);

private:
    bool isClosing = false;
    int32_t mode = 0;
    CVQSheetCompletion handler;
};

class VQUIKIT_API CVQTabbedWindowController : public CVQWindowController {
    NS_DECLARE_CLASS(CVQTabbedWindowController)

    NSView* tabViewContainer() const { return container.get(); }
    void setTabViewContainer(NSView* view);
    NSView* tabView() const { return current.get(); }
    void setTabView(NSView* view) { setTabView(view, false); }
    void setTabView(NSView* view, bool animated);
    NSRect windowFrameRectForTabViewSize(NSSize size);

private:
    NSRef<NSView> container;
    NSRef<NSView> current;
};
