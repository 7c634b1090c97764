// The out-of-process HTTP request sender.
#include "HttpOutprocRequestSenderImpl.h"

#include <climits>

#include "BgRunner/OtherLibraryInitTask.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/StringLists.h"
#include "Wemu/Internet.h"

namespace {

// Newer texts stand before older ones.
void prependErrors(PObj::CUnicodeString& errorText, PObj::CUnicodeStringArray& texts)
{
    if (texts.Size() == 0)
        return;
    // The old text goes to the end of the caller's array, which is thus changed. With no new texts
    // the function has already returned and the old text stays as it was.
    if (!errorText.IsEmpty())
        texts.Add(errorText);
    errorText = PObj::JoinStrings(texts, PObj::CUnicodeString(PObj::DefaultDelimiter()));
}

}  // namespace

CHttpOutprocRequestSender::CHttpOutprocRequestSender()
    : timeout(0), sentCount(0), answeredCount(0), cancelledByTimeout(false)
{
    executor = PObj::CreateObject<IBgRunner>(BgRunnerClassName);
    executor->Initialize(0, nullptr, BEPT_Default);
    PObj::CPtr<IGenericTask> loadTask = createLoadPelmUITask();
    // The queue keeps the load task for its workers; no process is started here, as
    // createProcesses does that at the first request.
    queue = executor->CreateNewTaskQueue(nullptr, loadTask, false, nullptr);
}

