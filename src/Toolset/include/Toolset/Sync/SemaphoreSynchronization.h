// Limits how many worker processes do heavy work at once: each takes one unit of a named
// semaphore while it works, and a named wake event lets waiting workers look for cancellation.
#pragma once

#include "Toolset/Sync/KernelObjects.h"

// A named manual-reset event whose pulse releases the waiters of the moment.
class CEvent {
public:
    CEvent() : handle(nullptr) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Leaves the event of the name open, created or existing.
    void Create(const PObj::CUnicodeString& name);
    // True when an event of the name exists (and is now open), false when none does.
    bool Open(const PObj::CUnicodeString& name);
    bool IsOpen() const { return handle != nullptr; }
    void Close();
    // Sets the event and resets it at once.
    void Pulse();
    HANDLE GetHandle() const { return handle; }

private:
    HANDLE handle;
};

class CSmartSemaphoreTaker {
public:
    // How long one Take waits before it answers false, so that its caller can look for
    // cancellation.
    static constexpr DWORD takeWaitMilliseconds = 1000;

    // Opens the semaphore, and when there is one the wake event; empty or unknown names leave
    // them closed.
    CSmartSemaphoreTaker(const PObj::CUnicodeString& semaphoreName, const PObj::CUnicodeString& eventName);
    // Gives back a unit still taken, then closes both.
    ~CSmartSemaphoreTaker();
    CSmartSemaphoreTaker(const CSmartSemaphoreTaker&) = delete;
    CSmartSemaphoreTaker& operator=(const CSmartSemaphoreTaker&) = delete;

    // True once one unit is taken (at once when there is no semaphore); false when the wake event
    // came first or the wait ran out: the caller checks for cancellation and calls again.
    bool Take();
    bool IsTaken() const { return taken; }

private:
    KernelObjects::CSemaphore semaphore;
    bool taken;
    CEvent wakeEvent;
};
