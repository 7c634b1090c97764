// Named mutexes, semaphores, counters, events and handle holders, within one process and
// between two.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Sync/ApplicationInstanceData.h"
#include "Toolset/Sync/KernelObjects.h"
#include "Toolset/Sync/SyncObject.h"

// A namespace of its own keeps the using-directive out of the other sync tests.
namespace KernelObjectsTests {

using namespace KernelObjects;
using SyncTesting::UniqueName;

// Open answers whether this object was the first to open the name, so false here does not mean a
// failed call. The scope is part of the name, which is why three objects given one name still
// yield two firsts.
TEST(KernelObjects, MutexOpensOnceAndScopesKeepNamesApart)
{
    PObj::CUnicodeString name = UniqueName("scoped");
    CMutex global(OT_Global), globalAgain(OT_Global), local(OT_Local);
    EXPECT_TRUE(global.Open(name));
    EXPECT_FALSE(globalAgain.Open(name));
    EXPECT_TRUE(local.Open(name));  // "Local\" is another mutex than "Global\"
    PObjTesting::InternalErrorRecorder errors;
    // A second Open on an object that is already open is a programming error and raises, unlike an
    // Open on a name that someone else holds, which just answers false.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { global.Open(name); }));
    global.Close();
    EXPECT_FALSE(global.IsOpen());

    // CGlobalMutex and CLocalMutex reach the same names as CMutex with the matching scope.
    // plainLocal below is not the first because local, opened above, is still alive.
    CGlobalMutex plainGlobal(name);
    EXPECT_TRUE(plainGlobal.IsOpen());
    CGlobalMutex plainGlobalAgain;
    EXPECT_FALSE(plainGlobalAgain.Open(name));  // the same mutex as globalAgain's
    CLocalMutex plainLocal;
    EXPECT_FALSE(plainLocal.Open(name));
}

TEST(KernelObjects, SemaphoreCreateOpensExistingAndKeepsItsValue)
{
    PObj::CUnicodeString name = UniqueName("semaphore");
    CSemaphore missing(OT_Local);
    // Open never creates: before the first Create there is nothing of that name to find, and the
    // object stays closed.
    EXPECT_FALSE(missing.Open(name));
    EXPECT_FALSE(missing.IsOpen());

    CSemaphore first(OT_Local), second(OT_Global), third(OT_Local);
    EXPECT_TRUE(first.Create(name, 2));
    // Create answers false when the semaphore already exists but still attaches to it. The 7 is
    // dropped, and the value read below through second's handle is the 2 that first gave.
    EXPECT_FALSE(second.Create(name, 7));  // the type plays no part in semaphore names
    EXPECT_TRUE(third.Open(name));
    LONG value = 0;
    EXPECT_TRUE(PortLayer::GetSemaphoreValue(second.GetHandle(), &value));
    EXPECT_EQ(2, value);
    // A wait of zero milliseconds takes one unit if there is one. It goes through third and is
    // read back through first: 2 - 1 = 1, so the handles share one semaphore.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(third.GetHandle(), 0));
    EXPECT_TRUE(PortLayer::GetSemaphoreValue(first.GetHandle(), &value));
    EXPECT_EQ(1, value);

    PObjTesting::InternalErrorRecorder errors;
    // Create on an open object raises, and so does Create with an empty name, even on a closed
    // object.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { first.Create(name, 1); }));
    CSemaphore unnamed(OT_Local);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.Create(PObj::CUnicodeString(), 1); }));
}

