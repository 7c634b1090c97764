#include "Salesforce/SalesforceObject.h"

namespace Salesforce {

namespace {

// The text of a required direct child; the missing-parameter exception when it is absent.
PObj::CUnicodeString Required(const CXMLNode* element, const PObj::CUnicodeString& child)
{
    PObj::CUnicodeString value;
    if (!CSoapMessage::TryGetParameter(child, value, element))
        CSoapMessage::ThrowSoapException(nullptr, L"%s", (PObj::CUnicodeString(L"Missing parameter node: ") + child).Ptr());
    return value;
}

}  // namespace

PObj::CUnicodeString CSalesForceObjectImpl::GetSfNameSpaceName()
{
    return L"sf";
}

PObj::CUnicodeString CSalesForceObjectImpl::CreateParamWithSfNameSpace(const PObj::CUnicodeString& elementName)
{
    return GetSfNameSpaceName() + L":" + elementName;
}

PObj::CUnicodeString CSalesForceObjectImpl::GetTypeParameterName()
{
    return CreateParamWithSfNameSpace(L"type");
}

void CSalesForceObjectImpl::Create(const PObj::CUnicodeString& type, const PObj::CUnicodeString& newId,
                                   const PObj::CUnicodeString& newName)
{
    typeName = type;
    id = newId;
    name = newName;
}

void CSalesForceObjectImpl::Create(const PObj::CUnicodeString& type, const PObj::CUnicodeString& newName)
{
    Create(type, PObj::CUnicodeString(), newName);
}

void CSalesForceObjectImpl::Create(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const PObj::CUnicodeString readId = Required(element, CreateParamWithSfNameSpace(L"Id"));
    PObj::CUnicodeString readName;
    CSoapMessage::TryGetParameter(CreateParamWithSfNameSpace(L"Name"), readName, element);
    const PObj::CUnicodeString readType = Required(element, GetTypeParameterName());
    Create(readType, readId, readName);
}

void CSalesForceObjectImpl::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring())
        archive << id << typeName << name;
    else
        archive >> id >> typeName >> name;
}

CXMLNode* CSalesForceObjectImpl::CreateBaseXmlNode(CXMLNode* parent) const
{
    if (!parent) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    CXMLNode* record = parent->AddChildNode(L"sObjects", L"");
    CSoapMessage::SetStringParameter(GetTypeParameterName(), typeName, record);
    if (!id.IsEmpty())
        CSoapMessage::SetStringParameter(CreateParamWithSfNameSpace(L"Id"), id, record);
    return record;
}

CXMLNode* CSalesForceObjectImpl::CreateBaseXmlNodeWithName(CXMLNode* parent) const
{
    if (!parent) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    CXMLNode* record = parent->AddChildNode(L"sObjects", L"");
    CSoapMessage::SetStringParameter(GetTypeParameterName(), typeName, record);
    CSoapMessage::SetStringParameter(CreateParamWithSfNameSpace(L"Name"), name, record);
    return record;
}

CSaveResult::CSaveResult(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    id = Required(element, L"id");
    if (!CSoapMessage::TryGetParameter(L"success", success, element))
        CSoapMessage::ThrowSoapException(nullptr, L"Missing parameter node: success");
    for (const CXMLNode* error = element->FindDescendant(L"errors", true); error;
         error = error->FindNextNode(L"errors", true))
        errors.Add(PObj::CPtr<CSalesForceError>(new CSalesForceError(error)));
}

}  // namespace Salesforce
