// The application object: construction, the start-up of the core (InitInstance) and its shut-down
// (ExitInstance).
#include "VQAppCore/PelmApp.h"

#include <cstdlib>
#include <mutex>

#include "../Packet/PacketMessages.h"
#include "Cocoa/NSBundle.h"
#include "Engine/Session.h"
#include "LangText/LangText.h"
#include "MacResKit/MacResKit.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/LibraryInit.h"
#include "PObj/MessageBox.h"
#include "PObj/Messages.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/TempFile.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Services.h"
#include "Toolset/Cocoa/CocoaExtensions.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"
#include "Toolset/Diagnostics/AtExit.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Sync/ApplicationInstanceData.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ProgramVersion.h"
#include "VQAppCore/QuickTasks.h"
#include "VQAppCore/ResourcesManager.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/TaskAutomation.h"
#include "Wemu/CocoaMessageBox.h"
#include "Wemu/Shell.h"

const PObj::CError ERR_SH_REINSTALL_PELMARK = PacketMessages::Error(
    L"ERR_SH_REINSTALL_PELMARK", L"Zarvo Pelmark cannot load its resources. Please reinstall the application.");
const PObj::CMessage MSG_SH_SCANMANDIALOG_TITLE =
    PacketMessages::Message(L"MSG_SH_SCANMANDIALOG_TITLE", L"Zarvo Pelmark Scanning");

__attribute__((weak)) ITAExecutionFactory* GetApplicationTAExecutionFactory()
{
    return nullptr;
}

namespace {

constexpr const wchar_t* MorphologyHolderClass = L"PelmUI::MorphologyHolder";
constexpr const wchar_t* EditorStaticConfigClass = L"PelmUI.EditorViewStaticConfig";
constexpr const wchar_t* UserSessionClass = L"Engine.UserSession";

void logLine(const wchar_t* text)
{
    DebugTools::GetLog() << text << L"\r\n";
}

// The objects of the core that live while the module is loaded: the application-debug object, the
// at-exit list and the Cocoa message box as the process's message handler. A host or test program
// that registered its own diagnostics first keeps them.
struct CModuleObjects {
    CModuleObjects()
    {
        if (DebugTools::GetAppDebug() == nullptr)
            debugRegistrator = new DebugTools::CApplicationDebugRegistrator(
                new DebugTools::CApplicationDebugImpl(PObj::CUnicodeString(ApplicationName())));
        if (DebugTools::CAtExitRegistrator::GetObjectW() == nullptr)
            atExitRegistrator = new DebugTools::CAtExitRegistrator();
        handlerSwitcher = new PObj::CMessageHandlerSwitcher(CCocoaMessageBox::GetCocoaMessageBox());
    }
    ~CModuleObjects()
    {
        delete handlerSwitcher;
        delete atExitRegistrator;
        delete debugRegistrator;
    }
    CModuleObjects(const CModuleObjects&) = delete;
    CModuleObjects& operator=(const CModuleObjects&) = delete;

    DebugTools::CApplicationDebugRegistrator* debugRegistrator = nullptr;
    DebugTools::CAtExitRegistrator* atExitRegistrator = nullptr;
    PObj::CMessageHandlerSwitcher* handlerSwitcher = nullptr;
};

// The system's default language as a Windows language identifier, from the locale of the process's
// environment; English when the locale names no known language.
uint16_t systemDefaultLangID()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = getenv(name);
        if (!value || !*value)
            continue;
        std::string tag(value);
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX")
            break;
        const uint16_t id = Languages::GetIdFromIso(PObj::Utf8ToWide(tag.c_str(), static_cast<int>(tag.size())));
        if (id != 0)
            return id;
        break;
    }
    return 0x0409;
}

}  // namespace

const wchar_t* ApplicationName()
{
    static std::mutex lock;
    static PObj::CUnicodeString name;
    std::lock_guard<std::mutex> guard(lock);
    if (name.IsEmpty()) {
        NSRef<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
        if (identifier)
            name = identifier->unicodeString();
    }
    return name.Ptr();
}

