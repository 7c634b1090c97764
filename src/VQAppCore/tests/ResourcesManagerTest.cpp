// The resources manager, the global accessors and the holder of the UI controller.
#include <dlfcn.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "SettingsTesting.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ResourcesManager.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"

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

// The component libraries are listed in the profile beside the core library (under their stored
// ".dll" names): a listed library is registered by the names of its classes and loaded when one of
// them is first made; a missing one that is optional is left out, and one that must be loaded at
// once is a file error.
class ComponentLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profilePath = Narrow(DelayLoad::CProfile::GetModuleProfileFileName(coreLibrary()));
        ASSERT_FALSE(std::filesystem::exists(profilePath)) << profilePath;
    }
    void TearDown() override { std::filesystem::remove(profilePath); }

    static PObj::CUnicodeString coreLibrary()
    {
        return PObj::FileSystem::GetCurrentModuleDir() + L"libVQAppCore.so";
    }
    void WriteProfile(std::initializer_list<std::tuple<const wchar_t*, int, const wchar_t*>> modules) const
    {
        PObj::CPtr<DelayLoad::CProfile> profile(new DelayLoad::CProfile);
        for (const auto& [name, flags, className] : modules) {
            PObj::CPtr<DelayLoad::CModuleInfo> module(new DelayLoad::CModuleInfo);
            module->ModuleName = name;
            module->Flags = flags;
            module->ClassNames.Add(PObj::CUnicodeString(className));
            profile->Modules.Add(module);
        }
        profile->Save(PObj::CUnicodeString(profilePath.c_str()));
    }
    static std::string registeredModule(const wchar_t* className)
    {
        PObj::CUnicodeString path;
        return PObj::GetDelayLoadedObjectModule(className, path) ? Narrow(path) : std::string("(none)");
    }
    static bool isLoaded(const std::string& path)
    {
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
    static int fileErrorOf(const CResourcesManager& manager)
    {
        try {
            manager.LoadComponentLibraries();
        } catch (PObj::CFileException* e) {
            const int type = e->ErrorType();
            e->Delete();
            return type;
        }
        return -1;
    }

    std::string profilePath;
};

TEST_F(ComponentLibrariesTest, ListedLibrariesLoadByClassNameAndMissingOnesAreSkippedOrReported)
{
    const std::string folder = Narrow(PObj::FileSystem::GetCurrentModuleDir());
    const std::string probe = folder + "libInterfacesTestModuleL.so";
    ASSERT_TRUE(std::filesystem::exists(probe));
    ASSERT_FALSE(isLoaded(probe));
    CResourcesManager manager;
    WriteProfile({{L"InterfacesTestModuleL.dll", 0, L"InterfacesTestModuleL.Probe"},
                  {L"VQAppCoreNoSuchComponent.dll", DelayLoad::CModuleInfo::MF_Optional, L"VQAppCoreTests.Absent"}});
    EXPECT_EQ(fileErrorOf(manager), -1);
    EXPECT_EQ(registeredModule(L"InterfacesTestModuleL.Probe"), probe);
    EXPECT_EQ(registeredModule(L"VQAppCoreTests.Absent"), "(none)");
    EXPECT_FALSE(isLoaded(probe));  // registered, not loaded yet
    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(L"InterfacesTestModuleL.Probe");
    EXPECT_TRUE(object);
    EXPECT_TRUE(isLoaded(probe));

    // A library that must be loaded at once and is not there.
    WriteProfile({{L"VQAppCoreNoSuchComponent.dll", DelayLoad::CModuleInfo::MF_LoadAtOnce, L"VQAppCoreTests.Missing"}});
    EXPECT_EQ(fileErrorOf(manager), static_cast<int>(ERROR_MOD_NOT_FOUND));
    // Without a profile there is nothing to read.
    std::filesystem::remove(profilePath);
    EXPECT_NE(fileErrorOf(manager), -1);
}

}  // namespace
