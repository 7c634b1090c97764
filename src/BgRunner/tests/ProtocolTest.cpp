// The protocol's bytes through a real connection to the server of this test program.
#include <mutex>
#include <string>
#include <vector>

#include "BgRunner/Protocol.h"
#include "BgRunner/Server.h"
#include "BgTesting.h"
#include "PObjTesting.h"

namespace ProtocolTests {

typedef std::vector<unsigned char> Bytes;

Bytes BlockBytes(PelmNet::CMemoryBlockFile& block)
{
    int length = static_cast<int>(block.GetLength());
    return length > 0 ? Bytes(block.GetBuffer(), block.GetBuffer() + length) : Bytes();
}

// Records each request and response on their way through the protocol's dispatcher.
class CRecordingDispatcher : public PelmNet::ICallDispatcher {
public:
    void DispatchMethodCall(PelmNet::IServerSideConnectionPrivate* connection, long long handle,
                            const PObj::CUnicodeString& methodId, PelmNet::CMemoryBlockFile& block) override
    {
        std::lock_guard<std::mutex> guard(lock);
        method = BgTesting::Narrow(methodId);
        request = BlockBytes(block);
        BEProtocol::GetProtocolDispatcher().DispatchMethodCall(connection, handle, methodId, block);
        response = BlockBytes(block);
        served++;
    }
    // Calls served so far; a posted call is served while its caller goes on.
    int Served()
    {
        std::lock_guard<std::mutex> guard(lock);
        return served;
    }
    std::mutex lock;
    std::string method;
    Bytes request;
    Bytes response;
    int served = 0;
};

// Answers every call with fixed bytes.
class CFixedDispatcher : public PelmNet::ICallDispatcher {
public:
    void DispatchMethodCall(PelmNet::IServerSideConnectionPrivate*, long long, const PObj::CUnicodeString& methodId,
                            PelmNet::CMemoryBlockFile& block) override
    {
        block.Assign(answer.data(), static_cast<int>(answer.size()));
    }
    Bytes answer;
};

class ProtocolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BE::CServer& server = BE::CServer::GetInstance(true);
        PelmNet::CConnectionProtocol protocol;
        protocol.protocolKind = 4;
        protocol.endpoint = server.GetEndpoint();
        client = PelmNet::CreatePelmNetClient();
        connection = client->Connect(L"127.0.0.1", protocol, nullptr, nullptr, nullptr, nullptr);
        Use(&recorder);
    }
    void TearDown() override { Use(&BEProtocol::GetProtocolDispatcher()); }
    void Use(PelmNet::ICallDispatcher* dispatcher)
    {
        PelmNet::IServerSideConnectionPrivate::RegisterClassDispatcher(BEProtocol::InterfaceId, dispatcher);
    }

    PObj::CPtr<PelmNet::IPelmNetClient> client;
    PObj::CPtr<PelmNet::IConnection> connection;
    CRecordingDispatcher recorder;
};

