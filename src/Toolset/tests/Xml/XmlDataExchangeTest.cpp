// The data exchange of objects: one function writes and reads, reading consumes, collections keep
// their order, and objects travel through archives.
#include "XmlTestSupport.h"

#include "PObj/MemoryFile.h"
#include "Toolset/Xml/XMLDataExchange.h"

using namespace XmlTesting;
using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace {


enum TKind { K_Plain = 0, K_Framed = 1 };
const PObj::CEnumItem KindNames[] = {{K_Plain, L"plain"}, {K_Framed, L"framed"}, {0, nullptr}};

// An archived value.
class CStamp : public PObj::IObject {
public:
    int value = 0;
    void Serialize(PObj::CArchive& archive) override { archive.Serialize(value); }
};

struct CItem {
    int size = 0;
    CUnicodeString label;
};

struct CItemSerializer {
    static void DoDataExchage(DOMElement* element, CItem& item, IXMLDDXObject::TMode mode)
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"size", item.size);
        XMLDDX_Attribute(ddx, L"label", item.label);
    }
};

class CMargins : public IXMLDDXObject {
public:
    int left = 0;
    int top = 0;
    void DoDataExchage(DOMElement* element, TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"left", left);
        XMLDDX_Attribute(ddx, L"top", top);
    }
};

class CPage : public IXMLDDXObject {
public:
    int number = 0;
    CUnicodeString title;
    PObj::CArray<CUnicodeString> tags;
    TKind kind = K_Plain;
    bool flag = false;
    CUnicodeString note;
    CUnicodeString script;
    CMargins margins;
    CStamp stamp;
    PObj::CArray<CItem> items;

    void DoDataExchage(DOMElement* element, TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"number", number);
        XMLDDX_Attribute(ddx, L"title", title);
        XMLDDX_Attribute(ddx, L"tags", tags);
        XMLDDX_Attribute(ddx, L"kind", kind, KindNames);
        XMLDDX_Attribute(ddx, L"flag", flag);
        ddx.DDX_Element(L"note", note);
        ddx.DDX_CData(L"script", script);
        ddx.DDX_XMLDDEObject(L"margins", &margins);
        XMLDDX_Serialize(ddx, L"stamp", &stamp);
        XMLDDX_Collection<CItem, CItemSerializer>(ddx, L"items", L"item", items);
    }
};

void FillSample(CPage& page)
{
    page.number = 7;
    page.title = L"T\u00eftle \"q\"";
    page.tags.Add(L"a,b");
    page.tags.Add(L"c");
    page.kind = K_Framed;
    page.flag = true;
    page.note = L"line";
    page.script = L"x < y";
    page.margins.left = 10;
    page.margins.top = 20;
    page.stamp.value = 3;
    for (int i = 1; i <= 3; i++)
        page.items.Add(CItem{i, CUnicodeString::Formatted(L"n%d", i)});
}

std::string Items(const PObj::CArray<CItem>& items)
{
    std::string text;
    for (int i = 0; i < items.Size(); i++)
        text += std::to_string(items[i].size) + ":" + Narrow(items[i].label) + " ";
    return text;
}

void ExpectSamePage(const CPage& a, const CPage& b)
{
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(Narrow(a.title), Narrow(b.title));
    ASSERT_EQ(a.tags.Size(), b.tags.Size());
    for (int i = 0; i < a.tags.Size(); i++)
        EXPECT_EQ(Narrow(a.tags[i]), Narrow(b.tags[i]));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(Narrow(a.note), Narrow(b.note));
    EXPECT_EQ(Narrow(a.script), Narrow(b.script));
    EXPECT_EQ(a.margins.left, b.margins.left);
    EXPECT_EQ(a.margins.top, b.margins.top);
    EXPECT_EQ(a.stamp.value, b.stamp.value);
    EXPECT_EQ(Items(a.items), Items(b.items));
}

}  // namespace

