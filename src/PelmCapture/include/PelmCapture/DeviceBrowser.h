// The capture window's device list: the cameras and scanners the platform's device browser finds,
// observable under "availableDevices".
#pragma once

#include "Cocoa/NSArray.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PelmCapture/LocalizedMessages.h"

class PELMCAPTURE_API CZQDeviceBrowser : public ICDeviceBrowserDelegate {
    NS_DECLARE_CLASS(CZQDeviceBrowser)

    // init: browses cameras and scanners of every location and starts.
    CZQDeviceBrowser();
    ~CZQDeviceBrowser() override;

    ICDeviceBrowser* browser() const { return deviceBrowser.get(); }
    NSRef<NSArray> availableDevices() const;
    NSRef<NSObject> valueForKey(const NSString* key) const override;

    // Each announces one change of "availableDevices".
    void deviceBrowserDidAddDeviceMoreComing(ICDeviceBrowser* browser, ICDevice* device, bool moreComing) override;
    void deviceBrowserDidRemoveDeviceMoreGoing(ICDeviceBrowser* browser, ICDevice* device, bool moreGoing) override;
    void deviceBrowserDeviceDidChangeName(ICDeviceBrowser* browser, ICDevice* device) override;
    bool answersSelector(SEL selector) const override;

private:
    void announceChange();
    NSRef<ICDeviceBrowser> deviceBrowser;
};
