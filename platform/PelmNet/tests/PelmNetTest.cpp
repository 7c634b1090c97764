// The RPC library between real sockets of this test program: calls, errors, and what the server
// does with connections that do not follow the rules.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PelmNet/PelmNet.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"

namespace PelmNetTests {

// Runs a server and its clients in one process over loopback sockets and checks calls, posted
// calls, remote errors and the ending of connections that break the rules. A fresh server is
// started for each test, and its port and access token are read back before any peer connects. A
// test then either calls through a client connection or writes raw bytes, built from the frame
// helpers, to a plain socket. The dispatcher records what was served and the log sink keeps the
// server's lines; both are guarded, because server threads write them while the test reads. The
// log lives as long as the suite.
std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// Keeps log lines in memory so that a test can search them while the server still runs.
class CLines : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(Narrow(text));
    }
    // Gives a copy made under the lock, so the caller can walk it without holding up or racing
    // with AddRecord.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// Echoes the request; "Fail" raises a check error.
class CEcho : public PelmNet::ICallDispatcher {
public:
    // The block comes in with the request and is left as it is, so the same bytes go back as the
    // answer. A failing call is recorded before it raises, which is why "Fail:x" shows up in the
    // served list.
    void DispatchMethodCall(PelmNet::IServerSideConnectionPrivate*, long long, const PObj::CUnicodeString& methodId,
                            PelmNet::CMemoryBlockFile& block) override
    {
        // Atomic and outside the lock, since tests read this counter directly.
        calls++;
        {
            std::lock_guard<std::mutex> guard(lock);
            int length = static_cast<int>(block.GetLength());
            served.push_back(Narrow(methodId) + ":" +
                             std::string(reinterpret_cast<const char*>(block.GetBuffer()), static_cast<size_t>(length)));
        }
        // Raised after the inner scope has let go of the lock. With the registered text "%0: %1"
        // the message reads "echo: refused", and the tests look for "refused" on the client side.
        if (methodId == L"Fail")
            PObj::GenerateCheck(PObj::ERR_FILE_SYSTEM, L"echo", L"refused");
    }
    std::vector<std::string> Served()
    {
        std::lock_guard<std::mutex> guard(lock);
        return served;
    }
    std::atomic<int> calls{0};
    std::mutex lock;
    std::vector<std::string> served;  // method and request of each call, in the order served
};

// The threads of this process.
int ThreadCount()
{
    // The kernel keeps one numbered folder per thread here; "." and ".." are left out by their
    // first character. The count stays 0 when the folder can't be opened.
    int count = 0;
    if (DIR* folder = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
    }
    return count;
}

