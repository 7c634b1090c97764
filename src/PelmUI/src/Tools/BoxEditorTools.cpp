// The tools of the block image view and the tool set that runs their operations.
#include "PelmUI/BoxEditorTools.h"

#include "PObj/Core.h"
#include "PObj/PortResources.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/TablePresentation.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"
#include "Wemu/Window.h"

// Reads the modifier keys for calls that come without a mouse message. A negative key state means
// that the key is down. The space bar and the mouse button are not covered, so KF_Space and
// KF_LButton never come from here.
unsigned GetKeyFlags()
{
    unsigned flags = 0;
    if (GetKeyState(16) < 0)
        flags |= KF_Shift;
    if (GetKeyState(17) < 0)
        flags |= KF_Control;
    if (GetKeyState(18) < 0)
        flags |= KF_Alt;
    return flags;
}

const wchar_t* const CBoxEditorTools::DefaultCursor = L"CBoxEditorTools::DefaultCursor";

namespace {

// Marks the tool set busy for one event; events that arrive meanwhile (a repaint replays the hover at
// the mouse) are dropped.
class CBusy {
public:
    // Notes whether the flag was free before setting it. A nested instance finds it set, and its
    // destructor leaves it alone, so the flag stays up until the outermost one ends.
    explicit CBusy(bool& flag) : flag(flag), entered(!flag) { flag = true; }
    ~CBusy()
    {
        if (entered)
            flag = false;
    }
    bool Entered() const { return entered; }

private:
    bool& flag;
    bool entered;
};

}  // namespace

// ------------------------------------------------------------------------------------------ tool base

CBoxEditorTool::CBoxEditorTool(CBoxImageView* view) : view(view) {}

CBoxEditorTool::~CBoxEditorTool()
{
    deleteOperations();
}

// The tool owns its three operations. The cursor is cleared with them because its name may have
// come from one of them.
void CBoxEditorTool::deleteOperations()
{
    delete click;
    delete dblClick;
    delete drag;
    click = nullptr;
    dblClick = nullptr;
    drag = nullptr;
    cursor = nullptr;
}

bool CBoxEditorTool::IsEnabled() const
{
    return !view->GetImageRect().IsRectEmpty();
}

bool CBoxEditorTool::IsAutoScrollEnabled() const
{
    // Space without modifiers makes a drag scroll the view itself, so automatic scrolling is off
    // for it. The keys are those of the last MouseMove with a point.
    return !((keyFlags & KF_Space) && !(keyFlags & KF_Modifiers));
}

const wchar_t* CBoxEditorTool::GetDefaultCursor() const
{
    return CBoxEditorTools::DefaultCursor;
}

// An idle tool answers with the cursor chosen at the last hover; a running operation is asked
// afresh, since its cursor may change on the way.
const wchar_t* CBoxEditorTool::GetCursor() const
{
    const wchar_t* answer;
    switch (activity) {
    case TA_Drag:
        answer = drag ? drag->GetCursor() : nullptr;
        break;
    case TA_Click:
        // While the button is held, the cursor already shows the drag that a movement would start;
        // the click's cursor is used only when there is no drag.
        answer = drag ? drag->GetCursor() : click ? click->GetCursor() : nullptr;
        break;
    default:
        return cursor;
    }
    return answer ? answer : GetDefaultCursor();
}

// Paints the shape of the running drag into the given context. Elsewhere XorDragShape is called
// with null, when the shape has changed outside a paint.
void CBoxEditorTool::OnDraw(CGContext* context)
{
    if (activity == TA_Drag && drag)
        drag->XorDragShape(context);
}

// Prepares the click and the drag that a press at this point would start, and picks the cursor for
// them. It may run only while the tool is idle, because it deletes the earlier operations.
void CBoxEditorTool::MouseMove(const PObj::CPoint& point, unsigned flags)
{
    if (activity != TA_None) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    keyFlags = flags;
    // The slots must be null before CreateOperations, whose implementations fill only what is
    // still empty.
    deleteOperations();
    CreateOperations(point, flags, click, drag);
    if (click)
        cursor = click->GetCursor();
    if (!cursor && drag)
        cursor = drag->GetCursor();
    if (!cursor)
        cursor = GetDefaultCursor();
    if (!cursor)
        POBJ_INTERNAL_ERROR();
}

// The same preparation for the present mouse position, taken from the screen through the client
// area to image coordinates.
void CBoxEditorTool::MouseMove()
{
    PObj::CPoint point = GetCursorPos();
    view->ScreenToClient(point);
    view->ClientToImage(point);
    MouseMove(point, GetKeyFlags());
}

// False without a report just means that no click was prepared here; the tool set then tries a
// drag.
bool CBoxEditorTool::BeginClick()
{
    if (activity != TA_None) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (!click)
        return false;
    click->Begin();
    activity = TA_Click;
    return true;
}

