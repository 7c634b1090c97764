// The worker pool of one executor: starts the workers, registers them with the calls handler,
// lends them to task sources, restarts ended ones and stops them.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/TasksSource.h"
#include "PObj/PortProcess.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Sync/SemaphoreSynchronization.h"

namespace BE {

// The worker program of the processor type: the resources folder's "PelmExec" in double quotes
// for types 0 and 1; "x64/PelmExec64.exe" for 2 and 3; another type is an internal error.
PELM_EXPORT PObj::CUnicodeString getBgRunnerPath(TBgExecProcessorType processorType);

class PELM_EXPORT CProcessesHolder {
public:
    CProcessesHolder(int processCount, const CSynchronizeOptions* options, TBgExecProcessorType processorType);
    ~CProcessesHolder();
    CProcessesHolder(const CProcessesHolder&) = delete;
    CProcessesHolder& operator=(const CProcessesHolder&) = delete;

    void IncreaseProcessesCount(int count);
    void DecreaseProcessesCount();
    int GetProcessesCount() const;
    bool RestartTerminatedProcesses();
    void ForgetTerminatedProcesses();
    bool IsAllProcessesInBatchAutonomousState() const;
    bool HasNotUsedProcesses() const;
    int GetNotUsedProcessesCount() const;
    int GetUsedProcessesCount(ITasksSource* source) const;
    void AssignNotUsedProcessesToQueue(ITasksSource* source, int count, int taskId);
    void ReleaseProcess(int processId, bool cancelRunningTask);
    void ReleaseAllProcesses(ITasksSource* source, bool cancelRunningTasks, bool terminate);
    void WakeUpProcessesToCheckCancel();
    static bool IsExecutorModuleExist(TBgExecProcessorType processorType);

    // The worker ids in pool order.
    void GetProcessIds(PObj::CArray<int>& ids) const;
    const PObj::CUnicodeString& GetSemaphoreName() const { return semaphoreName; }
    const PObj::CUnicodeString& GetWakeEventName() const { return wakeEventName; }
    const PObj::CUnicodeString& GetTemporaryFolder() const { return temporaryFolder; }

    // The worker's command line for the endpoint, the temporary folder and the processor type, with
    // the dump settings of the process's application debug settings when there are any.
    static PObj::CUnicodeString BuildCommandLine(const PObj::CUnicodeString& endpoint,
                                                 const PObj::CUnicodeString& temporaryFolder,
                                                 TBgExecProcessorType processorType);
    static PObj::CUnicodeString BuildCommandLine(const PObj::CUnicodeString& endpoint,
                                                 const PObj::CUnicodeString& temporaryFolder,
                                                 TBgExecProcessorType processorType,
                                                 const DebugTools::IApplicationDebug* debug);

private:
    void createProcess(size_t index, const PObj::CUnicodeString& endpoint);
    void forgetProcess(size_t index);
    // The watcher: waits on the workers' process descriptors and restarts a worker as soon as it
    // ends, so that the task it ran fails at once, not at the client's next collection.
    void startWatcher();
    void stopWatcher();
    void watchWorkers();
    void wakeWatcher();

    // Guards the pool: its owner's calls and the watcher's restarts. Taken before the calls
    // handler's lock and the sources' locks, never inside them.
    mutable std::recursive_mutex poolLock;
    std::vector<int> processFds;  // a pidfd per worker, in pool order; -1 where there is none
    std::thread watcher;
    int watcherWakeFd = -1;
    bool watcherStopping = false;

    TBgExecProcessorType processorType;
    std::vector<PROCESS_INFORMATION> processes;
    PObj::CUnicodeString semaphoreName;
    KernelObjects::CSemaphore semaphore;
    PObj::CUnicodeString wakeEventName;
    CEvent wakeEvent;
    PObj::CUnicodeString temporaryFolder;
};

}  // namespace BE
