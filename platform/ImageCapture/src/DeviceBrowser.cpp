// The device list over sane_get_devices (local devices only: the layer never looks on the network).
#include "DeviceThread.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "ImageCapture/ICScannerDevice.h"

// Keeps a list of attached scanners and cameras and tells a delegate what came and went. Starting
// looks at once and then on a timer; each look lists the devices on the device thread and hands
// plain strings to the main run loop, where they are compared with the current list. One look runs
// at a time, and results that arrive after a stop are dropped. A blocking variant runs the same
// path with a private browser until the first look is done.
NS_IMPLEMENT_CLASS(ICDeviceBrowserDelegate, NSObject)
NS_IMPLEMENT_CLASS(ICDeviceBrowser, NSObject)

using namespace ImageCaptureImpl;

ICDeviceBrowser::~ICDeviceBrowser()
{
    *alive = false;
    if (timer)
        timer->invalidate();
}

void ICDeviceBrowser::start()
{
    if (browsing)
        return;
    browsing = true;
    look();
    std::shared_ptr<bool> living = alive;
    // The callback holds a plain pointer, so it tests the shared alive flag before touching the
    // browser. Ticks during a running scan are skipped.
    timer = NSTimer::scheduledTimerWithTimeInterval(interval, true, [this, living](NSTimer*) {
        if (*living && browsing && RunningScans() == 0)
            look();
    });
}

void ICDeviceBrowser::stop()
{
    browsing = false;
    if (timer)
        timer->invalidate();
    timer = nullptr;
}

void ICDeviceBrowser::look()
{
    if (looking || (mask & (ICDeviceTypeMaskScanner | ICDeviceTypeMaskCamera)) == 0) {
        // With neither scanners nor cameras asked for there is nothing to list, but the end of
        // enumeration is still reported once. Otherwise currentDevices would wait forever.
        if (!looking && !enumerated) {
            enumerated = true;
            if (browserDelegate)
                browserDelegate->deviceBrowserDidEnumerateLocalDevices(this);
        }
        return;
    }
    looking = true;
    std::shared_ptr<bool> living = alive;
    NSRef<ICDeviceBrowser> self = NSRef<ICDeviceBrowser>::retain(this);
    const ICDeviceTypeMask kinds = mask;
    PostDeviceJob([self, living, kinds] {
        std::vector<std::array<std::string, 4>> listed;
        const SANE_Device** devices = nullptr;
        if ((kinds & ICDeviceTypeMaskCamera) != 0)
            for (const auto& [model, port] : ICDetectCameras())
                listed.push_back({model, "", port, "camera"});
        if ((kinds & ICDeviceTypeMaskScanner) != 0 && SaneStarted() && sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices)
            for (int i = 0; devices[i]; i++)
                listed.push_back({devices[i]->name ? devices[i]->name : "", devices[i]->vendor ? devices[i]->vendor : "",
                                  devices[i]->model ? devices[i]->model : "", "scanner"});
        DeliverToMain([self, living, listed] {
            // Cleared even if the browser was stopped meanwhile, or a later start could not look
            // again.
            self->looking = false;
            if (*living && self->browsing)
                self->apply(listed);
        });
    });
}

namespace {

// Scanners are told apart by SANE's name; cameras of one model by their port as well.
bool SameDevice(const NSRef<ICDevice>& device, const std::array<std::string, 4>& entry)
{
    if (device->name()->utf8() != entry[0])
        return false;
    auto* camera = dynamic_cast<ICCameraDevice*>(device.get());
    // Two cameras of one model on "usb:001,004" and "usb:001,005" are separate devices, and one
    // that returns on a new port counts as removed and added.
    return entry[3] == "camera" ? camera && camera->portPath() == entry[2] : !camera;
}

}  // namespace

// Both differences are worked out before the list changes, and the list is updated before any
// delegate is called. Devices still present keep their objects, and with them their open sessions.
void ICDeviceBrowser::apply(const std::vector<std::array<std::string, 4>>& listed)
{
    std::vector<NSRef<ICDevice>> added, removed;
    for (const auto& entry : listed) {
        const bool known = std::any_of(found.begin(), found.end(), [&](const NSRef<ICDevice>& d) { return SameDevice(d, entry); });
        if (!known && !entry[0].empty())
            added.push_back(entry[3] == "camera"
                                ? NSRef<ICDevice>(ICCameraDevice::cameraWithModel(entry[0], entry[2]))
                                : NSRef<ICDevice>(ICScannerDevice::scannerWithSaneDevice(NSStr(entry[0]), NSStr(entry[1]), NSStr(entry[2]))));
    }
    for (const NSRef<ICDevice>& device : found) {
        if (std::none_of(listed.begin(), listed.end(), [&](const auto& entry) { return SameDevice(device, entry); }))
            removed.push_back(device);
    }
    for (const NSRef<ICDevice>& device : removed)
        found.erase(std::find(found.begin(), found.end(), device));
    for (const NSRef<ICDevice>& device : added)
        found.push_back(device);
    for (size_t i = 0; i < removed.size(); i++) {
        if (ICDeviceDelegate* d = removed[i]->delegate())
            d->didRemoveDevice(removed[i]);
        // The flag tells whether more removals follow: three of them give true, true, false.
        // Additions below work the same way.
        if (browserDelegate)
            browserDelegate->deviceBrowserDidRemoveDeviceMoreGoing(this, removed[i], i + 1 < removed.size());
    }
    for (size_t i = 0; i < added.size(); i++)
        if (browserDelegate)
            browserDelegate->deviceBrowserDidAddDeviceMoreComing(this, added[i], i + 1 < added.size());
    // Comes after the additions, so the delegate already knows the devices from the first look. It
    // is sent once per browser.
    if (!enumerated) {
        enumerated = true;
        if (browserDelegate)
            browserDelegate->deviceBrowserDidEnumerateLocalDevices(this);
    }
}

namespace {

class EnumerationWaiter : public ICDeviceBrowserDelegate {
public:
    bool done = false;
    void deviceBrowserDidEnumerateLocalDevices(ICDeviceBrowser*) override { done = true; }
};

}  // namespace

std::vector<NSRef<ICDevice>> ICDeviceBrowser::currentDevices(ICDeviceTypeMask mask)
{
    NSRef<ICDeviceBrowser> browser = NSMake<ICDeviceBrowser>();
    NSRef<EnumerationWaiter> waiter = NSMake<EnumerationWaiter>();
    browser->setDelegate(waiter);
    // The mask must be set before start, which begins the first look at once.
    browser->setBrowsedDeviceTypeMask(mask);
    browser->start();
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    // The result arrives through the main run loop, so the loop has to be run here; just blocking
    // would keep it from arriving. Each pass lasts up to 0.05 seconds before the flag is tested
    // again.
    while (!waiter->done)
        loop->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.05));
    browser->stop();
    browser->setDelegate(nullptr);
    return browser->devices();
}
