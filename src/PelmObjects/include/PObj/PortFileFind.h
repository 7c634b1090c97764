// The port layer's attribute, folder-listing and current-folder calls, over the POSIX file system.
// Listings and attribute queries look at the entry itself (a symbolic link is reported as what it
// points to only by the attribute query, as the system's stat does).
#pragma once

#include "PObj/FileShare.h"

enum : DWORD {
    FILE_ATTRIBUTE_HIDDEN = 0x02,
    INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu,
    ERROR_NO_MORE_FILES = 18,
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    wchar_t cFileName[260];
};

extern "C++" {
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (no write right for the owner) or
// FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES with the last error set when the entry is missing.
POBJ_API DWORD GetFileAttributesW(const wchar_t* fileName);
// Only the read-only bit has an effect: set, the write rights are taken away; clear, the owner's
// write right is given back. The entry's other rights stay.
POBJ_API BOOL SetFileAttributesW(const wchar_t* fileName, DWORD attributes);
// Lists the entries of a folder matching the last path component ('*' and '?'; "*.*" matches
// every name), "." and ".." first as the system gives them. INVALID_HANDLE_VALUE with the last
// error (2 no match, 3 no folder) when nothing can be listed.
POBJ_API HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);
// FALSE with the last error 18 after the last entry.
POBJ_API BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
POBJ_API BOOL FindClose(HANDLE find);
POBJ_API BOOL SetCurrentDirectoryW(const wchar_t* path);
}