void CBoxEditorTool::EndClick()
{
    if (activity != TA_Click) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The tool is made idle and the operation taken out of its slot before Finish. Code called
    // from Finish may then prepare new operations without deleting the one that is running.
    activity = TA_None;
    CClickOperation* done = click;
    click = nullptr;
    try {
        done->Finish();
    } catch (...) {
        delete done;
        throw;
    }
    delete done;
}

// Drops only the click. The drag prepared with it stays in its slot, and the tool set begins that
// drag next when the mouse has moved far enough.
void CBoxEditorTool::CancelClick()
{
    if (activity != TA_Click) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    activity = TA_None;
    delete click;
    click = nullptr;
}

// MouseMove hands out only the click and drag slots, so this one stays empty unless a derived tool
// fills it; then nothing happens.
void CBoxEditorTool::DoDblClick()
{
    if (activity != TA_None) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (dblClick) {
        dblClick->DoDblClick();
        delete dblClick;
        dblClick = nullptr;
    }
}

bool CBoxEditorTool::BeginDrag()
{
    if (activity != TA_None) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // A drag that refuses to begin is thrown away, so it cannot be tried again before the next
    // preparation.
    if (!drag || !drag->CanBegin()) {
        delete drag;
        drag = nullptr;
        return false;
    }
    delete click;
    click = nullptr;
    // The activity changes only after Begin and the first shape call, so an exception from either
    // leaves the tool idle.
    drag->Begin();
    drag->XorDragShape(nullptr);
    activity = TA_Drag;
    return true;
}

void CBoxEditorTool::DoDrag(const PObj::CPoint& point, unsigned)
{
    if (activity != TA_Drag || !drag) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Moves the operation first and refreshes its shape afterwards, so that the shape belongs to
    // the new point.
    drag->DragTo(point);
    if (!cursor)
        cursor = drag->GetCursor();
    drag->XorDragShape(nullptr);
}

void CBoxEditorTool::EndDrag()
{
    if (activity != TA_Drag || !drag) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // With the tool idle and the slot empty, a paint caused by the shape call below no longer
    // draws the shape. Finish then runs on an operation that the tool can no longer reach or
    // delete.
    activity = TA_None;
    CDragOperation* done = drag;
    drag = nullptr;
    done->XorDragShape(nullptr);
    try {
        done->Finish();
    } catch (...) {
        delete done;
        throw;
    }
    delete done;
}

void CBoxEditorTool::CancelDrag()
{
    if (activity != TA_Drag || !drag) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Made idle before the shape call, so a repaint shows no shape. The operation is deleted
    // without Finish.
    activity = TA_None;
    drag->XorDragShape(nullptr);
    delete drag;
    drag = nullptr;
}

// Lets the running drag turn into another kind when the modifiers change. Null means that the drag
// goes on as it is; otherwise the returned operation replaces it, and the tool takes ownership.
void CBoxEditorTool::OnModifyKeysChange(unsigned flags, const PObj::CPoint& point)
{
    if (activity != TA_Drag || !drag) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CDragOperation* next = drag->ConvertOnKeysChange(flags);
    if (!next)
        return;
    // Returning the same operation is an error: it would be deleted below and then used.
    if (next == drag) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    drag->XorDragShape(nullptr);
    delete drag;
    drag = next;
    drag->XorDragShape(nullptr);
    // Brings the new operation to the mouse at once, without waiting for the next move.
    DoDrag(point, flags);
}

// Offers the drags that tools share, in a fixed order: scrolling with Space, a resize at a border,
// a move with KF_Command, the selection of table cells. If none fits, the slot stays null and the
// tool adds its own.
void CBoxEditorTool::CreateDefaultDragOperation(const PObj::CPoint& point, unsigned flags, CDragOperation*& dragSlot)
{
    const unsigned m = flags & KF_Modifiers;
    if (m == 0 && (flags & KF_Space) && !dragSlot)
        dragSlot = new CScrollOperation(view, point, flags);
    if (dragSlot)
        return;
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (presentation) {
        // A resize on the border; over a table also the move of a line.
        presentation->CreateResizeDragOperation(point, m, dragSlot);
        if (dragSlot)
            return;
    }
    // This move does not need a block under the mouse; it is enough that some block of the view is
    // active.
    if (m == KF_Command && view->HasPresentations() && view->Presentations().HasActiveBlocks())
        dragSlot = new CMoveOperation(view, point, m, PObj::CSize(0, 0));
    else if (AsTable(presentation))
        dragSlot = new CTableCellDragSelectOperation(view, point, m);
}

