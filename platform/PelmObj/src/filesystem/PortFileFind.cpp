// The port layer's attribute, folder-listing and current-folder calls.
#include "PObj/PortFileFind.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/PortLayer.h"
#include "PObj/PortSync.h"

namespace {

// Provides Windows-style attribute, folder-listing and current-folder calls over stat, chmod,
// readdir and chdir, leaving Win32 codes in SetLastError on failure. FindFirstFileW splits its
// pattern into a folder and a mask, opens the folder and returns the address of a heap-allocated
// CFindState as the handle. It takes its first entry from nextMatch, as FindNextFileW does for the
// later ones, so both filter alike. FindClose closes the folder and frees the state, so a handle
// must go to it once and not be used afterwards.
std::string utf8(const wchar_t* text)
{
    PObj::CUnicodeString s(text);
    return PObj::WideToUtf8(s.Ptr(), s.Length()).Ptr();
}

// The large constant is the number of seconds from 1601 to 1970, so a tv_sec of 0 gives
// 116444736000000000 ticks. A negative tv_sec wraps in the unsigned cast and comes right again in
// the addition.
FILETIME fileTimeOf(const struct timespec& ts)
{
    // 100 ns ticks since 1601-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(ts.tv_nsec) / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Read-only follows the owner's write bit alone: a 0644 file is NORMAL, a 0444 file READONLY, and
// a 0555 folder DIRECTORY with READONLY. NORMAL is never combined with another attribute.
DWORD attributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY) |
               ((st.st_mode & S_IWUSR) ? 0u : static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return (st.st_mode & S_IWUSR) ? static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL) : static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
}

struct CFindState {
    DIR* dir = nullptr;
    std::string folder;
    std::string mask;
};

bool nextMatch(CFindState* state, WIN32_FIND_DATAW* data)
{
    for (;;) {
        // readdir returns null at the end and on failure alike; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        struct dirent* entry = ::readdir(state->dir);
        if (!entry) {
            SetLastError(errno == 0 ? ERROR_NO_MORE_FILES : ErrnoToWin32(errno));
            return false;
        }
        // By Windows custom "*.*" means every name, while fnmatch would insist on a dot. Other
        // masks are matched with regard to case.
        if (state->mask != "*.*" && state->mask != "*" && ::fnmatch(state->mask.c_str(), entry->d_name, 0) != 0)
            continue;
        struct stat st = {};
        std::string path = state->folder + "/" + entry->d_name;
        // A link is described as itself, so one to a folder is listed without the directory
        // attribute, whereas GetFileAttributesW follows it.
        if (::lstat(path.c_str(), &st) != 0)
            continue;  // gone meanwhile
        PObj::CUnicodeString name = PObj::Utf8ToWide(entry->d_name, static_cast<int>(strlen(entry->d_name)));
        // The name and its terminating zero must fit into cFileName; a longer name is left out,
        // not cut.
        if (name.Length() >= 260)
            continue;
        data->dwFileAttributes = attributesOf(st);
        data->ftCreationTime = fileTimeOf(st.st_ctim);
        data->ftLastAccessTime = fileTimeOf(st.st_atim);
        data->ftLastWriteTime = fileTimeOf(st.st_mtim);
        // A file of 5368709120 bytes gives 1 in the high part and 1073741824 in the low part.
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data->nFileSizeLow = static_cast<DWORD>(st.st_size);
        wmemcpy(data->cFileName, name.Ptr(), static_cast<size_t>(name.Length()));
        data->cFileName[name.Length()] = 0;
        return true;
    }
}

}  // namespace

DWORD GetFileAttributesW(const wchar_t* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    if (::stat(utf8(fileName).c_str(), &st) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(st);
}

BOOL SetFileAttributesW(const wchar_t* fileName, DWORD attributes)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = utf8(fileName);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    // Only the read-only attribute has an effect. Setting it takes write permission from everyone,
    // clearing it gives it back to the owner alone: 0664 becomes 0444 and then 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // Without a change chmod is not called, so the call succeeds even on a file that the user may
    // not chmod.
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data)
{
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string full = utf8(pattern);
    size_t slash = full.find_last_of('/');
    CFindState* state = new CFindState;
    state->folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
    state->mask = slash == std::string::npos ? full : full.substr(slash + 1);
    state->dir = ::opendir(state->folder.c_str());
    if (!state->dir) {
        DWORD error = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno);
        delete state;
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (!nextMatch(state, data)) {
        // No match at all is reported as ERROR_FILE_NOT_FOUND; ERROR_NO_MORE_FILES is kept for
        // later calls. The code is read before the clean-up and set after it, so that closing and
        // freeing cannot alter it.
        DWORD error = GetLastError() == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : GetLastError();
        ::closedir(state->dir);
        delete state;
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return state;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return nextMatch(static_cast<CFindState*>(find), data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CFindState* state = static_cast<CFindState*>(find);
    ::closedir(state->dir);
    delete state;
    return TRUE;
}

// The current folder belongs to the whole process, so this changes what relative paths mean in
// every thread.
BOOL SetCurrentDirectoryW(const wchar_t* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::chdir(utf8(path).c_str()) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}
