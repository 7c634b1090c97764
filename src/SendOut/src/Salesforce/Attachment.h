// The attachment record of the CRM service: a named file of bytes belonging to a parent record;
// the bytes travel as Base64 text in "Body".
#pragma once

#include "Salesforce/SalesforceObject.h"

namespace Salesforce {

class PELM_EXPORT CAttachment : public ISalesForceObject, public CSalesForceObjectImpl {
public:
    CAttachment();
    static PObj::CUnicodeString GetTypeName();
    static void GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names);

    PObj::CUnicodeString GetType() const override { return typeName; }
    PObj::CUnicodeString GetId() const override { return id; }
    void SetId(const PObj::CUnicodeString& value) override { id = value; }
    void CreateXmlNode(CXMLNode* parent) const override;
    // Not supported: an internal error.
    PObj::CUnicodeString GetObjectNameForErrorMessage() const override;
    virtual PObj::CUnicodeString GetName() const { return name; }
    virtual void SetName(const PObj::CUnicodeString& value) { name = value; }
    void Serialize(PObj::CArchive& archive) override;
    // Loads the record; "Id", "type", "Body" and "ParentId" are required. A "Body" that is no
    // well-formed Base64 raises "Invalid parameter node value: %s".
    void Create(const CXMLNode* element);
    void createBodyFromString(const PObj::CUnicodeString& text);
    PObj::CUnicodeString createBodyString() const;

    PObj::CArray<unsigned char> body;
    int bodyLength = -1;
    PObj::CUnicodeString connectionReceivedId;
    PObj::CUnicodeString connectionSentId;
    PObj::CUnicodeString contentType;
    PObj::CUnicodeString description;
    bool partnerShared = false;
    bool isPrivate = false;
    PObj::CUnicodeString ownerId;
    PObj::CUnicodeString parentId;
};

}  // namespace Salesforce
