// Win32-named calls of the port layer. Each behaves as the Windows function of the same name in its
// results and error codes.
#pragma once

#include "PObj/Base.h"

inline LONG InterlockedIncrement(volatile LONG* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_ACQ_REL);
}
inline LONG InterlockedDecrement(volatile LONG* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_ACQ_REL);
}
inline LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

extern "C++" {
POBJ_API DWORD GetLastError();
POBJ_API void SetLastError(DWORD code);
// The code of a POSIX errno value as a Windows error code.
POBJ_API DWORD ErrnoToWin32(int err);

// Module handles are the loader's handles; null asks for the main program.
POBJ_API HMODULE GetModuleHandleA(const char* path);
POBJ_API FARPROC GetProcAddress(HMODULE module, const char* name);
POBJ_API HMODULE LoadLibraryW(const wchar_t* path);
POBJ_API BOOL FreeLibrary(HMODULE module);

// The process command line as one text.
POBJ_API void SetCommandLineW(const wchar_t* commandLine);
POBJ_API const wchar_t* GetCommandLineW();

POBJ_API void Sleep(DWORD milliseconds);
POBJ_API DWORD GetTickCount();
POBJ_API DWORD GetCurrentProcessId();
POBJ_API DWORD GetCurrentThreadId();
}

namespace PortLayer {
// The port layer's table of modules of the process.
POBJ_API void AddModuleW(HMODULE module, const wchar_t* path, bool failed);
POBJ_API void DeleteModule(HMODULE module);
// Whether the module was added and, if so, whether it failed to start; the path it was added with.
POBJ_API bool IsModuleAdded(HMODULE module, bool* failed = nullptr);
}  // namespace PortLayer

namespace OSX {
// The sandbox group the process was started with ("SandboxGroup"); kept for the core's file paths.
POBJ_API void SetProcessIsInheritSandBoxWithContainerURL(const char* group);
POBJ_API const char* GetProcessSandBoxGroup();
}  // namespace OSX
