// The usage statistics as the application sends them: with the user's consent and a loopback
// endpoint, a worker process posts the report and the server decodes it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "HttpTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "PelmUI/ClassNames.h"
#include "SendOutTesting.h"
#include "Toolset/Tools/Base64Coder.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/StatisticsSender.h"

namespace {

class CConsent : public IStatisticsSenderSettings {
public:
    bool IsSendingAllowed() const override { return true; }
    PObj::CTime GetLastSendingTime() const override { return PObj::CTime(); }
    void SetLastSendingTime(const PObj::CTime&) override {}
};

TEST(StatisticsEndToEnd, AWorkerPostsTheReport)
{
    // The view library is loaded on first use, as in the application.
    PelmUI::RegisterPelmUIClasses(PObj::FileSystem::GetCurrentModuleDir() + PelmUI::ModuleFileName);
    SendOutTesting::CLoopbackServer server;
    std::atomic<bool> arrived{false};
    server.rawRespond = [&arrived](const std::string&) {
        arrived = true;
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
    PObj::CSetup<PObj::CUnicodeString> endpoint(L"WebLinks", L"StatisticsServiceUrl", PObj::CUnicodeString(),
                                               PObj::ST_Machine);
    endpoint.Set(PObj::CUnicodeString((server.Url() + "?Product=Pelmark").c_str()));
    // A fixed clock, so that the report made now is the one sent.
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime::CreateFromTimeGmt(2026, 3, 1, 12, 0, 0, 0, 0));
    GetShellStatistic()->Clean();
    GetShellStatistic()->OnCancel();
    const std::string expected = HttpTesting::Narrow(GetShellStatistic()->GenerateXML(false));
    ASSERT_NE(std::string::npos, expected.find("cancelEvents"));

    CConsent consent;
    {
        CStatisticsSender sender(&consent);
        sender.TrySendStatistics();
        // The sender looks once at its end: it stays until the worker's request has arrived.
        ASSERT_TRUE(HttpTesting::RunUntil([&] { return arrived.load(); }));
    }
    ASSERT_EQ(1u, server.received.size());
    const std::string& request = server.received[0];
    EXPECT_EQ(0u, request.rfind("POST /services/Soap/u/20.0?Product=Pelmark HTTP/1.1\r\n", 0)) << request;
    EXPECT_NE(std::string::npos, request.find("\r\nContent-type: text/xml\r\n")) << request;
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    ASSERT_EQ(0u, body.rfind("XmlData=", 0));
    const PObj::CString decoded = PObjExt::DecodeStringAsBase64(PObj::CString(body.substr(8).c_str()));
    EXPECT_EQ(expected, std::string(decoded.Ptr(), static_cast<size_t>(decoded.Length())));
    EXPECT_TRUE(HttpTesting::RunUntil([] { return HttpTesting::LiveWorkers().empty(); }, 5000));
    PObj::CTime::SetCurrentTimeOverride(PObj::CTime());
}

}  // namespace
