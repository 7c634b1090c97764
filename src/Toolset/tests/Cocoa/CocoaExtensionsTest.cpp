// Event pumping, alert sheets, colours, the application name and the protocol registry.
#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSArray.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/ClassRegistration.h"
#include "Toolset/Cocoa/CocoaExtensions.h"
#include "Toolset/Cocoa/MessagePendingTools.h"

namespace {

// A waiting-code callback that counts its calls and, when asked, serves the events like the
// application's default callback.
class CountingCallback : public IUICallback {
public:
    void MessagePending(bool flag) override
    {
        // The call is counted before any event is served, so the count and flag are already set if
        // serving leads back into this callback.
        calls++;
        lastFlag = flag;
        // With serving off the callback leaves the event queue alone. Whatever then disappears
        // from the queue was removed by the tool under test, not by the callback.
        if (serveEvents)
            CocoaMessagePending(flag);
    }
    void BeginLongOperation(const PObj::CUnicodeString&) override {}
    void EndLongOperation() override {}
    bool HasActiveLongOperation() const override { return false; }
    void RestoreWaitCursorIfNeeded() override {}
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString&) override
    {
        // An empty pointer satisfies the interface; none of the tests here opens a progress
        // dialog.
        return PObj::CPtr<ISimpleProgressDialog>();
    }
    int calls = 0;
    bool lastFlag = false;
    bool serveEvents = false;
};

// Keeps the type of each event delivered to it and does not pass the event on to NSWindow. The
// order of the list is the order of delivery.
class RecordingWindow : public NSWindow {
public:
    void sendEvent(NSEvent* event) override { received.push_back(event->type()); }
    std::vector<NSEventType> received;
};

