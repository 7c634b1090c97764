// The editor view's window events: keys, characters, mouse, wheel, the selection timer, idle
// updates, paint, cursor, focus, size, font change and destruction.
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSEvent.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/RendererSupport/FontStorage.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "Toolset/Drawing/GDISupport.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

// Turns window events into calls on the render system: its item tree, selection, scrolling,
// viewport and scale. Handlers that pass input to the tree first check that it exists, call
// RenderItemsNeedToRender, convert the point to render coordinates and finish with a controller
// update. Painting and typing share the message state: PaintOn notes when the page's text replaces
// a message, and isKeyTypedAtMessage uses that moment to reject keys typed before it. A failed
// idle update stores pageError, which stops further idle updates and is painted in place of the
// page.
enum : unsigned {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyShift = 16,
    KeyControl = 17,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyDelete = 46,
    KeyMinus = 189
};
// These are single bits of the mouse flags and are tested with &, so they combine: 12 means Shift
// and Control together.
enum : unsigned { FlagLeft = 1, FlagShift = 4, FlagControl = 8 };

// Minus is listed because Control with Minus deletes the selection in OnKeyDown. Control is not
// looked at here, so a plain minus key-down is dropped too. Moving keys pass, which keeps
// navigation working in a read-only view.
bool isDroppedWhenReadOnly(unsigned key)
{
    return key == KeyBackspace || key == KeyTab || key == KeyEnter || key == KeyDelete || key == KeyMinus;
}

// A selection of exactly one picture (a typed key does not replace it).
bool isOnlyPictureSelected(CRenderSystemX* system)
{
    return system->SelectionSystem()->CurrentSelectionParams().IsOnlyPictureSelected();
}

// Deletes a non-empty selection as one edit.
void deleteSelection(CRenderSystemX* system) { system->SelectionSystem()->DeleteSelection(); }

}  // namespace

// Tells whether the current key-down belongs to a message instead of the page, and changes state
// while doing so. The first key stamped at or after textShownAt clears keysGuarded, and times are
// not compared again until another message has been shown and replaced. With textShownAt at 100.0,
// a key stamped 99.8 is dropped, while one stamped 100.1 is accepted and ends the guard.
bool CEditorHandler::isKeyTypedAtMessage()
{
    if (!HasRenderTree() || IsShowingFullScreenMessage())
        return false;
    NSEvent* event = NSApp->currentEvent();
    if (!event || event->type() != NSKeyDown)
        return false;
    // The page's text is not on the screen yet: the key was typed at the message still shown.
    if (messageShown)
        return true;
    if (!keysGuarded)
        return false;
    // Posted before the page's text was first drawn: typed at the message, held in the queue.
    if (event->timestamp() < textShownAt)
        return true;
    // A key typed at the page: from here on the keys are the page's.
    keysGuarded = false;
    return false;
}

// Converts from window to view to render coordinates. A point off the screen area keeps its height
// but gets view x 0, and is reported through outside, which may be null when the caller does not
// need it.
PObj::CPoint CEditorHandler::renderPoint(const PObj::CPoint& window, bool* outside) const
{
    CViewportSystem* viewport = system->ViewportSystem();
    PObj::CPoint view = viewport->WindowToView(window);
    const bool out = !viewport->IsWindowInScreen(window);
    if (out)
        view.x = 0;
    if (outside != nullptr)
        *outside = out;
    return system->ScaleSystem()->VisibleToRender(view);
}

// --- keys -----------------------------------------------------------------------------------------------

