// Environment references in texts such as paths.
#pragma once

#include "PObj/Strings.h"

namespace PObj {

// The text with every "%NAME%" replaced by the value of the environment variable NAME. A name that
// is not set, an empty name ("%%") and a lone "%" stay as they are.
POBJ_API CUnicodeString ExpandEnvironmentStringsW(const CUnicodeString& text);

}  // namespace PObj
