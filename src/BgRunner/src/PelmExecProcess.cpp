// The worker's client and task loop.
#include "BgRunner/PelmExecProcess.h"

#include <chrono>
#include <iterator>

#include "PObj/PortLayer.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Sync/SemaphoreSynchronization.h"

namespace BE {

namespace {

constexpr std::chrono::milliseconds IdlePollPeriod{100};

PObj::CPtr<CBufferedObject> packed(const PObj::IObject* object)
{
    if (object == nullptr)
        return PObj::CPtr<CBufferedObject>();
    PObj::CPtr<CBufferedObject> buffer = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
    buffer->WriteObjectToBuffer(object);
    return buffer;
}

}  // namespace

// --- the client -------------------------------------------------------------------------------

template <typename TCall>
bool CPelmExecClientInstance::guarded(TCall&& call)
{
    if (badConnection)
        return false;
    if (notifyTarget && notifyTarget->IsRunDown()) {
        badConnection = true;
        return false;
    }
    try {
        return call();
    } catch (PObj::CException* e) {
        if (!isBadConnectionException(e))
            throw;
        badConnection = true;
        logBadConnectionException(e);
        e->Delete();
        return false;
    }
}

CPelmExecClientInstance::CPelmExecClientInstance(const PObj::CUnicodeString& endpoint)
    : processId(static_cast<int>(GetCurrentProcessId())), badConnection(false)
{
    guarded([&]() {
        PelmNet::CConnectionProtocol protocolRecord;
        protocolRecord.protocolKind = 4;
        protocolRecord.endpoint = endpoint;
        client = PelmNet::CreatePelmNetClient();
        client->ClientOptions().SetCallTimeout(100000000);
        notifyTarget = new CPelmExecConnectionNotifyTarget;
        connection = client->Connect(L"127.0.0.1", protocolRecord, nullptr, notifyTarget, nullptr, nullptr);
        protocol = BEProtocol::IProtocolInterface::CreateClientInstance(connection);
        return true;
    });
}

CPelmExecClientInstance::~CPelmExecClientInstance()
{
    protocol.Release();
    connection.Release();
    notifyTarget.Release();
    client.Release();
}

bool CPelmExecClientInstance::GetInitParams(PObj::CUnicodeString& semaphoreName, PObj::CUnicodeString& wakeEventName)
{
    return guarded([&]() { return protocol->GetInitParams(processId, semaphoreName, wakeEventName); });
}

bool CPelmExecClientInstance::SaveAndGetNewTask(const IGenericTask* finishedTask,
                                                const CCreatableDebugTimersSnapshot* debugTimers,
                                                PObj::CPtr<IGenericTask>& newTask, PObj::CUnicodeString& contextId,
                                                PObj::CPtr<PObj::IObject>& context, bool& newContext,
                                                PObj::CArray<PObj::CUnicodeString>& activeContextIds,
                                                bool& collectDebugTimers)
{
    return guarded([&]() {
        BEProtocol::CBufferPtr taskBuffer(packed(finishedTask).Ptr());
        BEProtocol::CBufferPtr timersBuffer(packed(debugTimers).Ptr());
        BEProtocol::CBufferPtr newTaskBuffer, contextBuffer;
        bool result = protocol->SaveAndGetNewTask(processId, taskBuffer, timersBuffer, newTaskBuffer, contextId,
                                                  contextBuffer, newContext, activeContextIds, collectDebugTimers);
        if (result) {
            newTask.Release();
            context.Release();
            if (newTaskBuffer && newTaskBuffer->HasObject())
                newTask = newTaskBuffer->LoadObjectFromBuffer<IGenericTask>();
            if (contextBuffer && contextBuffer->HasObject())
                context = contextBuffer->LoadObjectFromBuffer();
        }
        return result;
    });
}

bool CPelmExecClientInstance::NotifyEnteredAutonomousState(bool autonomous)
{
    return guarded([&]() {
        protocol->NotifyEnteredAutonomousState(processId, autonomous);
        return true;
    });
}

bool CPelmExecClientInstance::NotifyEnteredNoContextIdleState()
{
    return guarded([&]() {
        protocol->NotifyEnteredNoContextIdleState(processId);
        return true;
    });
}

bool CPelmExecClientInstance::ReportPercentage(int percentage)
{
    return guarded([&]() {
        protocol->ReportTaskPercentage(processId, percentage);
        return true;
    });
}

bool CPelmExecClientInstance::ReportExtraInfo(const PObj::IObject* information)
{
    return guarded([&]() {
        PObj::CPtr<CBufferedObject> buffer = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
        buffer->WriteObjectToBuffer(information);
        protocol->ReportTaskExtraInfo(processId, BEProtocol::CBufferPtr(buffer.Ptr()));
        return true;
    });
}

bool CPelmExecClientInstance::NotifyCatchUnhandledError(const PObj::CUnicodeString& text,
                                                        const CCreatableDebugTimersSnapshot* debugTimers)
{
    return guarded([&]() {
        protocol->NotifyCatchUnhandledError(processId, text, BEProtocol::CBufferPtr(packed(debugTimers).Ptr()));
        return true;
    });
}

bool CPelmExecClientInstance::IsTaskCancelled(bool& cancelled)
{
    return guarded([&]() {
        cancelled = protocol->IsTaskCancelled(processId);
        return true;
    });
}

bool CPelmExecClientInstance::isBadConnectionException(const PObj::CException* exception)
{
    return exception != nullptr && dynamic_cast<const PelmNet::CPelmNetException*>(exception) != nullptr;
}

void CPelmExecClientInstance::logBadConnectionException(const PObj::CException* exception)
{
    if (!DebugTools::IsLogStarted(PObj::CUnicodeString()))
        return;
    DebugTools::CLogFormatter& log = DebugTools::GetLog();
    const PelmNet::CPelmNetException* net = dynamic_cast<const PelmNet::CPelmNetException*>(exception);
    if (net != nullptr) {
        PObj::CUnicodeString text = L"PelmExecClient: PelmNet bad connection exception caught:\r\n";
        PObj::CUnicodeString details;
        details.Format(L"\tMessageText: %s\r\n\tSeverityLevel: %d\r\n\tErrorCode: %u\r\n\tDiagnosticMessage: %s\r\n",
                       net->MessageText().Ptr(), net->GetSeverityLevel(), net->GetErrorCode(),
                       net->GetDiagnosticMessage().Ptr());
        log.FormatString(L"%s", text.Ptr());
        log.FormatString(L"%s", details.Ptr());
    } else if (exception != nullptr) {
        log.FormatString(L"%s", L"PelmExecClient: Bad connection exception caught. Message:");
        log.FormatString(L"%s", (exception->MessageText() + L"\r\n").Ptr());
    }
}

// --- the task callback ------------------------------------------------------------------------

bool CPelmExecTaskCallback::IsCancelled() const
{
    if (cancelled)
        return true;
    bool answer = false;
    if (!client.IsTaskCancelled(answer)) {
        cancelled = true;
        return true;
    }
    cancelled = answer;
    if (answer)
        return true;
    return pump.IsStopRequested();
}

void CPelmExecTaskCallback::ReportPercentage(int percentage)
{
    if (!cancelled && !client.ReportPercentage(percentage))
        cancelled = true;
}

void CPelmExecTaskCallback::ReportExtraInfo(const PObj::IObject* information)
{
    if (!cancelled && !client.ReportExtraInfo(information))
        cancelled = true;
}

void CPelmExecTaskCallback::NotifyProcessingBecomeAutonomous(bool autonomous)
{
    client.NotifyEnteredAutonomousState(autonomous);
}

// --- the task loop ----------------------------------------------------------------------------

namespace {

void executeTask(IGenericTask* task, PObj::IObject* context, IGenericTaskCallback& callback, bool collectDebugTimers,
                 PObj::CPtr<CCreatableDebugTimersSnapshot>& debugTimers)
{
    if (task == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!collectDebugTimers) {
        task->Execute(context, &callback);
        return;
    }
    PObj::CPtr<PObj::IObject> made = PObj::DoCreateObject(CreatableDebugTimersSnapshotClassName);
    CCreatableDebugTimersSnapshot* timers = made ? dynamic_cast<CCreatableDebugTimersSnapshot*>(made.Ptr()) : nullptr;
    if (timers == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    debugTimers = timers;
    timers->Snapshot().TakeSnapshot();
    try {
        task->Execute(context, &callback);
    } catch (...) {
        timers->Snapshot().DiffFromCurrentSnapshot();
        throw;
    }
    timers->Snapshot().DiffFromCurrentSnapshot();
}

}  // namespace

bool CPelmExecProcess::processTask(PObj::CPtr<IGenericTask>& finishedTask,
                                   PObj::CPtr<CCreatableDebugTimersSnapshot>& debugTimers, CContextStore& contexts,
                                   CPelmExecClientInstance& client, CPelmExecMessagePump& pump,
                                   const PObj::CUnicodeString& semaphoreName, const PObj::CUnicodeString& wakeEventName)
{
    bool idleBefore = !finishedTask && contexts.empty();
    PObj::CPtr<IGenericTask> newTask;
    PObj::CUnicodeString contextId;
    PObj::CPtr<PObj::IObject> context;
    bool newContext = false, collectDebugTimers = false;
    PObj::CArray<PObj::CUnicodeString> activeIds;
    const auto fetchStart = std::chrono::steady_clock::now();
    if (!client.SaveAndGetNewTask(finishedTask, debugTimers, newTask, contextId, context, newContext, activeIds,
                                  collectDebugTimers))
        return false;
    finishedTask = newTask;
    debugTimers.Release();

    // The purge comes before a new context is stored.
    if (activeIds.IsEmpty()) {
        contexts.clear();
    } else {
        for (auto it = contexts.begin(); it != contexts.end();) {
            bool active = false;
            for (int i = 0; i < activeIds.Size() && !active; i++)
                active = it->first == activeIds[i].Ptr();
            it = active ? std::next(it) : contexts.erase(it);
        }
    }
    if (newContext)
        contexts[std::wstring(contextId.Ptr())] = context;

    if (newTask) {
        CPelmExecTaskCallback callback(client, pump);
        CSmartSemaphoreTaker taker(semaphoreName, wakeEventName);
        auto found = contexts.find(std::wstring(contextId.Ptr()));
        if (found == contexts.end()) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        PObj::CPtr<PObj::IObject> taskContext = found->second;
        for (;;) {
            if (taker.Take()) {
                executeTask(newTask, taskContext, callback, collectDebugTimers, debugTimers);
                break;
            }
            if (callback.IsCancelled())
                break;
        }
        return true;
    }
    if (!contexts.empty() || idleBefore || client.NotifyEnteredNoContextIdleState()) {
        // An idle worker asks every 100 ms, counted from the start of the fetch: the server may
        // have held the fetch for part or all of that time, waiting for work to come.
        const auto pause = IdlePollPeriod - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - fetchStart);
        if (pause.count() > 0)
            Sleep(static_cast<DWORD>(pause.count()));
        return true;
    }
    return false;
}

void CPelmExecProcess::Run(const PObj::CUnicodeString& endpoint)
{
    CPelmExecClientInstance* client = new CPelmExecClientInstance(endpoint);
    CPelmExecMessagePump pump;
    try {
        if (client->GetInitParams(semaphoreName, wakeEventName)) {
            PObj::CPtr<IGenericTask> finishedTask;
            PObj::CPtr<CCreatableDebugTimersSnapshot> debugTimers;
            CContextStore contexts;
            for (;;) {
                if (!pump.PumpMessages() || client->HasBadConnection())
                    break;
                PObj::CUnicodeString errorText;
                bool goOn = true;
                try {
                    goOn = processTask(finishedTask, debugTimers, contexts, *client, pump, semaphoreName, wakeEventName);
                } catch (PObj::CException* e) {
                    errorText = e->MessageText();
                    e->Delete();
                }
                if (!errorText.IsEmpty()) {
                    if (!client->NotifyCatchUnhandledError(errorText, debugTimers))
                        break;
                    finishedTask.Release();
                    debugTimers.Release();
                    continue;
                }
                if (!goOn)
                    break;
            }
        }
    } catch (...) {
        delete client;
        throw;
    }
    delete client;
}

}  // namespace BE
