// The device layer on SANE's own test backend, enabled through a private configuration.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <libintl.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSRunLoop.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "ImageCapture/ICScannerDevice.h"
#include "PObjTesting.h"
#include "RunLoopTesting.h"
#include "SaneTestConfig.h"
#include "TiffPageWriter.h"

namespace fs = std::filesystem;

namespace {

using SaneTesting::RunLoopUntil;

// SANE starts once per process: the configuration is in place before any test runs.
class SaneEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The process id keeps parallel runs apart. The folder also holds the per-test folders of
        // both fixtures below, so removing it at the end takes along whatever they left.
        folder = fs::temp_directory_path() / ("ImageCaptureTests-" + std::to_string(getpid()));
        SaneTesting::InstallPrivateConfig(folder / "sane");
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};
// Registered while the program's static objects are set up, so before the tests are run.
// GoogleTest owns the environment and deletes it; this pointer only lets the fixtures reach the
// folder.
SaneEnvironment* environment = static_cast<SaneEnvironment*>(testing::AddGlobalTestEnvironment(new SaneEnvironment));

// Keeps what the device tells in the order it comes, for comparing whole sequences, and sets flags
// the run loop waits can poll. Page scans and overview scans share scanDone and scanError, so
// scanDone must be cleared before each new request; otherwise a wait ends on the scan before.
class Recorder : public ICScannerDeviceDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> files;
    NSRef<NSError> openError;
    NSRef<NSError> scanError;
    // Set by the ready callback and not by "opened": a unit is selected between the two, and
    // waiting for "opened" alone could end before that.
    bool ready = false;
    bool scanDone = false;
    bool available = false;
    void scannerDeviceDidBecomeAvailable(ICScannerDevice*) override { available = true; }

    void deviceDidOpenSessionWithError(ICDevice*, NSError* error) override
    {
        events.push_back(error ? "open failed" : "opened");
        openError = NSRef<NSError>::retain(error);
    }
    void deviceDidBecomeReady(ICDevice*) override
    {
        events.push_back("ready");
        ready = true;
    }
    void deviceDidCloseSessionWithError(ICDevice*, NSError*) override { events.push_back("closed"); }
    void scannerDeviceDidSelectFunctionalUnitError(ICScannerDevice*, ICScannerFunctionalUnit* unit, NSError* error) override
    {
        // The number is the unit type, 0 for the flatbed; 99 marks a callback that came without a
        // unit.
        events.push_back((error ? "select failed " : "selected ") + std::to_string(unit ? unit->type() : 99));
    }
    void scannerDeviceDidScanToURL(ICScannerDevice*, NSURL* url) override
    {
        events.push_back("page");
        files.push_back(url->path()->utf8());
    }
    void scannerDeviceDidCompleteOverviewScanWithError(ICScannerDevice*, NSError* error) override
    {
        events.push_back(error ? "overview failed" : "overview done");
        scanError = NSRef<NSError>::retain(error);
        scanDone = true;
    }
    void scannerDeviceDidCompleteScanWithError(ICScannerDevice*, NSError* error) override
    {
        events.push_back(error ? "scan failed" : "scan done");
        scanError = NSRef<NSError>::retain(error);
        scanDone = true;
    }
};

// Starts as all zeros, and ReadTiff leaves it so when the file can't be opened, which makes the
// size checks of the callers fail.
struct TiffFacts {
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, compression = 0;
    float xdpi = 0, ydpi = 0;
};

TiffFacts ReadTiff(const std::string& path)
{
    TiffFacts facts;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return facts;
    // Width and height are read plainly and stay 0 when the tag is missing. The three tags after
    // them use the defaulted form, since TIFF lets a writer leave them out and gives them standard
    // values.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &facts.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &facts.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &facts.xdpi);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &facts.ydpi);
    // Every row decodes.
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
    // Rows are read from the first to the last, the order in which compressed strips decode
    // without going back.
    for (uint32_t r = 0; r < facts.height; r++)
        if (TIFFReadScanline(tif, row.data(), r, 0) < 0) {
            // A height of 0 doubles as the sign of a damaged file: one row that can't be read is
            // enough to fail every check of the height.
            facts.height = 0;
            break;
        }
    TIFFClose(tif);
    return facts;
}

class ScannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a folder of its own, so FilesInDownloads counts nothing another test has
        // written.
        downloads = environment->folder / ("downloads-" + std::to_string(counter++));
        fs::create_directories(downloads);
        recorder = NSMake<Recorder>();
    }
    void TearDown() override
    {
        // The scanner stays null when a test doesn't call Open, or when Open finds no device of
        // the name.
        if (scanner) {
            if (scanner->hasOpenSession()) {
                // The backend keeps its options for the next opening, whose units depend on them.
                scanner->setBackendOption(NSStr("hand-scanner"), NSStr("false"));
                scanner->requestCloseSession();
                // The close is answered on the run loop. The next test opens the same device,
                // which would be in use if this one were left half closed.
                RunLoopUntil([&] { return !scanner->hasOpenSession(); });
            }
            scanner->setDelegate(nullptr);
        }
        fs::remove_all(downloads);
    }

    // Opens the named test device with its flatbed selected.
    void Open(const char* name = "test:0")
    {
        // The list holds base class references, so the match is cast to the scanner class and
        // retained, which keeps it beyond the list that goes away with the loop.
        for (const NSRef<ICDevice>& device : ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner))
            if (device->name()->utf8() == name)
                scanner = NSRef<ICScannerDevice>::retain(dynamic_cast<ICScannerDevice*>(device.get()));
        ASSERT_TRUE(scanner);
        // Delegate and folder are set before the request, so no callback of the opening is missed.
        scanner->setDelegate(recorder);
        scanner->setDownloadsDirectory(NSURL::fileURLWithPath(NSStr(downloads.string()), true));
        scanner->requestOpenSession();
        // An opening that fails ends the wait too; the line after it then stops the helper.
        ASSERT_TRUE(RunLoopUntil([&] { return recorder->ready || recorder->openError; }));
        ASSERT_TRUE(recorder->ready);
        // The backend keeps its options from one opening to the next.
        for (const char* option : {"read-delay", "hand-scanner"})
            ASSERT_TRUE(scanner->setBackendOption(NSStr(option), NSStr("false")));
        // Takes back a read status forced by an earlier test, which would otherwise fail every
        // scan of this one.
        ASSERT_TRUE(scanner->setBackendOption(NSStr("read-return-value"), NSStr("Default")));
    }
    void Scan()
    {
        // Cleared before the request, so the wait can't end on an earlier scan of the same test.
        // It ends on success and failure alike; callers look at scanError themselves.
        recorder->scanDone = false;
        scanner->requestScan();
        ASSERT_TRUE(RunLoopUntil([&] { return recorder->scanDone; }, 60));
    }
    size_t FilesInDownloads() const
    {
        // Counts entries of any kind and name, so a half-written page left behind would show up as
        // well.
        return size_t(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()));
    }
    void Select(ICScannerFunctionalUnitType type)
    {
        scanner->requestSelectFunctionalUnit(type);
        // Polls the selected unit and not the recorded events. A refused selection therefore runs
        // into the time limit; tests that expect a refusal make the request themselves.
        ASSERT_TRUE(RunLoopUntil([&] { return scanner->selectedFunctionalUnit()->type() == type; }));
    }

    // Static because GoogleTest makes a new fixture object for every test; a plain member would
    // start at 0 each time and give all tests the same folder.
    static inline int counter = 0;
    fs::path downloads;
    NSRef<Recorder> recorder;
    NSRef<ICScannerDevice> scanner;
};

TEST(DeviceBrowser, ListsTheTestBackendsScannersUnderSanesNames)
{
    const std::vector<NSRef<ICDevice>> devices = ICDeviceBrowser::currentDevices(ICDeviceTypeMaskScanner);
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ("test:0", devices[0]->name()->utf8());
    EXPECT_EQ("test:1", devices[1]->name()->utf8());
    for (const NSRef<ICDevice>& device : devices) {
        EXPECT_EQ(ICDeviceTypeScanner, device->type()) << "a scanner carries exactly the scanner bit";
        EXPECT_TRUE(device->isKindOfClass(ICScannerDevice::staticClass()));
        // The identifier can be worked out again from type and name alone, so it doesn't depend on
        // the order of the list or on the run.
        EXPECT_EQ(ICDeviceUUIDString(ICDeviceTypeScanner, device->name())->utf8(), device->UUIDString()->utf8());
    }
    EXPECT_NE(devices[0]->UUIDString()->utf8(), devices[1]->UUIDString()->utf8());
    // Name-based: the same in every process and launch.
    EXPECT_EQ(ICDeviceUUIDString(ICDeviceTypeScanner, NSStr("test:0"))->utf8(),
              ICDeviceUUIDString(ICDeviceTypeScanner, NSStr("test:0"))->utf8());
    // The usual text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(36u, devices[0]->UUIDString()->length());
    EXPECT_TRUE(ICDeviceBrowser::currentDevices(ICDeviceTypeMaskCamera).empty()) << "no camera is browsed";
}

TEST(DeviceBrowser, TellsItsDelegateEachDeviceOnceAndTheEndOfTheFirstLook)
{
    class Listener : public ICDeviceBrowserDelegate {
    public:
        std::vector<std::string> events;
        void deviceBrowserDidAddDeviceMoreComing(ICDeviceBrowser*, ICDevice* device, bool more) override
        {
            // The flag says whether more devices follow in the same look. With two scanners the
            // first is recorded as "test:0 +" and the second as plain "test:1".
            events.push_back(device->name()->utf8() + (more ? " +" : ""));
        }
        void deviceBrowserDidEnumerateLocalDevices(ICDeviceBrowser*) override { events.push_back("enumerated"); }
    };
    NSRef<Listener> listener = NSMake<Listener>();
    NSRef<ICDeviceBrowser> browser = NSMake<ICDeviceBrowser>();
    browser->setDelegate(listener);
    // Short against the 0.3 seconds run below, so several further looks fall into that time.
    browser->setRescanInterval(0.05);
    browser->start();
    ASSERT_TRUE(RunLoopUntil([&] { return !listener->events.empty() && listener->events.back() == "enumerated"; }));
    // Later looks find the same devices: nothing more is told.
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.3));
    browser->stop();
    // Compares the full list: a device told again by a later look would stand after "enumerated"
    // and fail here.
    EXPECT_EQ((std::vector<std::string>{"test:0 +", "test:1", "enumerated"}), listener->events);
    // The devices found stay available after the browser has been stopped.
    EXPECT_EQ(2u, browser->devices().size());
}

