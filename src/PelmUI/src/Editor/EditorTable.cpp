// Tables and their cells in the editor's item tree: the grid, the caret's way from cell to cell,
// row selection, the active cell and the rebuilding after a change of the grid.
#include <algorithm>

#include "Engine/Layout.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "PelmUI/EditorViewSettings.h"
#include "ShellTools/TextSupport.h"

namespace {

// Index of the end of an item, as 0 is the index of its beginning. A cell is selected whole by an
// anchor at 0 and a cursor at End.
constexpr int End = CEditorCursor::End;
enum : unsigned { MF_LButton = 0x1, MF_Shift = 0x4 };
enum : unsigned {
    VK_Tab = 0x09,
    VK_Prior = 0x21,
    VK_Next = 0x22,
    VK_End = 0x23,
    VK_Home = 0x24,
    VK_Left = 0x25,
    VK_Up = 0x26,
    VK_Right = 0x27,
    VK_Down = 0x28,
    VK_Delete = 0x2E
};

const TextRendering::IRenderedTableCell* renderedCell(const CEditorItem* cell)
{
    return PObj::CheckCast<TextRendering::IRenderedTableCell>(cell->RenderedNode());
}

}  // namespace

// --- table: life ----------------------------------------------------------------------------------

CEditorTable::CEditorTable(CRenderSystemX* system, TextRendering::IRenderedTable* table) : CEditorFakeItem(system), rendered(table)
{
    SetRenderedItem(table);
    // The subscription is what brings the NotifyBefore and NotifyAfter calls that rebuild the
    // cells. A rendered table that is no notification source is accepted and simply sends none.
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTableNotification>*>(table))
        source->Advise(this, 0);
}

CEditorTable::~CEditorTable()
{
    // An exception leaving a destructor would end the program, so a failed unsubscription is
    // reported as a warning instead.
    try {
        if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTableNotification>*>(RenderedNode()))
            source->Unadvise(this);
    } catch (PObj::CException* error) {
        PObj::Warning(error);
        // The exception was thrown by pointer, so the handler has to release it.
        error->Delete();
    }
}

void CEditorTable::Create()
{
    CreateWith([&] {
        // Cells may be built only into an empty table, which is why a rebuild calls Delete first.
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();
        TextRendering::IRenderedTable* table = Table();
        for (int i = 0; i < table->GetCellsCount(); i++) {
            PObj::CPtr<TextRendering::IRenderedTableCell> cell = table->GetCell(i);
            // The owner frees the item if its Create throws; Detach hands it over to the child
            // list only once it is complete.
            PObjExt::CPtrOwner<CEditorTableCell> item(new CEditorTableCell(RenderSystem(), cell.Ptr()));
            item->Create();
            // Item i stands for rendered cell i. cellAt relies on this order when it uses the
            // result of FindCellIndex as an index here. The vector only refers to the items, while
            // the child list holds them.
            cellItems.push_back(&*item);
            AddLast(item.Detach());
        }
        activeCell = nullptr;
        activeCellRect = PObj::CRect();
    });
    // New cells have not been checked yet, and without this mark CheckSpelling would return at
    // once. The cells cannot pass their own mark up to the table, since their Create runs before
    // AddLast.
    SetAttributeUp(A_SpellingPending, true);
}

void CEditorTable::Delete()
{
    for (CEditorItem* child = First(); child; child = child->Next())
        child->Delete();
    DiscardAll();
    // The active cell and the vector are plain pointers to the children, so they are cleared
    // before the list deletes the items.
    activeCell = nullptr;
    activeCellRect = PObj::CRect();
    cellItems.clear();
    CListBase::DeleteAll();
}

TextRendering::IRenderedTable* CEditorTable::Table() const
{
    if (rendered == nullptr)
        POBJ_INTERNAL_ERROR();
    return rendered;
}

// Finds the document's table through the block id, which comes from the rendered block or, failing
// that, from the page element. The result is null when that id does not lead to a table block, and
// callers test for it.
ITableBlock* CEditorTable::GetTableBlock() const
{
    PObj::CUnicodeString id;
    if (auto* block = dynamic_cast<TextRendering::IRenderedTableBlock*>(RenderedNode()))
        id = block->GetBlock()->GetId();
    else
        id = PObj::CheckCast<TextRendering::IRenderedPageElement>(RenderedNode())->GetBlockId();
    return dynamic_cast<ITableBlock*>(RenderSystem()->GetBlockById(id));
}

bool CEditorTable::IsRecognized() const
{
    // A table without a table block counts as recognized, so its cells still take the caret and
    // the keys.
    ITableBlock* table = GetTableBlock();
    return table == nullptr || TextSupport::IsRecognized(PObj::CheckCast<IBlock>(table));
}

bool CEditorTable::IsSavingTableLayout() const { return EditorSettings()->IsKeepingToPageLayout(); }

// --- table: grid ----------------------------------------------------------------------------------

