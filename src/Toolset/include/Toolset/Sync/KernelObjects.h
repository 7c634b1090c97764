// Named kernel objects shared by the processes of the suite: mutexes with a global or local
// scope, semaphores, a semaphore used as a counter, events, and holders of any handle.
// All of them are private to the user who runs the processes.
#pragma once

#include "PObj/Strings.h"
#include "PObj/PortSync.h"

namespace KernelObjects {

// The scope of a name: mutex and event names get the prefix "Global\" or "Local\".
enum TObjectType { OT_Global = 0, OT_Local = 1 };
enum TEventType { ET_AutoReset = 0, ET_ManualReset = 1 };

// The name with the scope's prefix.
PObj::CUnicodeString ScopedName(TObjectType type, const PObj::CUnicodeString& name);

class CMutex {
public:
    explicit CMutex(TObjectType type) : type(type), handle(nullptr) {}
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Creates or opens the mutex without owning it: true when it did not exist before.
    bool Open(const PObj::CUnicodeString& name);
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    HANDLE GetHandle() const { return handle; }

private:
    TObjectType type;
    HANDLE handle;
};

// Holds an open mutex for its lifetime, waiting at most 1000 ms for it.
class CMutexSwitcher {
public:
    explicit CMutexSwitcher(CMutex& mutex);
    ~CMutexSwitcher();
    CMutexSwitcher(const CMutexSwitcher&) = delete;
    CMutexSwitcher& operator=(const CMutexSwitcher&) = delete;

private:
    CMutex& mutex;
};

class CSemaphore {
public:
    explicit CSemaphore(TObjectType type) : type(type), handle(nullptr) {}
    ~CSemaphore();
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Creates the semaphore with the count, or opens an existing one, which keeps its count:
    // true when this call created it.
    bool Create(const PObj::CUnicodeString& name, int initialCount);
    // Opens an existing semaphore: false when none has the name.
    bool Open(const PObj::CUnicodeString& name);
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    HANDLE GetHandle() const { return handle; }
    TObjectType GetType() const { return type; }

private:
    TObjectType type;
    HANDLE handle;
};

// A counter shared between processes: 2147483647 minus the value of a named semaphore.
class CSemaphoreCounter {
public:
    explicit CSemaphoreCounter(TObjectType type) : semaphore(type), accessMutex(type) {}
    ~CSemaphoreCounter() { Close(); }

    void Create(const PObj::CUnicodeString& name);
    void Increase();
    // Answers the counter's value before the decrease.
    int Decrease();
    // The counter's value, read while holding the access mutex.
    int GetCount();
    void Close();
    bool IsOpen() const { return semaphore.IsOpen(); }

private:
    CSemaphore semaphore;
    CMutex accessMutex;
};

class CEvent {
public:
    CEvent(TObjectType objectType, TEventType eventType) : objectType(objectType), eventType(eventType), handle(nullptr) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Creates the event, or opens an existing one: true when this call created it.
    bool Create(const PObj::CUnicodeString& name);
    // Opens an existing event: false when none has the name.
    bool Open(const PObj::CUnicodeString& name);
    void Set(bool set);
    // Whether the event is signalled (an auto-reset event is reset by asking).
    bool IsSet();
    void Close();
    bool IsOpen() const { return handle != nullptr; }

private:
    TObjectType objectType;
    TEventType eventType;
    HANDLE handle;
};

}  // namespace KernelObjects

// Named mutexes held open without ownership, in the global or the local scope.
class CGlobalMutex {
public:
    explicit CGlobalMutex(const PObj::CUnicodeString& name = PObj::CUnicodeString());
    ~CGlobalMutex() { Close(); }
    CGlobalMutex(const CGlobalMutex&) = delete;
    CGlobalMutex& operator=(const CGlobalMutex&) = delete;
    // True when this call created the mutex.
    bool Open(const PObj::CUnicodeString& name);
    void Close();
    bool IsOpen() const { return handle != nullptr; }

private:
    HANDLE handle;
};

class CLocalMutex {
public:
    explicit CLocalMutex(const PObj::CUnicodeString& name = PObj::CUnicodeString());
    ~CLocalMutex() { Close(); }
    CLocalMutex(const CLocalMutex&) = delete;
    CLocalMutex& operator=(const CLocalMutex&) = delete;
    bool Open(const PObj::CUnicodeString& name);
    void Close();
    bool IsOpen() const { return handle != nullptr; }

private:
    HANDLE handle;
};

// A local mutex that one object at a time may hold: the single-instance rule.
class CLocalSingleMutex {
public:
    // With a name, a holder elsewhere makes the constructor raise the user exception.
    explicit CLocalSingleMutex(const PObj::CUnicodeString& name = PObj::CUnicodeString());
    ~CLocalSingleMutex();
    CLocalSingleMutex(const CLocalSingleMutex&) = delete;
    CLocalSingleMutex& operator=(const CLocalSingleMutex&) = delete;
    // True when this object now holds the mutex; false when another holder has it.
    bool Open(const PObj::CUnicodeString& name);
    bool HasMutex() const { return handle != nullptr; }
    void Close();

private:
    HANDLE handle;
};

// Closes a handle at the end of its scope.
class CHandleHolder {
public:
    explicit CHandleHolder(HANDLE handle);
    ~CHandleHolder();
    CHandleHolder(const CHandleHolder&) = delete;
    CHandleHolder& operator=(const CHandleHolder&) = delete;
    HANDLE GetHandle() const { return handle; }

private:
    HANDLE handle;
};
