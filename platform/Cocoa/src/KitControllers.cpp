// View and window controllers with nibs made by registered builders.
#include <map>
#include <mutex>
#include <string>

#include "Cocoa/NSViewController.h"

// Lets view and window controllers fetch their content lazily from nibs, where a nib is a builder
// function registered under a name. NSRegisterNib fills a mutex-guarded table, and NSLoadNibNamed
// looks a builder up and runs it on an owner. A controller keeps a nib name and passes itself as
// owner the first time its view or window is asked for, so registration has to come before that
// first access.
NS_IMPLEMENT_CLASS(NSViewController, NSResponder)
NS_IMPLEMENT_CLASS(NSWindowController, NSResponder)

namespace {
std::mutex nibMutex;
std::map<std::string, NSNibBuilder>& Nibs()
{
    // Created on first use and never destroyed, so builders can be registered from static
    // constructors and looked up during exit.
    static auto* nibs = new std::map<std::string, NSNibBuilder>;
    return *nibs;
}
}  // namespace

void NSRegisterNib(const NSString* name, NSNibBuilder builder)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> lock(nibMutex);
    // A second builder under the same name replaces the first; a null builder unregisters the
    // name.
    if (builder)
        Nibs()[name->UTF8String()] = std::move(builder);
    else
        Nibs().erase(name->UTF8String());
}

bool NSNibExists(const NSString* name)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(nibMutex);
    return Nibs().count(name->UTF8String()) > 0;
}

bool NSLoadNibNamed(const NSString* name, NSObject* owner)
{
    // Copied out so the lock is released before the builder runs; nibMutex is not recursive, and a
    // builder may itself load or register nibs.
    NSNibBuilder builder;
    {
        if (!name)
            return false;
        std::lock_guard<std::mutex> lock(nibMutex);
        auto it = Nibs().find(name->UTF8String());
        if (it == Nibs().end())
            return false;
        builder = it->second;
    }
    builder(owner);
    return true;
}

NSViewController::NSViewController(const NSString* nibName, NSBundle* nibBundle)
{
    initWithNibName(nibName, nibBundle);
}

void NSViewController::initWithNibName(const NSString* nibName, NSBundle* nibBundle)
{
    nib = nibName ? NSString::stringWithString(nibName) : nullptr;
    bundle = NSRef<NSBundle>::retain(nibBundle);
}

NSView* NSViewController::view()
{
    if (!controlledView)
        loadView();
    return controlledView.get();
}

void NSViewController::setView(NSView* value)
{
    controlledView = NSRef<NSView>::retain(value);
}

void NSViewController::loadView()
{
    if (nib)
        NSLoadNibNamed(nib, this);
}

NSWindowController::NSWindowController(const NSString* windowNibName)
{
    initWithWindowNibName(windowNibName);
}

void NSWindowController::initWithWindowNibName(const NSString* windowNibName)
{
    nib = windowNibName ? NSString::stringWithString(windowNibName) : nullptr;
}

NSWindow* NSWindowController::window()
{
    if (!controlledWindow) {
        loadWindow();
        // Skipped when loading produced no window, in which case the next call tries again.
        if (controlledWindow)
            windowDidLoad();
    }
    return controlledWindow.get();
}

void NSWindowController::setWindow(NSWindow* value)
{
    controlledWindow = NSRef<NSWindow>::retain(value);
}

void NSWindowController::loadWindow()
{
    if (nib)
        NSLoadNibNamed(nib, this);
}

void NSWindowController::showWindow(NSObject*)
{
    if (NSWindow* w = window())
        w->makeKeyAndOrderFront(this);
}

void NSWindowController::close()
{
    // Reads the field instead of calling window(), so closing doesn't load a nib.
    if (controlledWindow)
        controlledWindow->close();
}
