// The settings store of the application shell: one member per typed setting of the catalogue,
// bound to its setting at Load and written back at Save, and the serialisable view objects whose
// state lives in the settings file "ShellSettings.set".
#pragma once

#include <string>

#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Rational.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"
#include "VQAppCore/ViewObjects.h"
#include "ShellTools/PIDL.h"
#include "VQAppCore/RecentFileSettings.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace PObj {
class CArchive;
}
class IScanSupport;
class CWordCustomDictionaryFinder;

// The nine serialisable objects of the store (or of an options copy), released in reverse order.
class VQAPPCORE_API CShellSettingsObjectsHolder {
public:
    CShellSettingsObjectsHolder();
    ~CShellSettingsObjectsHolder();
    CShellSettingsObjectsHolder(const CShellSettingsObjectsHolder&) = delete;
    CShellSettingsObjectsHolder& operator=(const CShellSettingsObjectsHolder&) = delete;

    PObj::CPtr<IEditorViewSettings> EditorViewSettings;
    PObj::CPtr<ISpellingIgnoredWordsStorage> IgnoredWordsStorage;
    PObj::CPtr<IImageViewSettings> ImageViewSettings;
    PObj::CPtr<IBoxImageViewSettings> BoxImageViewSettings;
    PObj::CPtr<IOverViewSettings> OverViewSettings;
    PObj::CPtr<IZoomViewSettings> ZoomViewSettings;
    PObj::CPtr<IModifyViewSettings> ModifyViewSettings;
    PObj::CPtr<IScale> OverViewScale;
    PObj::CPtr<IScale> ZoomViewScale;
};

class VQAPPCORE_API CShellSettings {
public:
    // Builds the members with their initial values and creates the serialisable objects; binds
    // nothing.
    CShellSettings();
    // Detaches every bound member from its setting, releases the objects and unloads the import
    // settings provider.
    ~CShellSettings();
    CShellSettings(const CShellSettings&) = delete;
    CShellSettings& operator=(const CShellSettings&) = delete;

    // Binds the members, reads the recent files, the active source, the settings file and the
    // ignored words, loads the import settings provider and applies the first-run reset.
    void Load();
    // Writes the settings file, the ignored words, the recent files and every member marked for
    // saving (in one write of the user defaults).
    void Save();
    // Returns the settings to their defaults, resets the serialisable objects, writes the file.
    void Reset();

    bool IsFirstRun() const;
    void SetFirstRun(bool firstRun);

    // Replaces every stored folder that is empty or unreachable by its default folder.
    void DoCorrectLocalData();
    // Starts the search for the word processor's custom dictionary.
    void TryLoadCustomDic();

    // The stored frame rectangle (not the member).
    static PObj::CRect GetFrameRect();
    // Puts the document folder at the front of the list (at most 30 entries).
    static void AddToBatchDialogsMRU(const PObj::CUnicodeString& folder, PObj::CArray<PObj::CUnicodeString>& list);
    void AddToBatchDialogsMRU(const PObj::CUnicodeString& folder) { AddToBatchDialogsMRU(folder, BatchDialogsMRU); }

    // The settings files: "ShellSettings.set" and "IgnoredWords.set" in the application's settings
    // folder.
    static PObj::CUnicodeString GetSettingsFileName();
    static PObj::CUnicodeString GetIgnoredWordsStorageFileName();
    void loadObjects();
    void saveObjects();
    void serializeObjects(PObj::CArchive& archive);
    void loadSpellingIgnoredWordsStorage();
    void saveSpellingIgnoredWordsStorage();
    static void loadIgnoredWordsStorage(ISpellingIgnoredWordsStorage* storage);
    static void saveIgnoredWordsStorage(ISpellingIgnoredWordsStorage* storage);
    // Every view object to its defaults, the scales to "whole" and "width", the scan-sources
    // settings to theirs.
    void resetSerializibleObjects();

