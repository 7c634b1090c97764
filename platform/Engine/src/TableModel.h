// Tables: grid lines with their segment kinds, and cells that cover the grid without gaps.
#pragma once

#include <vector>

#include "Model.h"

namespace EngineImpl {

// A table's grid: the positions of its lines (outer edges included), per line the kind of each
// segment (0 absent, 1 to 3 present), and the cells in row-major order of their top-left corner.
struct CTableGrid {
    struct CCellEntry {
        PObj::CRect grid;  // line indices, right and bottom exclusive
        PObj::CPtr<CBlock> block;
    };
    std::vector<int> columns, rows;                      // vertical and horizontal line positions
    std::vector<std::vector<int>> columnKinds, rowKinds;  // per vertical line one per row; per horizontal one per column
    std::vector<CCellEntry> cells;

    int ColumnCount() const { return static_cast<int>(columns.size()) - 1; }
    int RowCount() const { return static_cast<int>(rows.size()) - 1; }
    // The cell covering the grid position, or -1.
    int CellAt(int column, int row) const;
    // Lines in ascending order, kinds of the right length and cells that tile the grid exactly.
    bool IsConsistent() const;
};

// A new table of one text cell.
PObj::CPtr<CBlock> NewTableBlock();
// The grid of a table block, or null for another block.
const CTableGrid* TableGridOf(const CBlock* block);
// Gives a table being read back its grid; false (and nothing changed) when the grid is inconsistent.
bool AssignTableGrid(CBlock* table, CTableGrid grid);
// Turns a table's grid a quarter clockwise with its page of the height (in pixels, before the
// turn); its region and its cells' blocks are turned by the caller.
void TurnTableGridClockwise(CBlock* table, int height);
// Replaces the block of a table cell by another of type 0 or 1.
void ReplaceCellBlock(CBlock* table, CBlock* oldBlock, CBlock* newBlock);

}  // namespace EngineImpl