TEST(KernelObjects, CounterCountsAcrossObjectsAndProcesses)
{
    PObj::CUnicodeString name = UniqueName("counter");
    CSemaphoreCounter counter(OT_Local);
    counter.Create(name);
    EXPECT_EQ(0, counter.GetCount());
    counter.Increase();
    counter.Increase();
    // Decrease answers the count from before its step: two increases make 2, Decrease returns 2,
    // and 1 is left.
    EXPECT_EQ(2, counter.Decrease());
    EXPECT_EQ(1, counter.GetCount());

    // Each probe creates the counter by name, raises it once and ends: 1 + 1 + 1 = 3. The counter
    // object held here keeps the semaphore in being between the two runs.
    EXPECT_EQ(0, SyncTesting::RunProbe({L"counter-increase", name}));
    EXPECT_EQ(0, SyncTesting::RunProbe({L"counter-increase", name}));
    CSemaphoreCounter other(OT_Local);
    other.Create(name);
    // Named semaphores outlive the processes that changed them.
    EXPECT_EQ(3, other.GetCount());
    EXPECT_EQ(3, counter.GetCount());

    PObjTesting::InternalErrorRecorder errors;
    CSemaphoreCounter closed(OT_Local);
    // A counter that was never created has no semaphore to raise, so this is reported as an
    // internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { closed.Increase(); }));
}

TEST(KernelObjects, MutexSwitcherTimesOutAgainstAnotherHolder)
{
    PObj::CUnicodeString name = UniqueName("switcher");
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    // Both events exist before the probe starts, and the probe's own CManualEvent objects attach
    // to them by name. Being manual-reset, ready stays set even if the probe sets it before this
    // test begins to wait.
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    // The probe opens a Multithreading::CMutex by the full name it is given, so ScopedName has to
    // add the scope that CMutex applies by itself.
    CMutex mutex(OT_Local);
    // The switcher that follows must have let the mutex go when its block ends. Otherwise the
    // probe would block in its own wait and not get as far as setting ready.
    mutex.Open(name);
    { CMutexSwitcher free(mutex); }
    // A holder in another process keeps it longer than the switcher waits.
    SyncTesting::CProbe holder({L"hold-mutex", ScopedName(OT_Local, name), ready, release});
    // An ASSERT, because without a holder in the other process the time-out below would prove
    // nothing.
    ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
    PObjTesting::InternalErrorRecorder errors;
    // The switcher's constructor waits for a limited time and then raises. That limit has to run
    // out before the probe's 30000 ms wait for release does, since after that the probe releases
    // the mutex unasked.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CMutexSwitcher busy(mutex); }));
    releaseEvent.Set();
    // Waiting for the probe to end makes sure that the mutex is free again before the next
    // switcher asks for it.
    EXPECT_EQ(0, holder.Wait());
    { CMutexSwitcher freeAgain(mutex); }

    CMutex closed(OT_Local);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CMutexSwitcher none(closed); }));
}

TEST(KernelObjects, SingleMutexAdmitsOneHolderAtATime)
{
    PObj::CUnicodeString name = UniqueName("single");
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    {
        CLocalSingleMutex first(name);
        EXPECT_TRUE(first.HasMutex());
        // Exit code 3 means that the probe's constructor threw a CUserException because first,
        // alive in this process, has the name.
        EXPECT_EQ(3, SyncTesting::RunProbe({L"single-mutex", name}));
        // The two ways to open differ in how they refuse: Open on an empty object answers false,
        // while the constructor that takes a name throws.
        CLocalSingleMutex second;
        EXPECT_FALSE(second.Open(name));
        EXPECT_FALSE(second.HasMutex());
    }
    // The block's end destroyed first and second, so the probe now gets the mutex and ends with 0.
    EXPECT_EQ(0, SyncTesting::RunProbe({L"single-mutex", name}));
    {
        // release is never set in this block, so the probe is still holding the mutex when its
        // CProbe goes out of scope.
        SyncTesting::CProbe holder({L"hold-single-mutex", name, ready, release});
        ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
        bool thrown = false;
        try {
            CLocalSingleMutex refused(name);
        } catch (PObj::CUserException* e) {
            // The exception is thrown as a pointer, so the handler has to give it back with
            // Delete.
            e->Delete();
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        // A holder that dies leaves the name to the next one.
    }
    // This constructor would throw if the ended probe still counted as the holder.
    CLocalSingleMutex afterCrash(name);
    EXPECT_TRUE(afterCrash.HasMutex());
}

TEST(KernelObjects, NamedEventsAndHandleHolders)
{
    PObj::CUnicodeString name = UniqueName("event");
    // Manual reset matters for the checks below: looking at the event with IsSet does not use up
    // the signal, so the state changes only through Set(true) and Set(false).
    CEvent opener(OT_Local, ET_ManualReset);
    EXPECT_FALSE(opener.Open(name));
    CEvent creator(OT_Local, ET_ManualReset);
    EXPECT_TRUE(creator.Create(name));
    EXPECT_TRUE(opener.Open(name));
    EXPECT_FALSE(opener.IsSet());
    creator.Set(true);
    EXPECT_TRUE(opener.IsSet());
    creator.Set(false);
    EXPECT_FALSE(opener.IsSet());
    CEvent again(OT_Local, ET_ManualReset);
    EXPECT_FALSE(again.Create(name));

    PObjTesting::InternalErrorRecorder errors;
    // Both values that Windows calls use for "no handle" are refused in the constructor: null as
    // well as INVALID_HANDLE_VALUE.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CHandleHolder holder(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CHandleHolder holder(INVALID_HANDLE_VALUE); }));
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    { CHandleHolder holder(handle); }
    EXPECT_FALSE(CloseHandle(handle));  // the holder closed it
}

}  // namespace KernelObjectsTests

