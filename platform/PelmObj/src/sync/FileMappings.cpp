// File mappings behind CreateFileMappingW (a memory file descriptor, or a disk file opened with
// CreateFileW) that views map, and the disk-file handles.
#include <cerrno>
#include <cwchar>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "PObj/PortSystem.h"
#include "PObj/Strings.h"
#include "SyncObjects.h"

namespace PelmSync {

namespace {

// Serves disk files and shared memory through handles to reference-counted kernel objects that own
// a file descriptor. CreateFileW makes a DiskFile for reading, sizing or mapping;
// CreateFileMappingW makes a FileMapping over a duplicate of that descriptor or over a new memory
// file. MapViewOfFile maps a range of it and enters the address and length in a table shared by
// the process, because munmap needs a length that UnmapViewOfFile is not given. Functions that
// look up a handle hold a reference while they use the object and drop it before returning. This
// constant is the step that view offsets must keep to.
constexpr uint64_t granularity = 65536;

// Owns fd and closes it with the last reference. Views already mapped stay usable after that,
// since the kernel keeps the file for them. The object cannot be waited on, so Poll and Wait fail.
class FileMapping : public KernelObject {
public:
    FileMapping(int fd, uint64_t size, bool writable) : fd(fd), size(size), writable(writable) {}
    ~FileMapping() override { close(fd); }
    DWORD Poll(uint64_t) override
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD Wait(DWORD) override
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }

    int fd;
    // Fixed at creation, and the bound for each view, even if the file changes its length later.
    uint64_t size;
    bool writable;
};

// The views of the process and their lengths, for unmapping by address.
struct ViewTable {
    std::mutex lock;
    std::map<const void*, size_t> views;
};
// The table is allocated once and never freed, so it can still be used while static objects are
// being destroyed at exit.
ViewTable& Views()
{
    static ViewTable* table = new ViewTable;
    return *table;
}

// A disk file opened with CreateFileW.
class DiskFile : public KernelObject {
public:
    DiskFile(int fd, bool writable) : fd(fd), writable(writable) {}
    ~DiskFile() override { close(fd); }
    DWORD Poll(uint64_t) override
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD Wait(DWORD) override
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }

    int fd;
    bool writable;
};