TEST(XmlDataExchange, OneFunctionWritesAndReadsAndReadingConsumes)
{
    CPage page;
    FillSample(page);
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"page");
    page.DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    const std::string stampText = Narrow(XmlUnicodeStr<const PObj::IObject*>(&page.stamp));
    EXPECT_EQ(Narrow(root.Getxml()),
              "<page flag=\"1\" kind=\"framed\" number=\"7\" tags=\"a%002Cb,c\" title=\"T\u00eftle &quot;q&quot;\">"
              "<note>line</note><script><![CDATA[x < y]]></script><margins left=\"10\" top=\"20\"/>"
              "<stamp><![CDATA[" + stampText + "]]></stamp>"
              "<items><item label=\"n1\" size=\"1\"/><item label=\"n2\" size=\"2\"/><item label=\"n3\" size=\"3\"/>"
              "</items></page>");

    // Through text and back, then read: everything read is gone from the element.
    XML::CXmlDocument loaded = Parse(Narrow(document.SaveToString()));
    loaded.GetRootElement().AppendChild(L"unknown");
    CPage read;
    read.DoDataExchage(loaded.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    ExpectSamePage(read, page);
    EXPECT_EQ(loaded.GetRootElement().GetAttributesCount(), 0);
    EXPECT_EQ(loaded.GetRootElement().GetChildrenCount(), 1);
    EXPECT_EQ(Narrow(loaded.GetRootElement().GetFirstChild().GetName()), "unknown");

    // Missing data keeps the values held.
    CPage defaults;
    FillSample(defaults);
    XML::CXmlDocument empty = Parse("<page/>");
    defaults.DoDataExchage(empty.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    ExpectSamePage(defaults, page);
}

// A value that does not convert, of any attribute form, is a data error that names the attribute
// and shows the start of the text; the value read into keeps what it held.
TEST(XmlDataExchange, AValueThatDoesNotConvertIsADataErrorNamingTheAttribute)
{
    const struct {
        const char* xml;
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {"<page number='12x'/>", L"number", L"12x"},
        {"<page kind='round'/>", L"kind", L"round"},
        {"<page flag='yes'/>", L"flag", L"yes"},
        {"<page number='99999999999999999999'/>", L"number", L"99999999999999999999"},
        {"<page number='1234567890123456789012345678901234567890123'/>", L"number",
         L"1234567890123456789012345678901234567890..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        CPage read;
        FillSample(read);
        XML::CXmlDocument bad = Parse(c.xml);
        try {
            read.DoDataExchage(bad.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
            ADD_FAILURE() << "no error";
        } catch (PObj::CCheckException* e) {
            EXPECT_EQ(std::wstring(L"ERR_XML_BAD_VALUE"), e->Error().Id().Ptr());
            EXPECT_EQ(std::wstring(c.name), e->Param(0).Ptr());
            EXPECT_EQ(std::wstring(c.shown), e->Param(1).Ptr());
            e->Delete();
        }
        CPage sample;
        FillSample(sample);
        ExpectSamePage(read, sample);
    }
}

TEST(XmlDataExchange, RepeatedElementsAndCollections)
{
    XML::CXmlDocument document = Parse("<r><page size='1'/><page size='2' label='b'/></r>");
    CXMLDataExchange ddx(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    CItem item;
    EXPECT_TRUE((ddx.DDX_XMLStructure<CItem, CItemSerializer>(L"page", item)));
    EXPECT_EQ(item.size, 1);
    EXPECT_TRUE((ddx.DDX_XMLStructure<CItem, CItemSerializer>(L"page", item)));
    EXPECT_EQ(item.size, 2);
    EXPECT_FALSE((ddx.DDX_XMLStructure<CItem, CItemSerializer>(L"page", item)));

    // A missing attribute is inherited from the item before; the collection element is consumed.
    XML::CXmlDocument collection =
        Parse("<r><items><item size='1' label='a'/><item size='2'/><item label='c'/></items><items/></r>");
    CXMLDataExchange reader(collection.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    PObj::CArray<CItem> items;
    items.Add(CItem{9, L"old"});
    EXPECT_TRUE((XMLDDX_Collection<CItem, CItemSerializer>(reader, L"items", L"item", items)));
    EXPECT_EQ(Items(items), "1:a 2:a 2:c ");
    EXPECT_TRUE((XMLDDX_Collection<CItem, CItemSerializer>(reader, L"items", L"item", items)));
    EXPECT_EQ(Items(items), "");
    items.Add(CItem{5, L"kept"});
    EXPECT_FALSE((XMLDDX_Collection<CItem, CItemSerializer>(reader, L"items", L"item", items)));
    EXPECT_EQ(Items(items), "5:kept ");
    EXPECT_EQ(Narrow(collection.GetRootElement().Getxml()), "<r/>");

    // Items the caller exchanges itself.
    XML::CXmlDocument written;
    CXMLDataExchange writer(written.SetRootElement(L"r").GetInterfacePtr(), IXMLDDXObject::modeWrite);
    int count = 2;
    PObj::CArray<CSafeArrayComPtr> elements;
    EXPECT_TRUE(writer.GetCollectionItems(L"list", L"entry", count, elements));
    ASSERT_EQ(elements.Size(), 2);
    for (int i = 0; i < 2; i++)
        XML::CXmlElement(elements[i].Get()).SetAttribute(L"i", PObj::UnicodeStr(i));
    EXPECT_EQ(Narrow(written.GetRootElement().Getxml()), "<r><list><entry i=\"0\"/><entry i=\"1\"/></list></r>");
    CXMLDataExchange again(written.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    count = 0;
    EXPECT_TRUE(again.GetCollectionItems(L"list", L"entry", count, elements));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(again.GetCollectionItems(L"none", L"entry", count, elements));
    EXPECT_EQ(count, 2);
}

TEST(XmlDataExchange, TextsCDataAndQualifiedChildren)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"r");
    CXMLDataExchange writer(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    CUnicodeString cdata = L"a]]>b]]>", text = L"t";
    writer.DDX_CData(L"code", cdata);
    writer.DDX_Element(L"name", L"p", L"urn:p", text);
    CMargins margins;
    margins.left = 4;
    writer.DDX_XMLDDEObject(L"m", L"p", L"urn:p", &margins);
    const std::string saved = Narrow(document.SaveToString());
    EXPECT_NE(saved.find("<code><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></code>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<p:name xmlns:p=\"urn:p\">t</p:name>"), std::string::npos) << saved;

    XML::CXmlDocument loaded = Parse(saved);
    loaded.SetProperty(L"SelectionNamespaces", L"xmlns:q=\"urn:q\"");
    CXMLDataExchange reader(loaded.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    CUnicodeString code, name;
    CMargins readMargins;
    EXPECT_FALSE(reader.DDX_Element(L"name", name));  // not in the namespace
    EXPECT_TRUE(reader.DDX_CData(L"code", code));
    EXPECT_TRUE(reader.DDX_Element(L"name", L"x", L"urn:p", name));
    EXPECT_TRUE(reader.DDX_XMLDDEObject(L"m", L"p", L"urn:p", &readMargins));
    EXPECT_EQ(Narrow(code), "a]]>b]]>");
    EXPECT_EQ(Narrow(name), "t");
    EXPECT_EQ(readMargins.left, 4);
    EXPECT_EQ(Narrow(loaded.GetProperty(L"SelectionNamespaces")), "xmlns:q=\"urn:q\"");

    // Text nodes around a child element are joined with CR LF.
    XML::CXmlDocument mixed = Parse("<r><e>a<x/>b</e></r>");
    CUnicodeString joined;
    CXMLDataExchange(mixed.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead).DDX_Element(L"e", joined);
    EXPECT_EQ(Narrow(joined), "a\r\nb");

    const char* exchange = "Src/XMLDataExchange";
    EXPECT_EQ(ErrorLine(exchange, [&] { reader.GetNextElement(L"m", L"p", L""); }), 26);
    EXPECT_EQ(ErrorLine(exchange, [&] { reader.GetNextElement(L"p:m", L"", L""); }), 27);
    EXPECT_EQ(ErrorLine(exchange, [&] { reader.DDX_XMLDDEObject(L"m", nullptr); }), 117);
    EXPECT_EQ(ErrorLine("Src/XMLFunctions", [&] { XMLFunctions::AppendChild(root, L"a:b", L"", L""); }), 128);
}

TEST(XmlDataExchange, ObjectsInArchivesAndCopies)
{
    CPage page;
    FillSample(page);
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        SerializeXMLDDXObject(archive, &page);
        archive.Close();
    }
    // The record: the small value 0, then the text of the document "root" with its child "object".
    file.Seek(0, PObj::CBaseFile::begin);
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        EXPECT_EQ(archive.ReadSmallValue(), 0);
        CUnicodeString text;
        archive >> text;
        XML::CXmlDocument document = Parse(Narrow(text));
        EXPECT_EQ(Narrow(document.GetRootElement().GetName()), "root");
        EXPECT_EQ(document.GetRootElement().GetChildrenCount(), 1);
        EXPECT_EQ(Narrow(document.GetRootElement().GetFirstChild().GetName()), "object");
        EXPECT_EQ(Narrow(text).rfind("<?xml", 0), 0u);
    }
    file.Seek(0, PObj::CBaseFile::begin);
    CPage read;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        SerializeXMLDDXObject(archive, &read);
    }
    ExpectSamePage(read, page);

    // A record of a newer version is refused.
    PObj::CMemoryFile newer;
    {
        PObj::CArchive archive(&newer, PObj::CArchive::store);
        archive.WriteSmallValue(1);
        archive << CUnicodeString(L"<root/>");
        archive.Close();
    }
    newer.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&newer, PObj::CArchive::load);
    EXPECT_EQ(PObjTesting::CheckErrorOf([&] { SerializeXMLDDXObject(archive, &read); }), L"ERR_BAD_ARCHIVE_VERSION");

    // A copy takes exactly the exchanged fields.
    CMargins source, target;
    source.left = 1;
    source.top = 2;
    CopyXMLDDXObject(&source, &target);
    EXPECT_EQ(target.left, 1);
    EXPECT_EQ(target.top, 2);
}
