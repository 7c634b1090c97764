// The application's RPC server for its workers and the calls handler that keeps one record per
// registered worker and answers the workers' calls from the task source each worker is lent to.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "BgRunner/Protocol.h"
#include "BgRunner/TasksSource.h"
#include "PObj/CriticalSection.h"
#include "PObj/Map.h"

namespace BE {

class PELM_EXPORT CProcessesCallsHandler {
public:
    struct CProcessInfo {
        PObj::CUnicodeString semaphoreName;
        PObj::CUnicodeString wakeEventName;
        bool initialized = false;
        std::set<std::wstring> contexts;
        bool batchAutonomous = true;
        bool cancelRunningTask = false;
        ITasksSource* source = nullptr;
    };

    CProcessesCallsHandler() {}
    CProcessesCallsHandler(const CProcessesCallsHandler&) = delete;
    CProcessesCallsHandler& operator=(const CProcessesCallsHandler&) = delete;

    // The worker's calls.
    bool GetInitParams(int processId, PObj::CUnicodeString& semaphoreName, PObj::CUnicodeString& wakeEventName);
    bool SaveDoneAndGetNewTask(int processId, const CBufferedObject* finishedTask, const CBufferedObject* debugTimers,
                               PObj::CPtr<const CBufferedObject>& newTask, PObj::CUnicodeString& contextId,
                               PObj::CPtr<const CBufferedObject>& context, bool& newContext,
                               PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers);
    void NotifyEnteredAutonomousState(int processId, bool batchAutonomous);
    void NotifyEnteredNoContextIdleState(int processId);
    void NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text, const CBufferedObject* debugTimers);
    bool IsTaskCancelled(int processId);
    void ReportTaskPercentage(int processId, int percentage);
    void ReportTaskExtraInfo(int processId, const CBufferedObject* information);

    // The pool's calls.
    void RegisterProcesses(const PObj::CArray<int>& ids, const PObj::CUnicodeString& semaphoreName,
                           const PObj::CUnicodeString& wakeEventName);
    void RevokeProcesses(const PObj::CArray<int>& ids);
    void OnProcessesRestarted(const std::map<int, int>& oldToNew, const std::map<int, int>& oldToExitCode);
    void SetTasksSource(int processId, ITasksSource* source, bool cancelRunningTask, int taskId);
    bool IsWorkingWithSpecifiedSource(int processId, const ITasksSource* source) const;
    bool IsAllProcessesInBatchAutonomousState(const PObj::CArray<int>& ids) const;
    bool IsInitialized(int processId) const;
    bool IsRegistered(int processId) const;

    // A fetch of a worker lent to a source that has no task for it waits up to this long on the
    // server for one before it answers "nothing", so that an idle worker starts new work at once
    // instead of after its next poll. The worker polls every 100 ms counting from the start of a
    // fetch: a held fetch uses up its pause. Anything that may give a waiting worker work wakes the
    // held fetches (WakeWaitingFetches); besides, a held fetch looks again every slice.
    static constexpr std::chrono::milliseconds DefaultFetchHoldTime{100};
    static constexpr std::chrono::milliseconds FetchHoldSlice{20};
    void SetFetchHoldTime(std::chrono::milliseconds time);
    // Tasks came; workers were unlocked, moved between sources, revoked or restarted: held
    // fetches look again.
    void WakeWaitingFetches();
    // The server ends: held fetches answer now and no fetch is held any more.
    void StopHoldingFetches();

private:
    CProcessInfo* find(int processId);
    const CProcessInfo* find(int processId) const;
    // One look at the worker's source under the lock; true when the fetch is to be answered now.
    bool lookForTask(int processId, const CBufferedObject* finishedTask, const CBufferedObject* debugTimers,
                     bool mayHold, bool& registered, PObj::CPtr<const CBufferedObject>& newTask,
                     PObj::CUnicodeString& contextId, PObj::CPtr<const CBufferedObject>& context, bool& newContext,
                     PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers);
    unsigned long long wakeCount() const;
    std::chrono::milliseconds holdTime() const;
    bool waitForWake(unsigned long long seen, std::chrono::steady_clock::time_point deadline) const;

    std::map<int, CProcessInfo> records;
    mutable PObj::CCriticalSection lock;

    // Guards the wake count and the stop flag only; taken inside any other lock, never around one.
    mutable std::mutex wakeLock;
    mutable std::condition_variable wakeCondition;
    unsigned long long wakes = 0;
    bool holdingStopped = false;
    std::chrono::milliseconds fetchHoldTime = DefaultFetchHoldTime;
};

// Wakes the fetches held by the process's server, when there is one.
PELM_EXPORT void WakeWorkersWaitingForTasks();

// The RPC library's server; its notices mean nothing to the executor.
class PELM_EXPORT CPelmNetServerEx : public PelmNet::CPelmNetServer {};

// The server object of the protocol: forwards each call to the calls handler and logs it.
class PELM_EXPORT CServerProtocol : public BEProtocol::IProtocolInterface {
public:
    bool GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                       PObj::CUnicodeString& wakeEventName) const override;
    bool SaveAndGetNewTask(int processId, BEProtocol::CBufferPtr finishedTask, BEProtocol::CBufferPtr debugTimers,
                           BEProtocol::CBufferPtr& newTask, PObj::CUnicodeString& contextId,
                           BEProtocol::CBufferPtr& context, bool& newContext,
                           PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers) override;
    void NotifyEnteredAutonomousState(int processId, bool autonomous) override;
    void NotifyEnteredNoContextIdleState(int processId) override;
    void NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                   BEProtocol::CBufferPtr debugTimers) override;
    bool IsTaskCancelled(int processId) const override;
    void ReportTaskPercentage(int processId, int percentage) override;
    void ReportTaskExtraInfo(int processId, BEProtocol::CBufferPtr information) override;
};

// Section and value of the port setting.
inline constexpr const wchar_t* ServerPortSection = L"BackgroundExecutor";
inline constexpr const wchar_t* ServerPortValue = L"ServerPort";
inline constexpr unsigned DefaultServerPort = 30273;

// The process's one RPC server for its workers.
class PELM_EXPORT CServer {
public:
    static CServer& GetInstance(bool create);
    static bool HasInstance();
    static void ReleaseInstance();

    CProcessesCallsHandler& Handler() { return handler; }
    // The port actually listened on, as decimal text: the workers' "point".
    const PObj::CUnicodeString& GetEndpoint() const { return endpoint; }
    // "NAME=token" for the environment of a worker.
    std::string GetAccessTokenEnvironmentEntry() const { return server->GetAccessTokenEnvironmentEntry(); }

private:
    CServer();
    ~CServer();

    CPelmNetServerEx* server;
    CProcessesCallsHandler handler;
    PObj::CUnicodeString endpoint;
};

// The at-exit callback that releases the server.
PELM_EXPORT void ReleaseServerCallback(void*);

}  // namespace BE
