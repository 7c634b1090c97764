// The calls handler's rules, asked directly as the server's threads ask it.
#include <chrono>
#include <future>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/Server.h"
#include "BgTesting.h"
#include "Cocoa/NSRunLoop.h"
#include "PObjTesting.h"

namespace CallsHandlerTests {

using BgTesting::CTestSource;

// Runs against the handler of the process-wide server, which outlives each test. A worker left
// registered would therefore be seen by later tests, so Register() notes the ids it hands out and
// TearDown revokes them.
class HandlerFixture : public ::testing::Test {
protected:
    void SetUp() override { handler = &BE::CServer::GetInstance(true).Handler(); }
    void TearDown() override
    {
        PObj::CArray<int> ids;
        for (int id : registered)
            ids.Add(id);
        handler->RevokeProcesses(ids);
    }
    int Register(const wchar_t* semaphore = L"", const wchar_t* wake = L"")
    {
        // Static, because registering an id twice raises an internal error and the handler is
        // shared by the tests of this fixture. Ids written by hand must stay clear of this range,
        // as 1990001 does.
        static int next = 1900000;
        int id = next++;
        PObj::CArray<int> ids;
        ids.Add(id);
        handler->RegisterProcesses(ids, semaphore, wake);
        registered.push_back(id);
        return id;
    }
    // The outputs start with values the handler is expected to overwrite, so a field it forgot to
    // set shows up in the checks.
    struct CFetch {
        bool result = false;
        PObj::CPtr<const CBufferedObject> task;
        PObj::CUnicodeString contextId = L"preset";
        PObj::CPtr<const CBufferedObject> context;
        bool newContext = true;
        PObj::CArray<PObj::CUnicodeString> active;
        bool collect = true;
    };
    void Fetch(int id, CFetch& fetch, const CBufferedObject* finished = nullptr)
    {
        fetch.active.Add(L"preset");
        // A task is put in beforehand, so an empty task afterwards proves that the call cleared
        // it. Use a fresh CFetch per call, since active is appended to.
        fetch.task = PObj::CPtr<const CBufferedObject>(BgTesting::Pack(BgTesting::MakeTask(0, 0)).Ptr());
        fetch.result = handler->SaveDoneAndGetNewTask(id, finished, nullptr, fetch.task, fetch.contextId, fetch.context,
                                                      fetch.newContext, fetch.active, fetch.collect);
    }

    BE::CProcessesCallsHandler* handler = nullptr;
    std::vector<int> registered;
};

TEST_F(HandlerFixture, InitialisationHandsOutTheNamesOnceAndUnknownIdsGetFalse)
{
    int id = Register(L"sem", L"wake");
    PObj::CUnicodeString semaphore, wake;
    EXPECT_FALSE(handler->IsInitialized(id));
    EXPECT_TRUE(handler->GetInitParams(id, semaphore, wake));
    EXPECT_EQ(BgTesting::Narrow(semaphore) + "/" + BgTesting::Narrow(wake), "sem/wake");
    EXPECT_TRUE(handler->IsInitialized(id));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() { handler->GetInitParams(id, semaphore, wake); }));

    PObj::CUnicodeString kept = L"kept";
    // For an unknown id the names are left alone, whereas a fetch resets its outputs.
    EXPECT_FALSE(handler->GetInitParams(42, kept, kept));
    EXPECT_EQ(BgTesting::Narrow(kept), "kept");
    CFetch fetch;
    Fetch(42, fetch);
    EXPECT_FALSE(fetch.result);
    EXPECT_FALSE(fetch.task);
    EXPECT_TRUE(fetch.contextId.IsEmpty());
    EXPECT_FALSE(fetch.newContext);
    EXPECT_TRUE(fetch.active.IsEmpty());
    EXPECT_FALSE(fetch.collect);
    EXPECT_FALSE(handler->IsTaskCancelled(42));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() { handler->IsInitialized(42); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() {
        PObj::CArray<int> twice;
        twice.Add(id);
        handler->RegisterProcesses(twice, L"", L"");
    }));
}

