// The records' shared part: loading from a record element, the start of a request element, the
// archive form, and save results.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "SendOutTesting.h"
#include "Salesforce/SalesforceObject.h"

namespace {

using EngineTesting::Utf8Of;

// The smallest concrete record: it only passes on what the shared implementation holds, so the
// tests see that part without the fields of a real record type. It starts as a Campaign with empty
// id and name.
class CTestRecord : public Salesforce::ISalesForceObject, public Salesforce::CSalesForceObjectImpl {
public:
    CTestRecord() { Create(L"Campaign", L"", L""); }
    PObj::CUnicodeString GetType() const override { return typeName; }
    PObj::CUnicodeString GetId() const override { return id; }
    void SetId(const PObj::CUnicodeString& value) override { id = value; }
    PObj::CUnicodeString GetName() const { return name; }
    void SetName(const PObj::CUnicodeString& value) { name = value; }
    void CreateXmlNode(Salesforce::CXMLNode* parent) const override { CreateBaseXmlNodeWithName(parent); }
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override { return name; }
    void Serialize(PObj::CArchive& archive) override { CSalesForceObjectImpl::Serialize(archive); }
};

using SendOutTesting::SoapCauseOf;

// Follows one record through loading, failed loading, writing and archiving; each step relies on
// the values the one before has left.
TEST(SendOutSalesforceRecords, LoadingWritingAndArchiving)
{
    PObj::CPtr<CTestRecord> record = new CTestRecord;
    {
        // The message lives only in this block. The checks after it show that the record keeps its
        // values once the message is gone. The type stays "contact" as received, in lower case,
        // and replaces the initial Campaign.
        Salesforce::CSoapMessage message(
            L"<soapenv:Envelope><soapenv:Body><r><sf:type>contact</sf:type><sf:Id>003A</sf:Id></r></soapenv:Body>"
            L"</soapenv:Envelope>");
        record->Create(message.Body());
    }
    EXPECT_EQ("contact", Utf8Of(record->GetType()));
    EXPECT_EQ("003A", Utf8Of(record->GetId()));
    // A missing sf:Name is no error and leaves the name empty, whereas sf:Id and sf:type are
    // required, as the cases below show.
    EXPECT_EQ("", Utf8Of(record->GetName()));
    // The first two cases each lack one required element; in the third sf:Id is present but holds
    // a child element instead of text.
    for (const auto& [inner, cause] : std::vector<std::pair<const wchar_t*, std::string>>{
             {L"<sf:type>Lead</sf:type><sf:Name>N</sf:Name>", "Missing parameter node: sf:Id"},
             {L"<sf:Id>1</sf:Id><sf:Name>N</sf:Name>", "Missing parameter node: sf:type"},
             {L"<sf:Id><x/></sf:Id><sf:type>Lead</sf:type>",
              "Line 1 Node 'sf:Id': Invalid parameter node (contains children)"}}) {
        Salesforce::CSoapMessage message(
            (std::wstring(L"<soapenv:Envelope><soapenv:Body><r>") + inner + L"</r></soapenv:Body></soapenv:Envelope>")
                .c_str());
        EXPECT_EQ(cause, SoapCauseOf([&] { record->Create(message.Body()); }));
        // A failed load changes nothing, even when the type was readable, as in the first case
        // with Lead. A record must not end up with half of a new answer.
        EXPECT_EQ("contact", Utf8Of(record->GetType())) << "unchanged";
        EXPECT_EQ("003A", Utf8Of(record->GetId()));
    }

    // Three writes go into one parent and show what is left out. The plain form writes type and
    // id, and drops an empty id. The form with a name writes the name even when empty, as
    // "<sf:Name/>", and no id, although the id is still 003A at that point.
    Salesforce::CXMLNode parent(L"create");
    record->CreateBaseXmlNode(&parent);
    record->SetName(L"");
    record->CreateXmlNode(&parent);
    record->SetId(L"");
    record->CreateBaseXmlNode(&parent);
    EXPECT_EQ("<create>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>contact</sf:type>\r\n\t\t<sf:Id>003A</sf:Id>\r\n\t</sObjects>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>contact</sf:type>\r\n\t\t<sf:Name/>\r\n\t</sObjects>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>contact</sf:type>\r\n\t</sObjects>\r\n"
              "</create>\r\n",
              Utf8Of(parent.ToString()));

    record->SetId(L"001");
    // The accented letter shows that the archive keeps characters outside ASCII; as UTF-8 it is
    // the two bytes C3 A9 expected below.
    record->SetName(L"Spring \u00E9");
    const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(record.Ptr());
    PObj::CPtr<CTestRecord> loaded = new CTestRecord;
    EngineTesting::LoadFromBytes(loaded.Ptr(), bytes);
    EXPECT_EQ("001", Utf8Of(loaded->GetId()));
    EXPECT_EQ("contact", Utf8Of(loaded->GetType()));
    EXPECT_EQ("Spring \xC3\xA9", Utf8Of(loaded->GetName()));
    // A null parent is a mistake of the caller and raises an internal error, not an envelope
    // exception.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { record->CreateBaseXmlNode(nullptr); }));
}

TEST(SendOutSalesforceRecords, SaveResults)
{
    // Two errors elements stand directly in the result, one before and one after the id, so they
    // must be collected wherever they stand. The third, inside x, must not be counted: hence a
    // size of 2 below.
    Salesforce::CSoapMessage message(L"<soapenv:Envelope><soapenv:Body><createResponse><result>"
                                     L"<errors><message>first</message><statusCode>A</statusCode></errors>"
                                     L"<id>001</id><success>false</success><x><errors/></x>"
                                     L"<errors><message>second</message><statusCode>B</statusCode><fields>Name</fields>"
                                     L"</errors></result></createResponse></soapenv:Body></soapenv:Envelope>");
    PObj::CPtr<Salesforce::CSaveResult> result =
        new Salesforce::CSaveResult(message.Body()->FindChild(L"result", true));
    EXPECT_FALSE(result->success);
    EXPECT_EQ("001", Utf8Of(result->id));
    ASSERT_EQ(2, result->errors.Size());
    EXPECT_EQ("first", Utf8Of(result->errors[0]->Message()));
    EXPECT_EQ("second", Utf8Of(result->errors[1]->Message()));
    // Only the second error names a field.
    EXPECT_EQ(1, result->errors[1]->Fields().Size());

    // Element names are compared with their case, so Id and Success count as missing. A success
    // value that cannot be read as true or false is an error, so a broken answer is not taken for
    // a failed or a successful save.
    for (const auto& [inner, cause] : std::vector<std::pair<const wchar_t*, std::string>>{
             {L"<Id>1</Id><success>true</success>", "Missing parameter node: id"},
             {L"<id>1</id><Success>true</Success>", "Missing parameter node: success"},
             {L"<id>1</id><success>maybe</success>", "Line 1 Node 'success': Invalid parameter node value: maybe"}}) {
        Salesforce::CSoapMessage bad(
            (std::wstring(L"<soapenv:Envelope><soapenv:Body><result>") + inner + L"</result></soapenv:Body></soapenv:Envelope>")
                .c_str());
        EXPECT_EQ(cause, SoapCauseOf([&] { PObj::CPtr<Salesforce::CSaveResult> r = new Salesforce::CSaveResult(bad.Body()); }));
    }
}

}  // namespace
