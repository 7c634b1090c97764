// The server: a listener on 127.0.0.1 and a thread per connection.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "NetInternal.h"
#include "PelmNet/PelmNet.h"
#include "Wire.h"

namespace PelmNet {

namespace {

std::string makeToken()
{
    unsigned char random[32];
    size_t filled = 0;
    while (filled < sizeof(random)) {
        ssize_t got = getrandom(random + filled, sizeof(random) - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw new CPelmNetException(3, NEC_ConnectFailed, L"No random source for the access token.",
                                        L"getrandom failed");
        filled += static_cast<size_t>(got);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : random) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

PObj::CUnicodeString peerText(int fd)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return L"unknown peer";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    PObj::CUnicodeString result;
    result.Format(L"%S:%u", text, static_cast<unsigned>(ntohs(address.sin_port)));
    return result;
}

}  // namespace

class CServerConnection : public IServerSideConnectionPrivate {
public:
    CServerConnection(CPelmNetServer* server, int fd, const std::string& token) : server(server), fd(fd), token(token)
    {
    }
    ~CServerConnection() override
    {
        if (fd >= 0)
            close(fd);
    }

    int RegisterObject(PObj::IObject* object) override
    {
        std::lock_guard<std::mutex> guard(lock);
        int handle = nextHandle++;
        objects[handle] = PObj::CPtr<PObj::IObject>(object);
        return handle;
    }
    PObj::CPtr<PObj::IObject> GetObjectOfHandle(long long handle) override
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = objects.find(handle);
        return found == objects.end() ? PObj::CPtr<PObj::IObject>() : found->second;
    }
    void ReleaseObject(long long handle, CMemoryBlockFile& block) override
    {
        PObj::CPtr<PObj::IObject> released;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto found = objects.find(handle);
            if (found == objects.end()) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            released = found->second;
            objects.erase(found);
        }
        block.FreeBuffer();
    }
    bool BindPeerProcessId(int processId) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (boundProcessId == 0 && processId > 0)
            boundProcessId = processId;
        return processId == boundProcessId;
    }

    void Serve();
    void Shutdown() { shutdown(fd, SHUT_RDWR); }
    std::atomic<bool> done{false};

private:
    bool authenticate();
    // False when the frame was damaged and the connection must end.
    bool serveCall(const std::string& body);
    void releaseAll()
    {
        std::map<long long, PObj::CPtr<PObj::IObject>> dropped;
        {
            std::lock_guard<std::mutex> guard(lock);
            dropped.swap(objects);
        }
    }

    CPelmNetServer* server;
    int fd;
    std::string token;  // the server's access token
    std::mutex lock;
    std::map<long long, PObj::CPtr<PObj::IObject>> objects;
    int nextHandle = 1;
    int boundProcessId = 0;
};

class CServerImpl {
public:
    CServerImpl(CPelmNetServer* server) : server(server) {}

    void Start(const CConnectionProtocol& protocol);
    void Stop();
    void AcceptLoop();

    CPelmNetServer* server;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    int port = 0;
    std::string token;
    std::thread acceptThread;
    std::mutex lock;
    struct CEntry {
        PObj::CPtr<CServerConnection> connection;
        std::thread thread;
    };
    std::list<CEntry> connections;
    bool stopping = false;

    void pruneDone()
    {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->connection->done) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
};

bool CServerConnection::authenticate()
{
    timeval timeout = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string body;
    bool tooLarge = false;
    bool received = PelmNetWire::ReceiveFrame(fd, PelmNetWire::MaxHelloSize, body, tooLarge);
    std::string presented;
    bool sound = received && body.size() > sizeof(PelmNetWire::HelloMagic) &&
                 body.compare(0, sizeof(PelmNetWire::HelloMagic),
                              std::string(PelmNetWire::HelloMagic, sizeof(PelmNetWire::HelloMagic))) == 0;
    if (sound)
        presented = body.substr(sizeof(PelmNetWire::HelloMagic));
    if (!sound || !NetInternal::TokensEqual(presented, token)) {
        NetInternal::Log(L"PelmNet: connection from " + peerText(fd) + L" refused: " +
                         (tooLarge ? L"the first frame is too long"
                          : !received ? L"no access token"
                          : !sound     ? L"no access token"
                                       : L"wrong access token"));
        return false;
    }
    timeval none = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof(none));
    PelmNetWire::CWriter accepted;
    accepted.U8(PelmNetWire::HelloAccepted);
    std::string frame = accepted.Frame();
    return PelmNetWire::SendAll(fd, frame.data(), frame.size());
}

bool CServerConnection::serveCall(const std::string& body)
{
    PelmNetWire::CReader reader(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    uint8_t kind = 0;
    long long handle = 0;
    PObj::CUnicodeString interfaceId, methodId;
    uint32_t payloadSize = 0;
    if (!reader.U8(kind) || kind != PelmNetWire::FrameCall || !reader.I64(handle) || !reader.Text(interfaceId) ||
        !reader.Text(methodId) || !reader.U32(payloadSize) || payloadSize != reader.Left())
        return false;

    CMemoryBlockFile block;
    block.Assign(reader.Current(), static_cast<int>(payloadSize));
    PelmNetWire::CWriter answer;
    PObj::CUnicodeString error;
    bool failed = false;
    try {
        ICallDispatcher* dispatcher = IServerSideConnectionPrivate::FindClassDispatcher(interfaceId);
        if (dispatcher == nullptr)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, L"unknown interface");
        dispatcher->DispatchMethodCall(this, handle, methodId, block);
    } catch (PObj::CException* e) {
        failed = true;
        error = e->MessageText();
        NetInternal::Log(L"PelmNet: a call failed on the server: " + error);
        try {
            server->OnException(e, L"call");
        } catch (PObj::CException* inner) {
            inner->Delete();
        }
        e->Delete();
    } catch (std::exception& e) {
        failed = true;
        error = PObj::CUnicodeString(e.what());
        NetInternal::Log(L"PelmNet: a call failed on the server: " + error);
    } catch (...) {
        failed = true;
        error = L"An unknown exception.";
        NetInternal::Log(L"PelmNet: a call failed on the server: " + error);
    }
    if (failed) {
        answer.U8(PelmNetWire::FrameError);
        answer.Text(error);
    } else {
        answer.U8(PelmNetWire::FrameAnswer);
        int length = static_cast<int>(block.GetLength());
        if (length > 0)
            answer.Raw(block.GetBuffer(), static_cast<size_t>(length));
    }
    std::string frame = answer.Frame();
    return PelmNetWire::SendAll(fd, frame.data(), frame.size());
}

