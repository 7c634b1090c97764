// Semaphores: POSIX semaphores, named ones shared by the user's processes.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SyncObjects.h"

namespace PelmSync {
namespace {

// A named semaphore lives beside a shared segment that records its holders: the semaphore is
// created with the segment and unlinked with it.
struct SemaphoreState {
    // Must stay first, since the segment code treats the start of the memory as a SegmentHeader.
    SegmentHeader header;
};

struct SemaphoreInit {
    const char* systemName;
    unsigned initial;
    // Where InitSemaphore leaves the opened semaphore for MakeSemaphore, since Attach passes on
    // nothing but success or failure.
    sem_t** opened;
};

// Attach calls this only in the process that creates the segment, and before publishing it.
// Whoever can join the segment can therefore expect the semaphore to exist already.
bool InitSemaphore(void* memory, const void* context)
{
    const SemaphoreInit& init = *static_cast<const SemaphoreInit*>(context);
    SemaphoreState* state = new (memory) SemaphoreState;
    InitRobustMutex(&state->header.lock, init.systemName != nullptr, false);
    if (!init.systemName)
        return true;
    *init.opened = sem_open(init.systemName, O_CREAT | O_EXCL, 0600, init.initial);
    if (*init.opened == SEM_FAILED) {
        // Attach keeps this error while it removes the segment again, so it reaches the caller of
        // MakeSemaphore.
        SetLastError(ErrnoToWin32(errno));
        return false;
    }
    return true;
}

class Semaphore : public KernelObject {
public:
    // Points to local for an unnamed semaphore and to what sem_open returned for a named one; null
    // until MakeSemaphore has succeeded that far, which the destructor relies on.
    sem_t* semaphore = nullptr;
    sem_t local;
    bool named = false;
    LONG maximum = INT_MAX;
    Segment holders;

    ~Semaphore() override
    {
        if (named) {
            sem_close(semaphore);
            holders.Detach();  // the last holder unlinks the semaphore
        } else if (semaphore) {
            sem_destroy(semaphore);
        }
    }

    DWORD Poll(uint64_t) override
    {
        // A signal may interrupt the call without saying anything about the count, so only EAGAIN
        // means that the semaphore is at zero.
        while (sem_trywait(semaphore) != 0) {
            if (errno == EAGAIN)
                return WAIT_TIMEOUT;
            if (errno != EINTR)
                return failed();
        }
        return WAIT_OBJECT_0;
    }

    DWORD Wait(DWORD milliseconds) override
    {
        if (milliseconds == 0)
            return Poll(0);
        // Computed once, outside the loop: a wait interrupted by signals still ends at the same
        // moment. With INFINITE the value goes unused.
        struct timespec deadline = DeadlineAfter(milliseconds);
        for (;;) {
            int result = milliseconds == INFINITE ? sem_wait(semaphore)
                                                  : sem_clockwait(semaphore, CLOCK_MONOTONIC, &deadline);
            if (result == 0)
                return WAIT_OBJECT_0;
            if (errno == ETIMEDOUT)
                return WAIT_TIMEOUT;
            if (errno != EINTR)
                return failed();
        }
    }

    void GiveBack() override { sem_post(semaphore); }

