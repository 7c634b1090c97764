// Named mutexes, semaphores, counters, events and handle holders, within one process and
// between two.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Sync/KernelObjects.h"
#include "Toolset/Sync/SyncObject.h"

// A namespace of its own keeps the using-directive out of the other sync tests.
namespace KernelObjectsTests {

using namespace KernelObjects;
using SyncTesting::UniqueName;

TEST(KernelObjects, MutexOpensOnceAndScopesKeepNamesApart)
{
    PObj::CUnicodeString name = UniqueName("scoped");
    CMutex global(OT_Global), globalAgain(OT_Global), local(OT_Local);
    EXPECT_TRUE(global.Open(name));
    EXPECT_FALSE(globalAgain.Open(name));
    EXPECT_TRUE(local.Open(name));  // "Local\" is another mutex than "Global\"
    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { global.Open(name); }));
    global.Close();
    EXPECT_FALSE(global.IsOpen());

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
    EXPECT_FALSE(missing.Open(name));
    EXPECT_FALSE(missing.IsOpen());

    CSemaphore first(OT_Local), second(OT_Global), third(OT_Local);
    EXPECT_TRUE(first.Create(name, 2));
    EXPECT_FALSE(second.Create(name, 7));  // the type plays no part in semaphore names
    EXPECT_TRUE(third.Open(name));
    LONG value = 0;
    EXPECT_TRUE(PortLayer::GetSemaphoreValue(second.GetHandle(), &value));
    EXPECT_EQ(2, value);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(third.GetHandle(), 0));
    EXPECT_TRUE(PortLayer::GetSemaphoreValue(first.GetHandle(), &value));
    EXPECT_EQ(1, value);

    PObjTesting::InternalErrorRecorder errors;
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
    EXPECT_EQ(2, counter.Decrease());
    EXPECT_EQ(1, counter.GetCount());

    EXPECT_EQ(0, SyncTesting::RunProbe({L"counter-increase", name}));
    EXPECT_EQ(0, SyncTesting::RunProbe({L"counter-increase", name}));
    CSemaphoreCounter other(OT_Local);
    other.Create(name);
    // Named semaphores outlive the processes that changed them.
    EXPECT_EQ(3, other.GetCount());
    EXPECT_EQ(3, counter.GetCount());

    PObjTesting::InternalErrorRecorder errors;
    CSemaphoreCounter closed(OT_Local);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { closed.Increase(); }));
}

TEST(KernelObjects, MutexSwitcherTimesOutAgainstAnotherHolder)
{
    PObj::CUnicodeString name = UniqueName("switcher");
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    CMutex mutex(OT_Local);
    mutex.Open(name);
    { CMutexSwitcher free(mutex); }
    // A holder in another process keeps it longer than the switcher waits.
    SyncTesting::CProbe holder({L"hold-mutex", ScopedName(OT_Local, name), ready, release});
    ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
    PObjTesting::InternalErrorRecorder errors;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CMutexSwitcher busy(mutex); }));
    releaseEvent.Set();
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
        EXPECT_EQ(3, SyncTesting::RunProbe({L"single-mutex", name}));
        CLocalSingleMutex second;
        EXPECT_FALSE(second.Open(name));
        EXPECT_FALSE(second.HasMutex());
    }
    EXPECT_EQ(0, SyncTesting::RunProbe({L"single-mutex", name}));
    {
        SyncTesting::CProbe holder({L"hold-single-mutex", name, ready, release});
        ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
        bool thrown = false;
        try {
            CLocalSingleMutex refused(name);
        } catch (PObj::CUserException* e) {
            e->Delete();
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        // A holder that dies leaves the name to the next one.
    }
    CLocalSingleMutex afterCrash(name);
    EXPECT_TRUE(afterCrash.HasMutex());
}

TEST(KernelObjects, NamedEventsAndHandleHolders)
{
    PObj::CUnicodeString name = UniqueName("event");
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
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CHandleHolder holder(nullptr); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CHandleHolder holder(INVALID_HANDLE_VALUE); }));
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    { CHandleHolder holder(handle); }
    EXPECT_FALSE(CloseHandle(handle));  // the holder closed it
}

}  // namespace KernelObjectsTests
