// The document's page actions: reading, analysing and clearing pages; adding, re-opening and
// re-scanning pages; the image-processing actions with one undo group per page.
#include <memory>

#include "Engine/BinaryAttributes.h"
#include "Engine/Options.h"
#include "Image/ImageInterfaces.h"
#include "Image/ImageLibrary.h"
#include "PObj/Base.h"
#include "PacketMessages.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PageLockWithCache.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

namespace {

// Carries out the page commands of CPacketDoc, mostly by filling a CTAScenario with operations and
// running it on a set of pages. A command checks the batch, asks the user where work could be
// lost, brings the views in step, chooses parallel or sequential work and then runs the scenario.
// The image actions share runImageAction, which also keeps an undo group open on each page during
// the run. Single bitmaps and the detection of a resolution go straight to the batch processor
// instead.
const PObj::CMessage MSG_SH_RECOGNITION_STATUS = PacketMessages::Message(L"MSG_SH_RECOGNITION_STATUS", L"Reading");
const PObj::CMessage MSG_SH_ANALYSING_STATUS =
    PacketMessages::Message(L"MSG_SH_ANALYSING_STATUS", L"Analyzing page layout");
const PObj::CMessage MSG_SH_DELETE_TEXT_CONFIRM = PacketMessages::Message(
    L"MSG_SH_DELETE_TEXT_CONFIRM", L"Do you want to delete the text from the selected pages: %0?");
const PObj::CMessage MSG_SH_DELETE_LAYOUT_CONFIRM = PacketMessages::Message(
    L"MSG_SH_DELETE_LAYOUT_CONFIRM", L"Do you want to delete the areas and text from the selected pages: %0?");
const PObj::CMessage MSG_SH_DELETING_PAGES_CONTENT = PacketMessages::Message(L"MSG_SH_DELETING", L"Deleting...");
const PObj::CMessage MSG_SH_MULTPAGE_WARNING = PacketMessages::Message(
    L"MSG_SH_MULTPAGE_WARNING",
    L"Warning:\nPages %0 are about to be modified. You will be able to undo this operation only for the current "
    L"page. For the other pages, the operation is irreversible.");
const PObj::CMessage MSG_SH_IMAGE_OPERATION_STATUS =
    PacketMessages::Message(L"MSG_SH_IMAGE_OPERATION_STATUS", L"Processing images");

// The document's progress display learns that the pages were read.
constexpr uint32_t PagesReadAttribute = 0x1000000;
constexpr Engine::TImageOperation DroppedPagesImageOperation = static_cast<Engine::TImageOperation>(19);
// The warning types of pages added from screenshots.
constexpr Engine::TBatchPageWarningType ScreenshotWarningFirst = static_cast<Engine::TBatchPageWarningType>(8);
constexpr Engine::TBatchPageWarningType ScreenshotWarningSecond = static_cast<Engine::TBatchPageWarningType>(3);

bool parallelDisabled()
{
    return CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DisableParallelOperations);
}

// The commands that read pages ask this and give up parallel reading while it is true. Layout
// analysis and image processing do not depend on it.
bool trainingMode(const IBatch* batch)
{
    return batch->GetOptions()->OCROptions()->GetTrainingMode() == Engine::TM_Train;
}

// Without shell settings the mode is None, so dropped files are added and not processed further.
Engine::TOpenedPageProcessMode currentProcessingMode()
{
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        return GetShellSettings()->ProcessingMode;
    return Engine::OPPM_None;
}

void hideImageEditPane()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->IsImageEditPaneVisible())
        frame->HideImageEditPane();
}

// The group description of image-editing undo groups.
PObj::CPtr<IUndoStackGroupInfo> createImageEditingGroupInfo()
{
    PObj::CPtr<IUndoStackGroupInfo> info = PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
    // The mark is set through a second interface of the same object, which CheckCast obtains.
    PObj::CheckCast<IBinaryAttributes>(info.Ptr())->SetAttribute(Engine::UGA_ImageEditing, true);
    return info;
}

}  // namespace

// --- undo groups with one description ------------------------------------------------------------

CUndoStackGroupWithInfoArray::CUndoStackGroupWithInfoArray(IUndoStackGroupInfo* info) : info(info) {}

