// The block views' display tests: screen points of view points, and the screen compared with a
// fresh headless render of the window.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DisplayTesting.h"
#include "PObj/Geometry.h"

namespace DisplayTesting {

// Connects to the display of the test's X server.
inline ::testing::AssertionResult DisplayConnected()
{
    std::string reason;
    if (NSConnectDisplay(&reason))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << reason;
}

// A titled window of the size whose top left stands at (left, top) points on the screen, with an
// empty content view of its size.
inline NSRef<NSWindow> MakeWindowAt(int left, int top, int width, int height, const char* title)
{
    const NSRect screen = NSScreen::mainScreen()->frame();
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(left, screen.size.height - top - height, width, height),
                                              NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setTitle(NSStr(title));
    window->setContentView(NSMake<NSView>(NSMakeRect(0, 0, width, height)));
    return window;
}

// Takes the window off the screen and lets the display settle.
inline void PutAway(NSWindow* window)
{
    if (window)
        window->orderOut();
    NSApp->setMainWindow(nullptr);
    Pump(0.2);
}

// The screen pixel (from the top left) of a point of a view, as xdotool's arguments.
inline std::pair<std::string, std::string> ScreenPointOf(NSWindow* window, NSView* view, NSPoint point)
{
    const NSPoint inWindow = view->convertPointToView(point, nullptr);
    const NSPoint screen = window->convertPointToScreen(inWindow);
    const double scale = NSScreen::mainScreen()->backingScaleFactor();
    const double height = NSScreen::mainScreen()->frame().size.height;
    return {std::to_string(std::lround(screen.x * scale)), std::to_string(std::lround((height - screen.y) * scale))};
}

// The part of a view the window shows, in window pixels from the window's top left.
inline PObj::CRect ShownPart(NSWindow* window, NSView* view)
{
    const double scale = window->backingScaleFactor();
    const double height = window->contentView()->bounds().size.height;
    const NSRect shown = view->convertRectToView(view->visibleRect(), nullptr);
    return PObj::CRect(static_cast<int>(std::ceil(shown.origin.x * scale)),
                       static_cast<int>(std::ceil((height - shown.origin.y - shown.size.height) * scale)),
                       static_cast<int>((shown.origin.x + shown.size.width) * scale),
                       static_cast<int>((height - shown.origin.y) * scale));
}

// Where the screen and the render differ by more than the tolerance within the area (window
// pixels; the window's top left on the screen at left, top): "" when nowhere, else the count and
// the bounding box.
inline std::string Differing(const Picture& screen, size_t left, size_t top, const Picture& drawn,
                             const PObj::CRect& area, int tolerance)
{
    size_t x0 = drawn.width, y0 = drawn.height, x1 = 0, y1 = 0, count = 0;
    for (size_t y = std::max(0, static_cast<int>(area.top)); y < std::min(drawn.height, size_t(area.bottom)); y++)
        for (size_t x = std::max(0, static_cast<int>(area.left)); x < std::min(drawn.width, size_t(area.right)); x++) {
            if (top + y >= screen.height || left + x >= screen.width)
                continue;
            const uint32_t a = screen.at(left + x, top + y), b = drawn.at(x, y);
            bool off = false;
            for (int shift : {0, 8, 16})
                off = off || std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance;
            if (off) {
                count++;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels in " + std::to_string(x0) + "," + std::to_string(y0) + " - " +
           std::to_string(x1) + "," + std::to_string(y1);
}

// The screen equals a fresh headless render of the window's content (saved as PNG under the name in
// the test's temporary folder and read back) within the areas (window pixels; none: all of it).
// The window's top left is at (left, top) points on the screen. The screen capture is kept next to
// the render, for a look when they differ.
inline void ExpectScreenShowsWindow(NSWindow* window, int left, int top, const char* name,
                                    std::vector<PObj::CRect> areas = {}, int tolerance = 4)
{
    const double scale = window->backingScaleFactor();
    const NSSize size = window->contentView()->bounds().size;
    CGContextRef port = MakeWhiteContext(size.width * scale, size.height * scale);
    CGContextScaleCTM(port, scale, scale);
    NSRef<NSGraphicsContext> context = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
    window->contentView()->displayRectIgnoringOpacity(window->contentView()->bounds(), context);
    const std::string png = ::testing::TempDir() + name;
    ASSERT_TRUE(CGBitmapContextWritePNG(port, png.c_str()));
    CGContextRelease(port);
    const Picture screen = CaptureScreen(), drawn = FromPNG(png);
    std::rename((::testing::TempDir() + "display-capture.png").c_str(), (png + ".screen.png").c_str());
    if (areas.empty())
        areas.push_back(PObj::CRect(0, 0, static_cast<int>(drawn.width), static_cast<int>(drawn.height)));
    for (const PObj::CRect& area : areas)
        EXPECT_EQ(Differing(screen, left * scale, top * scale, drawn, area, tolerance), "")
            << name << " within " << area.left << "," << area.top << " - " << area.right << "," << area.bottom;
}

}  // namespace DisplayTesting
