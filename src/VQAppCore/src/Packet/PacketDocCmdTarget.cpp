// The document command target: construction, the page sets of the commands, the document, page,
// recognition and image commands, and the update handlers.
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PacketViewCmdTarget.h"

#include "PacketMessages.h"
#include "ShellTools/ShellBatchTools.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ProgramVersion.h"
#include "VQAppCore/ShellSettings.h"

// Conditions that deserve a message for the user go through PObj::check with an error such as
// these; states a command does not expect to meet at all end in POBJ_INTERNAL_ERROR.
const PObj::CError ERR_SH_NO_BATCH_OPENED =
    PacketMessages::Error(L"ERR_SH_NO_BATCH_OPENED", L"There are no open documents.");
const PObj::CError ERR_SH_NO_PAGES_SELECTED =
    PacketMessages::Error(L"ERR_SH_NO_PAGES_SELECTED", L"There are no pages selected.");
const PObj::CError ERR_SH_SELECT_ONE_PAGE = PacketMessages::Error(L"ERR_SH_SELECT_ONE_PAGE", L"Select one page.");

namespace {

// A plain pointer that owns nothing and is null until SetPacketCmdTarget is called. Whoever
// registers a target has to replace it or set null before destroying the object.
IPacketDocCmdTarget* registeredTarget = nullptr;

// The constructor falls back to this command both for a prohibited save command and for one
// outside the export table.
const int DefaultSaveCommand = 40561;
// OnSplitDocument compares its command with this one; any other number splits the whole document.
const int SplitSelectedPagesCommand = 41511;
const int TextPropertiesPane = 40761;
// Two panes lead to the same area properties, so OnProperties tests both numbers.
const int AreaPropertiesPane = 40760;
const int AreaPropertiesPane2 = 40759;

// The first format offered; none is an internal error (-1).
int firstOfferedFormat()
{
    const int first = ProgramVersion::GetSupportedExportFormats().FindFirstElement();
    // Both ends are checked because the callers cast the number to the format enum.
    if (first < 0 || first > Engine::BEF_XPS)
        POBJ_INTERNAL_ERROR();
    return first;
}

// Takes an int so that a value from the settings can be tested before it is trusted as an enum.
// The range comes first: -1 gives false without the cast or the lookup.
bool isOfferedFormat(int format)
{
    return format >= 0 && format <= Engine::BEF_XPS &&
           ExportInfo::IsExportFormatSupported(static_cast<Engine::TBatchExportFormat>(format));
}

// Empties the processing pages when a command ends, also when it raises.
class CProcessingPagesScope {
public:
    // Empties the array on entry as well, so a command starts with no pages from before. The array
    // is held by reference and must outlive the scope.
    explicit CProcessingPagesScope(CBatchPagesArray& pages) : pages(pages) { pages.DeleteAll(); }
    ~CProcessingPagesScope() { pages.DeleteAll(); }
    // A copy would empty the same array a second time when it ends, perhaps while the other scope
    // still needs the pages.
    CProcessingPagesScope(const CProcessingPagesScope&) = delete;
    CProcessingPagesScope& operator=(const CProcessingPagesScope&) = delete;

private:
    CBatchPagesArray& pages;
};

}  // namespace

IPacketDocCmdTarget* GetPacketCmdTarget()
{
    return registeredTarget;
}

// Replaces the earlier target without deleting it; null is accepted and unregisters.
void SetPacketCmdTarget(IPacketDocCmdTarget* target)
{
    registeredTarget = target;
}

// --- construction --------------------------------------------------------------------------------

