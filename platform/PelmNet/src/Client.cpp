// The client: a connection to a server of this machine and synchronous calls over it.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "NetInternal.h"
#include "PelmNet/PelmNet.h"
#include "Wire.h"

namespace PelmNet {

namespace {

// Connects to a server on this machine and runs calls over the socket. CClient checks the
// endpoint, connects and presents the token; once accepted, the socket passes to a
// CClientConnection. Call and Post both write through send, and answers are matched to requests
// purely by their order, so callLock covers each exchange and unread counts the posted answers
// still ahead in the stream. A server's error leaves the connection usable, while a transport or
// format failure goes through runDown and ends it. Exceptions are thrown as pointers.
class CClientConnection : public IClientSideConnectionPrivate {
public:
    // Posted calls whose answers are not read yet, at most; a post beyond it first reads them.
    static constexpr int MaxUnreadAnswers = 16;

    // Takes over the connected socket: from here on only the destructor closes it.
    CClientConnection(int fd, IClientSideConnectionNotifyTarget* target) : fd(fd), target(target), answers(fd) {}
    ~CClientConnection() override { close(fd); }

    void Call(long long handle, const PObj::CUnicodeString& interfaceId, const PObj::CUnicodeString& methodId,
              CMemoryBlockFile& block) override
    {
        // Held until the answer is read. A request from another thread in between would make each
        // thread read the other's answer.
        std::lock_guard<std::mutex> guard(callLock);
        send(handle, interfaceId, methodId, block);
        PObj::CUnicodeString postedError;
        // The server answers in order, so with three posts unread the first three frames are
        // theirs and the fourth belongs to this call.
        bool postedFailed = readPostedAnswers(postedError);
        PObj::CUnicodeString error;
        std::string body;
        // Read even when a posted call failed. Left in the stream, this answer would be taken for
        // that of the next call.
        bool answered = readAnswer(body, error);
        if (postedFailed)
            throw new CPelmNetException(2, NEC_RemoteError, postedError, L"the server raised an exception");
        if (!answered)
            throw new CPelmNetException(2, NEC_RemoteError, error, L"the server raised an exception");
        // Skips the status byte, which readAnswer has made sure is there. On any exception before
        // this the block keeps the request.
        block.Assign(reinterpret_cast<const unsigned char*>(body.data()) + 1, static_cast<int>(body.size() - 1));
    }

    void Post(long long handle, const PObj::CUnicodeString& interfaceId, const PObj::CUnicodeString& methodId,
              CMemoryBlockFile& block) override
    {
        std::lock_guard<std::mutex> guard(callLock);
        send(handle, interfaceId, methodId, block);
        // Counted only once the request went out, since send throws on failure and then no answer
        // is due.
        unread++;
        PObj::CUnicodeString error;
        // The sixteenth unread post waits here and reads all sixteen answers, which limits how
        // many pile up in the socket. The error raised may then belong to an earlier post.
        if (unread >= MaxUnreadAnswers && readPostedAnswers(error))
            throw new CPelmNetException(2, NEC_RemoteError, error, L"the server raised an exception");
    }

    void RegisterProxy(long long handle, PObj::IObject* proxy) override
    {
        // A lock apart from callLock, so proxies can be registered while another thread waits for
        // an answer.
        std::lock_guard<std::mutex> guard(proxyLock);
        proxies[handle] = proxy;
    }
    void UnregisterProxy(long long handle) override
    {
        std::lock_guard<std::mutex> guard(proxyLock);
        proxies.erase(handle);
    }
    // Reads the atomic flag without callLock, so it doesn't wait for a running call.
    bool IsBroken() const override { return broken; }

private:
    // The caller must hold callLock. Builds the whole frame in memory first: kind, handle,
    // interface id, method id, block length and block bytes.
    void send(long long handle, const PObj::CUnicodeString& interfaceId, const PObj::CUnicodeString& methodId,
              CMemoryBlockFile& block)
    {
        if (broken)
            throw new CPelmNetException(2, NEC_ConnectionBroken, L"The connection is broken.", L"call on a broken connection");
        PelmNetWire::CWriter request;
        request.U8(PelmNetWire::FrameCall);
        request.I64(handle);
        request.Text(interfaceId);
        request.Text(methodId);
        int length = static_cast<int>(block.GetLength());
        request.U32(static_cast<uint32_t>(length));
        if (length > 0)
            request.Raw(block.GetBuffer(), static_cast<size_t>(length));
        // Tested before a byte is sent, so a request that is too large raises but leaves the
        // connection in step and usable.
        if (request.bytes.size() > CPelmNetServer::MaxFrameSize)
            throw new CPelmNetException(2, NEC_FrameTooLarge, L"The request is too large.", L"frame above the limit");
        std::string frame = request.Frame();
        if (!PelmNetWire::SendAll(fd, frame.data(), frame.size()))
            runDown(L"the connection ended");
    }

