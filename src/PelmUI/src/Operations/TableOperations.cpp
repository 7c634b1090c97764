// The mouse operations on tables: cell selection by click and drag, adding, removing and inverting
// grid lines by click, moving a line by drag.
#include <algorithm>

#include "PObj/Core.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/TablePresentation.h"
#include "PelmUI/XorShapes.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// Turns clicks and drags on the block image into changes of a table's selection, grid lines and
// merged cells. An operation looks up the presentation under its point; Begin settles activation
// or the starting line, DragTo follows the pointer, and Finish commits through the ITableBlock
// interfaces or the activation state. Click operations on lines look the table up again at each
// step, because activation or a type change may alter what lies there, while drag operations keep
// the presentation found at construction. Points and table lines are in image coordinates; the
// move operation converts its line ends to client coordinates for drawing.
CTableBoxPresentation* tableAt(CBoxImageView* view, const PObj::CPoint& point)
{
    CTableBoxPresentation* table = AsTable(view->FindBestPresentation(point, IsTablePresentation));
    if (!table)
        POBJ_INTERNAL_ERROR();  // no table under the point
    return table;
}

}  // namespace

// ------------------------------------------------------------------------------------ cell selection

void CTableCellSelectOperation::Begin()
{
    CTableBoxPresentation* table = AsTable(view->FindBestPresentation(point));
    if (!table)
        POBJ_INTERNAL_ERROR();  // a cell click outside a table
    // Remembers in changed that this click already had an effect, so that Finish does not treat it
    // as a request to deactivate the table.
    if (table->IsSelectionChanging(point, extend)) {
        table->Select(point, extend);
        changed = true;
    }
    if (table->IsActive())
        return;
    // An extending click adds the table to the active ones. Setting changed here keeps Finish from
    // switching off again what was just switched on.
    if (extend) {
        table->Activate(true);
        changed = true;
    } else {
        view->LeaveOneActive(table);
    }
}

// With extend the click acts as a toggle. An inactive presentation is activated; an active one is
// deactivated only if Begin changed neither selection nor activation. For example, an extending
// click on an inactive table activates it in Begin and Finish just clears changed; a second one
// that leaves the selection alone finds changed false and deactivates it.
void CTableCellSelectOperation::Finish()
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation)
        POBJ_INTERNAL_ERROR();
    if (!extend) {
        view->LeaveOneActive(presentation);
        return;
    }
    if (!presentation->IsActive())
        presentation->Activate(true);
    else if (changed)
        changed = false;
    else
        presentation->Activate(false);
}

CTableCellDragSelectOperation::CTableCellDragSelectOperation(CBoxImageView* view, const PObj::CPoint& point,
                                                             unsigned keyFlags)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), presentation(AsTable(view->FindBestPresentation(point)))
{
    if (!presentation)
        POBJ_INTERNAL_ERROR();  // a cell drag outside a table
}

void CTableCellDragSelectOperation::DragTo(const PObj::CPoint& point)
{
    // The base call comes first because the selection is extended to currentPoint, not to the raw
    // argument.
    CDragOperation::DragTo(point);
    presentation->Select(currentPoint, true);
}

PObj::CRect CTableCellDragSelectOperation::GetRestrictRect() const
{
    // Computed on first use and kept in restrict. Right and bottom lose one unit so that a point
    // on the limit is still inside the table: an outer rectangle (10, 20, 110, 70) gives (10, 20,
    // 109, 69).
    if (restrict.IsRectEmpty()) {
        restrict = presentation->BoxRegion().GetOuterRect();
        restrict.right -= 1;
        restrict.bottom -= 1;
    }
    return restrict;
}

// ------------------------------------------------------------------------------ separator clicks

