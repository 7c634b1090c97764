// The device session on a device scripted by the test: states, the delegate's messages and their
// order, and detaching devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cocoa/NSException.h"
#include "CaptureViewTesting.h"
#include "PelmCapture/DeviceController.h"

namespace {

// Records the messages it answers; "deviceDidOpenSession:" only when told to.
class CRecordingDelegate : public CDeviceControllerDelegate {
public:
    // Decides what a successful opening leads to: with true the session goes straight to S_Ready,
    // with false it stays in S_Opening until the device says that it is ready.
    bool answersOpen = true;
    std::vector<std::string> heard;
    bool answersSelector(SEL selector) const override
    {
        if (sel_isEqual(selector, "deviceDidOpenSession:"))
            return answersOpen;
        for (SEL known : {"deviceWillBecomeReady:", "deviceDidBecomeReady:", "deviceDidCloseSession:", "device:didEncounterError:"})
            if (sel_isEqual(selector, known))
                return true;
        // Selectors outside the list, and not the opening one handled above, get the base class's
        // answer.
        return CDeviceControllerDelegate::answersSelector(selector);
    }
    void deviceWillBecomeReady(ICDevice* d) override { heard.push_back("will become ready " + d->name()->utf8()); }
    void deviceDidOpenSession(ICDevice* d) override { heard.push_back("opened " + d->name()->utf8()); }
    void deviceDidBecomeReady(ICDevice* d) override { heard.push_back("ready " + d->name()->utf8()); }
    void deviceDidCloseSession(ICDevice* d) override { heard.push_back("closed " + d->name()->utf8()); }
    void deviceDidEncounterError(ICDevice* d, NSError* e) override
    {
        heard.push_back("error " + d->name()->utf8() + " " + std::to_string(e->code()));
    }
};

// Each test gets a new device, delegate and session. The fixture holds its own reference to all
// three, so the device's requests can still be read after a test has released the session.
class DeviceControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = NSMake<CScriptedDevice>("scanner");
        delegate = NSMake<CRecordingDelegate>();
        session = NSMake<CDeviceController>();
        // The session gets its device before its delegate, and nothing is requested yet: the
        // device's record starts with the "open" that openSession causes.
        session->initWithDevice(device);
        session->setDelegate(delegate);
    }
    NSRef<NSError> Error(NSInteger code) { return NSError::errorWithDomain(ICErrorDomain, code, nullptr); }

    NSRef<CScriptedDevice> device;
    NSRef<CRecordingDelegate> delegate;
    NSRef<CDeviceController> session;
};

TEST_F(DeviceControllerTest, OpeningWaitsForTheDeviceAndClosingForItsAnswer)
{
    EXPECT_EQ(CDeviceController::S_Closed, session->state());
    EXPECT_NE(nullptr, session->downloadsURL());
    session->openSession();
    // Opening makes the session the device's delegate. The scripted device just records the
    // request, so the state stays S_Opening until the test sends the answer itself.
    EXPECT_EQ(session.get(), device->delegate());
    EXPECT_EQ(CDeviceController::S_Opening, session->state());
    // The flag is set by hand before the message because the scripted device doesn't change it on
    // a request. closeSession depends on it: without an open session it would detach the device
    // and request nothing.
    device->setOpen(true);
    device->delegate()->deviceDidOpenSessionWithError(device, nullptr);
    EXPECT_EQ(CDeviceController::S_Ready, session->state());
    session->closeSession();
    EXPECT_EQ(CDeviceController::S_Closing, session->state());
    device->setOpen(false);
    // An error in the closing answer doesn't keep the session open: the delegate hears the error,
    // then the closing, and the state ends as S_Closed with the device detached.
    device->delegate()->deviceDidCloseSessionWithError(device, Error(-9930));
    EXPECT_EQ(CDeviceController::S_Closed, session->state());
    EXPECT_EQ(nullptr, device->delegate());
    // There is no "ready scanner" although the state reached S_Ready, since the device never sent
    // deviceDidBecomeReady; the opening alone was enough because the delegate answers
    // "deviceDidOpenSession:".
    EXPECT_EQ((std::vector<std::string>{"will become ready scanner", "opened scanner", "error scanner -9930", "closed scanner"}),
              delegate->heard);
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), device->requests);
}

