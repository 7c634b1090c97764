// Mutexes: a robust recursive mutex owned by a thread; when the owner ends without releasing it,
// the next waiter takes it with the result "abandoned".
#include <cerrno>
#include <new>

#include "SyncObjects.h"

namespace PelmSync {
namespace {

struct MutexState {
    SegmentHeader header;
    pthread_mutex_t owner;
};

bool InitMutex(void* memory, const void* context)
{
    bool shared = *static_cast<const bool*>(context);
    MutexState* state = new (memory) MutexState;
    InitRobustMutex(&state->header.lock, shared, false);
    InitRobustMutex(&state->owner, shared, true);
    return true;
}

class Mutex : public KernelObject {
public:
    Segment segment;
    pthread_mutex_t* Owner() const { return &segment.As<MutexState>()->owner; }

    DWORD Poll(uint64_t) override { return Result(pthread_mutex_trylock(Owner())); }

    DWORD Wait(DWORD milliseconds) override
    {
        if (milliseconds == 0)
            return Poll(0);
        if (milliseconds == INFINITE)
            return Result(pthread_mutex_lock(Owner()));
        struct timespec deadline = DeadlineAfter(milliseconds);
        return Result(pthread_mutex_clocklock(Owner(), CLOCK_MONOTONIC, &deadline));
    }

    void GiveBack() override { pthread_mutex_unlock(Owner()); }

    BOOL Release()
    {
        int result = pthread_mutex_unlock(Owner());
        if (result == 0)
            return TRUE;
        SetLastError(result == EPERM ? ERROR_NOT_OWNER : ErrnoToWin32(result));
        return FALSE;
    }

private:
    DWORD Result(int result)
    {
        switch (result) {
        case 0:
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(Owner());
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
    KernelObject* object = ObjectOf(handle);
    if (!object)
        return FALSE;
    Mutex* mutex = dynamic_cast<Mutex*>(object);
    BOOL result = FALSE;
    if (mutex)
        result = mutex->Release();
    else
        SetLastError(ERROR_INVALID_HANDLE);
    object->Release();
    return result;
}
