// The CRM export service against a loopback SOAP server of the test: the operations it sends, in
// order and in their bytes, the session, save failures and faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "Salesforce/SalesforceExport.h"
#include "SendOutTesting.h"

namespace SalesforceExportTesting {

using EngineTesting::Utf8Of;

// Wraps a ready XML fragment in a SOAP envelope. The fragment goes in unescaped, so callers escape
// their own text, and the sf: prefix that record fragments use is not declared here.
std::string Envelope(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\"><soapenv:Body>" + inner + "</soapenv:Body></soapenv:Envelope>";
}

// The operation of a request: the element after the body start tag.
std::string OperationOf(const std::string& request)
{
    // The 14 added below is the length of "<soapenv:Body>". Searching for the next '<' from there
    // also skips line breaks and tabs before the operation element.
    const size_t body = request.find("<soapenv:Body>");
    const size_t start = request.find('<', body + 14) + 1;
    // The name ends at a space, a slash or '>', so "<queryMore>" gives "queryMore" and "<logout/>"
    // gives "logout".
    return request.substr(start, request.find_first_of(" />", start) - start);
}

// Gives the text between the first open and the next close after it. Without open the result is
// empty; without close it is the rest of the text, because substr cuts the overlong count at the
// end.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t a = text.find(open);
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find(close, a + open.size());
    return text.substr(a + open.size(), b - a - open.size());
}

// A service of the test: answers login, queries of campaigns in three pages, creates, updates,
// server time and logout; keeps the operations in order.
class SalesforceExport : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, so every answer reads the flags as they stand when the
        // request arrives. A test can change failLogin, failSave or queries between two calls.
        server.respond = [this](const std::string& request) { return answer(request); };
        service = PObj::CreateObject<Salesforce::ISalesforceExport>(L"Salesforce.SalesforceExport");
        ASSERT_NE(nullptr, service.Ptr());
    }
    // Logs out while the whole fixture is still alive. Members are destroyed in reverse order, so
    // the operations and bodies vectors go before the service, and a request sent at its release
    // would be recorded into destroyed vectors.
    void TearDown() override
    {
        if (service->IsLogged())
            service->LogOut(nullptr);
    }

    std::pair<std::string, std::string> answer(const std::string& request)
    {
        // The blank line ends the HTTP headers; the 4 skips its "\r\n\r\n".
        const std::string body = request.substr(request.find("\r\n\r\n") + 4);
        const std::string operation = OperationOf(body);
        // Recorded before the answer is chosen, so refused requests count too. Both vectors grow
        // together: operations[i] and bodies[i] belong to the same request, and tests must clear
        // them together if they index both.
        operations.push_back(operation);
        bodies.push_back(body);
        if (operation == "login") {
            if (failLogin)
                return {"500 Server Error", Envelope("<soapenv:Fault><faultcode>sf:INVALID_LOGIN</faultcode><faultstring>"
                                                     "Invalid username or password</faultstring></soapenv:Fault>")};
            // The serverUrl is this same server, so a client that moves to the address given by
            // the login still reaches the test. SESSION-7 is the id that later requests must
            // carry.
            return {"200 OK", Envelope("<loginResponse><result><passwordExpired>false</passwordExpired><sandbox>false"
                                       "</sandbox><serverUrl>" + server.Url() + "</serverUrl><sessionId>SESSION-7"
                                       "</sessionId><userId>005</userId></result></loginResponse>")};
        }
        if (operation == "query" || operation == "queryMore") {
            // The locator is simply the number of the page to send next. A query is page 1; its
            // answer holds locator "2", and the queryMore sending "2" back gets page 2.
            const int page = operation == "query" ? 1 : std::stoi(Between(body, "<queryLocator>", "</queryLocator>"));
            // The lower-case "spring" matters: the contact test looks for "Spring" and must not
            // find it.
            const std::string campaign = page == 1 ? "spring" : page == 2 ? "Autumn" : "Winter";
            // Page 3 ends the result in the usual mode and in the two type modes. In NeverDone the
            // locators go on as 4, 5, 6, each one new, so only a limit on pages can stop the
            // client.
            const bool done = page == 3 && queries != Queries::NeverDone && queries != Queries::SameLocator && queries != Queries::NoLocator;
            std::string locator = std::to_string(page + 1);
            // With the locator fixed at "1", the first queryMore asks for page 1 and is told to
            // continue at "1", the locator it has just used.
            if (queries == Queries::SameLocator)
                locator = "1";
            else if (queries == Queries::NoLocator)
                locator.clear();
            // Only the second page has the wrong type, so the client has already accepted a good
            // Campaign record when it meets it.
            const std::string type = queries == Queries::OtherType && page == 2 ? "Account"
                                     : queries == Queries::UnknownType && page == 2 ? "Opportunity"
                                                                                    : "Campaign";
            // One record a page, with ids 7011, 7012 and 7013; the size of 3 is the total over the
            // usual three pages.
            return {"200 OK", Envelope("<queryResponse><result><done>" + std::string(done ? "true" : "false") +
                                       "</done><queryLocator>" + locator + "</queryLocator><size>3"
                                       "</size><records><sf:type>" + type + "</sf:type><sf:Id>701" + std::to_string(page) +
                                       "</sf:Id><sf:Name>" + campaign + "</sf:Name></records></result></queryResponse>")};
        }
        if (operation == "create" || operation == "update") {
            const std::string type = Between(body, "<sf:type>", "</sf:type>");
            // The id depends on the type of the record sent, so a test can tell which create an id
            // came from. Types not named here, such as CampaignMember, get 00vN.
            const std::string id = type == "Contact" ? "003N" : type == "Campaign" ? "701N" : type == "Attachment" ? "00PN"
                                                                                                                  : "00vN";
            // A failed save comes with HTTP status 200 and success false in the result, unlike the
            // failed login with its status 500 and fault. The client has to read the result to
            // notice it.
            if (failSave)
                return {"200 OK", Envelope("<" + operation + "Response><result><errors><message>Required fields are "
                                           "missing</message><statusCode>REQUIRED_FIELD_MISSING</statusCode></errors>"
                                           "<id/><success>false</success></result></" + operation + "Response>")};
            return {"200 OK", Envelope("<" + operation + "Response><result><id>" + id + "</id><success>true</success>"
                                       "</result></" + operation + "Response>")};
        }
        if (operation == "getServerTimestamp")
            return {"200 OK", Envelope("<getServerTimestampResponse><result><timestamp>2026-01-01T00:00:00Z</timestamp>"
                                       "</result></getServerTimestampResponse>")};
        // Answers whatever was not handled above, which includes the logout.
        return {"200 OK", Envelope("<logoutResponse/>")};
    }

    void LogIn()
    {
        service->Login(nullptr, PObj::CUnicodeString(server.Url().c_str()), L"ann@example.org", L"pw", L"TOKEN");
    }

    // Declared before the service, so it is destroyed after it and can still be reached while the
    // service is being released.
    SendOutTesting::CLoopbackServer server;
    PObj::CPtr<Salesforce::ISalesforceExport> service;
    std::vector<std::string> operations;
    std::vector<std::string> bodies;
    bool failLogin = false;
    bool failSave = false;
    // How the query pages are answered.
    enum class Queries { Usual, NeverDone, SameLocator, NoLocator, OtherType, UnknownType } queries = Queries::Usual;
};

