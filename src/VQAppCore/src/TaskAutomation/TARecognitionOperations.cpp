// The layout, recognition and batch-option operations.
#include "VQAppCore/TARecognitionOperations.h"

#include <memory>

#include "../Packet/PacketMessages.h"
#include "AutoTasks/BatchOperations.h"
#include "Engine/Options.h"
#include "PObj/Archive.h"
#include "PObj/Base.h"
#include "PObj/MessageBox.h"
#include "ShellTools/ShellBatchTools.h"
#include "TAOperationRun.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "Toolset/Xml/XMLFunctions.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAOperation.h"

// Carries out the recognition, layout, deletion and batch option steps of a scenario by driving
// library operations. Execute answers true when the operation is finished; recognition and layout
// answer false after step 0 if the user is to check the result, open a window in step 1 and clean
// up in step 2. The context is held in a member during Execute, while the window stays open
// between steps. A CTAOperationCallbackHelper brackets most of the work for progress, and the
// library's result goes to CheckOperationResult unless the run was cancelled.
const PObj::CEnumItem TAConversionTables::TALayoutSettingsModeTable[] = {
    {CTALayoutSettings::M_Analyze, L"analyze"},
    {CTALayoutSettings::M_BlockFile, L"blockFile"},
    {CTALayoutSettings::M_BlockFileDialog, L"blockFileDialog"},
    {CTALayoutSettings::M_None, L"none"},
    {0, nullptr},
};

namespace {

const PObj::CMessage MSG_SH_TA_RECOGNIZING_CAPTION =
    PacketMessages::Message(L"MSG_SH_TA_RECOGNIZING_CAPTION", L"Recognizing the document...");
const PObj::CMessage MSG_SH_TA_RECOGNIZE_PROCESS_PROGRESS =
    PacketMessages::Message(L"MSG_SH_TA_RECOGNIZE_PROCESS_PROGRESS", L"Recognized %0 of %1 pages");
const PObj::CMessage MSG_SH_NOTHING_TODO_RERECOGNISE_ALL_BLOCKS_CONFIRM =
    PacketMessages::Message(L"MSG_SH_NOTHING_TODO_RERECOGNISE_ALL_BLOCKS_CONFIRM",
                            L"All areas have already been recognized. \nClick OK to re-recognize all the areas on the page.");
const PObj::CMessage MSG_SH_RERECOGNIZE_CONFIRM = PacketMessages::Message(
    L"MSG_SH_RERECOGNIZE_CONFIRM", L"The pages have already been recognized.\nClick OK to re-recognize the pages.");
const PObj::CMessage MSG_SH_TA_WAIT_RECOGNIZING_FINISH =
    PacketMessages::Message(L"MSG_SH_TA_WAIT_RECOGNIZING_FINISH", L"Please wait while the recognizing completes.");
const PObj::CError ERR_SH_TA_RECOGNIZE_PROCESS_NO_PAGES =
    PacketMessages::Error(L"ERR_SH_TA_RECOGNIZE_PROCESS_NO_PAGES", L"No pages to recognize.");

const PObj::CMessage MSG_SH_TA_ANALYZE_PROGRESS_CAPTION =
    PacketMessages::Message(L"MSG_SH_TA_ANALYZE_PROGRESS_CAPTION", L"Analyzing the document...");
const PObj::CMessage MSG_SH_TA_ANALYZE_PROCESS_PROGRESS =
    PacketMessages::Message(L"MSG_SH_TA_ANALYZE_PROCESS_PROGRESS", L"Analyzed %0 of %1 pages ");
const PObj::CError ERR_SH_TA_ANALYZE_PROCESS_NO_PAGES =
    PacketMessages::Error(L"ERR_SH_TA_ANALYZE_PROCESS_NO_PAGES", L"No pages to analyze.");
const PObj::CMessage MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_ANALYZE =
    PacketMessages::Message(L"MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_ANALYZE", L"Check Layout");
const PObj::CMessage MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_BLOCK =
    PacketMessages::Message(L"MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_BLOCK", L"Check Areas");
const PObj::CMessage MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_MANUAL =
    PacketMessages::Message(L"MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_MANUAL", L"Draw Areas Manually");

const PObj::CMessage MSG_SH_TA_PROCESS_PAGES_NAME =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_PAGES_NAME", L"Processing pages...");
const PObj::CMessage MSG_SH_TA_PROCESS_PAGES_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_PAGES_COMMENT", L"Processed %0 of %1 pages ");

const PObj::CMessage MSG_SH_TA_PROCESS_SET_BATCH_OPTIONS_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_SET_BATCH_OPTIONS_COMMENT", L"Applying the batch options...");

// These objects enter their classes in the factory's table while the program or module loads. None
// of the five types has a settings-only fallback there, so removing a registrar makes its type
// impossible to create.
const CTAOperationRegistrar<CTARecognize> recognizeRegistrar(TAOT_Recognize);
const CTAOperationRegistrar<CTALayout> layoutRegistrar(TAOT_Layout);
const CTAOperationRegistrar<CTADeleteText> deleteTextRegistrar(TAOT_DeleteText);
const CTAOperationRegistrar<CTADeleteLayout> deleteLayoutRegistrar(TAOT_DeleteLayout);
const CTAOperationRegistrar<CTASetBatchOptions> setBatchOptionsRegistrar(TAOT_SetBatchOptions);

// The bits of the OCR options and the recognition mode that the operations read.
constexpr uint32_t OcrUserPatternsAttribute = 0x20;
// A bit of settings.mode, tested and set by CTARecognize::step0 when it offers to recognise pages
// again.
constexpr uint32_t RecognizeAgainMode = 2;
// Any processing message: error, warning, information.
constexpr uint32_t AnyMessageAttributes = 0x700;
// The block file is read in pieces of this size.
constexpr int BlockFilePiece = 4095;

IOCROptions* ocrOptionsOf(IBatch* batch)
{
    IOCROptions* options = batch->GetOptions()->OCROptions();
    if (!options)
        POBJ_INTERNAL_ERROR();
    return options;
}

// Must agree with the modes for which CreateTaOperationByType chooses the block loading class,
// because the data exchange casts the library operation on the strength of this answer.
bool isBlockFileMode(CTALayoutSettings::TMode mode)
{
    return mode == CTALayoutSettings::M_BlockFileDialog || mode == CTALayoutSettings::M_BlockFile;
}

}  // namespace

