// Share modes of open files as locks on four far bytes, and the file operations that honour them.
#include "PObj/FileShare.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/PortFileFind.h"

namespace {

// The lock bytes: far beyond any data a file may hold.
constexpr off_t shareBase = 0x7FFFFFFFFFFFFF00LL;
// Offsets from shareBase. The first four are marks that tell other openers what a file is opened
// for and what it denies them. They are set as read locks, which several openers can hold on the
// same byte at once.
enum TShareByte { SB_Reads = 0, SB_Writes = 1, SB_DeniesRead = 2, SB_DeniesWrite = 3, SB_Gate = 4 };

// Sets or clears a lock on one byte; with wait it blocks until the byte is free, otherwise a
// conflict returns false at once. These locks belong to the open file description, not to the
// process: two opens of a file in one process conflict like those of two processes, and the locks
// go when the last descriptor of that description is closed.
bool lockByte(int fd, int byte, short type, bool wait)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = shareBase + byte;
    lock.l_len = 1;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Whether another opener holds a lock on the byte.
bool isHeldElsewhere(int fd, int byte)
{
    struct flock lock = {};
    // Asks about a write lock because it conflicts with read locks and write locks alike, so any
    // mark shows up. The query takes no lock, and this descriptor's own marks do not count.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = shareBase + byte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

// Checks the opener's wishes against the others' and records them; false on a conflict.
bool takeShare(int fd, bool reads, bool writes, bool deniesRead, bool deniesWrite)
{
    lockByte(fd, SB_Gate, F_WRLCK, true);
    // Each wish is held against its opposite. If A reads and denies writing, it marks SB_Reads and
    // SB_DeniesWrite; B, who wants to write, then finds SB_DeniesWrite held and is refused, while
    // a B that reads and denies nothing gets in.
    bool conflict = (reads && isHeldElsewhere(fd, SB_DeniesRead)) || (writes && isHeldElsewhere(fd, SB_DeniesWrite)) ||
                    (deniesRead && isHeldElsewhere(fd, SB_Reads)) || (deniesWrite && isHeldElsewhere(fd, SB_Writes));
    // On a conflict no mark is left behind. Otherwise the marks stay until the descriptor is
    // closed, as nothing here clears them.
    if (!conflict) {
        if (reads)
            lockByte(fd, SB_Reads, F_RDLCK, false);
        if (writes)
            lockByte(fd, SB_Writes, F_RDLCK, false);
        if (deniesRead)
            lockByte(fd, SB_DeniesRead, F_RDLCK, false);
        if (deniesWrite)
            lockByte(fd, SB_DeniesWrite, F_RDLCK, false);
    }
    lockByte(fd, SB_Gate, F_UNLCK, false);
    return !conflict;
}

// The text is copied into the result before the temporary from WideToUtf8 goes away. As it is
// copied from a plain pointer, it ends at the first null character.
std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

// The epoch itself, 0 seconds, becomes 116444736000000000, and 150 ns count as 1 unit. Seconds
// before 1970 are negative, but the unsigned sum wraps back to the right value: -1 gives
// 11644473599. This holds for times from 1601 on.
FILETIME FileTimeOf(const struct timespec& ts)
{
    // 100-ns units from 1601-01-01; the Unix epoch lies 11644473600 seconds later.
    uint64_t units = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
                     static_cast<uint64_t>(ts.tv_nsec) / 100u;
    return FILETIME{static_cast<uint32_t>(units), static_cast<uint32_t>(units >> 32)};
}

// Must be held while RestartList is used.
std::mutex restartListLock;
std::vector<std::string>& RestartList()
{
    static std::vector<std::string>* list = new std::vector<std::string>;
    return *list;
}

}  // namespace

namespace PObj {

// Opens in three steps: the file is opened without truncation and without the share bits, then
// takeShare compares the wishes with those of other openers, and only then is the content cut if
// asked for. On failure the file is closed again and the last error tells why.
bool CFile::Open(const CUnicodeString& fileName, unsigned flags, unsigned shareFlags)
{
    // The data of an existing file is cut only once the share check has let this opener in.
    bool truncate = (flags & modeCreate) && !(flags & modeNoTruncate);
    if (!Open(fileName, (flags & ~0x70u) | modeNoTruncate))
        return false;
    bool writes = (flags & (modeWrite | modeReadWrite)) != 0;
    // Reading is the default: only modeWrite without modeReadWrite means no reading.
    bool reads = (flags & modeWrite) == 0 || (flags & modeReadWrite) != 0;
    unsigned share = shareFlags & 0x70;
    // shareCompat and shareExclusive deny both directions, the two single modes one each, and
    // shareDenyNone neither.
    bool deniesRead = share == shareCompat || share == shareExclusive || share == shareDenyRead;
    bool deniesWrite = share == shareCompat || share == shareExclusive || share == shareDenyWrite;
    if (!takeShare(fd, reads, writes, deniesRead, deniesWrite)) {
        // Close comes first, so that it cannot replace the error set after it.
        Close();
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    // A file created for reading only is emptied by its name (its descriptor cannot write).
    if (truncate && ::ftruncate(fd, 0) != 0 && !(errno == EINVAL && !writes && ::truncate(Utf8(fileName).c_str(), 0) == 0)) {
        SetLastError(ErrnoToWin32(errno));
        Close();
        return false;
    }
    return true;
}

namespace FileSystem {

// The source is shared with everyone, while the target is taken exclusively before its content is
// cut. If both names mean the same file, the target's wish to deny reading meets the source's own
// SB_Reads mark, so the copy throws a sharing violation with the data still intact.
void Copy(const CUnicodeString& target, const CUnicodeString& source)
{
    CFile from;
    if (!from.Open(source, CFile::modeRead, CFile::shareDenyNone))
        ThrowFileException(static_cast<int>(GetLastError()), source);
    CFile to;
    if (!to.Open(target, CFile::modeCreate | CFile::modeWrite, CFile::shareExclusive))
        ThrowFileException(static_cast<int>(GetLastError()), target);
    char buffer[65536];
    for (;;) {
        int n = from.Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        to.Write(buffer, n);
    }
}

// Refuses to delete a file that carries any share mark. Even a reader opened with shareDenyNone
// holds SB_Reads and so blocks it. Files opened without marks, such as those from CreateFileW, are
// not noticed.
void Remove(const CUnicodeString& path)
{
    std::string name = Utf8(path);
    // The file is opened only to query its marks. O_NOFOLLOW makes this fail for a link, so that
    // the link itself is removed further down and not its target; O_NONBLOCK keeps a named pipe
    // without a writer from blocking the call.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        lockByte(fd, SB_Gate, F_WRLCK, true);
        bool busy = isHeldElsewhere(fd, SB_Reads) || isHeldElsewhere(fd, SB_Writes) ||
                    isHeldElsewhere(fd, SB_DeniesRead) || isHeldElsewhere(fd, SB_DeniesWrite);
        int removed = busy ? 0 : ::unlink(name.c_str());
        // Kept because close may change errno; it counts only if unlink was called and failed.
        int error = errno;
        ::close(fd);  // releases the gate
        if (busy)
            ThrowFileException(ERROR_SHARING_VIOLATION, path);
        if (removed != 0)
            ThrowFileException(static_cast<int>(ErrnoToWin32(error)), path);
        return;
    }
    // Not readable (or a link): remove it by name alone.
    if (::unlink(name.c_str()) != 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), path);
}

DWORD GetAttributes(const CUnicodeString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.Ptr());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        ThrowFileException(static_cast<int>(GetLastError()), path);
    return attributes;
}

void SetAttributes(const CUnicodeString& path, DWORD attributes)
{
    if (!::SetFileAttributesW(path.Ptr(), attributes))
        ThrowFileException(static_cast<int>(GetLastError()), path);
}

// Swallows CException only, whose object must be freed with Delete; other exceptions, such as a
// failed allocation, still reach the caller.
bool RemoveIgnoreErrors(const CUnicodeString& path)
{
    try {
        Remove(path);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

CUnicodeString GetWindowsDir()
{
    return L"/usr/share";
}

// Adds to names without clearing it, in the order the folder delivers them, folders and dot names
// included. Matching is case-sensitive, and here "*.*" needs a point in the name, unlike in
// ListFolder.
void GetFilesInDir(const CUnicodeString& folder, const CUnicodeString& mask, std::vector<CUnicodeString>& names)
{
    DIR* dir = ::opendir(Utf8(folder).c_str());
    if (!dir)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), folder);
    std::string pattern = Utf8(mask);
    while (dirent* entry = ::readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (fnmatch(pattern.c_str(), entry->d_name, 0) == 0)
            names.push_back(Utf8ToWide(entry->d_name, static_cast<int>(strlen(entry->d_name))));
    }
    ::closedir(dir);
}

namespace {

// Joins the two halves of the FILETIME into one count of 100-ns units.
int64_t Ticks(const struct timespec& ts)
{
    FILETIME time = FileTimeOf(ts);
    return static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

// Adds the matching entries of folder to statuses and descends if GFD_Recursive is set; a folder
// comes before its contents. A subfolder that cannot be opened throws and ends the whole listing,
// with the entries found so far left in statuses.
void ListFolder(const std::string& folder, const std::string& pattern, unsigned flags,
                const IGetFilesInDirExCallback* callback, CArray<CFileStatus>& statuses)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        CUnicodeString name = Utf8ToWide(folder.data(), static_cast<int>(folder.size()));
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), name);
    }
    // All names are collected and the folder is closed before any descent, so a deep tree does not
    // keep one descriptor open per level.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        // A skipped dot folder is not entered either.
        if (name[0] == '.' && !(flags & GFD_Hidden))
            continue;
        std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        // st follows a link and describes its target, while link describes the entry itself. Both
        // are needed: the first for type, size and times, the second to recognise links below.
        struct stat link, st;
        if (::lstat(path.c_str(), &link) != 0)
            continue;  // gone meanwhile
        if (::stat(path.c_str(), &st) != 0)
            st = link;  // a dangling link shows as itself
        const bool isFolder = S_ISDIR(st.st_mode);
        // "*.*" takes names without a point too, as it always did on the system these masks come from.
        const bool matches = pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
        if (matches && (isFolder ? (flags & GFD_Folders) : (flags & GFD_Files))) {
            CFileStatus status;
            status.m_ctime = Ticks(st.st_ctim);
            status.m_mtime = Ticks(st.st_mtim);
            status.m_atime = Ticks(st.st_atim);
            status.m_size = isFolder ? 0 : static_cast<int64_t>(st.st_size);
            status.m_attribute = isFolder ? 0x10u : 0u;
            status.m_szFullName = Utf8ToWide(path.data(), static_cast<int>(path.size()));
            status.m_szFileName = Utf8ToWide(name.data(), static_cast<int>(name.size()));
            statuses.Add(status);
        }
        // Only real folders are entered. A link to a folder can be listed but is not followed,
        // which keeps a link to a parent from causing endless recursion. The mask plays no part:
        // with "*.txt", a folder "docs" is not listed but is still searched.
        if (isFolder && S_ISDIR(link.st_mode) && (flags & GFD_Recursive) &&
            (!callback || callback->IsDirAccepted(Utf8ToWide(path.data(), static_cast<int>(path.size())))))
            ListFolder(path, pattern, flags, callback, statuses);
    }
}

}  // namespace

