// The settings store is shared by the processes of the user.
#include "PObj/Setup.h"
#include "SetupTesting.h"

namespace {

TEST_F(SettingsStoreTest, AValueSetInOneProcessIsReadInTheNext)
{
    PObj::CSetup<int> number(L"Shared", L"Count", -1);
    PObj::CCacheSetup<PObj::CUnicodeString> cached(L"Shared", L"Name", L"none");
    EXPECT_EQ(PObj::CUnicodeString(L"none"), cached.Get());
    number.Set(4095);
    EXPECT_EQ("4095\n", Child({"get", "Shared", "Count"}));
    EXPECT_EQ("(none)\n", Child({"get", "Shared", "Other"}));

    Child({"set", "Shared", "Count", "17"});
    Child({"set", "shared", "NAME", "caf\xC3\xA9 = ;%"});
    // A setting made before the change reads the new value; a cached one keeps its value until its
    // cache is reset.
    EXPECT_EQ(17, number.Get());
    EXPECT_EQ(PObj::CUnicodeString(L"none"), cached.Get());
    cached.ResetCache();
    EXPECT_EQ(PObj::CUnicodeString(L"caf\u00E9 = ;%"), cached.Get());
    EXPECT_EQ("caf\xC3\xA9 = ;%\n", Child({"get", "Shared", "Name"}));
}

TEST_F(SettingsStoreTest, StoreFolderIsPrivateToTheUser)
{
    PObj::CSetup<bool>(L"Private", L"Flag", false).Set(true);
    namespace fs = std::filesystem;
    fs::perms perms = fs::status(folder + "/Pelmark").permissions();
    EXPECT_EQ(fs::perms::owner_all, perms & fs::perms::all);
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(folder + "/Pelmark/UserSettings.ini").permissions() & fs::perms::all);
    EXPECT_EQ(PObj::CUnicodeString((folder + "/Pelmark/").c_str()), PObj::GetSetupStoreFolder());
}

}  // namespace
