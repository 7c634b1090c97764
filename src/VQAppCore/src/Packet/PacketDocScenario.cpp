// The document's page actions as scenarios: the modeless run on the document's timer, modal runs
// on private executors, the report rule, and the scenarios that add pages.
#include "VQAppCore/PacketDoc.h"

#include "Cocoa/NSArray.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "PObj/Base.h"
#include "PacketMessages.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

// Builds scenarios from operations such as opening, scanning, recognition and layout, and runs
// them on the batch. A modeless run uses the shared executor: Init, then one pass at a time, with
// the timer set again after an unfinished pass until Execute reports the end. A modal run has a
// private executor and finishes or is cancelled within the call. The shared executor takes one
// scenario at a time, so the starting methods check InProcess first. A finished run may leave its
// window object in pendingProcessUI, which must be released before the next run shows progress.
const PObj::CError ERR_SH_ANOTHER_TAST_RUNNING = PacketMessages::Error(
    L"ERR_SH_ANOTHER_TAST_RUNNING",
    L"Another Task is being processed at the moment.\nPlease cancel the task or wait for the task to end.");

namespace {

const PObj::CMessage MSG_SH_ADDING_IMAGE =
    PacketMessages::Message(L"MSG_SH_ADDING_IMAGE", L"Adding the image to the document");
const PObj::CMessage MSG_SH_ADDING_IMAGE_BLACK =
    PacketMessages::Message(L"MSG_SH_ADDING_IMAGE_BLACK", L"Adding the black-and-white image to the document");
const PObj::CMessage MSG_SH_ADDING_IMAGE_GRAY =
    PacketMessages::Message(L"MSG_SH_ADDING_IMAGE_GRAY", L"Adding the grayscale image to the document");

constexpr int ModelessPassMilliseconds = 200;
// The first mask marks a modal run as cancelled, the second suppresses the report. 0xB0 contains
// both bits of 0x30 and adds 0x80, so a cancelled run is also an unreported one.
constexpr uint32_t CancelReasonsOfModalRun = 0x30;
constexpr uint32_t NoReportAttributes = 0xB0;
constexpr Engine::TImageOperation AddedPagesImageOperation = static_cast<Engine::TImageOperation>(19);

Engine::TOpenedPageProcessMode processingMode()
{
    // Without the application or its settings the mode is none, so added pages are opened without
    // further processing.
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        return GetShellSettings()->ProcessingMode;
    return Engine::OPPM_None;
}

}  // namespace

// The caller's outPages is filled just when the run ends within this call; later passes come from
// OnTimer, which passes no array.
void CPacketDoc::ExecuteScenario(const CTAScenario& scenario, const PObj::CUnicodeString& name,
                                 const CBatchPagesArray& pages, CBatchPagesArray* outPages)
{
    executeModelessScenario(scenario, name, pages, outPages, false);
}

void CPacketDoc::ExecuteScenarioCountingOpenedImages(const CTAScenario& scenario)
{
    executeModelessScenario(scenario, PObj::CUnicodeString(), CBatchPagesArray(), nullptr, true);
}

void CPacketDoc::executeModelessScenario(const CTAScenario& scenario, const PObj::CUnicodeString& name,
                                         const CBatchPagesArray& pages, CBatchPagesArray* outPages,
                                         bool countOpenedImages)
{
    // Must precede Init, which would otherwise replace the scenario of the run in progress.
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    executor->Init(scenario, name, TAPM_PageActions, pages);
    // Set after the check and Init, so a refused start does not change the flag of the run in
    // progress. The handler set next captures this, so it must not be called once the document is
    // gone.
    countsOpenedImages = countOpenedImages;
    // A step completed by its operation's wake-up resumes the run at once, not at the next pass.
    executor->SetAsyncStepCompletedHandler([this] {
        SetTimer(0);
        OnTimer();
    });
    doExecuteModelessScenarioSteps(outPages);
}

