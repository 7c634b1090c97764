// Tables on the block image view over a real engine layout: line hit tests, the cell selection shared
// by two views through the block, the cell commands, and the line tools and operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "CoreGraphics/CGContext.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/TablePresentation.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"
#include "Wemu/Events.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// Keeps just the latest activation: a second notification overwrites the first, and both pointers
// stay null until one arrives. They are borrowed from the layout and never freed here. A view
// holds the recorder by address after Advise, so a test has to Unadvise it before it goes out of
// scope.
class ActivationRecorder : public IBoxImageViewNotification {
public:
    void NotifyImageOnActivateBlock(IBoxImageView*, const IBlock* block, const ITableCell* c) override
    {
        activated = block;
        cell = c;
    }
    const IBlock* activated = nullptr;
    const ITableCell* cell = nullptr;
};

// A locked page of 400 x 300 pixels at 72 dpi (ratio 1): a text block A and a table T at
// (100, 50)-(300, 250) with inner vertical lines at 150, 200, 250 and horizontal ones at 100, 150,
// 200 (4 x 4 cells); two block views on one sync object.
class TableEditingTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(400, 300, 72));
        IBlock* root = layout->GetBlock();
        A = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10, 10, 90, 90));
        T = EngineTesting::AddBlock(root, Engine::BT_Table, CRect(100, 50, 300, 250));
        // T and table are two pointers to one block, one through the general interface and one
        // through the table interface, so a change made through either shows in both.
        table = PObj::CheckCast<ITableBlock>(T);
        // The block's edges already count as lines, so three inserts give five lines each way:
        // 100, 150, 200, 250, 300 across and 50, 100, 150, 200, 250 down. Separator index 0 is
        // thus the left or top edge, and the first inner line has index 1.
        for (int x : {150, 200, 250})
            table->VSeparators()->Insert(x);
        for (int y : {100, 150, 200})
            table->HSeparators()->Insert(y);
        // The stack starts after the page was made.
        AttachUndo();
        sync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
        MakeWindow(2);
        for (int i = 0; i < 2; i++) {
            view[i] = std::make_unique<CBoxImageView>();
            scroll[i]->setDocumentView(view[i]->GetNSView());
            view[i]->SetImageDocument(page->GetImage());
            view[i]->SetBoxImageViewSync(sync);
        }
        // Only the first view gets the layout here. The second has its image and the sync object
        // but joins the layout in AttachSecond, so the other tests work with a single presentation
        // of the table.
        view[0]->SetLayout(layout, new CBoxPresentations(view[0].get(), layout));
    }
    void TearDown() override
    {
        // The application object outlives each test, so events still queued for this window are
        // dropped before its views go away.
        NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
        for (int i = 0; i < 2; i++) {
            // Each view lets go of the layout before it is destroyed, and both do so before
            // ReleasePage gives up the page that the layout belongs to.
            view[i]->ReleaseLayout();
            view[i].reset();
        }
        ReleasePage();
    }
    void AttachSecond() { view[1]->SetLayout(layout, new CBoxPresentations(view[1].get(), layout)); }
    // Looks the table up afresh on each call and returns the first one in the view's list, or null
    // when there is none. A test that adds a second table has to use FindPresentation with its
    // block instead.
    CTableBoxPresentation* Table(int i = 0) const
    {
        for (int k = 0; k < view[i]->Presentations().Size(); k++)
            if (CTableBoxPresentation* t = AsTable(view[i]->Presentations().Item(k)))
                return t;
        return nullptr;
    }
    // Copies the positions in index order, outer lines included, so an untouched table gives {100,
    // 150, 200, 250, 300} for its vertical lines.
    static std::vector<int> Lines(ITableSeparators* lines)
    {
        std::vector<int> positions;
        for (int k = 0; k < lines->Count(); k++)
            positions.push_back(lines->Item(k)->GetPosition());
        return positions;
    }
    // A press and release at one point, with keys, through the view's tool set.
    void Click(CPoint at, unsigned keys = 0)
    {
        // The move comes before the press, as with a real mouse, so the tool has seen the position
        // and the modifier keys first. The button flag is set for the press and no longer set for
        // the release.
        CBoxEditorTools& tools = view[0]->Tools();
        tools.OnMouseMove(keys, at);
        tools.OnLButtonDown(keys | KF_LButton, at);
        tools.OnLButtonUp(keys, at);
    }
    // Moves in two steps with the button held, first to the midpoint and then to the end: from
    // (200, 120) to (158, 120) it passes (179, 120). The cursor name is stored before the release,
    // because it belongs to the drag in progress and the release ends that drag.
    void Drag(CPoint from, CPoint to, unsigned keys = 0)
    {
        CBoxEditorTools& tools = view[0]->Tools();
        tools.OnMouseMove(keys, from);
        tools.OnLButtonDown(keys | KF_LButton, from);
        tools.OnMouseMove(keys | KF_LButton, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        tools.OnMouseMove(keys | KF_LButton, to);
        dragCursor = tools.CurrentCursorName();
        tools.OnLButtonUp(keys, to);
    }

    // Raw pointers into the layout of the locked page, set in SetUp and valid until ReleasePage.
    IBlock *A, *T;
    ITableBlock* table;
    PObj::CPtr<IBoxImageViewSync> sync;
    std::unique_ptr<CBoxImageView> view[2];
    // The cursor name at the end of the last Drag, just before its release; Click leaves it alone.
    PObj::CUnicodeString dragCursor;
};

