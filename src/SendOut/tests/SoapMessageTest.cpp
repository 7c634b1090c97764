// The SOAP envelope: golden request bytes, the response checks with their causes, parameters by
// path, and the partner API's faults.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SoapSupport/SoapMessage.h"

namespace {

using EngineTesting::Utf8Of;

// The opening tag shared by the expected requests, with its CR LF, since the comparisons are byte
// for byte.
const std::string envelopeStart = "<soapenv:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                  "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n";

// The cause text of the SOAP exception a parse raises, or "" when it parses.
std::string ParseCause(const PObj::CUnicodeString& text)
{
    // Gives the error id, a space and the cause, so one comparison checks both. A new message for
    // each call keeps an earlier parse from having a say.
    Salesforce::CSoapMessage message;
    try {
        message.Parse(text);
    } catch (Salesforce::CEnvelopeException* e) {
        const std::string cause = Utf8Of(e->Error().Id()) + " " + Utf8Of(e->CauseMessage());
        e->Delete();
        return cause;
    }
    return std::string();
}

PObj::CUnicodeString Envelope(const std::wstring& inner, const wchar_t* prefix = L"soapenv")
{
    return (std::wstring(L"<") + prefix + L":Envelope><" + prefix + L":Body>" + inner + L"</" + prefix + L":Body></" +
           prefix + L":Envelope>").c_str();
}

TEST(SendOutSoapMessage, RequestsInTheirExactBytes)
{
    Salesforce::CSoapMessage message;
    // With false as the last argument the envelope has no Header, and an operation without
    // parameters is written as a self-closing node.
    message.Initialize(L"urn:N", L"op", false);
    EXPECT_EQ(envelopeStart + "\t<soapenv:Body>\r\n\t\t<op xmlns=\"urn:N\"/>\r\n\t</soapenv:Body>\r\n</soapenv:Envelope>\r\n",
              Utf8Of(message.ToStringUCS2()));

    // Initializing again drops the earlier operation: no trace of "op" may show up in the text
    // below.
    message.Initialize(L"urn:partner.soap.sforce.com", L"query", true);
    // The path creates the nodes it lacks. The second call with the same path replaces S1 instead
    // of adding another sessionId, so the expected text holds one node only.
    Salesforce::CSoapMessage::SetStringParameter(L"SessionHeader\\sessionId", L"S1", message.getDestination(Salesforce::PD_Header));
    Salesforce::CSoapMessage::SetStringParameter(L"SessionHeader\\sessionId", L"S\u00E9",
                                                 message.getDestination(Salesforce::PD_Header));
    Salesforce::CSoapMessage::SetStringParameter(L"queryString", L"a<b", message.getDestination(Salesforce::PD_Body));
    // Unlike the UCS2 text, the UTF-8 form starts with an XML declaration. The value shows both
    // conversions: U+00E9 becomes the two bytes C3 A9, and "<" becomes &lt;.
    const PObj::CString utf8 = message.ToStringUTF8();
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + envelopeStart +
                  "\t<soapenv:Header xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                  "\t\t<SessionHeader>\r\n"
                  "\t\t\t<sessionId>S\xC3\xA9</sessionId>\r\n"
                  "\t\t</SessionHeader>\r\n"
                  "\t</soapenv:Header>\r\n"
                  "\t<soapenv:Body>\r\n"
                  "\t\t<query xmlns=\"urn:partner.soap.sforce.com\">\r\n"
                  "\t\t\t<queryString>a&lt;b</queryString>\r\n"
                  "\t\t</query>\r\n"
                  "\t</soapenv:Body>\r\n"
                  "</soapenv:Envelope>\r\n",
              std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length())));
    // A cleared message has no envelope, so asking for a destination or for its text is an
    // internal error until the next Initialize.
    message.Clear();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { message.getDestination(Salesforce::PD_Header); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { message.ToStringUCS2(); }));
}

TEST(SendOutSoapMessage, MalformedResponsesRaiseWithTheirCause)
{
    const std::string invalid = "ERR_ST_INVALID_SOAP_MESSAGE ";
    // The envelope prefix may be in capitals, and the next case shows that env with an empty
    // Header before the Body is fine too.
    EXPECT_EQ("", ParseCause(Envelope(L"<r/>", L"SOAPENV")));
    EXPECT_EQ("", ParseCause(L"<env:Envelope><env:Header/><env:Body><r/></env:Body></env:Envelope>"));
    // Text of blanks only counts as empty, not as broken XML.
    EXPECT_EQ(invalid + "Invalid empty message", ParseCause(L"  "));
    EXPECT_EQ(invalid + "Line 1 Node 'x': Invalid envelope node", ParseCause(L"<x/>"));
    EXPECT_EQ(invalid + "Line 2 Node 'y': Trailing content after envelope node", ParseCause(Envelope(L"<r/>") + PObj::CUnicodeString(L"\n<y/>")));
    EXPECT_EQ(invalid + "Line 1 Node 'soapenv:Envelope': Missing SOAP message body",
              ParseCause(L"<soapenv:Envelope><a/></soapenv:Envelope>"));
    // The Body must hold exactly one child. None is reported at the Body itself, while for two the
    // cause names the second, here b; a missing Body is reported at the Envelope.
    EXPECT_EQ(invalid + "Line 1 Node 'soapenv:Body': Missing message body", ParseCause(Envelope(L"")));
    EXPECT_EQ(invalid + "Line 1 Node 'b': Duplicate message body", ParseCause(Envelope(L"<a/><b/>")));
    EXPECT_EQ(invalid + "Line 1: Unexpected end of XML.", ParseCause(L"<soapenv:Envelope><soapenv:Body>"));
}

