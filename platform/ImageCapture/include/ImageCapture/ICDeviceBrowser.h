// The device list: the scanners SANE finds on this computer, looked for again every few seconds
// while no scan runs, with the additions and removals told to the delegate on the main run loop.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDevice.h"

class ICDeviceBrowser;

// Every message is optional.
class IMAGECAPTURE_API ICDeviceBrowserDelegate : public NSObject {
    NS_DECLARE_CLASS(ICDeviceBrowserDelegate)

    // "deviceBrowser:didAddDevice:moreComing:"
    virtual void deviceBrowserDidAddDeviceMoreComing(ICDeviceBrowser* browser, ICDevice* device, bool moreComing) {}
    // "deviceBrowser:didRemoveDevice:moreGoing:"
    virtual void deviceBrowserDidRemoveDeviceMoreGoing(ICDeviceBrowser* browser, ICDevice* device, bool moreGoing) {}
    // "deviceBrowser:deviceDidChangeName:"
    virtual void deviceBrowserDeviceDidChangeName(ICDeviceBrowser* browser, ICDevice* device) {}
    // "deviceBrowserDidEnumerateLocalDevices:": the first look is complete.
    virtual void deviceBrowserDidEnumerateLocalDevices(ICDeviceBrowser* browser) {}
};

class IMAGECAPTURE_API ICDeviceBrowser : public NSObject {
    NS_DECLARE_CLASS(ICDeviceBrowser)

    ICDeviceBrowser() = default;
    ~ICDeviceBrowser() override;

    // Not retained.
    ICDeviceBrowserDelegate* delegate() const { return browserDelegate; }
    void setDelegate(ICDeviceBrowserDelegate* value) { browserDelegate = value; }
    ICDeviceTypeMask browsedDeviceTypeMask() const { return mask; }
    void setBrowsedDeviceTypeMask(ICDeviceTypeMask value) { mask = value; }
    // Seconds between two looks (5 unless set).
    NSTimeInterval rescanInterval() const { return interval; }
    void setRescanInterval(NSTimeInterval value) { interval = value; }

    // Starts looking; the first look's devices arrive as additions, then the enumeration message.
    void start();
    void stop();
    bool isBrowsing() const { return browsing; }
    // The devices found so far.
    const std::vector<NSRef<ICDevice>>& devices() const { return found; }

    // Looks once and waits for the answer, running the main run loop meanwhile (main thread only):
    // for programs that need the device list before anything else runs.
    static std::vector<NSRef<ICDevice>> currentDevices(ICDeviceTypeMask mask);

private:
    void look();
    void apply(const std::vector<std::array<std::string, 4>>& listed);

    ICDeviceBrowserDelegate* browserDelegate = nullptr;
    ICDeviceTypeMask mask = ICDeviceTypeMaskScanner | ICDeviceTypeMaskCamera;
    NSTimeInterval interval = 5;
    bool browsing = false;
    bool enumerated = false;
    bool looking = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    NSRef<NSTimer> timer;
    std::vector<NSRef<ICDevice>> found;
};
