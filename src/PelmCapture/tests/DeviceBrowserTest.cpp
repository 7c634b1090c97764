// The capture window's device list on SANE's test backend: the devices it finds and one change of
// "availableDevices" per device message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Cocoa/NSRunLoop.h"
#include "PelmCapture/DeviceBrowser.h"
#include "RunLoopTesting.h"
#include "SaneTestConfig.h"

namespace {

// Checks the device list by running the main loop until SANE's test scanners have arrived, while
// an observer counts the change messages for "availableDevices". The observer is added before the
// loop runs, so that it hears of both devices, and is removed before the list is released.
class CChangeCounter : public NSObject {
public:
    int changes = 0;
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        if (keyPath->isEqualToString(NSStr("availableDevices")))
            changes++;
    }
};

std::vector<std::string> NamesOf(const NSArray* devices)
{
    std::vector<std::string> names;
    // The cast is unchecked, so the array must hold devices and nothing else.
    for (NSUInteger i = 0; i < devices->count(); i++)
        names.push_back(static_cast<ICDevice*>(devices->objectAtIndex(i))->name()->utf8());
    return names;
}

}  // namespace

TEST(CaptureDeviceList, FindsTheTestScannersAndAnnouncesEachChange)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("CaptureDeviceList-" + std::to_string(getpid()));
    SaneTesting::InstallPrivateConfig(root / "sane");
    NSRef<CZQDeviceBrowser> list = NSMake<CZQDeviceBrowser>();
    EXPECT_EQ(ICDeviceTypeMaskScanner | ICDeviceTypeMaskCamera | 0xFF00, list->browser()->browsedDeviceTypeMask());
    EXPECT_TRUE(list->browser()->isBrowsing());
    NSRef<CChangeCounter> counter = NSMake<CChangeCounter>();
    list->addObserver(counter, NSStr("availableDevices"), 0, nullptr);
    // The wait's result isn't tested here: after 30 seconds without two devices, the comparison of
    // names below fails instead.
    SaneTesting::RunLoopUntil([&] { return list->availableDevices()->count() >= 2; }, 30);
    EXPECT_EQ((std::vector<std::string>{"test:0", "test:1"}), NamesOf(list->availableDevices()));
    // Two devices give two messages, one for each arrival; a list announced once as a whole would
    // count 1.
    EXPECT_EQ(2, counter->changes);
    // The temporary that valueForKey returns lives to the end of this statement, so the array is
    // retained for use after it.
    NSRef<NSArray> byKey = NSRef<NSArray>::retain(static_cast<NSArray*>(list->valueForKey(NSStr("availableDevices")).get()));
    EXPECT_EQ(2u, byKey->count());
    list->removeObserver(counter, NSStr("availableDevices"));
    list = nullptr;
    std::filesystem::remove_all(root);
}
