// The document's pages: page order and selection from the page list, the current page and the page
// views, the current page switch, undo and redo, the page-set helpers, page deletion and renumbering.
#include "VQAppCore/PacketDoc.h"

#include <filesystem>
#include <string>

#include "Cocoa/NSAlert.h"
#include "Engine/BinaryAttributes.h"
#include "MacResKit/MacResKit.h"
#include "PObj/MessageBox.h"
#include "PacketMessages.h"
#include "ShellTools/LongOperation.h"
#include "ShellTools/PageLocks.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "Toolset/Tools/RangeParser.h"
#include "VQAppCore/BatchHolder.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/PageLockWithCache.h"
#include "VQAppCore/PagesRenumberer.h"

// Finds pages by list order or number, switches the current page, runs undo and redo on it, and
// creates, deletes or renumbers sets of pages. The batch view of the main frame gives order and
// selection, pageLockCache holds the current page with its undo stack, and pageMediator ties that
// page to the views. Opening runs from OpenPage through trySetCurrentPage and setCurrentPage to
// openPageViews; the old page is detached before the cache switches and the new one attached after
// it. Without a main frame several methods fall back to the batch or to an empty result.
const PObj::CError ERR_SH_PAGE_NUMBER_IS_OUT_OF_RANGE =
    PacketMessages::Error(L"ERR_SH_PAGE_NUMBER_IS_OUT_OF_RANGE",
                          L"The page number is invalid. Please enter a number in range (%0...%1)");

namespace {

const PObj::CMessage MSG_SH_DELETING = PacketMessages::Message(L"MSG_SH_DELETING", L"Deleting...");
const PObj::CMessage MSG_SH_BATCH_CREATE =
    PacketMessages::Message(L"MSG_SH_BATCH_CREATE", L"Creating the document");

// The values are those of MB_OKCANCEL and IDOK in the Win32 message box convention.
constexpr UINT MB_OKCANCEL_STYLE = 1;
constexpr int ANSWER_OK = 1;

// Removes every entry of the folder but the untitled lock file; links are removed, not followed.
void clearFolderKeepingLock(const PObj::CUnicodeString& folder)
{
    const std::filesystem::path path(PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr());
    const PObj::CUnicodeString lockName(CBatchHolder::UntitledLockFileName);
    const std::string lock = PObj::WideToUtf8(lockName.Ptr(), lockName.Length()).Ptr();
    // With the error code overloads, a folder that cannot be opened gives an empty loop, and a
    // removal that fails lets the loop go on to the next entry instead of throwing.
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path, error))
        if (entry.path().filename() != lock)
            std::filesystem::remove_all(entry.path(), error);
}

}  // namespace

// --- pages, current page and page views ------------------------------------------------------------

bool CPacketDoc::HasPages() const
{
    // HasBatch must come first: it guards the call through batchHolder->Batch().
    return HasBatch() && batchHolder->Batch()->GetPages()->GetCount() > 0;
}

int CPacketDoc::GetPagesCount() const
{
    if (!HasPages())
        return 0;
    // With a frame the count comes from the batch view, so it is the same bound that GetNextPage
    // and GetPrevPage need for their sort indexes. Without one the batch's own collection is
    // counted.
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetBatchView()->GetPagesCount() : batchHolder->Batch()->GetPages()->GetCount();
}

PObj::CPtr<IBatchPage> CPacketDoc::GetPageByNumber(int number) const
{
    if (!HasBatch())
        return PObj::CPtr<IBatchPage>();
    return batchHolder->Batch()->GetPages()->GetPageByNumber(number);
}

// Follows the order of the list, not the page numbers: if the list holds pages 5, 2, 9, the page
// after 2 is 9, and after 9 comes null. The page must exist and not be deleted, and a main frame
// is required; otherwise an internal error is raised.
IBatchPage* CPacketDoc::GetNextPage(IBatchPage* page) const
{
    if (!page || page->IsDeleted())
        POBJ_INTERNAL_ERROR();
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        POBJ_INTERNAL_ERROR();
    const int index = frame->GetBatchView()->GetSortIndexByPage(page) + 1;
    if (index < 0 || index >= GetPagesCount())
        return nullptr;
    return frame->GetBatchView()->GetPageBySortIndex(index);
}

