// The SOAP support's XML tree and parser: the error table with its line numbers, texts and tails,
// the request layout, paths and the masked dump.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SoapSupport/XMLParser.h"

namespace {

using EngineTesting::Utf8Of;

// The parser exception's text for the input, or "" when it parses.
std::string ParseError(const wchar_t* input)
{
    Salesforce::CXMLParser parser;
    try {
        parser.ParseString(input);
    } catch (Salesforce::CXMLParserException* e) {
        const std::string text = Utf8Of(e->MessageText());
        e->Delete();
        return text;
    }
    return std::string();
}

TEST(SendOutSoapXml, MalformedTextsRaiseTheirLineNumberedMessages)
{
    const struct {
        const wchar_t* input;
        const char* message;
    } cases[] = {
        {L"<a>\n<b>", "Line 2: Unexpected end of XML."},
        {L"\r\n\r\n</a>", "Line 3: Unexpected closing tag."},
        {L"<a>\r\r</b>", "Line 1: Opening and closing tags names do not match."},
        {L"<a x='1'/>", "Line 1: Missing '\"'."},
        {L"<a\n x\n/>", "Line 3: Missing '='."},
        {L"<>", "Line 1: Empty identifier."},
        {L"<a =\"1\"/>", "Line 1: Empty identifier."},
        {L"<!DOCTYPE a>", "Line 1: Missing '-'."},
        {L"<![CDATA[x]]>", "Line 1: Missing '-'."},
        {L"<!-- open", "Line 1: Missing '-'."},
        {L"<a", "Line 1: Unexpected end of XML."},
        {L"", ""},
        {L"  \r\n ", ""},
        {L"<?xml version=\"1.0\"?>\n<a><!-- a - b -- c --  ></a>", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.message, ParseError(row.input)) << Utf8Of(row.input);
}

TEST(SendOutSoapXml, TextsTailsAttributesAndLines)
{
    Salesforce::CXMLParser parser;
    parser.ParseString(L"<?xml version=\"1.0\"?>\r\n<r>\n< a  k=\"1\"k=\" 2 \" j=\"&amp;&#65;\" >  one <!--x-->  two <b / >\n"
                       L"2</a ></ r>");
    Salesforce::CXMLNode* r = parser.Root()->First();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("Line 2 Node 'r'", Utf8Of(r->Address()));
    Salesforce::CXMLNode* a = r->First();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(3, a->LineNumber());
    EXPECT_EQ("onetwo", Utf8Of(a->Text()));
    EXPECT_EQ("2", Utf8Of(a->First()->TailText()));
    EXPECT_EQ("onetwo2", Utf8Of(a->CalculateInnerText()));
    ASSERT_EQ(2, a->Attributes().Size());
    EXPECT_EQ("2", Utf8Of(a->Attributes()[0].Value));
    EXPECT_EQ("&&#65;", Utf8Of(a->Attributes()[1].Value));
    EXPECT_EQ(r->First(), r->FindDescendant(L"\\\\ a \\", true));
    EXPECT_EQ(a->First(), r->FindDescendant(L"a\\\\b", true));
    EXPECT_EQ(nullptr, r->FindDescendant(L"x\\b", true));
    EXPECT_EQ(r, r->FindDescendant(L"", true));
    EXPECT_EQ(a, r->FindChild(L"A", false));
    EXPECT_EQ(nullptr, r->FindChild(L"A", true));

    try {
        r->GetRequiredChild(L"missing", true);
        ADD_FAILURE() << "no exception";
    } catch (Salesforce::CXMLParserException* e) {
        EXPECT_EQ("Line 2 Node 'r': Missing required child element missing.", Utf8Of(e->MessageText()));
        e->Delete();
    }
    EXPECT_EQ(31u, a->toDword(L"n", L"0x1F"));
    EXPECT_EQ(31u, a->toDword(L"n", L"31"));
    try {
        a->toDword(L"n", L"0X1F");
        ADD_FAILURE() << "no exception";
    } catch (Salesforce::CXMLParserException* e) {
        EXPECT_EQ("Line 3 Node 'a': Invalid value of 'n'.", Utf8Of(e->MessageText()));
        e->Delete();
    }
    Salesforce::CXMLNode* copy = a->CreateCopy();
    EXPECT_EQ(nullptr, copy->First());
    EXPECT_EQ(3, copy->LineNumber());
    delete copy;
}

TEST(SendOutSoapXml, RequestLayoutAndMaskedDump)
{
    Salesforce::CXMLNode top(L"soapenv:Envelope");
    top.SetAttribute(L"xmlns:a", L"x<y");
    Salesforce::CXMLNode* login = top.AddChildNode(L"login", L"");
    login->AddChildNode(L"username", L"ann & bob");
    login->AddChildNode(L"password", L"s3cret");
    top.AddChildNode(L"empty", L"");
    EXPECT_EQ("<soapenv:Envelope xmlns:a=\"x&lt;y\">\r\n"
              "\t<login>\r\n"
              "\t\t<username>ann &amp; bob</username>\r\n"
              "\t\t<password>s3cret</password>\r\n"
              "\t</login>\r\n"
              "\t<empty/>\r\n"
              "</soapenv:Envelope>\r\n",
              Utf8Of(top.ToString()));

    Salesforce::CXMLParser parser;
    parser.ParseString(top.ToString() + L"<s><sf:sessionId>SESSION-42</sf:sessionId></s>");
    const std::string dump = Utf8Of(parser.DumpText());
    EXPECT_EQ(std::string::npos, dump.find("s3cret"));
    EXPECT_EQ(std::string::npos, dump.find("SESSION-42"));
    EXPECT_NE(std::string::npos, dump.find("ann &amp; bob"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { Salesforce::CXMLNode node(L""); }));

    std::wstring deep;
    for (int i = 0; i <= Salesforce::CXMLParser::MaxDepth; i++)
        deep += L"<d>";
    EXPECT_EQ("Line 1: Elements nested too deep.", ParseError(deep.c_str()));
}

}  // namespace
