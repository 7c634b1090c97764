// Named mutexes held without ownership, and the single-holder mutex.
#include "PObj/Object.h"
#include "Toolset/Sync/KernelObjects.h"

namespace {

// Creates or opens the mutex; true when this call created it.
bool openMutex(HANDLE& handle, const PObj::CUnicodeString& name, bool own)
{
    if (handle) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    SetLastError(0);
    handle = CreateMutexW(nullptr, own, name.Ptr());
    DWORD error = GetLastError();
    if (!handle) {
        POBJ_INTERNAL_ERROR_CODE(error);
        return false;
    }
    return error != ERROR_ALREADY_EXISTS;
}

void closeHandle(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

}  // namespace

CGlobalMutex::CGlobalMutex(const PObj::CUnicodeString& name) : handle(nullptr)
{
    if (!name.IsEmpty())
        Open(name);
}

bool CGlobalMutex::Open(const PObj::CUnicodeString& name)
{
    return openMutex(handle, KernelObjects::ScopedName(KernelObjects::OT_Global, name), false);
}

void CGlobalMutex::Close()
{
    closeHandle(handle);
}

CLocalMutex::CLocalMutex(const PObj::CUnicodeString& name) : handle(nullptr)
{
    if (!name.IsEmpty())
        Open(name);
}

bool CLocalMutex::Open(const PObj::CUnicodeString& name)
{
    return openMutex(handle, KernelObjects::ScopedName(KernelObjects::OT_Local, name), false);
}

void CLocalMutex::Close()
{
    closeHandle(handle);
}

CLocalSingleMutex::CLocalSingleMutex(const PObj::CUnicodeString& name) : handle(nullptr)
{
    if (!name.IsEmpty() && !Open(name))
        PObj::ThrowUserException();
}

CLocalSingleMutex::~CLocalSingleMutex()
{
    try {
        Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

bool CLocalSingleMutex::Open(const PObj::CUnicodeString& name)
{
    if (openMutex(handle, KernelObjects::ScopedName(KernelObjects::OT_Local, name), true))
        return true;
    if (!handle)
        return false;
    // The name exists. When its holder ended without closing it, the mutex is abandoned and this
    // object takes it over; a living holder keeps it.
    DWORD result = WaitForSingleObject(handle, 0);
    if (result == WAIT_ABANDONED)
        return true;
    if (result == WAIT_OBJECT_0)
        ReleaseMutex(handle);  // this thread holds it already (or nobody did): not ours to keep
    closeHandle(handle);
    return false;
}

void CLocalSingleMutex::Close()
{
    if (!handle)
        return;
    if (!ReleaseMutex(handle)) {
        DWORD error = GetLastError();
        closeHandle(handle);
        POBJ_INTERNAL_ERROR_CODE(error);
        return;
    }
    closeHandle(handle);
}

CHandleHolder::CHandleHolder(HANDLE handle) : handle(handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        POBJ_INTERNAL_ERROR();
}

CHandleHolder::~CHandleHolder()
{
    try {
        if (handle && handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}