// Fills only the slots that are still empty. A tool can therefore set its own operation before the
// call, or use what is left null after it.
void CBoxEditorTool::CreateDefaultOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                             CDragOperation*& dragSlot)
{
    const unsigned m = flags & KF_Modifiers;
    // Space alone takes both slots, so none of the block operations below gets a chance.
    if (m == 0 && (flags & KF_Space)) {
        if (!clickSlot)
            clickSlot = new CShowCursorOperation(view, point, L"IDC_PU_HANDCURSOR");
        if (!dragSlot)
            dragSlot = new CScrollOperation(view, point, flags);
    }
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!clickSlot) {
        if (m == KF_Command) {
            if (presentation)
                presentation->CreateActivateClickOperation(point, clickSlot, KF_Command);
            else
                clickSlot = new CActivateOperation(view, point, KF_Command, nullptr);
        } else if (presentation && m == (KF_Shift | KF_Control)) {
            presentation->CreateBorderClickOperation(point, clickSlot);
        }
        // A table makes no border click: over it the modifiers choose a separator click.
        CTableBoxPresentation* table = AsTable(presentation);
        // A negative mode means that this combination of modifiers has no separator click.
        const int mode = TableSeparatorClickMode(m);
        if (!clickSlot && table && mode >= 0)
            table->CreateAddClickOperation(point, clickSlot, mode);
    }
    if (!dragSlot)
        CreateDefaultDragOperation(point, flags, dragSlot);
}

void CBoxEditorTool::CreateActivateClick(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot)
{
    if (CBoxPresentation* presentation = view->FindBestPresentation(point))
        presentation->CreateActivateClickOperation(point, clickSlot, flags);
    else
        clickSlot = new CActivateOperation(view, point, flags, nullptr);
}

// ------------------------------------------------------------------------------------ separator line

void CBoxEditorToolExt::MouseMove(const PObj::CPoint& point, unsigned flags)
{
    // The line shown for the last preparation is forgotten, not erased: the next paint drops it.
    separatorLine.SetRectEmpty();
    // The base prepares nothing while an operation runs, hence the check of the activity before a
    // line is looked for.
    CBoxEditorTool::MouseMove(point, flags);
    if (activity != TA_None)
        return;
    separatorLine = PreparedSeparatorLine();
    if (!separatorLine.IsRectEmpty())
        doDrawXORLine(nullptr, false);
}

void CBoxEditorToolExt::OnDraw(CGContext* context)
{
    CBoxEditorTool::OnDraw(context);
    if (activity != TA_None)
        return;
    // Taken again from the prepared click rather than kept from the last move, so the paint
    // matches the operation that a press would start now.
    separatorLine = PreparedSeparatorLine();
    if (!separatorLine.IsRectEmpty())
        doDrawXORLine(context, false);
}

// Only a separator operation has a line to show. Any other click, or none at all, gives an empty
// rectangle, which means no line.
PObj::CRect CBoxEditorToolExt::PreparedSeparatorLine() const
{
    if (const auto* separator = dynamic_cast<const CSeparatorAddRemoveOperation*>(click))
        return separator->GetSepPosition();
    return PObj::CRect();
}

// Drops the separator line once the mouse is outside the view, where no further move would replace
// it.
void CBoxEditorToolExt::OnIdleUpdate()
{
    if (!separatorLine.IsRectEmpty()) {
        PObj::CPoint mouse = GetCursorPos();
        view->ScreenToClient(mouse);
        PObj::CRect client = view->GetClientRect();
        view->ImageToBitmap(client);
        if (!client.PtInRect(mouse)) {
            // Must come before the line is emptied only in meaning, not for the check: redrawLast
            // lets the call work from lastDrawnLine.
            doDrawXORLine(nullptr, true);
            separatorLine.SetRectEmpty();
        }
    }
    CBoxEditorTool::OnIdleUpdate();
}

// Without a context it just asks for a repaint, and the line appears when OnDraw calls again with
// one. With a context it draws lastDrawnLine, which follows separatorLine unless redrawLast is
// set.
void CBoxEditorToolExt::doDrawXORLine(CGContext* context, bool redrawLast)
{
    if (separatorLine.IsRectEmpty() && !redrawLast) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!redrawLast)
        lastDrawnLine = separatorLine;
    if (!context) {
        // The drawing layer draws plainly: the view's paint draws the line of the current tool.
        view->Invalidate();
        return;
    }
    PObj::CRect line(lastDrawnLine);
    view->ImageToBitmap(line);
    const PObj::CRect client = view->GetClientRect();
    // A line at most 1 high counts as horizontal and is stretched over the client width: from 40
    // to 60 at height 100, in a client area 800 wide starting at 0, it becomes 0 to 800. Other
    // lines with a height are stretched from top to bottom.
    if (line.Width() > 0 && line.Height() <= 1) {
        line.left = client.left;
        line.right = client.right;
    } else if (line.Height() > 0) {
        line.top = client.top;
        line.bottom = client.bottom;
    }
    // Declared before the switcher and so destroyed after it: GDI must not delete a pen that is
    // still selected into a context.
    WEMU::CPen pen;
    pen.Attach(CreatePen(0, 1, 0));
    WEMU::CGdiObjectSwitcher selectPen(context, pen.Handle());
    MoveToEx(context, line.left, line.top, nullptr);
    LineTo(context, line.right, line.top);
    LineTo(context, line.right, line.bottom);
    LineTo(context, line.left, line.bottom);
    LineTo(context, line.left, line.top);
}

