// Instance counts of an application seen from its instances and from a client.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "SyncTesting.h"
#include "Toolset/Sync/ApplicationInstanceData.h"
#include "Toolset/Sync/SyncObject.h"

using SyncTesting::UniqueName;

namespace {

// All four counts are compared together, so an unexpected change in one not being tested shows as
// well.
struct Counts {
    int global, local, busy, visible;
    bool operator==(const Counts& o) const
    {
        return global == o.global && local == o.local && busy == o.busy && visible == o.visible;
    }
};

// Opens a new client for each reading, so the numbers come from the shared state and not from an
// earlier reading.
Counts Read(const PObj::CUnicodeString& first, const PObj::CUnicodeString& second)
{
    CApplicationInstanceDataClient client(first, second);
    Counts counts{};
    client.GetInstancesCount(counts.global, counts.local);
    client.GetInstancesState(counts.busy, counts.visible);
    return counts;
}

// Found by the test library through the argument's type, to show the counts when a comparison
// fails.
void PrintTo(const Counts& c, std::ostream* os)
{
    *os << "{" << c.global << ", " << c.local << ", " << c.busy << ", " << c.visible << "}";
}

TEST(ApplicationInstanceData, CountsInstancesBusyAndVisible)
{
    // A name of its own keeps instances from other tests or runs out of the counts.
    PObj::CUnicodeString first = UniqueName("app");
    PObj::CUnicodeString second = L"User";
    EXPECT_EQ((Counts{0, 0, 0, 0}), Read(first, second));
    EXPECT_FALSE(CApplicationInstanceDataClient(first, second).HasInstances());

    CApplicationInstanceData one, two;
    one.Open(first, second);
    two.Open(first, second);
    EXPECT_EQ((Counts{2, 2, 0, 0}), Read(first, second));
    EXPECT_TRUE(CApplicationInstanceDataClient(first, second).HasInstances());

    for (int i = 0; i < 3; i++) {
        // Busy calls nest: three of them still count the instance once.
        one.SetBusyEvent(true);
        EXPECT_EQ(1, Read(first, second).busy);
    }
    for (int i = 0; i < 3; i++) {
        // Read before the release, so the instance must stay busy until the third one.
        EXPECT_EQ(1, Read(first, second).busy);
        one.SetBusyEvent(false);
    }
    EXPECT_EQ(0, Read(first, second).busy);
    PObjTesting::InternalErrorRecorder errors;
    // A fourth release has no busy call left to match and is refused.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { one.SetBusyEvent(false); }));

    one.SetVisibleEvent(true);
    one.SetVisibleEvent(true);
    two.SetVisibleEvent(true);
    two.SetBusyEvent(true);
    // Visible is 2 because the repeated call on the first instance adds nothing.
    EXPECT_EQ((Counts{2, 2, 1, 2}), Read(first, second));
    two.Close();  // busy and visible: both counted out
    EXPECT_EQ((Counts{1, 1, 0, 1}), Read(first, second));
    two.Close();  // closed already: nothing to count out
    one.Close();
    EXPECT_EQ((Counts{0, 0, 0, 0}), Read(first, second));

    CApplicationInstanceData never;
    // An instance that was never opened cannot change its state, yet closing it is accepted.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { never.SetVisibleEvent(true); }));
    never.Close();
}

TEST(ApplicationInstanceData, AnotherProcessIsCountedWhileItRuns)
{
    PObj::CUnicodeString first = UniqueName("app");
    PObj::CUnicodeString second = L"User";
    PObj::CUnicodeString ready = UniqueName("ready");
    PObj::CUnicodeString release = UniqueName("release");
    Multithreading::CManualEvent readyEvent(ready.Ptr());
    Multithreading::CManualEvent releaseEvent(release.Ptr());
    CApplicationInstanceData here;
    here.Open(first, second);
    SyncTesting::CProbe other({L"instance", first, second, ready, release});
    ASSERT_EQ(WAIT_OBJECT_0, readyEvent.Wait(20000));
    // This process set neither state, so the busy and visible counts come from the other one. They
    // are read between the two events, while it still runs.
    EXPECT_EQ((Counts{2, 2, 1, 1}), Read(first, second));
    releaseEvent.Set();
    // Waits for the process to end, so that the last reading cannot still include it.
    EXPECT_EQ(0, other.Wait());
    EXPECT_EQ((Counts{1, 1, 0, 0}), Read(first, second));
}

}  // namespace