CHttpOutprocRequestSender::~CHttpOutprocRequestSender()
{
    // An exception that left the destructor would end the program, so it is reported and deleted
    // here.
    try {
        releaseProcesses();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    queue = nullptr;
    executor = nullptr;
}

PObj::CPtr<IGenericTask> CHttpOutprocRequestSender::createLoadPelmUITask()
{
    PObj::CPtr<IOtherLibraryInitTask> task = PObj::CreateObject<IOtherLibraryInitTask>(OtherLibraryInitTaskClassName);
    const PObj::CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    // The profile's modules lie in the resources folder itself: the workers take folders relative
    // to it, so the folder is given as the empty relative one.
    task->SetDelayLoadProfile(PObj::FileSystem::Merge(resources, L"PelmUI.dlp"), PObj::CUnicodeString(), false);
    task->SetLibraryPath(PObj::FileSystem::Merge(resources, L"PelmUI.dll"));
    task->SetSharedLibraryResourcePath(PObj::FileSystem::Merge(resources, L"PelmUIRes.dll"));
    task->SetLibraryResources(resources, L"PelmUI");
    return PObj::CPtr<IGenericTask>(task.Ptr());
}

// Setting the same value again leaves a running timer alone. Another value stops it and starts the
// full new time if work is still open; zero leaves it off.
void CHttpOutprocRequestSender::SetTimeout(unsigned milliseconds)
{
    if (milliseconds == timeout)
        return;
    if (IsTimerActive())
        SetTimer(0);
    timeout = milliseconds;
    tryStartTimer();
}

// A running timer is not restarted, so further requests do not extend the time. SetTimer takes an
// int, hence the limit: 3000000000 becomes 2147483647.
void CHttpOutprocRequestSender::tryStartTimer()
{
    if (IsTimerActive() || timeout == 0)
        return;
    if (queue->HasNotCompletedTasks())
        SetTimer(timeout > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(timeout));
}

int CHttpOutprocRequestSender::SendRequest(const CHttpRequestOptions& options)
{
    createProcesses();
    PObj::CPtr<CHttpRequestSenderTask> task = PObj::CreateObject<CHttpRequestSenderTask>(HttpRequestSenderTaskClassName);
    task->SetParams(options);
    // Ids count up from 0 in sending order. The queue hands the same id back with the finished
    // task, and GetDownloadedData finds the result by it.
    const int id = sentCount++;
    CGenericTaskArray tasks;
    tasks.Add(PObj::CPtr<IGenericTask>(task.Ptr()));
    PObj::CArray<int> ids;
    ids.Add(id);
    queue->QueueNewTasks(tasks, ids);
    tryStartTimer();
    return id;
}

// Keeps at least one process running and attaches to the queue those not yet serving it. It runs
// before each request because the processes are released whenever a round of requests ends.
void CHttpOutprocRequestSender::createProcesses()
{
    const int current = executor->GetCurrentProcessesCount();
    if (current < 1)
        executor->StartNewProcesses(1 - current);
    IGenericTasksQueueProcessesAdjuster* adjuster = queue->GetProcessAdjuster();
    const int all = executor->GetCurrentProcessesCount();
    const int serving = adjuster->GetProcessesCount();
    if (serving < all)
        adjuster->AddProcesses(all - serving);
}

// Collects what the queue has finished and answers true once all requests are answered, so the
// caller has to call it repeatedly. Failed requests count as answered but leave only their error
// text, not their id. Common errors belong to no request and are not counted. With nothing sent it
// answers true at once.
bool CHttpOutprocRequestSender::Update()
{
    {
        CGenericTaskArray tasks;
        PObj::CArray<int> ids;
        queue->GetReadyTasks(tasks, ids);
        for (int i = 0; i < tasks.Size(); i++) {
            completedTasks.Add(PObj::CPtr<CHttpRequestSenderTask>(PObj::CheckCast<CHttpRequestSenderTask>(tasks[i].Ptr())));
            completedIds.Add(ids[i]);
        }
        answeredCount += tasks.Size();
    }
    {
        CGenericTaskArray tasks;
        PObj::CArray<int> ids;
        PObj::CUnicodeStringArray errors;
        queue->GetFailedTasks(tasks, ids, errors);
        answeredCount += tasks.Size();
        prependErrors(errorText, errors);
    }
    {
        PObj::CUnicodeStringArray errors;
        queue->GetCommonErrors(errors);
        prependErrors(errorText, errors);
    }
    if (answeredCount != sentCount)
        return false;
    SetTimer(0);
    // All requests are answered at this point, so the queue must have nothing left to cancel.
    if (!onStopRequests())
        POBJ_INTERNAL_ERROR();
    return true;
}

// Looks only at tasks that have not started; a request already running does not count.
bool CHttpOutprocRequestSender::HasPendingRequests()
{
    return queue->HasNotStartedTasks();
}

void CHttpOutprocRequestSender::GetDownloadedData(int requestId, PObj::CArray<unsigned char>& bytes)
{
    for (int i = 0; i < completedIds.Size(); i++) {
        if (completedIds[i] == requestId) {
            completedTasks[i]->GetRequestResult().CopyTo(bytes);
            return;
        }
    }
    // Reached for an id whose request failed, was cancelled or has not yet been collected by
    // Update.
    POBJ_INTERNAL_ERROR();
}

bool CHttpOutprocRequestSender::Cancel()
{
    return onStopRequests();
}

bool CHttpOutprocRequestSender::onStopRequests()
{
    // Cancelled requests will never come back from the queue, so they are counted as answered
    // here; otherwise Update would wait for them for ever.
    answeredCount = sentCount;
    CGenericTaskArray tasks;
    PObj::CArray<int> ids;
    queue->CancelAllTasks(tasks, ids);
    releaseProcesses();
    return ids.Size() == 0;
}

// The queue gives up its processes first, and the loop then stops those the executor reports as
// unused.
void CHttpOutprocRequestSender::releaseProcesses()
{
    queue->GetProcessAdjuster()->ReleaseAllProcesses(true, true);
    while (executor->GetNotUsedProcessesCount() >= 1)
        executor->StopOneNotUsedProcess();
}

void CHttpOutprocRequestSender::OnTimer()
{
    // The answer is negated because onStopRequests gives false when it had to cancel something.
    cancelledByTimeout = !onStopRequests();
}

// Joins the errors gathered by Update with those of the completed tasks, since a task can come
// back as ready and still carry an error of its own.
PObj::CUnicodeString CHttpOutprocRequestSender::GetErrorText()
{
    PObj::CUnicodeStringArray texts;
    if (!errorText.IsEmpty())
        texts.Add(errorText);
    for (int i = 0; i < completedTasks.Size(); i++) {
        const PObj::CUnicodeString text = completedTasks[i]->GetExecuteError();
        if (!text.IsEmpty())
            texts.Add(text);
    }
    return PObj::JoinStrings(texts, PObj::CUnicodeString(PObj::DefaultDelimiter()));
}

bool CHttpOutprocRequestSender::HasConnection()
{
    return InternetGetConnectedState(nullptr, 0) == TRUE;
}

namespace {
PObj::CClassRegistrar<CHttpOutprocRequestSender> registrarHttpOutprocRequestSender(HttpOutprocRequestSenderClassName);
}  // namespace
