// Per-device settings in private user defaults.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Cocoa/NSException.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "PelmCapture/DeviceOptions.h"

namespace {

namespace fs = std::filesystem;

// Options with defaults of their own, as a scanner's are.
class CTestOptions : public CDeviceOptions {
public:
    // Two entries of different types. A new device's stored entry holds these and the IsDefaultKey
    // flag, which makes the count of 3 checked below.
    NSRef<NSDictionary> defaultOptions() const override
    {
        NSRef<NSMutableDictionary> defaults = NSMutableDictionary::dictionary();
        defaults->setObject(NSNumber::numberWithInteger(300), NSStr("Resolution"));
        defaults->setObject(NSNumber::numberWithBool(true), NSStr("Duplex"));
        return defaults;
    }
};

class Observer : public NSObject {
public:
    // Keys are kept in the order heard, so a test can check which change was announced first.
    std::vector<std::string> keys;
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        keys.push_back(keyPath->utf8());
    }
};

class DeviceOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("DeviceOptions-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would bring old settings into the
        // test.
        fs::remove_all(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // The reset follows setenv so that the standard defaults are made anew from the private
        // folder. The default values are registered after it, on the new object.
        NSUserDefaults::resetStandardUserDefaults();
        CPreferences::registerDefaultValues();
    }
    void TearDown() override
    {
        // The defaults are reset while the folder still exists, and the folder is removed last.
        NSUserDefaults::resetStandardUserDefaults();
        fs::remove_all(folder);
    }
    // The caller gets the reference, and the moment it lets go matters: the object writes its
    // device's entry back to the user defaults when it is released.
    NSRef<CTestOptions> Options(const char* id)
    {
        NSRef<CTestOptions> options = NSMake<CTestOptions>();
        options->initWithDeviceID(NSStr(id));
        return options;
    }
    NSDictionary* Stored(const char* id)
    {
        NSRef<NSDictionary> all = NSUserDefaults::standardUserDefaults()->dictionaryForKey(DeviceOptionsKey);
        // The fixture keeps the dictionary alive because the returned pointer is borrowed from it.
        // The next call replaces it, so a result must be used before then.
        stored = all;
        // Null stands for three cases: nothing stored at all, no entry for this device, or an
        // entry that is no dictionary.
        return all ? dynamic_cast<NSDictionary*>(all->objectForKey(NSStr(id))) : nullptr;
    }
    fs::path folder;
    NSRef<NSDictionary> stored;
};

TEST_F(DeviceOptionsTest, ANewDeviceGetsTheDefaultsAndKeepsThemAfterItsRelease)
{
    // Before the first device there is no dictionary at all, rather than an empty one.
    EXPECT_FALSE(CDeviceOptions::allDevices());
    EXPECT_EQ(0.5f, NSUserDefaults::standardUserDefaults()->floatForKey(ImportViewZoomKey));
    EXPECT_EQ(1, NSUserDefaults::standardUserDefaults()->integerForKey(ImportViewModeKey));
    {
        NSRef<CTestOptions> options = Options("A");
        EXPECT_TRUE(options->isDefault());
        EXPECT_EQ(300, options->integerForKey(NSStr("Resolution")));
        // A key in neither the entry nor the defaults reads as 0 or false and doesn't throw.
        EXPECT_EQ(0, options->integerForKey(NSStr("Missing")));
        EXPECT_FALSE(options->boolForKey(NSStr("Missing")));
    }
    // The options object is gone by now, so this reads what it left in the user defaults.
    NSDictionary* entry = Stored("A");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(3u, entry->count());
    EXPECT_TRUE(static_cast<NSNumber*>(entry->objectForKey(IsDefaultKey))->boolValue());
    ASSERT_EQ(1u, CDeviceOptions::allDevices()->count());
}

