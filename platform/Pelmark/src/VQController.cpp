#include "VQController.h"

#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "PObj/TempFile.h"
#include "PelmUI/ClassNames.h"
#include "Toolset/Cocoa/MessagePendingTools.h"
#include "Toolset/Locale/LanguageCodes.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ResourcesManager.h"

namespace {

// The settings sections the object library finds for this program.
const wchar_t AutodetectRegistryPath[] = L"Software\\Zarvo\\Pelmark";

std::string Utf8(const PObj::CUnicodeString& text)
{
    return std::string(PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr());
}

const char ApplicationListKey[] = "applicationListKey";

}  // namespace

// --- system helpers ------------------------------------------------------------------------------

VQSystemHelpers& VQSystemHelpers::shared()
{
    static VQSystemHelpers* helpers = new VQSystemHelpers;
    return *helpers;
}

bool VQSystemHelpers::isSomeApplicationRunning(const NSArray* processIds) const
{
    if (processIds == nullptr)
        return false;
    for (NSUInteger i = 0; i < processIds->count(); i++) {
        auto* number = dynamic_cast<NSNumber*>(processIds->objectAtIndex(i));
        if (number == nullptr)
            continue;
        const long long pid = number->longLongValue();
        if (pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            return true;
    }
    return false;
}

void VQSystemHelpers::tryClearTmpPath()
{
    const std::string folder = Utf8(PObj::TempFile::GetTemporaryDir());
    struct stat info;
    // Only a real folder of ours is emptied: never through a link.
    if (folder.empty() || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    const std::string registry = folder + "/RunningApplications.plist";
    NSRef<NSDictionary> stored;
    if (::access(registry.c_str(), F_OK) == 0) {
        stored = NSDictionary::dictionaryWithContentsOfFile(NSStr(registry).get());
        NSArray* list = stored ? dynamic_cast<NSArray*>(stored->objectForKey(NSStr(ApplicationListKey).get())) : nullptr;
        if (!isSomeApplicationRunning(list)) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                std::filesystem::remove_all(entry.path(), error);
            stored = nullptr;
        }
    }
    NSRef<NSMutableArray> list = NSMutableArray::array();
    if (stored) {
        if (auto* old = dynamic_cast<NSArray*>(stored->objectForKey(NSStr(ApplicationListKey).get())))
            list->addObjectsFromArray(old);
    }
    list->addObject(NSNumber::numberWithLongLong(static_cast<long long>(::getpid())).get());
    NSRef<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    dictionary->setObject(list.get(), NSStr(ApplicationListKey).get());
    dictionary->writeToFile(NSStr(registry).get(), true);
}

bool VQSystemHelpers::setCommandLine(const std::vector<PObj::CUnicodeString>& arguments, NSError**)
{
    PObj::CUnicodeString line;
    for (size_t i = 0; i < arguments.size(); i++) {
        if (i > 0)
            line += L' ';
        line += PObj::QuoteCommandLineArgument(arguments[i]);
    }
    SetCommandLineW(line.Ptr());
    return true;
}

bool VQSystemHelpers::tryUpDescriptorsLimitTo(unsigned long limit)
{
    struct rlimit current;
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0)
        return true;
    rlim_t wanted = static_cast<rlim_t>(limit);
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < wanted)
        wanted = current.rlim_max;
    current.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &current) == 0;
}

// --- the controller -------------------------------------------------------------------------------

NS_IMPLEMENT_CLASS(VQController, NSObject)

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
    VQSystemHelpers& helpers = VQSystemHelpers::shared();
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
    // 15 (the documents-processing manager) belongs to scripting, which this program does not offer.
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

void VQController::stopPelmark()
{
    if (!isRunning())
        POBJ_INTERNAL_ERROR();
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
    delete gone;
    SetPelmApp(nullptr);
}