// Makes one pass. The executor must have a context and no operation still running. If the scenario
// ends, the results are handed over and the context is released; if not, the timer brings the next
// pass.
void CPacketDoc::doExecuteModelessScenarioSteps(CBatchPagesArray* outPages)
{
    if (!executor->HasContext() || executor->IsOperationRunning())
        POBJ_INTERNAL_ERROR();
    // True just for the first pass, since the run is not yet in process: the window left by the
    // previous run is dropped here.
    if (!executor->InProcess())
        OnOuterProgressShow();
    if (executor->Execute()) {
        if (executor->InProcess())
            POBJ_INTERNAL_ERROR();
        // This reference keeps the context alive after the executor releases its own below; the
        // pages and the window object are still read from it.
        PObj::CPtr<CTAExecuteContext> context = executor->GetExecuteContext();
        if (outPages)
            context->GetPages().CopyTo(*outPages);
        // The flag is cleared before counting, so the opened images of a run are counted once.
        if (countsOpenedImages) {
            countsOpenedImages = false;
            GetShellStatistic()->OnImageOpen(Batch()->GetOptions()->ImagePreprocessOptions(), context->GetPages());
        }
        executor->ReleaseContext();
        // The old window object is released before the new one is stored. The new one is kept with
        // its progress window hidden, for ShowProcessingDialog.
        OnOuterProgressShow();
        pendingProcessUI = context->GetUI();
        if (pendingProcessUI)
            pendingProcessUI->ShowProgressDialog(false);
        context.Release();
        UpdatePageViews();
        return;
    }
    SetTimer(ModelessPassMilliseconds);
}

