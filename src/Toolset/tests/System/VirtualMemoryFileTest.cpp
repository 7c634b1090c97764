// The virtual memory file: growth by regions, reading back across window moves, seeking and closing.
#include "Toolset/System/VirtualMemoryFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "PObj/PortSystem.h"
#include "PObjTesting.h"

using PObjTesting::RaisesInternalError;

namespace {

// The first two terms repeat every 256 bytes, so on their own each window of 65536 bytes would
// look alike. The shifted index adds one per window: byte 0 is seed and byte 65536 is seed + 1, so
// a mixed-up window is noticed.
std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed + (i >> 16)) & 0xFF);
    return bytes;
}

TEST(VirtualMemoryFile, GrowsByRegions)
{
    CVirtualMemoryFile file;
    ASSERT_EQ(65536, file.GetWindowSize());
    EXPECT_EQ(L"CVirtualMemoryFile", std::wstring(file.GetFileName().Ptr()));
    std::vector<unsigned char> first = Pattern(10, 1), second = Pattern(70000, 2);
    file.Write(first.data(), 10);
    ASSERT_EQ(1, file.GetRegionCount());
    EXPECT_EQ(65536, file.GetRegionSize(0));

    // 65526 bytes fill the first window; the other 4474 need a region of their own: at least 4474, at
    // most half the current total (32768) unless the paging file is short, rounded up to a window.
    file.Write(second.data(), 70000);
    ASSERT_EQ(2, file.GetRegionCount());
    EXPECT_EQ(65536, file.GetRegionSize(1));
    EXPECT_EQ(131072, file.GetAllocatedSize());
    // The length counts the bytes written, 10 + 70000, while the allocated size counts whole
    // regions.
    EXPECT_EQ(70010, file.GetLength());
    EXPECT_EQ(70010, file.GetPosition());

    std::vector<unsigned char> back(70010);
    EXPECT_EQ(0, file.Seek(0, PObj::CBaseFile::begin));
    // More is asked for than the file holds; the read stops at the end and answers the 70010 bytes
    // it delivered.
    EXPECT_EQ(70010, file.Read(back.data(), 80000));
    EXPECT_EQ(0, memcmp(back.data(), first.data(), 10));
    EXPECT_EQ(0, memcmp(back.data() + 10, second.data(), 70000));
    EXPECT_EQ(0, file.Read(back.data(), 1));  // at the end

    // Later regions grow by half the total.
    std::vector<unsigned char> big = Pattern(300000, 3);
    file.Write(big.data(), static_cast<int>(big.size()));
    // Only bounds are checked here: at least one window and a whole number of windows.
    EXPECT_GE(file.GetRegionSize(2), 65536);
    EXPECT_EQ(0, file.GetRegionSize(2) % 65536);
}

TEST(VirtualMemoryFile, KeepsMoreThanItsWindowsAcrossWindowMoves)
{
    CVirtualMemoryFile file;
    const int window = file.GetWindowSize();
    const size_t size = static_cast<size_t>(window) * 12 + 123;  // more than eight windows
    std::vector<unsigned char> data = Pattern(size, 9);
    // Written in uneven pieces that straddle window edges.
    for (size_t at = 0; at < size; at += 40001)
        file.Write(data.data() + at, static_cast<int>(std::min<size_t>(40001, size - at)));
    EXPECT_LE(file.GetWindowCount(), CVirtualMemoryFile::MaxWindows);

    // Touching nine windows in turn unmaps the first; reading it again maps it anew, content intact.
    unsigned char byte;
    // One byte per window is enough to map it. After windows 0 to 8 have been read in order,
    // window 0 is the one used longest ago and has given way to window 8.
    for (int w = 0; w < 9; w++) {
        file.Seek(static_cast<int64_t>(w) * window, PObj::CBaseFile::begin);
        ASSERT_EQ(1, file.Read(&byte, 1));
    }
    EXPECT_FALSE(file.IsWindowMapped(0));
    EXPECT_TRUE(file.IsWindowMapped(static_cast<int64_t>(8) * window));
    EXPECT_EQ(CVirtualMemoryFile::MaxWindows, file.GetWindowCount());

    std::vector<unsigned char> back(size);
    file.Seek(0, PObj::CBaseFile::begin);
    // A single read runs through all thirteen windows, more than can be mapped at once, so windows
    // are exchanged in the middle of the call.
    EXPECT_EQ(static_cast<int>(size), file.Read(back.data(), static_cast<int>(size)));
    EXPECT_TRUE(back == data);

    // Overwrite in the middle, across a window edge, and read back around it.
    file.Seek(static_cast<int64_t>(window) * 5 - 3, PObj::CBaseFile::begin);
    file.Write("ABCDEF", 6);
    // The write ended at 327683, so eight back is 327675, two bytes before the "A". That is why
    // the text is expected at around + 2.
    file.Seek(-8, PObj::CBaseFile::current);
    char around[10];
    ASSERT_EQ(10, file.Read(around, 10));
    EXPECT_EQ(0, memcmp(around + 2, "ABCDEF", 6));
    // Overwriting inside the file must not change its length.
    EXPECT_EQ(static_cast<int64_t>(size), file.GetLength());
}

