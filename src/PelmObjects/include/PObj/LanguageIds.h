// Interface language numbers and system language identifiers (Windows LANGIDs).
#pragma once

#include "PObj/Base.h"

namespace PObj {

// The system language identifier of an interface language (English 0x0409, German 0x0407, ...);
// 0 for a number without a language.
POBJ_API uint16_t GetSystemLanguageIdFromInterfaceCode(int code);
// The interface language of a system language identifier: by its primary language (the low 10
// bits), except that Chinese and Portuguese also go by region (only Brazilian Portuguese has an
// interface language); -1 when the language has no interface language.
POBJ_API int GetInterfaceCodeFromSystemLanguageId(uint16_t languageId);

}  // namespace PObj
