// The view library's objects that the settings store keeps: the library's own scales, view settings,
// ignored-words storage, morphology holder and editor view settings, loaded by name on demand; a
// stand-in, registered by name in the test programs only, for the custom dictionary finder, which no
// module of the system provides yet; and a scripted user-interface controller.
#pragma once

#include <string>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/Ptr.h"
#include "VQAppCore/ViewObjects.h"
#include "VQAppCore/UIController.h"

namespace SettingsTesting {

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
// library stays loaded once used) and, for the life of the object and when asked, the dictionary
// finder's stand-in.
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
    bool isSheetWindowShow() override { return SheetShown; }
    NSRef<NSURL> getSaveDocumentURL() override
    {
        Messages.push_back("getSaveDocumentURL");
        return SaveURL;
    }
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>*) override { return nullptr; }
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int, NSUInteger, const NSString*) override { return nullptr; }
    bool getPdfPassword(const NSString*, NSRef<NSString>*) override { return false; }

    NSRef<NSURL> SaveURL;
    bool SheetShown = false;
    std::vector<std::string> Messages;
};

// What the tests' send-to object "SendOutClass" reports as available: these destinations, and
// mail when the flag is set. Nothing by default.
std::vector<int>& AvailableSendDestinations();
bool& SendByMailAvailable();

}  // namespace SettingsTesting
