// The record types of the CRM service: account, campaign, campaign member, contact and lead.
#pragma once

#include "Salesforce/SalesforceObject.h"

namespace Salesforce {

#define SALESFORCE_PROPERTY(Name)                                   \
    virtual PObj::CUnicodeString Get##Name() const = 0;             \
    virtual void Set##Name(const PObj::CUnicodeString& value) = 0;

class PELM_EXPORT IAccount : public ISalesForceObject {
public:
    SALESFORCE_PROPERTY(Name)
};

class PELM_EXPORT ICampaign : public ISalesForceObject {
public:
    SALESFORCE_PROPERTY(Name)
};

class PELM_EXPORT IContact : public ISalesForceObject {
public:
    SALESFORCE_PROPERTY(AccountId)
    SALESFORCE_PROPERTY(AssistantPhone)
    SALESFORCE_PROPERTY(Email)
    SALESFORCE_PROPERTY(Fax)
    SALESFORCE_PROPERTY(FirstName)
    SALESFORCE_PROPERTY(HomePhone)
    SALESFORCE_PROPERTY(LastName)
    SALESFORCE_PROPERTY(MailingCity)
    SALESFORCE_PROPERTY(MailingState)
    SALESFORCE_PROPERTY(MailingCountry)
    SALESFORCE_PROPERTY(MailingPostalCode)
    SALESFORCE_PROPERTY(MailingStreet)
    SALESFORCE_PROPERTY(MobilePhone)
    SALESFORCE_PROPERTY(OtherPhone)
    SALESFORCE_PROPERTY(Phone)
    SALESFORCE_PROPERTY(Salutation)
    SALESFORCE_PROPERTY(Title)
    SALESFORCE_PROPERTY(Description)
};

class PELM_EXPORT ILead : public ISalesForceObject {
public:
    SALESFORCE_PROPERTY(FirstName)
    SALESFORCE_PROPERTY(LastName)
    SALESFORCE_PROPERTY(Company)
    SALESFORCE_PROPERTY(Country)
    SALESFORCE_PROPERTY(Email)
    SALESFORCE_PROPERTY(Fax)
    SALESFORCE_PROPERTY(MobilePhone)
    SALESFORCE_PROPERTY(Description)
    SALESFORCE_PROPERTY(Phone)
    SALESFORCE_PROPERTY(PostalCode)
    SALESFORCE_PROPERTY(Salutation)
    SALESFORCE_PROPERTY(Title)
    SALESFORCE_PROPERTY(State)
    SALESFORCE_PROPERTY(Street)
    SALESFORCE_PROPERTY(Website)
};

#undef SALESFORCE_PROPERTY

// The shared part of the records with own text fields.
template <typename TInterface>
class CRecordImpl : public TInterface, public CSalesForceObjectImpl {
public:
    PObj::CUnicodeString GetType() const override { return typeName; }
    PObj::CUnicodeString GetId() const override { return id; }
    void SetId(const PObj::CUnicodeString& value) override { id = value; }
};

// The records that hold nothing but type, id and name: written with their name, never their id.
template <typename TInterface>
class CNamedRecordImpl : public CRecordImpl<TInterface> {
public:
    static void GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names) { names.DeleteAt(0, names.Size()); }
    PObj::CUnicodeString GetName() const override { return this->name; }
    void SetName(const PObj::CUnicodeString& value) override { this->name = value; }
    void Create(const CXMLNode* element) { CSalesForceObjectImpl::Create(element); }
    void CreateXmlNode(CXMLNode* parent) const override { this->CreateBaseXmlNodeWithName(parent); }
    void Serialize(PObj::CArchive& archive) override { CSalesForceObjectImpl::Serialize(archive); }
};

class PELM_EXPORT CAccountImpl : public CNamedRecordImpl<IAccount> {
public:
    CAccountImpl();
    static PObj::CUnicodeString GetTypeName() { return L"Account"; }
    // Not supported: an internal error.
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override;
};

class PELM_EXPORT CCampaignImpl : public CNamedRecordImpl<ICampaign> {
public:
    CCampaignImpl();
    static PObj::CUnicodeString GetTypeName() { return L"Campaign"; }
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override { return name; }
};

