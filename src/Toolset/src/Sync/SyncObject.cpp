// Events and mutexes owned by one object each.
#include "Toolset/Sync/SyncObject.h"

namespace Multithreading {

// Holds Windows events and mutexes, one kernel handle per object. Creating one clears the last
// error, makes the system call and passes handle and error to takeCreated, which chooses between
// success, a false return and a raised error. Waiting, signalling and copying need a handle that
// is already held, and Delete brings the object back to the empty state in which it can be created
// or opened again. Failed system calls end in RaiseLastError, which reads the thread's last error,
// so nothing may overwrite that value in between.
void RaiseLastError()
{
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
        PObj::ThrowMemoryException();
    PObj::GenerateCheckLastError();
}

// Used where an exception may go no further: it is shown as a warning and then freed, so the
// caller must not touch the pointer afterwards.
void ShowAndDelete(PObj::CException* exception)
{
    PObj::Warning(exception);
    exception->Delete();
}

CSyncObject::~CSyncObject()
{
    // Delete raises an error when closing fails, and an exception leaving a destructor would end
    // the program.
    try {
        Delete();
    } catch (PObj::CException* e) {
        ShowAndDelete(e);
    }
}

// Returns false for a refused access, and for an existing name when failIfExists is set; other
// failures to create raise an error. On false the object holds no handle and the last error tells
// the reason, which the constructors then raise.
bool CSyncObject::takeCreated(HANDLE created, DWORD error, bool failIfExists, const wchar_t* newName)
{
    handle = created;
    if (!created && error != ERROR_ACCESS_DENIED)
        RaiseLastError();
    if (error == ERROR_ALREADY_EXISTS && failIfExists) {
        Delete();
        // Set again because Delete has called CloseHandle and cleared the name since the error was
        // read.
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (error == ERROR_ACCESS_DENIED)
        return false;
    if (newName)
        name = newName;
    return true;
}

// The raw wait code is returned, so callers must tell WAIT_OBJECT_0 from WAIT_TIMEOUT, from
// WAIT_ABANDONED on a mutex and from WAIT_IO_COMPLETION in an alertable wait.
DWORD CSyncObject::Wait(DWORD milliseconds, bool alertable)
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    DWORD result = WaitForSingleObjectEx(handle, milliseconds, alertable);
    if (result == WAIT_FAILED)
        RaiseLastError();
    return result;
}

// With a single handle, WAIT_OBJECT_0 means the object was signalled and WAIT_OBJECT_0 + 1 means
// that input matching wakeMask is waiting. MWMO_INPUTAVAILABLE also wakes for input that was
// already seen but is still in the queue.
DWORD CSyncObject::WaitWithMessages(DWORD wakeMask, DWORD milliseconds, bool alertable)
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, milliseconds, wakeMask,
                                               alertable ? (MWMO_INPUTAVAILABLE | MWMO_ALERTABLE) : MWMO_INPUTAVAILABLE);
    if (result == WAIT_FAILED)
        RaiseLastError();
    return result;
}

void CSyncObject::Delete()
{
    if (!handle)
        return;
    BOOL closed = CloseHandle(handle);
    DWORD error = GetLastError();
    // The fields are cleared even when closing failed, so a second Delete, such as the
    // destructor's, does not close the same handle value again.
    handle = nullptr;
    name.Empty();
    SetLastError(error);
    if (!closed)
        RaiseLastError();
}

