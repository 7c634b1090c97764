// The typed settings of the application shell, each kept in the user defaults under its key (the
// section is kept for the callers only, so two settings of one key share one value). They are made
// together on first use, so that a process that never asks for them writes nothing.
#pragma once

#include <vector>

#include "Engine/EngineTypes.h"
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Rational.h"
#include "PObj/SyncSetup.h"
#include "PObj/Time.h"
#include "ShellTools/PIDL.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/SyncSetupColor.h"

// Sections.
extern VQAPPCORE_API const wchar_t* const FrameSection;      // "Shell\MainFrame"
extern VQAPPCORE_API const wchar_t* const DialogsSection;    // "Shell\Dialogs"
extern VQAPPCORE_API const wchar_t* const OptionsSection;    // "Shell\Options"
extern VQAPPCORE_API const wchar_t* const TextSection;       // "Shell\Options\Text"
extern VQAPPCORE_API const wchar_t* const IntegrationSection;  // "Shell\Options\Integration"
extern VQAPPCORE_API const wchar_t* const ColorsSection;     // "Shell\Options\Colors"
// None of the groups in the catalogue below carries this section. The recent files are handled by
// CRecentFileSettings, and setupBatchDialogsMRU is grouped under "Shell\Dialogs" in spite of the
// similar name.
extern VQAPPCORE_API const wchar_t* const BatchMruSection;   // "Shell\MainFrame\RecentFileList"
extern VQAPPCORE_API const wchar_t* const ScanSection;       // "Scanning\Advanced\"

// CShellSettings reads and writes the view objects here, apart from the typed settings in the user
// defaults, so clearing one store leaves the other as it was.
extern VQAPPCORE_API const wchar_t* const ShellSettingsFileName;                // "ShellSettings.set"
extern VQAPPCORE_API const wchar_t* const SpellingIgnoredWordsStorageFileName;  // "IgnoredWords.set"
// InitUserDictionariesFolder looks for the shared-files folder of this name first and falls back
// to the store's UserDictionariesFolder member.
extern VQAPPCORE_API const wchar_t* const UserDictionariesDefaultPath;          // "UserDictionaries"
extern VQAPPCORE_API const wchar_t* const demoFolderName;                       // "Demo"

// Name tables of the enumerated settings.
extern VQAPPCORE_API const PObj::CEnumItem listViewCmdTable[];
// The tables are declared without a bound, so code that sees only this header cannot take their
// length with sizeof.
extern VQAPPCORE_API const PObj::CEnumItem lastRelativeScale[];
extern VQAPPCORE_API const PObj::CEnumItem lastQuickTaskTabEnumTable[];
extern VQAPPCORE_API const PObj::CEnumItem unitEnumTable[];
extern VQAPPCORE_API const PObj::CEnumItem openedPageProcessModeEnumTable[];
extern VQAPPCORE_API const PObj::CEnumItem sendToDestinationEnumTable[];
extern VQAPPCORE_API const PObj::CEnumItem fileExportModeEnumTable[];

// The same type as the string-list members of CShellSettings, such as BatchDialogsMRU. Changing
// the element type here means changing those members too.
typedef PObj::CArray<PObj::CUnicodeString> CStringList;
typedef PObj::CArray<int> CIntList;

// Holds the typed settings as plain members and lists them a second time, through their common
// base, in one ordered vector. Code that knows a setting uses its member and keeps the value type;
// code that treats the settings alike walks Entries(). CShellSettings binds its own members to
// these settings at Load and detaches them on destruction, so the catalogue has to outlive a bound
// store.
class VQAPPCORE_API CShellSettingsCatalogue {
public:
    // One setting of the catalogue and the name of its kind ("bool", "int", "string", "rect", ...).
    struct CEntry {
        // Points at a setting that is itself a member of the catalogue, so it must not be deleted
        // and is valid only as long as the catalogue lives.
        PObj::CSetupBaseAutoSync* setting;
        // The base pointer hides the value type, so this name tells a reader of the list which one
        // it is. Compare the text, not the pointer.
        const char* kind;
    };

    // Members are constructed in the order of their declaration, whatever the order of the
    // initialiser list, so moving a setting in this class also moves the moment it is made.
    CShellSettingsCatalogue();
    // A copied vector would still point at the settings of the source object, so copying is ruled
    // out.
    CShellSettingsCatalogue(const CShellSettingsCatalogue&) = delete;
    CShellSettingsCatalogue& operator=(const CShellSettingsCatalogue&) = delete;

    // Every setting, in the order of the catalogue.
    const std::vector<CEntry>& Entries() const { return entries; }

