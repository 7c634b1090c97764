// The client interface of the background executor: the executor, its task queues and their
// process adjusters, the multi-queue, and the default user-interface callback of long waits.
#pragma once

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/GenericTask.h"
#include "PObj/Array.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "Toolset/Cocoa/UICallback.h"
#include "Toolset/Diagnostics/DebugTimersSnapshot.h"

inline constexpr const wchar_t* BgRunnerClassName = L"BgRun.BgRunner";

// Lends the workers of the pool to one task source and takes them back. Lives as long as the queue
// or multi-queue that owns it; not reference counted.
class PELM_EXPORT IGenericTasksQueueProcessesAdjuster {
public:
    // count free workers for any task; too few free workers is an internal error.
    virtual void AddProcesses(int count) = 0;
    // One free worker dedicated to the tasks of the id.
    virtual void AddProcessForTask(int taskId) = 0;
    virtual int GetProcessesCount() = 0;
    // Reserves workers for release, idle ones first; whether count were reserved.
    virtual bool LockProcesses(int count, bool onlyIdle) = 0;
    virtual int GetLockedProcessesCount() const = 0;
    virtual void ReleaseAllLockedIdleProcesses() = 0;
    virtual void UnlockProcesses(int count) = 0;
    // Gives the worker dedicated to the id back when it has nothing more to do for it.
    virtual bool TryReleaseProcessForTask(int taskId) = 0;
    virtual void ReleaseAllProcesses(bool cancelRunningTasks, bool terminateProcesses) = 0;

protected:
    ~IGenericTasksQueueProcessesAdjuster() {}
};

typedef PObj::CArray<PObj::CPtr<IGenericTask>> CGenericTaskArray;

// A batch of tasks run by the workers lent to it. Out arrays of tasks and ids are appended to.
class PELM_EXPORT IGenericTasksQueue : public virtual PObj::IObject {
public:
    // The arrays have one length; tasks are serialised now.
    virtual void QueueNewTasks(const CGenericTaskArray& tasks, const PObj::CArray<int>& ids) = 0;
    // Finished tasks in the order they finished; timers, when given, get one entry (or null) per task.
    virtual void GetReadyTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                               PObj::CPointerArray<CDebugTimersSnapshot>* timers) = 0;
    // Failed tasks with their error texts; restarts ended workers first. Creator thread only.
    virtual void GetFailedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                                PObj::CArray<PObj::CUnicodeString>& errors,
                                PObj::CPointerArray<CDebugTimersSnapshot>* timers) = 0;
    virtual int GetNotStartedTasksCount() const = 0;
    virtual bool HasNotStartedTasks() const = 0;
    // Tasks waiting or running (collected or not, finished and failed ones do not count).
    virtual bool HasNotCompletedTasks() const = 0;
    // Takes the waiting tasks out of the queue.
    virtual void GetNotStartedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids) = 0;
    // The arrays are replaced.
    virtual void GetRunningTasksPercentages(PObj::CArray<int>& ids, PObj::CArray<int>& percentages,
                                            int& notStartedCount, int& finishedCount) const = 0;
    virtual void GetRunningTasksExtraInfo(PObj::CArray<int>& ids, PObj::CArray<PObj::CPtr<PObj::IObject>>& information,
                                          PObj::CArray<int>& percentages) const = 0;
    virtual void MoveTaskToHeadOfQueue(int taskId) = 0;
    // Creator thread only. Hands back the matching tasks that never started or run autonomously;
    // the running ones come back later as ready or failed.
    virtual void CancelTasksId(int taskId, CGenericTaskArray& tasks, PObj::CArray<int>& ids) = 0;
    virtual void CancelAllTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids) = 0;
    // Failures outside tasks, each text handed out once; the array is replaced.
    virtual void GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors) = 0;
    virtual void GetTotalDebugTimers(CDebugTimersSnapshot& total) const = 0;
    virtual IGenericTasksQueueProcessesAdjuster* GetProcessAdjuster() = 0;
    ~IGenericTasksQueue() override {}

    void GetReadyTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids) { GetReadyTasks(tasks, ids, nullptr); }
    void GetFailedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids, PObj::CArray<PObj::CUnicodeString>& errors)
    {
        GetFailedTasks(tasks, ids, errors, nullptr);
    }
};