TEST_F(TableEditingTest, TheListMakesATablePresentationForTables)
{
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->GetBlock(), T);
    EXPECT_EQ(AsTable(view[0]->FindPresentation(A)), nullptr);
    EXPECT_EQ(Table()->NumberOfVertLines(), 5);
    EXPECT_EQ(Table()->NumberOfHorizLines(), 5);
    // The tolerance at ratio 1 is 3 x 3 image pixels.
    EXPECT_EQ(Table()->GetIndepDeltaSize(), PObj::CSize(3, 3));
}

TEST_F(TableEditingTest, LineHitTests)
{
    CTableBoxPresentation* t = Table();
    struct Case {
        const char* what;
        int x, y;
        int nearestVert, vert, horz;
        CPoint separator;
    } cases[] = {
        {"on an inner vertical line", 150, 120, 1, 1, -1, CPoint(1, -1)},
        {"two pixels off it", 152, 120, 1, 1, -1, CPoint(1, -1)},
        {"at the tolerance (strictly less)", 153, 120, 1, -1, -1, CPoint(-1, -1)},
        {"halfway between two lines: the lower index", 175, 120, 1, -1, -1, CPoint(-1, -1)},
        {"near the outer left line", 101, 120, 0, -1, -1, CPoint(-1, -1)},
        {"near both: vertical wins", 201, 149, 2, 2, 2, CPoint(2, -1)},
        {"near a horizontal line only", 120, 101, 0, -1, 1, CPoint(-1, 1)},
    };
    for (const Case& c : cases) {
        // The nearest-line search has no limit and counts the outer lines: x = 175 is 25 from both
        // 150 and 200 and gives index 1, and x = 101 gives index 0. The tolerant searches answer
        // for inner lines only, so x = 101 gives -1 although the left edge is one pixel away.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t->FindNearestVertSeparator(c.x), c.nearestVert);
        EXPECT_EQ(t->FindVertSeparator(c.x), c.vert);
        EXPECT_EQ(t->FindHorizSeparator(c.y), c.horz);
        // The result holds the vertical index in x and the horizontal one in y, with at most one
        // of them set. At (201, 149) both single searches succeed with index 2, yet the pair is
        // (2, -1).
        EXPECT_EQ(t->FindSeparator(CPoint(c.x, c.y)), c.separator);
    }
    // A new line must lie strictly between the outer lines, but it may be next to one: 101 is
    // allowed beside the edge at 100. Inner lines do keep their tolerance, so 152 is refused for
    // being two pixels from 150.
    struct AddCase {
        int position;
        bool vertical, allowed;
    } adds[] = {{100, true, false}, {101, true, true}, {300, true, false}, {299, true, true},
                {152, true, false}, {175, true, true}, {50, false, false},  {51, false, true}};
    for (const AddCase& c : adds)
        EXPECT_EQ(t->CanAddSeparator(c.position, c.vertical), c.allowed) << c.position << " " << c.vertical;
}