CPacketDocCmdTarget::CPacketDocCmdTarget(CPacketDoc* document) : document(document)
{
    if (!document)
        POBJ_INTERNAL_ERROR();
    // The rest of the constructor brings the stored settings in line with what this program
    // version offers, writing into the shared settings object. Later code can then look up an
    // operation and a format from them without testing again.
    CShellSettings* settings = GetShellSettings();
    // This must come first, since the tests below look at the replaced value: a prohibited command
    // becomes 40561, and the format of 40561 is then tested like that of any stored command.
    if (ProgramVersion::IsCommandProhibited(settings->SaveCommand))
        settings->SaveCommand = DefaultSaveCommand;
    // A stored command that is not one of the table has no operation to choose from: it goes back
    // to the setting's default.
    if (!ExportInfo::IsExportCommand(settings->SaveCommand)) {
        settings->SaveCommand = DefaultSaveCommand;
    } else if (!isOfferedFormat(ExportInfo::GetFormat(settings->SaveCommand))) {
        // The operation is kept and only the format changes: the user's kind of saving stays, now
        // with the first format on offer.
        const int first = firstOfferedFormat();
        settings->SaveCommand = ExportInfo::GetBestCommand(ExportInfo::GetOperation(settings->SaveCommand),
                                                           static_cast<Engine::TBatchExportFormat>(first));
    }
    // Here -1 means that no command is stored, and it is left alone. Any other value must be an
    // export command before its format is asked for. An unusable one is dropped, not replaced by a
    // near match as above.
    if (settings->StoredSaveCommand != -1 && (!ExportInfo::IsExportCommand(settings->StoredSaveCommand) ||
                                              !isOfferedFormat(ExportInfo::GetFormat(settings->StoredSaveCommand))))
        settings->StoredSaveCommand = -1;
    if (!isOfferedFormat(settings->SaveToFormat))
        settings->SaveToFormat = static_cast<Engine::TBatchExportFormat>(firstOfferedFormat());
}

// Translates menu command numbers to engine operations. A new image command needs a case here, as
// processImage sends every number through this switch.
int CPacketDocCmdTarget::GetImageOperation(int command)
{
    switch (command) {
    case 40062: return Engine::IO_RotateClockwise;
    case 40063: return Engine::IO_RotateCounterclockwise;
    case 40064: return Engine::IO_RotateUpsideDown;
    case 40065: return Engine::IO_FlipHorizontalAxis;
    case 40066: return Engine::IO_FlipVerticalAxis;
    case 40067: return Engine::IO_Invert;
    case 40263: return Engine::IO_DiscardToBlackAndWhite;
    case 41052: return Engine::IO_StraightenTextLines;
    case 41053: return Engine::IO_Deskew;
    case 41057: return Engine::IO_RemoveMotionBlur;
    case 41058: return Engine::IO_ReduceISONoise;
    default: POBJ_INTERNAL_ERROR(); return -1;
    }
}

// --- page sets -----------------------------------------------------------------------------------

int CPacketDocCmdTarget::getOnSelectedCommandPagesSet(CBatchPagesArray& pages, bool allowEmpty) const
{
    // Fills the array and returns where the pages came from. Without allowEmpty the missing batch,
    // missing pages and empty result are each reported by their own error, the most basic first.
    // With allowEmpty these checks are skipped, which is what an update handler needs, since it is
    // only asking.
    pages.DeleteAll();
    if (!allowEmpty) {
        PObj::check(document->HasBatch(), ERR_SH_NO_BATCH_OPENED);
        PObj::check(document->HasPages(), ERR_SH_NO_PAGES_IN_BATCH);
    }
    CMainFrame* frame = GetMainFrame();
    // Without a main frame there is no list selection to ask about, so it counts as none.
    int kind = frame ? frame->GetBatchViewController()->GetSelectionType() : PSK_None;
    // The current page stands in only when nothing is selected. With pages 2 and 3 selected and
    // page 5 current, the result is 2 and 3; with no selection it is page 5 and PSK_CurrentPage.
    // With neither, the document's selection is still asked and the kind stays PSK_None.
    if (kind == PSK_None && document->HasCurrentPage()) {
        pages.Add(PObj::CPtr<IBatchPage>(document->GetCurrentPage()));
        kind = PSK_CurrentPage;
    } else {
        document->GetSelection(pages);
    }
    if (!allowEmpty)
        PObj::check(!pages.IsEmpty(), ERR_SH_NO_PAGES_SELECTED);
    return kind;
}

int CPacketDocCmdTarget::getAllBatchCommandPagesSet(CBatchPagesArray& pages) const
{
    // Has no allowEmpty form: it raises when there is no batch or no page, so callers can rely on
    // the checks having been made.
    pages.DeleteAll();
    PObj::check(document->HasBatch(), ERR_SH_NO_BATCH_OPENED);
    PObj::check(document->HasPages(), ERR_SH_NO_PAGES_IN_BATCH);
    document->GetAllPages(pages);
    return PSK_All;
}

// False without a main frame, so the handlers that use it are then not held back by the image
// editor.
bool CPacketDocCmdTarget::imageEditorShown() const
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->IsImageEditPaneVisible();
}

// --- document commands ---------------------------------------------------------------------------

