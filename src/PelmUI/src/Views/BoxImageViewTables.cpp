// The block image view's commands on the cells of its active tables and the arrow keys that move a
// table's cell selection.
#include "PObj/Core.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/TablePresentation.h"

namespace {

// Runs the action on every active table presentation, in list order; answers whether any answered
// true.
template <typename F>
bool forActiveTables(const CBoxImageView* view, F&& action)
{
    if (!view->HasPresentations())
        return false;
    PObj::CArray<CBoxPresentation*> active;
    view->FindAllActivePresentations(active);
    // In the loop the action stands left of ||, so it runs on later tables too once one has
    // answered true; the other way round they would be skipped. Active presentations that are not
    // tables are passed over.
    bool any = false;
    for (int i = 0; i < active.Size(); i++)
        if (CTableBoxPresentation* table = AsTable(active[i]))
            any = action(table) || any;
    return any;
}

}  // namespace

// The block must be shown here as a table; otherwise this is an internal error, not an empty
// rectangle.
PObj::CRect CBoxImageView::GetTableSelectionRect(ITableBlock* table)
{
    CTableBoxPresentation* presentation = AsTable(FindPresentation(PObj::CheckCast<IBlock>(table)));
    if (!presentation)
        POBJ_INTERNAL_ERROR();  // no table presentation of the block
    return presentation->GetSelectionRect();
}

bool CBoxImageView::CanSplit() const
{
    // One table that can split is enough for true, so Split has to ask each table again.
    return forActiveTables(this, [](CTableBoxPresentation* t) { return t->CanSplitCells(); });
}

void CBoxImageView::Split()
{
    forActiveTables(this, [](CTableBoxPresentation* t) {
        if (t->CanSplitCells())
            t->SplitCells();
        // Split has no use for the combined answer, so the action gives a constant.
        return false;
    });
}

bool CBoxImageView::CanMerge() const
{
    return forActiveTables(this, [](CTableBoxPresentation* t) { return t->CanMergeCells(); });
}

void CBoxImageView::Merge()
{
    // Of two active tables where one can merge, only that one is changed.
    forActiveTables(this, [](CTableBoxPresentation* t) {
        if (t->CanMergeCells())
            t->MergeCells();
        return false;
    });
}

bool CBoxImageView::CanMergeRows() const
{
    return forActiveTables(this, [](CTableBoxPresentation* t) { return t->CanMergeRows(); });
}

void CBoxImageView::MergeRows()
{
    forActiveTables(this, [](CTableBoxPresentation* t) {
        if (t->CanMergeRows())
            t->MergeRows();
        return false;
    });
}

bool CBoxImageView::OnArrowKeyDown(UINT key, unsigned keyFlags)
{
    if (!HasPresentations())
        return false;
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    // The keys need exactly one active block, and it must be a table. Two active tables, or a
    // table and a text block, give false, and the key counts as not handled.
    CTableBoxPresentation* table = active.Size() == 1 ? AsTable(active[0]) : nullptr;
    if (!table)
        return false;
    const bool extend = (keyFlags & KF_Shift) != 0;
    switch (key) {
    case 37:
        table->SelectionLeft(extend);
        break;
    case 38:
        table->SelectionUp(extend);
        break;
    case 39:
        table->SelectionRight(extend);
        break;
    case 40:
        table->SelectionDown(extend);
        break;
    default:
        POBJ_INTERNAL_ERROR();  // not an arrow key
        return false;
    }
    // Read after the move, so the view scrolls to the new selection and not to the one the key
    // left.
    const PObj::CRect shown = table->GetSelectionRectImage();
    ShowImageRect(shown);
    SetZoomOnRectStrict(shown);
    return true;
}
