// The application object of the application core: exactly one per application process. It owns
// the document, the settings store, the statistics sender and the parsed command line, and runs the
// ordered start-up (InitInstance) and shut-down (ExitInstance) of the core. The Cocoa controller
// constructs it, registers it with SetPelmApp, calls InitInstance, OnPelmReady and
// WarmUpBackground, and deletes it to stop the core (the destructor runs ExitInstance).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "PObj/Strings.h"
#include "VQAppCore/CommandLineInfo.h"
#include "VQAppCore/VQAppCoreBase.h"

class CShellSettings;
class CStatisticsSender;
class CPacketDoc;
class CMainFrame;
class CApplicationInstanceData;
class CResourcesManager;
class CVQTAManager;
class ITAExecutionFactory;
namespace DebugTools {
class CTestExecutorCall;
}

// The task-automation module's execution factory (null when the core is built without one). The
// application installs it (SetTAExecutionFactory) before it makes the document, unless one is
// installed already.
VQAPPCORE_API ITAExecutionFactory* GetApplicationTAExecutionFactory();

// The main bundle's identifier ("com.zarvo.Pelmark"); empty, and asked again next time, while the
// bundle has none.
VQAPPCORE_API const wchar_t* ApplicationName();

class VQAPPCORE_API CPelmApp {
public:
    // Parses the process command line and sets the application title; the argument has no effect.
    explicit CPelmApp(int unused = 0);
    // Runs ExitInstance, then deletes the main frame this object made.
    virtual ~CPelmApp();
    CPelmApp(const CPelmApp&) = delete;
    CPelmApp& operator=(const CPelmApp&) = delete;

    // The start-up of the core, in its fixed order; false when it stopped early (a shell-execute
    // command line) or failed (the failure was shown to the user as a warning).
    virtual bool InitInstance();
    // The shut-down of the core; runs once (later calls answer what the first one did).
    virtual int ExitInstance();
    virtual bool OnIdle(long) { return false; }

    // False in automation, integration, start-menu-link and scan-button starts.
    bool IsRunWithMainWindow() const;

    bool HasPacketDoc() const { return document != nullptr; }
    // The document; an internal error when there is none.
    CPacketDoc* GetPacketDoc() const;
    bool HasShellSettings() const { return settings != nullptr; }
    // The settings store; an internal error when there is none.
    CShellSettings* GetShellSettings() const;
    const CCommandLineInfo& GetCommandLine() const { return commandLine; }

    // Whether the command line asks for a self-test run ("-Test").
    bool IsTestMode() const;
    // Stops a self-test run on the main thread (a Ctrl-C, say): the test in progress is cancelled
    // and no further test starts.
    void StopUnitTests();
    bool WithoutUI() const { return withoutUI; }
    void SetWithoutUI(bool value) { withoutUI = value; }

    // Once the application is ready: the first-run work, the start-up document, the start
    // statistics, the end of the first run, and in test mode the self-test run.
    void OnPelmReady();
    // Pre-starts the engine's background processes with the untitled document's options (only with
    // "UseWarmUp" on and "DisableParallelOperations" off).
    void WarmUpBackground();
    // Writes the background executor's stored errors to the main log; the arguments are not used.
    void OnBgRunnerNewErrorMessage(int, long long);
    // Asks the main frame whether the application may close now.
    int OnAppExit();

    // The number of background recognition processes for this processor and the debug limit.
    int getBackgroundProcessorsCount() const;
    // The number of the engine's readers: the background processes, one more without a window.
    int getReadersCount() const;

    // The companion folder-watching application (not part of this system).
    static const wchar_t* GetDropwatchFileName() { return L"Dropwatch.exe"; }
    // An internal error: the companion application is not available here.
    void DoDelayedExecutionInDropwatch(const PObj::CUnicodeString&, const PObj::CUnicodeString&);

    // Command handlers kept with the object.
    void OnAppAbout();
    bool OnWebLink(unsigned) { return true; }
    void OnHelpContents() {}
    void OnStepByStep() {}
    void OnTechSupport() {}
    void NotImplementedYet(const PObj::CUnicodeString& text);

    // The start-up and shut-down steps taken so far by this object, by name, in order (for
    // diagnostics and tests).
    const std::vector<std::string>& GetStartupTrace() const { return startupTrace; }

protected:
    // Start-up steps.
    void setTmpPath();
    void startLogs();
    void checkSystemVersion() {}
    bool TryExecuteInstallerLinks();
    void initPelmInstance();
    void initEngineMode();
    void initModulesResources();
    void initPelmUIResources() {}
    void initDDE() {}
    void createMainDoc();
    void createMainFrame();
    void initOleServers();
    void initMainWindow();
    // OLE registration is not available on this platform: these do nothing.
    void registerOLE() {}
    void unregisterOLE() {}
    void initOle() {}
    void initAppAsScanButtonHandler();
    // The version check of the rich-edit control is not available here: an internal error.
    void checkControlsVersion();

    bool callExecute(const PObj::CUnicodeString& file, const PObj::CUnicodeString& verb,
                     const PObj::CUnicodeString& parameters);
    bool executeInternalApplication(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& parameters);

    // Start-up document.
    bool showStartupDialogs() { return true; }
    bool processTaskCmdLine();
    void openBatchAtStartUp();
    void doOpenBatchAtStartUp();
    // Runs the tests file of a "-Test" command line; the batch folders its scenario tests made in
    // the temporary folder are removed when the run ends, however it ends.
    void executeUnitTests();

    // The statistics duties, kept with the statistics sender: make the sender and try sending;
    // release it (its destructor waits for a request in flight); save and clean the collector.
    void createStatisticsSender();
    void releaseStatisticsSender();
    void saveStatistics();

    void trace(const char* step) { startupTrace.emplace_back(step); }

private:
    void runStartupSteps();
    void deleteMainDoc();

    CPacketDoc* document = nullptr;
    CShellSettings* settings = nullptr;
    CStatisticsSender* statisticsSender = nullptr;
    CCommandLineInfo commandLine;
    CApplicationInstanceData* instanceData = nullptr;
    // The resources manager made by the application when the host made none.
    CResourcesManager* ownResourcesManager = nullptr;
    bool withoutUI = false;

    // The main frame made by createMainFrame (a frame set before start-up is used instead and
    // stays its owner's).
    CMainFrame* ownMainFrame = nullptr;
    // The task manager of the user's named scenarios, made with the main frame when the host made
    // none.
    CVQTAManager* ownTAManager = nullptr;
    bool exited = false;
    int exitCode = 0;
    std::vector<std::string> startupTrace;
    // The self-test run: asked to stop, and its test in progress (null between tests).
    std::atomic<bool> unitTestsStopped{false};
    DebugTools::CTestExecutorCall* runningUnitTest = nullptr;
};
