// The capture window on SANE's test scanners: the device pop-up, a scan through the import button
// reaching the delegate as one file, device changes through the pop-up, the accessory view's room
// and controls that stay disabled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "CaptureViewTesting.h"
#include "Cocoa/NSUserDefaults.h"
#include "PelmCapture/ScannerViewController.h"
#include "PelmCapture/SourceWindowController.h"
#include "SaneTestConfig.h"

namespace fs = std::filesystem;

// Collects the paths of the files the window hands over. It answers for that one message alone, so
// the window has to work with a delegate that takes no other.
class CFileCollector : public CSourceWindowControllerDelegate {
public:
    std::vector<std::string> files;
    bool answersSelector(SEL s) const override { return sel_isEqual(s, "sourceWindowController:didReceiveFile:"); }
    void sourceWindowControllerDidReceiveFile(CSourceWindowController*, NSURL* url) override { files.push_back(url->path()->utf8()); }
};

namespace {


// Gives the titles in menu order, separators included, so a stray entry would make the comparison
// fail.
std::vector<std::string> Titles(NSPopUpButton* button)
{
    std::vector<std::string> titles;
    for (NSInteger i = 0; i < button->numberOfItems(); i++)
        titles.push_back(button->itemAtIndex(i)->title()->utf8());
    return titles;
}

}  // namespace

class CaptureWindow : public SaneSuite {
protected:
    void SetUp() override
    {
        SaneSuite::SetUp();
        controller = NSMake<CSourceWindowController>();
        collector = NSMake<CFileCollector>();
        controller->setDelegate(collector);
        controller->setDownloadsURL(NSURL::fileURLWithPath(NSStr(Downloads().string()), true));
        controller->showWindow(nullptr);
        // The device list fills while the event loop runs. The tests pick scanners by index, so
        // both must be listed before a test starts.
        ASSERT_TRUE(RunRealUntil([&] { return controller->deviceBrowser()->availableDevices()->count() == 2; }));
    }
    void TearDown() override
    {
        // A window without a pane has no session to end. Otherwise the loop runs for 0.3 s after
        // the close, so that the device's answers can arrive while the controller still exists.
        if (controller->currentDeviceViewController()) {
            controller->closeWithReturnCode(0);
            RunRealUntil([] { return false; }, 0.3);
        }
        controller = nullptr;
        SaneSuite::TearDown();
    }
    ICDevice* Device(NSInteger index) const
    {
        return static_cast<ICDevice*>(controller->availableDevicesButton->itemAtIndex(index)->representedObject());
    }
    CScannerViewController* Pane() const
    {
        // Null when no pane is shown or when the pane is not a scanner's, so callers test it
        // first.
        return dynamic_cast<CScannerViewController*>(controller->currentDeviceViewController());
    }
    bool OverviewShown() const
    {
        // An image alone is not enough, as the pane may still be busy. With the import button and
        // the pop-up enabled too, a test can start a scan or change the device at once.
        return Pane() && Pane()->imageView()->image() && controller->importButton->isEnabled() &&
               controller->availableDevicesButton->isEnabled();
    }
    NSRef<CSourceWindowController> controller;
    NSRef<CFileCollector> collector;
};

TEST_F(CaptureWindow, ScansThroughTheImportButtonIntoOneFile)
{
    EXPECT_EQ((std::vector<std::string>{"test:0...", "test:1..."}), Titles(controller->availableDevicesButton));
    // Scanners are listed, none chosen yet: the pane says so, not that there is none.
    EXPECT_EQ(MSG_NO_CAMERA_OR_SCANNER_SELECTED->utf8(), controller->deviceViewContainer->placeholderString()->utf8());
    controller->availableDevicesButton->chooseItemAtIndex(0);
    ASSERT_TRUE(RunRealUntil([&] { return OverviewShown(); }));
    EXPECT_EQ(Pane()->view(), controller->deviceViewContainer->contentView());
    EXPECT_EQ(MSG_SCAN_START->utf8(), controller->importButton->title()->utf8());
    Pane()->setScanArea(NSMakeRect(30, 60, 300, 450));
    controller->importButton->performClick(nullptr);
    // The title must change within the click itself, since the event loop has not run yet.
    EXPECT_EQ(MSG_SCAN_STOP->utf8(), controller->importButton->title()->utf8());
    ASSERT_TRUE(RunRealUntil([&] { return !collector->files.empty() && controller->importButton->isEnabled(); }));
    // One file has already arrived; this extra time would let a wrongly sent second one show up
    // before the count.
    RunRealUntil([] { return false; }, 0.2);
    ASSERT_EQ(1u, collector->files.size());
    EXPECT_TRUE(fs::exists(collector->files[0]));
    EXPECT_EQ(Downloads(), fs::path(collector->files[0]).parent_path());
    EXPECT_EQ(MSG_SCAN_START->utf8(), controller->importButton->title()->utf8());
    EXPECT_TRUE(controller->importButton->isEnabled());
}

