// Helpers of the capture views' tests: a device whose answers the test sends, a window to draw in,
// and a folder for the renderings the tests keep.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"
#include "ImageCapture/ICDevice.h"

class CScriptedDevice : public ICDevice {
public:
    std::vector<std::string> requests;
    explicit CScriptedDevice(const char* name) { initDevice(ICDeviceTypeScanner, NSStr(name), nullptr, nullptr); }
    void requestOpenSession() override { requests.push_back("open"); }
    void requestCloseSession() override { requests.push_back("close"); }
    void setOpen(bool value) { openSession = value; }
};

inline NSRef<NSWindow> ShownWindow(NSRect frame, NSView* content)
{
    NSRef<NSWindow> window = NSMake<NSWindow>(frame, NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(content);
    window->makeKeyAndOrderFront();
    return window;
}

// Renderings go to "CaptureRenders" in the test's working folder.
inline std::string RenderPath(const char* name)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "CaptureRenders";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

inline int Grey(CGContextRef context, int x, int row)
{
    const CGPixelRGBA p = CGBitmapContextGetPixel(context, x, row);
    return (p.red + p.green + p.blue) / 3;
}

// Runs the loop in the mode for the seconds of the virtual clock.
inline void RunFor(VirtualClock& clock, double seconds, const NSString* mode = NSDefaultRunLoopMode)
{
    const double end = clock.now() + seconds;
    while (clock.now() < end) {
        const double before = clock.now();
        NSRunLoop::currentRunLoop()->runMode(mode, NSDate::dateWithTimeIntervalSinceNow(end - before));
        if (clock.now() == before)
            clock.advance(0.05);  // nothing was waiting
    }
}

// Runs the main loop until the condition holds or the seconds of real time pass; answers whether it held.
inline bool RunRealUntil(const std::function<bool()>& done, double seconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        NSRunLoop::mainRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.02));
    }
    return true;
}
