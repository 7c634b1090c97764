// Stand-ins for the view library's objects that the settings store keeps ("PelmUI.*", "PulmUI.Scale"),
// registered by name in the test programs only, and a scripted user-interface controller.
#pragma once

#include <string>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/Ptr.h"
#include "PelmUI/ViewSettings.h"
#include "VQAppCore/UIController.h"

namespace SettingsTesting {

// One image view settings object: a number that Reset returns to 0.
template <class I>
class CTestViewSettings : public I {
public:
    void Reset() override { Value = 0; }
    void Serialize(PObj::CArchive& archive) override
    {
        archive.SerializeVersion(1);
        archive.Serialize(Value);
    }
    int Value = 0;
};
typedef CTestViewSettings<IImageViewSettings> CTestImageViewSettings;
typedef CTestViewSettings<IBoxImageViewSettings> CTestBoxImageViewSettings;
typedef CTestViewSettings<IOverViewSettings> CTestOverViewSettings;
typedef CTestViewSettings<IZoomViewSettings> CTestZoomViewSettings;
typedef CTestViewSettings<IModifyViewSettings> CTestModifyViewSettings;

class CTestEditorViewSettings : public IEditorViewSettings {
public:
    void Reset() override;
    void Serialize(PObj::CArchive& archive) override;
    PObj::CUnicodeString GetDefaultTextFontName() const override { return FontName; }
    void SetDefaultTextFontNameAndFamily(const PObj::CUnicodeString& name, int family) override
    {
        FontName = name;
        FontFamily = family;
    }
    uint32_t GetUncertainColor() const override { return Colors[0]; }
    void SetUncertainColor(uint32_t color) override { Colors[0] = color; }
    uint32_t GetErrorColor() const override { return Colors[1]; }
    void SetErrorColor(uint32_t color) override { Colors[1] = color; }
    uint32_t GetPictureBlockColor() const override { return Colors[2]; }
    void SetPictureBlockColor(uint32_t color) override { Colors[2] = color; }
    uint32_t GetTextBlockColor() const override { return Colors[3]; }
    void SetTextBlockColor(uint32_t color) override { Colors[3] = color; }
    bool IsShowSpecials() const override { return Flags[0]; }
    void SetShowSpecials(bool show) override { Flags[0] = show; }
    bool IsShowUncertainSymbols() const override { return Flags[1]; }
    void SetShowUncertainSymbols(bool show) override { Flags[1] = show; }
    bool IsShowCheckSpelling() const override { return Flags[2]; }
    void SetShowCheckSpelling(bool show) override { Flags[2] = show; }

    PObj::CUnicodeString FontName = L"Default Font";
    int FontFamily = 0;
    uint32_t Colors[4] = {1, 2, 3, 4};
    bool Flags[3] = {true, true, true};
};

class CTestScale : public IScale {
public:
    void SetScale(TScaleType type) override { Type = type; }
    void SetFixedScale(int percent) override
    {
        Type = ST_Normal;
        Percent = percent;
    }
    TScaleType GetScaleType() const override { return Type; }
    int GetFixedScale() const override { return Percent; }
    void Serialize(PObj::CArchive& archive) override;
    TScaleType Type = ST_Normal;
    int Percent = 100;
};

// Languages with their words in the order they were added.
class CTestIgnoredWordsStorage : public ISpellingIgnoredWordsStorage {
public:
    void Reset() override { Languages.clear(); }
    void Merge(const ISpellingIgnoredWordsStorage* other) override;
    void AddWord(const PObj::CUnicodeString& language, const PObj::CUnicodeString& word) override;
    void GetLanguages(PObj::CArray<PObj::CUnicodeString>& languages) const override;
    void GetWords(const PObj::CUnicodeString& language, PObj::CArray<PObj::CUnicodeString>& words) const override;
    void Serialize(PObj::CArchive& archive) override;

    struct CLanguage {
        PObj::CUnicodeString Name;
        std::vector<PObj::CUnicodeString> Words;
    };
    std::vector<CLanguage> Languages;
};

// The dictionary finder answers after a number of polls with a path.
class CTestDictionaryFinder : public IAsyncWordCustomDictionaryFinder {
public:
    void Start(int parameter) override { Started = parameter; }
    bool IsSearchFinished() override { return ++Polls >= PollsUntilFinished; }
    PObj::CUnicodeString GetDictionaryPath() override { return Path; }
    static int PollsUntilFinished;
    static PObj::CUnicodeString Path;
    int Started = 0;
    int Polls = 0;
};

class CTestMorphologyHolder : public IMorphologyHolder {
public:
    void LoadMorphologyEngine() override {}
    void UnloadMorphologyEngine() override {}
    void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) override { Folder() = folder; }
    PObj::CUnicodeString GetUserDictionariesFolder() override { return Folder(); }
    static PObj::CUnicodeString& Folder();
};

// Registers the stand-ins for the life of the object (the view settings, the storage, the scale and
// the morphology holder; the dictionary finder only when asked).
class CTestObjectsRegistration {
public:
    explicit CTestObjectsRegistration(bool withDictionaryFinder = false);
    ~CTestObjectsRegistration();
    CTestObjectsRegistration(const CTestObjectsRegistration&) = delete;
    CTestObjectsRegistration& operator=(const CTestObjectsRegistration&) = delete;

private:
    struct CImpl;
    CImpl* impl;
};

// Answers as scripted and records the messages it gets.
class CScriptedUIController : public IUIController {
public:
    NSRef<NSObject> mainWindowController() override { return nullptr; }
    void closeProgressWindow() override { Messages.push_back("closeProgressWindow"); }
    void showImageEditor() override { Messages.push_back("showImageEditor"); }
    void hideImageEditor() override { Messages.push_back("hideImageEditor"); }
    bool isSheetWindowShow() override { return false; }
    NSRef<NSURL> getSaveDocumentURL() override
    {
        Messages.push_back("getSaveDocumentURL");
        return SaveURL;
    }
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>*) override { return nullptr; }
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int, NSUInteger, const NSString*) override { return nullptr; }
    bool getPdfPassword(const NSString*, NSRef<NSString>*) override { return false; }

    NSRef<NSURL> SaveURL;
    std::vector<std::string> Messages;
};

// What the tests' send-to object "SendOutClass" reports as available: these destinations, and
// mail when the flag is set. Nothing by default.
std::vector<int>& AvailableSendDestinations();
bool& SendByMailAvailable();

}  // namespace SettingsTesting
