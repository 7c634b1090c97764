// Core services: version, modules, the static part, internal-error policy, command line.
#pragma once

#include <vector>

#include "PObj/Base.h"
#include "PObj/Strings.h"

namespace PObj {

POBJ_API int GetPelmObjectsVersion();

// --- the static part: module initialisation and finalisation ---------------------------------
POBJ_API bool IsInsideStaticPart();
POBJ_API void BeginStaticPart();
POBJ_API void EndStaticPart();
// True once an internal error was reported inside the static part.
POBJ_API bool HasStaticPartError();
POBJ_API void ClearStaticPartError();

// --- internal errors --------------------------------------------------------------------------
struct CInternalErrorInfo {
    int type;
    const char* sourcePath;
    int line;
    uint32_t systemCode;
    bool insideStaticPart;
};
typedef void (*TInternalErrorObserver)(const CInternalErrorInfo& info, void* context);
// Every internal error is passed to the observer (one per process) before it is raised or recorded.
POBJ_API void SetInternalErrorObserver(TInternalErrorObserver observer, void* context);
POBJ_API void GetInternalErrorObserver(TInternalErrorObserver* observer, void** context);

enum TInternalErrorPolicy {
    IEP_Throw,            // raise CInternalError* outside the static part
    IEP_ReportAndReturn,  // record and return everywhere (the self-check suite's setting)
};
POBJ_API TInternalErrorPolicy SetInternalErrorPolicy(TInternalErrorPolicy policy);
// Whether internal errors are written to stderr (on by default).
POBJ_API void SetInternalErrorEcho(bool on);

// --- modules ----------------------------------------------------------------------------------
typedef void (*TModuleCallback)();
// Registers a library with its callbacks; the core calls InitializeModule at once and
// DeinitializeModule when the module is unregistered.
POBJ_API void RegisterModule(HMODULE module, TModuleCallback initialize, TModuleCallback deinitialize);
POBJ_API void UnregisterModule(HMODULE module);
POBJ_API bool IsModuleRegistered(HMODULE module);
POBJ_API void AddNotUnloadingResourceModule(HMODULE module);
POBJ_API void RemoveResourceModule(HMODULE module);
POBJ_API bool IsResourceModule(HMODULE module);

// --- the process command line -----------------------------------------------------------------
// Splits a command line into arguments: blanks and tabs separate, double quotes group, a backslash
// escapes a quote (2n backslashes before a quote give n and the quote groups; 2n+1 give n and a quote).
POBJ_API std::vector<CUnicodeString> ParseCommandLine(const wchar_t* commandLine);
// The argument as it must stand in a command line so that ParseCommandLine gives it back.
POBJ_API CUnicodeString QuoteCommandLineArgument(const CUnicodeString& argument);

namespace FileSystem {
// The folder part of a path, with its trailing separator ("/a/b/c.so" -> "/a/b/").
POBJ_API CUnicodeString GetDrivePath(const CUnicodeString& path);
// The name part of a path ("/a/b/c.so" -> "c.so").
POBJ_API CUnicodeString GetFileName(const CUnicodeString& path);
// Compares two file names by the file system's rules (case-sensitive here).
POBJ_API int CmpNames(const CUnicodeString& a, const CUnicodeString& b);
inline bool IsEqualName(const CUnicodeString& a, const CUnicodeString& b)
{
    return CmpNames(a, b) == 0;
}
// The module path of this module, its folder (with a trailing separator) and its handle; each
// module has its own (the start-up part).
CUnicodeString GetCurrentModuleFileName();
CUnicodeString GetCurrentModuleDir();
}  // namespace FileSystem

HINSTANCE GetCurrentModuleHandle();

}  // namespace PObj

namespace PortLayer {
// The file name of a shared library of the base name on this platform ("Name" -> "libName.so").
POBJ_API PObj::CUnicodeString BuildModuleName(const PObj::CUnicodeString& baseName);
}  // namespace PortLayer
