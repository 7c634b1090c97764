// The view library's objects that the settings store keeps: the library's own scales, view settings,
// ignored-words storage and morphology holder, loaded by name on demand; stand-ins, registered by
// name in the test programs only, for the editor's view settings and the custom dictionary finder,
// which no module of the system provides yet; and a scripted user-interface controller.
#pragma once

#include <string>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/Ptr.h"
#include "VQAppCore/ViewObjects.h"
#include "VQAppCore/UIController.h"

namespace SettingsTesting {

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

// Registers the view library's class names for loading on demand (for the rest of the process: the
// library stays loaded once used) and, for the life of the object, the editor's view settings
// stand-in and, when asked, the dictionary finder's.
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
