// A recursive lock of one process and its scope lock.
#pragma once

#include "PObj/PortSync.h"

namespace PObj {

class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&section); }
    ~CCriticalSection() { DeleteCriticalSection(&section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() { EnterCriticalSection(&section); }
    void Unlock() { LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

// Holds a critical section locked until Unlock or the end of the scope; Lock and Unlock may be
// called any number of times, each only changing the state when it has to.
class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CCriticalSection& section, bool lockNow = true) : section(&section), locked(false)
    {
        if (lockNow)
            Lock();
    }
    ~CCriticalSectionLock() { Unlock(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

    void Lock()
    {
        if (!locked) {
            section->Lock();
            locked = true;
        }
    }
    void Unlock()
    {
        if (locked) {
            section->Unlock();
            locked = false;
        }
    }
    bool IsLocked() const { return locked; }

private:
    CCriticalSection* section;
    bool locked;
};

}  // namespace PObj
