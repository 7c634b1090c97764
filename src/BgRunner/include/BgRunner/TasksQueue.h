// The task sources of the executor: the task queue with its list node, the process adjuster, the
// multi-queue and the per-process source.
#pragma once

#include "BgRunner/BgRunner.h"
#include "BgRunner/TasksSource.h"
#include "PObj/CriticalSection.h"
#include "PObj/HashTable.h"
#include "PObj/List.h"
#include "PObj/Map.h"
#include "Toolset/Extensions/DualMap.h"

namespace BE {

// Section and value of the longest wait of a cancellation for running tasks, in milliseconds.
inline constexpr const wchar_t* CancelWaitSection = L"BackgroundExecutor";
// The value is in milliseconds, so a setting of 5000 means five seconds. The name is part of the
// settings format: changing it makes an existing setting go unread.
inline constexpr const wchar_t* CancelWaitValue = L"CancelWaitMilliseconds";
// Half a minute: 30000 / 1000 = 30 seconds. Being unsigned, it cannot express a negative wait.
inline constexpr unsigned DefaultCancelWaitMilliseconds = 30000;

// A new "BE.BufferedObject" holding the object; internal error when it cannot be made.
PELM_EXPORT PObj::CPtr<CBufferedObject> MakeBuffer(const PObj::IObject* object);
// The buffer's object rebuilt as a task; internal error when that fails.
PELM_EXPORT PObj::CPtr<IGenericTask> LoadTask(const CBufferedObject* buffer);

// Declared ahead because the list type names the node, while the node's own base class names both
// the node and the list.
class CTasksQueueListNode;
typedef PObj::CList<CTasksQueueListNode> CTasksQueueList;

// One task of a queue with everything known about it. The base class makes it a link in a list, so
// a node moves between the queue's lists without its buffers being copied. Most fields are public
// with no lock of their own, so the owning queue has to guard them.
class PELM_EXPORT CTasksQueueListNode : public PObj::CListNode<CTasksQueueListNode, CTasksQueueList> {
public:
    // The numbers are fixed explicitly and the state field holds them as a plain int, so the
    // compiler does not stop a value outside this range from being stored there.
    enum TState { S_NotStarted = 0, S_Running = 1, S_Autonomous = 2, S_Done = 3, S_Failed = 4 };

    // The task is required.
    explicit CTasksQueueListNode(const CBufferedObject* task);
    ~CTasksQueueListNode() override {}

    // Returns a counted pointer, so a caller may keep the buffer after the node has been deleted.
    PObj::CPtr<const CBufferedObject> GetTask() const { return task; }
    PObj::CPtr<const CBufferedObject> GetTaskExtraInfo() const { return extraInfo; }
    PObj::CPtr<const CBufferedObject> GetTaskDebugTimers() const { return debugTimers; }
    // Keeps a reference to the caller's buffer and drops the previous one; only the latest report
    // remains. The buffer must therefore not be rewritten once it has been handed over.
    void SetTaskExtraInfo(const CBufferedObject* information) { extraInfo = information; }
    void SetTaskDebugTimers(const CBufferedObject* timers) { debugTimers = timers; }

    // Stays -1 until an id is assigned. As -1 elsewhere means no task or any task, a real task
    // cannot use it as its id.
    int taskId = -1;
    int state = S_NotStarted;
    int percentage = 0;
    PObj::CUnicodeString errorText;

private:
    // Given in the constructor and without a setter, unlike the two buffers below, which arrive
    // later and are null until then.
    PObj::CPtr<const CBufferedObject> task;
    PObj::CPtr<const CBufferedObject> debugTimers;
    PObj::CPtr<const CBufferedObject> extraInfo;
};

class CTasksQueue;

// Joins one task source to the executor's pool. Moving workers goes through the pool, while
// questions about locks and cancellation go to the source. It keeps no worker list of its own, so
// there is nothing here to bring into step when workers come or go.
class PELM_EXPORT CTasksQueueProcessesAdjuster : public IGenericTasksQueueProcessesAdjuster {
public:
    CTasksQueueProcessesAdjuster(CBgRunnerPtr* runner, ITasksSource* source);
    virtual ~CTasksQueueProcessesAdjuster() {}

