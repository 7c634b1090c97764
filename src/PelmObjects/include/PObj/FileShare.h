// File operations that honour the share modes of open files (CFile::Open with share flags), and
// the port layer's file-attribute and move calls.
//
// Share modes are kept as open-file-description locks on four bytes far beyond any data: "reads",
// "writes", "denies reading", "denies writing". They bind every opener that uses them, in any
// process, and vanish with the file's last descriptor, also when a process dies.
#pragma once

#include <vector>

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/MemoryFile.h"
#include "PObj/PortSync.h"
#include "PObj/Time.h"

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

enum : DWORD {
    GetFileExInfoStandard = 0,
    FILE_ATTRIBUTE_READONLY = 0x01,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    MOVEFILE_REPLACE_EXISTING = 0x1,
    MOVEFILE_DELAY_UNTIL_REBOOT = 0x4,
};

extern "C++" {
POBJ_API BOOL GetFileAttributesExW(const wchar_t* fileName, DWORD infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data);
// Renames a file (over an existing one with MOVEFILE_REPLACE_EXISTING). A deletion at restart
// (MOVEFILE_DELAY_UNTIL_REBOOT without a new name) is accepted and recorded but never carried out:
// this system keeps no such list, so what must go is deleted by its owner.
POBJ_API BOOL MoveFileExW(const wchar_t* existingName, const wchar_t* newName, DWORD flags);
}

namespace PObj {
namespace FileSystem {

// Copies a file, the target first. The source is read with shareDenyNone (a file its writer lets
// others read can be copied as it stands), the target written with shareExclusive; a failure raises the file exception of the system's code and the failing path.
POBJ_API void Copy(const CUnicodeString& target, const CUnicodeString& source);
// Removes a file; one open with share flags elsewhere gives the sharing violation (32).
POBJ_API void Remove(const CUnicodeString& path);
// Remove without the exception: answers whether the file was removed.
POBJ_API bool RemoveIgnoreErrors(const CUnicodeString& path);
// The attribute bits of a name (GetFileAttributesW: 0x10 folder, 0x1 read-only, 0x80 none other);
// a missing name raises the file exception of the system's code.
POBJ_API DWORD GetAttributes(const CUnicodeString& path);
// Sets the attribute bits (SetFileAttributesW: only the read-only bit changes anything; hidden,
// system and archive bits have no place on this file system and are taken without effect); a failure
// raises the file exception.
POBJ_API void SetAttributes(const CUnicodeString& path, DWORD attributes);
// The names of the entries of a folder matching the mask ('*' and '?'), without "." and "..".
POBJ_API void GetFilesInDir(const CUnicodeString& folder, const CUnicodeString& mask,
                            std::vector<CUnicodeString>& names);
// Asked by GetFilesInDirEx before it enters a sub-folder.
class POBJ_API IGetFilesInDirExCallback {
public:
    IGetFilesInDirExCallback() {}
    virtual ~IGetFilesInDirExCallback() {}
    // Whether the listing may enter the folder (its full path).
    virtual bool IsDirAccepted(const CUnicodeString& folder) const = 0;
};

// What GetFilesInDirEx takes.
enum : unsigned {
    GFD_Files = 1,      // files whose names match the mask
    GFD_Folders = 2,    // folders whose names match the mask
    GFD_Recursive = 4,  // the entries of sub-folders too (never through symbolic links)
    GFD_Hidden = 8,     // names beginning with "." too (else neither listed nor entered)
};
// Empties the array and fills it with the status of every entry the flags take: full path, name,
// size, times in 100-ns units since 1601 and the attribute 0x10 for folders. Folders are listed
// before their entries; the callback, when given, decides which sub-folders are entered. An
// unreadable folder raises the file exception of the system's code.
POBJ_API void GetFilesInDirEx(const CUnicodeString& folder, CArray<CFileStatus>& statuses, const CUnicodeString& mask,
                              unsigned flags, const IGetFilesInDirExCallback* callback);
// Removes an empty folder.
POBJ_API void DelDir(const CUnicodeString& path);
// The names matching the mask, into an array that is emptied first.
inline void GetFilesInDir(const CUnicodeString& folder, CArray<CUnicodeString>& names, const CUnicodeString& mask)
{
    std::vector<CUnicodeString> found;
    GetFilesInDir(folder, mask, found);
    names.DeleteAll();
    for (const CUnicodeString& name : found)
        names.Add(name);
}
// The status of each file and folder of the folder whose name matches the mask (not below it),
// into an array that is emptied first.
inline void GetFilesInDir(const CUnicodeString& folder, CArray<CFileStatus>& statuses, const CUnicodeString& mask)
{
    GetFilesInDirEx(folder, statuses, mask, GFD_Files | GFD_Folders | GFD_Hidden, nullptr);
}
// The system's folder: a folder of the operating system's own files, outside the virtual file
// system.
POBJ_API CUnicodeString GetWindowsDir();
// Whether the folder holds no entry.
POBJ_API bool IsEmptyDir(const CUnicodeString& path);
// Renames a file or folder, the source first; an existing destination raises the file exception
// ERROR_ALREADY_EXISTS, as does a failure of the system's call with its code.
POBJ_API void Rename(const CUnicodeString& source, const CUnicodeString& destination);
// Moves a file, the destination first; across file systems it is copied and the source removed. An
// existing destination raises the file exception ERROR_ALREADY_EXISTS.
// A destination in the virtual file system gets its missing folders.
POBJ_API void Move(const CUnicodeString& destination, const CUnicodeString& source);
// Copies a folder with everything below it into the destination, the source first (the
// destination and its missing parents are made; existing files in it are overwritten).
POBJ_API void CopyTree(const CUnicodeString& source, const CUnicodeString& destination);
// Moves a folder with everything below it, the source first: renamed when the destination does not
// exist, else its entries are merged into the destination and the source removed.
POBJ_API void MoveTree(const CUnicodeString& source, const CUnicodeString& destination);
// The bytes free for the caller on the volume of the path (of its nearest existing folder); a
// failure raises the file exception.
POBJ_API int64_t GetDiskFree(const CUnicodeString& path);
// Appends the extension (with its point) when the name has none.
POBJ_API void AddExtIfNone(CUnicodeString& path, const CUnicodeString& extension);
// A name relative to the current folder becomes its full path, in place: "." and ".." resolved by
// name, no doubled or trailing separator (the root stays "/").
POBJ_API void MakeFullPath(CUnicodeString& path);
// The absolute path with "." and ".." resolved by name and no doubled separators.
POBJ_API CUnicodeString NormalizePath(const CUnicodeString& path);

}  // namespace FileSystem
}  // namespace PObj