void CEditorHandler::OnKeyDown(unsigned int key)
{
    if (!HasRenderTree() || isKeyTypedAtMessage())
        return;
    system->RenderItemsNeedToRender();
    if (staticConfig->IsInReadOnlyMode() && isDroppedWhenReadOnly(key))
        return;
    // The group stays open until the method returns, so both the deletions in the switch and the
    // tree's own handling of the key happen inside it.
    CSelectionUndoStackGroup group(system.get(), undoStack.Ptr());
    const bool shift = GetKeyState(KeyShift) < 0;
    const bool control = CViewportSystem::IsControlDown();
    CScrollSystemX* scroll = system->ScrollSystem();
    CEditorRange& range = system->SelectionSystem()->Range();
    // The position and the range are copied before the key acts. The test at the end compares them
    // with the new state to see whether a page key moved anything.
    const PObj::CPoint position = scroll->ScreenPosition();
    const CEditorRange before = range;
    bool paging = false, pageScrolled = true;
    switch (key) {
    case KeyBackspace:
        if (!range.IsEmpty()) {
            deleteSelection(system.get());
            // Backspace on a selection only removes the selection. Going on to the tree would hand
            // it the same key a second time, now with an empty selection.
            return;
        }
        break;
    case KeyTab:
    case KeyEnter:
        // Unlike Backspace, Tab and Enter go on to the tree after the deletion, so they replace
        // the selected text. A selection of just one picture is kept.
        if (!range.IsEmpty() && !isOnlyPictureSelected(system.get()))
            deleteSelection(system.get());
        break;
    case KeyShift:
        return;
    case KeyControl:
        system->ViewportSystem()->UpdateCursor();
        return;
    case KeyPageUp:
    case KeyPageDown: {
        range.Invalidate();
        controllerUpdate();
        const bool up = key == KeyPageUp;
        if (scroll->CanVScroll(up ? CScrollSystemX::SB_Top : CScrollSystemX::SB_Bottom, 0)) {
            // Scroll binding stays off while the tree handles the key and the controller updates,
            // and is switched on again just after that.
            scroll->SetEnableScrollBinding(false);
            if (up)
                scroll->VScrollPageUp();
            else
                scroll->VScrollPageDown();
        } else {
            // Nothing was left to scroll. The test at the end then asks for a neighbouring page
            // even if the tree still moved the caret.
            pageScrolled = false;
        }
        paging = true;
        break;
    }
    case KeyEnd:
    case KeyHome:
        if (control) {
            controllerUpdate();
            range.Invalidate();
            if (key == KeyEnd)
                scroll->ScrollBottomRight();
            else
                scroll->ScrollTopLeft();
        }
        break;
    case KeyMinus:
        if (control && !range.IsEmpty() && !isOnlyPictureSelected(system.get()))
            deleteSelection(system.get());
        break;
    default:
        break;
    }
    // The deletions and controller updates above may have ended with no render tree, so it is
    // checked again before use.
    if (!HasRenderTree())
        return;
    // The command may replace the pressed key. The tree and the page test below use the corrected
    // key, while paging was set from the key as pressed.
    CCorrectArrowKeyCommand correct(&range, key);
    system->ExecuteCommand(correct);
    const unsigned corrected = correct.GetCorrectedKey();
    renderTreeHandleKeyDown(corrected, shift, control, &range);
    controllerUpdate();
    scroll->SetEnableScrollBinding(true);
    frame.UpdateWindow(false);
    // Moves to another page only when a page key without Shift left the vertical position as it
    // was, and either no scrolling was possible or the range is unchanged too. For example, Page
    // Down at the bottom keeps y at 500 and calls the host; if y goes from 500 to 900, the view
    // stays on this page.
    if (!shift && paging && scroll->ScreenPosition().y == position.y && (!pageScrolled || range == before) && host != nullptr) {
        if (corrected == KeyPageUp)
            host->DoInterpageScrolling(2, 0);
        else if (corrected == KeyPageDown)
            host->DoInterpageScrolling(3, 0);
    }
}

// For Enter without Shift, the new cursor is worked out from paragraph and character indexes noted
// before the tree acts, not from where the tree leaves it. From paragraph 4, character 7, it goes
// to paragraph 5, character 0; if that position cannot be set, it returns to 4, 7.
bool CEditorHandler::renderTreeHandleKeyDown(unsigned int key, bool shift, bool control, CEditorRange* range)
{
    bool kept = false;
    CEditorPosition before;
    if (!shift && key == KeyEnter) {
        CGetCursorPositionCommand where(range, true, system->TextStorage());
        system->ExecuteCommand(where);
        before = where.GetPosition();
        kept = true;
    }
    const bool handled = system->Tree()->OnKeyDown(key, shift, control, range);
    if (handled && kept) {
        CEditorPosition next = before;
        next.ParagraphIndex += 1;
        next.CharIndex = 0;
        CSetCursorPositionCommand place(next, &range->Cursor(), system->TextStorage());
        if (!system->ExecuteCommand(place)) {
            CSetCursorPositionCommand back(before, &range->Cursor(), system->TextStorage());
            system->ExecuteCommand(back);
        }
        // The anchor is put on the cursor, so the selection is empty after the new paragraph.
        range->Anchor().SetLocation(range->Cursor().GetItem(), range->Cursor().GetIndex());
        range->Invalidate();
    }
    return handled;
}

