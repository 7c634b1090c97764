// Page locks over the engine's page locking. CPageLock keeps one page open (locked, with an undo
// stack of its own when asked for) while it is the current page; CPagesTmpLock locks pages of one
// batch for a scope. Every lock is paired with exactly one unlock.
#pragma once

#include "Engine/Batch.h"
#include "Engine/UndoStack.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

// "You are trying to access a deleted page."
extern const PObj::CError ERR_SH_BATCH_PAGE_DELETED;

class CPageLock {
public:
    CPageLock() {}
    virtual ~CPageLock();
    CPageLock(const CPageLock&) = delete;
    CPageLock& operator=(const CPageLock&) = delete;

    // Opens and locks a page; the lock must be empty.
    void OpenPage(IBatchPage* page, bool createUndoStack);
    // Makes another page the open one: one lock change locks the new page and unlocks the old.
    void SwitchTo(IBatchPage* page, bool createUndoStack);
    // Detaches the undo stack and unlocks the open page, if any.
    void ClosePage();

    IBatchPage* Page() const { return page.Ptr(); }
    IUndoStack* UndoStack() const { return undoStack.Ptr(); }

private:
    void createUndoStack();
    void destroyUndoStack(IBatchPage* page);

    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> undoStack;
};

class CPagesTmpLock {
public:
    explicit CPagesTmpLock(IBatch* batch);
    CPagesTmpLock(IBatch* batch, const PObj::CArray<IBatchPage*>& pages);
    CPagesTmpLock(IBatch* batch, const CBatchPagesArray& pages);
    explicit CPagesTmpLock(IBatchPage* page);
    ~CPagesTmpLock();
    CPagesTmpLock(const CPagesTmpLock&) = delete;
    CPagesTmpLock& operator=(const CPagesTmpLock&) = delete;

    void Lock(const PObj::CArray<IBatchPage*>& pages);
    void Lock(const CBatchPagesArray& pages);
    void Lock(IBatchPage* page);
    // Unlocks every page this object locked, in one lock change.
    void Unlock();

private:
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};