CSeparatorAddRemoveOperation::CSeparatorAddRemoveOperation(CBoxImageView* view, const PObj::CPoint& point, int mode)
    : CClickOperation(view, point), mode(mode)
{
    // Removing and inverting need an existing table, so the search is filtered. Adding accepts any
    // kind of presentation, since addLine turns the block into a table when necessary.
    const bool tablesOnly = mode == SCM_Remove || mode == SCM_Invert;
    if (!view->FindBestPresentation(point, tablesOnly ? IsTablePresentation : nullptr))
        POBJ_INTERNAL_ERROR();  // nothing to change under the point
}

CTableBoxPresentation* CSeparatorAddRemoveOperation::tableUnder() const
{
    return AsTable(view->FindBestPresentation(point, IsTablePresentation));
}

void CSeparatorAddRemoveOperation::Begin()
{
    // When adding to a block that is not a table this finds nothing, and activation waits until
    // addLine.
    if (CTableBoxPresentation* table = tableUnder())
        view->LeaveOneActive(table);
}

void CSeparatorAddRemoveOperation::Finish()
{
    switch (mode) {
    case SCM_AddVertical:
        addLine(true);
        break;
    case SCM_AddHorizontal:
        addLine(false);
        break;
    case SCM_Remove:
        removeLine();
        break;
    case SCM_Invert:
        invertSegment();
        break;
    default:
        POBJ_INTERNAL_ERROR();  // not a separator mode
    }
}

void CSeparatorAddRemoveOperation::addLine(bool vertical)
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation)
        POBJ_INTERNAL_ERROR();
    // The group opens before the type change, so that the conversion and the new line belong to
    // the same undo group.
    CUndoStackGroup group(view->GetUndoStack());
    // The block must be the one active child before the type is set, because SetSelectedBlocksType
    // works on the selection and GetOneActive then fetches the result. The old presentation
    // pointer must not be used after the type change.
    view->LeaveOneActive(presentation);
    if (presentation->GetBlockType() != Engine::BT_Table)
        view->SetSelectedBlocksType(Engine::BT_Table);  // the presentation is replaced
    CTableBoxPresentation* table = AsTable(view->GetOneActive());
    if (!table)
        POBJ_INTERNAL_ERROR();  // the block did not become a table
    const int position = vertical ? point.x : point.y;
    // If the table refuses the position no line is inserted, but a conversion made above stays.
    if (table->CanAddSeparator(position, vertical))
        (vertical ? table->GetTableBlock()->VSeparators() : table->GetTableBlock()->HSeparators())->Insert(position);
}

void CSeparatorAddRemoveOperation::removeLine()
{
    CTableBoxPresentation* table = tableAt(view, point);
    view->LeaveOneActive(table);
    // FindSeparator answers with line indexes: y for a horizontal line, x for a vertical one,
    // negative where there is none. If both are set, the horizontal line is the one removed here.
    const PObj::CPoint found = table->FindSeparator(point);
    if (found.y >= 0)
        table->GetTableBlock()->HSeparators()->Remove(found.y);
    else if (found.x >= 0)
        table->GetTableBlock()->VSeparators()->Remove(found.x);
    else
        POBJ_INTERNAL_ERROR();  // no line at the point
}

// Finds the cells on both sides of the line by probing one image unit to either side of it. For a
// vertical line at x = 200 and a click at y = 50 the probes are (199, 50) and (201, 50). a
// receives the grid position on the left or upper side; A and B receive the full extents of the
// cells, equal when one merged cell covers both probes.
void CSeparatorAddRemoveOperation::cellsBeside(CTableBoxPresentation* table, const PObj::CPoint& found,
                                               PObj::CPoint& a, PObj::CRect& A, PObj::CRect& B) const
{
    ITableBlock* grid = table->GetTableBlock();
    PObj::CPoint b;
    if (found.x >= 0) {
        const int x = table->GetIndepVertLine(found.x);
        a = grid->GetGridPosition(PObj::CPoint(x - 1, point.y));
        b = grid->GetGridPosition(PObj::CPoint(x + 1, point.y));
    } else if (found.y >= 0) {
        const int y = table->GetIndepHorizLine(found.y);
        a = grid->GetGridPosition(PObj::CPoint(point.x, y - 1));
        b = grid->GetGridPosition(PObj::CPoint(point.x, y + 1));
    } else {
        POBJ_INTERNAL_ERROR();  // no line at the point
    }
    A = table->GetCell(a);
    B = table->GetCell(b);
}

