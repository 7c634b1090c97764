// The sheet stack.
#include "VQUIKit/VQModalWindowManager.h"

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "VQUIKit/VQPanels.h"

// Manages sheets that open on top of one another, showing the top one and keeping those beneath
// suspended. beginSheet() suspends the current top, pushes a context with sheet, window and
// handler, and shows the new sheet. When a sheet ends, sheetDidEnd() removes its context, shows
// the new top again and then calls the handler. runSheet() blocks until a result is there, and
// cancelAllStack() ends the sheets from the top down.
NS_IMPLEMENT_CLASS(CVQModalContext, NSObject)
NS_IMPLEMENT_CLASS(CVQModalStack, NSObject)
VQ_IMPLEMENT_SINGLETON_CLASS(CVQModalWindowManager, CVQSingleton)

// --- the stack ------------------------------------------------------------------------------------

void CVQModalStack::push(CVQModalContext* context)
{
    stack.push_back(NSRef<CVQModalContext>::retain(context));
}

NSRef<CVQModalContext> CVQModalStack::pop()
{
    if (stack.empty())
        return nullptr;
    // Copied before pop_back(), which drops the stack's own reference and could otherwise free the
    // context.
    NSRef<CVQModalContext> last = stack.back();
    stack.pop_back();
    return last;
}

CVQModalContext* CVQModalStack::getContext(NSUInteger index) const
{
    NSParameterAssertText(index < size(), "index < [self size]");
    return stack[index].get();
}

// --- the manager ----------------------------------------------------------------------------------

void CVQModalWindowManager::drainEventQueue()
{
    // The distant past as limit means no waiting: the call returns null as soon as no event is
    // queued, which ends the loop.
    while (NSRef<NSEvent> e = NSApp->nextEventMatchingMask(NSAnyEventMask, NSDate::distantPast(), NSDefaultRunLoopMode, true))
        NSApp->sendEvent(e);
}

CVQModalStack* CVQModalWindowManager::modalStakForWindow(NSWindow* window)
{
    NSParameterAssertText(window != nullptr, "window");
    // One stack, made on first use, serves all windows; the window is checked but does not select
    // a stack.
    if (!stack)
        stack = NSMake<CVQModalStack>();
    return stack.get();
}

void CVQModalWindowManager::showSheet(CVQModalContext* context)
{
    // The completion blocks below hold references to the manager, the sheet and the context, since
    // the sheet ends long after this method has returned.
    NSRef<CVQModalContext> keep = NSRef<CVQModalContext>::retain(context);
    NSRef<CVQModalWindowManager> self = NSRef<CVQModalWindowManager>::retain(this);
    if (auto* wrapper = dynamic_cast<CVQSavePanel*>(context->sheet())) {
        if (wrapper->isSheetRunning() && wrapper->isSuspended()) {
            // Shown again with its state and its pending handler.
            wrapper->setSuspended(false);
            return;
        }
        NSRef<CVQSavePanel> w = NSRef<CVQSavePanel>::retain(wrapper);
        wrapper->beginSheetModalForWindow(context->window(), [self, w, keep](NSInteger result) {
            self->sheetDidEnd(w, static_cast<NSUInteger>(result), keep);
        });
        return;
    }
    auto* sheetWindow = dynamic_cast<NSWindow*>(context->sheet());
    if (!sheetWindow)
        return;
    NSRef<NSWindow> s = NSRef<NSWindow>::retain(sheetWindow);
    NSApp->beginSheet(
        sheetWindow, context->window(),
        [self, s, keep](NSWindow*, NSInteger code, void*) { self->sheetDidEnd(s, static_cast<NSUInteger>(code), keep); },
        nullptr);
}

void CVQModalWindowManager::beginSheet(NSObject* sheet, NSWindow* window, CVQSheetCompletion handler)
{
    NSParameterAssertText(sheet != nullptr, "sheet");
    NSParameterAssertText(window != nullptr, "window");
    CVQModalStack* s = modalStakForWindow(window);
    NSRef<CVQModalContext> context = NSMake<CVQModalContext>();
    context->setSheet(sheet);
    context->setWindow(window);
    context->setCompletionHandler(std::move(handler));
    // Suspending does not finish the old sheet: its context stays on the stack and its handler is
    // not called. A window has to be ended for real, so it gets a special code that sheetDidEnd()
    // recognises.
    if (CVQModalContext* last = s->lastContext()) {
        if (auto* wrapper = dynamic_cast<CVQSavePanel*>(last->sheet()))
            wrapper->setSuspended(true);  // hidden, its state and handler kept
        else if (auto* w = dynamic_cast<NSWindow*>(last->sheet()))
            NSApp->endSheet(w, VQSheetSuspendedCode);
    }
    // Pushed before it is shown, so that sheetDidEnd() finds the context on the stack however soon
    // the sheet ends.
    s->push(context);
    showSheet(context);
}

