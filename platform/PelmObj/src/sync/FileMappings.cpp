// Anonymous memory mappings behind CreateFileMappingW: a memory file descriptor that views map.
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "PObj/PortSystem.h"
#include "SyncObjects.h"

namespace PelmSync {

namespace {

constexpr uint64_t granularity = 65536;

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
    uint64_t size;
    bool writable;
};

// The views of the process and their lengths, for unmapping by address.
struct ViewTable {
    std::mutex lock;
    std::map<const void*, size_t> views;
};
ViewTable& Views()
{
    static ViewTable* table = new ViewTable;
    return *table;
}

}  // namespace

}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const wchar_t* name)
{
    if (file != INVALID_HANDLE_VALUE || name) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    if (size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = memfd_create("PelmFileMapping", MFD_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrnoToWin32(errno));
        return nullptr;
    }
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        int error = errno;
        close(fd);
        SetLastError(error == EFBIG || error == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(error));
        return nullptr;
    }
    FileMapping* mapping = new (std::nothrow) FileMapping(fd, size, protect == PAGE_READWRITE);
    if (!mapping) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewHandle(mapping);
}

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
        auto found = table.views.find(address);
        if (found == table.views.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = found->second;
        table.views.erase(found);
    }
    munmap(const_cast<void*>(address), length);
    return TRUE;
}

BOOL FlushViewOfFile(const void* address, size_t bytes)
{
    ViewTable& table = Views();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.views.upper_bound(address);
    if (found == table.views.begin()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    --found;
    const char* start = static_cast<const char*>(found->first);
    const char* at = static_cast<const char*>(address);
    if (at >= start + found->second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Memory files have no disk to write to; the data is already visible to every view.
    (void)bytes;
    return TRUE;
}