TEST_F(ScannerTest, OpeningStatesTheUnitsAsTheBackendDoes)
{
    Open();
    // "selected 0" stands between the other two without any request from here: opening selects the
    // flatbed itself and reports ready afterwards.
    EXPECT_EQ((std::vector<std::string>{"opened", "selected 0", "ready"}), recorder->events);
    EXPECT_EQ((std::vector<ICScannerFunctionalUnitType>{ICScannerFunctionalUnitTypeFlatbed,
                                                        ICScannerFunctionalUnitTypeDocumentFeeder}),
              scanner->availableFunctionalUnitTypes());
    ICScannerFunctionalUnit* unit = scanner->selectedFunctionalUnit();
    EXPECT_EQ("Flatbed", unit->sourceName()->utf8());
    // The backend's range is 1 to 1200 dpi: the standard values inside it.
    EXPECT_EQ((std::vector<NSUInteger>{50, 72, 75, 100, 150, 200, 240, 300, 400, 600, 800, 1200}),
              unit->supportedResolutions()->allIndexes());
    EXPECT_EQ((std::vector<NSUInteger>{1, 8}), unit->supportedBitDepths()->allIndexes());
    EXPECT_EQ(ICScannerPixelDataTypeRGB, unit->pixelDataType());
    // The bed is 200 mm wide and long, and the unit measures in inches: 200 / 25.4 is about 7.874.
    EXPECT_NEAR(200 / 25.4, unit->physicalSize().width, 1e-3);
    EXPECT_NEAR(200 / 25.4, unit->physicalSize().height, 1e-3);
    EXPECT_FALSE(unit->supportsDuplexScanning());
    // Values the unit lacks are brought to the nearest it has; the area stays on the bed.
    unit->setResolution(310);
    // 310 is 10 away from 300 and 90 from 400, so 300 is taken. 5000 lies above the whole list and
    // ends at its highest value, 1200.
    EXPECT_EQ(300u, unit->resolution());
    unit->setResolution(5000);
    EXPECT_EQ(1200u, unit->resolution());
    // The left edge of -1 is moved to 0. From 7 inches down only 7.874 - 7 = 0.874 inch of bed is
    // left, so the height of 5 is cut to that.
    unit->setScanArea(NSMakeRect(-1, 7, 3, 5));
    EXPECT_NEAR(0, unit->scanArea().origin.x, 1e-9);
    EXPECT_NEAR(200 / 25.4 - 7, unit->scanArea().size.height, 1e-9);

    Select(ICScannerFunctionalUnitTypeDocumentFeeder);
    EXPECT_EQ("Automatic Document Feeder", scanner->selectedFunctionalUnit()->sourceName()->utf8());
    scanner->requestSelectFunctionalUnit(ICScannerFunctionalUnitTypeNegativeTransparency);
    // rfind with position 0 only matches at the start of the text, so this is a prefix test; the
    // event goes on with the unit's number. The expectation after it shows that a refused
    // selection leaves the feeder selected.
    ASSERT_TRUE(RunLoopUntil([&] { return recorder->events.back().rfind("select failed", 0) == 0; }));
    EXPECT_EQ(ICScannerFunctionalUnitTypeDocumentFeeder, scanner->selectedFunctionalUnit()->type());
}

// A 300-dpi flatbed scan of a 5 × 2.5 inch area in each colour mode (the backend's area moves in
// whole millimetres: 127 × 63.5 mm becomes 127 × 64).
TEST_F(ScannerTest, AFlatbedScanWritesOneTiffOfTheAreaAtItsResolution)
{
    Open();
    // The depth is given per sample and not per pixel: 8-bit RGB has three samples of 8 bits. Only
    // the 1-bit page is expected to be compressed.
    struct Case {
        ICScannerPixelDataType type;
        NSUInteger depth;
        uint16_t samples, bits, compression;
    };
    const Case cases[] = {{ICScannerPixelDataTypeRGB, 8, 3, 8, COMPRESSION_NONE},
                          {ICScannerPixelDataTypeGray, 8, 1, 8, COMPRESSION_NONE},
                          {ICScannerPixelDataTypeBW, 1, 1, 1, COMPRESSION_CCITTFAX4}};
    for (const Case& c : cases) {
        // Gives each mode its own number in a failure message: 38 for RGB, 18 for grey and 11 for
        // black-and-white.
        SCOPED_TRACE(c.samples * 10 + c.bits);
        ICScannerFunctionalUnit* unit = scanner->selectedFunctionalUnit();
        unit->setResolution(300);
        unit->setPixelDataType(c.type);
        unit->setBitDepth(c.depth);
        unit->setScanArea(NSMakeRect(0, 0, 5, 2.5));
        // The recorder lives through all three passes, so the list is cleared for the count of one
        // file per scan to hold.
        recorder->files.clear();
        Scan();
        EXPECT_FALSE(recorder->scanError) << recorder->scanError->localizedDescription()->utf8();
        ASSERT_EQ(1u, recorder->files.size());
        const TiffFacts facts = ReadTiff(recorder->files[0]);
        EXPECT_NEAR(1500, int(facts.width), 1);
        // The height follows the backend's rounded 64 mm: 64 / 25.4 * 300 is about 755.9 rows,
        // where the 2.5 inches asked for would give 750. One row of difference is allowed for
        // rounding.
        EXPECT_NEAR(64 / 25.4 * 300, int(facts.height), 1);
        EXPECT_EQ(c.samples, facts.samples);
        EXPECT_EQ(c.bits, facts.bits);
        EXPECT_EQ(c.compression, facts.compression);
        EXPECT_EQ(300.0f, facts.xdpi);
        EXPECT_EQ(300.0f, facts.ydpi);
        // Compared as a whole: any right for the group or for others would make the values differ.
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(recorder->files[0]).permissions());
        EXPECT_EQ(downloads, fs::path(recorder->files[0]).parent_path());
    }
    // The progress stays at its end value after the scan and doesn't fall back to 0.
    EXPECT_EQ(100.0, scanner->selectedFunctionalUnit()->scanProgressPercentDone());
    // Scanned files never replace anything: three pages, three names.
    EXPECT_EQ(3u, FilesInDownloads());
}

