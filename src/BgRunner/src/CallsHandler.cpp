// The calls handler: one record per registered worker, each call under the handler's lock.
#include <algorithm>

#include "BgRunner/BgRunnerBase.h"
#include "BgRunner/GenericTask.h"
#include "BgRunner/Server.h"

namespace BE {

namespace {

bool holdsObject(const CBufferedObject* buffer)
{
    return buffer != nullptr && buffer->HasObject();
}

bool contains(const PObj::CArray<PObj::CUnicodeString>& ids, const std::wstring& id)
{
    for (int i = 0; i < ids.Size(); i++)
        if (id == ids[i].Ptr())
            return true;
    return false;
}

}  // namespace

CProcessesCallsHandler::CProcessInfo* CProcessesCallsHandler::find(int processId)
{
    auto found = records.find(processId);
    return found == records.end() ? nullptr : &found->second;
}

const CProcessesCallsHandler::CProcessInfo* CProcessesCallsHandler::find(int processId) const
{
    auto found = records.find(processId);
    return found == records.end() ? nullptr : &found->second;
}

bool CProcessesCallsHandler::GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                                           PObj::CUnicodeString& wakeEventName)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info == nullptr)
        return false;
    if (info->initialized)
        POBJ_INTERNAL_ERROR();
    semaphoreName = info->semaphoreName;
    wakeEventName = info->wakeEventName;
    info->initialized = true;
    return true;
}

bool CProcessesCallsHandler::SaveDoneAndGetNewTask(int processId, const CBufferedObject* finishedTask,
                                                   const CBufferedObject* debugTimers,
                                                   PObj::CPtr<const CBufferedObject>& newTask,
                                                   PObj::CUnicodeString& contextId,
                                                   PObj::CPtr<const CBufferedObject>& context, bool& newContext,
                                                   PObj::CArray<PObj::CUnicodeString>& activeContextIds,
                                                   bool& collectDebugTimers)
{
    const auto deadline = std::chrono::steady_clock::now() + holdTime();
    // The finished task goes to its source on the first look only.
    const CBufferedObject* toSave = finishedTask;
    const CBufferedObject* timersToSave = debugTimers;
    for (;;) {
        unsigned long long seen = wakeCount();
        bool mayHold = std::chrono::steady_clock::now() < deadline;
        bool registered = false;
        bool answer = lookForTask(processId, toSave, timersToSave, mayHold, registered, newTask, contextId, context,
                                  newContext, activeContextIds, collectDebugTimers);
        if (!registered)
            return false;
        if (answer)
            return true;
        toSave = nullptr;
        timersToSave = nullptr;
        if (!waitForWake(seen, deadline)) {
            // The server ends: one last look, answered whatever it finds.
            lookForTask(processId, nullptr, nullptr, false, registered, newTask, contextId, context, newContext,
                        activeContextIds, collectDebugTimers);
            return registered;
        }
    }
}

