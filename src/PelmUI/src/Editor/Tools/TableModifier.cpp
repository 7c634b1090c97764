// Table cell splitting and merging through the table block's cells.
#include "PelmUI/Editor/Tools/TableModifier.h"

// Decides whether cells of a table block can be split or merged, and passes the change itself to
// the block's cells. The methods that change the table check nothing here, so the matching Can
// method is to be asked first.
bool CTableModifier::CanSplitCell(const ITableBlock* table, const PObj::CRect& gridRect)
{
    const ITableCells* cells = table->Cells();
    const int index = cells->IndexAt(gridRect.TopLeft());
    if (index < 0)
        return false;
    const PObj::CRect cell = cells->Item(index)->GetGridRect();
    // A cell of one by one grid units has nothing to split.
    return cell == gridRect && (cell.Width() > 1 || cell.Height() > 1);
}

void CTableModifier::SplitCell(ITableBlock* table, const PObj::CRect& gridRect) { table->Cells()->Split(gridRect); }

// The rectangle must consist of whole cells. One equal to a single cell is refused, as there is
// nothing to merge.
bool CTableModifier::CanMergeCells(const ITableBlock* table, const PObj::CRect& gridRect)
{
    if (gridRect.IsRectEmpty())
        return false;
    const ITableCells* cells = table->Cells();
    for (int i = 0; i < cells->Count(); i++) {
        const PObj::CRect cell = cells->Item(i)->GetGridRect();
        if (cell == gridRect)
            return false;
        PObj::CRect common;
        common.IntersectRect(cell, gridRect);
        // A cell may lie wholly inside or wholly outside; one cut by the rectangle's edge forbids
        // the merge.
        if (!common.IsRectEmpty() && !(common == cell))
            return false;
    }
    return true;
}

void CTableModifier::MergeCells(ITableBlock* table, const PObj::CRect& gridRect) { table->Cells()->Merge(gridRect); }

bool CTableModifier::CanMergeRows(const ITableBlock* table, int first, int second)
{
    // A row cannot merge with itself.
    return first != second && table->Cells()->CanMergeRows(first, second);
}

void CTableModifier::MergeRows(ITableBlock* table, int first, int second) { table->Cells()->MergeRows(first, second); }