// ------------------------------------------------------------------------------------------- tools

bool CBoxMoveTool::IsEnabled() const
{
    return CBoxEditorTool::IsEnabled() && view->HasPresentations();
}

void CBoxMoveTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                    CDragOperation*& dragSlot)
{
    CreateDefaultOperations(point, flags, clickSlot, dragSlot);
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!clickSlot)
        CreateActivateClick(point, flags, clickSlot);
    // Over a block without modifiers the drag moves it. From an empty place, or with modifiers, it
    // becomes a combine operation instead.
    if (!dragSlot) {
        if (!presentation || (flags & KF_Modifiers) != 0)
            dragSlot = new CCombineOperation(view, point, flags);
        else
            dragSlot = new CMoveOperation(view, point, flags, PObj::CSize(0, 0));
    }
}

void CBoxBoundChangeTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                           CDragOperation*& dragSlot)
{
    CreateDefaultOperations(point, flags, clickSlot, dragSlot);
    if (!clickSlot)
        CreateActivateClick(point, flags, clickSlot);
    if (!dragSlot && (flags & KF_Modifiers) == 0) {
        // Inside a selected block a drag moves the selected blocks, as the move tool does; a new
        // block is drawn from outside them.
        CBoxPresentation* presentation = view->FindBestPresentation(point);
        if (presentation && presentation->IsActive())
            dragSlot = new CMoveOperation(view, point, flags, PObj::CSize(0, 0));
    }
    // Modifiers hand the choice to the combine operation through the flags; without them it gets
    // the block type and layer of this tool.
    if (!dragSlot) {
        if (flags & KF_Modifiers)
            dragSlot = new CCombineOperation(view, point, flags);
        else
            dragSlot = new CCombineOperation(view, point, type, blockLayer);
    }
}

bool CBoxDeleteTool::IsEnabled() const
{
    // A running operation keeps the tool enabled even if no block is left, so that it is not
    // replaced halfway.
    return CBoxEditorTool::IsEnabled() && (activity != TA_None || view->HasAnyBlock());
}

// Fills just one slot: a click over a block, a drag elsewhere. On an empty place BeginClick
// therefore fails and the drag starts with the press.
void CBoxDeleteTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                      CDragOperation*& dragSlot)
{
    if (view->FindBestPresentation(point))
        clickSlot = new CDeleteOperation(view, point);
    else
        dragSlot = new CDragDeleteOperation(view, point, flags);
}

// Makes the block under the mouse the only active one, so the user sees which block a click would
// delete.
void CBoxDeleteTool::MouseMove(const PObj::CPoint& point, unsigned flags)
{
    CBoxEditorTool::MouseMove(point, flags);
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (presentation)
        view->LeaveOneActive(presentation);
    else
        view->DeactivateAll();
}

// One block that is not bound to a rectangular shape is enough to enable the tool.
bool CBoxPartChangeTool::IsEnabled() const
{
    if (!CBoxEditorTool::IsEnabled() || !view->HasPresentations())
        return false;
    const CBoxPresentations& list = view->Presentations();
    for (int i = 0; i < list.Size(); i++)
        if (!list.Item(i)->IsRectangularOnly())
            return true;
    return false;
}

void CBoxPartChangeTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                          CDragOperation*& dragSlot)
{
    CreateDefaultDragOperation(point, flags, dragSlot);
    // Set only if the drag is made here. It stays null when a default drag, such as a resize, took
    // the slot, and the click is then a plain activation even in the cut mode.
    CPartChangeOperation* partChange = nullptr;
    if (!dragSlot)
        dragSlot = partChange = new CPartChangeOperation(view, point, flags, changeMode);
    if (clickSlot) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (changeMode == CPartChangeOperation::CM_Cut && partChange)
        clickSlot = new CCutActivateOperation(view, point, flags, partChange);
    else
        CreateActivateClick(point, flags, clickSlot);
}

// A block takes part in renumbering only if it has a number, where -1 means none, and is not a
// container.
bool CBoxRenumberTool::numbered(const CBoxPresentation* presentation)
{
    return presentation && presentation->BoxNumber() != -1 && presentation->GetBlockType() != Engine::BT_Container;
}

bool CBoxRenumberTool::IsEnabled() const
{
    if (!CBoxEditorTool::IsEnabled())
        return false;
    // Both numbers must lie below the count of numbered blocks. When blocks disappear they may
    // fall outside; the next preparation then starts over from 0.
    const int count = view->NumberedBlocksCount();
    return count > 0 && startNumber < count && nextNumber < count;
}

void CBoxRenumberTool::resetNumbers()
{
    startNumber = 0;
    nextNumber = 0;
    pendingStart = -1;
}

void CBoxRenumberTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                        CDragOperation*&)
{
    pendingStart = -1;
    if (!IsEnabled())
        resetNumbers();
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!numbered(presentation))
        return;
    // A click normally gives the block the next number. With Alt alone it keeps its own number,
    // and the round starts from there. That start waits in pendingStart until the operation
    // completes, so merely hovering with Alt changes nothing.
    int target = nextNumber;
    if ((flags & KF_Modifiers) == KF_Alt) {
        target = presentation->BoxNumber();
        pendingStart = target;
    }
    clickSlot = new CRenumberOperation(view, point, target, this);
}

// Activates only blocks that can be renumbered; over others nothing stays active.
void CBoxRenumberTool::MouseMove(const PObj::CPoint& point, unsigned flags)
{
    CBoxEditorTool::MouseMove(point, flags);
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (numbered(presentation))
        view->LeaveOneActive(presentation);
    else
        view->DeactivateAll();
}

void CBoxRenumberTool::Activate()
{
    // Each activation begins a new round, whatever an earlier one left unfinished.
    resetNumbers();
    view->EnableDrawNumbers(true);
}

void CBoxRenumberTool::Deactivate()
{
    resetNumbers();
    view->EnableDrawNumbers(false);
}

// Moves on to the next number, wrapping at the count. With 4 blocks and an Alt click on number 2,
// the next numbers are 3, 0 and 1; after 1 the next would be 2, the start again, so the round is
// over and the default tool is selected.
void CBoxRenumberTool::OnComplete(int number)
{
    if (pendingStart != -1)
        startNumber = pendingStart;
    pendingStart = -1;
    const int count = view->NumberedBlocksCount();
    nextNumber = count > 0 ? (number + 1) % count : 0;
    if (nextNumber == startNumber)
        view->SelectDefaultTool();
}

// Expects a block under the mouse. One that is not active can only be clicked; an active one can
// be resized at its border or else moved, with the step of GetStickShiftSize where other tools
// pass zero.
void CBCSplitTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                    CDragOperation*& dragSlot)
{
    CBoxPresentation* presentation = view->FindBestPresentation(point);
    if (!presentation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!clickSlot)
        presentation->CreateActivateClickOperation(point, clickSlot, flags);
    if (dragSlot || !presentation->IsActive())
        return;
    presentation->CreateResizeDragOperation(point, flags, dragSlot);
    if (!dragSlot)
        dragSlot = new CMoveOperation(view, point, flags, GetStickShiftSize());
}

CHandTool::CHandTool(CBoxImageView* view, bool modifierEditing, const PObj::CUnicodeString& cursorName)
    : CBoxEditorToolExt(view), modifierEditing(modifierEditing), cursorName(cursorName)
{
}

const wchar_t* CHandTool::GetCursor() const
{
    // A name given at construction overrides the cursors of the operations as well.
    return cursorName.IsEmpty() ? CBoxEditorTool::GetCursor() : cursorName.Ptr();
}

// Scrolls on a drag and activates on a click. Modifiers bring in the editing operations only if
// modifierEditing is set; without it they are just passed on in the flags.
void CHandTool::CreateOperations(const PObj::CPoint& point, unsigned flags, CClickOperation*& clickSlot,
                                 CDragOperation*& dragSlot)
{
    const unsigned m = flags & KF_Modifiers;
    if (modifierEditing && m != 0) {
        CreateDefaultOperations(point, flags, clickSlot, dragSlot);
        if (!clickSlot)
            clickSlot = new CActivateOperation(view, point, flags, nullptr);
    }
    if (modifierEditing && m != 0 && !dragSlot)
        dragSlot = new CCombineOperation(view, point, flags);
    if (!clickSlot)
        clickSlot = new CActivateOperation(view, point, flags, m == 0 ? L"IDC_PU_HANDCURSOR" : nullptr);
    if (!dragSlot)
        dragSlot = new CScrollOperation(view, point, flags);
}

CToolUpdateLocker::CToolUpdateLocker(CBoxImageView*)
{
    // The lock is static and so not tied to the view passed in. The destructor gives it back on
    // leaving the scope, also after an exception.
    CBoxImageView::LockUpdateTool(true);
}

CToolUpdateLocker::~CToolUpdateLocker()
{
    CBoxImageView::LockUpdateTool(false);
}

// ---------------------------------------------------------------------------------------- tool set

CBoxEditorTools::~CBoxEditorTools()
{
    // The tools belong to the set from AddTool on, and the loaded cursors from SetCursor on.
    for (int i = 0; i < records.Size(); i++)
        delete records[i].tool;
    records.DeleteAll();
    for (int i = 0; i < cursors.Size(); i++)
        DestroyCursor(cursors[i].cursor);
    cursors.DeleteAll();
}

