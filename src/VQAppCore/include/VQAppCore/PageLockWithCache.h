// The document's current page, kept locked in the batch, and up to two recently left pages kept
// locked (with their undo stacks) so that going back to them is cheap. A cached page that is not
// used again is closed after six ticks of a 10 s timer.
#pragma once

#include "Engine/Batch.h"
#include "Engine/UndoStack.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "ShellTools/PageLocks.h"
#include "Toolset/Cocoa/Timer.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CPageLockWithCache : public PObjExt::CTimer {
public:
    enum {
        CacheSize = 3,
        EntryLife = 6,
        TimerInterval = 10000,  // ms
    };

    CPageLockWithCache();
    ~CPageLockWithCache() override;

    // Makes the page current; a cached page is taken from the cache as it is (with the undo stack
    // it was opened with). An error of the page lock (a deleted page) leaves the cache unchanged.
    void SwitchTo(IBatchPage* page, bool withUndoStack);
    IBatchPage* CurrentPage() const;
    IUndoStack* CurrentPageUndoStack() const;
    // Closes every page, the current one too.
    void CloseCurrentPage();
    // Closes every page but the current one.
    void ClearPagesCache();
    // Closes the cached pages among these; the current page may not be among them.
    void ForceCloseSpecifedOpenPages(const CBatchPagesArray& pages);

    void OnTimer() override;

    class CCachedPageInfo {
    public:
        PObjExt::CPtrOwner<CPageLock> Lock;
        int Life = EntryLife;
    };

private:
    int find(const IBatchPage* page) const;
    void trimTo(int count);
    void closeEntry(int index);
    void restartTimer();
    int cacheLimit() const;

    PObj::CPointerArray<CCachedPageInfo> cache;  // most recently used first
    bool hasCurrentPage;
};
