// Temporary folders and the virtual root: private folders, made and removed without following links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"

extern char** environ;

namespace TempFileTesting {

namespace fs = std::filesystem;

std::string Utf8(const PObj::CUnicodeString& s)
{
    PObj::CString b = s.CreateString(PObj::CP_UTF8);
    return std::string(b.Ptr(), static_cast<size_t>(b.Length()));
}

PObj::CUnicodeString Wide(const std::string& s)
{
    return PObj::CUnicodeString(s.data(), static_cast<int>(s.size()), PObj::CP_UTF8);
}

unsigned ModeOf(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(0, lstat(path.c_str(), &info)) << path;
    return info.st_mode & 07777;
}

// A folder of this test, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = fs::temp_directory_path().string() + "/tempfile-test-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~Scratch()
    {
        std::error_code e;
        fs::remove_all(path, e);
    }
    std::string path;
};

// The probe: when started with PELM_TEMPFILE_PROBE naming a file, it writes its temporary folder and
// virtual root there, leaves a file in the virtual root and ends.
TEST(TempFileProbe, WritesItsFolders)
{
    const char* out = std::getenv("PELM_TEMPFILE_PROBE");
    if (!out)
        GTEST_SKIP() << "only run as a child";
    std::string temp = Utf8(PObj::TempFile::GetTemporaryDir());
    std::string root = Utf8(PObj::FileSystem::GetVirtualRootDir());
    std::ofstream(root + "/left-behind") << "x";
    std::ofstream(out) << temp << "\n" << root << "\n";
}

struct ProbeResult {
    std::string temporaryDir;
    std::string virtualRoot;
};

// Runs this program as the probe with the given TMPDIR and XDG_RUNTIME_DIR ("" = unset).
ProbeResult RunProbe(const std::string& scratch, const std::string& tmpdir, const std::string& runtimeDir)
{
    std::string outFile = scratch + "/probe.txt";
    std::vector<std::string> env = {"PELM_TEMPFILE_PROBE=" + outFile, "TMPDIR=" + tmpdir};
    if (!runtimeDir.empty())
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TempFileProbe.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    EXPECT_EQ(0, posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()));
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ProbeResult result;
    std::ifstream in(outFile);
    std::getline(in, result.temporaryDir);
    std::getline(in, result.virtualRoot);
    return result;
}

TEST(TempFile, TheTemporaryFolderIsPrivateAndNeverALink)
{
    std::string user = "pelmark-" + std::to_string(getuid());
    struct Case {
        const char* what;
        void (*prepare)(const std::string& base, const std::string& elsewhere, const std::string& user);
        bool samePath;
    } cases[] = {
        {"fresh", [](const std::string&, const std::string&, const std::string&) {}, true},
        {"own folder left open",
         [](const std::string& base, const std::string&, const std::string& user) {
             mkdir((base + "/" + user).c_str(), 0755);
             chmod((base + "/" + user).c_str(), 0755);
         },
         true},
        {"a link planted under the name",
         [](const std::string& base, const std::string& elsewhere, const std::string& user) {
             symlink(elsewhere.c_str(), (base + "/" + user).c_str());
         },
         false},
        {"a file planted under the name",
         [](const std::string& base, const std::string&, const std::string& user) {
             std::ofstream(base + "/" + user) << "x";
         },
         false},
    };
    for (const Case& c : cases) {
        Scratch base, elsewhere;
        c.prepare(base.path, elsewhere.path, user);
        ProbeResult r = RunProbe(elsewhere.path, base.path, "");
        SCOPED_TRACE(c.what);
        if (c.samePath)
            EXPECT_EQ(base.path + "/" + user, r.temporaryDir);
        else
            EXPECT_EQ(0u, r.temporaryDir.rfind(base.path + "/" + user + "-", 0)) << r.temporaryDir;
        EXPECT_EQ(0700u, ModeOf(r.temporaryDir));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(r.temporaryDir)));
        // Without XDG_RUNTIME_DIR the virtual root lies in the temporary folder, and it is gone once
        // the process ended.
        EXPECT_EQ(0u, r.virtualRoot.rfind(r.temporaryDir + "/", 0)) << r.virtualRoot;
        EXPECT_FALSE(fs::exists(fs::symlink_status(r.virtualRoot))) << r.virtualRoot;
        EXPECT_FALSE(fs::exists(elsewhere.path + "/" + fs::path(r.virtualRoot).filename().string()));
    }
}

