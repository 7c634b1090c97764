// Win32-named synchronisation calls of the port layer: critical sections, events, mutexes,
// semaphores, waits, handles, affinity masks. Each behaves as the Windows function of the same name
// in its results and error codes (0 signalled, 128 abandoned, 258 time-out, 183 exists).
//
// Named objects are shared by every process of the same user and by no other user: events and
// mutexes live in shared memory, semaphores are POSIX named semaphores, all created with mode 0600
// under a name that carries the user id and the escaped caller's name. A named object goes with its
// last holder: when the last handle to it in any process is closed, or when every process that held
// one has died, the name is free and the next creator gets a new object.
#pragma once

#include <pthread.h>

#include "PObj/Base.h"

typedef uint64_t DWORD_PTR;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// A recursive lock of one process.
struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};

enum : DWORD {
    ERROR_INVALID_FUNCTION = 1,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_FILE_EXISTS = 80,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_NOT_OWNER = 288,
    ERROR_TOO_MANY_POSTS = 298,
    ERROR_USER_MAPPED_FILE = 1224,
    ERROR_CALL_NOT_IMPLEMENTED = 120,
    WAIT_IO_COMPLETION = 192,
    MAXIMUM_WAIT_OBJECTS = 64,
    DUPLICATE_CLOSE_SOURCE = 1,
    DUPLICATE_SAME_ACCESS = 2,
    SYNCHRONIZE = 0x00100000u,
    EVENT_ALL_ACCESS = 0x001F0003u,
    EVENT_MODIFY_STATE = 0x0002u,
    MUTEX_MODIFY_STATE = 0x0001u,
    SEMAPHORE_ALL_ACCESS = 0x001F0003u,
    MWMO_ALERTABLE = 0x0002u,
    MWMO_INPUTAVAILABLE = 0x0004u,
    QS_KEY = 0x0001u,
    QS_MOUSEMOVE = 0x0002u,
    QS_MOUSEBUTTON = 0x0004u,
    QS_POSTMESSAGE = 0x0008u,
    QS_ALLINPUT = 0x04FFu,
};

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(~static_cast<uintptr_t>(0)))

extern "C++" {
// --- critical sections ------------------------------------------------------------------------
POBJ_API void InitializeCriticalSection(CRITICAL_SECTION* section);
POBJ_API void DeleteCriticalSection(CRITICAL_SECTION* section);
POBJ_API void EnterCriticalSection(CRITICAL_SECTION* section);
POBJ_API void LeaveCriticalSection(CRITICAL_SECTION* section);
POBJ_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);

// --- events, mutexes, semaphores ----------------------------------------------------------------
POBJ_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                             const wchar_t* name);
POBJ_API HANDLE OpenEventW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name);
POBJ_API BOOL SetEvent(HANDLE event);
POBJ_API BOOL ResetEvent(HANDLE event);

POBJ_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, const wchar_t* name);
// Flags: 1 (CREATE_MUTEX_INITIAL_OWNER); the access is not checked.
POBJ_API HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, const wchar_t* name, DWORD flags,
                               DWORD desiredAccess);
POBJ_API HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name);
POBJ_API BOOL ReleaseMutex(HANDLE mutex);

// Named semaphores are POSIX named semaphores; their highest count is 2147483647 whatever the
// creator asked for.
POBJ_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                 const wchar_t* name);
POBJ_API HANDLE OpenSemaphoreW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name);
POBJ_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// --- waits and handles --------------------------------------------------------------------------
// WaitForMultipleObjects takes up to PortLayer::MaximumWaitHandles (128) handles, more than the
// MAXIMUM_WAIT_OBJECTS (64) of the original platform.
// There are no asynchronous procedure calls here: "alertable" waits never end with 192.
POBJ_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
POBJ_API DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
POBJ_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
POBJ_API DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                        BOOL alertable);
// Also ends with the result count when the application's event queue holds input of the kinds in
// the wake mask (QS_KEY, QS_MOUSEMOVE, QS_MOUSEBUTTON, QS_POSTMESSAGE for anything else), input that
// was there before the wait included; without an event queue (PortLayer::SetInputProbe) it waits
// for the handles only.
POBJ_API DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                           DWORD wakeMask, DWORD flags);
POBJ_API BOOL CloseHandle(HANDLE handle);
// Only within the current process: the pseudo-handle of GetCurrentProcess, or null, on both sides.
POBJ_API BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                              DWORD desiredAccess, BOOL inheritHandle, DWORD options);

// --- processors -----------------------------------------------------------------------------------
POBJ_API HANDLE GetCurrentProcess();
POBJ_API HANDLE GetCurrentThread();
// The calling thread's mask (GetCurrentThread) only; answers the previous mask, 0 on failure.
POBJ_API DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
POBJ_API BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
// Sets the mask of every thread of the current process.
POBJ_API BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);
}

namespace PortLayer {
constexpr DWORD MaximumWaitHandles = 128;
// The system-wide name under which a named kernel object of the kind ('e' event, 'm' mutex,
// 's' semaphore) lives: "/pelm-<uid>-<kind>-" followed by the caller's name in UTF-8, with every
// byte other than letters, digits, '.', '_' and '-' written as "%XX"; a name too long for the
// system keeps its start and ends in a hash of the whole. A process whose environment names a
// session of its own (PELM_OBJECT_SESSION: 1 to 32 letters, digits, '.', '_' or '-'; anything else
// is not taken) keeps its named objects, and those of the children that inherit it, apart from
// every other session's: "/pelm-<uid>-<session>-<kind>-...".
POBJ_API void MakeKernelObjectName(char kind, const wchar_t* name, char* buffer, size_t bufferSize);
// Installed by the layer that owns the application's event queue: whether the queue holds input of
// the kinds in the wake mask. Null removes it.
typedef bool (*TInputProbe)(DWORD wakeMask);
POBJ_API void SetInputProbe(TInputProbe probe);
// The current value of a semaphore handle (sem_getvalue); false when the handle is no semaphore.
POBJ_API bool GetSemaphoreValue(HANDLE semaphore, LONG* value);
}  // namespace PortLayer
