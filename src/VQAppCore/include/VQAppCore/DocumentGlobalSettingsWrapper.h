// The core's access to the document settings (VQDocumentSettings).
#pragma once

#include "Engine/EngineTypes.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The key of the document setting "open the export result after saving".
extern VQAPPCORE_API const wchar_t ExportOpenAfterExport[];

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
    // Pushes the user's export options of the format into the engine's options before an export;
    // a format that has no export options of its own (2, 4, 7, 9, 10, 12, 13, 15, 16, 18, 19, 24,
    // 25) is an internal error.
    static void SetExportOptionsToEngineForCurrentMode(Engine::TBatchExportFormat format);
    // The engine's image save format of the settings "exportImageFormat", "exportImageColorMode"
    // and "exportImageCompressionType"; 0 for a combination that has none.
    static Engine::TShellImageSaveFormat GetShellImageSaveFormat();
    // Unless a quick task runs, takes the open document's batch options back into the document
    // settings; an internal error without an open document.
    static void ReloadOptionsFromPacketBatch();
    // Sets whether the document settings stop writing back into the global settings; answers the
    // previous state.
    static bool StopSyncToGlobal(bool stop);
    static bool IsStopSyncToGlobal();
};

// The core-side reader of settings by key.
class VQAPPCORE_API VQDocumentSettingsWrapper {
public:
    // The document setting under the key as a boolean.
    static bool GetBoolValue(const PObj::CUnicodeString& key);
};
