// Temporary folders and the virtual root folder of memory objects.
#include "PObj/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PathText.h"

namespace PObj {

namespace {

using PathText::FailOn;
using PathText::Utf8;
using PathText::Wide;

// Whether the entry is a real folder (not a link to one) of this user.
bool isOwnFolder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder given by an environment variable when it names an existing absolute folder.
std::string folderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/' || !isFolder(value))
        return std::string();
    std::string folder(value);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A new private folder "<folder>/<prefix>XXXXXX".
std::string makeUniqueFolder(const std::string& folder, const std::string& prefix)
{
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    std::string buffer = pattern;
    if (!mkdtemp(buffer.data()))
        FailOn(pattern, errno);
    return buffer;
}

std::mutex temporaryDirLock;
CUnicodeString* temporaryDir = nullptr;

// The per-user folder under the system's temporary folder. One left by someone else, or a link,
// is never used: the process then takes a fresh private folder of its own.
std::string makeTemporaryDir()
{
    std::string base = folderFromEnvironment("TMPDIR");
    if (base.empty())
        base = "/tmp";
    std::string user = "pelmark-" + std::to_string(getuid());
    std::string folder = base + "/" + user;
    if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && isOwnFolder(folder))) {
        if (chmod(folder.c_str(), 0700) == 0)
            return folder;
    }
    return makeUniqueFolder(base, user + "-");
}

std::mutex virtualRootLock;
std::string* virtualRoot = nullptr;
pid_t virtualRootOwner = 0;

void removeVirtualRoot()
{
    std::lock_guard<std::mutex> guard(virtualRootLock);
    // A forked child leaves its parent's folder alone.
    if (!virtualRoot || virtualRootOwner != getpid())
        return;
    std::error_code error;
    std::filesystem::remove_all(*virtualRoot, error);
}

std::string normalized(const std::string& path)
{
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

namespace TempFile {

CUnicodeString GetTemporaryDir()
{
    std::lock_guard<std::mutex> guard(temporaryDirLock);
    if (!temporaryDir)
        temporaryDir = new CUnicodeString(Wide(makeTemporaryDir()));
    return *temporaryDir;
}

void SetTemporaryDir(const CUnicodeString& folder)
{
    CUnicodeString path = folder;
    while (path.Length() > 1 && path[path.Length() - 1] == L'/')
        path = path.Left(path.Length() - 1);
    if (path.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::lock_guard<std::mutex> guard(temporaryDirLock);
    delete temporaryDir;
    temporaryDir = new CUnicodeString(path);
}

CUnicodeString NewDirInDir(const CUnicodeString& folder, const CUnicodeString& prefix)
{
    std::string parent = Utf8(folder);
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    if (!isFolder(parent))
        FailOn(parent, ENOENT);
    std::string namePrefix = Utf8(prefix);
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(getpid()));
    for (int attempt = 0; attempt < 1000; attempt++) {
        char unique[24];
        snprintf(unique, sizeof(unique), "%08llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFull));
        std::string path = parent + "/" + namePrefix + unique;
        if (mkdir(path.c_str(), 0700) == 0) {
            chmod(path.c_str(), 0700);
            return Wide(path);
        }
        if (errno != EEXIST)
            FailOn(path, errno);
    }
    FailOn(parent + "/" + namePrefix, EEXIST);
}

void DeleteDir(const CUnicodeString& folder)
{
    struct stat info;
    if (lstat(Utf8(folder).c_str(), &info) != 0 && errno == ENOENT)
        return;
    FileSystem::DelTree(folder, false);
}

}  // namespace TempFile

namespace FileSystem {

CUnicodeString GetVirtualRootDir()
{
    std::string base = folderFromEnvironment("XDG_RUNTIME_DIR");
    if (base.empty() || !isOwnFolder(base))
        base = Utf8(TempFile::GetTemporaryDir());
    std::lock_guard<std::mutex> guard(virtualRootLock);
    // A root that was removed under the process (its temporary folder emptied) is made anew.
    struct stat info;
    if (!virtualRoot || virtualRootOwner != getpid() || lstat(virtualRoot->c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        std::string root = makeUniqueFolder(base, "pelmark-vfs-");
        bool first = !virtualRoot;
        delete virtualRoot;
        virtualRoot = new std::string(root);
        virtualRootOwner = getpid();
        if (first)
            std::atexit(&removeVirtualRoot);
    }
    return Wide(*virtualRoot);
}

bool IsVirtualObject(const CUnicodeString& path)
{
    if (path.IsEmpty())
        return false;
    std::string root = normalized(Utf8(GetVirtualRootDir()));
    std::string candidate = normalized(Utf8(path));
    return candidate == root || (candidate.size() > root.size() && candidate.compare(0, root.size(), root) == 0 &&
                                 candidate[root.size()] == '/');
}

}  // namespace FileSystem
}  // namespace PObj
