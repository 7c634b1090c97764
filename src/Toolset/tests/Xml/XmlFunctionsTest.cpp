// XML functions: finding or creating children, copying and appending, objects as texts, appending to
// files, and subtree flushers sharing one file.
#include "XmlTestSupport.h"

#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Xml/XMLFunctions.h"

using namespace XmlTesting;
using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace {

// The smallest object that can be exchanged with XML: one string, stored as one attribute. The
// same DoDataExchage serves reading and writing, with the direction given by the mode.
class CNamed : public IXMLDDXObject {
public:
    CUnicodeString name;
    void DoDataExchage(DOMElement* element, TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"name", name);
    }
};

// The file's text: a UTF-16 mark and UTF-16 text.
std::string FileText(const std::filesystem::path& path)
{
    const std::string bytes = ReadBytes(path);
    // The size is tested before the two bytes are read, so an empty file is covered. The answer is
    // a text instead of an exception, so a comparison in the test fails and shows the reason.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        return "no UTF-16 mark";
    PObj::CFile file(Wide(path.string()), PObj::CFile::modeRead);
    return Narrow(SharedToolset::ReadText(&file, PObj::CP_UTF8));
}

// Parsing and writing again also unifies details such as quote marks, so only content is compared.
// Blanks in text are dropped as well: "<a>x y</a>" becomes "<a>xy</a>", so this suits only
// documents whose text has no blanks that matter.
std::string Compact(const std::string& xml)
{
    XML::CXmlDocument document = Parse(xml);
    // Pretty printing adds white space between elements; drop it for comparison.
    std::string text = Narrow(document.GetRootElement().Getxml()), out;
    bool inTag = false;
    for (size_t i = 0; i < text.size(); i++) {
        // The flag is set before the white space test and cleared after it, so both angle brackets
        // count as part of the tag. Blanks between attributes are therefore kept.
        if (text[i] == '<')
            inTag = true;
        if (!inTag && (text[i] == '\n' || text[i] == ' '))
            continue;
        if (text[i] == '>')
            inTag = false;
        out += text[i];
    }
    return out;
}

using XmlFunctionsFile = XmlTesting::TempFolderTest;

}  // namespace

TEST(XmlFunctions, FindsOrCreatesChildren)
{
    XML::CXmlDocument document = Parse("<r><a/></r>");
    DOMElement* r = document.GetRootElement().GetInterfacePtr();
    DOMElement* b = XMLFunctions::GetFirstOrCreateChild(r, L"b");
    // Equal pointers prove that the second call found the element made by the first and did not
    // add another.
    EXPECT_EQ(XMLFunctions::GetFirstOrCreateChild(r, L"b"), b);
    EXPECT_EQ(XMLFunctions::GetFirstOrCreateChild(r, L"a"), document.GetRootElement().GetFirstChild().GetInterfacePtr());

    // The value holds both kinds of quote mark and an ampersand, so neither kind could simply
    // enclose it in a search expression.
    const CUnicodeString tricky = L"say \"hi\" & 'bye'";
    DOMElement* first = XMLFunctions::GetFirstOrCreateChildWithAttribute(r, L"e", L"v", tricky);
    EXPECT_EQ(XMLFunctions::GetFirstOrCreateChildWithAttribute(r, L"e", L"v", tricky), first);
    // This value is only the beginning of the earlier one. The attribute must match as a whole, so
    // a second element is created.
    DOMElement* other = XMLFunctions::GetFirstOrCreateChildWithAttribute(r, L"e", L"v", L"say \"hi\"");
    EXPECT_NE(other, first);
    EXPECT_EQ(Narrow(document.GetRootElement().Getxml()),
              "<r><a/><b/><e v=\"say &quot;hi&quot; &amp; 'bye'\"/><e v=\"say &quot;hi&quot;\"/></r>");
}