// Whether the peer closed the connection (a read gives its end), without waiting.
bool ClosedByPeer(int fd)
{
    char byte;
    // A result of 0 is an orderly end, and an error other than "nothing to read yet" counts as
    // closed too, such as a reset. A waiting byte is taken off the stream and lost, and the answer
    // is then false, so use this only where the data no longer matters.
    ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Counts ended connections; the count is the only sign a test has when the server logs nothing
// about the end.
class CTestServer : public PelmNet::CPelmNetServer {
public:
    void OnConnectionRundown(PelmNet::IServerSideConnection*) override { rundowns++; }
    std::atomic<int> rundowns{0};
};

// The log and the debug object are static and serve the whole suite, while server, dispatcher,
// port and token are new for each test. Searches in the log that concern one step must therefore
// start from a remembered line count.
class PelmNetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        log = new CLines;
        debug = new DebugTools::CApplicationDebugImpl(L"/tmp", DebugTools::MDT_MiniDump);
        debug->SetLog(PObj::CPtr<DebugTools::ILog>(log.Ptr()), PObj::CUnicodeString());
        registrator = new DebugTools::CApplicationDebugRegistrator(debug);
    }
    static void TearDownTestSuite()
    {
        // The registrator was built over the debug object, so it goes before that object is
        // released.
        delete registrator;
        debug.Release();
        log.Release();
    }
    void SetUp() override
    {
        // Registered before the server starts, so that no call can arrive without a dispatcher.
        // Only the address of a fixture member is handed over, so it must be taken back before the
        // fixture dies.
        PelmNet::IServerSideConnectionPrivate::RegisterClassDispatcher(L"Test.Echo", &echo);
        PelmNet::CConnectionProtocol protocol;
        protocol.protocolKind = 4;
        // Port 0 lets the system pick a free port, so the number to connect to is known only after
        // StartServer.
        protocol.endpoint = L"0";
        server.AddProtocol(protocol);
        server.StartServer(false, 0);
        port = server.GetBoundPort();
        std::string entry = server.GetAccessTokenEnvironmentEntry();
        // The entry has the form name=value, and the token is what follows the first '='. Without
        // a '=' the sum wraps from npos to 0 and the whole entry would be taken.
        token = entry.substr(entry.find('=') + 1);
    }
    void TearDown() override
    {
        // Stop first, unregister second: a running server could still be asked to dispatch to the
        // echo object.
        server.StopServer();
        PelmNet::IServerSideConnectionPrivate::UnregisterClassDispatcher(L"Test.Echo");
    }

    // The result is empty if the connection doesn't offer the private client interface, so a test
    // can assert on it before calling.
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> Connect()
    {
        PelmNet::CConnectionProtocol protocol;
        protocol.protocolKind = 4;
        protocol.endpoint.Format(L"%d", port);
        PObj::CPtr<PelmNet::IConnection> connection =
            PelmNet::CreatePelmNetClient()->Connect(L"127.0.0.1", protocol, nullptr, nullptr, nullptr, nullptr);
        return PObj::CPtr<PelmNet::IClientSideConnectionPrivate>(
            dynamic_cast<PelmNet::IClientSideConnectionPrivate*>(connection.Ptr()));
    }
    // One block carries the request in and the answer out, so its length has to be read again
    // after the call. Errors of the call pass through to the caller as exception pointers.
    static std::string Echo(PelmNet::IClientSideConnectionPrivate* connection, const std::string& text,
                            const wchar_t* method = L"Echo")
    {
        PelmNet::CMemoryBlockFile block;
        block.Assign(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        connection->Call(1, L"Test.Echo", method, block);
        int length = static_cast<int>(block.GetLength());
        // An empty answer is handled apart, so the buffer pointer isn't used when there is nothing
        // behind it.
        return length == 0 ? std::string()
                           : std::string(reinterpret_cast<const char*>(block.GetBuffer()), static_cast<size_t>(length));
    }
    // Gives a connected socket on which nothing has been sent, not even the token; the caller
    // closes it.
    int RawSocket()
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // If the server fails to close or answer, a blocking receive gives -1 after five seconds,
        // so the test fails instead of hanging.
        timeval timeout = {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        return fd;
    }

    static PObj::CPtr<CLines> log;
    static PObj::CPtr<DebugTools::CApplicationDebugImpl> debug;
    static DebugTools::CApplicationDebugRegistrator* registrator;
    CTestServer server;
    CEcho echo;
    int port = 0;
    std::string token;
};

PObj::CPtr<CLines> PelmNetFixture::log;
PObj::CPtr<DebugTools::CApplicationDebugImpl> PelmNetFixture::debug;
DebugTools::CApplicationDebugRegistrator* PelmNetFixture::registrator = nullptr;

// Copies the number as it lies in memory, which on a little-endian machine is the order the wire
// wants: 9 becomes the bytes 09 00 00 00. The length is free, so a test can announce more bytes
// than it sends.
std::string Header(uint32_t length)
{
    return std::string(reinterpret_cast<const char*>(&length), 4);
}

// Frame("K") is five bytes, 01 00 00 00 and 'K'. That is the server's whole acceptance and the
// source of the limit of 5 further down.
std::string Frame(const std::string& body)
{
    return Header(static_cast<uint32_t>(body.size())) + body;
}

// A valid call of 36 bytes: 1 for the kind, 8 for the handle, 4 + 9 for the interface, 4 + 4 for
// the method and 4 + 2 for the request. A reader that takes it apart must end exactly at the last
// byte, which the case with trailing bytes relies on.
std::string CallBody()
{
    std::string body(1, '\1');
    body += std::string(8, '\0');                          // handle
    body += Header(9) + "Test.Echo" + Header(4) + "Echo";  // interface and method
    body += Header(2) + "hi";
    return body;
}

