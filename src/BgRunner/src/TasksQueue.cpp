// The task queue: the source its workers take their tasks from, and its client interface.
#include "BgRunner/TasksQueue.h"

#include "BgRunner/ProcessesHolder.h"
#include "BgRunner/Server.h"
#include "PObj/PortLayer.h"
#include "PObj/Setup.h"
#include "PObj/TextForms.h"
#include "Toolset/Cocoa/MessagePendingTools.h"

namespace BE {

namespace {

bool holdsObject(const CBufferedObject* buffer)
{
    return buffer != nullptr && buffer->HasObject();
}

unsigned cancelWaitMilliseconds()
{
    PObj::CSetup<unsigned int> setting(CancelWaitSection, CancelWaitValue, DefaultCancelWaitMilliseconds);
    return setting.Get();
}

}  // namespace

CTasksQueueListNode::CTasksQueueListNode(const CBufferedObject* task) : task(task)
{
    if (task == nullptr)
        POBJ_INTERNAL_ERROR();
}

// --- construction -----------------------------------------------------------------------------

CTasksQueue::CTasksQueue(CBgRunnerPtr* runner, const PObj::IObject* contextObject, const IGenericTask* initTaskObject,
                         IUICallback* uiCallback, bool collectDebugTimers, bool makeAdjuster)
    : collectDebugTimers(collectDebugTimers),
      runnerPointer(runner),
      adjuster(nullptr),
      callback(uiCallback),
      creatorThread(static_cast<unsigned>(GetCurrentThreadId())),
      dedication(31)
{
    if (runner == nullptr)
        POBJ_INTERNAL_ERROR();
    if (makeAdjuster)
        adjuster = new CTasksQueueProcessesAdjuster(runner, this);
    try {
        if (contextObject != nullptr)
            context = MakeBuffer(contextObject);
        if (initTaskObject != nullptr)
            initTask = MakeBuffer(initTaskObject);
    } catch (...) {
        delete adjuster;
        throw;
    }
}

CTasksQueue::~CTasksQueue()
{
    delete adjuster;
}

// --- helpers ----------------------------------------------------------------------------------

unsigned& CTasksQueue::word(int processId)
{
    int position = processes.GetFirstPosition(processId);
    if (position == -1)
        POBJ_INTERNAL_ERROR();
    return processes.GetValue(position);
}

unsigned CTasksQueue::word(int processId) const
{
    int position = processes.GetFirstPosition(processId);
    if (position == -1)
        POBJ_INTERNAL_ERROR();
    return processes.GetValue(position);
}

CTasksQueueListNode* CTasksQueue::runningNode(int processId) const
{
    CTasksQueueListNode* node = nullptr;
    if (!runningMap.Lookup(processId, node))
        return nullptr;
    if (node->Parent() != &running)
        POBJ_INTERNAL_ERROR();
    return node;
}

void CTasksQueue::checkCreatorThread() const
{
    if (static_cast<unsigned>(GetCurrentThreadId()) != creatorThread)
        POBJ_INTERNAL_ERROR();
}

void CTasksQueue::fail(CTasksQueueListNode* node, int processId, const PObj::CUnicodeString& text,
                       const CBufferedObject* debugTimers)
{
    node->Detach();
    node->state = CTasksQueueListNode::S_Failed;
    node->errorText = text;
    if (debugTimers != nullptr)
        node->SetTaskDebugTimers(debugTimers);
    failed.AddLast(node);
    runningMap.Delete(processId);
}

// --- the task source --------------------------------------------------------------------------

bool CTasksQueue::GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& task, bool& withContext)
{
    task.Release();
    PObj::CCriticalSectionLock guard(lock, true);
    if (runningMap.Has(processId))
        POBJ_INTERNAL_ERROR();
    unsigned& flags = word(processId);
    unsigned old = flags;
    flags = (old & ~PF_CancelRequested) | PF_Idle;
    withContext = (old & PF_Initialized) != 0 || !initTask;
    if (notStarted.IsEmpty() || (old & (PF_InitializationFailed | PF_Locked)) != 0)
        return false;
    if ((old & PF_Initialized) == 0) {
        flags |= PF_Initialized;
        if (initTask) {
            flags &= ~PF_Idle;
            task = initTask.Ptr();
            withContext = false;
            return true;
        }
    }
    CTasksQueueListNode* node = notStarted.First();
    if ((old & PF_Dedicated) != 0) {
        int taskId = -1;
        if (!dedication.Lookup(processId, taskId))
            POBJ_INTERNAL_ERROR();
        while (node != nullptr && node->taskId != taskId)
            node = node->Next();
    }
    if (node == nullptr)
        return false;
    node->Detach();
    node->state = CTasksQueueListNode::S_Running;
    node->percentage = 0;
    running.AddLast(node);
    runningMap.Set(processId, node);
    flags &= ~PF_Idle;
    task = node->GetTask();
    return true;
}

