// The server: a listener on 127.0.0.1 and a thread per connection.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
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
#include <vector>

#include "NetInternal.h"
#include "PelmNet/PelmNet.h"
#include "Wire.h"

namespace PelmNet {

namespace {

// Turns 32 random bytes into 64 hex digits, high half first: byte 0xAF becomes "af". Plain digits
// let the token travel unchanged as text in an environment entry.
std::string makeToken()
{
    unsigned char random[32];
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the array is full. Any other failure throws, and no token is made from a partly
    // filled array.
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

// Works only while the descriptor is open and connected, so callers build their log text before
// closing it. The IPv4 address type matches the listener's AF_INET socket.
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

// One accepted client: its socket, the objects it holds by handle, and the process id it is bound
// to. Serve runs on the connection's own thread, while Shutdown is called from the thread that
// stops the server. The object owns the descriptor and closes it only in the destructor.
class CServerConnection : public IServerSideConnectionPrivate {
public:
    CServerConnection(CPelmNetServer* server, int fd) : server(server), fd(fd) {}
    ~CServerConnection() override
    {
        if (fd >= 0)
            close(fd);
    }

    int RegisterObject(PObj::IObject* object) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Handles count up from 1 and are not given out again after a release, so a stale handle
        // finds nothing instead of a different object. Registering one object twice yields two
        // independent handles.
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
        // Declared outside the locked block so that the reference is dropped after the mutex is
        // free. If it is the last one, the object's destructor may call back into this connection,
        // and std::mutex cannot be locked twice by one thread.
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
        // The block still holds the call's arguments. Emptying it makes the answer carry no
        // payload.
        block.FreeBuffer();
    }
    // The first positive id is kept for the life of the connection. After 41 has been bound, a
    // call with 41 returns true and one with 42 returns false, leaving 41 in place.
    bool BindPeerProcessId(int processId) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (boundProcessId == 0 && processId > 0)
            boundProcessId = processId;
        return processId == boundProcessId;
    }

    void Serve();
    // Wakes a recv blocked in Serve without closing the descriptor. Closing here could let the
    // system reuse the number while the connection's thread still works with it.
    void Shutdown() { shutdown(fd, SHUT_RDWR); }
    // Set by the connection's thread as its last step and read by the listener's thread in
    // pruneDone, hence atomic.
    std::atomic<bool> done{false};

private:
    // False when the frame was damaged and the connection must end.
    bool serveCall(const std::string& body);
    // Swapping the map out keeps the lock short and lets the object destructors run without it, as
    // in ReleaseObject.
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
    std::mutex lock;
    std::map<long long, PObj::CPtr<PObj::IObject>> objects;
    int nextHandle = 1;
    int boundProcessId = 0;
};

// Holds the listener and both groups of connections. A socket starts in waiting, owned by the
// listener's thread, and moves to connections once readHello accepts its token. From then on a
// CServerConnection owns the descriptor and serves it on a separate thread.
class CServerImpl {
public:
    CServerImpl(CPelmNetServer* server) : server(server) {}

    void Start(const CConnectionProtocol& protocol);
    void Stop();
    void AcceptLoop();

    CPelmNetServer* server;
    int listenFd = -1;
    // A pipe: AcceptLoop polls the read end, and Stop writes a byte to the other end to wake it.
    int wakeFds[2] = {-1, -1};
    int port = 0;
    // The token that readHello demands. It is this server's own, even when the process-wide store
    // keeps one taken from the environment for outgoing connections.
    std::string token;
    std::thread acceptThread;
    // Guards connections and stopping. The waiting list needs no lock because only the accept
    // thread touches it.
    std::mutex lock;
    // The thread runs on a raw pointer, so this reference is what keeps the connection alive. The
    // thread must be joined before the entry goes: destroying a joinable std::thread ends the
    // process.
    struct CEntry {
        PObj::CPtr<CServerConnection> connection;
        std::thread thread;
    };
    std::list<CEntry> connections;
    bool stopping = false;

