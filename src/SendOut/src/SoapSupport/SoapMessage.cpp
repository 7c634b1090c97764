#include "SoapSupport/SoapMessage.h"

#include "Salesforce/SalesforceObject.h"

namespace Salesforce {

namespace {

const PObj::CError ERR_ST_INVALID_SOAP_MESSAGE(L"ERR_ST_INVALID_SOAP_MESSAGE");
const PObj::CError ERR_ST_SOAP_EXCEPTION(L"ERR_ST_SOAP_EXCEPTION");
const PObj::CError MSG_ST_SALESFORCE_ERROR(L"MSG_ST_SALESFORCE_ERROR");

const wchar_t* const salesforceErrorCodesTable[] = {
    L"API_CURRENTLY_DISABLED", L"API_DISABLED_FOR_ORG", L"CANT_ADD_STANDADRD_PORTAL_USER_TO_TERRITORY",
    L"CANT_ADD_STANDARD_PORTAL_USER_TO_TERRITORY", L"CIRCULAR_OBJECT_GRAPH", L"CLIENT_NOT_ACCESSIBLE_FOR_USER",
    L"CLIENT_REQUIRE_UPDATE_FOR_USER", L"CUSTOM_METADATA_LIMIT_EXCEEDED", L"DUPLICATE_VALUE",
    L"EMAIL_BATCH_SIZE_LIMIT_EXCEEDED", L"EMAIL_TO_CASE_INVALID_ROUTING", L"EMAIL_TO_CASE_LIMIT_EXCEEDED",
    L"EMAIL_TO_CASE_NOT_ENABLED", L"EXCEEDED_ID_LIMIT", L"EXCEEDED_LEAD_CONVERT_LIMIT", L"EXCEEDED_MAX_SIZE_REQUEST",
    L"EXCEEDED_MAX_TYPES_LIMIT", L"EXCEEDED_QUOTA", L"FUNCTIONALITY_NOT_ENABLED", L"FUNCTIONALITY_TEMPORARILY_UNAVAILABLE",
    L"INACTIVE_OWNER_OR_USER", L"INACTIVE_PORTAL", L"INSUFFICIENT_ACCESS", L"INVALID_ASSIGNMENT_RULE",
    L"INVALID_BATCH_SIZE", L"INVALID_CLIENT", L"INVALID_CROSS_REFERENCE_KEY", L"INVALID_FIELD",
    L"INVALID_FILTER_LANGUAGE", L"INVALID_FILTER_VALUE", L"INVALID_ID_FIELD", L"INVALID_LOCALE_LANGUAGE",
    L"INVALID_LOCATOR", L"INVALID_LOGIN", L"INVALID_NEW_PASSWORD", L"INVALID_OPERATION",
    L"INVALID_OPERATION_WITH_EXPIRED_PASSWORD", L"INVALID_QUERY_FILTER_OPERATOR", L"INVALID_QUERY_LOCATOR",
    L"INVALID_QUERY_SCOPE", L"INVALID_REPLICATION_DATE", L"INVALID_SEARCH", L"INVALID_SEARCH_SCOPE",
    L"INVALID_SESSION_ID", L"INVALID_SOAP_HEADER", L"INVALID_SSO_GATEWAY_URL", L"INVALID_TYPE",
    L"INVALID_TYPE_FOR_OPERATION", L"JSON_PARSER_ERROR", L"LIMIT_EXCEEDED", L"LOGIN_CHALLENGE_ISSUED",
    L"LOGIN_CHALLENGE_PENDING", L"LOGIN_DURING_RESTRICTED_DOMAIN", L"LOGIN_DURING_RESTRICTED_TIME",
    L"LOGIN_MUST_USE_SECURITY_TOKEN", L"MALFORMED_ID", L"MALFORMED_QUERY", L"MALFORMED_SEARCH", L"MISSING_ARGUMENT",
    L"NOT_MODIFIED", L"NO_SOFTPHONE_LAYOUT", L"NUMBER_OUTSIDE_VALID_RANGE", L"OPERATION_TOO_LARGE",
    L"ORG_IN_MAINTENANCE", L"ORG_IS_DOT_ORG", L"ORG_LOCKED", L"ORG_NOT_OWNED_BY_INSTANCE", L"PASSWORD_LOCKOUT",
    L"PORTAL_NO_ACCESS", L"QUERY_TIMEOUT", L"QUERY_TOO_COMPLICATED", L"REQUEST_LIMIT_EXCEEDED",
    L"REQUEST_RUNNING_TOO_LONG", L"SERVER_UNAVAILABLE", L"SSO_SERVICE_DOWN", L"TOO_MANY_APEX_REQUESTS",
    L"TRIAL_EXPIRED", L"UNKNOWN_EXCEPTION", L"UNSUPPORTED_API_VERSION", L"UNSUPPORTED_CLIENT",
    L"UNSUPPORTED_MEDIA_TYPE", L"XML_PARSER_ERROR"};
static_assert(sizeof(salesforceErrorCodesTable) / sizeof(salesforceErrorCodesTable[0]) == 82, "82 rows");

bool NameIs(const CXMLNode* node, const wchar_t* name)
{
    return node->Name().CompareNoCase(name) == 0;
}

}  // namespace

// --- the envelope exception -----------------------------------------------------------------------

CEnvelopeException::~CEnvelopeException()
{
    if (cause)
        cause->Delete();
}

void CEnvelopeException::SetCause(PObj::CException* newCause)
{
    if (newCause == cause)
        return;
    PObj::CException* old = cause;
    cause = newCause;
    if (newCause)
        causeText = PObj::CUnicodeString();
    if (old)
        old->Delete();
}

PObj::CException* CEnvelopeException::DetachCause()
{
    PObj::CException* detached = cause;
    cause = nullptr;
    return detached;
}

PObj::CUnicodeString CEnvelopeException::CauseMessage() const
{
    if (!causeText.IsEmpty())
        return causeText;
    return cause ? cause->MessageText() : PObj::CUnicodeString();
}

// --- the message ----------------------------------------------------------------------------------

void CSoapMessage::Clear()
{
    delete envelope;
    envelope = body = header = nullptr;
}

CXMLNode* CSoapMessage::Detach()
{
    CXMLNode* detached = envelope;
    envelope = body = header = nullptr;
    return detached;
}

void CSoapMessage::Initialize(const PObj::CUnicodeString& nameSpace, const PObj::CUnicodeString& operation,
                              bool withHeader)
{
    Clear();
    envelope = new CXMLNode(L"soapenv:Envelope");
    envelope->SetAttribute(L"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance");
    envelope->SetAttribute(L"xmlns:xsd", L"http://www.w3.org/2001/XMLSchema");
    envelope->SetAttribute(L"xmlns:soapenv", L"http://schemas.xmlsoap.org/soap/envelope/");
    if (withHeader) {
        header = envelope->AddChildNode(L"soapenv:Header", L"");
        header->SetAttribute(L"xmlns", nameSpace);
    }
    CXMLNode* soapBody = envelope->AddChildNode(L"soapenv:Body", L"");
    body = soapBody->AddChildNode(operation, L"");
    body->SetAttribute(L"xmlns", nameSpace);
}

void CSoapMessage::Parse(const PObj::CUnicodeString& text)
{
    CXMLParser parser;
    try {
        parser.ParseString(text);
    } catch (CXMLParserException* e) {
        ThrowSoapException(e);
    }
    CXMLNode* top = parser.Root()->First();
    if (!top)
        ThrowSoapException(nullptr, L"Invalid empty message");
    if (!NameIs(top, L"env:Envelope") && !NameIs(top, L"soapenv:Envelope"))
        ThrowSoapException(top, L"Invalid envelope node");
    if (top->Next())
        ThrowSoapException(top->Next(), L"Trailing content after envelope node");
    CXMLNode* soapBody = top->FindChild(L"env:Body", false);
    if (!soapBody)
        soapBody = top->FindChild(L"soapenv:Body", false);
    if (!soapBody)
        ThrowSoapException(top, L"Missing SOAP message body");
    if (CXMLNode* second = soapBody->FindNextNode(soapBody->Name(), false))
        ThrowSoapException(second, L"Duplicate SOAP message body");
    CXMLNode* operation = soapBody->First();
    if (!operation)
        ThrowSoapException(soapBody, L"Missing message body");
    if (operation->Next())
        ThrowSoapException(operation->Next(), L"Duplicate message body");
    Clear();
    top->Detach();
    envelope = top;
    body = operation;
}

PObj::CUnicodeString CSoapMessage::ToStringUCS2() const
{
    if (!envelope) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return envelope->ToString();
}

PObj::CString CSoapMessage::ToStringUTF8() const
{
    const PObj::CUnicodeString text = ToStringUCS2();
    PObj::CString out("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    out += PObj::WideToUtf8(text.Ptr(), text.Length());
    return out;
}

const CXMLNode* CSoapMessage::getDestination(int destination) const
{
    const CXMLNode* node = destination == PD_Header ? header : destination == PD_Body ? body : nullptr;
    if (!node)
        POBJ_INTERNAL_ERROR();
    return node;
}

CXMLNode* CSoapMessage::getDestination(int destination)
{
    return const_cast<CXMLNode*>(static_cast<const CSoapMessage*>(this)->getDestination(destination));
}

const CXMLNode* CSoapMessage::FindParameter(const PObj::CUnicodeString& path, const CXMLNode* node)
{
    if (!node) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return node->FindDescendant(path, true);
}

const CXMLNode* CSoapMessage::FindParameter(const PObj::CUnicodeString& path, int destination) const
{
    return FindParameter(path, getDestination(destination));
}

CXMLNode* CSoapMessage::OpenParameter(const PObj::CUnicodeString& path, CXMLNode* node)
{
    if (!node) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CArray<PObj::CUnicodeString> parts;
    if (path.Find(L'\\') < 0)
        parts.Add(path);
    else
        StringTools::Split(path, L'\\', parts);
    for (int i = 0; i < parts.Size(); i++) {
        if (parts[i].IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        CXMLNode* child = node->FindChild(parts[i], true);
        node = child ? child : node->AddChildNode(parts[i], L"");
    }
    return node;
}

CXMLNode* CSoapMessage::OpenParameter(const PObj::CUnicodeString& path, int destination)
{
    return OpenParameter(path, getDestination(destination));
}

PObj::CUnicodeString CSoapMessage::valueText(const CXMLNode* element)
{
    if (element->First())
        ThrowSoapException(element, L"Invalid parameter node (contains children)");
    return element->CalculateInnerText();
}

bool CSoapMessage::TryGetParameter(const PObj::CUnicodeString& path, PObj::CUnicodeString& value, const CXMLNode* node)
{
    const CXMLNode* element = FindParameter(path, node);
    if (!element)
        return false;
    value = valueText(element);
    return true;
}

bool CSoapMessage::TryGetParameter(const PObj::CUnicodeString& path, int& value, const CXMLNode* node)
{
    const CXMLNode* element = FindParameter(path, node);
    if (!element)
        return false;
    const PObj::CUnicodeString text = valueText(element);
    int number = 0;
    if (text.IsEmpty() || !text.Value(number, 10))
        ThrowSoapException(element, L"Invalid parameter node value: %s", text.Ptr());
    value = number;
    return true;
}

bool CSoapMessage::TryGetParameter(const PObj::CUnicodeString& path, bool& value, const CXMLNode* node)
{
    const CXMLNode* element = FindParameter(path, node);
    if (!element)
        return false;
    PObj::CUnicodeString text = valueText(element);
    text.Trim();
    // The lexical forms of the XML Schema boolean type.
    if (text == PObj::CUnicodeString(L"true") || text == PObj::CUnicodeString(L"1"))
        value = true;
    else if (text == PObj::CUnicodeString(L"false") || text == PObj::CUnicodeString(L"0"))
        value = false;
    else
        ThrowSoapException(element, L"Invalid parameter node value: %s", text.Ptr());
    return true;
}

bool CSoapMessage::TryGetParameter(const PObj::CUnicodeString& path, PObj::CTime& value, const CXMLNode* node)
{
    const CXMLNode* element = FindParameter(path, node);
    if (!element)
        return false;
    const PObj::CUnicodeString text = valueText(element);
    PObj::CTime time;
    if (!StringTools::DateFromSOAPString(text, time))
        ThrowSoapException(element, L"Invalid parameter node value: %s", text.Ptr());
    value = time;
    return true;
}

bool CSoapMessage::TryGetParameter(const PObj::CUnicodeString& path, PObj::CTime& value, int destination) const
{
    return TryGetParameter(path, value, getDestination(destination));
}

void CSoapMessage::GetParameter(const PObj::CUnicodeString& path, PObj::CUnicodeString& value, int destination) const
{
    if (!TryGetParameter(path, value, getDestination(destination)))
        ThrowSoapException(nullptr, L"%s", (PObj::CUnicodeString(L"Missing parameter node: ") + path).Ptr());
}

void CSoapMessage::GetParameters(const PObj::CUnicodeString& path, PObj::CArray<PObj::CUnicodeString>& values,
                                 const CXMLNode* node)
{
    values.DeleteAt(0, values.Size());
    const CXMLNode* element = FindParameter(path, node);
    for (; element; element = element->FindNextNode(element->Name(), true))
        values.Add(valueText(element));
}

void CSoapMessage::SetStringParameter(const PObj::CUnicodeString& path, const PObj::CUnicodeString& value, CXMLNode* node)
{
    if (CXMLNode* element = OpenParameter(path, node))
        element->SetText(value);
}

void CSoapMessage::SetParameter(const PObj::CUnicodeString& path, const PObj::CTime& value, int destination)
{
    SetStringParameter(path, StringTools::SOAPStringFromDate(value), getDestination(destination));
}

bool CSoapMessage::HasFault() const
{
    return body && (NameIs(body, L"soap:Fault") || NameIs(body, L"soapenv:Fault") || NameIs(body, L"env:Fault"));
}

void CSoapMessage::CheckFault() const
{
    if (!HasFault())
        return;
    PObj::CUnicodeString text;
    TryGetParameter(L"faultstring", text, body);
    PObj::GenerateCheck(ERR_ST_SOAP_EXCEPTION, text, PObj::CUnicodeString(), PObj::CUnicodeString());
}

void CSoapMessage::ThrowSoapException(PObj::CException* cause)
{
    CEnvelopeException* exception =
        new CEnvelopeException(ERR_ST_INVALID_SOAP_MESSAGE, PObj::CUnicodeString(), PObj::CUnicodeString(), PObj::CUnicodeString());
    exception->SetCause(cause);
    throw exception;
}

void CSoapMessage::ThrowSoapException(const CXMLNode* node, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PObj::CUnicodeString detail;
    detail.FormatV(format, arguments);
    va_end(arguments);
    if (node)
        detail = node->Address() + L": " + detail;
    ThrowSoapException(new CXMLParserException(L"%s", detail.Ptr()));
}

// --- faults of the partner API --------------------------------------------------------------------

void CheckSalesforceFault(const CSoapMessage& message)
{
    if (!message.HasFault())
        return;
    PObj::CUnicodeString text;
    CSoapMessage::TryGetParameter(L"faultstring", text, message.Body());
    PObj::GenerateCheck(MSG_ST_SALESFORCE_ERROR, text, PObj::CUnicodeString(), PObj::CUnicodeString());
}

int GetSalesforceExceptionCode(const CSoapMessage& message)
{
    PObj::CUnicodeString code;
    CSoapMessage::TryGetParameter(L"faultcode", code, message.Body());
    code.Replace((CSalesForceObjectImpl::GetSfNameSpaceName() + L":").Ptr(), L"");
    for (int row = 0; row < 82; row++) {
        if (code.CompareNoCase(salesforceErrorCodesTable[row]) == 0)
            return row;
    }
    return 82;
}

PObj::CUnicodeString GetSalesforceExceptionMessage(const CSoapMessage& message)
{
    PObj::CUnicodeString text;
    CSoapMessage::TryGetParameter(CSalesForceObjectImpl::CreateParamWithSfNameSpace(L"exceptionMessage"), text,
                                  message.Body());
    return text;
}

CSalesForceError::CSalesForceError(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CSoapMessage::GetParameters(L"fields", fields, element);
    for (const wchar_t* child : {L"message", L"statusCode"}) {
        PObj::CUnicodeString text;
        if (!CSoapMessage::TryGetParameter(child, text, element))
            CSoapMessage::ThrowSoapException(nullptr, L"%s", (PObj::CUnicodeString(L"Missing parameter node: ") + child).Ptr());
        if (child[0] == L'm')
            message = text;
    }
}

}  // namespace Salesforce
