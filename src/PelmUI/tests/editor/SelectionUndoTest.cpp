// Selection undo: one event per outermost edit group, undone through the view by document positions.
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "EditorViewTesting.h"
#include "PelmUI/Editor/SelectionUndo.h"

namespace SelectionUndoTesting {

CEditorPosition At(int paragraph, int character)
{
    return EditorTesting::PositionIn(L"{block}", paragraph, character);
}

// A view that records its selection undo events on the stack and the ranges it is asked to select.
class CRecordingView : public CStubEditorView {
public:
    CRecordingView(IEditorViewSettings* settings, IUndoStack* stack) : CStubEditorView(settings), stack(stack)
    {
        support->Attach(this);
    }
    void CreateSelectionUndoEvent() override
    {
        Recorded++;
        if (stack)
            stack->AddEvent(PObj::CPtr<IUndoEvent>(new CSelectionUndoEvent(support, Anchor, Cursor)));
    }
    void SelectRange(const CEditorPosition& first, const CEditorPosition& second) override { Selected.push_back({first, second}); }
    IUndoStack* UndoStack() override { return stack.Ptr(); }

    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<CSelectionUndoSupport> support{new CSelectionUndoSupport};
    CEditorPosition Anchor = At(0, 9), Cursor = At(0, 2);  // selected from the end towards the start
    int Recorded = 0;
    std::vector<std::pair<CEditorPosition, CEditorPosition>> Selected;
};

class SelectionUndo : public EditorTesting::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
        view = PObj::CPtr<CRecordingView>(new CRecordingView(settings, undo));
        system->SetEditorView(view);
    }
    void TearDown() override
    {
        system->SetEditorView(nullptr);
        EditorFixture::TearDown();
    }
    PObj::CPtr<IUndoStack> undo;
    PObj::CPtr<CRecordingView> view;
};

TEST_F(SelectionUndo, EachOutermostGroupRecordsTheSelectionOnce)
{
    struct CRow {
        const char* Name;
        int Groups;     // outermost groups one after the other
        int Requests;   // requests inside each, two of them in a nested group
        bool Stack;
        int Expected;
    };
    const CRow rows[] = {
        {"two requests in one group", 1, 2, true, 1},
        {"two groups", 2, 1, true, 2},
        {"no stack: no group, no event", 1, 2, false, 0},
    };
    for (const CRow& row : rows) {
        view->Recorded = 0;
        for (int g = 0; g < row.Groups; g++) {
            CSelectionUndoStackGroup group(system.get(), row.Stack ? undo.Ptr() : nullptr);
            system->CreateSelectionUndoEvent();
            if (row.Requests > 1) {
                CSelectionUndoStackGroup nested(system.get(), row.Stack ? undo.Ptr() : nullptr);
                system->CreateSelectionUndoEvent();
            }
        }
        EXPECT_EQ(row.Expected, view->Recorded) << row.Name;
    }
    system->CreateSelectionUndoEvent();  // outside every group: nothing
    EXPECT_EQ(0, view->Recorded);
}

TEST_F(SelectionUndo, UndoSelectsCursorThenAnchorWhileTheViewShowsThePage)
{
    {
        CSelectionUndoStackGroup group(system.get(), undo);
        system->CreateSelectionUndoEvent();
    }
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    ASSERT_EQ(1u, view->Selected.size());
    // The cursor, at the start, comes first: the selection returns with its direction.
    EXPECT_EQ(2, view->Selected[0].first.CharIndex);
    EXPECT_EQ(9, view->Selected[0].second.CharIndex);

    // Released page: the event is left on the stack and touches no view.
    {
        CSelectionUndoStackGroup group(system.get(), undo);
        system->CreateSelectionUndoEvent();
    }
    view->support->Detach();
    undo->Undo();
    EXPECT_EQ(1u, view->Selected.size());
    CSelectionUndoEvent event(view->support, At(0, 1), At(0, 2));
    EXPECT_FALSE(event.MergeWithNext(&event));
}

}  // namespace SelectionUndoTesting
