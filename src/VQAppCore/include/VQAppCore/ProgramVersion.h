// The version of the application core and what this edition offers.
#pragma once

#include "PObj/BitSet.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace ProgramVersion {

// "12.00", the toolset's version text.
VQAPPCORE_API PObj::CUnicodeString VersionNumberString();
// "12.0.100.501".
VQAPPCORE_API PObj::CUnicodeString FullVersionNumberString();
// The companion folder-watching application is not part of this system: false.
VQAPPCORE_API bool IsDropwatchAvailable();
VQAPPCORE_API bool IsCompanionAvailable();
// Every export format, 0 to 25.
VQAPPCORE_API const PObj::CBitSet<26>& GetSupportedExportFormats();
// Whether the command is prohibited in this edition: none is.
VQAPPCORE_API bool IsCommandProhibited(int commandId);

}  // namespace ProgramVersion
