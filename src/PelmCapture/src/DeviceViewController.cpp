// The device pane base.
#include "PelmCapture/DeviceViewController.h"

// Connects a pane with the session it controls: commands go from the pane to the controller in
// session, and the controller's open and close messages come back through a small delegate object
// that hands them to the pane. The delegate is made with the first non-null controller and kept
// for later ones. A controller must be set before setDevice, openDevice or closeDevice is called,
// since these use session directly.
NS_IMPLEMENT_CLASS(CDeviceViewControllerDelegate, NSObject)
NS_IMPLEMENT_CLASS(CDeviceViewController, CVQViewController)

namespace {

// Takes the two session messages the base pane answers.
class CDevicePaneSessionDelegate : public CDeviceControllerDelegate {
public:
    explicit CDevicePaneSessionDelegate(CDeviceViewController* owner) : pane(owner) {}
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "deviceDidOpenSession:") || sel_isEqual(selector, "deviceDidCloseSession:") ||
               CDeviceControllerDelegate::answersSelector(selector);
    }
    void deviceDidOpenSession(ICDevice* device) override { pane->deviceDidOpenSession(device); }
    void deviceDidCloseSession(ICDevice* device) override { pane->deviceDidCloseSession(device); }

private:
    // Plain back pointer: the pane holds this object, so a counted reference here would form a
    // cycle.
    CDeviceViewController* pane;
};

}  // namespace

CDeviceViewController::~CDeviceViewController()
{
    // The controller may outlive the pane and must not keep a delegate that points to it. The
    // comparison leaves a delegate set by someone else in place.
    if (session && session->delegate() == sessionDelegate.get())
        session->setDelegate(nullptr);
}

NSRef<CDeviceControllerDelegate> CDeviceViewController::makeSessionDelegate()
{
    return NSRef<CDeviceControllerDelegate>::adopt(new CDevicePaneSessionDelegate(this));
}

void CDeviceViewController::setDeviceController(CDeviceController* value)
{
    if (value == session.get())
        return;
    if (session && session->delegate() == sessionDelegate.get())
        session->setDelegate(nullptr);
    session = NSRef<CDeviceController>::retain(value);
    if (session) {
        if (!sessionDelegate)
            sessionDelegate = makeSessionDelegate();
        session->setDelegate(sessionDelegate);
    }
}

bool CDeviceViewController::delegateAnswers(SEL selector) const
{
    return paneDelegate && paneDelegate->respondsToSelector(selector);
}

void CDeviceViewController::setDevice(ICDevice* device)
{
    session->setDevice(device);
}

void CDeviceViewController::openDevice()
{
    session->openSession();
}

void CDeviceViewController::closeDevice()
{
    session->closeSession();
}

void CDeviceViewController::deviceDidOpenSession(ICDevice*) {}

void CDeviceViewController::deviceDidCloseSession(ICDevice*)
{
    if (paneDelegate)
        paneDelegate->deviceViewControllerDidCloseDevice(this);
}

NSView* CDeviceViewController::viewForOverlay()
{
    return view();
}

void CDeviceViewController::showMessage(const NSString* text, int progressStyle)
{
    if (messageOverlay)
        messageOverlay->end();
    else
        messageOverlay = NSMake<COverlay>();
    NSView* target = viewForOverlay();
    // Without a visible window the new text is not shown, yet the previous message has already
    // ended above.
    if (target && target->window() && target->window()->isVisible())
        messageOverlay->beginForView(target, text, progressStyle);
}

void CDeviceViewController::hideMessage()
{
    if (messageOverlay)
        messageOverlay->end();
}
