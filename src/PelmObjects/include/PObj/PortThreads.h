// Win32-named thread calls of the port layer: threads with handles that can be waited for, opened
// by their identifiers and asked for their exit codes.
//
// A thread handle is a kernel object handle (PObj/PortSync.h): it is signalled once the thread has
// ended and stays so; CloseHandle does not stop the thread. Thread identifiers are the system's
// thread ids (GetCurrentThreadId).
#pragma once

#include "PObj/PortSync.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

enum : DWORD {
    THREAD_ALL_ACCESS = 0x001FFFFFu,
    STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000u,
};

extern "C++" {
// Starts a thread running start(parameter) at once; its return value is its exit code. The stack
// size (0 the default) is rounded up to the system's least. Creation flags other than 0 and
// STACK_SIZE_PARAM_IS_A_RESERVATION are refused with ERROR_INVALID_PARAMETER (no suspended start);
// the security record is not used. The new thread's identifier is written to threadId (when not
// null) before the call returns.
POBJ_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                             void* parameter, DWORD flags, DWORD* threadId);
// A new handle of a running thread of this process (made by CreateThread or having asked for its
// own handle); null with ERROR_INVALID_PARAMETER for an identifier of no such thread. The access is
// not checked.
POBJ_API HANDLE OpenThread(DWORD desiredAccess, BOOL inheritHandle, DWORD threadId);
// STILL_ACTIVE (259) while the thread runs, then its exit code; GetCurrentThread() answers
// STILL_ACTIVE. FALSE with ERROR_INVALID_HANDLE for a handle of no thread.
POBJ_API BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// A new real handle of the calling thread (which the caller closes), unlike the pseudo-handle of
// GetCurrentThread. A thread that CreateThread did not start ends its handle's wait with exit code
// 0 when it ends.
POBJ_API HANDLE WinGetCurrentThreadW();
}