    // "Shell\MainFrame"
    PObj::CSyncSetup<PObj::CRect> setupFrameRect;
    PObj::CSyncSetupEnum<TScaleType> SetupLastRelativeScale;
    PObj::CSyncSetup<int> SetupLastFixedPercent;
    // The range starts below zero: TG_NotDefine is -1, so the value cannot be used as an index
    // unchecked.
    PObj::CSyncSetupEnum<TTaskGroup> setupLastQuickTaskTab;
    // Engine::TBatchExportFormat and Engine::TShellImageSaveFormat use this wrapper instead of
    // CSyncSetupEnum, and no name table is declared for either of them above.
    PObj::CSyncSetupIntWithSync<Engine::TBatchExportFormat> setupPdfTaskTabMode;
    PObj::CSyncSetupIntWithSync<Engine::TBatchExportFormat> setupEbookTaskTabMode;
    PObj::CSyncSetup<bool> setupShowQuickAccessBar;
    PObj::CSyncSetup<bool> setupShowMainBar;
    PObj::CSyncSetup<int> setupLastCustomizeCategory;
    PObj::CSyncSetup<int> setupLastCustomizeToolbar;
    PObj::CSyncSetup<PObj::rational> setupPageSplitterRatio;
    // "Shell\Dialogs"
    PObj::CSyncSetupEnum<int> SetupListViewMode;
    PObj::CSyncSetup<bool> setupOpenAfterSave;
    PObj::CSyncSetup<bool> setupShowWarnings;
    PObj::CSyncSetup<bool> setupApplyTemplateToSelected;
    PObj::CSyncSetup<int> setupLastExportDestination;
    PObj::CSyncSetup<PObj::CRect> setupAdjustDialogRect;
    PObj::CSyncSetup<unsigned int> setupAdjustDialogGroup;
    PObj::CSyncSetup<PObj::CSize> setupOpenBatchDialogSize;
    PObj::CSyncSetup<PObj::CSize> setupSaveBatchDialogSize;
    PObj::CSyncSetup<int> setupLastFormatsPage;
    // An item identifier list, not path text; the textual path is the separate setting that
    // follows.
    PObj::CSyncSetup<CPIDL> setupWebFolderPath;
    PObj::CSyncSetup<PObj::CUnicodeString> setupSaveToWebFolderPath;
    PObj::CSyncSetup<bool> setupShowNextPageAfterOperationComplete;
    // The limit of 30 folders and the newest-first order come from
    // CShellSettings::AddToBatchDialogsMRU, not from this setting. Code that changes the list
    // directly has to keep both.
    PObj::CSyncSetupArray<CStringList> setupBatchDialogsMRU;
    PObj::CSyncSetup<PObj::CUnicodeString> setupBatchOptionsPath;
    PObj::CSyncSetup<PObj::CUnicodeString> setupLoadImagePath;
    PObj::CSyncSetup<int> setupLoadImageFormat;
    PObj::CSyncSetup<PObj::CUnicodeString> setupSaveImagePath;
    PObj::CSyncSetup<bool> setupSaveMultyPageImage;
    PObj::CSyncSetupIntWithSync<Engine::TShellImageSaveFormat> setupSaveImageFormat;
    PObj::CSyncSetup<PObj::CUnicodeString> setupSaveToPath;
    PObj::CSyncSetupIntWithSync<Engine::TBatchExportFormat> setupSaveToFormat;
    PObj::CSyncSetup<PObj::CUnicodeString> setupSaveBlocksPath;
    PObj::CSyncSetup<PObj::CUnicodeString> setupLoadBlocksPath;
    PObj::CSyncSetup<PObj::CUnicodeString> setupImportTAPath;
    PObj::CSyncSetup<PObj::CUnicodeString> setupExportTAPath;
    PObj::CSyncSetup<bool> setupShowOpenImagePreview;
    PObj::CSyncSetupEnum<Engine::TFileExportMode> setupFileExportMode;
    PObj::CSyncSetup<PObj::CUnicodeString> setupKindleAccountName;
    PObj::CSyncSetup<PObj::CUnicodeString> setupKindleFileName;
    PObj::CSyncSetupEnum<Engine::TFileExportMode> setupKindleExportMode;
    PObj::CSyncSetup<PObj::CUnicodeString> setupMailFileNameTemplate;
    PObj::CSyncSetup<PObj::CSize> setupDocumentSplitterSize;
    PObj::CSyncSetup<int> setupDocumentSplitterDocumentsPartWidth;
    PObj::CSyncSetup<int> setupDocumetnSplitterPagesWidth;
    // "Shell\Options"
    PObj::CSyncSetup<bool> setupOpenLastBatch;
    PObj::CSyncSetup<bool> setupOpenQuickTaskWindowOnBatchOpen;
    PObj::CSyncSetup<int> setupLastOptionsPage;
    PObj::CSyncSetup<bool> setupShowAreaProperties;
    PObj::CSyncSetup<bool> setupShowTextProperties;
    PObj::CSyncSetup<bool> setupShowNewsAndSocialNetworkLinks;
    PObj::CSyncSetup<bool> setupUserSendStatistics;
    PObj::CSyncSetup<int> setupLastSocialMessageType;
    // CShellSettings has no member for this one, so it is reached through the catalogue only.
    PObj::CSyncSetup<bool> setupInstallSendStatistcsLM;
    // Start of the wait before the next report. With an interval of 30 days, 29 days and 23 hours
    // count as 29 whole days, 29 - 30 = -1 and nothing is due; at 30 days the difference is 0 and
    // the report is due.
    PObj::CSyncSetup<PObj::CTime> setupLastSendStatisticsEvent;
    PObj::CSyncSetupArray<CStringList> setupUseNativeInterfaceScannerNames;
    PObj::CSyncSetup<int> setupSaveCommand;
    PObj::CSyncSetup<int> setupStoredSaveCommand;
    PObj::CSyncSetup<PObj::CUnicodeString> setupLastTAScenarioName;
    PObj::CSyncSetupEnum<TMeasureUnit> setupUnit;
    PObj::CSyncSetup<PObj::CUnicodeString> setupUnicodeFont;
    PObj::CSyncSetupEnum<Engine::TOpenedPageProcessMode> setupProcessingMode;
    PObj::CSyncSetupArray<CStringList> setupLastWebFoldersNames;
    // "Shell\Options\Text"
    PObj::CSyncSetup<int> setupSpellerAvoidPixelToPixelPercent;
    PObj::CSyncSetup<bool> setupSpellerForceScaleToGray;
    // Has no counterpart in CShellSettings or ISpellSettings, unlike the stop options below.
    PObj::CSyncSetup<bool> setupStopBetweenPages;
    PObj::CSyncSetup<PObj::CRect> setupSpellerRect;
    // Change it through SetUserDictionariesFolder, which updates the morphology engine and the
    // store together; writing the setting alone leaves the engine on its old folder.
    PObj::CSyncSetup<PObj::CUnicodeString> setupUserDictionariesFolder;
    PObj::CSyncSetup<PObj::CUnicodeString> setupRecognitionLanguages;
    // This option and the five up to setupIgnoreNumbers each have a query of the same name in
    // ISpellSettings, so a change of type here reaches that interface too.
    PObj::CSyncSetup<bool> setupStopOnSuspected;
    PObj::CSyncSetup<bool> setupStopOnNonLexical;
    PObj::CSyncSetup<bool> setupStopOnComposits;
    PObj::CSyncSetup<bool> setupAddSilently;
    PObj::CSyncSetup<bool> setupCorrectPunctuators;
    PObj::CSyncSetup<bool> setupIgnoreNumbers;
    PObj::CSyncSetup<PObj::CUnicodeString> setupWordCustomDictionary;
    PObj::CSyncSetup<bool> setupUseWordCustomDictionary;
    // "Shell\Options\Integration"
    PObj::CSyncSetup<bool> setupInsertIntoNewDocument;
    PObj::CSyncSetup<bool> setupWordPopupFromScaner;
    PObj::CSyncSetup<bool> setupExcelPopupFromScaner;
    PObj::CSyncSetupEnum<TSendToDestination> setupLastOutlookSendDestination;
    PObj::CSyncSetup<bool> setupOutlookIntegratinSendMode;
    // "Shell\Options\Colors"
    PObj::CSyncSetupColor setupSpellCommentColor;
    // The store's member is an int, while ISpellSettings hands the colour out as an unsigned value
    // with red in the low byte: pure red is 255, pure blue 16711680.
    PObj::CSyncSetupColor setupSpellLetterBoxColor;
    PObj::CSyncSetupColor setupSpellLetterBoxBackgroundColor;
    // "Scanning\Advanced\"
    PObj::CSyncSetupArray<CIntList> setupUserResolutionsForPelmDialog;
    // No section
    PObj::CSyncSetup<PObj::CUnicodeString> setupInstallGUID;
    // Like setupInstallSendStatistcsLM, it has no member in CShellSettings; the store's
    // InstallGUID is the counterpart of the setting above.
    PObj::CSyncSetup<PObj::CUnicodeString> setupInstallGUIDLM;

private:
    // Declared last, so it is built after the settings it points at and destroyed before them. A
    // new setting needs an entry here as well, or code that walks Entries() passes it by.
    std::vector<CEntry> entries;
};

// A record of an obsolete layout in old settings archives: reading it consumes its bytes and keeps
// nothing. The version must not be 0.
class VQAPPCORE_API CSkipClass {
public:
    // The version comes from the caller. The bytes consumed must match that layout exactly,
    // because whatever follows in the archive is read from the position left here.
    void Serialize(PObj::CArchive& archive, int version);
};
// The records as a 32-bit count (not negative) and the records, each of the version.
VQAPPCORE_API void SerializeArrayWithVersion(PObj::CArchive& archive, PObj::CArray<CSkipClass>& records, int version);

// The catalogue, made on first use.
VQAPPCORE_API CShellSettingsCatalogue& ShellSettingsCatalogue();
