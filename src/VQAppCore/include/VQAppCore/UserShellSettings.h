// An editable copy of the user options of the settings store, with view settings objects of its
// own, for an options editor: filled from the store, reset to the defaults, applied back.
#pragma once

#include <memory>

#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/ViewObjects.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CUserShellSettings {
public:
    // A copy of the current store.
    CUserShellSettings();
    CUserShellSettings(const CUserShellSettings& other);
    CUserShellSettings& operator=(const CUserShellSettings& other);
    ~CUserShellSettings();

    // Every member back to its setting's default, new view settings objects.
    void Reset();
    // Applies the copy to the store (written to the settings at the store's next Save).
    void CopyTo(CShellSettings* settings) const;

    bool ShowWarnings = false;
    bool OpenLastBatch = false;
    bool UserSendStatistics = false;
    PObj::CUnicodeString UnicodeFont;
    Engine::TOpenedPageProcessMode ProcessingMode = Engine::OPPM_None;
    int LastFormatsPage = 0;
    int LastOptionsPage = 0;
    PObj::CArray<PObj::CUnicodeString> UseNativeInterfaceScannerNames;
    PObj::CUnicodeString ActiveSourceName;
    int SpellCommentColor = 0;
    int SpellLetterBoxColor = 0;
    int SpellLetterBoxBackgroundColor = 0;
    bool StopOnSuspected = false;
    bool StopOnNonLexical = false;
    bool StopOnComposits = false;
    bool AddSilently = false;
    bool CorrectPunctuators = false;
    bool IgnoreNumbers = false;
    bool UseWordCustomDictionary = false;
    PObj::CUnicodeString WordCustomDictionary;
    bool InsertIntoNewDocument = false;
    bool WordPopupFromScaner = false;
    bool ExcelPopupFromScaner = false;
    bool OutlookIntegratinSendMode = false;
    TSendToDestination LastOutlookSendDestination = STD_MSWord;
    bool ShowNewsAndSocialNetworkLinks = false;
    IImageViewSettings* ImageViewSettings = nullptr;
    IZoomViewSettings* ZoomViewSettings = nullptr;
    IOverViewSettings* OverViewSettings = nullptr;
    IModifyViewSettings* ModifyViewSettings = nullptr;
    IBoxImageViewSettings* BoxImageViewSettings = nullptr;
    IEditorViewSettings* EditorViewSettings = nullptr;
    std::unique_ptr<CShellSettingsObjectsHolder> ObjectsHolder;

private:
    // Members 1 to 26 from another holder of the same names.
    template <class T>
    void copyValues(const T& source);
    void createObjects();
};

// Makes the editor view settings' default text font the font of the name, with its draft family,
// unless it is that font already.
VQAPPCORE_API void correctUnicodeFontName(const PObj::CUnicodeString& fontName, IEditorViewSettings* settings);
// Appends the language identifiers of the interface, the user and the system, each once, none 0.
VQAPPCORE_API void getSystemLanguageIDs(PObj::CArray<uint16_t>& ids);
