// The CRM export service "Salesforce.SalesforceExport": login and session, queries, duplicate
// search, lists, creating contacts, leads, campaigns, members and attachments, updates.
#pragma once

#include <memory>

#include "PObj/Base.h"
#include "Salesforce/Records.h"
#include "Salesforce/SalesforceCalls.h"

namespace WEMU {
class CWindow;
}

namespace Salesforce {

enum TSaleforceObjectType { SOT_Campaign = 0, SOT_Contact = 1, SOT_Lead = 2 };

// The namespace of the partner interface's records, declared as "sf" on create and update requests.
extern PELM_EXPORT const wchar_t* const RecordNamespace;

class PELM_EXPORT ISalesforceExport : public virtual PObj::IObject {
public:
    virtual void Login(HWND window, const PObj::CUnicodeString& endpoint, const PObj::CUnicodeString& userName,
                       const PObj::CUnicodeString& password, const PObj::CUnicodeString& token) = 0;
    virtual void LogOut(HWND window) = 0;
    virtual PObj::CUnicodeString Query(const PObj::CUnicodeString& query) = 0;
    virtual void GetDuplicateLeads(const PObj::CUnicodeString& first, const PObj::CUnicodeString& middle,
                                   const PObj::CUnicodeString& last, const PObj::CUnicodeString& mobile,
                                   PObj::CArray<PObj::CPtr<ILead>>& leads) const = 0;
    virtual void GetDuplicateContacts(const PObj::CUnicodeString& first, const PObj::CUnicodeString& middle,
                                      const PObj::CUnicodeString& last, const PObj::CUnicodeString& mobile,
                                      PObj::CArray<PObj::CPtr<IContact>>& contacts) const = 0;
    virtual void GetAllCampaigns(PObj::CArray<PObj::CPtr<ICampaign>>& campaigns) const = 0;
    virtual PObj::CPtr<IAccount> GetAccountFromId(const PObj::CUnicodeString& id) const = 0;
    virtual void GetAllAccounts(PObj::CArray<PObj::CPtr<IAccount>>& accounts) const = 0;
    virtual PObj::CUnicodeString CreateContact(const IContact* contact, const IAccount* account, const ICampaign* campaign) = 0;
    virtual PObj::CUnicodeString CreateLead(const ILead* lead, const ICampaign* campaign) = 0;
    virtual bool UpdateObject(const ISalesForceObject* record) = 0;
    virtual void CreateAttachment(const PObj::CUnicodeString& name, const PObj::CUnicodeString& contentType,
                                  const PObj::CUnicodeString& parentId, const PObj::CArray<unsigned char>& body) = 0;
    virtual void ShowObjectInBrowser(const PObj::CUnicodeString& id, WEMU::CWindow* window) = 0;
    virtual bool IsLogged() = 0;
    ~ISalesforceExport() override {}
};

// The escaped SOQL string literal of a value: in single quotes, each backslash and quote escaped.
PELM_EXPORT PObj::CUnicodeString SoqlLiteral(const PObj::CUnicodeString& value);
// The condition of the duplicate search; empty when there is nothing to compare.
PELM_EXPORT PObj::CUnicodeString CreateDuplicateConditionExpression(const PObj::CUnicodeString& first,
                                                                    const PObj::CUnicodeString& middle,
                                                                    const PObj::CUnicodeString& last,
                                                                    const PObj::CUnicodeString& mobile);

}  // namespace Salesforce
