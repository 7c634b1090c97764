// The suite's web links.
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace PelmLinks {

enum TPelmURL { PU_Statistics = 0 };

// The statistics endpoint: the installation's setting "StatisticsServiceUrl" (machine store,
// section "WebLinks"). There is no built-in address; anything but an http or https address with a
// host gives the empty text, and nothing is sent.
VQAPPCORE_API PObj::CUnicodeString GetSendStatisticsURL();
// Whether the text is an http or https address with a host.
VQAPPCORE_API bool IsWebAddress(const PObj::CUnicodeString& url);
// Not available here: raises the internal error.
VQAPPCORE_API void OpenLink(TPelmURL link);

}  // namespace PelmLinks
