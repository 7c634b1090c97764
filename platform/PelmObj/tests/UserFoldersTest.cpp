// The user's pictures and documents folders, the application folders of data and settings, path
// combination and the table of interface languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/ApplicationFolders.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"

namespace {

// The converted bytes stay in a local variable so that their buffer lives until the copy is made.
std::string NarrowFolder(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// Gives the permission bits alone, without the file type, so that results compare directly with
// octal modes. A path that cannot be read gives -1, which no mode equals.
int ModeOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Sets environment variables for one test and restores them afterwards.
class CEnvironment {
public:
    // A variable that did not exist before is removed again, since an empty value is not the same
    // as none.
    ~CEnvironment()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Only the first call for a name saves the old value. The loop over the cases sets
    // XDG_PICTURES_DIR again and again, and a later save would put a test value in place of the
    // user's. No value means that the variable is removed.
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        if (saved.find(name) == saved.end()) {
            const char* old = getenv(name.c_str());
            // Copied at once: the pointer from getenv may not outlast the setenv below.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    // Holds the value each name had before its first Set; an empty optional stands for a variable
    // that was not set.
    std::map<std::string, std::optional<std::string>> saved;
};

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = NarrowFolder(PObj::TempFile::NewDirInDir(PObj::TempFile::GetTemporaryDir(), L"folders"));
        // The tests join paths by plain addition, so the root has to end with one separator.
        if (root.back() != '/')
            root += '/';
        home = root + "home";
        mkdir(home.c_str(), 0700);
        mkdir((root + "config").c_str(), 0700);
        environment.Set("HOME", home);
        environment.Set("XDG_CONFIG_HOME", root + "config");
        // Unlike "config", this folder is not created here, so that a test can see it being made
        // with mode 0700.
        environment.Set("XDG_DATA_HOME", root + "data");
        // The user's own value would win over the user-dirs.dirs file that the tests write.
        environment.Set("XDG_PICTURES_DIR", std::nullopt);
        environment.Set("XDG_DOCUMENTS_DIR", std::nullopt);
    }
    void TearDown() override { PObj::TempFile::DeleteDir(PObj::CUnicodeString(root.c_str())); }
    void WriteUserDirs(const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the folders are looked up.
        std::ofstream(root + "config/user-dirs.dirs") << text;
    }

    // Destroyed with the fixture, after TearDown, so the folders are deleted first and the
    // variables restored afterwards.
    CEnvironment environment;
    std::string root;
    std::string home;
};

TEST_F(UserFolders, PicturesAndDocumentsFollowTheUserDirsElseHome)
{
    // The configured folders must exist: asked without creation, a missing one such as
    // "$HOME/Missing" falls back to home. So does a value that is not absolute.
    mkdir((home + "/Bilder").c_str(), 0700);
    mkdir((home + "/Dokumente").c_str(), 0700);
    mkdir((root + "elsewhere").c_str(), 0700);
    struct CCase {
        const char* userDirs;       // content of user-dirs.dirs, or null for none
        const char* picturesVar;    // XDG_PICTURES_DIR in the environment, or null
        std::string pictures;       // expected, relative to the root
        std::string documents;
    } cases[] = {
        {nullptr, nullptr, "home/", "home/"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr,
         "home/Bilder/", "home/Dokumente/"},
        {"XDG_PICTURES_DIR=\"$HOME/Missing\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, "home/", "home/"},
        {"  XDG_DOCUMENTS_DIR=\"relative\"\n", nullptr, "home/", "home/"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "elsewhere", "elsewhere/", "home/"},
    };
    for (const CCase& c : cases) {
        // Removes the file of the case before. On the first round there is none, and the failure
        // does not matter.
        unlink((root + "config/user-dirs.dirs").c_str());
        if (c.userDirs)
            WriteUserDirs(c.userDirs);
        // In the last case the file names Bilder and the variable names elsewhere; the variable
        // wins.
        environment.Set("XDG_PICTURES_DIR", c.picturesVar ? std::optional<std::string>(root + c.picturesVar) : std::nullopt);
        EXPECT_EQ(NarrowFolder(PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_Pictures, false)), root + c.pictures)
            << (c.userDirs ? c.userDirs : "(none)");
        EXPECT_EQ(NarrowFolder(PObj::FileSystem::GetSpecialFolder(29, false)), root + c.documents)
            << (c.userDirs ? c.userDirs : "(none)");
    }
    // Asked to create it, a configured folder that is missing is made, privately.
    environment.Set("XDG_PICTURES_DIR", std::nullopt);
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/New/Pictures\"\n");
    // Neither "New" nor "Pictures" exists yet, so both levels have to be made. Without the second
    // argument being true the answer would be home.
    EXPECT_EQ(NarrowFolder(PObj::FileSystem::GetSpecialFolder(26, true)), home + "/New/Pictures/");
    EXPECT_EQ(ModeOf(home + "/New/Pictures"), 0700);
}