    // One answer: true with its frame (the status byte first), or false with the server's error text.
    bool readAnswer(std::string& body, PObj::CUnicodeString& error)
    {
        bool tooLarge = false, ended = false;
        // After a failed read the start of the next frame is no longer known, so the connection
        // can't go on.
        if (!answers.Next(CPelmNetServer::MaxFrameSize, body, tooLarge, ended))
            runDown(tooLarge ? L"the answer is longer than the limit" : L"the connection ended");
        PelmNetWire::CReader reader(reinterpret_cast<const unsigned char*>(body.data()), body.size());
        uint8_t status = 0;
        if (!reader.U8(status))
            runDown(L"an empty answer");
        if (status == PelmNetWire::FrameError) {
            if (!reader.Text(error))
                runDown(L"a damaged error answer");
            return false;
        }
        if (status != PelmNetWire::FrameAnswer)
            runDown(L"a damaged answer");
        return true;
    }

    // Reads the answers of the posted calls, in order; true with the first error text when one failed.
    bool readPostedAnswers(PObj::CUnicodeString& firstError)
    {
        bool failed = false;
        std::string body;
        // Goes on after a failed answer, because each one must leave the stream; only the first
        // error text is kept.
        for (; unread > 0; unread--) {
            PObj::CUnicodeString error;
            if (!readAnswer(body, error) && !failed) {
                failed = true;
                firstError = error;
            }
        }
        return failed;
    }

    // Runs with callLock held, so the target must not make a call on this connection from
    // OnConnectionRundown: the mutex is not recursive.
    [[noreturn]] void runDown(const wchar_t* diagnostic)
    {
        // Set before the target is told, so it already sees IsBroken as true, and later calls are
        // refused in send.
        broken = true;
        // Ends the traffic but keeps the descriptor open until the destructor, so its number can't
        // be reused by another socket while this object still holds it.
        shutdown(fd, SHUT_RDWR);
        CPelmNetException* notice =
            new CPelmNetException(2, NEC_ConnectionBroken, L"The connection to the server is broken.", diagnostic);
        if (target)
            target->OnConnectionRundown(this, notice);
        // The target was shown this same object, so it must not delete it.
        throw notice;
    }

    int fd;
    PObj::CPtr<IClientSideConnectionNotifyTarget> target;
    std::mutex callLock;
    PelmNetWire::CFrameReader answers;
    // Guarded by callLock.
    int unread = 0;
    std::atomic<bool> broken{false};
    std::mutex proxyLock;
    std::map<long long, PObj::IObject*> proxies;
};

class CClient : public IPelmNetClient {
public:
    CClientOptions& ClientOptions() override { return options; }

    PObj::CPtr<IConnection> Connect(const PObj::CUnicodeString& host, const CConnectionProtocol& protocol, void*,
                                    IClientSideConnectionNotifyTarget* notifyTarget, void*, void*) override
    {
        // Both names lead to the loopback address set below; no name is resolved.
        if (host != L"127.0.0.1" && host != L"localhost")
            throw new CPelmNetException(3, NEC_ConnectFailed, L"Only this machine can be reached.", host);
        wchar_t* end = nullptr;
        long port = wcstol(protocol.endpoint.Ptr(), &end, 10);
        // The whole text must be a number from 1 to 65535: "80x" stops at x and is refused. "0"
        // means any free port to a server but is nothing to connect to.
        if (protocol.endpoint.IsEmpty() || end == nullptr || *end != 0 || port <= 0 || port > 65535)
            throw new CPelmNetException(3, NEC_ConnectFailed, L"Bad endpoint.", protocol.endpoint);
        // Has to come before GetClientToken below, so that a token handed over in the environment
        // is there to present.
        TakeAccessTokenFromEnvironment();
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw new CPelmNetException(3, NEC_ConnectFailed, L"No socket for the connection.", L"socket failed");
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        int result;
        do {
            result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            close(fd);
            throw new CPelmNetException(3, NEC_ConnectFailed, L"The server cannot be reached.", protocol.endpoint);
        }
        int yes = 1;
        // Sends small frames at once. A caller waits for each answer, so holding a short request
        // back to gather more data would only add delay.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        PelmNetWire::CWriter hello;
        hello.Raw(PelmNetWire::HelloMagic, sizeof(PelmNetWire::HelloMagic));
        std::string token = NetInternal::GetClientToken();
        hello.Raw(token.data(), token.size());
        std::string frame = hello.Frame();
        std::string body;
        bool tooLarge = false;
        // The order matters: body is filled by ReceiveFrame and only then examined. Anything but a
        // single accepting byte, including a closed connection, counts as a refusal.
        if (!PelmNetWire::SendAll(fd, frame.data(), frame.size()) ||
            !PelmNetWire::ReceiveFrame(fd, PelmNetWire::MaxHelloSize, body, tooLarge) || body.size() != 1 ||
            static_cast<uint8_t>(body[0]) != PelmNetWire::HelloAccepted) {
            close(fd);
            throw new CPelmNetException(3, NEC_Refused, L"The server refused the connection.", protocol.endpoint);
        }
        PObj::CPtr<CClientConnection> connection(new CClientConnection(fd, notifyTarget));
        // Told only after the server has accepted, so a refused attempt brings no notification,
        // just the exception.
        if (notifyTarget)
            notifyTarget->OnConnectionCreated(connection);
        return PObj::CPtr<IConnection>(static_cast<IConnection*>(connection.Ptr()));
    }

private:
    CClientOptions options;
};

}  // namespace

PObj::CPtr<IPelmNetClient> CreatePelmNetClient()
{
    return PObj::CPtr<IPelmNetClient>(new CClient);
}

}  // namespace PelmNet
