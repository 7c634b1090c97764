// The core's access to the document settings and their push into the engine's options.
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQSharedLib/SharedNames.h"

namespace {

// The document settings as a key-value object: reads answer the stored value or the default;
// writes of the recognition languages push them into the engine, those of a key that has a default
// go through the settings' checked write, the others are stored as they are.
class CDocumentSettingsObject : public NSObject {
public:
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        return VQDocumentSettings::instance()->valueForKey(key->unicodeString());
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        VQDocumentSettings* settings = VQDocumentSettings::instance();
        const PObj::CUnicodeString name = key->unicodeString();
        if (name == L"preferencesRecognitionLanguages") {
            NSRef<NSString> list = NSDynamicCast<NSString>(NSRef<NSObject>::retain(value));
            if (!list)
                POBJ_INTERNAL_ERROR();
            settings->setRecognitionLanguges(list->unicodeString());
        } else if (settings->defaultValueForKey(name))
            settings->setValueForKey(value, name);
        else
            settings->addValueForKey(value, name);
    }
};

}  // namespace

VQDocumentSettingsWrapper* VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()
{
    // Lives for the process, like the settings it wraps.
    static VQDocumentSettingsWrapper* wrapper = new VQDocumentSettingsWrapper(NSMake<CDocumentSettingsObject>().get());
    return wrapper;
}

IBatchOptions* VQDocumentGlobalSettingsWrapper::GetBatchOptions()
{
    return VQDocumentSettings::instance()->packetOptions()->BatchOptions();
}

bool VQDocumentGlobalSettingsWrapper::IsPdfACompilant()
{
    return GetGlobalSettingsWrapper()->IsPdfA();
}

bool VQDocumentGlobalSettingsWrapper::IsOpenAfterSave()
{
    return VQDocumentSettings::instance()->boolValueForKey(ExportOpenAfterExport);
}

bool VQDocumentGlobalSettingsWrapper::IsExportSingleFile()
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    if (settings->intValueForKey(ExportFormat) == 40720)
        return settings->boolValueForKey(ExportSaveMultyPageImage);
    return settings->intValueForKey(ExportSaveOption) != 1;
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
    // XLS and DjVu are offered by the export table but have no settings of their own: the engine
    // keeps its options for them.
    if (format == Engine::BEF_XLS || format == Engine::BEF_DjVu)
        return;
    if (!GetGlobalSettingsWrapper()->SetShellSettingToBatchOptions(format, GetBatchOptions()))
        POBJ_INTERNAL_ERROR();
}

void VQDocumentGlobalSettingsWrapper::SetAllExportOptionsToEngine()
{
    static const Engine::TBatchExportFormat Order[] = {
        Engine::BEF_RTF,  Engine::BEF_DOC,  Engine::BEF_DOCX, Engine::BEF_XLSX, Engine::BEF_PDFA,
        Engine::BEF_PDF,  Engine::BEF_TXT,  Engine::BEF_CSV,  Engine::BEF_HTML, Engine::BEF_PPTX,
        Engine::BEF_ODT,  Engine::BEF_FB2,  Engine::BEF_EPUB};
    for (Engine::TBatchExportFormat format : Order)
        SetExportOptionsToEngineForCurrentMode(format);
    // RTF, DOCX and ODT share one options object, as do EPUB and FB2: the current format is
    // pushed again last so that the shared object holds its values.
    const int command = VQDocumentSettings::instance()->intValueForKey(ExportFormat);
    if (command != 40720)
        SetExportOptionsToEngineForCurrentMode(ExportInfo::GetFormat(command));
}

void VQDocumentGlobalSettingsWrapper::ExportLanguageOptionsSet()
{
    GetGlobalSettingsWrapper()->SetRecognitionLangugesToBatchOptions(GetBatchOptions());
}

void VQDocumentGlobalSettingsWrapper::SyncPdfSequrity()
{
    GetGlobalSettingsWrapper()->SyncPdfSequrityToBatchOptions(GetBatchOptions());
}

Engine::TShellImageSaveFormat VQDocumentGlobalSettingsWrapper::GetShellImageSaveFormat()
{
    return GetGlobalSettingsWrapper()->shellImageSaveFormat();
}

void VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch()
{
    if (VQDocumentSettings::instance()->qtRunning())
        return;
    // Without an open document this is the document's internal error.
    PObj::CPtr<IBatchOptions> options = GetPacketDoc()->Batch()->GetOptions();
    if (options == nullptr)
        POBJ_INTERNAL_ERROR();
    // One write of the settings for the whole read-back.
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    settings->setStopSynchronization(true);
    try {
        GetGlobalSettingsWrapper()->SetBatchOptionsToShellSetting(options.Ptr());
    } catch (...) {
        settings->setStopSynchronization(false);
        throw;
    }
    settings->setStopSynchronization(false);
}

void VQDocumentGlobalSettingsWrapper::UpdateOptionsWithOptions(NSObject* options)
{
    NSRef<NSDictionary> dictionary = NSDynamicCast<NSDictionary>(NSRef<NSObject>::retain(options));
    if (!dictionary)
        POBJ_INTERNAL_ERROR();
    NSRef<NSArray> keys = dictionary->allKeys();
    VQDocumentSettingsWrapper* wrapper = GetGlobalSettingsWrapper();
    for (NSUInteger i = 0; i < keys->count(); i++) {
        NSObject* key = keys->objectAtIndex(i);
        NSRef<NSString> name = NSDynamicCast<NSString>(NSRef<NSObject>::retain(key));
        if (!name)
            POBJ_INTERNAL_ERROR();
        wrapper->ShellSettings()->setValueForKey(dictionary->objectForKey(key), name.get());
    }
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
