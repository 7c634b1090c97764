// Entry points of a module: what the start-up part calls and what a module may supply.
#pragma once

#include "PObj/Base.h"

struct IErrorInfo;

// Exported by every shared library; reason 0 detach, 1 attach.
extern "C" PELM_EXPORT int DllMain(HINSTANCE module, unsigned reason, void* reserved);

// Supplied by the module (defaults do nothing).
bool PelmDllMain(HINSTANCE module, unsigned reason, void* reserved);
void InitializeModule();
void DeinitializeModule();
// Supplied by an executable; the libraries' default raises an internal error and answers 0.
int PelmMain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv);
// What main does with its arguments (an executable's own; main calls it).
int PelmProgramEntry(int argc, char** argv);

void _com_raise_error(int code, IErrorInfo* errorInfo);

namespace PObj {
// Raises a COM failure code as a check error.
[[noreturn]] POBJ_API void ThrowCOMException(int code, IErrorInfo* errorInfo, bool release);
}  // namespace PObj

// The object library version this module was built against.
extern const int _UserModulePelmObjVersion;
// The module's marker: every module exports one, and each module's own code sees its own copy.
extern "C" __attribute__((visibility("protected"))) int __PelmObjUsed;
