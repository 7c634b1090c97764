// The scan operation.
#include "VQAppCore/TAScanOperation.h"

#include "../Packet/PacketMessages.h"
#include "PObj/Object.h"
#include "TAOperationRun.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellStatistic.h"

using PObj::CUnicodeString;

namespace {

// Runs scanning as a scenario step that can outlast the call that started it. Execute() starts the
// library's scan operation in step 0 and collects its pages in step 1, adding document synthesis
// when the mode is recognition. Between the two steps the scan may still be running, and
// IsAsyncStepCompleted() and UpdateAsyncStep() then watch it and drive it on. The operation, the
// callback helper and the check window are the state of one run: step 0 demands that the first two
// are empty, and cleanup() clears all three. The settings outlive the run and are exchanged with
// the library operation and with XML.
const PObj::CMessage MSG_SH_TA_PROCESS_SCAN_IMAGES_NAME =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_SCAN_IMAGES_NAME", L"Scanning images...");
const PObj::CMessage MSG_SH_TA_PROCESS_SCAN_IMAGES_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_SCAN_IMAGES_COMMENT", L"%0 pages scanned. %1");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_PREPROCESS_PART =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_PREPROCESS_PART", L"Pages preprocessed: %0.");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_ANALIZE_PART =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_ANALIZE_PART", L"Pages analyzed: %0.");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_RECOGNIZE_PART =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_RECOGNIZE_PART", L"Pages recognized: %0.");

// Passed to SetCancelled() when the scan ended without a page; a check window closed by cancel
// passes 1 instead.
const uint32_t CancelNoPages = 2;
// The recognition's first step covers the scan, the second the document synthesis.
const int RecognizeScanShare = 85;

// Ties CTAScanImages to TAOT_ScanImages during static initialisation, before any scenario is run.
CTAOperationRegistrar<CTAScanImages> scanRegistrar(TAOT_ScanImages);

}  // namespace

CTAScanImages::CTAScanImages() : CTAOperation(TAOT_ScanImages) {}

// Takes over the settings alone. The operation, callback helper and check window of the source
// stay with it, so the copy starts with no run and can pass the entry check of step0().
CTAScanImages::CTAScanImages(const CTAScanImages& other) : CTAOperation(TAOT_ScanImages), settings(other.settings) {}

CTAScanImages::~CTAScanImages()
{
    // A scan may still be running in the background when the object goes, so it is stopped before
    // the pointer is released.
    if (operation && operation->IsRunning())
        operation->Stop();
}

// Covers the three settings both sides share. insertBeforePage belongs to the run and is set by
// startScan(); waitOperationEnd and checkResult have no library counterpart here and travel
// through XML instead.
void CTAScanImages::ToLibrarySettings(const CTAScanImagesSettings& from, TA::CScanImagesOperationSettings& library)
{
    library.scannerName = from.scannerName;
    library.useNativeInterface = from.useNativeInterface;
    library.pageProcessingMode = static_cast<TA::TAddedPageProcessingMode>(from.pageProcessingMode);
}

void CTAScanImages::FromLibrarySettings(const TA::CScanImagesOperationSettings& library, CTAScanImagesSettings& to)
{
    to.scannerName = library.scannerName;
    to.useNativeInterface = library.useNativeInterface;
    to.pageProcessingMode = static_cast<Engine::TAddedPageProcessingMode>(library.pageProcessingMode);
}

// May be called during a run: the new values are then pushed into the live library operation, and
// what follows the scan is rebuilt from them.
void CTAScanImages::SetSettings(const CTAScanImagesSettings& value)
{
    settings = value;
    if (operation) {
        TA::CScanImagesOperationSettings& library = operation->Settings();
        const IBatchPage* before = library.insertBeforePage;
        ToLibrarySettings(settings, library);
        // ToLibrarySettings() has just copied the stored flag, which may be false, so the value
        // that startScan() forces has to be set again after it.
        library.useNativeInterface = true;
        library.insertBeforePage = before;
        operation->RebuildAfterScanOperation();
    }
}