void CTasksQueue::SaveCompleteTask(int processId, const CBufferedObject* finished, const CBufferedObject* debugTimers)
{
    CTasksQueueListNode* made = new CTasksQueueListNode(finished);
    made->SetTaskDebugTimers(debugTimers);
    made->state = CTasksQueueListNode::S_Done;
    made->percentage = 100;
    {
        PObj::CCriticalSectionLock guard(lock, true);
        CTasksQueueListNode* node = nullptr;
        try {
            node = runningNode(processId);
        } catch (...) {
            delete made;
            throw;
        }
        if (node != nullptr) {
            made->taskId = node->taskId;
            runningMap.Delete(processId);
            delete node;
            done.AddLast(made);
            return;
        }
    }
    // The initialisation task, or a task a cancellation took out: the result is dropped.
    delete made;
    LoadTask(finished)->RemoveTemporaryData();
}

void CTasksQueue::NotifyEnteredAutonomousState(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueueListNode* node = runningNode(processId))
        node->state = CTasksQueueListNode::S_Autonomous;
}

bool CTasksQueue::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                            const CBufferedObject* debugTimers)
{
    PObj::CCriticalSectionLock guard(lock, true);
    unsigned& flags = word(processId);
    if ((flags & PF_Initialized) == 0)
        return false;
    if (CTasksQueueListNode* node = runningNode(processId)) {
        fail(node, processId, text, debugTimers);
        return true;
    }
    // Outside any task of this queue. Without an initialisation task this follows a task that a
    // cancellation took out: the error goes to the process's errors storage.
    if (!holdsObject(initTask))
        return false;
    if (!commonErrors.Has(text))
        commonErrors.Add(text);
    flags |= PF_InitializationFailed;
    return true;
}

void CTasksQueue::ReportTaskPercentage(int processId, int percentage)
{
    if (static_cast<unsigned>(percentage) > 100u)
        POBJ_INTERNAL_ERROR();
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueueListNode* node = runningNode(processId))
        node->percentage = percentage;
}

void CTasksQueue::ReportTaskExtraInfo(int processId, const CBufferedObject* information)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueueListNode* node = runningNode(processId))
        node->SetTaskExtraInfo(information);
}

PObj::CPtr<const CBufferedObject> CTasksQueue::GetContext(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    word(processId);
    return PObj::CPtr<const CBufferedObject>(context.Ptr());
}

PObj::CUnicodeString CTasksQueue::GetContextId(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    word(processId);
    return contextId;
}

void CTasksQueue::GetAllContextIds(PObj::CArray<PObj::CUnicodeString>& ids) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    ids.DeleteAll();
    if (!contextId.IsEmpty())
        ids.Add(contextId);
}

bool CTasksQueue::NeedCollectDebugTimers() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return collectDebugTimers;
}

bool CTasksQueue::IsCancelled(int processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return (word(processId) & PF_CancelRequested) != 0;
}

bool CTasksQueue::IsIdleProcess(int processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return (word(processId) & PF_Idle) != 0;
}

void CTasksQueue::OnProcessAttach(int processId, int taskId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    unsigned flags = 0;
    if (taskId != -1) {
        if (dedication.HasFirst(processId) || dedication.HasSecond(taskId))
            POBJ_INTERNAL_ERROR();
        flags = PF_Dedicated;
        dedication.Set(processId, taskId);
    }
    if (processes.Has(processId)) {
        if (taskId != -1)
            dedication.DeleteFirst(processId);
        POBJ_INTERNAL_ERROR();
    }
    processes.Set(processId, flags);
}

void CTasksQueue::OnProcessDetach(int processId, int exitCode)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CTasksQueueListNode* node = runningNode(processId)) {
        PObj::CUnicodeString text = L"Background process was terminated with code 0x";
        text += PObj::UnicodeStr(static_cast<unsigned>(exitCode), 16);
        fail(node, processId, text, nullptr);
    }
    unsigned flags = word(processId);
    processes.Delete(processId);
    if ((flags & PF_Dedicated) != 0 && !dedication.DeleteFirst(processId))
        POBJ_INTERNAL_ERROR();
}