void CPacketDocCmdTarget::OnBatchNew()
{
    // With a batch open, the new one is created only if closing succeeds; a refused close leaves
    // everything as it was.
    if (!document->HasBatch() || document->CloseBatch(true))
        document->CreateUntitledBatch(true);
}

void CPacketDocCmdTarget::OnBatchOpen()
{
    // Only makes room: an untitled batch is closed, a named one stays open, and nothing is opened
    // here.
    if (document->IsUntitledBatch())
        document->CloseBatch(true);
}

void CPacketDocCmdTarget::OnBatchClose(bool notInteractive)
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    // The argument is turned round, because CloseBatch takes true for an interactive close. The
    // quick task pane opens only after the batch has really closed and only if the setting asks
    // for it.
    if (document->CloseBatch(!notInteractive) && GetShellSettings()->OpenQuickTaskWindowOnBatchOpen)
        if (CMainFrame* frame = GetMainFrame())
            frame->OpenQTPane();
}

void CPacketDocCmdTarget::OnBatchDelete()
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    document->DeleteBatch(true);
}

bool CPacketDocCmdTarget::OnBatchSaveAs()
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    // Remembered before the dialog so that the page can be opened again if the user gives up or
    // the copy fails.
    PObj::CPtr<IBatchPage> remembered = document->GetCurrentPage();
    const PObj::CUnicodeString folder = document->ShowSaveBatchAsDialog(nullptr);
    // An empty folder means that none was chosen. The copy has to succeed before the current batch
    // is closed, so a failed copy still leaves the user with the old batch.
    if (!folder.IsEmpty() && document->DoCopyBatchTo(folder)) {
        document->CloseBatch(false);
        if (document->OpenBatch(folder))
            return true;
        // The old batch is already closed and the copy did not open, so there is no page to return
        // to; the quick task pane is offered instead, as after a normal close.
        if (GetShellSettings()->OpenQuickTaskWindowOnBatchOpen)
            if (CMainFrame* frame = GetMainFrame())
                frame->OpenQTPane();
        return false;
    }
    // Reached when no folder was chosen or the copy failed, with the old batch still open. The
    // page may have been deleted meanwhile, so that is tested before it is opened.
    if (remembered && !remembered->IsDeleted())
        document->OpenPage(remembered, 2);
    return false;
}

// --- page commands -------------------------------------------------------------------------------

void CPacketDocCmdTarget::OnOpenPage()
{
    CBatchPagesArray selection;
    document->GetSelection(selection);
    // Needs exactly one selected page; the current page does not stand in for a missing selection
    // here.
    if (selection.Size() != 1)
        POBJ_INTERNAL_ERROR();
    document->OpenPage(selection[0], 2);
}

void CPacketDocCmdTarget::OnClosePage()
{
    document->CloseCurrentPage();
}

void CPacketDocCmdTarget::OnDeletePage()
{
    CBatchPagesArray pages;
    // With nothing selected this gives the current page, so the command can delete a page that is
    // merely open.
    getOnSelectedCommandPagesSet(pages, false);
    document->DoDeletePages(pages, false);
}

void CPacketDocCmdTarget::OnNextPage()
{
    IBatchPage* opened = document->GetCurrentOpenedPage();
    // Moves on from the opened page, not from the selection. No opened page and no following page
    // both give null and the same internal error; OnUpdateNextPage disables the command in both
    // cases.
    IBatchPage* next = opened ? document->GetNextPage(opened) : nullptr;
    if (!next)
        POBJ_INTERNAL_ERROR();
    document->OpenPage(next, 3);
}

void CPacketDocCmdTarget::OnPrevPage()
{
    IBatchPage* opened = document->GetCurrentOpenedPage();
    IBatchPage* previous = opened ? document->GetPrevPage(opened) : nullptr;
    if (!previous)
        POBJ_INTERNAL_ERROR();
    document->OpenPage(previous, 3);
}

// --- properties ----------------------------------------------------------------------------------

void CPacketDocCmdTarget::OnProperties()
{
    CMainFrame* frame = GetMainFrame();
    // The active pane decides before the selection does: with the text pane active, the text
    // properties are chosen even if pages are selected.
    if (frame && frame->IsActivePane(TextPropertiesPane))
        OnTextProperties();
    else if (frame && (frame->IsActivePane(AreaPropertiesPane) || frame->IsActivePane(AreaPropertiesPane2)))
        OnAreaProperties();
    else if (document->HasSelection())
        OnPageProperties();
    else
        POBJ_INTERNAL_ERROR();
}