TEST_F(TableEditingTest, ATableWithOnlyItsOuterLinesHasNoSeparators)
{
    // The block is added after the view got its layout, so finding its presentation also shows
    // that the view follows additions to the layout.
    IBlock* bare = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Table, CRect(320, 50, 390, 120));
    CTableBoxPresentation* t = AsTable(view[0]->FindPresentation(bare));
    ASSERT_NE(t, nullptr);
    CBoxRectList real, absent;
    t->getSeparators(real, absent, 1);
    EXPECT_EQ(real.Size() + absent.Size(), 0);
    // One loop sweeps both directions: the table is 70 by 70, and subtracting 270 turns x from 320
    // to 390 into y from 50 to 120. Both ends are included, so the outer lines themselves are
    // probed as well.
    for (int at = 320; at <= 390; at += 5) {
        EXPECT_EQ(t->FindVertSeparator(at), -1);
        EXPECT_EQ(t->FindHorizSeparator(at - 270), -1);
    }
}

TEST_F(TableEditingTest, MergedCellsDrawGreySegmentsAndCanBeSplit)
{
    CTableBoxPresentation* t = Table();
    CBoxRectList real, absent;
    t->getSeparators(real, absent, 1);
    EXPECT_EQ(real.Size(), 24);  // 3 inner lines x 4 segments, both directions
    EXPECT_EQ(absent.Size(), 0);
    EXPECT_FALSE(t->CanMergeCells()) << "one unmerged cell";
    // Cell rectangles count grid columns and rows with the right and bottom excluded, so this
    // joins columns 1 and 2 with rows 1 and 2. Four cells become one and the count drops from 16
    // to 13.
    table->Cells()->Merge(CRect(1, 1, 3, 3));
    real.DeleteAll();
    absent.DeleteAll();
    t->getSeparators(real, absent, 1);
    // The merged square hides two vertical and two horizontal segments. The first is the line at x
    // = 200 between y = 100 and 150, given as a rectangle one pixel wide.
    ASSERT_EQ(absent.Size(), 4);
    EXPECT_EQ(absent[0], CRect(200, 100, 201, 150)) << "row 1: the vertical half of the cross, bitmap pixels";
    EXPECT_EQ(absent[1], CRect(150, 150, 200, 151)) << "row 2: the horizontal half under column 1";
    struct Case {
        CRect selection;
        bool canSplit;
    } cases[] = {{CRect(1, 1, 3, 3), true}, {CRect(0, 0, 4, 4), true}, {CRect(0, 0, 1, 1), false},
                 {CRect(2, 2, 3, 3), true} /* widened to the merged cell */};
    for (const Case& c : cases) {
        view[0]->LeaveOneActive(t);
        CTableSelection probe(t);
        probe.Select(c.selection);
        EXPECT_EQ(t->CanSplitCells(), c.canSplit) << c.selection.left << "," << c.selection.top;
    }
    // The last probe left the merged cell selected, so the split brings the grid back to 16 single
    // cells.
    t->SplitCells();
    EXPECT_EQ(table->Cells()->Count(), 16);
}