    // The members, in the order of the catalogue's store table.
    PObj::CRect FrameRect;
    bool ShowQuickAccessBar;
    bool ShowMainBar;
    bool ShowWarnings;
    int LastCustomizeCategory;
    int LastCustomizeToolbar;
    bool OpenQuickTaskWindowOnBatchOpen;
    int LastOptionsPage;
    PObj::rational PageSplitterRatio;
    bool ShowAreaProperties;
    bool ShowTextProperties;
    bool OpenLastBatch;
    CRecentFileSettings RecentFiles;
    bool ApplyTemplateToSelected;
    int LastExportDestination;
    PObj::CRect AdjustDialogRect;
    unsigned int AdjustDialogGroup;
    PObj::CSize OpenBatchDialogSize;
    PObj::CSize SaveBatchDialogSize;
    bool ShowNextPageAfterOperationComplete;
    int LastFormatsPage;
    bool SaveMultyPageImage;
    bool UserSendStatistics;
    bool ShowNewsAndSocialNetworkLinks;
    int LastSocialMessageType;
    PObj::CTime LastSendStatisticsEvent;
    bool InsertIntoNewDocument;
    bool WordPopupFromScaner;
    bool ExcelPopupFromScaner;
    bool OutlookIntegratinSendMode;
    TSendToDestination LastOutlookSendDestination;
    TTaskGroup LastQuickTaskTab;
    Engine::TBatchExportFormat PdfTaskTabMode;
    Engine::TBatchExportFormat EbookTaskTabMode;
    PObj::CArray<PObj::CUnicodeString> BatchDialogsMRU;
    PObj::CUnicodeString BatchOptionsPath;
    PObj::CUnicodeString LoadImagePath;
    int LoadImageFormat;
    PObj::CUnicodeString SaveImagePath;
    Engine::TShellImageSaveFormat SaveImageFormat;
    PObj::CUnicodeString SaveToPath;
    PObj::CUnicodeString SaveBlocksPath;
    PObj::CUnicodeString LoadBlocksPath;
    PObj::CUnicodeString ImportTAPath;
    PObj::CUnicodeString ExportTAPath;
    bool ShowOpenImagePreview;
    Engine::TBatchExportFormat SaveToFormat;
    Engine::TFileExportMode FileExportMode;
    PObj::CUnicodeString MailFileNameTemplate;
    bool OpenAfterSave;
    PObj::CUnicodeString KindleAccountName;
    PObj::CUnicodeString KindleFileName;
    Engine::TFileExportMode KindleExportMode;
    PObj::CArray<PObj::CUnicodeString> LastWebFoldersNames;
    CPIDL WebFolderPath;
    PObj::CUnicodeString SaveToWebFolderPath;
    Engine::TOpenedPageProcessMode ProcessingMode;
    PObj::CArray<PObj::CUnicodeString> UseNativeInterfaceScannerNames;
    PObj::CUnicodeString ActiveSourceName;
    PObj::CArray<int> UserResolutionsForPelmDialog;
    int SaveCommand;
    int StoredSaveCommand;
    PObj::CUnicodeString LastTAScenarioName;
    int SpellCommentColor;
    int SpellLetterBoxColor;
    int SpellLetterBoxBackgroundColor;
    TMeasureUnit Unit;
    PObj::CUnicodeString UnicodeFont;
    PObj::CRect SpellerRect;
    bool StopOnSuspected;
    bool StopOnNonLexical;
    bool StopOnComposits;
    bool AddSilently;
    bool CorrectPunctuators;
    bool IgnoreNumbers;
    PObj::CUnicodeString RecognitionLanguages;
    PObj::CUnicodeString UserDictionariesFolder;
    int SpellerAvoidPixelToPixelPercent;
    bool SpellerForceScaleToGray;
    PObj::CUnicodeString WordCustomDictionary;
    bool UseWordCustomDictionary;
    IEditorViewSettings* EditorViewSettings;
    ISpellingIgnoredWordsStorage* IgnoredWordsStorage;
    TScaleType LastRelativeScale;
    int LastFixedPercent;
    IImageViewSettings* ImageViewSettings;
    IBoxImageViewSettings* BoxImageViewSettings;
    IOverViewSettings* OverViewSettings;
    IZoomViewSettings* ZoomViewSettings;
    IModifyViewSettings* ModifyViewSettings;
    IScale* OverViewScale;
    IScale* ZoomViewScale;
    PObj::CSize DocumentSplitterSize;
    int DocumentSplitterDocumentsPartWidth;
    int DocumetnSplitterPagesWidth;
    PObj::CUnicodeString InstallGUID;
    CShellSettingsObjectsHolder* ObjectsHolder;
    CWordCustomDictionaryFinder* CustomDictionaryFinder;

private:
    void createObjects();
    void releaseObjects();
    void load();
    void detach();
    void OnFirstRunReset();
    void resetObjects();
    void saveActiveSourceName();
    void loadActiveSourceName();

    bool bound = false;
    // What the recent files and the active source were when last read or written: unchanged, they
    // are not written again.
    PObj::CUnicodeString recentFilesOnFile;
    PObj::CUnicodeString activeSourceOnFile;
    // The record of the objects as the settings file holds it after the last read or write.
    std::string settingsRecordOnFile;
    std::string objectsRecord();
};

// The user dictionaries folder of the morphology engine: chosen at start-up (the shared-files
// folder of "UserDictionaries", else the store's member), read, and changed (also in the store).
VQAPPCORE_API void InitUserDictionariesFolder();
VQAPPCORE_API PObj::CUnicodeString GetUserDictionariesFolder();
VQAPPCORE_API void SetUserDictionariesFolder(const PObj::CUnicodeString& path);