// Ends the groups that are still open, so an action needs no closing call on each way out. After
// an explicit EndGroup the list is empty and nothing happens. In C++ an exception that left a
// destructor would normally end the program, hence the handler.
CUndoStackGroupWithInfoArray::~CUndoStackGroupWithInfoArray()
{
    // Closing runs on the way out of an action, also after an error: errors are shown, not thrown.
    try {
        EndGroup();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

// Opens one group on the undo stack of each page. A page that offers no undo is reported and
// passed over, and the remaining pages still get their groups.
void CUndoStackGroupWithInfoArray::BeginGroup(const CBatchPagesArray& pages)
{
    for (int i = 0; i < pages.Size(); i++) {
        IUndoable* undoable = dynamic_cast<IUndoable*>(pages[i].Ptr());
        if (!undoable) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        BeginGroup(undoable->GetUndoStack());
    }
}

// The group is opened before the stack is noted, so a BeginGroup that throws leaves nothing behind
// for EndGroup to close. A stack met twice is noted twice, which keeps openings and closings
// equal. Null is ignored.
void CUndoStackGroupWithInfoArray::BeginGroup(IUndoStack* stack)
{
    if (!stack)
        return;
    stack->BeginGroup();
    stacks.Add(PObj::CPtr<IUndoStack>(stack));
}

// Works from the last opened group back to the first.
void CUndoStackGroupWithInfoArray::EndGroup()
{
    while (!stacks.IsEmpty()) {
        PObj::CPtr<IUndoStack> stack = stacks[stacks.Size() - 1];
        // Removed from the list before it is closed, so that a stack whose EndGroup throws is not
        // closed a second time by the destructor.
        stacks.DeleteAt(stacks.Size() - 1, 1);
        // Only a stack with this interface can take the description; on others the group ends
        // without it.
        IUndoStackWithInfo* withInfo = dynamic_cast<IUndoStackWithInfo*>(stack.Ptr());
        if (withInfo)
            withInfo->EndGroup(info.Ptr());
        else
            stack->EndGroup();
    }
}

// --- reading, analysing and clearing pages -------------------------------------------------------

bool CPacketDoc::DoReadPages(const CBatchPagesArray& pages)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    // Parallel reading needs at least two pages, an idle executor, no debug switch against it and
    // no training. One page alone is thus read sequentially.
    const bool inParallel =
        !executor->InProcess() && !parallelDisabled() && pages.Size() >= 2 && !trainingMode(Batch());
    CTAScenario scenario;
    addRecognizeOperation(scenario, true, inParallel);
    PObj::CPtr<CTAExecuteContext> context =
        doExecuteModalScenario(scenario, MSG_SH_RECOGNITION_STATUS.Text(), true, pages, nullptr, nullptr);
    // The scenario has ended by now, and its context is what still tells whether the user
    // cancelled.
    if (context->GetUI()->IsCancelled())
        return false;
    // While the progress dialog of a pending process is visible, the result is only noted there.
    // Otherwise the text pane comes to the front to show what was read.
    if (pendingProcessUI && pendingProcessUI->IsProgressDialogVisible())
        pendingProcessUI->GetAttributes()->SetAttribute(PagesReadAttribute, true);
    else
        TryActivateTextPane();
    return true;
}

// Reads like DoReadPages but with a modal report, and it leaves the text pane and the pending
// process window alone.
bool CPacketDoc::DoModalReadPages(const CBatchPagesArray& pages)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    const bool inParallel =
        !executor->InProcess() && !parallelDisabled() && pages.Size() >= 2 && !trainingMode(Batch());
    CTAScenario scenario;
    addRecognizeOperation(scenario, true, inParallel);
    PObj::CPtr<CTAExecuteContext> context =
        doExecuteModalScenarioWithModalReport(scenario, MSG_SH_RECOGNITION_STATUS.Text(), true, pages, nullptr);
    return !context->GetUI()->IsCancelled();
}