// Pairs with the Control case in OnKeyDown: the mouse cursor is refreshed both when the key goes
// down and when it comes up.
void CEditorHandler::OnKeyUp(unsigned int key)
{
    if (system && key == KeyControl)
        system->ViewportSystem()->UpdateCursor();
}

void CEditorHandler::OnChar(unsigned int character)
{
    // Codes 0 to 31 and 127 to 159 are control characters, such as 8 for Backspace and 13 for
    // Enter, which OnKeyDown deals with. isKeyTypedAtMessage comes last because it may clear
    // keysGuarded, which a character rejected for another reason should not do.
    if (!HasRenderTree() || character < 32 || (character >= 127 && character <= 159) || staticConfig->IsInReadOnlyMode() ||
        isKeyTypedAtMessage())
        return;
    InsertCharacter(static_cast<wchar_t>(character), PObj::CUnicodeString(), static_cast<TFontFamily>(4));
}

// --- mouse ----------------------------------------------------------------------------------------------

void CEditorHandler::OnLButtonDown(unsigned int flags, PObj::CPoint point)
{
    if (!HasRenderTree())
        return;
    // A press taken as the possible start of a drag does not reach the tree, so it leaves the
    // selection as it is.
    if (beginDragPress(flags, point))
        return;
    bool outside = false;
    system->RenderItemsNeedToRender();
    const PObj::CPoint render = renderPoint(point, &outside);
    const bool taken = system->Tree()->OnLButton(render, flags, true, outside);
    // In redaction mode, a press off the screen area or one that no item takes starts a rectangle.
    // Both its ends begin at the same point, and OnMouseMove then moves just the end.
    if (settings->IsInRedactionMode() && (outside || !taken)) {
        system->BeginSelection(CRenderSystemX::SM_Redaction);
        system->SelectionSystem()->SetRedactionRangeStart(render);
        system->SelectionSystem()->SetRedactionRangeEnd(render);
    }
    if ((flags & FlagControl) != 0 && system->ToolTipManager()->CanGoToTipLink())
        system->ToolTipManager()->GoToTipLink();
    controllerUpdate();
}

void CEditorHandler::OnLButtonUp(unsigned int flags, PObj::CPoint point)
{
    // The drag press is ended even when no selection is in progress. It may change the page, so
    // the tree is checked again afterwards.
    if (HasRenderTree())
        endDragPress(flags, point);
    if (!HasRenderTree() || !system->IsInsideSelection())
        return;
    system->EndSelection(false);
    bool outside = false;
    system->RenderItemsNeedToRender();
    const PObj::CPoint render = renderPoint(point, &outside);
    if (HasRenderTree())
        system->Tree()->OnLButton(render, flags, false, outside);
    controllerUpdate();
}

void CEditorHandler::OnRButtonDown(unsigned int, PObj::CPoint point)
{
    if (!system || !system->ViewportSystem()->IsWindowInScreen(point))
        return;
    const PObj::CPoint view = system->ViewportSystem()->WindowToView(point);
    if (system->SelectionSystem()->IsPointInsideSelection(view))
        return;
    // Outside the selection, a right press acts as a whole left click, so the selection moves to
    // the point first. Only FlagLeft is passed, so a held Control key does not follow a tip link.
    OnLButtonDown(FlagLeft, point);
    OnLButtonUp(FlagLeft, point);
}

void CEditorHandler::OnMouseMove(unsigned int flags, PObj::CPoint point)
{
    if (!HasRenderTree())
        return;
    if (dragPressMoved(point))
        return;
    system->RenderItemsNeedToRender();
    // renderPoint is not used here because the view point is needed again for the tip, and a point
    // off the screen area must keep its x.
    const PObj::CPoint view = system->ViewportSystem()->WindowToView(point);
    const PObj::CPoint render = system->ScaleSystem()->VisibleToRender(view);
    system->Tree()->OnMouseMove(render, flags);
    if (system->GetSelectionMode() == CRenderSystemX::SM_Redaction)
        system->SelectionSystem()->SetRedactionRangeEnd(render);
    controllerUpdate();
    system->UpdateTipData(view);
}