void CPacketDoc::OnTimer()
{
    // The test comes first because doExecuteModelessScenarioSteps treats a running operation as an
    // internal error. Waiting costs one more timer interval.
    if (executor->IsOperationRunning() || CBatchProcessLock::IsInProcess()) {
        SetTimer(ModelessPassMilliseconds);
        return;
    }
    // No context means the run has already ended, for example through the completion handler. The
    // timer is not set again.
    if (!executor->HasContext())
        return;
    // A pass runs on the timer: its errors are shown and the run goes on at the next pass.
    try {
        doExecuteModelessScenarioSteps(nullptr);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// Runs a scenario to its end on a private executor, so a modeless run may be in progress
// meanwhile. The context is returned even after a cancellation, and outPages then holds the pages
// the context had by that point.
PObj::CPtr<CTAExecuteContext> CPacketDoc::doExecuteModalScenario(const CTAScenario& scenario,
                                                                 const PObj::CUnicodeString& name, bool,
                                                                 const CBatchPagesArray& pages,
                                                                 const CTAExceuteCustomParams* params,
                                                                 CBatchPagesArray* outPages)
{
    OnOuterProgressShow();
    PObjExt::CPtrOwner<CTAExecutor> modal(CTAExecutor::Create());
    modal->Init(scenario, name, TAPM_PageActions, pages);
    modal->SetManageMainFrameProgress(true);
    initTAExecutorCustomParams(modal->GetExecuteContext(), params);
    // While a modeless run is in process, the modal one is told not to update the progress
    // message.
    if (IsScenarioExecute())
        modal->DenyUpdateProgressMessage();
    const bool finished = modal->Execute();
    PObj::CPtr<CTAExecuteContext> context = modal->GetExecuteContext();
    if (outPages)
        context->GetPages().CopyTo(*outPages);
    CBatchProcessUI* ui = context->GetUI();
    // An unfinished run is accepted just when a cancel bit explains it; without one it is an
    // internal error. Cancelled runs skip both the view update and the report.
    if ((ui->GetAllAttributes() & CancelReasonsOfModalRun) == 0) {
        if (!finished)
            POBJ_INTERNAL_ERROR();
        UpdatePageViews();
        if (needShowReport(ui->GetAllAttributes())) {
            // pendingProcessUI may not be filled while the shared executor is in process, as
            // OnOuterProgressShow would raise an internal error. In that case the report is shown
            // at once; otherwise the window object is kept for later.
            if (executor->InProcess()) {
                ui->ShowExecuteReport(true);
                ui->ShowProgressDialog(false);
            } else {
                pendingProcessUI = ui;
                ui->ShowProgressDialog(false);
            }
        }
    }
    return context;
}

// Differs from doExecuteModalScenario in showing the report at once in both cases, so
// pendingProcessUI is left empty. The progress flag selects the kind of run passed to Init, and no
// page array is filled.
PObj::CPtr<CTAExecuteContext> CPacketDoc::doExecuteModalScenarioWithModalReport(const CTAScenario& scenario,
                                                                                const PObj::CUnicodeString& name,
                                                                                bool progress,
                                                                                const CBatchPagesArray& pages,
                                                                                const CTAExceuteCustomParams* params)
{
    OnOuterProgressShow();
    PObjExt::CPtrOwner<CTAExecutor> modal(CTAExecutor::Create());
    modal->Init(scenario, name, progress ? TAPM_PageActions : TAPM_ProcessFiles, pages);
    if (params)
        modal->GetExecuteContext()->UITAContextParams().InsertionPage = params->InsertionPage;
    if (IsScenarioExecute())
        modal->DenyUpdateProgressMessage();
    const bool finished = modal->Execute();
    PObj::CPtr<CTAExecuteContext> context = modal->GetExecuteContext();
    CBatchProcessUI* ui = context->GetUI();
    if ((ui->GetAllAttributes() & CancelReasonsOfModalRun) == 0) {
        if (!finished)
            POBJ_INTERNAL_ERROR();
        UpdatePageViews();
        if (needShowReport(ui->GetAllAttributes()))
            ui->ShowExecuteReport(true);
    }
    return context;
}

bool CPacketDoc::IsScenarioExecute() const
{
    return executor->InProcess();
}

void CPacketDoc::StopScenarioExecute()
{
    // The reason 16 is 0x10, one of the bits in both attribute masks above. The call just marks
    // the run as cancelled; it does not wait for it to stop.
    if (IsScenarioExecute() && executor->GetBatchUI())
        executor->GetBatchUI()->SetCancelled(16);
}

void CPacketDoc::ShowProcessingDialog(bool show)
{
    if (IsScenarioExecute() && executor->GetBatchUI())
        executor->GetBatchUI()->ShowProgressDialog(show);
    // The kept window object serves one call and is then released, so a second call finds nothing
    // left from the finished run.
    if (pendingProcessUI) {
        pendingProcessUI->ShowProgressDialog(show);
        pendingProcessUI.Release();
    }
}

void CPacketDoc::CheckParallelProcess(IBatch* batch)
{
    if (!batch) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    IBatchProcessor* processor = batch->GetProcessor();
    // A batch without a processor counts as idle.
    if (processor && processor->IsProcessing())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
}

bool CPacketDoc::needShowReport(uint32_t attributes) const
{
    // Stopped runs and runs whose progress window the user closed.
    if ((attributes & NoReportAttributes) != 0)
        return false;
    // The user's flags pair with severities out of numeric order: 4 with severity 2, 1 with
    // severity 1 and 2 with severity 0. With flags 5, a run that left just severity 0 messages
    // gives no report; with flags 7 it does.
    if (((reportShowFlags & 4) != 0 && (attributes & CBatchProcessUI::A_Severity2Messages) != 0) ||
        ((reportShowFlags & 1) != 0 && (attributes & CBatchProcessUI::A_Severity1Messages) != 0))
        return true;
    if ((reportShowFlags & 2) != 0)
        return (attributes & CBatchProcessUI::A_Severity0Messages) != 0;
    return false;
}

void CPacketDoc::initTAExecutorCustomParams(CTAExecuteContext* context, const CTAExceuteCustomParams* params)
{
    if (!context) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Without parameters the insertion page of the context stays as it was.
    if (params)
        context->UITAContextParams().InsertionPage = params->InsertionPage;
}

void CPacketDoc::OnOuterProgressShow()
{
    if (!pendingProcessUI)
        return;
    // A pending window belongs to a finished run, so finding one while the executor is in process
    // breaks the rule that the two exclude each other.
    if (executor->InProcess())
        POBJ_INTERNAL_ERROR();
    pendingProcessUI.Release();
}

void CPacketDoc::UpdatePageViews()
{
    // The test is needed because updateOutOfDateBlocksOnCurrentPage raises an internal error
    // without a current page.
    if (HasCurrentPage())
        updateOutOfDateBlocksOnCurrentPage();
}

PObj::CUnicodeString CPacketDoc::GetAddImageMsg() const
{
    const IImagePreprocessOptions* options = Batch()->GetOptions()->ImagePreprocessOptions();
    // Black and white is tested first, so it decides the message when both attributes are set.
    if (options && options->HasAttribute(Engine::IPA_BlackAndWhite))
        return MSG_SH_ADDING_IMAGE_BLACK.Text();
    if (options && options->HasAttribute(Engine::IPA_DiscardColor))
        return MSG_SH_ADDING_IMAGE_GRAY.Text();
    return MSG_SH_ADDING_IMAGE.Text();
}

Engine::TAddedPageProcessingMode CPacketDoc::getAddedPageProcessingMode(Engine::TOpenedPageProcessMode mode)
{
    switch (mode) {
    case Engine::OPPM_Recognize: return Engine::APPM_Recognize;
    case Engine::OPPM_Analyze: return Engine::APPM_Analyse;
    case Engine::OPPM_Preprocess: return Engine::APPM_Preprocess;
    case Engine::OPPM_None: return Engine::APPM_None;
    }
    // Reached for a value outside the four modes, as the switch has no default branch.
    POBJ_INTERNAL_ERROR();
    return Engine::APPM_None;
}

void CPacketDoc::addOpenImageOperation(CTAScenario& scenario, const PObj::CArray<PObj::CUnicodeString>& files,
                                       bool wait)
{
    CTAOpenImages* operation = static_cast<CTAOpenImages*>(scenario.AddByType(TAOT_OpenImages, -1));
    // The settings are changed in a local copy and take effect with SetSettings at the end; the
    // other builders below work in the same way.
    CTAOpenImagesSettings settings = operation->GetSettings();
    settings.mode = CTAOpenImagesSettings::M_Execute;
    // The parameter is stored negated: doAddImages passes false, which sets waitOperationEnd to
    // true.
    settings.waitOperationEnd = !wait;
    for (int i = 0; i < files.Size(); i++)
        settings.files.push_back(CTAOpenImagesSettings::CFile(files[i]));
    operation->SetSettings(settings);
}

void CPacketDoc::addOpenImageOperation(CTAScenario& scenario, const PObj::CUnicodeString& file,
                                       const CTAPageSet& pages, bool wait)
{
    CTAOpenImages* operation = static_cast<CTAOpenImages*>(scenario.AddByType(TAOT_OpenImages, -1));
    CTAOpenImagesSettings settings = operation->GetSettings();
    settings.mode = CTAOpenImagesSettings::M_Execute;
    settings.waitOperationEnd = !wait;
    // The page set is attached to the file entry, so it limits that one file and not the whole
    // operation.
    CTAOpenImagesSettings::CFile entry(file);
    entry.pages = pages;
    settings.files.push_back(entry);
    operation->SetSettings(settings);
}

void CPacketDoc::addProcessImagesOperation(CTAScenario& scenario, Engine::TImageOperation imageOperation,
                                           bool inParallel)
{
    CTAProcessImages* operation = static_cast<CTAProcessImages*>(scenario.AddByType(TAOT_ProcessImages, -1));
    CTAProcessImagesSettings settings = operation->GetSettings();
    settings.imageOperation = imageOperation;
    settings.runInParallel = inParallel;
    operation->SetSettings(settings);
}

void CPacketDoc::addRecognizeOperation(CTAScenario& scenario, bool askToReread, bool inParallel)
{
    CTARecognize* operation = static_cast<CTARecognize*>(scenario.AddByType(TAOT_Recognize, -1));
    CTARecognizeSettings settings = operation->GetSettings();
    settings.askUserToRereadPages = askToReread;
    settings.inParallel = inParallel;
    operation->SetSettings(settings);
}

void CPacketDoc::addLayoutOperation(CTAScenario& scenario, bool correctResults, bool inParallel)
{
    CTALayout* operation = static_cast<CTALayout*>(scenario.AddByType(TAOT_Layout, -1));
    CTALayoutSettings settings = operation->GetSettings();
    // The mode is fixed to analysis; callers choose just the correction of results and parallel
    // running.
    settings.mode = CTALayoutSettings::M_Analyze;
    settings.correctResults = correctResults;
    settings.inParallel = inParallel;
    operation->SetSettings(settings);
}

void CPacketDoc::addScanImageOperation(CTAScenario& scenario, const PObj::CUnicodeString& scannerName,
                                       Engine::TAddedPageProcessingMode mode, bool nativeInterface, bool)
{
    CTAScanImages* operation = static_cast<CTAScanImages*>(scenario.AddByType(TAOT_ScanImages, -1));
    CTAScanImagesSettings settings = operation->GetSettings();
    settings.waitOperationEnd = true;
    settings.scannerName = scannerName;
    settings.useNativeInterface = nativeInterface;
    settings.pageProcessingMode = mode;
    operation->SetSettings(settings);
}

bool CPacketDoc::sequentialSwitch(bool sequential) const
{
    // Parallel work needs both a caller that permits it and a debug option that does not forbid
    // it.
    return sequential ||
           CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DisableParallelOperations);
}

void CPacketDoc::doAddImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequentialFlag,
                             const CTAExceuteCustomParams* params)
{
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    const bool sequential = sequentialSwitch(sequentialFlag);
    // Training mode makes recognition sequential even if the caller allows parallel work; other
    // image processing still follows the plain flag.
    const bool recognitionSequential =
        sequential || Batch()->GetOptions()->OCROptions()->GetTrainingMode() == Engine::TM_Train;
    const Engine::TOpenedPageProcessMode mode = processingMode();
    GetShellStatistic()->OnAddingPagesToBatch(mode);
    CTAScenario scenario;
    addOpenImageOperation(scenario, files, false);
    if (mode == Engine::OPPM_Preprocess)
        addProcessImagesOperation(scenario, AddedPagesImageOperation, !sequential);
    else if (mode == Engine::OPPM_Recognize)
        addRecognizeOperation(scenario, false, !recognitionSequential);
    CBatchPagesArray outPages;
    // Recognition runs modally on a private executor; the other modes start a modeless run on the
    // shared one. The custom parameters go in after Init, because they are written to the context
    // it sets up, and before the first pass.
    if (mode != Engine::OPPM_Recognize) {
        executor->Init(scenario, GetAddImageMsg(), TAPM_AddImages, CBatchPagesArray());
        initTAExecutorCustomParams(executor->GetExecuteContext(), params);
        doExecuteModelessScenarioSteps(&outPages);
    } else {
        // The image edit pane is hidden before recognition starts on the modal path.
        CMainFrame* frame = GetMainFrame();
        if (frame && frame->IsImageEditPaneVisible())
            frame->HideImageEditPane();
        doExecuteModalScenario(scenario, GetAddImageMsg(), true, CBatchPagesArray(), params, &outPages);
    }
    GetShellStatistic()->OnImageOpen(Batch()->GetOptions()->ImagePreprocessOptions(), outPages);
}

