// Moving, renaming and copying files and folder trees; folder tests, free space and path forms.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"

namespace PObj {
namespace FileSystem {

namespace {

// Renames, moves, copies and inspects files and whole folder trees, trying rename first and
// falling back on a copy followed by a removal when the two places are on different file systems.
// CopyTree walks the source recursively and hands each entry that is not a folder to Copy;
// MoveTree builds on it and on DelTree. IsFolder does not follow a link at the end of a path, so a
// link met in a tree goes to Copy and is not descended into. Move and Copy take the destination
// first, Rename, CopyTree and MoveTree the source.
std::string Utf8Of(const CUnicodeString& text)
{
    CString bytes = text.CreateString(CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

[[noreturn]] void ThrowErrno(int err, const CUnicodeString& path)
{
    ThrowFileException(static_cast<int>(ErrnoToWin32(err)), path);
}

bool Exists(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

bool IsFolder(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entries of a folder without "." and "..".
std::vector<CUnicodeString> Entries(const CUnicodeString& folder)
{
    std::vector<CUnicodeString> names;
    GetFilesInDir(folder, CUnicodeString(L"*"), names);
    return names;
}

// Makes the folder and the missing folders above it.
void MakeDirIfMissing(const CUnicodeString& folder)
{
    if (!IsFolder(Utf8Of(folder)))
        MakeDir(folder);
}

}  // namespace

bool IsEmptyDir(const CUnicodeString& path)
{
    // A folder that cannot be opened throws, so a missing one is never reported as empty.
    DIR* dir = opendir(Utf8Of(path).c_str());
    if (!dir)
        ThrowErrno(errno, path);
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

void Rename(const CUnicodeString& source, const CUnicodeString& destination)
{
    const std::string to = Utf8Of(destination);
    // The system's rename would silently replace an existing file, hence the test before it. A
    // link whose target is gone counts as existing too.
    if (Exists(to))
        ThrowFileException(static_cast<int>(ERROR_ALREADY_EXISTS), destination);
    if (::rename(Utf8Of(source).c_str(), to.c_str()) != 0)
        ThrowErrno(errno, source);
}

void Move(const CUnicodeString& destination, const CUnicodeString& source)
{
    const std::string to = Utf8Of(destination);
    if (Exists(to))
        ThrowFileException(static_cast<int>(ERROR_ALREADY_EXISTS), destination);
    // The virtual file system makes the folders of a path as it is used.
    const size_t slash = to.find_last_of('/');
    // Elsewhere a missing folder is not made: rename fails with ENOENT, and the exception carries
    // the source path.
    if (slash != std::string::npos && slash > 0 && IsVirtualObject(destination))
        MakeDirIfMissing(CUnicodeString(to.data(), static_cast<int>(slash), CP_UTF8));
    if (::rename(Utf8Of(source).c_str(), to.c_str()) == 0)
        return;
    // EXDEV means that the names lie on different file systems; any other error is final.
    if (errno != EXDEV)
        ThrowErrno(errno, source);
    // Remove is reached only when Copy has returned, so an exception from the copy leaves the
    // removal undone.
    Copy(destination, source);
    Remove(source);
}

void CopyTree(const CUnicodeString& source, const CUnicodeString& destination)
{
    if (!IsFolder(Utf8Of(source)))
        ThrowFileException(static_cast<int>(ERROR_PATH_NOT_FOUND), source);
    MakeDirIfMissing(destination);
    // The destination folder is made before the entries are listed, so empty folders are copied as
    // well. Entries found only in the destination are left alone.
    for (const CUnicodeString& name : Entries(source)) {
        const CUnicodeString from = Merge(source, name);
        const CUnicodeString to = Merge(destination, name);
        if (IsFolder(Utf8Of(from)))
            CopyTree(from, to);
        else
            Copy(to, from);
    }
}

void MoveTree(const CUnicodeString& source, const CUnicodeString& destination)
{
    if (!IsFolder(Utf8Of(source)))
        ThrowFileException(static_cast<int>(ERROR_PATH_NOT_FOUND), source);
    const std::string to = Utf8Of(destination);
    // An existing destination is not replaced: the tree is copied into it and then deleted at its
    // old place.
    if (!Exists(to)) {
        if (::rename(Utf8Of(source).c_str(), to.c_str()) == 0)
            return;
        if (errno != EXDEV)
            ThrowErrno(errno, source);
    }
    CopyTree(source, destination);
    DelTree(source, false);
}

int64_t GetDiskFree(const CUnicodeString& path)
{
    // A name that does not exist (yet) is on the volume of its nearest existing folder.
    std::string name = Utf8Of(path);
    // Cuts one name at a time: "/mnt/x/y" becomes "/mnt/x", then "/mnt", and at the latest "/". A
    // relative "new" becomes ".". An empty path skips the loop, and statvfs then fails and throws.
    while (!Exists(name) && name.size() > 1) {
        const size_t slash = name.find_last_of('/');
        name = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : name.substr(0, slash);
    }
    struct statvfs info;
    if (statvfs(name.c_str(), &info) != 0)
        ThrowErrno(errno, path);
    // f_bavail counts the blocks that unprivileged processes may use, in units of f_frsize. Both
    // are widened before the product: 2000000 blocks of 4096 bytes give 8192000000, more than 32
    // bits hold.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

void AddExtIfNone(CUnicodeString& path, const CUnicodeString& extension)
{
    if (GetExt(path).IsEmpty())
        path += extension;
}

void MakeFullPath(CUnicodeString& path)
{
    // An empty path thus becomes the current folder.
    if (path.IsEmpty() || path[0] != L'/')
        path = Merge(GetCurrentDir(), path);
    path = NormalizePath(path);
    // A full path ends with its last name ("/a/." is "/a"); only the root keeps its separator.
    int length = path.Length();
    while (length > 1 && path[length - 1] == L'/')
        length--;
    if (length < path.Length())
        path = path.Mid(0, length);
}

}  // namespace FileSystem
}  // namespace PObj
