// The core's access to the document settings.
#include "Engine/Batch.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"

const wchar_t ExportOpenAfterExport[] = L"exportOpenAfterExport";

bool VQDocumentGlobalSettingsWrapper::IsPdfACompilant()
{
    return VQDocumentSettings::instance()->boolValueForKey(L"exportPdfMakePdfACompliant");
}

bool VQDocumentGlobalSettingsWrapper::IsOpenAfterSave()
{
    return VQDocumentSettings::instance()->boolValueForKey(ExportOpenAfterExport);
}

void VQDocumentGlobalSettingsWrapper::ReloadOptions()
{
    VQDocumentSettings::instance()->reload();
}

bool VQDocumentGlobalSettingsWrapper::SaveOptions(const PObj::CUnicodeString& folder)
{
    return VQDocumentSettings::instance()->save(folder);
}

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

void VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch()
{
    if (VQDocumentSettings::instance()->qtRunning())
        return;
    // Without an open document this is the document's internal error. The translation of the
    // batch options into the settings' keys comes with the settings wrapper; until then the
    // settings keep their values.
    if (GetPacketDoc()->Batch()->GetOptions() == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(bool stop)
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    const bool previous = settings->dontSyncToGlobal();
    settings->setDontSyncToGlobal(stop);
    return previous;
}

bool VQDocumentGlobalSettingsWrapper::IsStopSyncToGlobal()
{
    return VQDocumentSettings::instance()->dontSyncToGlobal();
}

bool VQDocumentSettingsWrapper::GetBoolValue(const PObj::CUnicodeString& key)
{
    return VQDocumentSettings::instance()->boolValueForKey(key);
}