// --- the layout settings ----------------------------------------------------------------------------

void CTALayoutSettings::LoadBlockFile(const PObj::CUnicodeString& fileName)
{
    // Other programs may read the file meanwhile but not write to it, so the pieces read below
    // belong to one state of the file.
    PObj::CFile file(fileName, static_cast<unsigned>(PObj::CFile::modeRead) | static_cast<unsigned>(PObj::CFile::shareDenyWrite));
    // The largest signed 32-bit number; a longer file is refused before anything is read.
    if (file.GetLength() > 0x7FFFFFFF)
        POBJ_INTERNAL_ERROR();
    // The bytes are gathered in a local array, so an error while reading leaves the blocks and the
    // file name of the settings as they were.
    PObj::CArray<unsigned char> bytes;
    unsigned char piece[BlockFilePiece];
    for (;;) {
        // A file of 10000 bytes arrives as 4095, 4095 and 1810 bytes; the next read gives 0 and
        // ends the loop.
        const int read = file.Read(piece, BlockFilePiece);
        if (read <= 0)
            break;
        for (int i = 0; i < read; i++)
            bytes.Add(piece[i]);
    }
    file.Close();
    // Blocks and name are replaced together, after the whole file has been read and closed.
    bytes.MoveTo(loadBlocks.blockFile);
    blockFileName = fileName;
}

// --- recognise ----------------------------------------------------------------------------------------

CTARecognize::CTARecognize() : CTAOperation(TAOT_Recognize) {}

