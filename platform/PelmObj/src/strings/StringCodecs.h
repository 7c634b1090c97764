// Conversions between wide strings and code pages, and wide formatting (internal to the core).
#pragma once

#include <cstdarg>

#include "PObj/Strings.h"

namespace PObj {

CUnicodeString DecodeCodePage(const char* text, int length, unsigned codePage);
CString EncodeCodePage(const wchar_t* text, int length, unsigned codePage);
// printf-style formatting in which "%s" takes a wide string and "%S" a byte string (UTF-8).
CUnicodeString FormatWide(const wchar_t* format, va_list args);

}  // namespace PObj