IBatchPage* CPacketDoc::GetPrevPage(IBatchPage* page) const
{
    if (!page || page->IsDeleted())
        POBJ_INTERNAL_ERROR();
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        POBJ_INTERNAL_ERROR();
    // For the first page the sort index is 0, so this gives -1 and the method returns null.
    const int index = frame->GetBatchView()->GetSortIndexByPage(page) - 1;
    if (index < 0 || index >= GetPagesCount())
        return nullptr;
    return frame->GetBatchView()->GetPageBySortIndex(index);
}

IBatchPage* CPacketDoc::GetCurrentPage() const
{
    return pageLockCache->CurrentPage();
}

bool CPacketDoc::HasCurrentPage() const
{
    return HasBatch() && GetCurrentPage() != nullptr;
}

// Returns false just when trySetCurrentPage fails; the views are opened in either case. A page
// that is already current is not switched again, but the list still scrolls to it. A page that
// cannot be loaded counts as changed, because setCurrentPage handles that case with an error page.
bool CPacketDoc::OpenPage(IBatchPage* page, int viewMode)
{
    bool changed = true;
    if (page != GetCurrentPage())
        changed = trySetCurrentPage(page);
    CMainFrame* frame = GetMainFrame();
    if (changed && frame)
        frame->GetBatchView()->ScrollToPage(page);
    openPageViews(viewMode);
    return changed;
}

bool CPacketDoc::trySetCurrentPage(IBatchPage* page)
{
    // The clause for internal errors stands first, since the first matching handler wins; such
    // errors must reach the caller. Others are shown and become false. Exceptions are caught by
    // pointer, so the handler that ends one also has to delete it.
    try {
        setCurrentPage(page);
        return true;
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return false;
    }
}

void CPacketDoc::openPageViews(int viewMode)
{
    // Takes the same counter as detachPage, which does nothing when its own lock is not the owner.
    CLockCount lock(&pageViewsLockCount);
    if (CMainFrame* frame = GetMainFrame())
        frame->OpenPageViews(viewMode);
    // Mode 3 leaves the block selection alone; updateViewsStateOnOperation passes it when no
    // particular view was asked for.
    if (viewMode != 3)
        setActiveFirstBlockOnCurrentPage();
    UpdatePageViews();
}

void CPacketDoc::detachPage()
{
    CLockCount lock(&pageViewsLockCount);
    if (!lock.IsLockedOwner())
        return;
    // The text iterators and the mediator let go of the page before the cache closes it; the
    // reverse order would leave them working with a closed page.
    if (textIterators)
        textIterators->OnPageClosed();
    pageMediator->DetachPage();
    pageLockCache->CloseCurrentPage();
}

void CPacketDoc::CloseCurrentPage()
{
    // The page views are closed while the page is still attached, and the batch view is activated
    // last, once no page is current.
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->ClosePageViews();
    detachPage();
    if (frame)
        frame->ActivateBatchView();
}

void CPacketDoc::ReopenCurrentPage()
{
    if (!GetCurrentPage())
        return;
    // Kept in a local pointer because detachPage closes the current page, after which
    // GetCurrentPage can no longer supply it.
    PObj::CPtr<IBatchPage> page = GetCurrentPage();
    detachPage();
    // The cache is emptied between closing and opening, so OpenPage does not get the page back
    // from it.
    pageLockCache->ClearPagesCache();
    OpenPage(page, 2);
}

bool CPacketDoc::CloseAllPagesInCache()
{
    pageLockCache->ClearPagesCache();
    return true;
}

void CPacketDoc::GetAllPages(CBatchPagesArray& pages) const
{
    // The array is emptied first, so without a main frame the caller gets no pages rather than the
    // old contents.
    pages.DeleteAll();
    if (CMainFrame* frame = GetMainFrame())
        frame->GetBatchView()->GetAllPages(pages);
}