CPelmApp::CPelmApp(int) : instanceData(new CApplicationInstanceData())
{
    commandLine.DoParse();
    PObj::CUnicodeString title;
    if (MSG_RECOVER_DOCUMENT_CAPTION)
        title = MSG_RECOVER_DOCUMENT_CAPTION->unicodeString();
    PObj::SetAppTitle(title);
    // The process's one resources manager: the one a host made already, else the application's own.
    if (ResourcesManager() == nullptr)
        ownResourcesManager = new CResourcesManager();
}

CPelmApp::~CPelmApp()
{
    ExitInstance();
    // An exit that ends early (the scan button's) leaves the sender and the settings unsaved: they
    // go with the application.
    releaseStatisticsSender();
    delete settings;
    settings = nullptr;
    if (ownMainFrame) {
        delete ownMainFrame;
        ownMainFrame = nullptr;
    }
    if (ownTAManager) {
        if (GetTAManager() == ownTAManager)
            SetTAManager(nullptr);
        delete ownTAManager;
        ownTAManager = nullptr;
    }
    delete instanceData;
    delete ownResourcesManager;
}

bool CPelmApp::IsRunWithMainWindow() const
{
    if (commandLine.IsValidAutomationMode())
        return false;
    if (commandLine.IsValidIntegrationMode())
        return false;
    if (commandLine.IsValidStartMenuLinkModeCall())
        return false;
    return !commandLine.IsValidScanButtonHandlerMode();
}

bool CPelmApp::IsTestMode() const
{
    return commandLine.IsTestExecuteMode();
}

bool CPelmApp::InitInstance()
{
    // A start after an exit is a new instance, with an exit of its own.
    exited = false;
    trace("LoadSettings");
    CPelmDebugSupport::GetInstance().LoadSettings();
    trace("SetRelativeApplicationDataPath");
    PObj::FileSystem::SetRelativeApplicationDataPath(
        DebugTools::CApplicationDebugImpl::GetDefaultStoreRelative(PObj::CUnicodeString(ApplicationName())));
    setTmpPath();
    startLogs();
    trace("checkSystemVersion");
    checkSystemVersion();
    trace("TryExecuteInstallerLinks");
    if (TryExecuteInstallerLinks())
        return false;
    trace("LoadComponentLibraries");
    // The component libraries are listed in the core's delay-load profile; an installation without
    // one has none to load.
    if (PObj::FileSystem::AccessFile(DelayLoad::CProfile::GetCurrentModuleProfileFileName(), 0))
        ResourcesManager()->LoadComponentLibraries();
    try {
        runStartupSteps();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return false;
    }
    return true;
}

void CPelmApp::runStartupSteps()
{
    trace("InterfaceLanguage");
    int language = PObj::GetCurrentLanguageCode();
    if (commandLine.IsTestExecuteMode())
        language = commandLine.GetTestExecuteLanguageCode();
    trace("InitializeResources");
    PObj::check(ResourcesManager()->InitializeResources(language), ERR_SH_REINSTALL_PELMARK);
    PObj::check(ResourcesManager()->IsShellResourcesLoaded(), ERR_SH_REINSTALL_PELMARK);

    initPelmInstance();
    initModulesResources();
    if (IsRunWithMainWindow()) {
        trace("initDDE");
        initDDE();
    }
    // Scripts steer the document of an automation start (they create, fill, export and close it):
    // it is made, with the frame that carries out its commands, though nothing is opened at start.
    if (IsRunWithMainWindow() || commandLine.IsValidAutomationMode()) {
        createMainDoc();
        createMainFrame();
    }

    trace("EditorViewStaticConfig");
    // The editor's export-on-copy switch lives in the editor library's static configuration; a core
    // running without the editor library has no editor to configure.
    if (PObj::IsClassRegistered(EditorStaticConfigClass)) {
        PObj::CPtr<IEditorViewStaticConfig> config = PObj::CreateObject<IEditorViewStaticConfig>(EditorStaticConfigClass);
        config->SetUseExportOnCopy(true);
    }

    trace("createStatisticsSender");
    createStatisticsSender();

    trace("LoadMorphologyEngine");
    if (PObj::IsClassRegistered(MorphologyHolderClass))
        PObj::CreateObject<IMorphologyHolder>(MorphologyHolderClass)->LoadMorphologyEngine();

    trace("InitUserDictionariesFolder");
    InitUserDictionariesFolder();

    trace("UserSession.Initialize");
    PObj::CreateObject<IUserSession>(UserSessionClass)->Initialize();

    if (!commandLine.IsValidStartMenuLinkModeCall())
        initOleServers();
    initMainWindow();
    trace("complete");
    logLine(L"<< CPelmApp::InitInstance complete");
}

