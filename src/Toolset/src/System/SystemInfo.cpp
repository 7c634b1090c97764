// System facts, processor features, floating-point modes and CPU times.
#include "Toolset/System/SystemInfo.h"

#include <atomic>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
// Answers questions about the machine and the running module, and reads or sets floating-point
// modes. The native system call and the processor features are looked up on first use and then
// kept in atomics, while the other facts are asked for on each call. The floating-point code
// relies on the feature lookup, since the SSE control register may be touched only when the
// processor has SSE. On processors other than x86 the feature set is empty and the mode functions
// do nothing.
#define PELM_X86 1
#endif

#include "PObj/Core.h"

namespace {

// Registers the text in the same step that makes the message, so the constants below have their
// text once they are initialized.
PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

typedef void (*TGetNativeSystemInfo)(SYSTEM_INFO*);

// The function that fills the native information, chosen on first use.
std::atomic<TGetNativeSystemInfo> nativeInfoFunction{nullptr};

// The function is looked up by name instead of being linked, and GetSystemInfo takes its place
// when the system lacks it.
TGetNativeSystemInfo ChooseNativeInfoFunction()
{
    TGetNativeSystemInfo chosen = &GetSystemInfo;
    HMODULE system = GetModuleHandleW(L"kernel32.dll");
    if (!system) {
        POBJ_INTERNAL_ERROR();
    } else if (FARPROC address = GetProcAddress(system, "GetNativeSystemInfo")) {
        chosen = reinterpret_cast<TGetNativeSystemInfo>(address);
    }
    return chosen;
}

DWORD Milliseconds(const FILETIME& kernel, const FILETIME& user)
{
    auto units = [](const FILETIME& time) {
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // FILETIME counts units of 100 nanoseconds, 10000 to the millisecond. Adding first keeps the
    // fractions: 15000 + 15000 gives 3 ms, where separate divisions would give 1 + 1. The DWORD
    // wraps after about 49.7 days of processor time.
    return static_cast<DWORD>((units(kernel) + units(user)) / 10000);
}

std::atomic<unsigned> cachedFeatures{0};
// Kept apart from the features because 0 is also a valid result of the detection.
std::atomic<bool> featuresDetermined{false};

#ifdef PELM_X86
uint16_t ReadX87Control()
{
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}
// Pending exceptions are cleared first; otherwise loading a word that unmasks one of them would
// make the next floating-point instruction fault.
void LoadX87Control(uint16_t word)
{
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(word));
}
bool HasSse()
{
    return (ProcessorFeatures::GetFeatures() & ProcessorFeatures::PF_SSE) != 0;
}
#endif

// Masks out the six low bits of MXCSR, the sticky exception flags, and keeps the exception masks,
// rounding and other modes.
constexpr uint32_t sseFlagBits = 0xFFFFFFC0u;

}  // namespace

const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_INTEL =
    Registered(L"MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_INTEL", L"x86");
const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_ARM =
    Registered(L"MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_ARM", L"ARM");
const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_IA64 =
    Registered(L"MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_IA64", L"Itanium");
const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_AMD64 =
    Registered(L"MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_AMD64", L"x64");

namespace SystemInfo {

int GetPageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwPageSize);
}

int GetAllocationGranularity()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwAllocationGranularity);
}

// Reports the architecture the process sees, so a 32-bit process on x64 Windows gets x86;
// GetNativeProcessorArchitecture gives the machine's own.
uint16_t GetProcessorArchitecture()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.wProcessorArchitecture;
}

int GetNumberOfProcessors()
{
    SYSTEM_INFO info;
    SafeGetNativeSystemInfo(info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

uint16_t GetNativeProcessorArchitecture()
{
    SYSTEM_INFO info;
    SafeGetNativeSystemInfo(info);
    return info.wProcessorArchitecture;
}

void SafeGetNativeSystemInfo(SYSTEM_INFO& info)
{
    TGetNativeSystemInfo function = nativeInfoFunction.load(std::memory_order_acquire);
    // Two threads may both arrive here and look the function up, but they find the same address,
    // so storing it twice does no harm.
    if (!function) {
        function = ChooseNativeInfoFunction();
        nativeInfoFunction.store(function, std::memory_order_release);
    }
    function(&info);
}

PObj::CUnicodeString GetProcessorArchitectureName(uint16_t architecture)
{
    switch (architecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        return MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_INTEL.Text();
    case PROCESSOR_ARCHITECTURE_ARM:
        return MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_ARM.Text();
    case PROCESSOR_ARCHITECTURE_IA64:
        return MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_IA64.Text();
    case PROCESSOR_ARCHITECTURE_AMD64:
        return MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_AMD64.Text();
    default:
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
}

// The native architecture comes first, followed by x86 on the two 64-bit ones that also run it, so
// x64 gives AMD64 and then INTEL.
void GetSupportedProcessorArchitectures(PObj::CArray<uint16_t>& architectures)
{
    architectures.DeleteAll();
    uint16_t native = GetNativeProcessorArchitecture();
    architectures.Add(native);
    if (native == PROCESSOR_ARCHITECTURE_IA64 || native == PROCESSOR_ARCHITECTURE_AMD64)
        architectures.Add(PROCESSOR_ARCHITECTURE_INTEL);
    // Cross-checks the list: the architecture this process runs as must be in it.
    uint16_t running = GetProcessorArchitecture();
    bool listed = false;
    for (int i = 0; i < architectures.Size(); i++)
        listed = listed || architectures[i] == running;
    if (!listed)
        POBJ_INTERNAL_ERROR();
}

// Counts the processor time the thread has used in kernel and user mode, not the time since it
// started.
DWORD GetThreadTickCount(HANDLE thread)
{
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(thread, &creation, &exit, &kernel, &user))
        PObj::GenerateCheckLastError();
    return Milliseconds(kernel, user);
}

DWORD GetProcessTickCount(HANDLE process)
{
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user))
        PObj::GenerateCheckLastError();
    return Milliseconds(kernel, user);
}