TEST_F(CaptureWindow, ThePopUpSwitchesDevicesAndTheShownOneChangesNothing)
{
    controller->availableDevicesButton->chooseItemAtIndex(0);
    ASSERT_TRUE(RunRealUntil([&] { return OverviewShown(); }));
    // Kept for comparing addresses only. The pane may be gone after the switch, so it must not be
    // used through this pointer.
    CDeviceViewController* first = controller->currentDeviceViewController();
    // The device already shown: nothing changes, and the end of its session still closes the window.
    controller->availableDevicesButton->chooseItemAtIndex(0);
    EXPECT_EQ(first, controller->currentDeviceViewController());
    // Closing the old pane to make way for another device must not close the window. Choosing the
    // shown device starts no such change, so the answer stays true.
    EXPECT_TRUE(controller->shouldCloseWindow());
    // Another device: the old pane closes first, then the new one opens.
    controller->availableDevicesButton->chooseItemAtIndex(1);
    // The old pane already meets the first condition, so the wait also asks for a different pane.
    // Without that it could end before the switch has happened.
    ASSERT_TRUE(RunRealUntil([&] { return OverviewShown() && controller->currentDeviceViewController() != first; }));
    EXPECT_EQ(Device(1), controller->device());
    EXPECT_EQ("test:1...", controller->availableDevicesButton->titleOfSelectedItem()->utf8());
    EXPECT_TRUE(controller->window()->isVisible());

    // The session ends on its own: the window closes and forgets the device, which can be opened again.
    ICDevice* shown = controller->device();
    // The pane is closed directly, not through the window, which has to notice the end of the
    // session itself.
    controller->currentDeviceViewController()->closeDevice();
    ASSERT_TRUE(RunRealUntil([&] { return !controller->currentDeviceViewController(); }));
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(nullptr, controller->device());
    controller->setDevice(shown);
    // The pane must be there as soon as the device is set, while its overview comes later.
    ASSERT_NE(nullptr, controller->currentDeviceViewController());
    ASSERT_TRUE(RunRealUntil([&] { return OverviewShown(); }));
}

TEST_F(CaptureWindow, AccessoryViewTakesItsRoomAndDisabledControlsStayDisabled)
{
    const NSRect loaded = controller->deviceViewContainer->frame();
    NSRef<NSView> accessory = NSMake<NSView>(NSMakeRect(0, 0, 300, 80));
    NSRef<NSButton> off = NSMake<NSButton>(NSMakeRect(0, 0, 80, 30));
    NSRef<NSButton> on = NSMake<NSButton>(NSMakeRect(100, 0, 80, 30));
    off->setEnabled(false);
    accessory->addSubview(off);
    accessory->addSubview(on);
    controller->setAccessoryView(accessory);
    EXPECT_DOUBLE_EQ(loaded.size.height - 80, controller->deviceViewContainer->frame().size.height);
    EXPECT_DOUBLE_EQ(80, controller->accessoryViewContainer->frame().size.height);
    NSRef<NSView> smaller = NSMake<NSView>(NSMakeRect(0, 0, 300, 50));
    controller->setAccessoryView(smaller);
    // The room is taken from the height as loaded, not from what the first view left. If the
    // container began at 400, it would go to 320 and then to 350, not to 270.
    EXPECT_DOUBLE_EQ(loaded.size.height - 50, controller->deviceViewContainer->frame().size.height);

    controller->enableSubviewsOfView(accessory, false);
    EXPECT_FALSE(on->isEnabled());
    controller->enableSubviewsOfView(accessory, true);
    EXPECT_TRUE(on->isEnabled());
    // This button was off before the controls were disabled, so enabling them again must not turn
    // it on. The other one was on and comes back.
    EXPECT_FALSE(off->isEnabled());
}