void CPacketDoc::DoAnalyzePages(const CBatchPagesArray& pages)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Training mode is not tested here, unlike for reading.
    const bool inParallel = !executor->InProcess() && !parallelDisabled() && pages.Size() > 1;
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    CTAScenario scenario;
    addLayoutOperation(scenario, false, inParallel);
    doExecuteModalScenario(scenario, MSG_SH_ANALYSING_STATUS.Text(), needShowProcessDialog(pages), pages, nullptr,
                           nullptr);
}

void CPacketDoc::DoDeleteText(const CBatchPagesArray& pages)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Asked before anything else is touched, so a refusal leaves the views and the pages as they
    // were.
    if (!userAllowMultipageOperation(pages, MSG_SH_DELETE_TEXT_CONFIRM))
        return;
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    CTAScenario scenario;
    scenario.AddByType(TAOT_DeleteText, -1);
    doExecuteModalScenario(scenario, MSG_SH_DELETING_PAGES_CONTENT.Text(), needShowProcessDialog(pages), pages,
                           nullptr, nullptr);
}

// Follows the same course as DoDeleteText; the question names the areas as well, because the text
// goes with them.
void CPacketDoc::DoDeleteLayout(const CBatchPagesArray& pages)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!userAllowMultipageOperation(pages, MSG_SH_DELETE_LAYOUT_CONFIRM))
        return;
    updateViewsStateOnOperation(pages, getOpenImageViewFlags());
    CTAScenario scenario;
    scenario.AddByType(TAOT_DeleteLayout, -1);
    doExecuteModalScenario(scenario, MSG_SH_DELETING_PAGES_CONTENT.Text(), needShowProcessDialog(pages), pages,
                           nullptr, nullptr);
}

// --- adding, re-opening and re-scanning pages ----------------------------------------------------

void CPacketDoc::AddImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential)
{
    // No custom parameters are given here. ReopenPages calls the same worker with a page to insert
    // before.
    doAddImages(files, sequential, nullptr);
}

void CPacketDoc::AddImagePages(const PObj::CUnicodeString& file, const CTAPageSet& pageSet, bool sequential)
{
    doAddImagePages(file, pageSet, sequential, nullptr);
}

void CPacketDoc::ScanImages(const PObj::CUnicodeString& scannerName, bool unused)
{
    doScanImages(scannerName, unused, nullptr);
}

void CPacketDoc::AddScreenshot(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential)
{
    // Screenshots are not taken on this platform; the files are added as images.
    POBJ_INTERNAL_ERROR();
    CTAExceuteCustomParams params;
    params.WarningTypes.push_back(ScreenshotWarningFirst);
    params.WarningTypes.push_back(ScreenshotWarningSecond);
    doAddImages(files, sequential, &params);
}

// Opens the files and reads their pages in one scenario. It starts with an empty page set, since
// the pages come into being only in the opening step. That is also why the choice of parallel
// reading looks at sequential and not at a page count.
void CPacketDoc::AddAndReadImages(const PObj::CArray<PObj::CUnicodeString>& files, bool sequential)
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A second scenario is refused with an error; it does not wait for the first one to end.
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    const bool inParallel = !sequential && !parallelDisabled() && !trainingMode(Batch());
    CTAScenario scenario;
    addOpenImageOperation(scenario, files, false);
    addRecognizeOperation(scenario, false, inParallel);
    hideImageEditPane();
    doExecuteModalScenario(scenario, PObj::CUnicodeString(), true, CBatchPagesArray(), nullptr, nullptr);
}

