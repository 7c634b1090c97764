// A device session: one capture device, its session opened and closed, the device's messages turned
// into the session delegate's, and the folder the device writes received files into. The scanner
// and camera sessions derive from it.
#pragma once

#include "Cocoa/NSURL.h"
#include "ImageCapture/ICScannerDevice.h"
#include "PelmCapture/LocalizedMessages.h"

// What a session tells its owner (the device pane). Every message is optional: a message is sent
// only when the delegate answers its selector.
class PELMCAPTURE_API CDeviceControllerDelegate : public NSObject {
    NS_DECLARE_CLASS(CDeviceControllerDelegate)

    // "deviceWillBecomeReady:"
    virtual void deviceWillBecomeReady(ICDevice*) {}
    // "deviceDidOpenSession:"
    virtual void deviceDidOpenSession(ICDevice*) {}
    // "deviceDidBecomeReady:"
    virtual void deviceDidBecomeReady(ICDevice*) {}
    // "deviceDidCloseSession:"
    virtual void deviceDidCloseSession(ICDevice*) {}
    // "device:didEncounterError:"
    virtual void deviceDidEncounterError(ICDevice*, NSError*) {}
};

// The session takes the device messages of every kind of device; the scanner's own messages (of
// ICScannerDeviceDelegate, which extends the device messages) reach only the scanner session, which
// overrides them.
class PELMCAPTURE_API CDeviceController : public ICScannerDeviceDelegate {
    NS_DECLARE_CLASS(CDeviceController)

    enum TState : int { S_Closed = 0, S_Opening = 1, S_Ready = 2, S_Closing = 3 };

    CDeviceController() = default;
    ~CDeviceController() override;

    // The downloads folder becomes the user's home folder; the state closed.
    void initWithDevice(ICDevice* device);

    ICDevice* device() const { return currentDevice.get(); }
    // The same device changes nothing; another one first detaches the previous device and closes
    // its session. Opens nothing.
    virtual void setDevice(ICDevice* device);
    // A missing device is an internal error (a failed parameter check on "self.device").
    virtual void openSession();
    virtual void closeSession();

    int state() const { return sessionState; }
    void setState(int value) { sessionState = value; }
    // Not retained.
    CDeviceControllerDelegate* delegate() const { return sessionDelegate; }
    void setDelegate(CDeviceControllerDelegate* value) { sessionDelegate = value; }
    NSURL* downloadsURL() const { return downloads.get(); }
    void setDownloadsURL(NSURL* value) { downloads = NSRef<NSURL>::retain(value); }

    // The device's messages.
    void didRemoveDevice(ICDevice* device) override;
    void deviceDidOpenSessionWithError(ICDevice* device, NSError* error) override;
    void deviceDidBecomeReady(ICDevice* device) override;
    void deviceDidCloseSessionWithError(ICDevice* device, NSError* error) override;
    void deviceDidEncounterError(ICDevice* device, NSError* error) override;

protected:
    bool delegateAnswers(SEL selector) const;

private:
    int sessionState = S_Closed;
    NSRef<ICDevice> currentDevice;
    CDeviceControllerDelegate* sessionDelegate = nullptr;
    NSRef<NSURL> downloads;
};
