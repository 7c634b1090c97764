// A table block on the block image view: inner grid, cell selection, picture cells, line hit tests
// and the cell commands; the selection shared through the block's property set.
#include <algorithm>
#include <cstdlib>

#include "CoreGraphics/CGContext.h"
#include "PObj/Core.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/DrawingSupport.h"
#include "PelmUI/TablePresentation.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// Width of the selection frame in bitmap pixels. The bound rectangle and the areas redrawn after a
// selection change are derived from it.
const int SelectionFrameWidth = 12;

// Red goes in the lowest byte and alpha in the highest, so the lower 24 bits can be used as a
// COLORREF. argb(187, 187, 221, 85) gives 0x55DDBBBB.
uint32_t argb(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    return r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(alpha) << 24);
}

// Replaces whatever the top byte held, so a colour that already carries an alpha can be passed.
uint32_t withAlpha(uint32_t rgb, uint8_t alpha)
{
    return (rgb & 0xFFFFFF) | (static_cast<uint32_t>(alpha) << 24);
}

IPropertySet* propertySetOf(ITableBlock* table)
{
    return PObj::CheckCast<IPropertySet>(table);
}

// Whether a segment kind is a real segment; kinds other than 0 to 3 are internal errors.
bool isRealKind(int kind)
{
    // Kind 0 is a segment that is absent, as inside a merged cell. Kinds 1 to 3 count as drawn
    // lines.
    if (kind < 0 || kind > 3)
        POBJ_INTERNAL_ERROR();
    return kind != 0;
}

}  // namespace

// ------------------------------------------------------------------------------- stored selection

const wchar_t* const CShellTableBlockProperty::PropertyName = L"ShellTableBlockProperties";

// The selection lives in the table's property set, so all presentations of one table share it.
// Without create, a missing store gives nullptr and the caller has to check for it.
CShellTableBlockProperty* CShellTableBlockProperty::Find(ITableBlock* table, bool create)
{
    IPropertySet* set = propertySetOf(table);
    if (PObj::IObject* stored = set->GetPropertyRW(PropertyName))
        return PObj::CheckCast<CShellTableBlockProperty>(stored);
    if (!create)
        return nullptr;
    PObj::CPtr<CShellTableBlockProperty> made(new CShellTableBlockProperty);
    set->SetProperty(PropertyName, made.Ptr());
    return made.Ptr();
}

void CShellTableBlockProperty::SetSelectionRect(const PObj::CRect& rect)
{
    // An unchanged rectangle sends nothing. Reading the selection also writes it back, so without
    // this test mere reading would notify the sinks.
    if (rect == selection)
        return;
    const PObj::CRect old = selection;
    // The new value is stored before the sinks are told. They read the current selection from here
    // and get the old one as the argument.
    selection = rect;
    sendNotification(old);
}

void CShellTableBlockProperty::sendNotification(const PObj::CRect& old)
{
    // A sink that reads the selection can cause a corrected one to be stored while the round is
    // still running. That value is kept, but starts no nested round.
    if (sending)
        return;
    sending = true;
    try {
        // A sink may unadvise while told: walk a copy.
        PObj::CArray<ITableBlockNotificationSinc*> told;
        sinks.CopyTo(told);
        // A sink that was removed during the round is still in the copy and may already be
        // destroyed, so it is looked up again before the call.
        for (int i = 0; i < told.Size(); i++)
            if (sinks.Find(told[i]) >= 0)
                told[i]->NotifyAfterSelectionChanged(old);
    } catch (...) {
        // Without the reset, one throwing sink would leave the flag set and silence all later
        // notifications.
        sending = false;
        throw;
    }
    sending = false;
}

void CShellTableBlockProperty::Advise(ITableBlockNotificationSinc* sink)
{
    // Registering twice has no effect, so a sink is told once per change and a single Unadvise
    // removes it.
    if (sinks.Find(sink) < 0)
        sinks.Add(sink);
}

void CShellTableBlockProperty::Unadvise(ITableBlockNotificationSinc* sink)
{
    const int index = sinks.Find(sink);
    if (index >= 0)
        sinks.DeleteAt(index, 1);
}

// --------------------------------------------------------------------------------------- selection

CTableSelection::CTableSelection(CTableBoxPresentation* presentation) : presentation(presentation)
{
    loadSelectionFromEngine();
    setCurCellValue();
}