TEST_F(PelmNetFixture, CallsEchoAndARemoteErrorLeavesTheConnectionSound)
{
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection = Connect();
    ASSERT_TRUE(connection);
    EXPECT_EQ(Echo(connection, "hello"), "hello");
    // An empty request and an empty answer are valid and must not be taken for a lost connection.
    EXPECT_EQ(Echo(connection, ""), "");
    try {
        Echo(connection, "x", L"Fail");
        ADD_FAILURE() << "no error";
    } catch (PelmNet::CPelmNetException* e) {
        EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_RemoteError));
        EXPECT_NE(Narrow(e->MessageText()).find("refused"), std::string::npos);
        // Exceptions are thrown as pointers, so the one who catches must release them, after the
        // last use of their text.
        e->Delete();
    }
    // The error came back as the answer to its own call, so the stream is still in step and the
    // next call must get its own answer.
    EXPECT_FALSE(connection->IsBroken());
    EXPECT_EQ(Echo(connection, "again"), "again");
}

TEST_F(PelmNetFixture, PostedCallsAreServedInOrderAndTheNextCallRaisesTheirErrors)
{
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection = Connect();
    auto post = [&](const std::string& text, const wchar_t* method) {
        PelmNet::CMemoryBlockFile block;
        block.Assign(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        connection->Post(1, L"Test.Echo", method, block);
    };
    // More posts than may stay unread, then a call: its answer is its own.
    std::vector<std::string> expected;
    // Forty posts, then one call, give 41 expected entries in the order sent.
    for (int i = 0; i < 40; i++) {
        post("n" + std::to_string(i), L"Note");
        expected.push_back("Note:n" + std::to_string(i));
    }
    EXPECT_EQ(Echo(connection, "end"), "end");
    expected.push_back("Echo:end");
    EXPECT_EQ(echo.Served(), expected);

    // A posted call that fails: the next call is served, then raises the posted call's error; the
    // connection stays sound and in step.
    post("x", L"Fail");
    // Sent after the failing post to show that the failure doesn't stop later posts from being
    // served.
    post("y", L"Note");
    try {
        Echo(connection, "after");
        ADD_FAILURE() << "no error";
    } catch (PelmNet::CPelmNetException* e) {
        EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_RemoteError));
        EXPECT_NE(Narrow(e->MessageText()).find("refused"), std::string::npos);
        e->Delete();
    }
    EXPECT_FALSE(connection->IsBroken());
    EXPECT_EQ(Echo(connection, "again"), "again");
    std::vector<std::string> served = echo.Served();
    // Four more were served: "Fail:x", "Note:y", "Echo:after" and "Echo:again". With 41 earlier
    // entries these are at 41 to 44, so "Echo:after" at 43 proves that the call was carried out
    // although it raised.
    ASSERT_EQ(served.size(), expected.size() + 4);
    EXPECT_EQ(served[expected.size()], "Fail:x");
    EXPECT_EQ(served[expected.size() + 2], "Echo:after");

    // A post on a connection the server ended raises at once or at the next call, as broken.
    server.StopServer();
    // The post may still be accepted by the socket before the end is noticed, so both steps stand
    // in one try and either may raise.
    try {
        post("z", L"Note");
        Echo(connection, "late");
        ADD_FAILURE() << "no error";
    } catch (PelmNet::CPelmNetException* e) {
        EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_ConnectionBroken));
        e->Delete();
    }
    EXPECT_TRUE(connection->IsBroken());
}

TEST_F(PelmNetFixture, FramesArrivingTogetherAreServedOneByOne)
{
    int fd = RawSocket();
    // One send carries the token and three calls, so the server may receive several frames at once
    // and must keep the rest for the next read.
    std::string bytes = Frame("PELMNET1" + token) + Frame(CallBody()) + Frame(CallBody()) + Frame(CallBody());
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    // The acceptance, then three answers "hi".
    std::string expected = Frame("K") + Frame(std::string(1, '\0') + "hi") + Frame(std::string(1, '\0') + "hi") +
                           Frame(std::string(1, '\0') + "hi");
    std::string received;
    char buffer[64];
    ssize_t got = 0;
    // The full reply is 26 bytes, 5 for the acceptance and 3 times 7 for the answers, and may come
    // in pieces. A close or timeout ends the loop early and shows up in the comparison.
    while (received.size() < expected.size() && (got = recv(fd, buffer, sizeof(buffer), 0)) > 0)
        received.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(received, expected);
    close(fd);

    // Frames far larger than one receive, each way, and small ones after them.
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection = Connect();
    // Going from 3 MiB down to 5 bytes on one connection shows that no bytes of a large frame are
    // left over to spoil a small one.
    for (size_t size : {size_t(3) << 20, size_t(70000), size_t(5)}) {
        std::string text(size, 'a');
        // Marks the text at steps of 4093 bytes with changing letters, such as 'b' at 0, 'o' at
        // 4093 and 'h' at 8186, so that a lost, repeated or shifted piece makes the texts differ.
        for (size_t i = 0; i < size; i += 4093)
            text[i] = static_cast<char>('b' + i % 20);
        EXPECT_EQ(Echo(connection, text), text) << size;
    }
}

