// The worker side: the RPC client of a worker and its task loop.
#pragma once

#include <map>
#include <string>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/GenericTask.h"
#include "BgRunner/Protocol.h"

// Runs tasks inside a worker process and keeps it in touch with the application. Run repeats
// processTask, which fetches a task through CPelmExecClientInstance and executes it with a
// CPelmExecTaskCallback. The callback turns the task's questions and reports into calls of the
// same client. A finished task is not sent by itself: it goes back with the fetch of the next one.
// Once the connection fails, the client answers false to everything, and that is how the loop
// learns that it must end.
inline constexpr const wchar_t* PelmExecProcessClassName = L"BgRun.PelmExecProcess";

class PELM_EXPORT IPelmExecProcess : public virtual PObj::IObject {
public:
    // Runs the task loop against the application's server at the endpoint until it ends.
    virtual void Run(const PObj::CUnicodeString& endpoint) = 0;
    ~IPelmExecProcess() override {}
};

namespace BE {

class PELM_EXPORT CPelmExecConnectionNotifyTarget : public PelmNet::IClientSideConnectionNotifyTarget {
public:
    void OnConnectionCreated(PelmNet::IClientSideConnection*) override {}
    // Only records the event; the flag is never reset, so a rundown stays visible for the life of
    // this object.
    void OnConnectionRundown(PelmNet::IClientSideConnection*, PelmNet::CPelmNetException*) override { runDown = true; }
    bool OnConnectionReconnectStart(PelmNet::IClientSideConnection*) override { return true; }
    void OnConnectionReconnectEnd(PelmNet::IClientSideConnection*, bool) override {}
    void OnConnectionException(PelmNet::IClientSideConnection*, PelmNet::CPelmNetException*) override {}
    bool IsRunDown() const { return runDown; }

private:
    volatile bool runDown = false;
};

// The worker's client: every connection failure becomes a false result and ends all further calls.
class PELM_EXPORT CPelmExecClientInstance {
public:
    explicit CPelmExecClientInstance(const PObj::CUnicodeString& endpoint);
    ~CPelmExecClientInstance();
    // Not copyable: a copy would have its own badConnection and go on calling after the first
    // instance had given up.
    CPelmExecClientInstance(const CPelmExecClientInstance&) = delete;
    CPelmExecClientInstance& operator=(const CPelmExecClientInstance&) = delete;

    bool GetInitParams(PObj::CUnicodeString& semaphoreName, PObj::CUnicodeString& wakeEventName);
    // Delivers the previous result and fetches the next task in one call. A true result only says
    // that the call went through; newTask can still be null when there is nothing to run, so test
    // both.
    bool SaveAndGetNewTask(const IGenericTask* finishedTask, const CCreatableDebugTimersSnapshot* debugTimers,
                           PObj::CPtr<IGenericTask>& newTask, PObj::CUnicodeString& contextId,
                           PObj::CPtr<PObj::IObject>& context, bool& newContext,
                           PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers);
    bool NotifyEnteredAutonomousState(bool autonomous);
    bool NotifyEnteredNoContextIdleState();
    bool ReportPercentage(int percentage);
    bool ReportExtraInfo(const PObj::IObject* information);
    bool NotifyCatchUnhandledError(const PObj::CUnicodeString& text, const CCreatableDebugTimersSnapshot* debugTimers);
    // The result tells whether the question reached the application, the argument holds the
    // answer. Read cancelled only after a true result.
    bool IsTaskCancelled(bool& cancelled);
    // Reports failed calls only; a rundown seen by notifyTarget is kept in that object's own flag
    // and is not consulted here.
    bool HasBadConnection() const { return badConnection; }

    static bool isBadConnectionException(const PObj::CException* exception);
    static void logBadConnectionException(const PObj::CException* exception);

private:
    // The call rule: false without a call once the connection is bad; a PelmNet exception makes it
    // bad; any other exception passes on.
    template <typename TCall>
    bool guarded(TCall&& call);

    int processId;
    PObj::CPtr<PelmNet::IPelmNetClient> client;
    PObj::CPtr<PelmNet::IConnection> connection;
    PObj::CPtr<BEProtocol::IProtocolInterface> protocol;
    PObj::CPtr<CPelmExecConnectionNotifyTarget> notifyTarget;
    bool badConnection;
};

class PELM_EXPORT CPelmExecMessagePump {
public:
    bool PumpMessages() const { return !stopRequested; }
    bool IsStopRequested() const { return stopRequested; }

private:
    bool stopRequested = false;
};

// Holds references, not copies, so the client and the pump must outlive it. It is needed only
// while one Execute runs.
class PELM_EXPORT CPelmExecTaskCallback : public IGenericTaskCallback {
public:
    CPelmExecTaskCallback(CPelmExecClientInstance& client, CPelmExecMessagePump& pump) : client(client), pump(pump) {}
    virtual ~CPelmExecTaskCallback() {}
    bool PumpMessages() override { return pump.PumpMessages(); }
    // GenericTask::ExecuteStandard asks this once more after the work, and the answer picks the
    // final state: GTS_FinishedAfterCancel (5) when true, GTS_Finished (4) when false.
    bool IsCancelled() const override;
    void ReportPercentage(int percentage) override;
    void ReportExtraInfo(const PObj::IObject* information) override;
    // Nothing is sent at the start or the end: the application handed the task out itself, and
    // gets the final state with the finished task at the next fetch.
    void NotifyProcessingStart() override {}
    void NotifyProcessingBecomeAutonomous(bool autonomous) override;
    void NotifyProcessingEnd() override {}

private:
    CPelmExecClientInstance& client;
    CPelmExecMessagePump& pump;
    // Mutable because IsCancelled is const and could not store into it otherwise.
    mutable bool cancelled = false;
};

// Contexts by their id. The smart pointer keeps a context alive between tasks, so that later tasks
// with the same id can use it again.
typedef std::map<std::wstring, PObj::CPtr<PObj::IObject>> CContextStore;

class PELM_EXPORT CPelmExecProcess : public IPelmExecProcess {
public:
    // The finished task, its timers and the context store are passed to processTask by reference
    // and must survive from one round to the next: what one round leaves there, the next one
    // delivers or reuses.
    void Run(const PObj::CUnicodeString& endpoint) override;

    // One fetch and, with a task, its execution; false ends the loop.
    static bool processTask(PObj::CPtr<IGenericTask>& finishedTask, PObj::CPtr<CCreatableDebugTimersSnapshot>& debugTimers,
                            CContextStore& contexts, CPelmExecClientInstance& client, CPelmExecMessagePump& pump,
                            const PObj::CUnicodeString& semaphoreName, const PObj::CUnicodeString& wakeEventName);

private:
    // Both names belong to the pool and come from the client's GetInitParams; processTask is
    // static and so takes them as arguments.
    PObj::CUnicodeString semaphoreName;
    PObj::CUnicodeString wakeEventName;
};

}  // namespace BE
