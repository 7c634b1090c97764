// Undoable objects and undo groups.
#include "Toolset/Interfaces/UndoImpl.h"

void CUndoableImpl::AttachUndoStack(IUndoStack* stack)
{
    if (stack && undoStack)
        POBJ_INTERNAL_ERROR();
    if (undoStack)
        undoStack->Detach();
    undoStack = stack;
}

CUndoStackGroup::CUndoStackGroup(IUndoStack* stack) : undoStack(stack)
{
    begin();
}

CUndoStackGroup::CUndoStackGroup(PObj::IObject* undoable)
{
    IUndoable* owner = PObj::CheckCast<IUndoable>(undoable);
    if (owner) {
        undoStack = owner->GetUndoStack();
        begin();
    }
}

void CUndoStackGroup::begin()
{
    if (!undoStack)
        return;
    try {
        undoStack->BeginGroup();
    } catch (...) {
        undoStack.Release();  // no group was opened, so none is ended
        throw;
    }
}

CUndoStackGroup::~CUndoStackGroup()
{
    try {
        EndGroup();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CUndoStackGroup::EndGroup()
{
    if (!undoStack)
        return;
    PObj::CPtr<IUndoStack> stack = undoStack;
    undoStack.Release();
    stack->EndGroup();
}

void CUndoStackGroupArray::BeginGroup(IUndoStack* stack)
{
    if (!stack)
        return;
    stack->BeginGroup();
    stacks.Add(PObj::CPtr<IUndoStack>(stack));
}

void CUndoStackGroupArray::EndGroup()
{
    while (!stacks.IsEmpty()) {
        PObj::CPtr<IUndoStack> stack = stacks.Last();
        stacks.DeleteAt(stacks.Size() - 1, 1);
        stack->EndGroup();
    }
}

CUndoStackGroupArray::~CUndoStackGroupArray()
{
    // A stack that fails to close its group must not keep the others' groups open.
    while (!stacks.IsEmpty()) {
        try {
            EndGroup();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
}
