// The scanner session on SANE's test backend (private configuration and user defaults).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSUserDefaults.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PelmCapture/ScannerController.h"
#include "CaptureViewTesting.h"
#include "SaneTestConfig.h"

namespace {

namespace fs = std::filesystem;

// Writes the delegate messages down as short strings in order of arrival, so that a test can
// compare a whole run with one expected list. The number in a string is the message's own
// argument: a countdown message with 5 seconds left becomes "wait 5".
class CScannerEvents : public CScannerControllerDelegate {
public:
    std::vector<std::string> heard;
    std::vector<double> times;  // on the process clock, one per countdown message and scan start
    bool answersSelector(SEL selector) const override
    {
        // A selector in this list is answered with true, and one outside it is left to the base
        // class. A new override that records something needs its selector here too, unless the
        // base class already answers for it.
        for (SEL known : {"scanner:didSelectFunctionalUnit:", "scannerWillBeginScan:", "scanner:didScanPageNumber:toURL:",
                          "scannerWillContinueScan:afterDelay:", "scannerDidEndScan:canceled:", "device:didEncounterError:",
                          "deviceDidBecomeReady:", "scannerWillBeginOverviewScan:", "scannerDidEndOverviewScan:canceled:"})
            if (sel_isEqual(selector, known))
                return true;
        return CScannerControllerDelegate::answersSelector(selector);
    }
    void deviceDidBecomeReady(ICDevice*) override { heard.push_back("ready"); }
    void deviceDidEncounterError(ICDevice*, NSError* e) override { heard.push_back("error " + std::to_string(e->code())); }
    void scannerDidSelectFunctionalUnit(ICScannerDevice*, ICScannerFunctionalUnit* u) override
    {
        heard.push_back("unit " + std::to_string(u->type()));
    }
    void scannerWillBeginScan(ICScannerDevice*) override
    {
        heard.push_back("begin");
        times.push_back(NSCurrentClock().now());
    }
    void scannerDidScanPageNumberToURL(ICScannerDevice*, NSUInteger n, NSURL*) override { heard.push_back("page " + std::to_string(n)); }
    void scannerWillContinueScanAfterDelay(ICScannerDevice*, NSUInteger s) override
    {
        heard.push_back("wait " + std::to_string(s));
        times.push_back(NSCurrentClock().now());
    }
    void scannerDidEndScanCanceled(ICScannerDevice*, bool c) override { heard.push_back(c ? "end cancelled" : "end"); }
    void scannerWillBeginOverviewScan(ICScannerDevice*) override { heard.push_back("overview"); }
    void scannerDidEndOverviewScanCanceled(ICScannerDevice*, bool c) override { heard.push_back(c ? "overview cancelled" : "overview end"); }
    // Compares whole strings, so waiting for "end" is not satisfied by "end cancelled".
    bool Heard(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
};

// Gives each test a session on the first test scanner, set up but not opened. A test calls Open()
// itself and from then on works with a ready device and an empty event list.
class ScannerSession : public SaneSuite {
protected:
    void SetUp() override
    {
        SaneSuite::SetUp();
        device = TestScanner("test:0");
        ASSERT_TRUE(device);
        events = NSMake<CScannerEvents>();
        session = NSMake<CScannerController>();
        session->initWithDevice(device);
        session->setDelegate(events);
        session->setDownloadsURL(NSURL::fileURLWithPath(NSStr(Downloads().string()), true));
    }
    void TearDown() override
    {
        // This reads the session's state, so a test that lets its session go has to put another in
        // its place before it ends. A session that isn't ready is not closed here.
        if (session->state() == CDeviceController::S_Ready) {
            session->closeSession();
            RunRealUntil([&] { return session->state() == CDeviceController::S_Closed; });
        }
        // The delegate is taken away before the session is released, so the recorder gets nothing
        // from the release itself.
        session->setDelegate(nullptr);
        session = nullptr;
        SaneSuite::TearDown();
    }
    void Open()
    {
        session->openSession();
        // Both messages are awaited without assuming which comes first. Settings made before the
        // unit is selected would have no unit to apply to.
        ASSERT_TRUE(RunRealUntil([&] { return events->Heard("ready") && events->Heard("unit 0"); }));
        ICScannerDevice* scanner = session->scanner();
        // Tests below turn on the read delay or make reads fail with a jam. Setting these options
        // at each opening makes a test start from plain, undelayed reading.
        for (const char* option : {"read-delay", "hand-scanner"})
            scanner->setBackendOption(NSStr(option), NSStr("false"));
        scanner->setBackendOption(NSStr("read-return-value"), NSStr("Default"));
        session->setScannerScanResolution(50);
        // Cleared last, so the exact sequences the tests compare hold nothing from the opening.
        events->heard.clear();
    }

