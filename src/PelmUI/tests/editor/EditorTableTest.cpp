// Tables of the exact page as the renderer lays out an engine table block: the grid, the caret's way
// from cell to cell, Tab, row selection, ranges, grid changes and drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "Engine/UndoStack.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/EditorCommands.h"

namespace {

using EditorTesting::CCanvas;
using EditorTesting::RaisesInternalError;
using PObj::CPoint;
using PObj::CRect;

// A cursor index that means the end of an item. Cursors on a cell keep it as it is, while PlaceIn
// turns it into the paragraph's length.
constexpr int End = CEditorCursor::End;
// Windows virtual key codes. EndKey is the key; End above is a cursor index, and the two must not
// be mixed up in a call.
enum : unsigned { Tab = 0x09, Home = 0x24, EndKey = 0x23, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28 };

// A page with one table block of words, shown as the exact page.
class EditorTables : public EditorTesting::PageFixture {
protected:
    // The table's item: columns x rows cells ("c<column><row>" each), the merge applied first.
    CEditorTable* ShowTable(int columns, int rows, const CRect& merge = CRect(), bool recognized = true, uint32_t flags = 0x1)
    {
        // The block is finished step by step before the page is shown: grid, merge, texts,
        // attribute. The render sees only what is there when ShowPage runs.
        tableBlock = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Table, CRect(100, 100, 900, 700));
        EngineTesting::SetTableGrid(tableBlock, columns, rows);
        ITableCells* cells = PObj::CheckCast<ITableBlock>(tableBlock)->Cells();
        if (!merge.IsRectEmpty())
            cells->Merge(merge);
        // The texts come after the merge, so each remaining cell gets one word named by its
        // top-left grid point. With columns 0 and 1 of row 1 merged in a 3 x 3 table there are 8
        // cells, and the merged one reads "c01".
        for (int i = 0; i < cells->Count(); i++) {
            const CRect grid = cells->Item(i)->GetGridRect();
            EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {L"c" + std::to_wstring(grid.left) + std::to_wstring(grid.top)});
        }
        // Without this change the table item answers false to IsRecognized and takes no keys,
        // which the tests of unrecognized tables rely on.
        if (recognized)
            PObj::CheckCast<IBinaryAttributes>(tableBlock)->ChangeAttributes(0, 2);
        ShowPage(EVM_ExactPage, flags);
        // The item is looked up only now because it belongs to the tree of the page just shown. It
        // is null if no table was rendered, so callers assert on the result.
        table = EditorTesting::FindFirst<CEditorTable>(system->Tree());
        return table;
    }
    // The cell item whose grid rectangle starts at the column and row.
    CEditorTableCell* Cell(int column, int row) const
    {
        for (CEditorItem* cell = table->First(); cell; cell = cell->Next()) {
            auto* item = dynamic_cast<CEditorTableCell*>(cell);
            // A merged cell is found by its top-left point only. After merging CRect(0, 1, 2, 2),
            // the point (0, 1) finds it and (1, 1) gives null.
            if (item && item->GridRect().TopLeft() == CPoint(column, row))
                return item;
        }
        return nullptr;
    }
    // The cell's paragraph.
    static CEditorParagraph* Paragraph(CEditorItem* item)
    {
        // Goes down through first children only and ends with null when the chain does, also when
        // it is given null. A missing cell therefore shows up in PlaceIn's assertion.
        for (; item; item = item->First())
            if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
                return paragraph;
        return nullptr;
    }
    // This is the live selection, not a copy; tests that hand a range to a query make a copy of it
    // first.
    CEditorRange& Range() const { return system->SelectionSystem()->Range(); }
    // The caret at the start (0) or the end (End) of the cell's word.
    void PlaceIn(int column, int row, int where) const
    {
        CEditorParagraph* paragraph = Paragraph(Cell(column, row));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(paragraph, nullptr);
        // For "c00" End becomes 3, the position behind the last character.
        Range().SetLocation(paragraph, where == End ? paragraph->GetLength() : where, true, 3);
    }
    bool Key(unsigned key, bool shift = false, bool control = false) const
    {
        // The table gets a copy, while the tests look at the live range afterwards. A key passes
        // only if the table moved the real selection.
        CEditorRange copy = Range();
        return table->OnKeyDown(key, shift, control, &copy);
    }
    // "x,y" of the cell the range's end lies in, "table" on the table itself, "-" outside.
    std::string Where(const CEditorCursor& end) const
    {
        if (end.GetItem() == table)
            return "table";
        // The branch is the table's child that holds the item, so a cursor in a cell's paragraph
        // and one on the cell itself give the same answer.
        const CEditorItem* branch = table->GetItemBranch(end.GetItem());
        if (branch == nullptr)
            return "-";
        const CPoint p = dynamic_cast<const CEditorTableCell*>(branch)->GridRect().TopLeft();
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    CRect Visible(const CRect& render) const { return system->ScaleSystem()->RenderToVisible(render); }

    ::IBlock* tableBlock = nullptr;
    // Points to an item and does not own it. ShowTable sets it; the test of the grid with a hole
    // puts its own item here so that Key works on it, and clears it at the end.
    CEditorTable* table = nullptr;
};

