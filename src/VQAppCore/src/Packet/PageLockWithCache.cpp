// The page lock cache of the document.
#include "VQAppCore/PageLockWithCache.h"

#include "Engine/Session.h"
#include "PObj/Object.h"
#include "VQAppCore/DebugOptions.h"

CPageLockWithCache::CPageLockWithCache() : hasCurrentPage(false) {}

CPageLockWithCache::~CPageLockWithCache()
{
    SetTimer(0);
    cache.DeleteAll();
}

int CPageLockWithCache::find(const IBatchPage* page) const
{
    for (int i = 0; i < cache.Size(); i++)
        if (cache[i]->Lock->Page() == page)
            return i;
    return -1;
}

int CPageLockWithCache::cacheLimit() const
{
    // A limit of 1 leaves room for the current page alone.
    return CPelmDebugSupport::HasShellUIDebugAttribute(CPelmDebugSupport::SUI_DoNotCacheClosedPages) ? 1 : CacheSize;
}

// Entry 0 is the current page and the rest follow by latest use: with A, B, C, switching to C
// gives C, A, B. A cached page keeps its existing lock, so withUndoStack matters just for a page
// not in the cache.
void CPageLockWithCache::SwitchTo(IBatchPage* page, bool withUndoStack)
{
    SetTimer(0);
    int index = find(page);
    if (index < 0) {
        CCachedPageInfo* entry = new CCachedPageInfo;
        entry->Lock = new CPageLock;
        try {
            // Locked before it enters the cache, so a failure leaves the list and the current page
            // unchanged.
            entry->Lock->SwitchTo(page, withUndoStack);
        } catch (...) {
            delete entry;
            throw;
        }
        cache.InsertAt(entry, 0);
    } else if (index > 0) {
        CCachedPageInfo* entry = cache.DetachAt(index);
        cache.InsertAt(entry, 0);
    }
    cache[0]->Life = EntryLife;
    hasCurrentPage = true;
    trimTo(cacheLimit());
    restartTimer();
}

IBatchPage* CPageLockWithCache::CurrentPage() const
{
    if (!hasCurrentPage)
        return nullptr;
    if (cache.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return cache[0]->Lock->Page();
}

IUndoStack* CPageLockWithCache::CurrentPageUndoStack() const
{
    if (!hasCurrentPage)
        return nullptr;
    if (cache.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return cache[0]->Lock->UndoStack();
}

void CPageLockWithCache::CloseCurrentPage()
{
    SetTimer(0);
    // Cleared first, because trimTo refuses a count of 0 while there is a current page. The cached
    // pages are closed too.
    hasCurrentPage = false;
    trimTo(0);
}

void CPageLockWithCache::ClearPagesCache()
{
    SetTimer(0);
    trimTo(hasCurrentPage ? 1 : 0);
}

void CPageLockWithCache::ForceCloseSpecifedOpenPages(const CBatchPagesArray& pages)
{
    SetTimer(0);
    // Runs backwards because closeEntry removes the entry and shifts those behind it.
    for (int i = cache.Size() - 1; i >= 0; i--) {
        if (!pages.Has(PObj::CPtr<IBatchPage>(cache[i]->Lock->Page())))
            continue;
        if (i == 0 && hasCurrentPage) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        closeEntry(i);
    }
    restartTimer();
}

// Ages the entries except the current page. The first to expire takes those behind it along, as
// they were used longer ago. Lives 3, 1, 1 behind the current page become 2, 0, and trimTo(2)
// closes the last two.
void CPageLockWithCache::OnTimer()
{
    for (int i = hasCurrentPage ? 1 : 0; i < cache.Size(); i++) {
        if (--cache[i]->Life < 1) {
            trimTo(i);
            break;
        }
    }
    restartTimer();
}

void CPageLockWithCache::restartTimer()
{
    // The timer runs only while there is an entry besides the current page; 0 stops it.
    SetTimer(cache.Size() > (hasCurrentPage ? 1 : 0) ? static_cast<int>(TimerInterval) : 0);
}

// Closes entries from the back until count remain, and reports the kept ones to the engine's debug
// support, except the current page.
void CPageLockWithCache::trimTo(int count)
{
    if (hasCurrentPage && count <= 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<IDebugEngineSupport> debugSupport;
    for (int i = cache.Size() - 1; i >= 0; i--) {
        if (i >= count) {
            closeEntry(i);
        } else if (i > 0 || !hasCurrentPage) {
            if (!debugSupport)
                debugSupport = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
            debugSupport->OnPageKeptInCache(cache[i]->Lock->Page());
        }
    }
}

void CPageLockWithCache::closeEntry(int index)
{
    // Detached before closing, so the entry leaves the cache even if ClosePage throws; the error
    // becomes a warning and trimming goes on.
    CCachedPageInfo* entry = cache.DetachAt(index);
    try {
        entry->Lock->ClosePage();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    delete entry;
}
