// Sending the usage statistics: consent, endpoint and interval decide; the request leaves only for
// a server the test starts on 127.0.0.1 and carries "XmlData=" with the Base64 of the report; the
// exit wait is bounded; the diagnosis copies; the self-check goes to the debug address only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "SettingsTestObjects.h"
#include "StatisticsTesting.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Tools/Base64Coder.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/PelmLinks.h"
#include "VQAppCore/StatisticsSender.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

// A server on 127.0.0.1 and a free port that takes HTTP requests one after the other, keeps them
// and answers 200.
class CLocalServer {
public:
    CLocalServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 4);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~CLocalServer()
    {
        stopping = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        worker.join();
    }
    std::wstring Url(const std::wstring& path) const { return L"http://127.0.0.1:" + std::to_wstring(port) + path; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }

private:
    void serve()
    {
        while (!stopping) {
            int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char chunk[4096];
            size_t expected = std::string::npos;
            while (expected == std::string::npos || request.size() < expected) {
                ssize_t n = recv(connection, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                request.append(chunk, static_cast<size_t>(n));
                size_t end = request.find("\r\n\r\n");
                if (expected == std::string::npos && end != std::string::npos) {
                    size_t at = request.find("Content-Length: ");
                    size_t bodyLength = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
                    expected = end + 4 + bodyLength;
                }
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                requests.push_back(request);
            }
            const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
            close(connection);
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread worker;
    std::mutex lock;
    std::vector<std::string> requests;
};

// How the test's request sender behaves: it posts at once over a plain socket, and only to
// 127.0.0.1; or it keeps its request pending for ever.
struct CSenderScript {
    bool stuckPending = false;
    bool cancelledByTimeout = false;
    std::wstring errorText;
    int cancels = 0;
    std::vector<std::wstring> refused;
};
CSenderScript& Script()
{
    static CSenderScript script;
    return script;
}

class CTestRequestSender : public IHttpOutprocRequestSender {
public:
    void SetTimeout(unsigned) override {}
    int SendRequest(const CHttpRequestOptions& options) override
    {
        if (Script().stuckPending)
            return 1;
        std::wstring url = options.URL.Ptr();
        const std::wstring prefix = L"http://127.0.0.1:";
        if (url.compare(0, prefix.size(), prefix) != 0) {
            Script().refused.push_back(url);
            return 0;
        }
        size_t slash = url.find(L'/', prefix.size());
        int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
        std::string path = slash == std::wstring::npos ? "/" : StatisticsTesting::Utf8(url.substr(slash).c_str());
        std::string text = StatisticsTesting::Utf8(options.Verb) + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < options.Headers.Size(); i++)
            text += StatisticsTesting::Utf8(options.Headers[i]) + "\r\n";
        for (int i = 0; i < options.AcceptTypes.Size(); i++)
            text += "Accept: " + StatisticsTesting::Utf8(options.AcceptTypes[i]) + "\r\n";
        text += "Content-Length: " + std::to_string(options.Body.Size()) + "\r\n\r\n";
        text.append(reinterpret_cast<const char*>(options.Body.GetPtr()), static_cast<size_t>(options.Body.Size()));

        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            send(s, text.data(), text.size(), MSG_NOSIGNAL);
            char answer[256];
            while (recv(s, answer, sizeof answer, 0) > 0) {
            }
        }
        close(s);
        return 1;
    }
    bool Update() override { return true; }
    bool HasPendingRequests() override { return Script().stuckPending; }
    void GetDownloadedData(int, PObj::CArray<unsigned char>&) override {}
    bool IsCancelledByTimeout() override { return Script().cancelledByTimeout; }
    bool Cancel() override
    {
        Script().cancels++;
        return true;
    }
    PObj::CUnicodeString GetErrorText() override { return Script().errorText.c_str(); }
};
// The view library registers the real sender when it is loaded, and the last registration of a
// name wins: the library is loaded first, then the tests' sender is registered.
class CTestRequestSenderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        PObj::LoadModule(PObj::FileSystem::GetCurrentModuleDir() + L"libPelmUI.so");
        registrar = std::make_unique<PObj::CClassRegistrar<CTestRequestSender>>(L"PelmUI.HttpOutprocRequestSender");
    }
    void TearDown() override { registrar.reset(); }

private:
    std::unique_ptr<PObj::CClassRegistrar<CTestRequestSender>> registrar;
};
::testing::Environment* const testRequestSenderEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTestRequestSenderEnvironment);

// The consent and the last sending time, in memory.
class CMemorySettings : public IStatisticsSenderSettings {
public:
    bool IsSendingAllowed() const override { return allowed; }
    PObj::CTime GetLastSendingTime() const override { return last; }
    void SetLastSendingTime(const PObj::CTime& time) override { last = time; }
    bool allowed = true;
    PObj::CTime last;
};