CTARecognize::~CTARecognize() {}

// Step 0 recognises, step 1 opens the check dialog, step 2 closes it. Without checking, or after a
// cancel, step 0 is the whole operation. An unknown step still cleans up before it reports the
// internal error.
bool CTARecognize::Execute(int step, CTAExecuteContext* given)
{
    PObj::CBoolLock executing(inExecute);
    // The context is held for this call. Between steps the member is empty, and GetProcessingPages
    // then adds nothing of its own.
    PObj::CStackLock<PObj::CPtr<CTAExecuteContext>> holding(context, PObj::CPtr<CTAExecuteContext>(given));
    switch (step) {
    case 0:
        // True from step0 means that the user has to check the result, so the operation is not
        // finished and its state is kept for step 1.
        if (step0())
            return false;
        cleanUp();
        return true;
    case 1:
        if (!settings.checkResult) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        // The progress display has to give way before the dialog opens.
        TAOperationRun::HideDisplayForInteraction(context->GetUI());
        dialog.Create(context->GetPages());
        return false;
    case 2:
        cleanUp();
        return true;
    default:
        cleanUp();
        POBJ_INTERNAL_ERROR();
        return true;
    }
}

// Recognises the context's pages and, if there was nothing to do, may ask the user and recognise
// them again. Answers true when the check dialog should follow; a cancelled run answers false, so
// Execute cleans up at once.
bool CTARecognize::step0()
{
    if (!context) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_RECOGNIZE_PROCESS_NO_PAGES);
    IBatch* batch = context->GetBatch();
    IOCROptions* ocr = ocrOptionsOf(batch);
    if (ocr->GetTrainingMode() != 0 || ocr->HasAttribute(OcrUserPatternsAttribute))
        CPacketOptions::CorrectUserParrentsOptions(batch->GetOptions());
    // Recognition fills 0 to 85 and document synthesis 85 to 100: 40 percent of the recognition
    // shows as 34, 60 percent of the synthesis as 94. The helper is made after the checks above,
    // so an empty page list fails before any progress is started.
    CTAOperationCallbackHelper helper(context, 85);
    // The changes of the recognition form one undo step on the page the user sees.
    std::unique_ptr<CUndoStackGroup> undoGroup;
    // With no page open there is no group. As the group is declared after the helper it is
    // destroyed first, so the undo step closes before the end of processing is announced.
    if (IBatchPage* current = GetPacketDoc()->GetCurrentPage())
        undoGroup.reset(new CUndoStackGroup(static_cast<PObj::IObject*>(current)));
    CBatchPagesArray pages;
    // A copy is needed because recognize replaces the context's page list while it works, and
    // GetPages refers to that very list.
    context->GetPages().CopyTo(pages);
    recognize(pages, helper);
    // The comparison is for the exact value, not a bit test, so a result that carries other bits
    // as well does not lead to the question. It is also not asked when the mode already demanded
    // recognising again.
    if (!context->GetUI()->IsCancelled() && lastResult == TA::PPR_NothingToDo && settings.askUserToRereadPages &&
        (settings.mode & RecognizeAgainMode) == 0) {
        // The wording follows the page count: one page speaks of its areas, several speak of the
        // pages.
        const PObj::CMessage& question = context->GetPages().Size() == 1 ? MSG_SH_NOTHING_TODO_RERECOGNISE_ALL_BLOCKS_CONFIRM
                                                                         : MSG_SH_RERECOGNIZE_CONFIRM;
        // Any answer other than Cancel starts the second pass.
        if (PObj::MessageBoxW(nullptr, question.Text().Ptr(), L"", PObj::MB_OKCANCEL) != PObj::IDCANCEL) {
            // Progress returns to 0 and to the first share. The second pass may call
            // StartSecondStep, which raises an internal error unless the callback is in its first
            // step.
            helper.Callback()->BackToFirstStep();
            settings.mode |= RecognizeAgainMode;
            context->GetPages().CopyTo(pages);
            recognize(pages, helper);
        }
    }
    // Cancelling takes precedence over checkResult, so no dialog opens for a run the user has
    // stopped.
    return !context->IsCancelled() && settings.checkResult;
}

