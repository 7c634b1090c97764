// The selection recorded once at the start of each undoable edit: undoing the edit's group puts
// the selection back by document positions, which outlive the item tree.
#pragma once

#include "Engine/UndoStack.h"
#include "PObj/Ptr.h"
#include "PelmUI/Editor/EditorPosition.h"

class IEditorView;
class CRenderSystemX;

// Lets the events left on an undo stack reach the editor view while it shows the page.
class PELM_EXPORT CSelectionUndoSupport : public virtual PObj::IObject {
public:
    void Attach(IEditorView* view);
    void Detach();
    IEditorView* Editor() const { return editor; }

private:
    IEditorView* editor = nullptr;
};

class PELM_EXPORT CSelectionUndoEvent : public IUndoEvent {
public:
    CSelectionUndoEvent(CSelectionUndoSupport* support, const CEditorPosition& anchor, const CEditorPosition& cursor);
    // Selects the cursor position then the anchor position again, when the view still shows the page.
    void Undo() override;
    // Selection events never merge.
    bool MergeWithNext(IUndoEvent*) override { return false; }
    const CEditorPosition& Anchor() const { return anchor; }
    const CEditorPosition& Cursor() const { return cursor; }

private:
    PObj::CPtr<CSelectionUndoSupport> support;
    CEditorPosition anchor, cursor;
};

// An undo group on the stack and the render system's selection-undo bracket for the scope; without
// a stack, neither.
class PELM_EXPORT CSelectionUndoStackGroup {
public:
    CSelectionUndoStackGroup(CRenderSystemX* system, IUndoStack* stack);
    ~CSelectionUndoStackGroup();
    CSelectionUndoStackGroup(const CSelectionUndoStackGroup&) = delete;
    CSelectionUndoStackGroup& operator=(const CSelectionUndoStackGroup&) = delete;

private:
    CRenderSystemX* system;
    PObj::CPtr<IUndoStack> stack;
};
