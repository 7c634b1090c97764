// Helpers of the capture views' tests: a device whose answers the test sends, a window to draw in,
// and a folder for the renderings the tests keep.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "RunLoopTesting.h"
#include "SaneTestConfig.h"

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
    return SaneTesting::RunLoopUntil(done, seconds);
}

// The scanner of SANE's test backend of that name ("test:0"), or null.
inline NSRef<ICDevice> TestScanner(const char* name)
{
    for (const NSRef<ICDevice>& d : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner))
        if (d->name()->utf8() == name)
            return d;
    return nullptr;
}

// Tests over SANE's test backend: a private SANE configuration for the suite, and for each test
// fresh user defaults and an empty downloads folder under the suite's folder.
class SaneSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = std::filesystem::temp_directory_path() /
               (std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" + std::to_string(getpid()));
        SaneTesting::InstallPrivateConfig(root / "sane");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }
    void SetUp() override
    {
        std::filesystem::remove_all(root / "config");
        std::filesystem::create_directories(root / "downloads");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(root / "downloads");
        NSUserDefaults::resetStandardUserDefaults();
    }
    static std::filesystem::path Downloads() { return root / "downloads"; }
    static inline std::filesystem::path root;
};
