// libPelmNet: synchronous calls between the processes of one machine over loopback TCP.
//
// A server listens on 127.0.0.1 and serves each connection on a thread of its own. A client
// connects, proves with the server's access token that the server's own process started it, and
// then makes one call at a time: an interface id, a method id, an object handle and a request
// block; the answer comes back in the same block. Server-side objects are registered with their
// connection under int handles; dispatchers registered by interface id decode the calls.
// Wire format and limits: README.md.
#pragma once

#include <cstdint>

#include "PObj/MemoryFile.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

#define PELMNET_API __attribute__((visibility("default")))

namespace PelmNet {

// Error codes of CPelmNetException.
enum TNetErrorCode : unsigned {
    NEC_ConnectFailed = 1,      // no server, or not on the loopback host
    NEC_ConnectionBroken = 2,   // the connection ended or failed mid-call
    NEC_RemoteError = 3,        // the server's side raised; the message is its text
    NEC_FrameTooLarge = 4,      // a frame longer than the limit
    NEC_Refused = 5,            // the server dropped the connection at its start (token)
};

class PELMNET_API CPelmNetException : public PObj::CException {
public:
    CPelmNetException(int severityLevel, unsigned errorCode, const PObj::CUnicodeString& messageText,
                      const PObj::CUnicodeString& diagnosticMessage);
    PObj::CUnicodeString MessageText() const override { return messageText; }
    int GetSeverityLevel() const { return severityLevel; }
    unsigned GetErrorCode() const { return errorCode; }
    const PObj::CUnicodeString& GetDiagnosticMessage() const { return diagnosticMessage; }

private:
    int severityLevel;
    unsigned errorCode;
    PObj::CUnicodeString messageText;
    PObj::CUnicodeString diagnosticMessage;
};

// How a server listens or a client connects: the endpoint is the decimal TCP port ("0": any free
// port). The protocol kind and the third string are kept for the callers; only TCP exists.
struct PELMNET_API CConnectionProtocol {
    int protocolKind = 0;
    PObj::CUnicodeString endpoint;
    PObj::CUnicodeString options;
};

// A request or a response in memory, read and written through PObj::CArchive.
class PELMNET_API CMemoryBlockFile : public PObj::CMemoryFile {
public:
    CMemoryBlockFile() {}
    // Frees the bytes; the block is empty and at its start.
    void FreeBuffer();
    using PObj::CMemoryFile::FreeBuffer;
    // Replaces the contents by the bytes, position at the start.
    void Assign(const unsigned char* bytes, int count);
};

class PELMNET_API IConnection : public virtual PObj::IObject {
public:
    ~IConnection() override {}
};

class PELMNET_API IClientSideConnection : public IConnection {};

class PELMNET_API IClientSideConnectionPrivate : public IClientSideConnection {
public:
    // Sends the request in the block and waits; the response replaces the block's contents, its
    // position at the start. A failed connection raises CPelmNetException (and runs it down); an
    // exception on the server's side is raised here as CPelmNetException with NEC_RemoteError.
    virtual void Call(long long handle, const PObj::CUnicodeString& interfaceId, const PObj::CUnicodeString& methodId,
                      CMemoryBlockFile& block) = 0;
    // Sends the request and goes on without waiting for the answer, for calls that answer nothing.
    // The server serves the calls of a connection in order, so the posted call is served before
    // any later one. Its answer is read by the next call (or by a later post, once several are
    // unread); when the server raised, that call raises NEC_RemoteError with the posted call's
    // text, after its own answer was read. A failed connection raises at once, as for Call.
    virtual void Post(long long handle, const PObj::CUnicodeString& interfaceId, const PObj::CUnicodeString& methodId,
                      CMemoryBlockFile& block)
    {
        Call(handle, interfaceId, methodId, block);
    }
    virtual void RegisterProxy(long long handle, PObj::IObject* proxy) = 0;
    virtual void UnregisterProxy(long long handle) = 0;
    virtual bool IsBroken() const = 0;
};

class PELMNET_API IClientSideConnectionNotifyTarget : public virtual PObj::IObject {
public:
    virtual void OnConnectionCreated(IClientSideConnection* connection) = 0;
    virtual void OnConnectionRundown(IClientSideConnection* connection, CPelmNetException* exception) = 0;
    virtual bool OnConnectionReconnectStart(IClientSideConnection* connection) = 0;
    virtual void OnConnectionReconnectEnd(IClientSideConnection* connection, bool reconnected) = 0;
    virtual void OnConnectionException(IClientSideConnection* connection, CPelmNetException* exception) = 0;
    ~IClientSideConnectionNotifyTarget() override {}
};

class IServerSideConnectionPrivate;

class PELMNET_API ICallDispatcher {
public:
    // Decodes the request in the block, runs it and leaves the response in the block. Raising is
    // allowed: the caller gets an error.
    virtual void DispatchMethodCall(IServerSideConnectionPrivate* connection, long long handle,
                                    const PObj::CUnicodeString& methodId, CMemoryBlockFile& block) = 0;
    virtual ~ICallDispatcher() {}
};

class PELMNET_API IServerSideConnection : public IConnection {};

class PELMNET_API IServerSideConnectionPrivate : public IServerSideConnection {
public:
    // Keeps the object under a new handle of this connection.
    virtual int RegisterObject(PObj::IObject* object) = 0;
    // The object of the handle, or null.
    virtual PObj::CPtr<PObj::IObject> GetObjectOfHandle(long long handle) = 0;
    // Drops the handle's object; an unknown handle is an internal error.
    virtual void ReleaseObject(long long handle, CMemoryBlockFile& block) = 0;
    // Binds the connection to the peer's process id at its first use; true when the id is the
    // bound one. A connection serves one process only.
    virtual bool BindPeerProcessId(int processId) = 0;