// The state after each device message, from an opening session.
TEST_F(DeviceControllerTest, TheDevicesMessagesAsATable)
{
    struct Case {
        const char* what;
        bool answersOpen;
        std::function<void(ICDeviceDelegate*, ICDevice*)> message;
        int state;
        std::vector<std::string> heard;
    };
    // An error changes the state when it comes with the opening answer (-9925 leads to S_Closed),
    // but not as a message of its own (-1 leaves S_Opening). A removed device is reported as
    // closed, without a close request from the session.
    const std::vector<Case> cases = {
        {"open failed", true, [&](ICDeviceDelegate* d, ICDevice* v) { d->deviceDidOpenSessionWithError(v, Error(-9925)); },
         CDeviceController::S_Closed, {"error scanner -9925"}},
        {"open without interest", false, [](ICDeviceDelegate* d, ICDevice* v) { d->deviceDidOpenSessionWithError(v, nullptr); },
         CDeviceController::S_Opening, {}},
        {"ready", false, [](ICDeviceDelegate* d, ICDevice* v) { d->deviceDidBecomeReady(v); }, CDeviceController::S_Ready,
         {"ready scanner"}},
        {"removed", true, [](ICDeviceDelegate* d, ICDevice* v) { d->didRemoveDevice(v); }, CDeviceController::S_Closed,
         {"closed scanner"}},
        {"error", true, [&](ICDeviceDelegate* d, ICDevice* v) { d->deviceDidEncounterError(v, Error(-1)); },
         CDeviceController::S_Opening, {"error scanner -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->answersOpen = c.answersOpen;
        // All cases share one session, so each opens it again from the state the case before left:
        // the third starts from S_Opening, the fourth from S_Ready.
        session->openSession();
        // Drops the "will become ready" that openSession itself causes, so the expected lists hold
        // just what the message brings.
        delegate->heard.clear();
        // The delegate is read from the device after openSession, because a session that has
        // closed may have detached itself from the device.
        c.message(device->delegate(), device);
        EXPECT_EQ(c.state, session->state());
        EXPECT_EQ(c.heard, delegate->heard);
    }
}

TEST_F(DeviceControllerTest, AnotherDeviceDetachesTheOldOneBeforeClosingIt)
{
    session->openSession();
    // The old device has to count as open, or the change to another device would detach it without
    // the "close" expected below.
    device->setOpen(true);
    NSRef<CScriptedDevice> other = NSMake<CScriptedDevice>("other");
    session->setDevice(device);
    EXPECT_EQ(session.get(), device->delegate()) << "the same device changes nothing";
    session->setDevice(other);
    EXPECT_EQ(nullptr, device->delegate());
    // A single "close" shows that setting the same device again requested nothing and that the
    // change to the other one closed the old device once.
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), device->requests);
    EXPECT_EQ(CDeviceController::S_Closing, session->state()) << "the old device's answer never arrives";
    EXPECT_EQ(other.get(), session->device());

    // Closing a device without an open session only detaches it.
    session->openSession();
    // The other device never had its flag set, so although "open" was requested, it has no open
    // session to close and no "close" follows.
    session->closeSession();
    EXPECT_EQ(nullptr, other->delegate());
    EXPECT_EQ((std::vector<std::string>{"open"}), other->requests);

    NSRef<CDeviceController> empty = NSMake<CDeviceController>();
    try {
        empty->openSession();
        // Without this line the test would pass if openSession returned normally, as the check in
        // the handler would never run.
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ("Invalid parameter not satisfying: self.device", e.reason()->utf8());
    }
}

TEST_F(DeviceControllerTest, AReleasedSessionStillClosesItsDevice)
{
    session->openSession();
    device->setOpen(true);
    // Dropping the fixture's reference ends the session while its device lives on. The session
    // must clear the device's delegate pointer as it goes, or a late answer would reach a
    // destroyed object.
    session = nullptr;
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), device->requests);
    EXPECT_EQ(nullptr, device->delegate()) << "no answer reaches the released session";
}

}  // namespace