// The disk file behind a handle with a reference added; null (last error 6) otherwise.
DiskFile* DiskFileOf(HANDLE handle)
{
    KernelObject* object = ObjectOf(handle);
    DiskFile* file = dynamic_cast<DiskFile*>(object);
    if (object && !file) {
        object->Release();
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return file;
}

}  // namespace

}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateFileW(const wchar_t* name, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE)
{
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool reading = (desiredAccess & GENERIC_READ) != 0;
    const bool writing = (desiredAccess & GENERIC_WRITE) != 0;
    // With neither read nor write access asked for, the file is opened for reading.
    int flags = O_CLOEXEC | (reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    PObj::CString path = PObj::WideToUtf8(name, static_cast<int>(wcslen(name)));
    // Has to be asked before open: with O_CREAT the file exists afterwards in either case, and the
    // last error on success could not tell the two apart.
    const bool existed = access(path.Ptr(), F_OK) == 0;
    int fd = open(path.Ptr(), flags, 0666);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? DWORD(ERROR_FILE_EXISTS) : ErrnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Opening a folder read-only succeeds on Linux, so folders are turned away here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    DiskFile* file = new (std::nothrow) DiskFile(fd, writing);
    if (!file) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = NewHandle(file);
    if (!handle)
        return INVALID_HANDLE_VALUE;
    // As there: opening an existing file where it may be created reports that it existed.
    SetLastError((disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return handle;
}

// Keeps reading until the buffer is full, the file ends or an error occurs. With 100 bytes left
// and 4096 asked for, the first read gives 100 and the second 0, so the call returns TRUE with 100
// in *read. Reaching the end is thus no failure; callers must look at the count. After an error,
// *read still tells how many bytes arrived before it.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytes, DWORD* read, void*)
{
    if (read)
        *read = 0;
    DiskFile* file = DiskFileOf(handle);
    if (!file)
        return FALSE;
    size_t done = 0;
    BOOL result = TRUE;
    while (done < bytes) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, bytes - done);
        // A signal interrupted the read before it delivered data, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastError(ErrnoToWin32(errno));
            result = FALSE;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    file->Release();
    if (read)
        *read = static_cast<DWORD>(done);
    return result;
}

DWORD GetFileSize(HANDLE handle, DWORD* high)
{
    DiskFile* file = DiskFileOf(handle);
    if (!file)
        return INVALID_FILE_SIZE;
    struct stat st;
    int result = fstat(file->fd, &st);
    // Saved before Release, which may close the descriptor and change errno.
    int error = errno;
    file->Release();
    if (result != 0) {
        SetLastError(ErrnoToWin32(error));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (high)
        *high = static_cast<DWORD>(size >> 32);
    // The low half of a valid size can equal INVALID_FILE_SIZE, so a caller tells success from
    // failure by the last error. A 5 GiB file, 0x140000000 bytes, gives 1 in *high and returns
    // 0x40000000.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

namespace PortLayer {

// The descriptor is lent, not given: it still belongs to the DiskFile, so the caller must not
// close it and may use it only while the handle stays open. Returns -1 if the handle is not a disk
// file.
int FileDescriptorOf(HANDLE handle)
{
    DiskFile* file = DiskFileOf(handle);
    if (!file)
        return -1;
    int fd = file->fd;
    file->Release();
    return fd;
}

}  // namespace PortLayer

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const wchar_t* name)
{
    if (name) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    // The executable kinds map as their plain twins: nothing here runs code from a mapping.
    if (protect == 0x40)  // PAGE_EXECUTE_READWRITE
        protect = PAGE_READWRITE;
    else if (protect == 0x20)  // PAGE_EXECUTE_READ
        protect = PAGE_READONLY;
    if (protect != PAGE_READWRITE && protect != PAGE_READONLY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = -1;
    if (file == INVALID_HANDLE_VALUE) {
        // A memory file has no length of its own to fall back on, so a size is required.
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        fd = memfd_create("PelmFileMapping", MFD_CLOEXEC);
        if (fd < 0) {
            SetLastError(ErrnoToWin32(errno));
            return nullptr;
        }
        // A new memory file is empty. It gets its full length here, and the added range reads as
        // zeros.
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            int error = errno;
            close(fd);
            SetLastError(error == EFBIG || error == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(error));
            return nullptr;
        }
    } else {
        // A disk file: the mapping keeps the file open after its handle is closed, and a mapping
        // larger than the file makes the file that large.
        DiskFile* disk = DiskFileOf(file);
        if (!disk)
            return nullptr;
        // Both the access flag and the duplicate descriptor are taken before Release, after which
        // disk may be gone.
        const bool writable = disk->writable;
        fd = fcntl(disk->fd, F_DUPFD_CLOEXEC, 0);
        disk->Release();
        if (fd < 0) {
            SetLastError(ErrnoToWin32(errno));
            return nullptr;
        }
        struct stat st;
        if (fstat(fd, &st) != 0) {
            int error = errno;
            close(fd);
            SetLastError(ErrnoToWin32(error));
            return nullptr;
        }
        const uint64_t length = static_cast<uint64_t>(st.st_size);
        // A writable mapping needs a file opened for writing, and a read-only mapping may not make
        // the file grow.
        if ((protect == PAGE_READWRITE && !writable) || (size > length && protect != PAGE_READWRITE)) {
            close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Size 0 means the whole file as it is now: a file of 200000 bytes gives a mapping of
        // 200000. An empty file is refused, as there would be nothing to map. A size below the
        // file length limits the mapping but does not cut the file.
        if (size == 0) {
            if (length == 0) {
                close(fd);
                SetLastError(ERROR_FILE_INVALID);
                return nullptr;
            }
            size = length;
        } else if (size > length && ftruncate(fd, static_cast<off_t>(size)) != 0) {
            int error = errno;
            close(fd);
            SetLastError(error == EFBIG || error == ENOSPC ? ERROR_DISK_FULL : ErrnoToWin32(error));
            return nullptr;
        }
    }
    FileMapping* mapping = new (std::nothrow) FileMapping(fd, size, protect == PAGE_READWRITE);
    if (!mapping) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewHandle(mapping);
}

// Maps bytes from offset on, or all the rest if bytes is 0. Each outcome passes the single Release
// at the end, which is why failures only set the error and leave view null. The view is readable
// in any case and writable only if FILE_MAP_WRITE is asked for.
void* MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, size_t bytes)
{
    KernelObject* object = ObjectOf(handle);
    if (!object)
        return nullptr;
    FileMapping* mapping = dynamic_cast<FileMapping*>(object);
    void* view = nullptr;
    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
    } else if (offset % granularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
    } else if (offset >= mapping->size || bytes > mapping->size - offset || (write && !mapping->writable)) {
        SetLastError(ERROR_ACCESS_DENIED);
    } else {
        if (bytes == 0)
            bytes = static_cast<size_t>(mapping->size - offset);
        // MAP_SHARED makes writes visible in the other views of the same file and carries them to
        // the file itself.
        void* mapped = mmap(nullptr, bytes, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, mapping->fd,
                            static_cast<off_t>(offset));
        if (mapped == MAP_FAILED) {
            SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(errno));
        } else {
            ViewTable& table = Views();
            std::lock_guard<std::mutex> guard(table.lock);
            table.views[mapped] = bytes;
            view = mapped;
        }
    }
    object->Release();
    return view;
}

BOOL UnmapViewOfFile(const void* address)
{
    ViewTable& table = Views();
    size_t length;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        // Only the exact start address of a view is accepted, not one inside it.
        auto found = table.views.find(address);
        if (found == table.views.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = found->second;
        // The entry goes before the memory is unmapped. In the other order, another thread could
        // be given the same address by mmap in between, and erasing would then remove the entry of
        // its new view.
        table.views.erase(found);
    }
    munmap(const_cast<void*>(address), length);
    return TRUE;
}

BOOL FlushViewOfFile(const void* address, size_t bytes)
{
    ViewTable& table = Views();
    std::lock_guard<std::mutex> guard(table.lock);
    // upper_bound finds the first view that starts after address, so the one before it is the only
    // view that can contain it. If there is none before it, address lies below all views or the
    // table is empty.
    auto found = table.views.upper_bound(address);
    if (found == table.views.begin()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    --found;
    const char* start = static_cast<const char*>(found->first);
    const char* at = static_cast<const char*>(address);
    // A view at 0x10000 with length 0x3000 accepts 0x12000 but not 0x13000, its first byte past
    // the end.
    if (at >= start + found->second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Memory files have no disk to write to; the data is already visible to every view.
    (void)bytes;
    return TRUE;
}
