#include "Salesforce/Records.h"

#include <initializer_list>
#include <vector>

namespace Salesforce {

namespace {

PObj::CUnicodeString Prefixed(const wchar_t* name)
{
    return CSalesForceObjectImpl::CreateParamWithSfNameSpace(name);
}

void FillNames(PObj::CArray<PObj::CUnicodeString>& names, const wchar_t* const* list, int count)
{
    names.DeleteAt(0, names.Size());
    for (int i = 0; i < count; i++)
        names.Add(list[i]);
}

// Reads the optional fields, in order, leaving absent ones as they are.
void LoadFields(const CXMLNode* element, const wchar_t* const* names, PObj::CUnicodeString* fields, int count)
{
    for (int i = 0; i < count; i++)
        CSoapMessage::TryGetParameter(Prefixed(names[i]), fields[i], element);
}

// Writes the fields by index, in the given order.
void WriteFields(CXMLNode* record, const wchar_t* const* names, const PObj::CUnicodeString* fields,
                 std::initializer_list<int> order)
{
    for (int index : order)
        CSoapMessage::SetStringParameter(Prefixed(names[index]), fields[index], record);
}

PObj::CUnicodeString Joined(const std::vector<PObj::CUnicodeString>& parts)
{
    PObj::CUnicodeString out;
    for (const PObj::CUnicodeString& part : parts)
        out += out.IsEmpty() ? part : L" " + part;
    return out;
}

const wchar_t* const campaignMemberFields[] = {L"CampaignId", L"ContactId", L"LeadId"};
const wchar_t* const contactFields[] = {L"AccountId",    L"AssistantPhone", L"Email",          L"Fax",
                                        L"FirstName",    L"HomePhone",      L"LastName",       L"MailingCity",
                                        L"MailingState", L"MailingCountry", L"MailingPostalCode", L"MailingStreet",
                                        L"MobilePhone",  L"OtherPhone",     L"Phone",          L"Salutation",
                                        L"Title",        L"Description"};
const wchar_t* const contactParameters[] = {L"AssistantPhone", L"AccountId",    L"Email",          L"Fax",
                                            L"FirstName",      L"HomePhone",    L"LastName",       L"MailingCity",
                                            L"MailingState",   L"MailingCountry", L"MailingPostalCode", L"MailingStreet",
                                            L"MobilePhone",    L"OtherPhone",   L"Phone",          L"Salutation",
                                            L"Title",          L"Description"};
const wchar_t* const leadFields[] = {L"FirstName",  L"LastName", L"Company", L"Country", L"Email",
                                     L"Fax",        L"MobilePhone", L"Phone", L"PostalCode", L"Salutation",
                                     L"Title",      L"Street",   L"State",   L"Website", L"Description"};

PObj::CClassRegistrar<CAccountImpl> accountRegistrar(L"Salesforce.Account");
PObj::CClassRegistrar<CCampaignImpl> campaignRegistrar(L"Salesforce.Campaign");
PObj::CClassRegistrar<CContactImpl> contactRegistrar(L"Salesforce.Contact");
PObj::CClassRegistrar<CLeadImpl> leadRegistrar(L"Salesforce.Lead");

}  // namespace

// --- account and campaign ---------------------------------------------------------------------------

CAccountImpl::CAccountImpl()
{
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

PObj::CUnicodeString CAccountImpl::GetObjectNameForErrorMessage() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

CCampaignImpl::CCampaignImpl()
{
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

// --- campaign member --------------------------------------------------------------------------------

CCampaignMember::CCampaignMember()
{
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

void CCampaignMember::GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names)
{
    FillNames(names, campaignMemberFields, 3);
}

void CCampaignMember::Create(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    LoadFields(element, campaignMemberFields, fields, 3);
    CSalesForceObjectImpl::Create(element);
}

void CCampaignMember::CreateXmlNode(CXMLNode* parent) const
{
    CXMLNode* record = CreateBaseXmlNode(parent);
    if (!record)
        return;
    for (int i = 0; i < 3; i++) {
        if (!fields[i].IsEmpty())
            CSoapMessage::SetStringParameter(Prefixed(campaignMemberFields[i]), fields[i], record);
    }
}

PObj::CUnicodeString CCampaignMember::GetObjectNameForErrorMessage() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

// --- contact ----------------------------------------------------------------------------------------

CContactImpl::CContactImpl()
{
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

void CContactImpl::GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names)
{
    FillNames(names, contactParameters, 18);
}

void CContactImpl::Create(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CSalesForceObjectImpl::Create(element);
    LoadFields(element, contactFields, fields, 18);
}

void CContactImpl::CreateXmlNode(CXMLNode* parent) const
{
    CXMLNode* record = CreateBaseXmlNode(parent);
    if (!record)
        return;
    if (!fields[0].IsEmpty())
        WriteFields(record, contactFields, fields, {0});
    WriteFields(record, contactFields, fields, {4, 6, 2, 3, 5, 11, 12, 13, 14, 15, 16, 17});
}

PObj::CUnicodeString CContactImpl::GetObjectNameForErrorMessage() const
{
    std::vector<PObj::CUnicodeString> parts;
    for (const PObj::CUnicodeString* part : {&fields[4], &fields[6]}) {
        if (!part->IsEmpty())
            parts.push_back(*part);
    }
    return parts.empty() ? fields[2] : Joined(parts);
}

// --- lead -------------------------------------------------------------------------------------------

CLeadImpl::CLeadImpl()
{
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

void CLeadImpl::GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names)
{
    FillNames(names, leadFields, 15);
}

void CLeadImpl::Create(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CSalesForceObjectImpl::Create(element);
    LoadFields(element, leadFields, fields, 15);
}

void CLeadImpl::CreateXmlNode(CXMLNode* parent) const
{
    CXMLNode* record = CreateBaseXmlNode(parent);
    if (!record)
        return;
    WriteFields(record, leadFields, fields, {0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 13, 14});
}

PObj::CUnicodeString CLeadImpl::GetObjectNameForErrorMessage() const
{
    std::vector<PObj::CUnicodeString> parts;
    for (const PObj::CUnicodeString* part : {&fields[0], &fields[1]}) {
        if (!part->IsEmpty())
            parts.push_back(*part);
    }
    if (!fields[2].IsEmpty()) {
        PObj::CUnicodeString company = fields[2];
        company.Replace(L"\"", L"");
        parts.push_back(L"\"" + company + L"\"");
    }
    return parts.empty() ? fields[4] : Joined(parts);
}

}  // namespace Salesforce