PObj::CPoint CEditorTable::RenderToGrid(const PObj::CPoint& point) const
{
    const TextRendering::IRenderedTable* table = Table();
    const int H = table->GetHorzLinesCount(), V = table->GetVertLinesCount();
    // N lines bound N - 1 columns or rows, so the last index is N - 2. That is also the starting
    // value, which keeps a point beyond the last line in the last column or row.
    PObj::CPoint grid(V - 2, H - 2);
    for (int i = 1; i < H; i++)
        if (point.y < table->GetLineY(i)) {
            grid.y = i - 1;
            break;
        }
    // With vertical lines at 0, 100, 250 and 400, x = 120 is not below 100 but is below 250,
    // giving column 1. x = -5 gives column 0, and x = 500 passes no test and stays at 4 - 2 = 2.
    for (int j = 1; j < V; j++)
        if (point.x < table->GetLineX(j)) {
            grid.x = j - 1;
            break;
        }
    return grid;
}

PObj::CRect CEditorTable::GridToRender(const PObj::CRect& grid) const
{
    const TextRendering::IRenderedTable* table = Table();
    return PObj::CRect(table->GetLineX(grid.left), table->GetLineY(grid.top), table->GetLineX(grid.right), table->GetLineY(grid.bottom));
}

// For callers that know a cell must be there: a miss is an internal error, where cellAt would
// return null.
CEditorItem* CEditorTable::FindChildByGridPoint(const PObj::CPoint& grid)
{
    CEditorItem* cell = cellAt(grid);
    if (cell == nullptr)
        POBJ_INTERNAL_ERROR();
    return cell;
}

CEditorItem* CEditorTable::cellAt(const PObj::CPoint& grid)
{
    const int index = Table()->FindCellIndex(grid);
    // Both bounds are tested, so a negative index for a point without a cell, or an index beyond
    // the items built so far, gives null.
    return index >= 0 && index < static_cast<int>(cellItems.size()) ? cellItems[static_cast<size_t>(index)] : nullptr;
}

PObj::CRect CEditorTable::cellGrid(const CEditorItem* cell) const { return renderedCell(cell)->GetGridRect(); }

PObj::CRect CEditorTable::cellArea(const CEditorItem* cell) const
{
    PObj::CRect area;
    // The union takes in a cell whose rendering is larger than its place in the grid. Hit tests on
    // the active cell and repainting both use this area.
    area.UnionRect(GridToRender(cellGrid(cell)), cell->GetRenderedRect());
    return area;
}

// Only the cell's top left grid point is kept, not the place inside the cell. When the cursor is
// outside this table, grid stays untouched, and NotifyBeforeTableStructureChange counts on that.
bool CEditorTable::CursorToGridPoint(const CEditorCursor* cursor, PObj::CPoint& grid) const
{
    const CEditorItem* branch = GetItemBranch(cursor->GetItem());
    if (branch == nullptr)
        return false;
    grid = cellGrid(branch).TopLeft();
    return true;
}

bool CEditorTable::GridPointToCursor(const PObj::CPoint& grid, CEditorCursor* cursor)
{
    const TextRendering::IRenderedTable* table = Table();
    // The range test has to come before FindChildByGridPoint, which treats a missing cell as an
    // internal error. With 4 vertical lines x may be 0 to 2.
    if (!IsRecognized() || grid.x < 0 || grid.y < 0 || grid.x > table->GetVertLinesCount() - 2 || grid.y > table->GetHorzLinesCount() - 2)
        return false;
    cursor->SetLocation(FindChildByGridPoint(grid), 0);
    return true;
}

// For a cursor known to be inside the table; otherwise CursorToGridPoint fails and that is an
// internal error.
PObj::CPoint CEditorTable::GetCursorGridPoint(const CEditorCursor* cursor) const
{
    PObj::CPoint grid;
    if (!CursorToGridPoint(cursor, grid))
        POBJ_INTERNAL_ERROR();
    return grid;
}

// Uses the caret's binding point and not the cursor's cell. In a cell over columns 0 and 1 a caret
// in the right half gives column 1, while the cell's own grid rectangle would give 0.
PObj::CPoint CEditorTable::GetBindingGrid() const { return RenderToGrid(SelectionSystem()->Range().GetCaretBindingPointRender()); }

// --- table: range, caret, active cell -------------------------------------------------------------

bool CEditorTable::selection_CorrectBefore(CEditorRange* range)
{
    // Only a collapsed range standing on the table itself is corrected. Index 0 moves it into the
    // first cell and End into the last; any other index leaves cell null and the range as it was.
    if (!range->IsEmpty() || range->Cursor().GetItem() != this || First() == nullptr)
        return false;
    const TextRendering::IRenderedTable* table = Table();
    const int index = range->Cursor().GetIndex();
    CEditorItem* cell = nullptr;
    if (index == 0)
        cell = cellAt(PObj::CPoint(0, 0));
    else if (index == End)
        cell = cellAt(PObj::CPoint(table->GetVertLinesCount() - 2, table->GetHorzLinesCount() - 2));
    if (cell == nullptr)
        return false;
    range->SetLocation(cell, index, true, 3);
    range->SetCaretBindingMask(3);
    return true;
}

