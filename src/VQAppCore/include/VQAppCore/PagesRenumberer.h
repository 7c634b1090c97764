// Renumbering the pages of a batch: moving a selection to a position, book and reverse-book order
// of a contiguous range (all fronts scanned, then all backs), swapping the halves of split facing
// pages, and undoing the book, reverse-book and swap renumberings, newest first.
#pragma once

#include "Engine/Batch.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CPagesRenumberer {
public:
    CPagesRenumberer();
    ~CPagesRenumberer();
    CPagesRenumberer(const CPagesRenumberer&) = delete;
    CPagesRenumberer& operator=(const CPagesRenumberer&) = delete;

    // Points the renumberer at a batch's pages (null when the batch closes); forgets the undo list.
    void SetBatch(const PObj::CPtr<IBatchPages>& pages);
    int GetTotalPagesCount() const;

    bool CanDoMoveRenumber(const CBatchPagesArray& pages) const;
    // Moves the pages after the page with the largest number not above 'number' (to the front
    // when there is none).
    void DoMoveRenumber(const CBatchPagesArray& pages, int number);
    bool CanDoBookRenumber(const CBatchPagesArray& pages) const;
    void DoBookRenumber(const CBatchPagesArray& pages);
    bool CanDoBookReverseRenumber(const CBatchPagesArray& pages) const;
    void DoBookReverseRenumber(const CBatchPagesArray& pages);
    bool CanDoSwapRenumber(const CBatchPagesArray& pages) const;
    void DoSwapRenumber(const CBatchPagesArray& pages);

    bool CanUndoLastBookRenumber() const;
    // Whether the newest renumbering can still be undone cleanly: none of its pages was deleted and
    // its first page still bears the number it got.
    bool CanCleanUndoLastRenumber() const;
    void UndoLastRenumber();

    // One book, reverse-book or swap renumbering: its pages in the order of their numbers before it,
    // and the number its first page got.
    class CRenumberPagesEvent {
    public:
        CBatchPagesArray Pages;
        int FirstNumber = -1;
    };

private:
    enum TOrder { O_Book, O_BookReverse, O_Swap };
    void renumber(const CBatchPagesArray& pages, TOrder order);
    IBatchPages* checkedPages() const;

    PObj::CPtr<IBatchPages> batchPages;
    PObj::CPointerArray<CRenumberPagesEvent> undoList;  // newest first
};
