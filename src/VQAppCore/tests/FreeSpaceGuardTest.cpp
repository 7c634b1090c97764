// The free-space guard over a real document, with the volume's free bytes from a probe and the
// periodic check on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "Cocoa/NSAlert.h"
#include "TATesting.h"
#include "VQAppCore/SystemHelpers.h"

namespace {

constexpr uint64_t MiB = 1048576;

class FreeSpaceGuardTest : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        // The timer's warning is remembered for the whole process, so without this reset an
        // earlier test could silence the one in TheTimerWarnsOncePerProcess.
        VQFreeSpace::ResetTimerAlert();
        SetFree(1000 * MiB);
    }
    void TearDown() override
    {
        // The timer stops first, then the probe goes: the probe's lambda holds a pointer to this
        // fixture and must not outlive it.
        EndFreeSpaceValidate();
        VQFreeSpace::SetProbe(nullptr);
        NSAlertResponder::reset();
        TATesting::CTATest::TearDown();
    }
    void SetFree(uint64_t bytes)
    {
        // The byte count is copied into the probe and stays fixed until the next SetFree; the path
        // of the latest query is left in probed.
        VQFreeSpace::SetProbe([this, bytes](const NSURL* url) {
            probed = url->path()->utf8();
            return bytes;
        });
    }
    std::string probed;
};

TEST_F(FreeSpaceGuardTest, MoreThanTwoHundredMegabytesPass)
{
    CreateDocument(1);
    struct Case {
        uint64_t free;
        bool warn;
        bool enough;
        size_t alerts;
    };
    // The limit works in whole mebibytes: 200 MiB plus 1048575 bytes still counts as 200 and
    // fails, 201 passes. A failure without warn returns false silently.
    const Case cases[] = {
        {200 * MiB, false, false, 0},
        {200 * MiB + MiB - 1, false, false, 0},
        {201 * MiB, true, true, 0},
        {200 * MiB, true, false, 1},
    };
    for (const Case& c : cases) {
        NSAlertResponder::reset();
        SetFree(c.free);
        EXPECT_EQ(c.enough, ValidateFreeSpace(c.warn)) << c.free;
        EXPECT_EQ(c.alerts, NSAlertResponder::questions().size()) << c.free;
    }
    // The open batch's folder is the place checked; a warned failure cancels the report.
    EXPECT_EQ(SettingsTesting::Narrow(document->Batch()->GetPath()), probed);
    EXPECT_EQ(1, recording->cancelCount());
    // Each case resets the responder, so the one question left here belongs to the last case.
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_EQ(1u, NSAlertResponder::questions()[0].buttons.size());
}

TEST_F(FreeSpaceGuardTest, TheTimerWarnsOncePerProcess)
{
    CreateDocument(1);
    BeginFreeSpaceValidate(nullptr);
    // Starting twice is allowed and does not nest: the single EndFreeSpaceValidate below stops the
    // check.
    BeginFreeSpaceValidate(nullptr);
    EXPECT_TRUE(IsFreeSpaceValidateRunning());
    SetFree(100 * MiB);
    RunForSeconds(14.0);
    EXPECT_TRUE(NSAlertResponder::questions().empty());
    // Nothing at 14 seconds and one alert by 15.5, so the first check falls between them. Another
    // 45 seconds add no second alert.
    RunForSeconds(1.5);
    EXPECT_EQ(1u, NSAlertResponder::questions().size());
    RunForSeconds(45.0);
    EXPECT_EQ(1u, NSAlertResponder::questions().size());
    // A direct check with warn still shows it.
    EXPECT_FALSE(ValidateFreeSpace(true));
    EXPECT_EQ(2u, NSAlertResponder::questions().size());
    EndFreeSpaceValidate();
    EXPECT_FALSE(IsFreeSpaceValidateRunning());
}

}  // namespace
