// The toolset's XML tree nodes: finding, copying, writing, and the standard entities.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PObjTesting.h"
#include "Toolset/XmlTree/XMLParser.h"

using PObj::CUnicodeString;
using XML::CXMLNode;
using XML::CXMLParser;

namespace {

using PObjTesting::W;


TEST(XMLEntities, EscapeAndRestoreOneLevel)
{
    struct Case {
        const wchar_t* plain;
        const wchar_t* escaped;
    } cases[] = {
        {L"", L""},
        {L"plain text", L"plain text"},
        {L"it's", L"it&apos;s"},
        {L"<a href=\"x\">&</a>", L"&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {L"&lt;", L"&amp;lt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.escaped, W(XML::ReplaceXMLSpecialSymbols(c.plain))) << c.plain;
        EXPECT_EQ(c.plain, W(XML::RestoreXMLSpecialSymbols(c.escaped))) << c.escaped;
    }
    // Only the five entities are known; any other "&" stays as written.
    struct Kept {
        const wchar_t* text;
        const wchar_t* restored;
    } kept[] = {
        {L"&#60; &nbsp; & &amp", L"&#60; &nbsp; & &amp"},
        {L"&&lt;&x;&gt;&", L"&<&x;>&"},
        {L"&amp;amp;", L"&amp;"},
    };
    for (const Kept& k : kept)
        EXPECT_EQ(k.restored, W(XML::RestoreXMLSpecialSymbols(k.text))) << k.text;

    EXPECT_EQ(L"<![CDATA[a]]]]><![CDATA[>b]]>", W(XML::formatText(L"a]]>b", true)));
    EXPECT_EQ(L"a]]&gt;b", W(XML::formatText(L"a]]>b", false)));
}

TEST(XMLNode, WritesTextChildrenAndTailsIndentedWithCrLf)
{
    CXMLParser parser;
    parser.ParseString(L"<a>x<b/>y</a>");
    EXPECT_EQ(L"<a>x\r\n\t<b/>\r\n\r\ny\r\n</a>\r\n", W(parser.GetRoot()->First()->ToString()));

    CXMLNode root(L"doc");
    root.addNewAttribute(L"n\"", L"1 < 2");
    CXMLNode* item = root.AddChildNode(L"item", L"a & b");
    item->AddChildNode(L"leaf", L"");
    item->addText(L" keep ]]> ", true);
    root.AddChildNode(L"empty", L"");
    EXPECT_EQ(L"<doc n&quot;=\"1 &lt; 2\">\r\n"
              L"\t<item>a &amp; b\r\n"
              L"\t\t<leaf/>\r\n"
              L"\r\n"
              L"\t<![CDATA[ keep ]]]]><![CDATA[> ]]>\r\n"
              L"\t</item>\r\n"
              L"\t<empty/>\r\n"
              L"</doc>\r\n",
              W(root.ToString()));
}

TEST(XMLNode, DeclarationAndCDataSurviveAWriteAndARead)
{
    const wchar_t* source = L"<?xml version=\"1.0\"?>\r\n<a k=\"v\">  <![CDATA[ two  blanks ]]>  <b>hello</b>  </a>";
    CXMLParser parser;
    parser.ParseString(source);
    CUnicodeString written = parser.GetRoot()->ChildrenToString();
    EXPECT_EQ(L"<?xml version=\"1.0\"?>\r\n"
              L"<a k=\"v\"><![CDATA[ two  blanks ]]>\r\n"
              L"\t<b>hello</b>\r\n"
              L"</a>\r\n",
              W(written));
    CXMLParser again;
    again.ParseString(written);
    EXPECT_EQ(W(written), W(again.GetRoot()->ChildrenToString()));
}

TEST(XMLNode, FindsChildrenSiblingsAndDescendants)
{
    CXMLParser parser;
    parser.ParseString(L"<r><Item n=\"1\"><Sub><leaf/></Sub></Item><other/><item n=\"2\"/></r>");
    CXMLNode* r = parser.GetRoot()->First();
    CXMLNode* first = r->FindChild(L"item", false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(L"Item", W(first->GetName()));
    CXMLNode* exact = r->FindChild(L"item", true);
    ASSERT_NE(nullptr, exact);
    EXPECT_EQ(L"2", W(exact->GetAttributes()[0].Value));
    EXPECT_EQ(exact, first->FindNextNode(L"ITEM", false));
    EXPECT_EQ(nullptr, first->FindNextNode(L"ITEM", true));
    EXPECT_EQ(nullptr, r->FindChild(L"missing", false));

    EXPECT_EQ(r, r->FindDescendant(L"", true));
    EXPECT_EQ(L"leaf", W(r->FindDescendant(L" Item \\ Sub \\\\leaf", true)->GetName()));
    EXPECT_EQ(L"Sub", W(r->FindDescendant(L"ITEM\\sub", false)->GetName()));
    EXPECT_EQ(nullptr, r->FindDescendant(L"item\\sub", true));
    EXPECT_EQ(0, first->FindAttributeIndex(L"n"));
    EXPECT_EQ(-1, first->FindAttributeIndex(L"N"));

    std::wstring param;
    EXPECT_EQ(L"ERR_TOOLS_XML_TREE_NODE_NOT_FOUND",
              PObjTesting::CheckErrorOf([&] { r->GetRequiredChild(L"missing", true); }, &param));
    EXPECT_EQ(L"Line 1 Node 'r'", param);
    try {
        r->GetRequiredChild(L"missing", true);
    } catch (PObj::CCheckException* e) {
        EXPECT_EQ(L"XML node Line 1 Node 'r' error: Child node missing not found", W(e->MessageText()));
        e->Delete();
    }
    EXPECT_EQ(L"Node 'x'", W(CXMLNode(L"x").address()));
}

TEST(XMLNode, CopyTakesTheNodeWithoutChildrenAndDeletionDetaches)
{
    CXMLParser parser;
    parser.ParseString(L"<?xml v=\"1\"?><r><a k=\"v\"><![CDATA[t]]><c/>tail</a>after</r>");
    CXMLNode* a = parser.GetRoot()->First()->First();
    std::unique_ptr<CXMLNode> copy(a->CreateCopy());
    EXPECT_EQ(L"a", W(copy->GetName()));
    EXPECT_EQ(1, copy->GetLine());
    EXPECT_EQ(L"t", W(copy->GetText()));
    EXPECT_TRUE(copy->IsTextCData());
    EXPECT_EQ(L"after", W(copy->GetTail()));
    EXPECT_EQ(1, copy->GetAttributes().Size());
    EXPECT_EQ(nullptr, copy->First());
    EXPECT_EQ(nullptr, copy->Parent());
    std::unique_ptr<CXMLNode> rootCopy(parser.GetRoot()->CreateCopy());
    EXPECT_TRUE(rootCopy->GetDeclaration().IsEmpty());

    delete a;
    EXPECT_EQ(nullptr, parser.GetRoot()->First()->First());
}

TEST(XMLNode, EmptyNamesAreInternalErrors)
{
    CXMLNode node(L"n");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CXMLNode unnamed(L""); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { node.FindChild(L"", true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { node.FindNextNode(L"", true); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { node.FindAttributeIndex(L""); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { node.addNewAttribute(L"", L"v"); }));
}

}  // namespace