TEST_F(EditorTables, OneCellItemPerRenderedCellAndTheGridOfRenderPoints)
{
    ASSERT_NE(ShowTable(2, 2), nullptr);
    ASSERT_EQ(table->ChildrenCount(), 4);
    EXPECT_TRUE(table->IsRecognized());
    EXPECT_TRUE(table->IsSavingTableLayout());
    const CRect all = table->GetRenderedRect();
    // Grid rectangles leave out their right and bottom, so (1, 1, 2, 2) is the single cell at
    // column 1, row 1.
    const CRect bottomRight = table->GridToRender(CRect(1, 1, 2, 2));
    struct Case {
        const char* what;
        CPoint point;
        CPoint grid;
    } cases[] = {
        {"above and left of the table", CPoint(all.left - 500, all.top - 500), CPoint(0, 0)},
        {"below and right of it", CPoint(all.right + 5000, all.bottom + 5000), CPoint(1, 1)},
        {"inside the bottom-right cell", bottomRight.CenterPoint(), CPoint(1, 1)},
        {"on the inner lines", bottomRight.TopLeft(), CPoint(1, 1)},
    };
    // Points outside are clamped to the nearest cell: far below and right gives (1, 1), the last
    // index of two, and not (2, 2). A point on an inner line belongs to the cell right of and
    // below it.
    for (const Case& c : cases)
        EXPECT_EQ(table->RenderToGrid(c.point), c.grid) << c.what;
}

TEST_F(EditorTables, ArrowsDeclinedAtACellsEdgeGoOnInReadingOrder)
{
    struct Case {
        const char* what;
        int columns, rows;
        CRect merge;
        CPoint from;
        // The caret starts at the end of the word for Right and at 0 for Left, so the cell has no
        // character left to move over and the table must act.
        int at;
        unsigned key;
        bool handled;
        std::string cell;
    } cases[] = {
        {"right from (0,0) to its neighbour", 2, 2, CRect(), CPoint(0, 0), End, Right, true, "1,0"},
        {"right from the row's last cell to the next row", 2, 2, CRect(), CPoint(1, 0), End, Right, true, "0,1"},
        {"right from the last cell", 2, 2, CRect(), CPoint(1, 1), End, Right, false, "1,1"},
        {"left from the first column to the row above", 2, 2, CRect(), CPoint(0, 1), 0, Left, true, "1,0"},
        {"left from the first cell", 2, 2, CRect(), CPoint(0, 0), 0, Left, false, "0,0"},
        {"right from a merged cell to its right", 3, 3, CRect(0, 1, 2, 2), CPoint(0, 1), End, Right, true, "2,1"},
        {"left from column 2 to the merged cell", 3, 3, CRect(0, 1, 2, 2), CPoint(2, 1), 0, Left, true, "0,1"},
        {"up from row 0", 2, 2, CRect(), CPoint(1, 0), 0, Up, false, "1,0"},
        {"down from the last row", 2, 2, CRect(), CPoint(0, 1), End, Down, false, "0,1"},
    };
    // The merged cell covers columns 0 and 1 of row 1. Right from it therefore skips to column 2,
    // and Left from column 2 reaches grid point (1, 1), which lies in the cell that starts at (0,
    // 1).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs a page of its own, or the next table would be added beside the last
        // one. The old table pointer is of no use until ShowTable sets it again.
        TearDown();
        SetUp();
        ASSERT_NE(ShowTable(c.columns, c.rows, c.merge), nullptr);
        PlaceIn(c.from.x, c.from.y, c.at);
        EXPECT_EQ(Key(c.key), c.handled);
        // Where the key is declined, the expected cell is the starting one: the caret must not
        // have moved.
        EXPECT_EQ(Where(Range().Cursor()), c.cell);
    }
}