// Takes over the shared selection, fits it to the table's present grid and writes the result back.
// A selection that no longer fits after a change of the table is thus repaired on the next read.
void CTableSelection::loadSelectionFromEngine()
{
    CShellTableBlockProperty* stored = CShellTableBlockProperty::Find(presentation->GetTableBlock(), true);
    fixedCell = stored->GetFixedCell();
    selection = stored->GetSelectionRect();
    presentation->CorrectSelection(selection, fixedCell);
    // The fixed cell goes first, because storing the rectangle notifies the sinks and they must
    // find a matching fixed cell.
    stored->SetFixedCell(fixedCell);
    stored->SetSelectionRect(selection);
}

void CTableSelection::saveSelectionToEngine()
{
    CShellTableBlockProperty* stored = CShellTableBlockProperty::Find(presentation->GetTableBlock(), true);
    stored->SetFixedCell(fixedCell);
    stored->SetSelectionRect(selection);
}

// Reloads before answering, since another presentation of the same table may have changed the
// stored selection. The current cell is not updated here.
PObj::CRect CTableSelection::GetSelectionRect()
{
    loadSelectionFromEngine();
    return selection;
}

PObj::CRect CTableSelection::getFixedRect() const
{
    return presentation->GetCell(fixedCell);
}

// Finds the cell at the moving end of the selection, opposite the fixed cell. With the fixed cell
// at (1,1,2,2) and the selection (1,1,4,2), right 4 exceeds 2 and gives column 4 - 1 = 3, while
// the row stays 1. Where the selection does not reach beyond the fixed cell, its left or top edge
// is used.
void CTableSelection::setCurCellValue()
{
    // The fixed cell is taken before the correction; one left outside the grid by a change of the
    // table is corrected first.
    PObj::CRect fixedRect;
    // A position outside the grid has no cell, and asking for its rectangle would be an internal
    // error.
    if (presentation->GetTableBlock()->Cells()->IndexAt(fixedCell) >= 0)
        fixedRect = getFixedRect();
    presentation->CorrectSelection(selection, fixedCell);
    if (fixedRect.IsRectNull())
        fixedRect = getFixedRect();
    const int column = selection.right > fixedRect.right ? selection.right - 1 : selection.left;
    const int row = selection.bottom > fixedRect.bottom ? selection.bottom - 1 : selection.top;
    // Going through the cell gives the top left position of a merged cell, not just the position
    // inside it that was computed.
    currentCell = presentation->GetCell(PObj::CPoint(column, row)).TopLeft();
}

// Changes the members alone and stores nothing, which lets IsSelectionChanging try out a
// selection. With extend the fixed cell stays where it is, and the result spans from it to the
// given cell.
void CTableSelection::select(const PObj::CRect& rect, bool extend)
{
    if (extend) {
        selection = rect | getFixedRect();
    } else {
        fixedCell = rect.TopLeft();
        selection = rect;
    }
}

// The current cell is left as it was. A later move works it out again from the selection and the
// fixed cell.
void CTableSelection::Select(const PObj::CPoint& position, bool extend)
{
    select(presentation->GetCell(position), extend);
    saveSelectionToEngine();
}

void CTableSelection::Select(const PObj::CRect& rect)
{
    // The rectangle is in grid lines, where no index is negative. It is refused before any member
    // changes.
    if (rect.left < 0 || rect.top < 0 || rect.right < 0 || rect.bottom < 0) {
        POBJ_INTERNAL_ERROR();  // not a grid rectangle
        return;
    }
    selection = rect;
    fixedCell = currentCell = rect.TopLeft();
    saveSelectionToEngine();
}

bool CTableSelection::IsSelectionChanging(const PObj::CPoint& position, bool extend) const
{
    // A second selection object takes the stored state and tries the step without saving the
    // outcome, so this object's members stay untouched.
    CTableSelection probe(presentation);
    probe.select(presentation->GetCell(position), extend);
    return probe.selection != selection;
}

