// Renumbering the pages of a batch.
#include "VQAppCore/PagesRenumberer.h"

#include <algorithm>
#include <vector>

#include "PObj/Messages.h"
#include "ShellTools/LongOperation.h"

namespace {

// Gives a selection of batch pages new numbers by moving it, by interleaving it in one of two book
// orders, or by swapping split halves. The three reorderings share renumber, which hands the same
// set of numbers out again in another order and puts an undo event at the front of undoList.
// UndoLastRenumber takes the newest event and restores the old order among the pages that still
// exist. SetBatch must supply the page list before pages are renumbered, and it drops the history
// of the previous one.
PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_SH_RENUMBERING = registeredMessage(L"MSG_SH_RENUMBERING", L"Renumbering...");

// Returns plain pointers, so the caller's array must outlive the result. Pages with equal numbers
// keep the order they had in the array.
std::vector<IBatchPage*> sortedByNumber(const CBatchPagesArray& pages)
{
    std::vector<IBatchPage*> sorted;
    for (int i = 0; i < pages.Size(); i++)
        sorted.push_back(pages[i].Ptr());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](IBatchPage* a, IBatchPage* b) { return a->GetNumber() < b->GetNumber(); });
    return sorted;
}

// Compares the count with the span of numbers, in any array order: 7, 5, 6 gives 3 == 7 - 5 + 1
// and passes, while 4, 5, 7 gives 3 against 4 and fails. Numbers are taken to be distinct.
bool isContiguous(const CBatchPagesArray& pages)
{
    if (pages.IsEmpty())
        return false;
    int low = pages[0]->GetNumber();
    int high = low;
    for (int i = 1; i < pages.Size(); i++) {
        low = std::min(low, pages[i]->GetNumber());
        high = std::max(high, pages[i]->GetNumber());
    }
    return pages.Size() == high - low + 1;
}

bool isSplitHalf(IBatchPage* page)
{
    return page->GetPreprocessingInfo().SplitFromPage;
}

}  // namespace

CPagesRenumberer::CPagesRenumberer() {}

CPagesRenumberer::~CPagesRenumberer()
{
    // The list owns its events, here and in SetBatch; they are deleted, not just removed.
    undoList.DeleteAll();
}

void CPagesRenumberer::SetBatch(const PObj::CPtr<IBatchPages>& pages)
{
    batchPages = pages;
    undoList.DeleteAll();
}

IBatchPages* CPagesRenumberer::checkedPages() const
{
    if (!batchPages)
        POBJ_INTERNAL_ERROR();
    return batchPages.Ptr();
}

int CPagesRenumberer::GetTotalPagesCount() const
{
    return checkedPages()->GetCount();
}

bool CPagesRenumberer::CanDoMoveRenumber(const CBatchPagesArray& pages) const
{
    // Called for its check alone: asking before SetBatch is an internal error, not a plain false.
    checkedPages();
    return pages.Size() >= 1;
}

bool CPagesRenumberer::CanDoBookRenumber(const CBatchPagesArray& pages) const
{
    checkedPages();
    // With two pages both book orders give back the order they started from, so three is the least
    // that can change anything.
    return pages.Size() >= 3 && isContiguous(pages);
}

bool CPagesRenumberer::CanDoBookReverseRenumber(const CBatchPagesArray& pages) const
{
    return CanDoBookRenumber(pages);
}

bool CPagesRenumberer::CanDoSwapRenumber(const CBatchPagesArray& pages) const
{
    checkedPages();
    if (pages.Size() < 2 || !isContiguous(pages))
        return false;
    // One neighbouring pair with SplitFromPage set on both is enough; other pages in the selection
    // may be unsplit.
    for (int i = 1; i < pages.Size(); i++)
        if (isSplitHalf(pages[i - 1].Ptr()) && isSplitHalf(pages[i].Ptr()))
            return true;
    return false;
}

// Puts the pages after the highest-numbered page that is not moved and does not exceed number.
// Moving 2 and 3 of pages 1 to 6 with number 4 places them after page 4. No undo event is recorded
// for a move.
void CPagesRenumberer::DoMoveRenumber(const CBatchPagesArray& pages, int number)
{
    IBatchPages* all = checkedPages();
    if (!CanDoMoveRenumber(pages))
        POBJ_INTERNAL_ERROR();
    CLongOperation operation(MSG_SH_RENUMBERING.Text(), 0);
    // The moved pages themselves cannot be the place they go after.
    PObj::CPtr<IBatchPage> after;
    for (int i = 0; i < all->GetCount(); i++) {
        PObj::CPtr<IBatchPage> page = all->GetItem(i);
        if (pages.Has(page))
            continue;
        int n = page->GetNumber();
        if (n <= number && (!after || n > after->GetNumber()))
            after = page;
    }
    // If every unmoved page has a higher number, after is still null and MovePages gets no page to
    // follow.
    all->MovePages(pages, after.Ptr());
    all->Commit();
}

void CPagesRenumberer::DoBookRenumber(const CBatchPagesArray& pages)
{
    if (!CanDoBookRenumber(pages))
        POBJ_INTERNAL_ERROR();
    renumber(pages, O_Book);
}

