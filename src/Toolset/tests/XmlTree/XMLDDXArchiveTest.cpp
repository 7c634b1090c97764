// Archive-style exchange with XML documents: writing, consuming reads, namespaces.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PObjTesting.h"
#include "Toolset/XmlTree/XMLDDXArchive.h"

using PObj::CUnicodeString;
using XML::CXMLDDEArchive;
using XML::CXmlDocument;
using XML::CXmlElement;
using XML::IDDXArchive;

namespace {

using PObjTesting::W;

struct Exchanged : XML::IDDXObject {
    explicit Exchanged(XML::INamespaces* namespaces = nullptr) : namespaces(namespaces) {}
    void DoDataExchange(IDDXArchive&) override {}
    XML::INamespaces* GetNamespaces() override { return namespaces; }
    XML::INamespaces* namespaces;
};

CXmlDocument Parsed(const wchar_t* text)
{
    CXmlDocument document;
    document.LoadFromString(text);
    return document;
}

}  // namespace

TEST(XmlDdxArchive, WritesAndThenConsumesWhatItReads)
{
    Exchanged object;
    CXmlDocument document;
    {
        CXMLDDEArchive archive(document, IDDXArchive::M_Write);
        EXPECT_EQ(IDDXArchive::M_Write, archive.GetMode());
        EXPECT_TRUE(archive.OpenTag(L"a", &object));
        EXPECT_TRUE(archive.OpenTag(L"b", nullptr));
        CUnicodeString one = L"1";
        EXPECT_TRUE(archive.DDX_Attribute(L"x", one));
        archive.Close();
        EXPECT_TRUE(archive.OpenTag(L"empty", nullptr));  // gets nothing: removed on Close
        archive.Close();
        EXPECT_TRUE(archive.OpenTag(L"t", nullptr));
        CUnicodeString text = L"words";
        archive.DDX_Text(text);
        archive.Close();
        archive.Close();
    }
    CXmlElement a = document.GetRootElement();
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(L"a", W(a.GetName()));
    EXPECT_EQ(2, a.GetChildrenCount());
    EXPECT_EQ(L"1", W(a.GetFirstChild().GetAttribute(L"x").GetText()));
    EXPECT_EQ(L"words", W(a.GetLastChild().GetText(L"")));

    CXMLDDEArchive reader(document, IDDXArchive::M_Read);
    EXPECT_TRUE(reader.OpenTag(L"a", &object));
    EXPECT_TRUE(reader.OpenTag(L"b", nullptr));
    CUnicodeString value = L"kept";
    EXPECT_FALSE(reader.DDX_Attribute(L"missing", value));
    EXPECT_EQ(L"kept", W(value));
    EXPECT_TRUE(reader.DDX_Attribute(L"x", value));
    EXPECT_EQ(L"1", W(value));
    EXPECT_TRUE(a.GetFirstChild().GetAttribute(L"x").IsNull());  // read attributes are removed
    reader.Close();
    EXPECT_EQ(L"t", W(a.GetFirstChild().GetName()));  // the closed element left the document

    EXPECT_FALSE(reader.OpenTag(L"b", nullptr));
    EXPECT_FALSE(reader.OpenTag(L"inner", nullptr));  // inside a missing element nothing is found
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { reader.DDX_Attribute(L"x", value); }));
    reader.Close();
    reader.Close();
    EXPECT_TRUE(reader.OpenTag(L"t", nullptr));
    CUnicodeString text;
    reader.DDX_Text(text);
    EXPECT_EQ(L"words", W(text));
    reader.Close();
    reader.Close();
}

// Misuse is reported against the archive's own unit and line.
TEST(XmlDdxArchive, MisuseIsAnInternalError)
{
    Exchanged object;
    CXmlDocument document = Parsed(L"<a/>");
    struct Case {
        const char* what;
        int line;
        std::function<void()> misuse;
    };
    const Case cases[] = {
        {"first tag of another name", 187,
         [&] {
             CXMLDDEArchive reader(document, IDDXArchive::M_Read);
             reader.OpenTag(L"other", &object);
         }},
        {"first tag without an object", 91,
         [&] {
             CXMLDDEArchive reader(document, IDDXArchive::M_Read);
             reader.OpenTag(L"a", nullptr);
         }},
        {"document that has its element", 172,
         [&] {
             CXMLDDEArchive writer(document, IDDXArchive::M_Write);
             writer.OpenTag(L"a", &object);
         }},
        {"attribute without an element", 53,
         [&] {
             CXMLDDEArchive reader(CXmlDocument(), IDDXArchive::M_Read);
             CUnicodeString value;
             reader.DDX_Attribute(L"x", value);
         }},
        {"text without an element", 70,
         [&] {
             CXMLDDEArchive reader(CXmlDocument(), IDDXArchive::M_Read);
             CUnicodeString value;
             reader.DDX_Text(value);
         }},
    };
    for (const Case& c : cases) {
        PObjTesting::InternalErrorRecorder recorder;
        try {
            c.misuse();
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        ASSERT_LE(1u, recorder.Count()) << c.what;
        EXPECT_EQ("Src/XML.DDXArchive", recorder.Entries()[0].sourcePath) << c.what;
        EXPECT_EQ(c.line, recorder.Entries()[0].line) << c.what;
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] {
        CXMLDDEArchive writer(document.GetRootElement(), IDDXArchive::M_Write);
        writer.Close();  // nothing opened
    }));
}

