// A file whose bytes live in anonymous memory mappings rather than on disk or in one buffer. It grows
// in regions, each one mapping, and at most eight windows of one allocation granule each are mapped
// at a time; the least recently used window is unmapped when another is needed.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/List.h"

class CVirtualMemoryFile : public PObj::CBaseFile {
public:
    enum { MaxWindows = 8 };

    CVirtualMemoryFile();
    ~CVirtualMemoryFile() override;
    CVirtualMemoryFile(const CVirtualMemoryFile&) = delete;
    CVirtualMemoryFile& operator=(const CVirtualMemoryFile&) = delete;

    // Always "CVirtualMemoryFile".
    PObj::CUnicodeString GetFileName() const override;
    // Never past the length.
    int Read(void* destination, int count) override;
    // Grows the file as needed.
    void Write(const void* source, int count) override;
    int64_t GetPosition() const override { return position; }
    // Seeking past the end extends the file.
    int64_t Seek(int64_t offset, int origin) override;
    // Shrinking frees nothing.
    void SetLength(int64_t newLength) override;
    int64_t GetLength() const override { return length; }
    void Abort() override { Close(); }
    void Flush() override {}
    // Unmaps every window, releases every region and empties the file, which stays usable.
    void Close() override;

    // The layout, for callers that watch their address space.
    int GetWindowSize() const { return windowSize; }
    int64_t GetAllocatedSize() const { return allocated; }
    int GetRegionCount() const { return regions.Size(); }
    int64_t GetRegionSize(int index) const { return regions[index].size; }
    int GetWindowCount() const { return windowCount; }
    bool IsWindowMapped(int64_t offset) const;

private:
    struct CRegion {
        int64_t start;
        int64_t size;
        HANDLE mapping;
    };
    class CWindow : public PObj::CListNodeBase {
    public:
        int64_t offset;
        void* view;
    };

    void allocatedNewRange(int64_t needed);
    unsigned char* getWindowDataPtr(int64_t offset);
    void dropWindow(CWindow* window, bool flush);

    int windowSize;
    PObj::CArray<CRegion> regions;
    PObj::CListBase windows;  // most recently used first
    int windowCount;
    int64_t length;
    int64_t allocated;
    int64_t position;
};

namespace PObj {
// The object library's name for the same file.
using CVirtualMemoryFile = ::CVirtualMemoryFile;
}  // namespace PObj
