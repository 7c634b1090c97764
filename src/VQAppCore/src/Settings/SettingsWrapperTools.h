// Helpers the settings wrapper's units share.
#pragma once

#include "Engine/BinaryAttributes.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace SettingsWrapperTools {

// Clears the 32 attribute bits one by one.
void CleanAttributes(IBinaryAttributes* attributes);
// The pieces of the text between the separators, empty pieces dropped.
void SplitList(const PObj::CUnicodeString& text, wchar_t separator, PObj::CArray<PObj::CUnicodeString>& pieces);

// The pieces of a list joined with ", ": split at each comma, the one blank after it dropped; an
// empty text has none.
void SplitJoined(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& pieces);

}  // namespace SettingsWrapperTools