TEST_F(ScannerTest, AFeederScansEveryPageUntilItIsEmpty)
{
    Open();
    Select(ICScannerFunctionalUnitTypeDocumentFeeder);
    // A low resolution keeps the ten pages small and the test short.
    scanner->selectedFunctionalUnit()->setResolution(50);
    Scan();
    // Running out of sheets is how a feeder scan ends normally, so it must not come back as an
    // error.
    EXPECT_FALSE(recorder->scanError);
    EXPECT_EQ(10u, recorder->files.size()) << "the test backend's feeder holds ten sheets";
    EXPECT_EQ(10u, FilesInDownloads());
    EXPECT_EQ("scan done", recorder->events.back());
}

// The program's handlers of the stop signals outlive a scan (the test backend's reader thread sets
// SIGTERM back to the default, which would let the signal kill the program).
TEST_F(ScannerTest, AScanKeepsTheProgramsStopSignalHandlers)
{
    // A lambda without captures converts to a plain function pointer, which sigaction needs. Its
    // address is what the end of the test compares.
    struct sigaction ours {};
    ours.sa_handler = [](int) {};
    sigemptyset(&ours.sa_mask);
    const int signals[] = {SIGINT, SIGTERM};
    struct sigaction before[2];
    // The handlers in force until now are kept in before[], one for each signal, to be put back at
    // the end.
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(0, sigaction(signals[i], &ours, &before[i]));
    Open();
    scanner->selectedFunctionalUnit()->setResolution(50);
    Scan();
    EXPECT_FALSE(recorder->scanError);
    for (int i = 0; i < 2; i++) {
        struct sigaction now {};
        // One call does both: it puts the earlier handler back and hands out the one that was in
        // force. The process is thus restored even when the comparison below fails.
        sigaction(signals[i], &before[i], &now);
        EXPECT_EQ(ours.sa_handler, now.sa_handler) << strsignal(signals[i]);
    }
}

