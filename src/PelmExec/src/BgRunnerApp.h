// The worker host program: started by the background executor's pool for each worker, it takes the
// application's settings from its command line and runs the worker's task loop.
#pragma once

#include "PObj/CommandLine.h"

namespace PelmExec {
inline constexpr const wchar_t* ConnectionEndPointParam = L"point";
inline constexpr const wchar_t* UserRegistryPathParam = L"userRegPath";
inline constexpr const wchar_t* MachineRegistryPathParam = L"machineRegPath";
inline constexpr const wchar_t* RelativeDataPathParam = L"dataPath";
inline constexpr const wchar_t* FrameworksDir = L"frameworksDir";
inline constexpr const wchar_t* DumpPathParam = L"dumpPath";
inline constexpr const wchar_t* DumpTypeParam = L"dumpType";
inline constexpr const wchar_t* TempDirPathParam = L"tempDir";
}  // namespace PelmExec

inline constexpr const wchar_t* NoParamsRunMessage =
    L"This program is not a stand-alone application, it can only be run by another application.";

class CBgRunnerApp : public PObj::CCommandLine {
public:
    CBgRunnerApp();
    CBgRunnerApp& GetCommandLineW() { return *this; }

    static int WinMain();
    int doExecute();
    int Main();
    bool InitInstance();
    void ExitInstance() {}

private:
    // The key's value; a missing key (or, with notEmpty, an empty value) is an internal error.
    PObj::CUnicodeString requiredValue(const wchar_t* key, bool notEmpty = false) const;
};