bool CProcessesCallsHandler::lookForTask(int processId, const CBufferedObject* finishedTask,
                                         const CBufferedObject* debugTimers, bool mayHold, bool& registered,
                                         PObj::CPtr<const CBufferedObject>& newTask, PObj::CUnicodeString& contextId,
                                         PObj::CPtr<const CBufferedObject>& context, bool& newContext,
                                         PObj::CArray<PObj::CUnicodeString>& activeContextIds,
                                         bool& collectDebugTimers)
{
    newTask.Release();
    context.Release();
    contextId.Empty();
    newContext = false;
    activeContextIds.DeleteAll();
    collectDebugTimers = false;

    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    registered = info != nullptr;
    if (info == nullptr)
        return true;
    if (info->source != nullptr) {
        ITasksSource* source = info->source;
        if (holdsObject(finishedTask))
            source->SaveCompleteTask(processId, finishedTask, debugTimers);
        source->GetAllContextIds(activeContextIds);
        for (auto it = info->contexts.begin(); it != info->contexts.end();) {
            if (contains(activeContextIds, *it))
                ++it;
            else
                it = info->contexts.erase(it);
        }
        bool withContext = false;
        if (source->GetNewTask(processId, newTask, withContext) && newTask) {
            collectDebugTimers = source->NeedCollectDebugTimers();
            if (withContext)
                contextId = source->GetContextId(processId);
            std::wstring id(contextId.Ptr());
            if (info->contexts.count(id) == 0) {
                info->contexts.insert(id);
                if (withContext)
                    context = source->GetContext(processId);
                newContext = true;
            }
        }
        source->GetAllContextIds(activeContextIds);
    } else {
        if (holdsObject(finishedTask)) {
            PObj::CPtr<IGenericTask> task = finishedTask->LoadObjectFromBuffer<IGenericTask>();
            if (!task)
                POBJ_INTERNAL_ERROR();
            task->RemoveTemporaryData();
        }
        if (!info->contexts.empty() || !activeContextIds.IsEmpty())
            POBJ_INTERNAL_ERROR();
    }
    // A worker lent to a source that has no task for it may wait for one, unless it is to announce
    // its idle state after the answer (it holds no context and is not batch autonomous yet): that
    // notice is not delayed. A worker that keeps contexts is not batch autonomous from this fetch
    // on. A free worker is answered at once and keeps polling: being lent does not wake it.
    if (mayHold && !newTask && info->source != nullptr && (info->batchAutonomous || !activeContextIds.IsEmpty())) {
        if (!activeContextIds.IsEmpty())
            info->batchAutonomous = false;
        return false;
    }
    info->cancelRunningTask = false;
    if (newTask || context || !activeContextIds.IsEmpty())
        info->batchAutonomous = false;
    return true;
}

void CProcessesCallsHandler::SetFetchHoldTime(std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> guard(wakeLock);
    fetchHoldTime = time;
}

std::chrono::milliseconds CProcessesCallsHandler::holdTime() const
{
    std::lock_guard<std::mutex> guard(wakeLock);
    return holdingStopped ? std::chrono::milliseconds(0) : fetchHoldTime;
}

unsigned long long CProcessesCallsHandler::wakeCount() const
{
    std::lock_guard<std::mutex> guard(wakeLock);
    return wakes;
}

bool CProcessesCallsHandler::waitForWake(unsigned long long seen, std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock<std::mutex> guard(wakeLock);
    auto sliceEnd = std::min(deadline, std::chrono::steady_clock::now() + FetchHoldSlice);
    wakeCondition.wait_until(guard, sliceEnd, [&]() { return wakes != seen || holdingStopped; });
    return !holdingStopped;
}

void CProcessesCallsHandler::WakeWaitingFetches()
{
    {
        std::lock_guard<std::mutex> guard(wakeLock);
        wakes++;
    }
    wakeCondition.notify_all();
}

void CProcessesCallsHandler::StopHoldingFetches()
{
    {
        std::lock_guard<std::mutex> guard(wakeLock);
        holdingStopped = true;
        wakes++;
    }
    wakeCondition.notify_all();
}

void WakeWorkersWaitingForTasks()
{
    if (CServer::HasInstance())
        CServer::GetInstance(false).Handler().WakeWaitingFetches();
}

void CProcessesCallsHandler::NotifyEnteredAutonomousState(int processId, bool batchAutonomous)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info == nullptr)
        return;
    if (info->source != nullptr)
        info->source->NotifyEnteredAutonomousState(processId);
    if (info->batchAutonomous && !batchAutonomous)
        POBJ_INTERNAL_ERROR();
    info->batchAutonomous = batchAutonomous;
}

void CProcessesCallsHandler::NotifyEnteredNoContextIdleState(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    if (CProcessInfo* info = find(processId))
        info->batchAutonomous = true;
}

void CProcessesCallsHandler::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                                       const CBufferedObject* debugTimers)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info != nullptr) {
        bool taken = false;
        if (info->source != nullptr)
            taken = info->source->NotifyCatchUnhandledError(processId, text, debugTimers);
        info->contexts.clear();
        if (taken)
            return;
    }
    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(BgRunnerErrorsStorageClassName);
    CErrorsStorage* storage = object ? dynamic_cast<CErrorsStorage*>(object.Ptr()) : nullptr;
    if (storage == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    storage->AddError(text);
}

bool CProcessesCallsHandler::IsTaskCancelled(int processId)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info == nullptr)
        return false;
    if (info->cancelRunningTask)
        return true;
    return info->source != nullptr && info->source->IsCancelled(processId);
}

