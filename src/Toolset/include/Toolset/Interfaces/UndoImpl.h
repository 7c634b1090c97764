// Undo groups: several elementary changes recorded on undo stacks form one undoable step when they
// happen inside one group.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"

// The undo stack itself is the engine's.
#include "Engine/UndoStack.h"

// An object that carries one undo stack.
class PELM_EXPORT IUndoable : public virtual PObj::IObject {
public:
    // Null detaches.
    virtual void AttachUndoStack(IUndoStack* stack) = 0;
    virtual IUndoStack* GetUndoStack() const = 0;
    ~IUndoable() override {}
};

class CUndoableImpl : public IUndoable {
public:
    // Attaching a stack while another is attached is an internal error; the attached stack is told
    // that it is detached.
    void AttachUndoStack(IUndoStack* stack) override;
    IUndoStack* GetUndoStack() const override { return undoStack; }

private:
    PObj::CPtr<IUndoStack> undoStack;
};

// Opens a group on a stack for its lifetime. A null stack, or an undoable object without a stack,
// gives an object that does nothing.
class CUndoStackGroup {
public:
    explicit CUndoStackGroup(IUndoStack* stack);
    // The object must implement IUndoable (an internal error otherwise).
    explicit CUndoStackGroup(PObj::IObject* undoable);
    // Ends a group still open; an error of the stack is shown, not thrown.
    ~CUndoStackGroup();
    CUndoStackGroup(const CUndoStackGroup&) = delete;
    CUndoStackGroup& operator=(const CUndoStackGroup&) = delete;

    // Ends the group now; later calls and the destructor do nothing. The stack is let go also when
    // it throws.
    void EndGroup();

private:
    void begin();

    PObj::CPtr<IUndoStack> undoStack;
};

// Opens groups on several stacks and closes them together, in the reverse order of opening.
class CUndoStackGroupArray {
public:
    CUndoStackGroupArray() {}
    // Ends every group still open; errors of the stacks are shown, not thrown.
    ~CUndoStackGroupArray();
    CUndoStackGroupArray(const CUndoStackGroupArray&) = delete;
    CUndoStackGroupArray& operator=(const CUndoStackGroupArray&) = delete;

    // A null stack is ignored; the stack is kept only when its group opened.
    void BeginGroup(IUndoStack* stack);
    // When a stack throws, the stacks not reached yet keep their open groups.
    void EndGroup();

private:
    PObj::CArray<PObj::CPtr<IUndoStack>> stacks;
};