void CEditorHandler::OnMouseWheel(unsigned int flags, short delta)
{
    if (!HasRenderTree())
        return;
    // Only the sign of delta counts: -120 and -240 each make one zoom-out call. Without a host,
    // Control is ignored and the wheel scrolls.
    if ((flags & FlagControl) != 0 && host != nullptr) {
        if (delta < 0)
            host->DoZoomOut();
        else
            host->DoZoomIn();
        frame.SetFocus();
        return;
    }
    CScrollSystemX* scroll = system->ScrollSystem();
    const PObj::CPoint before = scroll->ScreenPosition();
    system->RenderItemsNeedToRender();
    if ((flags & FlagShift) != 0)
        scroll->HMouseScroll(delta);
    else
        scroll->VMouseScroll(delta);
    controllerUpdate();
    // The wheel never changes pages, also where the view cannot move.
    if (scroll->ScreenPosition() != before)
        frame.UpdateWindow(false);
}

void CEditorHandler::OnTimer(unsigned int id)
{
    if (id != SelectionTimerId || !HasRenderTree() || !system->IsInsideSelection())
        return;
    CViewportSystem* viewport = system->ViewportSystem();
    CScrollSystemX* scroll = system->ScrollSystem();
    // While a selection is being made, each tick with the pointer beyond the screen rectangle
    // scrolls one line and moves the point to the edge. The point is then replayed as a mouse
    // move, so the selection grows even if the mouse rests. With a bottom edge at 600 and the
    // pointer at 650, the view scrolls down one line and the move is sent with y 600.
    PObj::CPoint point = viewport->GetWindowCursorPosition();
    const PObj::CRect screen = viewport->GetWindowScreenRect();
    if (point.x < screen.left) {
        scroll->HScrollLineLeft();
        point.x = screen.left;
    } else if (point.x > screen.right) {
        scroll->HScrollLineRight();
        point.x = screen.right;
    }
    if (point.y < screen.top) {
        scroll->VScrollLineUp();
        point.y = screen.top;
    } else if (point.y > screen.bottom) {
        scroll->VScrollLineDown();
        point.y = screen.bottom;
    }
    OnMouseMove(FlagLeft, point);
}

// --- idle and paint -------------------------------------------------------------------------------------

void CEditorHandler::OnIdleUpdate()
{
    // A stored pageError ends idle work here, so a page that failed is not tried again on each
    // idle call.
    if (!HasRenderTree() || !pageError.IsEmpty() || system->IsPrinting())
        return;
    CEditorRange& range = system->SelectionSystem()->Range();
    const PObj::CRect caret = range.GetCaretRect();
    try {
        if (scrollToCaret) {
            range.Invalidate();
            controllerUpdate();
            // Cleared only after the update has succeeded; if the update throws, the request to
            // scroll remains.
            scrollToCaret = false;
        } else {
            system->RenderItemsNeedToRender();
            controllerUpdate();
        }
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        // The text has to be taken before Delete gives up the exception.
        pageError = e->MessageText();
        e->Delete();
        frame.Invalidate(true);
        return;
    }
    if (!HasRenderTree())
        return;
    const PObj::CRect now = system->SelectionSystem()->Range().GetCaretRect();
    // When the caret's height changed, for example from 12 to 20, the area of the old caret is
    // repainted so that no trace of it remains.
    if (now.Height() != caret.Height()) {
        const PObj::CRect visible = system->ScaleSystem()->RenderToVisible(caret);
        frame.InvalidateRect(system->ViewportSystem()->ViewToWindow(visible), true);
    }
    if (repaintAfterWarning) {
        frame.Invalidate(true);
        repaintAfterWarning = false;
    }
}

void CEditorHandler::OnPaint()
{
    WEMU::CPaintDC paint(frame.Handle());
    if (CGContext* context = paint)
        PaintOn(context);
}