TEST_F(EditorTables, TabSelectsTheNeighbouringCellWhole)
{
    struct Case {
        const char* what;
        CPoint from;
        bool shift, control;
        bool handled;
        std::string anchor, cursor;
        // -2 means that the indexes are not compared: Tab was declined and the caret stays where
        // PlaceIn put it.
        int anchorAt, cursorAt;
    } cases[] = {
        {"tab", CPoint(0, 0), false, false, true, "1,0", "1,0", 0, End},
        {"tab at the row's end", CPoint(2, 0), false, false, true, "0,1", "0,1", 0, End},
        {"shift tab", CPoint(1, 1), true, false, true, "0,1", "0,1", 0, End},
        {"tab in the last cell", CPoint(2, 2), false, false, false, "2,2", "2,2", -2, -2},
        {"shift tab in the first cell", CPoint(0, 0), true, false, false, "0,0", "0,0", -2, -2},
        {"ctrl shift tab", CPoint(1, 1), true, true, false, "1,1", "1,1", -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_NE(ShowTable(3, 3), nullptr);
        PlaceIn(c.from.x, c.from.y, 0);
        EXPECT_EQ(Key(Tab, c.shift, c.control), c.handled);
        EXPECT_EQ(Where(Range().Anchor()), c.anchor);
        EXPECT_EQ(Where(Range().Cursor()), c.cursor);
        if (c.anchorAt != -2) {
            // The ends lie on the cell item itself and not in its paragraph. Index 0 to End on
            // that item is how a whole selected cell is expressed.
            EXPECT_TRUE(dynamic_cast<CEditorTableCell*>(Range().Anchor().GetItem()) != nullptr);
            EXPECT_EQ(Range().Anchor().GetIndex(), c.anchorAt);
            EXPECT_EQ(Range().Cursor().GetIndex(), c.cursorAt);
        }
    }
}

// The active cell follows the caret as the render system updates the selection, one cell at a
// time, and goes when the caret leaves the table; a cell activated directly is found too.
TEST_F(EditorTables, TheActiveCellFollowsTheCaretAndGoesWithIt)
{
    ::IBlock* after = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, CRect(100, 800, 900, 900));
    // This block starts at 800, below the table's bottom at 700, and supplies a paragraph outside
    // the table. It is added before ShowTable because that call renders the page.
    EngineTesting::AddText(page, after, {L"after the table"});
    ASSERT_NE(ShowTable(3, 3), nullptr);
    // Counts the flags on the cells themselves; a second cell left active would not show in
    // ActiveCell alone.
    auto activeCells = [&] {
        int count = 0;
        for (CEditorItem* cell = table->First(); cell; cell = cell->Next())
            count += cell->IsActive() ? 1 : 0;
        return count;
    };
    PlaceIn(0, 0, 0);
    // PlaceIn only moves the range, so the active cell has to be brought up to date by hand. The
    // Tabs below go through the system and need no such call.
    system->UpdateControllers(true);
    EXPECT_EQ(table->ActiveCell(), Cell(0, 0));
    system->OnKeyDown(Tab, false, false);
    EXPECT_EQ(table->ActiveCell(), Cell(1, 0));
    EXPECT_EQ(activeCells(), 1);
    system->OnKeyDown(Tab, false, false);
    EXPECT_EQ(table->ActiveCell(), Cell(2, 0));
    EXPECT_EQ(activeCells(), 1);

    std::vector<CEditorParagraph*> paragraphs;
    EditorTesting::Collect(system->Tree(), paragraphs);
    CEditorParagraph* outside = nullptr;
    // Keeps the last paragraph that does not lie in the table, here the one of the text block.
    for (CEditorParagraph* paragraph : paragraphs)
        if (!table->IsItemInside(paragraph))
            outside = paragraph;
    ASSERT_NE(outside, nullptr);
    Range().SetLocation(outside, 0, true, 3);
    system->UpdateControllers(true);
    EXPECT_EQ(table->ActiveCell(), nullptr);
    EXPECT_EQ(activeCells(), 0);
    EXPECT_FALSE(table->IsActive());

    // The caret still stands outside the table, so UpdateActiveArea can find this cell only by its
    // own active flag.
    Cell(1, 1)->Activate(true);
    table->UpdateActiveArea();
    EXPECT_EQ(table->ActiveCell(), Cell(1, 1));
}

TEST_F(EditorTables, ShiftArrowsGrowTheSelectionCellByCell)
{
    ASSERT_NE(ShowTable(3, 3), nullptr);
    // At the end of the word Shift+Right has no character left to take inside the cell, so the
    // selection must grow into the next one.
    PlaceIn(0, 0, End);
    // The anchor stays in (0,0); the cursor enters (1,0) whole at its start.
    EXPECT_TRUE(Key(Right, true));
    EXPECT_EQ(Range().Cursor().GetItem(), Cell(1, 0));
    EXPECT_EQ(Range().Cursor().GetIndex(), 0);
    // Shift+Down in (1,0) with the anchor outside is declined by the cell: the table goes below.
    EXPECT_TRUE(Key(Down, true));
    EXPECT_EQ(Range().Cursor().GetItem(), Cell(1, 1));
    // The whole cell shows as the caret while the cursor stands on it.
    CEditorRange copy = Range();
    EXPECT_TRUE(Cell(1, 1)->GetCaret(&copy));
    EXPECT_EQ(copy.GetCaretRect(), Cell(1, 1)->GetRenderedRect());
    // Left without Shift collapses the block through its top-left cell.
    EXPECT_TRUE(Key(Left));
    // The selection ran from (0,0) to (1,1), so the corner where the caret lands is (0,0).
    EXPECT_TRUE(Range().IsEmpty());
    EXPECT_EQ(Where(Range().Cursor()), "0,0");
}