// Adds chosen pages of a single file, taking the same two routes as doAddImages: modal for
// recognition, modeless for the rest.
void CPacketDoc::doAddImagePages(const PObj::CUnicodeString& file, const CTAPageSet& pageSet, bool sequentialFlag,
                                 const CTAExceuteCustomParams* params)
{
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    const bool sequential = sequentialSwitch(sequentialFlag);
    const bool recognitionSequential =
        sequential || Batch()->GetOptions()->OCROptions()->GetTrainingMode() == Engine::TM_Train;
    const Engine::TOpenedPageProcessMode mode = processingMode();
    GetShellStatistic()->OnAddingPagesToBatch(mode);
    CTAScenario scenario;
    addOpenImageOperation(scenario, file, pageSet, false);
    // The processing step is added after the open step, as it works on the pages that step brings
    // in. Mode none adds no step, and an unlisted mode is an internal error.
    switch (mode) {
    case Engine::OPPM_Recognize: addRecognizeOperation(scenario, false, !recognitionSequential); break;
    case Engine::OPPM_Analyze: addLayoutOperation(scenario, false, !sequential); break;
    case Engine::OPPM_Preprocess: addProcessImagesOperation(scenario, AddedPagesImageOperation, !sequential); break;
    case Engine::OPPM_None: break;
    default: POBJ_INTERNAL_ERROR(); break;
    }
    if (mode != Engine::OPPM_Recognize) {
        executor->Init(scenario, GetAddImageMsg(), TAPM_AddImages, CBatchPagesArray());
        initTAExecutorCustomParams(executor->GetExecuteContext(), params);
        doExecuteModelessScenarioSteps(nullptr);
    } else {
        CMainFrame* frame = GetMainFrame();
        if (frame && frame->IsImageEditPaneVisible())
            frame->HideImageEditPane();
        doExecuteModalScenario(scenario, GetAddImageMsg(), true, CBatchPagesArray(), params, nullptr);
    }
}

