// The batch's exporter: documents (TXT, CSV, RTF, HTML) and page images.
#pragma once

#include "EngineInternal.h"

namespace EngineImpl {

// The exporter of the batch's pages; the batch outlives it.
PObj::CPtr<IBatchExporter> NewBatchExporter(IBatch* batch);
// Removes what killed exports and saves of other processes left in the path's folder.
PELM_EXPORT void RemoveLeftTemporaries(const PObj::CUnicodeString& path);

}  // namespace EngineImpl
