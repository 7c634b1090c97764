// Conversions between wide strings and code pages, and wide formatting (internal to the core).
#pragma once

#include <cstdarg>

#include "PObj/Strings.h"

namespace PObj {

CUnicodeString DecodeCodePage(const char* text, int length, unsigned codePage);
CString EncodeCodePage(const wchar_t* text, int length, unsigned codePage);
// printf-style formatting in which "%s" takes a wide string and "%S" a byte string (UTF-8).
CUnicodeString FormatWide(const wchar_t* format, va_list args);
// Whether DecodeCodePage and EncodeCodePage convert the code page (else they substitute).
bool KnowsCodePage(unsigned codePage);
// Letter case of wide characters as the strings fold it (independent of the process's locale).
wchar_t FoldLower(wchar_t c);
wchar_t FoldUpper(wchar_t c);

}  // namespace PObj
