// Once the core has started: the first run, the document the user sees first, the start statistics
// and the self-test run of the command line.
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "PObj/FileSystem.h"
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
    if (commandLine.IsOpenBatchMode())
        return false;
    if (commandLine.IsOpenProcessMode() && !commandLine.HasAnySwitches())
        return false;
    trace("processTaskCmdLine");
    if (commandLine.IsOpenProcessMode())
        GetShellStatistic()->OnStartCommandLineWithOpenImages();
    else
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
    if (document->OpenLastUntitledBatch())
        return;
    CShellSettings* store = GetShellSettings();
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
    DebugTools::CTestExecutorCall call(writer);
    for (int i = 0; i < tests.Count(); i++) {
        DebugTools::CTestInprocExecutor executor;
        call.CallExecute(executor, tests.Item(i));
        writer.Flush(0);
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->CloseApplicationIfIdle();
}
