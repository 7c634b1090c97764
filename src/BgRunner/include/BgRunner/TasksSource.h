// What a worker serves: the source of its tasks. The calls handler asks the source of each worker
// for tasks and hands it results, progress and failures; the pool attaches and detaches workers.
// Process ids are the workers' system ids; task id -1 stands for no (or any) task.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "Toolset/Objects/BufferedObject.h"

namespace BE {

// Not reference counted: the owner keeps a source alive while workers are attached to it. No
// operation may call the pool or the calls handler while it holds a lock of the source.
class PELM_EXPORT ITasksSource {
public:
    // The process's next task (true) or none (false, task null). withContext: the task runs in the
    // source's context.
    virtual bool GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext) = 0;
    virtual void SaveCompleteTask(int processId, const CBufferedObject* task, const CBufferedObject* debugTimers) = 0;
    virtual void NotifyEnteredAutonomousState(int processId) = 0;
    // True: the source took the error; false: it goes to the process-wide error store.
    virtual bool NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                           const CBufferedObject* debugTimers) = 0;
    virtual void ReportTaskPercentage(int processId, int percentage) = 0;
    virtual void ReportTaskExtraInfo(int processId, const CBufferedObject* information) = 0;
    virtual PObj::CPtr<const CBufferedObject> GetContext(int processId) = 0;
    virtual PObj::CUnicodeString GetContextId(int processId) = 0;
    virtual void GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const = 0;
    virtual bool NeedCollectDebugTimers() const = 0;
    virtual bool IsCancelled(int processId) const = 0;
    virtual void OnProcessAttach(int processId, int taskId) = 0;
    virtual void OnProcessDetach(int processId, int exitCode) = 0;
    virtual bool LockProcesses(int count, bool onlyIdle) = 0;
    virtual int GetLockedProcessesCount() const = 0;
    virtual bool FindLockedIdleProcess(int& processId) = 0;
    virtual void UnlockProcesses(int count) = 0;
    virtual bool CheckIfTaskProcessIsFree(int taskId, int& processId) const = 0;

protected:
    ~ITasksSource() {}
};

}  // namespace BE
