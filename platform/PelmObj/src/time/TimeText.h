// Formatting of broken-down times, shared by the sources of this folder.
#pragma once

#include "PObj/Strings.h"
#include "PObj/Time.h"

namespace PObj {

// Formats the fields with wcsftime's format: in the C locale's texts when cLocaleText is set, else
// in the process locale's; isDaylight as std::tm's tm_isdst (-1 lets the library decide).
CUnicodeString FormatTimeFields(const SYSTEMTIME& fields, const wchar_t* format, bool cLocaleText, int isDaylight);

}  // namespace PObj