void CPacketDoc::GetSelection(CBatchPagesArray& pages) const
{
    pages.DeleteAll();
    if (CMainFrame* frame = GetMainFrame())
        frame->GetBatchView()->GetSelection(pages);
    // An empty selection falls back to the current page, so page commands have a target when just
    // a page is open. GetSelectedPagesCount follows the same rule.
    if (pages.IsEmpty() && GetCurrentPage())
        pages.Add(PObj::CPtr<IBatchPage>(GetCurrentPage()));
}

int CPacketDoc::GetSelectedPagesCount() const
{
    CMainFrame* frame = GetMainFrame();
    const int count = HasPages() && frame ? frame->GetBatchView()->GetSelCount() : 0;
    // Nothing selected with a page open counts as 1, nothing selected and no page as 0, and three
    // selected pages as 3.
    if (count <= 0)
        return GetCurrentPage() ? 1 : 0;
    return count;
}

bool CPacketDoc::HasSelection() const
{
    if (!HasBatch())
        return false;
    CMainFrame* frame = GetMainFrame();
    return GetCurrentPage() != nullptr || (frame && frame->GetBatchView()->GetSelCount() > 0);
}

IBatchPage* CPacketDoc::GetCurrentOpenedPage() const
{
    // The page shown by the mediator has precedence; the current page of the cache is the fallback
    // when the mediator has none.
    IBatchPage* opened = pageMediator->GetCurrentOpenedPage();
    return opened ? opened : GetCurrentPage();
}

void CPacketDoc::TryActivateTextPane()
{
    CMainFrame* frame = GetMainFrame();
    // The text view is not brought forward while the image edit pane is visible, nor without a
    // current page to show in it.
    if (!frame || frame->IsImageEditPaneVisible() || !GetCurrentPage())
        return;
    OpenPage(GetCurrentPage(), 1);
    frame->ActivateTextView();
}

void CPacketDoc::SplitDocument(WEMU::CWindow*, bool selectionOnly)
{
    CBatchPagesArray pages;
    GetAllPages(pages);
    CBatchPagesArray selection;
    if (selectionOnly)
        GetSelection(selection);
    CPagesTmpLock lock(Batch(), pages);
    // Splitting a document into several is not available on this platform.
    POBJ_INTERNAL_ERROR();
}

// Works in two stages: a temporary holder makes an untitled batch to obtain a folder, then the
// engine builds the new batch in that folder from the given pages. Returns the folder path, or an
// empty string if either stage fails.
PObj::CUnicodeString CPacketDoc::CreateUntitledBatchWithPages(const CBatchPagesArray& pages)
{
    PObj::CUnicodeString folder;
    {
        // The inner scope ends the holder's life before the engine uses the folder. The path is
        // copied out while the batch is still open.
        CBatchHolder holder;
        if (!holder.TryCreateUntitledBatch())
            return PObj::CUnicodeString();
        folder = holder.Batch()->GetPath();
        holder.CloseUntitledBatch();
    }
    // The engine makes the new batch only in a folder without one: the folder keeps its lock file
    // alone.
    clearFolderKeepingLock(folder);
    // Checked before the process object below is created, as this call starts a batch process of
    // its own.
    CBatchProcessLock::CheckInProcess();
    CSimpleBatchProcess process(MSG_SH_BATCH_CREATE.Text(), 1);
    CTABatchCallbacks* callbacks = process.TABatchCallbacks();
    try {
        // Callbacks are optional here, so null pointers are passed on when the process supplies
        // none. A result of 0 means success.
        const uint32_t result = Batch()->CreateBatchFromPages(folder, pages,
                                                              callbacks ? callbacks->ProcessingCallback() : nullptr,
                                                              callbacks ? callbacks->PagesProcessingCallback() : nullptr);
        return result == 0 ? folder : PObj::CUnicodeString();
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return PObj::CUnicodeString();
    }
}

// --- current page switch, undo and redo --------------------------------------------------------------