// Steps from the current cell to its neighbour in one direction. The whole cell rectangle counts:
// from a merged cell over columns 1 and 2, with right edge 3, a step right lands in column 3.
void CTableSelection::move(int dx, int dy, bool extend)
{
    setCurCellValue();
    const PObj::CRect c = presentation->GetCell(currentCell);
    // At the edge of the table the target remains the current cell. Without extend the selection
    // then shrinks to that cell.
    PObj::CRect target = c;
    if (dx < 0 && c.left > 0)
        target = presentation->GetCell(PObj::CPoint(c.left - 1, c.top));
    else if (dx > 0 && c.right < presentation->NumberOfVertLines() - 1)
        target = presentation->GetCell(PObj::CPoint(c.right, c.top));
    else if (dy < 0 && c.top > 0)
        target = presentation->GetCell(PObj::CPoint(c.left, c.top - 1));
    else if (dy > 0 && c.bottom < presentation->NumberOfHorizLines() - 1)
        target = presentation->GetCell(PObj::CPoint(c.left, c.bottom));
    select(target, extend);
    saveSelectionToEngine();
}

void CTableSelection::SelectionLeft(bool extend)
{
    move(-1, 0, extend);
}

void CTableSelection::SelectionRight(bool extend)
{
    move(1, 0, extend);
}

void CTableSelection::SelectionUp(bool extend)
{
    move(0, -1, extend);
}

void CTableSelection::SelectionDown(bool extend)
{
    move(0, 1, extend);
}

// Cuts the selection down to its first row after the rows have become one. A selection (0,2,3,5)
// becomes (0,2,3,3).
void CTableSelection::OnMergeRows()
{
    selection.bottom = selection.top + 1;
    saveSelectionToEngine();
}

// ------------------------------------------------------------------------------------ presentation

CTableBoxPresentation* AsTable(CBoxPresentation* presentation)
{
    return dynamic_cast<CTableBoxPresentation*>(presentation);
}

bool IsTablePresentation(const CBoxPresentation* presentation)
{
    return dynamic_cast<const CTableBoxPresentation*>(presentation) != nullptr;
}

CTableBoxPresentation::CTableBoxPresentation(CBoxPresentations* owner, IBlock* block)
    : CBoxPresentation(owner, block), table(PObj::CheckCast<ITableBlock>(block))
{
    // The selection is created before this object subscribes. Its constructor may store a
    // corrected rectangle, and the notification for that would arrive while the member is still
    // unset.
    selection = new CTableSelection(this);
    CShellTableBlockProperty::Find(table, true)->Advise(this);
}

