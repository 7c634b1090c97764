// Modal sessions of the application: a stack on the main loop.
#include <algorithm>

#include "Cocoa/NSApplication.h"
#include "PObj/Base.h"

struct NSModalSessionState {
    NSRef<NSWindow> window;
    NSModalResponse stopCode = NSModalResponseContinue;
};

namespace {

bool IsInputEvent(NSEventType type)
{
    return (type >= NSLeftMouseDown && type <= NSFlagsChanged && type != NSAppKitDefined) || type == NSScrollWheel ||
           type == NSEventTypeMagnify;
}

// Whether the window is the session's or one of its child windows (a pop-over shown from it), which
// take their input with it.
bool BelongsToSession(const NSWindow* window, const NSWindow* session)
{
    for (; window; window = window->parentWindow())
        if (window == session)
            return true;
    return false;
}

}  // namespace

NSModalSession NSApplication::beginModalSessionForWindow(NSWindow* window)
{
    if (!window || !NSRunLoop::isMainThread()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto* session = new NSModalSessionState{NSRef<NSWindow>::retain(window)};
    sessions.push_back(session);
    window->makeKeyAndOrderFront(nullptr);
    return session;
}

NSModalResponse NSApplication::runModalSession(NSModalSession session)
{
    if (!session || std::find(sessions.begin(), sessions.end(), session) == sessions.end()) {
        POBJ_INTERNAL_ERROR();
        return NSModalResponseAbort;
    }
    if (session->stopCode != NSModalResponseContinue)
        return session->stopCode;
    // The events queued now: the session's window (and its child windows) gets its own, input for
    // other windows is dropped and everything else is dispatched.
    NSUInteger pending = queuedEventCount();
    while (pending-- > 0 && session->stopCode == NSModalResponseContinue) {
        NSRef<NSEvent> event;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (queue.empty())
                break;
            event = queue.front();
            queue.pop_front();
        }
        if (IsInputEvent(event->type()) && event->window() && !BelongsToSession(event->window(), session->window))
            continue;
        sendEvent(event);
    }
    if (session->stopCode == NSModalResponseContinue)
        NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantPast());
    if (session->stopCode == NSModalResponseContinue && !session->window->isVisible())
        session->stopCode = NSModalResponseStop;
    return session->stopCode;
}

void NSApplication::endModalSession(NSModalSession session)
{
    auto found = std::find(sessions.begin(), sessions.end(), session);
    if (found == sessions.end()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const bool innermost = found + 1 == sessions.end();
    sessions.erase(found);
    delete session;
    if (!innermost)
        POBJ_INTERNAL_ERROR();  // sessions end in the reverse order of their beginning
}

NSModalResponse NSApplication::runModalForWindow(NSWindow* window)
{
    NSModalSession session = beginModalSessionForWindow(window);
    if (!session)
        return NSModalResponseAbort;
    NSModalResponse response;
    for (;;) {
        response = runModalSession(session);
        if (response != NSModalResponseContinue)
            break;
        if (queuedEventCount() > 0)
            continue;
        // Wait for a timer, a block or a posted event; with nothing attached nothing can stop us.
        if (!NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture()) &&
            queuedEventCount() == 0 && session->stopCode == NSModalResponseContinue) {
            session->stopCode = NSModalResponseAbort;
            endModalSession(session);
            POBJ_INTERNAL_ERROR();
            return NSModalResponseAbort;
        }
    }
    endModalSession(session);
    return response;
}

void NSApplication::stopModalWithCode(NSModalResponse code)
{
    if (!sessions.empty())
        sessions.back()->stopCode = code;
}

void NSApplication::abortModalSessions()
{
    for (NSModalSessionState* session : sessions)
        if (session->stopCode == NSModalResponseContinue)
            session->stopCode = NSModalResponseAbort;
}

NSWindow* NSApplication::modalWindow() const
{
    return sessions.empty() ? nullptr : sessions.back()->window.get();
}
