// Events, mutexes and processor count; the port layer's waits across threads and processes.
#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Sync/CPUCores.h"
#include "Toolset/Sync/SyncObject.h"

using SyncTesting::UniqueName;

namespace {

// For auto-reset events and mutexes Create means "make a new one": a taken name gives false,
// ERROR_ALREADY_EXISTS and an object left empty, without even the name. Manual-reset events attach
// to the existing one instead, unless the caller forbids it.
TEST(SyncObjects, NamedCreationIsExclusiveExceptForAttachingManualEvents)
{
    PObj::CUnicodeString name = UniqueName("exclusive");
    Multithreading::CAutoEvent autoFirst, autoSecond;
    EXPECT_TRUE(autoFirst.Create(name.Ptr()));
    EXPECT_EQ(name, autoFirst.GetName());
    EXPECT_FALSE(autoSecond.Create(name.Ptr()));
    // The last error is part of what Create promises, so it is checked before any other call on
    // these objects.
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(autoSecond.IsEmpty());
    EXPECT_TRUE(autoSecond.GetName().IsEmpty());

    PObj::CUnicodeString mutexName = UniqueName("exclusive-mutex");
    Multithreading::CMutex mutexFirst, mutexSecond;
    EXPECT_TRUE(mutexFirst.Create(mutexName.Ptr()));
    EXPECT_FALSE(mutexSecond.Create(mutexName.Ptr()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(mutexSecond.IsEmpty());

    PObj::CUnicodeString manualName = UniqueName("manual");
    Multithreading::CManualEvent manualFirst, attached, refused;
    EXPECT_TRUE(manualFirst.Create(manualName.Ptr()));
    EXPECT_TRUE(attached.Create(manualName.Ptr()));
    // The last argument, true, asks for a new event only, so the attaching that worked one line
    // above is refused here.
    EXPECT_FALSE(refused.Create(manualName.Ptr(), false, nullptr, true));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(refused.IsEmpty());
    // The attached object is the same event.
    EXPECT_FALSE(attached.IsSet());
    manualFirst.Set();
    EXPECT_TRUE(attached.IsSet());

    // The named constructors raise what Create reported.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { Multithreading::CAutoEvent again(name.Ptr()); }));
}

TEST(SyncObjects, OpenFindsExistingEventsOnly)
{
    PObj::CUnicodeString name = UniqueName("open");
    Multithreading::CAutoEvent opened;
    // Open does not create, so an unknown name gives false and leaves the object empty for the
    // later attempt.
    EXPECT_FALSE(opened.Open(name.Ptr()));
    EXPECT_TRUE(opened.IsEmpty());
    Multithreading::CAutoEvent created(name.Ptr());
    EXPECT_TRUE(opened.Open(name.Ptr()));
    // Set through one handle and waited for through the other, which shows that both stand for one
    // event.
    created.Set();
    EXPECT_EQ(WAIT_OBJECT_0, opened.Wait(0));
    EXPECT_EQ(WAIT_TIMEOUT, opened.Wait(0));  // reset by the first wait
    PObjTesting::InternalErrorRecorder errors;
    // Open needs an empty object and a name; breaking either rule raises instead of answering
    // false.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { opened.Open(name.Ptr()); }));
    Multithreading::CManualEvent empty;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.Open(nullptr); }));
}

TEST(SyncObjects, CreateOrOpenTellsWhoCreatedTheMutex)
{
    PObj::CUnicodeString name = UniqueName("create-or-open");
    Multithreading::CMutex first, second;
    // True for the object that made the mutex, false for the one that found it. Unlike Create,
    // both end up with a usable handle.
    EXPECT_TRUE(first.CreateOrOpen(name.Ptr()));
    EXPECT_FALSE(second.CreateOrOpen(name.Ptr()));
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_FALSE(second.IsEmpty());
    // Mutexes are recursive for their owning thread and owned by one thread at a time.
    EXPECT_EQ(WAIT_OBJECT_0, first.Wait(0));
    // The second wait succeeds although first already owns the mutex, because ownership belongs to
    // the thread and not to the handle. Ownership is now counted twice.
    EXPECT_EQ(WAIT_OBJECT_0, second.Wait(0));
    DWORD seenByOther = 0;
    // Another thread is needed to see the mutex as taken; a wait on this thread would succeed
    // again.
    std::thread([&] { seenByOther = WaitForSingleObject(first.GetHandle(), 0); }).join();
    EXPECT_EQ(WAIT_TIMEOUT, seenByOther);
    // Two waits need two releases. After only one of them the thread below would still time out.
    first.Release();
    second.Release();
    std::thread([&] {
        seenByOther = WaitForSingleObject(first.GetHandle(), 0);
        // The thread has to release before it ends, or it would leave the mutex abandoned.
        ReleaseMutex(first.GetHandle());
    }).join();
    EXPECT_EQ(WAIT_OBJECT_0, seenByOther);
    // Releasing a mutex this thread does not own is refused.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { first.Release(); }));
}