// One pass over the given pages: recognition, then document synthesis if the result asks for it.
// The context's page list is exchanged for the pass and put back on both ways out, by return and
// by exception.
void CTARecognize::recognize(const CBatchPagesArray& pages, CTAOperationCallbackHelper& helper)
{
    CBatchPagesArray kept;
    context->GetPages().CopyTo(kept);
    context->SetPages(pages);
    try {
        IBatch* batch = context->GetBatch();
        // Kept in a member, not a local, so that IsPageLockedForProcessing and GetProcessingPages
        // can ask the operation while RunToEnd handles messages.
        current = PObj::CreateObject<TA::IRecognizeOperation>(L"AutoTasks.RecognizeOperation");
        current->Settings().inParallel = settings.inParallel;
        current->Settings().mode = settings.mode;
        // Training mode 1 switches parallel work off for this pass whatever the settings say; the
        // settings themselves are not changed.
        if (ocrOptionsOf(batch)->GetTrainingMode() == 1)
            current->Settings().inParallel = false;
        TAOperationRun::RunToEnd(current, context);
        lastResult = current->GetProcessResult();
        // The result of a cancelled run is not passed on.
        if (!context->IsCancelled())
            context->CheckOperationResult(lastResult);
        // Recognition is over, so it is released before the synthesis starts. From here on no page
        // counts as locked, and GetProcessingPages answers with the context's pages.
        current.Release();
        if (!context->GetUI()->IsCancelled() && (lastResult & TA::PPR_DocumentSynthesysNeeded) != 0) {
            TAOperationRun::SetDisplayComment(context->GetUI(), MSG_SH_TA_WAIT_RECOGNIZING_FINISH.Text());
            // Moves progress on to the remaining 15 percent; without it the synthesis would report
            // from 0 again.
            helper.Callback()->StartSecondStep();
            PObj::CPtr<TA::IOperation> synthesis = TAOperationRun::Create(L"AutoTasks.DocumentSynthesisOperation");
            TAOperationRun::RunModal(synthesis, context);
            if (!context->IsCancelled())
                context->CheckOperationResult(synthesis->GetProcessResult());
            GetShellStatistic()->OnRecognition(ocrOptionsOf(batch));
        }
        // Has to come before the page list is put back, because keepFinishedPages reads the pages
        // of this pass from the context.
        if (context->GetUI()->IsCancelled())
            keepFinishedPages();
    } catch (...) {
        current.Release();
        // Put back before the error passes on, so the caller finds the context with the list it
        // had.
        context->SetPages(kept);
        throw;
    }
    context->SetPages(kept);
}

void CTARecognize::keepFinishedPages()
{
    // A cancelled run skips the document synthesis, or stops it part way: the pages it had read
    // would lose their text in the editor and the export. Their structure is built here, with no
    // callback that could stop it (it is quick); the pages the run did not reach stay as they were.
    CBatchPagesArray finished;
    // The filter below shortens its argument, so it gets a copy and the context's list stays
    // whole.
    context->GetPages().CopyTo(finished);
    ShellBatchTools::FilterPagesForSynthesis(finished);
    if (finished.Size() > 0)
        context->GetBatch()->GetProcessor()->SynthesizeDocument(finished, nullptr);
}

// Releases whatever the steps left behind. It is reached from several steps and from
// BreakProcessing, so it has to cope with a dialog that was never created.
void CTARecognize::cleanUp()
{
    if (dialog.IsCreated())
        dialog.Delete();
    current.Release();
}

bool CTARecognize::IsAsyncStepCompleted() const
{
    // Complete when there is no dialog or its speller is no longer shown; step 1 is the step that
    // can leave it open.
    return !(dialog.IsCreated() && dialog.IsSpellerShown());
}