void CTAScanImages::DoDataExchangeWithTa(TA::IOperation* libraryOperation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                         IXMLDDXObject::TMode mode)
{
    // The exchange works with a scan operation alone; another type or a null pointer ends here
    // with the settings untouched.
    TA::IScanImagesOperation* scan = dynamic_cast<TA::IScanImagesOperation*>(libraryOperation);
    if (scan == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Writing goes from the record to the library operation, reading goes the other way and
    // overwrites the record's three shared fields.
    if (mode == IXMLDDXObject::modeWrite)
        ToLibrarySettings(settings, scan->Settings());
    else
        FromLibrarySettings(scan->Settings(), settings);
    // Without an element just the library part is exchanged, and the two flags below keep their
    // values.
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"waitOperationEnd", settings.waitOperationEnd);
    XMLDDX_Attribute(ddx, L"checkResult", settings.checkResult);
}

// Returns true when the operation is over and false when a further step or more waiting is due.
// Each true result comes from end(), so the run state is already released by then; an exception
// releases it as well before it travels on.
bool CTAScanImages::Execute(int step, CTAExecuteContext* context)
{
    PObj::CBoolLock lock(inExecute);
    try {
        switch (step) {
        case 0: {
            // False here means that the scan still runs or that step 1 should follow. With a
            // finished scan that was cancelled, step 1 is skipped: step0() gives true,
            // IsCancelled() gives true, and end() closes the run.
            const bool finished = step0(context);
            if (finished && context->IsCancelled())
                return end();
            return false;
        }
        case 1:
            step1(context);
            // An empty result counts as a cancellation, so the test below ends the operation even
            // when checkResult is set. With 3 pages and checkResult off it ends here too, but
            // uncancelled.
            if (context->GetPages().Size() == 0)
                context->GetUI()->SetCancelled(CancelNoPages);
            if (context->IsCancelled() || !settings.checkResult)
                return end();
            return false;
        case 2:
            // The check step is not available for scanned pages.
            if (!settings.checkResult || context->GetPages().Size() == 0) {
                POBJ_INTERNAL_ERROR();
                return false;
            }
            POBJ_INTERNAL_ERROR();
            return false;
        case 3:
            // The window has to be asked before end(), because cleanup() deletes it.
            if (checkWindow.WasClosedByCancel())
                context->GetUI()->SetCancelled(1);
            return end();
        default:
            POBJ_INTERNAL_ERROR();
            return end();
        }
    } catch (...) {
        cleanup();
        throw;
    }
}

bool CTAScanImages::end()
{
    cleanup();
    return true;
}

bool CTAScanImages::step0(CTAExecuteContext* context)
{
    // A run left over from before would be overwritten below, so both must have been cleared by
    // cleanup().
    if (operation || callbackHelper) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    const bool recognize = settings.pageProcessingMode == Engine::APPM_Recognize;
    if (recognize) {
        IBatchOptions* options = context->GetBatch()->GetOptions();
        IOCROptions* ocr = options->OCROptions();
        // The options are corrected before startScan(), because pages can be recognized as soon as
        // the scan is under way.
        if (ocr->GetTrainingMode() != 0 || ocr->HasAttribute(0x20))
            CPacketOptions::CorrectUserParrentsOptions(options);
        GetShellStatistic()->OnRecognition(ocr);
    }
    // Recognition keeps 100 - 85 = 15 for the synthesis; in the other modes no second step follows
    // and the scan takes the full 100.
    callbackHelper.reset(new CTAOperationCallbackHelper(context, recognize ? RecognizeScanShare : 100));
    startScan(context);
    // With waitOperationEnd the call stays here until the scan stops. Otherwise it returns at once
    // with false and the scan goes on through UpdateAsyncStep().
    if (settings.waitOperationEnd && !context->IsCancelled())
        TAOperationRun::WaitWhileRunning(operation.Ptr(), context->GetUI());
    return !operation || !operation->IsRunning();
}

void CTAScanImages::startScan(CTAExecuteContext* context)
{
    context->GetUI()->GetProcessPane()->SetProgress(0);
    operation = PObj::CreateObject<TA::IScanImagesOperation>(L"AutoTasks.ScanImagesOperation");
    TA::CScanImagesOperationSettings& library = operation->Settings();
    ToLibrarySettings(settings, library);
    // The device is driven by the application's own import: never through the scanner's dialog of
    // the library.
    library.useNativeInterface = true;
    library.insertBeforePage = context->UITAContextParams().InsertionPage.Ptr();
    operation->SetScanSession(PObj::CPtr<IScanSession>(new CICAScanSession(GetBatch())));
    // Step 0 of the library operation just starts the scan, so true, meaning finished, is
    // unexpected here. Step 1 is the reverse: it must return true.
    if (operation->Execute(0, context))
        POBJ_INTERNAL_ERROR();
}

