// The multi-queue: several task queues sharing the workers lent to it, asked in turn.
#include "BgRunner/TasksQueue.h"

#include "BgRunner/Server.h"

namespace BE {

CTasksMultiQueue::CTasksMultiQueue(CBgRunnerPtr* runner, bool collectDebugTimers)
    : collectDebugTimers(collectDebugTimers), runnerPointer(runner), adjuster(nullptr), rotation(-1)
{
    if (runner == nullptr)
        POBJ_INTERNAL_ERROR();
    adjuster = new CTasksQueueProcessesAdjuster(runner, this);
}

CTasksMultiQueue::~CTasksMultiQueue()
{
    delete adjuster;
}

CTasksQueue* CTasksMultiQueue::slot(int index) const
{
    if (index < 0 || index >= queues.Size() || !queues[index])
        POBJ_INTERNAL_ERROR();
    return queues[index].Ptr();
}

CTasksQueue* CTasksMultiQueue::currentQueue(int processId) const
{
    int position = processes.GetFirstPosition(processId);
    if (position == -1)
        return nullptr;
    int index = processes.GetValue(position).currentQueue;
    return index == -1 ? nullptr : slot(index);
}

bool CTasksMultiQueue::isIdle(const CProcessInfo& info, int processId) const
{
    return info.currentQueue == -1 || slot(info.currentQueue)->IsIdleProcess(processId);
}

// --- the task source --------------------------------------------------------------------------

bool CTasksMultiQueue::GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext)
{
    task.Release();
    withContext = false;
    PObj::CCriticalSectionLock guard(lock, true);
    int position = processes.GetFirstPosition(processId);
    if (position == -1)
        POBJ_INTERNAL_ERROR();
    CProcessInfo& info = processes.GetValue(position);
    info.cancelled = false;
    info.currentQueue = -1;
    if (info.locked || queues.IsEmpty())
        return false;
    const int count = queues.Size();
    const int start = rotation == -1 ? 0 : (rotation + 1) % count;
    for (int i = 0; i < count; i++) {
        const int index = (start + i) % count;
        rotation = index;
        if (queues[index] && queues[index]->GetNewTask(processId, task, withContext)) {
            info.currentQueue = index;
            return true;
        }
    }
    return false;
}

void CTasksMultiQueue::SaveCompleteTask(int processId, const CBufferedObject* finished, const CBufferedObject* debugTimers)
{
    {
        PObj::CCriticalSectionLock guard(lock, true);
        if (CTasksQueue* queue = currentQueue(processId)) {
            queue->SaveCompleteTask(processId, finished, debugTimers);
            return;
        }
    }
    // Its queue is gone: the result is dropped like any other source drops one.
    LoadTask(finished)->RemoveTemporaryData();
}

void CTasksMultiQueue::NotifyEnteredAutonomousState(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueue* queue = currentQueue(processId))
        queue->NotifyEnteredAutonomousState(processId);
}

bool CTasksMultiQueue::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                                 const CBufferedObject* debugTimers)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueue* queue = currentQueue(processId))
        return queue->NotifyCatchUnhandledError(processId, text, debugTimers);
    // No queue takes it: the process's errors storage keeps it.
    return false;
}

void CTasksMultiQueue::ReportTaskPercentage(int processId, int percentage)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueue* queue = currentQueue(processId))
        queue->ReportTaskPercentage(processId, percentage);
}

void CTasksMultiQueue::ReportTaskExtraInfo(int processId, const CBufferedObject* information)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueue* queue = currentQueue(processId))
        queue->ReportTaskExtraInfo(processId, information);
}

PObj::CPtr<const CBufferedObject> CTasksMultiQueue::GetContext(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CTasksQueue* queue = currentQueue(processId);
    if (queue == nullptr)
        POBJ_INTERNAL_ERROR();
    return queue->GetContext(processId);
}

PObj::CUnicodeString CTasksMultiQueue::GetContextId(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CTasksQueue* queue = currentQueue(processId);
    if (queue == nullptr)
        POBJ_INTERNAL_ERROR();
    return queue->GetContextId(processId);
}

void CTasksMultiQueue::GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const
{
    ids.DeleteAll();
    PObj::CCriticalSectionLock guard(lock, true);
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos)) {
        int index = processes.GetValue(pos).currentQueue;
        if (index == -1)
            continue;
        PObj::CArray<PObj::CUnicodeString> own;
        slot(index)->GetAllContextIds(own);
        ids.Add(own);
    }
}

bool CTasksMultiQueue::NeedCollectDebugTimers() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return collectDebugTimers;
}

bool CTasksMultiQueue::IsCancelled(int processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    int position = processes.GetFirstPosition(processId);
    if (position == -1)
        return false;
    const CProcessInfo& info = processes.GetValue(position);
    if (info.currentQueue == -1)
        return info.cancelled;
    return slot(info.currentQueue)->IsCancelled(processId);
}

void CTasksMultiQueue::OnProcessAttach(int processId, int taskId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (processes.Has(processId))
        POBJ_INTERNAL_ERROR();
    CProcessInfo info;
    info.taskId = taskId;
    processes.Set(processId, info);
    for (int i = 0; i < queues.Size(); i++)
        if (queues[i])
            queues[i]->OnProcessAttach(processId, taskId);
}