    void AddProcesses(int count) override;
    void AddProcessForTask(int taskId) override;
    int GetProcessesCount() override;
    // A count below 1 succeeds at once without asking the source: LockProcesses(0, true) returns
    // true.
    bool LockProcesses(int count, bool onlyIdle) override;
    int GetLockedProcessesCount() const override;
    void ReleaseAllLockedIdleProcesses() override;
    void UnlockProcesses(int count) override;
    // False means that the source did not report the task's worker as free, and nothing has been
    // released.
    bool TryReleaseProcessForTask(int taskId) override;
    void ReleaseAllProcesses(bool cancelRunningTasks, bool terminateProcesses) override;

private:
    // The executor, held while the pool is used; internal error once it is gone.
    PObj::CPtr<IBgRunner> runnerOrError(CBgRunner*& runner) const;
    // Gives one worker back to the pool, passing along whether the source regards that worker as
    // cancelled.
    void release(int processId);

    PObj::CPtr<CBgRunnerPtr> runnerPointer;
    // A bare pointer, since sources are not reference counted: the source has to outlive the
    // adjuster.
    ITasksSource* source;
};

// A queue with two faces: the task source answers the workers, and the client interface adds tasks
// and collects results. Both work on the same lists and process records, which is why the class
// has one lock for all of them.
class PELM_EXPORT CTasksQueue : public ITasksSource, public IGenericTasksQueue {
public:
    // Process flag words.
    enum TProcessFlags : unsigned {
        // Each flag is a separate bit, so one word holds several at once. An initialized, idle and
        // locked process has 2 + 8 + 16 = 26; clearing the idle bit leaves 18, still initialized
        // and locked. A new flag needs the next free power of two, 64.
        PF_CancelRequested = 1,
        PF_Initialized = 2,
        PF_InitializationFailed = 4,
        PF_Idle = 8,
        PF_Locked = 16,
        PF_Dedicated = 32,
    };

    // makeAdjuster decides whether the queue gets its own process adjuster. The executor passes
    // true for a standalone queue; the multi-queue has an adjuster member for itself.
    CTasksQueue(CBgRunnerPtr* runner, const PObj::IObject* context, const IGenericTask* initTask, IUICallback* callback,
                bool collectDebugTimers, bool makeAdjuster);
    ~CTasksQueue() override;

    // The task source.
    bool GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext) override;
    void SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers) override;
    void NotifyEnteredAutonomousState(int processId) override;
    bool NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                   const CBufferedObject* debugTimers) override;
    void ReportTaskPercentage(int processId, int percentage) override;
    void ReportTaskExtraInfo(int processId, const CBufferedObject* information) override;
    PObj::CPtr<const CBufferedObject> GetContext(int processId) override;
    PObj::CUnicodeString GetContextId(int processId) override;
    void GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const override;
    bool NeedCollectDebugTimers() const override;
    // The adjuster asks this just before it releases a worker and hands the answer to the pool, so
    // it must still be answerable while the worker is attached.
    bool IsCancelled(int processId) const override;
    // taskId is -1 when workers were added by count, and the task's id when one was added for that
    // task.
    void OnProcessAttach(int processId, int taskId) override;
    void OnProcessDetach(int processId, int exitCode) override;
    bool LockProcesses(int count, bool onlyIdle) override;
    int GetLockedProcessesCount() const override;
    // The adjuster calls this in a loop, releasing each process found, until it returns false. A
    // released process must therefore no longer be found, or the loop would not end.
    bool FindLockedIdleProcess(int& processId) override;
    void UnlockProcesses(int count) override;
    // When this returns true for a task, processId must name its worker, because the adjuster
    // releases that id without a further check.
    bool CheckIfTaskProcessIsFree(int taskId, int& processId) const override;
    bool IsIdleProcess(int processId) const;

    // The client interface.
    void QueueNewTasks(const CGenericTaskArray& tasks, const PObj::CArray<int>& ids) override;
    void GetReadyTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                       PObj::CPointerArray<CDebugTimersSnapshot>* timers) override;
    void GetFailedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids, PObj::CArray<PObj::CUnicodeString>& errors,
                        PObj::CPointerArray<CDebugTimersSnapshot>* timers) override;
    int GetNotStartedTasksCount() const override;
    bool HasNotStartedTasks() const override;
    bool HasNotCompletedTasks() const override;
    void GetNotStartedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids) override;
    void GetRunningTasksPercentages(PObj::CArray<int>& ids, PObj::CArray<int>& percentages, int& notStartedCount,
                                    int& finishedCount) const override;
    void GetRunningTasksExtraInfo(PObj::CArray<int>& ids, PObj::CArray<PObj::CPtr<PObj::IObject>>& information,
                                  PObj::CArray<int>& percentages) const override;
    void MoveTaskToHeadOfQueue(int taskId) override;
    void CancelTasksId(int taskId, CGenericTaskArray& tasks, PObj::CArray<int>& ids) override;
    void CancelAllTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids) override;
    void GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors) override;
    void GetTotalDebugTimers(CDebugTimersSnapshot& total) const override;
    IGenericTasksQueueProcessesAdjuster* GetProcessAdjuster() override;

    using IGenericTasksQueue::GetFailedTasks;
    using IGenericTasksQueue::GetReadyTasks;

