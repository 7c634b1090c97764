// Events and mutexes of the port layer, each owned by one object: the auto-reset event, the
// manual-reset event and the mutex share their handle, name, waits and copying.
#pragma once

#include "PObj/Object.h"
#include "PObj/PortSync.h"

namespace Multithreading {

// Raises the port layer's last error: code 8 as the memory exception, any other through
// PObj::GenerateCheckLastError.
[[noreturn]] void RaiseLastError();
// Shows an exception caught in a destructor as a warning and frees it.
void ShowAndDelete(PObj::CException* exception);

class CSyncObject {
public:
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    HANDLE GetHandle() const { return handle; }
    const PObj::CUnicodeString& GetName() const { return name; }
    bool IsEmpty() const { return handle == nullptr; }

    // WaitForSingleObjectEx on the handle: 0 signalled, 128 abandoned (mutex), 258 time-out.
    DWORD Wait(DWORD milliseconds = INFINITE, bool alertable = false);
    // The same wait, also ended by input of the kinds in the wake mask (result 1).
    DWORD WaitWithMessages(DWORD wakeMask, DWORD milliseconds = INFINITE, bool alertable = false);
    // Closes the handle and empties the name.
    void Delete();

protected:
    CSyncObject() : handle(nullptr) {}
    ~CSyncObject();
    // Stores the handle of a create call and sorts out an existing object or denied access.
    bool takeCreated(HANDLE created, DWORD error, bool failIfExists, const wchar_t* newName);
    void copyTo(CSyncObject& target) const;

    HANDLE handle;
    PObj::CUnicodeString name;
};

// An event that releases one waiter and resets itself.
class CAutoEvent : public CSyncObject {
public:
    CAutoEvent() {}
    // Creates the event; an existing name or a failure raises the last error.
    explicit CAutoEvent(const wchar_t* name, bool initialState = false, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // Creates the event exclusively: false (last error 183) when the name exists, false (last
    // error 5) when access is denied.
    bool Create(const wchar_t* name, bool initialState = false, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // Opens an existing event: false when none has the name.
    bool Open(const wchar_t* name, bool inheritHandle = false, DWORD desiredAccess = EVENT_ALL_ACCESS);
    void Set();
    void Reset();
    void CopyTo(CAutoEvent& target) const { copyTo(target); }
};

// An event that stays signalled until it is reset.
class CManualEvent : public CSyncObject {
public:
    CManualEvent() {}
    explicit CManualEvent(const wchar_t* name, bool initialState = false, LPSECURITY_ATTRIBUTES attributes = nullptr,
                          bool failIfExists = false);
    // Creates the event or attaches to an existing one of the name, unless failIfExists is set.
    bool Create(const wchar_t* name, bool initialState = false, LPSECURITY_ATTRIBUTES attributes = nullptr,
                bool failIfExists = false);
    bool Open(const wchar_t* name, bool inheritHandle = false, DWORD desiredAccess = EVENT_ALL_ACCESS);
    void Set();
    void Reset();
    // Whether the event is signalled, without waiting.
    bool IsSet();
    void CopyTo(CManualEvent& target) const { copyTo(target); }
};

class CMutex : public CSyncObject {
public:
    CMutex() {}
    explicit CMutex(const wchar_t* name, bool initiallyOwned = false, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // Creates the mutex exclusively: false (last error 183) when the name exists.
    bool Create(const wchar_t* name, bool initiallyOwned = false, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // Opens the mutex of the name, creating it when there is none: true when it was created.
    bool CreateOrOpen(const wchar_t* name, LPSECURITY_ATTRIBUTES attributes = nullptr);
    void Release();
    void CopyTo(CMutex& target) const { copyTo(target); }
};

}  // namespace Multithreading