namespace NamedObjectLifetimeTesting {

using namespace KernelObjects;
using SyncTesting::RunProbe;
using SyncTesting::UniqueName;

// The status of a process ended by a signal, as shells write it: 128 plus the signal number, here
// 128 + 9 = 137 for the SIGKILL that the probe's crash command sends to itself.
const int killed = 128 + 9;

// Text writes the numbers in this order, so "2,2,0,0" means two instances in both counts, with
// none busy and none visible.
struct Counts {
    int global, local, busy, visible;
};
std::string Text(const Counts& c)
{
    return std::to_string(c.global) + "," + std::to_string(c.local) + "," + std::to_string(c.busy) + "," +
           std::to_string(c.visible);
}
// Reads through a client, which is not counted as an instance itself: with no instance open the
// result is "0,0,0,0".
std::string Read(const PObj::CUnicodeString& first)
{
    CApplicationInstanceDataClient client(first, L"User");
    Counts counts{};
    client.GetInstancesCount(counts.global, counts.local);
    client.GetInstancesState(counts.busy, counts.visible);
    return Text(counts);
}
// The start value of -1 cannot be a semaphore's count, so a value that was never written does not
// pass for a real one.
LONG Value(HANDLE semaphore)
{
    LONG value = -1;
    PortLayer::GetSemaphoreValue(semaphore, &value);
    return value;
}

// A named object goes with its last holder: after every holder has died, the next creator gets a
// new object; while one holder lives, the object keeps what the dead ones did to it.
TEST(NamedObjectLifetime, ObjectsOfDeadHoldersAreMadeAnewAndLiveOnesKeepTheirState)
{
    // Each check lets a probe die holding an object of the given kind and returns what is then
    // found as text. The text is compared with alone or withHolder, depending on whether this
    // process held the object meanwhile.
    struct {
        const char* kind;
        // What a new object of the name shows after the dying holder, without and with a living one.
        std::function<std::string(const PObj::CUnicodeString&, bool holderLives)> check;
        const char* alone;
        const char* withHolder;
    } cases[] = {
        {"instance",
         [](const PObj::CUnicodeString& name, bool holderLives) {
             // Declared outside the condition so that it lives until the return and holds the
             // shared data while the probe dies. With a holder the counts are 1 here + 1 dead = 2,
             // before and after.
             CApplicationInstanceData here;
             if (holderLives)
                 here.Open(name, L"User");
             EXPECT_EQ(killed, RunProbe({L"crash", L"instance", name}));
             if (!holderLives) {
                 // A second crash shows that dead instances do not add up when nobody holds the
                 // data: the next read still gives zeros.
                 EXPECT_EQ(killed, RunProbe({L"crash", L"instance", name}));
             }
             std::string before = Read(name);
             // Opened only after the first read, so the text shows both states: "0,0,0,0" with
             // nobody there, then "1,1,0,0" with this instance alone.
             if (!holderLives)
                 here.Open(name, L"User");
             return before + "/" + Read(name);
         },
         "0,0,0,0/1,1,0,0", "2,2,0,0/2,2,0,0"},
        {"semaphore",
         [](const PObj::CUnicodeString& name, bool holderLives) {
             // A unit taken by a process that dies is not given back: with a holder 2 - 1 = 1
             // remains. Without one the semaphore is gone, and Create makes a new one with 2.
             KernelObjects::CSemaphore here(OT_Local);
             if (holderLives)
                 here.Create(name, 2);
             EXPECT_EQ(killed, RunProbe({L"crash", L"semaphore", name}));
             // Create on an open object raises an internal error, so it is called only when here
             // was not opened above.
             bool created = here.IsOpen() ? false : here.Create(name, 2);
             return std::string(created ? "new " : "kept ") + std::to_string(Value(here.GetHandle()));
         },
         "new 2", "kept 1"},
        {"mutex",
         [](const PObj::CUnicodeString& name, bool holderLives) {
             // Created without ownership, since the probe must be able to own the mutex before it
             // dies.
             HANDLE held = holderLives ? CreateMutexW(nullptr, FALSE, name.Ptr()) : nullptr;
             EXPECT_EQ(killed, RunProbe({L"crash", L"mutex", name}));
             HANDLE mutex = CreateMutexW(nullptr, FALSE, name.Ptr());
             // CreateMutexW succeeds for a new and for an existing mutex; only the last error
             // tells them apart, so it is read before any other call can change it.
             std::string result = GetLastError() == ERROR_ALREADY_EXISTS ? "kept" : "new";
             // An abandoned wait also makes this thread the owner, so the ReleaseMutex below is
             // right after either result.
             result += WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 ? " free" : " abandoned";
             ReleaseMutex(mutex);
             CloseHandle(mutex);
             if (held)
                 CloseHandle(held);
             return result;
         },
         "new free", "kept abandoned"},
        {"event",
         [](const PObj::CUnicodeString& name, bool holderLives) {
             HANDLE held = holderLives ? CreateEventW(nullptr, TRUE, FALSE, name.Ptr()) : nullptr;
             EXPECT_EQ(killed, RunProbe({L"crash", L"event", name}));
             // Asks for an unset event, so "set" can only come from the probe's event, which
             // survived in held. The zero wait leaves a manual-reset event as it was.
             HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.Ptr());
             std::string result = GetLastError() == ERROR_ALREADY_EXISTS ? "kept" : "new";
             result += WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? " set" : " reset";
             CloseHandle(event);
             if (held)
                 CloseHandle(held);
             return result;
         },
         "new reset", "kept set"},
    };
    for (const auto& c : cases) {
        // Each run gets a name of its own, so that nothing left from the first run can show up in
        // the second.
        EXPECT_EQ(c.alone, c.check(UniqueName(c.kind), false)) << c.kind << " without a living holder";
        EXPECT_EQ(c.withHolder, c.check(UniqueName(c.kind), true)) << c.kind << " with a living holder";
    }
}

TEST(NamedObjectLifetime, ASemaphoreGoesWithItsLastHandle)
{
    PObj::CUnicodeString name = UniqueName("last-handle");
    {
        KernelObjects::CSemaphore first(OT_Local), second(OT_Local);
        EXPECT_TRUE(first.Create(name, 3));
        EXPECT_TRUE(second.Open(name));
        // Closes one of two handles. The other goes when the block ends, and only then does the
        // name disappear.
        first.Close();
        EXPECT_EQ(3, Value(second.GetHandle()));  // one handle still holds it
    }
    KernelObjects::CSemaphore again(OT_Local);
    EXPECT_FALSE(again.Open(name));
    // True together with a value of 1 proves a new object: the old semaphore would have answered
    // false and shown 3.
    EXPECT_TRUE(again.Create(name, 1));
    EXPECT_EQ(1, Value(again.GetHandle()));
}

}  // namespace NamedObjectLifetimeTesting
