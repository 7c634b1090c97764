// The SOAP 1.1 envelope of the CRM export: requests built by parameter paths, responses parsed
// and read by the same paths, the envelope exception and the partner API's fault readers.
#pragma once

#include "PObj/Object.h"
#include "SoapSupport/XMLParser.h"

namespace Salesforce {

enum TParameterDestination { PD_Header = 0, PD_Body = 1 };

// A malformed response: ERR_ST_INVALID_SOAP_MESSAGE with the detail as its cause.
class PELM_EXPORT CEnvelopeException : public PObj::CCheckException {
public:
    CEnvelopeException(const PObj::CError& error, const PObj::CUnicodeString& p1, const PObj::CUnicodeString& p2,
                       const PObj::CUnicodeString& p3)
        : PObj::CCheckException(error, p1, p2, p3)
    {
    }
    ~CEnvelopeException() override;
    void SetCause(PObj::CException* newCause);
    PObj::CException* DetachCause();
    PObj::CUnicodeString CauseMessage() const;
    void SetCauseMessage(const PObj::CUnicodeString& text) { causeText = text; }

private:
    PObj::CException* cause = nullptr;
    PObj::CUnicodeString causeText;
};

class PELM_EXPORT CSoapMessage {
public:
    CSoapMessage() {}
    explicit CSoapMessage(const PObj::CUnicodeString& text) { Parse(text); }
    ~CSoapMessage() { Clear(); }
    CSoapMessage(const CSoapMessage&) = delete;
    CSoapMessage& operator=(const CSoapMessage&) = delete;

    void Clear();
    CXMLNode* Detach();
    void Initialize(const PObj::CUnicodeString& nameSpace, const PObj::CUnicodeString& operation, bool withHeader);
    void Parse(const PObj::CUnicodeString& text);
    PObj::CUnicodeString ToStringUCS2() const;
    // The declaration line, CR LF, then the envelope as UTF-8 without byte-order mark.
    PObj::CString ToStringUTF8() const;

    CXMLNode* getDestination(int destination);
    const CXMLNode* getDestination(int destination) const;
    const CXMLNode* FindParameter(const PObj::CUnicodeString& path, int destination) const;
    static const CXMLNode* FindParameter(const PObj::CUnicodeString& path, const CXMLNode* node);
    CXMLNode* OpenParameter(const PObj::CUnicodeString& path, int destination);
    static CXMLNode* OpenParameter(const PObj::CUnicodeString& path, CXMLNode* node);

    static bool TryGetParameter(const PObj::CUnicodeString& path, PObj::CUnicodeString& value, const CXMLNode* node);
    static bool TryGetParameter(const PObj::CUnicodeString& path, int& value, const CXMLNode* node);
    static bool TryGetParameter(const PObj::CUnicodeString& path, bool& value, const CXMLNode* node);
    static bool TryGetParameter(const PObj::CUnicodeString& path, PObj::CTime& value, const CXMLNode* node);
    bool TryGetParameter(const PObj::CUnicodeString& path, PObj::CTime& value, int destination) const;
    void GetParameter(const PObj::CUnicodeString& path, PObj::CUnicodeString& value, int destination) const;
    static void GetParameters(const PObj::CUnicodeString& path, PObj::CArray<PObj::CUnicodeString>& values,
                              const CXMLNode* node);
    static void SetStringParameter(const PObj::CUnicodeString& path, const PObj::CUnicodeString& value, CXMLNode* node);
    void SetParameter(const PObj::CUnicodeString& path, const PObj::CTime& value, int destination);

    bool HasFault() const;
    // Raises ERR_ST_SOAP_EXCEPTION with the fault string when the body is a fault.
    void CheckFault() const;
    const CXMLNode* Body() const { return body; }

    [[noreturn]] static void ThrowSoapException(PObj::CException* cause);
    [[noreturn]] static void ThrowSoapException(const CXMLNode* node, const wchar_t* format, ...);

private:
    // The element's value text: no child elements allowed.
    static PObj::CUnicodeString valueText(const CXMLNode* element);

    CXMLNode* envelope = nullptr;
    CXMLNode* body = nullptr;
    CXMLNode* header = nullptr;
};

// The partner API's faults.
PELM_EXPORT void CheckSalesforceFault(const CSoapMessage& message);
PELM_EXPORT int GetSalesforceExceptionCode(const CSoapMessage& message);
PELM_EXPORT PObj::CUnicodeString GetSalesforceExceptionMessage(const CSoapMessage& message);

// One error of a save result.
class PELM_EXPORT CSalesForceError : public virtual PObj::IObject {
public:
    explicit CSalesForceError(const CXMLNode* element);
    int StatusCode() const { return statusCode; }
    const PObj::CUnicodeString& Message() const { return message; }
    const PObj::CArray<PObj::CUnicodeString>& Fields() const { return fields; }

private:
    int statusCode = 165;
    PObj::CUnicodeString message;
    PObj::CArray<PObj::CUnicodeString> fields;
};

}  // namespace Salesforce