TEST(SendOutSoapMessage, ParametersAndFaults)
{
    Salesforce::CSoapMessage message(Envelope(L"<r><n>12</n><x>1x</x><c><d/></c><f>a</f><g/><f>b</f>"
                                              L"<t>2000-01-01T00:00:00Z</t><ok>true</ok></r>"));
    // Body() is the node inside soapenv:Body, here r, so the paths below start at its children.
    // The node belongs to the message, which must outlive it.
    const Salesforce::CXMLNode* body = message.Body();
    // Starts at a value that is not in the document, so that the 12 can only come from the parse.
    int number = 7;
    EXPECT_TRUE(Salesforce::CSoapMessage::TryGetParameter(L"n", number, body));
    EXPECT_EQ(12, number);
    // An absent parameter answers false and leaves the variable alone: it still holds 12.
    EXPECT_FALSE(Salesforce::CSoapMessage::TryGetParameter(L"none", number, body));
    EXPECT_EQ(12, number);
    bool ok = false;
    EXPECT_TRUE(Salesforce::CSoapMessage::TryGetParameter(L"ok", ok, body));
    EXPECT_TRUE(ok);
    PObj::CTime time;
    EXPECT_TRUE(message.TryGetParameter(L"t", time, Salesforce::PD_Body));
    EXPECT_EQ(PObj::CTime::CreateFromTimeGmt(2000, 1, 1, 0, 0, 0, 0, 0).GetTime(), time.GetTime());
    // A parameter that is present but unusable raises instead of answering false: "1x" is no whole
    // number, and c holds a child node in place of text.
    for (const auto& [path, cause] : std::vector<std::pair<const wchar_t*, std::string>>{
             {L"x", "Line 1 Node 'x': Invalid parameter node value: 1x"},
             {L"c", "Line 1 Node 'c': Invalid parameter node (contains children)"}}) {
        try {
            Salesforce::CSoapMessage::TryGetParameter(path, number, body);
            // Without this line a call that raises nothing would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (Salesforce::CEnvelopeException* e) {
            EXPECT_EQ(cause, Utf8Of(e->CauseMessage()));
            e->Delete();
        }
    }
    PObj::CArray<PObj::CUnicodeString> values;
    // Collects each f in document order, although g stands between them.
    Salesforce::CSoapMessage::GetParameters(L"f", values, body);
    ASSERT_EQ(2, values.Size());
    EXPECT_EQ("b", Utf8Of(values[1]));
    EXPECT_FALSE(message.HasFault());

    // Faults: soapenv:, soap: and env: bodies are faults; the code comes from the table.
    for (const wchar_t* name : {L"soapenv:Fault", L"soap:Fault", L"env:Fault"}) {
        // The envelope keeps the soapenv prefix while the fault's own prefix changes, so the two
        // need not agree.
        Salesforce::CSoapMessage fault(Envelope(std::wstring(L"<") + name +
                                                L"><faultcode>sf:INVALID_LOGIN</faultcode><faultstring>Bad &amp; wrong"
                                                L"</faultstring><sf:exceptionMessage>why</sf:exceptionMessage></" +
                                                name + L">"));
        EXPECT_TRUE(fault.HasFault()) << Utf8Of(name);
        std::wstring parameter;
        // The same fault raises two different errors: CheckFault gives the general one with the
        // decoded faultstring as parameter, so "&amp;" arrives as "&", and CheckSalesforceFault
        // has an id of its own.
        EXPECT_EQ(L"ERR_ST_SOAP_EXCEPTION", PObjTesting::CheckErrorOf([&] { fault.CheckFault(); }, &parameter));
        EXPECT_EQ(L"Bad & wrong", parameter);
        EXPECT_EQ(L"MSG_ST_SALESFORCE_ERROR", PObjTesting::CheckErrorOf([&] { Salesforce::CheckSalesforceFault(fault); }));
        EXPECT_EQ(33, Salesforce::GetSalesforceExceptionCode(fault));
        EXPECT_EQ("why", Utf8Of(Salesforce::GetSalesforceExceptionMessage(fault)));
    }
    Salesforce::CSoapMessage other(Envelope(L"<soapenv:Fault><faultcode>sf:SOMETHING_NEW</faultcode></soapenv:Fault>"));
    // 82 is the answer for a fault code that the table lacks, and also, on the next line, for a
    // message with no fault at all.
    EXPECT_EQ(82, Salesforce::GetSalesforceExceptionCode(other));
    EXPECT_EQ(82, Salesforce::GetSalesforceExceptionCode(message));

    Salesforce::CSoapMessage errors(Envelope(L"<e><message>m</message><statusCode>X</statusCode></e>"));
    PObj::CPtr<Salesforce::CSalesForceError> error = new Salesforce::CSalesForceError(errors.Body());
    // A statusCode that is not known, here X, maps to 165 and does not raise. Missing fields give
    // an empty list.
    EXPECT_EQ(165, error->StatusCode());
    EXPECT_EQ("m", Utf8Of(error->Message()));
    EXPECT_EQ(0, error->Fields().Size());
    Salesforce::CSoapMessage partial(Envelope(L"<e><message>m</message></e>"));
    try {
        // A missing statusCode, unlike missing fields, makes the constructor raise.
        PObj::CPtr<Salesforce::CSalesForceError> broken = new Salesforce::CSalesForceError(partial.Body());
        ADD_FAILURE() << "no exception";
    } catch (Salesforce::CEnvelopeException* e) {
        EXPECT_EQ("Missing parameter node: statusCode", Utf8Of(e->CauseMessage()));
        e->Delete();
    }
}

}  // namespace