TEST(SyncObjects, DeleteAndCopy)
{
    Multithreading::CManualEvent empty;
    empty.Delete();  // nothing held: nothing happens
    EXPECT_TRUE(empty.IsEmpty());

    Multithreading::CManualEvent source(nullptr);
    Multithreading::CManualEvent copy;
    // The copy gets a handle of its own to the same event: the handle values differ, yet setting
    // source is seen through copy.
    source.CopyTo(copy);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(source.GetHandle(), copy.GetHandle());
    source.Set();
    EXPECT_TRUE(copy.IsSet());
    source.Delete();
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(copy.IsSet());  // the duplicate lives on
    copy.Reset();
    EXPECT_FALSE(copy.IsSet());

    PObjTesting::InternalErrorRecorder errors;
    Multithreading::CManualEvent holder(nullptr);
    // CopyTo wants an empty target, since a handle already held there would be lost. Waiting on an
    // object that holds nothing raises as well.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { copy.CopyTo(holder); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { empty.Wait(0); }));
}

// A waiter that wakes late finds the event already reset, so it must be released by the Set having
// happened and not by the state it sees afterwards. One thread tests the single wait, the other
// the multiple wait.
TEST(SyncObjects, SetThenResetAtOnceStillReleasesManualEventWaiters)
{
    Multithreading::CManualEvent event(nullptr);
    Multithreading::CManualEvent started(nullptr);
    DWORD results[2] = {};
    std::thread waiters[2];
    for (int i = 0; i < 2; i++)
        waiters[i] = std::thread([&, i] {
            HANDLE handle = event.GetHandle();
            if (i == 0) {
                // Only this thread reports that it has started; the pause before Set covers the
                // other one.
                started.Set();
                results[i] = WaitForSingleObject(handle, 20000);
            } else {
                // The same event twice, waiting for either: the lowest signalled index is
                // reported, so the result is WAIT_OBJECT_0 + 0.
                HANDLE both[2] = {event.GetHandle(), event.GetHandle()};
                results[i] = WaitForMultipleObjects(2, both, FALSE, 20000);
            }
        });
    started.Wait(20000);
    Sleep(100);  // let both waiters begin
    event.Set();
    event.Reset();
    // If the signal were lost, the threads would still end after 20 seconds, with WAIT_TIMEOUT in
    // results.
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(WAIT_OBJECT_0, results[0]);
    EXPECT_EQ(WAIT_OBJECT_0, results[1]);
    EXPECT_FALSE(event.IsSet());
}

TEST(SyncObjects, TwoProcessesSeeSignalledTimeOutAndAbandoned)
{
    PObj::CUnicodeString mutexName = UniqueName("contended");
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    Multithreading::CMutex mutex;
    // Opened before the first probe and kept to the end, so that the mutex outlives both probes
    // and can carry the abandoned state over to this process.
    EXPECT_TRUE(mutex.CreateOrOpen(mutexName.Ptr()));
    {
        SyncTesting::CProbe holder({L"hold-mutex", mutexName, ready, release});
        ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
        // The probe has set ready only after getting the mutex, so this short wait is sure to meet
        // an owner.
        EXPECT_EQ(WAIT_TIMEOUT, mutex.Wait(50));
        releaseEvent.Set();
        EXPECT_EQ(WAIT_OBJECT_0, mutex.Wait(20000));
        mutex.Release();
        EXPECT_EQ(0, holder.Wait());
    }
    // The event is manual-reset and still set by the first probe. Without the Reset the next wait
    // would pass before the second probe owns the mutex.
    readyEvent.Reset();
    {
        SyncTesting::CProbe quitter({L"abandon-mutex", mutexName, ready});
        ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
        // The mutex counts as abandoned only once its owner has ended, so the probe's end is
        // awaited first.
        EXPECT_EQ(0, quitter.Wait());
        // WAIT_ABANDONED still hands over ownership, hence the Release that follows.
        EXPECT_EQ(WAIT_ABANDONED, mutex.Wait(20000));
        // Once taken over it is an ordinary mutex again.
        mutex.Release();
        EXPECT_EQ(WAIT_OBJECT_0, mutex.Wait(0));
        mutex.Release();
    }
}

