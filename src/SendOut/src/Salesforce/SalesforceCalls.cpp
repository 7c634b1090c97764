#include "Salesforce/SalesforceCalls.h"

#include "Salesforce/Attachment.h"
#include "Salesforce/Records.h"

namespace Salesforce {

const wchar_t* const PartnerNamespace = L"urn:partner.soap.sforce.com";

namespace {

const wchar_t* const sessionHeaderPath = L"SessionHeader\\sessionId";

[[noreturn]] void Missing(const PObj::CUnicodeString& path)
{
    CSoapMessage::ThrowSoapException(nullptr, L"%s", (PObj::CUnicodeString(L"Missing parameter node: ") + path).Ptr());
}

template <typename T>
void Required(const CSoapMessage& response, const PObj::CUnicodeString& path, T& value)
{
    if (!CSoapMessage::TryGetParameter(path, value, response.Body()))
        Missing(path);
}

template <typename T>
void Optional(const CSoapMessage& response, const PObj::CUnicodeString& path, T& value)
{
    CSoapMessage::TryGetParameter(path, value, response.Body());
}

void StartWithSession(CSoapMessage& request, const wchar_t* operation, const PObj::CUnicodeString& sessionId)
{
    request.Initialize(PartnerNamespace, operation, true);
    CSoapMessage::SetStringParameter(sessionHeaderPath, sessionId, request.getDestination(PD_Header));
}

void FillRecordRequest(CSoapMessage& request, const wchar_t* operation, const ISalesForceObject* record,
                       const PObj::CUnicodeString& sessionId)
{
    const CSalesForceObjectImpl* base = dynamic_cast<const CSalesForceObjectImpl*>(record);
    if (!base) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    StartWithSession(request, operation, sessionId);
    base->CreateXmlNode(request.getDestination(PD_Body));
}

void ReadSaveResults(const CSoapMessage& response, PObj::CArray<PObj::CPtr<CSaveResult>>& results)
{
    results.DeleteAt(0, results.Size());
    CheckSalesforceFault(response);
    for (const CXMLNode* result = response.Body()->FindChild(L"result", true); result;
         result = result->FindNextNode(L"result", true))
        results.Add(PObj::CPtr<CSaveResult>(new CSaveResult(result)));
}

template <typename TRecord>
PObj::CPtr<ISalesForceObject> Made(const CXMLNode* element)
{
    PObj::CPtr<TRecord> record = new TRecord;
    record->Create(element);
    return PObj::CPtr<ISalesForceObject>(record.Ptr());
}

struct CObjectType {
    TObjectType code;
    PObj::CUnicodeString name;
    PObj::CPtr<ISalesForceObject> (*make)(const CXMLNode* element);
};

const CObjectType ObjectTypeList[] = {
    {OT_Campaign, CCampaignImpl::GetTypeName(), &Made<CCampaignImpl>},
    {OT_Contact, CContactImpl::GetTypeName(), &Made<CContactImpl>},
    {OT_Lead, CLeadImpl::GetTypeName(), &Made<CLeadImpl>},
    {OT_CampaignMember, CCampaignMember::GetTypeName(), &Made<CCampaignMember>},
    {OT_Attachment, CAttachment::GetTypeName(), &Made<CAttachment>},
    {OT_Account, CAccountImpl::GetTypeName(), &Made<CAccountImpl>},
    {OT_None, PObj::CUnicodeString(), nullptr},
};

}  // namespace

// --- results ------------------------------------------------------------------------------------------

PObj::CUnicodeString CUserInfo::makePathToUserInfoNode(const PObj::CUnicodeString& name)
{
    return L"result\\userInfo\\" + name;
}

CUserInfo::CUserInfo(const CSoapMessage& response)
{
    auto path = &makePathToUserInfoNode;
    Required(response, path(L"accessibilityMode"), accessibilityMode);
    Optional(response, path(L"currencySymbol"), currencySymbol);
    Required(response, path(L"orgAttachmentFileSizeLimit"), orgAttachmentFileSizeLimit);
    Optional(response, path(L"orgDefaultCurrencyIsoCode"), orgDefaultCurrencyIsoCode);
    Required(response, path(L"orgDisallowHtmlAttachments"), orgDisallowHtmlAttachments);
    Required(response, path(L"orgHasPersonAccounts"), orgHasPersonAccounts);
    Required(response, path(L"organizationId"), organizationId);
    Required(response, path(L"organizationMultiCurrency"), organizationMultiCurrency);
    Required(response, path(L"organizationName"), organizationName);
    Required(response, path(L"profileId"), profileId);
    Optional(response, path(L"roleId"), roleId);
    Required(response, path(L"sessionSecondsValid"), sessionSecondsValid);
    Optional(response, path(L"userDefaultCurrencyIsoCode"), userDefaultCurrencyIsoCode);
    for (auto [name, field] : {std::pair{L"userEmail", &userEmail}, {L"userFullName", &userFullName},
                               {L"userId", &userId}, {L"userLanguage", &userLanguage}, {L"userLocale", &userLocale},
                               {L"userName", &userName}, {L"userTimeZone", &userTimeZone}, {L"userType", &userType},
                               {L"userUiSkin", &userUiSkin}})
        Required(response, path(name), *field);
}

PObj::CUnicodeString CLoginResult::makePathToResultNode(const PObj::CUnicodeString& name)
{
    return L"result\\" + name;
}

CLoginResult::CLoginResult(const CSoapMessage& response)
{
    Optional(response, makePathToResultNode(L"metadataServerUrl"), metadataServerUrl);
    Required(response, makePathToResultNode(L"passwordExpired"), passwordExpired);
    Required(response, makePathToResultNode(L"sandbox"), sandbox);
    Optional(response, makePathToResultNode(L"serverUrl"), serverUrl);
    Optional(response, makePathToResultNode(L"sessionId"), sessionId);
    Optional(response, makePathToResultNode(L"userId"), userId);
    if (CSoapMessage::FindParameter(makePathToResultNode(L"userInfo"), response.Body()))
        userInfo = std::make_unique<CUserInfo>(response);
}

PObj::CUnicodeString CLoginResult::GetServerUrl() const
{
    PObj::CUnicodeString url = serverUrl;
    url.Replace(L"-api", L"");
    const int com = url.Find(L".com");
    if (com >= 0)
        return url.Left(com + 4);
    // Without ".com": the scheme and the host (and port) of the address.
    const int scheme = url.Find(L"://");
    if (scheme < 0)
        return PObj::CUnicodeString();
    const int path = url.Find(L'/', scheme + 3);
    return path < 0 ? url : url.Left(path);
}

PObj::CUnicodeString CQueryResult::makePathToResults(const PObj::CUnicodeString& name)
{
    return L"result\\" + name;
}

CQueryResult::CQueryResult(const CSoapMessage& response)
{
    Required(response, makePathToResults(L"done"), done);
    Optional(response, makePathToResults(L"queryLocator"), queryLocator);
    Required(response, makePathToResults(L"size"), size);
    const CXMLNode* result = CSoapMessage::FindParameter(L"result", response.Body());
    for (const CXMLNode* record = result ? result->FindChild(L"records", true) : nullptr; record;
         record = record->FindNextNode(L"records", true))
        records.Add(CreateSalesForceObject(record));
}

PObj::CPtr<ISalesForceObject> CreateSalesForceObject(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const PObj::CUnicodeString typePath = CSalesForceObjectImpl::GetTypeParameterName();
    PObj::CUnicodeString type;
    if (!CSoapMessage::TryGetParameter(typePath, type, element))
        Missing(typePath);
    for (const CObjectType* entry = ObjectTypeList; entry->make; entry++) {
        if (entry->name.CompareNoCase(type.Ptr()) == 0)
            return entry->make(element);
    }
    // A type the service does not know is the server's wrong answer.
    CSoapMessage::ThrowSoapException(element, L"Unknown record type: %s", type.Ptr());
}

// --- parsers ------------------------------------------------------------------------------------------

void CLoginParser::FillRequest(CSoapMessage& request, const PObj::CUnicodeString& userName,
                               const PObj::CUnicodeString& password) const
{
    request.Initialize(PartnerNamespace, L"login", false);
    CSoapMessage::SetStringParameter(L"username", userName, request.getDestination(PD_Body));
    CSoapMessage::SetStringParameter(L"password", password, request.getDestination(PD_Body));
}

CLoginResult* CLoginParser::GetOperationResult(const CSoapMessage& response) const
{
    return new CLoginResult(response);
}

void CLogoutParser::FillRequest(CSoapMessage& request, const PObj::CUnicodeString& sessionId) const
{
    StartWithSession(request, L"logout", sessionId);
}

void CGetServerTimestampParser::FillRequest(CSoapMessage& request, const PObj::CUnicodeString& sessionId) const
{
    StartWithSession(request, L"getServerTimestamp", sessionId);
}

PObj::CTime CGetServerTimestampParser::GetOperationResult(const CSoapMessage& response) const
{
    CheckSalesforceFault(response);
    PObj::CTime time = PObj::CTime::CreateZeroTime();
    CSoapMessage::TryGetParameter(L"timestamp", time, response.Body());
    return time;
}

void CQueryParser::FillRequest(CSoapMessage& request, const PObj::CUnicodeString& query,
                               const PObj::CUnicodeString& locator, const PObj::CUnicodeString& sessionId) const
{
    if (query.IsEmpty() || sessionId.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    StartWithSession(request, locator.IsEmpty() ? L"query" : L"queryMore", sessionId);
    CSoapMessage::SetStringParameter(L"queryString", query, request.getDestination(PD_Body));
    if (!locator.IsEmpty())
        CSoapMessage::SetStringParameter(L"queryLocator", locator, request.getDestination(PD_Body));
}

PObj::CPtr<CQueryResult> CQueryParser::GetOperationResult(const CSoapMessage& response) const
{
    CheckSalesforceFault(response);
    return new CQueryResult(response);
}

void CCreateParser::FillRequest(CSoapMessage& request, const ISalesForceObject* record,
                                const PObj::CUnicodeString& sessionId) const
{
    if (!record) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    FillRecordRequest(request, L"create", record, sessionId);
}

void CCreateParser::GetOperationResult(const CSoapMessage& response, PObj::CArray<PObj::CPtr<CSaveResult>>& results) const
{
    ReadSaveResults(response, results);
}

void CSoapUpdateParser::FillRequest(CSoapMessage& request, const ISalesForceObject* record,
                                    const PObj::CUnicodeString& sessionId) const
{
    if (!record) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    FillRecordRequest(request, L"update", record, sessionId);
}

void CSoapUpdateParser::GetOperationResult(const CSoapMessage& response,
                                           PObj::CArray<PObj::CPtr<CSaveResult>>& results) const
{
    ReadSaveResults(response, results);
}

}  // namespace Salesforce
