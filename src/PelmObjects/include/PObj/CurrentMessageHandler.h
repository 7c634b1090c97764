// The message handler that is current now, for handlers that pass what they do not show to the
// one they replaced.
#pragma once

#include "PObj/Object.h"

namespace PObj {

// The handler that shows messages and warnings now (the core's default when none was installed).
POBJ_API CMessageHandler* GetCurrentMessageHandler();

}  // namespace PObj
