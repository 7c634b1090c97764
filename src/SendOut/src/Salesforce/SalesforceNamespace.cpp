#include "SalesforceNamespace.h"

namespace Salesforce {

PObj::CUnicodeString CSalesForceObjectImpl::GetSfNameSpaceName()
{
    return L"sf";
}

PObj::CUnicodeString CSalesForceObjectImpl::CreateParamWithSfNameSpace(const PObj::CUnicodeString& name)
{
    return GetSfNameSpaceName() + L":" + name;
}

PObj::CUnicodeString CSalesForceObjectImpl::GetTypeParameterName()
{
    return CreateParamWithSfNameSpace(L"type");
}

}  // namespace Salesforce
