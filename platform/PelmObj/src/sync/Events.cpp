// Events: a flag with waiters, in a segment of this process or in a named shared segment.
#include <cerrno>
#include <new>

#include "SyncObjects.h"

namespace PelmSync {
namespace {

// Implements manual-reset and auto-reset events on a robust mutex and a condition variable. The
// state lies in a Segment, which InitEvent fills, and an Event object reaches it through State;
// fields are read and changed under the lock in the header. Set changes the flag and wakes
// waiters, while Wait and Poll both decide through takeLocked whether the caller gets the event. A
// caller that polls first takes a token from BeginWait and passes it to each Poll. The public
// functions turn a handle into an Event with a reference added and release it when done.
struct EventState {
    SegmentHeader header;
    pthread_cond_t changed;
    int32_t manualReset;
    int32_t signalled;
    uint64_t generation;  // counts the SetEvent calls, so that a Set followed at once by a Reset
                          // still releases a manual event's waiters
};

struct EventInit {
    bool manual;
    bool signalled;
    bool shared;
};

// Builds the state in raw segment memory; context must point to an EventInit. A named event needs
// both the mutex and the condition variable to be process-shared, since its waiters may live in
// other processes.
bool InitEvent(void* memory, const void* context)
{
    const EventInit& init = *static_cast<const EventInit*>(context);
    bool initShared = init.shared;
    EventState* state = new (memory) EventState;
    InitRobustMutex(&state->header.lock, initShared, false);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setpshared(&attributes, initShared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE);
    // Timed waits on this condition variable measure their deadline on the monotonic clock, so
    // setting the wall clock neither shortens nor lengthens them. The deadline passed in must come
    // from the same clock.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&state->changed, &attributes);
    pthread_condattr_destroy(&attributes);
    state->manualReset = init.manual;
    state->signalled = init.signalled;
    state->generation = 0;
    return true;
}

class Event : public KernelObject {
public:
    Segment segment;
    EventState* State() const { return segment.As<EventState>(); }

    // The token is the generation at the start of a wait. A later Poll with it notices a SetEvent
    // made in between, even if a reset has cleared the flag by then.
    uint64_t BeginWait() override
    {
        EventState* state = State();
        LockRobust(&state->header.lock);
        uint64_t generation = state->generation;
        pthread_mutex_unlock(&state->header.lock);
        return generation;
    }

    // Success consumes an auto-reset event, so a caller that cannot use the result has to call
    // GiveBack.
    DWORD Poll(uint64_t token) override
    {
        EventState* state = State();
        LockRobust(&state->header.lock);
        DWORD result = takeLocked(state, token) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        pthread_mutex_unlock(&state->header.lock);
        return result;
    }

    DWORD Wait(DWORD milliseconds) override
    {
        EventState* state = State();
        // For INFINITE the deadline is only a filler: the untimed wait below never reads it.
        struct timespec deadline = DeadlineAfter(milliseconds == INFINITE ? 0 : milliseconds);
        LockRobust(&state->header.lock);
        uint64_t token = state->generation;
        DWORD result = WAIT_TIMEOUT;
        for (;;) {
            // Tested before the first sleep and again after each wakeup, as a wakeup may be
            // spurious or another waiter may have taken an auto-reset event first.
            if (takeLocked(state, token)) {
                result = WAIT_OBJECT_0;
                break;
            }
            if (milliseconds == 0)
                break;
            int waited = milliseconds == INFINITE ? pthread_cond_wait(&state->changed, &state->header.lock)
                                                  : pthread_cond_timedwait(&state->changed, &state->header.lock, &deadline);
            // The previous owner of the lock died holding it. The mutex must be marked consistent
            // before it is unlocked, or it becomes unusable for everyone.
            if (waited == EOWNERDEAD)
                pthread_mutex_consistent(&state->header.lock);
            else if (waited == ETIMEDOUT) {
                // A Set may come between the timeout and getting the lock back, so the event gets
                // one last test.
                result = takeLocked(state, token) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
                break;
            }
        }
        pthread_mutex_unlock(&state->header.lock);
        return result;
    }

    // An auto-reset event taken by a poll is signalled again.
    void GiveBack() override
    {
        // Taking a manual event changes nothing, so there is nothing to restore.
        if (!State()->manualReset)
            Set(true);
    }

    void Set(bool on)
    {
        EventState* state = State();
        LockRobust(&state->header.lock);
        state->signalled = on;
        if (on) {
            state->generation++;
            // A manual event releases every waiter, but an auto-reset event can satisfy just one.
            // Signals do not add up: two Sets before anyone waits still release one waiter.
            if (state->manualReset)
                pthread_cond_broadcast(&state->changed);
            else
                pthread_cond_signal(&state->changed);
        }
        pthread_mutex_unlock(&state->header.lock);
    }

private:
    // The caller must hold the lock. For example, a waiter on a manual event has token 5; Set
    // makes the generation 6 and a Reset clears the flag before the waiter runs. It finds
    // signalled 0 but 6 != 5, and is released. An auto-reset event goes by the flag alone.
    static bool takeLocked(EventState* state, uint64_t token)
    {
        if (state->signalled) {
            if (!state->manualReset)
                state->signalled = 0;
            return true;
        }
        return state->manualReset && state->generation != token;
    }
};

HANDLE MakeEvent(bool create, BOOL manualReset, BOOL initialState, const wchar_t* name)
{
    Event* event = new (std::nothrow) Event;
    if (!event) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An empty name counts as none and gives a private event.
    bool named = name && *name;
    bool created = true;
    EventInit init{manualReset != FALSE, initialState != FALSE, named};
    bool attached = named ? event->segment.Attach(SystemName('e', name), sizeof(EventState), create, created,
                                                  &InitEvent, &init)
                          : event->segment.AttachPrivate(sizeof(EventState), &InitEvent, &init);
    if (!attached) {
        // The error is kept across Release, which may overwrite it while it tears the object down.
        DWORD error = GetLastError();
        event->Release();
        SetLastError(error);
        return nullptr;
    }
    HANDLE handle = NewHandle(event);
    if (handle)
        SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

// Returns the event with a reference that the caller must release. A handle to another kind of
// object gives null, and its reference is dropped here.
Event* EventOf(HANDLE handle)
{
    KernelObject* object = ObjectOf(handle);
    Event* event = dynamic_cast<Event*>(object);
    if (object && !event) {
        object->Release();
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return event;
}

}  // namespace
}  // namespace PelmSync

using namespace PelmSync;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, const wchar_t* name)
{
    return MakeEvent(true, manualReset, initialState, name);
}

HANDLE OpenEventW(DWORD, BOOL, const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeEvent(false, FALSE, FALSE, name);
}

BOOL SetEvent(HANDLE handle)
{
    Event* event = EventOf(handle);
    if (!event)
        return FALSE;
    event->Set(true);
    event->Release();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    Event* event = EventOf(handle);
    if (!event)
        return FALSE;
    event->Set(false);
    event->Release();
    return TRUE;
}
