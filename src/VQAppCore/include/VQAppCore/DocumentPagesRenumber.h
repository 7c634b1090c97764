// The page list's renumbering commands for the outside application: positions of the page list
// become engine pages, the core's renumberer changes their numbers, and the document object sorts
// its page list again. Each object keeps its own undo history.
#pragma once

#include <memory>

#include "Cocoa/NSIndexSet.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPacketWrapper;
class CPagesRenumberer;

class VQAPPCORE_API CDocumentPagesRenumber : public NSObject {
    NS_DECLARE_CLASS(CDocumentPagesRenumber)

    // initWithDocument:; points the renumberer at the wrapper's batch.
    explicit CDocumentPagesRenumber(CPacketWrapper* wrapper);
    ~CDocumentPagesRenumber() override;
    static NSRef<CDocumentPagesRenumber> renumbererWithDocument(CPacketWrapper* wrapper);

    bool canDoMoveRenumber(const NSIndexSet* positions) const;
    // Gives the pages consecutive numbers from the new number on; a number the pages cannot reach
    // raises the internal error before anything changes.
    void doMoveRenumber(const NSIndexSet* positions, NSInteger newNumber);
    bool canDoBookRenumber(const NSIndexSet* positions) const;
    void doBookRenumber(const NSIndexSet* positions);
    bool canDoBookReverseRenumber(const NSIndexSet* positions) const;
    void doBookReverseRenumber(const NSIndexSet* positions);
    bool canDoSwapRenumber(const NSIndexSet* positions) const;
    void doSwapRenumber(const NSIndexSet* positions);
    // Inside one announced change of the document object's "pages"; the list is not sorted again.
    void undoLastRenumber();
    bool canUndoLastBookRenumber() const;
    bool canCleanUndoLastRenumber() const;

private:
    void sortPages() const;

    std::unique_ptr<CPagesRenumberer> renumberer;
    CPacketWrapper* wrapper;
};
