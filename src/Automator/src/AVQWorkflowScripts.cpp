/*
 * Finds the handler module in the folder of the binary that holds this code, builds one script
 * executor from it for the whole process, and looks up two more entries of the same module for
 * opening a file and asking whether the application runs. A workspace call goes first to a
 * function set for testing, if there is one, and otherwise to the module's entry. The first such
 * lookup goes through the executor, because the executor is what loads the module.
 */
#include "ActionKit/AVQWorkflowScripts.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

#include "ActionKit/VQWorkflowScriptsModule.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSURL.h"
#include "PObj/Strings.h"

NSRef<NSString> AVQString(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

namespace {

// dladdr on this function's own address yields the file it was loaded from, so the module is
// sought beside that file whatever the working folder is. An empty result means the file is
// unknown.
std::string ModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname)
        return {};
    return (std::filesystem::path(info.dli_fname).parent_path() / VQ_WORKFLOW_SCRIPTS_MODULE).string();
}

// The workspace's two entries of the handler module.
struct WorkspaceEntries {
    VQWorkflowScriptsOpenEntry open = nullptr;
    VQWorkflowScriptsPresenceEntry presence = nullptr;
};

const WorkspaceEntries& Entries()
{
    static WorkspaceEntries entries;
    static std::once_flag once;
    // The lookup runs once per process. If the script or the module is absent then, both pointers
    // stay null and later calls answer false.
    std::call_once(once, []() {
        // The runner has loaded (and checked) the module; this only looks up its other entries.
        if (!AVQWorkflowScriptExecutor()->appleScript())
            return;
        // RTLD_NOLOAD yields a handle just for a module already in the process. The handle stays
        // open, so the pointers taken from it stay valid.
        void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!module)
            return;
        entries.open = reinterpret_cast<VQWorkflowScriptsOpenEntry>(dlsym(module, VQ_WORKFLOW_SCRIPTS_OPEN));
        entries.presence = reinterpret_cast<VQWorkflowScriptsPresenceEntry>(dlsym(module, VQ_WORKFLOW_SCRIPTS_PRESENCE));
    });
    return entries;
}

std::mutex testingMutex;
AVQWorkspace::Opener testingOpener;
AVQWorkspace::Presence testingPresence;

}  // namespace

CVQScriptExecutor* AVQWorkflowScriptExecutor()
{
    static NSRef<CVQScriptExecutor> executor = []() {
        auto made = NSMake<CVQScriptExecutor>();
        made->initWithScriptURL(NSURL::fileURLWithPath(NSStr(ModulePath()).get(), false).get());
        if (!made->appleScript())
            NSLog("the workflow handlers cannot be loaded from %s", ModulePath().c_str());
        return made;
    }();
    return executor.get();
}

bool AVQWorkspace::openFile(const std::string& path)
{
    // The function is copied under the lock and called after the lock is released, so it may
    // itself set another one without a deadlock.
    Opener opener;
    {
        std::lock_guard<std::mutex> lock(testingMutex);
        opener = testingOpener;
    }
    if (opener)
        return opener(path);
    return Entries().open && Entries().open(path.c_str());
}

bool AVQWorkspace::applicationIsRunning()
{
    Presence presence;
    {
        std::lock_guard<std::mutex> lock(testingMutex);
        presence = testingPresence;
    }
    if (presence)
        return presence();
    return Entries().presence && Entries().presence();
}

// Returns the former opener so that a test can put it back; an empty function leads calls to the
// module again.
AVQWorkspace::Opener AVQWorkspace::setOpenerForTesting(Opener opener)
{
    std::lock_guard<std::mutex> lock(testingMutex);
    return std::exchange(testingOpener, std::move(opener));
}

AVQWorkspace::Presence AVQWorkspace::setPresenceForTesting(Presence presence)
{
    std::lock_guard<std::mutex> lock(testingMutex);
    return std::exchange(testingPresence, std::move(presence));
}
