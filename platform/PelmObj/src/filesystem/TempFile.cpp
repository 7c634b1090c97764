// Temporary folders and the virtual root folder of memory objects.
#include "PObj/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "PObj/FileSystem.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PathText.h"

namespace PObj {

namespace {

using PathText::FailOn;
using PathText::Utf8;
using PathText::Wide;

// Whether the entry is a real folder (not a link to one) of this user.
bool isOwnFolder(const std::string& path)
{
    // lstat reports a link as a link, which fails the S_ISDIR test; isFolder uses stat and accepts
    // a link to a folder.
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
    // A variable that is unset, relative or names no folder gives an empty string, on which the
    // callers turn to their fallback.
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
    // mkdtemp overwrites the six X in place, so it works on a copy and the pattern stays whole for
    // the error. The folder it makes has mode 0700.
    std::string buffer = pattern;
    if (!mkdtemp(buffer.data()))
        FailOn(pattern, errno);
    return buffer;
}

std::mutex temporaryDirLock;
// Null until first requested or set; guarded by temporaryDirLock.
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
    // The name is predictable and "/tmp" is shared by all users, so an existing entry is taken
    // only if it is a real folder of this user.
    if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && isOwnFolder(folder))) {
        // Narrows a folder left from earlier with wider permissions. If that fails, the unique
        // folder below is used instead.
        if (chmod(folder.c_str(), 0700) == 0)
            return folder;
    }
    return makeUniqueFolder(base, user + "-");
}

std::mutex virtualRootLock;
std::string* virtualRoot = nullptr;
// The process that made the folder. After a fork the child inherits the pointer but has another
// pid, which shows that the folder is not its own.
pid_t virtualRootOwner = 0;

void removeVirtualRoot()
{
    std::lock_guard<std::mutex> guard(virtualRootLock);
    // A forked child leaves its parent's folder alone.
    if (!virtualRoot || virtualRootOwner != getpid())
        return;
    std::error_code error;
    // With the error_code form a failed removal is not thrown out of the exit handler; the error
    // is dropped.
    std::filesystem::remove_all(*virtualRoot, error);
}