TEST_F(HandlerFixture, AContextTravelsOncePerIdAndIsForgottenAfterANewSourceOrAnError)
{
    int id = Register();
    CTestSource source;
    PObj::CPtr<BgTest::CTestContext> context = PObj::CreateObject<BgTest::CTestContext>(L"BgTest.Context");
    context->text = L"hello";
    source.SetContext(L"c1", context);
    handler->SetTasksSource(id, &source, false, -1);
    PObj::CArray<int> ids;
    ids.Add(id);
    EXPECT_TRUE(handler->IsAllProcessesInBatchAutonomousState(ids));

    struct CStep {
        const char* what;
        std::function<void()> before;
        bool contextSent;
    };
    // The steps build on each other and must keep their order. Step 1 sends c1 and the handler
    // remembers the id, so step 2 sends the id without the content; setting a source or reporting
    // an error makes it forget, so steps 3 and 5 send the content again, while step 4 follows a
    // delivery and does not.
    std::vector<CStep> steps = {
        {"first task", [] {}, true},
        {"second task, same id", [] {}, false},
        {"after a new source", [&] { handler->SetTasksSource(id, &source, false, -1); }, true},
        {"again the same id", [] {}, false},
        {"after an unhandled error", [&] { handler->NotifyCatchUnhandledError(id, L"oops", nullptr); }, true},
    };
    for (const CStep& step : steps) {
        step.before();
        source.Queue(BgTesting::MakeTask(1, 0), true);
        CFetch fetch;
        Fetch(id, fetch);
        EXPECT_TRUE(fetch.result) << step.what;
        EXPECT_TRUE(fetch.task) << step.what;
        EXPECT_EQ(BgTesting::Narrow(fetch.contextId), "c1") << step.what;
        EXPECT_EQ(fetch.newContext, step.contextSent) << step.what;
        EXPECT_EQ(static_cast<bool>(fetch.context), step.contextSent) << step.what;
        ASSERT_EQ(fetch.active.Size(), 1) << step.what;
        EXPECT_EQ(BgTesting::Narrow(fetch.active[0]), "c1");
    }
    // Having received a task ended the batch autonomous state of the new worker; announcing the
    // idle state without context restores it.
    EXPECT_FALSE(handler->IsAllProcessesInBatchAutonomousState(ids));
    handler->NotifyEnteredNoContextIdleState(id);
    EXPECT_TRUE(handler->IsAllProcessesInBatchAutonomousState(ids));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() { handler->NotifyEnteredAutonomousState(id, false); }));
    EXPECT_TRUE(source.HasEvent("error " + std::to_string(id) + " oops"));
    // Setting a source detaches the one before it with exit code 0, even when it is the same
    // object, as in step 3.
    EXPECT_TRUE(source.HasEvent("detach " + std::to_string(id) + " 0"));
    // source is a local that dies before TearDown runs, so the handler must let go of it here.
    handler->SetTasksSource(id, nullptr, false, -1);
}

TEST_F(HandlerFixture, CancellationLastsUntilTheNextFetchAndAFreeWorkersResultIsDropped)
{
    int id = Register();
    CTestSource source;
    handler->SetTasksSource(id, &source, false, -1);
    EXPECT_FALSE(handler->IsTaskCancelled(id));
    source.SetCancelled(true);
    EXPECT_TRUE(handler->IsTaskCancelled(id));  // the source's answer while lent
    // With no source left to ask, the handler answers from the mark that the third argument sets.
    // Asking twice shows that the query itself does not clear the mark.
    handler->SetTasksSource(id, nullptr, true, -1);
    EXPECT_TRUE(handler->IsTaskCancelled(id));
    EXPECT_TRUE(handler->IsTaskCancelled(id));
    EXPECT_TRUE(BgTesting::Log().Contains("New source was set: pId = " + [&] {
        // At least four hexadecimal digits: the first id of the fixture, 1900000, prints as
        // 1CFDE0.
        char text[16];
        snprintf(text, sizeof(text), "%04X", id);
        return std::string(text);
    }() + ", nS = 0, cRT = 1"));

    int removed = BgTestRemovedCount();
    PObj::CPtr<CBufferedObject> finished = BgTesting::Pack(BgTesting::MakeTask(5, 0));
    CFetch fetch;
    Fetch(id, fetch, finished);
    EXPECT_TRUE(fetch.result);
    EXPECT_FALSE(fetch.task);
    EXPECT_EQ(BgTestRemovedCount(), removed + 1);
    EXPECT_FALSE(handler->IsTaskCancelled(id));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&]() { handler->ReportTaskExtraInfo(id, nullptr); }));
}