// Gives the target its own handle to the same kernel object, so both share one signal or ownership
// state but are closed separately. This object must hold a handle and the target must be empty.
void CSyncObject::copyTo(CSyncObject& target) const
{
    if (!handle || target.handle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        RaiseLastError();
    target.handle = duplicate;
    target.name = name;
}

// --- CAutoEvent ---------------------------------------------------------------------------------

CAutoEvent::CAutoEvent(const wchar_t* name, bool initialState, LPSECURITY_ATTRIBUTES attributes)
{
    if (!Create(name, initialState, attributes))
        RaiseLastError();
}

bool CAutoEvent::Create(const wchar_t* newName, bool initialState, LPSECURITY_ATTRIBUTES attributes)
{
    if (handle)
        POBJ_INTERNAL_ERROR();
    // takeCreated looks at the error even when a handle came back, so a stale ERROR_ALREADY_EXISTS
    // would make a new event look like an existing one.
    SetLastError(0);
    // FALSE selects automatic reset: a satisfied wait clears the signal, so one Set releases one
    // waiter.
    HANDLE created = CreateEventW(attributes, FALSE, initialState, newName);
    return takeCreated(created, GetLastError(), true, newName);
}

// Shared by both event classes, hence the handle and name passed by reference. A missing event is
// an ordinary false, while other failures of the system call raise an error.
static bool openEvent(HANDLE& handle, PObj::CUnicodeString& name, const wchar_t* newName, bool inheritHandle,
                      DWORD desiredAccess)
{
    if (handle || !newName) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    SetLastError(0);
    HANDLE opened = OpenEventW(desiredAccess, inheritHandle, newName);
    if (opened) {
        handle = opened;
        name = newName;
        return true;
    }
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
        return false;
    RaiseLastError();
}

bool CAutoEvent::Open(const wchar_t* newName, bool inheritHandle, DWORD desiredAccess)
{
    return openEvent(handle, name, newName, inheritHandle, desiredAccess);
}

void CAutoEvent::Set()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!SetEvent(handle))
        RaiseLastError();
}

void CAutoEvent::Reset()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!ResetEvent(handle))
        RaiseLastError();
}

// --- CManualEvent -------------------------------------------------------------------------------

CManualEvent::CManualEvent(const wchar_t* name, bool initialState, LPSECURITY_ATTRIBUTES attributes,
                           bool failIfExists)
{
    if (!Create(name, initialState, attributes, failIfExists))
        RaiseLastError();
}

bool CManualEvent::Create(const wchar_t* newName, bool initialState, LPSECURITY_ATTRIBUTES attributes,
                          bool failIfExists)
{
    if (handle)
        POBJ_INTERNAL_ERROR();
    SetLastError(0);
    // TRUE selects manual reset: the event stays signalled, releasing every waiter, until Reset is
    // called.
    HANDLE created = CreateEventW(attributes, TRUE, initialState, newName);
    return takeCreated(created, GetLastError(), failIfExists, newName);
}

bool CManualEvent::Open(const wchar_t* newName, bool inheritHandle, DWORD desiredAccess)
{
    return openEvent(handle, name, newName, inheritHandle, desiredAccess);
}

void CManualEvent::Set()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!SetEvent(handle))
        RaiseLastError();
}

void CManualEvent::Reset()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!ResetEvent(handle))
        RaiseLastError();
}

// Polls with a zero timeout. This leaves the state alone because waiting on a manual-reset event
// does not consume its signal.
bool CManualEvent::IsSet()
{
    DWORD result = Wait(0, false);
    if (result == WAIT_OBJECT_0)
        return true;
    if (result != WAIT_TIMEOUT)
        POBJ_INTERNAL_ERROR();
    return false;
}

// --- CMutex -------------------------------------------------------------------------------------

CMutex::CMutex(const wchar_t* name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes)
{
    if (!Create(name, initiallyOwned, attributes))
        RaiseLastError();
}

bool CMutex::Create(const wchar_t* newName, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes)
{
    if (handle)
        POBJ_INTERNAL_ERROR();
    SetLastError(0);
    HANDLE created = CreateMutexW(attributes, initiallyOwned, newName);
    return takeCreated(created, GetLastError(), true, newName);
}

// Unlike Create, it accepts an existing mutex: true means a new one was made and false that an
// existing one was opened, with the handle held in both cases. A name is required, and the caller
// does not own the mutex yet.
bool CMutex::CreateOrOpen(const wchar_t* newName, LPSECURITY_ATTRIBUTES attributes)
{
    if (handle || !newName) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    SetLastError(0);
    // Asks only for the rights to wait and release, so a mutex whose security grants no more than
    // these can still be opened.
    HANDLE opened = CreateMutexExW(attributes, newName, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
    // Read at once, because storing the name could change the last error that tells new from
    // existing.
    DWORD error = GetLastError();
    if (!opened)
        RaiseLastError();
    handle = opened;
    name = newName;
    return error != ERROR_ALREADY_EXISTS;
}

// The calling thread must own the mutex, and each successful wait needs its own release.
void CMutex::Release()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!ReleaseMutex(handle))
        RaiseLastError();
}

}  // namespace Multithreading
