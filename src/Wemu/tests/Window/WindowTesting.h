// A window that records its handler calls, shown in a scroll view of a Cocoa window, on the virtual
// clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "PObjTesting.h"
#include "Wemu/Events.h"
#include "Wemu/Gdi.h"
#include "Wemu/Window.h"

// Test support for checking which window handlers run, in what order and with which arguments.
// WindowFixture builds a real Cocoa window around a RecordingWindow, and its Mouse and Key helpers
// make events aimed at that window. Delivered events end in the overridden handlers, each of which
// appends one text line to the shared log that a test then compares. The two comparison operators
// let rectangles and sizes be used in equality assertions. SetUp ends by emptying the log, and
// TearDown also resets application-wide input state.
inline bool operator==(const CGRect& a, const CGRect& b)
{
    return CGRectEqualToRect(a, b);
}
inline bool operator==(const CGSize& a, const CGSize& b)
{
    return CGSizeEqualToSize(a, b);
}

namespace WindowTesting {

// Records "Handler flags (x,y)" lines; paints its client area white with a red 10×10 square at
// (10, 60) of the document.
class RecordingWindow : public WEMU::CWindow {
public:
    // Does no drawing of its own: pixels have to come from paintHook, which runs after the call is
    // logged and counted.
    void OnPaint() override
    {
        log.push_back("OnPaint");
        ++paints;
        if (paintHook)
            paintHook(*this);
    }
    void OnLButtonDown(UINT f, PObj::CPoint p) override
    {
        note("OnLButtonDown", f, p);
        if (pressHook)
            pressHook(*this);
    }
    void OnLButtonUp(UINT f, PObj::CPoint p) override { note("OnLButtonUp", f, p); }
    void OnLButtonDblClk(UINT f, PObj::CPoint p) override { note("OnLButtonDblClk", f, p); }
    void OnRButtonDown(UINT f, PObj::CPoint p) override { note("OnRButtonDown", f, p); }
    void OnRButtonUp(UINT f, PObj::CPoint p) override { note("OnRButtonUp", f, p); }
    void OnMouseMove(UINT f, PObj::CPoint p) override { note("OnMouseMove", f, p); }
    void OnKeyDown(UINT k, UINT r, UINT f) override { keys("OnKeyDown", k, r, f); }
    void OnKeyUp(UINT k, UINT r, UINT f) override { keys("OnKeyUp", k, r, f); }
    // The flags come before the signed distance, so flags 0 and distance -120 at (10, 60) give
    // "OnMouseWheel 0 -120 (10,60)".
    void OnMouseWheel(UINT f, short d, PObj::CPoint p) override
    {
        log.push_back("OnMouseWheel " + std::to_string(f) + " " + std::to_string(d) + " " + at(p));
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        log.push_back("OnSize " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnChar(UINT c, UINT r, UINT f) override { keys("OnChar", c, r, f); }
    void OnSetFocus(WEMU::CWindow*) override { log.push_back("OnSetFocus"); }
    void OnKillFocus(WEMU::CWindow*) override { log.push_back("OnKillFocus"); }
    void OnDestroy() override { log.push_back("OnDestroy"); }
    void OnFontChange() override { log.push_back("OnFontChange"); }
    void OnHScroll(UINT code, int position) override { log.push_back("OnHScroll " + std::to_string(code) + " " + std::to_string(position)); }
    void OnVScroll(UINT code, int position) override { log.push_back("OnVScroll " + std::to_string(code) + " " + std::to_string(position)); }
    // Only logs the distance; the base class is not called, so a test sees the request and not its
    // effect.
    void DoScroll(PObj::CSize d) override { log.push_back("DoScroll " + std::to_string(d.cx) + "," + std::to_string(d.cy)); }
    // The id is logged in either case; the base handler runs only when a test has set baseTimer.
    void OnTimer(UINT_PTR id) override
    {
        log.push_back("OnTimer " + std::to_string(id));
        if (baseTimer)
            CWindow::OnTimer(id);
    }

    // The lines of the log that start with the prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the line. The prefix
        // "OnLButtonD" thus selects both OnLButtonDown and OnLButtonDblClk, and an empty prefix
        // selects the whole log.
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> log;
    int paints = 0;
    bool baseTimer = false;
    std::function<void(RecordingWindow&)> paintHook;
    std::function<void(RecordingWindow&)> pressHook;  // after the left button's press is logged

private:
    static std::string at(PObj::CPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
    // Tests compare these strings literally, so the format is fixed: flags 1 at (10, 60) give
    // "OnLButtonDown 1 (10,60)".
    void note(const char* name, UINT f, PObj::CPoint p) { log.push_back(std::string(name) + " " + std::to_string(f) + " " + at(p)); }
    void keys(const char* name, UINT k, UINT r, UINT f)
    {
        log.push_back(std::string(name) + " " + std::to_string(k) + " " + std::to_string(r) + " " + std::to_string(f));
    }
};

// A Cocoa window of 100×80 at (300, 200) on the screen whose content is a scroll view; the recording
// window's view is its document, 200×300.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        cocoa = NSMake<NSWindow>(NSMakeRect(300, 200, 100, 80), NSTitledWindowMask, NSBackingStoreBuffered, false);
        cocoa->orderFront();
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 100, 80));
        cocoa->setContentView(scroll);
        window = std::make_unique<RecordingWindow>();
        scroll->setDocumentView(window->GetNSView());
        // Larger than the 100×80 content in both directions, so the document can scroll both ways.
        window->SetScrollTotalSize(PObj::CSize(200, 300));
        // Attaching and sizing the view may already have called handlers; a test's log starts
        // after them. The paints counter is not reset here.
        window->log.clear();
    }
    void TearDown() override
    {
        // The window goes first, so events still queued for it, or posted while it is destroyed,
        // are discarded by the next line. The queue, modifier flags and current key outlive the
        // fixture and would leak into the next test.
        window.reset();
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        NSEvent::setCurrentModifierFlags(0);
        WEMU::SetCurrentKey(0);
    }
    // A point of the document (flipped, y down) in the Cocoa window's base coordinates (y up).
    NSPoint InWindow(CGFloat x, CGFloat y) const
    {
        // A null view means the window's base coordinates. With the document's origin at the top
        // left of the 80 high content, (10, 60) becomes (10, 20).
        return window->GetNSView()->convertPointToView(NSMakePoint(x, y), nullptr);
    }
    // The position is converted when the event is made, so an event built before a scroll keeps
    // its old place in the window. Pass clicks = 2 for the second press of a double click.
    NSRef<NSEvent> Mouse(NSEventType type, CGFloat x, CGFloat y, NSUInteger flags = 0, NSInteger clicks = 1) const
    {
        return NSEvent::mouseEventWithType(type, InWindow(x, y), flags, -1, cocoa->windowNumber(), nullptr, 0, clicks, 0);
    }
    NSRef<NSEvent> Key(NSEventType type, unsigned short code, bool repeat = false, NSUInteger flags = 0) const
    {
        // Both character strings are null, so only the key code and the flags tell which key is
        // meant.
        return NSEvent::keyEventWithType(type, NSZeroPoint, flags, -1, cocoa->windowNumber(), nullptr, nullptr, nullptr,
                                         repeat, code);
    }

    // Declared first, so it is constructed before the pool, the Cocoa objects and the window, and
    // destroyed after them.
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    std::unique_ptr<RecordingWindow> window;
};

}  // namespace WindowTesting