void CSeparatorAddRemoveOperation::invertSegment()
{
    CTableBoxPresentation* table = tableAt(view, point);
    view->LeaveOneActive(table);
    const PObj::CPoint found = table->FindSeparator(point);
    PObj::CPoint a;
    PObj::CRect A, B;
    cellsBeside(table, found, a, A, B);
    ITableCells* cells = table->GetTableBlock()->Cells();
    // Must follow the same precedence as cellsBeside, which tests x first; otherwise the cut or
    // merge would run across the wrong direction.
    const bool vertical = found.x >= 0;
    if (A == B) {
        // One merged cell spans the line here: cut it along the line, both parts stay merged.
        CUndoStackGroup group(view->GetUndoStack());
        // The cell is split completely, then each side is merged again, with the line index as the
        // shared boundary. With A = (1, 0, 4, 2) and found.x = 2 the parts are (1, 0, 2, 2) and
        // (2, 0, 4, 2).
        cells->Split(A);
        if (vertical) {
            cells->Merge(PObj::CRect(A.left, A.top, found.x, A.bottom));
            cells->Merge(PObj::CRect(found.x, A.top, A.right, A.bottom));
        } else {
            cells->Merge(PObj::CRect(A.left, A.top, A.right, found.y));
            cells->Merge(PObj::CRect(A.left, found.y, A.right, A.bottom));
        }
        return;
    }
    // Different cells are joined through the selection: the cell before the line is selected, the
    // selection is extended across the line, and the merge happens only if the table allows it.
    table->Select(table->CellAt(a));
    if (vertical)
        table->SelectionRight(true);
    else
        table->SelectionDown(true);
    if (table->CanMergeCells())
        table->MergeCells();
}

