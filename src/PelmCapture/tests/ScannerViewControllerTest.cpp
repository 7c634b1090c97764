// The scanner pane on SANE's test scanner: opening runs the overview into the scan-area view, the
// menus follow the unit, paper sizes keep their tags, size changes make the size type custom, and
// the capture window hears busy, ready and the scanned file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "CaptureViewTesting.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSUserDefaults.h"
#include "ImageCapture/ICDeviceBrowser.h"
#include "PelmCapture/ScannerViewController.h"
#include "SaneTestConfig.h"

namespace fs = std::filesystem;

class CWindowSide : public CDeviceViewControllerDelegate {
public:
    std::vector<std::string> heard;
    std::vector<std::string> files;
    bool answersSelector(SEL) const override { return true; }
    void deviceViewControllerDidCloseDevice(CDeviceViewController*) override { heard.push_back("closed"); }
    void deviceViewControllerDidBecomeBusy(CDeviceViewController*) override { heard.push_back("busy"); }
    void deviceViewControllerDidResignBusy(CDeviceViewController*) override { heard.push_back("free"); }
    void deviceViewControllerDidBecomeReadyForImport(CDeviceViewController*) override { heard.push_back("ready"); }
    void deviceViewControllerDidResignReadyForImport(CDeviceViewController*) override { heard.push_back("not ready"); }
    void deviceViewControllerWillBeginReceiveFiles(CDeviceViewController*) override { heard.push_back("begin"); }
    void deviceViewControllerDidReceiveFile(CDeviceViewController*, NSURL* url) override
    {
        heard.push_back("file");
        files.push_back(url->path()->utf8());
    }
    void deviceViewControllerDidEndReceiveFiles(CDeviceViewController*) override { heard.push_back("end"); }
    int Count(const std::string& what) const { return int(std::count(heard.begin(), heard.end(), what)); }
};

namespace {


std::vector<NSInteger> TagsOf(NSPopUpButton* button)
{
    std::vector<NSInteger> tags;
    for (NSInteger i = 0; i < button->numberOfItems(); i++)
        if (!button->itemAtIndex(i)->isSeparatorItem())
            tags.push_back(button->itemAtIndex(i)->tag());
    return tags;
}

}  // namespace

class ScannerPane : public SaneSuite {
protected:
    void SetUp() override
    {
        SaneSuite::SetUp();
        device = TestScanner("test:0");
        ASSERT_TRUE(device);
        pane = NSMake<CScannerViewController>();
        window = ShownWindow(NSMakeRect(0, 0, 640, 620), pane->view());
        side = NSMake<CWindowSide>();
        pane->setDelegate(side);
        pane->deviceController()->setDownloadsURL(NSURL::fileURLWithPath(NSStr(Downloads().string()), true));
        pane->setDevice(device);
    }
    void TearDown() override
    {
        if (pane->deviceController() && pane->deviceController()->state() == CDeviceController::S_Ready) {
            pane->closeDevice();
            RunRealUntil([&] { return side->Count("closed") > 0; });
        }
        pane = nullptr;
        SaneSuite::TearDown();
    }
    void OpenWithOverview()
    {
        NSLogSetEcho(getenv("CAPTURE_ECHO") != nullptr);
        pane->openDevice();
        ASSERT_TRUE(RunRealUntil([&] { return pane->imageView()->image() != nullptr && !pane->overlay()->targetView(); }));
    }
    NSRef<ICDevice> device;
    NSRef<CScannerViewController> pane;
    NSRef<NSWindow> window;
    NSRef<CWindowSide> side;
};

