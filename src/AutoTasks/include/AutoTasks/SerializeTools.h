// Name tables of the enumerations that scenarios and archives store, and the archive functions that
// store such a value as its name: written by the first name of its value, read without regard to
// case (the first matching name wins).
#pragma once

#include "AutoTasks/AutoTasksBase.h"
#include "Engine/EngineTypes.h"
#include "PObj/Archive.h"
#include "PObj/EnumNames.h"

namespace TA {

// Export formats; 8, 11 and 14 have more than one name.
AUTOTASKS_API extern const PObj::CEnumItem BatchExportFormatToStringTable[];
// Image save formats 0 to 43.
AUTOTASKS_API extern const PObj::CEnumItem ShellImageSaveFormatToStringTable[];
// The image operations of the process-image operation; 7 and 20 share "straightenTextLines".
AUTOTASKS_API extern const PObj::CEnumItem ImageOperationToStringTable[];
// Send-to destinations (the send-out plug-in's numbering, 0 clipboard to 9 ProMT).
AUTOTASKS_API extern const PObj::CEnumItem SendToDestinationToStringTable[];

// Refuses to store lit (19), dbf (7) and wordml (2).
AUTOTASKS_API void SerializeBatchExportFormat(PObj::CArchive& archive, Engine::TBatchExportFormat& value);
AUTOTASKS_API void SerializeBatchSendToDestination(PObj::CArchive& archive, int& value);
AUTOTASKS_API void SerializeImageSaveFormat(PObj::CArchive& archive, Engine::TShellImageSaveFormat& value);
AUTOTASKS_API void SerializeImageOperation(PObj::CArchive& archive, Engine::TImageOperation& value);

}  // namespace TA