// A record with a fixed list of own text fields.
template <typename TInterface, int N>
class CFieldRecord : public CRecordImpl<TInterface> {
public:
    void Serialize(PObj::CArchive& archive) override
    {
        CSalesForceObjectImpl::Serialize(archive);
        for (PObj::CUnicodeString& field : fields) {
            if (archive.IsStoring())
                archive << field;
            else
                archive >> field;
        }
    }

protected:
    PObj::CUnicodeString fields[N];
};

class PELM_EXPORT CCampaignMember : public CFieldRecord<ISalesForceObject, 3> {
public:
    enum { CampaignId, ContactId, LeadId };
    CCampaignMember();
    static PObj::CUnicodeString GetTypeName() { return L"CampaignMember"; }
    static void GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names);
    // Reads the three ids first, then the base.
    void Create(const CXMLNode* element);
    void CreateXmlNode(CXMLNode* parent) const override;
    // Not supported: an internal error.
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override;
    PObj::CUnicodeString& Field(int index) { return fields[index]; }
};

#define SALESFORCE_FIELD(Name, Index)                                                      \
    PObj::CUnicodeString Get##Name() const override { return fields[Index]; }             \
    void Set##Name(const PObj::CUnicodeString& value) override { fields[Index] = value; }

class PELM_EXPORT CContactImpl : public CFieldRecord<IContact, 18> {
public:
    CContactImpl();
    static PObj::CUnicodeString GetTypeName() { return L"Contact"; }
    static void GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names);
    void Create(const CXMLNode* element);
    void CreateXmlNode(CXMLNode* parent) const override;
    // First and last name, else the e-mail.
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override;
    virtual PObj::CUnicodeString GetName() const { return name; }
    virtual void SetName(const PObj::CUnicodeString& value) { name = value; }
    SALESFORCE_FIELD(AccountId, 0)
    SALESFORCE_FIELD(AssistantPhone, 1)
    SALESFORCE_FIELD(Email, 2)
    SALESFORCE_FIELD(Fax, 3)
    SALESFORCE_FIELD(FirstName, 4)
    SALESFORCE_FIELD(HomePhone, 5)
    SALESFORCE_FIELD(LastName, 6)
    SALESFORCE_FIELD(MailingCity, 7)
    SALESFORCE_FIELD(MailingState, 8)
    SALESFORCE_FIELD(MailingCountry, 9)
    SALESFORCE_FIELD(MailingPostalCode, 10)
    SALESFORCE_FIELD(MailingStreet, 11)
    SALESFORCE_FIELD(MobilePhone, 12)
    SALESFORCE_FIELD(OtherPhone, 13)
    SALESFORCE_FIELD(Phone, 14)
    SALESFORCE_FIELD(Salutation, 15)
    SALESFORCE_FIELD(Title, 16)
    SALESFORCE_FIELD(Description, 17)
};

class PELM_EXPORT CLeadImpl : public CFieldRecord<ILead, 15> {
public:
    CLeadImpl();
    static PObj::CUnicodeString GetTypeName() { return L"Lead"; }
    static void GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names);
    void Create(const CXMLNode* element);
    void CreateXmlNode(CXMLNode* parent) const override;
    // First and last name and the company in double quotes, else the e-mail.
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override;
    virtual PObj::CUnicodeString GetName() const { return name; }
    virtual void SetName(const PObj::CUnicodeString& value) { name = value; }
    SALESFORCE_FIELD(FirstName, 0)
    SALESFORCE_FIELD(LastName, 1)
    SALESFORCE_FIELD(Company, 2)
    SALESFORCE_FIELD(Country, 3)
    SALESFORCE_FIELD(Email, 4)
    SALESFORCE_FIELD(Fax, 5)
    SALESFORCE_FIELD(MobilePhone, 6)
    SALESFORCE_FIELD(Phone, 7)
    SALESFORCE_FIELD(PostalCode, 8)
    SALESFORCE_FIELD(Salutation, 9)
    SALESFORCE_FIELD(Title, 10)
    SALESFORCE_FIELD(Street, 11)
    SALESFORCE_FIELD(State, 12)
    SALESFORCE_FIELD(Website, 13)
    SALESFORCE_FIELD(Description, 14)
};

#undef SALESFORCE_FIELD

}  // namespace Salesforce