TEST_F(SalesforceExport, CreateContactWithAnAccountAndAMissingCampaign)
{
    LogIn();
    // Password and token are separate arguments of Login but travel as one text, the token
    // directly after the password.
    EXPECT_NE(std::string::npos, bodies[0].find("<password>pwTOKEN</password>"));
    PObj::CPtr<Salesforce::CContactImpl> contact = new Salesforce::CContactImpl;
    contact->SetFirstName(L"Ada");
    contact->SetLastName(L"Lovelace");
    PObj::CPtr<Salesforce::CAccountImpl> account = new Salesforce::CAccountImpl;
    // Only the id is set: the contact's AccountId below must come from this account, not from the
    // contact.
    account->SetId(L"001A");
    PObj::CPtr<Salesforce::CCampaignImpl> campaign = new Salesforce::CCampaignImpl;
    campaign->SetName(L"Spring");
    // Drops the login, so that index 0 is the create of the contact.
    operations.clear();
    bodies.clear();
    EXPECT_EQ("003N", Utf8Of(service->CreateContact(contact.Ptr(), account.Ptr(), campaign.Ptr())));
    // The contact is saved first, then all three pages of campaigns are read. None is named
    // exactly "Spring", so the campaign is created, and the last create links it with the contact.
    EXPECT_EQ((std::vector<std::string>{"create", "query", "queryMore", "queryMore", "create", "create"}), operations);
    EXPECT_NE(std::string::npos, bodies[0].find("<soapenv:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soapenv=\"http://"
                                                "schemas.xmlsoap.org/soap/envelope/\" xmlns:sf=\"urn:sobject.partner.soap."
                                                "sforce.com\">\r\n"));
    EXPECT_NE(std::string::npos, bodies[0].find("\t\t\t\t<sf:type>Contact</sf:type>\r\n\t\t\t\t<sf:AccountId>001A</sf:AccountId>"
                                                "\r\n\t\t\t\t<sf:FirstName>Ada</sf:FirstName>\r\n"));
    EXPECT_NE(std::string::npos, bodies[0].find("<sessionId>SESSION-7</sessionId>"));
    // The query holds no record, so its envelope does not declare the sf namespace, while the
    // create's envelope above does.
    EXPECT_EQ(std::string::npos, bodies[1].find("xmlns:sf="));
    EXPECT_EQ("select Name, Id from Campaign order by Name", Between(bodies[1], "<queryString>", "</queryString>"));
    // The first queryMore sends back the locator of page 1's answer.
    EXPECT_EQ("2", Between(bodies[2], "<queryLocator>", "</queryLocator>"));
    EXPECT_EQ("Spring", Between(bodies[4], "<sf:Name>", "</sf:Name>"));
    // The link uses the ids the server gave in this same call: 701N for the new campaign and 003N
    // for the new contact.
    EXPECT_NE(std::string::npos, bodies[5].find("<sf:type>CampaignMember</sf:type>\r\n\t\t\t\t<sf:CampaignId>701N"
                                                "</sf:CampaignId>\r\n\t\t\t\t<sf:ContactId>003N</sf:ContactId>"));
    EXPECT_EQ("", Utf8Of(contact->GetAccountId())) << "the caller's contact is not changed";
    // The last raw request, headers included; bodies holds only what follows the blank line. Each
    // line searched for starts with "\r\n", so it matches a whole header and not the tail of
    // another.
    const std::string& headers = server.received.back();
    for (const char* line : {"\r\nAccept: application/soap+xml\r\n", "\r\nAccept-Charset: UTF-8\r\n",
                             "\r\nContent-Type: text/xml; charset=utf-8\r\n", "\r\nSOAPAction: export\r\n"})
        EXPECT_NE(std::string::npos, headers.find(line)) << line;

    // An existing campaign of that name is used as it is.
    operations.clear();
    campaign->SetName(L"Autumn");
    service->CreateContact(contact.Ptr(), nullptr, campaign.Ptr());
    // Autumn is on page 2, yet page 3 is read as well. The single create after the queries is the
    // campaign member, as no campaign has to be made.
    EXPECT_EQ((std::vector<std::string>{"create", "query", "queryMore", "queryMore", "create"}), operations);
}