TEST_F(PelmNetFixture, ConnectionsBreakingTheRulesAreDroppedWithNothingDispatched)
{
    // Stays open through the cases and is called after each one, to show that dropping a bad peer
    // doesn't touch a good one.
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> sound = Connect();
    EXPECT_EQ(Echo(sound, "before"), "before");
    std::string hello = Frame("PELMNET1" + token);
    // An empty "logged" means that no log line is looked for and the rundown count is checked
    // instead.
    struct CCase {
        const char* name;
        std::string bytes;
        bool closeAfter;
        const char* logged;
    };
    std::vector<CCase> cases = {
        {"no token", Frame(CallBody()), false, "refused: no access token"},
        {"wrong token", Frame("PELMNET1" + std::string(64, 'a')), false, "refused: wrong access token"},
        {"first frame too long", Header(0x7FFFFFFF), false, "refused: the first frame is too long"},
        {"a frame cut short", hello + Header(100) + std::string(10, 'x'), true, ""},
        {"a length above the limit", hello + Header(0xFFFFFFF0u), false, "dropped: a frame is longer than the limit"},
        {"garbage after a good frame", hello + Frame("\x09garbage"), false, "dropped: a damaged frame"},
        {"trailing bytes in a call", hello + Frame(CallBody() + "zz"), false, "dropped: a damaged frame"},
    };
    for (const CCase& c : cases) {
        // Remembered before the socket opens, so that only what this case causes is compared.
        int callsBefore = echo.calls;
        int rundownsBefore = server.rundowns;
        size_t linesBefore = log->Lines().size();
        int fd = RawSocket();
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        // Ends only the sending side. The server then sees that 10 of the 100 announced bytes are
        // all it gets, while this side can still read the server's close.
        if (c.closeAfter)
            shutdown(fd, SHUT_WR);
        // The server ends the connection: what comes back is at most the acceptance of the token.
        char buffer[16];
        ssize_t got = 0, total = 0;
        while ((got = recv(fd, buffer, sizeof(buffer), 0)) > 0)
            total += got;
        // 0 is an orderly close by the server; -1 would be a reset or the five-second timeout.
        EXPECT_EQ(got, 0) << c.name;
        EXPECT_LE(total, 5) << c.name;
        close(fd);
        EXPECT_EQ(echo.calls, callsBefore) << c.name;
        // The close can be seen here before the server's thread has counted or logged it, so both
        // branches poll for up to 200 times 5 ms, about a second.
        if (std::string(c.logged).empty()) {
            for (int i = 0; i < 200 && server.rundowns == rundownsBefore; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(server.rundowns, rundownsBefore + 1) << c.name;
        } else {
            bool found = false;
            for (int i = 0; i < 200 && !found; i++) {
                std::vector<std::string> lines = log->Lines();
                for (size_t k = linesBefore; k < lines.size(); k++)
                    found = found || lines[k].find(c.logged) != std::string::npos;
                if (!found)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(found) << c.name;
        }
        EXPECT_EQ(Echo(sound, c.name), c.name);
    }
    // The token is a secret shared with the clients and must not reach the log, whatever a peer
    // sent.
    for (const std::string& line : log->Lines())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// Counts creations and rundowns; the other notifications leave no trace.
class CTarget : public PelmNet::IClientSideConnectionNotifyTarget {
public:
    void OnConnectionCreated(PelmNet::IClientSideConnection*) override { created++; }
    void OnConnectionRundown(PelmNet::IClientSideConnection*, PelmNet::CPelmNetException*) override { rundowns++; }
    bool OnConnectionReconnectStart(PelmNet::IClientSideConnection*) override { return true; }
    void OnConnectionReconnectEnd(PelmNet::IClientSideConnection*, bool) override {}
    void OnConnectionException(PelmNet::IClientSideConnection*, PelmNet::CPelmNetException*) override {}
    int created = 0;
    int rundowns = 0;
};

TEST_F(PelmNetFixture, ABrokenConnectionRaisesAndRunsDown)
{
    PObj::CPtr<CTarget> target(new CTarget);
    PelmNet::CConnectionProtocol protocol;
    protocol.endpoint.Format(L"%d", port);
    PObj::CPtr<PelmNet::IConnection> connection =
        PelmNet::CreatePelmNetClient()->Connect(L"localhost", protocol, nullptr, target, nullptr, nullptr);
    // The target must have been told by the time Connect returns.
    EXPECT_EQ(target->created, 1);
    server.StopServer();
    // A plain view of the object that the counted pointer above keeps alive.
    PelmNet::IClientSideConnectionPrivate* raw = dynamic_cast<PelmNet::IClientSideConnectionPrivate*>(connection.Ptr());
    // The first call meets the ended connection, the second one already known as broken. Both must
    // raise the same code, yet the rundown is reported once.
    for (int attempt = 0; attempt < 2; attempt++) {
        try {
            Echo(raw, "x");
            ADD_FAILURE() << "no error";
        } catch (PelmNet::CPelmNetException* e) {
            EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_ConnectionBroken));
            e->Delete();
        }
    }
    EXPECT_TRUE(raw->IsBroken());
    EXPECT_EQ(target->rundowns, 1);
}

// A peer without the token gets a short time for its whole first frame, however it sends it, and
// costs no thread meanwhile.
TEST_F(PelmNetFixture, AConnectionWithoutTheTokenEndsInAShortTimeWhateverItSends)
{
    const std::string hello = Frame("PELMNET1" + token);
    struct CCase {
        const char* name;
        std::string bytes;  // sent one by one, a pause after each
        int pauseMilliseconds;
    };
    // The last case tests that the limit covers the whole first frame: at 300 ms a byte, the 12
    // bytes before the token alone take 3.6 seconds. A limit that began anew with each byte would
    // never end this peer.
    const CCase cases[] = {
        {"silent", "", 0},
        {"half the first frame", hello.substr(0, 20), 0},
        {"the first frame a byte at a time", hello, 300},
    };
    // Taken before the peers start, so the later count may grow by the three peer threads and no
    // more.
    const int threadsBefore = ThreadCount();
    std::vector<std::thread> peers;
    std::vector<double> seconds(std::size(cases), 0.0);
    // Elements of char rather than bool, since each thread needs a reference to an element of its
    // own. The vectors aren't resized while the threads run, so the references stay valid and need
    // no lock.
    std::vector<char> closed(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); i++) {
        int fd = RawSocket();
        // The descriptor is captured by value because the loop variable is gone before the thread
        // ends; the thread closes it.
        peers.emplace_back([fd, &c = cases[i], &seconds = seconds[i], &closed = closed[i]]() {
            auto start = std::chrono::steady_clock::now();
            auto elapsed = [&]() {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            };
            for (char byte : c.bytes) {
                if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1 || ClosedByPeer(fd))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMilliseconds));
            }
            // The cap of 20 seconds lets the thread end even if the server never closes; the flag
            // set below then fails the test.
            while (!ClosedByPeer(fd) && elapsed() < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            closed = ClosedByPeer(fd);
            seconds = elapsed();
            close(fd);
        });
    }
    // Gives the server time to take the connections before the threads are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The test's own peer threads only.
    EXPECT_LE(ThreadCount(), threadsBefore + static_cast<int>(std::size(cases)));
    for (std::thread& peer : peers)
        peer.join();
    // Taken from the server's own constant, so the window of half a second before to two seconds
    // after it moves with a changed limit.
    const double limit = PelmNet::CPelmNetServer::HelloTimeoutMilliseconds / 1000.0;
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_TRUE(closed[i]) << cases[i].name;
        EXPECT_GE(seconds[i], limit - 0.5) << cases[i].name;
        EXPECT_LE(seconds[i], limit + 2.0) << cases[i].name;
    }
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection = Connect();
    EXPECT_EQ(Echo(connection, "after"), "after");
}

