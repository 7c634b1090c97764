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
    // Undoes a successful Poll (a wait for several objects that could not take them all).
    virtual void GiveBack() {}
    // Takes the object at once when that cannot block and needs no wait token (a free mutex):
    // WAIT_OBJECT_0 or WAIT_ABANDONED; WAIT_TIMEOUT sends the caller the long way.
    virtual DWORD TakeAtOnce() { return WAIT_TIMEOUT; }
    // ReleaseMutex of the object: only a mutex can be released (ERROR_INVALID_HANDLE otherwise).
    virtual BOOL ReleaseAsMutex()
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }

private:
    std::atomic<int> refs{1};
};

// Makes a handle for a new object (taking over its reference); null when out of memory.
HANDLE NewHandle(KernelObject* object);
// The object behind a valid handle with a reference added; null (last error 6) otherwise.
KernelObject* ObjectOf(HANDLE handle);
// Runs the call on the object behind a valid handle while the handle table is read-locked, so that
// the object cannot go, without taking a reference: for calls that never block. False (last error
// 6) for an invalid handle.
bool WithObject(HANDLE handle, void (*call)(KernelObject* object, void* context), void* context);

// Locks a robust mutex, making it consistent again when its owner died. Answers true when it
// had to (the state the mutex guards was left by a dead owner).
bool LockRobust(pthread_mutex_t* mutex);
void InitRobustMutex(pthread_mutex_t* mutex, bool shared, bool recursive);
// The absolute time on the monotonic clock that lies the milliseconds ahead.
struct timespec DeadlineAfter(DWORD milliseconds);

// A process holding handles on a shared segment: its id, the time it started (so that a new process
// given a dead one's id is not taken for it) and the number of its handles.
struct SegmentHolder {
    int32_t pid;
    int32_t handles;
    uint64_t startTime;
};
constexpr int maxSegmentHolders = 128;

// The bookkeeping at the start of every shared segment.
struct SegmentHeader {
    std::atomic<uint32_t> magic;
    pthread_mutex_t lock;  // guards the holders and dead, and the object's own state
    int32_t dead;          // unlinked; openers must start again
    int32_t holderCount;   // processes holding handles; the object goes when the last one closes
                           // its last handle or every holder has died
    SegmentHolder holders[maxSegmentHolders];
};

// A mapped segment of a named object of type T (which starts with a SegmentHeader), or a private
// one for an unnamed object.
class Segment {
public:
    Segment() : memory(nullptr), size(0), isShared(false) {}
    ~Segment() { Detach(); }
    // Creates or opens the named segment (create false: open only). init(memory, context) fills a
    // new one while nobody else can see it and answers false (with the last error set) when the
    // object cannot be made. A segment whose holders have all died is removed and, when create is
    // true, made anew. Answers false with the last error set; created tells which happened.
    bool Attach(const std::string& name, size_t size, bool create, bool& created, bool (*init)(void*, const void*),
                const void* context);
    // A segment of this process only.
    bool AttachPrivate(size_t size, bool (*init)(void*, const void*), const void* context);
    void Detach();
    // The mapping outlives the detach (until the process ends): a robust mutex in it that a thread
    // of this process still holds stays on that thread's list of held mutexes, which the system
    // walks when the thread takes another one or ends.
    void KeepMappedAfterDetach() { keepMapped = true; }
    template <typename T>
    T* As() const
    {
        return static_cast<T*>(memory);
    }
    // A POSIX named semaphore that lives and goes with the segment.
    std::string companionSemaphore;

private:
    // Unlinks the segment (and its companion); the header's lock is held.
    void unlinkLocked(SegmentHeader* header, const std::string& segmentName);

    void* memory;
    size_t size;
    bool isShared;
    bool keepMapped = false;
    std::string name;
};

// Name of a named object as a system name; false (last error 87) when the name is unusable.
std::string SystemName(char kind, const wchar_t* name);

}  // namespace PelmSync