void CPagesRenumberer::DoBookReverseRenumber(const CBatchPagesArray& pages)
{
    if (!CanDoBookReverseRenumber(pages))
        POBJ_INTERNAL_ERROR();
    renumber(pages, O_BookReverse);
}

void CPagesRenumberer::DoSwapRenumber(const CBatchPagesArray& pages)
{
    if (!CanDoSwapRenumber(pages))
        POBJ_INTERNAL_ERROR();
    renumber(pages, O_Swap);
}

void CPagesRenumberer::renumber(const CBatchPagesArray& pages, TOrder order)
{
    IBatchPages* all = checkedPages();
    CLongOperation operation(MSG_SH_RENUMBERING.Text(), 0);
    const std::vector<IBatchPage*> sorted = sortedByNumber(pages);
    const int n = static_cast<int>(sorted.size());
    // Rounds up, so with an odd count the first half holds the extra page and the interleaving
    // ends on it.
    const int half = (n + 1) / 2;
    std::vector<IBatchPage*> ordered;
    if (order == O_Swap) {
        for (int j = 0; j < n;) {
            // Pairs are taken from the lowest number up and skipped as a whole. Three split halves
            // in a row a, b, c become b, a, c: c has no partner left.
            if (j + 1 < n && isSplitHalf(sorted[j]) && isSplitHalf(sorted[j + 1])) {
                ordered.push_back(sorted[j + 1]);
                ordered.push_back(sorted[j]);
                j += 2;
            } else {
                ordered.push_back(sorted[j]);
                j++;
            }
        }
    } else {
        for (int i = 0; i < n; i++) {
            // Even places take the front pages in turn, odd places the second half, forwards or
            // from the end. For pages 1 to 5 O_Book gives 1, 4, 2, 5, 3 and O_BookReverse gives 1,
            // 5, 2, 4, 3.
            int b = i / 2;
            if (i % 2 == 0)
                ordered.push_back(sorted[b]);
            else
                ordered.push_back(order == O_Book ? sorted[half + b] : sorted[n - 1 - b]);
        }
    }
    if (static_cast<int>(ordered.size()) != n)
        POBJ_INTERNAL_ERROR();

    PObj::CArray<CBatchPageRenumberReq> requests;
    for (int i = 0; i < n; i++) {
        CBatchPageRenumberReq request;
        request.Page = ordered[i];
        // The page now at place i gets the number that stood at place i, so no number outside the
        // selection is touched. All requests are built before Renumber, while the old numbers can
        // still be read.
        request.NewNumber = sorted[i]->GetNumber();
        requests.Add(request);
    }
    all->Renumber(requests);

    CRenumberPagesEvent* event = new CRenumberPagesEvent;
    // Pages are stored in their old order, as counted pointers, since undo needs that order and
    // the pages have to last as long as the event.
    for (IBatchPage* page : sorted)
        event->Pages.Add(PObj::CPtr<IBatchPage>(page));
    // Read after Renumber on purpose: it is the number the first page has once reordered, against
    // which CanCleanUndoLastRenumber later compares.
    event->FirstNumber = sorted[0]->GetNumber();
    undoList.InsertAt(event, 0);
    all->Commit();
}

bool CPagesRenumberer::CanUndoLastBookRenumber() const
{
    return !undoList.IsEmpty();
}

// True only if no page of the newest event has been deleted and its first page still has the
// number recorded after the renumbering.
bool CPagesRenumberer::CanCleanUndoLastRenumber() const
{
    checkedPages();
    if (undoList.IsEmpty())
        return false;
    const CRenumberPagesEvent* event = undoList[0];
    if (event->Pages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    for (int i = 0; i < event->Pages.Size(); i++)
        if (event->Pages[i]->IsDeleted())
            return false;
    return event->Pages[0]->GetNumber() == event->FirstNumber;
}

void CPagesRenumberer::UndoLastRenumber()
{
    IBatchPages* all = checkedPages();
    if (undoList.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // DetachAt hands the event over to this method, so each way out from here has to delete it.
    CRenumberPagesEvent* event = undoList.DetachAt(0);
    std::vector<IBatchPage*> remaining;
    for (int i = 0; i < event->Pages.Size(); i++)
        if (!event->Pages[i]->IsDeleted())
            remaining.push_back(event->Pages[i].Ptr());
    try {
        if (!remaining.empty()) {
            int first = remaining[0]->GetNumber();
            // Restored numbers run on from the lowest one the remaining pages hold now. Pages A,
            // B, C, D in book order have A1, C2, B3, D4; with C deleted, undo gives A1, B2, D3.
            for (IBatchPage* page : remaining)
                first = std::min(first, page->GetNumber());
            all->PrepareRenumberUndo(first, static_cast<int>(remaining.size()));
            PObj::CArray<CBatchPageRenumberReq> requests;
            for (size_t i = 0; i < remaining.size(); i++) {
                CBatchPageRenumberReq request;
                request.Page = remaining[i];
                request.NewNumber = first + static_cast<int>(i);
                requests.Add(request);
            }
            all->Renumber(requests);
            all->Commit();
        }
    } catch (...) {
        // The event has already left the list, so a failed undo uses it up and cannot be repeated.
        delete event;
        throw;
    }
    delete event;
}
