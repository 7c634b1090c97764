// System mutexes, named or not.
#include "Toolset/Extensions/Mutex.h"

#include "PObj/Object.h"

namespace {
const DWORD ErrorAlreadyExists = 183;
}

CMutex::CMutex(const wchar_t* name, bool initialOwner, LPSECURITY_ATTRIBUTES attributes)
{
    Create(PObj::CUnicodeString(name ? name : L""), initialOwner, attributes);
}

CMutex::CMutex(const wchar_t* name, bool initialOwner, bool inheritable, const wchar_t* text)
{
    Create(PObj::CUnicodeString(name ? name : L""), initialOwner, inheritable, text);
}

CMutex::~CMutex()
{
    if (handle)
        CloseHandle(handle);
}

bool CMutex::Create(const PObj::CUnicodeString& name, bool initialOwner, LPSECURITY_ATTRIBUTES attributes)
{
    if (handle) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    HANDLE created = CreateMutexW(attributes, initialOwner ? TRUE : FALSE, name.IsEmpty() ? nullptr : name.Ptr());
    if (!created)
        PObj::GenerateCheckLastError();
    bool existed = GetLastError() == ErrorAlreadyExists;
    handle = created;
    return !existed;
}

bool CMutex::Create(const PObj::CUnicodeString& name, bool initialOwner, bool inheritable, const wchar_t*)
{
    // No security descriptor is built, so there is none to free afterwards.
    SECURITY_ATTRIBUTES attributes{24, nullptr, inheritable ? TRUE : FALSE};
    return Create(name, initialOwner, &attributes);
}

bool CMutex::Lock(DWORD timeout)
{
    if (!handle) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    DWORD result = WaitForSingleObject(handle, timeout);
    if (result == WAIT_FAILED)
        PObj::GenerateCheckLastError();
    return result != WAIT_TIMEOUT;
}

void CMutex::Unlock()
{
    if (!handle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!ReleaseMutex(handle))
        PObj::GenerateCheckLastError();
}

void CMutex::Attach(HANDLE newHandle)
{
    if (handle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    handle = newHandle;
}

HANDLE CMutex::Detach()
{
    HANDLE result = handle;
    handle = nullptr;
    return result;
}

void CMutex::Delete()
{
    if (!handle)
        return;
    HANDLE old = handle;
    handle = nullptr;
    if (!CloseHandle(old))
        PObj::GenerateCheckLastError();
}