void CPelmApp::setTmpPath()
{
    trace("setTmpPath");
    PObj::CUnicodeString supportFolder = PObj::FileSystem::GetAplictionSupportDir();
    const PObj::CUnicodeString folder = PObj::FileSystem::MergePath(
        supportFolder, PObj::CUnicodeString(ApplicationName()) + ProgramVersion::VersionNumberString());
    while (supportFolder.Length() > 1 && supportFolder[supportFolder.Length() - 1] == L'/')
        supportFolder = supportFolder.Left(supportFolder.Length() - 1);
    if (!PObj::FileSystem::AccessDir(folder)) {
        try {
            // A new user has no application-support folder yet (nor perhaps a data folder): they
            // are made first, private to the user, like the temporary folder itself.
            if (!PObj::FileSystem::AccessDir(supportFolder)) {
                PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_UserData, true);
                PObj::FileSystem::MakeDir(supportFolder, 0700);
            }
            PObj::FileSystem::MakeDir(folder, 0700);
        } catch (PObj::CException* e) {
            e->Delete();
            return;
        }
    }
    PObj::TempFile::SetTemporaryDir(folder);
}

void CPelmApp::startLogs()
{
    trace("startLogs");
    if (!CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_EnableLogs))
        return;
    PObj::CPtr<DebugTools::ILog> log(new DebugTools::CLogImpl(13));
    DebugTools::GetAppDebug()->SetLog(log, PObj::CUnicodeString());
    DebugTools::GetLog().WriteDefaultHeader();
    const PObj::CUnicodeString line(GetCommandLineW());
    DebugTools::GetLog() << L"CommandLine=" << line << L"\r\n";
    const int languageId = systemDefaultLangID();
    DebugTools::GetLog().FormatString(L"CommandLine=%s, SysLangID=%d,  UserLangID=%d \r\n", line.Ptr(), languageId,
                                      languageId);
}

bool CPelmApp::TryExecuteInstallerLinks()
{
    if (!commandLine.IsShellExecuteMode())
        return false;
    PObj::CUnicodeString file, verb;
    commandLine.GetShellExecuteParams(file, verb, CResourcesManager::GetLanguageCode());
    callExecute(file, verb, PObj::CUnicodeString());
    return true;
}

bool CPelmApp::callExecute(const PObj::CUnicodeString& file, const PObj::CUnicodeString& verb,
                           const PObj::CUnicodeString& parameters)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = 112;
    info.hwnd = nullptr;  // the main frame has no window of its own on this platform
    info.lpVerb = verb.IsEmpty() ? L"open" : verb.Ptr();
    info.lpFile = file.Ptr();
    info.lpParameters = parameters.IsEmpty() ? nullptr : parameters.Ptr();
    info.nShow = 10;
    return ShellExecuteExW(&info) != 0;
}

bool CPelmApp::executeInternalApplication(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& parameters)
{
    return callExecute(PObj::FileSystem::Merge(PObj::FileSystem::GetEXEDir(), fileName), L"open", parameters);
}

void CPelmApp::DoDelayedExecutionInDropwatch(const PObj::CUnicodeString&, const PObj::CUnicodeString&)
{
    // The companion folder-watching application does not exist on this platform.
    POBJ_INTERNAL_ERROR();
    executeInternalApplication(GetDropwatchFileName(), PObj::CUnicodeString());
}

void CPelmApp::initPelmInstance()
{
    trace("initPelmInstance");
    logLine(L"initPelmInstance...");
    initEngineMode();
    if (settings) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    settings = new CShellSettings();
    settings->Load();
    settings->DoCorrectLocalData();
    logLine(L"...initPelmInstance complete");
}

void CPelmApp::initModulesResources()
{
    trace("initModulesResources");
    initPelmUIResources();
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(UserSessionClass);
    session->SetScanDialogTitle(MSG_SH_SCANMANDIALOG_TITLE.Text());
    session->SetApplicationName(GetApplicationName());
}

