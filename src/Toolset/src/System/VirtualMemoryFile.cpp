// The file in anonymous memory mappings, seen through a few windows.
#include "Toolset/System/VirtualMemoryFile.h"

#include <cstring>

#include "PObj/PortSystem.h"
#include "Toolset/System/SystemInfo.h"

namespace {

// Acts as a file whose contents live in memory mappings backed by the paging file. Space is added
// in regions that follow one another without gaps, and data is reached through a few mapped
// windows of one size, the most recently used at the front of the list. Reads and writes split at
// window borders and get each window from getWindowDataPtr. The position never exceeds the length,
// nor the length the allocated size, and that size is a multiple of the window size.
void RaiseLastError()
{
    PObj::GenerateCheckLastError();
}

}  // namespace

// Views can start only at multiples of the allocation granularity, so that is taken as the window
// size.
CVirtualMemoryFile::CVirtualMemoryFile()
    : windowSize(SystemInfo::GetAllocationGranularity()), windowCount(0), length(0), allocated(0), position(0)
{
    if (windowSize < 1)
        POBJ_INTERNAL_ERROR();
}

CVirtualMemoryFile::~CVirtualMemoryFile()
{
    try {
        // Close may raise an error, which must not leave the destructor.
        Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

PObj::CUnicodeString CVirtualMemoryFile::GetFileName() const
{
    return PObj::CUnicodeString(L"CVirtualMemoryFile");
}

int CVirtualMemoryFile::Read(void* destination, int count)
{
    if (count < 0 || (!destination && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    unsigned char* target = static_cast<unsigned char*>(destination);
    int done = 0;
    // Each round stops at the window border, the end of the request or the end of the file. With
    // 65536-byte windows, 10 bytes read at 65530 are copied as 6 and then 4.
    while (done < count && position < length) {
        int64_t inWindow = position % windowSize;
        int64_t start = position - inWindow;
        int64_t n = count - done;
        n = n < windowSize - inWindow ? n : windowSize - inWindow;
        n = n < length - position ? n : length - position;
        unsigned char* data = getWindowDataPtr(start);
        if (!data)
            break;
        memcpy(target + done, data + inWindow, static_cast<size_t>(n));
        done += static_cast<int>(n);
        position += n;
    }
    return done;
}

void CVirtualMemoryFile::Write(const void* source, int count)
{
    if (count < 0 || (!source && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    int done = 0;
    while (done < count) {
        int64_t inWindow = position % windowSize;
        int64_t start = position - inWindow;
        // Allocated space ends on a window border, so a write that runs out of it stands exactly
        // at the start of the next window.
        if (start >= allocated) {
            if (start != allocated || inWindow != 0) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            // Asks for all the bytes still to be written, so one write needs at most one new
            // region.
            allocatedNewRange(count - done);
        }
        int64_t n = count - done;
        n = n < windowSize - inWindow ? n : windowSize - inWindow;
        unsigned char* data = getWindowDataPtr(start);
        if (!data)
            return;
        memcpy(data + inWindow, bytes + done, static_cast<size_t>(n));
        done += static_cast<int>(n);
        position += n;
        if (length < position)
            length = position;
    }
}

int64_t CVirtualMemoryFile::Seek(int64_t offset, int origin)
{
    int64_t base;
    switch (origin) {
    case begin:
        base = 0;
        break;
    case current:
        base = position;
        break;
    case end:
        base = length;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return position;
    }
    int64_t target = base + offset;
    if (target < 0) {
        POBJ_INTERNAL_ERROR();
        return position;
    }
    // Seeking past the end lengthens the file at once, which keeps the position within the length.
    if (target > length)
        SetLength(target);
    position = target;
    return position;
}

// Shrinking keeps the memory for later growth and pulls the position back to the new end; Close is
// what gives the memory up.
void CVirtualMemoryFile::SetLength(int64_t newLength)
{
    if (newLength < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (newLength > allocated)
        allocatedNewRange(newLength - allocated);
    length = newLength;
    if (position > length)
        position = length;
}

void CVirtualMemoryFile::Close()
{
    // The loop ends because dropping a window takes it off the list. Nothing is flushed, since the
    // contents are being discarded.
    while (CWindow* window = static_cast<CWindow*>(windows.First()))
        dropWindow(window, false);
    position = 0;
    length = 0;
    // Going backwards keeps the remaining indexes valid while entries are removed. Afterwards
    // allocated is 0 again and the file can be written anew.
    for (int i = regions.Size() - 1; i >= 0; i--) {
        CloseHandle(regions[i].mapping);
        allocated -= regions[i].size;
        regions.DeleteAt(i, 1);
    }
}

// Matches only the exact start of a window, and does not count as a use of it.
bool CVirtualMemoryFile::IsWindowMapped(int64_t offset) const
{
    for (const PObj::CListNodeBase* node = windows.First(); node; node = node->Next())
        if (static_cast<const CWindow*>(node)->offset == offset)
            return true;
    return false;
}

void CVirtualMemoryFile::allocatedNewRange(int64_t needed)
{
    if (needed < 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        RaiseLastError();
    // Growing by half keeps regions few, up to a tenth of the available page file, unless more is
    // needed. With 1 MiB allocated and 100 bytes needed, 512 KiB is added if the tenth allows it.
    int64_t tenth = static_cast<int64_t>(status.ullAvailPageFile / 10);
    int64_t size = allocated / 2 < tenth ? allocated / 2 : tenth;
    if (size < needed)
        size = needed;
    // Rounds up to whole windows, 100 bytes becoming 65536 with windows of that size, so no window
    // spans two regions.
    size = (size + windowSize - 1) / windowSize * windowSize;
    // INVALID_HANDLE_VALUE asks for memory backed by the paging file, and the 64-bit size is
    // passed as two halves.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                        static_cast<DWORD>(static_cast<uint64_t>(size) >> 32),
                                        static_cast<DWORD>(size), nullptr);
    if (!mapping)
        RaiseLastError();
    regions.Add(CRegion{allocated, size, mapping});
    allocated += size;
}

// Returns the window that starts at the offset, mapping it if needed. The pointer holds only until
// the window is dropped, which a later call for another offset may do, so callers fetch it again
// in each round.
unsigned char* CVirtualMemoryFile::getWindowDataPtr(int64_t offset)
{
    if (offset % windowSize != 0) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (PObj::CListNodeBase* node = windows.First(); node; node = node->Next()) {
        CWindow* window = static_cast<CWindow*>(node);
        if (window->offset == offset) {
            // Moving a used window to the front leaves the least recently used one last, where the
            // next eviction takes it.
            if (node != windows.First()) {
                node->Detach();
                windows.AddFirst(node);
            }
            return static_cast<unsigned char*>(window->view);
        }
    }
    if (windowCount >= MaxWindows)
        dropWindow(static_cast<CWindow*>(windows.Last()), true);
    const CRegion* region = nullptr;
    for (int i = 0; i < regions.Size() && !region; i++)
        if (regions[i].start <= offset && offset < regions[i].start + regions[i].size)
            region = &regions[i];
    if (!region) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    uint64_t inRegion = static_cast<uint64_t>(offset - region->start);
    void* view = MapViewOfFile(region->mapping, FILE_MAP_READ | FILE_MAP_WRITE, static_cast<DWORD>(inRegion >> 32),
                               static_cast<DWORD>(inRegion), static_cast<size_t>(windowSize));
    if (!view)
        RaiseLastError();
    CWindow* window = new CWindow;
    window->offset = offset;
    window->view = view;
    windows.AddFirst(window);
    windowCount++;
    return static_cast<unsigned char*>(view);
}

// Gives up only the view. The bytes stay in the region's mapping as long as its handle is open, so
// the window can be mapped again with its contents.
void CVirtualMemoryFile::dropWindow(CWindow* window, bool flush)
{
    if (flush)
        FlushViewOfFile(window->view, static_cast<size_t>(windowSize));
    UnmapViewOfFile(window->view);
    window->Delete();
    windowCount--;
}
