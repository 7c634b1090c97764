// Locale-dependent string mapping of the port layer.
#pragma once

#include "PObj/Base.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

enum : DWORD {
    LOCALE_INVARIANT = 0x007F,
    LOCALE_USER_DEFAULT = 0x0400,
    LOCALE_SYSTEM_DEFAULT = 0x0800,
    NORM_IGNORECASE = 0x0001,
    LCMAP_SORTKEY = 0x0400,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_FLAGS = 1004,
    LOCALE_NOUSEROVERRIDE = 0x80000000u,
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
// Locale information from the layer's own table (no installed locales are read): the locales of
// English (United States), Russian, Dari, Spanish, Croatian, Chinese (PRC), Serbian and Danish with
// the kinds of information the layer offers for each. The neutral locale 0, LOCALE_SYSTEM_DEFAULT and
// LOCALE_USER_DEFAULT are English (United States); a language-neutral identifier or one of a
// sub-language without a row is its language's main locale; the sort identifier (bits 16 to 19)
// changes nothing; LOCALE_NOUSEROVERRIDE is ignored. Answers the characters with the terminator
// (asked for the size when size is 0); 0 with ERROR_INVALID_PARAMETER for a locale it does not know,
// ERROR_INVALID_FLAGS for a kind of information the locale has not, ERROR_INSUFFICIENT_BUFFER for a
// buffer too small.
POBJ_API int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int size);
}