bool CEditorTable::GetRange(CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // An unrecognized table has no selection by cells and is shown by the base class as one item.
    if (!IsRecognized())
        return CEditorFakeItem::GetRange(range);
    PObj::CPtr<Image::IRegion> region = range->GetRangeRegion();
    region->SetRect(PObj::CRect());
    // The correction is made to the main selection, not to the range passed in, and its outcome is
    // handed on to childrenRange.
    const bool corrected = selection_CorrectBefore(&SelectionSystem()->Range());
    // A cell selected whole shows its grid rectangle.
    CTableSelectionIterator iterator;
    return childrenRange(range, region, iterator, corrected, [this](CEditorItem* cell) { return GridToRender(cellGrid(cell)); });
}

bool CEditorTable::GetCaret(CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    CEditorItem* cell = IsRecognized() ? GetItemBranch(range->Cursor().GetItem()) : nullptr;
    if (cell == nullptr) {
        // With the cursor in no cell the caret rectangle is empty, but the grid point last
        // remembered still picks the cell whose block becomes current.
        cell = cellAt(currentGridPoint);
        range->SetCaretRect(PObj::CRect());
    } else if (!cell->GetCaret(range)) {
        // Returns before SetCurrentBlock, so the current block stays as it was when the cell
        // cannot give a caret.
        return false;
    }
    PObj::CUnicodeString block;
    ITableBlock* table = GetTableBlock();
    if (table && cell) {
        // The rendered cell and the document's cell are matched by the top left grid point. The
        // index is tested because the two tables need not agree at that point.
        const int index = table->Cells()->IndexAt(cellGrid(cell).TopLeft());
        if (index >= 0 && index < table->Cells()->Count())
            if (IBlock* content = table->Cells()->Item(index)->GetBlock())
                block = content->GetId();
    }
    RenderSystem()->SetCurrentBlock(block);
    return true;
}

// The items activate cells along the cursor's branch: the cell that was active or the cursor's
// cell answers without a walk over a table of thousands of cells; otherwise the cells are looked at.
CEditorItem* CEditorTable::ActiveChild()
{
    for (CEditorItem* candidate : {activeCell, GetItemBranch(SelectionSystem()->Range().Cursor().GetItem())})
        if (candidate && candidate->IsActive())
            return candidate;
    return CEditorItem::ActiveChild();
}

void CEditorTable::UpdateActiveArea()
{
    CEditorItem* previous = activeCell;
    activeCell = ActiveChild();
    // Computed again even when the active cell is the same, because its place on the page may have
    // changed.
    activeCellRect = ActiveCellRect();
    // The new state first: a window repaints an invalidated area at once, and that paint brings the
    // selection up to date again, which must find nothing left to change.
    if (activeCell != previous) {
        // Both the cell gaining and the cell losing the active state are repainted. Either may be
        // null, which the called method ignores.
        command_ActivateItem_Update(activeCell);
        command_ActivateItem_Update(previous);
    }
}

PObj::CRect CEditorTable::ActiveCellRect() const
{
    // Without an active cell or valid rendering the rectangle is empty, so no point is found
    // inside it and hit tests go on to the grid.
    if (activeCell == nullptr || !IsRenderedValid())
        return PObj::CRect(0, 0, 0, 0);
    return cellArea(activeCell);
}

void CEditorTable::command_ActivateItem_Update(CEditorItem* cell)
{
    if (cell == nullptr)
        return;
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    PObj::CRect visible = ScaleSystem()->RenderToVisible(cellArea(cell));
    // One more unit at the right and bottom, so that a line drawn on the edge itself is repainted
    // too: a right side of 50 becomes 51.
    visible.right += 1;
    visible.bottom += 1;
    ViewportSystem()->InvalidateRect(visible);
}

CEditorItem* CEditorTable::FindItemByPoint(const PObj::CPoint& point)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // The active cell is asked before the grid because its area may reach over its neighbours. A
    // point in the overlapping part belongs to the active cell, though the grid would name the
    // cell beneath.
    if (activeCell && activeCellRect.PtInRect(point))
        return activeCell;
    return cellAt(RenderToGrid(point));
}

HCURSOR CEditorTable::GetCursor(PObj::CPoint point) const
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    if (!IsRecognized())
        return ViewportSystem()->GetDefaultCursor();
    if (activeCell && activeCellRect.PtInRect(point))
        return activeCell->GetCursor(point);
    // cellAt is not const but changes nothing; the cast only makes it callable from this const
    // method.
    const CEditorItem* cell = const_cast<CEditorTable*>(this)->cellAt(RenderToGrid(point));
    return cell ? cell->GetCursor(point) : ViewportSystem()->GetDefaultCursor();
}

bool CEditorTable::CheckSpelling()
{
    if (RenderSystem()->GetSpellSettings() == nullptr)
        POBJ_INTERNAL_ERROR();
    if (!HasAttribute(A_SpellingPending))
        return false;
    // Stops at the first child that returns true and leaves the mark set, so the next call goes
    // on. The mark is cleared only after a pass in which no child returned true.
    for (CEditorItem* child = First(); child; child = child->Next())
        if (child->CheckSpelling())
            return true;
    SetAttribute(A_SpellingPending, false);
    return false;
}