private:
    // Returns a reference, so flags can be set or cleared in place; the const overload below
    // returns a copy and cannot change a record.
    unsigned& word(int processId);
    unsigned word(int processId) const;
    CTasksQueueListNode* runningNode(int processId) const;
    void checkCreatorThread() const;
    void restartTerminatedProcesses();
    void cancel(int taskId, CGenericTaskArray& tasks, PObj::CArray<int>& ids);
    // Rebuilds the nodes' tasks into the arrays and deletes the nodes.
    void handOut(CTasksQueueList& nodes, CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                 PObj::CArray<PObj::CUnicodeString>* errors, PObj::CPointerArray<CDebugTimersSnapshot>* timers,
                 bool withTimers);
    // Takes the node by const reference, so gathering timers leaves the node itself unchanged.
    void collectTimers(const CTasksQueueListNode& node, PObj::CPointerArray<CDebugTimersSnapshot>* timers);
    void fail(CTasksQueueListNode* node, int processId, const PObj::CUnicodeString& text,
              const CBufferedObject* debugTimers);

    bool collectDebugTimers;
    // Points to the back pointer and not to the executor, so a queue does not keep the executor
    // alive.
    PObj::CPtr<CBgRunnerPtr> runnerPointer;
    CTasksQueueProcessesAdjuster* adjuster;
    PObj::CPtr<IUICallback> callback;
    unsigned creatorThread;
    CTasksQueueList notStarted;
    CTasksQueueList running;
    CTasksQueueList done;
    CTasksQueueList failed;
    PObj::CPtr<CBufferedObject> context;
    PObj::CUnicodeString contextId;
    // Finds a node by process id without searching the running list. The pointers are bare, so an
    // entry must be removed before its node is deleted or handed out.
    PObj::CMap<int, CTasksQueueListNode*> runningMap;
    // One word of TProcessFlags bits for each process id.
    PObj::CMap<int, unsigned> processes;
    PObjExt::CDualMap<int, int> dedication;
    PObj::CPtr<CBufferedObject> initTask;
    PObj::CArray<PObj::CUnicodeString> commonErrors;
    CDebugTimersSnapshot totalDebugTimers;
    // Mutable so that const queries can take it too. It must be released before the pool or the
    // calls handler is called, since the pool in turn attaches and detaches workers here.
    mutable PObj::CCriticalSection lock;
};

// Offers several queues to the pool as a single source, so a worker lent once can serve tasks of
// different queues. For each process it records the queue it is on, and the queues themselves hold
// the tasks.
class PELM_EXPORT CTasksMultiQueue : public ITasksSource, public IGenericTasksMultiQueue {
public:
    struct CProcessInfo {
        // An index into queues, not a pointer; -1 means that the process is on no queue.
        int currentQueue = -1;
        int taskId = -1;
        // Kept here for the whole source, apart from the flag words inside the individual queues.
        bool locked = false;
        bool cancelled = false;
    };

    CTasksMultiQueue(CBgRunnerPtr* runner, bool collectDebugTimers);
    ~CTasksMultiQueue() override;