bool CTARecognize::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return current && current->IsPageLockedForProcessing(page);
}

// While the library operation runs it knows best which pages are in work. Otherwise the context's
// pages are given, and outside Execute the array is left as it came.
void CTARecognize::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (current && current->IsRunning()) {
        current->GetProcessingPages(pages);
        return;
    }
    if (context)
        context->GetPages().CopyTo(pages);
}

void CTARecognize::BreakProcessing(CTAExecuteContext*, bool byUser)
{
    // During Execute the library operation may still be in use further up the stack, and cleanUp
    // would release it there. Such a call is refused with an internal error.
    if (inExecute) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (byUser && dialog.IsCreated() && dialog.IsSpellerShown())
        dialog.Delete();
    cleanUp();
}

PObj::CUnicodeString CTARecognize::GetAction() const
{
    return MSG_SH_TA_RECOGNIZING_CAPTION.Text();
}

PObj::CUnicodeString CTARecognize::GetProcessComments(const CTABatchCallbacksState& state) const
{
    // The numbers come from the batch callbacks' state, so the text stays empty until a total is
    // known.
    return TAOperationRun::PagesComment(MSG_SH_TA_RECOGNIZE_PROCESS_PROGRESS, state.process.processed,
                                        state.process.total);
}

// The parallel flag and the mode travel in the library operation's own settings. The two flags
// that concern the user's part have no place there and go to the element; with a null element they
// stay unchanged.
void CTARecognize::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                        IXMLDDXObject::TMode mode)
{
    TA::IRecognizeOperation* recognize = PObj::CheckCast<TA::IRecognizeOperation>(operation);
    if (mode == IXMLDDXObject::modeRead) {
        settings.inParallel = recognize->Settings().inParallel;
        settings.mode = recognize->Settings().mode;
    } else {
        recognize->Settings().inParallel = settings.inParallel;
        recognize->Settings().mode = settings.mode;
    }
    if (!element)
        return;
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"askUserToRereadPages", settings.askUserToRereadPages);
    XMLDDX_Attribute(ddx, L"checkResult", settings.checkResult);
}

// Copies the settings alone. The dialog, the running operation and the last result belong to one
// run and are not carried over.
CTAOperation* CTARecognize::Clone() const
{
    CTARecognize* copy = new CTARecognize();
    copy->SetSettings(settings);
    return copy;
}

// --- layout -------------------------------------------------------------------------------------------

CTALayout::CTALayout() : CTAOperation(TAOT_Layout) {}

CTALayout::~CTALayout() {}

// Step 0 finds or loads the areas, step 1 shows them for correction, step 2 takes the user's
// answer. A PObj exception in any step cleans up first and then passes on unchanged.
bool CTALayout::Execute(int step, CTAExecuteContext* given)
{
    PObj::CBoolLock executing(inExecute);
    PObj::CStackLock<PObj::CPtr<CTAExecuteContext>> holding(context, PObj::CPtr<CTAExecuteContext>(given));
    try {
        switch (step) {
        case 0:
            if (step0())
                return false;
            cleanUp();
            return true;
        case 1: {
            // Step 1 is valid only after a step 0 that asked for correction. The page count
            // matters as well, since the first page is opened just below.
            if (!settings.correctResults || context->GetPages().Size() == 0) {
                POBJ_INTERNAL_ERROR();
                return true;
            }
            GetPacketDoc()->OpenPage(context->GetPages()[0], 0);
            TAOperationRun::HideDisplayForInteraction(context->GetUI());
            PObj::CUnicodeString text;
            // The caption tells the user what is expected: checking the analysis, checking loaded
            // areas, or drawing them by hand when the mode is M_None.
            switch (settings.mode) {
            case CTALayoutSettings::M_Analyze: text = MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_ANALYZE.Text(); break;
            case CTALayoutSettings::M_BlockFile:
            case CTALayoutSettings::M_BlockFileDialog: text = MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_BLOCK.Text(); break;
            case CTALayoutSettings::M_None: text = MSG_SH_TA_LAYOUT_INTERACTIVE_STEP_MANUAL.Text(); break;
            default: POBJ_INTERNAL_ERROR();
            }
            window.Create(text);
            // If processing left any error, warning or information, the warnings panel is opened
            // beside the areas, provided there is a main frame.
            if (TAOperationRun::DisplayHasAnyAttribute(context->GetUI(), AnyMessageAttributes))
                if (CMainFrame* frame = GetMainFrame())
                    frame->ShowWarningsPanel(true);
            return false;
        }
        case 2:
            // Closing the window by Cancel cancels the whole run through the display. The window
            // has to be asked before cleanUp deletes it.
            if (window.IsCreated() && window.WasClosedByCancel())
                context->GetUI()->SetCancelled(1);
            cleanUp();
            return true;
        default:
            cleanUp();
            POBJ_INTERNAL_ERROR();
            return true;
        }
    } catch (PObj::CException*) {
        cleanUp();
        throw;
    }
}

