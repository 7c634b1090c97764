// Capture devices: what every scanner and camera offers (name, kind, identifier, session) and the
// messages its delegate hears. Scanners come from SANE (one device per SANE device, under SANE's own
// name such as "test:0"); every message reaches the delegate on the main run loop, in the order the
// device produced it.
#pragma once

#include <memory>
#include <vector>

#include "Cocoa/NSError.h"
#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"

#define IMAGECAPTURE_API __attribute__((visibility("default")))

// The device kinds; a device carries exactly one of them, with no location bits.
typedef NSUInteger ICDeviceType;
enum : ICDeviceType {
    ICDeviceTypeCamera = 0x1,
    ICDeviceTypeScanner = 0x2,
};
typedef NSUInteger ICDeviceTypeMask;
enum : ICDeviceTypeMask {
    ICDeviceTypeMaskCamera = 0x1,
    ICDeviceTypeMaskScanner = 0x2,
};

// Error codes of the layer (domain ICErrorDomain).
enum : NSInteger {
    // The scan was cancelled.
    ICReturnCancelled = -9924,
    // The device is in use by someone else.
    ICReturnDeviceIsBusy = -9925,
    // Any other failure of the device; the user info's description is the device's own text.
    ICReturnDeviceFailed = -9930,
    // The request does not fit the device's state (no open session, a scan already running).
    ICReturnInvalidState = -9931,
    // The scanned page could not be written (disk full, folder not writable).
    ICReturnWriteFailed = -9932,
};

// Ends the layer's device work: the device thread finishes its queued requests, closes SANE and
// ends. A program that used devices calls it before it returns from main (main thread): the
// backends SANE loads keep static data of their own, which is gone by the time the process's
// static destructors run, so SANE cannot be closed from there. Devices are not served afterwards.
IMAGECAPTURE_API void ICEndDeviceWork();
// True once a scan ended in the middle of its page (the device's error, or a cancel). A backend
// that reads through a thread of its own stops it then, and a thread stopped inside the C library
// can leave one of its locks held for good (the locale's, as the thread formats an error text):
// other libraries' finalizers that take it would wait for ever as the process exits, so such a
// program ends without them (the host does, after ICEndDeviceWork).
IMAGECAPTURE_API bool ICScanEndedMidPage();
extern IMAGECAPTURE_API NSString* const ICErrorDomain;

class ICDevice;

// What a device tells its owner. Every message is optional.
class IMAGECAPTURE_API ICDeviceDelegate : public NSObject {
    NS_DECLARE_CLASS(ICDeviceDelegate)

    // "didRemoveDevice:": the device went away.
    virtual void didRemoveDevice(ICDevice* device) {}
    // "device:didOpenSessionWithError:" / "device:didCloseSessionWithError:" (null error: success).
    virtual void deviceDidOpenSessionWithError(ICDevice* device, NSError* error) {}
    virtual void deviceDidCloseSessionWithError(ICDevice* device, NSError* error) {}
    // "deviceDidBecomeReady:": the open session can take requests.
    virtual void deviceDidBecomeReady(ICDevice* device) {}
    // "device:didEncounterError:"
    virtual void deviceDidEncounterError(ICDevice* device, NSError* error) {}
    // "device:didReceiveButtonPress:": a button of the device was pressed (its name).
    virtual void deviceDidReceiveButtonPress(ICDevice* device, NSString* button) {}
};

class IMAGECAPTURE_API ICDevice : public NSObject {
    NS_DECLARE_CLASS(ICDevice)

    ICDevice() = default;
    ~ICDevice() override;

    ICDeviceType type() const { return deviceType; }
    // SANE's device name for a scanner ("test:0").
    NSString* name() const { return deviceName.get(); }
    // A name-based UUID of the kind and name: the same device has the same identifier in every
    // process and launch.
    NSString* UUIDString() const { return uuid.get(); }
    // The maker's and the model's names as the device states them.
    NSString* vendor() const { return vendorName.get(); }
    NSString* model() const { return modelName.get(); }

    // Not retained.
    ICDeviceDelegate* delegate() const { return deviceDelegate; }
    void setDelegate(ICDeviceDelegate* value) { deviceDelegate = value; }

    // Opens (closes) the device; the delegate hears the outcome.
    virtual void requestOpenSession();
    virtual void requestCloseSession();
    bool hasOpenSession() const { return openSession; }

protected:
    void initDevice(ICDeviceType type, const NSString* name, const NSString* vendor, const NSString* model);

    ICDeviceType deviceType = 0;
    NSRef<NSString> deviceName;
    NSRef<NSString> uuid;
    NSRef<NSString> vendorName;
    NSRef<NSString> modelName;
    ICDeviceDelegate* deviceDelegate = nullptr;
    bool openSession = false;
};

// The name-based identifier of a device of that kind and name ("XXXXXXXX-XXXX-...", upper case).
IMAGECAPTURE_API NSRef<NSString> ICDeviceUUIDString(ICDeviceType type, const NSString* name);

#include "ImageCapture/ICCameraDevice.h"
