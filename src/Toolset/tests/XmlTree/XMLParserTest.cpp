// The toolset's own XML reader: trees, lines, errors and the completion handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/XmlTree/XMLParser.h"

using PObj::CUnicodeString;
using XML::CXMLNode;
using XML::CXMLParser;

namespace {

using PObjTesting::W;

struct ParseError {
    std::wstring id;
    std::wstring message;
    std::wstring line;
};

// The check error of a parse, or an empty id when it succeeds.
ParseError ParseErrorOf(CXMLParser& parser, const wchar_t* text)
{
    try {
        parser.ParseString(text);
    } catch (PObj::CCheckException* e) {
        ParseError error{e->Error().Id().Ptr(), e->MessageText().Ptr(), e->Param(0).Ptr()};
        e->Delete();
        return error;
    }
    return ParseError{};
}

}  // namespace

TEST(XMLParser, ReadsElementsAttributesTextAndLines)
{
    CXMLParser parser;
    parser.ParseString(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                       L"<!-- a comment -->\n"
                       L"<doc kind=\" report \"b=\"a &amp; &lt;b&gt;\">\n"
                       L"  hello  \n"
                       L"  <item id=\"1\"/>tail one\n"
                       L"  <item id=\"2\"><![CDATA[  <raw>  ]]></item>\n"
                       L"</doc>\n");
    const CXMLNode* root = parser.GetRoot();
    EXPECT_EQ(L"XMLROOT", W(root->GetName()));
    EXPECT_EQ(L"version=\"1.0\" encoding=\"UTF-16\"", W(root->GetDeclaration()));
    const CXMLNode* doc = root->First();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(nullptr, doc->Next());
    EXPECT_EQ(3, doc->GetLine());
    ASSERT_EQ(2, doc->GetAttributes().Size());
    EXPECT_EQ(L"kind", W(doc->GetAttributes()[0].Name));
    EXPECT_EQ(L"report", W(doc->GetAttributes()[0].Value));  // values are trimmed
    EXPECT_EQ(L"a & <b>", W(doc->GetAttributes()[1].Value));
    EXPECT_EQ(L"hello", W(doc->GetText()));

    const CXMLNode* first = doc->First();
    EXPECT_EQ(5, first->GetLine());
    EXPECT_EQ(L"tail one", W(first->GetTail()));
    EXPECT_FALSE(first->IsTailCData());
    const CXMLNode* second = first->Next();
    EXPECT_EQ(6, second->GetLine());
    EXPECT_EQ(L"  <raw>  ", W(second->GetText()));
    EXPECT_TRUE(second->IsTextCData());
    EXPECT_EQ(L"hellotail one  <raw>  ", W(doc->CalculateInnerText()));
}

TEST(XMLParser, SharesNamesAndValuesThroughItsStringTable)
{
    CXMLParser parser;
    parser.ParseString(L"<a><item v=\"x\"/><item v=\"x\"/></a>");
    const CXMLNode* one = parser.GetRoot()->First()->First();
    const CXMLNode* two = one->Next();
    EXPECT_EQ(one->GetName().Ptr(), two->GetName().Ptr());
    EXPECT_EQ(one->GetAttributes()[0].Value.Ptr(), two->GetAttributes()[0].Value.Ptr());
}

TEST(XMLParser, EmptyTextGivesAnEmptyRootAndANewParseReplacesTheTree)
{
    CXMLParser parser;
    parser.ParseString(L"<a/>");
    parser.ParseString(L"");
    EXPECT_EQ(nullptr, parser.GetRoot()->First());
    parser.ParseString(L"  \r\n ");
    EXPECT_EQ(nullptr, parser.GetRoot()->First());
    parser.Empty();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { parser.GetRoot(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { parser.Dump(); }));
}

TEST(XMLParser, SyntaxErrorsNameTheLineAndTheSymbol)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {L"<a>\n<b>\ntext", L"XML parsing failed on line 3: Unexpected end of file"},
        {L"<a", L"XML parsing failed on line 1: Unexpected end of file"},
        {L"<a x='1'/>", L"XML parsing failed on line 1: Missing '\"'"},
        {L"<a x=\"1/>", L"XML parsing failed on line 1: Missing '\"'"},
        {L"<a x\"1\"/>", L"XML parsing failed on line 1: Missing '='"},
        {L"<a x=\"1\"\n x=\"2\"/>", L"XML parsing failed on line 2: Multiple attributes with name x"},
        {L"<a>\n</b>", L"XML parsing failed on line 2: Opening and closing tags names do not match"},
        {L"</a>", L"XML parsing failed on line 1: Unexpected '/'"},
        {L"<>", L"XML parsing failed on line 1: Missing identifier"},
        {L"<a/>\n<?xml version=\"1.0\"?>", L"XML parsing failed on line 2: Bad xml header"},
        {L"<?xml a=\"1\"?><?xml a=\"2\"?>", L"XML parsing failed on line 1: Bad xml header"},
        {L"<!DOCTYPE a><a/>", L"XML parsing failed on line 1: Unexpected 'D'"},
        {L"<!- x --><a/>", L"XML parsing failed on line 1: Missing '--'"},
        {L"<!-- x -- y --><a/>", L"XML parsing failed on line 1: Missing '>'"},
        {L"<!-- open", L"XML parsing failed on line 1: Missing '--'"},
        {L"<a><![CDAT[x]]></a>", L"XML parsing failed on line 1: Missing '[CDATA['"},
        {L"<a><![CDATA[x</a>", L"XML parsing failed on line 1: Missing ']]>'"},
        {L"<?pi x", L"XML parsing failed on line 1: Missing '?'"},
        {L"<a/", L"XML parsing failed on line 1: Unexpected end of file"},
        {L"<a>\n\n<", L"XML parsing failed on line 3: Unexpected end of file"},
    };
    for (const Case& c : cases) {
        CXMLParser parser;
        EXPECT_EQ(c.message, ParseErrorOf(parser, c.text).message) << c.text;
    }
}

