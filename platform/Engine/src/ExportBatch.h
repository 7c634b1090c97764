// The batch's exporter: documents (TXT, CSV, RTF, HTML) and page images.
#pragma once

#include "EngineInternal.h"

namespace EngineImpl {

// The exporter of the batch's pages; the batch outlives it.
PObj::CPtr<IBatchExporter> NewBatchExporter(IBatch* batch);
// Removes the temporary siblings of the path that a killed export of another process left.
PELM_EXPORT void RemoveLeftTemporaries(const PObj::CUnicodeString& path);

}  // namespace EngineImpl