TEST(XmlDdxArchive, NamespacesDecideWhatIsReadAndWhereItIsWritten)
{
    CXmlDocument document = Parsed(L"<a><n:b xmlns:n=\"urn:x\" v=\"1\"/><c v=\"2\"/></a>");
    Exchanged plain;
    XML::CNamespacesImpl x(L"urn:x");
    Exchanged inX(&x);
    {
        CXMLDDEArchive reader(document.GetRootElement(), IDDXArchive::M_Read);
        EXPECT_FALSE(reader.OpenTag(L"b", &plain));
        reader.Close();
        EXPECT_TRUE(reader.OpenTag(L"c", &plain));
        reader.Close();
        EXPECT_TRUE(reader.OpenTag(L"b", &inX));
        CUnicodeString value;
        EXPECT_TRUE(reader.DDX_Attribute(L"v", value));
        EXPECT_EQ(L"1", W(value));
        reader.Close();
    }
    EXPECT_EQ(0, document.GetRootElement().GetChildrenCount());

    CXmlDocument written;
    {
        CXMLDDEArchive writer(written, IDDXArchive::M_Write);
        writer.OpenTag(L"top", &inX);
        writer.OpenTag(L"inner", nullptr);  // a plain tag writes in the current namespace
        CUnicodeString one = L"1";
        writer.DDX_Attribute(L"k", one);
        writer.Close();
        writer.OpenTag(L"other", &plain);  // an object without namespaces writes in none
        writer.DDX_Attribute(L"k", one);
        writer.Close();
        writer.Close();
    }
    CXmlElement top = written.GetRootElement();
    EXPECT_EQ(L"urn:x", W(top.GetnamespaceURI()));
    EXPECT_EQ(L"urn:x", W(top.GetFirstChild().GetnamespaceURI()));
    EXPECT_EQ(L"", W(top.GetLastChild().GetnamespaceURI()));
}

TEST(XmlDdxArchive, TransformationsAreRefused)
{
    CXmlDocument document = Parsed(L"<a><b xmlns=\"urn:old\"/></a>");
    XML::CNamespacesImpl table(L"urn:new");
    PObj::CArray<CUnicodeString> steps;
    steps.Add(L"<transformation/>");
    table.SetTransformations(L"urn:old", L"urn:new", steps);
    Exchanged object(&table);
    CXMLDDEArchive reader(document.GetRootElement(), IDDXArchive::M_Read);
    PObjTesting::InternalErrorRecorder recorder;
    try {
        reader.OpenTag(L"b", &object);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    ASSERT_EQ(1u, recorder.Count());
    EXPECT_EQ("Src/XML.DDXArchive", recorder.Entries()[0].sourcePath);
    EXPECT_EQ(296, recorder.Entries()[0].line);
}

TEST(XmlNamespaces, TableAnswersForCurrentAndMappedNamespaces)
{
    XML::CNamespacesImpl table(L"urn:now");
    PObj::CArray<CUnicodeString> steps;
    steps.Add(L"<step/>");
    table.SetTransformations(L"urn:then", L"urn:now", steps);
    EXPECT_TRUE(table.IsSuppported(L"urn:now"));
    EXPECT_TRUE(table.IsSuppported(L"urn:then"));
    EXPECT_FALSE(table.IsSuppported(L"urn:other"));

    PObj::CArray<CUnicodeString> got;
    got.Add(L"untouched");
    EXPECT_EQ(L"urn:now", W(table.GetTransformations(L"urn:now", got)));
    ASSERT_EQ(1, got.Size());
    EXPECT_EQ(L"untouched", W(got[0]));
    EXPECT_EQ(L"urn:now", W(table.GetTransformations(L"urn:then", got)));
    ASSERT_EQ(1, got.Size());
    EXPECT_EQ(L"<step/>", W(got[0]));

    {
        PObjTesting::InternalErrorRecorder recorder;
        try {
            table.GetTransformations(L"urn:other", got);
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        ASSERT_LE(1u, recorder.Count());
        EXPECT_EQ("Src/XML.Namespaces", recorder.Entries()[0].sourcePath);
        EXPECT_EQ(35, recorder.Entries()[0].line);
    }
    steps.Add(L"urn:self");
    {
        PObjTesting::InternalErrorRecorder recorder;
        try {
            table.SetTransformations(L"urn:self", L"urn:now", steps);
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        ASSERT_LE(1u, recorder.Count());
        EXPECT_EQ("Src/XML.Namespaces", recorder.Entries()[0].sourcePath);
        EXPECT_EQ(26, recorder.Entries()[0].line);
    }
}
