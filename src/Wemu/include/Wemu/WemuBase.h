// Export macro of the Windows API layer.
#pragma once

#include "PObj/Base.h"

#define WEMU_API PELM_EXPORT