void CPacketDocCmdTarget::OnUpdateProperties(CCmdUI* ui)
{
    // The main frame has no property panes here (it answers for the page list alone, and asking it
    // of any other pane is an internal error): polling the state must not raise, so the page's
    // properties decide, as they do when no such pane is active.
    OnUpdatePageProperties(ui);
}

// --- undo ----------------------------------------------------------------------------------------

void CPacketDocCmdTarget::OnUndo()
{
    document->DoUndo();
}

void CPacketDocCmdTarget::OnRedo()
{
    document->DoRedo();
}

void CPacketDocCmdTarget::OnUndoAll()
{
    document->DoUndoAll();
}

void CPacketDocCmdTarget::OnRedoAll()
{
    document->DoRedoAll();
}

// --- recognition and layout ----------------------------------------------------------------------

void CPacketDocCmdTarget::OnAnalyzeActive()
{
    CBatchPagesArray pages;
    getOnSelectedCommandPagesSet(pages, false);
    document->DoAnalyzePages(pages);
}

void CPacketDocCmdTarget::OnAnalyzeAll()
{
    // Tested before the pages are collected, so a running scenario is reported ahead of a missing
    // batch or missing pages.
    PObj::check(!document->IsScenarioExecute(), ERR_SH_ANOTHER_TAST_RUNNING);
    CBatchPagesArray pages;
    getAllBatchCommandPagesSet(pages);
    document->DoAnalyzePages(pages);
}

void CPacketDocCmdTarget::OnReadActive()
{
    CBatchPagesArray pages;
    getOnSelectedCommandPagesSet(pages, false);
    document->DoReadPages(pages);
}

void CPacketDocCmdTarget::OnReadAll()
{
    PObj::check(!document->IsScenarioExecute(), ERR_SH_ANOTHER_TAST_RUNNING);
    CBatchPagesArray pages;
    getAllBatchCommandPagesSet(pages);
    document->DoReadPages(pages);
}

void CPacketDocCmdTarget::OnDeleteText()
{
    // The text and layout deletions both work on the selection, or on the current page when
    // nothing is selected; the page set has already been checked as not empty when the document
    // gets it.
    CBatchPagesArray pages;
    getOnSelectedCommandPagesSet(pages, false);
    document->DoDeleteText(pages);
}

void CPacketDocCmdTarget::OnDeleteLayout()
{
    CBatchPagesArray pages;
    getOnSelectedCommandPagesSet(pages, false);
    document->DoDeleteLayout(pages);
}

void CPacketDocCmdTarget::OnBlocksSave(const wchar_t* path)
{
    // The selection must hold one page, but it is the current page that is saved. A null path is
    // turned into an empty string.
    PObj::check(document->GetSelectedPagesCount() == 1, ERR_SH_SELECT_ONE_PAGE);
    document->SaveBlocksTemplate(document->GetCurrentPage(), PObj::CUnicodeString(path ? path : L""));
}

void CPacketDocCmdTarget::OnBlocksLoad(const wchar_t* path)
{
    CBatchPagesArray pages;
    // The setting chooses between the selected pages and the whole batch. Either way an empty set
    // raises here, so LoadBlocksTemplate gets at least one page; the question about losing
    // existing areas is asked there.
    if (GetShellSettings()->ApplyTemplateToSelected)
        getOnSelectedCommandPagesSet(pages, false);
    else
        getAllBatchCommandPagesSet(pages);
    document->LoadBlocksTemplate(pages, PObj::CUnicodeString(path ? path : L""));
}

// --- image commands ------------------------------------------------------------------------------

void CPacketDocCmdTarget::processImage(const CBatchPagesArray& pages, int command)
{
    // The number is translated before the document is called, so an unknown command fails without
    // touching a page.
    const int operation = GetImageOperation(command);
    document->DoProcessImages(pages, static_cast<Engine::TImageOperation>(operation));
}

void CPacketDocCmdTarget::OnProcessImage(int command)
{
    // The pages live in a member shared by the image commands, and the scope empties it at both
    // ends. A second image command started inside the first would therefore clear the list the
    // first is working on.
    CProcessingPagesScope scope(processingPages);
    // Takes the plain selection: no fallback to the current page and no error when it is empty.
    document->GetSelection(processingPages);
    processImage(processingPages, command);
}

