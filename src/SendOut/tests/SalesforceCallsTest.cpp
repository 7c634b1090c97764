// The call layer: requests of each operation in their exact bytes, and the results read from
// responses (login with and without user information, queries, save results, server time).
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SendOutTesting.h"
#include "Salesforce/Records.h"
#include "Salesforce/SalesforceCalls.h"

namespace SalesforceCallsTesting {

using EngineTesting::Utf8Of;

const std::string envelopeStart = "<soapenv:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                  "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n";
const std::string sessionHeader = "\t<soapenv:Header xmlns=\"urn:partner.soap.sforce.com\">\r\n\t\t<SessionHeader>\r\n"
                                  "\t\t\t<sessionId>SID</sessionId>\r\n\t\t</SessionHeader>\r\n\t</soapenv:Header>\r\n";

std::string Bytes(const Salesforce::CSoapMessage& message)
{
    const PObj::CString utf8 = message.ToStringUTF8();
    return std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

PObj::CUnicodeString Response(const std::wstring& inner)
{
    return (L"<soapenv:Envelope><soapenv:Body><r>" + inner + L"</r></soapenv:Body></soapenv:Envelope>").c_str();
}

using SendOutTesting::SoapCauseOf;

TEST(SendOutSalesforceCalls, RequestsInTheirExactBytes)
{
    Salesforce::CSoapMessage request;
    Salesforce::CLoginParser().FillRequest(request, L"ann@example.org", L"pw&token");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + envelopeStart +
                  "\t<soapenv:Body>\r\n\t\t<login xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                  "\t\t\t<username>ann@example.org</username>\r\n\t\t\t<password>pw&amp;token</password>\r\n"
                  "\t\t</login>\r\n\t</soapenv:Body>\r\n</soapenv:Envelope>\r\n",
              Bytes(request));

    Salesforce::CQueryParser().FillRequest(request, L"SELECT Id FROM Campaign", L"", L"SID");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + envelopeStart + sessionHeader +
                  "\t<soapenv:Body>\r\n\t\t<query xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                  "\t\t\t<queryString>SELECT Id FROM Campaign</queryString>\r\n"
                  "\t\t</query>\r\n\t</soapenv:Body>\r\n</soapenv:Envelope>\r\n",
              Bytes(request));
    Salesforce::CQueryParser().FillRequest(request, L"SELECT Id FROM Campaign", L"01g-500", L"SID");
    EXPECT_NE(std::string::npos, Bytes(request).find("\t\t<queryMore xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                                                     "\t\t\t<queryString>SELECT Id FROM Campaign</queryString>\r\n"
                                                     "\t\t\t<queryLocator>01g-500</queryLocator>\r\n"));

    PObj::CPtr<Salesforce::CCampaignImpl> campaign = new Salesforce::CCampaignImpl;
    campaign->SetName(L"Spring");
    Salesforce::CCreateParser().FillRequest(request, campaign.Ptr(), L"SID");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + envelopeStart + sessionHeader +
                  "\t<soapenv:Body>\r\n\t\t<create xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                  "\t\t\t<sObjects>\r\n\t\t\t\t<sf:type>Campaign</sf:type>\r\n\t\t\t\t<sf:Name>Spring</sf:Name>\r\n"
                  "\t\t\t</sObjects>\r\n\t\t</create>\r\n\t</soapenv:Body>\r\n</soapenv:Envelope>\r\n",
              Bytes(request));
    Salesforce::CSoapUpdateParser().FillRequest(request, campaign.Ptr(), L"SID");
    EXPECT_NE(std::string::npos, Bytes(request).find("<update xmlns="));
    Salesforce::CLogoutParser().FillRequest(request, L"SID");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + envelopeStart + sessionHeader +
                  "\t<soapenv:Body>\r\n\t\t<logout xmlns=\"urn:partner.soap.sforce.com\"/>\r\n\t</soapenv:Body>\r\n"
                  "</soapenv:Envelope>\r\n",
              Bytes(request));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Salesforce::CQueryParser().FillRequest(request, L"", L"", L"SID"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { Salesforce::CCreateParser().FillRequest(request, nullptr, L"SID"); }));
}