// Answers true when the correction window should follow. M_None does no work of its own but can
// still lead to that window, where the user draws the areas.
bool CTALayout::step0()
{
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_ANALYZE_PROCESS_NO_PAGES);
    switch (settings.mode) {
    case CTALayoutSettings::M_Analyze: analyze(); break;
    case CTALayoutSettings::M_BlockFile: loadBlocks(); break;
    case CTALayoutSettings::M_BlockFileDialog:
        // No block file dialog in this system.
        POBJ_INTERNAL_ERROR();
        break;
    case CTALayoutSettings::M_None: break;
    default: POBJ_INTERNAL_ERROR(); return false;
    }
    // The pages are counted again because GetPages filters its list on each call and may now be
    // empty; step 1 needs a first page.
    return !context->IsCancelled() && settings.correctResults && context->GetPages().Size() > 0;
}

// Drives the analysis step by step until it answers that it has finished, however many steps that
// takes, where RunToEnd allows just two.
void CTALayout::analyze()
{
    current = PObj::CreateObject<TA::IAnalyzeOperation>(L"AutoTasks.AnalyzeOperation");
    current->Settings().inParallel = settings.inParallel;
    CTAOperationCallbackHelper helper(context);
    for (int step = 0;; step++) {
        // Asked before each step, so a cancel during the last wait keeps the next step from
        // starting.
        IProcessingCallback* callback = context->ProcessingCallback();
        if (callback && callback->IsCancelled())
            break;
        if (current->Execute(step, context))
            break;
        // The step has only begun its work; the next one may start when the operation has stopped
        // running.
        TAOperationRun::WaitWhileRunning(current, context->GetUI());
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(current->GetProcessResult());
    // Released on the normal way out; if an exception leaves this method, the handler in Execute
    // does it through cleanUp.
    current.Release();
}

void CTALayout::loadBlocks()
{
    PObj::CPtr<TA::ILoadBlocksOperation> operation =
        PObj::CreateObject<TA::ILoadBlocksOperation>(L"AutoTasks.LoadBlocksOperation");
    // Every run loads the file as it is now.
    settings.LoadBlockFile(settings.blockFileName);
    // The settings are copied after LoadBlockFile has filled them, otherwise the operation would
    // work with the blocks of an earlier load.
    operation->Settings() = settings.loadBlocks;
    TAOperationRun::RunModal(operation, context);
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    IBatch* batch = context->GetBatch();
    // The document is updated after work on several pages, or when it has just one page. Three
    // pages of ten lead to an update, one page of ten does not, and the single page of a one-page
    // document does.
    if (context->GetPages().Size() > 1 || batch->GetPages()->GetCount() == 1)
        batch->GetProcessor()->UpdateDocument();
}

void CTALayout::cleanUp()
{
    window.Delete();
    current.Release();
}

bool CTALayout::IsAsyncStepCompleted() const
{
    // The step is finished when the window has gone or is no longer shown. cleanUp has not run yet
    // at that point, so step 2 can still ask how it was closed.
    return !(window.IsCreated() && window.IsWindowShown());
}

bool CTALayout::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return current && current->IsPageLockedForProcessing(page);
}

