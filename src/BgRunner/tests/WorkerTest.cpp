// Real workers: the pool starts PelmExec processes that connect back to the server of this test
// program and run the tasks of a test module.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "BgRunner/OtherLibraryInitTask.h"
#include "BgRunner/ProcessesHolder.h"
#include "BgRunner/Server.h"
#include "BgTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/PortProcess.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"

namespace WorkerTests {

using BgTesting::Log;
using BgTesting::Narrow;
using BgTesting::WaitFor;

std::string Hex4(int id)
{
    char text[16];
    snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(id));
    return text;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

char ProcessState(int pid)
{
    std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

std::vector<int> Ids(const BE::CProcessesHolder& pool)
{
    PObj::CArray<int> ids;
    pool.GetProcessIds(ids);
    std::vector<int> result;
    for (int i = 0; i < ids.Size(); i++)
        result.push_back(ids[i]);
    return result;
}

BE::CProcessesCallsHandler& Handler()
{
    return BE::CServer::GetInstance(false).Handler();
}

void WaitInitialized(const std::vector<int>& ids)
{
    for (int id : ids)
        ASSERT_TRUE(WaitFor([id]() { return Handler().IsInitialized(id); })) << id;
}

// The initialisation task that loads the test module into a worker.
PObj::CPtr<BE::COtherLibraryInitTask> LoadModuleTask()
{
    PObj::CPtr<BE::COtherLibraryInitTask> task =
        PObj::CreateObject<BE::COtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    PObj::CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    task->SetLibraryPath(PObj::FileSystem::Merge(resources, L"BgTestTasks.dll"));
    task->SetLibraryResources(resources, L"BgTest");
    return task;
}

TEST(Workers, StartedSuspendedRegisteredThenResumedAndTheirModuleTasksRunThere)
{
    int previousLanguage = PObj::GetCurrentLanguageCode();
    ASSERT_TRUE(PObj::SetCurrentLanguageCode(2));
    BE::CProcessesHolder pool(1, nullptr, BEPT_Default);
    PObj::SetCurrentLanguageCode(previousLanguage);
    std::vector<int> ids = Ids(pool);
    ASSERT_EQ(ids.size(), 1u);
    int id = ids[0];
    long started = Log().IndexOf("New process started. Id is " + Hex4(id) + ". Command line is \"");
    long resumed = Log().IndexOf("Process with id " + Hex4(id) + " was resumed.");
    ASSERT_GE(started, 0);
    EXPECT_GT(resumed, started);
    WaitInitialized(ids);
    // The server's log line follows the handler's answer.
    EXPECT_TRUE(WaitFor([&]() { return Log().Contains("Protocol.Init: pId = " + Hex4(id) + ", sN = , wEN = "); }));

    BgTesting::CTestSource source;
    // Before the module is loaded the worker cannot rebuild the task: an unhandled error.
    source.Queue(BgTesting::MakeTask(1, BgTest::TM_Sleep));
    pool.AssignNotUsedProcessesToQueue(&source, 1, -1);
    ASSERT_TRUE(WaitFor([&]() { return source.PendingCount() == 0 && source.Events().size() >= 3; }));
    ASSERT_TRUE(WaitFor([&]() {
        for (const std::string& event : source.Events())
            if (event.rfind("error " + std::to_string(id), 0) == 0)
                return true;
        return false;
    }));

    PObj::CPtr<BE::COtherLibraryInitTask> init = ::WorkerTests::LoadModuleTask();
    {
        PObj::SetCurrentLanguageCode(2);
        init = ::WorkerTests::LoadModuleTask();
        PObj::SetCurrentLanguageCode(previousLanguage);
    }
    source.Queue(init);
    source.Queue(BgTesting::MakeTask(2, BgTest::TM_Sleep, 20));
    source.Queue(BgTesting::MakeTask(3, BgTest::TM_Report));
    source.Queue(BgTesting::MakeTask(4, BgTest::TM_Raise, 0, L"broken"));
    source.Queue(BgTesting::MakeTask(5, BgTest::TM_Sleep));
    ASSERT_TRUE(WaitFor([&]() { return source.SavedCount() == 3; }));

    std::vector<PObj::CPtr<BgTest::CTestTask>> saved = source.Saved();
    std::vector<int> savedIds;
    for (auto& task : saved) {
        savedIds.push_back(task->id);
        EXPECT_EQ(task->workerId, id);
        EXPECT_EQ(task->state, GTS_Finished);
        EXPECT_EQ(task->languageCode, 2);
        EXPECT_EQ(Narrow(task->temporaryDir), Narrow(pool.GetTemporaryFolder()));
    }
    EXPECT_EQ(savedIds, (std::vector<int>{2, 3, 5}));  // the raising task is not sent back
    std::string pid = std::to_string(id);
    EXPECT_TRUE(source.HasEvent("percent " + pid + " 42"));
    EXPECT_TRUE(source.HasEvent("info " + pid + " 7"));
    EXPECT_TRUE(source.HasEvent("auto " + pid));
    bool raised = false;
    for (const std::string& event : source.Events())
        raised = raised || (event.rfind("error " + pid, 0) == 0 && event.find("broken") != std::string::npos);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(Log().Contains("Protocol.Percentage: pId = " + Hex4(id) + ", done = 42%"));
    EXPECT_TRUE(Log().Contains("Protocol.ExtraInfo: pId = " + Hex4(id) + ", info = 1"));

    // Idle with no context: one notice, then quiet polling.
    size_t idleBefore = Log().Count("Protocol.IsIdle: pId = " + Hex4(id));
    size_t fetchesBefore = Log().Count("Protocol.SGTask: pId = " + Hex4(id));
    ASSERT_TRUE(WaitFor([&]() { return Log().Count("Protocol.SGTask: pId = " + Hex4(id)) >= fetchesBefore + 4; }));
    EXPECT_LE(Log().Count("Protocol.IsIdle: pId = " + Hex4(id)), idleBefore + 1);

    // The access token is in no command line and no log line; the worker wiped its environment.
    std::string entry = BE::CServer::GetInstance(false).GetAccessTokenEnvironmentEntry();
    std::string token = entry.substr(entry.find('=') + 1);
    ASSERT_EQ(token.size(), 64u);
    std::string commandLine = FileText("/proc/" + pid + "/cmdline");
    EXPECT_NE(commandLine.find("/point:"), std::string::npos);
    EXPECT_EQ(commandLine.find(token), std::string::npos);
    EXPECT_EQ(FileText("/proc/" + pid + "/environ").find(token), std::string::npos);
    for (const std::string& line : Log().Lines())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    pool.ReleaseAllProcesses(&source, false, false);  // before the source goes
}

TEST(Workers, ASemaphoreOfOneKeepsTasksApartAndAWakePulseMakesAWaiterAsk)
{
    CSynchronizeOptions options;
    options.useSynchronization = true;
    options.semaphoreCount = 1;
    BE::CProcessesHolder pool(2, &options, BEPT_Default);
    std::vector<int> ids = Ids(pool);
    WaitInitialized(ids);
    ASSERT_FALSE(pool.GetSemaphoreName().IsEmpty());
    EXPECT_TRUE(WaitFor([&]() {
        return Log().Contains("Protocol.Init: pId = " + Hex4(ids[0]) + ", sN = " + Narrow(pool.GetSemaphoreName()));
    }));

    BgTesting::CTestSource source;
    for (int id : ids) {
        source.QueueFor(id, ::WorkerTests::LoadModuleTask());
        source.QueueFor(id, BgTesting::MakeTask(id == ids[0] ? 10 : 20, BgTest::TM_Sleep, 300));
    }
    pool.AssignNotUsedProcessesToQueue(&source, 2, -1);
    ASSERT_TRUE(WaitFor([&]() { return source.SavedCount() == 2; }));
    std::vector<PObj::CPtr<BgTest::CTestTask>> saved = source.Saved();
    bool apart = saved[0]->endMs <= saved[1]->startMs || saved[1]->endMs <= saved[0]->startMs;
    EXPECT_TRUE(apart) << saved[0]->startMs << "-" << saved[0]->endMs << " " << saved[1]->startMs << "-"
                       << saved[1]->endMs;

    // One worker holds the semaphore for long; the other waits and asks about cancellation at
    // every wake-event pulse.
    source.QueueFor(ids[0], BgTesting::MakeTask(30, BgTest::TM_Sleep, 3000));
    ASSERT_TRUE(WaitFor([&]() { return source.HasEvent("task " + std::to_string(ids[0])); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    source.QueueFor(ids[1], BgTesting::MakeTask(31, BgTest::TM_Sleep));
    std::string asked = "cancel? " + std::to_string(ids[1]);
    auto askedCount = [&]() {
        size_t count = 0;
        for (const std::string& event : source.Events())
            count += event == asked ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(WaitFor([&]() { return askedCount() >= 1; }, 3000));
    size_t before = askedCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pool.WakeUpProcessesToCheckCancel();
    EXPECT_TRUE(WaitFor([&]() { return askedCount() > before; }, 500));
    ASSERT_TRUE(WaitFor([&]() { return source.SavedCount() == 4; }));
    pool.ReleaseAllProcesses(&source, false, false);
}

TEST(Workers, RestartingTwoKilledWorkersKeepsTheirPlacesAndTellsTheSourceDetachBeforeAttach)
{
    BE::CProcessesHolder pool(3, nullptr, BEPT_Default);
    std::vector<int> before = Ids(pool);
    WaitInitialized(before);
    BgTesting::CTestSource source;
    pool.AssignNotUsedProcessesToQueue(&source, 3, -1);
    EXPECT_FALSE(pool.RestartTerminatedProcesses());
    kill(before[0], SIGKILL);
    kill(before[2], SIGKILL);
    // The pool restarts them by itself at once; nothing is left for an explicit restart.
    ASSERT_TRUE(WaitFor([&]() {
        std::vector<int> now = Ids(pool);
        return now.size() == 3 && now[0] != before[0] && now[2] != before[2];
    }, 5000));
    EXPECT_FALSE(pool.RestartTerminatedProcesses());
    std::vector<int> after = Ids(pool);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_NE(after[2], before[2]);
    for (int k : {0, 2}) {
        long detached = source.EventIndex("detach " + std::to_string(before[k]) + " 137");
        long attached = source.EventIndex("attach " + std::to_string(after[k]) + " -1");
        EXPECT_GE(detached, 0);
        EXPECT_GT(attached, detached);
        EXPECT_TRUE(Log().Contains("Process was restarted. Old id " + std::to_string(before[k]) + ", new id " +
                                   std::to_string(after[k]) + "."));
        // Reaped: no zombie is left of the old worker.
        EXPECT_TRUE(WaitFor([&]() { return ProcessState(before[k]) != 'Z'; }, 3000));
    }
    WaitInitialized({after[0], after[2]});
    EXPECT_EQ(pool.GetUsedProcessesCount(&source), 3);
    pool.ReleaseAllProcesses(&source, false, true);
    EXPECT_EQ(pool.GetProcessesCount(), 0);
}

// A worker started by the test itself, with the server's token in its environment.
PROCESS_INFORMATION StartOwnWorker(bool suspended)
{
    BE::CServer& server = BE::CServer::GetInstance(true);
    std::string entry = server.GetAccessTokenEnvironmentEntry();
    PObj::CUnicodeString folder = PObj::FileSystem::Merge(PObj::TempFile::GetTemporaryDir(), L"PelmExec");
    mkdir(Narrow(folder).c_str(), 0700);
    PObj::CUnicodeString line = BE::CProcessesHolder::BuildCommandLine(server.GetEndpoint(), folder, BEPT_Default);
    std::vector<wchar_t> text(line.Ptr(), line.Ptr() + line.Length() + 1);
    setenv(PelmNet::CPelmNetServer::AccessTokenVariable, entry.substr(entry.find('=') + 1).c_str(), 1);
    PROCESS_INFORMATION info{};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    BOOL made = CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, suspended ? static_cast<DWORD>(CREATE_SUSPENDED) : 0u, nullptr,
                               nullptr, &startup, &info);
    unsetenv(PelmNet::CPelmNetServer::AccessTokenVariable);
    EXPECT_TRUE(made);
    return info;
}

DWORD ExitCodeAfterEnd(PROCESS_INFORMATION& info)
{
    DWORD code = STILL_ACTIVE;
    EXPECT_EQ(PortLayer::WaitForProcess(info.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    GetExitCodeProcess(info.hProcess, &code);
    PortLayer::CloseProcessHandle(info.hThread);
    PortLayer::CloseProcessHandle(info.hProcess);
    return code;
}

TEST(Workers, AWorkerTheServerDoesNotKnowEndsWithZero)
{
    PROCESS_INFORMATION info = StartOwnWorker(false);
    EXPECT_EQ(ExitCodeAfterEnd(info), 0u);
    EXPECT_TRUE(Log().Contains("Protocol.Init: pId = " + Hex4(static_cast<int>(info.dwProcessId))));
}

TEST(Workers, TheWorkersOfAStoppedServerEnd)
{
    PROCESS_INFORMATION info = StartOwnWorker(true);
    PObj::CArray<int> ids;
    ids.Add(static_cast<int>(info.dwProcessId));
    Handler().RegisterProcesses(ids, PObj::CUnicodeString(), PObj::CUnicodeString());
    ResumeThread(info.hThread);
    WaitInitialized({static_cast<int>(info.dwProcessId)});
    BE::CServer::ReleaseInstance();
    EXPECT_TRUE(Log().Contains("BE server stopped."));
    EXPECT_EQ(ExitCodeAfterEnd(info), 0u);
}

}  // namespace WorkerTests
