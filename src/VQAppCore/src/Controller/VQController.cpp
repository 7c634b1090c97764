// The controller's start and stop, and the shared instance.
#include "VQAppCore/VQController.h"

#include <sys/stat.h>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/LibraryInit.h"
#include "PObj/Messages.h"
#include "PObj/PortLayer.h"
#include "PObj/ShellPortCalls.h"
#include "PelmUI/ClassNames.h"
#include "Toolset/Cocoa/MessagePendingTools.h"
#include "Toolset/Locale/LanguageCodes.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ResourcesManager.h"
#include "VQSharedLib/SharedNames.h"

namespace {

// The settings sections the object library finds for this program.
const wchar_t AutodetectRegistryPath[] = L"Software\\Zarvo\\Pelmark";

}  // namespace

// --- the controller -------------------------------------------------------------------------------

NS_IMPLEMENT_CLASS(VQController, NSObject)

VQController* VQController::instance()
{
    // Kept for the process: the core is stopped by its host, never by a static destructor.
    static VQController* shared = new VQController();
    return shared;
}

VQController* NSApplication_VQDocumentController::GetVQController(NSApplication*, NSObject*)
{
    return VQController::instance();
}

VQController::VQController() {}

VQController::~VQController()
{
    if (isRunning())
        stopPelmark();
}

PObj::CUnicodeString VQController::FrameworksFolder()
{
    std::string folder = NSBundle::mainBundle()->resourcePath()->utf8() + "/Frameworks";
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return PObj::CUnicodeString(folder.c_str(), PObj::CP_UTF8);
    return PObj::FileSystem::GetEXEDir();
}

bool VQController::start(IUIController* uiController, const std::vector<PObj::CUnicodeString>& commandLine,
                         bool withoutUI, NSError** error)
{
    // 1. A start can be switched off in the user defaults.
    if (NSUserDefaults::standardUserDefaults()->boolForKey(NSStr("stopAfterStart").get()))
        return false;
    // 2. The resource folder.
    PObj::FileSystem::SetResourcesDir(FrameworksFolder());
    // 3. Temporary folder, command line, descriptors.
    VQSystemHelpers& helpers = *VQSystemHelpers::instance();
    helpers.tryClearTmpPath();
    helpers.setCommandLine(commandLine, nullptr);
    helpers.tryUpDescriptorsLimitTo(8000);
    // 4. One start a process, with a controller.
    if (application != nullptr || uiController == nullptr)
        POBJ_INTERNAL_ERROR();
    // 5.
    CGlobalInstances::globalInstances()->setUiController(uiController);
    // 6.
    application = new CPelmApp(0);
    application->SetWithoutUI(withoutUI);
    // 7.
    ResourcesManager()->RegisterResourcePrefixes();
    // 8.
    if (!PObj::Initialize(AutodetectRegistryPath, AutodetectRegistryPath))
        POBJ_INTERNAL_ERROR();
    // The view library is one of the application's frameworks: its classes load on first use.
    PelmUI::RegisterPelmUIClasses();
    // 9. The interface language; whatever goes wrong, English.
    try {
        const int code = GetLangCode();
        NSLog("Current language set to %i", code);
        PObj::SetCurrentLanguageCode(code);
    } catch (PObj::CException* e) {
        e->Delete();
        PObj::SetCurrentLanguageCode(0);
    }
    // 10, 11.
    SetPelmApp(application);
    initInstanceAnswer = application->InitInstance();
    // An application object that did not start (installer links carried out instead, or a failure
    // it has shown already) is not driven any further: it goes again at once.
    if (!initInstanceAnswer) {
        stopPelmark();
        return false;
    }
    // 12, 13.
    CPelmDebugSupport::GetInstance().LoadSettings();
    // The system log's lines reach the terminal only when the debug option "EnableLogs" asks for
    // the application's logs.
    if (CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_EnableLogs))
        NSLogSetEcho(true);
    application->OnPelmReady();
    // 14. No pending events are served while the background processes start.
    DeprecateProcessEvent(true);
    try {
        warmUpBackground();
    } catch (...) {
        DeprecateProcessEvent(false);
        throw;
    }
    DeprecateProcessEvent(false);
    // 15. The documents-processing mode, with the controller as its delegate (it answers neither
    // of the delegate's questions).
    CVQDocumentsProcessing::instance().setDelegate(this);
    // 16, 17.
    ready = true;
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUnicodeString(PObj::CUnicodeString(ReInitApplicationParameter)).get(),
                                                                           nullptr, nullptr, true);
    return true;
}

void VQController::warmUpBackground()
{
    // Readers warmed up for an application that ends now would only hold its end back.
    if (endsWithItsJob && !(application->HasPacketDoc() && application->GetPacketDoc()->IsScenarioExecute()))
        return;
    application->WarmUpBackground();
}

void VQController::requireRunning() const
{
    if (!isRunning())
        POBJ_INTERNAL_ERROR();
}

void VQController::stopPelmark()
{
    requireRunning();
    // The document closes without questions: nobody is there to answer them.
    if (application->HasPacketDoc() && application->GetPacketDoc()->HasBatch()) {
        try {
            application->GetPacketDoc()->CloseBatch(false);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    CPelmDebugSupport::GetInstance().StoreSettings();
    CPelmApp* gone = application;
    application = nullptr;
    if (CVQDocumentsProcessing::instance().delegate() == this)
        CVQDocumentsProcessing::instance().setDelegate(nullptr);
    delete gone;
    SetPelmApp(nullptr);
}
