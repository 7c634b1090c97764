// The resources manager, the global accessors and the holder of the UI controller.
#include <thread>

#include "PObj/Messages.h"
#include "SettingsTesting.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ResourcesManager.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

using SettingsTesting::Narrow;

class ResourcesManagerTest : public SettingsTesting::CSettingsTest {};

TEST_F(ResourcesManagerTest, LanguageCodeFromTheUserAndTheInstallationSettings)
{
    struct {
        int user;
        int installation;  // -2: none stored
        int expected;
    } cases[] = {{-1, -2, 0}, {-1, 2, 2}, {5, 2, 5}, {5, -2, 5}, {-1, -1, 0}};
    for (const auto& c : cases) {
        UserDefaults::SetNumber(L"InterfaceLanguage", c.user);
        PObj::CSetup<int> installation(L"", L"InterfaceLanguage", -1, PObj::ST_Machine);
        if (c.installation == -2)
            installation.SetDefault();
        else
            installation.Set(c.installation);
        EXPECT_EQ(CResourcesManager::GetLanguageCode(), c.expected) << c.user << " " << c.installation;
    }
}

TEST_F(ResourcesManagerTest, InitialisingSetsAndRemembersTheLanguage)
{
    CResourcesManager manager;
    EXPECT_EQ(ResourcesManager(), &manager);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CResourcesManager second; }));
    const int before = PObj::GetCurrentLanguageCode();
    struct {
        int code;
        int current;
    } cases[] = {{4, 4}, {10, 4}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(manager.InitializeResources(c.code));
        EXPECT_EQ(PObj::GetCurrentLanguageCode(), c.current) << c.code;
        EXPECT_EQ(CResourcesManager::GetNextLanguageCode(), c.current) << c.code;
    }
    // -1 takes the remembered language.
    UserDefaults::SetNumber(L"InterfaceLanguage", 3);
    EXPECT_TRUE(manager.InitializeLanguage(-1));
    EXPECT_EQ(PObj::GetCurrentLanguageCode(), 3);
    EXPECT_TRUE(manager.IsShellResourcesLoaded());
    PObj::SetCurrentLanguageCode(before);
}

TEST(GlobalInstances, TheHeadlessControllerCancelsAndAStoredOneAnswers)
{
    CGlobalInstances* instances = CGlobalInstances::globalInstances();
    EXPECT_EQ(instances, CGlobalInstances::globalInstances());
    NSRef<IUIController> headless = instances->uiController();
    ASSERT_TRUE(headless);
    EXPECT_FALSE(headless->getSaveDocumentURL());
    EXPECT_FALSE(headless->getExportDocumentURLWithExportFormat(40561, 3, nullptr));
    NSRef<NSObject> indexes;
    EXPECT_FALSE(headless->getImportFileURLsWithPagesIndexes(&indexes));
    EXPECT_FALSE(headless->mainWindowController());
    NSRef<SettingsTesting::CScriptedUIController> scripted = NSMake<SettingsTesting::CScriptedUIController>();
    scripted->SaveURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String("/tmp/chosen").get());
    instances->setUiController(scripted.get());
    NSRef<IUIController> stored = instances->uiController();
    EXPECT_EQ(stored.get(), scripted.get());
    EXPECT_TRUE(stored->getSaveDocumentURL());
    stored->closeProgressWindow();
    EXPECT_EQ(scripted->Messages, (std::vector<std::string>{"getSaveDocumentURL", "closeProgressWindow"}));
    instances->setUiController(nullptr);
    EXPECT_NE(instances->uiController().get(), scripted.get());
}

TEST(GlobalInstances, OneInstanceWhateverTheThreads)
{
    std::vector<CGlobalInstances*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); i++)
        threads.emplace_back([&seen, i] { seen[i] = CGlobalInstances::globalInstances(); });
    for (std::thread& t : threads)
        t.join();
    for (CGlobalInstances* s : seen)
        EXPECT_EQ(s, seen[0]);
}

class GlobalAccessorsTest : public SettingsTesting::CSettingsTest {};

TEST_F(GlobalAccessorsTest, TheApplicationObjectOwnsTheStore)
{
    EXPECT_FALSE(HasPelmApp());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetPelmApp(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetShellSettings(); }));
    EXPECT_FALSE(HasPacketDoc());
    EXPECT_FALSE(HasBatch());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetBatch(); }));
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetShellStatistic(), GetShellStatistic());
    {
        CPelmApp application;
        SetPelmApp(&application);
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { SetPelmApp(&application); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetShellSettings(); }));
        EXPECT_TRUE(application.InitInstance());
        CShellSettings* settings = GetShellSettings();
        ASSERT_NE(settings, nullptr);
        // The folders were corrected at start-up.
        EXPECT_FALSE(settings->SaveToPath.IsEmpty());
        settings->KindleAccountName = L"reader@example.org";
        application.OnPelmReady();
        EXPECT_FALSE(settings->IsFirstRun());
        application.ExitInstance();
        EXPECT_FALSE(application.HasShellSettings());
        SetPelmApp(nullptr);
    }
    EXPECT_EQ(Narrow(ShellSettingsCatalogue().setupKindleAccountName.Get()), "reader@example.org");
}

}  // namespace
