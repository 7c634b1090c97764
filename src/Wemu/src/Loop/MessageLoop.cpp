// Message loops: pumping the main loop, or the current modal session, in slices.
#include "Cocoa/NSException.h"
#include "Wemu/MessageLoop.h"
#include "../Window/WindowInternals.h"

using namespace WemuWindow;

int32_t CMessageLoop::myLoopCounter = 0;

namespace {

// How long one slice of the main loop lasts at most, in seconds.
constexpr NSTimeInterval SliceSeconds = 0.1;

NSModalSession CurrentSession()
{
    CModalState* state = CModalState::GetCurrentModalState();
    return state ? state->GetModalSession() : nullptr;
}

}  // namespace

CMessageLoop::CMessageLoop()
{
    ++myLoopCounter;
}

CMessageLoop::~CMessageLoop()
{
    --myLoopCounter;
}

BOOL CMessageLoop::PumpMessages(HWND, UINT, UINT)
{
    if (NSModalSession session = CurrentSession())
        return NSApp->runModalSession(session) == NSModalResponseContinue;
    // Whatever is queued now, without waiting.
    while (NSRef<NSEvent> event = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        NSApp->sendEvent(event);
    return TRUE;
}

BOOL CMessageLoop::PumpMessage()
{
    try {
        if (NSModalSession session = CurrentSession()) {
            const NSModalResponse response = NSApp->runModalSession(session);
            NSRunLoop::currentRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture());
            return response == NSModalResponseContinue ? Continue() : FALSE;
        }
        const NSRef<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(SliceSeconds);
        if (!NSRunLoop::isMainThread())
            return NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, limit) ? Continue() : FALSE;
        // The application's event queue is an input source of the main loop that is always there: the
        // slice runs the loop's timers and blocks until an event comes or the time is up.
        if (NSRef<NSEvent> event = NSApp->nextEventMatchingMask(NSAnyEventMask, limit, NSDefaultRunLoopMode, true))
            NSApp->sendEvent(event);
        return Continue();
    } catch (const NSException& e) {
        Log("Catch exception: %s", e.description()->UTF8String());
    }
    return FALSE;
}

void CMessageLoop::DoMessageLoop()
{
    while (PumpMessage()) {
    }
}

// --- one window's modal session ---------------------------------------------------------------------------

CModalMessageLoop::CModalMessageLoop(HWND handle)
{
    window = dynamic_cast<NSWindow*>(ObjectOf(handle));
    if (!window) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    session = NSApp->beginModalSessionForWindow(window);
}

CModalMessageLoop::~CModalMessageLoop()
{
    if (session)
        Quietly([&] { NSApp->endModalSession(session); });
}

void CModalMessageLoop::DoMessageLoop()
{
    if (!session)
        return;
    while (NSApp->runModalSession(session) == NSModalResponseContinue && window->isVisible()) {
    }
}