CTableBoxPresentation::~CTableBoxPresentation()
{
    delete selection;
    // An exception must not leave a destructor, so an internal error is caught here and released
    // through its own Delete.
    try {
        CShellTableBlockProperty* stored = CShellTableBlockProperty::Find(table, false);
        if (!stored)
            POBJ_INTERNAL_ERROR();  // the block lost its selection store
        stored->Unadvise(this);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

// The two outer lines are included, so a table of 3 columns has 4 vertical lines.
int CTableBoxPresentation::NumberOfVertLines() const
{
    return table->VSeparators()->Count();
}

int CTableBoxPresentation::NumberOfHorizLines() const
{
    return table->HSeparators()->Count();
}

int CTableBoxPresentation::GetIndepVertLine(int index) const
{
    return table->VSeparators()->Item(index)->GetPosition();
}

int CTableBoxPresentation::GetIndepHorizLine(int index) const
{
    return table->HSeparators()->Item(index)->GetPosition();
}

int CTableBoxPresentation::getVertLine(int index) const
{
    // The view converts whole points, so the other coordinate is filled with 0 and ignored
    // afterwards.
    PObj::CPoint p(GetIndepVertLine(index), 0);
    view->ImageToBitmap(p);
    return p.x;
}

int CTableBoxPresentation::getHorizLine(int index) const
{
    PObj::CPoint p(0, GetIndepHorizLine(index));
    view->ImageToBitmap(p);
    return p.y;
}

// Takes line, then row, while isRealHorizLine takes column, then line. Both follow the order x, y.
bool CTableBoxPresentation::isRealVertLine(int line, int row) const
{
    return isRealKind(table->VSeparators()->Item(line)->GetSegmentKind(row));
}

bool CTableBoxPresentation::isRealHorizLine(int column, int line) const
{
    return isRealKind(table->HSeparators()->Item(line)->GetSegmentKind(column));
}

PObj::CRect CTableBoxPresentation::getVirtualCellRect(const PObj::CRect& grid) const
{
    return PObj::CRect(getVertLine(grid.left), getHorizLine(grid.top), getVertLine(grid.right), getHorizLine(grid.bottom));
}

// For a position within a merged cell this is the one cell that covers it. The caller must pass a
// position inside the grid.
ITableCell* CTableBoxPresentation::CellAt(const PObj::CPoint& position) const
{
    const int index = table->Cells()->IndexAt(position);
    if (index < 0)
        POBJ_INTERNAL_ERROR();  // no cell covers the position
    return table->Cells()->Item(index);
}

// The result can be larger than one column by one row, as it spans all positions of a merged cell.
PObj::CRect CTableBoxPresentation::GetCell(const PObj::CPoint& position) const
{
    return CellAt(position)->GetGridRect();
}

ITableCell* CTableBoxPresentation::GetSelectedCell()
{
    return CellAt(GetSelectionRect().TopLeft());
}

// ---------------------------------------------------------------------------------------- hit tests

namespace {

int nearestLine(ITableSeparators* lines, int value)
{
    int best = -1, distance = 0;
    for (int i = 0; i < lines->Count(); i++) {
        const int d = std::abs(value - lines->Item(i)->GetPosition());
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

}  // namespace

int CTableBoxPresentation::FindNearestVertSeparator(int x) const
{
    return nearestLine(table->VSeparators(), x);
}

int CTableBoxPresentation::FindNearestHorizSeparator(int y) const
{
    return nearestLine(table->HSeparators(), y);
}

// Finds an inner line near x in image units. If the nearest line is an outer one the answer is -1,
// since outer lines are the block's border and are not moved as separators.
int CTableBoxPresentation::FindVertSeparator(int x) const
{
    const int line = FindNearestVertSeparator(x);
    if (line <= 0 || line >= NumberOfVertLines() - 1)
        return -1;
    return std::abs(x - GetIndepVertLine(line)) < GetIndepDeltaSize().cx ? line : -1;
}

int CTableBoxPresentation::FindHorizSeparator(int y) const
{
    const int line = FindNearestHorizSeparator(y);
    if (line <= 0 || line >= NumberOfHorizLines() - 1)
        return -1;
    return std::abs(y - GetIndepHorizLine(line)) < GetIndepDeltaSize().cy ? line : -1;
}

// Returns the vertical line in x or the horizontal one in y, with -1 in the other. Near a crossing
// the vertical line wins, and (-1, -1) means that neither is close.
PObj::CPoint CTableBoxPresentation::FindSeparator(const PObj::CPoint& point) const
{
    const int vertical = FindVertSeparator(point.x);
    if (vertical >= 0)
        return PObj::CPoint(vertical, -1);
    return PObj::CPoint(-1, FindHorizSeparator(point.y));
}

// A new line has to lie strictly between the outer lines and outside the catch distance of the
// inner ones.
bool CTableBoxPresentation::CanAddSeparator(int position, bool vertical) const
{
    if (vertical) {
        return FindVertSeparator(position) < 0 && position > GetIndepVertLine(0) &&
               position < GetIndepVertLine(NumberOfVertLines() - 1);
    }
    return FindHorizSeparator(position) < 0 && position > GetIndepHorizLine(0) &&
           position < GetIndepHorizLine(NumberOfHorizLines() - 1);
}

int CTableBoxPresentation::GetMinLineDistance() const
{
    // The distance is 8 image units turned into bitmap pixels, but not less than 2. If 8 units
    // shrink to 1 pixel, the result is 2.
    PObj::CPoint p(8, 8);
    view->ImageToBitmap(p);
    return std::max({static_cast<int>(p.x), static_cast<int>(p.y), 2});
}

int CTableBoxPresentation::GetSeparatorMoveMode(int line, TMoveType type, const PObj::CPoint& point) const
{
    // The point arrives in image units, while the neighbouring lines and the minimum are in bitmap
    // pixels, so it is converted first.
    PObj::CPoint at(point);
    view->ImageToBitmap(at);
    int previous, next, position;
    if (type == MT_Vertical) {
        // Both neighbours are needed below, and an outer line has just one.
        if (line < 1 || line > NumberOfVertLines() - 2)
            POBJ_INTERNAL_ERROR();  // not an inner line
        previous = getVertLine(line - 1);
        next = getVertLine(line + 1);
        position = at.x;
    } else if (type == MT_Horizontal) {
        if (line < 1 || line > NumberOfHorizLines() - 2)
            POBJ_INTERNAL_ERROR();
        previous = getHorizLine(line - 1);
        next = getHorizLine(line + 1);
        position = at.y;
    } else {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    const int minimum = GetMinLineDistance();
    // Gives 1 when the point is too close to a neighbouring line or beyond it. With neighbours at
    // 100 and 200 and a minimum of 10, position 105 and also 90 give 1, while 110 and 150 give 0.
    return position - previous < minimum || next - position < minimum ? 1 : 0;
}

// ----------------------------------------------------------------------------------- cell commands

bool CTableBoxPresentation::CanMergeCells()
{
    const PObj::CRect selected = GetSelectionRect();
    // If the selection equals the rectangle of its first cell, it is that one cell and there is
    // nothing to merge.
    return selected != GetCell(selected.TopLeft());
}

void CTableBoxPresentation::MergeCells()
{
    if (!CanMergeCells())
        POBJ_INTERNAL_ERROR();
    table->Cells()->Merge(GetSelectionRect());
}

bool CTableBoxPresentation::CanSplitCells()
{
    const PObj::CRect s = GetSelectionRect();
    for (int column = s.left; column < s.right; column++)
        for (int row = s.top; row < s.bottom; row++)
            if ((row > s.top && !isRealHorizLine(column, row)) || (column > s.left && !isRealVertLine(column, row)))
                return true;
    return false;
}

void CTableBoxPresentation::SplitCells()
{
    if (!CanSplitCells())
        POBJ_INTERNAL_ERROR();
    table->Cells()->Split(GetSelectionRect());
}

bool CTableBoxPresentation::CanMergeRows()
{
    const PObj::CRect s = GetSelectionRect();
    // Rows are passed as a half-open range: top 2 and bottom 5 mean rows 2, 3 and 4.
    return table->Cells()->CanMergeRows(s.top, s.bottom);
}

void CTableBoxPresentation::MergeRows()
{
    if (!CanMergeRows())
        POBJ_INTERNAL_ERROR();
    const PObj::CRect s = GetSelectionRect();
    table->Cells()->MergeRows(s.top, s.bottom);
    // Comes after the engine's merge, because storing the shortened selection notifies the sinks,
    // and they look at the table as it then is.
    selection->OnMergeRows();
}

// ---------------------------------------------------------------------------------------- selection

PObj::CRect CTableBoxPresentation::GetSelectionRectImage()
{
    const PObj::CRect s = GetSelectionRect();
    return PObj::CRect(GetIndepVertLine(s.left), GetIndepHorizLine(s.top), GetIndepVertLine(s.right),
                       GetIndepHorizLine(s.bottom));
}

void CTableBoxPresentation::Select(const PObj::CPoint& point, bool extend)
{
    // The point is in image units. The table translates it to a grid position, and the selection
    // works with those alone.
    selection->Select(table->GetGridPosition(point), extend);
}

void CTableBoxPresentation::Select(const ITableCell* cell)
{
    selection->Select(cell->GetGridRect());
}

bool CTableBoxPresentation::IsSelectionChanging(const PObj::CPoint& point, bool extend) const
{
    return selection->IsSelectionChanging(table->GetGridPosition(point), extend);
}

// Fits a rectangle to the grid and makes it at least one column by one row. Later steps ask for
// the cells at its corners and need valid positions.
void CTableBoxPresentation::correctSelectRectByRegion(PObj::CRect& r) const
{
    if (r.left < 0 || r.top < 0)
        POBJ_INTERNAL_ERROR();  // a negative grid edge
    // The far edges are clamped before the test for emptiness. With 3 columns, left 5 and right 7
    // become right 3 and then left 2, the last column. Left 0 and right 0 become right 1.
    const int lastColumnLine = NumberOfVertLines() - 1, lastRowLine = NumberOfHorizLines() - 1;
    if (r.right > lastColumnLine)
        r.right = lastColumnLine;
    if (r.bottom > lastRowLine)
        r.bottom = lastRowLine;
    // An empty rectangle grows to one column (row); at the first line it grows forwards.
    if (r.left >= r.right) {
        if (r.right > 0)
            r.left = r.right - 1;
        else
            r.right = r.left + 1;
    }
    if (r.top >= r.bottom) {
        if (r.bottom > 0)
            r.top = r.bottom - 1;
        else
            r.bottom = r.top + 1;
    }
}

// Widens the rectangle where its edge cuts through a merged cell. If a cell covers (0,0,2,1), the
// rectangle (1,0,2,1) gets left edge 0.
void CTableBoxPresentation::correctSelectRectByMerge(PObj::CRect& r) const
{
    for (int row = r.top; row < r.bottom; row++) {
        const PObj::CRect first = GetCell(PObj::CPoint(r.left, row));
        // The right edge is exclusive, so the last column inside the rectangle is r.right - 1.
        const PObj::CRect last = GetCell(PObj::CPoint(r.right - 1, row));
        if (first.left < r.left)
            r.left = first.left;
        if (last.right > r.right)
            r.right = last.right;
    }
    // Runs over the columns as already widened by the loop above, so merged cells reached through
    // the widening are looked at too.
    for (int column = r.left; column < r.right; column++) {
        const PObj::CRect first = GetCell(PObj::CPoint(column, r.top));
        const PObj::CRect last = GetCell(PObj::CPoint(column, r.bottom - 1));
        if (first.top < r.top)
            r.top = first.top;
        if (last.bottom > r.bottom)
            r.bottom = last.bottom;
    }
}

void CTableBoxPresentation::CorrectSelection(PObj::CRect& rect, PObj::CPoint& fixedCell) const
{
    // The order matters: the region step expects ordered edges, and the merge step looks up cells,
    // which fails outside the grid.
    rect.NormalizeRect();
    correctSelectRectByRegion(rect);
    correctSelectRectByMerge(rect);
    // The fixed cell must lie within the selection. For (0,0,2,1) a fixed cell (2,0) is outside,
    // because the right edge is excluded, and becomes (0,0).
    if (!rect.PtInRect(fixedCell))
        fixedCell = rect.TopLeft();
}

// ----------------------------------------------------------------------------------- notifications

void CTableBoxPresentation::doNotifyOnActivateBlock()
{
    // An active table also reports a cell, the one at the bottom right of the selection. An
    // inactive one reports just the block.
    if (IsActive()) {
        const PObj::CRect s = GetSelectionRect();
        view->DoNotifyOnActivateBlock(block, CellAt(PObj::CPoint(s.right - 1, s.bottom - 1)));
    } else {
        view->DoNotifyOnActiveBlockChanged(block);
    }
}

void CTableBoxPresentation::NotifyAfterBlockPropertyChanged()
{
    doNotifyOnActivateBlock();
    Invalidate();
}

// Redraws the places of the old and of the new selection. The old rectangle may stem from a grid
// that has changed since, so it is fitted before its lines are looked up.
void CTableBoxPresentation::NotifyAfterSelectionChanged(const PObj::CRect& oldSelection)
{
    doNotifyOnActivateBlock();
    PObj::CRect old(oldSelection);
    old.NormalizeRect();
    // The region step treats negative edges as an internal error, so such a rectangle is replaced
    // by the first grid position.
    if (old.left < 0 || old.top < 0)
        old = PObj::CRect(0, 0, 1, 1);
    correctSelectRectByRegion(old);
    PObj::CRect before = getVirtualCellRect(old);
    PObj::CRect now = getVirtualCellRect(GetSelectionRect());
    // Twice the frame width, 24 pixels, leaves a margin beyond the 12 pixel frame drawn around the
    // cells.
    before.InflateRect(2 * SelectionFrameWidth, 2 * SelectionFrameWidth);
    now.InflateRect(2 * SelectionFrameWidth, 2 * SelectionFrameWidth);
    view->InvalidateBitmapRect(before);
    view->InvalidateBitmapRect(now);
}

// ------------------------------------------------------------------------------------------ drawing

PObj::CRect CTableBoxPresentation::GetBoundRect() const
{
    // The selection frame lies outside the cells, so for cells at the table's edge it reaches
    // beyond the block's own bounds.
    PObj::CRect rect = CBoxPresentation::GetBoundRect();
    rect.InflateRect(SelectionFrameWidth, SelectionFrameWidth);
    return rect;
}

// Sorts the inner line segments into drawn and absent ones, as bitmap rectangles of thickness t. A
// table of 2 by 2 cells yields 2 horizontal and 2 vertical segments.
void CTableBoxPresentation::getSeparators(CBoxRectList& real, CBoxRectList& absent, int t) const
{
    const int columns = NumberOfVertLines() - 1, rows = NumberOfHorizLines() - 1;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            // Row 0 and column 0 have the outer lines as their upper and left edges, and those are
            // not separators.
            if (i > 0) {
                const int y = getHorizLine(i);
                const PObj::CRect segment(getVertLine(j), y, getVertLine(j + 1), y + t);
                (isRealHorizLine(j, i) ? real : absent).Add(segment);
            }
            if (j > 0) {
                const int x = getVertLine(j);
                const PObj::CRect segment(x, getHorizLine(i), x + t, getHorizLine(i + 1));
                (isRealVertLine(j, i) ? real : absent).Add(segment);
            }
        }
}

// Gives the frame around the selected cells as separate rectangles, leaving the cells themselves
// uncovered. With the debug attribute set, the interior is given instead.
void CTableBoxPresentation::getSelection(CBoxRectList& area)
{
    area.DeleteAll();
    PObj::CRect r = getVirtualCellRect(GetSelectionRect());
    r.InflateRect(-1, -1, 1, 1);
    if (CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::FillTableSelInterior)) {
        area.Add(r);
        return;
    }
    PObj::CRect outer(r);
    const int width = std::max(SelectionFrameWidth, 2);
    outer.InflateRect(width, width);
    PObj::CArray<PObj::CRect> pieces;
    GDISupport::GetRectsWORect(outer, r, pieces);
    for (int i = 0; i < pieces.Size(); i++)
        area.Add(pieces[i]);
}

void CTableBoxPresentation::getPicturesCells(CBoxRectList& result) const
{
    ITableCells* cells = table->Cells();
    // A cell's content is a block of its own, and its type decides. The whole cell is taken, in
    // bitmap pixels, and appended to the result.
    for (int i = 0; i < cells->Count(); i++)
        if (cells->Item(i)->GetBlock()->GetType() == Engine::BT_Picture)
            result.Add(getVirtualCellRect(cells->Item(i)->GetGridRect()));
}

void CTableBoxPresentation::FillANDRegion(CGContext* context, const PObj::CRect& update, uint32_t rgb,
                                          const CBoxRectList& rects)
{
    // The alpha byte is cut off here, so callers may pass colours with any alpha.
    const COLORREF color = rgb & 0xFFFFFF;
    WEMU::CPen pen;
    pen.CreatePen(0, 1, color);
    WEMU::CBrush brush;
    brush.CreateSolidBrush(color);
    // Both switchers are declared after the pen and the brush. They are therefore destroyed first,
    // while the two handles still exist.
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    WEMU::CGdiObjectSwitcher useBrush(context, brush.Handle());
    const int previous = SetROP2(context, 9);
    for (int i = 0; i < rects.Size(); i++) {
        PObj::CRect part = rects[i] & update;
        if (part.IsRectEmpty())
            continue;
        // The context's origin is the top left corner of the update rectangle. With update.left
        // 100, a part starting at 120 is drawn at 20.
        part.OffsetRect(-update.left, -update.top);
        Rectangle(context, part.left, part.top, part.right, part.bottom);
    }
    // The context goes on being used by other drawing code, so the previous mode is restored.
    SetROP2(context, previous);
}

void CTableBoxPresentation::drawSeparators(CGContext* context, const PObj::CRect& update, bool blend) const
{
    CBoxRectList real, absent;
    getSeparators(real, absent, 1);
    CBoxRectList shadow;
    // The shadow is a copy of the real segments moved one pixel right and one up. Absent segments
    // get none.
    for (int i = 0; i < real.Size(); i++) {
        PObj::CRect moved(real[i]);
        moved.OffsetRect(1, -1);
        shadow.Add(moved);
    }
    if (blend) {
        // The shadow is filled first, so the opaque lines with alpha 255 lie on top of it.
        FillAlphaRegion(context, update, argb(187, 187, 221, 85), shadow);
        FillAlphaRegion(context, update, withAlpha(GetBoxBoundColor(), 255), real);
        FillAlphaRegion(context, update, argb(191, 191, 191, 180), absent);
    } else {
        // Windows without blending get the same three layers in the same order. Alpha is 0 because
        // FillANDRegion drops it.
        FillANDRegion(context, update, argb(187, 187, 221, 0), shadow);
        FillANDRegion(context, update, GetBoxBoundColor(), real);
        FillANDRegion(context, update, argb(191, 191, 191, 0), absent);
    }
}

void CTableBoxPresentation::drawSelection(CGContext* context, const PObj::CRect& update, bool blend)
{
    CBoxRectList area;
    getSelection(area);
    const uint32_t frame = GetBoxBoundColor();
    // With blending, alpha 70 leaves the image readable through the frame.
    if (blend) {
        FillAlphaRegion(context, update, withAlpha(frame, 70), area);
        return;
    }
    auto lighten = [](uint8_t c) { return static_cast<uint8_t>((static_cast<double>(c) + 255.0) / 3.0); };
    FillANDRegion(context, update,
                  argb(lighten(GDISupport::GetRed(frame)), lighten(GDISupport::GetGreen(frame)),
                       lighten(GDISupport::GetBlue(frame)), 0),
                  area);
}

bool CTableBoxPresentation::OnDrawBitmap(CGContext* context, const PObj::CRect& update)
{
    // If the base class reports that it drew nothing, the inner lines and the selection are left
    // out as well.
    if (!CBoxPresentation::OnDrawBitmap(context, update))
        return false;
    const bool blend = view->IsHighColorWindow();
    // The selection is drawn before the separators, so the lines stay visible on top of it.
    if (view->ShouldDrawTableSel() && IsActive())
        drawSelection(context, update, blend);
    drawSeparators(context, update, blend);
    // The fill of picture cells needs blending, as it would otherwise hide the picture. It is
    // therefore left out on other windows.
    if (blend && view->ShouldFillBlockInterior()) {
        CBoxRectList cells;
        getPicturesCells(cells);
        const uint32_t color = view->GetBoxImageViewSettings()->GetPictureBlockColor(BTP_InactiveFill);
        FillAlphaRegion(context, update, color, cells);
    }
    return true;
}

// ---------------------------------------------------------------------------------- operation makers

void CTableBoxPresentation::CreateActivateClickOperation(const PObj::CPoint& point, CClickOperation*& operation,
                                                         unsigned keyFlags)
{
    // On the border the operation stays as the caller passed it, which leaves the click to other
    // handling.
    if (PointOnBorder(point, GetIndepDeltaSize()))
        return;
    // The modifiers are compared as a whole. Control alone activates and Shift alone extends the
    // selection, but both together select a cell without extending.
    const unsigned m = keyFlags & KF_Modifiers;
    if (m == KF_Control)
        operation = new CActivateOperation(view, point, keyFlags, nullptr);
    else
        operation = new CTableCellSelectOperation(view, point, m == KF_Shift);
}

void CTableBoxPresentation::CreateResizeDragOperation(const PObj::CPoint& point, unsigned keyFlags,
                                                      CDragOperation*& operation)
{
    // The border is tested first, so near the edge a resize takes precedence over moving a line.
    // Away from the border and the lines, the operation stays unchanged.
    if (PointOnBorder(point, GetIndepDeltaSize()))
        operation = new CResizeOperation(view, point, keyFlags, PObj::CSize(0, 0));
    else if (FindVertSeparator(point.x) >= 0)
        operation = new CSeparatorMoveOperation(view, point, keyFlags, MT_Vertical);
    else if (FindHorizSeparator(point.y) >= 0)
        operation = new CSeparatorMoveOperation(view, point, keyFlags, MT_Horizontal);
}

// Yields an operation in both cases: the separator change where it is allowed, or one that shows
// the stop cursor for the mode.
void CTableBoxPresentation::CreateAddClickOperation(const PObj::CPoint& point, CClickOperation*& operation, int mode)
{
    bool allowed = false;
    const wchar_t* stop = L"IDC_PU_STOPCURSOR";
    switch (mode) {
    case SCM_AddVertical:
        // Adding needs a place with no separator nearby, while removing and inverting below need
        // one within reach.
        allowed = CanAddSeparator(point.x, true);
        stop = L"IDC_PU_VERTSEPSTOPCURSOR";
        break;
    case SCM_AddHorizontal:
        allowed = CanAddSeparator(point.y, false);
        stop = L"IDC_PU_HORZSEPSTOPCURSOR";
        break;
    case SCM_Remove:
        allowed = FindSeparator(point) != PObj::CPoint(-1, -1);
        stop = L"IDC_PU_DELSEPSTOPCURSOR";
        break;
    case SCM_Invert:
        allowed = FindSeparator(point) != PObj::CPoint(-1, -1);
        stop = L"IDC_PU_SPLITSTOPCURSOR";
        break;
    default:
        POBJ_INTERNAL_ERROR();  // not a separator mode
    }
    // Checked after the switch, so that the border forbids all modes but the cursor chosen for the
    // mode is kept.
    if (PointOnBorder(point, GetIndepDeltaSize()))
        allowed = false;
    if (allowed)
        operation = new CSeparatorAddRemoveOperation(view, point, mode);
    else
        operation = new CShowCursorOperation(view, point, stop);
}