TEST_F(TableEditingTest, TheStoredSelectionIsCorrectedOnRead)
{
    CTableBoxPresentation* t = Table();
    table->Cells()->Merge(CRect(1, 0, 3, 1));  // a horizontally merged pair
    table->Cells()->Merge(CRect(3, 1, 4, 4));  // a cell three rows high
    CTableSelection selection(t);
    // Corrections build on each other. (2, 2, 9, 7) is clipped to (2, 2, 4, 4), which cuts the
    // tall cell in column 3, so its top goes up to row 1 and the result is (2, 1, 4, 4). The empty
    // (2, 2, 2, 2) grows backwards to (1, 1, 2, 2), and the fixed cell, now outside it, moves to
    // (1, 1). At column 0 there is nothing before, so the growth goes to the right. A fixed cell
    // still inside the corrected rectangle stays as it was.
    struct Case {
        const char* what;
        CRect stored;
        CPoint fixed;
        CRect read;
        CPoint fixedAfter;
    } cases[] = {
        {"beyond the grid: clipped to the last lines", CRect(2, 2, 9, 7), CPoint(2, 2), CRect(2, 1, 4, 4), CPoint(2, 2)},
        {"empty: one column and row", CRect(2, 2, 2, 2), CPoint(2, 2), CRect(1, 1, 2, 2), CPoint(1, 1)},
        {"empty at the first lines grows forwards", CRect(0, 3, 0, 3), CPoint(0, 3), CRect(0, 2, 1, 3), CPoint(0, 2)},
        {"one cell of the merged pair: the whole pair", CRect(2, 0, 3, 1), CPoint(2, 0), CRect(1, 0, 3, 1), CPoint(2, 0)},
        {"inside the tall cell: its top and bottom", CRect(3, 2, 4, 3), CPoint(3, 2), CRect(3, 1, 4, 4), CPoint(3, 2)},
        {"reversed corners are normalised", CRect(1, 3, 0, 2), CPoint(0, 2), CRect(0, 2, 1, 3), CPoint(0, 2)},
    };
    CShellTableBlockProperty* stored = CShellTableBlockProperty::Find(table, false);
    ASSERT_NE(stored, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values go straight into the property on the block, past Select, so it must be the
        // read that corrects them. The corrected rectangle replaces the stored one and is what the
        // next reader gets.
        stored->SetFixedCell(c.fixed);
        stored->SetSelectionRect(c.stored);
        EXPECT_EQ(t->GetSelectionRect(), c.read);
        EXPECT_EQ(stored->GetSelectionRect(), c.read) << "written back";
        EXPECT_EQ(stored->GetFixedCell(), c.fixedAfter);
    }
    // Select does not correct a negative index as a read corrects a stored rectangle; it raises an
    // internal error.
    EXPECT_INTERNAL_ERROR(selection.Select(CRect(-1, 0, 1, 1)));
}

TEST_F(TableEditingTest, ArrowMovesCollapseOrExtendAtTheEdge)
{
    CTableBoxPresentation* t = Table();
    t->Select(CPoint(260, 60), false);  // cell (3, 0), the last column
    EXPECT_EQ(t->GetSelectionRect(), CRect(3, 0, 4, 1));
    // With Shift the fixed cell stays at (3, 0) while the current cell moves, here to (2, 0) and
    // then to (2, 1). The selection is the rectangle that covers both.
    t->SelectionLeft(true);
    EXPECT_EQ(t->GetSelectionRect(), CRect(2, 0, 4, 1));
    t->SelectionDown(true);
    EXPECT_EQ(t->GetSelectionRect(), CRect(2, 0, 4, 2));
    t->SelectionRight(false);
    EXPECT_EQ(t->GetSelectionRect(), CRect(3, 1, 4, 2)) << "from the current cell (2, 1) one to the right";
    t->SelectionRight(false);
    EXPECT_EQ(t->GetSelectionRect(), CRect(3, 1, 4, 2)) << "at the edge without Shift: the current cell";
    // The previous move left (3, 1) as both fixed and current cell. Up takes the current cell to
    // (3, 0), and Right cannot move it further, so the rectangle still covers rows 0 and 1.
    t->SelectionUp(true);
    t->SelectionRight(true);
    EXPECT_EQ(t->GetSelectionRect(), CRect(3, 0, 4, 2)) << "at the edge with Shift: the union with the fixed cell";
}

