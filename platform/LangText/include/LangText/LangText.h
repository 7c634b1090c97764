// Unicode conversions and language identifiers (libLangText).
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Strings.h"

#define LANGTEXT_API __attribute__((visibility("default")))

namespace Unicode {
// The UTF-8 form of a text of UTF-16 code units; unpaired surrogates become U+FFFD.
LANGTEXT_API void Utf16ToUtf8(const PObj::CUnicodeString& text, PObj::CString& out);
// UTF-8 as UTF-16 code units; malformed input becomes U+FFFD.
LANGTEXT_API void Utf8ToUtf16(const PObj::CString& text, PObj::CUnicodeString& out);
}  // namespace Unicode

namespace Languages {
// The system language identifier (Windows LANGID) of a language tag such as "en", "de-DE" or
// "zh_Hant"; 0 for an unknown tag.
LANGTEXT_API uint16_t GetIdFromIso(const PObj::CUnicodeString& tag, bool strict = false);

// The primary language of an identifier (its low ten bits).
LANGTEXT_API uint16_t GetPrimaryLanguage(uint16_t id);
// The identifier of a language by its English name, ignoring case and blanks ("English",
// "PortugueseBrazilian", "User" for the user's own languages); 0 for an unknown name.
LANGTEXT_API uint16_t GetId(const char* name);
// Every identifier known here, ascending.
LANGTEXT_API void GetValidIds(PObj::CArray<uint16_t>& ids);
LANGTEXT_API bool IsValidId(uint16_t id);
// The English name of an identifier; empty for an unknown one.
LANGTEXT_API PObj::CUnicodeString GetDisplayName(uint16_t id);

// The language of a locale name such as "de_DE.UTF-8" or "sr_RS@latin" (codeset and modifier are
// dropped; a region not in the table gives its language); 0 for "C", "POSIX", an empty or an unknown
// name.
LANGTEXT_API uint16_t GetIdFromLocaleName(const char* locale);
// The user's default language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty; 0 when that names no known language.
LANGTEXT_API uint16_t GetUserDefaultLanguage();
// The system's default language: the base locale of the session, LANG; 0 when it names no known
// language.
LANGTEXT_API uint16_t GetSystemDefaultLanguage();
}  // namespace Languages
