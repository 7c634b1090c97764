#include "Salesforce/SalesforceExport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "Salesforce/Attachment.h"
#include "SoapSupport/SoapCall.h"
#include "Wemu/Shell.h"

namespace Salesforce {

const wchar_t* const RecordNamespace = L"urn:sobject.partner.soap.sforce.com";

namespace {

const PObj::CError MSG_ST_SALESFORCE_ERROR(L"MSG_ST_SALESFORCE_ERROR");
const PObj::CError MSG_ST_SALESFORCE_ERROR_DURING_CARD_EXPORT(L"MSG_ST_SALESFORCE_ERROR_DURING_CARD_EXPORT");

const wchar_t* const headerLines[] = {L"Accept: application/soap+xml", L"Accept-Charset: UTF-8",
                                      L"Content-Type: text/xml; charset=utf-8", L"SOAPAction: export"};

// Overwrites the characters of a text that held a secret.
void Wipe(PObj::CUnicodeString& text)
{
    const int length = text.Length();
    if (length > 0)
        memset(text.GetBuffer(length), 0, sizeof(wchar_t) * static_cast<size_t>(length));
    text = PObj::CUnicodeString();
}

PObj::CUnicodeString Comparison(const wchar_t* field, const PObj::CUnicodeString& value)
{
    return PObj::CUnicodeString(field) + L" = " + SoqlLiteral(value);
}

PObj::CUnicodeString Group(const PObj::CUnicodeString& content)
{
    return L"( " + content + L" )";
}

class CSalesforceExportImpl : public ISalesforceExport {
public:
    ~CSalesforceExportImpl() override
    {
        // Releasing an open session is a caller's slip; it is reported without the session's id.
        try {
            if (loginResult && IsLogged())
                fputs("Salesforce export: the session was still open when the service was released\n", stderr);
        } catch (...) {
        }
        loginResult.reset();
    }

    void Login(HWND window, const PObj::CUnicodeString& endpoint, const PObj::CUnicodeString& userName,
               const PObj::CUnicodeString& password, const PObj::CUnicodeString& token) override
    {
        ownerWindow = window;
        PObj::CUnicodeString joined = password + token;
        CSoapMessage request, response;
        CLoginParser parser;
        parser.FillRequest(request, userName, joined);
        Wipe(joined);
        exchange(endpoint, request, response, window);
        if (response.HasFault()) {
            loginResult.reset();
            CheckSalesforceFault(response);
        }
        loginResult.reset(parser.GetOperationResult(response));
    }

    void LogOut(HWND window) override
    {
        requireSession();
        CSoapMessage request, response;
        CLogoutParser().FillRequest(request, loginResult->sessionId);
        exchange(loginResult->serverUrl, request, response, window);
        CheckSalesforceFault(response);
        loginResult.reset();
    }

    PObj::CUnicodeString Query(const PObj::CUnicodeString& text) override
    {
        PObj::CUnicodeString envelope;
        queryWithText(text, envelope);
        return envelope;
    }

    void GetDuplicateLeads(const PObj::CUnicodeString& first, const PObj::CUnicodeString& middle,
                           const PObj::CUnicodeString& last, const PObj::CUnicodeString& mobile,
                           PObj::CArray<PObj::CPtr<ILead>>& leads) const override
    {
        typed(getDuplicateObjects(SOT_Lead, first, middle, last, mobile), leads);
    }

    void GetDuplicateContacts(const PObj::CUnicodeString& first, const PObj::CUnicodeString& middle,
                              const PObj::CUnicodeString& last, const PObj::CUnicodeString& mobile,
                              PObj::CArray<PObj::CPtr<IContact>>& contacts) const override
    {
        typed(getDuplicateObjects(SOT_Contact, first, middle, last, mobile), contacts);
    }

