// The call layer of the CRM client: one parser per partner operation, which fills a request
// envelope and reads that operation's result from the response; the login and query results and
// the factory of record objects.
#pragma once

#include <memory>

#include "PObj/Time.h"
#include "Salesforce/SalesforceObject.h"

namespace Salesforce {

// The partner interface's namespace of its operations.
extern PELM_EXPORT const wchar_t* const PartnerNamespace;

enum TObjectType { OT_None = 0, OT_Campaign, OT_Contact, OT_Lead, OT_CampaignMember, OT_Attachment, OT_Account };

class PELM_EXPORT CUserInfo {
public:
    explicit CUserInfo(const CSoapMessage& response);
    static PObj::CUnicodeString makePathToUserInfoNode(const PObj::CUnicodeString& name);

    bool accessibilityMode = false;
    PObj::CUnicodeString currencySymbol;
    int orgAttachmentFileSizeLimit = -1;
    PObj::CUnicodeString orgDefaultCurrencyIsoCode;
    bool orgDisallowHtmlAttachments = false;
    bool orgHasPersonAccounts = false;
    PObj::CUnicodeString organizationId;
    bool organizationMultiCurrency = false;
    PObj::CUnicodeString organizationName;
    PObj::CUnicodeString profileId;
    PObj::CUnicodeString roleId;
    int sessionSecondsValid = -1;
    PObj::CUnicodeString userDefaultCurrencyIsoCode;
    PObj::CUnicodeString userEmail;
    PObj::CUnicodeString userFullName;
    PObj::CUnicodeString userId;
    PObj::CUnicodeString userLanguage;
    PObj::CUnicodeString userLocale;
    PObj::CUnicodeString userName;
    PObj::CUnicodeString userTimeZone;
    PObj::CUnicodeString userType;
    PObj::CUnicodeString userUiSkin;
};

class PELM_EXPORT CLoginResult {
public:
    explicit CLoginResult(const CSoapMessage& response);
    // The browser base of the session: the scheme and host of the server ("-api" dropped).
    PObj::CUnicodeString GetServerUrl() const;
    static PObj::CUnicodeString makePathToResultNode(const PObj::CUnicodeString& name);

    PObj::CUnicodeString metadataServerUrl;
    bool passwordExpired = false;
    bool sandbox = false;
    PObj::CUnicodeString serverUrl;
    PObj::CUnicodeString sessionId;
    PObj::CUnicodeString userId;
    std::unique_ptr<CUserInfo> userInfo;
};

class PELM_EXPORT CQueryResult : public virtual PObj::IObject {
public:
    explicit CQueryResult(const CSoapMessage& response);
    static PObj::CUnicodeString makePathToResults(const PObj::CUnicodeString& name);

    bool done = false;
    PObj::CUnicodeString queryLocator;
    int size = 0;
    PObj::CArray<PObj::CPtr<ISalesForceObject>> records;
};

PELM_EXPORT PObj::CPtr<ISalesForceObject> CreateSalesForceObject(const CXMLNode* element);

class PELM_EXPORT CLoginParser {
public:
    void FillRequest(CSoapMessage& request, const PObj::CUnicodeString& userName, const PObj::CUnicodeString& password) const;
    // Runs no fault check: the caller tests for a fault first. The caller owns the result.
    CLoginResult* GetOperationResult(const CSoapMessage& response) const;
};

class PELM_EXPORT CLogoutParser {
public:
    void FillRequest(CSoapMessage& request, const PObj::CUnicodeString& sessionId) const;
};

class PELM_EXPORT CGetServerTimestampParser {
public:
    void FillRequest(CSoapMessage& request, const PObj::CUnicodeString& sessionId) const;
    PObj::CTime GetOperationResult(const CSoapMessage& response) const;
};

class PELM_EXPORT CQueryParser {
public:
    void FillRequest(CSoapMessage& request, const PObj::CUnicodeString& query, const PObj::CUnicodeString& locator,
                     const PObj::CUnicodeString& sessionId) const;
    PObj::CPtr<CQueryResult> GetOperationResult(const CSoapMessage& response) const;
};

class PELM_EXPORT CCreateParser {
public:
    void FillRequest(CSoapMessage& request, const ISalesForceObject* record, const PObj::CUnicodeString& sessionId) const;
    void GetOperationResult(const CSoapMessage& response, PObj::CArray<PObj::CPtr<CSaveResult>>& results) const;
};

class PELM_EXPORT CSoapUpdateParser {
public:
    void FillRequest(CSoapMessage& request, const ISalesForceObject* record, const PObj::CUnicodeString& sessionId) const;
    void GetOperationResult(const CSoapMessage& response, PObj::CArray<PObj::CPtr<CSaveResult>>& results) const;
};

}  // namespace Salesforce
