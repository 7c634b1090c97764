// The core's access to the document settings (VQDocumentSettings) and their translation into the
// engine's batch options: one wrapper per settings object, one process-wide wrapper over the
// document settings.
#pragma once

#include "Cocoa/NSObject.h"
#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class IBatchOptions;
class VQDocumentSettingsWrapper;

// The keys of the document settings (ExportOpenAfterExport, …) are the shared library's.
#include "VQSharedLib/SharedNames.h"

// Margins presets in twips (left, top, right, bottom).
extern VQAPPCORE_API const PObj::CRect NormalMarginsInTwips;
extern VQAPPCORE_API const PObj::CRect NarrowMarginsInTwips;
extern VQAPPCORE_API const PObj::CRect ModerateMarginsInTwips;
extern VQAPPCORE_API const PObj::CRect WideMarginsInTwips;
extern VQAPPCORE_API const PObj::CRect AutoMarginsInTwips;

class VQAPPCORE_API VQDocumentGlobalSettingsWrapper {
public:
    // The process-wide wrapper, bound to the document settings.
    static VQDocumentSettingsWrapper* GetGlobalSettingsWrapper();
    // The batch options the pushes write into: the open document's, else the settings' own
    // untitled options.
    static IBatchOptions* GetBatchOptions();
    // Whether PDF exports are made PDF/A compliant: the setting "exportPdfMakePdfACompliant".
    static bool IsPdfACompilant();
    // Whether an export is opened once written: the setting "exportOpenAfterExport".
    static bool IsOpenAfterSave();
    // Whether the current settings export into one file.
    static bool IsExportSingleFile();
    // Makes the document settings read the user defaults again.
    static void ReloadOptions();
    // Keeps the document settings with the document: they are written, without the passwords, to
    // "packetOptions.plist" in the folder; false when the write fails.
    static bool SaveOptions(const PObj::CUnicodeString& folder);
    // Pushes the user's export options of the format into the engine's options before an export.
    // Formats without options of their own (XLS 4, DjVu 24) push nothing; any other format that
    // the export table does not offer is an internal error.
    static void SetExportOptionsToEngineForCurrentMode(Engine::TBatchExportFormat format);
    // Pushes every format, the current export format last, so the options objects that formats
    // share hold the current one's values.
    static void SetAllExportOptionsToEngine();
    // The recognition languages of the settings into the engine.
    static void ExportLanguageOptionsSet();
    // The PDF security settings into the engine.
    static void SyncPdfSequrity();
    // The engine's image save format of the settings "exportImageFormat", "exportImageColorMode"
    // and "exportImageCompressionType"; 0 for a combination that has none, an internal error for
    // one the format cannot hold.
    static Engine::TShellImageSaveFormat GetShellImageSaveFormat();
    // Unless a quick task runs, takes the open document's batch options back into the document
    // settings; an internal error without an open document.
    static void ReloadOptionsFromPacketBatch();
    // Copies every key of the dictionary into the document settings.
    static void UpdateOptionsWithOptions(NSObject* options);
    // Sets whether the document settings stop writing back into the global settings; answers the
    // previous state.
    static bool StopSyncToGlobal(bool stop);
    static bool IsStopSyncToGlobal();
};

// The core-side view of a settings object (the document settings, or a dictionary of settings):
// values by key with core types, and the translation of the export settings into the engine's
// export options and back.
class VQAPPCORE_API VQDocumentSettingsWrapper {
public:
    VQDocumentSettingsWrapper();
    explicit VQDocumentSettingsWrapper(NSObject* settings);
    VQDocumentSettingsWrapper(const VQDocumentSettingsWrapper&) = delete;
    VQDocumentSettingsWrapper& operator=(const VQDocumentSettingsWrapper&) = delete;

    void SetShellSettings(NSObject* settings);
    NSObject* ShellSettings() const { return settings.get(); }