TEST_F(ScannerPane, OpensRunsTheOverviewAndFillsTheMenus)
{
    OpenWithOverview();
    // 200 mm at 150 dpi.
    EXPECT_NEAR(1181, pane->imageView()->image()->size().width, 1);
    EXPECT_EQ((std::vector<NSInteger>{0, 3}), TagsOf(pane->functionalUnitPopUpButton));
    EXPECT_EQ((std::vector<NSInteger>{0, 1, 2}), TagsOf(pane->colorModePopUpButton));
    EXPECT_EQ((std::vector<NSInteger>{1, 0}), TagsOf(pane->measurmentUnitPopUpButton));
    // The menus show the session's settings through their bindings.
    EXPECT_EQ(0, pane->functionalUnitPopUpButton->selectedTag());
    EXPECT_EQ(NSInteger(pane->deviceController()->scannerScanResolution()), pane->scanResolutionPopUpButton->selectedTag());
    EXPECT_EQ(1, pane->scanAreaPopUpButton->selectedTag());
    EXPECT_TRUE(pane->scannerOptionsEnabled());
    EXPECT_TRUE(pane->imageView()->enabled());
    // The unit is selected (and the overview started) while the device gets ready: the window stays
    // busy, with no import offered, until the overview has ended (a scan asked for meanwhile would
    // be refused by the busy device).
    EXPECT_EQ((std::vector<std::string>{"busy", "busy", "free", "ready"}), side->heard);

    // Paper sizes: tags are 2 + the place in the whole sorted list, offered only when they fit the bed.
    const std::vector<std::string>& names = pane->paperSizeTypeNames();
    ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
    std::vector<NSInteger> tags = TagsOf(pane->scanAreaPopUpButton);
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(0, tags[0]);
    EXPECT_EQ(1, tags[1]);
    auto tagOf = [&](const char* name) { return NSInteger(2 + (std::find(names.begin(), names.end(), name) - names.begin())); };
    EXPECT_NE(tags.end(), std::find(tags.begin(), tags.end(), tagOf("A6")));
    EXPECT_EQ(tags.end(), std::find(tags.begin(), tags.end(), tagOf("A4")));  // 8.27 × 11.69 in on a 7.9 in bed
    EXPECT_EQ(tags.end(), std::find(tags.begin(), tags.end(), tagOf("US Letter")));

    // A stored size type beyond the table counts as custom.
    pane->setScanAreaSizeType(NSInteger(2 + names.size()));
    EXPECT_EQ(0, pane->scanAreaSizeType());
    // A paper size keeps its type; changing the size makes it custom, a move does not.
    pane->setScanAreaSizeType(tagOf("A6"));
    EXPECT_EQ(tagOf("A6"), pane->scanAreaSizeType());
    EXPECT_NEAR(4.13 * 150, pane->scanArea().size.width, 1);
    EXPECT_EQ(13u, pane->deviceController()->documentType());
    NSRect moved = pane->scanArea();
    moved.origin.x += 50;
    pane->setScanArea(moved);
    EXPECT_EQ(tagOf("A6"), pane->scanAreaSizeType());
    EXPECT_TRUE(NSEqualRects(moved, pane->imageView()->selectedArea()));
    pane->imageView()->setSelectedArea(NSMakeRect(10, 10, 300, 300));  // as a drag reports it
    EXPECT_EQ(0, pane->scanAreaSizeType());
    EXPECT_TRUE(NSEqualRects(NSMakeRect(10, 10, 300, 300), pane->scanArea()));

    // Centimetres retitle the paper sizes with their millimetres / 10.
    pane->setMeasurmentUnit(1);
    const NSInteger index = pane->scanAreaPopUpButton->indexOfItemWithTag(tagOf("A6"));
    ASSERT_GE(index, 0);
    EXPECT_EQ("A6 (10.50 x 14.80 " + MSG_SCAN_MEASURMENT_UNIT_CM->utf8() + ")",
              pane->scanAreaPopUpButton->itemAtIndex(index)->title()->utf8());
}

