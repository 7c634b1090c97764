// The structural changes the editor offers on a table: split a merged cell, merge a rectangle of
// cells, merge two rows. Cell positions are grid rectangles (right and bottom exclusive).
#pragma once

#include "Engine/Layout.h"
#include "PObj/Geometry.h"

class PELM_EXPORT CTableModifier {
public:
    // The cell at the rectangle's top-left corner has exactly that rectangle and spans more than
    // one column or row.
    static bool CanSplitCell(const ITableBlock* table, const PObj::CRect& gridRect);
    static void SplitCell(ITableBlock* table, const PObj::CRect& gridRect);
    // A rectangle that is not one cell already and cuts through no cell.
    static bool CanMergeCells(const ITableBlock* table, const PObj::CRect& gridRect);
    static void MergeCells(ITableBlock* table, const PObj::CRect& gridRect);
    // Two different rows the table lets merge.
    static bool CanMergeRows(const ITableBlock* table, int first, int second);
    static void MergeRows(ITableBlock* table, int first, int second);
};