    BOOL Post(LONG count, LONG* previous)
    {
        int value = 0;
        sem_getvalue(semaphore, &value);
        // Added in 64 bits, since a count near INT_MAX would overflow a LONG. With a maximum of 3
        // and a value of 2, posting 2 gives 4 and is refused before anything is posted.
        if (count <= 0 || static_cast<int64_t>(value) + count > maximum) {
            SetLastError(count <= 0 ? DWORD(ERROR_INVALID_PARAMETER) : DWORD(ERROR_TOO_MANY_POSTS));
            return FALSE;
        }
        for (LONG i = 0; i < count; i++) {
            if (sem_post(semaphore) != 0) {
                SetLastError(errno == EOVERFLOW ? ERROR_TOO_MANY_POSTS : ErrnoToWin32(errno));
                return FALSE;
            }
        }
        // The value read before the posts; on failure the caller's variable stays untouched.
        if (previous)
            *previous = value;
        return TRUE;
    }

private:
    static DWORD failed()
    {
        SetLastError(ErrnoToWin32(errno));
        return WAIT_FAILED;
    }
};

// Whether the named semaphore's file belongs to this user and is private to it.
bool IsTrusted(const std::string& name)
{
    struct stat st;
    // The leading slash is dropped: /pelm-1000-s-A is looked up as /dev/shm/sem.pelm-1000-s-A.
    std::string path = "/dev/shm/sem." + name.substr(1);
    if (stat(path.c_str(), &st) != 0)
        return true;  // not where glibc keeps them; nothing to check
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

HANDLE MakeSemaphore(bool create, LONG initial, LONG maximum, const wchar_t* name)
{
    if (create && (maximum <= 0 || initial < 0 || initial > maximum)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Semaphore* semaphore = new (std::nothrow) Semaphore;
    if (!semaphore) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool created = true;
    if (name && *name) {
        std::string systemName = SystemName('s', name);
        // Must be set before Attach, which unlinks a leftover semaphore of this name before init
        // creates the new one with O_EXCL.
        semaphore->holders.companionSemaphore = systemName;
        sem_t* opened = SEM_FAILED;
        SemaphoreInit init{systemName.c_str(), static_cast<unsigned>(initial), &opened};
        if (!semaphore->holders.Attach(SystemName('S', name), sizeof(SemaphoreState), create, created,
                                       &InitSemaphore, &init)) {
            DWORD error = GetLastError();
            semaphore->Release();
            SetLastError(error);
            return nullptr;
        }
        // InitSemaphore ran only if the segment was created here; otherwise the existing semaphore
        // is opened by its name.
        if (!created)
            opened = sem_open(systemName.c_str(), 0);
        if (opened == SEM_FAILED || !IsTrusted(systemName)) {
            // The error is worked out first, because closing and detaching may change errno.
            DWORD error = opened == SEM_FAILED ? ErrnoToWin32(errno) : DWORD(ERROR_ACCESS_DENIED);
            if (opened != SEM_FAILED)
                sem_close(opened);
            // Takes this process off the holder list again. The named flag is still false, so the
            // destructor does not close the semaphore a second time.
            semaphore->holders.Detach();
            semaphore->Release();
            SetLastError(error);
            return nullptr;
        }
        semaphore->semaphore = opened;
        semaphore->named = true;
    } else {
        // The semaphore lies inside the object itself and serves the threads of this process only.
        sem_init(&semaphore->local, 0, static_cast<unsigned>(initial));
        semaphore->semaphore = &semaphore->local;
        semaphore->maximum = maximum;
    }
    // NewHandle takes over the only reference and has released it if it fails, so the object must
    // not be touched after a null result.
    HANDLE handle = NewHandle(semaphore);
    if (handle)
        SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace
}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, const wchar_t* name)
{
    return MakeSemaphore(true, initialCount, maximumCount, name);
}

HANDLE OpenSemaphoreW(DWORD, BOOL, const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The counts passed here have no effect, since without create the initialisation never runs.
    return MakeSemaphore(false, 0, INT_MAX, name);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount)
{
    KernelObject* object = ObjectOf(handle);
    if (!object)
        return FALSE;
    // The handle may belong to another kind of object, such as a mutex; the cast then gives null
    // and the call fails with ERROR_INVALID_HANDLE.
    Semaphore* semaphore = dynamic_cast<Semaphore*>(object);
    BOOL result = FALSE;
    if (semaphore)
        result = semaphore->Post(releaseCount, previousCount);
    else
        SetLastError(ERROR_INVALID_HANDLE);
    object->Release();
    return result;
}

namespace PortLayer {

bool GetSemaphoreValue(HANDLE handle, LONG* value)
{
    KernelObject* object = ObjectOf(handle);
    if (!object)
        return false;
    Semaphore* semaphore = dynamic_cast<Semaphore*>(object);
    int current = 0;
    if (semaphore)
        sem_getvalue(semaphore->semaphore, &current);
    else
        SetLastError(ERROR_INVALID_HANDLE);
    object->Release();
    // The value is a snapshot that other threads may have changed already. A null pointer is
    // allowed, and the call then only tells whether the handle is a semaphore.
    if (semaphore && value)
        *value = current;
    return semaphore != nullptr;
}

}  // namespace PortLayer