// Several queues sharing one set of workers, asked in turn.
class PELM_EXPORT IGenericTasksMultiQueue : public virtual PObj::IObject {
public:
    // The new queue's index; a deleted queue's index may be given again.
    virtual int AddNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask, IUICallback* callback) = 0;
    virtual void DeleteTaskQueue(IGenericTasksQueue* queue, bool cancelRunningTasks) = 0;
    virtual IGenericTasksQueue* GetQueue(int index) = 0;
    virtual void MoveTaskToHeadOfQueue(int taskId) = 0;
    virtual void GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors) = 0;
    virtual IGenericTasksQueueProcessesAdjuster* GetProcessAdjuster() = 0;
    ~IGenericTasksMultiQueue() override {}
};

class PELM_EXPORT IBgRunner : public virtual PObj::IObject {
public:
    // Once; count >= 0. Starts the RPC server and count workers.
    virtual void Initialize(int processCount, const CSynchronizeOptions* options, TBgExecProcessorType processorType) = 0;
    virtual int GetCurrentProcessesCount() const = 0;
    virtual void StartNewProcesses(int count) = 0;
    virtual void StopOneNotUsedProcess() = 0;
    virtual bool RestartTerminatedProcesses() = 0;
    virtual void ForgetTerminatedProcesses() = 0;
    virtual bool IsAllProcessesInBatchAutonomousState() const = 0;
    // Hands the task once to every free worker; false with the errors when some failed.
    virtual bool RunTaskOnNotUsedProcesses(const IGenericTask* task, PObj::CArray<PObj::CUnicodeString>& errors,
                                           IUICallback* callback) = 0;
    virtual PObj::CPtr<IGenericTasksQueue> CreateNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask,
                                                              bool collectDebugTimers, IUICallback* callback) = 0;
    virtual PObj::CPtr<IGenericTasksMultiQueue> CreateNewTaskMultiQueue(bool collectDebugTimers) = 0;
    virtual bool HasNotUsedProcesses() const = 0;
    virtual int GetNotUsedProcessesCount() const = 0;
    ~IBgRunner() override {}
};

namespace BE {

class CProcessesHolder;
class CBgRunner;

// The queues' way to their executor: cleared when the executor goes.
class PELM_EXPORT CBgRunnerPtr : public virtual PObj::IObject {
public:
    explicit CBgRunnerPtr(CBgRunner* runner);
    CBgRunner* GetPtr() const { return runner; }
    void RemovePtr();

private:
    CBgRunner* runner;
};

class PELM_EXPORT CBgRunner : public IBgRunner {
public:
    CBgRunner();
    ~CBgRunner() override;

    void Initialize(int processCount, const CSynchronizeOptions* options, TBgExecProcessorType processorType) override;
    int GetCurrentProcessesCount() const override;
    void StartNewProcesses(int count) override;
    void StopOneNotUsedProcess() override;
    bool RestartTerminatedProcesses() override;
    void ForgetTerminatedProcesses() override;
    bool IsAllProcessesInBatchAutonomousState() const override;
    bool RunTaskOnNotUsedProcesses(const IGenericTask* task, PObj::CArray<PObj::CUnicodeString>& errors,
                                   IUICallback* callback) override;
    PObj::CPtr<IGenericTasksQueue> CreateNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask,
                                                      bool collectDebugTimers, IUICallback* callback) override;
    PObj::CPtr<IGenericTasksMultiQueue> CreateNewTaskMultiQueue(bool collectDebugTimers) override;
    bool HasNotUsedProcesses() const override;
    int GetNotUsedProcessesCount() const override;

    // The pool; internal error before Initialize.
    CProcessesHolder& GetProcessesHolder() const;

private:
    PObj::CPtr<CBgRunnerPtr> backPointer;
    CProcessesHolder* pool;
};

}  // namespace BE

namespace MessagePendingTools {

// Serves pending events without waiting and counts long operations; no progress dialog.
class PELM_EXPORT CDefaultUICallback : public IUICallback {
public:
    void MessagePending(bool flag) override;
    void BeginLongOperation(const PObj::CUnicodeString& text) override;
    void EndLongOperation() override;
    bool HasActiveLongOperation() const override;
    void RestoreWaitCursorIfNeeded() override {}
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& text) override;

private:
    int activeLongOperations = 0;
};

}  // namespace MessagePendingTools
