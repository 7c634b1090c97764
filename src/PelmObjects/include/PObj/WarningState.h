// Whether a warning box is up: callers that must not start work behind a shown warning ask it.
#pragma once

#include "PObj/Object.h"

namespace PObj {

// Whether a warning is being shown on this thread (Warning has not returned yet).
POBJ_API bool IsInsideWarning();

}  // namespace PObj
