// The default folders of the settings store.
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "SettingsTesting.h"
#include "VQAppCore/ShellSettings.h"

namespace {

using SettingsTesting::Narrow;
using SettingsTesting::Wide;

// Points the process-wide resources folder into the test's own folder, so that a test can create
// or leave out the "Demo" folder there. The earlier value is kept and put back afterwards.
class ShellSettingsLocalDataTest : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below build their paths from its folder.
        CSettingsTest::SetUp();
        // Must be read before the next line replaces it, or TearDown would restore the test's own
        // path.
        savedResources = PObj::FileSystem::GetResourcesDir();
        PObj::FileSystem::SetResourcesDir(Wide(folder + "/resources/"));
        std::filesystem::create_directories(folder + "/resources");
        exeFolder = Narrow(PObj::FileSystem::GetEXEDir());
        // Cuts the closing slash so that "/UserDictionaries" can be appended with a single one:
        // "/a/b/" becomes "/a/b".
        if (!exeFolder.empty() && exeFolder.back() == '/')
            exeFolder.pop_back();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: this class's change first, then the base class.
        PObj::FileSystem::SetResourcesDir(savedResources);
        CSettingsTest::TearDown();
    }
    PObj::CUnicodeString savedResources;
    std::string exeFolder;
};

// Runs DoCorrectLocalData over several states of the user's folders. Image folders prefer a filled
// "Demo" folder, then the configured pictures folder, then home. Document folders use the
// configured one or home, and ignore "Demo".
TEST_F(ShellSettingsLocalDataTest, FoldersFallBackAsTheDefaultsAllow)
{
    const std::string home = folder + "/home";
    struct {
        const char* name;
        const char* userDirs;    // user-dirs.dirs content, or null
        bool demoWithFiles;      // a "Demo" folder with a file in the resources
        // A "Demo" folder without files must count as no demo at all, so the pictures folder wins.
        bool emptyDemo;
        std::string images;      // expected image folders
        std::string documents;   // expected document folders
    } cases[] = {
        {"nothing configured", nullptr, false, false, home, home},
        {"user folders", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", false, false,
         home + "/Pictures", home + "/Documents"},
        {"demo documents", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", true, false, folder + "/resources/Demo", home},
        {"empty demo folder", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", false, true, home + "/Pictures", home},
    };
    for (const auto& c : cases) {
        // The cases share one folder on disk. Without this, page.png of the "demo documents" case
        // would still be there for "empty demo folder", and that folder would not be empty.
        std::filesystem::remove_all(folder + "/resources/Demo");
        std::filesystem::remove(folder + "/config/user-dirs.dirs");
        std::filesystem::create_directories(folder + "/config");
        // Both folders exist in each case, even where they are not configured. So the "nothing
        // configured" case proves that the choice rests on user-dirs.dirs and not on the folders
        // being there.
        std::filesystem::create_directories(home + "/Pictures");
        std::filesystem::create_directories(home + "/Documents");
        if (c.userDirs)
            SettingsTesting::WriteFile(folder + "/config/user-dirs.dirs", c.userDirs);
        if (c.demoWithFiles || c.emptyDemo)
            std::filesystem::create_directories(folder + "/resources/Demo");
        if (c.demoWithFiles)
            SettingsTesting::WriteFile(folder + "/resources/Demo/page.png", "x");
        CShellSettings settings;
        // This folder is never created, so the path has to be replaced by the expected image
        // folder.
        settings.LoadImagePath = Wide(folder + "/deleted");
        settings.SaveToPath = Wide(folder + "/resources");  // still there: kept
        settings.DoCorrectLocalData();
        // Makes the comparison independent of a closing slash. A lone "/" is left as it is, since
        // cutting it would give an empty path.
        auto trimmed = [](const PObj::CUnicodeString& path) {
            std::string text = Narrow(path);
            if (text.size() > 1 && text.back() == '/')
                text.pop_back();
            return text;
        };
        EXPECT_EQ(trimmed(settings.LoadImagePath), c.images) << c.name;
        EXPECT_EQ(trimmed(settings.SaveImagePath), c.images) << c.name;
        EXPECT_EQ(trimmed(settings.SaveToPath), folder + "/resources") << c.name;
        EXPECT_EQ(trimmed(settings.SaveBlocksPath), c.documents) << c.name;
        EXPECT_EQ(trimmed(settings.LoadBlocksPath), c.documents) << c.name;
        EXPECT_EQ(trimmed(settings.BatchOptionsPath), c.documents) << c.name;
        EXPECT_EQ(Narrow(settings.UserDictionariesFolder), folder + "/data/Pelmark/UserDictionaries") << c.name;
        // The folder has to exist on disk after the call; a correct path alone is not enough.
        EXPECT_TRUE(std::filesystem::is_directory(folder + "/data/Pelmark/UserDictionaries"));
    }
}

TEST_F(ShellSettingsLocalDataTest, WithoutADataFolderTheDictionariesGoBesideTheProgram)
{
    // A data folder that cannot be made: its parent is a file.
    SettingsTesting::WriteFile(folder + "/blocked", "file");
    // A path below a regular file cannot be created whatever rights the user has, so the failure
    // does not depend on permissions. It is set before the settings object is made.
    setenv("XDG_DATA_HOME", (folder + "/blocked/data").c_str(), 1);
    CShellSettings settings;
    settings.DoCorrectLocalData();
    const std::string beside = exeFolder + "/UserDictionaries";
    const std::string got = Narrow(settings.UserDictionariesFolder);
    // Two results are accepted: the subfolder beside the program, or the program's own folder with
    // its closing slash.
    EXPECT_TRUE(got == beside || got == exeFolder + "/") << got;
    // This folder lies beside the test program and not in the test's own folder, so it is removed
    // here. remove_all does not fail when it was never created.
    std::filesystem::remove_all(beside);
}

}  // namespace