TEST(TempFile, TheVirtualRootLivesUnderTheRuntimeFolderForTheProcessOnly)
{
    Scratch base, runtime;
    chmod(runtime.path.c_str(), 0700);
    ProbeResult r = RunProbe(base.path, base.path, runtime.path);
    EXPECT_EQ(0u, r.virtualRoot.rfind(runtime.path + "/pelmark-vfs-", 0)) << r.virtualRoot;
    EXPECT_FALSE(fs::exists(r.virtualRoot));
    EXPECT_TRUE(fs::is_empty(runtime.path));

    // In this process: private, stable, and what lies below it is virtual.
    std::string root = Utf8(PObj::FileSystem::GetVirtualRootDir());
    EXPECT_EQ(root, Utf8(PObj::FileSystem::GetVirtualRootDir()));
    EXPECT_EQ(0700u, ModeOf(root));
    struct {
        std::string path;
        bool isVirtual;
    } paths[] = {
        {root, true},
        {root + "/", true},
        {root + "/Dir/SomeFile.txt", true},
        {root + "/a/../b", true},
        {root + "x", false},
        {root + "/../outside", false},
        {"/tmp", false},
        {"", false},
    };
    for (const auto& p : paths)
        EXPECT_EQ(p.isVirtual, PObj::FileSystem::IsVirtualObject(Wide(p.path))) << p.path;

    // A root removed under the process (its temporary folder emptied) is made anew, so that
    // virtual folders can still be made below it.
    fs::remove_all(root);
    std::string renewed = Utf8(PObj::FileSystem::GetVirtualRootDir());
    EXPECT_TRUE(fs::is_directory(renewed)) << renewed;
    EXPECT_EQ(0700u, ModeOf(renewed));
    EXPECT_TRUE(PObj::FileSystem::IsVirtualObject(Wide(renewed + "/Untitled")));
}

TEST(TempFile, NewFoldersArePrivateAndUniqueAndDeletionFollowsNoLink)
{
    std::string temp = Utf8(PObj::TempFile::GetTemporaryDir());
    EXPECT_EQ(temp, Utf8(PObj::TempFile::GetTemporaryDir()));
    EXPECT_EQ(0700u, ModeOf(temp));

    std::string first = Utf8(PObj::TempFile::NewDirInDir(Wide(temp), L"cld"));
    std::string second = Utf8(PObj::TempFile::NewDirInDir(Wide(temp + "/"), L"cld"));
    EXPECT_NE(first, second);
    for (const std::string& d : {first, second}) {
        EXPECT_EQ(temp + "/", d.substr(0, temp.size() + 1));
        EXPECT_EQ(0u, fs::path(d).filename().string().rfind("cld", 0)) << d;
        EXPECT_EQ(0700u, ModeOf(d));
    }

    // A link inside the folder to a folder outside: deleting removes the link, not what it names.
    Scratch outside;
    std::ofstream(outside.path + "/keep.txt") << "keep";
    fs::create_directories(first + "/sub");
    std::ofstream(first + "/sub/file.txt") << "gone";
    fs::create_directory_symlink(outside.path, first + "/sub/link");
    PObj::TempFile::DeleteDir(Wide(first));
    EXPECT_FALSE(fs::exists(fs::symlink_status(first)));
    EXPECT_TRUE(fs::exists(outside.path + "/keep.txt"));
    // A folder already gone is no error.
    PObj::TempFile::DeleteDir(Wide(first));
    PObj::TempFile::DeleteDir(Wide(second));
    EXPECT_FALSE(fs::exists(second));

    // A folder that does not exist cannot take a new one: a check error, nothing made.
    EXPECT_EQ(L"ERR_FILE_SYSTEM", PObjTesting::CheckErrorOf([] {
                  PObj::TempFile::NewDirInDir(L"/home/unexistentuser/dir", L"PObjSelfCheckDir");
              }));
}

}  // namespace TempFileTesting
