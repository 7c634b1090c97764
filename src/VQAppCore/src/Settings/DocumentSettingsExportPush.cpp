// Pushing the export options of a format to the engine before an export.
#include "PObj/Base.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"

void VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(Engine::TBatchExportFormat format)
{
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_XLSX:
    case Engine::BEF_PDF:
    case Engine::BEF_PDFA:
    case Engine::BEF_TXT:
    case Engine::BEF_CSV:
    case Engine::BEF_HTML:
    case Engine::BEF_PPTX:
    case Engine::BEF_ODT:
    case Engine::BEF_FB2:
    case Engine::BEF_EPUB:
        // The per-format translation of the settings into export options comes with the settings
        // wrapper; until then the engine keeps the options it has.
        return;
    default:
        POBJ_INTERNAL_ERROR();
    }
}
