/*
 * Implements the time, path and permission helpers of the diagnostics code on top of Linux and
 * POSIX calls. The functions keep no state between calls. Of the file helpers, only
 * MakePrivateDirs reports a failure, by a file exception.
 */
#include "DiagnosticsTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "PObj/FileSystem.h"
#include "PObj/Object.h"

namespace DebugTools {
namespace Internal {

namespace {

std::string utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

}  // namespace

PObj::CTime CurrentTime()
{
    struct timespec now;
    // At the Unix epoch the result is 116444736000000000; nanoseconds are cut down to whole units
    // of 100.
    clock_gettime(CLOCK_REALTIME, &now);
    // 100-ns units from 1601-01-01; the Unix epoch lies 11644473600 seconds later.
    return PObj::CTime((static_cast<int64_t>(now.tv_sec) + INT64_C(11644473600)) * 10000000 + now.tv_nsec / 100);
}

PObj::CUnicodeString FormatLocalTime(const PObj::CTime& time, const wchar_t* pattern)
{
    SYSTEMTIME fields;
    time.GetAsSystemTime(fields);
    PObj::CUnicodeString result;
    for (const wchar_t* p = pattern; *p; p++) {
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (*p != L'%' || !p[1]) {
            result += *p;
            continue;
        }
        p++;
        switch (*p) {
        case L'd': result += PObj::CUnicodeString::Formatted(L"%02d", fields.wDay); break;
        case L'm': result += PObj::CUnicodeString::Formatted(L"%02d", fields.wMonth); break;
        case L'Y': result += PObj::CUnicodeString::Formatted(L"%04d", fields.wYear); break;
        case L'H': result += PObj::CUnicodeString::Formatted(L"%02d", fields.wHour); break;
        case L'M': result += PObj::CUnicodeString::Formatted(L"%02d", fields.wMinute); break;
        case L'S': result += PObj::CUnicodeString::Formatted(L"%02d", fields.wSecond); break;
        // Unknown letters keep their percent sign, so "%x" stays "%x" and "%%" stays two signs.
        default:
            result += L'%';
            result += *p;
            break;
        }
    }
    return result;
}

PObj::CUnicodeString GetEXEFileName()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, hence the byte held back here and the zero set below.
    // On failure the name is empty.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return PObj::CUnicodeString();
    buffer[n] = 0;
    return PObj::FileSystem::GetNameExt(PObj::CUnicodeString(buffer));
}

PObj::CUnicodeString GetUserDataFolder()
{
    const char* data = getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the result must not depend on the current folder. With HOME
    // unset or empty, the folder is /tmp/.local/share.
    if (data && data[0] == '/')
        return PObj::CUnicodeString(data);
    const char* home = getenv("HOME");
    return PObj::FileSystem::Merge(PObj::CUnicodeString(home && *home ? home : "/tmp"), L".local/share");
}

// Works from the top down by calling itself for the parent first. If only /a exists, "/a/b/c/"
// makes /a/b and then /a/b/c. Folders that already exist keep their permissions.
void MakePrivateDirs(const PObj::CUnicodeString& folder)
{
    if (folder.IsEmpty() || PObj::FileSystem::AccessDir(folder))
        return;
    PObj::CUnicodeString trimmed = folder;
    // Without the trimming, the parent of "/a/b/" could come out as the same folder again; a lone
    // "/" is kept.
    while (trimmed.Length() > 1 && trimmed.Last() == L'/')
        trimmed = trimmed.Left(trimmed.Length() - 1);
    PObj::CUnicodeString parent = PObj::FileSystem::GetPath(trimmed);
    if (!parent.IsEmpty() && parent != trimmed)
        MakePrivateDirs(parent);
    // EEXIST is no failure, since another thread or process may have made the folder after the
    // check above.
    if (::mkdir(utf8(trimmed).c_str(), 0700) != 0 && errno != EEXIST)
        PObj::ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), trimmed);
}

void MakeFilePrivate(const PObj::CUnicodeString& path)
{
    ::chmod(utf8(path).c_str(), 0600);
}

}  // namespace Internal
}  // namespace DebugTools
