// The capture window's device list.
#include "PelmCapture/DeviceBrowser.h"

NS_IMPLEMENT_CLASS(CZQDeviceBrowser, ICDeviceBrowserDelegate)

CZQDeviceBrowser::CZQDeviceBrowser()
{
    deviceBrowser = NSMake<ICDeviceBrowser>();
    deviceBrowser->setDelegate(this);
    deviceBrowser->setBrowsedDeviceTypeMask(deviceBrowser->browsedDeviceTypeMask() | 0xFF03);
    deviceBrowser->start();
}

CZQDeviceBrowser::~CZQDeviceBrowser()
{
    deviceBrowser->stop();
    deviceBrowser->setDelegate(nullptr);
}

NSRef<NSArray> CZQDeviceBrowser::availableDevices() const
{
    NSRef<NSMutableArray> list = NSMake<NSMutableArray>();
    for (const NSRef<ICDevice>& device : deviceBrowser->devices())
        list->addObject(device.get());
    return list;
}

NSRef<NSObject> CZQDeviceBrowser::valueForKey(const NSString* key) const
{
    if (key->isEqualToString(NSStr("availableDevices")))
        return availableDevices();
    return ICDeviceBrowserDelegate::valueForKey(key);
}

bool CZQDeviceBrowser::answersSelector(SEL selector) const
{
    for (SEL known : {"deviceBrowser:didAddDevice:moreComing:", "deviceBrowser:didRemoveDevice:moreGoing:",
                      "deviceBrowser:deviceDidChangeName:"})
        if (sel_isEqual(selector, known))
            return true;
    return ICDeviceBrowserDelegate::answersSelector(selector);
}

void CZQDeviceBrowser::announceChange()
{
    willChangeValueForKey(NSStr("availableDevices"));
    didChangeValueForKey(NSStr("availableDevices"));
}

void CZQDeviceBrowser::deviceBrowserDidAddDeviceMoreComing(ICDeviceBrowser*, ICDevice*, bool)
{
    announceChange();
}

void CZQDeviceBrowser::deviceBrowserDidRemoveDeviceMoreGoing(ICDeviceBrowser*, ICDevice*, bool)
{
    announceChange();
}

void CZQDeviceBrowser::deviceBrowserDeviceDidChangeName(ICDeviceBrowser*, ICDevice*)
{
    announceChange();
}