void CPacketDoc::doScanImages(const PObj::CUnicodeString& scannerName, bool, const CTAExceuteCustomParams* params)
{
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    const Engine::TOpenedPageProcessMode mode = processingMode();
    GetShellStatistic()->OnAddingPagesToBatch(mode);
    // The native interface is used just for scanners named in the settings. Once a name matches,
    // the flag stays true for the rest of the loop.
    bool native = false;
    if (HasPelmApp() && GetPelmApp()->HasShellSettings()) {
        const PObj::CArray<PObj::CUnicodeString>& names = GetShellSettings()->UseNativeInterfaceScannerNames;
        for (int i = 0; i < names.Size(); i++)
            native = native || names[i] == scannerName;
    }
    CTAScenario scenario;
    // No separate processing step is added here: the scan operation receives the mode and handles
    // the scanned pages itself.
    addScanImageOperation(scenario, scannerName, getAddedPageProcessingMode(mode), native, false);
    executor->Init(scenario, GetAddImageMsg(), TAPM_AddImages, CBatchPagesArray());
    initTAExecutorCustomParams(executor->GetExecuteContext(), params);
    doExecuteModelessScenarioSteps(nullptr);
}

bool CPacketDoc::ShowOpenImageDialog(WEMU::CWindow*, PObj::CArray<PObj::CUnicodeString>& files, CTAPageSet& pageSet)
{
    NSRef<NSObject> indexes;
    NSRef<NSArray> urls = CGlobalInstances::globalInstances()->uiController()->getImportFileURLsWithPagesIndexes(&indexes);
    // Done before the test for a missing result, so the import settings are updated even when the
    // dialog gives no files.
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
    if (!urls)
        return false;
    // Files are appended to the caller's array, which is not emptied first.
    for (NSUInteger i = 0; i < urls->count(); i++)
        files.Add(CUnicodeStringConverter::CUnicodeString(dynamic_cast<NSURL*>(urls->objectAtIndex(i))));
    // The page indexes of one multi-page file come as an array of numbers.
    NSArray* chosen = dynamic_cast<NSArray*>(indexes.get());
    // If the indexes are missing, empty or not an array, the page set stays untouched. Indexes are
    // tied to one file, so having them with two files is an internal error; entries that are not
    // numbers are skipped.
    if (chosen && chosen->count() > 0) {
        if (urls->count() != 1)
            POBJ_INTERNAL_ERROR();
        for (NSUInteger i = 0; i < chosen->count(); i++) {
            NSNumber* index = dynamic_cast<NSNumber*>(chosen->objectAtIndex(i));
            if (index)
                pageSet.Set(static_cast<int>(index->integerValue()));
        }
    }
    return true;
}

// Returns the name if it matches a listed scanner exactly. With the list A, B and the name B the
// result is B; with C the internal error is raised.
PObj::CUnicodeString CPacketDoc::trySelectScannerWithoutDialog(const PObj::CUnicodeString& name,
                                                               const PObj::CArray<PObj::CUnicodeString>& names)
{
    for (int i = 0; i < names.Size(); i++)
        if (names[i] == name)
            return name;
    // Choosing among the scanners without a dialog is a fault of the caller.
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}
