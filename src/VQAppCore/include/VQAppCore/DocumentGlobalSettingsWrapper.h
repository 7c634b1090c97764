// The core's access to the document settings (VQDocumentSettings).
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API VQDocumentGlobalSettingsWrapper {
public:
    // Whether PDF exports are made PDF/A compliant: the setting "exportPdfMakePdfACompliant".
    static bool IsPdfACompilant();
    // Whether an export is opened once written: the setting "exportOpenAfterExport".
    static bool IsOpenAfterSave();
    // Makes the document settings read the user defaults again.
    static void ReloadOptions();
    // Keeps the document settings with the document: they are written, without the passwords, to
    // "packetOptions.plist" in the folder; false when the write fails.
    static bool SaveOptions(const PObj::CUnicodeString& folder);
};

// The core-side reader of settings by key.
class VQAPPCORE_API VQDocumentSettingsWrapper {
public:
    // The document setting under the key as a boolean.
    static bool GetBoolValue(const PObj::CUnicodeString& key);
};
