// The workers' semaphore taker and wake event.
#include "Toolset/Sync/SemaphoreSynchronization.h"

#include "PObj/Object.h"

// --- CEvent ---------------------------------------------------------------------------------------

CEvent::~CEvent()
{
    try {
        if (handle) {
            POBJ_INTERNAL_ERROR();  // the owner should have closed it
            Close();
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        if (handle) {
            CloseHandle(handle);
            handle = nullptr;
        }
    }
}

void CEvent::Create(const PObj::CUnicodeString& name)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    handle = CreateEventW(nullptr, TRUE, FALSE, name.Ptr());
    if (!handle)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

bool CEvent::Open(const PObj::CUnicodeString& name)
{
    if (handle || name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    handle = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.Ptr());
    if (handle)
        return true;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        POBJ_INTERNAL_ERROR_CODE(error);
    return false;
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

void CEvent::Pulse()
{
    if (!handle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!SetEvent(handle))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    if (!ResetEvent(handle))
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
}

// --- CSmartSemaphoreTaker -------------------------------------------------------------------------

CSmartSemaphoreTaker::CSmartSemaphoreTaker(const PObj::CUnicodeString& semaphoreName,
                                           const PObj::CUnicodeString& eventName)
    : semaphore(KernelObjects::OT_Local), taken(false)
{
    if (!semaphoreName.IsEmpty() && semaphore.Open(semaphoreName) && !eventName.IsEmpty())
        wakeEvent.Open(eventName);
}

CSmartSemaphoreTaker::~CSmartSemaphoreTaker()
{
    try {
        if (taken) {
            taken = false;
            if (!ReleaseSemaphore(semaphore.GetHandle(), 1, nullptr))
                POBJ_INTERNAL_ERROR_CODE(GetLastError());
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    try {
        semaphore.Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    try {
        wakeEvent.Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

bool CSmartSemaphoreTaker::Take()
{
    if (taken) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    if (!semaphore.IsOpen())
        return true;
    HANDLE handles[2] = {semaphore.GetHandle(), wakeEvent.GetHandle()};
    DWORD count = wakeEvent.IsOpen() ? 2 : 1;
    DWORD result = WaitForMultipleObjects(count, handles, FALSE, takeWaitMilliseconds);
    if (result == WAIT_OBJECT_0) {
        taken = true;
        return true;
    }
    if (result == WAIT_FAILED)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    return false;
}