void CServerConnection::Serve()
{
    server->OnThreadInitialize();
    bool clean = false;
    if (authenticate()) {
        server->OnConnectionCreated(this);
        PelmNetWire::CFrameReader frames(fd);
        for (;;) {
            std::string body;
            bool tooLarge = false, ended = false;
            if (!frames.Next(CPelmNetServer::MaxFrameSize, body, tooLarge, ended)) {
                clean = ended;  // the peer closed between frames
                if (tooLarge)
                    NetInternal::Log(L"PelmNet: connection from " + peerText(fd) +
                                     L" dropped: a frame is longer than the limit");
                break;
            }
            if (!serveCall(body)) {
                NetInternal::Log(L"PelmNet: connection from " + peerText(fd) + L" dropped: a damaged frame");
                break;
            }
        }
        if (!clean)
            server->OnConnectionRundown(this);
        releaseAll();
        server->OnConnectionDestroyed(this);
    }
    shutdown(fd, SHUT_RDWR);
    server->OnThreadUninitialize();
    done = true;
}

void CServerImpl::Start(const CConnectionProtocol& protocol)
{
    int requested = protocol.endpoint.IsEmpty() ? 0 : static_cast<int>(wcstol(protocol.endpoint.Ptr(), nullptr, 10));
    if (requested < 0 || requested > 65535)
        throw new CPelmNetException(3, NEC_ConnectFailed, L"Bad endpoint.", protocol.endpoint);
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        throw new CPelmNetException(3, NEC_ConnectFailed, L"No socket for the server.", L"socket failed");
    int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(requested));
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // A port in use: any free one; the workers are told the port actually bound.
        address.sin_port = 0;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(listenFd);
            listenFd = -1;
            throw new CPelmNetException(3, NEC_ConnectFailed, L"The server cannot listen.", L"bind failed");
        }
    }
    socklen_t size = sizeof(address);
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    if (listen(listenFd, 64) != 0 || pipe2(wakeFds, O_CLOEXEC) != 0) {
        close(listenFd);
        listenFd = -1;
        throw new CPelmNetException(3, NEC_ConnectFailed, L"The server cannot listen.", L"listen failed");
    }
    token = makeToken();
    NetInternal::SetServerToken(token);
    acceptThread = std::thread([this]() { AcceptLoop(); });
}

void CServerImpl::AcceptLoop()
{
    for (;;) {
        pollfd ready[2] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[1].revents != 0)
            return;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Answers are small frames that the caller waits for: send them at once.
        int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        std::lock_guard<std::mutex> guard(lock);
        pruneDone();
        if (stopping) {
            close(fd);
            return;
        }
        // The token is the listener's own: the server object may not know its listener yet.
        PObj::CPtr<CServerConnection> connection(new CServerConnection(server, fd, token));
        connections.push_back(CEntry{connection, std::thread()});
        CServerConnection* raw = connection;
        connections.back().thread = std::thread([raw]() { raw->Serve(); });
    }
}

void CServerImpl::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    char byte = 1;
    if (write(wakeFds[1], &byte, 1) < 0) {
        // the accept thread is woken by the closed listener below
    }
    shutdown(listenFd, SHUT_RDWR);
    if (acceptThread.joinable())
        acceptThread.join();
    std::list<CEntry> ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        ending.swap(connections);
    }
    for (CEntry& entry : ending)
        entry.connection->Shutdown();
    for (CEntry& entry : ending)
        entry.thread.join();
    close(listenFd);
    close(wakeFds[0]);
    close(wakeFds[1]);
    listenFd = -1;
    port = 0;
}

CPelmNetServer::CPelmNetServer() {}

CPelmNetServer::~CPelmNetServer()
{
    if (impl != nullptr)
        StopServer();
}

void CPelmNetServer::AddProtocol(const CConnectionProtocol& value)
{
    if (!hasProtocol) {
        protocol = value;
        hasProtocol = true;
    }
}

void CPelmNetServer::StartServer(bool, int)
{
    if (impl != nullptr || !hasProtocol) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CServerImpl* made = new CServerImpl(this);
    try {
        made->Start(protocol);
    } catch (...) {
        delete made;
        throw;
    }
    impl = made;
    OnServerStartUp();
}

void CPelmNetServer::StopServer()
{
    if (impl == nullptr)
        return;
    OnServerShutDown();
    impl->Stop();
    delete impl;
    impl = nullptr;
    OnServerPostShutDown();
}

bool CPelmNetServer::IsStarted() const
{
    return impl != nullptr;
}

int CPelmNetServer::GetBoundPort() const
{
    return impl != nullptr ? impl->port : 0;
}

std::string CPelmNetServer::GetAccessTokenEnvironmentEntry() const
{
    if (impl == nullptr)
        return std::string();
    return std::string(AccessTokenVariable) + "=" + impl->token;
}

}  // namespace PelmNet
