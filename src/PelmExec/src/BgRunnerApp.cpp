/*
 * Starts the executor process and turns its outcome into an exit code. The command line supplies
 * the settings, the library is initialised with the user and machine registry sections, and a
 * process object then runs on the given connection endpoint. Resource and dump settings must be in
 * place before the library starts. The at-exit list runs after the main work but before the
 * library is cleaned up.
 */
#include "BgRunnerApp.h"

#include <cwchar>

#include "BgRunner/PelmExecProcess.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/FileSystem.h"
#include "PObj/LibraryInit.h"
#include "PObj/MessageBox.h"
#include "PObj/ModuleStartup.h"
#include "PObj/TempFile.h"
#include "PelmNet/PelmNet.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/AtExit.h"
#include "Toolset/Diagnostics/DumpTools.h"

namespace {

// The process-wide at-exit list, for the whole life of the process.
DebugTools::CAtExitRegistrator atExitRegistrator;

// Runs the at-exit list when the scope ends.
class CAtExitAuto {
public:
    CAtExitAuto() {}
    ~CAtExitAuto()
    {
        // An exception leaving a destructor would end the process, so a library exception is
        // reported and deleted here.
        try {
            IAtExit::OnExit();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    // A copy would run the at-exit list a second time.
    CAtExitAuto(const CAtExitAuto&) = delete;
    CAtExitAuto& operator=(const CAtExitAuto&) = delete;
};

}  // namespace

CBgRunnerApp::CBgRunnerApp()
{
    Parse(::GetCommandLineW());
}

// An empty value passes unless notEmpty is set; a key that is absent or has no value fails either
// way.
PObj::CUnicodeString CBgRunnerApp::requiredValue(const wchar_t* key, bool notEmpty) const
{
    PObj::CUnicodeString value;
    // A key standing without its value ("/frameworksDir") is as bad as a missing one.
    if (!HasKeyValue(key) || !GetKeyValue(key, value) || (notEmpty && value.IsEmpty()))
        POBJ_INTERNAL_ERROR();
    return value;
}

int CBgRunnerApp::WinMain()
{
    CBgRunnerApp application;
    // The whole process command line is parsed, so a count of 1 is the program's own name with no
    // parameters.
    if (application.GetCommandLineW().GetArgumentCount() <= 1) {
        PObj::MessageBoxW(nullptr, NoParamsRunMessage, L"", 0);
        return -1;
    }
    if (application.HasKey(PelmExec::FrameworksDir))
        PObj::FileSystem::SetResourcesDir(application.requiredValue(PelmExec::FrameworksDir));
    PObj::CUnicodeString dumpPath;
    int dumpType = 0;
    if (application.HasKey(PelmExec::DumpPathParam)) {
        dumpPath = application.requiredValue(PelmExec::DumpPathParam);
        // The dump type becomes mandatory once the dump path key is given.
        PObj::CUnicodeString typeText = application.requiredValue(PelmExec::DumpTypeParam);
        wchar_t* end = nullptr;
        long value = wcstol(typeText.Ptr(), &end, 10);
        // The whole text must be a number: for "12x" parsing stops at the x and fails. Empty text
        // needs its own test, since there the end pointer also stands on the terminator.
        if (typeText.IsEmpty() || end == nullptr || *end != 0)
            POBJ_INTERNAL_ERROR();
        dumpType = static_cast<int>(value);
    }
    // A dump path key with an empty value also means running without the debug handlers.
    if (dumpPath.IsEmpty())
        return application.doExecute();

    PObj::CPtr<DebugTools::CApplicationDebugImpl> debug(
        new DebugTools::CApplicationDebugImpl(dumpPath, static_cast<DebugTools::TMiniDumpType>(dumpType)));
    // These locals must outlive doExecute(). They are destroyed in reverse order, so the handler
    // switch is undone before the handlers it uses go away.
    DebugTools::CApplicationDebugRegistrator registrator(debug);
    PObj::CMessageHandler defaultHandler;
    DebugTools::CDebugMessageHandler handler(&defaultHandler);
    PObj::CMessageHandlerSwitcher switcher(&handler);
    return application.doExecute();
}

int CBgRunnerApp::doExecute()
{
    int result = -1;
    PObj::CUnicodeString userSection = requiredValue(PelmExec::UserRegistryPathParam);
    PObj::CUnicodeString machineSection = requiredValue(PelmExec::MachineRegistryPathParam);
    if (PObj::Initialize(userSection, machineSection)) {
        // The inner scope makes the at-exit list run before Clean(), while the library is still
        // usable.
        CAtExitAuto atExit;
        result = Main();
    }
    PObj::Clean();
    return result;
}

int CBgRunnerApp::Main()
{
    int result = 0;
    try {
        InitInstance();
    } catch (PObj::CException* e) {
        result = -1;
        PObj::Warning(e);
        e->Delete();
    }
    // Runs even when InitInstance() threw. A failure in either step gives -1.
    try {
        ExitInstance();
    } catch (PObj::CException* e) {
        result = -1;
        PObj::Warning(e);
        e->Delete();
    }
    return result;
}

bool CBgRunnerApp::InitInstance()
{
    // Paths are set before the process object is created, so its work finds them in place.
    PObj::FileSystem::SetRelativeApplicationDataPath(requiredValue(PelmExec::RelativeDataPathParam));
    PObj::CUnicodeString endpoint = requiredValue(PelmExec::ConnectionEndPointParam, true);
    PObj::TempFile::SetTemporaryDir(requiredValue(PelmExec::TempDirPathParam));
    PObj::CPtr<IPelmExecProcess> process = PObj::CreateObject<IPelmExecProcess>(PelmExecProcessClassName);
    process->Run(endpoint);
    return true;
}

int PelmMain(int, wchar_t**)
{
    // The access token leaves the environment before anything else runs.
    PelmNet::TakeAccessTokenFromEnvironment();
    // The executor library's classes are registered when it loads; this keeps it linked.
    BgRunnerDllExportFunction();
    return CBgRunnerApp::WinMain();
}