// --- table: structure changes ---------------------------------------------------------------------

void CEditorTable::NotifyBeforeTableStructureChange(TextRendering::IRenderedTable* table)
{
    if (table != Table())
        POBJ_INTERNAL_ERROR();
    // (-1, -1) stands for an end of the selection that is not in this table. The two calls below
    // overwrite it only for an end inside a cell. Grid points are stored because the items are
    // deleted in the rebuild.
    savedAnchorGridPoint = savedCursorGridPoint = PObj::CPoint(-1, -1);
    CEditorRange& range = SelectionSystem()->Range();
    CursorToGridPoint(&range.Cursor(), savedCursorGridPoint);
    CursorToGridPoint(&range.Anchor(), savedAnchorGridPoint);
}

void CEditorTable::NotifyAfterTableStructureChange(TextRendering::IRenderedTable* table)
{
    if (table != Table())
        POBJ_INTERNAL_ERROR();
    Delete();
    Create();
    const int lastColumn = table->GetVertLinesCount() - 2, lastRow = table->GetHorzLinesCount() - 2;
    // Keeps the remembered point inside the new grid. If 5 columns shrink to 3, there are 4 lines,
    // lastColumn is 2 and x = 4 becomes 2. The outer max keeps the point from going negative when
    // the grid has no columns or rows.
    currentGridPoint.x = std::max(0, std::min(currentGridPoint.x, lastColumn));
    currentGridPoint.y = std::max(0, std::min(currentGridPoint.y, lastRow));
    CEditorRange& range = SelectionSystem()->Range();
    if (IsCursor(savedAnchorGridPoint) && IsCursor(savedCursorGridPoint)) {
        // With both ends in the table the selection is not restored but collapsed to its top left
        // corner. An anchor at (2, 1) and a cursor at (0, 3) normalize to the corner (0, 1), and
        // both ends go there.
        PObj::CRect spanned(savedAnchorGridPoint, savedCursorGridPoint);
        spanned.NormalizeRect();
        if (GridPointToCursor(spanned.TopLeft(), &range.Anchor()))
            GridPointToCursor(spanned.TopLeft(), &range.Cursor());
    } else if (IsCursor(savedCursorGridPoint) && GridPointToCursor(savedCursorGridPoint, &range.Cursor())) {
        // Only the cursor was in the table, so the anchor is drawn to it and the range becomes
        // empty. The next branch does the same the other way round.
        range.Anchor().Copy(range.Cursor());
    } else if (IsCursor(savedAnchorGridPoint) && GridPointToCursor(savedAnchorGridPoint, &range.Anchor())) {
        range.Cursor().Copy(range.Anchor());
    }
    // Cleared so that these grid points cannot be applied to a later grid.
    savedAnchorGridPoint = savedCursorGridPoint = PObj::CPoint(-1, -1);
    SetAttributeUp(A_SpellingPending, true);
    range.Invalidate();
}

// --- table: keys ----------------------------------------------------------------------------------

bool CEditorTable::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // False means the key was not taken here. The arrow methods below read the same answer from a
    // cell as a request to try the next one.
    if (!IsRecognized() || First() == nullptr)
        return false;
    switch (key) {
    case VK_Tab: return keydown_Tab(shift, control, range);
    case VK_Prior: return keydown_PageUpDown(false, shift, control, range);
    case VK_Next: return keydown_PageUpDown(true, shift, control, range);
    case VK_End: return keydown_HomeEnd(false, shift, control, range);
    case VK_Home: return keydown_HomeEnd(true, shift, control, range);
    case VK_Left: return keydown_LeftRight(true, shift, control, range);
    case VK_Up: return keydown_UpDown(true, shift, control, range);
    case VK_Right: return keydown_LeftRight(false, shift, control, range);
    case VK_Down: return keydown_UpDown(false, shift, control, range);
    case VK_Delete: return keydown_Del(shift, control, range);
    default: return keydown_Default(key, shift, control, range);
    }
}

// Collapses the selection by sending a plain Left or Right to the cell at one of its corners, top
// left or bottom right, and leaving the rest to that cell. If no selected cell covers the corner
// nothing changes, so the arrow methods test IsEmpty afterwards.
void CEditorTable::selection_Empty(bool left, CEditorRange* range)
{
    CTableSelectionIterator iterator;
    iterator.StartIteration(this, range, false);
    const PObj::CRect selected = iterator.GetSelection();
    // The right and bottom of the grid selection are exclusive: for left 0, top 1, right 3, bottom
    // 2 the last selected point is (2, 1).
    const PObj::CPoint target = left ? selected.TopLeft() : PObj::CPoint(selected.right - 1, selected.bottom - 1);
    while (iterator.Iterate()) {
        if (!iterator.IsCurrentItemSelected() || !cellGrid(iterator.CurrentItem()).PtInRect(target))
            continue;
        // The cell gets a copy of its own part of the selection, not the iterator's range.
        CEditorRange part = *iterator.CurrentRange();
        iterator.CurrentItem()->OnKeyDown(left ? VK_Left : VK_Right, false, false, &part);
        return;
    }
}

