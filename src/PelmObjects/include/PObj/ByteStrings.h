// Text that arrives as bytes and is mostly UTF-8: file names and command-line arguments.
#pragma once

#include "PObj/Strings.h"

namespace PObj {

// Each byte of malformed UTF-8 becomes one of U+DC80 to U+DCFF (the byte plus U+DC00), which
// WideToUtf8 gives back as that byte, so that a name that is not UTF-8 opens as it was given.
POBJ_API CUnicodeString BytesToWide(const char* text, int length);

}  // namespace PObj
