// Disk files and path functions.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../filesystem/PathText.h"
#include "PObj/Archive.h"
#include "PObj/Core.h"
#include "PObj/FileMapping.h"
#include "PObj/FileShare.h"
#include "PObj/TempFile.h"

namespace PObj {

CBaseFile::~CBaseFile() {}

// fd is -1 whenever no file is open. Every method tests for a negative fd before it touches the
// descriptor, so a default-constructed object can be queried, closed or destroyed.
CFile::CFile() : fd(-1) {}

// A constructor cannot return false, so the failure is thrown. Open leaves its reason in the
// last-error value, which must be read before another call can replace it.
CFile::CFile(const CUnicodeString& fileName, unsigned flags) : fd(-1)
{
    if (!Open(fileName, flags))
        ThrowFileException(static_cast<int>(GetLastError()), fileName);
}

// Delegates the opening, so the attributes are applied only once the file is open. They matter
// only with modeCreate; otherwise they are ignored.
CFile::CFile(const CUnicodeString& fileName, unsigned flags, DWORD attributes) : CFile(fileName, flags)
{
    if (flags & modeCreate)
        FileSystem::SetAttributes(fileName, attributes);
}

CFile::CFile(const CUnicodeString& fileName, unsigned flags, DWORD attributes, int64_t expectedSize, void* reserved)
    : fd(-1)
{
    if (!Open(fileName, flags, attributes, expectedSize, reserved))
        ThrowFileException(static_cast<int>(GetLastError()), fileName);
}

// Wraps the two-argument Open and adds attributes and reserved room. reserved must be null and
// expectedSize must not be negative. Zero means that no room is reserved, yet the size still
// counts as given.
bool CFile::Open(const CUnicodeString& fileName, unsigned flags, DWORD attributes, int64_t expectedSize,
                 void* reserved)
{
    if (reserved || expectedSize < 0) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (!Open(fileName, flags))
        return false;
    if (flags & modeCreate)
        FileSystem::SetAttributes(fileName, attributes);
    // The room is only reserved: the length grows as the data is written. A file system that
    // cannot reserve gives its room as the data comes.
    if (expectedSize > 0 && (openState & openedForWriting))
        (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, expectedSize);
    // Must follow the inner Open, which assigns openState afresh and would wipe the bit.
    // CanBeMapped reads it later.
    openState |= sizeGivenInAdvance;
    return true;
}

bool CFile::CanBeMapped() const
{
    if (fd < 0)
        return false;
    // A file opened for reading, or one whose size was announced at opening, can be mapped
    // wherever it lives. Only files written without a size need the check below.
    if (!(openState & openedForWriting) || (openState & sizeGivenInAdvance))
        return true;
    // A virtual file written without its size keeps growing in pieces: one view covers it only while
    // it fits the first piece.
    return !FileSystem::IsVirtualObject(name) || GetLength() <= AllocationGranularity;
}

CFile::~CFile()
{
    if (fd >= 0)
        ::close(fd);
}

// The members change only after every check has passed, so a failed call leaves the object closed,
// with the reason in the last-error value.
bool CFile::Open(const CUnicodeString& fileName, unsigned flags)
{
    // These bits carry attributes inside the flags. They are moved to the attributes argument and
    // cleared, so the call that comes back here does not take this branch again.
    if (flags & 0x70u)
        return Open(fileName, flags & ~0x70u, flags & 0x70u);
    // The object may still hold an earlier file, whose descriptor would leak if fd were
    // overwritten.
    Close();
    // O_CLOEXEC keeps the descriptor from being inherited by programs started through exec.
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    // 0x4000 (callers written against the original library) opens the file, making it when it is
    // missing, and keeps an existing file's data.
    if (flags & 0x4000)
        oflags |= O_CREAT;
    CString path = fileName.CreateString(CP_UTF8);
    // The mode argument counts only when O_CREAT is set; for a plain open the system ignores the
    // 0666.
    int opened = ::open(path.Ptr(), oflags, (oflags & O_CREAT) ? PathText::NewFileMode(path.Ptr()) : 0666);
    if (opened < 0) {
        SetLastError(ErrnoToWin32(errno));
        return false;
    }
    struct stat st;
    // Linux lets a directory be opened for reading, so open alone does not reject one. It is
    // turned away here as an access error.
    if (fstat(opened, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(opened);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    fd = opened;
    name = fileName;
    openState = (flags & (modeWrite | modeReadWrite)) ? openedForWriting : 0;
    return true;
}

// Returns fewer bytes than asked only at the end of the file; real errors are thrown. With count
// 10 and 6 bytes left, the first pass reads 6, the next gets 0 and the result is 6.
int CFile::Read(void* destination, int count)
{
    if (fd < 0 || count < 0 || (!destination && count > 0)) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    int total = 0;
    while (total < count) {
        ssize_t n = ::read(fd, static_cast<char*>(destination) + total, static_cast<size_t>(count - total));
        if (n < 0) {
            // A signal interrupted the call before any data moved, so the same request is
            // repeated.
            if (errno == EINTR)
                continue;
            ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), name);
        }
        if (n == 0)
            break;
        total += static_cast<int>(n);
    }
    return total;
}

// One system call may take only part of the data, so the loop goes on from total until everything
// is written. An error throws, and the part already written stays in the file.
void CFile::Write(const void* source, int count)
{
    if (fd < 0 || count < 0 || (!source && count > 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int total = 0;
    while (total < count) {
        ssize_t n = ::write(fd, static_cast<const char*>(source) + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A file opened only for reading holds it for reading: writing meets its own share.
            if (errno == EBADF && !(openState & openedForWriting))
                ThrowFileException(static_cast<int>(ERROR_SHARING_VIOLATION), name);
            ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), name);
        }
        total += static_cast<int>(n);
    }
}

int64_t CFile::GetPosition() const
{
    if (fd < 0)
        return 0;
    return ::lseek(fd, 0, SEEK_CUR);
}

int64_t CFile::Seek(int64_t offset, int origin)
{
    if (fd < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // Translates the class's own origins into the system's; -1 marks an unknown origin, which
    // leaves the position as it was.
    int whence = origin == begin ? SEEK_SET : origin == current ? SEEK_CUR : origin == end ? SEEK_END : -1;
    if (whence < 0) {
        POBJ_INTERNAL_ERROR();
        return GetPosition();
    }
    off_t result = ::lseek(fd, offset, whence);
    if (result < 0)
        ThrowFileException(CFileException::badSeek, name);
    return result;
}

// A longer length adds zero bytes, a shorter one cuts the data off. The current position does not
// move in either case.
void CFile::SetLength(int64_t length)
{
    if (fd < 0 || length < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (::ftruncate(fd, length) != 0)
        ThrowFileException(static_cast<int>(ErrnoToWin32(errno)), name);
}

// Gives 0 for a closed file and for a failed query too, so 0 alone does not prove that the file is
// empty.
int64_t CFile::GetLength() const
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return 0;
    return st.st_size;
}

void CFile::Abort()
{
    Close();
}

// fsync waits until the system has handed the file's data to the storage device, so frequent calls
// are slow.
void CFile::Flush()
{
    if (fd >= 0)
        ::fsync(fd);
}

// Can be called repeatedly: fd becomes -1, so neither a second call nor the destructor closes the
// same number again. The name is kept.
void CFile::Close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    openState = 0;
}

namespace FileSystem {

// The result keeps its trailing separator: "/a/b.txt" gives "/a/", and "b.txt" gives an empty
// string.
CUnicodeString GetDrivePath(const CUnicodeString& path)
{
    int slash = path.ReverseFind(L'/');
    return slash < 0 ? CUnicodeString() : path.Left(slash + 1);
}

// The rest after the last separator: "/a/b.txt" gives "b.txt", "/a/b/" gives an empty string, and
// a path without a separator comes back whole.
CUnicodeString GetFileName(const CUnicodeString& path)
{
    int slash = path.ReverseFind(L'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

int CmpNames(const CUnicodeString& a, const CUnicodeString& b)
{
    // A folder named with or without its trailing separator ("/a/b/" and "/a/b") is the same name;
    // the root keeps its one separator.
    auto significant = [](const CUnicodeString& name) {
        int length = name.Length();
        // Stopping at length 1 keeps "/" from shrinking to an empty name. "/a/b//" is cut from 6
        // to 4 characters.
        while (length > 1 && name[length - 1] == L'/')
            length--;
        return length;
    };
    const int lengthA = significant(a);
    const int lengthB = significant(b);
    // With nothing to cut, the strings are compared directly and no shortened copies are made.
    if (lengthA == a.Length() && lengthB == b.Length())
        return a.Compare(b.Ptr());
    return a.Left(lengthA).Compare(b.Left(lengthB).Ptr());
}

}  // namespace FileSystem

}  // namespace PObj