const wchar_t* CSeparatorAddRemoveOperation::GetCursor() const
{
    switch (mode) {
    case SCM_AddVertical:
        return L"IDC_PU_VERTSEPCURSOR";
    case SCM_AddHorizontal:
        return L"IDC_PU_HORZSEPCURSOR";
    case SCM_Remove:
        return L"IDC_PU_DELSEPCURSOR";
    // The same comparison as in invertSegment, so the cursor announces what the click will do:
    // merge two different cells or split a single one.
    case SCM_Invert: {
        CTableBoxPresentation* table = tableAt(view, point);
        PObj::CPoint a;
        PObj::CRect A, B;
        cellsBeside(table, table->FindSeparator(point), a, A, B);
        return A != B ? L"IDC_PU_MERGECURSOR" : L"IDC_PU_SPLITCURSOR";
    }
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

// Gives the place of the line to be added as a rectangle of zero width or height across the whole
// block. With an outer rectangle (10, 20, 110, 70) and point.x = 60 a vertical line is (60, 20,
// 60, 70). The rectangle is all zeros for other modes or when nothing is under the point.
PObj::CRect CSeparatorAddRemoveOperation::GetSepPosition() const
{
    if (mode != SCM_AddVertical && mode != SCM_AddHorizontal)
        return PObj::CRect(0, 0, 0, 0);
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation)
        return PObj::CRect(0, 0, 0, 0);
    PObj::CRect line = presentation->BoxRegion().GetOuterRect();
    if (mode == SCM_AddVertical)
        line.left = line.right = point.x;
    else
        line.top = line.bottom = point.y;
    return line;
}

// ----------------------------------------------------------------------------------- line move

CSeparatorMoveOperation::CSeparatorMoveOperation(CBoxImageView* view, const PObj::CPoint& point, unsigned keyFlags,
                                                 TMoveType type)
    : CDragOperation(view, point, keyFlags, PObj::CSize(0, 0)), presentation(view->FindBestPresentation(point)),
      type(type)
{
    if (!AsTable(presentation))
        POBJ_INTERNAL_ERROR();  // a line move outside a table
}

CTableBoxPresentation* CSeparatorMoveOperation::table() const
{
    CTableBoxPresentation* answer = AsTable(presentation);
    if (!answer)
        POBJ_INTERNAL_ERROR();
    return answer;
}

// The line index is fixed here from the initial point and stays the same during the drag. It has
// to be set before setMode, which passes it to the table.
void CSeparatorMoveOperation::Begin()
{
    if (type == MT_Vertical)
        line = table()->FindVertSeparator(initialPoint.x);
    else if (type == MT_Horizontal)
        line = table()->FindHorizSeparator(initialPoint.y);
    else
        line = -1;
    setPoints();
    setMode();
}

void CSeparatorMoveOperation::DragTo(const PObj::CPoint& point)
{
    CDragOperation::DragTo(point);
    setPoints();
    setMode();
}

PObj::CRect CSeparatorMoveOperation::GetRestrictRect() const
{
    return table()->BoxRegion().GetOuterRect();
}

// Spans the dragged line across the table's outer rectangle at the current point, then converts
// both ends in place to client coordinates, the form DoXorDragShape draws from.
void CSeparatorMoveOperation::setPoints()
{
    const PObj::CRect r = table()->BoxRegion().GetOuterRect();
    if (type == MT_Vertical) {
        lineStart = PObj::CPoint(currentPoint.x, r.top);
        lineEnd = PObj::CPoint(currentPoint.x, r.bottom);
    } else if (type == MT_Horizontal) {
        lineStart = PObj::CPoint(r.left, currentPoint.y);
        lineEnd = PObj::CPoint(r.right, currentPoint.y);
    } else {
        POBJ_INTERNAL_ERROR();
    }
    view->ImageToClient(lineStart);
    view->ImageToClient(lineEnd);
}

// Mode 1 makes Finish remove the line, mode 0 makes it move the line. It is worked out again after
// each drag step because it depends on the current point.
void CSeparatorMoveOperation::setMode()
{
    mode = table()->GetSeparatorMoveMode(line, type, currentPoint);
}

void CSeparatorMoveOperation::Finish()
{
    ITableBlock* grid = table()->GetTableBlock();
    ITableSeparators* lines = type == MT_Vertical ? grid->VSeparators() : grid->HSeparators();
    CUndoStackGroup group(view->GetUndoStack());
    if (mode == 1)
        lines->Remove(line);
    else
        lines->Item(line)->Move(type == MT_Vertical ? currentPoint.x : currentPoint.y);
}

const wchar_t* CSeparatorMoveOperation::GetCursor() const
{
    const bool vertical = type == MT_Vertical;
    if (type != MT_Vertical && type != MT_Horizontal) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // The cursor warns that releasing the button now would remove the line.
    if (mode == 1)
        return vertical ? L"IDC_PU_NEAROUTOFRANGEVERCURSOR" : L"IDC_PU_NEAROUTOFRANGEHORCURSOR";
    if (mode != 0) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const wchar_t* plain = vertical ? L"IDC_PU_WECURSOR" : L"IDC_PU_NSCURSOR";
    CTableBoxPresentation* t = AsTable(presentation);
    if (!t || presentation->GetBlockType() != Engine::BT_Table)
        return plain;
    // The split bar cursor appears on a line or once the pointer has left its starting point, so
    // it does not flicker back to the plain one between lines.
    const bool onLine = vertical ? t->FindVertSeparator(currentPoint.x) >= 0 : t->FindHorizSeparator(currentPoint.y) >= 0;
    if (onLine || currentPoint != initialPoint)
        return vertical ? L"IDC_PU_VSPLITBARCURSOR" : L"IDC_PU_HSPLITBARCURSOR";
    return plain;
}

void CSeparatorMoveOperation::DoXorDragShape(CGContext* context) const
{
    DrawXorLine(context, lineStart, lineEnd, XP_Solid, RGB(255, 255, 255));
}
