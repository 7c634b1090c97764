// Conversion of bytes in a code page into UTF-16 text, Win32 style, and the check error of text
// that is not valid in its code page.
#pragma once

#include "PObj/Object.h"

enum : DWORD {
    MB_ERR_INVALID_CHARS = 0x00000008,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_NO_UNICODE_TRANSLATION = 1113,
};

extern "C++" {
// Converts count bytes (-1: up to and including a zero byte) into UTF-16 code units, one per wchar_t
// element; a wideCount of 0 asks for the number of elements needed. Code pages 1200 and 1201 read
// UTF-16 in either byte order (an odd byte count is invalid input); any other code page converts as
// PObj::CString::ToUnicode does. With MB_ERR_INVALID_CHARS invalid input (an odd UTF-16 byte count,
// an unpaired surrogate, malformed UTF-8) fails with ERROR_NO_UNICODE_TRANSLATION; without it, it
// becomes U+FFFD. Answers the number of elements written, 0 on failure (last error set).
// Whether the conversions know the code page: 0 (default), 1 (OEM), 3 (thread), 1200, 1201, 65001,
// and every code page the system's converters know by its number ("CP1251", "CP932").
POBJ_API BOOL IsValidCodePage(UINT codePage);
POBJ_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int count, wchar_t* wide,
                                 int wideCount);
}

namespace PObj {
POBJ_API extern const CError ERR_BAD_TEXT_FILE;  // "%0 is not a valid text file."
}  // namespace PObj