void CPacketDocCmdTarget::OnProcessImage(bool reduceNoise, bool removeBlur, bool straightenLines)
{
    CProcessingPagesScope scope(processingPages);
    document->GetSelection(processingPages);
    // This overload carries no command number: the three choices go to the document in one call,
    // not through GetImageOperation.
    document->DoProcessImages(processingPages, reduceNoise, removeBlur, straightenLines);
}

void CPacketDocCmdTarget::OnProcessCurrentPageImage(int command)
{
    CProcessingPagesScope scope(processingPages);
    // Works on the current page whatever is selected. Without one, the empty list is passed on.
    if (IBatchPage* page = document->GetCurrentPage())
        processingPages.Add(PObj::CPtr<IBatchPage>(page));
    processImage(processingPages, command);
}

// Choosing a resolution needs the resolution dialog, which this platform does not have: after the
// checks the command ends in its internal error and changes nothing.
void CPacketDocCmdTarget::OnCorrectImageResolution()
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    PObj::check(document->HasPages(), ERR_SH_NO_PAGES_IN_BATCH);
    PObj::check(document->HasSelection(), ERR_SH_NO_PAGES_SELECTED);
    POBJ_INTERNAL_ERROR();
}

void CPacketDocCmdTarget::OnSplitDocument(int command)
{
    if (!document->HasBatch() || !document->HasPages())
        POBJ_INTERNAL_ERROR();
    // The selection matters only for this command; a split of the whole document goes ahead
    // without one.
    const bool selectedOnly = command == SplitSelectedPagesCommand;
    if (selectedOnly && !document->HasSelection())
        POBJ_INTERNAL_ERROR();
    document->SplitDocument(nullptr, selectedOnly);
}

// --- update handlers -----------------------------------------------------------------------------

void CPacketDocCmdTarget::OnUpdateHasBatch(CCmdUI* ui)
{
    ui->Enable(document->HasBatch());
}

void CPacketDocCmdTarget::OnUpdateAllways(CCmdUI* ui)
{
    ui->Enable(true);
}

void CPacketDocCmdTarget::OnUpdateBatchDelete(CCmdUI* ui)
{
    // Stricter than OnBatchDelete, which asks only for an open batch: an untitled batch does not
    // offer the command.
    ui->Enable(document->HasBatch() && !document->IsUntitledBatch());
}

void CPacketDocCmdTarget::OnUpdatePrintText(CCmdUI* ui)
{
    ui->Enable(document->HasBatch() && !imageEditorShown() && document->HasPages());
}

void CPacketDocCmdTarget::OnUpdateOpenPage(CCmdUI* ui)
{
    CMainFrame* frame = GetMainFrame();
    // Counts the selection in the batch view, so the command is disabled while the frame or its
    // view does not exist.
    ui->Enable(frame && frame->GetBatchView() && frame->GetBatchView()->GetSelCount() == 1);
}

void CPacketDocCmdTarget::OnUpdateHasOpenPage(CCmdUI* ui)
{
    ui->Enable(document->GetCurrentOpenedPage() != nullptr);
}

void CPacketDocCmdTarget::OnUpdateHasPages(CCmdUI* ui)
{
    ui->Enable(document->HasBatch() && document->HasPages());
}

void CPacketDocCmdTarget::OnUpdateHasSelection(CCmdUI* ui)
{
    ui->Enable(document->HasSelection());
}

void CPacketDocCmdTarget::OnUpdateNextPage(CCmdUI* ui)
{
    IBatchPage* opened = document->GetCurrentOpenedPage();
    // The order of the tests matters: the next page is asked for only once an opened page is
    // known. On the last page the answer is null and the command is disabled.
    ui->Enable(opened && GetMainFrame() && document->GetNextPage(opened) != nullptr);
}

void CPacketDocCmdTarget::OnUpdatePrevPage(CCmdUI* ui)
{
    IBatchPage* opened = document->GetCurrentOpenedPage();
    ui->Enable(opened && GetMainFrame() && document->GetPrevPage(opened) != nullptr);
}

void CPacketDocCmdTarget::OnUpdatePageProperties(CCmdUI* ui)
{
    ui->Enable(document->HasSelection());
    // OnUpdateProperties comes through here as well, so neither command ever shows a check mark.
    ui->SetCheck(false);
}

void CPacketDocCmdTarget::OnUpdateNextError(CCmdUI* ui)
{
    ui->Enable(document->HasBatch() && document->HasPages() && !imageEditorShown());
}

void CPacketDocCmdTarget::OnUpdatePrevError(CCmdUI* ui)
{
    ui->Enable(document->HasBatch() && document->HasPages() && !imageEditorShown());
}