void CTALayout::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (current && current->IsRunning()) {
        current->GetProcessingPages(pages);
        return;
    }
    if (context)
        context->GetPages().CopyTo(pages);
}

void CTALayout::BreakProcessing(CTAExecuteContext*, bool)
{
    // The same rule as in CTARecognize: cleanUp must not release the analysis while Execute is
    // still using it.
    if (inExecute) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    cleanUp();
}

PObj::CUnicodeString CTALayout::GetAction() const
{
    return MSG_SH_TA_ANALYZE_PROGRESS_CAPTION.Text();
}

PObj::CUnicodeString CTALayout::GetProcessComments(const CTABatchCallbacksState& state) const
{
    return TAOperationRun::PagesComment(MSG_SH_TA_ANALYZE_PROCESS_PROGRESS, state.process.processed,
                                        state.process.total);
}

void CTALayout::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                     IXMLDDXObject::TMode mode)
{
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (isBlockFileMode(settings.mode)) {
        TA::ILoadBlocksOperation* load = PObj::CheckCast<TA::ILoadBlocksOperation>(operation);
        if (mode == IXMLDDXObject::modeRead) {
            settings.mode = CTALayoutSettings::M_BlockFile;
            settings.loadBlocks = load->Settings();
        } else {
            load->Settings() = settings.loadBlocks;
        }
    }
    if (!element)
        return;
    // The layout keeps inParallel in the element, unlike recognition, which exchanges it with the
    // library operation. A null element leaves these four values unchanged.
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"mode", settings.mode, TAConversionTables::TALayoutSettingsModeTable);
    XMLDDX_Attribute(ddx, L"correctResults", settings.correctResults);
    XMLDDX_Attribute(ddx, L"blockFileName", settings.blockFileName);
    XMLDDX_Attribute(ddx, L"inParallel", settings.inParallel);
}

CTAOperation* CTALayout::Clone() const
{
    CTALayout* copy = new CTALayout();
    copy->SetSettings(settings);
    return copy;
}

// --- delete text, delete layout -------------------------------------------------------------------------

bool CTADeletePagesContent::Execute(int step, CTAExecuteContext* context)
{
    // All the work is done in step 0; a further step is an internal error.
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    PObj::CBoolLock executing(inExecute);
    CTAOperationCallbackHelper helper(context);
    // The type selects the library class, so this one method serves both text and layout deletion.
    PObj::CPtr<TA::IOperation> operation =
        TAOperationRun::Create(CTAOperationFactory::GetTaClassName(GetType()).Ptr());
    // Makes the operation visible to IsPageLockedForProcessing for as long as it runs.
    PObj::CStackLock<PObj::CPtr<TA::IOperation>> running(current, operation);
    TAOperationRun::RunModal(operation, context);
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    IBatch* batch = context->GetBatch();
    const int pages = context->GetPages().Size();
    // More than one page leads to an update in both cases. For the single page of a one-page
    // document, only deleting the layout does; deleting its text does not.
    if (pages > 1 || (GetType() == TAOT_DeleteLayout && batch->GetPages()->GetCount() == 1))
        batch->GetProcessor()->UpdateDocument();
    return true;
}

bool CTADeletePagesContent::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return current && current->IsPageLockedForProcessing(page);
}

void CTADeletePagesContent::GetProcessingPages(CBatchPagesArray&) const
{
    // This operation is not meant to be asked for its pages, so the array is left untouched.
    POBJ_INTERNAL_ERROR();
}

PObj::CUnicodeString CTADeletePagesContent::GetAction() const
{
    return MSG_SH_TA_PROCESS_PAGES_NAME.Text();
}

PObj::CUnicodeString CTADeletePagesContent::GetProcessComments(const CTABatchCallbacksState& state) const
{
    return TAOperationRun::PagesComment(MSG_SH_TA_PROCESS_PAGES_COMMENT, state.process.processed,
                                        state.process.total);
}