// What follows the opening depends on the processing mode of the shell settings. Reading runs
// modally, while analysis, preprocessing and plain adding run without blocking the user in a modal
// scenario.
void CPacketDoc::AddDragDropImages(const PObj::CArray<PObj::CUnicodeString>& files)
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (executor->InProcess())
        PObj::GenerateCheck(ERR_SH_ANOTHER_TAST_RUNNING);
    const bool inParallel = !parallelDisabled();
    // Training holds back only the reading: with training on and the mode Analyze, the layout step
    // may still run in parallel.
    const bool recognitionInParallel = inParallel && !trainingMode(Batch());
    const Engine::TOpenedPageProcessMode mode = currentProcessingMode();
    GetShellStatistic()->OnAddingPagesToBatch(mode);
    CTAScenario scenario;
    addOpenImageOperation(scenario, files, false);
    switch (mode) {
    case Engine::OPPM_Recognize: addRecognizeOperation(scenario, false, recognitionInParallel); break;
    case Engine::OPPM_Analyze: addLayoutOperation(scenario, false, inParallel); break;
    case Engine::OPPM_Preprocess: addProcessImagesOperation(scenario, DroppedPagesImageOperation, inParallel); break;
    case Engine::OPPM_None: break;
    default: POBJ_INTERNAL_ERROR(); break;
    }
    // The modeless way prepares the executor first and then starts the steps, so Init must come
    // before the second call. There is no result to look at here.
    if (mode != Engine::OPPM_Recognize) {
        executor->Init(scenario, GetAddImageMsg(), TAPM_AddImages, CBatchPagesArray());
        doExecuteModelessScenarioSteps(nullptr);
        return;
    }
    // Reached only when the pages will also be read; the other modes leave the image edit pane as
    // it is.
    hideImageEditPane();
    doExecuteModalScenario(scenario, GetAddImageMsg(), true, CBatchPagesArray(), nullptr, nullptr);
}

// Adds one image from memory without a scenario, directly through the batch processor. It must not
// run beside another process, which is checked first.
void CPacketDoc::AddDib(const void* dib, int size, int flags)
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBatchProcessLock::CheckInProcess();
    PObj::CPtr<IBatchPage> page;
    {
        // The block ends the process object before the new page is opened, so the opening is not
        // part of the process.
        CSimpleBatchProcess process(GetAddImageMsg(), false);
        page = Batch()->GetProcessor()->AddPageFromDib(dib, size, flags, 0);
    }
    // The processor may give no page; the current page then stays open.
    if (page)
        OpenPage(page, 2);
}

// Same course as AddDib, with a bitmap object as the source.
void CPacketDoc::AddBitmap(NSBITMAP* bitmap)
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBatchProcessLock::CheckInProcess();
    PObj::CPtr<IBatchPage> page;
    {
        CSimpleBatchProcess process(GetAddImageMsg(), false);
        page = Batch()->GetProcessor()->AddPageFromBitmap(bitmap, 0, 0, 0);
    }
    if (page)
        OpenPage(page, 2);
}

