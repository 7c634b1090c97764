// The HTTP support's self-tests, created by name, fetching from a loopback server.
#include <gtest/gtest.h>

#include <string>

#include "PObjTesting.h"
#include "SendOutTesting.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Xml/XmlTools.h"

namespace {

using PObjTesting::RaisesInternalError;

struct CStatusCase {
    const char* test;
    const char* answer;  // the status line the server answers with
    bool passes;
};

TEST(HttpSelfTests, CompareTheStatusOfTheirAddress)
{
    const CStatusCase cases[] = {
        {"PelmUI.WinInet.GetExistPageTest", "200 OK", true},
        {"PelmUI.WinInet.GetExistPageTest", "404 Not Found", false},
        {"PelmUI.WinInet.GetNotExistPageTest", "404 Not Found", true},
        {"PelmUI.WinInet.GetNotExistPageTest", "200 OK", false},
    };
    for (const CStatusCase& c : cases) {
        SendOutTesting::CLoopbackServer server;
        const std::string status = c.answer;
        server.rawRespond = [status](const std::string&) {
            return "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        };
        PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(PObj::CUnicodeString(c.test));
        XML::CXmlDocument report;
        XML::CXmlElement node = report.SetRootElement(L"testReport");
        node.SetAttribute(L"url", PObj::CUnicodeString(server.Url().c_str()));
        EXPECT_EQ(!c.passes, RaisesInternalError([&] { test->Run(nullptr, node.GetInterfacePtr()); }))
            << c.test << " " << c.answer;
        ASSERT_EQ(1u, server.received.size());
        EXPECT_EQ(0u, server.received[0].rfind("GET /services/Soap/u/20.0 HTTP/1.1\r\n", 0));
        const XML::CXmlElement request = node.GetFirstChild();
        EXPECT_EQ(L"request", PObjTesting::W(request.GetName()));
        const std::string code = status.substr(0, 3);
        EXPECT_EQ(std::wstring(code.begin(), code.end()), PObjTesting::W(request.GetAttribute(L"status").GetText()));
    }
}

// A transfer that cannot be made is the test's error, not a status.
TEST(HttpSelfTests, AFailedTransferIsAnError)
{
    PObj::CPtr<IUnitTest> test = PObj::CreateObject<IUnitTest>(L"PelmUI.WinInet.GetExistPageTest");
    XML::CXmlDocument report;
    XML::CXmlElement node = report.SetRootElement(L"testReport");
    node.SetAttribute(L"url", L"http://192.0.2.1/");
    EXPECT_EQ(L"ERR_PU_HTTP_REQUEST_FAILED", PObjTesting::CheckErrorOf([&] { test->Run(nullptr, node.GetInterfacePtr()); }));
}

}  // namespace