TEST(XMLParser, FailedParseKeepsWhatWasRead)
{
    CXMLParser parser;
    ParseError error = ParseErrorOf(parser, L"<a>\n<b/>\n<c x=\"1\" x=\"2\"/></a>");
    EXPECT_EQ(L"ERR_TOOLS_XML_PARSING_DUPLICATE_ATTRIBUTE", error.id);
    EXPECT_EQ(L"3", error.line);
    const CXMLNode* a = parser.GetRoot()->First();
    ASSERT_NE(nullptr, a);
    EXPECT_NE(nullptr, a->FindChild(L"b", true));
    EXPECT_NE(nullptr, a->FindChild(L"c", true));
}

TEST(XMLParser, HandlerHearsOfElementsClosedByATag)
{
    struct Recorder : XML::IXMLNodeContentHandler {
        std::vector<std::wstring> names;
        void OnNodeCompleted(CXMLNode* node) override { names.push_back(W(node->GetName())); }
    };
    PObj::CPtr<Recorder> recorder = new Recorder;
    {
        CXMLParser parser(recorder.Ptr());
        parser.ParseString(L"<a><b></b><c/><d><e></e></d></a>");
        EXPECT_EQ((std::vector<std::wstring>{L"b", L"e", L"d", L"a"}), recorder->names);
        EXPECT_EQ(2, recorder->RefCount());
    }
    EXPECT_EQ(1, recorder->RefCount());
}

TEST(XMLParser, ProcessingInstructionsOtherThanTheDeclarationAreSkipped)
{
    CXMLParser parser;
    parser.ParseString(L"<?style x ?><a><?pi?>text</a>");
    const CXMLNode* root = parser.GetRoot();
    EXPECT_TRUE(root->GetDeclaration().IsEmpty());
    EXPECT_EQ(L"text", W(root->First()->GetText()));
}

// A tree as deep as a hostile file can make it is read, written, measured and destroyed without
// running out of stack.
TEST(XMLParser, DeepTreesAreReadWrittenAndDestroyed)
{
    const int depth = 100000;
    std::wstring source;
    for (int i = 0; i < depth; i++)
        source += L"<a>";
    source += L"x";
    for (int i = 0; i < depth; i++)
        source += L"</a>t";
    {
        CXMLParser parser;
        parser.ParseString(source.c_str());
        const CXMLNode* top = parser.GetRoot()->First();
        ASSERT_NE(nullptr, top);
        EXPECT_EQ(static_cast<size_t>(depth), W(top->CalculateInnerText()).size());  // "x" and depth - 1 tails

        // Indentation stops growing at 64 tabs, so the text grows with the depth, not its square.
        const std::wstring written = W(top->ToString());
        EXPECT_EQ(0u, written.rfind(L"<a>\r\n\t<a>\r\n\t\t<a>", 0));
        EXPECT_NE(std::wstring::npos, written.find(std::wstring(64, L'\t') + L"<a>x</a>\r\n"));
        EXPECT_EQ(std::wstring::npos, written.find(std::wstring(65, L'\t')));
        EXPECT_EQ(L"</a>\r\n", written.substr(written.size() - 6));

        // A written tree reads back as the same tree.
        CXMLParser again;
        again.ParseString(written.c_str());
        EXPECT_EQ(written, W(again.GetRoot()->First()->ToString()));
    }
    // Deleting a deep subtree on its own takes it out of its parent.
    CXMLNode top(L"top");
    CXMLNode* node = &top;
    for (int i = 0; i < depth; i++)
        node = node->AddChildNode(L"n", CUnicodeString());
    delete top.First();
    EXPECT_EQ(nullptr, top.First());
}

TEST(XMLParser, WritingKeepsTheLayoutOfTextsAndTails)
{
    CXMLParser parser;
    parser.ParseString(L"<r a=\"1\">t<b/>bt<c>ct<d/></c>ctail<e></e></r>");
    EXPECT_EQ(L"<r a=\"1\">t\r\n"
              L"\t<b/>\r\n"
              L"\r\nbt\r\n"
              L"\t<c>ct\r\n"
              L"\t\t<d/>\r\n"
              L"\t</c>\r\n"
              L"\r\nctail\r\n"
              L"\t<e/>\r\n"
              L"</r>\r\n",
              W(parser.GetRoot()->First()->ToString()));
}
