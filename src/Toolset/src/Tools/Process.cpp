#include "Toolset/Tools/Process.h"

#include <vector>

#include "PObj/Object.h"

namespace Multithreading {

CProcess::CProcess(const PObj::CUnicodeString& commandLine) : info{nullptr, nullptr, 0, 0}
{
    createProcess(commandLine);
}

CProcess::~CProcess()
{
    closeHandlesIgnoringErrors();
}

void CProcess::Create(const PObj::CUnicodeString& commandLine)
{
    if (IsStarted()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    createProcess(commandLine);
}

void CProcess::createProcess(const PObj::CUnicodeString& commandLine)
{
    // The port layer may write into the command line: it gets a buffer of its own.
    std::vector<wchar_t> buffer(commandLine.Ptr(), commandLine.Ptr() + commandLine.Length() + 1);
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        info = PROCESS_INFORMATION{nullptr, nullptr, 0, 0};
        PObj::GenerateCheckLastError();
    }
}

bool CProcess::waitProcess(DWORD milliseconds, DWORD* exitCode)
{
    DWORD result = PortLayer::WaitForProcess(info.hProcess, milliseconds);
    if (result == WAIT_TIMEOUT)
        return false;
    if (result != WAIT_OBJECT_0)
        PObj::GenerateCheckLastError();
    if (exitCode != nullptr && !GetExitCodeProcess(info.hProcess, exitCode))
        PObj::GenerateCheckLastError();
    return true;
}

bool CProcess::Wait(DWORD milliseconds, DWORD* exitCode)
{
    if (!IsStarted()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (!waitProcess(milliseconds, exitCode))
        return false;
    closeHandles();
    return true;
}

void CProcess::Terminate(DWORD exitCode)
{
    if (!IsStarted()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    SetLastError(0);
    TerminateProcess(info.hProcess, exitCode);
    DWORD error = GetLastError();
    closeHandles();
    if (error != 0) {
        SetLastError(error);
        PObj::GenerateCheckLastError();
    }
}

void CProcess::Abandon()
{
    closeHandles();
}

void CProcess::closeHandles()
{
    SetLastError(0);
    if (info.hProcess != nullptr)
        PortLayer::CloseProcessHandle(info.hProcess);
    DWORD first = GetLastError();
    if (info.hThread != nullptr)
        PortLayer::CloseProcessHandle(info.hThread);
    DWORD second = GetLastError();
    info = PROCESS_INFORMATION{nullptr, nullptr, 0, 0};
    if (first != 0 || second != 0) {
        SetLastError(first != 0 ? first : second);
        PObj::GenerateCheckLastError();
    }
}

void CProcess::closeHandlesIgnoringErrors()
{
    try {
        closeHandles();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

bool CProcess::CreateAndWait(const PObj::CUnicodeString& commandLine, DWORD milliseconds, DWORD* exitCode)
{
    CProcess process(commandLine);  // its destructor closes the handles on every way out
    return process.waitProcess(milliseconds, exitCode);
}

void CProcess::CreateAndAbandon(const PObj::CUnicodeString& commandLine)
{
    CProcess process(commandLine);
    process.closeHandlesIgnoringErrors();
}

}  // namespace Multithreading
