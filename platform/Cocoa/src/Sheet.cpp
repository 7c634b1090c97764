// Window sheets and child windows: windows attached to another one.
#include <algorithm>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "PObj/Base.h"

// Ties windows to an owner, either as its single sheet or as one of its children. Owners hold
// references to the attached windows, which point back with plain pointers, and both sides are
// changed together. A sheet goes through attachSheet, which stores a completion, and endSheet,
// which undoes the link and then calls it; both beginSheet methods only wrap that completion.
// Changes of parent are passed on to the display.
void NSWindow::attachSheet(NSWindow* shown, std::function<void(NSInteger)> ended)
{
    if (!shown || shown == this || shown->sheetOwner || sheet || !NSRunLoop::isMainThread()) {
        POBJ_INTERNAL_ERROR();  // one sheet per window, a window is the sheet of one window at most
        return;
    }
    sheet = NSRef<NSWindow>::retain(shown);
    shown->sheetOwner = this;
    shown->sheetEnded = std::move(ended);
    // Centred at the top of the window, as a sheet slides out of its title bar.
    const NSRect size = shown->frame();
    // For an owner at (100, 100) sized 800 by 600 and a sheet of 400 by 200, the origin is (300,
    // 500).
    shown->setFrame(NSMakeRect(frameRect.origin.x + (frameRect.size.width - size.size.width) / 2,
                               CGRectGetMaxY(frameRect) - size.size.height, size.size.width, size.size.height),
                    false);
    // The display learns of the parent before the sheet is ordered in.
    shown->tellDisplay(static_cast<int>(NSDisplayWindowChange::Parent));
    shown->makeKeyAndOrderFront(nullptr);
}

void NSWindow::beginSheet(NSWindow* shown, SheetCompletionHandler handler)
{
    NSWindow* self = this;
    attachSheet(shown, [self, shown, handler = std::move(handler)](NSInteger code) {
        // The sheet leaves the screen and a visible owner becomes key before the handler runs, so
        // the handler may show another window on top.
        shown->orderOut(nullptr);
        if (self->isVisible())
            self->makeKeyWindow();
        if (handler)
            handler(code);
    });
}

void NSWindow::endSheet(NSWindow* shown, NSInteger returnCode)
{
    if (!shown || shown->sheetOwner != this)
        return;
    NSRef<NSWindow> hold = sheet;  // the sheet lives through its handler
    // Both links are cleared before the completion is called, so that it can attach a new sheet to
    // this window.
    sheet = nullptr;
    shown->sheetOwner = nullptr;
    std::function<void(NSInteger)> ended = std::move(shown->sheetEnded);
    shown->sheetEnded = nullptr;
    shown->tellDisplay(static_cast<int>(NSDisplayWindowChange::Parent));
    if (ended)
        ended(returnCode);
}

// Unlike the NSWindow method, this does not order the sheet out; that is left to didEnd.
void NSApplication::beginSheet(NSWindow* shown, NSWindow* docWindow, SheetDidEndHandler didEnd, void* contextInfo)
{
    if (!docWindow) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    docWindow->attachSheet(shown, [shown, didEnd = std::move(didEnd), contextInfo](NSInteger code) {
        if (didEnd)
            didEnd(shown, code, contextInfo);
    });
}

void NSApplication::endSheet(NSWindow* shown, NSInteger returnCode)
{
    if (NSWindow* owner = shown ? shown->sheetParent() : nullptr)
        owner->endSheet(shown, returnCode);
}

// Adding a child again only updates its ordering and does not list it twice.
void NSWindow::addChildWindow(NSWindow* child, NSWindowOrderingMode place)
{
    if (!child || child == this) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSRef<NSWindow> hold = NSRef<NSWindow>::retain(child);
    // The old parent drops its reference here; the one held above keeps the child alive.
    if (child->parent && child->parent != this)
        child->parent->removeChildWindow(child);
    if (child->parent != this)
        children.push_back(hold);
    child->parent = this;
    // Any place other than NSWindowBelow counts as above.
    child->ordering = place == NSWindowBelow ? NSWindowBelow : NSWindowAbove;
    child->tellDisplay(static_cast<int>(NSDisplayWindowChange::Parent));
}

void NSWindow::removeChildWindow(NSWindow* child)
{
    if (!child || child->parent != this)
        return;
    // Erasing may drop the last reference, and the child is still written to afterwards.
    NSRef<NSWindow> hold = NSRef<NSWindow>::retain(child);
    std::erase_if(children, [&](const NSRef<NSWindow>& each) { return each.get() == child; });
    child->parent = nullptr;
    child->ordering = NSWindowOut;
    child->tellDisplay(static_cast<int>(NSDisplayWindowChange::Parent));
}

// Plain pointers in the order of adding; the caller must retain those it keeps.
std::vector<NSWindow*> NSWindow::childWindows() const
{
    std::vector<NSWindow*> all;
    for (const NSRef<NSWindow>& child : children)
        all.push_back(child.get());
    return all;
}
