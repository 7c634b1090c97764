// Owner of one system mutex, named or not.
#pragma once

#include "PObj/PortSync.h"
#include "PObj/Strings.h"

class CMutex {
public:
    CMutex() {}
    // Takes the handle over.
    explicit CMutex(HANDLE handle) : handle(handle) {}
    CMutex(const wchar_t* name, bool initialOwner, LPSECURITY_ATTRIBUTES attributes = nullptr);
    CMutex(const wchar_t* name, bool initialOwner, bool inheritable, const wchar_t* text);
    // Closes the handle without checking the result.
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // An empty name creates an unnamed mutex. True when the mutex was created, false when one of
    // that name existed (the handle is held either way).
    bool Create(const PObj::CUnicodeString& name, bool initialOwner, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // The text is not used.
    bool Create(const PObj::CUnicodeString& name, bool initialOwner, bool inheritable, const wchar_t* text);
    // False only when the wait timed out (an abandoned mutex is taken).
    bool Lock(DWORD timeout = INFINITE);
    void Unlock();
    void Attach(HANDLE newHandle);
    HANDLE Detach();
    void Delete();
    HANDLE GetHandle() const { return handle; }

private:
    HANDLE handle = nullptr;
};
