// The editor view's window: each event of the window layer goes to the view's handler of the same
// name. The handlers are a boundary: an error there is shown as a warning and the next event is
// served.
#include <algorithm>

#include "Cocoa/NSPasteboard.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorHandler.h"

namespace {

// Mouse flags with Ctrl as the user holds it: on this platform a PC keyboard's Ctrl key is the
// command key, which the window layer leaves out of the flags.
UINT withControl(UINT flags) { return CViewportSystem::IsControlDown() ? flags | MK_CONTROL : flags; }

template <typename F>
void serve(CEditorHandler* view, F&& handler)
{
    if (view == nullptr)
        return;  // an event before Create or after Delete
    try {
        handler(view);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

}  // namespace

CEditorFrame::~CEditorFrame()
{
    if (target != nullptr || view != nullptr) {
        try {
            POBJ_INTERNAL_ERROR();  // destroyed while still bound
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
}

void CEditorFrame::Create(CEditorHandler* handler, CCmdTarget* commandTarget, WEMU::CWindow*, unsigned int, unsigned int)
{
    if (commandTarget == nullptr || target != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    target = commandTarget;
    if (handler == nullptr || view != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    view = handler;
    // Plain text dragged over the window comes to the view.
    if (CView* shown = GetNSView()) {
        shown->registerForDraggedTypes(NSArray::arrayWithObjects({NSPasteboardTypeString}));
        shown->setDraggingDestination(this);
    }
    // The view follows the pointer in and out, so that moves with the button held reach it.
    PreprocessEvent(true);
}

void CEditorFrame::Delete()
{
    if (target == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    target = nullptr;
    PreprocessEvent(false);
    if (CView* shown = GetNSView()) {
        shown->setDraggingDestination(nullptr);
        shown->unregisterDraggedTypes();
    }
    if (view == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    view = nullptr;
}

NSDragOperation CEditorFrame::DraggingUpdated(NSDraggingInfo* info)
{
    NSDragOperation operation = NSDragOperationNone;
    serve(view, [&](CEditorHandler* v) { operation = v->OnDragOver(info); });
    return operation;
}

void CEditorFrame::DraggingExited(NSDraggingInfo*)
{
    serve(view, [](CEditorHandler* v) { v->OnDragLeave(); });
}

bool CEditorFrame::PerformDragOperation(NSDraggingInfo* info)
{
    bool taken = false;
    serve(view, [&](CEditorHandler* v) { taken = v->OnDrop(info); });
    return taken;
}

void CEditorFrame::OnPaint()
{
    serve(view, [](CEditorHandler* v) { v->OnPaint(); });
}

void CEditorFrame::OnLButtonDown(UINT flags, PObj::CPoint point)
{
    serve(view, [&](CEditorHandler* v) { v->OnLButtonDown(withControl(flags), point); });
}

void CEditorFrame::OnLButtonUp(UINT flags, PObj::CPoint point)
{
    serve(view, [&](CEditorHandler* v) { v->OnLButtonUp(withControl(flags), point); });
}

// The window layer delivers the second press of a double click as a press of its own, and the
// double click after that press's release. The view counts presses itself (its double click is a
// second press), so passing this on would make every double click a triple one.
void CEditorFrame::OnLButtonDblClk(UINT, PObj::CPoint) {}

void CEditorFrame::OnRButtonDown(UINT flags, PObj::CPoint point)
{
    serve(view, [&](CEditorHandler* v) { v->OnRButtonDown(withControl(flags), point); });
}

void CEditorFrame::OnMouseMove(UINT flags, PObj::CPoint point)
{
    serve(view, [&](CEditorHandler* v) {
        v->OnMouseMove(withControl(flags), point);
        // The window layer has no set-cursor message: the cursor follows each move (also the move
        // a modifier key repeats, so that Ctrl over a link shows the hand at once).
        if (::GetCapture() == nullptr)
            v->OnSetCursor();
    });
}

void CEditorFrame::OnKeyUp(UINT key, UINT, UINT)
{
    serve(view, [&](CEditorHandler* v) { v->OnKeyUp(key); });
}

bool CEditorFrame::WantsBackTabKey() const
{
    if (!view || !view->HasPageData())
        return false;
    for (const CEditorItem* item = view->selectionSystem()->Range().Cursor().GetItem(); item; item = item->Parent())
        if (dynamic_cast<const CEditorTable*>(item))
            return true;
    return false;
}

void CEditorFrame::OnKeyDown(UINT key, UINT, UINT)
{
    serve(view, [&](CEditorHandler* v) { v->OnKeyDown(key); });
}

void CEditorFrame::OnSize(UINT, int, int)
{
    serve(view, [](CEditorHandler* v) { v->OnSize(); });
}

void CEditorFrame::OnMouseWheel(UINT flags, short lines, PObj::CPoint)
{
    const int delta = std::clamp(lines * 120, -32768, 32767);
    serve(view, [&](CEditorHandler* v) { v->OnMouseWheel(flags, static_cast<short>(delta)); });
}

void CEditorFrame::OnHScroll(UINT code, int position)
{
    serve(view, [&](CEditorHandler* v) {
        if (v->OnHScroll(code, position))
            UpdateWindow(false);
    });
}

void CEditorFrame::OnVScroll(UINT code, int position)
{
    serve(view, [&](CEditorHandler* v) {
        if (v->OnVScroll(code, position))
            UpdateWindow(false);
    });
}

void CEditorFrame::OnIdleUpdate()
{
    serve(view, [](CEditorHandler* v) { v->OnIdleUpdate(); });
}

void CEditorFrame::OnTimer(UINT_PTR id)
{
    serve(view, [&](CEditorHandler* v) { v->OnTimer(static_cast<unsigned int>(id)); });
}

void CEditorFrame::OnChar(UINT character, UINT, UINT)
{
    serve(view, [&](CEditorHandler* v) { v->OnChar(character); });
}

void CEditorFrame::OnSetFocus(WEMU::CWindow* other)
{
    if (other != this)
        serve(view, [](CEditorHandler* v) { v->OnSetFocus(); });
}

void CEditorFrame::OnKillFocus(WEMU::CWindow* other)
{
    if (other != this)
        serve(view, [](CEditorHandler* v) { v->OnKillFocus(); });
}

void CEditorFrame::OnDestroy()
{
    serve(view, [](CEditorHandler* v) { v->OnDestroy(); });
}

void CEditorFrame::OnFontChange()
{
    serve(view, [](CEditorHandler* v) { v->OnFontChange(); });
}

void CEditorFrame::OnCancelRedaction()
{
    serve(view, [](CEditorHandler* v) { v->CancelRedactionMode(); });
}
