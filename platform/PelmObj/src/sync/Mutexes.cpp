// Mutexes: a robust recursive mutex owned by a thread; when the owner ends without releasing it,
// the next waiter takes it with the result "abandoned".
#include <atomic>
#include <cerrno>
#include <ctime>
#include <unistd.h>
#include <new>

#include "SyncObjects.h"

namespace PelmSync {
namespace {

// The calling thread's system id, asked of the system once per thread (and again in the child of a
// fork, whose one thread has an id of its own).
thread_local int32_t cachedThreadId = 0;
void forgetThreadIdInChild()
{
    cachedThreadId = 0;
}
int32_t CurrentThreadId()
{
    if (cachedThreadId == 0) {
        static const bool registered = pthread_atfork(nullptr, nullptr, &forgetThreadIdInChild) == 0;
        (void)registered;
        cachedThreadId = static_cast<int32_t>(gettid());
    }
    return cachedThreadId;
}

struct MutexState {
    SegmentHeader header;
    pthread_mutex_t owner;
    std::atomic<int32_t> ownerThread;  // the system thread id of the owner, 0 when free
    int32_t depth;                      // the owner's nested takes
};

bool InitMutex(void* memory, const void* context)
{
    bool shared = *static_cast<const bool*>(context);
    MutexState* state = new (memory) MutexState;
    InitRobustMutex(&state->header.lock, shared, false);
    InitRobustMutex(&state->owner, shared, true);
    state->ownerThread.store(0);
    state->depth = 0;
    return true;
}

class Mutex : public KernelObject {
public:
    Segment segment;
    // The last handle closed by the owner leaves the mutex owned, as it is; its memory must then stay
    // mapped, since the owning thread's list of held robust mutexes points into it.
    ~Mutex() override
    {
        if (State() != nullptr && State()->ownerThread.load() == CurrentThreadId())
            segment.KeepMappedAfterDetach();
    }
    MutexState* State() const { return segment.As<MutexState>(); }
    pthread_mutex_t* Owner() const { return &State()->owner; }

    DWORD Poll(uint64_t) override { return Result(pthread_mutex_trylock(Owner())); }
    DWORD TakeAtOnce() override { return Poll(0); }
    BOOL ReleaseAsMutex() override { return Release(); }

    DWORD Wait(DWORD milliseconds) override
    {
        if (milliseconds == 0)
            return Poll(0);
        if (milliseconds == INFINITE)
            return Result(pthread_mutex_lock(Owner()));
        // A free or abandoned mutex is taken at once, without reading the clock.
        int tried = pthread_mutex_trylock(Owner());
        if (tried != EBUSY)
            return Result(tried);
        // The timed lock that every thread checker knows; its deadline is on the real-time clock.
        struct timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
        return Result(pthread_mutex_timedlock(Owner(), &deadline));
    }

    void GiveBack() override { Release(); }

    // Only the owner may release; another thread is told so without touching the lock.
    BOOL Release()
    {
        MutexState* state = State();
        if (state->ownerThread.load() != CurrentThreadId()) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--state->depth == 0)
            state->ownerThread.store(0);
        int result = pthread_mutex_unlock(Owner());
        if (result == 0)
            return TRUE;
        SetLastError(result == EPERM ? ERROR_NOT_OWNER : ErrnoToWin32(result));
        return FALSE;
    }

private:
    // Records the calling thread as the owner (a dead owner's takes are forgotten).
    void taken(bool abandoned)
    {
        MutexState* state = State();
        if (abandoned)
            state->depth = 0;
        state->ownerThread.store(CurrentThreadId());
        state->depth++;
    }

    DWORD Result(int result)
    {
        switch (result) {
        case 0:
            taken(false);
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(Owner());
            taken(true);
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            SetLastError(ErrnoToWin32(result));
            return WAIT_FAILED;
        }
    }
};

HANDLE MakeMutex(bool create, bool initialOwner, const wchar_t* name)
{
    Mutex* mutex = new (std::nothrow) Mutex;
    if (!mutex) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool named = name && *name;
    bool created = true;
    bool attached = named ? mutex->segment.Attach(SystemName('m', name), sizeof(MutexState), create, created,
                                                  &InitMutex, &named)
                          : mutex->segment.AttachPrivate(sizeof(MutexState), &InitMutex, &named);
    if (!attached) {
        DWORD error = GetLastError();
        mutex->KernelObject::Release();
        SetLastError(error);
        return nullptr;
    }
    // An existing mutex is opened without asking for ownership.
    if (created && initialOwner)
        mutex->Wait(INFINITE);
    HANDLE handle = NewHandle(mutex);
    if (handle)
        SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace
}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, const wchar_t* name)
{
    return MakeMutex(true, initialOwner != FALSE, name);
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES, const wchar_t* name, DWORD flags, DWORD)
{
    return MakeMutex(true, (flags & 1) != 0, name);
}

HANDLE OpenMutexW(DWORD, BOOL, const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeMutex(false, false, name);
}

BOOL ReleaseMutex(HANDLE handle)
{
    // Releasing never blocks: done under the handle table's read lock, without a reference.
    BOOL result = FALSE;
    WithObject(
        handle,
        [](KernelObject* object, void* context) { *static_cast<BOOL*>(context) = object->ReleaseAsMutex(); },
        &result);
    return result;
}