// Many connections that never show the token: no thread each, a bounded number wait (the oldest
// give way), and a worker with the token still gets through at once.
TEST_F(PelmNetFixture, AFloodOfConnectionsWithoutTheTokenCostsNoThreadsAndLocksNobodyOut)
{
    const int flood = 300;
    const int threadsBefore = ThreadCount();
    std::vector<int> fds;
    for (int i = 0; i < flood; i++) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // A refused connection is skipped, since the system may not take them all; the check below
        // wants at least 150 of the 300.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            continue;
        }
        fds.push_back(fd);
    }
    EXPECT_GE(fds.size(), static_cast<size_t>(flood / 2));
    // A worker with the token connects and calls while the flood stands.
    auto start = std::chrono::steady_clock::now();
    // Timed together with the call, because a worker that had to queue behind the silent peers
    // would exceed the two seconds.
    PObj::CPtr<PelmNet::IClientSideConnectionPrivate> connection = Connect();
    EXPECT_EQ(Echo(connection, "through"), "through");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // One thread for the worker's connection; none for the flood.
    EXPECT_LE(ThreadCount(), threadsBefore + 1);

    // All but the newest few were let go already; those go at the time limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t open = 0;
    for (int fd : fds)
        open += !ClosedByPeer(fd);
    EXPECT_LE(open, static_cast<size_t>(PelmNet::CPelmNetServer::MaxConnectionsWaitingForToken) + 1);
    // One second past the limit, by which time the remaining waiting connections must have been
    // closed too.
    std::this_thread::sleep_for(std::chrono::milliseconds(PelmNet::CPelmNetServer::HelloTimeoutMilliseconds + 1000));
    open = 0;
    for (int fd : fds) {
        open += !ClosedByPeer(fd);
        close(fd);
    }
    EXPECT_EQ(open, 0u);
    bool logged = false;
    for (const std::string& line : log->Lines())
        logged = logged || line.find("refused: too many connections wait for their token") != std::string::npos;
    EXPECT_TRUE(logged);
    // The time limit holds only until the token is shown, so this connection outlives the wait.
    EXPECT_EQ(Echo(connection, "still"), "still");
}

