// The application's RPC server for its workers and the calls handler that keeps one record per
// registered worker and answers the workers' calls from the task source each worker is lent to.
#pragma once

#include <map>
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

private:
    CProcessInfo* find(int processId);
    const CProcessInfo* find(int processId) const;

    std::map<int, CProcessInfo> records;
    mutable PObj::CCriticalSection lock;
};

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
