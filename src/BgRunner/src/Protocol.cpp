// The protocol's client proxy and server-side dispatcher.
#include "BgRunner/Protocol.h"

#include "PObj/Archive.h"

namespace BEProtocol {

namespace {

constexpr int ArchiveBufferSize = 4096;

const wchar_t* const methodIds[M_Count] = {
    L"Create", L"GetInitParams", L"SaveAndGetNewTask", L"NotifyEnteredAutonomousState",
    L"NotifyEnteredNoContextIdleState", L"NotifyCatchUnhandledError", L"IsTaskCancelled",
    L"ReportTaskPercentage", L"ReportTaskExtraInfo", L"Release",
};

void writeIds(PObj::CArchive& archive, const PObj::CArray<PObj::CUnicodeString>& ids)
{
    archive << ids.Size();
    for (int i = 0; i < ids.Size(); i++)
        archive << ids[i];
}

void readIds(PObj::CArchive& archive, PObj::CArray<PObj::CUnicodeString>& ids)
{
    ids.DeleteAll();
    int count = 0;
    archive >> count;
    // Each string takes at least one byte: a count beyond the bytes left is a damaged stream.
    archive.CheckCount(count, 1);
    ids.SetSize(count);
    for (int i = 0; i < count; i++)
        archive >> ids[i];
}

// The server object of the handle, as the protocol interface.
PObj::CPtr<IProtocolInterface> serverObject(PelmNet::IServerSideConnectionPrivate* connection, long long handle)
{
    PObj::CPtr<PObj::IObject> object = connection->GetObjectOfHandle(handle);
    IProtocolInterface* protocol = object ? dynamic_cast<IProtocolInterface*>(object.Ptr()) : nullptr;
    if (protocol == nullptr)
        POBJ_INTERNAL_ERROR();
    return PObj::CPtr<IProtocolInterface>(protocol);
}

// A connection serves the process of its first call only; another id on it counts as unregistered.
int peerId(PelmNet::IServerSideConnectionPrivate* connection, int processId)
{
    return connection->BindPeerProcessId(processId) ? processId : 0;
}

// --- handlers ---------------------------------------------------------------------------------

void onCreate(PelmNet::IServerSideConnectionPrivate* connection, long long, PelmNet::CMemoryBlockFile& block)
{
    block.FreeBuffer();
    PObj::CPtr<IProtocolInterface> object = IProtocolInterface::CreateServerInstance();
    int handle = connection->RegisterObject(static_cast<PObj::IObject*>(object.Ptr()));
    PObj::CArchive archive(&block, PObj::CArchive::store, ArchiveBufferSize);
    archive << static_cast<long long>(handle);
    archive.Close();
}

void onRelease(PelmNet::IServerSideConnectionPrivate* connection, long long handle, PelmNet::CMemoryBlockFile& block)
{
    connection->ReleaseObject(handle, block);
}

void onGetInitParams(PelmNet::IServerSideConnectionPrivate* connection, long long handle, PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
    }
    block.FreeBuffer();
    PObj::CPtr<IProtocolInterface> object = serverObject(connection, handle);
    PObj::CUnicodeString semaphoreName, wakeEventName;
    bool result = object->GetInitParams(peerId(connection, processId), semaphoreName, wakeEventName);
    PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
    out << semaphoreName << wakeEventName << result;
    out.Close();
}

void onSaveAndGetNewTask(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                         PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    CBufferPtr finishedTask, debugTimers;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
        finishedTask = ReadBuffer(in);
        debugTimers = ReadBuffer(in);
    }
    block.FreeBuffer();
    PObj::CPtr<IProtocolInterface> object = serverObject(connection, handle);
    CBufferPtr newTask, context;
    PObj::CUnicodeString contextId;
    bool newContext = false, collectDebugTimers = false;
    PObj::CArray<PObj::CUnicodeString> activeIds;
    bool result = object->SaveAndGetNewTask(peerId(connection, processId), finishedTask, debugTimers, newTask, contextId,
                                            context, newContext, activeIds, collectDebugTimers);
    PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
    out << newTask << contextId << context << newContext;
    writeIds(out, activeIds);
    out << collectDebugTimers << result;
    out.Close();
}

