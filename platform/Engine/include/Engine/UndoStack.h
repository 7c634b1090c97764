// Undo stacks: changes of the page model are recorded as undo events; several events recorded
// inside one (outermost) group form one step.
#pragma once

#include "Engine/EngineTypes.h"

// One recorded change. Undo applies the inverse and leaves in the event what redoes it, so that the
// same event serves both directions.
class PELM_EXPORT IUndoEvent : public virtual PObj::IObject {
public:
    virtual void Undo() = 0;
    // Whether the event took the next one into itself (then the next is not recorded).
    virtual bool MergeWithNext(IUndoEvent* next) = 0;
    ~IUndoEvent() override {}
};

// The description of an undo step. Also IBinaryAttributes: bit 1 marks an image-editing group.
class PELM_EXPORT IUndoStackGroupInfo : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetDescription() const = 0;
    virtual void SetDescription(const PObj::CUnicodeString& text) = 0;
    ~IUndoStackGroupInfo() override {}
};

// An undo stack of the document model. Every BeginGroup is matched by exactly one EndGroup.
class PELM_EXPORT IUndoStack : public virtual PObj::IObject {
public:
    virtual void BeginGroup() = 0;
    virtual void EndGroup() = 0;
    // Called by the owner that detaches the stack from itself.
    virtual void Detach() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Changed since it was attached or last marked saved.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Records a change; outside any group it forms a step of its own. Nothing is recorded while
    // the stack itself undoes or redoes.
    virtual void AddEvent(IUndoEvent* event) = 0;
    // Whether the stack is undoing or redoing now.
    virtual bool IsReplaying() const = 0;
    ~IUndoStack() override {}
};

// The stack with step descriptions.
class PELM_EXPORT IUndoStackWithInfo : public virtual PObj::IObject {
public:
    // Ends a group like IUndoStack::EndGroup; the outermost one keeps the description.
    virtual void EndGroup(IUndoStackGroupInfo* info) = 0;
    // The description of the step Undo (Redo) would take, or null.
    virtual PObj::CPtr<IUndoStackGroupInfo> GetUndoInfo() const = 0;
    virtual PObj::CPtr<IUndoStackGroupInfo> GetRedoInfo() const = 0;
    ~IUndoStackWithInfo() override {}
};
