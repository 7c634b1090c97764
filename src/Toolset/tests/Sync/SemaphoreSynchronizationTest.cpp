// The workers' semaphore taker and its wake event.
#include <gtest/gtest.h>

#include <thread>

#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Sync/SemaphoreSynchronization.h"
#include "Toolset/Sync/SyncObject.h"

using SyncTesting::UniqueName;

namespace {

LONG ValueOf(const KernelObjects::CSemaphore& semaphore)
{
    LONG value = -1;
    PortLayer::GetSemaphoreValue(semaphore.GetHandle(), &value);
    return value;
}

TEST(SemaphoreTaker, WithoutSemaphoreTakesAtOnce)
{
    // With an empty semaphore name, or a name that no semaphore has, there is nothing to limit the
    // caller, and Take answers true without waiting.
    CSmartSemaphoreTaker unnamed(PObj::CUnicodeString(), UniqueName("wake"));
    EXPECT_TRUE(unnamed.Take());
    CSmartSemaphoreTaker unknown(UniqueName("no-semaphore"), UniqueName("wake"));
    EXPECT_TRUE(unknown.Take());
}

TEST(SemaphoreTaker, TakesOneUnitAndGivesItBack)
{
    PObj::CUnicodeString name = UniqueName("units");
    KernelObjects::CSemaphore semaphore(KernelObjects::OT_Local);
    semaphore.Create(name, 1);
    {
        CSmartSemaphoreTaker first(name, PObj::CUnicodeString());
        EXPECT_TRUE(first.Take());
        EXPECT_EQ(0, ValueOf(semaphore));
        PObjTesting::InternalErrorRecorder errors;
        // A taker holds at most one unit; a second Take before the first is given back raises.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { first.Take(); }));
        // No unit left: a bounded wait, then false so that the caller can look for cancellation.
        CSmartSemaphoreTaker second(name, PObj::CUnicodeString());
        EXPECT_FALSE(second.Take());
    }
    // The destructors ran at the end of the block: first gave its unit back, 0 + 1 = 1, and
    // second, which got none, added none.
    EXPECT_EQ(1, ValueOf(semaphore));
}

TEST(SemaphoreTaker, WakeEventEndsTheWaitAndAnotherProcessReleasesItsUnit)
{
    PObj::CUnicodeString name = UniqueName("shared");
    PObj::CUnicodeString wake = UniqueName("wake");
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    KernelObjects::CSemaphore semaphore(KernelObjects::OT_Local);
    semaphore.Create(name, 1);
    CEvent wakeEvent;
    wakeEvent.Create(wake);

    SyncTesting::CProbe worker({L"take", name, wake, ready, release});
    // From here on the worker holds the only unit, so the Take below has to wait.
    ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
    EXPECT_EQ(0, ValueOf(semaphore));

    CSmartSemaphoreTaker taker(name, wake);
    bool taken = true;
    // Take blocks, so it runs on a thread of its own. taken is read only after the join.
    std::thread waiter([&] { taken = taker.Take(); });
    // A pulse reaches only those already waiting, so the thread gets time to enter its wait first.
    Sleep(100);
    wakeEvent.Pulse();
    waiter.join();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(taker.IsTaken());

    releaseEvent.Set();
    EXPECT_EQ(0, worker.Wait());
    // A Take that ended with false leaves the taker usable, so the same object can try again.
    EXPECT_TRUE(taker.Take());  // the worker gave its unit back when it ended its task
    // Closed by hand because a CEvent destroyed while open reports a warning, as the next test
    // shows.
    wakeEvent.Close();
}

TEST(SemaphoreTaker, EventMisuseIsReported)
{
    PObjTesting::InternalErrorRecorder errors;
    CEvent closed;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { closed.Pulse(); }));
    EXPECT_FALSE(closed.Open(UniqueName("missing")));
    // Drops what the calls above recorded, so that the count below covers the destructor of left
    // alone.
    errors.Clear();
    {
        CEvent left;
        left.Create(UniqueName("left-open"));
    }
    EXPECT_EQ(1u, errors.Count());  // shown as a warning, not thrown
}

}  // namespace
