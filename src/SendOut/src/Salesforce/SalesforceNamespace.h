// The namespace prefix of the CRM service's record elements.
#pragma once

#include "PObj/Strings.h"

namespace Salesforce {

class PELM_EXPORT CSalesForceObjectImpl {
public:
    // "sf".
    static PObj::CUnicodeString GetSfNameSpaceName();
    // The prefix, a colon and the name: "Id" gives "sf:Id".
    static PObj::CUnicodeString CreateParamWithSfNameSpace(const PObj::CUnicodeString& name);
    // "sf:type".
    static PObj::CUnicodeString GetTypeParameterName();
};

}  // namespace Salesforce
