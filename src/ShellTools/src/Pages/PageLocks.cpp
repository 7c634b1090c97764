// Page locks.
#include "ShellTools/PageLocks.h"

#include "Engine/Engine.h"

#include "PObj/Core.h"
#include "Toolset/Interfaces/UndoImpl.h"

// Holds locks on batch pages for as long as the owning objects need them. CPageLock keeps one page
// open, optionally with an undo stack attached, and is driven by OpenPage, SwitchTo and ClosePage.
// CPagesTmpLock gathers pages of one batch over several Lock calls and gives them back together in
// Unlock or its destructor. Both reach the locks through the batch's page collection and record a
// page after the lock call has returned.
const PObj::CError ERR_SH_BATCH_PAGE_DELETED(L"ERR_SH_BATCH_PAGE_DELETED");

namespace {

IBatchPages* pagesOf(IBatchPage* page)
{
    IBatch* batch = page->GetBatch();
    if (batch == nullptr)
        POBJ_INTERNAL_ERROR();
    return batch->GetPages();
}

}  // namespace

// Unlike ClosePage, this accepts a page that has been deleted or unlocked meanwhile and just skips
// the unlock. A PObj exception from unlocking is reported as a warning, because it must not leave
// a destructor.
CPageLock::~CPageLock()
{
    if (page != nullptr && !page->IsDeleted() && page->IsLocked()) {
        try {
            pagesOf(page.Ptr())->UnlockPage(page.Ptr());
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    undoStack.Release();
    page.Release();
}

// This object must not hold a page yet; SwitchTo is the way to replace one. The pointer is stored
// after LockPage, so a failed lock leaves the object empty.
void CPageLock::OpenPage(IBatchPage* newPage, bool withUndoStack)
{
    if (newPage == nullptr || page != nullptr)
        POBJ_INTERNAL_ERROR();
    if (newPage->IsDeleted())
        PObj::GenerateCheck(ERR_SH_BATCH_PAGE_DELETED);
    pagesOf(newPage)->LockPage(newPage);
    page = newPage;
    if (!page->IsLocked())
        POBJ_INTERNAL_ERROR();
    if (withUndoStack)
        createUndoStack();
}

void CPageLock::SwitchTo(IBatchPage* newPage, bool withUndoStack)
{
    if (newPage == nullptr)
        POBJ_INTERNAL_ERROR();
    // The new page is tested before anything changes, so that switching to a deleted page keeps
    // the old page open, locked and with its undo stack.
    if (newPage->IsDeleted())
        PObj::GenerateCheck(ERR_SH_BATCH_PAGE_DELETED);
    CBatchPagesArray unlockList;
    CBatchPagesArray lockList;
    if (page != nullptr) {
        // The local pointer keeps the old page referenced after the member is released, for the
        // undo cleanup and the unlock list.
        PObj::CPtr<IBatchPage> old = page;
        unlockList.Add(old);
        page.Release();
        destroyUndoStack(old.Ptr());
    }
    lockList.Add(PObj::CPtr<IBatchPage>(newPage));
    // Locking the new page and unlocking the old one go into a single call. Without an old page,
    // the unlock list is simply empty.
    pagesOf(newPage)->ChangeLocks(lockList, unlockList);
    page = newPage;
    page->GetImage();
    page->GetLayout();
    if (withUndoStack)
        createUndoStack();
}

// Does nothing when no page is open. An open page must still exist and be locked, otherwise an
// internal error is raised.
void CPageLock::ClosePage()
{
    if (page != nullptr) {
        PObj::CPtr<IBatchPage> old = page;
        page.Release();
        if (old->IsDeleted() || !old->IsLocked())
            POBJ_INTERNAL_ERROR();
        // The undo stack has to be detached before the unlock, because destroyUndoStack insists on
        // a locked page.
        destroyUndoStack(old.Ptr());
        pagesOf(old.Ptr())->UnlockPage(old.Ptr());
    }
    // Without a page there must be no undo stack either.
    if (undoStack != nullptr)
        POBJ_INTERNAL_ERROR();
}

void CPageLock::createUndoStack()
{
    if (undoStack != nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    if (stack == nullptr)
        POBJ_INTERNAL_ERROR();
    undoStack = stack;
    IUndoable* undoable = page != nullptr ? dynamic_cast<IUndoable*>(page.Ptr()) : nullptr;
    if (undoable == nullptr)
        POBJ_INTERNAL_ERROR();
    undoable->AttachUndoStack(undoStack.Ptr());
}

// Also runs for a page opened without an undo stack: nothing is detached then, but the page must
// still support IUndoable.
void CPageLock::destroyUndoStack(IBatchPage* oldPage)
{
    PObj::CPtr<IUndoStack> stack = undoStack;
    undoStack.Release();
    if (oldPage->IsDeleted() || !oldPage->IsLocked())
        POBJ_INTERNAL_ERROR();
    IUndoable* undoable = dynamic_cast<IUndoable*>(oldPage);
    if (undoable == nullptr)
        POBJ_INTERNAL_ERROR();
    // Only the stack this lock attached is detached; another one stays.
    if (stack != nullptr && undoable->GetUndoStack() == stack.Ptr())
        undoable->AttachUndoStack(nullptr);
}

CPagesTmpLock::CPagesTmpLock(IBatch* batch) : batch(batch)
{
    if (batch == nullptr)
        POBJ_INTERNAL_ERROR();
}

// The delegated constructor has finished when Lock runs, so if Lock throws, the destructor is
// still called and finds no recorded pages.
CPagesTmpLock::CPagesTmpLock(IBatch* batch, const PObj::CArray<IBatchPage*>& toLock) : CPagesTmpLock(batch)
{
    Lock(toLock);
}

CPagesTmpLock::CPagesTmpLock(IBatch* batch, const CBatchPagesArray& toLock) : CPagesTmpLock(batch)
{
    Lock(toLock);
}

CPagesTmpLock::CPagesTmpLock(IBatchPage* page)
{
    if (page == nullptr)
        POBJ_INTERNAL_ERROR();
    batch = page->GetBatch();
    if (batch == nullptr)
        POBJ_INTERNAL_ERROR();
    Lock(page);
}

CPagesTmpLock::~CPagesTmpLock()
{
    // Unlocking needs the batch, so it comes before the batch is released.
    Unlock();
    batch.Release();
}

void CPagesTmpLock::Lock(const PObj::CArray<IBatchPage*>& toLock)
{
    CBatchPagesArray counted;
    for (int i = 0; i < toLock.Size(); i++)
        counted.Add(PObj::CPtr<IBatchPage>(toLock[i]));
    Lock(counted);
}

void CPagesTmpLock::Lock(IBatchPage* page)
{
    CBatchPagesArray counted;
    counted.Add(PObj::CPtr<IBatchPage>(page));
    Lock(counted);
}

// Calls add up: 3 recorded pages and 2 new ones need room for 5. Pages are recorded after
// ChangeLocks, so a failed call adds nothing to unlock later.
void CPagesTmpLock::Lock(const CBatchPagesArray& toLock)
{
    // Room first, so that recording the pages after a lock cannot fail for lack of memory.
    const int needed = pages.Size() + toLock.Size();
    if (pages.GetBufferSize() < needed)
        pages.SetBufferSize(needed);
    if (batch == nullptr)
        POBJ_INTERNAL_ERROR();
    batch->GetPages()->ChangeLocks(toLock, CBatchPagesArray());
    pages.Add(toLock);
}

// The record is emptied before the locks are given back, so a second call, or the destructor after
// an explicit Unlock, does not release the same pages twice.
void CPagesTmpLock::Unlock()
{
    CBatchPagesArray moved;
    pages.MoveTo(moved);
    if (moved.Size() > 0)
        batch->GetPages()->ChangeLocks(CBatchPagesArray(), moved);
}