void CBoxEditorTools::SetBoxImageView(CBoxImageView* next)
{
    // A set serves one view for good; a second call leaves the first view in place.
    if (view) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    view = next;
}

bool CBoxEditorTools::requireView() const
{
    if (!view)
        POBJ_INTERNAL_ERROR();
    return view != nullptr;
}

int CBoxEditorTools::find(TBoxEditorToolId id) const
{
    for (int i = 0; i < records.Size(); i++)
        if (records[i].id == id)
            return i;
    return -1;
}

void CBoxEditorTools::AddTool(TBoxEditorToolId id, CBoxEditorTool* tool)
{
    if (!requireView())
        return;
    // A tool whose id is already taken is deleted here, so the caller must not use the pointer
    // after the call.
    if (HasTool(id) || !tool) {
        POBJ_INTERNAL_ERROR();
        delete tool;
        return;
    }
    records.Add(CEditToolRecord{id, tool});
}

void CBoxEditorTools::DeleteTool(TBoxEditorToolId id)
{
    const int index = find(id);
    // Refused while an operation runs, because the running state refers to the current tool.
    if (index < 0 || HasActiveToolOperation()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    delete records[index].tool;
    records.DeleteAt(index, 1);
    if (id == currentId) {
        // Cleared before the default tool is selected: SelectTool would otherwise look for the
        // deleted tool in order to deactivate it. Id 0 stands for no tool.
        currentId = 0;
        view->SelectDefaultTool();
    }
}

CBoxEditorTool* CBoxEditorTools::GetTool(TBoxEditorToolId id) const
{
    const int index = find(id);
    return index < 0 ? nullptr : records[index].tool;
}

// A missing current tool is reported as an error, so callers for whom that is normal ask
// HasCurrentTool first.
CBoxEditorTool* CBoxEditorTools::GetCurrentTool() const
{
    CBoxEditorTool* tool = GetTool(currentId);
    if (!tool)
        POBJ_INTERNAL_ERROR();
    return tool;
}

bool CBoxEditorTools::IsToolEnable(TBoxEditorToolId id) const
{
    const CBoxEditorTool* tool = GetTool(id);
    return tool && tool->IsEnabled();
}

// The order in which tools were added is also their order of preference here; 0 means that none is
// enabled.
TBoxEditorToolId CBoxEditorTools::GetFirstEnabledToolId() const
{
    for (int i = 0; i < records.Size(); i++)
        if (records[i].tool->IsEnabled())
            return records[i].id;
    return 0;
}

// Switches tools and returns the id that is current afterwards, which may differ from the one
// asked for: a disabled tool gives way to the first enabled one, or to 0.
TBoxEditorToolId CBoxEditorTools::SelectTool(TBoxEditorToolId id)
{
    // Held but not checked, because a selection must also work from within an event, for instance
    // when a finished operation selects the default tool.
    CBusy hold(busy);
    if (!requireView())
        return currentId;
    if (id != 0 && !HasTool(id)) {
        POBJ_INTERNAL_ERROR();
        return currentId;
    }
    if (id == currentId)
        return currentId;
    if (HasCurrentTool()) {
        // The operation is cancelled while the old tool is still current; after the change of
        // currentId it could not be reached.
        CancelToolOperation();
        GetCurrentTool()->Deactivate();
    }
    if (id != 0 && !IsToolEnable(id))
        id = GetFirstEnabledToolId();
    currentId = id;
    if (HasCurrentTool()) {
        GetCurrentTool()->Activate();
        // Prepares the new tool for the present mouse position, so it has a cursor and operations
        // before the mouse moves.
        GetCurrentTool()->MouseMove();
    }
    return currentId;
}

void CBoxEditorTools::CheckCurrentTool()
{
    // A view without tools has nothing to select.
    if (records.IsEmpty() && currentId == 0)
        return;
    // An operation may have taken away what the tool needs, such as the last block for the delete
    // tool.
    if (!IsToolEnable(currentId))
        view->SelectDefaultTool();
}

CBoxEditorTool* CBoxEditorTools::mouseTool(bool entered) const
{
    if (!entered || !requireView() || !HasCurrentTool())
        return nullptr;
    return GetCurrentTool();
}

bool CBoxEditorTools::beginDrag(CBoxEditorTool* tool, const PObj::CPoint& point, unsigned keyFlags)
{
    if (!tool->BeginDrag())
        return false;
    // Remembered so that later moves can tell whether the modifiers have changed since the drag
    // began.
    dragModifiers = keyFlags & KF_Modifiers;
    // The mouse may already be away from the press point, so the drag is brought to it at once.
    tool->DoDrag(point, keyFlags);
    SetCursor();
    return true;
}

void CBoxEditorTools::resetState()
{
    state = S_None;
    // NullPoint means that no press is pending, which OnLButtonDown checks before it accepts a new
    // one.
    pressPoint = NullPoint;
}

void CBoxEditorTools::CancelToolOperation()
{
    // The repaint of the cancelled shape replays the hover: it must not meet a half-cancelled drag.
    CBusy hold(busy);
    if (HasCurrentTool()) {
        CBoxEditorTool* tool = GetCurrentTool();
        // Both the state of the set and the activity of the tool must agree: the two are changed
        // at different moments, and cancelling an idle tool would be reported as an error.
        if (state == S_Click && tool->Activity() == CBoxEditorTool::TA_Click)
            tool->CancelClick();
        else if (state == S_Drag && tool->Activity() == CBoxEditorTool::TA_Drag)
            tool->CancelDrag();
    }
    resetState();
    // The capture is released only if this view holds it, so that of another window is left alone.
    if (view && GetCapture() == view->Handle())
        ReleaseCapture();
}

void CBoxEditorTools::OnLButtonDown(unsigned keyFlags, const PObj::CPoint& point)
{
    CBusy busyNow(busy);
    if (!busyNow.Entered())
        return;
    if (!requireView())
        return;
    // A press during a running operation cancels it and starts nothing new.
    if (HasActiveToolOperation()) {
        CancelToolOperation();
        return;
    }
    if (!(pressPoint == NullPoint) || point == NullPoint) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBoxEditorTool* tool = GetCurrentTool();
    if (!tool)
        return;
    // The hover may have been at another point or with other keys, so the operations are prepared
    // again for the press itself.
    tool->MouseMove(point, keyFlags);
    pressPoint = point;
    // The click comes first and may turn into a drag later; a drag begins with the press only if
    // no click was prepared. The capture brings the release to the view even when it happens
    // outside.
    if (tool->BeginClick()) {
        state = S_Click;
        view->SetCapture();
        SetCursor();
    } else if (beginDrag(tool, point, keyFlags)) {
        state = S_Drag;
        view->SetCapture();
    } else {
        resetState();
    }
}

void CBoxEditorTools::OnMouseMove(unsigned keyFlags, const PObj::CPoint& point)
{
    CBusy busyNow(busy);
    CBoxEditorTool* tool = mouseTool(busyNow.Entered());
    if (!tool)
        return;
    if (state == S_Click) {
        // If the button is no longer down, its release did not arrive here, and the operation is
        // cancelled instead of finished.
        if (keyFlags & KF_LButton) {
            PObj::CPoint a(pressPoint), b(point);
            view->ImageToClient(a);
            view->ImageToClient(b);
            // Measured in client pixels, so the threshold does not depend on the zoom. From (100,
            // 100) a move to (101, 101) is still a click, while one to (102, 100) starts a drag.
            if (std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1) {
                state = S_Drag;
                tool->CancelClick();
                // Uses the drag prepared at the press point. If it refuses, the set returns to
                // hovering and prepares the tool anew at the present point.
                if (!beginDrag(tool, point, keyFlags)) {
                    resetState();
                    CheckCurrentTool();
                    if (HasCurrentTool())
                        GetCurrentTool()->MouseMove(point, keyFlags);
                }
            }
        } else {
            CancelToolOperation();
        }
    } else if (state == S_Drag) {
        // A modifier pressed or released during the drag reaches the set with the next move (the
        // window layer repeats the last drag with the new keys): the drag follows the keys first.
        if ((keyFlags & KF_Modifiers) != dragModifiers) {
            dragModifiers = keyFlags & KF_Modifiers;
            tool->OnModifyKeysChange(keyFlags, point);
        }
        tool->DoDrag(point, keyFlags);
    } else {
        tool->MouseMove(point, keyFlags);
    }
    SetCursor();
}

void CBoxEditorTools::OnLButtonUp(unsigned keyFlags, const PObj::CPoint& point)
{
    CBusy busyNow(busy);
    CBoxEditorTool* tool = mouseTool(busyNow.Entered());
    if (!tool)
        return;
    if (state == S_Click) {
        // Reset before the operation finishes, so that a change of tool made by it does not find a
        // click still running.
        resetState();
        tool->EndClick();
        CheckCurrentTool();
    } else if (state == S_Drag) {
        // The release point may differ from the last move, so the drag is brought there before it
        // finishes.
        tool->DoDrag(point, keyFlags);
        if (state != S_Drag)
            POBJ_INTERNAL_ERROR();
        resetState();
        tool->EndDrag();
        CheckCurrentTool();
    } else if (state != S_None) {
        POBJ_INTERNAL_ERROR();
    }
    // The operation is already over by now; what remains is mainly to release the capture.
    CancelToolOperation();
    // Asked again instead of using tool, because the finished operation or CheckCurrentTool may
    // have selected another one.
    if (HasCurrentTool()) {
        SetCursor(GetCurrentTool()->GetCursor());
        GetCurrentTool()->MouseMove(point, keyFlags);
    }
}

void CBoxEditorTools::OnLButtonDblClick(unsigned keyFlags, const PObj::CPoint& point)
{
    CBusy busyNow(busy);
    if (!busyNow.Entered())
        return;
    if (!HasCurrentTool())
        return;
    GetCurrentTool()->DoDblClick();
    // The double click may have changed what lies under the mouse, so click and drag are prepared
    // again.
    GetCurrentTool()->MouseMove(point, keyFlags);
}

void CBoxEditorTools::OnModifyKeysChange(unsigned keyFlags, const PObj::CPoint& point)
{
    CBusy busyNow(busy);
    if (!busyNow.Entered())
        return;
    if (state != S_Drag || !HasCurrentTool())
        return;
    // Stored here so that the next mouse move does not take the same change of keys for a new one.
    dragModifiers = keyFlags & KF_Modifiers;
    GetCurrentTool()->OnModifyKeysChange(keyFlags, point);
    SetCursor();
}

void CBoxEditorTools::OnMouseLeave()
{
    if (!HasActiveToolOperation() && HasCurrentTool())
        GetCurrentTool()->MouseLeave();
}

void CBoxEditorTools::OnIdleUpdate()
{
    if (HasCurrentTool())
        GetCurrentTool()->OnIdleUpdate();
}

// Scrolling puts another image point under a mouse that stands still, so the running drag is
// repeated with the newly computed point. True means that a drag was running and has been dealt
// with.
bool CBoxEditorTools::OnScroll()
{
    if (!HasActiveToolOperation())
        return false;
    if (state == S_Click) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (HasCurrentTool()) {
        PObj::CPoint point = GetCursorPos();
        view->ScreenToClient(point);
        view->ClientToImage(point);
        GetCurrentTool()->DoDrag(point, GetKeyFlags());
        SetCursor();
    }
    return true;
}

// Does not look at the busy flag: a paint in the middle of an event must still draw the tool's
// shape.
void CBoxEditorTools::OnDraw(CGContext* context)
{
    if (HasCurrentTool())
        GetCurrentTool()->OnDraw(context);
}

void CBoxEditorTools::SetCursor()
{
    if (HasCurrentTool())
        SetCursor(GetCurrentTool()->GetCursor());
    else
        SetDefaultCursor();
}

void CBoxEditorTools::SetCursor(const wchar_t* name)
{
    // A name may also be a numeric resource id stored in the pointer. Values below 65536 are such
    // ids and must not be read as text.
    const bool text = reinterpret_cast<uintptr_t>(name) >= 65536;
    if (!name || (text && wcscmp(name, DefaultCursor) == 0)) {
        cursorName = DefaultCursor;
        ::SetCursor(LoadStandardCursor(IDC_ARROW));
        return;
    }
    int index = -1;
    // The address alone is not enough for a text, since the same buffer may hold another name by
    // now, so the stored copy is compared too. The same text at another address gets a record of
    // its own.
    for (int i = 0; i < cursors.Size() && index < 0; i++)
        if (cursors[i].name == name && (!text || cursors[i].text == PObj::CUnicodeString(name)))
            index = i;
    if (index < 0) {
        HMODULE module = PObj::FindResourceW(name, L"CURSOR");
        HCURSOR loaded = module ? LoadCursorW(module, name) : nullptr;
        if (!loaded) {
            // The cursor shown before stays in place, and nothing is cached, so the next call
            // tries again.
            POBJ_INTERNAL_ERROR();  // a cursor without its picture
            return;
        }
        cursors.Add(CCursorCacheRecord{name, text ? PObj::CUnicodeString(name) : PObj::CUnicodeString(), loaded});
        index = cursors.Size() - 1;
    }
    // Stays empty for a numeric id, which has no text to keep.
    cursorName = text ? PObj::CUnicodeString(name) : PObj::CUnicodeString();
    ::SetCursor(cursors[index].cursor);
}

// ------------------------------------------------------------------------------------------ cursors

namespace {

// The module of the cursor resources: the view library.
int cursorModule;

// Registers a cursor resource of each named cursor; the pictures are in the resources' "cursors"
// folder, where the cursor generator draws them.
const bool cursorsRegistered = [] {
    // Each entry of the list expands to its name as a wide string; the picture and the two
    // coordinates are ignored here.
    static const wchar_t* const names[] = {
#define PELM_BOX_CURSOR(name, picture, x, y) L## #name,
#include "BoxCursorList.h"
#undef PELM_BOX_CURSOR
    };
    // The address of cursorModule, not its value, identifies the module. The name serves as the
    // key and as the data too, so the size is in bytes and includes the closing zero.
    for (const wchar_t* name : names)
        PortLayer::AddResourceW(&cursorModule, L"CURSOR", name, name, static_cast<DWORD>((wcslen(name) + 1) * sizeof(wchar_t)));
    // The value only gives the constant something to hold; what matters is that the loop runs
    // while the statics are initialised, before a cursor can be looked up by SetCursor in normal
    // use.
    return true;
}();

}  // namespace
