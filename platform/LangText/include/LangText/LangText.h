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

namespace PObj {
class CUnicodeSet;
}

namespace Unicode {
// The characters named by a blank-separated list (runs of blanks count as one). A name is one of
// the character names of the library's table ("SPACE", "NewLine", "CARRY", "UNKNOWN", "TM",
// "<<", "Euro", ...), a number with the prefix "0x" (a code point below 0x10000), or a single
// character that stands for itself. Names that are none of these are left out. Some names stand
// for a few characters of one meaning ("SPACE" for every space character).
LANGTEXT_API PObj::CUnicodeSet CreateSetFromNames(const wchar_t* names);
}  // namespace Unicode

namespace Languages {
// The characters of a language by kind, from the locale data of its identifier. Each set is built
// on the first call for the identifier and kept for the life of the process; an identifier without
// locale data gives empty letter sets and the common punctuation, digits and number signs.
// The letters of the alphabet, capital and small.
LANGTEXT_API const PObj::CUnicodeSet& GetAlphabet(uint16_t id);
// Characters that may stand before a word (opening brackets and quotes) and after it (closing
// brackets and quotes, sentence and clause marks).
LANGTEXT_API const PObj::CUnicodeSet& GetPrefixes(uint16_t id);
LANGTEXT_API const PObj::CUnicodeSet& GetSuffixes(uint16_t id);
// Punctuation that joins words (dashes, the slash).
LANGTEXT_API const PObj::CUnicodeSet& GetInterwordPunctuators(uint16_t id);
// Characters that may stand inside a word without being part of its spelling (the soft hyphen,
// joiners).
LANGTEXT_API const PObj::CUnicodeSet& GetIgnorableSymbols(uint16_t id);
// The decimal digits the language writes numbers with (always with 0 to 9).
LANGTEXT_API const PObj::CUnicodeSet& GetDigits(uint16_t id);
// Signs written before and after a number (currency and plus-minus signs; percent and degree).
LANGTEXT_API const PObj::CUnicodeSet& GetNumberPrefixes(uint16_t id);
LANGTEXT_API const PObj::CUnicodeSet& GetNumberSuffixes(uint16_t id);
// The decimal and grouping separators inside numbers.
LANGTEXT_API const PObj::CUnicodeSet& GetNumberSeparators(uint16_t id);
}  // namespace Languages