void CTasksMultiQueue::OnProcessDetach(int processId, int exitCode)
{
    PObj::CCriticalSectionLock guard(lock, true);
    bool attached = processes.Has(processId);
    if (attached) {
        for (int i = 0; i < queues.Size(); i++)
            if (queues[i])
                queues[i]->OnProcessDetach(processId, exitCode);
        processes.Delete(processId);
    }
    if (!attached)
        POBJ_INTERNAL_ERROR();
}

bool CTasksMultiQueue::LockProcesses(int count, bool onlyIdle)
{
    PObj::CCriticalSectionLock guard(lock, true);
    int locked = 0;
    for (int pass = 0; pass < (onlyIdle ? 1 : 2); pass++) {
        for (int pos = processes.GetFirstPosition(); pos != -1 && locked < count; pos = processes.GetNextPosition(pos)) {
            CProcessInfo& info = processes.GetValue(pos);
            if (info.locked || (pass == 0 && !isIdle(info, processes.GetKey(pos))))
                continue;
            info.locked = true;
            locked++;
        }
    }
    return locked == count;
}

int CTasksMultiQueue::GetLockedProcessesCount() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    int count = 0;
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos))
        if (processes.GetValue(pos).locked)
            count++;
    return count;
}

bool CTasksMultiQueue::FindLockedIdleProcess(int& processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos)) {
        const CProcessInfo& info = processes.GetValue(pos);
        if (info.locked && isIdle(info, processes.GetKey(pos))) {
            processId = processes.GetKey(pos);
            return true;
        }
    }
    return false;
}

void CTasksMultiQueue::UnlockProcesses(int count)
{
    {
        PObj::CCriticalSectionLock guard(lock, true);
        if (GetLockedProcessesCount() < count)
            POBJ_INTERNAL_ERROR();
        int unlocked = 0;
        for (bool idle : {false, true}) {
            for (int pos = processes.GetFirstPosition(); pos != -1 && unlocked < count;
                 pos = processes.GetNextPosition(pos)) {
                CProcessInfo& info = processes.GetValue(pos);
                if (!info.locked || isIdle(info, processes.GetKey(pos)) != idle)
                    continue;
                info.locked = false;
                unlocked++;
            }
        }
    }
    WakeWorkersWaitingForTasks();
}

bool CTasksMultiQueue::CheckIfTaskProcessIsFree(int taskId, int& processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    processId = -1;
    for (int i = 0; i < queues.Size(); i++) {
        if (!queues[i])
            continue;
        int found = -1;
        bool free = queues[i]->CheckIfTaskProcessIsFree(taskId, found);
        int position = processes.GetFirstPosition(found);
        if (position == -1 || processes.GetValue(position).taskId != taskId || (processId != -1 && found != processId))
            POBJ_INTERNAL_ERROR();
        processId = found;
        if (!free)
            return false;
    }
    return true;
}

// --- the client interface ---------------------------------------------------------------------

int CTasksMultiQueue::AddNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask, IUICallback* callback)
{
    PObj::CPtr<CTasksQueue> queue(new CTasksQueue(runnerPointer, context, initTask, callback, collectDebugTimers, false));
    PObj::CCriticalSectionLock guard(lock, true);
    int index = 0;
    while (index < queues.Size() && queues[index])
        index++;
    if (index == queues.Size())
        queues.Add(queue);
    else
        queues[index] = queue;
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos))
        queue->OnProcessAttach(processes.GetKey(pos), processes.GetValue(pos).taskId);
    return index;
}

void CTasksMultiQueue::DeleteTaskQueue(IGenericTasksQueue* queue, bool cancelRunningTasks)
{
    PObj::CCriticalSectionLock guard(lock, true);
    int found = -1;
    for (int i = 0; i < queues.Size(); i++) {
        if (!queues[i] || static_cast<IGenericTasksQueue*>(queues[i].Ptr()) != queue)
            continue;
        if (found != -1)
            POBJ_INTERNAL_ERROR();
        found = i;
    }
    if (found == -1)
        POBJ_INTERNAL_ERROR();
    queues[found].Release();
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos)) {
        CProcessInfo& info = processes.GetValue(pos);
        if (info.currentQueue != found)
            continue;
        info.currentQueue = -1;
        info.cancelled = cancelRunningTasks;
    }
}

IGenericTasksQueue* CTasksMultiQueue::GetQueue(int index)
{
    PObj::CCriticalSectionLock guard(lock, true);
    return slot(index);
}

void CTasksMultiQueue::MoveTaskToHeadOfQueue(int taskId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int i = 0; i < queues.Size(); i++)
        if (queues[i])
            queues[i]->MoveTaskToHeadOfQueue(taskId);
}

void CTasksMultiQueue::GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors)
{
    errors.DeleteAll();
    PObj::CCriticalSectionLock guard(lock, true);
    for (int i = 0; i < queues.Size(); i++) {
        if (!queues[i])
            continue;
        PObj::CArray<PObj::CUnicodeString> own;
        queues[i]->GetCommonErrors(own);
        errors.Add(own);
    }
}

IGenericTasksQueueProcessesAdjuster* CTasksMultiQueue::GetProcessAdjuster()
{
    return adjuster;
}

}  // namespace BE
