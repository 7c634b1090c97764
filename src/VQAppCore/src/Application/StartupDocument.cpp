// Once the core has started: the first run, the document the user sees first, the start statistics
// and the self-test run of the command line.
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Reports/ReportTools.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Reports/TestsFile.h"
#include "VQAppCore/CommandScenarios.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

void CPelmApp::OnPelmReady()
{
    trace("OnPelmReady");
    showStartupDialogs();
    CShellSettings* store = GetShellSettings();
    if (store->IsFirstRun()) {
        trace("OnFirstRun");
        DebugTools::GetLog() << L">> OnFirstRun...\r\n";
        store->DoCorrectLocalData();
        store->TryLoadCustomDic();
    }
    // A start without main window makes no document (and opens none); any other start must have one.
    if (!document && IsRunWithMainWindow()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (IsRunWithMainWindow() && !document->HasBatch() && !processTaskCmdLine())
        openBatchAtStartUp();
    GetShellStatistic()->OnStartVQ();
    if (IsRunWithMainWindow())
        GetShellStatistic()->OnStartShowMainFrame();
    store->SetFirstRun(false);
    store->Save();
    if (commandLine.IsTestExecuteMode())
        executeUnitTests();
}

bool CPelmApp::processTaskCmdLine()
{
    if (!commandLine.IsValidProcessMode())
        return false;
    // A kept document is only opened, unless it is to be saved to a file (-out).
    if (commandLine.IsOpenBatchMode() && commandLine.GetExportPagesType() != 0)
        return false;
    if (commandLine.IsOpenProcessMode() && !commandLine.HasAnySwitches())
        return false;
    trace("processTaskCmdLine");
    if (commandLine.IsOpenProcessMode())
        GetShellStatistic()->OnStartCommandLineWithOpenImages();
    else if (!commandLine.IsOpenBatchMode())
        GetShellStatistic()->OnStartCommandLineWithScanImages();
    CPelmCmdManager manager(commandLine, GetPacketDoc());
    manager.Process();
    return true;
}

void CPelmApp::openBatchAtStartUp()
{
    trace("openBatchAtStartUp");
    const bool processMode = commandLine.IsValidProcessMode();
    if (!processMode || (!commandLine.IsOpenProcessMode() && !commandLine.IsOpenBatchMode())) {
        if (HasBatch())
            return;
        if (!document) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        doOpenBatchAtStartUp();
    } else if (commandLine.IsOpenProcessMode()) {
        GetShellStatistic()->OnStartCommandLineWithOpenImages();
        std::vector<PObj::CUnicodeString> images;
        commandLine.GetImages(images);
        if (images.empty() || !document) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CArray<PObj::CUnicodeString> files;
        for (const PObj::CUnicodeString& image : images)
            files.Add(image);
        document->CreateUntitledBatch(true);
        document->AddImages(files, false);
    } else {
        GetShellStatistic()->OnStartCommandLineWithScanImages();
        if (!commandLine.IsOpenBatchMode() || commandLine.GetOpenBatchPath().IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (commandLine.IsBatchToOpenUntitled())
            document->OpenUntitledBatch(commandLine.GetOpenBatchPath());
        else
            document->OpenBatch(commandLine.GetOpenBatchPath());
    }
}

void CPelmApp::doOpenBatchAtStartUp()
{
    CShellSettings* store = GetShellSettings();
    // What killed saves and exports of ended processes left beside the recent documents goes.
    std::set<std::wstring> folders;
    for (int i = 0; i < store->RecentFiles.GetSize(); i++) {
        const PObj::CUnicodeString folder = PObj::FileSystem::GetPath(store->RecentFiles.Get(i));
        if (!folder.IsEmpty() && folders.insert(std::wstring(folder.Ptr())).second)
            PObj::FileSystem::RemoveLeftTemporaries(folder);
    }
    if (document->OpenLastUntitledBatch())
        return;
    if (store->OpenLastBatch) {
        const PObj::CUnicodeString last = store->RecentFiles.GetLastOpened();
        if (!last.IsEmpty()) {
            PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
            if (PObj::FileSystem::AccessDir(last) && support->IsBatchFolderPath(last))
                document->OpenBatch(last);
            else
                store->RecentFiles.Remove(last);
        }
    }
    if (!document->HasBatch() && !store->OpenQuickTaskWindowOnBatchOpen)
        document->CreateUntitledBatch(true);
}

namespace {

// The batch folders that scenario tests make for themselves in the temporary folder
// ("<prefix>scenarioTestBatch - {GUID}"): folders of this user only, never links.
std::set<std::string> scenarioTestFolders()
{
    std::set<std::string> found;
    PObj::CString bytes = PObj::TempFile::GetTemporaryDir().CreateString(PObj::CP_UTF8);
    const std::filesystem::path temporary(std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const std::string name = entry.path().filename().string();
        struct stat info;
        if (name.find("scenarioTestBatch - {") == std::string::npos || ::lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        found.insert(entry.path().string());
    }
    return found;
}

// Removes, when the run ends, the scenario tests' folders that were not there when it began.
class CScenarioTestFoldersCleanup {
public:
    CScenarioTestFoldersCleanup() : before(scenarioTestFolders()) {}
    ~CScenarioTestFoldersCleanup()
    {
        for (const std::string& folder : scenarioTestFolders()) {
            if (before.count(folder) != 0)
                continue;
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            if (error)
                DebugTools::GetLog()(L"A scenario test's folder was not removed: %s\r\n",
                                     PObj::CUnicodeString(folder.c_str(), PObj::CP_UTF8).Ptr());
        }
    }
    CScenarioTestFoldersCleanup(const CScenarioTestFoldersCleanup&) = delete;
    CScenarioTestFoldersCleanup& operator=(const CScenarioTestFoldersCleanup&) = delete;

private:
    std::set<std::string> before;
};

}  // namespace

void CPelmApp::executeUnitTests()
{
    trace("executeUnitTests");
    PObj::CUnicodeString testsFile, reportFile;
    if (!commandLine.IsValidTestExecuteMode()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    commandLine.GetTestExecuteParams(testsFile, reportFile);
    DebugTools::CTestsFile tests;
    tests.Load(testsFile);
    DebugTools::CReportWriter writer(reportFile);
    CScenarioTestFoldersCleanup cleanup;
    DebugTools::CTestExecutorCall call(writer);
    for (int i = 0; i < tests.Count() && !unitTestsStopped; i++) {
        DebugTools::CTestInprocExecutor executor;
        runningUnitTest = &call;
        try {
            call.CallExecute(executor, tests.Item(i));
        } catch (...) {
            runningUnitTest = nullptr;
            throw;
        }
        runningUnitTest = nullptr;
        writer.Flush(0);
    }
    if (unitTestsStopped)
        DebugTools::GetLog()(L"The self-test run was stopped.\r\n");
    if (CMainFrame* frame = GetMainFrame())
        frame->CloseApplicationIfIdle();
}

void CPelmApp::StopUnitTests()
{
    if (unitTestsStopped.exchange(true))
        return;
    if (runningUnitTest != nullptr)
        runningUnitTest->Cancel();
}