Bytes Pid(int id)
{
    return Bytes{static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>((id >> 8) & 0xFF),
                 static_cast<unsigned char>((id >> 16) & 0xFF), static_cast<unsigned char>((id >> 24) & 0xFF)};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Utf16(const std::string& text)
{
    Bytes bytes{static_cast<unsigned char>(text.size())};
    for (char c : text) {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
    }
    return bytes;
}

TEST_F(ProtocolFixture, EachRequestAndResponseHasItsGoldenBytes)
{
    const int id = 0x0001E240;  // a process id nobody registered
    PObj::CPtr<BEProtocol::IProtocolInterface> proxy = BEProtocol::IProtocolInterface::CreateClientInstance(connection);
    EXPECT_EQ(recorder.method, "Create");
    EXPECT_EQ(recorder.request, Bytes());
    EXPECT_EQ(recorder.response, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

    PObj::CUnicodeString semaphore = L"kept", wake = L"kept";
    EXPECT_FALSE(proxy->GetInitParams(id, semaphore, wake));
    EXPECT_EQ(recorder.request, Pid(id));
    EXPECT_EQ(recorder.response, (Bytes{0, 0, 0}));

    BEProtocol::CBufferPtr task, context;
    PObj::CUnicodeString contextId = L"old";
    bool newContext = true, collect = true;
    PObj::CArray<PObj::CUnicodeString> active;
    active.Add(L"stale");
    EXPECT_FALSE(proxy->SaveAndGetNewTask(id, nullptr, nullptr, task, contextId, context, newContext, active, collect));
    EXPECT_EQ(recorder.request, Join({Pid(id), Bytes{0, 0}}));  // two null buffers
    EXPECT_EQ(recorder.response, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(active.IsEmpty());  // an empty list empties the worker's array
    EXPECT_TRUE(contextId.IsEmpty());
    EXPECT_FALSE(newContext);

    struct CCall {
        const char* method;
        std::function<void()> call;
        Bytes request;
        Bytes response;
    };
    PObj::CPtr<BgTest::CTestInfo> info = PObj::CreateObject<BgTest::CTestInfo>(L"BgTest.Info");
    info->value = 7;
    PObj::CPtr<CBufferedObject> infoBuffer = BgTesting::Pack(info);
    std::vector<CCall> calls = {
        {"NotifyEnteredAutonomousState", [&]() { proxy->NotifyEnteredAutonomousState(id, true); },
         Join({Pid(id), Bytes{1}}), Bytes()},
        {"NotifyEnteredNoContextIdleState", [&]() { proxy->NotifyEnteredNoContextIdleState(id); }, Pid(id), Bytes()},
        {"NotifyCatchUnhandledError", [&]() { proxy->NotifyCatchUnhandledError(id, L"x", nullptr); },
         Join({Pid(id), Bytes{1, 'x', 0, 0}}), Bytes()},
        {"IsTaskCancelled", [&]() { EXPECT_FALSE(proxy->IsTaskCancelled(id)); }, Pid(id), Bytes{0}},
        {"ReportTaskPercentage", [&]() { proxy->ReportTaskPercentage(id, 55); }, Join({Pid(id), Bytes{55, 0, 0, 0}}),
         Bytes()},
        {"ReportTaskExtraInfo", [&]() { proxy->ReportTaskExtraInfo(id, BEProtocol::CBufferPtr(infoBuffer.Ptr())); },
         Join({Pid(id), Utf16("BE.BufferedObject"), Bytes{11}, Bytes{'B', 'g', 'T', 'e', 's', 't', '.', 'I', 'n', 'f', 'o'},
               Bytes{4, 0, 0, 0, 7, 0, 0, 0}}),
         Bytes()},
    };
    for (const CCall& call : calls) {
        int before = recorder.Served();
        call.call();
        ASSERT_TRUE(BgTesting::WaitFor([&]() { return recorder.Served() > before; })) << call.method;
        std::lock_guard<std::mutex> guard(recorder.lock);
        EXPECT_EQ(recorder.method, call.method);
        EXPECT_EQ(recorder.request, call.request) << call.method;
        EXPECT_EQ(recorder.response, call.response) << call.method;
    }

    proxy.Release();
    EXPECT_EQ(recorder.method, "Release");
    EXPECT_EQ(recorder.request, Bytes());
}

TEST_F(ProtocolFixture, DamagedAnswersRaiseBadArchive)
{
    PObj::CPtr<BEProtocol::IProtocolInterface> proxy = BEProtocol::IProtocolInterface::CreateClientInstance(connection);
    CFixedDispatcher fixed;
    Use(&fixed);
    fixed.answer = Bytes{2};
    EXPECT_EQ(PObjTesting::CheckErrorOf([&]() { proxy->IsTaskCancelled(1); }), L"ERR_BAD_ARCHIVE");
    // An object that is no buffered object where a buffer is expected.
    fixed.answer = Join({Utf16("BgTest.Info"), Bytes{7, 0, 0, 0}});
    BEProtocol::CBufferPtr task, context;
    PObj::CUnicodeString contextId;
    bool newContext = false, collect = false;
    PObj::CArray<PObj::CUnicodeString> active;
    EXPECT_EQ(PObjTesting::CheckErrorOf([&]() {
                  proxy->SaveAndGetNewTask(1, nullptr, nullptr, task, contextId, context, newContext, active, collect);
              }),
              L"ERR_BAD_ARCHIVE");
    // A count of context ids beyond the bytes of the answer.
    fixed.answer = Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(PObjTesting::CheckErrorOf([&]() {
                  proxy->SaveAndGetNewTask(1, nullptr, nullptr, task, contextId, context, newContext, active, collect);
              }),
              L"ERR_BAD_ARCHIVE");
    Use(&recorder);
}

TEST_F(ProtocolFixture, UnknownMethodsAndHandlesAreAnsweredWithAnErrorAndTheConnectionGoesOn)
{
    PObj::CPtr<BEProtocol::IProtocolInterface> proxy = BEProtocol::IProtocolInterface::CreateClientInstance(connection);
    PelmNet::IClientSideConnectionPrivate* raw = dynamic_cast<PelmNet::IClientSideConnectionPrivate*>(connection.Ptr());
    ASSERT_NE(raw, nullptr);
    struct CCase {
        long long handle;
        const wchar_t* method;
        Bytes request;
    };
    Bytes damaged = Join({Pid(1), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}});  // a class name longer than the bytes
    for (const CCase& c : {CCase{1, L"NoSuchMethod", Pid(1)}, CCase{999, L"IsTaskCancelled", Pid(1)},
                           CCase{-5, L"Release", Bytes()}, CCase{1, L"SaveAndGetNewTask", damaged},
                           CCase{1, L"ReportTaskPercentage", Bytes{1, 0}}}) {
        PelmNet::CMemoryBlockFile block;
        block.Assign(c.request.data(), static_cast<int>(c.request.size()));
        PObjTesting::InternalErrorRecorder errors;
        try {
            raw->Call(c.handle, BEProtocol::InterfaceId, c.method, block);
            ADD_FAILURE() << "no error for " << BgTesting::Narrow(c.method);
        } catch (PelmNet::CPelmNetException* e) {
            EXPECT_EQ(e->GetErrorCode(), static_cast<unsigned>(PelmNet::NEC_RemoteError));
            e->Delete();
        }
    }
    EXPECT_FALSE(raw->IsBroken());
    EXPECT_FALSE(proxy->IsTaskCancelled(1));
}

TEST_F(ProtocolFixture, AConnectionServesTheProcessOfItsFirstCallOnly)
{
    PObj::CArray<int> ids;
    ids.Add(1950001);
    BE::CProcessesCallsHandler& handler = BE::CServer::GetInstance(false).Handler();
    handler.RegisterProcesses(ids, L"s", L"w");
    PObj::CPtr<BEProtocol::IProtocolInterface> proxy = BEProtocol::IProtocolInterface::CreateClientInstance(connection);
    PObj::CUnicodeString semaphore, wake;
    EXPECT_FALSE(proxy->GetInitParams(1950077, semaphore, wake));  // binds the connection to 1950077
    EXPECT_FALSE(proxy->GetInitParams(1950001, semaphore, wake));  // another id: as if unregistered
    EXPECT_FALSE(handler.IsInitialized(1950001));
    EXPECT_TRUE(BgTesting::Log().Contains("Protocol.Init: pId = 0000, sN = , wEN = "));
    handler.RevokeProcesses(ids);
}

// A server-side connection whose handles are negative.
class CNegativeHandles : public PelmNet::IServerSideConnectionPrivate {
public:
    int RegisterObject(PObj::IObject* object) override
    {
        kept = object;
        return -2;
    }
    PObj::CPtr<PObj::IObject> GetObjectOfHandle(long long) override { return kept; }
    void ReleaseObject(long long, PelmNet::CMemoryBlockFile&) override {}
    bool BindPeerProcessId(int) override { return true; }
    PObj::CPtr<PObj::IObject> kept;
};

TEST(Protocol, TheCreationHandleIsSignExtendedToEightBytes)
{
    BE::CServer::GetInstance(true);
    CNegativeHandles connection;
    PelmNet::CMemoryBlockFile block;
    BEProtocol::GetProtocolDispatcher().DispatchMethodCall(&connection, 0, L"Create", block);
    EXPECT_EQ(BlockBytes(block), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace ProtocolTests