// The backend's read status stands in for a device failing in the middle of a page.
TEST_F(ScannerTest, AReadErrorEndsTheScanWithSanesTextAndLeavesNoFile)
{
    Open();
    struct Case {
        const char* status;
        NSInteger code;
        const char* text;
    };
    // The first three statuses share the general device error and differ only in SANE's text; a
    // busy device has a code of its own, which callers can tell from a failure.
    const Case cases[] = {{"SANE_STATUS_JAMMED", ICReturnDeviceFailed, "Document feeder jammed"},
                          {"SANE_STATUS_COVER_OPEN", ICReturnDeviceFailed, "Scanner cover is open"},
                          {"SANE_STATUS_IO_ERROR", ICReturnDeviceFailed, "Error during device I/O"},
                          {"SANE_STATUS_DEVICE_BUSY", ICReturnDeviceIsBusy, "Device busy"}};
    scanner->selectedFunctionalUnit()->setResolution(50);
    scanner->selectedFunctionalUnit()->setScanArea(NSMakeRect(0, 0, 1, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The status is set afresh before each scan within one session, so the loop also shows
        // that a failed scan leaves the device ready for the next.
        ASSERT_TRUE(scanner->setBackendOption(NSStr("read-return-value"), NSStr(c.status)));
        recorder->files.clear();
        Scan();
        ASSERT_TRUE(recorder->scanError);
        EXPECT_EQ(c.code, recorder->scanError->code());
        EXPECT_EQ(c.text, recorder->scanError->localizedDescription()->utf8());
        EXPECT_TRUE(recorder->files.empty());
        // The listing is checked besides the reported pages: a partial file that was never
        // reported would be found here.
        EXPECT_EQ(0u, FilesInDownloads());
    }
    // An unknown value and an unknown option are both answered with false, and neither raises.
    EXPECT_FALSE(scanner->setBackendOption(NSStr("read-return-value"), NSStr("no such status")));
    EXPECT_FALSE(scanner->setBackendOption(NSStr("no-such-option"), NSStr("1")));
}

TEST_F(ScannerTest, AStopDuringASlowScanEndsItCancelledWithoutAPage)
{
    Open();
    // Slows the reading down so that the stop below arrives while the page is still coming in.
    ASSERT_TRUE(scanner->setBackendOption(NSStr("read-delay"), NSStr("true")));
    ASSERT_TRUE(scanner->setBackendOption(NSStr("read-delay-duration"), NSStr("200000")));
    scanner->selectedFunctionalUnit()->setResolution(300);
    scanner->requestScan();
    // Progress above 0 means the page is under way. A stop sent straight after the request could
    // come before the first rows and would test another path.
    ASSERT_TRUE(RunLoopUntil([&] { return scanner->selectedFunctionalUnit()->scanProgressPercentDone() > 0; }));
    scanner->cancelScan();
    ASSERT_TRUE(RunLoopUntil([&] { return recorder->scanDone; }));
    ASSERT_TRUE(recorder->scanError);
    // A stop has its own code, so callers can tell it from a device that failed.
    EXPECT_EQ(ICReturnCancelled, recorder->scanError->code());
    EXPECT_TRUE(recorder->files.empty());
    EXPECT_EQ(0u, FilesInDownloads());
    EXPECT_FALSE(scanner->isScanning());
}

// Scans stopped in the middle of their pages, many times over: the backend's reader thread, stopped
// each time, leaves none of the C library's locks taken. A thread started afterwards binds a message
// catalogue (the writer's side of the lock every translated message takes), allocates and asks for
// a translated system message, and ends.
TEST_F(ScannerTest, ScansStoppedMidPageLeaveTheCLibrarysLocksFree)
{
    Open();
    // High resolution and three samples per pixel make a large page, which leaves time for the
    // stop to fall into the middle of it.
    scanner->selectedFunctionalUnit()->setResolution(600);
    scanner->selectedFunctionalUnit()->setPixelDataType(ICScannerPixelDataTypeRGB);
    int stopped = 0;
    for (int i = 0; i < 60; i++) {
        recorder->scanDone = false;
        scanner->requestScan();
        // The end of the scan is accepted too: a scan that finishes or fails before any progress
        // is seen must not hold the loop until the time limit.
        ASSERT_TRUE(RunLoopUntil([&] { return scanner->selectedFunctionalUnit()->scanProgressPercentDone() > 0 || recorder->scanDone; }));
        scanner->cancelScan();
        ASSERT_TRUE(RunLoopUntil([&] { return recorder->scanDone; }, 60));
        // Counts only scans that really ended as cancelled; one that was complete before the stop
        // reached it doesn't count.
        if (recorder->scanError && recorder->scanError->code() == ICReturnCancelled)
            stopped++;
    }
    // At least 31 of the 60 must have been stopped. If nearly all had run to their end, the locks
    // would never have been put to the trial.
    EXPECT_GT(stopped, 30) << "most scans were stopped in the middle of their page";
    // Atomic because the thread below sets it while this one polls it. The thread holds a
    // reference to this local, which works because the function is left only once the flag is set;
    // otherwise the process ends.
    std::atomic<bool> ended{false};
    // Detached and not joined: if a lock is still taken, the thread waits for ever, and a join
    // would hang the test with it.
    std::thread([&ended] {
        bindtextdomain("pelm-lock-probe", "/nonexistent");
        free(malloc(1 << 20));
        (void)strerror(EPIPE);
        ended = true;
    }).detach();
    EXPECT_TRUE(RunLoopUntil([&] { return ended.load(); }, 30)) << "a lock of the C library stayed taken";
    if (!ended)
        _exit(1);  // the process cannot end normally with the lock taken
}

// Small pages and pages of more strips than samples a pixel (which libtiff keeps room for).
TEST_F(ScannerTest, APageOfUnknownHeightStillGivesACorrectTiff)
{
    Open();
    // In this mode the backend doesn't say how many rows will come, so the height in the file can
    // only be filled in once the page has ended. TearDown sets the option back.
    ASSERT_TRUE(scanner->setBackendOption(NSStr("hand-scanner"), NSStr("true")));
    const struct {
        NSUInteger dpi;
        ICScannerPixelDataType type;
        uint16_t samples;
    } cases[] = {{100, ICScannerPixelDataTypeGray, 1}, {300, ICScannerPixelDataTypeGray, 1}, {300, ICScannerPixelDataTypeRGB, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, samples " + std::to_string(c.samples));
        scanner->selectedFunctionalUnit()->setResolution(c.dpi);
        scanner->selectedFunctionalUnit()->setPixelDataType(c.type);
        recorder->files.clear();
        Scan();
        EXPECT_FALSE(recorder->scanError) << recorder->scanError->localizedDescription()->utf8();
        ASSERT_EQ(1u, recorder->files.size());
        const TiffFacts facts = ReadTiff(recorder->files[0]);
        EXPECT_GT(facts.width, 0u);
        // The number of rows isn't known beforehand, so only its presence is checked. ReadTiff
        // sets it to 0 when a row doesn't decode, so this covers the content of all strips too.
        EXPECT_GT(facts.height, 0u);
        EXPECT_EQ(c.samples, facts.samples);
        if (c.dpi == 300) {  // strips of 1 MiB
            // With strips of 1 MiB, grey needs more than 1 MiB of rows (at least 2 strips against
            // 1 sample) and RGB more than 3 MiB (at least 4 against 3). The product is worked out
            // in 64 bits so that it can't wrap.
            EXPECT_GT(uint64_t(facts.width) * facts.height * c.samples, uint64_t(c.samples) << 20) << "more strips than samples";
        }
        EXPECT_EQ(float(c.dpi), facts.xdpi);
    }
}

TEST_F(ScannerTest, AnOverviewIsAPreviewOfTheWholeAreaKeptByTheUnit)
{
    Open();
    ICScannerFunctionalUnit* unit = scanner->selectedFunctionalUnit();
    EXPECT_EQ(150u, unit->overviewResolution());
    // A small area that the overview has to ignore: if it were used, the image would be 1 inch *
    // 150 dpi = 150 pixels wide instead of about 1181.
    unit->setScanArea(NSMakeRect(1, 1, 1, 1));
    EXPECT_EQ(nullptr, unit->overviewImageData());
    // The flag is cleared by hand here because Scan() asks for a page scan.
    recorder->scanDone = false;
    scanner->requestOverviewScan();
    // Checked before the run loop turns again: the state changes with the request itself and not
    // with its first callback.
    EXPECT_TRUE(unit->overviewScanInProgress());
    ASSERT_TRUE(RunLoopUntil([&] { return recorder->scanDone; }));
    EXPECT_EQ("overview done", recorder->events.back());
    EXPECT_FALSE(unit->overviewScanInProgress());
    ASSERT_NE(nullptr, unit->overviewImageData());
    // The copy goes next to the downloads folder and not into it, since the count of files there
    // must stay 0.
    const std::string copy = (downloads.parent_path() / "overview-copy.tif").string();
    // The stream is a temporary and closes at the end of this statement, so ReadTiff finds the
    // file complete.
    std::ofstream(copy, std::ios::binary)
        .write(static_cast<const char*>(unit->overviewImageData()->bytes()), std::streamsize(unit->overviewImageData()->length()));
    const TiffFacts facts = ReadTiff(copy);
    fs::remove(copy);
    // 200 mm at 150 dpi.
    EXPECT_NEAR(1181, int(facts.width), 1);
    // 200 / 25.4 * 150 is about 1181.1.
    EXPECT_NEAR(1181, int(facts.height), 1);
    EXPECT_TRUE(recorder->files.empty()) << "an overview is no page";
    EXPECT_EQ(0u, FilesInDownloads());
    EXPECT_NEAR(1, unit->scanArea().size.width, 1e-9) << "the chosen area stays";
}

TEST_F(ScannerTest, ABusyDeviceIsTriedAgainUntilItIsFree)
{
    Open();
    // A second object of the same device: SANE answers that it is in use.
    NSRef<ICScannerDevice> second = ICScannerDevice::scannerWithSaneDevice(NSStr("test:0"), nullptr, nullptr);
    NSRef<Recorder> other = NSMake<Recorder>();
    second->setDelegate(other);
    // Has to be set before the request, whose failure starts the waiting.
    second->busyRetryInterval = 0.05;
    second->requestOpenSession();
    // The error is told at the first refusal, while the device object goes on trying by itself.
    ASSERT_TRUE(RunLoopUntil([&] { return other->openError; }));
    EXPECT_EQ(ICReturnDeviceIsBusy, other->openError->code());
    EXPECT_TRUE(second->isWaitingForAvailability());
    // A plain wait, as the condition never holds: six retry intervals pass with the first object
    // still holding the device.
    RunLoopUntil([] { return false; }, 0.3);
    EXPECT_FALSE(other->available) << "still in use";
    // Frees the device; the next try of the second object finds it and reports it available.
    scanner->requestCloseSession();
    ASSERT_TRUE(RunLoopUntil([&] { return other->available; }));
    EXPECT_FALSE(second->isWaitingForAvailability());
    EXPECT_FALSE(second->hasOpenSession()) << "the owner opens it itself";
    second->setDelegate(nullptr);
}

// The disk fills up in the middle of a page (a file size limit stands in for it).
TEST_F(ScannerTest, APageThatCannotBeWrittenEndsTheScanAndLeavesNoFile)
{
    Open();
    scanner->selectedFunctionalUnit()->setResolution(300);
    scanner->selectedFunctionalUnit()->setPixelDataType(ICScannerPixelDataTypeRGB);
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    limited.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    Scan();
    // Limit and signal go back before the checks: a failing ASSERT leaves the function, and the
    // tests after it would run under the limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(recorder->scanError);
    EXPECT_EQ(ICReturnWriteFailed, recorder->scanError->code());
    EXPECT_TRUE(recorder->files.empty());
    EXPECT_EQ(0u, FilesInDownloads());
}

// Frames the writer takes and refuses, as the device announces them.
TEST(TiffPageWriter, FramesOfUnknownDepthOrOverflowingSizeAreRefused)
{
    using ImageCaptureImpl::PageFormat;
    // The format's values stand in the order of the struct: colour, depth, pixels per line, bytes
    // per line, lines, dpi.
    struct Case {
        const char* what;
        PageFormat format;
        bool writable;
    };
    // 100 pixels of 1 bit need 12.5 bytes, so 13. The 38 bytes of 1-bit RGB and the 50 of 4-bit
    // are enough for their pixels, so these are refused for their kind and not for their size. 3 *
    // 2^20 bytes * 1000 lines is 3,145,728,000, above 2^31 = 2,147,483,648.
    const Case cases[] = {
        {"8-bit RGB", {true, 8, 100, 300, 50, 300}, true},
        {"1-bit, unknown height", {false, 1, 100, 13, -1, 300}, true},
        {"16-bit grey", {false, 16, 100, 200, 10, 300}, true},
        {"1-bit RGB", {true, 1, 100, 38, 10, 300}, false},
        {"4-bit", {false, 4, 100, 50, 10, 300}, false},
        {"rows shorter than their pixels", {true, 8, 100, 299, 10, 300}, false},
        {"no lines", {false, 8, 100, 100, 0, 300}, false},
        {"2^31 bytes and more", {true, 8, 1 << 20, 3 << 20, 1000, 300}, false},
        {"wider than 2^20 pixels", {false, 8, (1 << 20) + 1, (1 << 20) + 1, 1, 300}, false},
        {"no resolution", {false, 8, 100, 100, 10, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.writable, ImageCaptureImpl::TiffPageWriter::IsWritable(c.format)) << c.what;
}

// A page's bytes as the device sends them: rows of a pattern that differs by row and column.
std::vector<uint8_t> PageBytes(size_t rowBytes, size_t rows)
{
    std::vector<uint8_t> bytes(rowBytes * rows);
    // Takes the low 8 bits of row * 7 + column * 13. With rows of 3000 bytes, byte 3001 is row 1,
    // column 1 and becomes 20; a row or column written one place off therefore changes the bytes.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i / rowBytes * 7 + i % rowBytes * 13);
    return bytes;
}

// Reads without any conversion, as the results are compared byte for byte. A file that is missing
// gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rows written by libtiff itself, row by row, with the tags of the given file: what the page
// writer gives, byte for byte, however its blocks fall.
std::string LibtiffsOwnFile(const std::string& like, const std::vector<uint8_t>& bytes, const std::string& path)
{
    // The first file only supplies the tags; the pixels come from the given bytes. Its height also
    // sets how many rows are written, so bytes sent beyond the page are left out here as well.
    TIFF* in = TIFFOpen(like.c_str(), "r");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (!in || !out)
        return "";
    uint32_t width = 0, length = 0, rowsPerStrip = 0;
    uint16_t samples = 0, bits = 0, photometric = 0, unit = 0;
    float xdpi = 0, ydpi = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(in, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(in, TIFFTAG_XRESOLUTION, &xdpi);
    TIFFGetField(in, TIFFTAG_YRESOLUTION, &ydpi);
    TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Asked before the file is closed, since the size is worked out from its tags. It is also the
    // step from row to row in the given bytes.
    const size_t rowBytes = size_t(TIFFScanlineSize(in));
    TIFFClose(in);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, length);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_XRESOLUTION, xdpi);
    TIFFSetField(out, TIFFTAG_YRESOLUTION, ydpi);
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, unit);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The strips must have the same height as in the file compared with: the offsets and lengths
    // of the strips are stored in the file and would differ otherwise.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Rows go out in order after all tags are set, as libtiff fixes the layout with the first row.
    // The cast is needed because the call takes a pointer to non-const data.
    for (uint32_t row = 0; row < length; row++)
        TIFFWriteScanline(out, const_cast<uint8_t*>(bytes.data() + row * rowBytes), row, 0);
    // Closing writes the directory with the tags, so the file can be read back only after this.
    TIFFClose(out);
    return FileBytes(path);
}

class PageWriting : public testing::Test {
protected:
    void SetUp() override
    {
        // The prefix keeps these folders apart from those of the scanner tests, which count from 0
        // as well.
        folder = environment->folder / ("pages-" + std::to_string(counter++));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Hands the bytes over as the scan does: read straight into the writer's room, at most
    // `piece` bytes a read; false once the writer refused them.
    static bool Feed(ImageCaptureImpl::TiffPageWriter& writer, const std::vector<uint8_t>& bytes, size_t piece)
    {
        // The position moves only by what was committed. A room of 0 would leave it where it is,
        // so the loop relies on Space giving room whenever it gives a pointer.
        for (size_t at = 0; at < bytes.size();) {
            size_t room = 0;
            uint8_t* into = writer.Space(room);
            if (!into)
                return writer.Append(bytes.data() + at, bytes.size() - at);
            // The smallest of the three: never past the end of the block, never more than one
            // read, never beyond the data. With 1000 bytes a read and rows of 2100, reads end
            // inside rows, as a device's do.
            const size_t length = std::min({room, piece, bytes.size() - at});
            std::memcpy(into, bytes.data() + at, length);
            if (!writer.Commit(length))
                return false;
            at += length;
        }
        return true;
    }
    static inline int counter = 0;
    fs::path folder;
};

// Blocks of rows go to the file on the page's own thread while the device goes on; the file is
// the one libtiff writes row by row: reads that end inside rows and blocks, rows beyond the
// announced ones dropped, a page of unknown height ending in part of a row.
TEST_F(PageWriting, TheFileIsLibtiffsOwnHoweverTheBlocksFall)
{
    using ImageCaptureImpl::PageFormat;
    // rowsSent and extraBytes say what is fed in, piece how large a read may be, and rowsKept how
    // many rows the file must have in the end.
    struct Case {
        const char* what;
        PageFormat format;
        size_t rowsSent;
        size_t extraBytes;
        size_t piece;
        int64_t rowsKept;
    };
    // None of the formats has padding (700 * 3 = 2100, 3001, 64 * 2 = 128). In the first case 1203
    // rows arrive for 1200 announced; in the second 1500 bytes follow the 900th row, less than the
    // 3001 of a full one; in the third all 1280 bytes fit into one read.
    const Case cases[] = {
        {"RGB, rows beyond the announced ones", {true, 8, 700, 2100, 1200, 300}, 1203, 0, 1000, 1200},
        {"grey of unknown height ending in half a row", {false, 8, 3001, 3001, -1, 200}, 900, 1500, 65536, 900},
        {"16-bit grey in one piece", {false, 16, 64, 128, 10, 100}, 10, 0, size_t(1) << 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = PageBytes(size_t(c.format.bytesPerLine), c.rowsSent);
        // The added bytes have a fixed value and belong to a row that never becomes complete, so
        // they must not appear in the file.
        bytes.resize(bytes.size() + c.extraBytes, 0x5A);
        ImageCaptureImpl::TiffPageWriter writer;
        ASSERT_TRUE(writer.Create(folder.string(), "Page", c.format));
        ASSERT_TRUE(Feed(writer, bytes, c.piece));
        // Has to come before the file is read: until then rows may still be on their way through
        // the writing thread.
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(c.rowsKept, writer.RowsWritten());
        const std::string written = FileBytes(writer.Path());
        const std::string own = LibtiffsOwnFile(writer.Path(), bytes, (folder / "own.tif").string());
        EXPECT_EQ(ReadTiff(writer.Path()).height, uint32_t(c.rowsKept));
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
        // binary data.
        EXPECT_TRUE(written == own) << written.size() << " bytes against " << own.size();
    }
}

// The disk fills up (a file size limit stands in for it) early in a page and in its last block:
// the writer says so with the write's errno and leaves no file.
TEST_F(PageWriting, AFailedWriteIsReportedAndLeavesNoFile)
{
    const ImageCaptureImpl::PageFormat format{true, 8, 1000, 3000, 1000, 300};  // 3 MB in strips of 349 rows
    const std::vector<uint8_t> bytes = PageBytes(3000, 1000);
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // 256 KiB is passed within the first strip of 349 * 3000 = 1,047,000 bytes. The second limit,
    // 2,999,000, lies in the last strip, which starts at 2,094,000, so that failure can come up as
    // late as Finish.
    for (const rlim_t limit : {rlim_t(256) << 10, rlim_t(bytes.size() - 1000)}) {
        SCOPED_TRACE(limit);
        ImageCaptureImpl::TiffPageWriter writer;
        ASSERT_TRUE(writer.Create(folder.string(), "Page", format));
        // A copy, because Path() gives a reference into the writer and the name is needed after
        // the page has been dropped.
        const std::string path = writer.Path();
        struct rlimit limited = before;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
        const bool fed = Feed(writer, bytes, 65536);
        // Finish is called only when all bytes were accepted; after a refused one the page is
        // already known to have failed.
        const bool finished = fed && writer.Finish();
        // Read at once: the calls that follow may set errno themselves.
        const int code = errno;
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_FALSE(finished);
        EXPECT_TRUE(writer.WriteFailed());
        EXPECT_EQ(EFBIG, code);
        // Finish removes the file itself when it fails, but it wasn't called if the feeding had
        // already stopped, so the page is dropped by hand.
        if (!fed)
            writer.Discard();
        EXPECT_FALSE(fs::exists(path));
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(ScannerTest, RequestsThatDoNotFitTheStateEndAtOnceWithAnError)
{
    // Made directly and kept in locals: the fixture's own scanner stays null, and TearDown has no
    // session to close.
    NSRef<ICScannerDevice> closed = ICScannerDevice::scannerWithSaneDevice(NSStr("test:1"), nullptr, nullptr);
    closed->setDelegate(recorder);
    closed->requestScan();
    // The refusal comes through the same callback as the end of a scan, so a caller waiting for
    // the end is not left hanging.
    ASSERT_TRUE(RunLoopUntil([&] { return recorder->scanDone; }));
    EXPECT_EQ(ICReturnInvalidState, recorder->scanError->code());

    NSRef<ICScannerDevice> missing = ICScannerDevice::scannerWithSaneDevice(NSStr("nosuch:0"), nullptr, nullptr);
    missing->setDelegate(recorder);
    missing->requestOpenSession();
    // A name that no backend knows fails through the opening callback; nothing is raised.
    ASSERT_TRUE(RunLoopUntil([&] { return recorder->openError; }));
    EXPECT_FALSE(missing->hasOpenSession());
    missing->setDelegate(nullptr);
    closed->setDelegate(nullptr);
    // A camera made from a name alone behaves differently from the scanners above: asking it for a
    // session raises at once.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ICCameraDevice::cameraWithName(NSStr("Camera"))->requestOpenSession(); }));
    EXPECT_EQ(ICDeviceTypeCamera, ICCameraDevice::cameraWithName(NSStr("Camera"))->type());
}

}  // namespace
