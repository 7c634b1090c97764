// The record types: request elements, display names, loading, parameter names, registrations and
// archive forms.
#include <gtest/gtest.h>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "Salesforce/Records.h"

namespace {

using EngineTesting::Utf8Of;

// Builds an answer holding one record. The inner text is put in as it is and must already be valid
// XML.
PObj::CUnicodeString Record(const std::wstring& inner)
{
    return (L"<soapenv:Envelope><soapenv:Body><r>" + inner + L"</r></soapenv:Body></soapenv:Envelope>").c_str();
}

// Writes four elements into one parent and compares them as a whole, so the order of the fields is
// checked too.
TEST(SendOutSalesforceRecords, RequestElementsAndDisplayNames)
{
    Salesforce::CXMLNode parent(L"create");
    PObj::CPtr<Salesforce::CContactImpl> contact = new Salesforce::CContactImpl;
    contact->SetLastName(L"Lovelace");
    // The city is held by the contact but is not among the request's fields: the expected text has
    // MailingStreet and no MailingCity.
    contact->SetMailingCity(L"London");
    contact->SetId(L"003");
    contact->CreateXmlNode(&parent);
    // The same contact is written a second time, now with an account. AccountId appears only when
    // it is set.
    contact->SetAccountId(L"001");
    contact->CreateXmlNode(&parent);
    PObj::CPtr<Salesforce::CCampaignMember> member = new Salesforce::CCampaignMember;
    // Only the campaign is set. The member's other ids are left out rather than written empty.
    member->Field(Salesforce::CCampaignMember::CampaignId) = L"701";
    member->CreateXmlNode(&parent);
    PObj::CPtr<Salesforce::CAccountImpl> account = new Salesforce::CAccountImpl;
    // The account's element below carries its name and not this id.
    account->SetId(L"001");
    account->SetName(L"Acme & Co");
    account->CreateXmlNode(&parent);
    // The part common to both contact elements. Unlike AccountId, these fields are written even
    // when empty, so an empty value reaches the server as an empty element.
    const std::string contactTail = "\t\t<sf:FirstName/>\r\n\t\t<sf:LastName>Lovelace</sf:LastName>\r\n\t\t<sf:Email/>\r\n"
                                    "\t\t<sf:Fax/>\r\n\t\t<sf:HomePhone/>\r\n\t\t<sf:MailingStreet/>\r\n\t\t<sf:MobilePhone/>\r\n"
                                    "\t\t<sf:OtherPhone/>\r\n\t\t<sf:Phone/>\r\n\t\t<sf:Salutation/>\r\n\t\t<sf:Title/>\r\n"
                                    "\t\t<sf:Description/>\r\n\t</sObjects>\r\n";
    EXPECT_EQ("<create>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>Contact</sf:type>\r\n\t\t<sf:Id>003</sf:Id>\r\n" + contactTail +
              "\t<sObjects>\r\n\t\t<sf:type>Contact</sf:type>\r\n\t\t<sf:Id>003</sf:Id>\r\n\t\t<sf:AccountId>001</sf:AccountId>\r\n" +
              contactTail +
              "\t<sObjects>\r\n\t\t<sf:type>CampaignMember</sf:type>\r\n\t\t<sf:CampaignId>701</sf:CampaignId>\r\n\t</sObjects>\r\n"
              "\t<sObjects>\r\n\t\t<sf:type>Account</sf:type>\r\n\t\t<sf:Name>Acme &amp; Co</sf:Name>\r\n\t</sObjects>\r\n"
              "</create>\r\n",
              Utf8Of(parent.ToString()));

    // The name shown for a contact is made of the parts it has: the last name alone, then both
    // with a space between. With neither, the email stands in, and with no email either the text
    // is empty.
    EXPECT_EQ("Lovelace", Utf8Of(contact->GetObjectNameForErrorMessage()));
    contact->SetFirstName(L"Ada");
    EXPECT_EQ("Ada Lovelace", Utf8Of(contact->GetObjectNameForErrorMessage()));
    PObj::CPtr<Salesforce::CContactImpl> nameless = new Salesforce::CContactImpl;
    EXPECT_EQ("", Utf8Of(nameless->GetObjectNameForErrorMessage()));
    nameless->SetEmail(L"x@example.org");
    EXPECT_EQ("x@example.org", Utf8Of(nameless->GetObjectNameForErrorMessage()));
    PObj::CPtr<Salesforce::CLeadImpl> lead = new Salesforce::CLeadImpl;
    lead->SetEmail(L"l@example.org");
    EXPECT_EQ("l@example.org", Utf8Of(lead->GetObjectNameForErrorMessage()));
    lead->SetFirstName(L"Grace");
    // The company is shown in quotes, so quotes inside it are removed: The "Navy" becomes "The
    // Navy". Once the lead has a first name and a company, the email no longer appears.
    lead->SetCompany(L"The \"Navy\"");
    EXPECT_EQ("Grace \"The Navy\"", Utf8Of(lead->GetObjectNameForErrorMessage()));
    // Accounts and campaign members have no such name; asking for it is an internal error, so
    // callers must describe these records in another way.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { account->GetObjectNameForErrorMessage(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { member->GetObjectNameForErrorMessage(); }));
}

// Works through loading, parameter names and creation by name, then archives the contact loaded at
// the start.
TEST(SendOutSalesforceRecords, LoadingNamesRegistrationsAndArchives)
{
    PObj::CPtr<Salesforce::CContactImpl> contact = new Salesforce::CContactImpl;
    // Set before loading and absent from the answer: a field the answer does not mention keeps its
    // value. Loading into a used record therefore mixes old and new values.
    contact->SetTitle(L"kept");
    Salesforce::CSoapMessage response(Record(L"<sf:Id>003</sf:Id><sf:type>Contact</sf:type><sf:Name>Ada L</sf:Name>"
                                             L"<sf:FirstName>Ada</sf:FirstName><sf:MailingCity>London</sf:MailingCity>"));
    contact->Create(response.Body());
    EXPECT_EQ("Ada", Utf8Of(contact->GetFirstName()));
    EXPECT_EQ("London", Utf8Of(contact->GetMailingCity()));
    EXPECT_EQ("kept", Utf8Of(contact->GetTitle()));
    // The name comes from sf:Name and is not put together from the first and last names.
    EXPECT_EQ("Ada L", Utf8Of(contact->GetName()));

    // A campaign member reads its ids before the base, so they stay when the base fails.
    PObj::CPtr<Salesforce::CCampaignMember> member = new Salesforce::CCampaignMember;
    // Has a LeadId and a type but no sf:Id, so loading fails after the lead's id has been read.
    Salesforce::CSoapMessage partial(Record(L"<sf:LeadId>00Q</sf:LeadId><sf:type>CampaignMember</sf:type>"));
    try {
        member->Create(partial.Body());
        // Without this the test would pass even if Create accepted the incomplete record.
        ADD_FAILURE() << "no exception";
    } catch (Salesforce::CEnvelopeException* e) {
        EXPECT_EQ("Missing parameter node: sf:Id", Utf8Of(e->CauseMessage()));
        e->Delete();
    }
    EXPECT_EQ("00Q", Utf8Of(member->Field(Salesforce::CCampaignMember::LeadId)));

    PObj::CArray<PObj::CUnicodeString> names;
    // The list is filled on purpose: GetParameterNames must replace its content, not add to it.
    // With the stale entry kept, the size would be 19 and names[0] would be wrong.
    names.Add(L"stale");
    Salesforce::CContactImpl::GetParameterNames(names);
    ASSERT_EQ(18, names.Size());
    EXPECT_EQ("AssistantPhone", Utf8Of(names[0]));
    EXPECT_EQ("AccountId", Utf8Of(names[1]));
    Salesforce::CLeadImpl::GetParameterNames(names);
    ASSERT_EQ(15, names.Size());
    EXPECT_EQ("Description", Utf8Of(names[14]));
    // The account has no parameter names, but the list is still emptied of the lead's 15.
    Salesforce::CAccountImpl::GetParameterNames(names);
    EXPECT_EQ(0, names.Size());

    for (const wchar_t* name : {L"Salesforce.Account", L"Salesforce.Campaign", L"Salesforce.Contact", L"Salesforce.Lead"}) {
        PObj::CPtr<Salesforce::ISalesForceObject> made = PObj::CreateObject<Salesforce::ISalesForceObject>(name);
        ASSERT_NE(nullptr, made.Ptr()) << Utf8Of(name);
        // The 11 is the length of "Salesforce.", so "Salesforce.Lead" must make a record of type
        // "Lead".
        EXPECT_EQ(Utf8Of(name).substr(11), Utf8Of(made->GetType()));
    }

    // The archive must hold the contact's own fields, such as city and title, as well as the
    // shared id and name. The new contact starts without them, so each value checked comes from
    // the bytes.
    const std::vector<unsigned char> bytes = EngineTesting::ArchivedBytes(contact.Ptr());
    PObj::CPtr<Salesforce::CContactImpl> loaded = new Salesforce::CContactImpl;
    EngineTesting::LoadFromBytes(loaded.Ptr(), bytes);
    EXPECT_EQ("London", Utf8Of(loaded->GetMailingCity()));
    EXPECT_EQ("kept", Utf8Of(loaded->GetTitle()));
    EXPECT_EQ("003", Utf8Of(loaded->GetId()));
    EXPECT_EQ("Ada L", Utf8Of(loaded->GetName()));
}

}  // namespace