void onNotifyEnteredAutonomousState(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                                    PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    bool autonomous = false;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
        autonomous = ReadBool(in);
    }
    block.FreeBuffer();
    serverObject(connection, handle)->NotifyEnteredAutonomousState(peerId(connection, processId), autonomous);
}

void onNotifyEnteredNoContextIdleState(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                                       PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
    }
    block.FreeBuffer();
    serverObject(connection, handle)->NotifyEnteredNoContextIdleState(peerId(connection, processId));
}

void onNotifyCatchUnhandledError(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                                 PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    PObj::CUnicodeString text;
    CBufferPtr debugTimers;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId >> text;
        debugTimers = ReadBuffer(in);
    }
    block.FreeBuffer();
    serverObject(connection, handle)->NotifyCatchUnhandledError(peerId(connection, processId), text, debugTimers);
}

void onIsTaskCancelled(PelmNet::IServerSideConnectionPrivate* connection, long long handle, PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
    }
    block.FreeBuffer();
    bool result = serverObject(connection, handle)->IsTaskCancelled(peerId(connection, processId));
    PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
    out << result;
    out.Close();
}

void onReportTaskPercentage(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                            PelmNet::CMemoryBlockFile& block)
{
    int processId = 0, percentage = 0;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId >> percentage;
    }
    block.FreeBuffer();
    serverObject(connection, handle)->ReportTaskPercentage(peerId(connection, processId), percentage);
}

void onReportTaskExtraInfo(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                           PelmNet::CMemoryBlockFile& block)
{
    int processId = 0;
    CBufferPtr information;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> processId;
        information = ReadBuffer(in);
    }
    block.FreeBuffer();
    serverObject(connection, handle)->ReportTaskExtraInfo(peerId(connection, processId), information);
}

// Registered from the library's load to its unload.
struct CDispatcherRegistration {
    CDispatcherRegistration()
    {
        PelmNet::IServerSideConnectionPrivate::RegisterClassDispatcher(InterfaceId, &GetProtocolDispatcher());
    }
    ~CDispatcherRegistration() { PelmNet::IServerSideConnectionPrivate::UnregisterClassDispatcher(InterfaceId); }
};
CDispatcherRegistration dispatcherRegistration;

}  // namespace

const wchar_t* MethodId(TMethod method)
{
    return method >= 0 && method < M_Count ? methodIds[method] : L"";
}

bool ReadBool(PObj::CArchive& archive)
{
    unsigned char byte = 0;
    archive >> byte;
    if (byte > 1)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    return byte == 1;
}

CBufferPtr ReadBuffer(PObj::CArchive& archive)
{
    CBufferPtr buffer;
    archive >> buffer;  // an object of another class raises ERR_BAD_ARCHIVE
    return buffer;
}

// --- the proxy ----------------------------------------------------------------------------------

PObj::CPtr<IProtocolInterface> IProtocolInterface::CreateClientInstance(PelmNet::IConnection* connection)
{
    PelmNet::IClientSideConnectionPrivate* client =
        connection ? dynamic_cast<PelmNet::IClientSideConnectionPrivate*>(connection) : nullptr;
    if (client == nullptr) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IProtocolInterface>();
    }
    PelmNet::CMemoryBlockFile block;
    client->Call(0, InterfaceId, MethodId(M_Create), block);
    long long handle = 0;
    {
        PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
        in >> handle;
    }
    return PObj::CPtr<IProtocolInterface>(new CProtocolInterfaceImpl(handle, client));
}

CProtocolInterfaceImpl::CProtocolInterfaceImpl(long long handle, PelmNet::IClientSideConnectionPrivate* connection)
    : handle(handle), connection(connection)
{
    connection->RegisterProxy(handle, static_cast<PObj::IObject*>(this));
}

CProtocolInterfaceImpl::~CProtocolInterfaceImpl()
{
    if (!connection->IsBroken()) {
        try {
            PelmNet::CMemoryBlockFile block;
            connection->Call(handle, InterfaceId, MethodId(M_Release), block);
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    connection->UnregisterProxy(handle);
}

void CProtocolInterfaceImpl::call(TMethod method, PelmNet::CMemoryBlockFile& block) const
{
    block.Seek(0, PObj::CBaseFile::begin);
    connection->Call(handle, InterfaceId, MethodId(method), block);
}

void CProtocolInterfaceImpl::post(TMethod method, PelmNet::CMemoryBlockFile& block) const
{
    block.Seek(0, PObj::CBaseFile::begin);
    connection->Post(handle, InterfaceId, MethodId(method), block);
}

bool CProtocolInterfaceImpl::GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                                           PObj::CUnicodeString& wakeEventName) const
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId;
        out.Close();
    }
    call(M_GetInitParams, block);
    PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
    in >> semaphoreName >> wakeEventName;
    return ReadBool(in);
}