TEST_F(HandlerFixture, RestartsGiveFreshRecordsAndDetachBeforeAttach)
{
    int lent = Register(L"s", L"w");
    int free = Register();
    CTestSource source;
    handler->SetTasksSource(lent, &source, false, 3);
    PObj::CUnicodeString a, b;
    // Takes the names under the old id, so the new id's uninitialised state below proves that the
    // restart made a fresh record while keeping the names.
    handler->GetInitParams(lent, a, b);
    std::map<int, int> oldToNew = {{lent, 1990001}, {free, 1990002}};
    std::map<int, int> exitCodes = {{lent, 137}, {free, 0}};
    handler->OnProcessesRestarted(oldToNew, exitCodes);
    // The new ids did not come from Register(), so they are added by hand for TearDown.
    registered.push_back(1990001);
    registered.push_back(1990002);
    // EventIndex gives -1 for a missing event, which would satisfy the first check if the detach
    // were absent; the second check rules that out. The new process is attached with task -1, not
    // with the 3 given before.
    EXPECT_LT(source.EventIndex("detach " + std::to_string(lent) + " 137"), source.EventIndex("attach 1990001 -1"));
    EXPECT_GE(source.EventIndex("detach " + std::to_string(lent) + " 137"), 0);
    EXPECT_FALSE(handler->IsInitialized(1990001));
    EXPECT_TRUE(handler->IsWorkingWithSpecifiedSource(1990001, &source));
    EXPECT_TRUE(handler->IsWorkingWithSpecifiedSource(1990002, nullptr));
    EXPECT_FALSE(handler->IsRegistered(lent));
    EXPECT_TRUE(handler->GetInitParams(1990001, a, b));
    EXPECT_EQ(BgTesting::Narrow(a) + BgTesting::Narrow(b), "sw");
    handler->SetTasksSource(1990001, nullptr, false, -1);
}

int announced = 0;
void OnNewError()
{
    announced++;
}

TEST_F(HandlerFixture, UntakenErrorsAreStoredOnceAndAnnouncedOnTheMainQueue)
{
    int id = Register();
    CTestSource source;
    source.SetTakesErrors(false);
    handler->SetTasksSource(id, &source, false, -1);
    PObj::CPtr<IBgRunnerErrorsStorage> storage = PObj::CreateObject<IBgRunnerErrorsStorage>(BgRunnerErrorsStorageClassName);
    EXPECT_EQ(storage.Ptr(), PObj::CreateObject<IBgRunnerErrorsStorage>(BgRunnerErrorsStorageClassName).Ptr());
    PObj::CArray<PObj::CUnicodeString> errors;
    // Reading empties the storage, so this call removes what earlier tests may have left.
    // CreateObject hands out one shared storage, as the check above requires.
    storage->GetErrors(errors);
    announced = 0;
    BE::SetNewErrorMessageHandler(&OnNewError);
    handler->NotifyCatchUnhandledError(id, L"Disk full", nullptr);
    handler->NotifyCatchUnhandledError(id, L"Disk full", nullptr);
    handler->NotifyCatchUnhandledError(77, L"disk full", nullptr);  // unregistered
    EXPECT_EQ(announced, 0);  // nothing runs inside the worker's call
    // The announcements wait on the main run loop, so the test turns it until nothing is left.
    while (NSRunLoop::mainRunLoop()->runOnce()) {
    }
    BE::SetNewErrorMessageHandler(nullptr);
    // Three reports, two different texts: the repeated "Disk full" is neither stored nor announced
    // again, while "disk full" differs in case and counts as new.
    EXPECT_EQ(announced, 2);
    storage->GetErrors(errors);
    ASSERT_EQ(errors.Size(), 2);
    EXPECT_EQ(BgTesting::Narrow(errors[0]), "Disk full");
    EXPECT_EQ(BgTesting::Narrow(errors[1]), "disk full");
    storage->GetErrors(errors);
    EXPECT_TRUE(errors.IsEmpty());
    handler->SetTasksSource(id, nullptr, false, -1);
}

