// Threads of the port layer: kernel objects signalled when their thread ends, by thread id.
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <limits.h>
#include <map>
#include <mutex>

#include "../sync/SyncObjects.h"
#include "PObj/MemoryManagers.h"
#include "PObj/PortThreads.h"

namespace PelmSync {

namespace {

// Gives each thread that needs one a waitable object that is signalled when the thread ends and
// then stays signalled. CreateThread makes the object and passes it to ThreadBody in a record on
// the creator's stack; a thread started some other way gets one when it first calls
// WinGetCurrentThreadW. Objects of running threads are listed by id in one registry, where
// OpenThread finds them. Finish takes the entry out first, then signals the end and drops the
// thread's reference.
class ThreadObject : public KernelObject {
public:
    // Nothing resets ended, so a successful poll uses nothing up and the inherited empty GiveBack
    // is enough.
    DWORD Poll(uint64_t) override
    {
        std::lock_guard<std::mutex> guard(lock);
        return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> guard(lock);
        // INFINITE is a marker and not a length of time, so it must not reach wait_for.
        if (milliseconds == INFINITE) {
            endedSignal.wait(guard, [this] { return ended; });
            return WAIT_OBJECT_0;
        }
        return endedSignal.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return ended; })
                   ? WAIT_OBJECT_0
                   : WAIT_TIMEOUT;
    }
    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> guard(lock);
        return ended ? exitCode : static_cast<DWORD>(STILL_ACTIVE);
    }
    void End(DWORD code)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            ended = true;
            exitCode = code;
        }
        // Wakes every waiter, since several threads may wait for the same end.
        endedSignal.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

// The running threads that have an object, by id; each entry holds a reference.
struct ThreadRegistry {
    std::mutex lock;
    // The map adds no reference of its own: the one held by ThreadSelf keeps the object alive
    // until Finish has erased the entry.
    std::map<DWORD, ThreadObject*> running;
};
ThreadRegistry& Registry()
{
    // Left allocated on purpose of lifetime: threads that end during process shutdown still reach
    // the registry through Finish.
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

// The calling thread's object, made on first need; ended (with the exit code kept here) when the
// thread ends.
struct ThreadSelf {
    ThreadObject* object = nullptr;
    DWORD id = 0;
    DWORD exitCode = 0;
    // Ends the object of a thread that did not come through ThreadBody, with exit code 0. After
    // ThreadBody has called Finish, object is null and this does nothing.
    ~ThreadSelf() { Finish(); }
    ThreadObject* Object()
    {
        if (!object) {
            object = new ThreadObject;
            id = GetCurrentThreadId();
            ThreadRegistry& registry = Registry();
            std::lock_guard<std::mutex> guard(registry.lock);
            registry.running[id] = object;
        }
        return object;
    }
    void Finish()
    {
        if (!object)
            return;
        {
            ThreadRegistry& registry = Registry();
            std::lock_guard<std::mutex> guard(registry.lock);
            auto found = registry.running.find(id);
            // Erases the entry only if it is this thread's own object.
            if (found != registry.running.end() && found->second == object)
                registry.running.erase(found);
        }
        // Must follow the erasing, so that OpenThread cannot pick up an object whose last
        // reference is being dropped. Handles still open keep the object and its exit code
        // readable.
        object->End(exitCode);
        object->Release();
        object = nullptr;
    }
};
thread_local ThreadSelf self;

struct StartRecord {
    LPTHREAD_START_ROUTINE start;
    void* parameter;
    ThreadObject* object;  // one reference for the thread
    std::mutex lock;
    std::condition_variable started;
    bool hasId = false;
    DWORD id = 0;
};

void* ThreadBody(void* argument)
{
    StartRecord* record = static_cast<StartRecord*>(argument);
    // Takes over the reference counted for the thread, so Object() finds it and makes no second
    // one.
    self.object = record->object;
    self.id = GetCurrentThreadId();
    {
        ThreadRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        // Registered before the id is handed to the creator, so OpenThread works with that id for
        // as long as the thread runs.
        registry.running[self.id] = self.object;
    }
    // Copied out before hasId is set, because the record goes away when CreateThread returns.
    LPTHREAD_START_ROUTINE start = record->start;
    void* parameter = record->parameter;
    {
        std::lock_guard<std::mutex> guard(record->lock);
        record->id = self.id;
        record->hasId = true;
    }
    record->started.notify_one();  // the creator frees the record once it has the id
    self.exitCode = start(parameter);
    self.Finish();
    return nullptr;
}

}  // namespace

}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId)
{
    // The reservation flag is the only one accepted; a request to start suspended, for example, is
    // refused.
    if (!start || (flags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PObj::CMemoryManagerSwitcher defaultManager(nullptr);  // the objects outlive the caller's manager
    ThreadObject* object = new ThreadObject;
    object->AddRef();  // the thread's own reference
    StartRecord record;
    record.start = start;
    record.parameter = parameter;
    record.object = object;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Zero keeps the system's default size; a smaller request than the system minimum is raised to
    // it.
    if (stackSize > 0)
        pthread_attr_setstacksize(&attributes, stackSize < static_cast<size_t>(PTHREAD_STACK_MIN) ? static_cast<size_t>(PTHREAD_STACK_MIN) : stackSize);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, ThreadBody, &record);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // No thread took its reference, so both are dropped here and the second Release deletes
        // the object.
        object->Release();
        object->Release();
        SetLastError(result == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(result));
        return nullptr;
    }
    DWORD id;
    {
        std::unique_lock<std::mutex> guard(record.lock);
        // The hasId test covers a thread that stored its id before the creator began to wait.
        record.started.wait(guard, [&record] { return record.hasId; });
        id = record.id;
    }
    if (threadId)
        *threadId = id;
    return NewHandle(object);
}

HANDLE OpenThread(DWORD, BOOL, DWORD threadId)
{
    PObj::CMemoryManagerSwitcher defaultManager(nullptr);
    ThreadObject* object = nullptr;
    {
        ThreadRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        // Ended threads and threads without an object are not listed and give
        // ERROR_INVALID_PARAMETER. AddRef happens under the registry lock, which Finish needs
        // before it can release.
        auto found = registry.running.find(threadId);
        if (found != registry.running.end()) {
            object = found->second;
            object->AddRef();
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewHandle(object);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The value from GetCurrentThread is compared before any table lookup; the caller is evidently
    // still running.
    if (thread == GetCurrentThread()) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    KernelObject* object = ObjectOf(thread);
    // Null both for an invalid handle and for an object of another kind; only the second has a
    // reference to give back.
    ThreadObject* threadObject = dynamic_cast<ThreadObject*>(object);
    if (!threadObject) {
        if (object)
            object->Release();
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = threadObject->ExitCode();
    object->Release();
    return TRUE;
}

HANDLE WinGetCurrentThreadW()
{
    PObj::CMemoryManagerSwitcher defaultManager(nullptr);
    ThreadObject* object = self.Object();
    // The new handle gets its own reference, beside the one the thread keeps until it ends.
    object->AddRef();
    return NewHandle(object);
}