// --- batch options ----------------------------------------------------------------------------------------

void CTASetBatchOptions::SetFromOptions(const IBatchOptions* options)
{
    // A cast of a null pointer gives null too, so missing options and options without the exchange
    // interface end in the same internal error.
    IXMLDDXObject* exchange = dynamic_cast<IXMLDDXObject*>(const_cast<IBatchOptions*>(options));
    if (!exchange) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"root");
    CXMLDataExchange ddx(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    ddx.DDX_XMLDDEObject(L"batchOptions", exchange);
    // Keeps the element written under the temporary root, name included, so ApplyToOptions can
    // later find it by that name.
    optionsXML = root.GetFirstChild().Getxml();
}

// Reverses SetFromOptions: the stored text is placed under a fresh root and read into the given
// options. Empty text means that nothing was stored, and the options stay as they are.
void CTASetBatchOptions::ApplyToOptions(IBatchOptions* options) const
{
    if (optionsXML.IsEmpty())
        return;
    IXMLDDXObject* exchange = dynamic_cast<IXMLDDXObject*>(options);
    if (!exchange) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"root");
    XMLFunctions::AppendXML(root.GetInterfacePtr(), optionsXML);
    XML::CXmlElement first = root.GetFirstChild();
    if (first.IsNull()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLDataExchange ddx(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
    // The name is taken from the stored element itself, so text saved under another element name
    // is read as well.
    ddx.DDX_XMLDDEObject(first.GetName(), exchange);
}

bool CTASetBatchOptions::Execute(int step, CTAExecuteContext* context)
{
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    PObj::CBoolLock executing(inExecute);
    try {
        if (!context->GetBatch()) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        // Being inside the try block, the helper is destroyed before a handler below runs. The
        // context has its earlier callback back by the time the warning is shown.
        CTAOperationCallbackHelper helper(context);
        PObj::CPtr<TA::ISetBatchOptionsOperation> operation =
            PObj::CreateObject<TA::ISetBatchOptionsOperation>(L"AutoTasks.SetBatchOptionsOperation");
        // The stored text goes to the library operation as it is; this path does not use
        // ApplyToOptions.
        operation->SetOptionsXML(optionsXML);
        TAOperationRun::RunModal(operation, context);
        if (!context->IsCancelled())
            context->CheckOperationResult(operation->GetProcessResult());
    } catch (PObj::CUserException*) {
        // Passed on without a warning. This handler stands first because handlers are tried in
        // order, and the more general one would show a message.
        throw;
    } catch (PObj::CException* e) {
        // Shown once; the scenario stops without a second message.
        PObj::Warning(e);
        // The exception arrives as a pointer and is not passed on, so it is deleted here, after
        // the warning has used it.
        e->Delete();
        // A user exception replaces the original error, so callers still see that the step failed.
        PObj::ThrowUserException();
    }
    return true;
}

void CTASetBatchOptions::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

PObj::CUnicodeString CTASetBatchOptions::GetAction() const
{
    return MSG_SH_TA_PROCESS_SET_BATCH_OPTIONS_COMMENT.Text();
}

void CTASetBatchOptions::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement*,
                                              IXMLDDXObject::TMode mode)
{
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TA::ISetBatchOptionsOperation* options = PObj::CheckCast<TA::ISetBatchOptionsOperation>(operation);
    // The options text is the one thing exchanged, and it lives in the library operation; the
    // element is not used.
    if (mode == IXMLDDXObject::modeRead)
        optionsXML = options->GetOptionsXML();
    else
        options->SetOptionsXML(optionsXML);
}

// The options text is the state a copy needs; a clone starts with no run of its own.
CTAOperation* CTASetBatchOptions::Clone() const
{
    CTASetBatchOptions* copy = new CTASetBatchOptions();
    copy->SetBatchOptionsXML(optionsXML);
    return copy;
}