void CVQModalWindowManager::endSheet(NSObject* sheet, NSInteger returnCode)
{
    drainEventQueue();
    // Does not touch the stack itself. Both branches lead to the completion set up in showSheet(),
    // and from there to sheetDidEnd().
    if (auto* wrapper = dynamic_cast<CVQSavePanel*>(sheet))
        wrapper->endWithCode(returnCode);
    else if (auto* w = dynamic_cast<NSWindow*>(sheet))
        NSApp->endSheet(w, returnCode);
}

void CVQModalWindowManager::sheetDidEnd(NSObject* sheet, NSUInteger returnCode, CVQModalContext* context)
{
    NSRef<CVQModalWindowManager> self = NSRef<CVQModalWindowManager>::retain(this);
    drainEventQueue();
    NSParameterAssertText(context != nullptr, "context");
    NSParameterAssertText(sheet == context->sheet(), "sheet == context.sheet");
    if (auto* w = dynamic_cast<NSWindow*>(sheet))
        w->orderOut();
    // The constant gets the same cast as the code did, so a negative value would still match. The
    // context is left on the stack for the sheet to be shown again later.
    if (returnCode == static_cast<NSUInteger>(VQSheetSuspendedCode))
        return;
    // Removing the context drops the stack's reference, but its handler is still needed at the
    // end.
    NSRef<CVQModalContext> ended = NSRef<CVQModalContext>::retain(context);
    if (stack && stack->lastContext() == context)
        stack->pop();
    else if (stack) {
        // Ended from below the top (a parent closed under it): take it out where it is.
        NSRef<CVQModalStack> rest = NSMake<CVQModalStack>();
        for (NSUInteger i = 0; i < stack->size(); ++i)
            if (stack->getContext(i) != context)
                rest->push(stack->getContext(i));
        stack = rest;
    }
    if (stack) {
        if (CVQModalContext* top = stack->lastContext())
            showSheet(top);
    }
    // Called last, when the ended sheet is off the stack and the one beneath is back. A sheet
    // opened from the handler therefore suspends that one in the normal way.
    if (ended->completionHandler())
        ended->completionHandler()(returnCode);
}

NSUInteger CVQModalWindowManager::runSheet(NSObject* sheet, NSWindow* window)
{
    // A panel runs its own modal loop here: it does not enter the stack, and the window is not
    // used.
    if (auto* wrapper = dynamic_cast<CVQSavePanel*>(sheet)) {
        const NSInteger result = wrapper->panel()->runModal();
        drainEventQueue();
        return static_cast<NSUInteger>(result);
    }
    auto* sheetWindow = dynamic_cast<NSWindow*>(sheet);
    NSParameterAssertText(sheetWindow != nullptr, "sheet");
    // runModalForWindow() below blocks until this handler stops it, and the code passed on becomes
    // the return value. Suspension by another sheet does not call the handler, so the wait goes on
    // until the sheet really ends.
    beginSheet(sheet, window, [](NSUInteger code) {
        drainEventQueue();
        NSApp->stopModalWithCode(static_cast<NSModalResponse>(code));
        NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.0));
    });
    return static_cast<NSUInteger>(NSApp->runModalForWindow(sheetWindow));
}

void CVQModalWindowManager::cancelAllStack()
{
    while (stack && stack->lastContext()) {
        // Held so that the comparison after endSheet() is made with a live object and not with an
        // address that a new context may have taken over.
        NSRef<CVQModalContext> top = NSRef<CVQModalContext>::retain(stack->lastContext());
        endSheet(top->sheet(), 0);
        if (stack->lastContext() == top.get()) {
            // The end did not reach the sheet (its window never became a sheet, a parent already gone): take the
            // context off here so that the loop always ends.
            stack->pop();
            // Code 0 is what a sheet ended by this loop reports too. A sheet opened by a handler
            // lands on the stack and is cancelled in turn.
            if (top->completionHandler())
                top->completionHandler()(0);
        }
    }
}