// Gives the form in which paths are recorded and compared: "/tmp/a/./b/" and "/tmp/a/b" come out
// the same. It works on the text alone, so two names that reach one file through a link stay
// different, and a relative path stays relative.
std::string normalized(const std::string& path)
{
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A unique part of eight hex digits for the names made here.
class CUniqueParts {
public:
    // The initialiser draws from device, so device must stay declared before generator: members
    // are initialised in the order of their declaration.
    CUniqueParts()
        : generator((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(getpid()))
    {
    }
    std::string Next()
    {
        char unique[24];
        // The mask keeps the low 32 bits, which need at most eight digits; shorter values are
        // padded, so 0x2A becomes "0000002a".
        snprintf(unique, sizeof(unique), "%08llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFull));
        return unique;
    }

private:
    std::random_device device;
    std::mt19937_64 generator;
};

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The record of the temporary files and folders the process made and still owns. Its memory comes
// from the process allocator: a caller's memory manager may be gone long before an entry is.
class CTempRecord {
public:
    void Add(const std::string& path, bool folder)
    {
        // Stays in force until the function returns, so it covers the insertion and the normalised
        // string.
        CMemoryManagerSwitcher processAllocator(nullptr);
        std::lock_guard<std::mutex> guard(lock);
        (folder ? folders : files).insert(normalized(path));
    }
    void Remove(const std::string& path)
    {
        const std::string name = normalized(path);
        std::lock_guard<std::mutex> guard(lock);
        // The caller does not say which kind the entry is, so the name is erased from both sets;
        // an unknown name changes nothing.
        files.erase(name);
        folders.erase(name);
    }
    // Drops the folder and every entry below it.
    void RemoveTree(const std::string& path)
    {
        const std::string name = normalized(path);
        std::lock_guard<std::mutex> guard(lock);
        for (std::set<std::string>* entries : {&files, &folders}) {
            // The iterator is advanced by hand, because erase invalidates the one it is given and
            // returns the next.
            for (auto it = entries->begin(); it != entries->end();) {
                // The character after the prefix must be a slash: for "/tmp/a" the entry
                // "/tmp/a/b" goes and "/tmp/ab" stays. The root needs its own case, since its
                // slash is already part of the prefix.
                if (*it == name || (it->size() > name.size() && it->compare(0, name.size(), name) == 0 &&
                                    ((*it)[name.size()] == '/' || name == "/")))
                    it = entries->erase(it);
                else
                    ++it;
            }
        }
    }
    bool Holds(const std::string& path, bool folder)
    {
        const std::string name = normalized(path);
        std::lock_guard<std::mutex> guard(lock);
        const std::set<std::string>& entries = folder ? folders : files;
        return entries.find(name) != entries.end();
    }

private:
    std::mutex lock;
    std::set<std::string> files;
    std::set<std::string> folders;
};

CTempRecord& tempRecord()
{
    // Never destroyed: temporary names may be deleted by static objects of other modules at exit.
    static CTempRecord* record = [] {
        // The initialiser of a function's static runs once even when several threads arrive
        // together, so all of them share one record.
        CMemoryManagerSwitcher processAllocator(nullptr);
        return new CTempRecord;
    }();
    return *record;
}

}  // namespace

namespace TempFile {

CUnicodeString GetTemporaryDir()
{
    // Held while the folder is being made, so two threads cannot each make one.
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
    // An empty folder is reported as an internal error and the previous setting stays. Any other
    // is taken as given, without a test that it exists.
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
    const std::string parent = withoutTrailingSeparators(Utf8(folder));
    // ENOENT is reported for every refusal, also when the parent is a file.
    if (!isFolder(parent))
        FailOn(parent, ENOENT);
    const std::string namePrefix = Utf8(prefix);
    CUniqueParts unique;
    // Only a name that is already taken leads to another attempt; any other error ends the search
    // at once.
    for (int attempt = 0; attempt < 1000; attempt++) {
        const std::string path = parent + "/" + namePrefix + unique.Next();
        if (mkdir(path.c_str(), 0700) == 0) {
            // The umask may have taken bits from the mode given to mkdir; chmod is not subject to
            // it.
            chmod(path.c_str(), 0700);
            tempRecord().Add(path, true);
            return Wide(path);
        }
        if (errno != EEXIST)
            FailOn(path, errno);
    }
    FailOn(parent + "/" + namePrefix, EEXIST);
}

CUnicodeString NewDir(const CUnicodeString& prefix)
{
    return NewDirInDir(GetTemporaryDir(), prefix);
}

void DeleteDir(const CUnicodeString& folder)
{
    struct stat info;
    // A folder that is already gone is no error: it and the entries below it only leave the
    // record.
    if (lstat(Utf8(folder).c_str(), &info) != 0 && errno == ENOENT) {
        tempRecord().RemoveTree(Utf8(folder));
        return;
    }
    FileSystem::DelTree(folder, false);
    // Comes after DelTree, so when that throws, the folder is still known as temporary.
    tempRecord().RemoveTree(Utf8(folder));
}

CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix, const CUnicodeString& extension)
{
    const std::string parent = withoutTrailingSeparators(Utf8(folder));
    if (!isFolder(parent))
        FailOn(parent, ENOENT);
    // The extension is given without its dot: "txt" yields names ending in ".txt", and an empty
    // one adds no dot either.
    const std::string suffix = extension.IsEmpty() ? std::string() : "." + Utf8(extension);
    const std::string namePrefix = Utf8(prefix);
    CUniqueParts unique;
    for (int attempt = 0; attempt < 1000; attempt++) {
        const std::string path = parent + "/" + namePrefix + unique.Next() + suffix;
        // Made exclusively: never through an existing name or link.
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        // The descriptor serves only to create the empty file and is closed at once; the caller
        // gets the name and opens the file itself.
        if (fd >= 0) {
            close(fd);
            tempRecord().Add(path, false);
            return Wide(path);
        }
        if (errno != EEXIST)
            FailOn(path, errno);
    }
    FailOn(parent + "/" + namePrefix, EEXIST);
}

CUnicodeString New(const CUnicodeString& prefix, const CUnicodeString& extension)
{
    return NewInDir(GetTemporaryDir(), prefix, extension);
}

void Delete(const CUnicodeString& path)
{
    const std::string name = Utf8(path);
    // A file that is already gone counts as deleted. After any other error FailOn does not return,
    // so the entry stays in the record.
    if (unlink(name.c_str()) != 0 && errno != ENOENT)
        FailOn(name, errno);
    tempRecord().Remove(name);
}

bool IsTempFile(const CUnicodeString& path)
{
    // Answers from the record of this process and not from the disk, so a file made by another
    // process, or one handed to MakePermanent, is not temporary here.
    return !path.IsEmpty() && tempRecord().Holds(Utf8(path), false);
}

bool IsTempDir(const CUnicodeString& path)
{
    return !path.IsEmpty() && tempRecord().Holds(Utf8(path), true);
}

void MakePermanent(const CUnicodeString& path, const CUnicodeString& permanentPath)
{
    const std::string from = Utf8(path);
    const std::string to = Utf8(permanentPath);
    // When both names are the same the file stays where it is and only leaves the record.
    // Otherwise rename replaces an existing file of the new name, and fails if the two are on
    // different file systems.
    if (normalized(from) != normalized(to) && rename(from.c_str(), to.c_str()) != 0)
        FailOn(to, errno);
    tempRecord().Remove(from);
}

}  // namespace TempFile

namespace FileSystem {

CUnicodeString GetVirtualRootDir()
{
    std::string base = folderFromEnvironment("XDG_RUNTIME_DIR");
    // The base is found before virtualRootLock is taken, so the lock inside GetTemporaryDir is
    // never acquired while this one is held.
    if (base.empty() || !isOwnFolder(base))
        base = Utf8(TempFile::GetTemporaryDir());
    std::lock_guard<std::mutex> guard(virtualRootLock);
    // A root that was removed under the process (its temporary folder emptied) is made anew.
    struct stat info;
    // A new root is made when there is none yet, when the one known was inherited through a fork,
    // or when its folder is gone.
    if (!virtualRoot || virtualRootOwner != getpid() || lstat(virtualRoot->c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        std::string root = makeUniqueFolder(base, "pelmark-vfs-");
        // Exit handlers are inherited through a fork, so one registration is enough: in the child
        // the inherited pointer is not null and first is false.
        bool first = !virtualRoot;
        // Frees only the string; a parent's folder stays on the disk.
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
    // Asking for the root makes it when there is none, so even this test can create a folder.
    std::string root = normalized(Utf8(GetVirtualRootDir()));
    std::string candidate = normalized(Utf8(path));
    // The root itself counts, and below it only whole names do: with the root "/r/v1", "/r/v1/x"
    // is virtual and "/r/v12" is not.
    return candidate == root || (candidate.size() > root.size() && candidate.compare(0, root.size(), root) == 0 &&
                                 candidate[root.size()] == '/');
}

CUnicodeString GetCurrentDir()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        ThrowFileException(static_cast<int>(ErrnoToWin32(error.value())), CUnicodeString(L"."));
    std::string text = withoutTrailingSeparators(folder.string());
    // The result ends with one slash, as in "/home/"; the root already is one and gets no second.
    if (text != "/")
        text += "/";
    return Wide(text);
}

void ChangeDir(const CUnicodeString& folder)
{
    if (chdir(Utf8(folder).c_str()) != 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), folder);
}

CUnicodeString GetName(const CUnicodeString& path)
{
    const CUnicodeString name = GetFileName(path);
    const CUnicodeString extension = GetExt(path);
    // The extension is cut off by its length, which relies on GetExt returning exactly the tail of
    // the file name.
    return name.Left(name.Length() - extension.Length());
}

}  // namespace FileSystem
}  // namespace PObj
