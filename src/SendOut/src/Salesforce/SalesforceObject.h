// What every record of the CRM service shares: the record interface, the implementation part that
// keeps type, id and name, the namespace prefix of record elements, and the result of saving one
// record.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "SoapSupport/SoapMessage.h"

namespace Salesforce {

class PELM_EXPORT ISalesForceObject : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetType() const = 0;
    virtual PObj::CUnicodeString GetId() const = 0;
    virtual void SetId(const PObj::CUnicodeString& id) = 0;
    ~ISalesForceObject() override {}
};

class PELM_EXPORT CSalesForceObjectImpl {
public:
    // Appends the record's complete "sObjects" element below the parent.
    virtual void CreateXmlNode(CXMLNode* parent) const = 0;
    virtual PObj::CUnicodeString GetObjectNameForErrorMessage() const = 0;

    void Create(const PObj::CUnicodeString& type, const PObj::CUnicodeString& id, const PObj::CUnicodeString& name);
    void Create(const PObj::CUnicodeString& type, const PObj::CUnicodeString& name);
    // Loads type, id and name from a record element ("Id" and "type" required, "Name" optional);
    // nothing changes when one is missing or malformed.
    void Create(const CXMLNode* element);
    // The id, the type name and the name, in that order.
    void Serialize(PObj::CArchive& archive);
    // A new "sObjects" element below the parent with the type, and the id when there is one.
    CXMLNode* CreateBaseXmlNode(CXMLNode* parent) const;
    // A new "sObjects" element below the parent with the type and the name (never the id).
    CXMLNode* CreateBaseXmlNodeWithName(CXMLNode* parent) const;

    // "sf".
    static PObj::CUnicodeString GetSfNameSpaceName();
    // The prefix, a colon and the name: "Id" gives "sf:Id".
    static PObj::CUnicodeString CreateParamWithSfNameSpace(const PObj::CUnicodeString& name);
    // "sf:type".
    static PObj::CUnicodeString GetTypeParameterName();

protected:
    ~CSalesForceObjectImpl() {}

    PObj::CUnicodeString typeName;
    PObj::CUnicodeString id;
    PObj::CUnicodeString name;
};

// The result of saving one record, from a "result" element of a create or update response.
class PELM_EXPORT CSaveResult : public virtual PObj::IObject {
public:
    explicit CSaveResult(const CXMLNode* element);

    bool success = false;
    PObj::CUnicodeString id;
    PObj::CArray<PObj::CPtr<CSalesForceError>> errors;
};

}  // namespace Salesforce