TEST_F(SalesforceExport, AttachmentUpdateFailuresAndTheSession)
{
    EXPECT_FALSE(service->IsLogged());
    LogIn();
    EXPECT_TRUE(service->IsLogged());
    PObj::CArray<unsigned char> body;
    for (unsigned char c : {'h', 'i'})
        body.Add(c);
    operations.clear();
    bodies.clear();
    service->CreateAttachment(L"card.png", L"image/png", L"003N", body);
    ASSERT_EQ((std::vector<std::string>{"create"}), operations);
    // The two bytes "hi" (0x68 0x69) are sent in Base64 as "aGk=", with one padding sign because
    // the last group of three lacks a byte.
    EXPECT_NE(std::string::npos, bodies[0].find("<sf:Name>card.png</sf:Name>\r\n\t\t\t\t<sf:Body>aGk=</sf:Body>\r\n"
                                                "\t\t\t\t<sf:ContentType>image/png</sf:ContentType>\r\n"
                                                "\t\t\t\t<sf:ParentId>003N</sf:ParentId>"));

    PObj::CPtr<Salesforce::CAccountImpl> account = new Salesforce::CAccountImpl;
    account->SetId(L"001A");
    account->SetName(L"Acme");
    EXPECT_TRUE(service->UpdateObject(account.Ptr()));
    EXPECT_EQ("update", operations.back());

    failSave = true;
    std::wstring parameter;
    EXPECT_EQ(L"MSG_ST_SALESFORCE_ERROR_DURING_CARD_EXPORT",
              PObjTesting::CheckErrorOf([&] { service->UpdateObject(account.Ptr()); }, &parameter));
    // The account is reported by type and id although it has a name. A failed attachment, checked
    // next, is reported by its file name.
    EXPECT_EQ(L"Account 001A", parameter);
    EXPECT_EQ(L"MSG_ST_SALESFORCE_ERROR_DURING_CARD_EXPORT",
              PObjTesting::CheckErrorOf([&] { service->CreateAttachment(L"card.png", L"", L"003N", body); }, &parameter));
    EXPECT_EQ(L"card.png", parameter);
    failSave = false;

    // Duplicate search: escaped literals, nested groups.
    EXPECT_EQ("MobilePhone = '+1 555' OR ( ( LastName = 'O\\'Brien' AND FirstName = 'Ann' ) OR ( LastName = "
              "'O\\'Brien' AND FirstName = 'Ann Mary' ) )",
              Utf8Of(Salesforce::CreateDuplicateConditionExpression(L"Ann", L"Mary", L"O'Brien", L"+1 555")));
    // Without a first name the middle name is ignored, and without a mobile number its part is
    // left out. The single backslash of a\b is doubled in the query.
    EXPECT_EQ("LastName = 'a\\\\b'", Utf8Of(Salesforce::CreateDuplicateConditionExpression(L"", L"Mary", L"a\\b", L"")));
    PObj::CArray<PObj::CPtr<Salesforce::IContact>> contacts;
    operations.clear();
    // A first name alone is too little to search by, so no request is sent.
    service->GetDuplicateContacts(L"Ann", L"", L"", L"", contacts);
    EXPECT_TRUE(operations.empty());

    service->LogOut(nullptr);
    EXPECT_EQ("logout", operations.back());
    EXPECT_FALSE(service->IsLogged());

    // A login answered by a fault leaves the service logged out, also after an earlier session.
    LogIn();
    failLogin = true;
    // The parameter of the error is the fault's faultstring, so the user sees the server's own
    // words.
    EXPECT_EQ(L"MSG_ST_SALESFORCE_ERROR", PObjTesting::CheckErrorOf([&] { LogIn(); }, &parameter));
    EXPECT_EQ(L"Invalid username or password", parameter);
    // Cleared so that the next two checks show that IsLogged, with no session, answers without
    // asking the server.
    operations.clear();
    EXPECT_FALSE(service->IsLogged());
    EXPECT_TRUE(operations.empty());
}