    bool GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext) override;
    void SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers) override;
    void NotifyEnteredAutonomousState(int processId) override;
    bool NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                   const CBufferedObject* debugTimers) override;
    void ReportTaskPercentage(int processId, int percentage) override;
    void ReportTaskExtraInfo(int processId, const CBufferedObject* information) override;
    PObj::CPtr<const CBufferedObject> GetContext(int processId) override;
    PObj::CUnicodeString GetContextId(int processId) override;
    void GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const override;
    bool NeedCollectDebugTimers() const override;
    bool IsCancelled(int processId) const override;
    void OnProcessAttach(int processId, int taskId) override;
    void OnProcessDetach(int processId, int exitCode) override;
    bool LockProcesses(int count, bool onlyIdle) override;
    int GetLockedProcessesCount() const override;
    bool FindLockedIdleProcess(int& processId) override;
    void UnlockProcesses(int count) override;
    bool CheckIfTaskProcessIsFree(int taskId, int& processId) const override;

    int AddNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask, IUICallback* callback) override;
    void DeleteTaskQueue(IGenericTasksQueue* queue, bool cancelRunningTasks) override;
    IGenericTasksQueue* GetQueue(int index) override;
    void MoveTaskToHeadOfQueue(int taskId) override;
    void GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors) override;
    IGenericTasksQueueProcessesAdjuster* GetProcessAdjuster() override;

private:
    // The current queue of an attached process, or null when it has none.
    CTasksQueue* currentQueue(int processId) const;
    // Takes an index as stored in currentQueue, so a queue's position must keep its meaning while
    // a process record refers to it.
    CTasksQueue* slot(int index) const;
    bool isIdle(const CProcessInfo& info, int processId) const;

    bool collectDebugTimers;
    PObj::CPtr<CBgRunnerPtr> runnerPointer;
    CTasksQueueProcessesAdjuster* adjuster;
    // Counted pointers: a queue lives at least as long as its entry here.
    PObj::CArray<PObj::CPtr<CTasksQueue>> queues;
    PObj::CMap<int, CProcessInfo> processes;
    int rotation;
    mutable PObj::CCriticalSection lock;
};

// Hands one task once to every worker attached to it; only errors count.
class PELM_EXPORT CTaskForEachProcessSource : public ITasksSource {
public:
    // Packs the task into a buffer once; every worker that asks is given that same buffer.
    explicit CTaskForEachProcessSource(const IGenericTask* task);
    virtual ~CTaskForEachProcessSource() {}

    bool GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext) override;
    void SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers) override;
    void NotifyEnteredAutonomousState(int) override {}
    bool NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                   const CBufferedObject* debugTimers) override;
    void ReportTaskPercentage(int, int) override {}
    void ReportTaskExtraInfo(int, const CBufferedObject*) override {}
    // A null context agrees with GetNewTask, which reports withContext as false for its task.
    PObj::CPtr<const CBufferedObject> GetContext(int) override { return PObj::CPtr<const CBufferedObject>(); }
    PObj::CUnicodeString GetContextId(int) override { return PObj::CUnicodeString(); }
    void GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const override { ids.DeleteAll(); }
    bool NeedCollectDebugTimers() const override { return false; }
    bool IsCancelled(int) const override { return false; }
    void OnProcessAttach(int processId, int taskId) override;
    void OnProcessDetach(int processId, int exitCode) override;
    bool LockProcesses(int count, bool onlyIdle) override;
    // Locks do not exist in this source: none are counted or found, and an attempt to lock or
    // unlock raises an internal error.
    int GetLockedProcessesCount() const override { return 0; }
    bool FindLockedIdleProcess(int&) override { return false; }
    void UnlockProcesses(int count) override;
    bool CheckIfTaskProcessIsFree(int, int&) const override { return true; }

    // Counts the attached workers that have fetched the task, whether or not they have finished
    // it. The count falls again when such a worker detaches.
    int GetStartedProcessesCount() const;
    bool HasErrors() const;
    void GetErrors(PObj::CArray<PObj::CUnicodeString>& errors) const;

private:
    PObj::CPtr<CBufferedObject> task;
    // Ids of the workers that have already been given the task; this is what limits each to one
    // copy.
    PObj::CHashTable<int> startedProcesses;
    // Distinct texts only. They stay after the workers detach, so they can be read once the run is
    // over.
    PObj::CArray<PObj::CUnicodeString> errors;
    mutable PObj::CCriticalSection lock;
};

}  // namespace BE
