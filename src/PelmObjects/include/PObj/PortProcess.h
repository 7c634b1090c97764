// Processes and the computer name in the port layer's Win32 form.
//
// A child is started from a command line split by the Windows rules (PObj::ParseCommandLine) and
// run from that argument vector; no shell ever sees the line. A process handle is waited on with
// PortLayer::WaitForProcess and closed with PortLayer::CloseProcessHandle. Closing the handle of a
// child that still runs lets it run on; it is reaped when it ends.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include "PObj/Base.h"

struct SECURITY_ATTRIBUTES;

// The start-up record; only its size field is read. 104 bytes, as on the 64-bit original.
struct STARTUPINFOW {
    DWORD cb;
    wchar_t* lpReserved;
    wchar_t* lpDesktop;
    wchar_t* lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    uint16_t wShowWindow;
    uint16_t cbReserved2;
    unsigned char* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104, "the start-up record is 104 bytes");

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

enum : DWORD {
    ERROR_BUFFER_OVERFLOW = 111,
};

// Creation flags of CreateProcessW.
enum : DWORD {
    CREATE_SUSPENDED = 0x00000004,
    // The child leads a process group of its own (its id is the group's), so that the whole group can
    // be ended together.
    CREATE_NEW_PROCESS_GROUP = 0x00000200,
    CREATE_UNICODE_ENVIRONMENT = 0x00000400,
    CREATE_DEFAULT_ERROR_MODE = 0x04000000,
};

extern "C++" {
// Starts the program named by the first argument of the command line (searched on PATH when it has
// no '/') with the remaining arguments. The application name, when given, is the program to run and
// the whole command line its argument vector. Without inheritHandles the child gets only the
// standard input, output and error. Answers FALSE with the last error set when the program cannot
// be started.
POBJ_API BOOL CreateProcessW(const wchar_t* applicationName, wchar_t* commandLine,
                             SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                             BOOL inheritHandles, DWORD creationFlags, void* environment,
                             const wchar_t* currentDirectory, STARTUPINFOW* startupInfo,
                             PROCESS_INFORMATION* processInformation);
// With CREATE_SUSPENDED the child is made at once but waits, before the program is run, until
// ResumeThread is called on its thread handle; closing that handle or ending this process first
// ends the waiting child with exit code 127 instead.
//
// Lets a suspended process go on (once; later calls answer 0). Answers the suspend count before
// the call, or (DWORD)-1 with the last error set for a bad handle.
POBJ_API DWORD ResumeThread(HANDLE thread);
// The exit code, or STILL_ACTIVE while the process runs. A process that a signal ended reports
// 128 plus the signal number, one ended by TerminateProcess the code given there.
POBJ_API BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Kills the process and waits until it has ended; its exit code becomes the given one. A process
// that has ended already is left as it is.
POBJ_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The host name as UTF-16; *size is the buffer's size in characters on entry and the name's length
// on success. A buffer too small gives ERROR_BUFFER_OVERFLOW and the size needed.
POBJ_API BOOL GetComputerNameW(wchar_t* buffer, DWORD* size);
}

namespace PortLayer {
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT after the time-out (INFINITE waits for
// ever), WAIT_FAILED with the last error for a bad handle.
POBJ_API DWORD WaitForProcess(HANDLE process, DWORD milliseconds);
// Closes a process or thread handle from CreateProcessW.
POBJ_API BOOL CloseProcessHandle(HANDLE handle);
// The id behind a process or thread handle from CreateProcessW, whether it is a thread, whether the
// process has ended and, when it has, the times it used; false for any other handle.
POBJ_API bool ProcessOfHandle(HANDLE handle, pid_t* pid, bool* isThread, bool* ended, struct rusage* usage);
}  // namespace PortLayer
