// Selection undo events and the group that brackets an undoable edit.
#include "PelmUI/Editor/SelectionUndo.h"

#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Editor/RenderSystem.h"

// Brings the selection back on undo, through events that hold two positions and a group that
// brackets an edit on both the undo stack and the render system. An event reaches the view through
// its support object, which must still exist when Undo runs. After Detach there is no view, and
// Undo does nothing.
void CSelectionUndoSupport::Attach(IEditorView* view)
{
    if (view == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    editor = view;
}

void CSelectionUndoSupport::Detach() { editor = nullptr; }

CSelectionUndoEvent::CSelectionUndoEvent(CSelectionUndoSupport* support, const CEditorPosition& anchor, const CEditorPosition& cursor)
    : support(support), anchor(anchor), cursor(cursor)
{
    if (support == nullptr)
        POBJ_INTERNAL_ERROR();
}

void CSelectionUndoEvent::Undo()
{
    if (IEditorView* view = support->Editor())
        view->SelectRange(cursor, anchor);
}

CSelectionUndoStackGroup::CSelectionUndoStackGroup(CRenderSystemX* system, IUndoStack* value) : system(system), stack(value)
{
    // With a null stack neither the constructor nor the destructor does anything, so the begin and
    // end calls stay paired.
    if (!stack)
        return;
    stack->BeginGroup();
    system->BeginSelectionUndoGroup();
}

CSelectionUndoStackGroup::~CSelectionUndoStackGroup()
{
    if (!stack)
        return;
    stack->EndGroup();
    system->EndSelectionUndoGroup();
}
