// The SOAP call against a loopback server of the test: the bytes it receives, the answers it gives,
// and the addresses that are refused before a request byte is sent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SendOutTesting.h"
#include "SoapSupport/SoapCall.h"

namespace {

using EngineTesting::Utf8Of;

using SendOutTesting::CLoopbackServer;

void HeaderLines(PObj::CArray<PObj::CUnicodeString>& lines)
{
    lines.Add(L"Content-Type: text/xml; charset=utf-8");
    lines.Add(L"SOAPAction: \"\"");
}

// The message id and first parameter of the check error, or the cause of a SOAP exception.
std::string CallError(const std::string& url, Salesforce::CSoapMessage& request, Salesforce::CSoapMessage& response)
{
    PObj::CArray<PObj::CUnicodeString> lines;
    HeaderLines(lines);
    try {
        Salesforce::ExecuteSoapCall(PObj::CUnicodeString(url.c_str()), request, response, lines, nullptr);
    } catch (Salesforce::CEnvelopeException* e) {
        const std::string text = Utf8Of(e->Error().Id()) + ": " + Utf8Of(e->CauseMessage());
        e->Delete();
        return text;
    } catch (PObj::CCheckException* e) {
        const std::string text = Utf8Of(e->Error().Id()) + ": " + Utf8Of(e->Param(0));
        e->Delete();
        return text;
    }
    return std::string();
}

TEST(SendOutSoapCall, PostsTheRequestBytesAndReadsTheAnswer)
{
    CLoopbackServer server;
    server.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope><soapenv:Body><loginResponse>"
                  "<result><sessionId>S\xC3\xA9</sessionId></result></loginResponse></soapenv:Body></soapenv:Envelope>";
    Salesforce::CSoapMessage request;
    request.Initialize(L"urn:partner.soap.sforce.com", L"login", false);
    Salesforce::CSoapMessage::SetStringParameter(L"username", L"ann", request.getDestination(Salesforce::PD_Body));
    Salesforce::CSoapMessage response;
    ASSERT_EQ("", CallError(server.Url(), request, response));
    PObj::CUnicodeString session;
    EXPECT_TRUE(Salesforce::CSoapMessage::TryGetParameter(L"result\\sessionId", session, response.Body()));
    EXPECT_EQ(L"S\u00E9", std::wstring(session.Ptr()));

    ASSERT_EQ(1u, server.received.size());
    const std::string& got = server.received[0];
    EXPECT_EQ(0u, got.rfind("POST /services/Soap/u/20.0 HTTP/1.1\r\n", 0)) << got;
    EXPECT_NE(std::string::npos, got.find("\r\nContent-Type: text/xml; charset=utf-8\r\n"));
    EXPECT_NE(std::string::npos, got.find("\r\nSOAPAction: \"\"\r\n"));
    EXPECT_EQ(std::string::npos, got.find("Expect:"));
    const PObj::CString bytes = request.ToStringUTF8();
    EXPECT_EQ(std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())), got.substr(got.find("\r\n\r\n") + 4));

    // A fault comes with status 500 and is read; other answers are errors of the call.
    server.status = "500 Server Error";
    server.body = "<soapenv:Envelope><soapenv:Body><soapenv:Fault><faultcode>sf:INVALID_LOGIN</faultcode>"
                  "<faultstring>Invalid login</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>";
    ASSERT_EQ("", CallError(server.Url(), request, response));
    EXPECT_TRUE(response.HasFault());
    EXPECT_EQ(33, Salesforce::GetSalesforceExceptionCode(response));
    server.body = "<soapenv:Envelope><soapenv:Body><r/></soapenv:Body></soapenv:Envelope>";
    EXPECT_EQ("ERR_ST_SOAP_EXCEPTION: the service answered with HTTP status 500", CallError(server.Url(), request, response));
    server.status = "404 Not Found";
    EXPECT_EQ("ERR_ST_SOAP_EXCEPTION: the service answered with HTTP status 404", CallError(server.Url(), request, response));

    // Bad answers change no response.
    server.status = "200 OK";
    for (const auto& [bad, cause] : std::vector<std::pair<std::string, std::string>>{
             {"<soapenv:Envelope><soapenv:Body><r>\xC3</r></soapenv:Body></soapenv:Envelope>",
              "The response is not well-formed UTF-8"},
             {"<soapenv:Envelope><soapenv:Body><r>", "Line 1: Unexpected end of XML."},
             {"<html/>", "Line 1 Node 'html': Invalid envelope node"}}) {
        server.body = bad;
        EXPECT_EQ("ERR_ST_INVALID_SOAP_MESSAGE: " + cause, CallError(server.Url(), request, response));
        EXPECT_TRUE(response.HasFault()) << "the earlier response stays";
    }
}

TEST(SendOutSoapCall, AddressesThatAreRefused)
{
    CLoopbackServer server;
    Salesforce::CSoapMessage request;
    request.Initialize(L"urn:partner.soap.sforce.com", L"logout", true);
    Salesforce::CSoapMessage response;
    // Plain http only to the loopback address; no other schemes.
    for (const std::string& url : {std::string("http://192.0.2.1/x"), std::string("ftp://127.0.0.1/x"),
                                   std::string("file:///etc/passwd"), std::string("not a url")})
        EXPECT_EQ(0u, CallError(url, request, response).rfind("ERR_ST_SOAP_EXCEPTION: ", 0)) << url;
    // https to a server that offers no valid certificate sends no request.
    EXPECT_EQ(0u, CallError(server.Url("https"), request, response).rfind("ERR_ST_SOAP_EXCEPTION: ", 0));
    for (const std::string& got : server.received)
        EXPECT_EQ(std::string::npos, got.find("POST")) << got;
}

// A TLS server with a certificate made for 127.0.0.1 by the test itself (no authority signed it)
// refuses the call before a request byte is sent.
TEST(SendOutSoapCall, AServerWithASelfMadeCertificateIsRefused)
{
    SendOutTesting::CSelfSignedTlsServer server;
    ASSERT_TRUE(server.IsListening());
    Salesforce::CSoapMessage request;
    request.Initialize(L"urn:partner.soap.sforce.com", L"login", false);
    Salesforce::CSoapMessage::SetStringParameter(L"password", L"pw-never-sent", request.getDestination(Salesforce::PD_Body));
    Salesforce::CSoapMessage response;
    const std::string error = CallError(server.Url("/services/Soap/u/20.0"), request, response);
    EXPECT_EQ(0u, error.rfind("ERR_ST_SOAP_EXCEPTION: ", 0)) << error;
    EXPECT_NE(std::string::npos, error.find("certificate")) << error;
}

}  // namespace

namespace {
// The unknown-response error carries its own text from the library's message table.
TEST(SendOutSoapCall, TheUnknownResponseTypeErrorHasItsText)
{
    const PObj::CUnicodeString text = Salesforce::ERR_ST_SALESFORCE_UNKNOWN_RESPONCE_TYPE.Text();
    EXPECT_EQ(std::string("The CRM service sent a response of an unknown type."),
              std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr()));
}
}  // namespace