class CSenderRecordingLog : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override { records.push_back(text.Ptr()); }
    std::vector<std::wstring> records;
};

// The main log of the test, recorded.
class CScopedMainLog {
public:
    CScopedMainLog() : log(new CSenderRecordingLog)
    {
        if (DebugTools::GetAppDebug() == nullptr)
            registrator.reset(new DebugTools::CApplicationDebugRegistrator(
                new DebugTools::CApplicationDebugImpl(PObj::CUnicodeString(L"/tmp/"), DebugTools::MDT_MiniDump)));
        previous = DebugTools::GetAppDebug()->SetLog(PObj::CPtr<DebugTools::ILog>(log), L"");
    }
    ~CScopedMainLog() { DebugTools::GetAppDebug()->SetLog(previous, L""); }
    CSenderRecordingLog* log;

private:
    std::unique_ptr<DebugTools::CApplicationDebugRegistrator> registrator;
    PObj::CPtr<DebugTools::ILog> previous;
};

std::string bodyOf(const std::string& request)
{
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

class StatisticsSenderTest : public StatisticsTesting::StatisticsTest {
protected:
    void SetUp() override
    {
        StatisticsTesting::StatisticsTest::SetUp();
        Script() = CSenderScript();
        GetShellStatistic()->Clean();
    }
    void TearDown() override
    {
        GetShellStatistic()->Clean();
        StatisticsTesting::StatisticsTest::TearDown();
    }
    void SetEndpoint(const std::wstring& url)
    {
        PObj::CSetup<PObj::CUnicodeString> endpoint(L"WebLinks", L"StatisticsServiceUrl", PObj::CUnicodeString(),
                                                   PObj::ST_Machine);
        endpoint.Set(url.c_str());
    }
    // Sends as the application would at start-up; the sender is gone when this returns.
    void TrySend(CMemorySettings& settings)
    {
        CStatisticsSender sender(&settings);
        sender.TrySendStatistics();
    }
    CLocalServer server;
};

TEST_F(StatisticsSenderTest, IntervalDecides)
{
    SetEndpoint(server.Url(L"/statistics"));
    const PObj::CTime now = StatisticsTesting::FixedNow();
    const int64_t day = INT64_C(864000000000);
    struct Case {
        const char* what;
        int interval;  // 0: the option is not set (30)
        int64_t ago;   // ticks before now; 0 for the zero time
        bool zeroTime;
        bool sent;
    } cases[] = {
        {"29 days with the default", 0, 29 * day, false, false},
        {"30 days with the default", 0, 30 * day, false, true},
        {"29 days and 23 hours", 0, 30 * day - day / 24, false, false},
        {"never sent", 0, 0, true, true},
        {"2 days with interval 2", 2, 2 * day, false, true},
        {"1 day with interval 2", 2, 1 * day, false, false},
        {"30 days with interval 90", 90, 30 * day, false, true},
        {"a sending time in the future", 0, -3 * day, false, false},
    };
    for (const Case& c : cases) {
        if (c.interval != 0)
            UserDefaults::SetNumber(L"StatisticSentInterval", c.interval);
        else
            UserDefaults::SetNumber(L"StatisticSentInterval", 30);
        CMemorySettings settings;
        settings.last = c.zeroTime ? PObj::CTime() : PObj::CTime(now.GetTime() - c.ago);
        const PObj::CTime before = settings.last;
        const size_t requests = server.Requests().size();
        TrySend(settings);
        EXPECT_EQ(c.sent ? requests + 1 : requests, server.Requests().size()) << c.what;
        EXPECT_EQ(c.sent ? now.GetTime() : before.GetTime(), settings.last.GetTime()) << c.what;
    }
}

TEST_F(StatisticsSenderTest, TheLocalServerReceivesTheReport)
{
    SetEndpoint(server.Url(L"/statistics?Product=Pelmark"));
    GetShellStatistic()->OnStartVQ();
    GetShellStatistic()->SaveStatistic();
    GetShellStatistic()->Clean();
    GetShellStatistic()->OnCancel();
    // The expected report holds the stored start and this run's cancel.
    PObj::CUnicodeString expected = GetShellStatistic()->GenerateXML(false);
    ASSERT_NE(-1, expected.Find(L"startVQCount"));
    ASSERT_NE(-1, expected.Find(L"cancelEvents"));

    CMemorySettings settings;
    TrySend(settings);
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string& request = requests[0];
    EXPECT_EQ(0u, request.find("POST /statistics?Product=Pelmark HTTP/1.1\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_NE(std::string::npos, request.find("\r\nAccept: text/xml\r\n"));
    const std::string body = bodyOf(request);
    ASSERT_EQ(0u, body.find("XmlData="));
    const std::string base64 = body.substr(8);
    EXPECT_EQ(std::string::npos, base64.find_first_not_of(
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
    const PObj::CString decoded = PObjExt::DecodeStringAsBase64(PObj::CString(base64.c_str()));
    EXPECT_EQ(StatisticsTesting::Utf8(expected), std::string(decoded.Ptr(), static_cast<size_t>(decoded.Length())));

    // A new period: the stored and current counts are gone.
    const PObj::CUnicodeString after = CShellStatistic().GenerateXML(false);
    EXPECT_EQ(-1, after.Find(L"startVQCount"));
    EXPECT_EQ(-1, GetShellStatistic()->GenerateXML(false).Find(L"cancelEvents"));
}

// The application object: with the user's consent it sends at start-up once per interval and at
// exit keeps the counts of the run in the data file.
TEST_F(StatisticsSenderTest, TheApplicationSendsOncePerInterval)
{
    SetEndpoint(server.Url(L"/statistics"));
    // The consent: the preference feeds the store's member.
    UserDefaults::SetNumber(L"PreferencesParticipateCustomerExperienceImprovementProgram", 1);
    GetShellStatistic()->OnStartVQ();
    SettingsTesting::CTestObjectsRegistration viewObjects(false);
    auto runApplication = [&](const std::function<void()>& whileRunning) {
        struct CRegistered {
            explicit CRegistered(CPelmApp* application) { SetPelmApp(application); }
            ~CRegistered() { SetPelmApp(nullptr); }
        };
        CPelmApp application;
        CRegistered registered(&application);
        application.InitInstance();
        whileRunning();
        application.ExitInstance();
    };
    runApplication([&] { GetShellStatistic()->OnCancel(); });
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string body = bodyOf(requests[0]);
    const PObj::CString decoded = PObjExt::DecodeStringAsBase64(PObj::CString(body.substr(8).c_str()));
    const std::string report(decoded.Ptr(), static_cast<size_t>(decoded.Length()));
    EXPECT_NE(std::string::npos, report.find("<counter name=\"startVQCount\" value=\"1\" />")) << report;
    EXPECT_EQ(std::string::npos, report.find("cancelEvents")) << report;

    // The next start within the interval sends nothing; the counts of both runs wait in the file.
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime(StatisticsTesting::FixedNow().GetTime() + INT64_C(864000000000)));
    runApplication([&] { GetShellStatistic()->OnCancel(); });
    EXPECT_EQ(1u, server.Requests().size());
    const PObj::CUnicodeString stored = CShellStatistic().GenerateXML(false);
    EXPECT_NE(-1, stored.Find(L"<counter name=\"cancelEvents\" value=\"2\" />")) << StatisticsTesting::Utf8(stored);
    EXPECT_EQ(-1, stored.Find(L"startVQCount"));

    // Without consent nothing is sent even when the interval has passed.
    UserDefaults::SetNumber(L"PreferencesParticipateCustomerExperienceImprovementProgram", 0);
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime(StatisticsTesting::FixedNow().GetTime() + 40 * INT64_C(864000000000)));
    runApplication([] {});
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(StatisticsSenderTest, NothingLeavesWithoutConsentOrEndpoint)
{
    GetShellStatistic()->OnStartVQ();
    GetShellStatistic()->SaveStatistic();
    struct Case {
        const char* what;
        bool allowed;
        const wchar_t* endpoint;
    } cases[] = {
        {"no consent", false, nullptr},
        {"no endpoint", true, L""},
        {"an ftp endpoint", true, L"ftp://127.0.0.1/statistics"},
        {"a file endpoint", true, L"file:///tmp/statistics"},
        {"an address without host", true, L"http:///statistics"},
    };
    for (const Case& c : cases) {
        SetEndpoint(c.endpoint ? c.endpoint : server.Url(L"/statistics"));
        CMemorySettings settings;
        settings.allowed = c.allowed;
        TrySend(settings);
        EXPECT_TRUE(server.Requests().empty()) << c.what;
        EXPECT_TRUE(Script().refused.empty()) << c.what;
        EXPECT_EQ(0, settings.last.GetTime()) << c.what;
        // Nothing was reset.
        EXPECT_NE(-1, CShellStatistic().GenerateXML(false).Find(L"startVQCount")) << c.what;
    }
    // The application's own settings give no consent until its settings store is there.
    SetEndpoint(server.Url(L"/statistics"));
    {
        CStatisticsSender sender;
        sender.TrySendStatistics();
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(StatisticsSenderTest, TheExitWaitIsBoundedAndLogged)
{
    CScopedMainLog main;
    SetEndpoint(server.Url(L"/statistics"));
    Script().stuckPending = true;
    Script().errorText = L"The server did not answer";
    const auto start = std::chrono::steady_clock::now();
    CMemorySettings settings;
    TrySend(settings);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), CStatisticsSender::ExitWait);
    EXPECT_LT(waited.count(), CStatisticsSender::ExitWait + 2000);
    EXPECT_EQ(1, Script().cancels);
    std::wstring all;
    for (const std::wstring& record : main.log->records)
        all += record;
    EXPECT_NE(std::wstring::npos, all.find(L"StatisticsSender: the request was not taken within 3000 ms and is cancelled.\r\n"));
    EXPECT_NE(std::wstring::npos, all.find(L"StatisticsSender: The server did not answer.\r\n"));

    // A request that the sender cancelled for its own limit.
    main.log->records.clear();
    Script() = CSenderScript();
    Script().cancelledByTimeout = true;
    CMemorySettings again;
    TrySend(again);
    ASSERT_EQ(1u, server.Requests().size());
    ASSERT_EQ(1u, main.log->records.size());
    EXPECT_EQ(L"StatisticsSender: Timeout.\r\n", main.log->records[0]);
    EXPECT_EQ(0, Script().cancels);
}

TEST_F(StatisticsSenderTest, DiagnosisCopiesBesideTheNamedFile)
{
    const std::string home = folder + "/home";
    mkdir(home.c_str(), 0700);
    const char* oldHome = getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    UserDefaults::SetString(L"StatisticFileName", L"~/stat.xml");
    SetEndpoint(server.Url(L"/statistics"));
    CMemorySettings settings;
    TrySend(settings);
    setenv("HOME", savedHome.c_str(), 1);
    UserDefaults::SetString(L"StatisticFileName", L"");

    ASSERT_EQ(1u, server.Requests().size());
    const std::vector<unsigned char> report = StatisticsTesting::ReadFile(home + "/stat.xml");
    const std::vector<unsigned char> body = StatisticsTesting::ReadFile(home + "/stat_encoding.xml");
    EXPECT_EQ(bodyOf(server.Requests()[0]), std::string(body.begin(), body.end()));
    const std::string text(report.begin(), report.end());
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" ?><statistic "));
    struct stat info = {};
    ASSERT_EQ(0, stat((home + "/stat.xml").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST_F(StatisticsSenderTest, TheSelfCheckGoesToTheDebugAddressOnly)
{
    CLocalServer production;
    SetEndpoint(production.Url(L"/statistics?Product=Pelmark&Version=12"));
    GetShellStatistic()->OnStartVQ();
    GetShellStatistic()->SaveStatistic();

    // Without the debug option nothing is sent.
    PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(L"Pelmark.CStatisticsSender.TestStatistics");
    ASSERT_NE(nullptr, test.Ptr());
    test->Run(nullptr, nullptr);
    EXPECT_TRUE(production.Requests().empty());
    EXPECT_TRUE(server.Requests().empty());

    UserDefaults::SetString(L"StatisticsURL", server.Url(L"/debug").c_str());
    test->Run(nullptr, nullptr);
    UserDefaults::SetString(L"StatisticsURL", L"");
    EXPECT_TRUE(production.Requests().empty());
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0u, requests[0].find("POST /debug?Product=Pelmark&Version=12 HTTP/1.1\r\n")) << requests[0];
    // A fresh collector: neither the stored nor the current counts went, and nothing was reset.
    const std::string body = bodyOf(requests[0]);
    const PObj::CString decoded = PObjExt::DecodeStringAsBase64(PObj::CString(body.substr(8).c_str()));
    const std::string report(decoded.Ptr(), static_cast<size_t>(decoded.Length()));
    EXPECT_EQ(std::string::npos, report.find("startVQCount")) << report;
    EXPECT_NE(std::string::npos, report.find("<Pelmark><scan></scan>")) << report;
    EXPECT_NE(-1, CShellStatistic().GenerateXML(false).Find(L"startVQCount"));
}

TEST(StatisticsSenderUnitTest, EndpointAddresses)
{
    struct Case {
        const wchar_t* url;
        bool web;
    } cases[] = {
        {L"http://stats.example/path", true}, {L"HTTPS://stats.example", true}, {L"", false},
        {L"ftp://stats.example", false},      {L"http://", false},              {L"https:///x", false},
        {L"http://a b", false},                {L"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.web, PelmLinks::IsWebAddress(c.url)) << StatisticsTesting::Utf8(c.url);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { PelmLinks::OpenLink(PelmLinks::PU_Statistics); }));

    // A second request of one sender is an internal error.
    CStatisticsSender sender(nullptr);
    sender.sendReport(L"http://localhost:9/none", L"<x/>");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { sender.sendReport(L"http://localhost:9/none", L"<x/>"); }));
    EXPECT_EQ(1u, Script().refused.size());
    Script() = CSenderScript();
}

}  // namespace
