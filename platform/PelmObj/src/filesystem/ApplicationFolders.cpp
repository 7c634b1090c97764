// Special folders of the user's session and the application data path.
#include "PObj/ApplicationFolders.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "PObj/FileSystem.h"
#include "PObj/Object.h"

namespace PObj {
namespace FileSystem {

namespace {

std::mutex& dataPathLock()
{
    // Allocated once and never deleted, so the lock still exists while other static objects are
    // being destroyed at exit.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Hands out a reference to shared data, so callers must hold dataPathLock for as long as they use
// it.
CUnicodeString& relativeDataPath()
{
    static CUnicodeString* path = new CUnicodeString(L"Pelmark");
    return *path;
}

// Adds a separator only where none stands at the end. An empty path becomes "/".
CUnicodeString withSeparator(const CUnicodeString& path)
{
    if (!path.IsEmpty() && path[path.Length() - 1] == L'/')
        return path;
    return path + L"/";
}

// Only absolute values count; a relative one is treated as unset. Then belowHome is joined to the
// home folder, or to "/tmp" when HOME is unusable too. With HOME=/home/u and no XDG_CONFIG_HOME,
// ".config" leads to "/home/u/.config".
CUnicodeString fromEnvironment(const char* name, const wchar_t* belowHome)
{
    const char* value = getenv(name);
    if (value != nullptr && value[0] == '/')
        return CUnicodeString(value, CP_UTF8);
    const char* home = getenv("HOME");
    CUnicodeString homeFolder(home != nullptr && home[0] == '/' ? home : "/tmp", CP_UTF8);
    return belowHome == nullptr ? homeFolder : Merge(homeFolder, belowHome);
}

// mkdir makes one level at a time, so each prefix is tried in turn: "/a/b" gives "/a", then
// "/a/b". Starting at 1 skips the empty part before the leading slash. New folders are open to
// their owner only. Failures are not reported, so a caller that depends on the result has to test
// for the folder.
void makePrivateFolders(const CUnicodeString& folder)
{
    CString bytes = folder.CreateString(CP_UTF8);
    std::string path(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            mkdir(part.c_str(), 0700);  // an existing part is left as it is
        }
    }
}

// A user folder of the XDG user-dirs scheme: the variable of the environment, else its line in
// "user-dirs.dirs" (XDG_DOCUMENTS_DIR="$HOME/Documents"); empty when neither sets it.
CUnicodeString userDirectory(const char* name)
{
    const char* value = getenv(name);
    if (value != nullptr && value[0] == '/')
        return CUnicodeString(value, CP_UTF8);
    CUnicodeString config = fromEnvironment("XDG_CONFIG_HOME", L".config");
    CString file = Merge(config, L"user-dirs.dirs").CreateString(CP_UTF8);
    std::ifstream stream(std::string(file.Ptr(), static_cast<size_t>(file.Length())));
    const std::string prefix = std::string(name) + "=";
    std::string line;
    while (std::getline(stream, line)) {
        size_t start = line.find_first_not_of(" \t");
        // The name must start the line after any blanks, so a line commented out with "#" does not
        // match.
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string text = line.substr(start + prefix.size());
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        CUnicodeString home = fromEnvironment("HOME", nullptr);
        if (text.rfind("$HOME", 0) == 0) {
            // Drops the 5 characters of "$HOME": "$HOME/Documents" leaves "/Documents", which is
            // joined to the home folder.
            std::string rest = text.substr(5);
            if (rest.empty() || rest == "/")
                return home;  // a folder that is the home folder itself
            return Merge(home, CUnicodeString(rest.c_str(), CP_UTF8));
        }
        if (!text.empty() && text[0] == '/')
            return CUnicodeString(text.c_str(), CP_UTF8);
        // The first matching line decides. A value that is neither absolute nor based on $HOME
        // counts as not set, and later lines are not read.
        return CUnicodeString();
    }
    return CUnicodeString();
}

CUnicodeString userDirectoryOrHome(const char* name, bool create)
{
    CUnicodeString folder = userDirectory(name);
    if (!folder.IsEmpty() && create && !AccessDir(folder))
        makePrivateFolders(folder);
    // Tested again after the attempt to create it, so a folder that could not be made falls back
    // to the home folder as well.
    if (folder.IsEmpty() || !AccessDir(folder))
        return fromEnvironment("HOME", nullptr);
    return folder;
}

bool hasParentComponent(const CUnicodeString& path)
{
    // The added separators let one search find ".." at the start, in the middle or at the end.
    // ".." becomes "/../" and matches, while "a..b" does not.
    CUnicodeString padded = L"/" + path + L"/";
    return padded.Find(L"/../") >= 0;
}

}  // namespace

// The result ends with a separator, except for an unknown folder number, which gives an empty
// string. With create false nothing is made, so the returned folder need not exist.
CUnicodeString GetSpecialFolder(int folder, bool create)
{
    CUnicodeString path;
    switch (folder) {
    case SF_Home:
        path = fromEnvironment("HOME", nullptr);
        break;
    case SF_UserConfig:
        path = fromEnvironment("XDG_CONFIG_HOME", L".config");
        break;
    case SF_UserData:
        path = fromEnvironment("XDG_DATA_HOME", L".local/share");
        break;
    case SF_UserCache:
        path = fromEnvironment("XDG_CACHE_HOME", L".cache");
        break;
    case SF_Pictures:
        path = userDirectoryOrHome("XDG_PICTURES_DIR", create);
        break;
    case SF_Documents:
        path = userDirectoryOrHome("XDG_DOCUMENTS_DIR", create);
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    path = withSeparator(path);
    if (create && !AccessDir(path))
        makePrivateFolders(path);
    return path;
}

// Returns a copy made while the lock is held, so a later change does not affect the caller's
// string.
CUnicodeString GetRelativeApplicationDataPath()
{
    std::lock_guard<std::mutex> guard(dataPathLock());
    return relativeDataPath();
}

void SetRelativeApplicationDataPath(const CUnicodeString& path)
{
    // A ".." part could lead out of the base folder, so such a path is refused and the previous
    // one stays in force.
    if (hasParentComponent(path)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::lock_guard<std::mutex> guard(dataPathLock());
    relativeDataPath() = path;
}

// Type 0 lies below the user's data folder, type 1 below the configuration folder. Unlike
// GetSpecialFolder with create false, this makes the folder when it is missing.
CUnicodeString GetApplicationDataPath(int type)
{
    int base;
    switch (type) {
    case 0:
        base = SF_UserData;
        break;
    case 1:
        base = SF_UserConfig;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    // The base is not created here, because makePrivateFolders below makes all missing levels. The
    // relative path is fetched through its getter, which takes the lock.
    CUnicodeString folder = withSeparator(MergePath(GetSpecialFolder(base, false), GetRelativeApplicationDataPath()));
    if (!AccessDir(folder))
        makePrivateFolders(folder);
    return folder;
}

// Compares text only and does not touch the disk. From "/a/b", the path "/a/b/c.txt" gives
// "c.txt", "/a/b" gives "." and "/a" gives "..". A path on another branch is returned unchanged,
// doubled separators included.
CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& path)
{
    // Doubled separators count as one.
    auto single = [](CUnicodeString text) {
        // One pass may leave new pairs behind: "///" first becomes "//", so it repeats until none
        // is left.
        while (text.Find(L"//") >= 0)
            text.ReplaceAll(L"//", L"/");
        return text;
    };
    // The closing separator makes the prefix test respect whole names: "/a/b/" is no prefix of
    // "/a/bc".
    const CUnicodeString base = withSeparator(single(folder));
    const CUnicodeString target = single(path);
    if (withSeparator(target) == base)
        return CUnicodeString(L".");
    if (target.Length() >= base.Length() && target.Mid(0, base.Length()) == base)
        return target.Mid(base.Length());
    const CUnicodeString above = withSeparator(target);
    if (base.Length() > above.Length() && base.Mid(0, above.Length()) == above) {
        // The folder lies below the path: one ".." for each level between them.
        CUnicodeString up;
        const CUnicodeString rest = base.Mid(above.Length());
        // rest ends with a separator, so each one stands for a level. From "/a/b/c" to "/a" it is
        // "b/c/", which gives "../..".
        for (int i = 0; i < rest.Length(); i++)
            if (rest[i] == L'/')
                up += up.IsEmpty() ? L".." : L"/..";
        return up;
    }
    return path;
}

}  // namespace FileSystem
}  // namespace PObj