// The serving switch, the application's queue and main window, and the scripted alert answers
// outlive a single test, so TearDown puts them back. Tests that turn serving on or script an
// answer rely on this and do no cleaning of their own.
class EventPumping : public ::testing::Test {
protected:
    void SetUp() override { NSAlertResponder::setEchoToStderr(false); }
    void TearDown() override
    {
        DeprecateProcessEvent(false);
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        // TearDown runs before the fixture's members are destroyed, so the application lets go of
        // the window while it still exists.
        NSApp->setMainWindow(nullptr);
        NSAlertResponder::reset();
        NSRunLoop::mainRunLoop()->runOnce();
    }
    // The false argument appends the event to the end of the queue, so events are served in the
    // order of the post calls. Each one is addressed to the recording window.
    void post(NSEventType type) { NSApp->postEvent(NSEvent::eventWithType(type, window), false); }
    // Reading empties the queue: events are taken out one by one, and the null date means no
    // waiting, so the loop ends at the first null event. A second call would give an empty list.
    std::vector<NSEventType> queued()
    {
        std::vector<NSEventType> types;
        while (NSRef<NSEvent> e = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
            types.push_back(e->type());
        return types;
    }

    // Time is virtual and starts at 500 seconds, which makes waiting exactly measurable: a 50 ms
    // wait must end at 500.05. As the first member it is created before the others and destroyed
    // after them.
    VirtualClock clock{500.0};
    NSAutoreleasePool pool;
    NSRef<RecordingWindow> window = NSMake<RecordingWindow>();
    CountingCallback callback;
};

TEST_F(EventPumping, SleepWithMessageFilterWaitsOnTheClockAndCallsBack)
{
    // A length of zero must neither call back nor move the clock.
    MessagePendingTools::SleepWithMessageFilter(&callback, 0, true);
    EXPECT_EQ(callback.calls, 0);
    EXPECT_EQ(clock.now(), 500.0);

    MessagePendingTools::SleepWithMessageFilter(&callback, 50, true);
    // Only a lower bound is checked, because how many slices the wait is cut into is left open.
    EXPECT_GE(callback.calls, 1);
    EXPECT_TRUE(callback.lastFlag);
    EXPECT_NEAR(clock.now(), 500.05, 1e-6);

    MessagePendingTools::SleepWithMessageFilter(nullptr, 20, false);  // no callback: still waits
    // The waits add up: 500.0 + 0.050 + 0.020 = 500.07. The tolerance absorbs binary rounding of
    // the fractions.
    EXPECT_NEAR(clock.now(), 500.07, 1e-6);
}

TEST_F(EventPumping, MessagePendingDiscardsQueuedMouseButtons)
{
    post(NSLeftMouseDown);
    post(NSKeyDown);
    post(NSRightMouseUp);
    post(NSMouseMoved);
    // The callback does not serve events here, so it is MessagePending itself that drops the two
    // mouse button events. The key and the mouse movement stay queued in their original order.
    MessagePendingTools::MessagePending(&callback, false);
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(queued(), (std::vector<NSEventType>{NSKeyDown, NSMouseMoved}));
}

TEST_F(EventPumping, PumpNewMessagesServesEventsThroughTheCallback)
{
    // Without a callback the pending event stays and the call returns at once.
    post(NSKeyDown);
    // Both the queue and the clock are checked, because a call that waited for a while and then
    // gave up would also leave the event in place.
    MessagePendingTools::PumpNewMessages(nullptr, false);
    EXPECT_EQ(NSApp->queuedEventCount(), 1u);
    EXPECT_EQ(clock.now(), 500.0);

    post(NSKeyUp);
    // Two switches are needed for delivery: the callback must forward to CocoaMessagePending, and
    // that function serves events only after DeprecateProcessEvent(true).
    callback.serveEvents = true;
    DeprecateProcessEvent(true);
    MessagePendingTools::PumpNewMessages(&callback, true);
    // A single callback call served both events, the key down left over from the first half and
    // the key up posted after it.
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(window->received, (std::vector<NSEventType>{NSKeyDown, NSKeyUp}));
    EXPECT_NEAR(clock.now(), 500.1, 1e-6);  // then no event came within 0.1 s
}

TEST_F(EventPumping, CocoaMessagePendingOnlyWhileSwitchedOn)
{
    post(NSKeyDown);
    post(NSLeftMouseDown);
    // The same argument is passed before and after the switch is turned on, so the different
    // outcome comes from DeprecateProcessEvent alone. While it is off, both events stay queued and
    // the window sees nothing.
    CocoaMessagePending(false);
    EXPECT_EQ(NSApp->queuedEventCount(), 2u);
    EXPECT_TRUE(window->received.empty());

    DeprecateProcessEvent(true);
    CocoaMessagePending(false);
    EXPECT_EQ(NSApp->queuedEventCount(), 0u);
    // Unlike MessagePending, this path delivers mouse buttons to the window instead of discarding
    // them.
    EXPECT_EQ(window->received, (std::vector<NSEventType>{NSKeyDown, NSLeftMouseDown}));
}

TEST_F(EventPumping, AlertSheetsWaitForTheResponder)
{
    // The sheets below are started with a null window, so this is the window they must fall back
    // to.
    NSApp->setMainWindow(window);
    struct Case {
        // Selects how the alert is built, and with it the family of results: the older constructor
        // answers with Default, Alternate and Other, the newer one with First and Second.
        bool legacy;
        int button;  // -1: the default answer
        bool silent;
        NSInteger expected;
    } cases[] = {
        {false, -1, false, NSAlertFirstButtonReturn},
        {false, 1, false, NSAlertSecondButtonReturn},
        {true, -1, false, NSAlertDefaultReturn},
        {true, 2, false, NSAlertOtherReturn},
        {true, 1, true, NSAlertAlternateReturn},  // answered without an event: the loop still ends
    };
    for (const Case& c : cases) {
        NSRef<NSAlert> alert;
        if (c.legacy) {
            // The titles stand for the default, alternate and other button. The null default title
            // comes out as "OK", which is checked in questions[2] below, so button 1 is "Don't
            // Save" and button 2 is "Cancel".
            alert = NSAlert::alertWithMessageText(NSStr("Save changes?"), nullptr, NSStr("Don't Save"), NSStr("Cancel"),
                                                  NSStr("Your changes will be lost."));
        } else {
            alert = NSMake<NSAlert>();
            alert->setMessageText(NSStr("Replace the file?"));
            alert->addButtonWithTitle(NSStr("Replace"));
            alert->addButtonWithTitle(NSStr("Keep"));
        }
        // The answer has to be scripted before the sheet starts, because the next call returns
        // only once the sheet is answered. With -1 nothing is scripted and the first button is the
        // answer.
        if (c.button >= 0)
            c.silent ? NSAlertResponder::scriptSilentAnswer(c.button) : NSAlertResponder::scriptButton(c.button);
        EXPECT_EQ(VQCustomization::runModalAsSheetForWindow(alert, nullptr), c.expected);
    }
    const auto questions = NSAlertResponder::questions();
    // The size is asserted first because the checks below index into the list. Questions are in
    // case order: 0 is the first new-style alert, 2 the first legacy one.
    ASSERT_EQ(questions.size(), 5u);
    EXPECT_EQ(questions[0].window, window.get());  // null means the main window
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Replace", "Keep"}));
    EXPECT_EQ(questions[2].messageText, "Save changes?");
    EXPECT_EQ(questions[2].informativeText, "Your changes will be lost.");
    EXPECT_EQ(questions[2].buttons, (std::vector<std::string>{"OK", "Don't Save", "Cancel"}));
    // The event that ended each sheet went to its window.
    EXPECT_EQ(std::count(window->received.begin(), window->received.end(), NSAppKitDefined), 4);
}

// A colour reference keeps red in its lowest byte and blue in the third. 0x804020 is therefore red
// 0x20, green 0x40 and blue 0x80, and its three different values would expose swapped channels.
TEST(CocoaExtensions, ColoursFromColorRefs)
{
    NSAutoreleasePool pool;
    struct Case {
        uint32_t colorRef;
        double alpha;
        double r, g, b;
    } cases[] = {
        {0x0000FF, 1.0, 1, 0, 0},
        {0xFFFFFF, 1.0, 1, 1, 1},
        {0x00FF00, 1.0, 0, 1, 0},
        {0x804020, 0.5, 0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0},
    };
    for (const Case& c : cases) {
        // Opaque cases go through the overload without alpha, which shows that it defaults to 1.0.
        // Only the half-transparent case passes alpha explicitly.
        NSColor* color = c.alpha == 1.0 ? NSColorExtentions::colorWithColorRef(c.colorRef)
                                        : NSColorExtentions::colorWithColorRef(c.colorRef, c.alpha);
        EXPECT_DOUBLE_EQ(color->redComponent(), c.r);
        EXPECT_DOUBLE_EQ(color->greenComponent(), c.g);
        EXPECT_DOUBLE_EQ(color->blueComponent(), c.b);
        EXPECT_DOUBLE_EQ(color->alphaComponent(), c.alpha);
    }
}

TEST(CocoaExtensions, ApplicationNameIsTheProgramName)
{
    // The literal has to match the name of the test program, so renaming the executable means
    // changing it here too.
    EXPECT_STREQ(GetApplicationName().Ptr(), L"ToolsetCocoaTests");
}

TEST(CocoaExtensions, ProtocolRegistry)
{
    PObjTesting::InternalErrorRecorder recorder;
    const Protocol* listing = NS_PROTOCOL(TestListing);
    // Creating an object for a protocol that nobody has registered is an internal error, not a
    // null result.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CreateObjCClassForProtocol(listing); }));
    {
        // The registration lasts as long as this object, so the enclosing block decides when the
        // protocol becomes free again.
        CRegisterClassForProtocol registration("NSMutableArray", "TestListing");
        // A protocol takes one class at a time: a second registration is refused even though it
        // names a different class.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CRegisterClassForProtocol again("NSArray", "TestListing"); }));
        // The caller owns the created object, so adopt takes over that reference instead of adding
        // another.
        NSRef<NSObject> made = NSRef<NSObject>::adopt(CreateObjCClassForProtocol(listing));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_TRUE(made->isMemberOfClass(NSClassFromName("NSMutableArray")));

        // An unknown class name is accepted at registration. The class is looked up when an object
        // is created, so the error appears only on the next line.
        CRegisterClassForProtocol missing("NoSuchClass", "TestMissing");
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CreateObjCClassForProtocol(NS_PROTOCOL(TestMissing)); }));
    }
    // Once the registration is gone the protocol can be registered again.
    CRegisterClassForProtocol again("NSArray", "TestListing");
    NSRef<NSObject> made = NSRef<NSObject>::adopt(CreateObjCClassForProtocol(listing));
    // The membership test is for the exact class, so this also shows that the earlier
    // NSMutableArray mapping has not survived.
    EXPECT_TRUE(made->isMemberOfClass(NSClassFromName("NSArray")));
}

}  // namespace