bool CTasksQueue::LockProcesses(int count, bool onlyIdle)
{
    PObj::CCriticalSectionLock guard(lock, true);
    int locked = 0;
    for (int pass = 0; pass < (onlyIdle ? 1 : 2); pass++) {
        for (int pos = processes.GetFirstPosition(); pos != -1 && locked < count; pos = processes.GetNextPosition(pos)) {
            unsigned& flags = processes.GetValue(pos);
            if ((flags & PF_Locked) != 0 || (pass == 0 && (flags & PF_Idle) == 0))
                continue;
            flags |= PF_Locked;
            locked++;
        }
    }
    return locked == count;
}

int CTasksQueue::GetLockedProcessesCount() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    int count = 0;
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos))
        if ((processes.GetValue(pos) & PF_Locked) != 0)
            count++;
    return count;
}

bool CTasksQueue::FindLockedIdleProcess(int& processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos)) {
        if ((processes.GetValue(pos) & (PF_Locked | PF_Idle)) == (PF_Locked | PF_Idle)) {
            processId = processes.GetKey(pos);
            return true;
        }
    }
    return false;
}

void CTasksQueue::UnlockProcesses(int count)
{
    {
        PObj::CCriticalSectionLock guard(lock, true);
        if (GetLockedProcessesCount() < count)
            POBJ_INTERNAL_ERROR();
        int unlocked = 0;
        for (unsigned idle : {0u, static_cast<unsigned>(PF_Idle)}) {
            for (int pos = processes.GetFirstPosition(); pos != -1 && unlocked < count;
                 pos = processes.GetNextPosition(pos)) {
                unsigned& flags = processes.GetValue(pos);
                if ((flags & PF_Locked) == 0 || (flags & PF_Idle) != idle)
                    continue;
                flags &= ~PF_Locked;
                unlocked++;
            }
        }
    }
    WakeWorkersWaitingForTasks();
}

bool CTasksQueue::CheckIfTaskProcessIsFree(int taskId, int& processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (!dedication.ReverseLookup(taskId, processId))
        POBJ_INTERNAL_ERROR();
    for (const CTasksQueueListNode* node = notStarted.First(); node != nullptr; node = node->Next())
        if (node->taskId == taskId)
            return false;
    for (int pos = runningMap.GetFirstPosition(); pos != -1; pos = runningMap.GetNextPosition(pos))
        if (runningMap.GetValue(pos)->taskId == taskId)
            return runningMap.GetKey(pos) != processId;
    return true;
}

// --- the client interface ---------------------------------------------------------------------

void CTasksQueue::collectTimers(const CTasksQueueListNode& node, PObj::CPointerArray<CDebugTimersSnapshot>* timers)
{
    PObj::CPtr<const CBufferedObject> buffer = node.GetTaskDebugTimers();
    if (collectDebugTimers && holdsObject(buffer)) {
        PObj::CPtr<PObj::IObject> object = buffer->LoadObjectFromBuffer();
        CCreatableDebugTimersSnapshot* creatable = PObj::CheckCast<CCreatableDebugTimersSnapshot>(object.Ptr());
        CDebugTimersSnapshot* snapshot = creatable->Detach();
        if (snapshot == nullptr)
            POBJ_INTERNAL_ERROR();
        {
            PObj::CCriticalSectionLock guard(lock, true);
            totalDebugTimers.Add(*snapshot);
        }
        if (timers != nullptr)
            timers->Add(snapshot);
        else
            delete snapshot;
        return;
    }
    if (timers != nullptr)
        timers->Add(nullptr);
}

void CTasksQueue::handOut(CTasksQueueList& nodes, CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                          PObj::CArray<PObj::CUnicodeString>* errors, PObj::CPointerArray<CDebugTimersSnapshot>* timers,
                          bool withTimers)
{
    // Whatever is not handed out dies with the local list.
    while (CTasksQueueListNode* node = nodes.First()) {
        if (node->state == CTasksQueueListNode::S_Done && !node->errorText.IsEmpty())
            POBJ_INTERNAL_ERROR();
        PObj::CPtr<IGenericTask> task = LoadTask(node->GetTask());
        tasks.Add(task);
        ids.Add(node->taskId);
        if (errors != nullptr)
            errors->Add(node->errorText);
        if (withTimers)
            collectTimers(*node, timers);
        delete node;
    }
}

