// XPath selection over element wrappers, the operations built on it, and document properties.
#include "XmlTestSupport.h"

using namespace XmlTesting;
using PObj::CUnicodeString;

namespace {


const char* const Sample =
    "<r xmlns:n='urn:n'>"
    "<item id='1'>one<sub/>two</item>"
    "<item id='2' kind='say \"hi\"'/>"
    "<n:item id='3'/>"
    "<other/>"
    "loose"
    "<item id='4'><![CDATA[c]]></item>"
    "</r>";

// The selected elements as "name#id" separated by blanks.
std::string Describe(const PObj::CArray<XML::CXmlElement>& elements)
{
    std::string text;
    for (int i = 0; i < elements.Size(); i++) {
        if (i > 0)
            text += " ";
        text += Narrow(elements[i].GetName());
        const XML::CXmlAttribute id = elements[i].GetAttribute(L"id");
        if (!id.IsNull())
            text += "#" + Narrow(id.GetText());
    }
    return text;
}

std::string Selected(const XML::CXmlElement& context, const char* expression)
{
    PObj::CArray<XML::CXmlElement> elements;
    context.Select(Wide(expression), elements);
    return Describe(elements);
}

}  // namespace

TEST(XmlSelection, ExpressionsSelectInDocumentOrder)
{
    XML::CXmlDocument document = Parse(Sample);
    const XML::CXmlElement r = document.GetRootElement();
    struct Case {
        const char* expression;
        const char* selected;
    } cases[] = {
        {"item", "item#1 item#2 item#4"},
        {"*", "item#1 item#2 n:item#3 other item#4"},
        {"n:item", "n:item#3"},
        {"item[2]", "item#2"},
        {"item[@kind = \"say \"\"hi\"\"\"]", "item#2"},
        {"item[@kind = 'say \"hi\"']", "item#2"},
        {"child::*[local-name()='item']", "item#1 item#2 n:item#3 item#4"},
        {"child::other", "other"},
        {"descendant::sub", "sub"},
        {"descendant-or-self::item", "item#1 item#2 item#4"},
        {"item[1]/sub/parent::*", "item#1"},
        {"other/preceding-sibling::*[1]", "n:item#3"},
        {"other/preceding-sibling::*", "item#1 item#2 n:item#3"},
        {"other/following-sibling::*", "item#4"},
        {"item[xs:integer(@id) > 1]", "item#2 item#4"},
        {"self::r", "r"},
        {"missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Selected(r, c.expression), c.selected) << c.expression;

    PObj::CArray<CUnicodeString> texts;
    r.Select(L"item/text()", texts);
    ASSERT_EQ(texts.Size(), 3);
    EXPECT_EQ(Narrow(texts[0] + L"|" + texts[1] + L"|" + texts[2]), "one|two|c");
    EXPECT_EQ(r.Select(L"child::node()").count(), 6);
    EXPECT_EQ(Narrow(r.SelectFirst(L"item[@id='2']/following-sibling::*").GetName()), "n:item");
    EXPECT_TRUE(r.SelectFirst(L"missing").IsNull());
}

TEST(XmlSelection, NamespacesFromTheDocumentProperty)
{
    XML::CXmlDocument document = Parse("<r><x:item xmlns:x='urn:a' id='1'/><item id='2'/></r>");
    XML::CXmlElement r = document.GetRootElement();
    XML::CXmlElement other = r.GetFirstChild();
    EXPECT_EQ(Narrow(document.GetProperty(L"SelectionNamespaces")), "");
    document.SetProperty(L"SelectionNamespaces", L"xmlns:p=\"urn:a\"");
    // Every wrapper of the document sees the property.
    EXPECT_EQ(Narrow(other.GetDocument().GetProperty(L"SelectionNamespaces")), "xmlns:p=\"urn:a\"");
    EXPECT_EQ(Selected(r, "p:item"), "x:item#1");
    EXPECT_EQ(Selected(r, "item"), "item#2");
    document.SetProperty(L"SelectionNamespaces", L"xmlns:p='urn:b'");
    EXPECT_EQ(Selected(r, "p:item"), "");

    EXPECT_EQ(ErrorLine(Tools, [&] { document.SetProperty(L"Other", L"x"); }), 865);
    EXPECT_EQ(Narrow(document.GetProperty(L"Other")), "");
    document.SetProperty(L"SelectionNamespaces", L"p='urn:b'");
    EXPECT_EQ(ErrorLine(Tools, [&] { r.Select(L"*"); }), 474);
    document.SetProperty(L"SelectionNamespaces", L"xmlns:p");
    EXPECT_EQ(ErrorLine(Tools, [&] { r.Select(L"*"); }), 481);
    document.SetProperty(L"SelectionNamespaces", L"");

    // Loading another document starts without properties.
    document.LoadFromString(L"<r/>");
    EXPECT_EQ(Narrow(document.GetProperty(L"SelectionNamespaces")), "");
}

TEST(XmlSelection, FailedExpressionsAreInternalErrors)
{
    XML::CXmlDocument document = Parse("<r a='x'/>");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ErrorLine(Tools, [&] { document.GetRootElement().Select(L"item[["); }), 527);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("An error occurred during processing of the XPath expression. Msg is: "), 0u);
    EXPECT_NE(printed.find("\n Xpath is: item[[\n Xml document is: <?xml"), std::string::npos);
    // A type error: a text compared with a number.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ErrorLine(Tools, [&] { document.GetRootElement().SelectFirst(L"self::*[@a = 1]"); }), 527);
    testing::internal::GetCapturedStdout();
}

TEST(XmlSelection, ChildrenTextsAndSiblings)
{
    XML::CXmlDocument document = Parse(Sample);
    XML::CXmlElement r = document.GetRootElement();
    EXPECT_EQ(r.GetChildrenCount(), 5);
    PObj::CArray<XML::CXmlElement> elements;
    elements.Add(r);
    r.GetChildrenByName(L"item", elements);
    EXPECT_EQ(Describe(elements), "item#1 item#2 item#4");
    r.GetAllChildren(elements);
    EXPECT_EQ(elements.Size(), 5);

    XML::CXmlElement first = elements[0];
    EXPECT_EQ(Narrow(first.GetText(L"\n")), "one\ntwo");
    EXPECT_EQ(Narrow(elements[1].GetText(L"\n")), "");
    EXPECT_EQ(Narrow(elements[4].GetText(L"")), "c");  // CDATA counts as text
    first.SetText(L"new");
    EXPECT_EQ(Narrow(first.Getxml()), "<item id=\"1\"><sub/>new</item>");
    EXPECT_EQ(first.GetFirstChild().GetChildrenCount(), 0);

    // The nearest siblings, not the outermost ones.
    EXPECT_EQ(Narrow(elements[3].GetPrevElement().GetName()), "n:item");
    EXPECT_EQ(Narrow(elements[1].GetNextElement().GetName()), "n:item");
    EXPECT_TRUE(elements[0].GetPrevElement().IsNull());
    EXPECT_TRUE(elements[4].GetNextElement().IsNull());

    r.RemoveChildrenByName(L"item");
    r.RemoveText();
    EXPECT_EQ(Narrow(r.Getxml()), "<r xmlns:n=\"urn:n\"><n:item id=\"3\"/><other/></r>");
    EXPECT_EQ(ErrorLine(Tools, [&] { r.RemoveChildrenByName(L"other/@id | n:item/@id"); }), 354);
    EXPECT_EQ(ErrorLine(Tools, [&] { r.RemoveChildrenByName(L"descendant-or-self::r"); }), 355);
}