TEST(SendOutSalesforceCalls, ResultsReadFromResponses)
{
    const std::wstring userInfo =
        L"<userInfo><accessibilityMode>false</accessibilityMode><orgAttachmentFileSizeLimit>5242880"
        L"</orgAttachmentFileSizeLimit><orgDisallowHtmlAttachments>false</orgDisallowHtmlAttachments>"
        L"<orgHasPersonAccounts>false</orgHasPersonAccounts><organizationId>00D</organizationId>"
        L"<organizationMultiCurrency>false</organizationMultiCurrency><organizationName>Org</organizationName>"
        L"<profileId>00e</profileId><sessionSecondsValid>7200</sessionSecondsValid>"
        L"<userFullName>Ann</userFullName><userId>005</userId><userLanguage>en_US</userLanguage>"
        L"<userLocale>en_US</userLocale><userName>ann</userName><userTimeZone>UTC</userTimeZone>"
        L"<userType>Standard</userType><userUiSkin>Theme3</userUiSkin>";
    const std::wstring login = L"<result><passwordExpired>false</passwordExpired><sandbox>false</sandbox>"
                               L"<serverUrl>https://na1-api.salesforce.com/services/Soap/u/20.0/00D</serverUrl>"
                               L"<sessionId>SID</sessionId>";
    {
        Salesforce::CSoapMessage response(Response(login + L"</result>"));
        std::unique_ptr<Salesforce::CLoginResult> result(Salesforce::CLoginParser().GetOperationResult(response));
        EXPECT_EQ("SID", Utf8Of(result->sessionId));
        EXPECT_EQ(nullptr, result->userInfo.get());
        EXPECT_EQ("https://na1.salesforce.com", Utf8Of(result->GetServerUrl()));
        result->serverUrl = L"http://127.0.0.1:4567/services/Soap/u/20.0";
        EXPECT_EQ("http://127.0.0.1:4567", Utf8Of(result->GetServerUrl()));
    }
    {
        Salesforce::CSoapMessage response(Response(login + userInfo + L"<userEmail>a@b</userEmail></userInfo></result>"));
        std::unique_ptr<Salesforce::CLoginResult> result(Salesforce::CLoginParser().GetOperationResult(response));
        ASSERT_NE(nullptr, result->userInfo.get());
        EXPECT_EQ(5242880, result->userInfo->orgAttachmentFileSizeLimit);
        EXPECT_EQ("a@b", Utf8Of(result->userInfo->userEmail));
    }
    Salesforce::CSoapMessage noEmail(Response(login + userInfo + L"</userInfo></result>"));
    EXPECT_EQ("Missing parameter node: result\\userInfo\\userEmail",
              SoapCauseOf([&] { delete Salesforce::CLoginParser().GetOperationResult(noEmail); }));
    Salesforce::CSoapMessage noFlag(Response(L"<result><sandbox>false</sandbox></result>"));
    EXPECT_EQ("Missing parameter node: result\\passwordExpired",
              SoapCauseOf([&] { delete Salesforce::CLoginParser().GetOperationResult(noFlag); }));

    Salesforce::CSoapMessage query(Response(
        L"<result><done>false</done><queryLocator>01g-2</queryLocator><size>7</size>"
        L"<records><sf:type>contact</sf:type><sf:Id>003</sf:Id><sf:LastName>L</sf:LastName></records>"
        L"<records><sf:type>Campaign</sf:type><sf:Id>701</sf:Id><sf:Name>Spring</sf:Name></records></result>"));
    PObj::CPtr<Salesforce::CQueryResult> found = Salesforce::CQueryParser().GetOperationResult(query);
    EXPECT_FALSE(found->done);
    EXPECT_EQ("01g-2", Utf8Of(found->queryLocator));
    EXPECT_EQ(7, found->size);
    ASSERT_EQ(2, found->records.Size());
    Salesforce::IContact* contact = dynamic_cast<Salesforce::IContact*>(found->records[0].Ptr());
    ASSERT_NE(nullptr, contact);
    EXPECT_EQ("L", Utf8Of(contact->GetLastName()));
    EXPECT_EQ("Campaign", Utf8Of(found->records[1]->GetType()));
    Salesforce::CSoapMessage unknown(Response(L"<result><done>true</done><size>1</size><records><sf:type>Opportunity"
                                              L"</sf:type><sf:Id>006</sf:Id></records></result>"));
    // A record type the service does not know is the server's wrong answer, not an internal error.
    std::string cause;
    try {
        Salesforce::CQueryParser().GetOperationResult(unknown);
    } catch (Salesforce::CEnvelopeException* e) {
        cause = Utf8Of(e->CauseMessage());
        e->Delete();
    }
    EXPECT_NE(std::string::npos, cause.find("Unknown record type: Opportunity")) << cause;

    Salesforce::CSoapMessage created(Response(L"<result><id>1</id><success>true</success></result><x><result>"
                                              L"<id>9</id><success>true</success></result></x><result><id>2</id>"
                                              L"<success>false</success></result><result><id>3</id><success>true"
                                              L"</success></result>"));
    PObj::CArray<PObj::CPtr<Salesforce::CSaveResult>> results;
    Salesforce::CCreateParser().GetOperationResult(created, results);
    ASSERT_EQ(3, results.Size());
    EXPECT_EQ("2", Utf8Of(results[1]->id));
    EXPECT_FALSE(results[1]->success);

    Salesforce::CSoapMessage fault(L"<soapenv:Envelope><soapenv:Body><soapenv:Fault><faultcode>sf:INVALID_FIELD"
                                   L"</faultcode><faultstring>No such column</faultstring></soapenv:Fault></soapenv:Body>"
                                   L"</soapenv:Envelope>");
    std::wstring parameter;
    EXPECT_EQ(L"MSG_ST_SALESFORCE_ERROR",
              PObjTesting::CheckErrorOf([&] { Salesforce::CSoapUpdateParser().GetOperationResult(fault, results); }, &parameter));
    EXPECT_EQ(L"No such column", parameter);

    Salesforce::CSoapMessage time(Response(L"<timestamp>2000-01-01T00:00:00.5Z</timestamp>"));
    EXPECT_EQ(PObj::CTime::CreateFromTimeGmt(2000, 1, 1, 0, 0, 0, 0, 0).GetTime() + 5000000,
              Salesforce::CGetServerTimestampParser().GetOperationResult(time).GetTime());
    Salesforce::CSoapMessage deep(Response(L"<x><timestamp>2000-01-01T00:00:00Z</timestamp></x>"));
    EXPECT_EQ(0, Salesforce::CGetServerTimestampParser().GetOperationResult(deep).GetTime());
}

}  // namespace SalesforceCallsTesting