TEST(VirtualMemoryFile, SeekingLengthAndClosing)
{
    CVirtualMemoryFile file;
    // Seeking past the end extends the file at once, without a write. The position is then the new
    // end, so the first read gets nothing.
    EXPECT_EQ(100, file.Seek(100, PObj::CBaseFile::end));
    EXPECT_EQ(100, file.GetLength());
    char buffer[8];
    EXPECT_EQ(0, file.Read(buffer, 8));
    file.Seek(0, PObj::CBaseFile::begin);
    EXPECT_EQ(8, file.Read(buffer, 8));  // a file extended by seeking reads zeros
    EXPECT_EQ(std::string(8, '\0'), std::string(buffer, 8));

    file.Write("data", 4);
    int64_t allocated = file.GetAllocatedSize();
    // The position was 12, eight bytes read and four written, and has to come back to 0 together
    // with the length.
    file.SetLength(0);
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(allocated, file.GetAllocatedSize());  // shrinking frees nothing
    file.Write("again", 5);
    // The new data goes into the region that was kept, so no second one appears.
    EXPECT_EQ(1, file.GetRegionCount());
    EXPECT_EQ(5, file.GetLength());

    // Closing, unlike shrinking, gives up the regions and windows, and the object then starts
    // again as an empty file.
    file.Close();
    EXPECT_EQ(0, file.GetLength());
    EXPECT_EQ(0, file.GetAllocatedSize());
    EXPECT_EQ(0, file.GetRegionCount());
    EXPECT_EQ(0, file.GetWindowCount());
    file.Write("new", 3);  // usable after closing
    file.Seek(0, PObj::CBaseFile::begin);
    EXPECT_EQ(3, file.Read(buffer, 8));
    EXPECT_EQ("new", std::string(buffer, 3));

    // The calls from here on break a rule each: an unknown origin, a position before the start, a
    // negative length, a null buffer and a negative count.
    EXPECT_TRUE(RaisesInternalError([&] { file.Seek(0, 3); }));
    EXPECT_TRUE(RaisesInternalError([&] { file.Seek(-4, PObj::CBaseFile::begin); }));
    EXPECT_TRUE(RaisesInternalError([&] { file.SetLength(-1); }));
    EXPECT_TRUE(RaisesInternalError([&] { file.Read(nullptr, 1); }));
    EXPECT_TRUE(RaisesInternalError([&] { file.Write("x", -1); }));
}

TEST(VirtualMemoryFile, ArchivesWriteAndReadThroughIt)
{
    CVirtualMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        std::vector<unsigned char> data = Pattern(200000, 5);
        archive.Write(data.data(), static_cast<int>(data.size()));
        // The archive is closed before the file is rewound, so that bytes it still buffers land
        // behind the earlier ones and not at the start.
        archive.Close();
    }
    // Writing left the position at the end, where the loading archive would find nothing.
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    std::vector<unsigned char> back(200000);
    archive.Read(back.data(), 200000);
    EXPECT_TRUE(back == Pattern(200000, 5));
}

TEST(PortMappings, ViewsOfAnonymousMappings)
{
    // INVALID_HANDLE_VALUE asks for memory without a file behind it. Failure is reported as a null
    // handle, which is what the next line tests for.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 131072, nullptr);
    ASSERT_NE(nullptr, mapping);
    void* first = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 65536, 65536);
    // A size of 0 maps everything from the offset to the end, here the second 65536 bytes, the
    // same range as the first view.
    void* again = MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, again);
    memcpy(first, "shared", 6);
    EXPECT_EQ(0, memcmp(again, "shared", 6));  // two views of one mapping see the same bytes

    // The offset has to be a multiple of the allocation granularity, 65536, not just of a page.
    EXPECT_EQ(nullptr, MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 4096));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT), GetLastError());
    // 65536 + 65537 is 131073, one byte beyond the end of the mapping.
    EXPECT_EQ(nullptr, MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 65537));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // This port supports only mappings without a name and says so through the error code.
    EXPECT_EQ(nullptr, CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"named"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), GetLastError());

    EXPECT_TRUE(FlushViewOfFile(first, 65536));
    EXPECT_TRUE(CloseHandle(mapping));  // views outlive the handle
    EXPECT_EQ(0, memcmp(first, "shared", 6));
    EXPECT_TRUE(UnmapViewOfFile(first));
    EXPECT_TRUE(UnmapViewOfFile(again));
    // The view is gone after the first call, so its address is no longer accepted.
    EXPECT_FALSE(UnmapViewOfFile(again));

    MEMORYSTATUSEX status = {};
    // The caller states the size of the structure; a size that does not fit, such as the 12 below,
    // makes the call fail.
    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    status.dwLength = 12;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
}

}  // namespace