TEST_F(EditorTables, ControlHomeAndEndGoToTheTableCorners)
{
    ASSERT_NE(ShowTable(3, 3), nullptr);
    // Starts in the middle cell, so that reaching either corner takes a real move.
    PlaceIn(1, 1, 0);
    EXPECT_TRUE(Key(EndKey, false, true));
    EXPECT_EQ(table->CurrentGridPoint(), CPoint(2, 2));
    EXPECT_EQ(Where(Range().Cursor()), "2,2");
    EXPECT_TRUE(Key(Home, false, true));
    EXPECT_EQ(Where(Range().Cursor()), "0,0");
}

TEST_F(EditorTables, AClickOutsideTheWindowSelectsTheRowAndADragSelectsRows)
{
    ASSERT_NE(ShowTable(3, 4), nullptr);
    // A point in the middle column: if the ends turn up in columns 0 and 2, the whole row was
    // taken and not just the cell that was hit.
    const CPoint row3 = table->GridToRender(CRect(1, 3, 2, 4)).CenterPoint();
    EXPECT_TRUE(table->OnLButton(row3, 1, true, true));
    EXPECT_EQ(system->GetSelectionMode(), CRenderSystemX::SM_Line);
    EXPECT_EQ(Range().Anchor().GetItem(), Cell(0, 3));
    EXPECT_EQ(Range().Anchor().GetIndex(), 0);
    EXPECT_EQ(Range().Cursor().GetItem(), Cell(2, 3));
    EXPECT_EQ(Range().Cursor().GetIndex(), End);
    // Dragging up to row 1 with the anchor in row 3 selects rows 1 to 3.
    EXPECT_TRUE(table->OnMouseMove(table->GridToRender(CRect(1, 1, 2, 2)).CenterPoint(), 1));
    EXPECT_EQ(Where(Range().Anchor()), "0,3");
    EXPECT_EQ(Range().Cursor().GetItem(), Cell(2, 1));
    EXPECT_EQ(Range().Cursor().GetIndex(), End);
    // A release always answers true.
    EXPECT_TRUE(table->OnLButton(row3, 0, false, false));
}

TEST_F(EditorTables, AWholeSelectedCellAddsItsGridRectangleToTheRegion)
{
    ASSERT_NE(ShowTable(2, 2), nullptr);
    // Both ends are on the cell item, from 0 to End, the same form that Tab leaves behind.
    Range().Anchor().SetLocation(Cell(1, 0), 0);
    Range().Cursor().SetLocation(Cell(1, 0), End);
    CEditorRange range = Range();
    // GetRange adds its rectangle to the range it is given, so a copy keeps the live selection as
    // it was.
    table->GetRange(&range);
    EXPECT_EQ(range.GetRangeRegion()->GetBoundingRect(), table->GridToRender(CRect(1, 0, 2, 1)));
}

TEST_F(EditorTables, AnUnrecognizedTableTakesNoInput)
{
    ASSERT_NE(ShowTable(2, 2, CRect(), false), nullptr);
    EXPECT_FALSE(table->IsRecognized());
    for (unsigned key : {unsigned(Tab), unsigned(Left), unsigned(Right), unsigned(Up), unsigned(Down), unsigned(Home), 0x41u})
        EXPECT_FALSE(Key(key)) << key;
    EXPECT_FALSE(table->OnChar(L'x'));
    const CPoint inside = table->GridToRender(CRect(1, 1, 2, 2)).CenterPoint();
    EXPECT_TRUE(table->OnLButton(inside, 1, true, false));
    // The cursor goes on the table item as a whole, not into a cell, but the table still remembers
    // which grid point was clicked.
    EXPECT_EQ(Range().Cursor().GetItem(), table);
    EXPECT_EQ(Range().Cursor().GetIndex(), 0);
    EXPECT_EQ(table->CurrentGridPoint(), CPoint(1, 1));
    // With Shift the anchor stays.
    Range().Anchor().SetLocation(system->Tree(), 0);
    EXPECT_TRUE(table->OnLButton(inside, 1 | 4, true, false));
    EXPECT_EQ(Range().Anchor().GetItem(), system->Tree());
    CEditorRange copy = Range();
    // The table answers for the caret but gives an empty rectangle, so there is nothing to show.
    EXPECT_TRUE(table->GetCaret(&copy));
    EXPECT_TRUE(copy.GetCaretRect().IsRectEmpty());
    EXPECT_FALSE(table->OnMouseMove(inside, 1));
}