int CalibrateTimeStampCounter(int)
{
    return 1000;
}

PObj::CVersion GetCurrentProductVersion()
{
    PObj::CVersion version;
    if (!PObj::CVerInfo(PObj::FileSystem::GetCurrentModuleFileName()).GetProductVersion(version))
        version = PObj::CVersion(0, 0, 0, 0);
    return version;
}

PObj::CUnicodeString GetCurrentProductName()
{
    PObj::CUnicodeString module = PObj::FileSystem::GetCurrentModuleFileName();
    PObj::CUnicodeString name = PObj::CVerInfo(module).GetString(L"ProductName");
    if (!name.IsEmpty())
        return name;
    // With no product name recorded, the file name of the module is used. Resolving links first
    // gives the name of the real file, and if that fails the unresolved path serves.
    PObj::CString utf8 = module.CreateString(PObj::CP_UTF8);
    if (char* canonical = realpath(utf8.Ptr(), nullptr)) {
        module = PObj::CUnicodeString(canonical);
        // With a null buffer realpath allocates the result using malloc, so it must be released
        // with free.
        free(canonical);
    }
    return PObj::FileSystem::GetFileName(module);
}

PObj::CUnicodeString GetPrivateBuildDescription()
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

UINT GetWheelScrollLines()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) {
        POBJ_INTERNAL_ERROR();
        return 3;
    }
    // The setting is asked for only from NT 4 and Windows 4.1 on; version 4.0 of the non-NT line
    // gets the default of 3.
    bool hasSetting = (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 3) ||
                      (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                       (version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion >= 1)));
    UINT lines = 3;
    // The user's value is passed on unchanged, so callers must be ready for 0 and for
    // WHEEL_PAGESCROLL, which means a page at a time.
    if (hasSetting && SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        return lines;
    return 3;
}

void GetGUILogFont(LOGFONTW*) {}

}  // namespace SystemInfo

namespace ProcessorFeatures {

// Reads the feature bits of CPUID leaf 1. The result stays 0 when the processor does not offer
// that leaf.
unsigned determineFeatures()
{
    unsigned features = 0;
#ifdef PELM_X86
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        if (edx & (1u << 23))
            features |= PF_MMX;
        if (edx & (1u << 25))
            features |= PF_SSE;
        if (edx & (1u << 26))
            features |= PF_SSE2;
        if (ecx & (1u << 0))
            features |= PF_SSE3;
        if (ecx & (1u << 9))
            features |= PF_SSSE3;
    }
#endif
    return features;
}

unsigned GetFeatures()
{
    if (!featuresDetermined.load(std::memory_order_acquire)) {
        // The features are stored before the flag, and the flag's release pairs with the acquire
        // above, so a thread that sees the flag also sees the features. Threads that race here
        // only repeat the detection.
        cachedFeatures.store(determineFeatures(), std::memory_order_relaxed);
        featuresDetermined.store(true, std::memory_order_release);
    }
    return cachedFeatures.load(std::memory_order_relaxed);
}

}  // namespace ProcessorFeatures

namespace Fpu {

// Masks all floating-point exceptions and selects rounding to nearest in both units, with extended
// precision in the x87 unit.
void ResetMode()
{
#ifdef PELM_X86
    LoadX87Control(0x037F);
    if (HasSse())
        _mm_setcsr(0x1F80);
#endif
}

// Lets invalid operations, division by zero and overflow raise exceptions, and leaves the other
// masks and the rounding as they are. The bits are 0, 2 and 3 in the x87 word but 7, 9 and 10 in
// MXCSR, hence the different constants.
void UnmaskExceptions()
{
#ifdef PELM_X86
    LoadX87Control(static_cast<uint16_t>(ReadX87Control() & ~0x000Du));
    if (HasSse())
        _mm_setcsr(_mm_getcsr() & 0xFFFFF97Fu);
#endif
}

// Must run before Restore, which loads whatever the fields hold. The exception flags are left out
// of the snapshot, so restoring brings back the modes with the flags clear.
void CModeSnapshot::Save()
{
#ifdef PELM_X86
    x87Control = ReadX87Control();
    if (HasSse())
        sseControl = _mm_getcsr() & sseFlagBits;
#endif
}

void CModeSnapshot::Restore() const
{
#ifdef PELM_X86
    LoadX87Control(x87Control);
    if (HasSse())
        _mm_setcsr(sseControl & sseFlagBits);
#endif
}

}  // namespace Fpu