void CTAScanImages::step1(CTAExecuteContext* context)
{
    // Needs the state that step0() left behind and a scan that has stopped; the pages are not
    // complete while it runs.
    if (!operation || !callbackHelper || operation->IsRunning()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A new pass of the executor gave the context the run's own callback again: the scan's progress
    // goes on through the operation's scaled callback.
    context->SetProcessingCallback(callbackHelper->Callback());
    if (!operation->Execute(1, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The result of a cancelled scan is not checked, but the scan still enters the statistics
    // below.
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    GetShellStatistic()->OnScan(operation->Settings().useNativeInterface,
                                context->GetBatch()->GetOptions()->ImagePreprocessOptions(), context->GetPages());
    if (settings.pageProcessingMode == Engine::APPM_Recognize && !context->GetUI()->IsCancelled() &&
        context->GetPages().Size() > 0)
        synthesize(context);
}

void CTAScanImages::synthesize(CTAExecuteContext* context)
{
    // Has to come before the synthesis is executed, so that its progress is counted in the share
    // left after the scan.
    callbackHelper->Callback()->StartSecondStep();
    PObj::CPtr<TA::IOperation> synthesis = PObj::CreateObject<TA::IOperation>(L"AutoTasks.DocumentSynthesisOperation");
    if (!synthesis->Execute(0, context)) {
        synthesis->Stop();
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(synthesis->GetProcessResult());
}

bool CTAScanImages::IsAsyncStepCompleted() const
{
    // Two things can keep a step open: a running scan, or a check window that exists and is shown.
    return !(operation && operation->IsRunning()) && !(checkWindow.IsCreated() && checkWindow.IsWindowShown());
}

void CTAScanImages::UpdateAsyncStep()
{
    // inExecute is set while Execute() is on the stack. An update that arrives during the wait in
    // step0() is therefore ignored instead of re-entering the operation.
    if (operation && operation->IsRunning() && !inExecute)
        operation->Update();
}

bool CTAScanImages::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return operation ? operation->IsPageLockedForProcessing(page) : false;
}

void CTAScanImages::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (!operation || !operation->IsRunning()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    operation->GetProcessingPages(pages);
}

void CTAScanImages::BreakProcessing(CTAExecuteContext* context, bool byUser)
{
    CTAOperation::BreakProcessing(context, byUser);
    // Stopping has to precede cleanup(), which drops the pointer to the operation.
    if (byUser && !IsAsyncStepCompleted())
        operation->Stop();
    cleanup();
}

CUnicodeString CTAScanImages::GetAction() const
{
    return MSG_SH_TA_PROCESS_SCAN_IMAGES_NAME.Text();
}

CUnicodeString CTAScanImages::GetProcessComments(const CTABatchCallbacksState& state) const
{
    // With 5 files scanned and 3 processed in recognition mode the text becomes "5 pages scanned.
    // Pages recognized: 3." In mode APPM_None the second part stays empty.
    const CUnicodeString processed = PObj::UnicodeStr(state.process.processed);
    CUnicodeString part;
    switch (settings.pageProcessingMode) {
    case Engine::APPM_None: break;
    case Engine::APPM_Preprocess: part = MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_PREPROCESS_PART.Format(&processed, 1); break;
    case Engine::APPM_Analyse: part = MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_ANALIZE_PART.Format(&processed, 1); break;
    case Engine::APPM_Recognize: part = MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_RECOGNIZE_PART.Format(&processed, 1); break;
    default: POBJ_INTERNAL_ERROR(); return CUnicodeString();
    }
    const CUnicodeString values[] = {PObj::UnicodeStr(state.addScan.fileNumber), part};
    return MSG_SH_TA_PROCESS_SCAN_IMAGES_COMMENT.Format(values, 2);
}

void CTAScanImages::cleanup()
{
    // Emptying operation and callbackHelper is also what lets step0() accept a new run of the same
    // object.
    operation = PObj::CPtr<TA::IScanImagesOperation>();
    callbackHelper.reset();
    checkWindow.Delete();
}