TEST_F(DeviceOptionsTest, ChangesAreObservedAndEndTheDefaultsUntilAReset)
{
    NSRef<CTestOptions> options = Options("B");
    NSRef<Observer> observer = NSMake<Observer>();
    for (const char* key : {"Resolution", "isDefault", "Extra"})
        options->addObserver(observer, NSStr(key), NSKeyValueObservingOptionNew, nullptr);
    options->setInteger(300, NSStr("Resolution"));
    EXPECT_TRUE(observer->keys.empty()) << "an equal value changes nothing";
    EXPECT_TRUE(options->isDefault());
    options->setInteger(600, NSStr("Resolution"));
    // The changed key is announced before "isDefault", and the equal value set earlier added
    // nothing to the list.
    EXPECT_EQ((std::vector<std::string>{"Resolution", "isDefault"}), observer->keys);
    EXPECT_FALSE(options->isDefault());
    options->setObject(nullptr, NSStr("Extra"));
    // The flag was already false, so this removal doesn't announce "isDefault" again and "Extra"
    // is the last key.
    EXPECT_EQ("Extra", observer->keys.back()) << "a removal is told even for an absent entry";
    options->setFloat(2.5f, NSStr("Extra"));
    // Extra is given a value first, so that the null read after the reset proves a removal and not
    // just an entry that never existed.
    options->resetToDefaults();
    EXPECT_TRUE(options->isDefault());
    EXPECT_EQ(300, options->integerForKey(NSStr("Resolution")));
    EXPECT_EQ(nullptr, options->objectForKey(NSStr("Extra"))) << "entries outside the defaults go";
    // The observers are taken off while the options object still lives; it is released at the end
    // of the test.
    for (const char* key : {"Resolution", "isDefault", "Extra"})
        options->removeObserver(observer, NSStr(key));
}

TEST_F(DeviceOptionsTest, EachDeviceKeepsItsOwnEntriesAndDamagedOnesReadAsDefaults)
{
    {
        NSRef<CTestOptions> c = Options("C");
        c->setInteger(1200, NSStr("Resolution"));
        NSRef<CTestOptions> d = Options("D");
        // Both objects are released at the end of this block, D first, and each must leave the
        // other's entry in the shared dictionary.
        d->setBool(false, NSStr("Duplex"));
    }
    NSRef<CTestOptions> c = Options("C");
    EXPECT_EQ(1200, c->integerForKey(NSStr("Resolution")));
    EXPECT_FALSE(c->isDefault());
    // Asks for the object because boolForKey would give false for a missing entry as well as for
    // the stored false.
    EXPECT_TRUE(Options("D")->objectForKey(NSStr("Duplex")) != nullptr);

    // An entry that is no dictionary, and one that is empty: a new device, the others kept.
    NSRef<NSMutableDictionary> all = NSUserDefaults::standardUserDefaults()->dictionaryForKey(DeviceOptionsKey)->mutableCopy();
    all->setObject(NSStr("garbage"), NSStr("E"));
    all->setObject(NSDictionary::dictionary(), NSStr("F"));
    NSUserDefaults::standardUserDefaults()->setObject(all, DeviceOptionsKey);
    for (const char* id : {"E", "F"}) {
        // Each damaged object is released at the end of its round, so E and F have no living
        // object left when all devices are removed below.
        NSRef<CTestOptions> damaged = Options(id);
        EXPECT_TRUE(damaged->isDefault()) << id;
        EXPECT_EQ(300, damaged->integerForKey(NSStr("Resolution"))) << id;
    }
    EXPECT_EQ(1200, Options("C")->integerForKey(NSStr("Resolution")));

    // After everything is removed, a living object writes back only its own device.
    CDeviceOptions::removeAllDevices();
    EXPECT_FALSE(CDeviceOptions::allDevices());
    c = nullptr;
    // One entry means that releasing c brought back C alone; D, E and F stay removed.
    ASSERT_EQ(1u, CDeviceOptions::allDevices()->count());
    EXPECT_NE(nullptr, Stored("C"));
}

TEST_F(DeviceOptionsTest, AnOptionsObjectNeedsADeviceIdentifier)
{
    NSRef<CTestOptions> options = NSMake<CTestOptions>();
    try {
        options->initWithDeviceID(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ("Invalid parameter not satisfying: deviceIDString", e.reason()->utf8());
    }
}

}  // namespace
