// Setup values over the settings store: defaults, text forms, cached values and list settings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PObj/Setup.h"
#include "PObj/StringLists.h"

namespace {

// Points the store at a fresh configuration folder for each test.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-setup-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }
    std::string StoreText(const char* file = "UserSettings.ini")
    {
        std::ifstream in(folder + "/Pelmark/" + file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
};

template <typename T>
void DefaultCycle(PObj::CSetup<T>& setting, const T& value)
{
    const T defaultValue = setting.GetDefault();
    EXPECT_TRUE(setting.Get() == defaultValue);
    setting.Set(value);
    EXPECT_TRUE(setting.Get() == value);
    setting.SetDefault();
    EXPECT_TRUE(setting.Get() == defaultValue);
}

TEST_F(SetupTest, EveryTypeGoesThroughTheDefaultCycle)
{
    PObj::CSetup<PObj::CUnicodeString> text(L"Test String", L"String", L"Hello !");
    DefaultCycle(text, PObj::CUnicodeString(L"qwqw"));
    DefaultCycle(text, PObj::CUnicodeString(L" "));
    DefaultCycle(text, PObj::CUnicodeString(L"abc\u00E0\u03BD\u0430\u51D0 = ;%0A\n[x]"));
    DefaultCycle(text, PObj::CUnicodeString(L'a', 2000));
    PObj::CSetup<int> number(L"Test Int", L"Int", -1, PObj::ST_Machine);
    DefaultCycle(number, 4095);
    PObj::CSetup<bool> flag(L"Sec 1", L"Key 0", false);
    DefaultCycle(flag, true);
    PObj::CSetup<double> real(L"Sec 2", L"KeyDouble", 0.145);
    DefaultCycle(real, 1.3);
    PObj::CSetup<short> small(L"Test", L"Short", -1);
    DefaultCycle(small, static_cast<short>(120));
    PObj::CSetup<PObj::rational> ratio(L"Sec 0", L"KeyRat", PObj::rational(251, 112));
    DefaultCycle(ratio, PObj::rational(3, 5));
    ratio.Set(PObj::rational(12984, 21640));
    EXPECT_TRUE(ratio.Get() == PObj::rational(3, 5));
    PObj::CSetup<PObj::CRect> rect(L"Test", L"Rect", PObj::CRect());
    DefaultCycle(rect, PObj::CRect(1, 2, 3, 4));
    PObj::CSetup<PObj::CSize> size(L"Test", L"Size", PObj::CSize());
    DefaultCycle(size, PObj::CSize(1, 2));
    PObj::CSetup<PObj::CPoint> point(L"Test", L"Point", PObj::CPoint());
    DefaultCycle(point, PObj::CPoint(1, 2));
}

TEST_F(SetupTest, StoredTextIsReadableAndUnparsableTextGivesTheDefault)
{
    PObj::CSetup<int> number(L"Test Int", L"Int", -1);
    EXPECT_FALSE(number.IsStored());
    EXPECT_EQ(PObj::CUnicodeString(L"-1"), number.GetDefaultString());
    number.Set(4095);
    EXPECT_EQ("; Pelmark settings\n[Software\\Zarvo\\Pelmark\\Test Int]\nInt=4095\n", StoreText());

    // Another kind of setting on the same value name writes text that is not a number.
    PObj::CSetup<PObj::CUnicodeString> text(L"test int", L"INT", L"");
    text.Set(L"many");
    EXPECT_EQ(-1, number.Get());
    number.Set(4095);
    EXPECT_EQ(4095, number.Get());
    number.SetDefault();
    EXPECT_EQ(-1, number.Get());

    PObj::CSetup<PObj::CSize> size(L"Test", L"Size", PObj::CSize(3, 4));
    PObj::CSetup<PObj::CUnicodeString>(L"Test", L"Size", L"").Set(L"3,4");
    EXPECT_TRUE(size.Get() == PObj::CSize(3, 4));
}

TEST_F(SetupTest, StorageTypesChooseStoreAndSection)
{
    PObj::CSetup<PObj::CUnicodeString> absoluteUser(L"Software\\Zarvo\\Test Pelm ObjectsValues", L"Value", L"Default",
                                                     PObj::ST_UserAbsolute);
    PObj::CSetup<int> absoluteMachine(L"Software\\Zarvo\\Test Pelm ObjectsValues", L"Value", 20,
                                      PObj::ST_MachineAbsolute);
    absoluteUser.Set(L"ABCD");
    absoluteMachine.Set(30);
    EXPECT_EQ(PObj::CUnicodeString(L"ABCD"), absoluteUser.Get());
    EXPECT_EQ(30, absoluteMachine.Get());
    EXPECT_NE(std::string::npos, StoreText("UserSettings.ini").find("[Software\\Zarvo\\Test Pelm ObjectsValues]\nValue=ABCD\n"));
    EXPECT_NE(std::string::npos, StoreText("MachineSettings.ini").find("[Software\\Zarvo\\Test Pelm ObjectsValues]\nValue=30\n"));

    PObj::CSetup<PObj::CUnicodeString> machine(L"Test", L"Test", L"Default", PObj::ST_Machine, PObj::SRV_64Bit);
    machine.SetDefault();
    PObj::CUnicodeString stored;
    EXPECT_TRUE(PObj::ReadSetupValue(true, PObj::GetMachineRegistrySection() + L"\\Test", L"test", stored));
    EXPECT_EQ(PObj::CUnicodeString(L"Default"), stored);
    machine.DeleteValue();
    EXPECT_FALSE(machine.IsStored());
}

TEST_F(SetupTest, CachedValuesAreReadOnceUntilTheCacheIsReset)
{
    PObj::CCacheSetup<double> cached(L"Sec 2", L"KeyDouble", 0.145);
    PObj::CSetup<double> plain(L"Sec 2", L"KeyDouble", 0.145);
    EXPECT_EQ(0.145, cached.Get());
    plain.Set(2.5);  // behind the cache's back
    EXPECT_EQ(0.145, cached.Get());
    cached.ResetCache();
    EXPECT_EQ(2.5, cached.Get());
    cached.Set(1.3);
    EXPECT_EQ(1.3, plain.Get());
    EXPECT_EQ(1.3, cached.Get());

    PObj::CCacheSetup<PObj::CUnicodeString> text(L"Section", L"Key", L"ABCD");
    EXPECT_EQ(PObj::CUnicodeString(L"ABCD"), text.Get());
    text.Set(L"");
    EXPECT_TRUE(text.Get().IsEmpty());
    text.SetDefault();
    text.ResetCache();
    EXPECT_EQ(PObj::CUnicodeString(L"ABCD"), text.Get());
}

TEST_F(SetupTest, CachedValuesShareTheOneCacheLock)
{
    PObj::CCacheSetup<int> number(L"Sec 2", L"KeyIntCache", 145);
    PObj::CCacheSetup<PObj::CUnicodeString> text(L"Section", L"CacheUnicode", L"Test");
    EXPECT_EQ(145, number.Get());  // cached from now on

    std::atomic<bool> textRead(false);
    std::thread reader;
    {
        std::lock_guard<std::recursive_mutex> held(PObj::getCacheSetupSection());
        // A cached int is answered without the lock...
        int seen = 0;
        std::thread([&] { seen = number.Get(); }).join();
        EXPECT_EQ(145, seen);
        // ...a value not cached yet waits for it.
        reader = std::thread([&] {
            text.Get();
            textRead = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(textRead);
    }
    reader.join();
    EXPECT_TRUE(textRead);
}

template <typename TArray>
void Fill(TArray& array, std::initializer_list<typename TArray::TElement> items)
{
    array.DeleteAll();
    for (const auto& item : items)
        array.Add(item);
}

TEST_F(SetupTest, ListSettingsMaskCommasAndBackslashes)
{
    PObj::CStringListSetup list(L"Test", L"ArrayString");
    PObj::CUnicodeStringArray array;
    Fill(array, {PObj::CUnicodeString(L"left over")});
    list.Get(array);
    EXPECT_EQ(0, array.Size());

    Fill(array, {PObj::CUnicodeString(L"abcd\\"), PObj::CUnicodeString(L"a,b,c"), PObj::CUnicodeString(L"d,"),
                 PObj::CUnicodeString()});
    list.Set(array);
    EXPECT_EQ(PObj::CUnicodeString(L"abcd\\\\,a\\,b\\,c,d\\,,"), list.GetString());
    array.DeleteAll();
    list.Get(array);
    ASSERT_EQ(4, array.Size());
    EXPECT_EQ(PObj::CUnicodeString(L"abcd\\"), array[0]);
    EXPECT_EQ(PObj::CUnicodeString(L"a,b,c"), array[1]);
    EXPECT_EQ(PObj::CUnicodeString(L"d,"), array[2]);
    EXPECT_TRUE(array[3].IsEmpty());
    list.SetDefault();
    list.Get(array);
    EXPECT_EQ(0, array.Size());

    struct Case {
        const wchar_t* text;
        int count;
    } cases[] = {{L"", 0}, {L",", 2}, {L"a,b\\", 0}, {L"\\\\", 1}, {L"x", 1}};
    for (const Case& c : cases) {
        list.ConvertFromString(c.text, array);
        EXPECT_EQ(c.count, array.Size()) << c.text;
    }
    Fill(array, {PObj::CUnicodeString()});
    EXPECT_TRUE(list.ConvertToString(array).IsEmpty());
}

TEST_F(SetupTest, CachedIntListSetting)
{
    PObj::CCacheIntListSetup list(L"Test", L"CacheArrayInt");
    PObj::CFastArray<int, 2> array;
    Fill(array, {0});
    list.Get(array);
    EXPECT_EQ(0, array.Size());
    Fill(array, {2, 3, -40});
    list.Set(array);
    EXPECT_EQ(PObj::CUnicodeString(L"2,3,-40"), list.GetString());
    array.DeleteAll();
    list.Get(array);
    ASSERT_EQ(3, array.Size());
    EXPECT_EQ(-40, array[2]);

    // Text with an element that is not a number reads as an empty list, once the cache is dropped.
    PObj::CSetup<PObj::CUnicodeString>(L"Test", L"CacheArrayInt", L"").Set(L"1,x,3");
    list.Get(array);
    EXPECT_EQ(3, array.Size());
    list.ResetCache();
    list.Get(array);
    EXPECT_EQ(0, array.Size());
}

}  // namespace