TEST(XmlFunctions, CopiesAndAppendsElements)
{
    // Text, CDATA and comments come along in their places, not only the elements.
    XML::CXmlDocument source = Parse("<s a='1' b='2'>text<c><d x='y'/></c><!--note--><e/><![CDATA[<raw>]]>tail</s>");
    XML::CXmlDocument target = Parse("<t b='old'/>");
    // The target keeps its own name t, takes over both attributes and has its old value of b
    // replaced by 2.
    XMLFunctions::CopyElement(source.GetRootElement().GetInterfacePtr(), target.GetRootElement().GetInterfacePtr());
    EXPECT_EQ(Narrow(target.GetRootElement().Getxml()),
              "<t a=\"1\" b=\"2\">text<c><d x=\"y\"/></c><!--note--><e/><![CDATA[<raw>]]>tail</t>");
    EXPECT_EQ(Narrow(source.GetRootElement().Getxml()),
              "<s a=\"1\" b=\"2\">text<c><d x=\"y\"/></c><!--note--><e/><![CDATA[<raw>]]>tail</s>");
    // A target inside the source gets the children the source had before the copy.
    XML::CXmlDocument nested = Parse("<s>one<inner/></s>");
    XML::CXmlElement inner = nested.GetRootElement().GetFirstChild();
    // The children of s are "one" and the empty inner. Had the copy followed the list while it
    // grew inside inner, it would have met its own additions.
    XMLFunctions::CopyElement(nested.GetRootElement().GetInterfacePtr(), inner.GetInterfacePtr());
    EXPECT_EQ(Narrow(nested.GetRootElement().Getxml()), "<s>one<inner>one<inner/></inner></s>");

    XML::CXmlDocument document = Parse("<r/>");
    DOMElement* r = document.GetRootElement().GetInterfacePtr();
    // AppendXML adds the root of the text itself, while AppendChilds drops the list element around
    // the items and adds only what is inside it.
    XMLFunctions::AppendXML(r, L"<x><y/></x>");
    XMLFunctions::AppendChilds(r, L"<list><i n='1'/><i n='2'/><i n='3'/></list>");
    EXPECT_EQ(Narrow(document.GetRootElement().Getxml()), "<r><x><y/></x><i n=\"1\"/><i n=\"2\"/><i n=\"3\"/></r>");
    // The exception is a pointer that must be released, so the handler deletes it and throws an
    // int for the macro to recognise.
    EXPECT_THROW(
        {
            try {
                XMLFunctions::AppendXML(r, L"<broken>");
            } catch (XML::CXmlParseException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(XmlFunctions, ObjectsAsTexts)
{
    CNamed named;
    named.name = L"n\u00e4me";
    // The object supplies only the attribute; the name of the element around it comes from the
    // second argument.
    const CUnicodeString text = XMLFunctions::SaveToString(&named, L"settings");
    EXPECT_EQ(Compact(Narrow(text)), "<settings name=\"n\u00e4me\"/>");
    CNamed read;
    XMLFunctions::LoadFromString(&read, text);
    EXPECT_EQ(Narrow(read.name), "n\u00e4me");
    // An empty text is reported as an internal error here, whereas loading one into a CXmlDocument
    // raises the parse exception.
    EXPECT_EQ(ErrorLine("Src/XMLFunctions", [&] { XMLFunctions::LoadFromString(&read, L""); }), 101);
    EXPECT_TRUE(XMLFunctions::PrettifyXMLOutput(nullptr));
}

TEST_F(XmlFunctionsFile, AppendsElementsToAFile)
{
    const CUnicodeString path = PathOf("log.xml");
    XML::CXmlDocument document = Parse("<entries><entry n='1'/><entry n='2'/></entries>");
    XML::CXmlElement first = document.GetRootElement().GetFirstChild();
    // The file does not exist yet, so this call creates it with log as its root. The next call
    // finds that root and adds the second entry inside it.
    XMLFunctions::AppendToFile(first.GetInterfacePtr(), path, L"log", 1000);
    EXPECT_EQ(Compact(FileText(folder / "log.xml")), "<log><entry n=\"1\"/></log>");
    XMLFunctions::AppendToFile(document.GetRootElement().GetLastChild().GetInterfacePtr(), path, L"log", 1000);
    EXPECT_EQ(Compact(FileText(folder / "log.xml")), "<log><entry n=\"1\"/><entry n=\"2\"/></log>");
    // The elements stay in their own document.
    EXPECT_EQ(document.GetRootElement().GetChildrenCount(), 2);
}

TEST_F(XmlFunctionsFile, FlushersShareOneFile)
{
    const CUnicodeString path = PathOf("report.xml");
    XML::CXmlDocument one = Parse("<report><run name='one'/></report>");
    XML::CXmlDocument two = Parse("<report><run name='two'/></report>");
    // Declared after the two documents, so it is destroyed before them and its subtree still
    // exists during the flush in its destructor.
    XMLFunctions::CXMLSubtreeFlusher first(path, 1000);
    first.Set(one.GetRootElement().GetFirstChild().GetInterfacePtr());
    {
        XMLFunctions::CXMLSubtreeFlusher second(path, 1000);
        second.Set(two.GetRootElement().GetFirstChild().GetInterfacePtr());
        // Only the first flusher writes here. The second has its subtree set but has not flushed,
        // so the file holds a single run below.
        first.Flush();
        // The parsed run had no id, so the attribute was added on the way to the file, in the
        // flusher's own node. Its 38 characters are 32 digits, 4 hyphens and 2 braces.
        const std::string id1 = Narrow(XML::CXmlElement(first.GetNode()).GetAttribute(L"id").GetText());
        EXPECT_EQ(id1.size(), 38u);  // a GUID in braces
        EXPECT_EQ(FileText(folder / "report.xml"), "<report><run id=\"" + id1 + "\" name=\"one\"/></report>");
        // The second flusher's destructor flushes its own subtree into the file.
    }
    std::string content = Compact(FileText(folder / "report.xml"));
    // The second run follows directly after the first, so the later flush added to the file and
    // did not overwrite it.
    EXPECT_NE(content.find("name=\"one\"/><run id="), std::string::npos) << content;
    EXPECT_NE(content.find("name=\"two\"/></report>"), std::string::npos) << content;

    // A change replaces the first subtree in place and leaves the second.
    XML::CXmlElement(first.GetNode()).AppendChild(L"step");
    first.Flush();
    content = Compact(FileText(folder / "report.xml"));
    EXPECT_NE(content.find("name=\"one\"><step/></run><run id="), std::string::npos) << content;
    EXPECT_NE(content.find("name=\"two\"/></report>"), std::string::npos) << content;

    // Without a change nothing is written: a removed file stays removed.
    std::filesystem::remove(folder / "report.xml");
    // The subtree is the same as at the last flush, so the missing file is not noticed or created
    // again.
    first.Flush();
    EXPECT_FALSE(std::filesystem::exists(folder / "report.xml"));

    XMLFunctions::CXMLSubtreeFlusher unset(path, 0);
    // Flushing before Set is an internal error, because there is no subtree to write.
    EXPECT_EQ(ErrorLine("Src/XMLFunctions", [&] { unset.Flush(); }), 264);
    unset.Set(one.GetRootElement().GetInterfacePtr());  // its last flush then has a subtree
}
