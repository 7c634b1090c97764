// Helpers shared by the window, event, loop and timer units of the layer.
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

#include "PObj/Object.h"
#include "Wemu/Window.h"

namespace WemuWindow {

// One line on the standard error, the system log of this platform.
template <typename... Args>
void Log(const char* format, Args&&... args)
{
    if constexpr (sizeof...(Args) == 0)
        std::fputs(format, stderr);
    else
        std::fprintf(stderr, format, std::forward<Args>(args)...);
    std::fputc('\n', stderr);
}

// Runs the statement; an internal error it throws is dropped (for destructors).
template <typename F>
void Quietly(F&& statement)
{
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

// The window holding the mouse capture (cleared when it goes).
WEMU::CWindow*& CapturingWindow();
// Every window of the layer, in the order made.
std::vector<WEMU::CWindow*>& LiveWindows();

// The object behind a window handle.
inline NSObject* ObjectOf(HWND handle)
{
    return static_cast<NSObject*>(handle);
}

// Runs the statement under the drawing guard: an exception of the object library is logged and
// swallowed; any other exception is logged and passes on.
template <typename F>
void DrawingGuard(F&& statement)
{
    try {
        statement();
    } catch (PObj::CException* e) {
        const PObj::CString text = PObj::WideToUtf8(e->MessageText().Ptr(), e->MessageText().Length());
        Log("ERROR IN DRAWING!!! Catch PObj exception %s", text.Ptr());
        e->Delete();
    } catch (...) {
        Log("ERROR IN DRAWING!!! Catch undefined exception in drawing process");
        throw;
    }
}

// Truncates toward zero.
inline PObj::CRect TruncatedRect(CGRect r)
{
    return PObj::CRect(static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                       static_cast<int>(r.origin.x + r.size.width), static_cast<int>(r.origin.y + r.size.height));
}

inline PObj::CPoint TruncatedPoint(CGPoint p)
{
    return PObj::CPoint(static_cast<int>(p.x), static_cast<int>(p.y));
}

}  // namespace WemuWindow