void GetFilesInDirEx(const CUnicodeString& folder, CArray<CFileStatus>& statuses, const CUnicodeString& mask,
                     unsigned flags, const IGetFilesInDirExCallback* callback)
{
    statuses.DeleteAll();
    ListFolder(Utf8(folder), Utf8(mask), flags, callback, statuses);
}

// Removes only an empty folder; one with entries makes rmdir fail and throws.
void DelDir(const CUnicodeString& path)
{
    if (::rmdir(Utf8(path).c_str()) != 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), path);
}

// Works on the text alone: the path need not exist and links are not resolved, so "/a/b/../c"
// becomes "/a/c" even where b is a link to elsewhere. A relative path is completed from the
// current directory; if that fails, it is tidied as it stands.
CUnicodeString NormalizePath(const CUnicodeString& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(Utf8(path)), error);
    std::string normal = (error ? std::filesystem::path(Utf8(path)) : absolute).lexically_normal().string();
    return Utf8ToWide(normal.c_str(), static_cast<int>(normal.size()));
}

}  // namespace FileSystem
}  // namespace PObj

BOOL GetFileAttributesExW(const wchar_t* fileName, DWORD infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    if (!fileName || !data || infoLevel != GetFileExInfoStandard) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (::stat(Utf8(fileName).c_str(), &st) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    // The folder test comes first. For the rest the owner's write bit decides, whoever is asking:
    // mode 0644 gives NORMAL, 0444 READONLY.
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                             : (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL
                                                      : FILE_ATTRIBUTE_READONLY;
    // st_ctim is the time of the last status change, so a change of permissions moves it too.
    data->ftCreationTime = FileTimeOf(st.st_ctim);
    data->ftLastAccessTime = FileTimeOf(st.st_atim);
    data->ftLastWriteTime = FileTimeOf(st.st_mtim);
    data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    return TRUE;
}

BOOL MoveFileExW(const wchar_t* existingName, const wchar_t* newName, DWORD flags)
{
    if (!existingName || !*existingName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = Utf8(existingName);
    // Without a new name the call asks for a deletion at restart: the name is only noted in
    // RestartList, nothing is removed now, and TRUE is returned even if the file does not exist.
    if (!newName) {
        if (!(flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard<std::mutex> guard(restartListLock);
        RestartList().push_back(from);
        return TRUE;
    }
    std::string to = Utf8(newName);
    struct stat st;
    // lstat does not follow links, so even a dangling link counts as an existing target.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(to.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // rename replaces an existing file in one step but does not copy, so a move to another file
    // system fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}