bool CEditorTable::keydown_LeftCell()
{
    const CEditorItem* cell = cellAt(currentGridPoint);
    if (cell == nullptr)
        return false;
    // Steps from the cell's left edge, not from currentGridPoint, so a cell over several columns
    // is left in one step.
    int x = cellGrid(cell).left;
    if (x < 1) {
        if (currentGridPoint.y < 1)
            return false;
        // Wraps to the end of the row above. With 4 vertical lines x becomes 3 and the point lands
        // in column 2. In row 0 the method has already returned false with the point unchanged.
        x = Table()->GetVertLinesCount() - 1;
        currentGridPoint.y--;
    }
    currentGridPoint.x = x - 1;
    return true;
}

bool CEditorTable::keydown_RightCell()
{
    const TextRendering::IRenderedTable* table = Table();
    const CEditorItem* cell = cellAt(currentGridPoint);
    if (cell == nullptr)
        return false;
    int x = cellGrid(cell).right - 1;
    // right is exclusive, so right - 1 is the cell's last column. With 4 lines a cell over columns
    // 1 and 2 gives 2 >= 2, and x = -1 then leads to column 0 of the next row.
    if (x >= table->GetVertLinesCount() - 2) {
        if (currentGridPoint.y >= table->GetHorzLinesCount() - 2)
            return false;
        x = -1;
        currentGridPoint.y++;
    }
    currentGridPoint.x = x + 1;
    return true;
}

CEditorItem* CEditorTable::keydown_LeftPrepare()
{
    // A cursor already in a cell starts from that cell. Otherwise the caret is entering from the
    // right, and the search begins at the last cell.
    if (CEditorItem* branch = FindCursorBranch())
        return branch;
    CEditorRange& range = SelectionSystem()->Range();
    const bool onTable = range.Cursor().GetItem() == this;
    // A cursor on the table itself at index 0 is already before every cell, so there is nothing to
    // the left and the key goes back to the caller.
    if (onTable && range.Cursor().GetIndex() == 0)
        return nullptr;
    const TextRendering::IRenderedTable* table = Table();
    currentGridPoint = PObj::CPoint(table->GetVertLinesCount() - 2, table->GetHorzLinesCount() - 2);
    CEditorItem* cell = cellAt(currentGridPoint);
    // Only a cursor standing on the table is moved into the cell. One outside stays where it is,
    // and the cell's own key handler has to bring it in.
    if (onTable && cell)
        range.Cursor().SetLocation(cell, End);
    return cell;
}

// The mirror of keydown_LeftPrepare: the caret enters at the beginning of the first cell, and a
// cursor at the table's End has nowhere to go.
CEditorItem* CEditorTable::keydown_RightPrepare()
{
    if (CEditorItem* branch = FindCursorBranch())
        return branch;
    CEditorRange& range = SelectionSystem()->Range();
    const bool onTable = range.Cursor().GetItem() == this;
    if (onTable && range.Cursor().GetIndex() == End)
        return nullptr;
    currentGridPoint = PObj::CPoint(0, 0);
    CEditorItem* cell = cellAt(currentGridPoint);
    if (onTable && cell)
        range.Cursor().SetLocation(cell, 0);
    return cell;
}

void CEditorTable::selection_SetPoint(CEditorItem* cell)
{
    // A point already within the cell is kept. In a cell over rows 0 and 1 that was reached in row
    // 1, y stays 1, so leaving it sideways continues along row 1.
    if (cellAt(currentGridPoint) != cell)
        currentGridPoint = cellGrid(cell).TopLeft();
    if (FindChildByGridPoint(currentGridPoint) != cell)
        POBJ_INTERNAL_ERROR();
}

bool CEditorTable::keydown_LeftRight(bool left, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    // Without Shift an arrow on a selection only collapses it and moves no further.
    if (!shift && !main.IsEmpty()) {
        selection_Empty(left, range);
        return main.IsEmpty();
    }
    CEditorItem* cell = left ? keydown_LeftPrepare() : keydown_RightPrepare();
    if (cell == nullptr)
        return false;
    selection_SetPoint(cell);
    const unsigned key = left ? VK_Left : VK_Right;
    // A cell that returns false has no room left in that direction, and the key is offered to the
    // neighbour. Past the first or last cell the table returns false itself, so the item above can
    // carry the caret on.
    while (!cell->OnKeyDown(key, shift, control, range)) {
        if (!(left ? keydown_LeftCell() : keydown_RightCell()))
            return false;
        if ((cell = cellAt(currentGridPoint)) == nullptr)
            return false;
    }
    return true;
}