PObj::CUnicodeString CPacketDoc::SelectScanner(const PObj::CUnicodeString&)
{
    // No scanner choice is offered on this platform.
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

namespace {

// The page the replacing pages go before: the one after the last of the set, none at the end.
PObj::CPtr<IBatchPage> insertionPageAfter(const CPacketDoc& document, const CBatchPagesArray& pages)
{
    // The last element of the array decides, not the highest page number, so the order of the
    // array matters.
    if (pages.IsEmpty())
        return PObj::CPtr<IBatchPage>();
    return PObj::CPtr<IBatchPage>(document.GetNextPage(pages[pages.Size() - 1].Ptr()));
}

}  // namespace

// Replaces pages by the content of chosen files. The files are chosen first, so that closing the
// dialog costs no page; only then are the old pages deleted and the new ones added in their place.
void CPacketDoc::ReopenPages(const CBatchPagesArray& pages)
{
    PObj::CArray<PObj::CUnicodeString> files;
    CTAPageSet pageSet;
    if (!ShowOpenImageDialog(nullptr, files, pageSet))
        return;
    // The given array is constant, so the filtering works on a copy.
    CBatchPagesArray remaining;
    pages.CopyTo(remaining);
    ShellBatchTools::FilterNotDeletedPages(remaining);
    CTAExceuteCustomParams params;
    // Found before the deletion, because afterwards the deleted pages can no longer lead to their
    // neighbour. For pages 3 and 4 it is page 5, kept as an object and not as a number, so later
    // renumbering does not shift the place.
    params.InsertionPage = insertionPageAfter(*this, remaining);
    // If the deletion does not go through, nothing is added. With no pages left to delete, the
    // step is skipped and the files are still added.
    if (!remaining.IsEmpty() && !DoDeletePages(remaining, false))
        return;
    // An empty page set stands for whole files. A chosen set of pages belongs to a single file,
    // the first in the list.
    if (pageSet.IsEmpty())
        doAddImages(files, false, &params);
    else if (!files.IsEmpty())
        doAddImagePages(files[0], pageSet, false, &params);
}

// Follows the order of ReopenPages, with a scanner in place of the files: without a scanner name
// it returns before any page is deleted.
void CPacketDoc::RescanPages(const CBatchPagesArray& pages)
{
    PObj::CUnicodeString active;
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        active = GetShellSettings()->ActiveSourceName;
    const PObj::CUnicodeString scanner = SelectScanner(active);
    if (scanner.IsEmpty())
        return;
    CBatchPagesArray remaining;
    pages.CopyTo(remaining);
    ShellBatchTools::FilterNotDeletedPages(remaining);
    CTAExceuteCustomParams params;
    // Taken before the deletion for the same reason as in ReopenPages.
    params.InsertionPage = insertionPageAfter(*this, remaining);
    if (!remaining.IsEmpty() && !DoDeletePages(remaining, false))
        return;
    doScanImages(scanner, false, &params);
}

// --- image processing with undo groups -------------------------------------------------------------

namespace {

// The common course of an image action around the building of its one operation. Answers the
// context of the run, or null when the user refused.
template <typename TBuild>
PObj::CPtr<CTAExecuteContext> runImageAction(CPacketDoc& document, const CBatchPagesArray& pages, TBuild build)
{
    if (!document.HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<CTAExecuteContext>();
    }
    // The question comes before the views and the undo stacks are touched, so a refusal needs no
    // clean-up.
    if (!document.userAllowMultipageOperation(pages, MSG_SH_MULTPAGE_WARNING))
        return PObj::CPtr<CTAExecuteContext>();
    document.updateViewsStateOnOperation(pages, 1);
    // This object lives until the scenario below has ended, so the changes of one action fall into
    // one undo step per page. Its destructor closes the groups also when the scenario throws.
    CUndoStackGroupWithInfoArray groups(createImageEditingGroupInfo().Ptr());
    groups.BeginGroup(pages);
    const bool inParallel = !document.IsScenarioExecute() && !parallelDisabled();
    CTAScenario scenario;
    // The builder is called before this function returns, so the lambdas of the callers may
    // capture their arguments by reference.
    build(scenario, inParallel);
    return document.doExecuteModalScenario(scenario, MSG_SH_IMAGE_OPERATION_STATUS.Text(),
                                           needShowProcessDialog(pages), pages, nullptr, nullptr);
}

}  // namespace

void CPacketDoc::DoCorrectResolution(const CBatchPagesArray& pages, int resolution)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        addCorrectResolutionOperation(scenario, resolution, inParallel);
    });
}

// Puts up to three operations into one scenario, so the user is asked once and one undo covers
// them together. The operations are added in the order of the flags.
void CPacketDoc::DoProcessImages(const CBatchPagesArray& pages, bool first, bool second, bool third)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        if (first)
            addProcessImagesOperation(scenario, static_cast<Engine::TImageOperation>(11), inParallel);
        if (second)
            addProcessImagesOperation(scenario, static_cast<Engine::TImageOperation>(10), inParallel);
        if (third)
            addProcessImagesOperation(scenario, static_cast<Engine::TImageOperation>(20), inParallel);
    });
}

void CPacketDoc::DoProcessImages(const CBatchPagesArray& pages, Engine::TImageOperation operation)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        addProcessImagesOperation(scenario, operation, inParallel);
    });
}

// The only one of these actions that reports its outcome. A refused question gives a null context,
// which is tested first; a cancelled run is false as well.
bool CPacketDoc::DoCropPages(const CBatchPagesArray& pages, const PObj::CRect& rect)
{
    PObj::CPtr<CTAExecuteContext> context = runImageAction(
        *this, pages, [&](CTAScenario& scenario, bool inParallel) { addCropOperation(scenario, rect, inParallel); });
    return context && !context->GetUI()->IsCancelled();
}

void CPacketDoc::DoCorrectPerspective(const CBatchPagesArray& pages, const PObj::CPoint& topLeft,
                                      const PObj::CPoint& topRight, const PObj::CPoint& bottomRight,
                                      const PObj::CPoint& bottomLeft)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        addPerspectiveOperation(scenario, topLeft, topRight, bottomRight, bottomLeft, inParallel);
    });
}

