// System facts of the port layer: processor and memory, CPU times, the system version and
// user-interface parameters.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cwctype>
#include <cstdlib>
#include <string>

#include "PObj/PortProcess.h"
#include "PObj/PortSystem.h"
#include "PObj/Strings.h"

namespace {

constexpr DWORD allocationGranularity = 65536;

uint16_t ArchitectureOfMachine(const char* machine)
{
    if (strcmp(machine, "x86_64") == 0 || strcmp(machine, "amd64") == 0)
        return PROCESSOR_ARCHITECTURE_AMD64;
    if (machine[0] == 'i' && strcmp(machine + 2, "86") == 0)
        return PROCESSOR_ARCHITECTURE_INTEL;
    if (strcmp(machine, "aarch64") == 0 || strcmp(machine, "arm64") == 0)
        return PROCESSOR_ARCHITECTURE_ARM64;
    if (strncmp(machine, "arm", 3) == 0)
        return PROCESSOR_ARCHITECTURE_ARM;
    if (strcmp(machine, "ia64") == 0)
        return PROCESSOR_ARCHITECTURE_IA64;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

uint16_t ArchitectureOfProcess()
{
#if defined(__x86_64__)
    return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__aarch64__)
    return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
    return PROCESSOR_ARCHITECTURE_ARM;
#else
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

void FillSystemInfo(SYSTEM_INFO* info, uint16_t architecture)
{
    memset(info, 0, sizeof(*info));
    info->wProcessorArchitecture = architecture;
    long pageSize = sysconf(_SC_PAGESIZE);
    info->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(allocationGranularity));
    info->lpMaximumApplicationAddress = reinterpret_cast<void*>(
        sizeof(void*) == 8 ? static_cast<uintptr_t>(0x00007FFFFFFEFFFFull) : static_cast<uintptr_t>(0x7FFEFFFFu));
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    if (processors < 1)
        processors = 1;
    info->dwNumberOfProcessors = static_cast<DWORD>(processors);
    info->dwActiveProcessorMask =
        processors >= 64 ? ~static_cast<DWORD_PTR>(0) : ((static_cast<DWORD_PTR>(1) << processors) - 1);
    info->dwAllocationGranularity = allocationGranularity;
}

void ToFileTime(const struct timeval& time, FILETIME* out)
{
    uint64_t units = static_cast<uint64_t>(time.tv_sec) * 10000000u + static_cast<uint64_t>(time.tv_usec) * 10u;
    out->dwLowDateTime = static_cast<uint32_t>(units);
    out->dwHighDateTime = static_cast<uint32_t>(units >> 32);
}

void TicksToFileTime(unsigned long long ticks, FILETIME* out)
{
    static const long perSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    uint64_t units = static_cast<uint64_t>(ticks) * 10000000u / static_cast<uint64_t>(perSecond);
    out->dwLowDateTime = static_cast<uint32_t>(units);
    out->dwHighDateTime = static_cast<uint32_t>(units >> 32);
}

// The times of a process or of one of its threads from /proc: user and kernel time (fields 14 and
// 15) and the start (field 22) as a file time, counted from the boot time the system reports.
BOOL ProcTimes(const std::string& statPath, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user)
{
    FILE* file = fopen(statPath.c_str(), "re");
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    const char* p = strrchr(text, ')');
    unsigned long long values[23] = {};
    int field = 3;
    for (p = p ? p + 2 : nullptr; p && *p && field <= 22; field++) {
        if (field >= 14)
            values[field] = strtoull(p, nullptr, 10);
        p = strchr(p, ' ');
        if (p)
            p++;
    }
    if (field <= 22) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    TicksToFileTime(values[14], user);
    TicksToFileTime(values[15], kernel);
    // Boot time in seconds since 1970, then as 100-ns units since 1601.
    unsigned long long bootSeconds = 0;
    if (FILE* stat = fopen("/proc/stat", "re")) {
        char line[256];
        while (fgets(line, sizeof line, stat))
            if (sscanf(line, "btime %llu", &bootSeconds) == 1)
                break;
        fclose(stat);
    }
    FILETIME started;
    TicksToFileTime(values[22], &started);
    uint64_t units = (static_cast<uint64_t>(started.dwHighDateTime) << 32 | started.dwLowDateTime) +
                     (bootSeconds + 11644473600ull) * 10000000ull;
    creation->dwLowDateTime = static_cast<uint32_t>(units);
    creation->dwHighDateTime = static_cast<uint32_t>(units >> 32);
    *exit = FILETIME{0, 0};
    return TRUE;
}

BOOL TimesOf(int who, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user)
{
    if (!creation || !exit || !kernel || !user) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct rusage usage;
    if (getrusage(who, &usage) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    *creation = FILETIME{0, 0};
    *exit = FILETIME{0, 0};
    ToFileTime(usage.ru_stime, kernel);
    ToFileTime(usage.ru_utime, user);
    return TRUE;
}

}  // namespace

void GetSystemInfo(SYSTEM_INFO* info)
{
    if (info)
        FillSystemInfo(info, ArchitectureOfProcess());
}

extern "C" void GetNativeSystemInfo(SYSTEM_INFO* info)
{
    if (!info)
        return;
    struct utsname names;
    uint16_t architecture = uname(&names) == 0 ? ArchitectureOfMachine(names.machine) : ArchitectureOfProcess();
    if (architecture == PROCESSOR_ARCHITECTURE_UNKNOWN)
        architecture = ArchitectureOfProcess();
    FillSystemInfo(info, architecture);
}

HMODULE GetModuleHandleW(const wchar_t* path)
{
    if (!path)
        return GetModuleHandleA(nullptr);
    if (wcscasecmp(path, L"kernel32.dll") == 0 || wcscasecmp(path, L"kernel32") == 0) {
        Dl_info where;
        if (!dladdr(reinterpret_cast<void*>(&GetNativeSystemInfo), &where) || !where.dli_fname) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return GetModuleHandleA(where.dli_fname);
    }
    PObj::CString utf8 = PObj::WideToUtf8(path, static_cast<int>(wcslen(path)));
    return GetModuleHandleA(utf8.Ptr());
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo facts;
    if (sysinfo(&facts) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    uint64_t unit = facts.mem_unit ? facts.mem_unit : 1;
    status->ullTotalPhys = static_cast<uint64_t>(facts.totalram) * unit;
    status->ullAvailPhys = (static_cast<uint64_t>(facts.freeram) + facts.bufferram) * unit;
    if (status->ullAvailPhys > status->ullTotalPhys)
        status->ullAvailPhys = status->ullTotalPhys;
    status->ullTotalPageFile = status->ullTotalPhys + static_cast<uint64_t>(facts.totalswap) * unit;
    status->ullAvailPageFile = status->ullAvailPhys + static_cast<uint64_t>(facts.freeswap) * unit;
    status->dwMemoryLoad =
        status->ullTotalPhys
            ? static_cast<DWORD>(100 - (status->ullAvailPhys * 100) / status->ullTotalPhys)
            : 0;
    status->ullTotalVirtual = sizeof(void*) == 8 ? 0x00007FFFFFFE0000ull : 0x7FFE0000ull;
    status->ullAvailVirtual = status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

BOOL GetThreadTimes(HANDLE thread, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user)
{
    if (thread == GetCurrentThread())
        return TimesOf(RUSAGE_THREAD, creation, exit, kernel, user);
    if (!creation || !exit || !kernel || !user) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pid_t id = 0;
    bool isThread = false, ended = false;
    struct rusage usage;
    if (!PortLayer::ProcessOfHandle(thread, &id, &isThread, &ended, &usage) || !isThread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The main thread of a started process.
    return ProcTimes("/proc/" + std::to_string(id) + "/task/" + std::to_string(id) + "/stat", creation, exit, kernel,
                     user);
}

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user)
{
    if (process == GetCurrentProcess())
        return TimesOf(RUSAGE_SELF, creation, exit, kernel, user);
    if (!creation || !exit || !kernel || !user) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pid_t id = 0;
    bool isThread = false, ended = false;
    struct rusage usage;
    if (!PortLayer::ProcessOfHandle(process, &id, &isThread, &ended, &usage) || isThread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (ended) {
        // Collected already: the times the system reported when it ended.
        *creation = FILETIME{0, 0};
        *exit = FILETIME{0, 0};
        ToFileTime(usage.ru_stime, kernel);
        ToFileTime(usage.ru_utime, user);
        return TRUE;
    }
    return ProcTimes("/proc/" + std::to_string(id) + "/stat", creation, exit, kernel, user);
}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    unsigned major = 0, minor = 0, build = 0;
    struct utsname names;
    if (uname(&names) == 0)
        sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* value, UINT)
{
    if (action == SPI_GETWHEELSCROLLLINES && value) {
        *static_cast<UINT*>(value) = 3;  // the desktops' usual setting; there is no system-wide one
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