TEST_F(PelmNetFixture, OnlyThisMachineIsReachedAndATakenPortFallsBack)
{
    PObj::CUnicodeString closedPort;
    {
        // Finds a port without a listener: binding with port 0 makes the system choose one,
        // getsockname tells which, and closing gives it up.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        closedPort.Format(L"%d", ntohs(address.sin_port));
        close(fd);  // nobody listens there now
    }
    PObj::CUnicodeString open;
    open.Format(L"%d", port);
    struct CCase {
        const wchar_t* host;
        PObj::CUnicodeString endpoint;
    };
    // The first two cases use the open port, so only the host can be the reason for the failure.
    // The others use the right host with a port nobody listens on and with 70000, above the
    // highest port number, 65535.
    for (const CCase& c : {CCase{L"192.0.2.1", open}, CCase{L"example.org", open}, CCase{L"127.0.0.1", closedPort},
                           CCase{L"127.0.0.1", L"70000"}}) {
        PelmNet::CConnectionProtocol protocol;
        protocol.endpoint = c.endpoint;
        try {
            PelmNet::CreatePelmNetClient()->Connect(c.host, protocol, nullptr, nullptr, nullptr, nullptr);
            ADD_FAILURE() << Narrow(c.host);
        } catch (PelmNet::CPelmNetException* e) {
            EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_ConnectFailed)) << Narrow(c.host);
            e->Delete();
        }
    }
    // A second server asking for the port in use gets another one.
    CTestServer second;
    PelmNet::CConnectionProtocol protocol;
    protocol.endpoint = open;
    second.AddProtocol(protocol);
    second.StartServer(false, 0);
    EXPECT_NE(second.GetBoundPort(), port);
    EXPECT_GT(second.GetBoundPort(), 0);
    second.StopServer();
}

}  // namespace PelmNetTests
