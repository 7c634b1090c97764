// A device pane: the view the capture window shows for the chosen device. It owns the device's
// session, is that session's delegate, reports to the capture window, and shows progress messages
// in an overlay above its view. The scanner and camera panes derive from it.
#pragma once

#include "PelmCapture/DeviceController.h"
#include "PelmCapture/Overlay.h"
#include "VQUIKit/VQControllers.h"

class CDeviceViewController;

// What a pane tells the capture window. Only the first message is required; the panes send the
// others when the delegate answers their selectors.
class PELMCAPTURE_API CDeviceViewControllerDelegate : public NSObject {
    NS_DECLARE_CLASS(CDeviceViewControllerDelegate)

    // "deviceViewControllerDidCloseDevice:" (required)
    virtual void deviceViewControllerDidCloseDevice(CDeviceViewController* pane) = 0;
    // "deviceViewControllerDidBecomeBusy:"
    virtual void deviceViewControllerDidBecomeBusy(CDeviceViewController*) {}
    // "deviceViewControllerDidResignBusy:"
    virtual void deviceViewControllerDidResignBusy(CDeviceViewController*) {}
    // "deviceViewControllerDidBecomeReadyForImport:"
    virtual void deviceViewControllerDidBecomeReadyForImport(CDeviceViewController*) {}
    // "deviceViewControllerDidResignReadyForImport:"
    virtual void deviceViewControllerDidResignReadyForImport(CDeviceViewController*) {}
    // "deviceViewControllerWillBeginReceiveFiles:"
    virtual void deviceViewControllerWillBeginReceiveFiles(CDeviceViewController*) {}
    // "deviceViewController:didReceiveFile:"
    virtual void deviceViewControllerDidReceiveFile(CDeviceViewController*, NSURL*) {}
    // "deviceViewControllerDidEndReceiveFiles:"
    virtual void deviceViewControllerDidEndReceiveFiles(CDeviceViewController*) {}
};

class PELMCAPTURE_API CDeviceViewController : public CVQViewController {
    NS_DECLARE_CLASS(CDeviceViewController)

    CDeviceViewController() = default;
    ~CDeviceViewController() override;

    // Not retained.
    CDeviceViewControllerDelegate* delegate() const { return paneDelegate; }
    void setDelegate(CDeviceViewControllerDelegate* value) { paneDelegate = value; }
    CDeviceController* deviceController() const { return session.get(); }
    // The pane becomes the session's delegate (what the pane's interface connects).
    void setDeviceController(CDeviceController* value);

    virtual void setDevice(ICDevice* device);
    virtual void openDevice();
    virtual void closeDevice();

    // The view messages are shown above: the pane's own view.
    virtual NSView* viewForOverlay();
    // Progress styles of the overlay: 0 none, 1 spinner, 2 bar with a percentage. Shown only while
    // the view's window is visible.
    void showMessage(const NSString* text, int progressStyle);
    void hideMessage();
    COverlay* overlay() const { return messageOverlay.get(); }

    // The session's messages the base takes.
    virtual void deviceDidOpenSession(ICDevice* device);
    virtual void deviceDidCloseSession(ICDevice* device);

protected:
    bool delegateAnswers(SEL selector) const;
    // The object the session talks to: it passes the session's messages on to the pane (a pane
    // cannot be of the session's delegate kind itself, the kit's controller base comes first). A
    // pane that takes more of the session's messages makes its own.
    virtual NSRef<CDeviceControllerDelegate> makeSessionDelegate();

private:
    NSRef<COverlay> messageOverlay;
    CDeviceViewControllerDelegate* paneDelegate = nullptr;
    NSRef<CDeviceController> session;
    NSRef<CDeviceControllerDelegate> sessionDelegate;
};
