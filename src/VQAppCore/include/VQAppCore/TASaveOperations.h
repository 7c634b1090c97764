// The save operations of scenarios: a copy of the document folder, the block layout of a page as
// an area template, and the page images as image files (asking for the target when told to).
#pragma once

#include "AutoTasks/ExportOperations.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAFormatNames.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CTASaveBatchSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    TMode mode = M_ShowDialog;
    TA::CSaveBatchOperationSettings operationSettings;
};

// Creates the folder and every missing folder above it.
VQAPPCORE_API void CheckSaveFolderExistOrCreate(const PObj::CUnicodeString& folder);

// The folder a copy of the document goes to, its parents created. With the batch name included,
// the last component of the batch path followed by the local time " %d.%m.%Y %H-%M-%S" in the
// folder above it; otherwise the batch path joined with the document's name. When a folder of that
// name exists already, the same name inside a new folder "batch..." beside it.
VQAPPCORE_API PObj::CUnicodeString PrepareSaveBatchTarget(const TA::CSaveBatchOperationSettings& settings,
                                                          const PObj::CUnicodeString& batchName);