void CPelmApp::createMainDoc()
{
    trace("createMainDoc");
    logLine(L"Creating main document...");
    // Whatever runs scenarios needs the task-automation module's executor.
    if (GetTAExecutionFactory() == nullptr)
        if (ITAExecutionFactory* factory = GetApplicationTAExecutionFactory())
            SetTAExecutionFactory(factory);
    if (document) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    document = new CPacketDoc();
}

void CPelmApp::createMainFrame()
{
    trace("createMainFrame");
    logLine(L"Creating main frame...");
    // A host (or test) that set up its own frame before the start keeps it; it is created here.
    CMainFrame* frame = GetMainFrame();
    if (frame == nullptr) {
        frame = new CMainFrame();
        ownMainFrame = frame;
    }
    if (!frame->IsCreated())
        frame->Create();
    if (document)
        frame->CreatePacketCmdTarget(document);
    SetMainFrame(frame);
    // The task manager of the user's named scenarios, so that a named-scenario quick task finds
    // them; a host that installed its own keeps it.
    if (GetTAManager() == nullptr) {
        ownTAManager = new CVQTAManager();
        ownTAManager->Load();
        SetTAManager(ownTAManager);
    }
}

void CPelmApp::initOleServers()
{
    trace("initOleServers");
    logLine(L"Register OleMessageFilter...");
}

void CPelmApp::initMainWindow()
{
    trace("initMainWindow");
    logLine(L"Initializing menu...");
}

void CPelmApp::initAppAsScanButtonHandler()
{
    initOle();
    initOleServers();
}

void CPelmApp::checkControlsVersion()
{
    // The rich-edit control whose version this checked does not exist on this platform.
    POBJ_INTERNAL_ERROR();
}

void CPelmApp::OnAppAbout()
{
    // The about box belongs to the Cocoa application.
    POBJ_INTERNAL_ERROR();
}

void CPelmApp::NotImplementedYet(const PObj::CUnicodeString& text)
{
    const PObj::CUnicodeString message = PObj::CUnicodeString::Formatted(L"Not implemented yet %s", text.Ptr());
    PObj::MessageBoxW(nullptr, message.Ptr(), L"", 16);
}

int CPelmApp::ExitInstance()
{
    if (exited)
        return exitCode;
    exited = true;
    trace("ExitInstance");
    logLine(L">> CPelmApp::ExitInstance...");
    if (commandLine.IsValidScanButtonHandlerMode()) {
        exitCode = 1;
        return exitCode;
    }
    trace("releaseStatisticsSender");
    releaseStatisticsSender();
    trace("saveStatistics");
    saveStatistics();
    trace("CloseBatch");
    logLine(L"Close Batch if any...");
    try {
        if (document && document->HasBatch())
            document->CloseBatch(false);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    deleteMainDoc();
    trace("UnloadMorphologyEngine");
    logLine(L"Unload PelmComLibraries...");
    if (PObj::IsClassRegistered(MorphologyHolderClass))
        PObj::CreateObject<IMorphologyHolder>(MorphologyHolderClass)->UnloadMorphologyEngine();
    if (settings) {
        trace("SaveSettings");
        logLine(L"Save settings");
        settings->Save();
        delete settings;
        settings = nullptr;
    }
    trace("CloseInstanceData");
    instanceData->Close();
    trace("AtExit");
    IAtExit::OnExit();
    trace("OnAppExit");
    exitCode = OnAppExit();
    return exitCode;
}

void CPelmApp::deleteMainDoc()
{
    if (!document)
        return;
    trace("DeleteMainDocument");
    logLine(L"Delete main document...");
    delete document;
    document = nullptr;
}

int CPelmApp::OnAppExit()
{
    // Without a main frame (a start that failed early) nothing keeps the application.
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->CloseApplicationIfIdle() : 0;
}

CPacketDoc* CPelmApp::GetPacketDoc() const
{
    if (!document)
        POBJ_INTERNAL_ERROR();
    return document;
}

CShellSettings* CPelmApp::GetShellSettings() const
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    return settings;
}

namespace {
CModuleObjects moduleObjects;
}  // namespace