bool CProtocolInterfaceImpl::SaveAndGetNewTask(int processId, CBufferPtr finishedTask, CBufferPtr debugTimers,
                                               CBufferPtr& newTask, PObj::CUnicodeString& contextId, CBufferPtr& context,
                                               bool& newContext, PObj::CArray<PObj::CUnicodeString>& activeContextIds,
                                               bool& collectDebugTimers)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId << finishedTask << debugTimers;
        out.Close();
    }
    call(M_SaveAndGetNewTask, block);
    PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
    newTask = ReadBuffer(in);
    in >> contextId;
    context = ReadBuffer(in);
    newContext = ReadBool(in);
    readIds(in, activeContextIds);
    collectDebugTimers = ReadBool(in);
    return ReadBool(in);
}

void CProtocolInterfaceImpl::NotifyEnteredAutonomousState(int processId, bool autonomous)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId << autonomous;
        out.Close();
    }
    post(M_NotifyEnteredAutonomousState, block);
}

void CProtocolInterfaceImpl::NotifyEnteredNoContextIdleState(int processId)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId;
        out.Close();
    }
    call(M_NotifyEnteredNoContextIdleState, block);
}

void CProtocolInterfaceImpl::NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text,
                                                       CBufferPtr debugTimers)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId << text << debugTimers;
        out.Close();
    }
    call(M_NotifyCatchUnhandledError, block);
}

bool CProtocolInterfaceImpl::IsTaskCancelled(int processId) const
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId;
        out.Close();
    }
    call(M_IsTaskCancelled, block);
    PObj::CArchive in(&block, PObj::CArchive::load, ArchiveBufferSize);
    return ReadBool(in);
}

void CProtocolInterfaceImpl::ReportTaskPercentage(int processId, int percentage)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId << percentage;
        out.Close();
    }
    post(M_ReportTaskPercentage, block);
}

void CProtocolInterfaceImpl::ReportTaskExtraInfo(int processId, CBufferPtr information)
{
    PelmNet::CMemoryBlockFile block;
    {
        PObj::CArchive out(&block, PObj::CArchive::store, ArchiveBufferSize);
        out << processId << information;
        out.Close();
    }
    post(M_ReportTaskExtraInfo, block);
}

// --- the dispatcher ---------------------------------------------------------------------------

CProtocolInterfaceCallDispatcher::CProtocolInterfaceCallDispatcher()
{
    const THandler table[M_Count] = {onCreate,
                                     onGetInitParams,
                                     onSaveAndGetNewTask,
                                     onNotifyEnteredAutonomousState,
                                     onNotifyEnteredNoContextIdleState,
                                     onNotifyCatchUnhandledError,
                                     onIsTaskCancelled,
                                     onReportTaskPercentage,
                                     onReportTaskExtraInfo,
                                     onRelease};
    for (int i = 0; i < M_Count; i++)
        handlers.Add(PObj::CUnicodeString(methodIds[i]), table[i]);
}

CProtocolInterfaceCallDispatcher::~CProtocolInterfaceCallDispatcher() {}

void CProtocolInterfaceCallDispatcher::DispatchMethodCall(PelmNet::IServerSideConnectionPrivate* connection,
                                                          long long handle, const PObj::CUnicodeString& methodId,
                                                          PelmNet::CMemoryBlockFile& block)
{
    THandler handler = nullptr;
    if (!handlers.Lookup(methodId, handler) || handler == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    block.Seek(0, PObj::CBaseFile::begin);
    handler(connection, handle, block);
}

CProtocolInterfaceCallDispatcher& GetProtocolDispatcher()
{
    static CProtocolInterfaceCallDispatcher* dispatcher = new CProtocolInterfaceCallDispatcher;
    return *dispatcher;
}

}  // namespace BEProtocol