TEST_F(UserFolders, ApplicationFoldersOfDataAndSettingsAreMadePrivate)
{
    // Number 0 asks for the data folder and 1 for the settings; the last check shows that 2 raises
    // an internal error.
    EXPECT_EQ(NarrowFolder(PObj::FileSystem::GetApplicationDataPath(0)), root + "data/Pelmark/");
    EXPECT_EQ(ModeOf(root + "data/Pelmark"), 0700);
    EXPECT_EQ(ModeOf(root + "data"), 0700);
    EXPECT_EQ(NarrowFolder(PObj::FileSystem::GetApplicationDataPath(1)), root + "config/Pelmark/");
    EXPECT_EQ(ModeOf(root + "config/Pelmark"), 0700);
    // An existing folder keeps its mode.
    chmod((root + "config/Pelmark").c_str(), 0750);
    PObj::FileSystem::GetApplicationDataPath(1);
    EXPECT_EQ(ModeOf(root + "config/Pelmark"), 0750);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObj::FileSystem::GetApplicationDataPath(2); }));
}

TEST(CombinePath, ResolvesDotsLexically)
{
    // An absolute second path replaces the folder, ".." stops at the root ("/a" with "../../.."
    // gives "/"), and doubled or closing separators vanish. With an empty folder the result stays
    // relative.
    struct {
        const wchar_t* folder;
        const wchar_t* path;
        const wchar_t* combined;
    } cases[] = {
        {L"/a/b", L"c", L"/a/b/c"},         {L"/a/b/", L"c/d/", L"/a/b/c/d"}, {L"/a/b", L"..", L"/a"},
        {L"/a/b", L"../c", L"/a/c"},        {L"/a/b", L"./c/./d", L"/a/b/c/d"}, {L"/a", L"../../..", L"/"},
        {L"/a/b", L"/x/../y", L"/y"},       {L"/a/b", L"", L"/a/b"},          {L"", L"x/../y", L"y"},
        {L"", L"", L""},                    {L"/a//b", L"c", L"/a/b/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PObjTesting::W(PObj::FileSystem::CombinePath(c.folder, c.path)), std::wstring(c.combined))
            << PObjTesting::W(c.folder) << " + " << PObjTesting::W(c.path);
}

TEST(InterfaceLanguages, TableByPositionAndCode)
{
    const int count = PObj::NumberOfLanguages();
    ASSERT_GT(count, 1);
    EXPECT_EQ(PObj::GetLanguageCode(0), 0);  // English first
    for (int i = 0; i < count; i++) {
        const int code = PObj::GetLanguageCode(i);
        EXPECT_TRUE(PObj::IsLanguageSupported(code)) << code;
        // Position and code must lead to each other. Two entries with the same code would fail
        // here, because one of them could not be found at its own position.
        EXPECT_EQ(PObj::FindLanguageIndex(code), i);
    }
    for (int code : {-1, 10, 1000})
        EXPECT_FALSE(PObj::IsLanguageSupported(code)) << code;
    // Positions run from 0 to count - 1, so count is the first one outside.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([count] { PObj::GetLanguageCode(count); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PObj::GetLanguageCode(-1); }));
}

}  // namespace