void CPacketDoc::DoCorrectBrightnessContrast(const CBatchPagesArray& pages, int brightness, int contrast)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        addBrightnessContrastOperation(scenario, brightness, contrast, inParallel);
    });
}

void CPacketDoc::DoAdjustLevels(const CBatchPagesArray& pages, const CAdjustLevelsParams& params)
{
    runImageAction(*this, pages, [&](CTAScenario& scenario, bool inParallel) {
        addAdjustLevelsOperation(scenario, params, inParallel);
    });
}

// Does not use runImageAction, because the pages must be let go between the opening of the undo
// groups and the run, and because the result pages are needed afterwards.
void CPacketDoc::DoSplitPages(const CBatchPagesArray& pages, const PObj::CArray<PObj::CRect>& rects)
{
    if (!HasBatch() || pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!userAllowMultipageOperation(pages, MSG_SH_MULTPAGE_WARNING))
        return;
    CUndoStackGroupWithInfoArray groups(createImageEditingGroupInfo().Ptr());
    groups.BeginGroup(pages);
    PObj::CPtr<IBatchPage> current(GetCurrentPage());
    // The current page is detached and the cached open pages of the set are closed before the
    // split works on them, so that neither the document nor the cache still holds them open.
    detachPage();
    pageLockCache->ForceCloseSpecifedOpenPages(pages);
    CTAScenario scenario;
    addSplitOperation(scenario, rects, !IsScenarioExecute() && !parallelDisabled());
    PObj::CPtr<CTAExecuteContext> context = doExecuteModalScenario(
        scenario, MSG_SH_IMAGE_OPERATION_STATUS.Text(), needShowProcessDialog(pages), pages, nullptr, nullptr);
    // The reference points into the context, which the local pointer keeps alive to the end of the
    // method.
    const CBatchPagesArray& results = context->GetPages();
    if (results.IsEmpty())
        return;
    // Finds the result page with the highest number and skips null entries. For results numbered
    // 4, 6 and 5, page 6 is opened.
    IBatchPage* highest = nullptr;
    for (int i = 0; i < results.Size(); i++)
        if (results[i] && (!highest || results[i]->GetNumber() > highest->GetNumber()))
            highest = results[i].Ptr();
    // Reached only when the list has entries but all of them are null.
    if (!highest) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    OpenPage(highest, 3);
}

int CPacketDoc::DoAutoDetectResolution(IBatchPage* page)
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    // Stands outside the try block, so an error from this check reaches the caller and is not
    // turned into -1.
    CBatchProcessLock::CheckInProcess();
    // A page whose resolution cannot be told answers -1 after the warning.
    try {
        CSimpleBatchProcess process(MSG_SH_IMAGE_OPERATION_STATUS.Text(), false);
        return Batch()->GetProcessor()->DetectResolution(page);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return -1;
    }
}

// Proposes a starting quadrilateral for the perspective correction: the page rectangle drawn in by
// a sixth of its size on each side. Without a page the four points keep the values they had.
void CPacketDoc::GetDefaultPerspactivePoints(const IBatchPage* page, PObj::CPoint& topLeft, PObj::CPoint& topRight,
                                             PObj::CPoint& bottomRight, PObj::CPoint& bottomLeft) const
{
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<Image::IUndoableImageDocument> image = page->GetImage();
    PObj::CRect rect = image->GetPageRect(static_cast<Image::TImagePageType>(2));
    // A page rectangle of 600 by 900 at the origin is drawn in by 100 and 150, which gives the
    // corners (100, 150), (500, 150), (500, 750) and (100, 750).
    rect.DeflateRect(rect.Width() / 6, rect.Height() / 6);
    topLeft = PObj::CPoint(rect.left, rect.top);
    topRight = PObj::CPoint(rect.right, rect.top);
    bottomRight = PObj::CPoint(rect.right, rect.bottom);
    bottomLeft = PObj::CPoint(rect.left, rect.bottom);
}