    NSRef<ICDevice> device;
    NSRef<CScannerEvents> events;
    NSRef<CScannerController> session;
};

TEST_F(ScannerSession, AScannerSeenFirstStartsWithTheDefaultSettings)
{
    Open();
    EXPECT_EQ(0, session->scannerColorMode());
    EXPECT_EQ(ICScannerPixelDataTypeRGB, session->scanner()->selectedFunctionalUnit()->pixelDataType());
    EXPECT_EQ(0u, session->scannerFunctionalUnitType());
    EXPECT_FALSE(session->shouldScanMultiplePages());
    EXPECT_EQ(5, session->scanningInterval());
    EXPECT_FALSE(session->useDuplexScanning());
    EXPECT_EQ(1, session->scanAreaSizeType());
    EXPECT_EQ(1, session->measurmentUnits());
    // Values outside the unit's range are refused with an exception, not rounded. The resolution
    // set by Open(), 50, must survive the refused 333.
    EXPECT_THROW(session->setScannerColorMode(3), NSException);
    EXPECT_THROW(session->setScannerScanResolution(333), NSException);
    EXPECT_EQ(50u, session->scannerScanResolution()) << "nothing changed";

    // Duplex on a feeder without it is stored as false.
    session->setScannerFunctionalUnitType(ICScannerFunctionalUnitTypeDocumentFeeder);
    // Selecting a unit finishes later, when the device has answered, so the duplex setting has to
    // wait for the feeder's message.
    ASSERT_TRUE(RunRealUntil([&] { return events->Heard("unit 3"); }));
    session->setUseDuplexScanning(true);
    EXPECT_FALSE(session->useDuplexScanning());
    EXPECT_EQ(3u, session->scannerFunctionalUnitType());
}

TEST_F(ScannerSession, AStoredResolutionTheUnitLacksBecomesTheNearestItHas)
{
    Open();
    // Written straight into the options, because the session's setter throws for a resolution the
    // unit lacks. Setting up the unit then has to turn 310 into 300, both in the session and in
    // the stored value.
    session->options()->setInteger(310, ScanResolutionKey);
    session->setupFunctionalUnit();
    EXPECT_EQ(300u, session->scannerScanResolution());
    EXPECT_EQ(300, session->options()->integerForKey(ScanResolutionKey));
    // An interval of 0 still reaches the next page: the countdown takes at least a second.
    session->setScanningInterval(0);
    session->sheduleScanning();
    // Nothing runs the event loop between the two calls, so the first countdown message must be
    // sent from within the scheduling call itself.
    EXPECT_EQ("wait 1", events->heard.back());
    session->stopDelayedScanning();
}

TEST_F(ScannerSession, AFlatbedScanTakesTheOverviewAreaInInchesAndReportsItsPage)
{
    Open();
    // Open() has just set a resolution, so the options are reset first. The check after the next
    // call then concerns the area alone.
    session->options()->resetToDefaults();
    session->setScanArea(NSMakeRect(150, 300, 600, 450));
    EXPECT_TRUE(session->options()->isDefault()) << "the area keeps the default mark";
    session->startScan();
    // The area is given in overview pixels at 150 per inch: 150, 300, 600 and 450 become 1, 2, 4
    // and 3 inches. It is read before the event loop runs, so starting the scan must already have
    // set it on the unit.
    const NSRect area = session->scanner()->selectedFunctionalUnit()->scanArea();
    EXPECT_EQ(1, area.origin.x);
    EXPECT_EQ(2, area.origin.y);
    EXPECT_EQ(4, area.size.width);
    EXPECT_EQ(3, area.size.height);
    ASSERT_TRUE(RunRealUntil([&] { return events->Heard("end"); }));
    EXPECT_EQ((std::vector<std::string>{"begin", "page 1", "end"}), events->heard);
    // Stopping with nothing running still reports the end.
    session->stopScan();
    EXPECT_EQ("end cancelled", events->heard.back());
}

TEST_F(ScannerSession, AMultiPageRunCountsDownBetweenPagesUntilStopped)
{
    Open();
    session->setShouldScanMultiplePages(true);
    VirtualClock clock;
    session->startScan();
    // The second "begin" ends the wait, so the list holds one full page and one full countdown and
    // stops there.
    ASSERT_TRUE(RunRealUntil([&] { return std::count(events->heard.begin(), events->heard.end(), "begin") == 2; }));
    const std::vector<std::string> expected = {"begin", "page 1", "wait 5", "wait 4", "wait 3", "wait 2", "wait 1", "begin"};
    ASSERT_EQ(expected, events->heard);
    // The countdown messages at 0, 0, 1, 2 and 3 s, the next scan at 4 s.
    const double start = events->times[1];
    const std::vector<double> offsets = {0, 0, 1, 2, 3, 4};
    for (size_t i = 0; i < offsets.size(); i++)
        EXPECT_NEAR(offsets[i], events->times[i + 1] - start, 0.01) << i;
    // The second page has been scanned and its countdown is running, so the stop falls between two
    // pages.
    ASSERT_TRUE(RunRealUntil([&] { return session->isCountingDown(); }));
    session->stopScan();
    EXPECT_FALSE(session->isCountingDown());
    // The condition is never true, so this just lets the loop run for 0.2 s, giving a leftover
    // countdown the chance to show itself.
    RunRealUntil([] { return false; }, 0.2);
    EXPECT_EQ("end cancelled", events->heard.back());
    EXPECT_EQ("page 1", events->heard[8]) << "each page is page 1 of its own scan";
    EXPECT_EQ(2, std::count(events->heard.begin(), events->heard.end(), "begin")) << "no scan after the stop";
}

TEST_F(ScannerSession, ADeviceErrorEndsAMultiPageRun)
{
    Open();
    session->setShouldScanMultiplePages(true);
    session->scanner()->setBackendOption(NSStr("read-return-value"), NSStr("SANE_STATUS_JAMMED"));
    session->startScan();
    ASSERT_TRUE(RunRealUntil([&] { return events->Heard("end"); }));
    // The run ends with a plain "end", not a cancelled one, and no "wait" follows although several
    // pages were asked for.
    EXPECT_EQ((std::vector<std::string>{"begin", "error -9930", "end"}), events->heard);
    EXPECT_FALSE(session->isCountingDown());
}

TEST_F(ScannerSession, AStoppedOverviewEndsCancelledWithoutAnError)
{
    Open();
    // The delay slows reading down, so the overview is still under way when it is stopped after
    // 0.3 s. Without it the overview could end normally first.
    session->scanner()->setBackendOption(NSStr("read-delay"), NSStr("true"));
    session->scanner()->setBackendOption(NSStr("read-delay-duration"), NSStr("200000"));
    session->startOverviewScan();
    RunRealUntil([] { return false; }, 0.3);
    session->stopOverviewScan();
    ASSERT_TRUE(RunRealUntil([&] { return events->Heard("overview cancelled"); }));
    EXPECT_EQ((std::vector<std::string>{"overview", "overview cancelled"}), events->heard);
}

// A session let go while its close is still under way: the device's answer comes after the session
// is gone and reaches nobody.
TEST_F(ScannerSession, ASessionReleasedWhileClosingHearsNothingAfterwards)
{
    Open();
    ICScannerDevice* scanner = session->scanner();
    session->closeSession();
    // Closing has to be still pending here, or the release below would not test a late answer.
    ASSERT_EQ(CDeviceController::S_Closing, session->state());
    session->setDelegate(nullptr);
    session = nullptr;
    // The device outlives the session, so a delegate left set would point to a destroyed object
    // when the close is answered.
    EXPECT_EQ(nullptr, scanner->delegate());
    ASSERT_TRUE(RunRealUntil([&] { return !scanner->hasOpenSession(); }));
    // The fixture's own session, for its tear-down.
    session = NSMake<CScannerController>();
    // This session is never opened, so the tear-down has nothing to close.
    session->initWithDevice(device);
}

TEST_F(ScannerSession, ChangingTheDeviceSavesTheOldDevicesOptionsFirst)
{
    Open();
    session->setScanningInterval(9);
    NSRef<ICScannerDevice> other = ICScannerDevice::scannerWithSaneDevice(NSStr("test:1"), nullptr, nullptr);
    session->setDevice(other);
    EXPECT_EQ(5, session->scanningInterval()) << "the other device's own defaults";
    // A separate options object for the first device's identifier reads what was stored, not what
    // the session holds in memory. It finds the 9 set before the change, while the session already
    // shows the second device's 5.
    NSRef<CScannerOptions> stored = NSMake<CScannerOptions>();
    stored->initWithDeviceID(device->UUIDString());
    EXPECT_EQ(9, stored->numberOption(ScanningIntervalKey));
    EXPECT_FALSE(stored->isDefault());
    // A damaged entry reads as its default.
    stored->setObject(NSStr("often"), ScanningIntervalKey);
    EXPECT_EQ(5, stored->numberOption(ScanningIntervalKey));
    // A string in place of the archived rectangle gives a rectangle of width 0 and no exception.
    stored->setObject(NSStr("not an archive"), ScanAreaKey);
    EXPECT_EQ(0, stored->rectForKey(ScanAreaKey).size.width);
}

}  // namespace