TEST_F(EditorTables, AGridChangeKeepsTheSelectionOnTheSameGridPoints)
{
    ASSERT_NE(ShowTable(3, 3), nullptr);
    // Cells (0,0) to (2,1) selected; the last column goes.
    Range().Anchor().SetLocation(Paragraph(Cell(0, 0)), 0);
    Range().Cursor().SetLocation(Paragraph(Cell(2, 1)), 1);
    // Two columns of three rows stay, so the table must have 6 cell items after the render.
    PObj::CheckCast<ITableBlock>(tableBlock)->VSeparators()->Remove(2);
    system->RenderItemsNeedToRender();
    ASSERT_EQ(table->ChildrenCount(), 6);
    // The cursor stood in column 2, which is gone, so the selection cannot be kept. It collapses
    // to the start of cell (0,0), on the cell item itself, and Cell looks that item up anew.
    EXPECT_TRUE(Range().IsEmpty());
    EXPECT_EQ(Range().Cursor().GetItem(), Cell(0, 0));
    EXPECT_EQ(Range().Cursor().GetIndex(), 0);
}

// The cell commands change the engine's table block as one undo group; the table's items follow.
TEST_F(EditorTables, CellCommandsChangeTheEngineTableAndUndoRestoresIt)
{
    ASSERT_NE(ShowTable(3, 3), nullptr);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    // Attached only after the table is built, so undo takes back the commands and not the building
    // of the page.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    ITableCells* cells = PObj::CheckCast<ITableBlock>(tableBlock)->Cells();
    struct Case {
        const char* what;
        int type;
        CPoint from, to;  // the cells the selection runs between
        int cellsAfter;
        // Merging n cells leaves 9 - n + 1: two give 8 and four give 6. Joining rows 1 and 2 turns
        // six cells into three, which also leaves 6. The rectangles leave out their right and
        // bottom, so (1, 1, 3, 3) covers columns and rows 1 and 2.
        CRect merged;  // the engine cell at the rectangle's top-left after a merge of cells
    } cases[] = {
        {"merge two cells of a row", CTableCellsModifyCommand::TMT_MergeCells, CPoint(0, 0), CPoint(1, 0), 8, CRect(0, 0, 2, 1)},
        {"merge a block of four", CTableCellsModifyCommand::TMT_MergeCells, CPoint(1, 1), CPoint(2, 2), 6, CRect(1, 1, 3, 3)},
        {"merge the two selected rows", CTableCellsModifyCommand::TMT_MergeRows, CPoint(0, 1), CPoint(0, 2), 6, CRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ends lie inside the words, so even a partly selected text must count as its whole
        // cell.
        Range().Anchor().SetLocation(Paragraph(Cell(c.from.x, c.from.y)), 0);
        Range().Cursor().SetLocation(Paragraph(Cell(c.to.x, c.to.y)), 1);
        // Everything the command changes falls into one group, so the single Undo below must bring
        // back all 9 cells. Without that the next case would start from a merged table.
        stack->BeginGroup();
        CTableCellsModifyCommand command(&Range(), c.type, system.get());
        EXPECT_TRUE(system->ExecuteCommand(command));
        stack->EndGroup();
        // The command changes the engine's block; the items are compared with it only after this
        // render. Undo below needs a render of its own for the same reason.
        system->RenderItemsNeedToRender();
        ASSERT_EQ(command.Tables().Size(), 1);
        EXPECT_EQ(cells->Count(), c.cellsAfter);
        EXPECT_EQ(table->ChildrenCount(), c.cellsAfter);
        if (!c.merged.IsRectEmpty()) {
            EXPECT_EQ(cells->Item(cells->IndexAt(c.merged.TopLeft()))->GetGridRect(), c.merged);
        }
        // The caret stays in the table, on a cell item that exists.
        EXPECT_NE(Where(Range().Cursor()), "-");
        stack->Undo();
        system->RenderItemsNeedToRender();
        EXPECT_EQ(cells->Count(), 9);
        EXPECT_EQ(table->ChildrenCount(), 9);
    }
    // A selection outside every table changes nothing and is not handled.
    Range().SetLocation(system->Tree(), 0, true, 3);
    CTableCellsModifyCommand none(&Range(), CTableCellsModifyCommand::TMT_MergeCells, system.get());
    EXPECT_FALSE(system->ExecuteCommand(none));
    EXPECT_EQ(cells->Count(), 9);
    EXPECT_TRUE(RaisesInternalError([&] { CTableCellsModifyCommand command(&Range(), 1, nullptr); }));
    // The stack is local to this test while the page belongs to the fixture, so the page lets go
    // of it here.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
}

// A rendered table whose grid lost a cell: 2 x 2 lines of 1,000 twips, no cell at (1, 1).
class CHoledTable : public EditorTesting::CItemFace<TextRendering::IRenderedTable>, public TextRendering::IRenderedPageElement {
public:
    // A cell without a page element.
    class CEmptyCell : public EditorTesting::CItemFace<TextRendering::IRenderedTextTableCell> {
    public:
        // One grid step is 1,000 twips: the cell at grid (1, 0, 2, 1) gets the rectangle (1000, 0,
        // 2000, 1000).
        explicit CEmptyCell(const CRect& grid) : grid(grid) { rect = CRect(grid.left * 1000, grid.top * 1000, grid.right * 1000, grid.bottom * 1000); }
        CRect GetGridRect() const override { return grid; }
        // With no page element there is no paragraph inside, so the test puts the range on the
        // cell items themselves.
        PObj::CPtr<TextRendering::IRenderedPageElement> GetPageElement() const override { return {}; }
        PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
        int GetBackgroundColor() const override { return -1; }
        CRect grid;
    };
    CHoledTable()
    {
        rect = CRect(0, 0, 2000, 2000);
        // The order sets the cell indexes: 0 is top left, 1 top right, 2 bottom left. The test
        // picks its cells by these numbers.
        for (const CRect& grid : {CRect(0, 0, 1, 1), CRect(1, 0, 2, 1), CRect(0, 1, 1, 2)})
            cells.push_back(PObj::CPtr<TextRendering::IRenderedTableCell>(new CEmptyCell(grid)));
    }
    int GetCellsCount() const override { return static_cast<int>(cells.size()); }
    // An index past the three cells throws instead of reading beyond the vector.
    PObj::CPtr<TextRendering::IRenderedTableCell> GetCell(int index) const override { return cells.at(static_cast<size_t>(index)); }
    // Two rows need three lines, at 0, 1000 and 2000. The lines describe a full 2 x 2 grid
    // although only three cells exist.
    int GetHorzLinesCount() const override { return 3; }
    int GetVertLinesCount() const override { return 3; }
    int GetLineY(int index) const override { return index * 1000; }
    int GetLineX(int index) const override { return index * 1000; }
    int GetHorzSeparatorType(int, int) const override { return 2; }
    int GetVertSeparatorType(int, int) const override { return 2; }
    int FindCellIndex(const CPoint& point) const override
    {
        for (size_t i = 0; i < cells.size(); i++)
            if (cells[i]->GetGridRect().PtInRect(point))
                return static_cast<int>(i);
        // The answer for grid point (1, 1), which no cell covers. The table has to cope with it
        // for keys, clicks and drawing.
        return -1;
    }
    int GetKind() const override { return PEK_Table; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return {}; }
    std::vector<PObj::CPtr<TextRendering::IRenderedTableCell>> cells;
};

TEST_F(EditorTables, AGridThatLostACellDeclinesInputThere)
{
    PObj::CPtr<CHoledTable> holed(new CHoledTable);
    // This item stands outside the system's tree, so the test creates it and takes it down itself.
    auto item = std::make_unique<CEditorTable>(system.get(), holed.Ptr());
    item->Create();
    table = item.get();
    ASSERT_EQ(table->ChildrenCount(), 3);
    CEditorItem* topRight = table->Child(1);
    CEditorItem* bottomLeft = table->Child(2);
    struct Case {
        const char* what;
        CEditorItem* from;
        unsigned key;
        bool shift;
    } cases[] = {
        {"right into the hole", topRight, Right, false},
        {"down into the hole", topRight, Down, false},
        {"tab into the hole", bottomLeft, Tab, false},
        {"control end at the hole", bottomLeft, EndKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range().SetLocation(c.from, 0, true, 3);
        // Starts as true so that a key handler that raised an error would not pass for one that
        // declined.
        bool handled = true;
        EXPECT_FALSE(RaisesInternalError([&] { handled = Key(c.key, c.shift, c.key == EndKey); }));
        EXPECT_FALSE(handled);
    }
    // The middle of the empty place, whose sides run from 1000 to 2000.
    const CPoint hole(1500, 1500);
    EXPECT_FALSE(table->OnLButton(hole, 1, true, false));
    EXPECT_FALSE(table->OnLButton(hole, 1, true, true));  // the row has no last cell
    EXPECT_EQ(table->FindItemByPoint(hole), nullptr);
    // Over the hole the table has no cell to ask, so the pointer is the viewport's default.
    EXPECT_EQ(table->GetCursor(hole), system->ViewportSystem()->GetDefaultCursor());
    CCanvas canvas(100, 100);
    EXPECT_FALSE(RaisesInternalError([&] { table->Draw(canvas.Context(), EDL_All, CRect(0, 0, 1 << 20, 1 << 20)); }));
    // The range still points to a cell of this item and must let go of it before the item is
    // deleted. The table pointer is cleared because it would outlive the item.
    Range().Reset();
    item->Delete();
    table = nullptr;
}

// The colour behind a cell's paragraph: none of the paragraph, the cell's or the block's own, so
// the editor's background; a block colour of its own shows through.
TEST_F(EditorTables, TheBackgroundBehindACellsParagraphIsTheEditorsWithoutColoursOfTheirOwn)
{
    // Set before the table is shown; the distinct value lets the result be traced back to the
    // settings.
    settings->SetBackgroundColor(0x123456);
    ASSERT_NE(ShowTable(2, 2), nullptr);
    CEditorParagraph* paragraph = Paragraph(Cell(1, 1));
    ASSERT_NE(paragraph, nullptr);
    CGetParentBackgroundColorCommand command(settings);
    EXPECT_TRUE(command.Execute(paragraph));
    EXPECT_EQ(command.GetBackgroundColor(), 0x123456u);
    EXPECT_TRUE(RaisesInternalError([&] { CGetParentBackgroundColorCommand none(nullptr); }));
}

// What the selected cells allow: two cells of a row merge but do not split; a merged cell alone
// splits but does not merge.
TEST_F(EditorTables, TheSelectedCellsTellWhichTableOperationsAreOffered)
{
    struct Case {
        const char* what;
        CRect merge;
        CPoint from, to;
        uint32_t operations;
        // In the second case both ends are in the same cell at 0 and 1, so one character is
        // selected and it is no mere caret. That single cell must still offer the split.
        bool notCaret;  // a character of the cell is selected in both
    } cases[] = {
        {"two cells of a row", CRect(), CPoint(0, 0), CPoint(1, 0), CEditorTableCurrentParams::TO_MergeCells, true},
        {"a merged cell alone", CRect(0, 0, 2, 1), CPoint(0, 0), CPoint(0, 0), CEditorTableCurrentParams::TO_SplitCells, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_NE(ShowTable(3, 3, c.merge), nullptr);
        Range().Anchor().SetLocation(Paragraph(Cell(c.from.x, c.from.y)), 0);
        Range().Cursor().SetLocation(Paragraph(Cell(c.to.x, c.to.y)), 1);
        CGetSelectionCurrentParamsCommand command(&Range());
        system->ExecuteCommand(command);
        // Only the two lowest bits are compared; the params may offer other operations as well.
        EXPECT_EQ(command.GetTableCurrentParams().Operations & 3u, c.operations);
        EXPECT_TRUE(command.GetSelectionCurrentParams().Has(CEditorSelectionCurrentParams::SI_Table));
        EXPECT_EQ(command.GetSelectionCurrentParams().Has(CEditorSelectionCurrentParams::SI_NotCaret), c.notCaret);
    }
}

// --- drawing ----------------------------------------------------------------------------------------

class EditorTableDrawing : public EditorTables {
protected:
    // The table drawn on a white canvas of the page's visible size.
    std::unique_ptr<CCanvas> DrawTable() const
    {
        // Each call makes a new canvas, so a test can draw on screen and for the printer and
        // compare the two.
        auto canvas = std::make_unique<CCanvas>(1000, 1400);
        table->Draw(canvas->Context(), EDL_All, CRect(0, 0, 1 << 20, 1 << 20));
        return canvas;
    }
    // The middle pixel of a grid segment, in visible units.
    CPoint HorizontalSegment(int x, int y) const
    {
        // The rectangle has no height, so it is the line above row y itself. (0, 1) gives the
        // middle of the line between rows 0 and 1 under column 0, away from the crossings.
        const CRect r = Visible(table->GridToRender(CRect(x, y, x + 1, y)));
        return CPoint((r.left + r.right) / 2, r.top);
    }
};

TEST_F(EditorTableDrawing, SeparatorColoursFollowTheirTypeAndThePrinter)
{
    ASSERT_NE(ShowTable(2, 2), nullptr);
    struct Case {
        int type;
        bool printing;
        uint32_t colour;
    } cases[] = {{0, false, GetSysColor(8)}, {2, false, GetSysColor(8)}, {1, false, 0xC0C0C0}, {1, true, 0xFFFFFF}, {0, true, GetSysColor(8)}};
    for (const Case& c : cases)
        EXPECT_EQ(table->drawGetSeparatorColor(c.type, c.printing), c.colour) << c.type << c.printing;
}

TEST_F(EditorTableDrawing, TheGridIsDrawnAndOnlyAllLayersAreAccepted)
{
    ASSERT_NE(ShowTable(2, 2), nullptr);
    std::unique_ptr<CCanvas> canvas = DrawTable();
    const CPoint middle = HorizontalSegment(0, 1);
    const uint32_t expected = table->drawGetSeparatorColor(table->Table()->GetHorzSeparatorType(1, 0), false);
    // Swaps the red and blue bytes, since the table gives a COLORREF and the canvas 0xRRGGBB:
    // 0x0000FF would become 0xFF0000.
    const uint32_t rgb = ((expected & 0xFF) << 16) | (expected & 0xFF00) | ((expected >> 16) & 0xFF);
    EXPECT_EQ(canvas->At(middle.x, middle.y), rgb);
    // A parent drawing a table layer by layer is an error.
    CCanvas small(10, 10);
    EXPECT_TRUE(RaisesInternalError([&] { table->Draw(small.Context(), EDL_Text, CRect(0, 0, 10, 10)); }));
}

TEST_F(EditorTableDrawing, TheActiveCellIsDrawnLastWithABlackFrame)
{
    ASSERT_NE(ShowTable(2, 2), nullptr);
    Cell(1, 1)->Activate(true);
    table->UpdateActiveArea();
    ASSERT_EQ(table->ActiveCell(), Cell(1, 1));
    std::unique_ptr<CCanvas> canvas = DrawTable();
    const CRect frame = Visible(table->ActiveCellRect());
    // Taken at the middle of the bottom and right edges, away from the corners and from the cell's
    // text.
    EXPECT_EQ(canvas->At((frame.left + frame.right) / 2, frame.bottom), 0x000000u);
    EXPECT_EQ(canvas->At(frame.right, (frame.top + frame.bottom) / 2), 0x000000u);
    // Printing: the cell in its place, no frame; type 1 would be white.
    system->SetPrinting(true);
    std::unique_ptr<CCanvas> printed = DrawTable();
    // Printing is switched off right after the drawing, so the rest of the test sees the screen
    // mode again.
    system->SetPrinting(false);
    EXPECT_NE(printed->At(frame.right, (frame.top + frame.bottom) / 2), 0x000000u);
}

TEST_F(EditorTableDrawing, AnUnrecognizedTableShowsALightGridOnScreenOnly)
{
    ASSERT_NE(ShowTable(2, 2, CRect(), false), nullptr);
    std::unique_ptr<CCanvas> canvas = DrawTable();
    const CPoint middle = HorizontalSegment(0, 1);
    // All three bytes are equal, so this grey reads the same as a COLORREF and as a pixel, and no
    // swap is needed.
    EXPECT_EQ(canvas->At(middle.x, middle.y), 0xC0C0C0u);
    system->SetPrinting(true);
    std::unique_ptr<CCanvas> printed = DrawTable();
    system->SetPrinting(false);
    // The whole canvas is searched, so neither the grid nor anything else of the table may appear
    // on paper.
    EXPECT_FALSE(printed->HasInk(CRect(0, 0, 1000, 1400)));
}

TEST_F(EditorTableDrawing, CellBackgroundsInPlainModeOnlyWithTheParagraphBackgroundFlag)
{
    struct Case {
        uint32_t flags;
        // Both cases leave out the 0x1 that ShowTable passes by default, so the table is shown
        // without its saved layout; only the 0x100 differs between them.
        bool filled;
    } cases[] = {{0x0, false}, {0x100, true}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Set after SetUp, which starts every case afresh, and before the table is shown. Green
        // has the same value in both byte orders.
        settings->SetBackgroundColor(0x00FF00);  // green, so that a fill shows
        ASSERT_NE(ShowTable(2, 2, CRect(), true, c.flags), nullptr);
        ASSERT_FALSE(table->IsSavingTableLayout());
        std::unique_ptr<CCanvas> canvas = DrawTable();
        const CRect cell = Visible(table->GridToRender(CRect(0, 0, 1, 1)));
        // Three pixels in from the bottom-left corner lies clear of the grid lines. The comparison
        // works both ways: without the flag this pixel must not be green.
        EXPECT_EQ(canvas->At(cell.left + 3, cell.bottom - 3) == 0x00FF00u, c.filled) << c.flags;
    }
}

}  // namespace