    // Typed values: a missing value reads false, 0 or empty; a value of another class is logged
    // and is an internal error.
    bool GetBoolValue(const PObj::CUnicodeString& key) const;
    void SetBoolValue(const PObj::CUnicodeString& key, bool value);
    int GetIntValue(const PObj::CUnicodeString& key) const;
    void SetIntValue(const PObj::CUnicodeString& key, int value);
    PObj::CUnicodeString GetStringValue(const PObj::CUnicodeString& key) const;
    void SetStringValue(const PObj::CUnicodeString& key, const PObj::CUnicodeString& value);
    // An array of strings joined with ", ", and back split at commas.
    PObj::CUnicodeString GetArrayInStringValue(const PObj::CUnicodeString& key) const;
    void SetArrayInStringValue(const PObj::CUnicodeString& key, const PObj::CUnicodeString& value);

    bool IsPdfA() const;
    Engine::TShellImageSaveFormat shellImageSaveFormat() const;

    // Picture options of an image quality (0 low, 1 balanced, 2 high) and back.
    static Engine::CExportFormatPictureOptions exportFormatPicture(int quality);
    static int exportFormatPicture(const Engine::CExportFormatPictureOptions& options);

    // Paper: sizes in inches in the settings, twips in the engine. Answers false, leaving the
    // outputs alone, for the automatic (zero) size.
    bool getSizeAndMargins(PObj::CSize& size, PObj::CRect& margins, const PObj::CUnicodeString& sizeKey,
                           const PObj::CUnicodeString& marginsKey) const;
    void setSizeAndMargins(bool automatic, const PObj::CSize& size, const PObj::CRect& margins,
                           const PObj::CUnicodeString& sizeKey, const PObj::CUnicodeString& marginsKey);
    // A margins key or a rectangle string "{{left, bottom}, {right, top}}" in inches, and back.
    static PObj::CRect getMargins(const PObj::CUnicodeString& text);
    static PObj::CUnicodeString getMargins(const PObj::CRect& margins);

    void ExportPdfOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsToPdfOptions(IBatchOptions* options);
    void SyncPdfSequrityToBatchOptions(IBatchOptions* options);

    void ExportRtfOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportDocXOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportOdtOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToRtfOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToDocXOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToOdtOptions(IBatchOptions* options);
    void ExportXlsXOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToXlsXOptions(IBatchOptions* options);
    void ExportPptXOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToPptXOptions(IBatchOptions* options);
    void ExportEpubOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportFb2OptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToEpubOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToFb2Options(IBatchOptions* options);
    void ExportTxtOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToTxtOptions(IBatchOptions* options);
    void ExportHtmlOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToHtmlOptions(IBatchOptions* options);
    void ExportCsvOptionsSetToBatchOptions(IBatchOptions* options);
    void ExportBatchOptionsSetToCsvOptions(IBatchOptions* options);

    // Pushes the options of one engine format; false for a format without options of its own.
    bool SetShellSettingToBatchOptions(Engine::TBatchExportFormat format, IBatchOptions* options);

    void SetRecognitionLangugesToBatchOptions(IBatchOptions* options);
    void SetBatchOptionsToRecognitionLanguges(IBatchOptions* options);
    bool IsEqualLanguageSet(const VQDocumentSettingsWrapper& other) const;

    // Reads back the languages and the options of the current export format ("exportFormat"); a
    // format without options of its own (page images, XLS, DjVu) reads back the languages only.
    void SetBatchOptionsToShellSetting(IBatchOptions* options);
    // Reads back one format's options; an internal error for a format without options of its own.
    void SetBatchOptionsToShellSetting(Engine::TBatchExportFormat format, IBatchOptions* options);

    // "First [Middle] Last;Single" and the engine's author records.
    static void stringToEbookAuthorInfo(const PObj::CUnicodeString& text, PObj::CArray<Engine::CEbookAuthorInfo>& authors);
    static PObj::CUnicodeString ebookAuthorInfoToString(const PObj::CArray<Engine::CEbookAuthorInfo>& authors);

private:
    NSRef<NSObject> value(const PObj::CUnicodeString& key) const;
    void setValue(NSObject* value, const PObj::CUnicodeString& key);
    void wordProcessorToBatchOptions(const wchar_t* format, IBatchOptions* options);
    void wordProcessorFromBatchOptions(const wchar_t* format, IBatchOptions* options);
    void ebookToBatchOptions(const wchar_t* format, IBatchOptions* options);
    void ebookFromBatchOptions(const wchar_t* format, IBatchOptions* options);

    NSRef<NSObject> settings;
};
