// The executor object, its back pointer, the default user-interface callback and the process
// adjuster and per-process source that lend and use the pool's workers.
#include "BgRunner/BgRunner.h"

#include "BgRunner/ProcessesHolder.h"
#include "BgRunner/Server.h"
#include "BgRunner/TasksQueue.h"
#include "Toolset/Cocoa/MessagePendingTools.h"
#include "Toolset/Diagnostics/AtExit.h"

namespace BE {

// The object is archived at once, so later changes to it do not reach the buffer. The typed
// pointer takes its own reference, which keeps the buffer alive when the untyped one goes at
// return.
PObj::CPtr<CBufferedObject> MakeBuffer(const PObj::IObject* object)
{
    PObj::CPtr<PObj::IObject> made = PObj::DoCreateObject(L"BE.BufferedObject");
    PObj::CPtr<CBufferedObject> buffer(PObj::CheckCast<CBufferedObject>(made.Ptr()));
    buffer->WriteObjectToBuffer(object);
    return buffer;
}

PObj::CPtr<IGenericTask> LoadTask(const CBufferedObject* buffer)
{
    // Results pass from the workers to here as plain pointers, so null is refused before the
    // buffer is used.
    if (buffer == nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<PObj::IObject> object = buffer->LoadObjectFromBuffer();
    return PObj::CPtr<IGenericTask>(PObj::CheckCast<IGenericTask>(object.Ptr()));
}

// --- back pointer -----------------------------------------------------------------------------

CBgRunnerPtr::CBgRunnerPtr(CBgRunner* runner) : runner(runner)
{
    // Null is the mark RemovePtr leaves for an executor that is gone, so a back pointer must not
    // start out that way.
    if (runner == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Cuts the link for everyone sharing this object: from now on an adjuster finds null and raises an
// error. It works once; a second call finds null and raises.
void CBgRunnerPtr::RemovePtr()
{
    if (runner == nullptr)
        POBJ_INTERNAL_ERROR();
    runner = nullptr;
}

// --- executor ---------------------------------------------------------------------------------

CBgRunner::CBgRunner() : pool(nullptr)
{
    // The RPC server belongs to the process and the destructor here does not release it, so its
    // release is tied to process exit. Without an at-exit object, nothing is registered.
    if (IAtExit* atExit = DebugTools::CAtExitRegistrator::GetObjectW())
        atExit->AddCallbackSingleton(&ReleaseServerCallback, nullptr);
    backPointer = new CBgRunnerPtr(this);
}

// The back pointer is cut before the pool is deleted, so a queue that outlives the executor gets
// an error instead of reaching a dying pool.
CBgRunner::~CBgRunner()
{
    // An exception leaving a destructor would end the program, so it is logged and disposed of
    // here, and the pool is still deleted below.
    try {
        if (!backPointer)
            POBJ_INTERNAL_ERROR();
        backPointer->RemovePtr();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    delete pool;
    pool = nullptr;
    // Drops only this reference; queues holding the back pointer keep it alive and see null in it.
    backPointer.Release();
}

CProcessesHolder& CBgRunner::GetProcessesHolder() const
{
    // The pool does not exist until Initialize has run, so every forwarding method below raises an
    // error before that.
    if (pool == nullptr)
        POBJ_INTERNAL_ERROR();
    return *pool;
}

void CBgRunner::Initialize(int processCount, const CSynchronizeOptions* options, TBgExecProcessorType processorType)
{
    // Allowed once only: a second call would leak the first pool. A count of zero is accepted, and
    // workers can be started later.
    if (pool != nullptr || processCount < 0)
        POBJ_INTERNAL_ERROR();
    pool = new CProcessesHolder(processCount, options, processorType);
}

int CBgRunner::GetCurrentProcessesCount() const
{
    return GetProcessesHolder().GetProcessesCount();
}

void CBgRunner::StartNewProcesses(int count)
{
    GetProcessesHolder().IncreaseProcessesCount(count);
}

void CBgRunner::StopOneNotUsedProcess()
{
    GetProcessesHolder().DecreaseProcessesCount();
}

bool CBgRunner::RestartTerminatedProcesses()
{
    return GetProcessesHolder().RestartTerminatedProcesses();
}

void CBgRunner::ForgetTerminatedProcesses()
{
    GetProcessesHolder().ForgetTerminatedProcesses();
}

bool CBgRunner::IsAllProcessesInBatchAutonomousState() const
{
    return GetProcessesHolder().IsAllProcessesInBatchAutonomousState();
}

bool CBgRunner::HasNotUsedProcesses() const
{
    return GetProcessesHolder().HasNotUsedProcesses();
}

int CBgRunner::GetNotUsedProcessesCount() const
{
    return GetProcessesHolder().GetNotUsedProcessesCount();
}

// Lends all unused workers to a temporary source and waits until each has fetched the task or one
// has reported an error. With three workers the wait ends at the third fetch, which is not the
// same as three finished tasks.
bool CBgRunner::RunTaskOnNotUsedProcesses(const IGenericTask* task, PObj::CArray<PObj::CUnicodeString>& errors,
                                          IUICallback* callback)
{
    CProcessesHolder& holder = GetProcessesHolder();
    CTaskForEachProcessSource source(task);
    // Read once, before lending: afterwards these workers are no longer unused, and a fresh count
    // would not match the number to wait for. With zero, nothing is lent, the loop is skipped and
    // the result is true.
    int count = holder.GetNotUsedProcessesCount();
    if (count > 0)
        holder.AssignNotUsedProcessesToQueue(&source, count, -1);
    try {
        while (source.GetStartedProcessesCount() < count && !source.HasErrors()) {
            MessagePendingTools::SleepWithMessageFilter(callback, 100, false);
            // A worker that dies before fetching would leave the started count short for good;
            // restarting it lets the wait end.
            holder.RestartTerminatedProcesses();
        }
    } catch (...) {
        // The source dies with this call: no worker may stay lent to it.
        holder.ReleaseAllProcesses(&source, false, false);
        throw;
    }
    // Neither cancels nor terminates the workers. This must come before the return, because the
    // source is a local object. Detaching clears the started ids but not the errors, so the check
    // below still works.
    holder.ReleaseAllProcesses(&source, false, false);
    errors.DeleteAll();
    if (!source.HasErrors())
        return true;
    source.GetErrors(errors);
    return false;
}

PObj::CPtr<IGenericTasksQueue> CBgRunner::CreateNewTaskQueue(const PObj::IObject* context, const IGenericTask* initTask,
                                                             bool collectDebugTimers, IUICallback* callback)
{
    // The queue receives the shared back pointer, so it may outlive the executor; using its
    // adjuster then raises an error.
    return PObj::CPtr<IGenericTasksQueue>(
        new CTasksQueue(backPointer, context, initTask, callback, collectDebugTimers, true));
}

PObj::CPtr<IGenericTasksMultiQueue> CBgRunner::CreateNewTaskMultiQueue(bool collectDebugTimers)
{
    return PObj::CPtr<IGenericTasksMultiQueue>(new CTasksMultiQueue(backPointer, collectDebugTimers));
}

// --- process adjuster -------------------------------------------------------------------------

CTasksQueueProcessesAdjuster::CTasksQueueProcessesAdjuster(CBgRunnerPtr* runner, ITasksSource* source)
    : runnerPointer(runner), source(source)
{
    if (runner == nullptr || source == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Gives the bare pointer for calls outside the interface and returns a counted one. The caller
// must keep the latter in a local until its pool call is over, or the executor could be destroyed
// during it.
PObj::CPtr<IBgRunner> CTasksQueueProcessesAdjuster::runnerOrError(CBgRunner*& runner) const
{
    runner = runnerPointer->GetPtr();
    if (runner == nullptr)
        POBJ_INTERNAL_ERROR();
    return PObj::CPtr<IBgRunner>(runner);
}

void CTasksQueueProcessesAdjuster::AddProcesses(int count)
{
    CBgRunner* runner = nullptr;
    PObj::CPtr<IBgRunner> hold = runnerOrError(runner);
    runner->GetProcessesHolder().AssignNotUsedProcessesToQueue(source, count, -1);
}

void CTasksQueueProcessesAdjuster::AddProcessForTask(int taskId)
{
    CBgRunner* runner = nullptr;
    PObj::CPtr<IBgRunner> hold = runnerOrError(runner);
    // One worker only; the pool gets the task's id in place of the -1 that stands for any task.
    runner->GetProcessesHolder().AssignNotUsedProcessesToQueue(source, 1, taskId);
}

int CTasksQueueProcessesAdjuster::GetProcessesCount()
{
    CBgRunner* runner = nullptr;
    PObj::CPtr<IBgRunner> hold = runnerOrError(runner);
    return runner->GetProcessesHolder().GetUsedProcessesCount(source);
}

bool CTasksQueueProcessesAdjuster::LockProcesses(int count, bool onlyIdle)
{
    // Nothing to lock counts as success, so zero and negative counts do not reach the source.
    if (count < 1)
        return true;
    return source->LockProcesses(count, onlyIdle);
}

int CTasksQueueProcessesAdjuster::GetLockedProcessesCount() const
{
    return source->GetLockedProcessesCount();
}

void CTasksQueueProcessesAdjuster::release(int processId)
{
    // Asked before the release, because the source may forget the process once the pool has
    // detached it.
    bool cancelled = source->IsCancelled(processId);
    CBgRunner* runner = nullptr;
    PObj::CPtr<IBgRunner> hold = runnerOrError(runner);
    runner->GetProcessesHolder().ReleaseProcess(processId, cancelled);
}

void CTasksQueueProcessesAdjuster::ReleaseAllLockedIdleProcesses()
{
    int processId = 0;
    // Each release takes the found process away from the source, which is what brings the loop to
    // an end.
    while (source->FindLockedIdleProcess(processId))
        release(processId);
}

void CTasksQueueProcessesAdjuster::UnlockProcesses(int count)
{
    if (count < 1)
        return;
    source->UnlockProcesses(count);
}

bool CTasksQueueProcessesAdjuster::TryReleaseProcessForTask(int taskId)
{
    int processId = -1;
    if (!source->CheckIfTaskProcessIsFree(taskId, processId))
        return false;
    release(processId);
    return true;
}

void CTasksQueueProcessesAdjuster::ReleaseAllProcesses(bool cancelRunningTasks, bool terminateProcesses)
{
    CBgRunner* runner = nullptr;
    PObj::CPtr<IBgRunner> hold = runnerOrError(runner);
    runner->GetProcessesHolder().ReleaseAllProcesses(source, cancelRunningTasks, terminateProcesses);
}

// --- per-process source -----------------------------------------------------------------------

CTaskForEachProcessSource::CTaskForEachProcessSource(const IGenericTask* task) : task(MakeBuffer(task)) {}

bool CTaskForEachProcessSource::GetNewTask(int processId, PObj::CPtr<const CBufferedObject>& result, bool& withContext)
{
    PObj::CCriticalSectionLock guard(lock, true);
    // Cleared first, so a refused fetch leaves the caller with a null task and not an old one.
    result.Release();
    withContext = false;
    // A worker that asks again after finishing gets nothing, and so runs the task once.
    if (startedProcesses.Has(processId))
        return false;
    startedProcesses.Set(processId);
    result = task.Ptr();
    return true;
}

void CTaskForEachProcessSource::SaveCompleteTask(int, const CBufferedObject* finished, const CBufferedObject*)
{
    // The result itself is not kept; the task is rebuilt only so that it can remove its temporary
    // data. No shared field is touched, so no lock is taken.
    LoadTask(finished)->RemoveTemporaryData();
}

bool CTaskForEachProcessSource::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                                          const CBufferedObject*)
{
    PObj::CCriticalSectionLock guard(lock, true);
    // An error from a worker that has not fetched the task cannot come from it; false sends it to
    // the process-wide store.
    if (!startedProcesses.Has(processId))
        return false;
    // Three workers failing with the same text leave one entry, not three.
    if (!errors.Has(text))
        errors.Add(text);
    return true;
}

void CTaskForEachProcessSource::OnProcessAttach(int, int taskId)
{
    // The single task is for every worker, so binding a worker to a particular task id makes no
    // sense here.
    if (taskId != -1)
        POBJ_INTERNAL_ERROR();
}

void CTaskForEachProcessSource::OnProcessDetach(int processId, int)
{
    PObj::CCriticalSectionLock guard(lock, true);
    int position = startedProcesses.GetPosition(processId);
    // The position is -1 for a worker that left without fetching. Removing the others keeps the
    // started count to workers still attached.
    if (position != -1)
        startedProcesses.DeleteAt(position);
}

bool CTaskForEachProcessSource::LockProcesses(int, bool)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CTaskForEachProcessSource::UnlockProcesses(int)
{
    POBJ_INTERNAL_ERROR();
}

int CTaskForEachProcessSource::GetStartedProcessesCount() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return startedProcesses.Size();
}

bool CTaskForEachProcessSource::HasErrors() const
{
    PObj::CCriticalSectionLock guard(lock, true);
    return !errors.IsEmpty();
}

void CTaskForEachProcessSource::GetErrors(PObj::CArray<PObj::CUnicodeString>& result) const
{
    // Copied under the lock, so the caller's list is a snapshot that later errors do not change.
    PObj::CCriticalSectionLock guard(lock, true);
    errors.CopyTo(result);
}

}  // namespace BE

// --- default user-interface callback --------------------------------------------------------------

namespace MessagePendingTools {

void CDefaultUICallback::MessagePending(bool flag)
{
    CocoaMessagePending(flag);
}

void CDefaultUICallback::BeginLongOperation(const PObj::CUnicodeString&)
{
    // A counter and not a flag, because operations can nest: after two begins and one end it is 1,
    // and an operation still counts as active. Each begin needs its own end.
    activeLongOperations++;
}

void CDefaultUICallback::EndLongOperation()
{
    activeLongOperations--;
}

bool CDefaultUICallback::HasActiveLongOperation() const
{
    return activeLongOperations > 0;
}

PObj::CPtr<ISimpleProgressDialog> CDefaultUICallback::CreateSimpleProgressDialog(const PObj::CUnicodeString&)
{
    // The default callback shows no dialog, so callers must be ready for a null pointer.
    return PObj::CPtr<ISimpleProgressDialog>();
}

}  // namespace MessagePendingTools