TEST(PortSync, WaitsOnSemaphoresAndBadHandles)
{
    // Starts with 1 unit of at most 2. The first wait takes it, 1 - 1 = 0, so the second runs into
    // its time limit.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    ASSERT_NE(nullptr, semaphore);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 10));
    LONG previous = -1;
    // 0 + 2 = 2 just reaches the maximum, and previous receives the 0 from before. One more unit
    // would make 3, so the next release is refused and changes nothing.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(ERROR_TOO_MANY_POSTS, GetLastError());
    EXPECT_TRUE(CloseHandle(semaphore));
    // A closed handle is recognised: waiting on it or closing it again fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(semaphore, 0));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(CloseHandle(semaphore));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(PortSync, KernelObjectNamesArePrivateEscapedAndBounded)
{
    char buffer[256];
    PortLayer::MakeKernelObjectName('m', L"Local\\a b/../\u00e9", buffer, sizeof buffer);
    // The kind letter and the user id come first, then the name with its special characters as
    // %XX: backslash 5C, space 20, slash 2F, and é as its two UTF-8 bytes C3 A9. The slash must
    // go, since a POSIX shared memory name has only its leading one. Dots stay.
    std::string expected = "/pelm-" + std::to_string(geteuid()) + "-m-Local%5Ca%20b%2F..%2F%C3%A9";
    EXPECT_EQ(expected, buffer);
    // 400 characters do not fit the buffer, so the name has to be shortened.
    std::wstring longName(400, L'x');
    PortLayer::MakeKernelObjectName('s', longName.c_str(), buffer, sizeof buffer);
    EXPECT_LE(strlen(buffer), 200u);
    std::wstring otherLong = longName + L"y";
    char other[256];
    PortLayer::MakeKernelObjectName('s', otherLong.c_str(), other, sizeof other);
    // The two names differ only after 400 equal characters, so plain cutting would make them one
    // object. The short form has to depend on the whole name.
    EXPECT_STRNE(buffer, other);

    // A named object is created for this user only.
    PObj::CUnicodeString name = UniqueName("private");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.Ptr());
    ASSERT_NE(nullptr, mutex);
    PortLayer::MakeKernelObjectName('m', name.Ptr(), buffer, sizeof buffer);
    struct stat st;
    // Linux shows POSIX shared memory objects as files in /dev/shm, and buffer already starts with
    // the slash.
    ASSERT_EQ(0, stat((std::string("/dev/shm") + buffer).c_str(), &st));
    // 0777 keeps only the permission bits; 0600 is reading and writing for the owner and nothing
    // for anyone else.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    CloseHandle(mutex);
    // The last handle takes the object away.
    EXPECT_NE(0, stat((std::string("/dev/shm") + buffer).c_str(), &st));
}