// A handler of the test's own, whose fetches wait for work far longer than any bounded wait of the
// test: a fetch that comes back in time was answered by a wake or at once, not by the end of its hold.
class HeldFetchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler.SetFetchHoldTime(std::chrono::minutes(10));
        ids.Add(id);
        handler.RegisterProcesses(ids, L"", L"");
        handler.SetTasksSource(id, &source, false, -1);
    }
    void TearDown() override { handler.RevokeProcesses(ids); }
    struct CAnswer {
        bool result = false;
        bool task = false;
    };
    // Makes the call on a thread of its own. finished is held as a plain pointer, so the caller
    // keeps the object alive until the answer. The future's destructor waits for the thread, so a
    // fetch that stays held keeps the test from ending.
    std::future<CAnswer> StartFetch(const CBufferedObject* finished)
    {
        return std::async(std::launch::async, [this, finished]() {
            PObj::CPtr<const CBufferedObject> task, context;
            PObj::CUnicodeString contextId;
            PObj::CArray<PObj::CUnicodeString> active;
            bool newContext = false, collect = false;
            CAnswer answer;
            answer.result =
                handler.SaveDoneAndGetNewTask(id, finished, nullptr, task, contextId, context, newContext, active, collect);
            answer.task = static_cast<bool>(task);
            return answer;
        });
    }
    static bool Answered(std::future<CAnswer>& fetch)
    {
        return fetch.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }

    BE::CProcessesCallsHandler handler;
    CTestSource source;
    const int id = 1950000;
    PObj::CArray<int> ids;
};

TEST_F(HeldFetchFixture, AHeldFetchTakesTheTaskThatComesWhileItWaits)
{
    PObj::CPtr<CBufferedObject> finished = BgTesting::Pack(BgTesting::MakeTask(1, 0));
    std::future<CAnswer> fetch = StartFetch(finished);
    // A saved result shows that the fetch has passed its first half, so the task below is queued
    // only after the call began.
    ASSERT_TRUE(BgTesting::WaitFor([&]() { return source.SavedCount() == 1; }));
    source.Queue(BgTesting::MakeTask(2, 0));
    // The source has no link to the handler, so queueing alone wakes nobody; without this call the
    // fetch could stay held for the 10 minutes.
    handler.WakeWaitingFetches();
    ASSERT_TRUE(Answered(fetch));
    CAnswer answer = fetch.get();
    EXPECT_TRUE(answer.result);
    EXPECT_TRUE(answer.task);
    EXPECT_EQ(source.SavedCount(), 1u);  // the result was handed over once
    EXPECT_FALSE(handler.IsAllProcessesInBatchAutonomousState(ids));
}

TEST_F(HeldFetchFixture, RevokingStoppingAFreeWorkerOrOneAboutToAnnounceItsIdleStateEndTheHold)
{
    struct CCase {
        const char* what;
        std::function<void()> before;  // before the fetch
        std::function<void()> during;  // while it may be held
        bool result;
    };
    // The server's end comes last because it is permanent for this handler: later fetches are not
    // held at all.
    std::vector<CCase> cases = {
        {"a revoked worker", [] {}, [&] { handler.RevokeProcesses(ids); }, false},
        {"a worker that will announce its idle state",
         [&] {
             source.Queue(BgTesting::MakeTask(3, 0));
             StartFetch(nullptr).get();  // it got a task: not batch autonomous any more
         },
         [] {}, true},
        {"a free worker", [&] { handler.SetTasksSource(id, nullptr, false, -1); }, [] {}, true},
        {"the server ending", [] {}, [&] { handler.StopHoldingFetches(); }, true},
    };
    for (const CCase& step : cases) {
        // The first case leaves the worker revoked, so it is registered again; the idle notice
        // then undoes the non-autonomous state left by the second case.
        if (!handler.IsRegistered(id))
            handler.RegisterProcesses(ids, L"", L"");
        handler.SetTasksSource(id, &source, false, -1);
        handler.NotifyEnteredNoContextIdleState(id);
        step.before();
        std::future<CAnswer> fetch = StartFetch(nullptr);
        // This may run before or after the fetch begins to wait, and the expected answer has to be
        // the same in both orders.
        step.during();
        ASSERT_TRUE(Answered(fetch)) << step.what;
        CAnswer answer = fetch.get();
        EXPECT_EQ(answer.result, step.result) << step.what;
        EXPECT_FALSE(answer.task) << step.what;
    }
    // Once the server ends, no fetch is held any more.
    handler.NotifyEnteredNoContextIdleState(id);
    std::future<CAnswer> last = StartFetch(nullptr);
    EXPECT_TRUE(Answered(last));
}

}  // namespace CallsHandlerTests
