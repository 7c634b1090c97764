// The worker's loop driven in this test program: the program registers itself as a worker of its
// own server and fetches through a real connection.
#include <unistd.h>

#include "BgRunner/PelmExecProcess.h"
#include "BgRunner/Server.h"
#include "BgTesting.h"
#include "PObjTesting.h"

namespace WorkerLoopTests {

class LoopFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BE::CServer& server = BE::CServer::GetInstance(true);
        ids.Add(static_cast<int>(getpid()));
        server.Handler().RegisterProcesses(ids, PObj::CUnicodeString(), PObj::CUnicodeString());
        client = new BE::CPelmExecClientInstance(server.GetEndpoint());
        PObj::CUnicodeString semaphore, wake;
        ASSERT_TRUE(client->GetInitParams(semaphore, wake));
        server.Handler().SetTasksSource(ids[0], &source, false, -1);
    }
    void TearDown() override
    {
        delete client;
        if (BE::CServer::HasInstance() && BE::CServer::GetInstance(false).Handler().IsRegistered(ids[0])) {
            BE::CServer::GetInstance(false).Handler().SetTasksSource(ids[0], nullptr, false, -1);
            BE::CServer::GetInstance(false).Handler().RevokeProcesses(ids);
        }
    }
    bool Step()
    {
        return BE::CPelmExecProcess::processTask(finished, timers, contexts, *client, pump, PObj::CUnicodeString(),
                                                 PObj::CUnicodeString());
    }

    PObj::CArray<int> ids;
    BgTesting::CTestSource source;
    BE::CPelmExecClientInstance* client = nullptr;
    BE::CPelmExecMessagePump pump;
    PObj::CPtr<IGenericTask> finished;
    PObj::CPtr<BE::CCreatableDebugTimersSnapshot> timers;
    BE::CContextStore contexts;
};

TEST_F(LoopFixture, ANewContextIsStoredAfterThePurgeAndResultsGoBackWithTheNextFetch)
{
    PObj::CPtr<BgTest::CTestContext> context = PObj::CreateObject<BgTest::CTestContext>(L"BgTest.Context");
    context->text = L"hello";
    source.SetContext(L"c1", context);
    source.activeIds = {L"unrelated"};  // the answer's active list does not name c1
    contexts[L"old"] = PObj::CPtr<PObj::IObject>();
    source.collectDebugTimers = true;
    source.Queue(BgTesting::MakeTask(1, BgTest::TM_Sleep), true);
    ASSERT_TRUE(Step());
    EXPECT_EQ(contexts.count(L"old"), 0u);  // purged
    ASSERT_EQ(contexts.count(L"c1"), 1u);   // sent with new context, kept
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->GetState(), GTS_Finished);
    ASSERT_TRUE(timers);

    source.activeIds.clear();
    ASSERT_TRUE(Step());  // hands the result back with its timers; nothing new
    ASSERT_EQ(source.SavedCount(), 1u);
    EXPECT_EQ(BgTesting::Narrow(source.Saved()[0]->contextText), "hello");
    EXPECT_TRUE(source.HasEvent("save " + std::to_string(ids[0]) + " timers"));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(timers);
}

TEST_F(LoopFixture, ARaisingTaskLeavesItsErrorForTheLoopAndNothingToHandBack)
{
    source.Queue(BgTesting::MakeTask(2, BgTest::TM_Raise, 0, L"bad thing"));
    bool raised = false;
    try {
        Step();
    } catch (PObj::CException* e) {
        raised = BgTesting::Narrow(e->MessageText()).find("bad thing") != std::string::npos;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST_F(LoopFixture, AfterOneFailedCallTheTaskIsCancelledForGoodAndReportsStop)
{
    BE::CPelmExecTaskCallback callback(*client, pump);
    EXPECT_FALSE(callback.IsCancelled());
    callback.ReportPercentage(10);  // posted: the server serves it while the worker goes on
    EXPECT_TRUE(BgTesting::WaitFor([&]() { return source.HasEvent("percent " + std::to_string(ids[0]) + " 10"); }));
    BE::CServer::ReleaseInstance();
    EXPECT_TRUE(callback.IsCancelled());
    EXPECT_TRUE(client->HasBadConnection());
    BE::CServer::GetInstance(true);  // a server again, but the worker makes no further call
    EXPECT_TRUE(callback.IsCancelled());
    callback.ReportPercentage(20);
    EXPECT_FALSE(source.HasEvent("percent " + std::to_string(ids[0]) + " 20"));
    PObj::CUnicodeString a, b;
    EXPECT_FALSE(client->GetInitParams(a, b));
}

}  // namespace WorkerLoopTests