void CTasksQueue::QueueNewTasks(const CGenericTaskArray& tasks, const PObj::CArray<int>& ids)
{
    if (tasks.Size() != ids.Size())
        POBJ_INTERNAL_ERROR();
    CTasksQueueList chain;
    for (int i = 0; i < tasks.Size(); i++) {
        CTasksQueueListNode* node = new CTasksQueueListNode(MakeBuffer(tasks[i]));
        node->taskId = ids[i];
        chain.AddLast(node);
    }
    {
        PObj::CCriticalSectionLock guard(lock, true);
        notStarted.AddListLast(chain);
    }
    WakeWorkersWaitingForTasks();
}

void CTasksQueue::GetReadyTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                                PObj::CPointerArray<CDebugTimersSnapshot>* timers)
{
    CTasksQueueList taken;
    {
        PObj::CCriticalSectionLock guard(lock, true);
        taken.AddListLast(done);
    }
    handOut(taken, tasks, ids, nullptr, timers, true);
}

void CTasksQueue::restartTerminatedProcesses()
{
    checkCreatorThread();
    if (CBgRunner* runner = runnerPointer->GetPtr()) {
        PObj::CPtr<IBgRunner> hold(runner);
        runner->GetProcessesHolder().RestartTerminatedProcesses();
    }
}

void CTasksQueue::GetFailedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids,
                                 PObj::CArray<PObj::CUnicodeString>& errors,
                                 PObj::CPointerArray<CDebugTimersSnapshot>* timers)
{
    restartTerminatedProcesses();
    CTasksQueueList taken;
    {
        PObj::CCriticalSectionLock guard(lock, true);
        taken.AddListLast(failed);
    }
    handOut(taken, tasks, ids, &errors, timers, true);
}

int CTasksQueue::GetNotStartedTasksCount() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return notStarted.NumberOfChildren();
}

bool CTasksQueue::HasNotStartedTasks() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return !notStarted.IsEmpty();
}

bool CTasksQueue::HasNotCompletedTasks() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return !notStarted.IsEmpty() || !running.IsEmpty();
}

void CTasksQueue::GetNotStartedTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids)
{
    CTasksQueueList taken;
    {
        PObj::CCriticalSectionLock guard(lock, true);
        taken.AddListLast(notStarted);
    }
    handOut(taken, tasks, ids, nullptr, nullptr, false);
}

void CTasksQueue::GetRunningTasksPercentages(PObj::CArray<int>& ids, PObj::CArray<int>& percentages,
                                             int& notStartedCount, int& finishedCount) const
{
    ids.DeleteAll();
    percentages.DeleteAll();
    PObj::CCriticalSectionLock guard(lock, true);
    for (const CTasksQueueListNode* node = running.First(); node != nullptr; node = node->Next()) {
        ids.Add(node->taskId);
        percentages.Add(node->percentage);
    }
    notStartedCount = notStarted.NumberOfChildren();
    finishedCount = done.NumberOfChildren() + failed.NumberOfChildren();
}

void CTasksQueue::GetRunningTasksExtraInfo(PObj::CArray<int>& ids, PObj::CArray<PObj::CPtr<PObj::IObject>>& information,
                                           PObj::CArray<int>& percentages) const
{
    ids.DeleteAll();
    information.DeleteAll();
    percentages.DeleteAll();
    PObj::CCriticalSectionLock guard(lock, true);
    for (const CTasksQueueListNode* node = running.First(); node != nullptr; node = node->Next()) {
        PObj::CPtr<const CBufferedObject> buffer = node->GetTaskExtraInfo();
        ids.Add(node->taskId);
        information.Add(holdsObject(buffer) ? buffer->LoadObjectFromBuffer() : PObj::CPtr<PObj::IObject>());
        percentages.Add(node->percentage);
    }
}

void CTasksQueue::MoveTaskToHeadOfQueue(int taskId)
{
    if (taskId == -1)
        POBJ_INTERNAL_ERROR();
    PObj::CCriticalSectionLock guard(lock, true);
    CTasksQueueListNode* node = notStarted.First();
    while (node != nullptr) {
        CTasksQueueListNode* following = node->Next();
        if (node->taskId == taskId) {
            node->Detach();
            notStarted.AddFirst(node);
        }
        node = following;
    }
}

