// The names under which the application operations store their enumerated settings. Names are
// read without regard to case, first match; an unknown name is an internal error of the exchange.
#pragma once

#include "PObj/EnumNames.h"
#include "VQAppCore/VQAppCoreBase.h"

// Whether an operation works with the document's options or with options stored with it.
enum TUseOptionsMode : int { UOM_UseCurrentOptions = 0, UOM_LoadOptions = 1 };

namespace TAConversionTables {

// "useCurrentOptions" (0), "loadOptions" (1).
extern VQAPPCORE_API const PObj::CEnumItem TAUseOptionsModeTable[];
// In the order 3 "loadOptions", 2 "showDialog", 0 "useCurrent", 1 "useExisting", 4 "closeCurrent".
extern VQAPPCORE_API const PObj::CEnumItem TAUseBatchSettingsModeTable[];
// "showDialog" (0), "execute" (1): the open-images and export modes.
extern VQAPPCORE_API const PObj::CEnumItem TAOpenImagesSettingsModeTable[];
extern VQAPPCORE_API const PObj::CEnumItem TAExportSettingsModeTable[];

}  // namespace TAConversionTables
