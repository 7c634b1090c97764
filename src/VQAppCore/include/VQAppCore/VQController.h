// The entry point of the Cocoa application into the core: VQController brings the core up, drives
// the open document (open, save, close, undo, the languages, quick tasks, a processing run of
// files) and shuts the core down. One shared instance per process.
#pragma once

#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "PObj/Strings.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/UIController.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPelmApp;
class CTAScenario;
class ICDevice;
class VQDocument;
class VQDocumentSettings;

class VQAPPCORE_API VQController : public NSObject, public CVQDocumentsProcessingDelegate {
    NS_DECLARE_CLASS(VQController)

    // The shared instance (made on first use, kept for the process).
    static VQController* instance();

    VQController();
    ~VQController() override;

    // --- start and stop ---
    // Starts the core with the UI controller and the command line (the program first). False when
    // the user default "stopAfterStart" is set, and when the application object did not start
    // (InitInstance answered false: then the core is stopped again). A second start, a null UI
    // controller and a failing object-library start are internal errors; the core's own errors
    // leave as exceptions.
    bool start(IUIController* uiController, const std::vector<PObj::CUnicodeString>& commandLine, bool withoutUI,
               NSError** error);
    bool isRunning() const { return application != nullptr; }
    bool isReady() const { return ready && !blockedFlag; }
    bool blocked() const { return blockedFlag; }
    void setBlocked(bool value) { blockedFlag = value; }
    // Whether InitInstance answered true at the last start.
    bool didInitInstance() const { return initInstanceAnswer; }
    // Closes the open document without questions, stores the debug options and deletes the
    // application object. Not running: an internal error.
    void stopPelmark();

    // The resource folder the core loads its libraries from: the bundle's resources plus
    // "Frameworks" when that folder exists, else the program's folder, where the libraries lie.
    static PObj::CUnicodeString FrameworksFolder();
    // The application ends once the job of its command line is done (a processing or self-test
    // run): when the start has carried the job out already, the background is not warmed up.
    void setEndsWithItsJob(bool value) { endsWithItsJob = value; }

    // --- the document (the core must run unless said otherwise) ---
    void newDocument();
    // Opens the document folder; false (after an alert) when it cannot be opened, when the disk is
    // nearly full, or after a reported error.
    bool openDocument(const NSURL* url);
    bool isOpeningDocument() const { return opening; }
    // Copies the document folder to the URL and reopens it there. True only when the copy was made
    // and reopened. The copy is made beside the target and renamed over it, so a failed copy leaves
    // an existing target as it was; a target that is the document's folder or lies inside it is
    // refused with the folder alert.
    bool saveDocumentAs(const NSURL* url);
    // Saves a named document in its own folder, asking nothing; false (after the warning) when it
    // could not be written. An internal error for the untitled document (needSaveDocument).
    bool saveDocument();
    bool isSavingDocument() const { return saving; }
    // Closes with the close question; false (status back to 0) when the user keeps the document.
    bool closeDocument();
    // Closes without questions once; inside a modal loop of the window layer, one second later.
    void closeDocumentNotInteractive();
    bool needSaveDocument();
    bool hasDocument();
    VQDocument* document() const;
    bool canUndo();
    bool canRedo();
    void undo();
    void redo();
    VQDocumentSettings* documentSettings();

    // --- languages, formats, busy test, quick tasks ---
    // The recognition languages by internal name: before the core is ready those the last run
    // cached ("LangCache.lch" in the user's caches folder), once ready the core's (cached anew).
    NSRef<NSDictionary> languageDatabase();
    // The descriptions of languageDatabase, made on the first call and kept for the process.
    NSArray* OCRLanguages();
    // The file extension of an export format (for the image format, of the chosen image format);
    // null, with a log line, for one without.
    static NSRef<NSString> fileExtensionForExportFormat(NSInteger format);
    // Whether scripts must wait: not ready, a modal window that is no sheet, or a document status
    // other than 0.
    bool isDocumentBusy();
    void runQTScenario(TQTScenaios scenario, ICDevice* device);

    // --- processing files without the document window ---
    // Opens the files and folders, recognises them and exports one PDF "res.pdf" to the user's
    // documents folder, the run taken to its end. True when the file was written; false for a path
    // that cannot be opened (nothing runs then).
    bool processFiles(const NSArray* paths, const NSDictionary* properties, NSError** error);
    bool addOpenOperationToScenario(CTAScenario& scenario, const NSString* path);
    void addRecognizeOperation(CTAScenario& scenario);
    // A file export mode above 3 is an internal error.
    void addExportOperation(CTAScenario& scenario, const NSString* path, int format, int mode);
    void addCloseOperation(CTAScenario& scenario);
    // Where processFiles writes: "res.pdf" in the user's documents folder.
    static PObj::CUnicodeString processedFilePath();

    // The language cache file (made on first use: the caches folder of the user and the bundle).
    static PObj::CUnicodeString languageCachePath();

    // Scripting object specifiers: the scripts reach the program over the session bus, which names
    // no objects; the specifier is an internal error, the evaluation answers none.
    NSRef<NSObject> objectSpecifier() const;
    NSRef<NSArray> indicesOfObjectsByEvaluatingObjectSpecifier(const NSObject* specifier) const;

    bool answersSelector(SEL selector) const override;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    void requireRunning() const;
    void warmUpBackground();
    bool copyDocumentTo(const PObj::CUnicodeString& target);

    CPelmApp* application = nullptr;
    bool endsWithItsJob = false;
    bool opening = false;
    bool saving = false;
    bool ready = false;
    bool blockedFlag = false;
    bool initInstanceAnswer = false;
    NSRef<NSDictionary> languages;
};

// The NSApplication(VQDocumentController) category: [NSApp GetVQController:] answers the shared
// controller; the argument is not used.
struct VQAPPCORE_API NSApplication_VQDocumentController {
    static VQController* GetVQController(NSApplication* application, NSObject* sender);
};