// A server whose query pages never end, or that answers records of another or an unknown type, is
// refused as a wrong answer: the service neither runs for ever nor reports an internal error.
TEST_F(SalesforceExport, WrongQueryAnswersAreTheServersError)
{
    // Each text is a part of the cause expected in that mode. The two type texts name the type
    // received, and they differ: Account is a known record type that was not asked for,
    // Opportunity is not known at all.
    const std::pair<Queries, const char*> cases[] = {
        {Queries::NeverDone, "more than 1000 pages"},
        {Queries::SameLocator, "its own locator again"},
        {Queries::NoLocator, "has no locator"},
        {Queries::OtherType, "another type than asked: Account"},
        {Queries::UnknownType, "Unknown record type: Opportunity"},
    };
    // One login serves all cases, so a refused answer must leave the service able to send the next
    // query.
    LogIn();
    for (const auto& [mode, text] : cases) {
        queries = mode;
        operations.clear();
        // Made anew for each case, so the count checked below belongs to that case alone.
        PObjTesting::InternalErrorRecorder internalErrors;
        std::string cause;
        try {
            PObj::CArray<PObj::CPtr<Salesforce::ICampaign>> campaigns;
            service->GetAllCampaigns(campaigns);
        } catch (Salesforce::CEnvelopeException* e) {
            // The exception is thrown as a pointer, so it is released with Delete once its text
            // has been copied. If nothing is thrown, cause stays empty and the search below fails
            // the test.
            cause = Utf8Of(e->CauseMessage());
            e->Delete();
        }
        EXPECT_NE(std::string::npos, cause.find(text)) << text << ": " << cause;
        // The limit counts the first query too: at most one query and 999 queryMore requests.
        EXPECT_LE(operations.size(), 1000u) << text;
        EXPECT_EQ(0u, internalErrors.Count()) << text;
    }
    queries = Queries::Usual;
}

// Releasing an open session warns without the session's id; no secret reaches standard error or a
// file of the test's home.
TEST_F(SalesforceExport, ReleasingAnOpenSessionDoesNotThrowNorTellSecrets)
{
    // Capturing starts before the login, so anything the login itself writes is checked for
    // secrets as well.
    testing::internal::CaptureStderr();
    LogIn();
    // Lets go of the service without a LogOut, which is the case under test.
    service = nullptr;
    const std::string errors = testing::internal::GetCapturedStderr();
    // The last request the server saw is a question for its time, not a logout.
    EXPECT_EQ("getServerTimestamp", operations.back());
    EXPECT_NE(std::string::npos, errors.find("session was still open")) << errors;
    for (const char* secret : {"pwTOKEN", "TOKEN", "SESSION-7"}) {
        EXPECT_EQ(std::string::npos, errors.find(secret)) << secret;
        std::error_code error;
        // With the error code, a root that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SendOutTesting::Root(), error)) {
            // is_regular_file follows links, so symbolic links are excluded by a test of their
            // own.
            if (entry.is_regular_file() && !entry.is_symlink()) {
                EXPECT_EQ(std::string::npos, EngineTesting::ReadFileBytes(entry.path().string()).find(secret))
                    << entry.path() << " holds " << secret;
            }
        }
    }
    // TearDown calls the service without a null check, so it needs an object again; this one has
    // no session and is not logged out.
    service = PObj::CreateObject<Salesforce::ISalesforceExport>(L"Salesforce.SalesforceExport");
}

}  // namespace SalesforceExportTesting