void CEditorHandler::PaintOn(CGContext* context)
{
    if (IsShowingFullScreenMessage() || !pageError.IsEmpty()) {
        messageShown = true;
    } else if (messageShown) {
        // The page's text replaces the message on the screen from now on.
        messageShown = false;
        keysGuarded = true;
        // This time is compared with event timestamps in isKeyTypedAtMessage, so both must count
        // from the same starting point.
        textShownAt = NSCurrentClock().now();
    }
    if (!pageError.IsEmpty()) {
        const PObj::CRect client = frame.GetClientRect();
        WEMU::FillSolidRect(context, client, GetSysColor(5));
        GDIObject* previous = SelectObject(context, PelmUIGDIStorage().Font(CPelmUIGDIStorage::F_Interface).Handle());
        GDISupport::DrawGrayedText(context, pageError, client, 0x15);
        // The context belongs to the caller, so its former font is put back before returning.
        SelectObject(context, previous);
        return;
    }
    if (system && !system->IsPrinting()) {
        system->ViewportSystem()->OnPaint(context);
        // Drawn after the page, so the drop feedback lies on top of it.
        system->DragDropSystem()->DrawFeedback(context);
    }
}

// --- cursor, focus, size, fonts -------------------------------------------------------------------------

void CEditorHandler::OnSetCursor()
{
    if (HasRenderTree()) {
        system->ViewportSystem()->OnSetCursor();
        return;
    }
    SetCursor(WEMU::CCursor::LoadStandardCursor(MAKEINTRESOURCEW(32512)));
}

void CEditorHandler::OnSetFocus()
{
    if (system)
        system->ViewportSystem()->OnSetFocus(satellites);
}

void CEditorHandler::OnKillFocus()
{
    if (system)
        system->ViewportSystem()->OnKillFocus(satellites);
}

bool CEditorHandler::CanVScroll(unsigned int code, int thumb) const { return system && system->ScrollSystem()->CanVScroll(code, thumb); }

bool CEditorHandler::CanHScroll(unsigned int code, int thumb) const { return system && system->ScrollSystem()->CanHScroll(code, thumb); }

bool CEditorHandler::OnVScroll(unsigned int code, int thumb) { return scrollBar(true, code, thumb); }

bool CEditorHandler::OnHScroll(unsigned int code, int thumb) { return scrollBar(false, code, thumb); }

// The result tells whether the view really moved, found by comparing positions after the update. A
// line down at the very bottom gives false.
bool CEditorHandler::scrollBar(bool vertical, unsigned int code, int thumb)
{
    if (!system)
        return false;
    CScrollSystemX* scroll = system->ScrollSystem();
    const PObj::CPoint before = scroll->ScreenPosition();
    system->RenderItemsNeedToRender();
    if (vertical)
        scroll->OnVScroll(code, thumb);
    else
        scroll->OnHScroll(code, thumb);
    controllerUpdate();
    return scroll->ScreenPosition() != before;
}

void CEditorHandler::OnSize()
{
    if (system) {
        system->ViewportSystem()->Update();
        // While updates are locked, only the viewport takes in the new size. Without a render
        // system, a page error is drawn across the client area and so needs a full repaint.
        if (!updateLocked) {
            controllerUpdate();
            system->ViewportSystem()->Invalidate();
        }
    } else if (!pageError.IsEmpty()) {
        frame.Invalidate(true);
    }
}

void CEditorHandler::OnFontChange()
{
    // The stored fonts must go first, or the full rerender could pick up fonts made before the
    // change.
    GetFontStorage()->ClearStorage();
    if (HasRenderTree())
        system->ForceFullRerender();
}

void CEditorHandler::OnDestroy()
{
    if (HasPageData())
        ReleasePageData();
}

void CEditorHandler::CancelRedactionMode()
{
    if (!settings || !settings->IsInRedactionMode())
        return;
    if (host != nullptr)
        host->ExitRedactionMode();
    // The host is told first, and system is checked after that call. A selection still in progress
    // is ended before the mouse cursor is refreshed.
    if (system) {
        if (system->GetSelectionMode() != CRenderSystemX::SM_None)
            system->EndSelection(true);
        system->ViewportSystem()->UpdateCursor();
    }
}
