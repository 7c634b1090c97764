// Locale-dependent string mapping of the port layer.
#pragma once

#include "PObj/Base.h"

typedef DWORD LCID;

enum : DWORD {
    LOCALE_INVARIANT = 0x007F,
    LOCALE_USER_DEFAULT = 0x0400,
    LOCALE_SYSTEM_DEFAULT = 0x0800,
    NORM_IGNORECASE = 0x0001,
    LCMAP_SORTKEY = 0x0400,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_FLAGS = 1004,
};

extern "C++" {
// Only sort keys (LCMAP_SORTKEY, optionally with NORM_IGNORECASE) are made here; any other mapping
// is an internal error and answers 0 with ERROR_CALL_NOT_IMPLEMENTED. The key follows the
// collation of the user's locale (LC_COLLATE) for the default locales and the code-point order for
// every other one. Its bytes are never zero until the terminating zero byte, which is counted. A
// source length of -1 takes the text up to its zero; a target size of 0 asks for the size. The
// target is a byte buffer passed as wchar_t*, as the Windows call has it.
POBJ_API int LCMapStringW(LCID locale, DWORD flags, const wchar_t* source, int sourceLength, wchar_t* target,
                          int targetSize);
}
