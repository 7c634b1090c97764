// A child process started from a command line, waited on with a time-out, ended or let run on.
// The command line is split into arguments by the Windows rules and the program is started from
// that argument vector; it never passes through a shell.
#pragma once

#include "PObj/PortProcess.h"
#include "PObj/Strings.h"

namespace Multithreading {

class CProcess {
public:
    CProcess() : info{nullptr, nullptr, 0, 0} {}
    // Starts the process at once (as Create).
    explicit CProcess(const PObj::CUnicodeString& commandLine);
    // Closes whichever handles are held; the process runs on. Never raises.
    ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Starts the process; a process already held is an internal error. A failure raises the last
    // error (not enough memory as the memory exception).
    void Create(const PObj::CUnicodeString& commandLine);
    // True when the process has ended (exit code stored, handles closed); false on time-out.
    bool Wait(DWORD milliseconds, DWORD* exitCode = nullptr);
    // Ends the process with the code and closes the handles.
    void Terminate(DWORD exitCode);
    // Closes the handles and lets the process run on.
    void Abandon();

    bool IsStarted() const { return info.hProcess != nullptr; }
    DWORD GetProcessId() const { return info.dwProcessId; }

    // Starts, waits and closes the handles in every case; on time-out the process runs on.
    static bool CreateAndWait(const PObj::CUnicodeString& commandLine, DWORD milliseconds, DWORD* exitCode = nullptr);
    static void CreateAndAbandon(const PObj::CUnicodeString& commandLine);

private:
    void createProcess(const PObj::CUnicodeString& commandLine);
    // Waits without closing the handles.
    bool waitProcess(DWORD milliseconds, DWORD* exitCode);
    void closeHandles();
    void closeHandlesIgnoringErrors();

    PROCESS_INFORMATION info;
};

}  // namespace Multithreading
