// A background colour of its own for every paragraph style name, for showing all styles at once.
#pragma once

#include <cstdint>

#include "PObj/Strings.h"

// The colour (COLORREF) of the style name: the next one of a fixed table of 255 the first time the
// name is asked for, the same one afterwards for the life of the process. Main thread only.
PELM_EXPORT uint32_t GetStyleBackgroundColor(const PObj::CUnicodeString& name);