void CProcessesCallsHandler::ReportTaskPercentage(int processId, int percentage)
{
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info != nullptr && info->source != nullptr)
        info->source->ReportTaskPercentage(processId, percentage);
}

void CProcessesCallsHandler::ReportTaskExtraInfo(int processId, const CBufferedObject* information)
{
    if (!holdsObject(information)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CCriticalSectionLock guard(lock, true);
    CProcessInfo* info = find(processId);
    if (info != nullptr && info->source != nullptr)
        info->source->ReportTaskExtraInfo(processId, information);
}

void CProcessesCallsHandler::RegisterProcesses(const PObj::CArray<int>& ids, const PObj::CUnicodeString& semaphoreName,
                                               const PObj::CUnicodeString& wakeEventName)
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int i = 0; i < ids.Size(); i++) {
        if (find(ids[i]) != nullptr) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        CProcessInfo& info = records[ids[i]];
        info.semaphoreName = semaphoreName;
        info.wakeEventName = wakeEventName;
    }
}

void CProcessesCallsHandler::RevokeProcesses(const PObj::CArray<int>& ids)
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int i = 0; i < ids.Size(); i++)
        records.erase(ids[i]);
    WakeWaitingFetches();
}

void CProcessesCallsHandler::OnProcessesRestarted(const std::map<int, int>& oldToNew,
                                                  const std::map<int, int>& oldToExitCode)
{
    PObj::CCriticalSectionLock guard(lock, true);
    std::map<int, CProcessInfo> fresh;
    for (auto& [id, info] : records) {
        auto renamed = oldToNew.find(id);
        if (renamed == oldToNew.end()) {
            if (fresh.count(id) == 0)
                fresh[id] = std::move(info);
            continue;
        }
        ITasksSource* source = info.source;
        if (source != nullptr) {
            auto exitCode = oldToExitCode.find(id);
            if (exitCode == oldToExitCode.end())
                POBJ_INTERNAL_ERROR();
            else
                source->OnProcessDetach(id, exitCode->second);
        }
        CProcessInfo made;
        made.semaphoreName = info.semaphoreName;
        made.wakeEventName = info.wakeEventName;
        made.source = source;
        fresh[renamed->second] = std::move(made);
        if (source != nullptr)
            source->OnProcessAttach(renamed->second, -1);
    }
    records.swap(fresh);
    WakeWaitingFetches();
}

void CProcessesCallsHandler::SetTasksSource(int processId, ITasksSource* source, bool cancelRunningTask, int taskId)
{
    {
        PObj::CCriticalSectionLock guard(lock, true);
        CProcessInfo* info = find(processId);
        if (info == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (source != nullptr)
            source->OnProcessAttach(processId, taskId);
        ITasksSource* old = info->source;
        info->source = source;
        info->contexts.clear();
        if (cancelRunningTask)
            info->cancelRunningTask = true;
        if (old != nullptr)
            old->OnProcessDetach(processId, 0);
    }
    WakeWaitingFetches();
    PObj::CUnicodeString line;
    line.Format(L"New source was set: pId = %04X, nS = %u, cRT = %u", static_cast<unsigned>(processId),
                source != nullptr ? 1u : 0u, cancelRunningTask ? 1u : 0u);
    LogTools::WriteString(line);
}

bool CProcessesCallsHandler::IsWorkingWithSpecifiedSource(int processId, const ITasksSource* source) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    const CProcessInfo* info = find(processId);
    if (info == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return info->source == source;
}

bool CProcessesCallsHandler::IsAllProcessesInBatchAutonomousState(const PObj::CArray<int>& ids) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    for (int i = 0; i < ids.Size(); i++) {
        const CProcessInfo* info = find(ids[i]);
        if (info == nullptr) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        if (!info->batchAutonomous)
            return false;
    }
    return true;
}

bool CProcessesCallsHandler::IsInitialized(int processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    const CProcessInfo* info = find(processId);
    if (info == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return info->initialized;
}

bool CProcessesCallsHandler::IsRegistered(int processId) const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return find(processId) != nullptr;
}

}  // namespace BE