    // The dispatchers by interface id, for every server of the process. Registering an id twice
    // replaces the dispatcher.
    static void RegisterClassDispatcher(const PObj::CUnicodeString& interfaceId, ICallDispatcher* dispatcher);
    static void UnregisterClassDispatcher(const PObj::CUnicodeString& interfaceId);
    static ICallDispatcher* FindClassDispatcher(const PObj::CUnicodeString& interfaceId);
};

// Option values of a server; stored for the callers, nothing here depends on them.
class PELMNET_API CServerOptions {
public:
    void SetMaxConnectionsPerThread(int value) { maxConnectionsPerThread = value; }
    void SetMaxCallsPending(int value) { maxCallsPending = value; }
    int GetMaxConnectionsPerThread() const { return maxConnectionsPerThread; }
    int GetMaxCallsPending() const { return maxCallsPending; }

private:
    int maxConnectionsPerThread = 0;
    int maxCallsPending = 0;
};

class CServerImpl;

class PELMNET_API CPelmNetServer {
public:
    // The largest frame a connection takes; a longer one is refused before anything is allocated.
    static constexpr uint32_t MaxFrameSize = 64u << 20;
    // The environment variable that hands a started worker the access token.
    static constexpr const char* AccessTokenVariable = "PELMNET_ACCESS_TOKEN";
    // A connection that has not shown the token costs no thread: the listener's thread reads its
    // first frame, which must be complete this long after the connection was accepted. At most
    // this many such connections wait at a time; a further one takes the place of the oldest.
    static constexpr int HelloTimeoutMilliseconds = 5000;
    static constexpr int MaxConnectionsWaitingForToken = 32;

    CPelmNetServer();
    virtual ~CPelmNetServer();
    CPelmNetServer(const CPelmNetServer&) = delete;
    CPelmNetServer& operator=(const CPelmNetServer&) = delete;

    virtual void OnThreadInitialize() {}
    virtual void OnThreadUninitialize() {}
    virtual void OnConnectionCreated(IServerSideConnection* connection) {}
    virtual void OnConnectionDestroyed(IServerSideConnection* connection) {}
    virtual void OnConnectionRundown(IServerSideConnection* connection) {}
    virtual void OnServerStartUp() {}
    virtual void OnServerShutDown() {}
    virtual void OnServerPostShutDown() {}
    virtual void OnException(const PObj::CException* exception, const PObj::CUnicodeString& where) {}
    virtual bool OnAuthenticateUser(const PObj::CUnicodeString& user, const PObj::CUnicodeString& password)
    {
        return false;
    }

    CServerOptions& ServerOptions() { return options; }
    // The first protocol added is the one listened on.
    void AddProtocol(const CConnectionProtocol& protocol);
    // Listens on 127.0.0.1 at the protocol's port; a port in use falls back to a free one. A new
    // access token is made. Failures raise CPelmNetException.
    void StartServer(bool wait, int securityLevel);
    // Closes the listener and every connection and waits for their threads.
    void StopServer();
    bool IsStarted() const;
    // The port actually listened on (0 when not started).
    int GetBoundPort() const;
    // "NAME=token" for the environment of a process this server starts; empty when not started.
    // The token never goes to a log, a command line or a file.
    std::string GetAccessTokenEnvironmentEntry() const;

private:
    CServerOptions options;
    CConnectionProtocol protocol;
    bool hasProtocol = false;
    CServerImpl* impl = nullptr;
};

class PELMNET_API CClientOptions {
public:
    void SetCallTimeout(int value) { callTimeout = value; }
    int GetCallTimeout() const { return callTimeout; }

private:
    int callTimeout = 0;
};

class PELMNET_API IPelmNetClient : public virtual PObj::IObject {
public:
    virtual CClientOptions& ClientOptions() = 0;
    // Connects to the host, which must be "127.0.0.1", and presents the access token. The
    // connection is an IClientSideConnectionPrivate. A failure raises CPelmNetException.
    virtual PObj::CPtr<IConnection> Connect(const PObj::CUnicodeString& host, const CConnectionProtocol& protocol,
                                            void* reserved1, IClientSideConnectionNotifyTarget* notifyTarget,
                                            void* reserved2, void* reserved3) = 0;
    ~IPelmNetClient() override {}
};

PELMNET_API PObj::CPtr<IPelmNetClient> CreatePelmNetClient();

// Takes the access token out of this process's environment (the variable is wiped and removed)
// and keeps it for the connections of this process; later calls keep the first token. Without the
// variable, the token of the last server started in this process is used.
PELMNET_API void TakeAccessTokenFromEnvironment();

}  // namespace PelmNet
