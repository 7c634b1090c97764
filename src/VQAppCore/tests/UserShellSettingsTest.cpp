// The options copy, the custom dictionary search, the user dictionaries folder, the system
// languages and the language-neutral resources.
#include <cstdlib>

#include "PObj/FileSystem.h"
#include "PObj/LanguageIds.h"
#include "PObj/Messages.h"
#include "SettingsTesting.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ResourcesManager.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/UserShellSettings.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSRunLoop.h"

namespace {

using SettingsTesting::Narrow;
using SettingsTesting::Wide;

class UserShellSettingsTest : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        SetPelmApp(&application);
        ASSERT_TRUE(application.InitInstance());
    }
    void TearDown() override
    {
        application.ExitInstance();
        SetPelmApp(nullptr);
        CSettingsTest::TearDown();
    }
    static void RunLoopFor(double seconds)
    {
        NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
    }
    CPelmApp application;
};

TEST_F(UserShellSettingsTest, ACopyIsAppliedBackToTheStore)
{
    CShellSettings* store = GetShellSettings();
    store->StopOnComposits = true;
    store->UnicodeFont = L"Serif";
    store->UseNativeInterfaceScannerNames.Add(PObj::CUnicodeString(L"Scanner A"));
    store->ZoomViewSettings->SetLetterBoxColor(5);
    CUserShellSettings copy;
    EXPECT_TRUE(copy.StopOnComposits);
    EXPECT_EQ(Narrow(copy.UnicodeFont), "Serif");
    ASSERT_EQ(copy.UseNativeInterfaceScannerNames.Size(), 1);
    EXPECT_EQ(copy.ZoomViewSettings->GetLetterBoxColor(), 5u);
    EXPECT_NE(copy.ZoomViewSettings, static_cast<IZoomViewSettings*>(store->ZoomViewSettings));
    CUserShellSettings second(copy);
    second.StopOnComposits = false;
    second.ZoomViewSettings->SetLetterBoxColor(9);
    second.EditorViewSettings->SetErrorColor(0x123456);
    second.EditorViewSettings->SetDefaultTextFontNameAndFamily(L"Not Applied", FF_Modern);
    second.CopyTo(store);
    EXPECT_FALSE(store->StopOnComposits);
    EXPECT_EQ(store->ZoomViewSettings->GetLetterBoxColor(), 9u);
    EXPECT_EQ(store->EditorViewSettings->GetErrorColor(), 0x123456u);
    // Only the seven values of the editor view settings are applied.
    EXPECT_EQ(Narrow(store->EditorViewSettings->GetDefaultTextFontName()), "Courier New");
    // The draft font family of a font is not available here: a reset that changes the font says so.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { second.Reset(); }));
}

TEST_F(UserShellSettingsTest, TheCustomDictionarySearchPollsUntilItIsDone)
{
    CShellSettings* store = GetShellSettings();
    const std::string dictionary = folder + "/custom.dic";
    SettingsTesting::WriteFile(dictionary, "words");
    struct {
        int polls;
        std::string path;
        bool use;
    } cases[] = {{1, dictionary, true}, {3, dictionary, true}, {1, "", false}, {2, folder + "/missing.dic", false}};
    for (const auto& c : cases) {
        PObj::CClassRegistrar<SettingsTesting::CTestDictionaryFinder> finder(L"PelmUI.AsyncWordCustomDictionaryFinder");
        SettingsTesting::CTestDictionaryFinder::PollsUntilFinished = c.polls;
        SettingsTesting::CTestDictionaryFinder::Path = Wide(c.path);
        store->WordCustomDictionary = L"/before";
        store->TryLoadCustomDic();
        for (int i = 0; i < 50 && Narrow(store->WordCustomDictionary) == "/before"; i++)
            RunLoopFor(0.05);
        EXPECT_EQ(Narrow(store->WordCustomDictionary), c.path) << c.polls;
        EXPECT_EQ(store->UseWordCustomDictionary, c.use) << c.path;
    }
}

TEST_F(UserShellSettingsTest, TheUserDictionariesFolderOfTheSettingsOrOfTheSharedFiles)
{
    CShellSettings* store = GetShellSettings();
    store->UserDictionariesFolder = Wide(folder + "/dictionaries");
    InitUserDictionariesFolder();
    EXPECT_EQ(Narrow(GetUserDictionariesFolder()), folder + "/dictionaries");
    SetUserDictionariesFolder(Wide(folder + "/other"));
    EXPECT_EQ(Narrow(store->UserDictionariesFolder), folder + "/other");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { SetUserDictionariesFolder(PObj::CUnicodeString()); }));
    store->UserDictionariesFolder = PObj::CUnicodeString();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { InitUserDictionariesFolder(); }));
    // A shared-files folder of the installation comes first; the setting keeps its value.
    const PObj::CUnicodeString saved = PObj::FileSystem::GetResourcesDir();
    PObj::FileSystem::SetResourcesDir(Wide(folder + "/"));
    SettingsTesting::WriteFile(folder + "/SharedFiles.ini", "[Folders]\nUserDictionaries=/shared/dictionaries\n");
    store->UserDictionariesFolder = L"/mine";
    InitUserDictionariesFolder();
    PObj::FileSystem::SetResourcesDir(saved);
    EXPECT_EQ(Narrow(GetUserDictionariesFolder()), "/shared/dictionaries");
    EXPECT_EQ(Narrow(store->UserDictionariesFolder), "/mine");
}

TEST(SystemLanguages, InterfaceUserAndSystemEachOnce)
{
    const char* saved = getenv("LANG");
    const std::string previous = saved ? saved : "";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    const uint16_t interfaceId = PObj::GetSystemLanguageIdFromInterfaceCode(PObj::GetCurrentLanguageCode());
    PObj::CArray<uint16_t> ids;
    ids.Add(0x0407);
    getSystemLanguageIDs(ids);
    std::vector<uint16_t> got;
    for (int i = 0; i < ids.Size(); i++)
        got.push_back(ids[i]);
    std::vector<uint16_t> expected{0x0407};
    if (interfaceId != 0 && interfaceId != 0x0407)
        expected.push_back(interfaceId);
    EXPECT_EQ(got, expected);
    setenv("LANG", "C", 1);
    PObj::CArray<uint16_t> none;
    getSystemLanguageIDs(none);
    EXPECT_EQ(none.Size(), interfaceId != 0 ? 1 : 0);
    if (saved)
        setenv("LANG", previous.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST(NeutralResources, TheShellModulesAnswerTheirTexts)
{
    CResourcesManager manager;
    manager.RegisterResourcePrefixes();
    manager.LoadSharedResources();
    manager.LoadCustomResources();  // none: no error
    PObj::CUnicodeString text;
    ASSERT_TRUE(PObj::FindResourceMessageText(L"MSG_SH_DEFAULT_PATTERN_NAME", &text));
    EXPECT_EQ(Narrow(text), "(Default)");
}

}  // namespace
