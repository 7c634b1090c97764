// The call entry of the SOAP support: posts a request envelope to the service and reads its answer.
#pragma once

#include "PObj/Base.h"
#include "SoapSupport/SoapMessage.h"

namespace Salesforce {

// The error of an answer whose response type the call does not know (no call raises it yet).
extern PELM_EXPORT const PObj::CError ERR_ST_SALESFORCE_UNKNOWN_RESPONCE_TYPE;

// Posts the request's UTF-8 form with the header lines (HTTPS with certificate checks; plain http
// only to the loopback address) and parses the answer into the response: HTTP 200, or 500 with a
// fault body. Any other answer or a failed transfer raises ERR_ST_SOAP_EXCEPTION with a one-line
// reason; an answer that is not valid UTF-8 or no envelope raises ERR_ST_INVALID_SOAP_MESSAGE with
// the reason as cause. The window is not used.
PELM_EXPORT void ExecuteSoapCall(const PObj::CUnicodeString& endpoint, const CSoapMessage& request,
                                 CSoapMessage& response, const PObj::CArray<PObj::CUnicodeString>& headerLines,
                                 HWND window);

}  // namespace Salesforce