void CTasksQueue::CancelTasksId(int taskId, CGenericTaskArray& tasks, PObj::CArray<int>& ids)
{
    if (taskId == -1)
        POBJ_INTERNAL_ERROR();
    checkCreatorThread();
    cancel(taskId, tasks, ids);
}

void CTasksQueue::CancelAllTasks(CGenericTaskArray& tasks, PObj::CArray<int>& ids)
{
    checkCreatorThread();
    cancel(-1, tasks, ids);
}

void CTasksQueue::cancel(int taskId, CGenericTaskArray& tasks, PObj::CArray<int>& ids)
{
    auto matches = [taskId](const CTasksQueueListNode* node) { return taskId == -1 || node->taskId == taskId; };

    // Tasks that never started.
    CTasksQueueList taken;
    {
        PObj::CCriticalSectionLock guard(lock, true);
        CTasksQueueListNode* node = notStarted.First();
        while (node != nullptr) {
            CTasksQueueListNode* following = node->Next();
            if (matches(node)) {
                node->Detach();
                taken.AddLast(node);
            }
            node = following;
        }
    }
    handOut(taken, tasks, ids, nullptr, nullptr, false);

    // Running ones are told to stop.
    {
        PObj::CCriticalSectionLock guard(lock, true);
        for (int pos = runningMap.GetFirstPosition(); pos != -1; pos = runningMap.GetNextPosition(pos))
            if (matches(runningMap.GetValue(pos)))
                word(runningMap.GetKey(pos)) |= PF_CancelRequested | PF_Idle;
    }
    checkCreatorThread();
    if (CBgRunner* runner = runnerPointer->GetPtr()) {
        PObj::CPtr<IBgRunner> hold(runner);
        runner->GetProcessesHolder().WakeUpProcessesToCheckCancel();
    }

    // Wait for those that are not autonomous. Each slice restarts ended workers, whose tasks then
    // fail; the wait is bounded, and what still runs then is taken out like an autonomous task.
    const unsigned limit = cancelWaitMilliseconds();
    const DWORD started = GetTickCount();
    for (;;) {
        {
            PObj::CCriticalSectionLock guard(lock, true);
            bool waiting = false;
            for (const CTasksQueueListNode* node = running.First(); node != nullptr && !waiting; node = node->Next())
                waiting = matches(node) && node->state == CTasksQueueListNode::S_Running;
            if (!waiting)
                break;
        }
        if (static_cast<unsigned>(GetTickCount() - started) >= limit)
            break;
        MessagePendingTools::SleepWithMessageFilter(callback, 100, false);
        restartTerminatedProcesses();
    }

    // The running tasks not waited for.
    {
        PObj::CCriticalSectionLock guard(lock, true);
        PObj::CArray<int> processIds;
        for (int pos = runningMap.GetFirstPosition(); pos != -1; pos = runningMap.GetNextPosition(pos)) {
            CTasksQueueListNode* node = runningMap.GetValue(pos);
            if (!matches(node))
                continue;
            if (node->Parent() != &running)
                POBJ_INTERNAL_ERROR();
            node->Detach();
            taken.AddLast(node);
            processIds.Add(runningMap.GetKey(pos));
        }
        for (int i = 0; i < processIds.Size(); i++)
            runningMap.Delete(processIds[i]);
    }
    handOut(taken, tasks, ids, nullptr, nullptr, false);

    PObj::CCriticalSectionLock guard(lock, true);
    if (notStarted.IsEmpty())
        for (int pos = processes.GetFirstPosition(); pos != -1; pos = processes.GetNextPosition(pos))
            processes.GetValue(pos) |= PF_Idle;
}

void CTasksQueue::GetCommonErrors(PObj::CArray<PObj::CUnicodeString>& errors)
{
    PObj::CCriticalSectionLock guard(lock, true);
    errors.FreeBuffer();
    commonErrors.MoveTo(errors);
}

void CTasksQueue::GetTotalDebugTimers(CDebugTimersSnapshot& total) const
{
    total.Reset();
    PObj::CCriticalSectionLock guard(lock, true);
    total.Add(totalDebugTimers);
}

IGenericTasksQueueProcessesAdjuster* CTasksQueue::GetProcessAdjuster()
{
    PObj::CCriticalSectionLock guard(lock, true);
    return adjuster;
}

}  // namespace BE