void CPacketDoc::setCurrentPage(IBatchPage* page)
{
    // Requires a page; leaving without a new one is the task of CloseCurrentPage. Setting the page
    // that is already current changes nothing and keeps its attachments.
    if (!page)
        POBJ_INTERNAL_ERROR();
    if (page == GetCurrentPage())
        return;
    if (textIterators)
        textIterators->OnPageClosed();
    pageMediator->DetachPage();
    try {
        pageLockCache->SwitchTo(page, true);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        // When the switch fails, what is left of the page is detached before the error page is
        // attached. The message must be read before the exception is deleted. The early return
        // also keeps the failed page from being stored as the last open one.
        detachPage();
        pageMediator->AttachErrorPage(page, e->MessageText());
        e->Delete();
        return;
    }
    pageMediator->AttachPage(page);
    updateOutOfDateBlocksOnCurrentPage();
    packetOptions->SetLastOpenPageNumber(page->GetNumber());
}

bool CPacketDoc::isPageInSet(const IBatchPage* page, const CBatchPagesArray& pages)
{
    // Compares pointers, not page numbers, so another object for the same page would not match.
    for (int i = 0; i < pages.Size(); i++)
        if (pages[i].Ptr() == page)
            return true;
    return false;
}

void CPacketDoc::updateOutOfDateBlocksOnCurrentPage()
{
    IBatchPage* page = GetCurrentPage();
    if (!page)
        POBJ_INTERNAL_ERROR();
    // A failed update is shown but not passed on, so opening or refreshing a page carries on after
    // it.
    try {
        page->UpdateOutOfDateBlocks();
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CPacketDoc::setActiveFirstBlockOnCurrentPage()
{
    // The box image view exists only with a user interface; without one nothing is selected.
    CMainFrame* frame = GetMainFrame();
    if (!GetCurrentPage() || !frame || !frame->GetOverBoxImageView())
        return;
}

void CPacketDoc::updatePageStatistics()
{
    IBatchPage* page = GetCurrentPage();
    if (!page)
        POBJ_INTERNAL_ERROR();
    if (page->GetStateFlags(16) != 0)
        page->UpdateStatistics();
}

IUndoStack* CPacketDoc::getUndoStack() const
{
    // The stack belongs to the current page, so the undo history on offer changes with a page
    // switch. Callers have to allow for null.
    return pageLockCache->CurrentPageUndoStack();
}

namespace {

bool isImageEditingGroup(const PObj::CPtr<IUndoStackGroupInfo>& info)
{
    // A null info, or one without binary attributes, makes the cast yield null and counts as not
    // being image editing.
    const IBinaryAttributes* attributes = dynamic_cast<const IBinaryAttributes*>(info.Ptr());
    return attributes && attributes->HasAttribute(Engine::UGA_ImageEditing);
}

bool imageEditPaneShows()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->IsImageEditPaneVisible();
}

}  // namespace

bool CPacketDoc::HasUndo() const
{
    IUndoStack* stack = getUndoStack();
    if (!stack || !stack->CanUndo())
        return false;
    // While the image edit pane shows, undo is limited to image editing groups. If the next group
    // is a text change, CanUndo is true but this method returns false until the pane is hidden.
    // HasRedo mirrors the rule.
    if (!imageEditPaneShows())
        return true;
    const IUndoStackWithInfo* withInfo = dynamic_cast<const IUndoStackWithInfo*>(stack);
    return withInfo && isImageEditingGroup(withInfo->GetUndoInfo());
}

bool CPacketDoc::HasRedo() const
{
    IUndoStack* stack = getUndoStack();
    if (!stack || !stack->CanRedo())
        return false;
    if (!imageEditPaneShows())
        return true;
    const IUndoStackWithInfo* withInfo = dynamic_cast<const IUndoStackWithInfo*>(stack);
    return withInfo && isImageEditingGroup(withInfo->GetRedoInfo());
}

void CPacketDoc::DoUndo()
{
    if (!HasUndo())
        return;
    IUndoStack* stack = getUndoStack();
    if (!stack->CanUndo())
        POBJ_INTERNAL_ERROR();
    // The flags are reset before the undo, not after it, so the reset cannot wipe marks made by
    // the undo itself. The views are chosen last, from the changed data.
    pageMediator->ResetViewModificationFlags();
    stack->Undo();
    openViewbyChangedData();
}

void CPacketDoc::DoRedo()
{
    if (!HasRedo())
        return;
    IUndoStack* stack = getUndoStack();
    if (!stack->CanRedo())
        POBJ_INTERNAL_ERROR();
    pageMediator->ResetViewModificationFlags();
    stack->Redo();
    openViewbyChangedData();
}

void CPacketDoc::DoUndoAll()
{
    // Goes straight to the stack: the image editing limit of HasUndo does not apply, and no view
    // is opened afterwards. A missing stack ends the loop at once.
    IUndoStack* stack = getUndoStack();
    while (stack && stack->CanUndo())
        stack->Undo();
}

void CPacketDoc::DoRedoAll()
{
    IUndoStack* stack = getUndoStack();
    while (stack && stack->CanRedo())
        stack->Redo();
}

CTAOperation* CPacketDoc::GetCurrentModellesOperation() const
{
    return executor->CurrentOperation();
}

void CPacketDoc::UpdateShellDebugOptions()
{
    batchHolder->UpdateShellDebugOptions();
}

// --- page sets, deletion and renumbering ---------------------------------------------------------

bool needShowProcessDialog(const CBatchPagesArray& pages)
{
    return pages.Size() > 1;
}

// Asks before an operation on pages the user may not have in view. No question is put for a single
// page that is the current one, or when the debug attribute turns such questions off. One page
// other than the current still asks, as do two or more. An empty set is an internal error.
bool CPacketDoc::userAllowMultipageOperation(const CBatchPagesArray& pages, const PObj::CMessage& message) const
{
    if (pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    if (CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_DisableCarefulUIQuestions))
        return true;
    if (pages.Size() == 1 && pages[0].Ptr() == GetCurrentPage())
        return true;
    const PObj::CUnicodeString numbers = numbersToString(pages);
    const PObj::CUnicodeString text = message.Format(&numbers, 1);
    return PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, MB_OKCANCEL_STYLE) == ANSWER_OK;
}

