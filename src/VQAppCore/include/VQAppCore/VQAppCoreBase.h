// The export mark of the application core's interface.
#pragma once

#include "PObj/Base.h"

#define VQAPPCORE_API PELM_EXPORT
