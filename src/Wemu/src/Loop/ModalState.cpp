// The process-wide stack of modal states; every message loop pumps the session of the top one.
#include <utility>

#include "Cocoa/NSView.h"
#include "Wemu/MessageLoop.h"
#include "../Window/WindowInternals.h"

using namespace WemuWindow;

CModalState* CModalState::currentModalState = nullptr;

CModalState::~CModalState()
{
    if (session)
        Quietly([&] { End(); });
}

void CModalState::push()
{
    previous = currentModalState;
    currentModalState = this;
}

void CModalState::Begin(NSModalSession given)
{
    session = given;
    push();
}

void CModalState::Begin(NSWindow* first, NSWindow*)
{
    session = NSApp->beginModalSessionForWindow(first);
    window = NSRef<NSWindow>::retain(first);
    push();
}

void CModalState::Begin(HWND handle, HWND)
{
    auto* view = dynamic_cast<NSView*>(ObjectOf(handle));
    window = NSRef<NSWindow>::retain(view ? view->window() : nullptr);
    if (!window)
        window = NSMake<NSWindow>(NSZeroRect, NSBorderlessWindowMask, NSBackingStoreRetained, false);
    session = NSApp->beginModalSessionForWindow(window);
    push();
}

void CModalState::End()
{
    const bool wasCurrent = currentModalState == this;
    // Taken out of the stack wherever it is, so that no state is left pointing at it.
    if (wasCurrent) {
        currentModalState = previous;
    } else {
        for (CModalState* above = currentModalState; above; above = above->previous) {
            if (above->previous == this) {
                above->previous = previous;
                break;
            }
        }
    }
    previous = nullptr;
    NSModalSession ending = std::exchange(session, nullptr);
    if (ending && window)
        NSApp->endModalSession(ending);
    if (!wasCurrent)
        POBJ_INTERNAL_ERROR();  // only the top state may end; it was ended all the same
}

NSModalSession CModalState::CreateModalState(NSWindow* first, NSWindow* second)
{
    auto* state = new CModalState;
    state->Begin(first, second);
    state->created = true;
    return state->session;
}

void CModalState::RemoveModalState(NSModalSession session)
{
    CModalState* state = currentModalState;
    if (!state || state->session != session || !state->created) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    state->End();
    delete state;
}