// What the user chooses in a menu becomes the setting the menu shows, as the display's widget
// chooses (a flatbed scan of the bed's area: the paper sizes that fit it).
TEST_F(ScannerPane, AChoiceInAMenuBecomesItsSetting)
{
    OpenWithOverview();
    struct Case {
        const char* menu;
        NSPopUpButton* button;
        NSInteger tag;
        std::function<NSInteger()> setting;
    };
    const std::vector<std::string>& names = pane->paperSizeTypeNames();
    const NSInteger a6 = NSInteger(2 + (std::find(names.begin(), names.end(), "A6") - names.begin()));
    const Case cases[] = {
        {"resolution", pane->scanResolutionPopUpButton, 200,
         [&] { return NSInteger(pane->deviceController()->scannerScanResolution()); }},
        {"colour mode", pane->colorModePopUpButton, 1, [&] { return NSInteger(pane->colorMode()); }},
        {"measurement unit", pane->measurmentUnitPopUpButton, 0, [&] { return pane->measurmentUnit(); }},
        {"scan area", pane->scanAreaPopUpButton, a6, [&] { return pane->scanAreaSizeType(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_NE(c.tag, c.setting()) << "the case changes nothing";
        const NSInteger index = c.button->indexOfItemWithTag(c.tag);
        ASSERT_GE(index, 0);
        c.button->chooseItemAtIndex(index);
        EXPECT_EQ(c.tag, c.setting());
        EXPECT_EQ(c.tag, c.button->selectedTag());
    }
    // The feeder is selected on the device, then shown.
    pane->functionalUnitPopUpButton->chooseItemAtIndex(pane->functionalUnitPopUpButton->indexOfItemWithTag(3));
    EXPECT_TRUE(RunRealUntil([&] { return pane->deviceController()->scannerFunctionalUnitType() == 3; }));
}

// The image view shows the overview through the colour mode's filter, drawn anew when the mode
// changes, at the overview's size.
TEST_F(ScannerPane, TheOverviewIsShownThroughTheColourModesFilter)
{
    OpenWithOverview();
    NSImage* before = pane->imageView()->image();
    for (int mode : {1, 2, 0}) {
        pane->setColorMode(mode);
        EXPECT_EQ(mode, pane->previewColorFilter());
        NSImage* shown = pane->imageView()->image();
        ASSERT_TRUE(shown) << mode;
        EXPECT_NE(before, shown) << "drawn anew for mode " << mode;
        EXPECT_NEAR(1181, shown->size().width, 1) << mode;
        before = shown;
    }
    // The same mode again draws nothing new.
    pane->setColorMode(0);
    EXPECT_EQ(before, pane->imageView()->image());
}

TEST_F(ScannerPane, ScansOneFileAndTellsTheWindow)
{
    OpenWithOverview();
    pane->setScanArea(NSMakeRect(0, 0, 300, 150));
    side->heard.clear();
    pane->startScan(nullptr);
    ASSERT_TRUE(RunRealUntil([&] { return side->Count("end") == 1; }));
    EXPECT_EQ((std::vector<std::string>{"busy", "begin", "file", "end", "free"}), side->heard);
    ASSERT_EQ(1u, side->files.size());
    EXPECT_TRUE(fs::exists(side->files[0]));
    EXPECT_TRUE(pane->scannerOptionsEnabled());
}

// A busy scanner becomes the busy placeholder; any other device error is shown to the user once.
TEST_F(ScannerPane, DeviceErrorsOtherThanBusyAreShownInAnAlert)
{
    NSAlertResponder::setEchoToStderr(false);
    NSAlertResponder::reset();
    auto error = [](NSInteger code, const char* text) {
        NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject(NSStr(text), NSLocalizedDescriptionKey);
        return NSError::errorWithDomain(NSStr("test"), code, info);
    };
    pane->deviceDidEncounterError(device, error(-9925, "Device busy"));
    EXPECT_TRUE(NSAlertResponder::questions().empty());
    EXPECT_EQ("Device busy", pane->placeholderView()->text()->utf8());
    pane->deviceDidEncounterError(device, error(-9923, "Error during device I/O"));
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_EQ("Error during device I/O", NSAlertResponder::questions()[0].messageText);
    NSAlertResponder::reset();
}

TEST(ScannerPaneSupport, DocumentTypesAndNumberLimits)
{
    struct Name {
        const char* name;
        NSUInteger type;
    };
    for (const Name& n : {Name{"ICScannerDocumentTypeA4", 1}, Name{"ICScannerDocumentTypeUSLetter", 3},
                          Name{"ICScannerDocumentType10", 25}, Name{"ICScannerDocumentTypeLF", 78},
                          Name{"ICScannerDocumentTypeA0", 0}, Name{"", 0}, Name{"icscannerdocumenttypea4", 0}})
        EXPECT_EQ(n.type, CScannerViewController::documentTypeFromName(NSStr(n.name))) << n.name;
    struct Limit {
        double value, min, max, expected;
    };
    for (const Limit& l : {Limit{100, 150, 1181, 150}, Limit{2000, 150, 1181, 1181}, Limit{500, 150, 1181, 500},
                           Limit{500, 150, 100, 150}}) {
        NSRef<NSNumber> in = NSNumber::numberWithDouble(l.value);
        NSRef<NSNumber> out = CScannerViewController::validateNumber(in, float(l.min), float(l.max));
        EXPECT_DOUBLE_EQ(l.expected, out->doubleValue());
        if (l.expected == l.value) {
            EXPECT_EQ(in.get(), out.get());  // the same number object
        }
    }
}