bool CEditorTable::keydown_UpDown(bool up, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!shift && !main.IsEmpty()) {
        selection_Empty(up, range);
        return main.IsEmpty();
    }
    const TextRendering::IRenderedTable* table = Table();
    const int lastRow = table->GetHorzLinesCount() - 2;
    CEditorItem* cell = FindCursorBranch();
    // The column comes from the caret's binding point, so that a vertical move looks for the next
    // cell under the caret and not at the left edge of a wide cell.
    currentGridPoint.x = GetBindingGrid().x;
    if (cell == nullptr) {
        const bool onTable = main.Cursor().GetItem() == this;
        // The cursor already stands at the table's edge in the direction of the move, so the key
        // belongs to what lies beyond.
        if (onTable && main.Cursor().GetIndex() == (up ? 0 : End))
            return false;
        // Coming from outside, Up enters at the last row and Down at the first.
        currentGridPoint.y = up ? lastRow : 0;
        if ((cell = cellAt(currentGridPoint)) == nullptr)
            return false;
        if (onTable)
            main.Cursor().SetLocation(cell, up ? End : 0);
    }
    selection_SetPoint(cell);
    const unsigned key = up ? VK_Up : VK_Down;
    while (!cell->OnKeyDown(key, shift, control, range)) {
        const CEditorItem* here = cellAt(currentGridPoint);
        if (here == nullptr)
            return false;
        // Rows are stepped by the whole height of the cell. For one over rows 1 and 2, top is 1
        // and bottom 3: Up goes to row 0 and Down to row 3, unless lastRow is 2, when 3 - 1 >= 2
        // ends the walk.
        const PObj::CRect grid = cellGrid(here);
        if (up) {
            // Set before the edge test, so the remembered point rests in the cell's outermost row
            // even when the caret leaves the table.
            currentGridPoint.y = grid.top;
            if (grid.top < 1)
                return false;
            currentGridPoint.y = grid.top - 1;
        } else {
            currentGridPoint.y = grid.bottom - 1;
            if (grid.bottom - 1 >= lastRow)
                return false;
            currentGridPoint.y = grid.bottom;
        }
        if ((cell = cellAt(currentGridPoint)) == nullptr)
            return false;
    }
    return true;
}

bool CEditorTable::keydown_PageUpDown(bool down, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!shift && !main.IsEmpty())
        selection_Empty(!down, range);
    // Paging starts from the cell under the caret's binding point, which selection_Empty may just
    // have moved.
    currentGridPoint = GetBindingGrid();
    CEditorItem* cell = cellAt(currentGridPoint);
    if (cell && cell->OnKeyDown(down ? VK_Next : VK_Prior, shift, control, range))
        return true;
    // Read after the cell has had the key, so a caret moved by the cell is judged by its new
    // place.
    const PObj::CPoint binding = main.GetCaretBindingPointRender();
    const PObj::CRect bounds = GetRenderedRect();
    // When the cell did not take the key, it still counts as handled while the caret is within the
    // table on that side. For bounds from 100 to 500, Page Down gives true at 499 and false at
    // 500; Page Up gives true at 100 and false at 99.
    return down ? binding.y < bounds.bottom : binding.y >= bounds.top;
}

bool CEditorTable::keydown_HomeEnd(bool home, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!shift && !main.IsEmpty())
        selection_Empty(home, range);
    const unsigned key = home ? VK_Home : VK_End;
    // With Control the key goes to the table's first or last cell, wherever the cursor is. Without
    // it only the cursor's own cell is asked.
    if (control) {
        const TextRendering::IRenderedTable* table = Table();
        currentGridPoint = home ? PObj::CPoint(0, 0) : PObj::CPoint(table->GetVertLinesCount() - 2, table->GetHorzLinesCount() - 2);
        CEditorItem* corner = cellAt(currentGridPoint);
        return corner ? corner->OnKeyDown(key, shift, control, range) : false;
    }
    CEditorItem* branch = FindCursorBranch();
    return branch ? branch->OnKeyDown(key, shift, control, range) : false;
}

bool CEditorTable::keydown_TabStep(bool left)
{
    CEditorItem* cell = left ? keydown_LeftPrepare() : keydown_RightPrepare();
    if (cell == nullptr)
        return false;
    selection_SetPoint(cell);
    // At the first or last cell Tab returns false and leaves the selection alone; no row is added.
    if (!(left ? keydown_LeftCell() : keydown_RightCell()))
        return false;
    CEditorItem* next = cellAt(currentGridPoint);
    if (next == nullptr)
        return false;
    CEditorRange& main = SelectionSystem()->Range();
    // The cell arrived at is selected whole, from its beginning to its End.
    main.Anchor().SetLocation(next, 0);
    main.Cursor().SetLocation(next, End);
    return true;
}

bool CEditorTable::keydown_Tab(bool shift, bool control, CEditorRange* range)
{
    if (shift && control)
        return false;
    // Control+Tab is passed to the cell's content, as plain Tab is used up by the step between
    // cells. Shift makes that step go left.
    if (control)
        return keydown_Default(VK_Tab, shift, control, range);
    return keydown_TabStep(shift);
}

bool CEditorTable::keydown_Del(bool shift, bool control, CEditorRange* range)
{
    // Deleting a selection has to be done higher in the tree. Only the Delete key of a bare caret
    // may come down to the table, and it goes to the cursor's cell.
    if (!SelectionSystem()->Range().IsEmpty())
        POBJ_INTERNAL_ERROR();
    return keydown_Default(VK_Delete, shift, control, range);
}