// Shows the pattern of the builders below. AddByType creates the operation, and the cast relies on
// the type constant matching the class. The settings are then copied out, changed and written
// back, so fields that are not set here keep the values the operation came with.
void CPacketDoc::addCorrectResolutionOperation(CTAScenario& scenario, int resolution, bool inParallel)
{
    CTACorrectResolution* operation =
        static_cast<CTACorrectResolution*>(scenario.AddByType(TAOT_CorrectResolution, -1));
    CTACorrectResolutionSettings settings = operation->GetSettings();
    settings.resolution = resolution;
    settings.runInParallel = inParallel;
    // Needed for any effect, since the changes above were made to a local copy.
    operation->SetSettings(settings);
}

void CPacketDoc::addCropOperation(CTAScenario& scenario, const PObj::CRect& rect, bool)
{
    // The crop operation stores no parallel flag: it always runs page by page.
    CTACropPage* operation = static_cast<CTACropPage*>(scenario.AddByType(TAOT_CropPage, -1));
    CTACropPageSettings settings = operation->GetSettings();
    settings.cropRect = rect;
    operation->SetSettings(settings);
}

// The corners run clockwise from the top left, in the same order in which
// GetDefaultPerspactivePoints hands them out.
void CPacketDoc::addPerspectiveOperation(CTAScenario& scenario, const PObj::CPoint& topLeft,
                                         const PObj::CPoint& topRight, const PObj::CPoint& bottomRight,
                                         const PObj::CPoint& bottomLeft, bool inParallel)
{
    CTACorrectPerspective* operation =
        static_cast<CTACorrectPerspective*>(scenario.AddByType(TAOT_CorrectPerspective, -1));
    CTACorrectPerspectiveSettings settings = operation->GetSettings();
    settings.topLeft = topLeft;
    settings.topRight = topRight;
    settings.bottomRight = bottomRight;
    settings.bottomLeft = bottomLeft;
    settings.runInParallel = inParallel;
    operation->SetSettings(settings);
}

// Given rectangles are copied into the settings; an empty list asks for automatic detection
// instead. Two rectangles thus give two entries with detection off, and none gives an empty list
// with detection on.
void CPacketDoc::addSplitOperation(CTAScenario& scenario, const PObj::CArray<PObj::CRect>& rects, bool inParallel)
{
    CTASplitPage* operation = static_cast<CTASplitPage*>(scenario.AddByType(TAOT_SplitPage, -1));
    CTASplitPageSettings settings = operation->GetSettings();
    // Entries that the fetched settings may already hold are dropped, so that only the given
    // rectangles count.
    settings.splitRects.clear();
    for (int i = 0; i < rects.Size(); i++)
        settings.splitRects.push_back(rects[i]);
    settings.autoDetectSplitRects = rects.IsEmpty();
    settings.runInParallel = inParallel;
    operation->SetSettings(settings);
}

// Both values go into the same operation, so brightness and contrast are corrected in one step of
// the scenario.
void CPacketDoc::addBrightnessContrastOperation(CTAScenario& scenario, int brightness, int contrast,
                                                bool inParallel)
{
    CTACorrectBrightnessContrast* operation =
        static_cast<CTACorrectBrightnessContrast*>(scenario.AddByType(TAOT_CorrectBrightnessContrast, -1));
    CTACorrectBrightnessContrastSettings settings = operation->GetSettings();
    settings.brightness = brightness;
    settings.contrast = contrast;
    settings.runInParallel = inParallel;
    operation->SetSettings(settings);
}

void CPacketDoc::addAdjustLevelsOperation(CTAScenario& scenario, const CAdjustLevelsParams& params, bool inParallel)
{
    CTAAdjustLevels* operation = static_cast<CTAAdjustLevels*>(scenario.AddByType(TAOT_AdjustLevels, -1));
    CTAAdjustLevelsSettings settings = operation->GetSettings();
    settings.inputBlackPoint = params.InputBlack;
    settings.inputWhitePoint = params.InputWhite;
    // The names differ on the two sides: the Gamma of the parameters is what the operation calls
    // its medium point. The four other values keep their meaning, black and white for input and
    // for output.
    settings.mediumPoint = params.Gamma;
    settings.outputBlackPoint = params.OutputBlack;
    settings.outputWhitePoint = params.OutputWhite;
    settings.runInParallel = inParallel;
    operation->SetSettings(settings);
}
