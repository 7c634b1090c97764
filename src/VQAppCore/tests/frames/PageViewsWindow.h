// Stands in for the Cocoa application's main window: one window whose view controllers take the page
// views' native views (the overview, the zoom view, the image editor and the text editor), each in a
// scroll view of its own part of the window.
#pragma once

#include <map>
#include <string>

#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSView.h"
#include "Cocoa/NSWindow.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/UIController.h"

namespace PageViewsTesting {

// A view controller of the main window: the view given to it fills its scroll view.
class CTestViewController : public NSObject {
public:
    explicit CTestViewController(NSRect frame) : scroll(NSMake<NSScrollView>(frame)) {}
    bool answersSelector(SEL selector) const override
    {
        const std::string name = selector;
        return name == "setEditorView:" || name == "setZoomView:" || name == "isViewVisible" ||
               name == "setDelegate:" || NSObject::answersSelector(selector);
    }
    NSScrollView* Scroll() const { return scroll.get(); }
    NSView* Shown() const { return shown.get(); }
    // The delegate the core gave the controller.
    NSObject* Delegate() const { return delegate.get(); }
    int Changes = 0;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        const std::string name = selector;
        if (name == "isViewVisible")
            return NSRef<NSObject>();
        if (name == "setDelegate:") {
            delegate = NSRef<NSObject>::retain(argument);
            return NSRef<NSObject>();
        }
        if (name != "setEditorView:" && name != "setZoomView:")
            return NSObject::answerSelector(selector, argument);
        Changes++;
        shown = NSRef<NSView>::retain(dynamic_cast<NSView*>(argument));
        scroll->setDocumentView(shown.get());
        return NSRef<NSObject>();
    }

private:
    NSRef<NSScrollView> scroll;
    NSRef<NSView> shown;
    NSRef<NSObject> delegate;
};

class CTestMainWindowController : public NSObject {
public:
    explicit CTestMainWindowController(int width = 1200, int height = 800)
        : window(NSMake<NSWindow>(NSMakeRect(0, 0, width, height), NSTitledWindowMask, NSBackingStoreBuffered, false))
    {
        window->setTitle(NSStr("Pelmark pages").get());
        window->setContentView(NSMake<NSView>(NSMakeRect(0, 0, width, height)).get());
        const double third = width / 3.0, half = height / 2.0;
        add("blocksEditorViewController", NSMakeRect(0, 0, third, height));
        add("zoomViewController", NSMakeRect(third, half, third, half));
        add("imageEditorViewController", NSMakeRect(third, 0, third, half));
        add("textEditorViewController", NSMakeRect(2 * third, 0, third, height));
        window->makeKeyAndOrderFront();
    }
    bool answersSelector(SEL selector) const override
    {
        return controllers.count(selector) > 0 || NSObject::answersSelector(selector);
    }
    CTestViewController* Controller(const std::string& name) const { return controllers.at(name).get(); }
    NSWindow* Window() const { return window.get(); }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        auto found = controllers.find(selector);
        if (found == controllers.end())
            return NSObject::answerSelector(selector, argument);
        return NSRef<NSObject>::retain(found->second.get());
    }

private:
    void add(const std::string& name, NSRect frame)
    {
        NSRef<CTestViewController> controller = NSMake<CTestViewController>(frame);
        window->contentView()->addSubview(controller->Scroll());
        controllers[name] = controller;
    }

    NSRef<NSWindow> window;
    std::map<std::string, NSRef<CTestViewController>> controllers;
};

// The user-interface controller of the application with the test main window.
class CTestUIController : public CHeadlessUIController {
public:
    CTestUIController() : main(NSMake<CTestMainWindowController>()) {}
    NSRef<NSObject> mainWindowController() override { return NSRef<NSObject>::retain(main.get()); }
    CTestMainWindowController* Main() const { return main.get(); }

private:
    NSRef<CTestMainWindowController> main;
};

}  // namespace PageViewsTesting
