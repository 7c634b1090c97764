// View and window controllers. A nib is a builder function registered under its name: loading a
// controller's nib calls the builder with the controller as owner, which makes the views and
// connects them (setView, setWindow).
#pragma once

#include <functional>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSWindow.h"

using NSNibBuilder = std::function<void(NSObject* owner)>;
// Registers (or with an empty builder removes) the nib of the name; the bundle is not told apart:
// every module registers its nibs at load.
COCOA_API void NSRegisterNib(const NSString* name, NSNibBuilder builder);
COCOA_API bool NSNibExists(const NSString* name);
// Calls the builder of the name with the owner; false when there is none.
COCOA_API bool NSLoadNibNamed(const NSString* name, NSObject* owner);

class COCOA_API NSViewController : public NSResponder {
    NS_DECLARE_CLASS(NSViewController)

    NSViewController() = default;
    // initWithNibName:bundle:
    NSViewController(const NSString* nibName, NSBundle* bundle);
    void initWithNibName(const NSString* nibName, NSBundle* bundle);

    NSString* nibName() const { return nib.get(); }
    NSBundle* nibBundle() const { return bundle.get(); }
    // Loads the view first when there is none.
    NSView* view();
    NSView* viewIfLoaded() const { return controlledView.get(); }
    virtual void setView(NSView* view);
    // Loads the nib (which sets the view); without a nib the view stays null.
    virtual void loadView();

private:
    NSRef<NSString> nib;
    NSRef<NSBundle> bundle;
    NSRef<NSView> controlledView;
};

class COCOA_API NSWindowController : public NSResponder {
    NS_DECLARE_CLASS(NSWindowController)

    NSWindowController() = default;
    explicit NSWindowController(const NSString* windowNibName);
    void initWithWindowNibName(const NSString* windowNibName);

    NSString* windowNibName() const { return nib.get(); }
    // Loads the window first when there is none.
    NSWindow* window();
    void setWindow(NSWindow* window);
    bool isWindowLoaded() const { return controlledWindow != nullptr; }
    virtual void loadWindow();
    virtual void windowDidLoad() {}
    // Shows the window and makes it key.
    virtual void showWindow(NSObject* sender);
    // Closes the window.
    virtual void close();

private:
    NSRef<NSString> nib;
    NSRef<NSWindow> controlledWindow;
};
