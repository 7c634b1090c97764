// Kernel objects behind the port layer's handles, and the shared-memory segments of named ones.
#pragma once

#include <atomic>
#include <pthread.h>
#include <string>

#include "PObj/PortLayer.h"
#include "PObj/PortSync.h"

namespace PelmSync {

// A synchronisation object; every handle to it holds one reference, and so does a running wait.
class KernelObject {
public:
    virtual ~KernelObject() {}
    void AddRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // A token taken when a wait begins (events count their signals with it).
    virtual uint64_t BeginWait() { return 0; }
    // Acquires without waiting: WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT (not now).
    virtual DWORD Poll(uint64_t token) = 0;
    // Waits for the object: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with the
    // last error set.
    virtual DWORD Wait(DWORD milliseconds) = 0;

private:
    std::atomic<int> refs{1};
};

// Makes a handle for a new object (taking over its reference); null when out of memory.
HANDLE NewHandle(KernelObject* object);
// The object behind a valid handle with a reference added; null (last error 6) otherwise.
KernelObject* ObjectOf(HANDLE handle);

// Locks a robust mutex, making it consistent again when its owner died. Answers true when it
// had to (the state the mutex guards was left by a dead owner).
bool LockRobust(pthread_mutex_t* mutex);
void InitRobustMutex(pthread_mutex_t* mutex, bool shared, bool recursive);
// The absolute time on the monotonic clock that lies the milliseconds ahead.
struct timespec DeadlineAfter(DWORD milliseconds);

// The bookkeeping at the start of every shared segment.
struct SegmentHeader {
    std::atomic<uint32_t> magic;
    pthread_mutex_t lock;  // guards users and dead, and the object's own state
    int32_t users;         // handles open on the segment in all processes
    int32_t dead;          // unlinked; openers must start again
};

// A mapped segment of a named object of type T (which starts with a SegmentHeader), or a private
// one for an unnamed object.
class Segment {
public:
    Segment() : memory(nullptr), size(0), isShared(false) {}
    ~Segment() { Detach(); }
    // Creates or opens the named segment (create false: open only). init(memory, context) fills a
    // new one while
    // nobody else can see it. Answers false with the last error set; created tells which happened.
    bool Attach(const std::string& name, size_t size, bool create, bool& created, void (*init)(void*, const void*),
                const void* context);
    // A segment of this process only.
    bool AttachPrivate(size_t size, void (*init)(void*, const void*), const void* context);
    void Detach();
    template <typename T>
    T* As() const
    {
        return static_cast<T*>(memory);
    }

private:
    void* memory;
    size_t size;
    bool isShared;
    std::string name;
};

// Name of a named object as a system name; false (last error 87) when the name is unusable.
std::string SystemName(char kind, const wchar_t* name);

}  // namespace PelmSync
