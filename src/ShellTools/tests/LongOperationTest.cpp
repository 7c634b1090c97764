// Long operations reach the callback installed in the engine's user session; delayed ones begin
// only when asked after their deadline, also across the wrap of the tick count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "ShellTools/LongOperation.h"

namespace LongOperationTests {

// Runs CLongOperation against a clock set by hand and compares what the recording callback logged.
// The fixture installs the recorder in the user session and readFakeTicks as tick source, then
// takes both away again. An operation reads the clock when it is constructed, may begin at once or
// when asked later, and reports its end from the destructor, so the tests use inner blocks to
// finish it before they look at the log. The tick value is not reset between tests.
uint32_t fakeTicks = 0;
uint32_t readFakeTicks()
{
    return fakeTicks;
}

class LongOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
        callback = new EngineTesting::CUICallbackRecorder();
        session->SetUICallback(callback);
        CLongOperation::SetTickSource(&readFakeTicks);
    }
    void TearDown() override
    {
        // Both settings lie outside the fixture object and would otherwise reach the tests that
        // follow.
        session->SetUICallback(nullptr);
        CLongOperation::SetTickSource(nullptr);
    }

    PObj::CPtr<IUserSession> session;
    PObj::CPtr<EngineTesting::CUICallbackRecorder> callback;
};

TEST_F(LongOperationTest, ImmediateAndNestedOperations)
{
    fakeTicks = 1000;
    {
        // A delay of 0 begins the operation in the constructor.
        CLongOperation outer(L"Opening", 0);
        EXPECT_TRUE(CLongOperation::HasCurrentOperation());
        {
            CLongOperation inner(L"Deleting", 0);
            CLongOperation::RestoreWaitCursorIfNeeded();
        }
        // The end of the inner operation makes the outer one current again.
        EXPECT_TRUE(CLongOperation::HasCurrentOperation());
    }
    EXPECT_FALSE(CLongOperation::HasCurrentOperation());
    EXPECT_EQ((std::vector<std::string>{"begin Opening", "begin Deleting", "cursor", "end", "end"}), callback->log);
}

TEST_F(LongOperationTest, DelayedOperationsAroundTheWrapOfTheTicks)
{
    // The deadline is start plus delay in 32 bits, and asking must come strictly after it.
    // 0xFFFFFF00 + 500 wraps to 0xF4: at 0xFFFFFFF0 just 240 ticks have passed, at 0x100 it is
    // 512. Comparing the plain values would begin too early in the first case.
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t delay;
        uint32_t askedAt;
        bool begins;
    } cases[] = {
        {"before the deadline", 1000, 500, 1400, false},
        {"at the deadline", 1000, 500, 1500, false},
        {"after the deadline", 1000, 500, 1501, true},
        {"deadline past the wrap, asked before it", 0xFFFFFF00u, 500, 0xFFFFFFF0u, false},
        {"deadline past the wrap, asked after it", 0xFFFFFF00u, 500, 0x00000100u, true},
        {"deadline before the wrap, asked after it", 0xFFFFFD00u, 500, 0x00000010u, true},
    };
    for (const Case& c : cases) {
        // One recorder serves all the cases, so the log of the previous one has to go.
        callback->log.clear();
        fakeTicks = c.start;
        {
            CLongOperation operation(L"Later", c.delay);
            fakeTicks = c.askedAt;
            operation.BeginByTimout();
            EXPECT_EQ(!c.begins, operation.IsPending()) << c.what;
            operation.BeginByTimout();  // a second call changes nothing
        }
        // An operation that never began must not report an end either.
        std::vector<std::string> expected;
        if (c.begins)
            expected = {"begin Later", "end"};
        EXPECT_EQ(expected, callback->log) << c.what;
    }
}

TEST_F(LongOperationTest, BeginIfNoneAndOperationsThatNeverBegin)
{
    fakeTicks = 10;
    {
        CLongOperation never(L"Never", 500);
    }
    EXPECT_TRUE(callback->log.empty());
    {
        CLongOperation asked(L"Asked", 500);
        // No operation is current, so this begins at once, well before the deadline at 510. The
        // later calls find it begun and log nothing more.
        asked.BeginIfNone();
        fakeTicks = 1000;
        asked.BeginByTimout();
        asked.BeginIfNone();
    }
    EXPECT_EQ((std::vector<std::string>{"begin Asked", "end"}), callback->log);
}

TEST_F(LongOperationTest, WithoutACallbackNothingIsReported)
{
    session->SetUICallback(nullptr);
    CLongOperation operation(L"Quiet", 0);
    // Even with a delay of 0 the operation counts neither as pending nor as current.
    EXPECT_FALSE(operation.IsPending());
    EXPECT_FALSE(CLongOperation::HasCurrentOperation());
}

}  // namespace LongOperationTests
