// What the system and the processor say about themselves: page size, processors and their
// architectures, processor features, the floating-point control state, CPU times, the product
// information of the current module, the mouse wheel's setting and primes for sizing hash tables.
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/PortSystem.h"
#include "PObj/VersionInfo.h"

// Display names of the processor architectures 0, 5, 6 and 9.
extern const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_INTEL;
extern const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_ARM;
extern const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_IA64;
extern const PObj::CMessage MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_AMD64;

struct LOGFONTW;

namespace SystemInfo {

int GetPageSize();
int GetAllocationGranularity();
// The architecture of the running process (PROCESSOR_ARCHITECTURE_...).
uint16_t GetProcessorArchitecture();
int GetNumberOfProcessors();
// The machine's own architecture.
uint16_t GetNativeProcessorArchitecture();
// From the system's GetNativeSystemInfo when it offers one, else from GetSystemInfo.
void SafeGetNativeSystemInfo(SYSTEM_INFO& info);
// The display name; an architecture without one is an internal error and gives an empty text.
PObj::CUnicodeString GetProcessorArchitectureName(uint16_t architecture);
// The native architecture and, on IA-64 and x64, also Intel x86.
void GetSupportedProcessorArchitectures(PObj::CArray<uint16_t>& architectures);

// CPU time (kernel plus user) used so far, in milliseconds truncated to 32 bits. Only the calling
// thread (GetCurrentThread) and this process (GetCurrentProcess) can be asked; a failed query raises
// the last error.
DWORD GetThreadTickCount(HANDLE thread);
DWORD GetProcessTickCount(HANDLE process);
// Answers 1000 whatever it is given.
int CalibrateTimeStampCounter(int any);

// The product version of the current module, 0.0.0.0 when it has none.
PObj::CVersion GetCurrentProductVersion();
// Its "ProductName" version string, else the name of the module file.
PObj::CUnicodeString GetCurrentProductName();
// Not provided: an internal error, empty text.
PObj::CUnicodeString GetPrivateBuildDescription();

// Lines per mouse-wheel notch: the system's setting where the system version has one, else 3.
UINT GetWheelScrollLines();
// The font of the user interface: nothing to ask here, the record is left as the caller filled it.
void GetGUILogFont(LOGFONTW* font);

}  // namespace SystemInfo

namespace ProcessorFeatures {

enum TFeature : unsigned {
    PF_MMX = 1,
    PF_SSE = 2,
    PF_SSE2 = 4,
    PF_SSE3 = 8,
    PF_SSSE3 = 16,
};
// The feature bits of CPUID leaf 1 (0 on processors without CPUID).
unsigned determineFeatures();
// The same, determined once per process.
unsigned GetFeatures();

}  // namespace ProcessorFeatures

// The calling thread's floating-point control state (x87 control word, SSE control register).
namespace Fpu {

// All exceptions masked, round to nearest, 64-bit x87 precision, no flush to zero.
void ResetMode();
// Unmasks invalid operation, division by zero and overflow; pending exceptions are cleared first.
void UnmaskExceptions();

class CModeSnapshot {
public:
    CModeSnapshot() : sseControl(0x1F80), x87Control(0x037F) {}
    // Stores the current modes (the SSE register without its six exception flags).
    void Save();
    // Clears pending x87 exceptions and loads the stored modes.
    void Restore() const;
    uint32_t GetSseControl() const { return sseControl; }
    uint16_t GetX87Control() const { return x87Control; }

private:
    uint32_t sseControl;
    uint16_t x87Control;
};

}  // namespace Fpu

namespace PrimesServices {

// The 359 primes of the table: 2, then each the smallest prime not below the larger of the previous
// one + 1 and previous * 105 / 100, up to 2109155771.
const uint32_t* GetPrimes(int& count);
// The first prime of the table that is at least n; beyond the table an internal error and 0.
uint32_t FindGreaterOrEqualPrime(uint32_t n);

}  // namespace PrimesServices

namespace PObj {
// "major.minor.build.revision"; an invalid version is an internal error and gives an empty text.
CUnicodeString UnicodeStr(const CVersion& version);
// Four decimal numbers separated by "."; false (the version unchanged) for anything else.
bool Value(const CUnicodeString& text, CVersion& version);
}  // namespace PObj
