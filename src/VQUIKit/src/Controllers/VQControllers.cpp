// View and window controllers.
#include "VQUIKit/VQControllers.h"

#include <string>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSException.h"

// Loads views and windows from nibs named after their controller's class, and closes each window
// in the way that matches how it was shown. The show methods record a mode (1 plain, 2 modal, 3
// sheet), which closeWithReturnCode reads to pick the closing path and then sets back to 0. Sheets
// go through the shared CVQModalWindowManager, modal windows through NSApp. The tabbed controller
// swaps one content view for another and resizes its window by the difference in size.
NS_IMPLEMENT_CLASS(CVQViewController, NSViewController)
NS_IMPLEMENT_CLASS(CVQWindowController, NSWindowController)
NS_IMPLEMENT_CLASS(CVQTabbedWindowController, CVQWindowController)

NSRef<NSString> VQNibNameForClassName(const char* className)
{
    // "CVQTabViewController" loses "Controller" (10 characters, wherever and however often it
    // occurs) and then its first letter, giving "VQTabView". A null class name gives an empty
    // string.
    std::string name = className ? className : "";
    for (size_t at; (at = name.find("Controller")) != std::string::npos;)
        name.erase(at, 10);
    if (!name.empty())
        name.erase(0, 1);
    return NSStr(name);
}

// --- view controllers -----------------------------------------------------------------------------

CVQViewController::CVQViewController()
{
    // init: the class's default nib (resolved lazily: the class is known once constructed).
}

NSRef<NSString> CVQViewController::defaultNibName() const
{
    NSRef<NSString> name = VQNibNameForClassName(className());
    // Null when no nib of that name exists, so loadView then goes on without a default name.
    return NSNibExists(name) ? name : nullptr;
}

bool CVQViewController::isViewVisible() const
{
    // viewIfLoaded keeps the question from loading the view as a side effect.
    NSView* v = viewIfLoaded();
    return viewLoaded && v && v->window() && !v->isHiddenOrHasHiddenAncestor();
}

void CVQViewController::setView(NSView* view)
{
    NSViewController::setView(view);
    // Set for a null view too, which is why isViewVisible also tests the pointer. From here on
    // loadView returns at once.
    viewLoaded = true;
}

void CVQViewController::loadView()
{
    if (viewLoaded)
        return;
    viewLoaded = false;
    // Runs before the nib name is read, so an override can still choose the nib.
    vqviewWillLoad();
    if (!nibName())
        initWithNibName(defaultNibName(), defaultNibBundle());
    // A failed load is shown to the user and goes no further. vqviewDidLoad runs even then, so an
    // override can't take the view for granted; if setView was not reached, viewLoaded stays false
    // and a later call tries again.
    try {
        NSViewController::loadView();
    } catch (const NSException& e) {
        NSRef<NSAlert> alert = NSMake<NSAlert>();
        alert->setMessageText(e.description());
        alert->addButtonWithTitle(NSStr("ok"));
        alert->setInformativeText(NSStr(""));
        alert->runModal();
    }
    vqviewDidLoad();
}

// --- window controllers ---------------------------------------------------------------------------

CVQWindowController::CVQWindowController() = default;

bool CVQWindowController::isWindowVisible() const
{
    auto* self = const_cast<CVQWindowController*>(this);
    // Testing isWindowLoaded first keeps window() from loading the nib just to answer this.
    return isWindowLoaded() && self->window()->isVisible();
}

void CVQWindowController::showWindow(NSObject* sender)
{
    mode = 1;
    if (!windowNibName())
        initWithWindowNibName(defaultNibName());
    NSWindowController::showWindow(sender);
}

void CVQWindowController::beginSheetModalForWindow(NSWindow* parent, CVQSheetCompletion completion)
{
    // Copied, not moved, because the same completion is handed on to the stack manager below.
    handler = completion;
    mode = 3;
    // The name must be in place before window() is called, since that call loads the nib.
    if (!windowNibName())
        initWithWindowNibName(defaultNibName());
    CVQModalWindowManager::instance()->beginSheet(window(), parent, std::move(completion));
}

