// The remote interface between the application and its workers. The worker always calls; the
// application answers. Every request and response is one archive stream in a memory block.
#pragma once

#include "PObj/Array.h"
#include "PObj/Map.h"
#include "PObj/Ptr.h"
#include "PelmNet/PelmNet.h"
#include "Toolset/Objects/BufferedObject.h"

namespace BEProtocol {

typedef PObj::CPtr<const CBufferedObject> CBufferPtr;

class PELM_EXPORT IProtocolInterface : public virtual PObj::IObject {
public:
    virtual bool GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                               PObj::CUnicodeString& wakeEventName) const = 0;
    virtual bool SaveAndGetNewTask(int processId, CBufferPtr finishedTask, CBufferPtr debugTimers, CBufferPtr& newTask,
                                   PObj::CUnicodeString& contextId, CBufferPtr& context, bool& newContext,
                                   PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers) = 0;
    virtual void NotifyEnteredAutonomousState(int processId, bool autonomous) = 0;
    virtual void NotifyEnteredNoContextIdleState(int processId) = 0;
    virtual void NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text, CBufferPtr debugTimers) = 0;
    virtual bool IsTaskCancelled(int processId) const = 0;
    virtual void ReportTaskPercentage(int processId, int percentage) = 0;
    virtual void ReportTaskExtraInfo(int processId, CBufferPtr information) = 0;
    ~IProtocolInterface() override {}

    // A proxy bound to a new server object over the connection (a client-side private connection).
    static PObj::CPtr<IProtocolInterface> CreateClientInstance(PelmNet::IConnection* connection);
    // A new server object; the server side provides it.
    static PObj::CPtr<IProtocolInterface> CreateServerInstance();
};

// The identifiers both sides use.
inline constexpr const wchar_t* InterfaceId = L"BE.Protocol.{5d0f3c1a-2b47-4e0e-9a61-7c3d2e8b9f10}";
enum TMethod {
    M_Create = 0,
    M_GetInitParams,
    M_SaveAndGetNewTask,
    M_NotifyEnteredAutonomousState,
    M_NotifyEnteredNoContextIdleState,
    M_NotifyCatchUnhandledError,
    M_IsTaskCancelled,
    M_ReportTaskPercentage,
    M_ReportTaskExtraInfo,
    M_Release,
    M_Count
};
PELM_EXPORT const wchar_t* MethodId(TMethod method);

// The client proxy.
class PELM_EXPORT CProtocolInterfaceImpl : public IProtocolInterface {
public:
    CProtocolInterfaceImpl(long long handle, PelmNet::IClientSideConnectionPrivate* connection);
    ~CProtocolInterfaceImpl() override;

    bool GetInitParams(int processId, PObj::CUnicodeString& semaphoreName,
                       PObj::CUnicodeString& wakeEventName) const override;
    bool SaveAndGetNewTask(int processId, CBufferPtr finishedTask, CBufferPtr debugTimers, CBufferPtr& newTask,
                           PObj::CUnicodeString& contextId, CBufferPtr& context, bool& newContext,
                           PObj::CArray<PObj::CUnicodeString>& activeContextIds, bool& collectDebugTimers) override;
    void NotifyEnteredAutonomousState(int processId, bool autonomous) override;
    void NotifyEnteredNoContextIdleState(int processId) override;
    void NotifyCatchUnhandledError(int processId, const PObj::CUnicodeString& text, CBufferPtr debugTimers) override;
    bool IsTaskCancelled(int processId) const override;
    void ReportTaskPercentage(int processId, int percentage) override;
    void ReportTaskExtraInfo(int processId, CBufferPtr information) override;

private:
    void call(TMethod method, PelmNet::CMemoryBlockFile& block) const;
    // For the notices, which answer nothing: the worker goes on while the server serves them; the
    // next call reads their answers (and raises what they raised).
    void post(TMethod method, PelmNet::CMemoryBlockFile& block) const;

    long long handle;
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection;
};

// The server-side dispatcher; one per process, registered while the library is loaded.
class PELM_EXPORT CProtocolInterfaceCallDispatcher : public PelmNet::ICallDispatcher {
public:
    typedef void (*THandler)(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                             PelmNet::CMemoryBlockFile& block);
    CProtocolInterfaceCallDispatcher();
    ~CProtocolInterfaceCallDispatcher() override;
    void DispatchMethodCall(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                            const PObj::CUnicodeString& methodId, PelmNet::CMemoryBlockFile& block) override;

private:
    PObj::CMap<PObj::CUnicodeString, THandler> handlers;
};

PELM_EXPORT CProtocolInterfaceCallDispatcher& GetProtocolDispatcher();

// Archive helpers of the streams: a bool byte other than 0 or 1, and an object that is not a
// CBufferedObject, raise ERR_BAD_ARCHIVE.
PELM_EXPORT bool ReadBool(PObj::CArchive& archive);
PELM_EXPORT CBufferPtr ReadBuffer(PObj::CArchive& archive);

}  // namespace BEProtocol
