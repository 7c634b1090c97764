// The process's RPC server for its workers and the server object of the protocol.
#include "BgRunner/Server.h"

#include <atomic>

#include "BgRunner/BgRunnerBase.h"
#include "PObj/Setup.h"
#include "Toolset/Diagnostics/AtExit.h"

namespace BE {

namespace {

// Read by the server's own threads while a call comes in as the server is released.
std::atomic<CServer*> ServerInstance{nullptr};

PObj::CUnicodeString joined(const PObj::CArray<PObj::CUnicodeString>& ids)
{
    PObj::CUnicodeString text;
    for (int i = 0; i < ids.Size(); i++) {
        if (i > 0)
            text += L", ";
        text += ids[i];
    }
    return text;
}

wchar_t letter(bool value)
{
    return value ? L't' : L'f';
}

void log(const PObj::CUnicodeString& line)
{
    if (LogTools::IsLogEnabled())
        LogTools::WriteString(line);
}

// Exceptions at the end of the server are shown and the end goes on.
template <typename TStep>
void guardedStep(TStep&& step)
{
    try {
        step();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

}  // namespace

CServer::CServer() : server(nullptr)
{
    PObj::CSetup<unsigned int> portSetting(ServerPortSection, ServerPortValue, DefaultServerPort);
    unsigned port = portSetting.Get();
    PObj::CUnicodeString requested;
    requested.Format(L"%u", port <= 65535 ? port : DefaultServerPort);

    server = new CPelmNetServerEx;
    server->ServerOptions().SetMaxConnectionsPerThread(10000);
    server->ServerOptions().SetMaxCallsPending(100000);
    PelmNet::CConnectionProtocol protocol;
    protocol.protocolKind = 4;
    protocol.endpoint = requested;
    server->AddProtocol(protocol);
    try {
        server->StartServer(false, 0);
    } catch (...) {
        delete server;
        throw;
    }
    endpoint.Format(L"%d", server->GetBoundPort());
}

CServer::~CServer()
{
    handler.StopHoldingFetches();
    guardedStep([this]() { server->StopServer(); });
    guardedStep([this]() { delete server; });
    server = nullptr;
}

CServer& CServer::GetInstance(bool create)
{
    CServer* instance = ServerInstance.load();
    if (instance == nullptr) {
        if (!create)
            POBJ_INTERNAL_ERROR();
        instance = new CServer;
        ServerInstance = instance;
        log(L"BE server started.");
        // Released when the process runs its at-exit list, before the library goes.
        if (IAtExit* atExit = DebugTools::CAtExitRegistrator::GetObjectW())
            atExit->AddCallbackSingleton(&ReleaseServerCallback, nullptr);
    }
    return *instance;
}

bool CServer::HasInstance()
{
    return ServerInstance != nullptr;
}

void CServer::ReleaseInstance()
{
    CServer* ending = ServerInstance.exchange(nullptr);
    if (ending == nullptr)
        return;
    delete ending;
    log(L"BE server stopped.");
}

void ReleaseServerCallback(void*)
{
    CServer::ReleaseInstance();
}

// --- the server object ------------------------------------------------------------------------

bool CServerProtocol::GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                                    PObj::CUnicodeString& wakeEventName) const
{
    bool result = CServer::GetInstance(false).Handler().GetInitParams(processId, semaphoreName, wakeEventName);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.Init: pId = %04X, sN = %s, wEN = %s", static_cast<unsigned>(processId), semaphoreName.Ptr(),
                wakeEventName.Ptr());
    log(line);
    return result;
}

bool CServerProtocol::SaveAndGetNewTask(int processId, BEProtocol::CBufferPtr finishedTask,
                                        BEProtocol::CBufferPtr debugTimers, BEProtocol::CBufferPtr& newTask,
                                        PObj::CUnicodeString& contextId, BEProtocol::CBufferPtr& context,
                                        bool& newContext, PObj::CArray<PObj::CUnicodeString>& activeContextIds,
                                        bool& collectDebugTimers)
{
    bool result = CServer::GetInstance(false).Handler().SaveDoneAndGetNewTask(
        processId, finishedTask, debugTimers, newTask, contextId, context, newContext, activeContextIds,
        collectDebugTimers);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.SGTask: pId = %04X, dT = %u nT = %u, nCid = %s, nC = %u, nCS = %c, aC = %s, res = %c",
                static_cast<unsigned>(processId), finishedTask && finishedTask->HasObject() ? 1u : 0u,
                newTask && newTask->HasObject() ? 1u : 0u, contextId.Ptr(), context && context->HasObject() ? 1u : 0u,
                letter(newContext), joined(activeContextIds).Ptr(), letter(result));
    log(line);
    return result;
}

void CServerProtocol::NotifyEnteredAutonomousState(int processId, bool autonomous)
{
    CServer::GetInstance(false).Handler().NotifyEnteredAutonomousState(processId, autonomous);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.IsAuto: pId = %04X, iBA = %c", static_cast<unsigned>(processId), letter(autonomous));
    log(line);
}

void CServerProtocol::NotifyEnteredNoContextIdleState(int processId)
{
    CServer::GetInstance(false).Handler().NotifyEnteredNoContextIdleState(processId);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.IsIdle: pId = %04X", static_cast<unsigned>(processId));
    log(line);
}

void CServerProtocol::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                                BEProtocol::CBufferPtr debugTimers)
{
    CServer::GetInstance(false).Handler().NotifyCatchUnhandledError(processId, text, debugTimers);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.UError: pId = %04X, text = '%s'", static_cast<unsigned>(processId), text.Ptr());
    log(line);
}

bool CServerProtocol::IsTaskCancelled(int processId) const
{
    bool result = CServer::GetInstance(false).Handler().IsTaskCancelled(processId);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.Cancel: pId = %04X, res = %c", static_cast<unsigned>(processId), letter(result));
    log(line);
    return result;
}

void CServerProtocol::ReportTaskPercentage(int processId, int percentage)
{
    CServer::GetInstance(false).Handler().ReportTaskPercentage(processId, percentage);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.Percentage: pId = %04X, done = %d%%", static_cast<unsigned>(processId), percentage);
    log(line);
}

void CServerProtocol::ReportTaskExtraInfo(int processId, BEProtocol::CBufferPtr information)
{
    CServer::GetInstance(false).Handler().ReportTaskExtraInfo(processId, information);
    PObj::CUnicodeString line;
    line.Format(L"Protocol.ExtraInfo: pId = %04X, info = %u", static_cast<unsigned>(processId),
                information && information->HasObject() ? 1u : 0u);
    log(line);
}

}  // namespace BE

PObj::CPtr<BEProtocol::IProtocolInterface> BEProtocol::IProtocolInterface::CreateServerInstance()
{
    return PObj::CPtr<BEProtocol::IProtocolInterface>(new BE::CServerProtocol);
}
