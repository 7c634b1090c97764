// Named mutexes, semaphores, counters and events.
#include "Toolset/Sync/KernelObjects.h"

#include <climits>

#include "PObj/Object.h"
#include "Toolset/Sync/SyncObject.h"

namespace KernelObjects {

namespace {

// Mutexes are created with an empty, not inheritable security record.
struct CMutexSecurity {
    unsigned char descriptor[40] = {};
    SECURITY_ATTRIBUTES attributes;
    CMutexSecurity() : attributes{24, descriptor, FALSE} {}
};

// Runs a closing step of a destructor, showing what it raises.
template <typename F>
void closeQuietly(F&& close)
{
    try {
        close();
    } catch (PObj::CException* e) {
        Multithreading::ShowAndDelete(e);
    }
}

}  // namespace

PObj::CUnicodeString ScopedName(TObjectType type, const PObj::CUnicodeString& name)
{
    switch (type) {
    case OT_Global:
        return L"Global\\" + name;
    case OT_Local:
        return L"Local\\" + name;
    }
    POBJ_INTERNAL_ERROR();
    return name;
}

// --- CMutex -------------------------------------------------------------------------------------

CMutex::~CMutex()
{
    closeQuietly([this] { Close(); });
}

bool CMutex::Open(const PObj::CUnicodeString& name)
{
    if (handle) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    CMutexSecurity security;
    SetLastError(0);
    handle = CreateMutexW(&security.attributes, FALSE, ScopedName(type, name).Ptr());
    DWORD error = GetLastError();
    if (!handle) {
        POBJ_INTERNAL_ERROR_CODE(error);
        return false;
    }
    return error != ERROR_ALREADY_EXISTS;
}

void CMutex::Close()
{
    if (!handle)
        return;
    HANDLE closing = handle;
    handle = nullptr;
    if (!CloseHandle(closing))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

// --- CMutexSwitcher -----------------------------------------------------------------------------

CMutexSwitcher::CMutexSwitcher(CMutex& mutex) : mutex(mutex)
{
    if (!mutex.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    DWORD result = WaitForSingleObject(mutex.GetHandle(), 1000);
    if (result == WAIT_OBJECT_0)
        return;
    DWORD error = GetLastError();
    // A mutex whose holder died now belongs to this thread: give it back before failing, so that
    // it is not held for ever.
    if (result == WAIT_ABANDONED)
        ReleaseMutex(mutex.GetHandle());
    POBJ_INTERNAL_ERROR_CODE(result == WAIT_FAILED ? error : result);
}

CMutexSwitcher::~CMutexSwitcher()
{
    closeQuietly([this] {
        if (mutex.IsOpen() && !ReleaseMutex(mutex.GetHandle()))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    });
}

// --- CSemaphore ---------------------------------------------------------------------------------

CSemaphore::~CSemaphore()
{
    closeQuietly([this] { Close(); });
}

bool CSemaphore::Create(const PObj::CUnicodeString& name, int initialCount)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    SetLastError(0);
    handle = CreateSemaphoreW(nullptr, initialCount, INT_MAX, name.Ptr());
    DWORD error = GetLastError();
    if (!handle) {
        POBJ_INTERNAL_ERROR_CODE(error);
        return false;
    }
    return error != ERROR_ALREADY_EXISTS;
}

bool CSemaphore::Open(const PObj::CUnicodeString& name)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    handle = OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.Ptr());
    if (handle)
        return true;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        POBJ_INTERNAL_ERROR_CODE(error);
    return false;
}

void CSemaphore::Close()
{
    if (!handle)
        return;
    HANDLE closing = handle;
    handle = nullptr;
    if (!CloseHandle(closing))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

// --- CSemaphoreCounter --------------------------------------------------------------------------

void CSemaphoreCounter::Create(const PObj::CUnicodeString& name)
{
    semaphore.Create(name, INT_MAX);
    accessMutex.Open(name + L"-SemaphoreCounterAccess");
}

void CSemaphoreCounter::Increase()
{
    if (!semaphore.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (WaitForSingleObject(semaphore.GetHandle(), 0) != WAIT_OBJECT_0)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

int CSemaphoreCounter::Decrease()
{
    if (!semaphore.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    LONG value = 0;
    if (!ReleaseSemaphore(semaphore.GetHandle(), 1, &value)) {
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
        return 0;
    }
    return INT_MAX - value;
}

int CSemaphoreCounter::GetCount()
{
    CMutexSwitcher lock(accessMutex);
    Increase();
    return Decrease() - 1;
}

void CSemaphoreCounter::Close()
{
    closeQuietly([this] { accessMutex.Close(); });
    closeQuietly([this] { semaphore.Close(); });
}

// --- CEvent -------------------------------------------------------------------------------------

CEvent::~CEvent()
{
    closeQuietly([this] { Close(); });
}

bool CEvent::Create(const PObj::CUnicodeString& name)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    SetLastError(0);
    handle = CreateEventW(nullptr, eventType == ET_ManualReset, FALSE, ScopedName(objectType, name).Ptr());
    DWORD error = GetLastError();
    if (!handle) {
        POBJ_INTERNAL_ERROR_CODE(error);
        return false;
    }
    return error != ERROR_ALREADY_EXISTS;
}

bool CEvent::Open(const PObj::CUnicodeString& name)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    handle = OpenEventW(EVENT_ALL_ACCESS, FALSE, ScopedName(objectType, name).Ptr());
    if (handle)
        return true;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        POBJ_INTERNAL_ERROR_CODE(error);
    return false;
}

void CEvent::Set(bool set)
{
    if (!handle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!(set ? SetEvent(handle) : ResetEvent(handle)))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

bool CEvent::IsSet()
{
    if (!handle) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    DWORD result = WaitForSingleObject(handle, 0);
    if (result == WAIT_FAILED)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    return result == WAIT_OBJECT_0;
}

void CEvent::Close()
{
    if (!handle)
        return;
    HANDLE closing = handle;
    handle = nullptr;
    if (!CloseHandle(closing))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

}  // namespace KernelObjects
