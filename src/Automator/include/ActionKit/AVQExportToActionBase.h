// The base of the export actions: hands the workflow's input files to the application, has them
// exported in the action's format through the workflow handlers, collects the exported files into
// the chosen folder and returns their paths. A subclass answers the format, the extension and its
// format panel.
#pragma once

#include <atomic>
#include <string>

#include "ActionKit/AVQActionBlockParameters.h"
#include "Automator/AMBundleAction.h"
#include "Cocoa/NSURL.h"

#include "ActionKit/AVQExportViews.h"

class NSNotification;
class NSTextView;

class ACTIONKIT_API AVQExportToActionBase : public AMBundleAction,
                                            public AVQActionBlockParametersDelegate,
                                            public AVQExportBaseViewControllerDelegate {
    NS_DECLARE_CLASS(AVQExportToActionBase)

    AVQExportToActionBase() = default;
    ~AVQExportToActionBase() override;

    // --- what a subclass answers ---
    virtual int32_t exportFormat() const { return -1; }
    virtual NSRef<NSString> extention() const { return nullptr; }
    virtual NSRef<AVQExportBaseViewController> exportActionView() { return nullptr; }

    // --- the workflow's entry points ---
    bool initWithDefinition(const NSDictionary* definition, bool fromArchive) override;
    void awakeFromBundle() override;
    void awakeFromNib() override;
    NSRef<NSObject> runWithInput(NSObject* input, AMBundleAction* fromAction, NSRef<NSDictionary>* errorInfo) override;
    // Closes the application's document and cancels the run.
    void stop() override;

    NSMutableDictionary* parameters() const override { return AMBundleAction::parameters(); }
    AVQActionBlockParameters* vqParameters() const { return store.get(); }
    bool canceling() const { return cancelFlag; }
    bool firstInitView() const { return firstInit; }
    const std::string& eventFile() const { return eventFilePath; }

    // --- the settings block (headless runs keep no panels) ---
    void reInitApplicationParameter();
    void updateParametersAndViews();
    void prepareViews();
    void removeViews();
    void addSubviews();
    void recalcViewMaxSize();
    static NSRef<NSTextView> errorViewWithTitle(const NSString* title, const NSString* body);
    // The format panel changed its size: the block re-stacks its panels.
    void didUpdateViewSize() override;
    AVQExportBaseViewController* formatPanel() const { return exportViewController.get(); }
    AVQLanguageSelectorViewController* languagePanel() const { return languageViewController.get(); }
    AVQOpenSaveViewController* outputPanel() const { return openSaveViewController.get(); }
    NSTextView* notReadyView() const { return errorView.get(); }

    // --- the run's steps ---
    bool beforeExport(NSObject* input, NSRef<NSDictionary>* errorInfo);
    bool runExport(NSObject* input, NSRef<NSDictionary>* errorInfo);
    bool afterExport(NSMutableArray* output, NSRef<NSDictionary>* errorInfo);
    void waitPelmark();
    // A new path "<UUID>.plist" in the user's private temporary folder.
    static std::string pathForTemporaryPlistFile();
    NSRef<NSString> outputFile(NSObject* input) const;
    NSRef<NSString> correctExtention(const NSString* path) const;
    NSRef<NSString> modifiedPath(const NSString* path) const;

    // --- notifications ---
    void cancelApplicationParameter();
    // The application's termination: cancels when the path is the driven application's.
    void applicationTerminate(const NSString* applicationPath);

    // How long a refused open of an input file is asked again before the run gives up (seconds;
    // the user default "AutomatorOpenFileTimeout", 60 when unset).
    static double openRetryLimit();

private:
    bool openWithApplication(const std::string& path);
    void pause(double seconds);
    void checkApplicationPresence();

    NSRef<AVQActionBlockParameters> store;
    NSRef<AVQLanguageSelectorViewController> languageViewController;
    NSRef<AVQOpenSaveViewController> openSaveViewController;
    NSRef<AVQExportBaseViewController> exportViewController;
    NSRef<NSTextView> errorView;
    bool firstInit = true;
    std::atomic<bool> cancelFlag{false};  // set from other threads too (the host's interrupt)
    bool applicationWasRunning = false;
    bool observing = false;
    std::string eventFilePath;
};

// Collection of one exported file: moves the source over the destination with rename(2); across
// file systems through a temporary copy in the destination's folder renamed into place. On any
// failure the destination is left as it was and the reason is set.
ACTIONKIT_API bool AVQReplaceFile(const std::string& source, const std::string& destination, std::string* reason);
// Whether the folder may be collected from: it resolves to a folder of this user, writable by no
// one else, inside the user's private temporary folder or the application's data folder (itself
// private), where the application keeps its temporary files.
ACTIONKIT_API bool AVQIsCollectableFolder(const std::string& folder, std::string* resolved);
// The user's private temporary folder (mode 0700).
ACTIONKIT_API std::string AVQPrivateTemporaryFolder();
// The application's data folder ("<user data>/Pelmark").
ACTIONKIT_API std::string AVQApplicationDataFolder();
