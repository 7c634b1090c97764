// The device session.
#include "PelmCapture/DeviceController.h"

#include <cstdlib>

#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"

NS_IMPLEMENT_CLASS(CDeviceControllerDelegate, NSObject)
NS_IMPLEMENT_CLASS(CDeviceController, ICScannerDeviceDelegate)

namespace {

const char* nameOf(const ICDevice* device)
{
    return device && device->name() ? device->name()->UTF8String() : "(null)";
}

std::string descriptionOf(const NSError* error)
{
    return error ? error->localizedDescription()->utf8() : "(null)";
}

}  // namespace

CDeviceController::~CDeviceController()
{
    if (!currentDevice)
        return;
    if (sessionState != S_Closing) {
        // The close request still goes out; its answer no longer reaches this object.
        currentDevice->setDelegate(nullptr);
        closeSession();
        currentDevice->setDelegate(nullptr);
    } else if (currentDevice->delegate() == static_cast<ICDeviceDelegate*>(this)) {
        // A close under way goes on without this object: its answer comes after it is gone.
        currentDevice->setDelegate(nullptr);
    }
}

void CDeviceController::initWithDevice(ICDevice* device)
{
    const char* home = std::getenv("HOME");
    downloads = NSURL::fileURLWithPath(NSStr(home ? home : "/"), true);
    setDevice(device);
    sessionState = S_Closed;
}

bool CDeviceController::delegateAnswers(SEL selector) const
{
    return sessionDelegate && sessionDelegate->respondsToSelector(selector);
}

void CDeviceController::setDevice(ICDevice* device)
{
    if (device == currentDevice.get())
        return;
    if (currentDevice) {
        currentDevice->setDelegate(nullptr);
        closeSession();
    }
    currentDevice = NSRef<ICDevice>::retain(device);
}

void CDeviceController::openSession()
{
    NSParameterAssertText(currentDevice != nullptr, "self.device");
    currentDevice->setDelegate(this);
    if (delegateAnswers("deviceWillBecomeReady:"))
        sessionDelegate->deviceWillBecomeReady(currentDevice);
    sessionState = S_Opening;
    currentDevice->requestOpenSession();
}

void CDeviceController::closeSession()
{
    NSParameterAssertText(currentDevice != nullptr, "self.device");
    if (currentDevice->hasOpenSession()) {
        sessionState = S_Closing;
        currentDevice->requestCloseSession();
    } else {
        currentDevice->setDelegate(nullptr);
    }
}

void CDeviceController::deviceDidOpenSessionWithError(ICDevice* device, NSError* error)
{
    NSLog("%s did open session: %s", nameOf(device), descriptionOf(error).c_str());
    if (error) {
        sessionState = S_Closed;
        if (delegateAnswers("device:didEncounterError:"))
            sessionDelegate->deviceDidEncounterError(device, error);
        return;
    }
    // Without the delegate's interest the session is ready once the device says so.
    if (delegateAnswers("deviceDidOpenSession:")) {
        sessionState = S_Ready;
        sessionDelegate->deviceDidOpenSession(device);
    }
}

void CDeviceController::deviceDidBecomeReady(ICDevice* device)
{
    NSLog("%s did become ready", nameOf(device));
    sessionState = S_Ready;
    if (delegateAnswers("deviceDidBecomeReady:"))
        sessionDelegate->deviceDidBecomeReady(device);
}

void CDeviceController::deviceDidCloseSessionWithError(ICDevice* device, NSError* error)
{
    NSLog("%s did close session: %s", nameOf(device), descriptionOf(error).c_str());
    sessionState = S_Closed;
    if (device)
        device->setDelegate(nullptr);
    if (error && delegateAnswers("device:didEncounterError:"))
        sessionDelegate->deviceDidEncounterError(device, error);
    if (delegateAnswers("deviceDidCloseSession:"))
        sessionDelegate->deviceDidCloseSession(device);
}

void CDeviceController::didRemoveDevice(ICDevice* device)
{
    NSLog("%s was removed", nameOf(device));
    sessionState = S_Closed;
    // Closed without an error, for the session's own device.
    deviceDidCloseSessionWithError(currentDevice ? currentDevice.get() : device, nullptr);
}

void CDeviceController::deviceDidEncounterError(ICDevice* device, NSError* error)
{
    NSLog("%s did encounter error: %s", nameOf(device), descriptionOf(error).c_str());
    if (delegateAnswers("device:didEncounterError:"))
        sessionDelegate->deviceDidEncounterError(device, error);
}