void CPacketDocCmdTarget::OnUpdateUndo(CCmdUI* ui)
{
    ui->Enable(document->HasUndo());
}

void CPacketDocCmdTarget::OnUpdateRedo(CCmdUI* ui)
{
    ui->Enable(document->HasRedo());
}

void CPacketDocCmdTarget::OnUpdateBlocksSave(CCmdUI* ui)
{
    // HasCurrentPage is asked first, so that GetCurrentPage is called only when there is a page to
    // return.
    IBatchPage* page = document->HasCurrentPage() ? document->GetCurrentPage() : nullptr;
    ui->Enable(page && page->HasBlocks() && GetMainFrame() && !imageEditorShown());
}

void CPacketDocCmdTarget::OnUpdateBlocksLoad(CCmdUI* ui)
{
    ui->Enable(document->HasPages());
}

void CPacketDocCmdTarget::OnUpdateHasSelectionLayout(CCmdUI* ui)
{
    bool enabled = false;
    if (document->HasBatch() && !imageEditorShown()) {
        CBatchPagesArray pages;
        // Passes true so that an empty selection disables the command; with false, merely polling
        // its state could raise an error.
        getOnSelectedCommandPagesSet(pages, true);
        // One analysed page is enough, and the loop stops at the first. Deleted pages are ruled
        // out before their analysis state is asked. With pages deleted, analysed and untouched in
        // that order, it ends after the second and enables the command.
        for (int i = 0; i < pages.Size() && !enabled; i++)
            enabled = !pages[i]->IsDeleted() && ShellBatchTools::IsPageAnalyzed(pages[i]);
    }
    ui->Enable(enabled);
}

void CPacketDocCmdTarget::OnUpdateSaveImage(CCmdUI* ui)
{
    // Without pages the command is disabled at once; the return keeps OnUpdateHasBatch from
    // enabling it again for an open but empty batch.
    if (!document->HasPages()) {
        ui->Enable(false);
        return;
    }
    OnUpdateHasBatch(ui);
}

void CPacketDocCmdTarget::OnUpdateEditFontStyles(CCmdUI* ui)
{
    ui->Enable(document->HasBatch());
}

// --- commands the Cocoa side carries out itself ---------------------------------------------------
// They do nothing here, so that an interface that calls them (as the operation-change notice and
// the property panes do) goes on.

void CPacketDocCmdTarget::OnOptions()
{
}

void CPacketDocCmdTarget::OnExportOptions()
{
}

void CPacketDocCmdTarget::OnLanguageEditor()
{
}

void CPacketDocCmdTarget::OnPatternsEditor()
{
}

void CPacketDocCmdTarget::OnViewDictionaries()
{
}

void CPacketDocCmdTarget::OnScanImage()
{
}

void CPacketDocCmdTarget::OnSwitchExportRunningTitles()
{
}

void CPacketDocCmdTarget::OnSwitchExportPictures()
{
}

void CPacketDocCmdTarget::OnPrintText()
{
}

void CPacketDocCmdTarget::OnPageNumber()
{
}

void CPacketDocCmdTarget::OnRenumber()
{
}

// OnProperties calls this when pages are selected and no property pane is active, so it has to
// return normally.
void CPacketDocCmdTarget::OnPageProperties()
{
}

// Also called by OnProperties, for either of the two area panes.
void CPacketDocCmdTarget::OnAreaProperties()
{
}

void CPacketDocCmdTarget::OnTextProperties()
{
}

void CPacketDocCmdTarget::OnFind()
{
}

void CPacketDocCmdTarget::OnReplace()
{
}

void CPacketDocCmdTarget::OnFindNext()
{
}

void CPacketDocCmdTarget::OnFindPrev()
{
}

void CPacketDocCmdTarget::OnProofing()
{
}

void CPacketDocCmdTarget::OnNextError()
{
}

void CPacketDocCmdTarget::OnPrevError()
{
}

void CPacketDocCmdTarget::OnRedactionMode()
{
}

void CPacketDocCmdTarget::OnPaste()
{
}

void CPacketDocCmdTarget::OnSaveWizard()
{
}

void CPacketDocCmdTarget::OnEditFontStyles()
{
}

void CPacketDocCmdTarget::OnReadAndSaveLater()
{
}

void CPacketDocCmdTarget::OnPrintImage()
{
}

void CPacketDocCmdTarget::OnOperationChanged(unsigned)
{
}
