// Table blocks: grid lines, segment kinds, cells; merge, split, row merge, line insertion, removal
// and moves. Every change is announced as a structure change of the table and recorded for undo.
#include <algorithm>
#include <functional>
#include <utility>

#include "TableModel.h"
#include "TextModel.h"
#include "Toolset/Interfaces/PropertySetImpl.h"

namespace EngineImpl {

namespace {
// Keeps a table as a grid of line positions, segment kinds and cells, where a cell is a rectangle
// of line indexes with a text or picture block. An edit works on a copy of the grid and hands it
// to change, which swaps it in between two notifications and records the grids before and after
// for undo. After each swap refresh sorts the cells, corrects the kinds, rebuilds the cell views
// and gives the blocks their regions and owner. The free functions at the end let other code reach
// a table through a plain block pointer.
bool Contains(const PObj::CRect& outer, const PObj::CRect& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

bool Intersects(const PObj::CRect& a, const PObj::CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The smallest rectangle around both, which may take in cells that belong to neither.
PObj::CRect Union(const PObj::CRect& a, const PObj::CRect& b)
{
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

// The low and high edge of a grid rectangle across the lines of one direction.
int& Low(PObj::CRect& r, bool vertical) { return vertical ? r.left : r.top; }
// Low and High return references so that one piece of code can shift cell edges in either
// direction: left and right for vertical lines, top and bottom for horizontal ones.
int& High(PObj::CRect& r, bool vertical) { return vertical ? r.right : r.bottom; }
}  // namespace

int CTableGrid::CellAt(int column, int row) const
{
    // The right and bottom edges are exclusive. With cells that do not overlap at most one
    // matches, and a position outside the grid, such as -1, gives -1.
    for (size_t i = 0; i < cells.size(); i++) {
        const PObj::CRect& g = cells[i].grid;
        if (column >= g.left && column < g.right && row >= g.top && row < g.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

bool CTableGrid::IsConsistent() const
{
    // Two lines are the least that enclose a column or a row. The kinds must have one list for
    // each line before the loops below look into them.
    if (columns.size() < 2 || rows.size() < 2 || columnKinds.size() != columns.size() ||
        rowKinds.size() != rows.size())
        return false;
    // Positions must rise, except that the last may equal the one before it. So the {0, 0} of a
    // new table passes, and {0, 10, 10} too, but {0, 0, 10} does not.
    for (size_t i = 1; i < columns.size(); i++)
        if (columns[i] < columns[i - 1] || (i + 1 < columns.size() && columns[i] == columns[i - 1]))
            return false;
    for (size_t i = 1; i < rows.size(); i++)
        if (rows[i] < rows[i - 1] || (i + 1 < rows.size() && rows[i] == rows[i - 1]))
            return false;
    // A vertical line has one segment for each row it passes, a horizontal line one for each
    // column.
    for (const auto& kinds : columnKinds)
        if (kinds.size() != static_cast<size_t>(RowCount()))
            return false;
    for (const auto& kinds : rowKinds)
        if (kinds.size() != static_cast<size_t>(ColumnCount()))
            return false;
    for (const auto& list : {columnKinds, rowKinds})
        for (const auto& kinds : list)
            for (int kind : kinds)
                if (kind < 0 || kind > 3)
                    return false;
    // Every grid cell covered exactly once.
    std::vector<int> covered(static_cast<size_t>(ColumnCount()) * static_cast<size_t>(RowCount()), 0);
    // The bounds are checked before the counters are touched, so a bad rectangle cannot index
    // outside them. A counter that is already set means that two cells overlap.
    for (const auto& cell : cells) {
        const PObj::CRect& g = cell.grid;
        if (!cell.block || g.left < 0 || g.top < 0 || g.right > ColumnCount() || g.bottom > RowCount() ||
            g.left >= g.right || g.top >= g.bottom)
            return false;
        for (int r = g.top; r < g.bottom; r++)
            for (int c = g.left; c < g.right; c++)
                if (covered[static_cast<size_t>(r) * static_cast<size_t>(ColumnCount()) + static_cast<size_t>(c)]++)
                    return false;
    }
    // A counter still at 0 is a hole in the grid that no cell covers.
    return std::find(covered.begin(), covered.end(), 0) == covered.end();
}

class CTableBlock : public CBlock, public ITableBlock, public ITableCells, public CPropertySetImpl {
public:
    // A snapshot of one cell. The views are made anew after every change of the grid, so a view
    // kept from before still shows the old rectangle and block.
    class CCell : public ITableCell {
    public:
        PObj::CRect GetGridRect() const override { return grid; }
        IBlock* GetBlock() const override { return block.Ptr(); }
        PObj::CRect grid;
        PObj::CPtr<CBlock> block;
    };

    // Holds no position of its own but reads the table by index each time. After a line is
    // inserted or removed before it, the same object therefore speaks of another line. The table
    // pointer does not keep the table alive.
    class CLine : public ITableSeparator {
    public:
        CLine(CTableBlock* table, bool vertical, int index) : table(table), vertical(vertical), index(index) {}
        int GetPosition() const override { return table->lines(vertical)[static_cast<size_t>(index)]; }
        void Move(int position) override { table->moveLine(vertical, index, position); }
        int GetSegmentKind(int segment) const override
        {
            const auto& kinds = table->kinds(vertical)[static_cast<size_t>(index)];
            // Only the segment is checked here. The result may be 0, which marks a segment hidden
            // inside a merged cell.
            if (segment < 0 || segment >= static_cast<int>(kinds.size())) {
                POBJ_INTERNAL_ERROR();
                return 0;
            }
            return kinds[static_cast<size_t>(segment)];
        }
        void SetSegmentKind(int segment, int kind) override { table->setSegmentKind(vertical, index, segment, kind); }
        CTableBlock* table;
        bool vertical;
        int index;
    };

    // The lines of one direction. Edits go straight to the table, whose refresh keeps the items as
    // many as the lines.
    class CLines : public ITableSeparators {
    public:
        CLines(CTableBlock* table, bool vertical) : table(table), vertical(vertical) {}
        int Count() const override { return static_cast<int>(table->lines(vertical).size()); }
        ITableSeparator* Item(int index) const override
        {
            if (index < 0 || index >= Count()) {
                POBJ_INTERNAL_ERROR();
                return nullptr;
            }
            return items[static_cast<size_t>(index)].Ptr();
        }
        int Insert(int position) override { return table->insertLine(vertical, position); }
        void Remove(int index) override { table->removeLine(vertical, index); }
        CTableBlock* table;
        bool vertical;
        std::vector<PObj::CPtr<CLine>> items;
    };

    // A new table has one text cell between lines that all lie at 0, so the grid is valid before
    // any region is known. The line lists must exist before refresh runs, because it fills them.
    CTableBlock() : CBlock(Engine::BT_Table), vertical(new CLines(this, true)), horizontal(new CLines(this, false))
    {
        grid.columns = {0, 0};
        grid.rows = {0, 0};
        grid.columnKinds = {{1}, {1}};
        grid.rowKinds = {{1}, {1}};
        grid.cells.push_back({PObj::CRect(0, 0, 1, 1), NewBlock(Engine::BT_Text)});
        refresh({});
    }
    ~CTableBlock() override
    {
        // The blocks are reference-counted and may outlive the table, so they must not keep
        // pointing to it as their owner.
        for (auto& cell : grid.cells)
            cell.block->Attach(nullptr, nullptr);
    }

    // --- the block ---
    void SetRegion(const CRegionRects& rects) override
    {
        // Puts the change of the region and the change of the grid that may follow into one undo
        // group.
        CUndoGroupScope group(undoOwner());
        CBlock::SetRegion(rects);
        // An empty region has no bounding box, so the grid stays as it was.
        if (!rects.Size())
            return;
        PObj::CRect box = rects[0];
        for (int i = 1; i < rects.Size(); i++)
            box = Union(box, rects[i]);
        CTableGrid next = grid;
        // Outer lines follow the region; inner lines left outside it go.
        fitEdges(next, true, box.left, box.right);
        fitEdges(next, false, box.top, box.bottom);
        // A region with the same outer box leaves the grid alone, which avoids needless
        // notifications and an empty undo record.
        if (next.columns != grid.columns || next.rows != grid.rows || next.cells.size() != grid.cells.size())
            change(std::move(next));
    }
    int ChildCount() const override { return static_cast<int>(grid.cells.size()); }
    CBlock* Child(int index) const override { return grid.cells[static_cast<size_t>(index)].block.Ptr(); }
    void Attach(CLayout* newLayout, CBlock* newOwner) override { CBlock::Attach(newLayout, newOwner); }

    // --- the table ---
    ITableCells* Cells() const override { return const_cast<CTableBlock*>(this); }
    ITableSeparators* VSeparators() const override { return vertical.Ptr(); }
    ITableSeparators* HSeparators() const override { return horizontal.Ptr(); }
    PObj::CPoint GetGridPosition(const PObj::CPoint& point) const override
    {
        // Each span owns its lower line but not its upper one. With lines {0, 100, 200} the value
        // 100 falls in span 1, while 200 is outside and gives -1.
        auto find = [](const std::vector<int>& lines, int value) {
            for (size_t i = 0; i + 1 < lines.size(); i++)
                if (value >= lines[i] && value < lines[i + 1])
                    return static_cast<int>(i);
            return -1;
        };
        int column = find(grid.columns, point.x), row = find(grid.rows, point.y);
        if (column < 0 || row < 0)
            return PObj::CPoint(-1, -1);
        return PObj::CPoint(column, row);
    }

    // --- cells ---
    int Count() const override { return static_cast<int>(cellViews.size()); }
    ITableCell* Item(int index) const override
    {
        if (index < 0 || index >= Count()) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        return cellViews[static_cast<size_t>(index)].Ptr();
    }
    // Takes a grid position, as GetGridPosition returns it, not a point on the page. Its (-1, -1)
    // for a point outside leads to -1 here as well.
    int IndexAt(const PObj::CPoint& point) const override { return grid.CellAt(point.x, point.y); }
    void Merge(const PObj::CRect& rect) override
    {
        if (!inGrid(rect)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Opened before mergeCells, which may already move paragraphs between blocks, so that this
        // and the grid change belong to one group.
        CUndoGroupScope group(undoOwner());
        CTableGrid next = grid;
        mergeCells(next, expand(next, rect));
        change(std::move(next));
    }
    void Split(const PObj::CRect& rect) override
    {
        if (!inGrid(rect)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CTableGrid next = grid;
        // Grown to whole cells first, so a merged cell that the rectangle only touches is split
        // completely.
        PObj::CRect area = expand(next, rect);
        std::vector<CTableGrid::CCellEntry> made;
        for (auto& cell : next.cells) {
            if (!Contains(area, cell.grid))
                continue;
            PObj::CRect whole = cell.grid;
            // The top-left position keeps the old block with all its text; the other positions get
            // new blocks of the same type. A cell 0 to 2 by 0 to 2 shrinks to one position and
            // adds three entries.
            for (int r = whole.top; r < whole.bottom; r++)
                for (int c = whole.left; c < whole.right; c++)
                    if (r != whole.top || c != whole.left)
                        made.push_back({PObj::CRect(c, r, c + 1, r + 1), NewBlock(cellType(cell.block))});
            cell.grid = PObj::CRect(whole.left, whole.top, whole.left + 1, whole.top + 1);
        }
        // Added only after the loop, since growing the vector while walking it would invalidate
        // the references to its cells.
        next.cells.insert(next.cells.end(), made.begin(), made.end());
        change(std::move(next));
    }
    bool CanMergeRows(int top, int bottom) const override
    {
        // The bottom is exclusive and at least two rows are needed: top 1 and bottom 3 stand for
        // rows 1 and 2.
        if (top < 0 || bottom > grid.RowCount() || bottom - top < 2)
            return false;
        // No cell may reach across the upper or the lower edge of the range. For rows 1 to 3 a
        // cell over rows 0 to 2 is refused, because 0 < 1 and 1 < 2.
        for (const auto& cell : grid.cells)
            if ((cell.grid.top < top && top < cell.grid.bottom) || (cell.grid.top < bottom && bottom < cell.grid.bottom))
                return false;
        return true;
    }
    void MergeRows(int top, int bottom) override
    {
        if (!CanMergeRows(top, bottom)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CUndoGroupScope group(undoOwner());
        CTableGrid next = grid;
        for (int line = bottom - 1; line > top; line--)
            dropLine(next, false, line);
        change(std::move(next));
    }

    // --- lines ---
    const std::vector<int>& lines(bool isVertical) const { return isVertical ? grid.columns : grid.rows; }
    const std::vector<std::vector<int>>& kinds(bool isVertical) const
    {
        return isVertical ? grid.columnKinds : grid.rowKinds;
    }
    int insertLine(bool isVertical, int position)
    {
        const std::vector<int>& at = lines(isVertical);
        size_t k = 1;
        // Finds the first line beyond the position. With lines {0, 100, 200} and position 150 this
        // is index 2, where the new line goes. A position before the first line stops at 1 and
        // fails the next check.
        while (k < at.size() && at[k] <= position)
            k++;
        if (k >= at.size() || at[k - 1] >= position) {
            POBJ_INTERNAL_ERROR();  // outside the table or on a line
            return -1;
        }
        CTableGrid next = grid;
        int index = static_cast<int>(k);
        std::vector<int>& positions = isVertical ? next.columns : next.rows;
        auto& ownKinds = isVertical ? next.columnKinds : next.rowKinds;
        auto& crossKinds = isVertical ? next.rowKinds : next.columnKinds;
        // The position goes in before the kinds; own segments are counted across the other
        // direction, so their number is not affected by it.
        positions.insert(positions.begin() + index, position);
        ownKinds.insert(ownKinds.begin() + index,
                        std::vector<int>(static_cast<size_t>(isVertical ? next.RowCount() : next.ColumnCount()), 1));
        // The segment cut by the new line becomes two of the same kind.
        for (auto& kindsOfLine : crossKinds)
            kindsOfLine.insert(kindsOfLine.begin() + index, kindsOfLine[static_cast<size_t>(index) - 1]);
        // The new line cuts every cell it crosses: the part behind it gets a new block.
        std::vector<CTableGrid::CCellEntry> made;
        for (auto& cell : next.cells) {
            // Edges at or beyond the new index move up by one. Inserting at 2, a cell over 1 to 2
            // becomes 1 to 3, spans the new line and is cut into 1 to 2 and 2 to 3. A cell over 0
            // to 1 is not touched.
            if (Low(cell.grid, isVertical) >= index)
                Low(cell.grid, isVertical)++;
            if (High(cell.grid, isVertical) >= index)
                High(cell.grid, isVertical)++;
            if (Low(cell.grid, isVertical) < index && High(cell.grid, isVertical) > index) {
                PObj::CRect behind = cell.grid;
                Low(behind, isVertical) = index;
                High(cell.grid, isVertical) = index;
                // The old block, and so its text, stays with the part before the line.
                made.push_back({behind, NewBlock(cellType(cell.block))});
            }
        }
        next.cells.insert(next.cells.end(), made.begin(), made.end());
        change(std::move(next));
        return index;
    }
    void removeLine(bool isVertical, int index)
    {
        if (index <= 0 || index + 1 >= static_cast<int>(lines(isVertical).size())) {
            POBJ_INTERNAL_ERROR();  // the outer lines follow the table's region
            return;
        }
        // Dropping a line may join cells and their paragraphs, so it shares a group with the grid
        // change.
        CUndoGroupScope group(undoOwner());
        CTableGrid next = grid;
        dropLine(next, isVertical, index);
        change(std::move(next));
    }
    void moveLine(bool isVertical, int index, int position)
    {
        const std::vector<int>& at = lines(isVertical);
        // The order of the lines is kept strictly: between neighbours at 100 and 200 a line may
        // move to 101 up to 199. The cells hold line indexes, so none of them has to change.
        if (index <= 0 || index + 1 >= static_cast<int>(at.size()) || position <= at[static_cast<size_t>(index) - 1] ||
            position >= at[static_cast<size_t>(index) + 1]) {
            POBJ_INTERNAL_ERROR();  // an outer line, or a move onto or past a neighbour
            return;
        }
        CTableGrid next = grid;
        (isVertical ? next.columns : next.rows)[static_cast<size_t>(index)] = position;
        change(std::move(next));
    }
    void setSegmentKind(bool isVertical, int index, int segment, int kind)
    {
        // Kind 0 can be neither set nor replaced here: refresh alone hands it out, from the way
        // the cells lie.
        const auto& own = kinds(isVertical)[static_cast<size_t>(index)];
        if (segment < 0 || segment >= static_cast<int>(own.size()) || kind < 1 || kind > 3 ||
            own[static_cast<size_t>(segment)] == 0) {
            POBJ_INTERNAL_ERROR();  // no such segment, not a kind of a present one, or inside a merged cell
            return;
        }
        CTableGrid next = grid;
        (isVertical ? next.columnKinds : next.rowKinds)[static_cast<size_t>(index)][static_cast<size_t>(segment)] = kind;
        change(std::move(next));
    }

    // A cell's block replaced by another of type 0 or 1.
    void replaceCellBlock(CBlock* oldBlock, CBlock* newBlock)
    {
        // Only the block pointer changes. The refresh behind change detaches the old block and
        // gives the new one the cell's region and owner.
        CTableGrid next = grid;
        for (auto& cell : next.cells)
            if (cell.block.Ptr() == oldBlock) {
                cell.block = newBlock;
                change(std::move(next));
                return;
            }
        POBJ_INTERNAL_ERROR();  // not a block of this table
    }

    // Sets the grid of a table being read back.
    bool assignGrid(CTableGrid value)
    {
        // Must come first, since it also proves that no cell has a null block before the blocks
        // are looked at below.
        if (!value.IsConsistent())
            return false;
        // A block that already has an owner or a layout cannot be taken over, and a cell holds
        // only text or pictures. On refusal the present grid is untouched.
        for (const auto& cell : value.cells)
            if (cell.block->GetOwnerBlock() || cell.block->GetLayout() ||
                (cell.block->GetType() != Engine::BT_Text && cell.block->GetType() != Engine::BT_Picture))
                return false;
        // Goes past change and apply, so reading a table back neither notifies anyone nor leaves
        // an undo record.
        std::vector<PObj::CPtr<CBlock>> old = blocksOf(grid);
        grid = std::move(value);
        refresh(old);
        return true;
    }

    // Turns the grid a quarter clockwise with its page (of the height given): the rows become the
    // columns, the last one first, and the columns the rows; the cells keep their blocks.
    void turnClockwise(int height)
    {
        const int rowLines = static_cast<int>(grid.rows.size()) - 1;
        CTableGrid next;
        // Walking the rows backwards keeps the new columns rising: rows {0, 50, 120} on a page 200
        // high become columns {80, 150, 200}.
        for (int j = rowLines; j >= 0; j--) {
            next.columns.push_back(height - grid.rows[static_cast<size_t>(j)]);
            next.columnKinds.push_back(grid.rowKinds[static_cast<size_t>(j)]);
        }
        next.rows = grid.columns;
        // The segments of a former column ran from top to bottom and now run from right to left,
        // hence the reversed copy. The row kinds above need no reversal.
        for (const std::vector<int>& kinds : grid.columnKinds)
            next.rowKinds.emplace_back(kinds.rbegin(), kinds.rend());
        // With two rows, a cell in the top row and first column, (0, 0, 1, 1), becomes (1, 0, 2,
        // 1): the top row is now the last column.
        for (const auto& cell : grid.cells)
            next.cells.push_back({PObj::CRect(rowLines - cell.grid.bottom, cell.grid.left, rowLines - cell.grid.top, cell.grid.right),
                                  cell.block});
        change(std::move(next));
    }

    // Open to the code that reads a table, but edits belong in a copy passed to change; writing
    // here directly would leave views, regions and undo behind.
    CTableGrid grid;

private:
    static Engine::TBlockType cellType(const PObj::CPtr<CBlock>& block)
    {
        // A new block made by a cut repeats a picture type; every other type gives text.
        return block->GetType() == Engine::BT_Picture ? Engine::BT_Picture : Engine::BT_Text;
    }
    static std::vector<PObj::CPtr<CBlock>> blocksOf(const CTableGrid& value)
    {
        std::vector<PObj::CPtr<CBlock>> blocks;
        for (const auto& cell : value.cells)
            blocks.push_back(cell.block);
        return blocks;
    }
    bool inGrid(const PObj::CRect& r) const
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= grid.ColumnCount() &&
               r.bottom <= grid.RowCount();
    }
    // The rectangle grown until it cuts no cell.
    static PObj::CRect expand(const CTableGrid& value, PObj::CRect rect)
    {
        // Repeated until a pass changes nothing, because each growth can cut a further cell. The
        // rectangle (1, 0, 2, 2) meets a cell (0, 0, 2, 1) and becomes (0, 0, 2, 2). It ends at
        // the latest with the whole grid.
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& cell : value.cells)
                if (Intersects(cell.grid, rect) && !Contains(rect, cell.grid)) {
                    rect = Union(rect, cell.grid);
                    grown = true;
                }
        }
        return rect;
    }
    // One cell over the rectangle: the top-left cell's block stays and takes the other cells'
    // paragraphs, row by row.
    void mergeCells(CTableGrid& value, const PObj::CRect& rect)
    {
        // Reading order decides both which block is kept and the order in which the texts are
        // joined, so the sort cannot be left out.
        std::sort(value.cells.begin(), value.cells.end(), [](const auto& a, const auto& b) {
            return a.grid.top != b.grid.top ? a.grid.top < b.grid.top : a.grid.left < b.grid.left;
        });
        int kept = -1;
        std::vector<CTableGrid::CCellEntry> left;
        for (auto& cell : value.cells) {
            // Only cells wholly inside are joined, which is why callers pass a rectangle grown by
            // expand; a cell merely cut by it would stay and overlap the result.
            if (!Contains(rect, cell.grid)) {
                left.push_back(cell);
                continue;
            }
            if (kept < 0) {
                // Remembered as an index and not as a pointer, because the vector may move its
                // entries as it grows.
                kept = static_cast<int>(left.size());
                left.push_back(cell);
                continue;
            }
            // Without a layout and its storage no text is moved and only the grid is joined.
            if (layout && layout->storage)
                AppendBlockTexts(layout->storage, left[static_cast<size_t>(kept)].block->BlockId(), cell.block->BlockId());
        }
        if (kept >= 0)
            left[static_cast<size_t>(kept)].grid = rect;
        value.cells = std::move(left);
    }
    // Removes a line: the cells on both sides of it join first.
    void dropLine(CTableGrid& value, bool isVertical, int index)
    {
        int across = isVertical ? value.RowCount() : value.ColumnCount();
        // The two cells are looked up anew at each step, since a merge reorders the list and one
        // merge may already cover the next positions. The same index on both sides means nothing
        // is left to join there.
        for (int i = 0; i < across; i++) {
            int before = isVertical ? value.CellAt(index - 1, i) : value.CellAt(i, index - 1);
            int behind = isVertical ? value.CellAt(index, i) : value.CellAt(i, index);
            if (before != behind)
                mergeCells(value, expand(value, Union(value.cells[static_cast<size_t>(before)].grid,
                                                      value.cells[static_cast<size_t>(behind)].grid)));
        }
        for (auto& cell : value.cells) {
            if (Low(cell.grid, isVertical) > index)
                Low(cell.grid, isVertical)--;
            if (High(cell.grid, isVertical) > index)
                High(cell.grid, isVertical)--;
        }
        std::vector<int>& positions = isVertical ? value.columns : value.rows;
        auto& ownKinds = isVertical ? value.columnKinds : value.rowKinds;
        auto& crossKinds = isVertical ? value.rowKinds : value.columnKinds;
        positions.erase(positions.begin() + index);
        ownKinds.erase(ownKinds.begin() + index);
        // Each crossing line loses the segment behind the removed line; the segment before it
        // stands for both.
        for (auto& kindsOfLine : crossKinds)
            kindsOfLine.erase(kindsOfLine.begin() + index);
    }
    void fitEdges(CTableGrid& value, bool isVertical, int low, int high)
    {
        std::vector<int>& positions = isVertical ? value.columns : value.rows;
        // From the back, so that a removal does not shift the lines still to be tested. Lines {0,
        // 100, 200} fitted to 50 and 90 lose the 100, and the outer lines then become 50 and 90.
        // Cells on both sides of a lost line are joined.
        for (int i = static_cast<int>(positions.size()) - 2; i > 0; i--)
            if (positions[static_cast<size_t>(i)] <= low || positions[static_cast<size_t>(i)] >= high)
                dropLine(value, isVertical, i);
        positions.front() = low;
        positions.back() = std::max(low, high);
    }

    // Takes the new grid between the structure notifications and records the change.
    void change(CTableGrid next)
    {
        // A full copy of the grid, including references to its blocks, so blocks that leave the
        // table live on for undo.
        CTableGrid before = grid;
        apply(std::move(next));
        // A counted reference held by both recorded actions, so the table still exists when one of
        // them runs.
        PObj::CPtr<CTableBlock> self(this);
        // Copied after apply, because refresh has sorted the cells and corrected the kinds by
        // then.
        CTableGrid after = grid;
        // Both actions use apply and not change: they notify and refresh in the same way but
        // record nothing new.
        RecordUndo(undoOwner(), [self, before] { self->apply(before); }, [self, after] { self->apply(after); });
    }
    void apply(CTableGrid next)
    {
        ForEachSink([&](IBlockNotification* sink) { sink->NotifyBeforeBlockStructureChange(this); });
        // Collected before the grid is replaced, since refresh needs them to find the blocks that
        // have left.
        std::vector<PObj::CPtr<CBlock>> old = blocksOf(grid);
        grid = std::move(next);
        refresh(old);
        ForEachSink([&](IBlockNotification* sink) { sink->NotifyAfterBlockStructureChange(this); });
    }
    // Order, segment kinds, cell views and cell blocks after a change of the grid.
    void refresh(const std::vector<PObj::CPtr<CBlock>>& oldBlocks)
    {
        // Callers see cell indexes in this order, top to bottom and then left to right, whatever
        // order an edit left behind.
        std::stable_sort(grid.cells.begin(), grid.cells.end(), [](const auto& a, const auto& b) {
            return a.grid.top != b.grid.top ? a.grid.top < b.grid.top : a.grid.left < b.grid.left;
        });
        for (size_t i = 0; i < grid.columns.size(); i++)
            for (int r = 0; r < grid.RowCount(); r++) {
                // A segment is hidden when the same cell lies on both sides of it. Outer lines are
                // excluded first, as they have a neighbour on one side only.
                bool inside = i > 0 && i + 1 < grid.columns.size() &&
                              grid.CellAt(static_cast<int>(i) - 1, r) == grid.CellAt(static_cast<int>(i), r);
                int& kind = grid.columnKinds[i][static_cast<size_t>(r)];
                // A hidden segment loses its kind, and one that shows again after a split starts
                // with kind 1; a visible kind is kept.
                kind = inside ? 0 : (kind ? kind : 1);
            }
        for (size_t j = 0; j < grid.rows.size(); j++)
            for (int c = 0; c < grid.ColumnCount(); c++) {
                bool inside = j > 0 && j + 1 < grid.rows.size() &&
                              grid.CellAt(c, static_cast<int>(j) - 1) == grid.CellAt(c, static_cast<int>(j));
                int& kind = grid.rowKinds[j][static_cast<size_t>(c)];
                kind = inside ? 0 : (kind ? kind : 1);
            }
        // Blocks that left the grid are released, but only while this table still owns them, so
        // one that has found another owner is not torn from it.
        for (const auto& block : oldBlocks)
            if (block->GetOwnerBlock() == this &&
                std::none_of(grid.cells.begin(), grid.cells.end(), [&](const auto& c) { return c.block == block; }))
                block->Attach(nullptr, nullptr);
        cellViews.clear();
        for (const auto& cell : grid.cells) {
            PObj::CPtr<CCell> view(new CCell);
            view->grid = cell.grid;
            view->block = cell.block;
            cellViews.push_back(view);
            CRegionRects rects;
            // The cell edges are line indexes, and looking up their positions gives the rectangle
            // on the page. The right edge can be the last line, which is a valid index.
            rects.Add(PObj::CRect(grid.columns[static_cast<size_t>(cell.grid.left)],
                                  grid.rows[static_cast<size_t>(cell.grid.top)],
                                  grid.columns[static_cast<size_t>(cell.grid.right)],
                                  grid.rows[static_cast<size_t>(cell.grid.bottom)]));
            cell.block->AssignRegion(rects);
            cell.block->Attach(layout, this);
        }
        // Line objects are reused by index, so a caller's pointer to a line that still exists
        // stays valid; surplus ones are cut from the end and missing ones added there.
        for (CLines* list : {vertical.Ptr(), horizontal.Ptr()}) {
            size_t count = lines(list->vertical).size();
            list->items.resize(std::min(list->items.size(), count));
            while (list->items.size() < count)
                list->items.push_back(
                    PObj::CPtr<CLine>(new CLine(this, list->vertical, static_cast<int>(list->items.size()))));
        }
    }

    PObj::CPtr<CLines> vertical, horizontal;
    std::vector<PObj::CPtr<CCell>> cellViews;
};

PObj::CPtr<CBlock> NewTableBlock()
{
    return PObj::CPtr<CBlock>(new CTableBlock);
}

const CTableGrid* TableGridOf(const CBlock* block)
{
    auto* table = dynamic_cast<const CTableBlock*>(block);
    // Null for a null block or one that is not a table. The pointer leads into the table itself,
    // so it is good only while the table lives and its contents change with each edit.
    return table ? &table->grid : nullptr;
}

bool AssignTableGrid(CBlock* table, CTableGrid grid)
{
    auto* tableBlock = dynamic_cast<CTableBlock*>(table);
    // False both for a block that is not a table and for a grid that assignGrid refuses, in which
    // case the table is unchanged.
    return tableBlock && tableBlock->assignGrid(std::move(grid));
}

void TurnTableGridClockwise(CBlock* table, int height)
{
    // A block of another type is passed over without an error.
    if (auto* tableBlock = dynamic_cast<CTableBlock*>(table))
        tableBlock->turnClockwise(height);
}

void ReplaceCellBlock(CBlock* table, CBlock* oldBlock, CBlock* newBlock)
{
    auto* tableBlock = dynamic_cast<CTableBlock*>(table);
    // The new block must be free, with neither owner nor layout, because refresh will attach it to
    // this table.
    if (!tableBlock || !newBlock || newBlock->GetOwnerBlock() || newBlock->GetLayout() ||
        (newBlock->GetType() != Engine::BT_Text && newBlock->GetType() != Engine::BT_Picture)) {
        POBJ_INTERNAL_ERROR();  // a cell holds a text or a picture block
        return;
    }
    tableBlock->replaceCellBlock(oldBlock, newBlock);
}

}  // namespace EngineImpl