PObj::CUnicodeString CPacketDoc::numbersToString(const CBatchPagesArray& pages)
{
    // Going through a bit set drops duplicates and the order of the array, so 4, 2, 4 and 2, 4
    // give the same text.
    CRangeParser::CBitSet numbers;
    for (int i = 0; i < pages.Size(); i++)
        numbers.Set(pages[i]->GetNumber());
    return CRangeParser(0).GetString(numbers);
}

// Looks forward in list order first, then backward. With pages 1 to 5 and the set {3, 4}, starting
// at 3 gives 5; with {4, 5}, starting at 4 runs off the end and then back to 3. If the set holds
// the whole list the result is null. Call it before the pages are deleted, since GetNextPage and
// GetPrevPage refuse deleted ones.
PObj::CPtr<IBatchPage> CPacketDoc::findNearestPageNotFromSet(IBatchPage* page, const CBatchPagesArray& pages) const
{
    IBatchPage* candidate = page;
    while (candidate && isPageInSet(candidate, pages))
        candidate = GetNextPage(candidate);
    if (candidate)
        return PObj::CPtr<IBatchPage>(candidate);
    candidate = page;
    while (candidate && isPageInSet(candidate, pages))
        candidate = GetPrevPage(candidate);
    return PObj::CPtr<IBatchPage>(candidate);
}

void CPacketDoc::updateViewsStateOnOperation(const CBatchPagesArray& pages, uint32_t flags)
{
    if (!isPageInSet(GetCurrentPage(), pages) || !GetCurrentPage())
        return;
    CMainFrame* frame = GetMainFrame();
    if ((flags & 4) != 0 && frame)
        frame->HideImageEditPane();
    // Bit 1 selects mode 0 and wins over bit 2, which selects mode 1; with neither, mode 3 is
    // used. Bit 4 acts separately and hides the image edit pane, so flags 5 hide it and open mode
    // 0.
    openPageViews((flags & 1) != 0 ? 0 : (flags & 2) != 0 ? 1 : 3);
}

void CPacketDoc::updateViewsStateOnOperation(IBatchPage* page, uint32_t flags)
{
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(page));
    updateViewsStateOnOperation(pages, flags);
}

