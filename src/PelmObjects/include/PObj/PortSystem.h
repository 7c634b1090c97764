// Win32-named calls of the port layer about the system itself: processor and memory facts, CPU
// times, the system version, user-interface parameters and anonymous memory mappings.
#pragma once

#include "PObj/Base.h"
#include "PObj/PortSync.h"
#include "PObj/Time.h"

// Processor architecture codes of SYSTEM_INFO.
enum : uint16_t {
    PROCESSOR_ARCHITECTURE_INTEL = 0,
    PROCESSOR_ARCHITECTURE_ARM = 5,
    PROCESSOR_ARCHITECTURE_IA64 = 6,
    PROCESSOR_ARCHITECTURE_AMD64 = 9,
    PROCESSOR_ARCHITECTURE_ARM64 = 12,
    PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF,
};

struct SYSTEM_INFO {
    uint16_t wProcessorArchitecture;
    uint16_t wReserved;
    DWORD dwPageSize;
    void* lpMinimumApplicationAddress;
    void* lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    uint16_t wProcessorLevel;
    uint16_t wProcessorRevision;
};

struct MEMORYSTATUSEX {
    DWORD dwLength;  // must be sizeof(MEMORYSTATUSEX), 64
    DWORD dwMemoryLoad;
    uint64_t ullTotalPhys;
    uint64_t ullAvailPhys;
    uint64_t ullTotalPageFile;
    uint64_t ullAvailPageFile;
    uint64_t ullTotalVirtual;
    uint64_t ullAvailVirtual;
    uint64_t ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64, "the memory status record is 64 bytes");

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;  // must be sizeof(OSVERSIONINFOW)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    wchar_t szCSDVersion[128];
};

enum : DWORD {
    VER_PLATFORM_WIN32_WINDOWS = 1,
    VER_PLATFORM_WIN32_NT = 2,
    SPI_GETWHEELSCROLLLINES = 104,
    PAGE_READONLY = 0x02,
    PAGE_READWRITE = 0x04,
    GENERIC_READ = 0x80000000u,
    GENERIC_WRITE = 0x40000000u,
    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5,
    INVALID_FILE_SIZE = 0xFFFFFFFFu,
    ERROR_FILE_INVALID = 1006,
    ERROR_DISK_FULL = 112,
    FILE_MAP_WRITE = 0x0002,
    FILE_MAP_READ = 0x0004,
    FILE_MAP_ALL_ACCESS = 0x000F001F,
    ERROR_MAPPED_ALIGNMENT = 1132,
};

extern "C++" {
// Facts of the running process: its architecture, the page size, an allocation granularity of
// 65536 bytes and the number of processors online.
POBJ_API void GetSystemInfo(SYSTEM_INFO* info);
// A module handle by path; "kernel32.dll" names the core library, which offers the system calls.
POBJ_API HMODULE GetModuleHandleW(const wchar_t* path);
// RAM and swap: the "page file" is RAM plus swap, as the commit limit of the system.
POBJ_API BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
// CPU times of the calling thread (GetCurrentThread) or of this process (GetCurrentProcess), with
// creation and exit times 0; of a process or main-thread handle from CreateProcessW, read from /proc
// while it runs (creation time: its start) and as the system reported them once it has ended. Other
// handles fail with ERROR_INVALID_HANDLE.
POBJ_API BOOL GetThreadTimes(HANDLE thread, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);
POBJ_API BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);
// The NT platform with the kernel's release numbers as major, minor and build.
POBJ_API BOOL GetVersionExW(OSVERSIONINFOW* info);
// Only SPI_GETWHEELSCROLLLINES (a UINT, 3 lines here); other actions fail with
// ERROR_INVALID_PARAMETER.
POBJ_API BOOL SystemParametersInfoW(UINT action, UINT param, void* value, UINT winIni);

// Disk files: GENERIC_READ and GENERIC_WRITE access, the dispositions below; share modes, attributes
// and flags are not looked at. Failure answers INVALID_HANDLE_VALUE with the last error (80 when
// CREATE_NEW finds the file); CREATE_ALWAYS and OPEN_ALWAYS of an existing file set 183. The handle
// is closed with CloseHandle; WriteFile (PObj/PortConsole.h) writes to it.
POBJ_API HANDLE CreateFileW(const wchar_t* name, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                            DWORD disposition, DWORD flags, HANDLE templateFile);
POBJ_API BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read, void* overlapped);
// The low 32 bits of the size (the high ones in *high when given); INVALID_FILE_SIZE on failure.
POBJ_API DWORD GetFileSize(HANDLE file, DWORD* high);

// A mapping of a disk file (a handle from CreateFileW) or, with INVALID_HANDLE_VALUE, of memory
// of its own; named mappings are not provided (ERROR_CALL_NOT_IMPLEMENTED). Protection
// PAGE_READONLY or PAGE_READWRITE (which needs a file opened for writing); PAGE_EXECUTE_READ (0x20)
// and PAGE_EXECUTE_READWRITE (0x40) map as these two. A size of 0 maps the whole
// file; a larger size than the file's makes the file that large. The mapping keeps the file open;
// the handle is closed with CloseHandle; views stay valid until unmapped.
POBJ_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD sizeHigh,
                                   DWORD sizeLow, const wchar_t* name);
// The offset must be a multiple of the allocation granularity (else ERROR_MAPPED_ALIGNMENT); a size
// of 0 maps to the end of the mapping; a view past its end fails with ERROR_ACCESS_DENIED.
POBJ_API void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
POBJ_API BOOL UnmapViewOfFile(const void* address);
POBJ_API BOOL FlushViewOfFile(const void* address, size_t bytes);
}

namespace PortLayer {
// The descriptor of a disk-file handle from CreateFileW; -1 (last error 6) for any other handle.
POBJ_API int FileDescriptorOf(HANDLE file);
}  // namespace PortLayer

// The native system information, looked up by name in "kernel32.dll" (GetProcAddress): the same as
// GetSystemInfo with the machine's own architecture.
extern "C" POBJ_API void GetNativeSystemInfo(SYSTEM_INFO* info);
