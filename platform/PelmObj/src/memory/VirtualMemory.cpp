// Reserved regions of address space with pages committed on demand, over mmap and mprotect.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

#include "PObj/PortLayer.h"
#include "PObj/PortMemory.h"

namespace {

constexpr DWORD pageNoAccess = 0x01;
constexpr DWORD pageReadWrite = 0x04;

struct RegionTable {
    std::mutex lock;
    std::map<uintptr_t, size_t> regions;  // start -> length of every reserved region
};
RegionTable& Regions()
{
    static RegionTable* table = new RegionTable;
    return *table;
}

size_t PageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Whether [start, start + length) lies inside one reserved region.
bool InsideRegion(uintptr_t start, size_t length)
{
    RegionTable& table = Regions();
    std::lock_guard<std::mutex> guard(table.lock);
    auto after = table.regions.upper_bound(start);
    if (after == table.regions.begin())
        return false;
    auto region = std::prev(after);
    return start >= region->first && start + length <= region->first + region->second;
}

void* Fail(DWORD code)
{
    SetLastError(code);
    return nullptr;
}

}  // namespace

void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect)
{
    if (size == 0 || (protect != pageReadWrite && protect != pageNoAccess) ||
        (allocationType & ~static_cast<DWORD>(MEM_COMMIT | MEM_RESERVE)) != 0 || allocationType == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    const size_t page = PageSize();
    const int access = protect == pageReadWrite ? PROT_READ | PROT_WRITE : PROT_NONE;
    if (allocationType & MEM_RESERVE) {
        size_t length = (size + page - 1) / page * page;
        const int reserveAccess = (allocationType & MEM_COMMIT) ? access : PROT_NONE;
        void* region = mmap(nullptr, length, reserveAccess, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region == MAP_FAILED)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        RegionTable& table = Regions();
        std::lock_guard<std::mutex> guard(table.lock);
        table.regions[reinterpret_cast<uintptr_t>(region)] = length;
        return region;
    }
    // Commit inside a reserved region.
    uintptr_t start = reinterpret_cast<uintptr_t>(address) / page * page;
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) / page * page;
    if (!address || !InsideRegion(start, end - start))
        return Fail(ERROR_INVALID_PARAMETER);
    if (mprotect(reinterpret_cast<void*>(start), end - start, access) != 0)
        return Fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(errno));
    return reinterpret_cast<void*>(start);
}

BOOL VirtualFree(void* address, size_t size, DWORD freeType)
{
    const size_t page = PageSize();
    if (freeType == MEM_RELEASE) {
        if (size != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        size_t length = 0;
        {
            RegionTable& table = Regions();
            std::lock_guard<std::mutex> guard(table.lock);
            auto region = table.regions.find(reinterpret_cast<uintptr_t>(address));
            if (region == table.regions.end()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            length = region->second;
            table.regions.erase(region);
        }
        if (munmap(address, length) != 0) {
            SetLastError(ErrnoToWin32(errno));
            return FALSE;
        }
        return TRUE;
    }
    if (freeType != MEM_DECOMMIT || !address || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(address) / page * page;
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) / page * page;
    if (!InsideRegion(start, end - start)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A fresh inaccessible mapping in place drops the pages' contents and their memory.
    void* fresh = mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    if (fresh == MAP_FAILED) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}