    // A connection that has not shown the token yet: read by the listener's thread, exactly the
    // bytes of the first frame, so that whatever follows it stays in the socket for the
    // connection's own thread.
    struct CWaiting {
        int fd;
        std::chrono::steady_clock::time_point deadline;
        unsigned char header[4];
        size_t headerRead = 0;
        std::string body;
        size_t bodyRead = 0;
    };
    std::list<CWaiting> waiting;

    void acceptOne();
    // False when the connection is done with: refused, or handed to a thread of its own.
    bool readHello(CWaiting& entry);
    void refuse(CWaiting& entry, const wchar_t* reason);
    void startConnection(int fd);

    // The caller must hold the lock. Finished connections are collected when the next one is
    // started, or by Stop, so an ended connection may keep its descriptor until then.
    void pruneDone()
    {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->connection->done) {
                // The wait is short even under the lock, because done is set as the last statement
                // of Serve.
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
};

bool CServerConnection::serveCall(const std::string& body)
{
    PelmNetWire::CReader reader(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    uint8_t kind = 0;
    long long handle = 0;
    PObj::CUnicodeString interfaceId, methodId;
    uint32_t payloadSize = 0;
    // The body is kind, handle, two texts, payload size and payload. The size must equal the bytes
    // left, so both a cut-off payload and trailing bytes count as damage. With empty texts and no
    // payload a valid body has 1 + 8 + 4 + 4 + 4 = 21 bytes.
    if (!reader.U8(kind) || kind != PelmNetWire::FrameCall || !reader.I64(handle) || !reader.Text(interfaceId) ||
        !reader.Text(methodId) || !reader.U32(payloadSize) || payloadSize != reader.Left())
        return false;

    // The block goes both ways: the dispatcher reads the arguments from it and leaves the result
    // in it.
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
    // A failed call still gets an answer and the connection goes on. On failure only the message
    // is sent, and whatever the dispatcher had written to the block is left out.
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
    // False here means the answer could not be sent. Serve treats that like a damaged frame and
    // ends the connection.
    return PelmNetWire::SendAll(fd, frame.data(), frame.size());
}

void CServerConnection::Serve()
{
    // The listener's thread has checked the token already.
    server->OnThreadInitialize();
    server->OnConnectionCreated(this);
    PelmNetWire::CFrameReader frames(fd);
    // Stays false for each ending except a close by the peer between two frames. An oversized
    // frame, a damaged one, a failed send or a close in mid-frame all lead to OnConnectionRundown.
    bool clean = false;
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
    // Comes after the rundown hook, which can thus still reach the client's objects, and before
    // OnConnectionDestroyed, which finds them gone.
    releaseAll();
    server->OnConnectionDestroyed(this);
    // The descriptor is closed only with the object, perhaps much later, so this is what tells the
    // peer at once that the connection has ended.
    shutdown(fd, SHUT_RDWR);
    server->OnThreadUninitialize();
    // Must stay last: after it pruneDone may join this thread and drop the list's reference to the
    // connection.
    done = true;
}

// The thread is started as the final step, when port, token and wake pipe are ready for it. A
// throw before that leaves no running thread, so StartServer can delete the object.
void CServerImpl::Start(const CConnectionProtocol& protocol)
{
    // An empty endpoint becomes port 0, which lets the system pick a free port.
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
    // Binding to the loopback address keeps the port out of reach of other machines.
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
    // Reads back the port really in use, since the one asked for may have been 0 or taken.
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
    using Clock = std::chrono::steady_clock;
    for (;;) {
        std::vector<pollfd> ready;
        // The order is fixed: listener at 0, wake pipe at 1, waiting connections from 2 on. The
        // revents start at zero, so after a poll interrupted by a signal nothing looks ready and
        // only the deadlines are checked.
        ready.push_back(pollfd{listenFd, POLLIN, 0});
        ready.push_back(pollfd{wakeFds[0], POLLIN, 0});
        Clock::time_point now = Clock::now();
        // Stays -1, an endless wait, when no connection has a deadline to meet. Otherwise the
        // nearest deadline decides.
        int timeout = -1;
        for (const CWaiting& entry : waiting) {
            ready.push_back(pollfd{entry.fd, POLLIN, 0});
            // The cast cuts off fractions, so 1 is added: 0.4 ms left gives 1 instead of 0, which
            // would make poll spin. A deadline already passed is clamped to 0 below, because poll
            // takes a negative timeout as endless.
            long long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(entry.deadline - now).count() + 1;
            int slice = static_cast<int>(left < 0 ? 0 : left);
            timeout = timeout < 0 || slice < timeout ? slice : timeout;
        }
        if (poll(ready.data(), ready.size(), timeout) < 0 && errno != EINTR)
            break;
        if (ready[1].revents != 0)
            break;
        // Waiting connections first: their pollfds follow the list's order.
        size_t index = 2;
        now = Clock::now();
        // The index moves on for erased entries too, since the ready array keeps their places.
        for (auto it = waiting.begin(); it != waiting.end(); index++) {
            bool keep = true;
            if (ready[index].revents != 0)
                keep = readHello(*it);
            // Checked even when bytes have just arrived, so a client cannot stretch its time by
            // sending the hello piece by piece.
            if (keep && now >= it->deadline) {
                refuse(*it, L"no access token in time");
                keep = false;
            }
            it = keep ? std::next(it) : waiting.erase(it);
        }
        // Accepting comes after the loop above because it changes the waiting list, which must
        // match the ready array until then.
        if (ready[0].revents != 0)
            acceptOne();
    }
    for (CWaiting& entry : waiting)
        close(entry.fd);
    waiting.clear();
}

void CServerImpl::acceptOne()
{
    // Non-blocking, because one thread reads the hellos of all waiting connections and a slow
    // client must not hold up the rest.
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // New entries are appended, so the front has waited longest. It gives way and the newcomer is
    // let in, which keeps the list within the limit.
    if (waiting.size() >= static_cast<size_t>(CPelmNetServer::MaxConnectionsWaitingForToken)) {
        refuse(waiting.front(), L"too many connections wait for their token");
        waiting.pop_front();
    }
    CWaiting entry;
    entry.fd = fd;
    entry.deadline = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(CPelmNetServer::HelloTimeoutMilliseconds);
    waiting.push_back(std::move(entry));
}

void CServerImpl::refuse(CWaiting& entry, const wchar_t* reason)
{
    NetInternal::Log(L"PelmNet: connection from " + peerText(entry.fd) + L" refused: " + reason);
    close(entry.fd);
    entry.fd = -1;
}

// Reads as far as the socket allows and keeps its progress in the entry, so the next poll round
// continues where this one stopped. A false result means the descriptor is already closed or
// belongs to someone else, and the caller just erases the entry.
bool CServerImpl::readHello(CWaiting& entry)
{
    for (;;) {
        bool inHeader = entry.headerRead < sizeof(entry.header);
        unsigned char* target = inHeader ? entry.header + entry.headerRead
                                         : reinterpret_cast<unsigned char*>(entry.body.data()) + entry.bodyRead;
        // Asks only for what is missing from the header or the body. Reading further would swallow
        // the start of the client's first call, which the connection's own reader could then never
        // see.
        size_t wanted = inHeader ? sizeof(entry.header) - entry.headerRead : entry.body.size() - entry.bodyRead;
        if (wanted > 0) {
            ssize_t got = recv(entry.fd, target, wanted, 0);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return true;  // the rest comes later
            if (got <= 0) {
                refuse(entry, L"no access token");
                return false;
            }
            if (inHeader)
                entry.headerRead += static_cast<size_t>(got);
            else
                entry.bodyRead += static_cast<size_t>(got);
            if (inHeader && entry.headerRead == sizeof(entry.header)) {
                // The length is little-endian: bytes 05 01 00 00 give 5 + 256 = 261. It is checked
                // against the limit before any memory is set aside for the body.
                uint32_t length = static_cast<uint32_t>(entry.header[0]) |
                                  (static_cast<uint32_t>(entry.header[1]) << 8) |
                                  (static_cast<uint32_t>(entry.header[2]) << 16) |
                                  (static_cast<uint32_t>(entry.header[3]) << 24);
                if (length > PelmNetWire::MaxHelloSize) {
                    refuse(entry, L"the first frame is too long");
                    return false;
                }
                entry.body.assign(length, '\0');
            }
            continue;
        }
        // The whole first frame is in.
        const std::string magic(PelmNetWire::HelloMagic, sizeof(PelmNetWire::HelloMagic));
        // The body must be longer than the magic, so at least one token byte is present. A frame
        // of length 0 reaches this point with an empty body and is refused as having no token.
        bool sound = entry.body.size() > magic.size() && entry.body.compare(0, magic.size(), magic) == 0;
        if (!sound || !NetInternal::TokensEqual(entry.body.substr(magic.size()), token)) {
            refuse(entry, sound ? L"wrong access token" : L"no access token");
            return false;
        }
        // From here the socket has a thread to itself, and both SendAll and the frame reader
        // expect blocking calls: they would take EAGAIN for a failure.
        int flags = fcntl(entry.fd, F_GETFL);
        fcntl(entry.fd, F_SETFL, flags & ~O_NONBLOCK);
        PelmNetWire::CWriter accepted;
        accepted.U8(PelmNetWire::HelloAccepted);
        std::string frame = accepted.Frame();
        if (!PelmNetWire::SendAll(entry.fd, frame.data(), frame.size())) {
            close(entry.fd);
            return false;
        }
        // The acceptance is sent first, so it precedes every answer of the new thread. The
        // descriptor now belongs to startConnection and must not be closed here.
        startConnection(entry.fd);
        return false;
    }
}

void CServerImpl::startConnection(int fd)
{
    // Answers are small frames that the caller waits for: send them at once.
    int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    std::lock_guard<std::mutex> guard(lock);
    pruneDone();
    // Checked under the same lock that Stop uses to set the flag, so no connection is started
    // after that point.
    if (stopping) {
        close(fd);
        return;
    }
    PObj::CPtr<CServerConnection> connection(new CServerConnection(server, fd));
    // The entry is in the list before its thread starts, so the connection already has an owner
    // when Serve begins to use the raw pointer.
    connections.push_back(CEntry{connection, std::thread()});
    CServerConnection* raw = connection;
    connections.back().thread = std::thread([raw]() { raw->Serve(); });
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
    // Once the accept thread has ended nobody adds connections, so the swap below catches all of
    // them.
    if (acceptThread.joinable())
        acceptThread.join();
    std::list<CEntry> ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        ending.swap(connections);
    }
    // All sockets are shut down before the first join, so the connections wind down side by side
    // instead of one after another. A call in progress is not cut short: its join waits until the
    // dispatcher returns.
    for (CEntry& entry : ending)
        entry.connection->Shutdown();
    for (CEntry& entry : ending)
        entry.thread.join();
    // Closed only after the accept thread is gone, as it polls these descriptors.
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
    // Only the first protocol counts; later ones are ignored without an error.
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
    // The object is assigned to impl only after Start succeeds, so a failed start leaves the
    // server stopped and free to be started again.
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
    // Makes a second stop harmless, including the one from the destructor.
    if (impl == nullptr)
        return;
    // The hook runs while impl is still set, so port and token can still be read there. By
    // OnServerPostShutDown the server counts as stopped.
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

// Gives the NAME=value form that TakeAccessTokenFromEnvironment looks for, ready for a child
// process's environment. It is empty while the server is not running.
std::string CPelmNetServer::GetAccessTokenEnvironmentEntry() const
{
    if (impl == nullptr)
        return std::string();
    return std::string(AccessTokenVariable) + "=" + impl->token;
}

}  // namespace PelmNet