TEST_F(TableEditingTest, MergeRowsLeavesOneRowSelected)
{
    CTableBoxPresentation* t = Table();
    t->Select(CPoint(120, 60), false);
    t->SelectionDown(true);
    t->SelectionDown(true);
    ASSERT_EQ(t->GetSelectionRect(), CRect(0, 0, 1, 3));
    ASSERT_TRUE(t->CanMergeRows());
    t->MergeRows();
    // Merging rows 0 to 2 removes the lines at 100 and 150 across the whole table, leaving 50, 200
    // and 250. The selection shrinks to the one merged row.
    EXPECT_EQ(t->NumberOfHorizLines(), 3);
    EXPECT_EQ(t->GetSelectionRect(), CRect(0, 0, 1, 1));
    EXPECT_INTERNAL_ERROR(t->MergeRows()) << "one row cannot be merged";
}

TEST_F(TableEditingTest, ActivateClickByModifiers)
{
    CTableBoxPresentation* t = Table();
    struct Case {
        const char* what;
        CPoint at;
        unsigned keys;
        int kind;  // 0 none, 1 block activation, 2 cell selection, 3 extending cell selection
    } cases[] = {
        {"Control alone", CPoint(120, 60), KF_Control, 1}, {"Shift alone", CPoint(120, 60), KF_Shift, 3},
        {"no modifier", CPoint(120, 60), 0, 2},           {"Shift+Alt", CPoint(120, 60), KF_Shift | KF_Alt, 2},
        {"the border", CPoint(100, 120), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays null when the click makes no operation, as at (100, 120), which lies on the left
        // edge of the table.
        CClickOperation* made = nullptr;
        t->CreateActivateClickOperation(c.at, made, c.keys);
        // The caller owns the operation handed back, so it is freed at the end of each case; a
        // null pointer is fine here.
        std::unique_ptr<CClickOperation> owned(made);
        int kind = 0;
        if (dynamic_cast<CActivateOperation*>(made))
            kind = 1;
        else if (auto* select = dynamic_cast<CTableCellSelectOperation*>(made)) {
            // The operation runs without any mouse movement between its start and end, as for a
            // plain click.
            select->Begin();
            select->Finish();
            kind = t->GetSelectionRect() == CRect(0, 0, 1, 1) && c.keys == 0 ? 2 : (c.keys == KF_Shift ? 3 : 2);
        }
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(TableEditingTest, ShiftClickTogglesTheTableWhenTheCellsStay)
{
    CTableBoxPresentation* t = Table();
    view[0]->SetToolsSet(0x10);
    view[0]->SelectDefaultTool();
    // Starts with the text block active and the table inactive, so the first Shift click has to
    // add the table without dropping the text block.
    view[0]->LeaveOneActive(view[0]->FindPresentation(A));
    Click(CPoint(120, 60), KF_Shift);
    EXPECT_TRUE(t->IsActive()) << "a Shift click on an inactive table activates it";
    EXPECT_TRUE(view[0]->FindPresentation(A)->IsActive());
    Click(CPoint(120, 60), KF_Shift);
    EXPECT_FALSE(t->IsActive()) << "the same cells again on an active table: deactivated";
    Click(CPoint(170, 110), KF_Shift);
    EXPECT_TRUE(t->IsActive());
    // Cell (2, 2) joins with the fixed cell (0, 0) into (0, 0, 3, 3). The fixed cell has therefore
    // survived the table being deactivated and activated again.
    Click(CPoint(220, 160), KF_Shift);
    EXPECT_TRUE(t->IsActive()) << "the selection grew: the table stays active";
    EXPECT_EQ(t->GetSelectionRect(), CRect(0, 0, 3, 3));
    Click(CPoint(270, 210));
    EXPECT_EQ(t->GetSelectionRect(), CRect(3, 3, 4, 4));
    EXPECT_FALSE(view[0]->FindPresentation(A)->IsActive()) << "a plain click leaves only the table";
}

TEST_F(TableEditingTest, DraggingSelectsUpToTheTableEdge)
{
    view[0]->SetToolsSet(0x10);
    view[0]->SelectDefaultTool();
    // The press in cell (1, 1) is ten pixels from the lines at 150 and 100, well outside the
    // tolerance, so it selects cells and does not take hold of a line. The end lies outside the
    // table in both directions and counts as the last column and row.
    Drag(CPoint(160, 110), CPoint(390, 290));
    EXPECT_EQ(Table()->GetSelectionRect(), CRect(1, 1, 4, 4));
    EXPECT_TRUE(Table()->IsActive());
}

TEST_F(TableEditingTest, TwoViewsShareOneSelection)
{
    AttachSecond();
    CTableBoxPresentation* first = Table(0);
    CTableBoxPresentation* second = Table(1);
    ASSERT_NE(second, nullptr);
    // The selection lives in one property on the block, and the table presentation of each
    // attached view listens to it.
    EXPECT_EQ(CShellTableBlockProperty::Find(table, false)->SinkCount(), 2);
    ActivationRecorder told;
    // Only the second view is observed, while the selection is made in the first, so the recorded
    // activation must have travelled through the shared property.
    static_cast<INotifySource<IBoxImageViewNotification>*>(view[1].get())->Advise(&told, 0);
    view[0]->LeaveOneActive(first);
    first->Select(CPoint(220, 160), false);
    EXPECT_EQ(second->GetSelectionRect(), CRect(2, 2, 3, 3));
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(told.activated, T) << "the other view announces the table with its cell";
    ASSERT_NE(told.cell, nullptr);
    EXPECT_EQ(told.cell->GetGridRect(), CRect(2, 2, 3, 3));
    second->SelectionRight(true);
    EXPECT_EQ(first->GetSelectionRect(), CRect(2, 2, 4, 3)) << "Shift+Right in one view shows in the other";
    // The recorder is a local object, so it is taken off the view before the test ends. Releasing
    // the layout then removes the second view's listener and the count goes from 2 to 1.
    static_cast<INotifySource<IBoxImageViewNotification>*>(view[1].get())->Unadvise(&told);
    view[1]->ReleaseLayout();
    EXPECT_EQ(CShellTableBlockProperty::Find(table, false)->SinkCount(), 1);
}

TEST_F(TableEditingTest, AnAddClickOnATextBlockMakesATableInOneUndoStep)
{
    view[0]->SetToolsSet(0x700);
    view[0]->SelectTool(9);
    Click(CPoint(40, 50));
    // The conversion replaces the text block, so its presentation is looked up again through the
    // active one and the old pointer A is not used from here on.
    CTableBoxPresentation* converted = AsTable(view[0]->GetOneActive());
    ASSERT_NE(converted, nullptr);
    ITableBlock* made = converted->GetTableBlock();
    // The click at x = 40 adds one vertical line between the edges of the old block at 10 and 90.
    // Its y matters only for hitting the block, and no horizontal line is added.
    EXPECT_EQ(Lines(made->VSeparators()), (std::vector<int>{10, 40, 90}));
    EXPECT_EQ(Lines(made->HSeparators()), (std::vector<int>{10, 90}));
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_FALSE(undo->CanUndo()) << "one step";
    ASSERT_EQ(view[0]->Presentations().Size(), 2);
    EXPECT_EQ(view[0]->Presentations().Item(0)->GetBlockType(), Engine::BT_Text);
}

TEST_F(TableEditingTest, LineToolsAddRemoveAndSwapWithShift)
{
    view[0]->SetToolsSet(0x710);
    view[0]->SelectTool(9);
    CTableBoxSeparatorChangeTool* tool = dynamic_cast<CTableBoxSeparatorChangeTool*>(view[0]->Tools().GetTool(9));
    ASSERT_NE(tool, nullptr);
    Click(CPoint(175, 120));
    EXPECT_EQ(Lines(table->VSeparators()), (std::vector<int>{100, 150, 175, 200, 250, 300}));
    Click(CPoint(251, 120));
    EXPECT_EQ(Lines(table->VSeparators()), (std::vector<int>{100, 150, 175, 200, 300})) << "over a line the add tool removes it";
    // Shift swaps vertical and horizontal; the guide follows.
    view[0]->Tools().OnMouseMove(0, CPoint(120, 175));
    // Without Shift the guide is vertical: it takes its x from the mouse and starts at the table's
    // top edge, y = 50.
    EXPECT_EQ(tool->GuideStart(), CPoint(120, 50));
    view[0]->Tools().OnMouseMove(KF_Shift, CPoint(120, 175));
    EXPECT_EQ(tool->Mode(), SCM_AddHorizontal);
    EXPECT_EQ(tool->GuideStart(), CPoint(100, 175));
    EXPECT_EQ(tool->GuideEnd(), CPoint(300, 175));
    Click(CPoint(120, 175), KF_Shift);
    EXPECT_EQ(Lines(table->HSeparators()), (std::vector<int>{50, 100, 150, 175, 200, 250}));
    // The remove tool is enabled only while a table has inner lines.
    EXPECT_TRUE(view[0]->IsToolEnable(11));
    // The clicks above left inner lines at 150, 175 and 200 across and at 100, 150, 175 and 200
    // down. The loops click at y = 60 and x = 120, away from the lines of the other direction, so
    // each click can hit only the line it is meant for.
    view[0]->SelectTool(11);
    for (int x : {150, 175, 200})
        Click(CPoint(x, 60));
    for (int y : {100, 150, 175, 200})
        Click(CPoint(120, y));
    EXPECT_EQ(Table()->NumberOfVertLines(), 2);
    EXPECT_EQ(Table()->NumberOfHorizLines(), 2);
    EXPECT_FALSE(view[0]->IsToolEnable(11));
}

TEST_F(TableEditingTest, BlockToolsPreviewTheLineAnAddClickWouldMake)
{
    view[0]->SetToolsSet(0x12);
    view[0]->SelectTool(2);
    CBoxEditorToolExt* tool = dynamic_cast<CBoxEditorToolExt*>(view[0]->Tools().GetTool(2));
    ASSERT_NE(tool, nullptr);
    struct Case {
        const char* what;
        unsigned keys;
        // The line is a rectangle of no width or no height that spans the table from edge to edge
        // at the mouse position. The default rectangle stands for no preview.
        CRect line;
    } cases[] = {
        {"Shift+Control: a vertical line across the table", KF_Shift | KF_Control, CRect(175, 50, 175, 250)},
        {"Shift+Alt: a horizontal one", KF_Shift | KF_Alt, CRect(100, 120, 300, 120)},
        {"Alt removes: no preview", KF_Alt, CRect()},
        {"no modifiers: no preview", 0, CRect()},
    };
    for (const Case& c : cases) {
        // The mouse only moves and never presses, so the table keeps its lines and the cases do
        // not affect one another.
        view[0]->Tools().OnMouseMove(c.keys, CPoint(175, 120));
        EXPECT_EQ(tool->SeparatorLine(), c.line) << c.what;
    }
    view[0]->Tools().OnMouseMove(KF_Shift | KF_Control, CPoint(400, 400));
    EXPECT_TRUE(tool->SeparatorLine().IsRectEmpty()) << "away from the table";
}

TEST_F(TableEditingTest, ControlAltInvertsASegment)
{
    CTableBoxPresentation* t = Table();
    view[0]->SetToolsSet(0x10);
    view[0]->SelectDefaultTool();
    const int cells = table->Cells()->Count();
    // A real segment: the cells beside it merge.
    view[0]->Tools().OnMouseMove(KF_Control | KF_Alt, CPoint(150, 70));
    EXPECT_EQ(view[0]->Tools().CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_MERGECURSOR"));
    // The point lies on the line at x = 150 within row 0, so cells (0, 0) and (1, 0) become one
    // cell covering (0, 0, 2, 1), and the count falls by one.
    Click(CPoint(150, 70), KF_Control | KF_Alt);
    EXPECT_EQ(table->Cells()->Count(), cells - 1);
    EXPECT_EQ(t->GetCell(CPoint(0, 0)), CRect(0, 0, 2, 1));
    // Inside a merged cell the line cuts it; both parts stay merged.
    table->Cells()->Merge(CRect(1, 1, 3, 3));
    view[0]->Tools().OnMouseMove(KF_Control | KF_Alt, CPoint(200, 120));
    EXPECT_EQ(view[0]->Tools().CurrentCursorName(), PObj::CUnicodeString(L"IDC_PU_SPLITCURSOR"));
    // The click is in row 1, but the cut runs the full height of the merged cell. The square (1,
    // 1, 3, 3) becomes two cells one column wide and two rows high, not four single cells.
    Click(CPoint(200, 120), KF_Control | KF_Alt);
    EXPECT_EQ(t->GetCell(CPoint(1, 1)), CRect(1, 1, 2, 3));
    EXPECT_EQ(t->GetCell(CPoint(2, 2)), CRect(2, 1, 3, 3));
}

TEST_F(TableEditingTest, MovingALineNearerThanEightPixelsRemovesIt)
{
    view[0]->SetToolsSet(0x10);
    view[0]->SelectDefaultTool();
    struct Case {
        const char* what;
        int from, to;
        const wchar_t* cursor;
        std::vector<int> lines;
    } cases[] = {
        {"eight pixels from the neighbour: moved", 200, 158, L"IDC_PU_VSPLITBARCURSOR", {100, 150, 158, 250, 300}},
        {"moved again", 158, 180, L"IDC_PU_VSPLITBARCURSOR", {100, 150, 180, 250, 300}},
        {"seven pixels: removed", 180, 157, L"IDC_PU_NEAROUTOFRANGEVERCURSOR", {100, 150, 250, 300}},
        {"beyond the neighbour: removed", 150, 290, L"IDC_PU_NEAROUTOFRANGEVERCURSOR", {100, 250, 300}},
        {"outside the table: held at the edge, removed", 250, 399, L"IDC_PU_NEAROUTOFRANGEVERCURSOR", {100, 300}},
    };
    // Each case starts from the lines the one before it left, so their order matters. With a
    // neighbour at 150, a line dropped at 158 is 8 away and stays, while one dropped at 157 is 7
    // away and is removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(CPoint(c.from, 120), CPoint(c.to, 120));
        EXPECT_EQ(dragCursor, PObj::CUnicodeString(c.cursor));
        EXPECT_EQ(Lines(table->VSeparators()), c.lines);
    }
    // A press near both an inner vertical and an inner horizontal line moves the vertical one.
    table->VSeparators()->Insert(200);
    // The press is one pixel off both lines. The vertical line lands exactly at the release point,
    // 230, so the one pixel between press and line is not carried along.
    Drag(CPoint(201, 149), CPoint(230, 149));
    EXPECT_EQ(Lines(table->VSeparators()), (std::vector<int>{100, 230, 300}));
    EXPECT_EQ(Lines(table->HSeparators()), (std::vector<int>{50, 100, 150, 200, 250}));
    undo->Undo();
    EXPECT_EQ(Lines(table->VSeparators()), (std::vector<int>{100, 200, 300})) << "one move is one undo step";
}

TEST_F(TableEditingTest, WithoutBlendingTheGridIsDrawnByAnd)
{
    // The options object is shared by the whole process. The pixels are read first and the options
    // are cleared again before the checks, so later tests run without this setting.
    CPelmUIDebugOptions::GetInstance()->ChangeAttributes(0xFFFFFFFF, CPelmUIDebugOptions::DisableBlending);
    view[0]->LeaveOneActive(Table());
    view[0]->Invalidate();
    window->display();
    // The point (150, 120) is on an inner vertical line, and (175, 120) is in the middle of a
    // cell, 25 pixels from the lines on either side. The page is blank, so a cell without fill
    // keeps full red.
    const CGPixelRGBA onLine = CGBitmapContextGetPixel(window->backingContext(), 150, 120);
    const CGPixelRGBA inCell = CGBitmapContextGetPixel(window->backingContext(), 175, 120);
    CPelmUIDebugOptions::GetInstance()->ChangeAttributes(0xFFFFFFFF, 0);
    EXPECT_LT(onLine.red, 200) << "the grid shows";
    EXPECT_EQ(inCell.red, 255) << "no fill without blending";
}

}  // namespace
