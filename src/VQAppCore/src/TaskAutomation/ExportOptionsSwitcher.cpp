// Switching the export options of batch options for the time of a send.
#include "VQAppCore/ExportOptionsSwitcher.h"

#include "PObj/Object.h"

CExportOptionsSwitcher::CExportOptionsSwitcher(IBatchOptions* options, const IExportOptions* exportOptions)
    : batchOptions(options)
{
    if (options == nullptr || exportOptions == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    savedOptions = PObj::DuplicateObject(static_cast<const IExportOptions*>(options->ExportOptions()));
    PObj::CopyObject(exportOptions, options->ExportOptions());
}

CExportOptionsSwitcher::~CExportOptionsSwitcher()
{
    if (batchOptions && savedOptions)
        PObj::CopyObject(savedOptions.Ptr(), batchOptions->ExportOptions());
}