bool CEditorTable::keydown_Default(unsigned key, bool shift, bool control, CEditorRange* range)
{
    CEditorItem* branch = FindCursorBranch();
    return branch ? branch->OnKeyDown(key, shift, control, range) : false;
}

bool CEditorTable::OnChar(wchar_t c)
{
    if (!IsRecognized())
        return false;
    CEditorItem* branch = FindCursorBranch();
    return branch ? branch->OnChar(c) : false;
}

// --- table: mouse ---------------------------------------------------------------------------------

bool CEditorTable::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // Releasing the button is reported as handled without any change, since the press has already
    // placed the selection.
    if (!down)
        return true;
    if (First() == nullptr)
        return false;
    if (outside) {
        // Starts line mode, which OnMouseMove looks for when it extends the selection by whole
        // rows during the drag.
        RenderSystem()->BeginSelection(CRenderSystemX::SM_Line);
        return mouse_SelectRow(point);
    }
    if (activeCell && activeCellRect.PtInRect(point))
        return activeCell->OnLButton(point, flags, down, false);
    if (IsRecognized()) {
        CEditorItem* cell = cellAt(RenderToGrid(point));
        if (cell == nullptr)
            return false;
        const bool taken = cell->OnLButton(point, flags, down, outside);
        // The grid point follows the mouse only if the cell took the click, so that later keys
        // start from the clicked cell.
        if (taken)
            currentGridPoint = cellGrid(cell).TopLeft();
        return taken;
    }
    CEditorRange& main = SelectionSystem()->Range();
    // An unrecognized table takes the selection on itself and not in a cell.
    main.SetLocation(this, 0, (flags & MF_Shift) == 0, 3);
    main.Invalidate();
    // The clicked cell is remembered only when the page layout is kept; otherwise the point
    // returns to (0, 0). GetCaret uses it to choose the current block while the cursor is in no
    // cell.
    const CEditorItem* hit = IsSavingTableLayout() ? cellAt(RenderToGrid(point)) : nullptr;
    currentGridPoint = hit ? cellGrid(hit).TopLeft() : PObj::CPoint(0, 0);
    return true;
}

bool CEditorTable::mouse_SelectRow(const PObj::CPoint& point)
{
    const int row = RenderToGrid(point).y;
    CEditorItem* first = cellAt(PObj::CPoint(0, row));
    CEditorItem* last = cellAt(PObj::CPoint(Table()->GetVertLinesCount() - 2, row));
    // Nothing has been changed yet, so a row without a cell at either end leaves the selection as
    // it was.
    if (first == nullptr || last == nullptr)
        return false;
    CEditorRange& main = SelectionSystem()->Range();
    main.Anchor().SetLocation(first, 0);
    main.Cursor().SetLocation(last, End);
    return true;
}

bool CEditorTable::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    // A move matters only as a drag with the left button held.
    if (!IsRecognized() || (flags & MF_LButton) == 0 || First() == nullptr)
        return false;
    if (RenderSystem()->IsInsideSelection() && RenderSystem()->GetSelectionMode() == CRenderSystemX::SM_Line)
        return mouse_OnLineMove(point);
    CEditorItem* item = FindItemByPoint(point);
    return item ? item->OnMouseMove(point, flags) : false;
}

bool CEditorTable::mouse_OnLineMove(const PObj::CPoint& point)
{
    const int row = RenderToGrid(point).y;
    const int lastColumn = Table()->GetVertLinesCount() - 2;
    CEditorRange& main = SelectionSystem()->Range();
    CEditorItem* anchor = main.Anchor().GetItem();
    CEditorItem* rowStart = cellAt(PObj::CPoint(0, row));
    CEditorItem* rowEnd = cellAt(PObj::CPoint(lastColumn, row));
    if (rowStart == nullptr || rowEnd == nullptr)
        return false;
    // A row selection puts its anchor on a cell itself, so the parent test recognizes a drag that
    // began in this table's rows. An anchor deeper in a cell or outside the table goes on to the
    // code below.
    if (anchor && anchor->Parent() == this) {
        const int anchorRow = cellGrid(anchor).top;
        CEditorItem* anchorStart = cellAt(PObj::CPoint(0, anchorRow));
        CEditorItem* anchorEnd = cellAt(PObj::CPoint(lastColumn, anchorRow));
        if (anchorStart == nullptr || anchorEnd == nullptr)
            return false;
        if (row < anchorRow) {
            main.Anchor().SetLocation(anchorStart, 0);
            main.Cursor().SetLocation(rowEnd, End);
        } else {
            main.Anchor().SetLocation(anchorEnd, End);
            main.Cursor().SetLocation(rowStart, 0);
        }
        return true;
    }
    // True when the anchor's parent comes earlier in the tree than this table. The selection then
    // runs downwards and has to take in the row up to its End; otherwise it runs upwards to the
    // row's beginning. Without an anchor this is false.
    const bool before = anchor && anchor->Parent() && CEditorItem::Compare(anchor->Parent(), this) < 0;
    if (before)
        main.Cursor().SetLocation(rowEnd, End);
    else
        main.Cursor().SetLocation(rowStart, 0);
    // The anchor is outside this table, so it is moved to the edge of its line by a command run
    // over the tree. The flag tells the command on which side the anchor lies.
    CMoveAnchorToLineBeginOrEndCommand command(&main, before);
    if (!RenderSystem()->ExecuteCommand(command))
        POBJ_INTERNAL_ERROR();
    return true;
}