// A session named in the environment keeps the named objects apart; a name that is not plain
// (a path, too long, empty) is not taken.
TEST(PortSync, ASessionInTheEnvironmentKeepsNamedObjectsApart)
{
    const std::string user = "/pelm-" + std::to_string(geteuid()) + "-";
    // An accepted session stands between the user id and the kind letter. The refused ones give
    // the same name as no session at all; the last of them has 34 characters.
    const std::pair<const char*, std::string> cases[] = {
        {"selfcheck-4711", user + "selfcheck-4711-m-same"},
        {"a.b_c-D9", user + "a.b_c-D9-m-same"},
        {"../x", user + "m-same"},
        {"", user + "m-same"},
        {"0123456789012345678901234567890123", user + "m-same"},
    };
    char buffer[256];
    for (const auto& [session, expected] : cases) {
        // The environment is looked at anew for each name, so changing the variable takes effect
        // at once.
        setenv("PELM_OBJECT_SESSION", session, 1);
        PortLayer::MakeKernelObjectName('m', L"same", buffer, sizeof buffer);
        EXPECT_EQ(expected, buffer) << session;
    }
    // The same name in two sessions is two mutexes: one owned in the first does not hold the second.
    PObj::CUnicodeString name = UniqueName("session");
    setenv("PELM_OBJECT_SESSION", "first", 1);
    // TRUE makes this thread the owner from the start; the second mutex is created unowned.
    HANDLE first = CreateMutexW(nullptr, TRUE, name.Ptr());
    setenv("PELM_OBJECT_SESSION", "second", 1);
    HANDLE second = CreateMutexW(nullptr, FALSE, name.Ptr());
    // Cleared before the assertions, which could leave the test early and pass the session on to
    // later tests.
    unsetenv("PELM_OBJECT_SESSION");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Still the result of the second CreateMutexW; finding an existing mutex would have left
    // ERROR_ALREADY_EXISTS.
    EXPECT_EQ(ERROR_SUCCESS, GetLastError()) << "the second session's mutex is a new one";
    // This has to be another thread: the current one owns first, and since mutexes are recursive
    // it would get second even if both were the same mutex.
    std::thread other([&] {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
        EXPECT_TRUE(ReleaseMutex(second));
    });
    other.join();
    // The owner closes the last handle of the mutex it holds (it stays held), then takes another:
    // that used to crash, the first mutex's memory gone from under the thread's list of held mutexes.
    EXPECT_TRUE(CloseHandle(first));
    // Taking and releasing another mutex makes the thread go through its list of held mutexes,
    // which has to be intact after the close above.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(CloseHandle(second));
}

TEST(CPUCores, CountsProcessorsAndFallsBackToOne)
{
    CPU::CCPUCoreDetector detector;
    EXPECT_GE(detector.GetLogicalProcessorsCount(), 1);
    // Cores are not told apart from logical processors: both calls give the same number.
    EXPECT_EQ(detector.GetLogicalProcessorsCount(), detector.GetCoresCount());
    // A failed query, -1, and a senseless 0 both count as one processor, so that callers never get
    // less than 1; other answers pass unchanged.
    struct {
        long answer;
        int count;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {16, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(c.count, CPU::CCPUCoreDetector::countFromQuery(c.answer)) << c.answer;
}

TEST(CPUCores, AffinitySwitcherVisitsEachProcessorAndRestoresTheMask)
{
    cpu_set_t before;
    // Taken before the switcher exists, to compare with the mask after its destructor has run.
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    {
        CPU::CAffinityMaskSwitcher switcher(false);
        uint64_t visiting = switcher.GetVisitingMask();
        ASSERT_NE(0u, visiting);
        switcher.SwitchFirst();
        int visited = 1;
        // x & (~x + 1) leaves only the lowest set bit, for example 1100 gives 0100, so the visit
        // starts at the lowest processor in the mask.
        EXPECT_EQ(visiting & (~visiting + 1), switcher.GetCurrentMask());
        // The mask has a single bit, whose position is the processor number. As the thread may run
        // nowhere else, sched_getcpu must give that number.
        EXPECT_EQ(__builtin_ctzll(switcher.GetCurrentMask()), sched_getcpu());
        while (switcher.SwitchNext()) {
            visited++;
            EXPECT_EQ(__builtin_ctzll(switcher.GetCurrentMask()), sched_getcpu());
        }
        // One visit for each set bit; visited started at 1 to count SwitchFirst.
        EXPECT_EQ(__builtin_popcountll(visiting), visited);
        uint64_t last = switcher.GetCurrentMask();
        EXPECT_FALSE(switcher.SwitchNext());  // nothing past the highest: unchanged
        EXPECT_EQ(last, switcher.GetCurrentMask());
    }
    // Read after the block, because it is the switcher's destructor that puts the old mask back.
    cpu_set_t after;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof after, &after));
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

}  // namespace