uint32_t CPacketDoc::getOpenImageViewFlags() const
{
    // 5 is 4 + 1: hide the image edit pane and open the image view mode; without the pane just the
    // latter is needed.
    return imageEditPaneShows() ? 5 : 1;
}

bool CPacketDoc::IsAllPagesRecognized(const CBatchPagesArray& pages)
{
    // An empty array gives true, so a batch without pages counts as recognized in the overload
    // below, while a missing batch gives false.
    for (int i = 0; i < pages.Size(); i++)
        if (!pages[i]->IsPageRecognized())
            return false;
    return true;
}

bool CPacketDoc::IsAllPagesRecognized()
{
    if (!HasPacketDoc() || !GetPacketDoc()->HasBatch())
        return false;
    CBatchPagesArray pages;
    IBatchPages* collection = GetPacketDoc()->BatchPages();
    for (int i = 0; i < collection->GetCount(); i++)
        pages.Add(collection->GetItem(i));
    return IsAllPagesRecognized(pages);
}

bool CPacketDoc::DoDeletePages(const CBatchPagesArray& pages, bool)
{
    if (pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString question = CUnicodeStringConverter::CUnicodeString(MSG_DELETE_SELECTED_PAGES);
    question.Replace(L"%@", numbersToString(pages).Ptr());
    NSRef<NSString> message = CUnicodeStringConverter::initWithCUnicodeString(&question);
    NSRef<NSAlert> alert = NSAlert::alertWithMessageText(message.get(), MSG_DELETE_SELECTED_PAGES_BUTTON,
                                                         MSG_COMMON_CANCEL, nullptr, MSG_DELETE_SELECTED_PAGES_WARNING);
    // Cancelling leaves here before anything has changed.
    if (alert->runModal() != NSAlertDefaultReturn)
        return false;
    // The opened page is left before the deletion, because the search for a neighbour needs pages
    // that still exist. If no page remains or the neighbour cannot be opened, the current page is
    // closed instead.
    IBatchPage* opened = pageMediator->GetCurrentOpenedPage();
    if (opened && isPageInSet(opened, pages)) {
        PObj::CPtr<IBatchPage> nearest = findNearestPageNotFromSet(opened, pages);
        if (!nearest || !OpenPage(nearest, 2))
            CloseCurrentPage();
    }
    CLongOperation longOperation(MSG_SH_DELETING.Text(), 0);
    // Open pages of the set are closed in the cache before the collection deletes them. The count
    // is tested after the commit, and the list is reloaded last so that it shows the final state.
    pageLockCache->ForceCloseSpecifedOpenPages(pages);
    IBatchPages* collection = BatchPages();
    collection->DeletePages(pages);
    collection->Commit();
    if (collection->GetCount() == 0)
        Batch()->GetProcessor()->OnAllPagesDeleted();
    if (CMainFrame* frame = GetMainFrame())
        frame->GetBatchView()->ReloadPages();
    if (textIterators)
        textIterators->OnPageDeleted();
    return true;
}

void CPacketDoc::DoRenumberPage(IBatchPage* page, int newNumber)
{
    CBatchProcessLock::CheckInProcess();
    if (!page)
        POBJ_INTERNAL_ERROR();
    const int count = GetPagesCount();
    // Both limits are valid numbers: with 8 pages, 1 and 8 pass while 0 and 9 raise the error,
    // which shows the range 1...8.
    if (newNumber < 1 || newNumber > count)
        PObj::GenerateCheck(ERR_SH_PAGE_NUMBER_IS_OUT_OF_RANGE, PObj::CUnicodeString(L"1"),
                            PObj::CUnicodeString::Formatted(L"%d", count));
    // The anchor is the number the moved page is to follow, counted before the move. Moving page 2
    // to 5 gives anchor 5, since the pages between shift down; moving page 5 to 2 gives anchor 1,
    // and moving it to 1 gives 0, ahead of the first page.
    const int anchor = newNumber >= page->GetNumber() ? newNumber : newNumber - 1;
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(page));
    renumberer->DoMoveRenumber(pages, anchor);
    if (CMainFrame* frame = GetMainFrame())
        frame->GetBatchView()->ReloadPages();
}
