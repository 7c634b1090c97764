// The undo stack: steps of recorded events, nested groups, step descriptions.
#include <vector>

#include "EngineInternal.h"

namespace EngineImpl {

// Keeps undo and redo history as two stacks of steps, each step holding recorded events and an
// optional description object. Events added while a group is open gather in one pending step,
// which moves to the undo stack when the outermost group ends; an event added outside a group
// becomes a step by itself. Undo and redo share one routine that runs the top step's events and
// moves the step to the opposite stack, and they require that no group is open.
class CUndoStackGroupInfo : public IUndoStackGroupInfo, public CAttributeWord {
public:
    PObj::CUnicodeString GetDescription() const override { return description; }
    void SetDescription(const PObj::CUnicodeString& text) override { description = text; }
    void Serialize(PObj::CArchive& archive) override
    {
        archive.SerializeVersion(0);
        archive.Serialize(description);
        archive.Serialize(word);
    }

private:
    PObj::CUnicodeString description;
};

class CUndoStack : public IUndoStack, public IUndoStackWithInfo {
public:
    void BeginGroup() override { depth++; }
    void EndGroup() override { endGroup(nullptr); }
    void EndGroup(IUndoStackGroupInfo* info) override { endGroup(info); }
    void Detach() override {}
    bool CanUndo() const override { return depth == 0 && !undoSteps.empty(); }
    bool CanRedo() const override { return depth == 0 && !redoSteps.empty(); }
    void Undo() override { replay(undoSteps, redoSteps, true); }
    void Redo() override { replay(redoSteps, undoSteps, false); }
    bool IsModified() const override { return modified; }
    void SetModified(bool value) override { modified = value; }
    void AddEvent(IUndoEvent* event) override
    {
        if (!event) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Events reported while a step is being replayed are dropped; recording them would push a
        // new step and clear the redo stack in the middle of the replay.
        if (replaying)
            return;
        if (depth > 0) {
            // Merging happens only within an open group and only with the latest event; when
            // MergeWithNext returns true, the new event gets no entry of its own.
            if (open.events.empty() || !open.events.back()->MergeWithNext(event))
                open.events.push_back(PObj::CPtr<IUndoEvent>(event));
            return;
        }
        Step step;
        step.events.push_back(PObj::CPtr<IUndoEvent>(event));
        push(std::move(step));
    }
    bool IsReplaying() const override { return replaying; }
    PObj::CPtr<IUndoStackGroupInfo> GetUndoInfo() const override
    {
        return undoSteps.empty() ? PObj::CPtr<IUndoStackGroupInfo>() : undoSteps.back().info;
    }
    PObj::CPtr<IUndoStackGroupInfo> GetRedoInfo() const override
    {
        return redoSteps.empty() ? PObj::CPtr<IUndoStackGroupInfo>() : redoSteps.back().info;
    }

private:
    struct Step {
        std::vector<PObj::CPtr<IUndoEvent>> events;
        PObj::CPtr<IUndoStackGroupInfo> info;
    };

    void endGroup(IUndoStackGroupInfo* info)
    {
        if (depth <= 0) {
            POBJ_INTERNAL_ERROR();  // an end without a begin
            return;
        }
        // Nested groups share one pending step, so the last non-null info wins: an inner "A"
        // survives an outer null but is replaced by an outer "B".
        if (info)
            open.info = info;
        if (--depth > 0)
            return;
        Step step;
        // The swap leaves the pending step blank, so neither events nor info carry over into the
        // next group, even when this one was empty.
        std::swap(step, open);
        // An empty group leaves no step.
        if (!step.events.empty())
            push(std::move(step));
    }
    void push(Step&& step)
    {
        undoSteps.push_back(std::move(step));
        redoSteps.clear();
        modified = true;
    }
    void replay(std::vector<Step>& from, std::vector<Step>& to, bool backwards)
    {
        if (depth > 0 || from.empty() || replaying) {
            POBJ_INTERNAL_ERROR();  // nothing to replay, or a group is open
            return;
        }
        Step step = std::move(from.back());
        from.pop_back();
        replaying = true;
        try {
            // Events A, B, C are undone as C, B, A and redone as A, B, C. Both directions call
            // Undo, so an event must reverse its own effect on each successive call.
            if (backwards)
                for (auto it = step.events.rbegin(); it != step.events.rend(); ++it)
                    (*it)->Undo();
            else
                for (auto& event : step.events)
                    event->Undo();
        } catch (...) {
            replaying = false;
            throw;
        }
        replaying = false;
        to.push_back(std::move(step));
        modified = true;
    }

    std::vector<Step> undoSteps, redoSteps;
    Step open;
    int depth = 0;
    bool replaying = false;
    bool modified = false;
};

namespace {
PObj::CClassRegistrar<CUndoStack> undoStackRegistrar(L"UndoStack");
PObj::CClassRegistrar<CUndoStackGroupInfo> groupInfoRegistrar(L"Engine::UndoStackGroupInfo");
}  // namespace

}  // namespace EngineImpl