    void GetAllCampaigns(PObj::CArray<PObj::CPtr<ICampaign>>& campaigns) const override
    {
        std::vector<PObj::CPtr<ISalesForceObject>> records;
        queryAllData(L"select Name, Id from Campaign order by Name", records);
        typed(records, campaigns);
    }

    PObj::CPtr<IAccount> GetAccountFromId(const PObj::CUnicodeString& id) const override
    {
        if (id.IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        std::vector<PObj::CPtr<ISalesForceObject>> records;
        queryAllData(L"select Name, Id from Account where " + Comparison(L"Id", id) + L" order by Id", records);
        PObj::CArray<PObj::CPtr<IAccount>> accounts;
        typed(records, accounts);
        if (accounts.Size() == 0)
            return nullptr;
        if (accounts.Size() > 1)
            POBJ_INTERNAL_ERROR();
        return accounts[0];
    }

    void GetAllAccounts(PObj::CArray<PObj::CPtr<IAccount>>& accounts) const override
    {
        std::vector<PObj::CPtr<ISalesForceObject>> records;
        queryAllData(L"select Name, Id from Account order by Name", records);
        typed(records, accounts);
    }

    PObj::CUnicodeString CreateContact(const IContact* contact, const IAccount* account, const ICampaign* campaign) override
    {
        if (!contact) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        PObj::CPtr<IContact> copy = PObj::DuplicateObject(contact);
        if (!copy) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        if (account)
            copy->SetAccountId(account->GetId());
        return createEntityInCampaign(copy.Ptr(), OT_Contact, campaign);
    }

    PObj::CUnicodeString CreateLead(const ILead* lead, const ICampaign* campaign) override
    {
        if (!lead) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return createEntityInCampaign(lead, OT_Lead, campaign);
    }

    bool UpdateObject(const ISalesForceObject* record) override
    {
        if (!record) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        PObj::CArray<PObj::CPtr<CSaveResult>> results;
        send(CSoapUpdateParser(), record, results);
        checkSaveResults(record, results);
        return true;
    }

    void CreateAttachment(const PObj::CUnicodeString& name, const PObj::CUnicodeString& contentType,
                          const PObj::CUnicodeString& parentId, const PObj::CArray<unsigned char>& body) override
    {
        if (name.IsEmpty() || parentId.IsEmpty() || body.Size() == 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CPtr<CAttachment> attachment = new CAttachment;
        attachment->SetName(name);
        attachment->contentType = contentType;
        attachment->parentId = parentId;
        body.CopyTo(attachment->body);
        PObj::CArray<PObj::CPtr<CSaveResult>> results;
        send(CCreateParser(), attachment.Ptr(), results);
        checkSaveResults(results, &name);
    }

    void ShowObjectInBrowser(const PObj::CUnicodeString& id, WEMU::CWindow*) override
    {
        if (id.IsEmpty() || !IsLogged()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Only the session's own server, over https (plain http only on the loopback address).
        const PObj::CUnicodeString base = loginResult->GetServerUrl();
        const bool secure = base.Left(8).CompareNoCase(L"https://") == 0;
        const bool loopback = base.CompareNoCase(L"http://127.0.0.1") == 0 || base.Left(17).CompareNoCase(L"http://127.0.0.1:") == 0;
        if (!secure && !loopback) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        const PObj::CUnicodeString address = base + L"/" + id;
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.lpVerb = L"open";
        info.lpFile = address.Ptr();
        info.nShow = 10;
        ShellExecuteExW(&info);
    }

    bool IsLogged() override
    {
        if (!loginResult)
            return false;
        try {
            CSoapMessage request, response;
            CGetServerTimestampParser parser;
            parser.FillRequest(request, loginResult->sessionId);
            declareRecordNamespace(request);
            exchange(loginResult->serverUrl, request, response, ownerWindow);
            parser.GetOperationResult(response);
            return true;
        } catch (PObj::CException* e) {
            e->Delete();
            loginResult.reset();
            return false;
        }
    }

private:
    void requireSession() const
    {
        if (!loginResult)
            POBJ_INTERNAL_ERROR();
    }

    static void declareRecordNamespace(CSoapMessage& request)
    {
        CXMLNode* envelope = request.getDestination(PD_Body)->Parent()->Parent();
        envelope->SetAttribute(L"xmlns:" + CSalesForceObjectImpl::GetSfNameSpaceName(), RecordNamespace);
    }

    static void exchange(const PObj::CUnicodeString& endpoint, const CSoapMessage& request, CSoapMessage& response,
                         HWND window)
    {
        PObj::CArray<PObj::CUnicodeString> lines;
        for (const wchar_t* line : headerLines)
            lines.Add(line);
        ExecuteSoapCall(endpoint, request, response, lines, window);
    }

    template <typename TParser>
    void send(const TParser& parser, const ISalesForceObject* record, PObj::CArray<PObj::CPtr<CSaveResult>>& results) const
    {
        requireSession();
        CSoapMessage request, response;
        parser.FillRequest(request, record, loginResult->sessionId);
        declareRecordNamespace(request);
        exchange(loginResult->serverUrl, request, response, ownerWindow);
        parser.GetOperationResult(response, results);
    }

    // One "query" page; the response envelope's text goes to the output before the result is read.
    PObj::CPtr<CQueryResult> queryWithText(const PObj::CUnicodeString& text, PObj::CUnicodeString& envelope) const
    {
        if (text.IsEmpty())
            POBJ_INTERNAL_ERROR();
        requireSession();
        CSoapMessage request, response;
        CQueryParser parser;
        parser.FillRequest(request, text, PObj::CUnicodeString(), loginResult->sessionId);
        exchange(loginResult->serverUrl, request, response, ownerWindow);
        envelope = response.ToStringUCS2();
        return parser.GetOperationResult(response);
    }

    PObj::CPtr<CQueryResult> query(const PObj::CUnicodeString& text, const PObj::CUnicodeString& locator) const
    {
        if (text.IsEmpty())
            POBJ_INTERNAL_ERROR();
        requireSession();
        CSoapMessage request, response;
        CQueryParser parser;
        parser.FillRequest(request, text, locator, loginResult->sessionId);
        exchange(loginResult->serverUrl, request, response, ownerWindow);
        return parser.GetOperationResult(response);
    }

    // The bounds of one query's pages: a server that never says "done", or answers without end,
    // is refused as a wrong answer before it exhausts the memory or the user's patience.
    static constexpr int MaxQueryPages = 1000;
    static constexpr size_t MaxQueryRecords = 500000;
    static constexpr auto MaxQueryTime = std::chrono::minutes(5);

    void queryAllData(const PObj::CUnicodeString& text, std::vector<PObj::CPtr<ISalesForceObject>>& records) const
    {
        records.clear();
        const auto start = std::chrono::steady_clock::now();
        PObj::CPtr<CQueryResult> page = query(text, PObj::CUnicodeString());
        for (int pages = 1;; pages++) {
            if (!page) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            for (int i = 0; i < page->records.Size(); i++)
                records.push_back(page->records[i]);
            if (page->done)
                return;
            if (page->queryLocator.IsEmpty())
                CSoapMessage::ThrowSoapException(nullptr, L"A query page is not the last and has no locator");
            if (pages >= MaxQueryPages || records.size() > MaxQueryRecords ||
                std::chrono::steady_clock::now() - start > MaxQueryTime)
                CSoapMessage::ThrowSoapException(nullptr, L"The query answered more than %d pages, %d records or "
                                                          L"for more than %d minutes",
                                                 MaxQueryPages, static_cast<int>(MaxQueryRecords),
                                                 static_cast<int>(MaxQueryTime.count()));
            const PObj::CUnicodeString locator = page->queryLocator;
            page = query(text, locator);
            if (page && !page->done && page->queryLocator == locator)
                CSoapMessage::ThrowSoapException(nullptr, L"A query page answered its own locator again");
        }
    }

    template <typename T>
    static void typed(const std::vector<PObj::CPtr<ISalesForceObject>>& records, PObj::CArray<PObj::CPtr<T>>& out)
    {
        out.DeleteAt(0, out.Size());
        for (const PObj::CPtr<ISalesForceObject>& record : records) {
            T* typedRecord = dynamic_cast<T*>(record.Ptr());
            // A record of another type than the query asked for is the server's wrong answer.
            if (!typedRecord)
                CSoapMessage::ThrowSoapException(nullptr, L"A record of another type than asked: %s",
                                                 record ? record->GetType().Ptr() : L"none");
            out.Add(PObj::CPtr<T>(typedRecord));
        }
    }

    std::vector<PObj::CPtr<ISalesForceObject>> getDuplicateObjects(int kind, const PObj::CUnicodeString& first,
                                                                   const PObj::CUnicodeString& middle,
                                                                   const PObj::CUnicodeString& last,
                                                                   const PObj::CUnicodeString& mobile) const
    {
        std::vector<PObj::CPtr<ISalesForceObject>> records;
        if (kind != SOT_Contact && kind != SOT_Lead) {
            POBJ_INTERNAL_ERROR();
            return records;
        }
        PObj::CArray<PObj::CUnicodeString> names;
        if (kind == SOT_Contact)
            CContactImpl::GetParameterNames(names);
        else
            CLeadImpl::GetParameterNames(names);
        const PObj::CUnicodeString condition = CreateDuplicateConditionExpression(first, middle, last, mobile);
        if (condition.IsEmpty())
            return records;
        PObj::CUnicodeString text = L"select Name, Id";
        for (int i = 0; i < names.Size(); i++)
            text += L", " + names[i];
        text += L" from " + PObj::CUnicodeString(kind == SOT_Contact ? L"Contact" : L"Lead") + L" where " + condition +
                L" order by Name";
        queryAllData(text, records);
        return records;
    }

    PObj::CUnicodeString createEntityInCampaign(const ISalesForceObject* record, int typeCode, const ICampaign* campaign)
    {
        PObj::CArray<PObj::CPtr<CSaveResult>> results;
        send(CCreateParser(), record, results);
        checkSaveResults(record, results);
        if (results.Size() != 1) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        const PObj::CUnicodeString newId = results[0]->success ? results[0]->id : PObj::CUnicodeString();
        if (campaign) {
            PObj::CUnicodeString campaignId;
            PObj::CArray<PObj::CPtr<ICampaign>> campaigns;
            GetAllCampaigns(campaigns);
            for (int i = 0; i < campaigns.Size() && campaignId.IsEmpty(); i++) {
                if (campaigns[i]->GetName() == campaign->GetName())
                    campaignId = campaigns[i]->GetId();
            }
            if (campaignId.IsEmpty())
                campaignId = createCampaign(campaign);
            for (int i = 0; i < results.Size(); i++) {
                if (typeCode == OT_Lead)
                    createCampaignMember(PObj::CUnicodeString(), results[i]->id, campaignId);
                else if (typeCode == OT_Contact)
                    createCampaignMember(results[i]->id, PObj::CUnicodeString(), campaignId);
                else
                    POBJ_INTERNAL_ERROR();
            }
        }
        return newId;
    }

    PObj::CUnicodeString createCampaign(const ICampaign* campaign)
    {
        PObj::CArray<PObj::CPtr<CSaveResult>> results;
        send(CCreateParser(), campaign, results);
        checkSaveResults(results, nullptr);
        if (results.Size() != 1) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return results[0]->id;
    }

    void createCampaignMember(const PObj::CUnicodeString& contactId, const PObj::CUnicodeString& leadId,
                              const PObj::CUnicodeString& campaignId)
    {
        if (campaignId.IsEmpty() || contactId.IsEmpty() == leadId.IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CPtr<CCampaignMember> member = new CCampaignMember;
        member->Field(CCampaignMember::CampaignId) = campaignId;
        member->Field(CCampaignMember::ContactId) = contactId;
        member->Field(CCampaignMember::LeadId) = leadId;
        PObj::CArray<PObj::CPtr<CSaveResult>> results;
        send(CCreateParser(), member.Ptr(), results);
        checkSaveResults(results, nullptr);
    }

    // The display name is taken only when a save failed (some records have none), else the type
    // and the id name the record.
    static void checkSaveResults(const ISalesForceObject* record, const PObj::CArray<PObj::CPtr<CSaveResult>>& results)
    {
        for (int i = 0; i < results.Size(); i++) {
            if (!results[i]->success) {
                PObj::CUnicodeString name;
                const CSalesForceObjectImpl* base = dynamic_cast<const CSalesForceObjectImpl*>(record);
                const PObj::CUnicodeString type = record->GetType();
                if (base && type != PObj::CUnicodeString(L"Account") && type != PObj::CUnicodeString(L"CampaignMember") &&
                    type != PObj::CUnicodeString(L"Attachment"))
                    name = base->GetObjectNameForErrorMessage();
                if (name.IsEmpty())
                    name = type + L" " + record->GetId();
                checkSaveResults(results, &name);
            }
        }
    }

    static void checkSaveResults(const PObj::CArray<PObj::CPtr<CSaveResult>>& results, const PObj::CUnicodeString* name)
    {
        PObj::CUnicodeString texts;
        bool success = true;
        for (int i = 0; i < results.Size(); i++) {
            for (int e = 0; e < results[i]->errors.Size(); e++) {
                if (!texts.IsEmpty())
                    texts += L"\r\n";
                texts += results[i]->errors[e]->Message();
            }
            success = success && results[i]->success;
            if (success)
                continue;
            if (name)
                PObj::GenerateCheck(MSG_ST_SALESFORCE_ERROR_DURING_CARD_EXPORT, *name, texts, PObj::CUnicodeString());
            PObj::GenerateCheck(MSG_ST_SALESFORCE_ERROR, texts, PObj::CUnicodeString(), PObj::CUnicodeString());
        }
    }

    std::unique_ptr<CLoginResult> loginResult;
    HWND ownerWindow = nullptr;
};

PObj::CClassRegistrar<CSalesforceExportImpl> salesforceExportRegistrar(L"Salesforce.SalesforceExport");

}  // namespace

PObj::CUnicodeString SoqlLiteral(const PObj::CUnicodeString& value)
{
    PObj::CUnicodeString out = L"'";
    for (int i = 0; i < value.Length(); i++) {
        if (value[i] == L'\\' || value[i] == L'\'')
            out += L"\\";
        out += value[i];
    }
    return out + L"'";
}

PObj::CUnicodeString CreateDuplicateConditionExpression(const PObj::CUnicodeString& first, const PObj::CUnicodeString& middle,
                                                        const PObj::CUnicodeString& last, const PObj::CUnicodeString& mobile)
{
    std::vector<PObj::CUnicodeString> terms;
    if (!mobile.IsEmpty())
        terms.push_back(Comparison(L"MobilePhone", mobile));
    if (!last.IsEmpty()) {
        const PObj::CUnicodeString lastName = Comparison(L"LastName", last);
        if (first.IsEmpty()) {
            terms.push_back(lastName);
        } else {
            const PObj::CUnicodeString pair = Group(lastName + L" AND " + Comparison(L"FirstName", first));
            if (middle.IsEmpty())
                terms.push_back(pair);
            else
                terms.push_back(Group(pair + L" OR " + Group(lastName + L" AND " + Comparison(L"FirstName", first + L" " + middle))));
        }
    }
    PObj::CUnicodeString condition;
    for (const PObj::CUnicodeString& term : terms)
        condition += condition.IsEmpty() ? term : L" OR " + term;
    return condition;
}

}  // namespace Salesforce
