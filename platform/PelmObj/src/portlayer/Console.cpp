// The standard handles and the console over the process's descriptors 0, 1 and 2.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/PortConsole.h"
#include "PObj/PortSystem.h"
#include "PObj/PortLayer.h"
#include "PObj/Strings.h"

namespace {

// Standard handles are small tagged numbers that name their descriptor.
constexpr uintptr_t stdHandleBase = 0x5354440;  // "STD" and the descriptor in the low bits

HANDLE HandleOfDescriptor(int fd)
{
    return reinterpret_cast<HANDLE>(stdHandleBase + static_cast<uintptr_t>(fd));
}

// The descriptor of a standard handle, or -1 (last error 6).
int DescriptorOf(HANDLE handle)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value < stdHandleBase || value > stdHandleBase + 2)
        return PortLayer::FileDescriptorOf(handle);  // a disk file, or nothing (last error 6)
    return static_cast<int>(value - stdHandleBase);
}

bool WriteAll(int fd, const char* data, size_t size, size_t* done)
{
    *done = 0;
    while (*done < size) {
        ssize_t n = write(fd, data + *done, size - *done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrnoToWin32(errno));
            return false;
        }
        *done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HANDLE GetStdHandle(DWORD which)
{
    int fd;
    switch (which) {
    case STD_INPUT_HANDLE: fd = 0; break;
    case STD_OUTPUT_HANDLE: fd = 1; break;
    case STD_ERROR_HANDLE: fd = 2; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if (fcntl(fd, F_GETFD) < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    return HandleOfDescriptor(fd);
}

DWORD GetFileType(HANDLE file)
{
    int fd = DescriptorOf(file);
    if (fd < 0)
        return FILE_TYPE_UNKNOWN;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod)
{
    int fd = DescriptorOf(file);
    if (fd < 0)
        return FALSE;
    int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR
                                                    : moveMethod == FILE_END     ? SEEK_END
                                                                                 : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On a descriptor opened for appending the next write lands at the end, wherever the offset
    // stands (the shell's ">>"); the current position is that end.
    const int statusFlags = fcntl(fd, F_GETFL);
    if (whence == SEEK_CUR && statusFlags >= 0 && (statusFlags & O_APPEND))
        lseek(fd, 0, SEEK_END);
    off_t position = lseek(fd, static_cast<off_t>(distance.QuadPart), whence);
    if (position < 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    if (newPosition)
        newPosition->QuadPart = static_cast<int64_t>(position);
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* written, void*)
{
    if (written)
        *written = 0;
    int fd = DescriptorOf(file);
    if (fd < 0)
        return FALSE;
    if (!buffer && bytes > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t done = 0;
    bool ok = WriteAll(fd, static_cast<const char*>(buffer), bytes, &done);
    if (written)
        *written = static_cast<DWORD>(done);
    return ok ? TRUE : FALSE;
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, DWORD* written, void*)
{
    if (written)
        *written = 0;
    int fd = DescriptorOf(console);
    if (fd < 0)
        return FALSE;
    if (!isatty(fd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!buffer && length > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PObj::CString utf8 = PObj::WideToUtf8(static_cast<const wchar_t*>(buffer), static_cast<int>(length));
    size_t done = 0;
    if (!WriteAll(fd, utf8.Ptr(), static_cast<size_t>(utf8.Length()), &done))
        return FALSE;
    if (written)
        *written = length;
    return TRUE;
}

UINT GetConsoleOutputCP()
{
    return PObj::CP_UTF8;
}
