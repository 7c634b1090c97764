// The core's access to the document settings.
#include "PObj/Strings.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"

bool VQDocumentGlobalSettingsWrapper::IsPdfACompilant()
{
    return VQDocumentSettings::instance()->boolValueForKey(L"exportPdfMakePdfACompliant");
}

bool VQDocumentGlobalSettingsWrapper::IsOpenAfterSave()
{
    return VQDocumentSettings::instance()->boolValueForKey(L"exportOpenAfterExport");
}

void VQDocumentGlobalSettingsWrapper::ReloadOptions()
{
    VQDocumentSettings::instance()->reload();
}

bool VQDocumentGlobalSettingsWrapper::SaveOptions(const PObj::CUnicodeString& folder)
{
    return VQDocumentSettings::instance()->save(folder);
}

bool VQDocumentSettingsWrapper::GetBoolValue(const PObj::CUnicodeString& key)
{
    return VQDocumentSettings::instance()->boolValueForKey(key);
}
