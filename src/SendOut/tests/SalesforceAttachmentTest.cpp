// The attachment record: Base64 body forms, the request element, loading with its checks, and the
// archive form.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "Salesforce/Attachment.h"

namespace {

using EngineTesting::Utf8Of;

std::string BodyOf(const Salesforce::CAttachment& attachment)
{
    std::string out;
    for (int i = 0; i < attachment.body.Size(); i++)
        out += static_cast<char>(attachment.body[i]);
    return out;
}

void SetBody(Salesforce::CAttachment& attachment, const std::string& bytes)
{
    attachment.body.DeleteAt(0, attachment.body.Size());
    for (char c : bytes)
        attachment.body.Add(static_cast<unsigned char>(c));
}

std::string LoadError(Salesforce::CAttachment& attachment, const std::wstring& inner)
{
    Salesforce::CSoapMessage message((L"<soapenv:Envelope><soapenv:Body><r>" + inner + L"</r></soapenv:Body></soapenv:Envelope>").c_str());
    try {
        attachment.Create(message.Body());
    } catch (Salesforce::CEnvelopeException* e) {
        const std::string cause = Utf8Of(e->CauseMessage());
        e->Delete();
        return cause;
    }
    return std::string();
}

TEST(SendOutSalesforceAttachment, BodyFormsAndRequestElement)
{
    PObj::CPtr<Salesforce::CAttachment> attachment = new Salesforce::CAttachment;
    EXPECT_EQ("Attachment", Utf8Of(attachment->GetType()));
    EXPECT_EQ(-1, attachment->bodyLength);
    for (const auto& [bytes, text] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {std::string("\0\xFF", 2), "AP8="}}) {
        SetBody(*attachment, bytes);
        EXPECT_EQ(text, Utf8Of(attachment->createBodyString()));
        attachment->createBodyFromString(PObj::CUnicodeString(text.c_str()));
        EXPECT_EQ(bytes, BodyOf(*attachment));
    }

    SetBody(*attachment, "hi");
    attachment->SetId(L"00P1");
    attachment->SetName(L"scan.pdf");
    attachment->parentId = L"003X";
    Salesforce::CXMLNode parent(L"create");
    attachment->CreateXmlNode(&parent);
    attachment->contentType = L"application/pdf";
    attachment->isPrivate = true;
    attachment->parentId = L"";
    attachment->CreateXmlNode(&parent);
    const std::string request = Utf8Of(parent.ToString());
    EXPECT_EQ("<create>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>Attachment</sf:type>\r\n\t\t<sf:Name>scan.pdf</sf:Name>\r\n"
              "\t\t<sf:Body>aGk=</sf:Body>\r\n\t\t<sf:ParentId>003X</sf:ParentId>\r\n\t</sObjects>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>Attachment</sf:type>\r\n\t\t<sf:Name>scan.pdf</sf:Name>\r\n"
              "\t\t<sf:Body>aGk=</sf:Body>\r\n\t\t<sf:ContentType>application/pdf</sf:ContentType>\r\n"
              "\t\t<sf:IsPrivate>" + Utf8Of(PObj::UnicodeStr(true)) + "</sf:IsPrivate>\r\n\t\t<sf:ParentId/>\r\n\t</sObjects>\r\n"
              "</create>\r\n",
              request);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { attachment->GetObjectNameForErrorMessage(); }));
    PObj::CArray<PObj::CUnicodeString> names;
    Salesforce::CAttachment::GetParameterNames(names);
    ASSERT_EQ(10, names.Size());
    EXPECT_EQ("Body", Utf8Of(names[0]));
    EXPECT_EQ("ParentId", Utf8Of(names[9]));
}

TEST(SendOutSalesforceAttachment, LoadingAndArchiving)
{
    PObj::CPtr<Salesforce::CAttachment> attachment = new Salesforce::CAttachment;
    const std::wstring head = L"<sf:Id>00P</sf:Id><sf:type>Attachment</sf:type><sf:Name>a.txt</sf:Name>";
    ASSERT_EQ("", LoadError(*attachment, head + L"<sf:Body>aGk=</sf:Body><sf:BodyLength>2</sf:BodyLength>"
                                                L"<sf:IsPartnerShared>true</sf:IsPartnerShared><sf:OwnerId>005</sf:OwnerId>"
                                                L"<sf:ParentId>003</sf:ParentId>"));
    EXPECT_EQ("hi", BodyOf(*attachment));
    EXPECT_EQ(2, attachment->bodyLength);
    EXPECT_TRUE(attachment->partnerShared);
    EXPECT_FALSE(attachment->isPrivate);
    EXPECT_EQ("005", Utf8Of(attachment->ownerId));
    EXPECT_EQ("a.txt", Utf8Of(attachment->GetName()));

    // A body that is no well-formed Base64 is refused whole.
    for (const wchar_t* bad : {L"aGk=a", L"aG=k", L"a*k=", L"aGk", L"a==="})
        EXPECT_EQ("Line 1 Node 'sf:Body': Invalid parameter node value: " + Utf8Of(bad),
                  LoadError(*attachment, head + L"<sf:Body>" + bad + L"</sf:Body><sf:ParentId>1</sf:ParentId>"))
            << Utf8Of(bad);
    EXPECT_EQ("hi", BodyOf(*attachment));
    EXPECT_EQ("Missing parameter node: sf:Body", LoadError(*attachment, head + L"<sf:ParentId>1</sf:ParentId>"));
    EXPECT_EQ("Missing parameter node: sf:ParentId", LoadError(*attachment, head + L"<sf:Body/>"));
    EXPECT_EQ("Line 1 Node 'sf:BodyLength': Invalid parameter node value: x",
              LoadError(*attachment, head + L"<sf:Body/><sf:BodyLength>x</sf:BodyLength><sf:ParentId>1</sf:ParentId>"));

    ASSERT_EQ("", LoadError(*attachment, head + L"<sf:Body>YWJj</sf:Body><sf:IsPrivate>1</sf:IsPrivate>"
                                                L"<sf:Description>d</sf:Description><sf:ParentId>003</sf:ParentId>"));
    const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(attachment.Ptr());
    PObj::CPtr<Salesforce::CAttachment> loaded = new Salesforce::CAttachment;
    EngineTesting::LoadFromBytes(loaded.Ptr(), bytes);
    EXPECT_EQ("abc", BodyOf(*loaded));
    EXPECT_EQ(2, loaded->bodyLength);
    EXPECT_TRUE(loaded->partnerShared);
    EXPECT_TRUE(loaded->isPrivate);
    EXPECT_EQ("d", Utf8Of(loaded->description));
    EXPECT_EQ("003", Utf8Of(loaded->parentId));
    EXPECT_EQ("00P", Utf8Of(loaded->GetId()));
}

}  // namespace
