// Path functions and folder services over POSIX and std::filesystem.
#include "PObj/FileSystem.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "PObj/Object.h"

namespace PObj {
namespace FileSystem {

namespace {

// Splits and joins paths as text, and looks up or changes folders through POSIX calls and
// std::filesystem. In a path that starts with a drive letter or two backslashes a backslash
// separates names; in any other it is an ordinary character of a name. Text goes to the system as
// UTF-8 and comes back through Utf8ToWide, and MakeDir and DelTree throw a file exception after
// errno is turned into a Win32 code. The resources folder is shared state behind a mutex, worked
// out on first request unless it was set before.
bool isDriveRoot(const CUnicodeString& path)
{
    wchar_t c = path.Length() >= 2 ? path[0] : 0;
    return ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) && path[1] == L':';
}

bool isSlash(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

bool isWindowsForm(const CUnicodeString& path)
{
    return isDriveRoot(path) || (path.Length() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

// The index of the last separator, or -1.
int lastSeparator(const CUnicodeString& path)
{
    // The form is decided once, from the start of the whole path: in "C:\a/b" both separators
    // count and the result is 4, in "/a\b" only the slash counts and the result is 0.
    bool windows = isWindowsForm(path);
    for (int i = path.Length() - 1; i >= 0; i--)
        if (path[i] == L'/' || (windows && path[i] == L'\\'))
            return i;
    return -1;
}

std::string utf8(const CUnicodeString& text)
{
    CString bytes = text.CreateString(CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

std::mutex resourcesLock;
// Null until the first GetResourcesDir or SetResourcesDir; touched only under resourcesLock.
CUnicodeString* resourcesDir = nullptr;

CUnicodeString programFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is kept back for the one
    // added below.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return CUnicodeString(L"./");
    buffer[n] = 0;
    return GetDrivePath(CUnicodeString(buffer));
}

[[noreturn]] void throwErrno(int err, const CUnicodeString& path)
{
    ThrowFileException(static_cast<int>(ErrnoToWin32(err)), path);
}

}  // namespace

// Leading slashes of the name are dropped, so "/a" and "//b" give "/a/b": a rooted name is put
// below the folder and does not replace it. With an empty folder the name comes back unchanged,
// slashes included.
CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name)
{
    if (folder.IsEmpty())
        return name;
    int skip = 0;
    while (skip < name.Length() && name[skip] == L'/')
        skip++;
    CUnicodeString rest = skip ? name.Mid(skip) : name;
    if (folder.Last() == L'/' || (isWindowsForm(folder) && folder.Last() == L'\\'))
        return folder + rest;
    return folder + L"/" + rest;
}

// Unlike in Merge, a path with a root of its own wins: "/a" with "/b" gives "/b".
CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& path)
{
    if (!GetRoot(path).IsEmpty())
        return path;
    return Merge(folder, path);
}

CUnicodeString CombinePath(const CUnicodeString& folder, const CUnicodeString& path)
{
    CUnicodeString joined = folder.IsEmpty() ? path : MergePath(folder, path);
    if (joined.IsEmpty() || isWindowsForm(joined))
        return joined;
    // Works on the text alone: "/a/b/../c/" becomes "/a/c" even if b is a link to somewhere else.
    // Windows forms have returned above, since on POSIX this class takes a backslash as part of a
    // name.
    std::string text = std::filesystem::path(utf8(joined)).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // lexically_normal gives "." when all parts cancel out, as in "a/.."; callers get an empty
    // path for it.
    if (text == ".")
        text.clear();
    return Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

CUnicodeString GetNameExt(const CUnicodeString& path)
{
    int slash = lastSeparator(path);
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Keeps the separator, so GetPath and GetNameExt together give back the whole: "/a/b.c" splits
// into "/a/" and "b.c".
CUnicodeString GetPath(const CUnicodeString& path)
{
    int slash = lastSeparator(path);
    return slash < 0 ? CUnicodeString() : path.Left(slash + 1);
}

bool IsUNCRootPath(const CUnicodeString& path)
{
    return path.Length() >= 2 && isSlash(path[0]) && isSlash(path[1]);
}

CUnicodeString GetRoot(const CUnicodeString& path)
{
    if (isDriveRoot(path))
        return path.Length() >= 3 && isSlash(path[2]) ? path.Left(3) : path.Left(2);
    // IsUNCRootPath also accepts "//host"; the second test leaves that to the POSIX case below,
    // whose root is "/".
    if (IsUNCRootPath(path) && isWindowsForm(path)) {
        // "\\server\share\": two components after the leading pair.
        int found = 0;
        for (int i = 2; i < path.Length(); i++)
            if (isSlash(path[i]) && ++found == 2)
                return path.Left(i + 1);
        return path;
    }
    if (path.Length() >= 1 && path[0] == L'/')
        return CUnicodeString(L"/");
    return CUnicodeString();
}

CUnicodeString GetResourcesDir()
{
    std::lock_guard<std::mutex> guard(resourcesLock);
    if (resourcesDir == nullptr)
        resourcesDir = new CUnicodeString(programFolder());
    return *resourcesDir;
}

void SetResourcesDir(const CUnicodeString& folder)
{
    CUnicodeString value = folder;
    if (!value.IsEmpty() && value.Last() != L'/')
        value += L'/';
    std::lock_guard<std::mutex> guard(resourcesLock);
    if (resourcesDir == nullptr)
        resourcesDir = new CUnicodeString(value);
    else
        *resourcesDir = value;
}

bool AccessFile(const CUnicodeString& path, unsigned mode)
{
    struct stat info;
    // lstat looks at a link itself, so a link whose target is gone still exists, and one to a
    // folder passes as a file. Permissions are not tested.
    return !path.IsEmpty() && lstat(utf8(path).c_str(), &info) == 0 && (mode == AccessExists || !S_ISDIR(info.st_mode));
}

CUnicodeString CanonicalizePath(const CUnicodeString& path)
{
    if (path.IsEmpty() || isWindowsForm(path))
        return path;
    std::error_code error;
    std::filesystem::path given(utf8(path));
    std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error)
        absolute = given;
    // Links are resolved in the part that exists and the rest is normalised as text, so the path
    // need not exist.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        canonical = absolute.lexically_normal();
    std::string text = canonical.string();
    // A folder named with its trailing separator keeps no empty last part.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

bool AccessDir(const CUnicodeString& path)
{
    struct stat info;
    return !path.IsEmpty() && stat(utf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {
// Makes the folders above the named one that are missing, outermost first; one made meanwhile by
// another process is as good.
void makeMissingParents(const std::string& name, mode_t permissions)
{
    // Trailing slashes are skipped first: in "/a/b/" end is 3 and slash is 2, so the parent is
    // "/a". For "a", "/a" or "///" there is no parent to make.
    size_t end = name.find_last_not_of('/');
    const size_t slash = end == std::string::npos ? std::string::npos : name.find_last_of('/', end);
    if (slash == std::string::npos || name.find_first_not_of('/') >= slash)
        return;
    const std::string parent = name.substr(0, slash);
    struct stat info;
    if (stat(parent.c_str(), &info) == 0)
        return;
    makeMissingParents(parent, permissions);
    if (mkdir(parent.c_str(), permissions) != 0 && errno != EEXIST)
        throwErrno(errno, Utf8ToWide(parent.data(), static_cast<int>(parent.size())));
}
}  // namespace

void MakeDir(const CUnicodeString& path, unsigned permissions)
{
    const std::string name = utf8(path);
    makeMissingParents(name, static_cast<mode_t>(permissions));
    // An existing folder is an error here, unlike for the parents.
    if (mkdir(name.c_str(), static_cast<mode_t>(permissions)) != 0)
        throwErrno(errno, path);
}

void DelTree(const CUnicodeString& path, bool keepFolder)
{
    namespace fs = std::filesystem;
    fs::path root(utf8(path));
    std::error_code error;
    // remove_all removes symbolic links themselves and never descends through them.
    if (keepFolder) {
        fs::directory_iterator it(root, error);
        // The first failure ends the loop and is thrown below; what was removed before it stays
        // removed.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            fs::remove_all(it->path(), error);
            if (error)
                break;
        }
    } else {
        // A missing path is no error for remove_all, whereas with keepFolder opening the missing
        // folder fails and throws.
        fs::remove_all(root, error);
    }
    if (error)
        throwErrno(error.value(), path);
}

}  // namespace FileSystem
}  // namespace PObj
