// Window timers over dispatch timer sources, the mouse capture, and the tracking, message and focus
// calls, which this platform accepts and otherwise ignores.
#include <algorithm>

#include "../Window/WindowInternals.h"
#include "Cocoa/NSWindow.h"

using namespace WemuWindow;

HWND GetCapture()
{
    WEMU::CWindow* window = WemuWindow::CapturingWindow();
    return window ? window->Handle() : nullptr;
}

BOOL ReleaseCapture()
{
    WemuWindow::CapturingWindow() = nullptr;
    return TRUE;
}

namespace WEMU {

void CWindow::OnTimer(UINT_PTR id)
{
    KillTimer(id);
}

void CWindow::SetTimer(UINT_PTR id, UINT interval, TIMERPROC procedure)
{
    KillTimer(id);
    dispatch_source_t source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_current_queue());
    if (!source) {
        POBJ_INTERNAL_ERROR();  // no queue to run the timer on (not the main thread)
        return;
    }
    timers.push_back(CWinTimers{id, source});
    // The window cancels its timers when it ends, so the handler never outlives it.
    if (procedure) {
        dispatch_source_set_event_handler(source, [this, procedure, id, interval] {
            procedure(Handle(), WM_TIMER, id, interval);
        });
    } else {
        dispatch_source_set_event_handler(source, [this, id] { OnTimer(id); });
    }
    const uint64_t period = static_cast<uint64_t>(interval) * NSEC_PER_MSEC;
    dispatch_source_set_timer(source, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(period)), period, 0);
    dispatch_resume(source);
}

void CWindow::KillTimer(UINT_PTR id)
{
    auto found = std::find_if(timers.begin(), timers.end(), [id](const CWinTimers& t) { return t.id == id; });
    if (found == timers.end())
        return;
    dispatch_source_t source = found->source;
    timers.erase(found);
    dispatch_source_cancel(source);
    dispatch_release(source);
}

void CWindow::killAllTimers()
{
    while (!timers.empty())
        KillTimer(timers.front().id);
}

void CWindow::SetCapture()
{
    WemuWindow::CapturingWindow() = this;
}

void CWindow::TrackMouseEvent(DWORD, DWORD)
{
    PObj::DebugTrace(L"TODO void CWindow::TrackMouseEvent( DWORD flags, DWORD hoverTime )");
}

CWindow* CWindow::SetFocus()
{
    // The view becomes the first responder of its Cocoa window, when it is in one.
    if (view && view->window())
        view->window()->makeFirstResponder(view.get());
    return this;
}

bool CWindow::PostMessageW(UINT, WPARAM, LPARAM)
{
    PObj::DebugTrace(L"TODO bool CWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) ");
    return true;
}

}  // namespace WEMU