// --- cells ----------------------------------------------------------------------------------------

CEditorTableCell::CEditorTableCell(CRenderSystemX* system, TextRendering::IRenderedTableCell* cell) : CEditorDefaultItem(system)
{
    if (cell == nullptr)
        POBJ_INTERNAL_ERROR();
    SetRenderedItem(cell);
    // textCell() gives null for a block cell, so the cast fails as well and only text cells
    // subscribe.
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextTableCellNotification>*>(textCell()))
        source->Advise(this, 0);
}

CEditorTableCell::~CEditorTableCell()
{
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedTextTableCellNotification>*>(textCell()))
        source->Unadvise(this);
}

// Asks without insisting: null means the cell is of another kind. TextCell() is for code that has
// already settled the kind, as Create does through IsBlock.
TextRendering::IRenderedTextTableCell* CEditorTableCell::textCell() const
{
    return dynamic_cast<TextRendering::IRenderedTextTableCell*>(RenderedNode());
}

bool CEditorTableCell::IsBlock() const { return dynamic_cast<TextRendering::IRenderedTableBlockCell*>(RenderedNode()) != nullptr; }

TextRendering::IRenderedTableCell* CEditorTableCell::Cell() const
{
    return PObj::CheckCast<TextRendering::IRenderedTableCell>(RenderedNode());
}

TextRendering::IRenderedTextTableCell* CEditorTableCell::TextCell() const
{
    return PObj::CheckCast<TextRendering::IRenderedTextTableCell>(RenderedNode());
}

TextRendering::IRenderedTableBlockCell* CEditorTableCell::BlockCell() const
{
    return PObj::CheckCast<TextRendering::IRenderedTableBlockCell>(RenderedNode());
}

void CEditorTableCell::Create()
{
    CreateWith([&] {
        // A cell has at most one child, built from its block or its page element. If the rendered
        // cell has neither, content stays null and the cell is left empty.
        CEditorItem* content = nullptr;
        if (IsBlock()) {
            if (PObj::CPtr<TextRendering::IRenderedBlock> block = BlockCell()->GetBlock())
                content = CEditorBlockCreator::CreateEditorBlock(RenderSystem(), block.Ptr());
        } else if (PObj::CPtr<TextRendering::IRenderedPageElement> element = TextCell()->GetPageElement()) {
            content = CEditorPageElementCreator::CreateEditorPageElement(RenderSystem(), element.Ptr());
        }
        if (content)
            InsertChild(content);
    });
    // After a rebuild in place the mark has to reach the items above as well, since the table's
    // CheckSpelling does not look at its cells once its own mark is cleared.
    SetAttributeUp(A_SpellingPending, true);
}

bool CEditorTableCell::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    if (!IsRenderedValid())
        POBJ_INTERNAL_ERROR();
    // The last argument is the side by which the caret enters: Left and Up come in at the End,
    // Right and Down at the beginning.
    switch (key) {
    case VK_Left:
    case VK_Up: return onKeydownMove(key, shift, control, range, End);
    case VK_Right:
    case VK_Down: return onKeydownMove(key, shift, control, range, 0);
    default: return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
    }
}

bool CEditorTableCell::onKeydownMove(unsigned key, bool shift, bool control, CEditorRange* range, int position)
{
    // Without Shift there is no selection to extend by cells, and the content handles the key.
    if (!shift)
        return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
    CEditorRange& main = SelectionSystem()->Range();
    // A Shift selection reaching this cell from outside puts the cursor on the cell itself, not in
    // its text, so that the cell is taken as a whole.
    if (!IsItemInside(main.Cursor().GetItem())) {
        main.Cursor().SetLocation(this, position);
        return true;
    }
    // With both ends in this cell it is an ordinary selection within the content.
    if (IsItemInside(main.Anchor().GetItem()))
        return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
    // The cursor is here but the anchor is elsewhere. False sends the table's arrow loop on to the
    // next cell, so the selection grows cell by cell and not through the text.
    return false;
}

bool CEditorTableCell::GetCaret(CEditorRange* range)
{
    // A cursor on the cell itself has no place in the text, so the whole cell serves as the caret
    // rectangle.
    if (SelectionSystem()->Range().Cursor().GetItem() == this) {
        range->SetCaretRect(GetRenderedRect());
        return true;
    }
    return CEditorDefaultItem::GetCaret(range);
}

void CEditorTableCell::NotifyBeforeRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell)
{
    if (cell != textCell())
        POBJ_INTERNAL_ERROR();
}

void CEditorTableCell::NotifyAfterRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell)
{
    if (cell != textCell())
        POBJ_INTERNAL_ERROR();
    // The old content has to go first, because Create inserts its child without looking for one
    // already there.
    Delete();
    Create();
}