NSUInteger CVQWindowController::runSheetModalForWindow(NSWindow* parent)
{
    mode = 3;
    if (!windowNibName())
        initWithWindowNibName(defaultNibName());
    return CVQModalWindowManager::instance()->runSheet(window(), parent);
}

void CVQWindowController::closeSheetWithReturnCode(NSInteger code)
{
    CVQModalWindowManager::instance()->endSheet(window(), code);
}

void CVQWindowController::showWindowModal(NSObject*, CVQSheetCompletion completion)
{
    handler = std::move(completion);
    mode = 2;
    if (!windowNibName())
        initWithWindowNibName(defaultNibName());
    // Blocks until the modal run is stopped, so the handler and mode are set before it. The result
    // is dropped here: the code reaches the caller through the handler.
    NSApp->runModalForWindow(window());
}

void CVQWindowController::closeModalWindowWithReturnCode(NSInteger code)
{
    NSWindowController::close();
    NSApp->stopModalWithCode(code);
    if (handler)
        handler(static_cast<NSUInteger>(code));
}

void CVQWindowController::closeWithReturnCode(NSInteger code)
{
    // Closing or a completion handler may release the last outside reference; this one keeps the
    // object alive until mode is written at the end.
    NSRef<CVQWindowController> self = NSRef<CVQWindowController>::retain(this);
    // Only code 1 has to get past the field being edited; other codes close regardless. A refusal
    // returns with mode unchanged, so the next attempt takes the same closing path.
    if (code == 1 && isWindowLoaded()) {
        // Ends editing in the window's fields; a field that refuses keeps the window open.
        NSWindow* w = window();
        if (!w->makeFirstResponder(w))
            return;
    }
    if (mode == 3) {
        closeSheetWithReturnCode(code);
    } else if (mode == 2) {
        closeModalWindowWithReturnCode(code);
    } else {
        isClosing = true;
        NSWindowController::close();
    }
    mode = 0;
}

void CVQWindowController::closeWindow(NSObject* sender)
{
    auto* control = dynamic_cast<NSControl*>(sender);
    // The control's tag is the return code, so a button with tag 1 also ends editing first. A null
    // sender, or one that is not a control, closes with 0.
    closeWithReturnCode(control ? control->tag() : 0);
}

// --- tabbed window controllers --------------------------------------------------------------------

void CVQTabbedWindowController::setTabViewContainer(NSView* view)
{
    if (view == container.get())
        return;
    container = NSRef<NSView>::retain(view);
    if (current)
        current->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
}

void CVQTabbedWindowController::setTabView(NSView* view, bool animated)
{
    if (view == current.get())
        return;
    current = NSRef<NSView>::retain(view);
    if (container) {
        // A copy, because removeFromSuperview changes the container's own list during the loop.
        const std::vector<NSRef<NSView>> old = container->subviews();
        for (const NSRef<NSView>& sub : old)
            sub->removeFromSuperview();
    }
    if (view) {
        // The window is resized before the container's bounds are read below, so that the view is
        // fitted to the new size. A null view skips this and leaves an empty container in a window
        // of unchanged size.
        if (NSWindow* w = window())
            w->setFrame(windowFrameRectForTabViewSize(view->frame().size), true, animated);
        if (container) {
            view->setFrame(container->bounds());
            container->addSubview(view);
        }
    }
    // Tab goes through the new view's fields, no longer through the old one's.
    if (NSWindow* w = window())
        w->recalculateKeyViewLoop();
}

NSRect CVQTabbedWindowController::windowFrameRectForTabViewSize(NSSize size)
{
    // Without a container the whole view size counts as growth.
    const NSSize have = container ? container->frame().size : NSZeroSize;
    const double dw = size.width - have.width, dh = size.height - have.height;
    NSRect frame = window() ? window()->frame() : NSZeroRect;
    frame.size.width += dw;
    frame.size.height += dh;
    if (displayMode() == 3)
        frame.origin.x -= dw / 2;
    // The origin is the bottom left corner, so lowering it by the growth keeps the top edge still.
    // With a 400x300 container and a 500x360 view, a frame at y 200 and 340 high becomes y 140 and
    // 400 high, its top still at 540. A sheet also moves left by 50, half of the 100 gained, and
    // so stays centred.
    frame.origin.y -= dh;
    return frame;
}
