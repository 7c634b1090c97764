// The block image view: attachment, activation, hit search, notifications and drawing.
#include "PelmUI/BoxImageView.h"

#include <vector>

#include "PObj/Core.h"
#include "PelmUI/BoxEditorTools.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/EraseImageTool.h"
#include "PelmUI/ModifyImageView.h"
#include "PelmUI/TablePresentation.h"
#include "Wemu/Cursors.h"
#include "Wemu/Events.h"

// Lets the activity events left on a page's undo stack reach the view while it lives.
class CBoxActivityUndoSupport : public virtual PObj::IObject {
public:
    // Not owning, and set to null by the view's destructor. The undo events hold this object and
    // not the view, so an event that outlives the view can find out that it is gone.
    CBoxImageView* view = nullptr;
};

namespace {

// The blocks that were active when an undoable change of blocks began. The event is the group's
// first, so it is undone last, when the change's own events have brought the blocks back: they
// become the active blocks again.
class CActiveBlocksUndoEvent : public IUndoEvent {
public:
    CActiveBlocksUndoEvent(CBoxActivityUndoSupport* support, const ILayout* layout, const PObj::CArray<IBlock*>& active)
        : support(support), layout(layout)
    {
        // The event holds a reference to each block, so a block deleted from the layout stays
        // alive for as long as the event can be undone.
        for (int i = 0; i < active.Size(); i++)
            blocks.push_back(PObj::CPtr<IBlock>(active[i]));
    }
    void Undo() override
    {
        CBoxImageView* view = support->view;
        // The layout pointer is only compared, never followed. Nothing happens if the view is gone
        // or now shows another layout.
        if (!view || view->GetLayout() != layout)
            return;
        PObj::CArray<const IBlock*> active;
        for (const PObj::CPtr<IBlock>& block : blocks)
            active.Add(block.Ptr());
        view->RestoreActiveBlocks(active);
    }
    // Refusing to merge keeps this event separate, and with it its place at the start of the
    // group.
    bool MergeWithNext(IUndoEvent*) override { return false; }

private:
    PObj::CPtr<CBoxActivityUndoSupport> support;
    const ILayout* layout;
    std::vector<PObj::CPtr<IBlock>> blocks;
};

}  // namespace

namespace {

// Sets the flag for its lifetime and clears it at the end, also when it was set before.
class CBoolLock {
public:
    explicit CBoolLock(bool& flag) : flag(flag) { flag = true; }
    ~CBoolLock() { flag = false; }

private:
    bool& flag;
};

INotifySource<IBoxImageViewSyncNotify>* syncSource(IBoxImageViewSync* sync)
{
    return PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync);
}

}  // namespace

namespace {

// One flag for all views: while it is set, updateCurrentTool does nothing in any of them.
bool isLockUpdateToolNotification = false;

// One row of the tool table: the tool-set bit, the factory and the tool id.
struct CToolRow {
    unsigned bit;
    CBoxEditorTool* (*factory)(CBoxImageView*);
    TBoxEditorToolId id;
};

// Tools whose operations are not built yet report an internal error and add no tool.
CBoxEditorTool* notProvided(CBoxImageView*)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

// The block type is a template argument so that every table row can hold a plain function pointer
// that takes nothing but the view.
template <Engine::TBlockType type>
CBoxEditorTool* createBoundChangeTool(CBoxImageView* view)
{
    return new CBoxBoundChangeTool(view, type);
}

CBoxEditorTool* createBkPictureBoxBoundChangeTool(CBoxImageView* view)
{
    CBoxEditorTool* tool = new CBoxBoundChangeTool(view, Engine::BT_Picture);
    tool->SetBlockLayerType(Engine::BLT_Background);
    return tool;
}

CBoxEditorTool* createBoxMoveTool(CBoxImageView* view)
{
    return new CBoxMoveTool(view);
}

template <int mode>
CBoxEditorTool* createSeparatorChangeTool(CBoxImageView* view)
{
    return new CTableBoxSeparatorChangeTool(view, mode);
}

// Tools of the image-editing view; on another view an internal error.
CModifyImageView* modifyViewOf(CBoxImageView* view)
{
    CModifyImageView* modify = dynamic_cast<CModifyImageView*>(view);
    if (!modify)
        POBJ_INTERNAL_ERROR();  // an image tool on a block view
    return modify;
}

CBoxEditorTool* createCropImageTool(CBoxImageView* view)
{
    return new CCropImageTool(modifyViewOf(view));
}

template <int direction>
CBoxEditorTool* createSplitImageTool(CBoxImageView* view)
{
    return new CSplitTool(modifyViewOf(view), direction);
}

CBoxEditorTool* createCorrectPerspectiveTool(CBoxImageView* view)
{
    return new CCorrectPerspectiveTool(modifyViewOf(view));
}

CBoxEditorTool* createEraseImageTool(CBoxImageView* view)
{
    return new CEraseImageTool(view);
}

CBoxEditorTool* createBoxDeleteTool(CBoxImageView* view)
{
    return new CBoxDeleteTool(view);
}

template <int mode>
CBoxEditorTool* createBoxPartChangeTool(CBoxImageView* view)
{
    return new CBoxPartChangeTool(view, mode);
}

CBoxEditorTool* createBoxRenumberTool(CBoxImageView* view)
{
    return new CBoxRenumberTool(view);
}

CBoxEditorTool* createBCSplitTool(CBoxImageView* view)
{
    return new CBCSplitTool(view);
}

CBoxEditorTool* createHandTool(CBoxImageView* view)
{
    return new CHandTool(view, true, PObj::CUnicodeString());
}

CBoxEditorTool* createSimpleHandTool(CBoxImageView* view)
{
    return new CHandTool(view, false, PObj::CUnicodeString());
}

CBoxEditorTool* createRedactionTool(CBoxImageView* view)
{
    return new CHandTool(view, true, PObj::CUnicodeString(L"IDC_PU_STOPCURSOR"));
}

// Bits and ids follow different orders, so neither can be worked out from the other: bit 0x100000
// stands for tool 21 and bit 0x800000 for tool 28. The row with bit 0 ends the loop in SetToolsSet
// and must stay last.
const CToolRow boxEditorTools[] = {
    {0x1, createBoundChangeTool<Engine::BT_AnalysisArea>, 1},
    {0x2, createBoundChangeTool<Engine::BT_Text>, 2},
    {0x4, createBoundChangeTool<Engine::BT_Table>, 3},
    {0x8, createBoundChangeTool<Engine::BT_Picture>, 4},
    {0x100000, createBkPictureBoxBoundChangeTool, 21},     {0x10, createBoxMoveTool, 5},
    {0x20, createBoxDeleteTool, 6},
    {0x40, createBoxPartChangeTool<CPartChangeOperation::CM_Add>, 7},
    {0x80, createBoxPartChangeTool<CPartChangeOperation::CM_Cut>, 8},
    {0x100, createSeparatorChangeTool<SCM_AddVertical>, 9},
    {0x200, createSeparatorChangeTool<SCM_AddHorizontal>, 10},
    {0x400, createSeparatorChangeTool<SCM_Remove>, 11},
    {0x800, createBoxRenumberTool, 12}, {0x1000, createEraseImageTool, 13}, {0x2000, createCropImageTool, 14},
    {0x4000, createHandTool, 15},    {0x40000, createSimpleHandTool, 19},
    {0x8000, createSplitImageTool<SST_Vertical>, 16},
    {0x10000, createSplitImageTool<SST_Horizontal>, 17},
    {0x20000, createCorrectPerspectiveTool, 18},     {0x80000, createBCSplitTool, 20},
    {0x200000, createRedactionTool, 22}, {0x400000, notProvided, 23}, {0x1000000, notProvided, 24},
    {0x2000000, notProvided, 25},    {0x4000000, notProvided, 26},    {0x10000000, notProvided, 27},
    {0x20000000, notProvided, 29},   {0x800000, notProvided, 28},     {0x8000000, notProvided, 30},
    {0x40000000, notProvided, 31},   {0x80000000, notProvided, 32},   {0, nullptr, 0},
};

}  // namespace

CBoxImageView::CBoxImageView()
    : boxSettings(PObj::CreateObject<const IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings")),
      tools(new CBoxEditorTools)
{
    activityUndo = new CBoxActivityUndoSupport;
    activityUndo->view = this;
    tools->SetBoxImageView(this);
    PObj::CPtr<IBoxImageViewSync> own = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
    // Each view starts with a sync object of its own, so GetBoxImageViewSync works at once. Views
    // act together only after they have been given the same one.
    SetBoxImageViewSync(own.Ptr());
}

CBoxImageView::~CBoxImageView()
{
    // Presentations still attached would stay advised on the blocks of the layout.
    if (HasLayout() || presentations) {
        // Releasing needs both the sync object and the tools, so it comes before either goes. An
        // exception is dropped, because it must not leave a destructor.
        try {
            ReleaseLayout();
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
    SetBoxImageViewSync(nullptr);
    // Undo events that stay on the layout's stack see null from now on and do nothing.
    activityUndo->view = nullptr;
    delete tools;
}

// ------------------------------------------------------------------------------------------ attachment

void CBoxImageView::SetBoxImageViewSync(IBoxImageViewSync* next)
{
    // The view leaves the old sync object before the pointer changes; otherwise the old one would
    // go on notifying it, even after the view is destroyed.
    if (sync)
        syncSource(sync.Ptr())->Unadvise(this);
    sync = next;
    if (sync)
        syncSource(sync.Ptr())->Advise(this, 0);
}

IBoxImageViewSync* CBoxImageView::GetBoxImageViewSync() const
{
    if (!sync)
        POBJ_INTERNAL_ERROR();
    return sync.Ptr();
}

void CBoxImageView::SetLayout(ILayout* newLayout, CBoxPresentations* newPresentations)
{
    // A layout can be attached only when none is: call ReleaseLayout first. From here on the view
    // owns the presentations and deletes them in ReleaseLayout.
    if (layout || presentations || !newLayout || !newPresentations) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    layout = newLayout;
    presentations = newPresentations;
    presentations->InitExistingBlocks();
    notifyImageOnActivateBlock(nullptr, nullptr);
    // The shared active tool may have been chosen while this view had no layout and ignored the
    // news, so it is taken over now if it is enabled.
    const TBoxEditorToolId active = GetBoxImageViewSync()->GetActiveTool();
    if (active != 0 && tools->IsToolEnable(active))
        SelectTool(active);
}

void CBoxImageView::ReleaseLayout()
{
    if (layout) {
        // The blocks are deactivated while their presentations still exist, since afterwards the
        // view could no longer reach them.
        DeactivateAll();
        CancelToolOperation();
        if (presentations) {
            notifyImageOnActiveBlockChanged(nullptr);
            // The member is cleared before the delete, so any call that comes back during the
            // destruction sees a view without presentations and not a half-destroyed list.
            CBoxPresentations* gone = presentations;
            presentations = nullptr;
            delete gone;
        }
    }
    layout = nullptr;
    // This goes to the tool set directly and not through the view's SelectTool. The sync object
    // thus keeps its active tool, and SetLayout can select it again for the next layout.
    tools->SelectTool(0);
}

CBoxPresentations& CBoxImageView::Presentations()
{
    if (!presentations)
        POBJ_INTERNAL_ERROR();
    return *presentations;
}

const CBoxPresentations& CBoxImageView::Presentations() const
{
    if (!presentations)
        POBJ_INTERNAL_ERROR();
    return *presentations;
}

void CBoxImageView::SetBoxImageViewSettings(const IBoxImageViewSettings* settings)
{
    if (!settings) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Settings with equal contents are ignored, even if they come in another object, which spares
    // the presentations an update.
    if (PObj::IsEqualBySerialization(boxSettings.Ptr(), settings))
        return;
    // A copy is kept, so changes the caller later makes to its own object do not reach the view.
    boxSettings = PObj::DuplicateObject<IBoxImageViewSettings>(settings).Ptr();
    if (presentations)
        presentations->OnGlobalSettingsChanged();
}

// ---------------------------------------------------------------------------- activation and selection

bool CBoxImageView::IsActiveChild(const CBoxPresentation* presentation) const
{
    // Which blocks are active is stored in the sync object and not here, so views that share it
    // share the selection.
    return GetBoxImageViewSync()->IsActiveBlock(presentation->GetBlock());
}

void CBoxImageView::ActivateChild(const CBoxPresentation* presentation, bool active)
{
    GetBoxImageViewSync()->SetActiveBlock(presentation->GetBlock(), active);
}

void CBoxImageView::LeaveOneActive(CBoxPresentation* presentation)
{
    if (!presentations)
        return;
    // The changes of single blocks are kept quiet while the others are switched off. Clients get
    // one message for the result below, which is sent without looking at the lock. The
    // presentation must not be null.
    CBoolLock lock(notificationsLocked);
    presentations->LeaveOneActive(presentation);
    notifyImageOnActivateBlock(presentation->GetBlock(), nullptr);
}

void CBoxImageView::DeactivateAll()
{
    if (presentations)
        presentations->ActivateAll(false);
}

void CBoxImageView::SelectAllBlocks()
{
    if (presentations)
        presentations->ActivateAll(true);
}

void CBoxImageView::SetSelectedBlocks(const PObj::CArray<const IBlock*>& blocks)
{
    if (!presentations)
        return;
    // Sets the whole selection: blocks in the list become active, all other shown blocks inactive.
    // Listed blocks that have no presentation are ignored.
    for (int i = 0; i < presentations->Size(); i++) {
        CBoxPresentation* presentation = presentations->Item(i);
        presentation->Activate(blocks.Has(presentation->GetBlock()));
    }
}

void CBoxImageView::GetSelectedBlocks(PObj::CArray<IBlock*>& blocks) const
{
    blocks.DeleteAll();
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++)
        blocks.Add(active[i]->GetBlock());
}

bool CBoxImageView::HasSelectedBlocks() const
{
    return presentations && presentations->HasActiveBlocks();
}

bool CBoxImageView::HasAnyBlock() const
{
    return presentations && presentations->Size() > 0;
}

void CBoxImageView::FindAllActivePresentations(PObj::CArray<CBoxPresentation*>& result) const
{
    result.DeleteAll();
    if (presentations)
        presentations->FindAllActivePresentations(result);
}

CBoxPresentation* CBoxImageView::GetOneActive()
{
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    // For callers that know that exactly one block is active; none or several is an error.
    if (active.Size() != 1)
        POBJ_INTERNAL_ERROR();
    return active.IsEmpty() ? nullptr : active[0];
}

void CBoxImageView::SetSelection(const IBlock* block, const ITableCell* cell)
{
    if (cell && block && block->GetType() != Engine::BT_Table)
        POBJ_INTERNAL_ERROR();  // a cell of a block that is no table
    CBoxPresentation* presentation = FindPresentation(block);
    if (!presentation)
        return;
    // The block is first made the only active one, and then the cell is selected in it. For a
    // block that is no table, the cell is left aside.
    LeaveOneActive(presentation);
    if (CTableBoxPresentation* table = AsTable(presentation); table && cell)
        table->Select(cell);
    // The selected block is brought into view.
    ShowImageRect(presentation->BoxRegion().GetOuterRect());
}

CBoxPresentation* CBoxImageView::FindPresentation(const IBlock* block)
{
    return presentations ? presentations->FindPresentation(block) : nullptr;
}

int CBoxImageView::FindPresentationIndex(const CBoxPresentation* presentation) const
{
    return presentations ? presentations->FindPresentationIndex(presentation) : -1;
}

CBoxPresentation* CBoxImageView::FindBestPresentation(const PObj::CPoint& point,
                                                      bool (*filter)(const CBoxPresentation*))
{
    if (!presentations)
        return nullptr;
    // Several blocks may lie under one point, so they are ranked: the single active block by its
    // border, an exact border, a border within tolerance, and last the smallest block around the
    // point.
    PObj::CArray<CBoxPresentation*> candidates;
    presentations->FindPresentations(point, candidates, filter);
    if (candidates.IsEmpty())
        return nullptr;
    if (candidates.Size() == 1)
        return candidates[0];
    CBoxPresentation* active = nullptr;
    int activeCount = 0;
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->IsActive()) {
            active = candidates[i];
            activeCount++;
        }
    // If exactly one candidate is active and the point is on its border, it wins, so its edge can
    // still be picked where other blocks overlap it. With two active candidates this preference is
    // dropped.
    if (activeCount == 1 && active->PointOnBorder(point, active->GetIndepDeltaSize()))
        return active;
    // An exact hit on a border is looked for among all candidates before the tolerance is allowed,
    // so a near miss on an earlier block does not beat it.
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointOnBorder(point, PObj::CSize(0, 0)))
            return candidates[i];
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointOnBorder(point, candidates[i]->GetIndepDeltaSize()))
            return candidates[i];
    // The smallest area wins, so a block inside another can be reached. On equal areas the later
    // candidate is taken: 400, 100, 100 gives the third. The result is null if no candidate
    // contains the point.
    CBoxPresentation* best = nullptr;
    for (int i = 0; i < candidates.Size(); i++)
        if (candidates[i]->PointInBox(point) && (!best || candidates[i]->GetArea() <= best->GetArea()))
            best = candidates[i];
    return best;
}

void CBoxImageView::FindIntersectingPresentations(const CBoxPresentation* presentation,
                                                  PObj::CArray<CBoxPresentation*>& result)
{
    result.DeleteAll();
    if (presentations)
        presentations->FindIntersectingPresentations(presentation, result);
}

void CBoxImageView::GetSummActiveBlocksRect(PObj::CRect& rect) const
{
    // Emptied first, so a view without presentations returns an empty rectangle and not the
    // caller's old values.
    rect.SetRectEmpty();
    if (presentations)
        presentations->GetSummActiveBlocksRect(rect);
}

// ---------------------------------------------------------------------------------------- numbering

void CBoxImageView::EnableDrawNumbers(bool draw)
{
    if (draw == drawNumbers)
        return;
    drawNumbers = draw;
    if (layout && presentations)
        for (int i = 0; i < presentations->Size(); i++)
            presentations->Item(i)->Invalidate();
}

bool CBoxImageView::NeedDrawNumbers() const
{
    if (drawNumbers)
        return true;
    // Numbers are shown if either the view's own switch or the layout's attribute 4 asks for them.
    // PrepareRenumber sets that attribute, so renumbering shows them although the switch is off.
    const IBinaryAttributes* attributes = layout ? dynamic_cast<const IBinaryAttributes*>(layout.Ptr()) : nullptr;
    return attributes && attributes->HasAttribute(4);
}

void CBoxImageView::PrepareRenumber()
{
    if (!layout) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    layout->PrepareRenumber();
    PObj::CheckCast<IBinaryAttributes>(layout.Ptr())->SetAttribute(4, true);
}

void CBoxImageView::recordActiveBlocks(const PObj::CArray<IBlock*>& active)
{
    // Callers open the undo group first and call this before they change any block, which puts the
    // event at the start of the group. With nothing active there is nothing to bring back.
    if (!layout || active.IsEmpty())
        return;
    if (IUndoStack* stack = GetUndoStack()) {
        PObj::CPtr<IUndoEvent> event = new CActiveBlocksUndoEvent(activityUndo.Ptr(), layout.Ptr(), active);
        stack->AddEvent(event.Ptr());
    }
}

void CBoxImageView::RestoreActiveBlocks(const PObj::CArray<const IBlock*>& blocks)
{
    if (!presentations)
        return;
    PObj::CArray<CBoxPresentation*> shown;
    // Blocks that are no longer shown are skipped. If none is left, the present selection stays as
    // it is.
    for (int i = 0; i < blocks.Size(); i++)
        if (CBoxPresentation* presentation = presentations->FindPresentation(blocks[i]))
            shown.Add(presentation);
    if (shown.IsEmpty())
        return;
    // The first block replaces the whole selection and the others are added to it, so blocks that
    // are active at the moment do not stay so.
    LeaveOneActive(shown[0]);
    for (int i = 1; i < shown.Size(); i++)
        ActivateChild(shown[i], true);
}

IUndoStack* CBoxImageView::GetUndoStack() const
{
    if (!layout) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return PObj::CheckCast<IUndoable>(layout.Ptr())->GetUndoStack();
}

void CBoxImageView::SetSelectedBlocksType(Engine::TBlockType type)
{
    if (!layout)
        return;
    CUndoStackGroup group(layout.Ptr());
    PObj::CArray<IBlock*> blocks;
    GetSelectedBlocks(blocks);
    ReplaceBlocksByType(blocks, type);
}

void CBoxImageView::ReplaceBlocksByType(PObj::CArray<IBlock*>& blocks, Engine::TBlockType type)
{
    if (!layout || !presentations)
        return;
    // Replacing blocks and selecting the new ones would send many messages; clients get a single
    // one at the end instead.
    CBoolLock lock(notificationsLocked);
    CUndoStackGroup group(layout.Ptr());
    PObj::CArray<IBlock*> selection;
    // The selection is read before the first replacement, because a replaced block is no longer in
    // the layout and could not be found among the active ones.
    GetSelectedBlocks(selection);
    recordActiveBlocks(selection);
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    for (int i = 0; i < blocks.Size(); i++) {
        IBlock* old = blocks[i];
        // A block that already has the wanted type is left alone and keeps its place in the
        // selection.
        if (old->GetType() == type)
            continue;
        IBlocks* children = PObj::CheckCast<IContainerBlock>(old->GetOwnerBlock())->GetBlocks();
        int index = -1;
        // For a selected block the position among its owner's children is noted, so that the new
        // block can be found there afterwards. Blocks that were not selected need no index.
        const int selected = selection.Find(old);
        if (selected >= 0) {
            selection.DeleteAt(selected, 1);
            for (int k = 0; k < children->Count() && index < 0; k++)
                if (children->Item(k) == old)
                    index = k;
            if (index < 0)
                POBJ_INTERNAL_ERROR();
        }
        PObj::CPtr<IBlock> replacement = support->CreateBlock(type);
        CRegionRects rects;
        old->GetRegion(rects);
        // A table gets a rectangle, the outer one of the old region. An old region of (0,0,10,5)
        // and (0,5,20,9) gives the table (0,0,20,9). Other types take the region unchanged.
        if (type == Engine::BT_Table) {
            CBoxRegion::CorrectRegion(rects);
            const CBoxRegion region(rects);
            CRegionRects outer;
            outer.Add(region.GetOuterRect());
            replacement->SetRegion(outer);
        } else {
            replacement->SetRegion(rects);
        }
        // The current tool is not checked while the layout is between the old block and the new
        // one. The flag is shared by all views, so it has to be cleared on an exception too, which
        // is then passed on.
        LockUpdateTool(true);
        try {
            layout->ReplaceBlock(old, replacement.Ptr());
        } catch (...) {
            LockUpdateTool(false);
            throw;
        }
        LockUpdateTool(false);
        // The block is read back from the noted position, so the selection holds the object that
        // now stands in the layout. It goes to the end of the list.
        if (index >= 0)
            selection.Add(children->Item(index));
    }
    PObj::CArray<const IBlock*> next;
    for (int i = 0; i < selection.Size(); i++)
        next.Add(selection[i]);
    // Runs under the lock as well, so clients hear nothing of single activations, just the message
    // that follows.
    SetSelectedBlocks(next);
    notifyImageOnBlocksChanged();
}

void CBoxImageView::SetBlockLayerType(PObj::CArray<IBlock*>& blocks, int layer)
{
    {
        // However many blocks change their layer, clients get one message, sent after the lock has
        // ended.
        CBoolLock lock(notificationsLocked);
        for (int i = 0; i < blocks.Size(); i++)
            blocks[i]->SetLayer(layer);
    }
    notifyImageOnBlocksChanged();
}

void CBoxImageView::MovePictureToBackground(bool background)
{
    if (!layout)
        return;
    CUndoStackGroup group(layout.Ptr());
    PObj::CArray<IBlock*> blocks;
    GetSelectedBlocks(blocks);
    // Every selected block changes its layer, whatever its type; there is no test for pictures.
    for (int i = 0; i < blocks.Size(); i++)
        blocks[i]->SetLayer(background ? Engine::BLT_Background : Engine::BLT_Main);
}

namespace {

// Sets one attribute of every selected text block in one undo step; other blocks are skipped after
// an internal error each.
template <typename F>
void setTextAttribute(CBoxImageView* view, F&& set)
{
    if (!view->GetLayout())
        return;
    // One group covers all the blocks, so a single undo takes the attribute back from all of them.
    CUndoStackGroup group(view->GetLayout());
    PObj::CArray<IBlock*> blocks;
    view->GetSelectedBlocks(blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        ITextBlock* text = dynamic_cast<ITextBlock*>(blocks[i]);
        if (!text || blocks[i]->GetType() != Engine::BT_Text) {
            try {
                POBJ_INTERNAL_ERROR();  // not a text block
            } catch (PObj::CInternalError* e) {
                e->Delete();
            }
            continue;
        }
        set(text);
    }
}

}  // namespace

void CBoxImageView::SetSelectedBlocksOrientation(int orientation)
{
    setTextAttribute(this, [&](ITextBlock* text) { text->SetOrientation(orientation); });
}

void CBoxImageView::SetSelectedBlocksDirection(int direction)
{
    setTextAttribute(this, [&](ITextBlock* text) { text->SetDirection(direction); });
}

void CBoxImageView::SetSelectedBlocksRole(int role)
{
    setTextAttribute(this, [&](ITextBlock* text) { text->SetRole(role); });
}

int CBoxImageView::NumberedBlocksCount() const
{
    if (!presentations)
        return 0;
    // The numbers may be out of date after changes to the blocks, so they are validated before the
    // count is read. That changes the presentations, hence the cast in a const method.
    const_cast<CBoxPresentations*>(presentations)->ValidateBoxNumbers();
    return presentations->NamedPresentationsCount();
}

IBlock* CBoxImageView::BlockByNumber(int number)
{
    if (!presentations)
        return nullptr;
    presentations->ValidateBoxNumbers();
    // A negative index means that no block has this number, and the caller gets null.
    const int index = presentations->PresentationIndexByNumber(number);
    return index < 0 ? nullptr : presentations->Item(index)->GetBlock();
}

int CBoxImageView::GetBlockNumber(const IBlock* block)
{
    CBoxPresentation* presentation = FindPresentation(block);
    return presentation ? presentation->BoxNumber() : -1;
}

void CBoxImageView::DeleteSelectedBlocks()
{
    // Nothing is deleted while a tool operation is running, as it may still work on one of the
    // blocks.
    if (!presentations || !layout || HasActiveToolOperation())
        return;
    DeleteAllActive();
    // Without the deleted blocks the current tool may no longer be enabled; removing separators,
    // for one, needs a table with inner lines.
    updateCurrentTool();
    PObj::CPoint point;
    // The tool's cursor is set only if the mouse is over this view; elsewhere the default cursor
    // is used.
    if (cursorImagePoint(point))
        tools->SetCursor();
    else
        tools->SetDefaultCursor();
}

void CBoxImageView::DeletePresentations(const PObj::CArray<CBoxPresentation*>& list)
{
    if (!presentations || !layout)
        return;
    // The group makes the deletion of the whole list a single undo step.
    CUndoStackGroup group(layout.Ptr());
    presentations->DeletePresentations(list);
}

void CBoxImageView::DeleteAllActive()
{
    if (!presentations || !layout)
        return;
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    if (active.IsEmpty())
        return;
    // The block that then stands where the last deleted one stood becomes active.
    const int last = presentations->FindPresentationIndex(active.Last());
    // The position of the last active block, less the other active blocks that go with it. With
    // blocks 0 to 5 and 2 and 4 active, this is 4 - 1 = 3, where the old block 5 stands
    // afterwards.
    const int before = last - (active.Size() - 1);
    {
        // The group covers the deletion only and ends before the neighbour is activated below.
        CUndoStackGroup group(layout.Ptr());
        PObj::CArray<IBlock*> blocks;
        for (int i = 0; i < active.Size(); i++)
            blocks.Add(active[i]->GetBlock());
        // The active blocks are recorded before they are deleted, since undo runs backwards and
        // must bring them back before it activates them.
        recordActiveBlocks(blocks);
        presentations->DeleteAllActive();
    }
    if (presentations->Size() == 0)
        return;
    // Kept within the remaining blocks. If the last of four is deleted, before is 3 but three
    // blocks remain, so index 2 is taken.
    const int next = std::max(0, std::min(before, presentations->Size() - 1));
    CBoxPresentation* neighbour = presentations->Item(next);
    LeaveOneActive(neighbour);
    SetZoomOnRect(neighbour->BoxRegion().GetOuterRect());
}

// ------------------------------------------------------------------------------------- notifications

void CBoxImageView::notifyImageAfterClick(const PObj::CPoint& point)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageAfterClick(this, point); });
}

void CBoxImageView::notifyImageAfterDblClick(const PObj::CPoint& point, const IBlock* block)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageAfterDblClick(this, point, block); });
}

// The notify methods send in any case. The lock is looked at only in some of the DoNotify methods,
// so code that holds it can still send its one final message from here.
void CBoxImageView::notifyImageOnActivateBlock(const IBlock* block, const ITableCell* cell)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnActivateBlock(this, block, cell); });
}

void CBoxImageView::notifyImageOnBlocksChanged()
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnBlocksChanged(this); });
}

void CBoxImageView::notifyImageOnActiveBlockChanged(const IBlock* block)
{
    notifyClients([&](IBoxImageViewNotification* sink) { sink->NotifyImageOnActiveBlockChanged(this, block); });
}

void CBoxImageView::DoNotifyBlocksChanged()
{
    // The tool is checked even while notifications are locked; this step has a lock of its own,
    // set by LockUpdateTool.
    updateCurrentTool();
    if (!notificationsLocked)
        notifyImageOnBlocksChanged();
}

void CBoxImageView::DoNotifyOnActivateBlock(const IBlock* block, const ITableCell* cell)
{
    if (!notificationsLocked)
        notifyImageOnActivateBlock(block, cell);
}

void CBoxImageView::DoNotifyOnActiveBlockChanged(const IBlock* block)
{
    if (!notificationsLocked)
        notifyImageOnActiveBlockChanged(block);
}

void CBoxImageView::DoNotifyOnActiveBlockRegionChanged(const IBlock* block)
{
    // Not held back by the notification lock, unlike the three methods before it: a changed region
    // is reported at once.
    notifyImageOnActiveBlockChanged(block);
}

void CBoxImageView::NotifyBlockActivityChanged(const IBlock* block)
{
    // A view that shares the sync object before its own layout is attached hears of the other
    // views' changes and has nothing to show.
    if (!presentations)
        return;
    CBoxPresentation* presentation = FindPresentation(block);
    if (!presentation) {
        POBJ_INTERNAL_ERROR();  // a block this view does not show
        return;
    }
    // The message tells just which block changed, so the new state is read from the sync object
    // and decides which notification goes out.
    if (GetBoxImageViewSync()->IsActiveBlock(block))
        DoNotifyOnActivateBlock(block, nullptr);
    else
        DoNotifyOnActiveBlockChanged(block);
    // Just this one block is repainted, not the whole view.
    presentation->Invalidate();
}

void CBoxImageView::NotifyActiveToolChanged()
{
    // A view without a layout has no current tool; it takes the active tool when its layout comes.
    if (!HasLayout())
        return;
    // Views that share the sync object follow one another's choice of tool in this way.
    SelectTool(GetBoxImageViewSync()->GetActiveTool());
}

// ------------------------------------------------------------------------------------------- drawing

bool CBoxImageView::CanDraw() const
{
    return CChangingImageView::CanDraw() && HasLayout();
}

void CBoxImageView::OnDrawBitmap(CGContext* context, const PObj::CRect& rect)
{
    // The block numbers are brought up to date before anything is drawn, so every block shows its
    // current number. Then come the image, the blocks above it and the tool on top.
    if (presentations)
        presentations->ValidateBoxNumbers();
    CChangingImageView::OnDrawBitmap(context, rect);
    if (presentations)
        presentations->OnDrawBitmap(context, rect);
    // The shape of a running drag goes over the blocks.
    tools->OnDraw(context);
}

void CBoxImageView::EnableDrawCellSelection(bool enable)
{
    if (enable == drawCellSelection)
        return;
    drawCellSelection = enable;
    // Only active tables are repainted, since the switch concerns the selection of cells.
    PObj::CArray<CBoxPresentation*> active;
    FindAllActivePresentations(active);
    for (int i = 0; i < active.Size(); i++)
        if (active[i]->GetBlockType() == Engine::BT_Table)
            active[i]->Invalidate();
}

PObj::CPoint CBoxImageView::GetCenterPoint() const
{
    PObj::CRect active;
    GetSummActiveBlocksRect(active);
    // The centre of the active blocks is used only if some part of their common rectangle is in
    // sight; otherwise the base class decides.
    PObj::CRect seen = active & GetVisibleImageRect();
    if (seen.IsRectEmpty())
        return CChangingImageView::GetCenterPoint();
    // The centre of the whole active rectangle, not of its visible part. With blocks from x = 0 to
    // 100 and a view showing 80 to 200, x is 50, which is out of sight.
    return PObj::CPoint((active.left + active.right) / 2, (active.top + active.bottom) / 2);
}

void CBoxImageView::ZoomToSelectedBlocks()
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
}

void CBoxImageView::CopyToClipboard()
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
}

bool CBoxImageView::CanCopyToClipboard() const
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
    return false;
}

void CBoxImageView::SetBlockDialogPane(Engine::TBlockType, int, IPaneDialog*)
{
    POBJ_INTERNAL_ERROR();  // not provided on this platform
}

// ------------------------------------------------------------------------------------- tools and input

void CBoxImageView::LockUpdateTool(bool lock)
{
    // A plain flag without a count: the first unlock ends all locks, so locked stretches must not
    // be nested.
    isLockUpdateToolNotification = lock;
}

bool CBoxImageView::IsUpdateToolLocked()
{
    return isLockUpdateToolNotification;
}

void CBoxImageView::updateCurrentTool()
{
    if (!isLockUpdateToolNotification)
        tools->CheckCurrentTool();
}

void CBoxImageView::SetToolsSet(unsigned int mask)
{
    if (mask == 0)
        POBJ_INTERNAL_ERROR();
    // A row that makes no tool is reported after the other rows are done.
    PObj::CInternalError* first = nullptr;
    // Makes the tools match the mask: missing ones are added, those outside it deleted, and a tool
    // that is already there is kept with its state. Mask 0x3 leaves tools 1 and 2.
    for (const CToolRow* row = boxEditorTools; row->bit != 0; row++) {
        if (mask & row->bit) {
            if (!tools->HasTool(row->id)) {
                CBoxEditorTool* tool = nullptr;
                try {
                    tool = row->factory(this);
                } catch (PObj::CInternalError* e) {
                    // Only the first error is kept for later. Each further one is deleted here,
                    // because a caught error belongs to the one who catches it.
                    if (first)
                        e->Delete();
                    else
                        first = e;
                }
                if (tool)
                    tools->AddTool(row->id, tool);
            }
        } else if (tools->HasTool(row->id)) {
            tools->DeleteTool(row->id);
        }
    }
    // Thrown only after the whole table has been worked through, so the tools that can be made are
    // in place. Whoever catches the error has to delete it.
    if (first)
        throw first;
}

void CBoxImageView::SelectTool(TBoxEditorToolId id)
{
    // The tool set returns the tool that is really in force, which may differ from the one asked
    // for; that is an error.
    const TBoxEditorToolId inForce = tools->SelectTool(id);
    if (inForce != id)
        POBJ_INTERNAL_ERROR();
    // Ids 15 and 19 are the rows made by createHandTool and createSimpleHandTool. Tool 22 is built
    // on the same class but is not included.
    StopAutoScroll(inForce == 15 || inForce == 19);
    // The shared sync object gets the tool in force, so the other views on it can follow.
    GetBoxImageViewSync()->SetActiveTool(inForce);
}

void CBoxImageView::SelectDefaultTool()
{
    const TBoxEditorToolId id = tools->GetFirstEnabledToolId();
    if (id == 0) {
        // With no tool enabled, the view and the sync object are both set to 0 before the error is
        // raised, so they do not disagree afterwards.
        tools->SelectTool(0);
        GetBoxImageViewSync()->SetActiveTool(0);
        POBJ_INTERNAL_ERROR();  // no tool is enabled
        return;
    }
    SelectTool(id);
}

bool CBoxImageView::IsToolEnable(TBoxEditorToolId id) const
{
    return tools->IsToolEnable(id);
}

TBoxEditorToolId CBoxImageView::GetCurrentToolId() const
{
    return tools->GetCurrentToolId();
}

bool CBoxImageView::HasActiveToolOperation() const
{
    return tools->HasActiveToolOperation();
}

void CBoxImageView::CancelToolOperation()
{
    tools->CancelToolOperation();
}

void CBoxImageView::CancelOperation()
{
    // Works in two steps: the first call ends a running gesture and keeps the tool, and a call
    // with no gesture goes back to the default tool.
    if (HasActiveToolOperation())
        CancelToolOperation();
    else if (HasImage())
        SelectDefaultTool();
}

unsigned CBoxImageView::mouseFlagsToKF(unsigned flags)
{
    unsigned keys = 0;
    // Shift and Control are taken from the message or, if it does not carry them, from the
    // keyboard, where a negative state means that the key is down. Message flags 0x5 with no key
    // held give KF_Shift and KF_LButton.
    if ((flags & 0x4) || GetKeyState(16) < 0)
        keys |= KF_Shift;
    if ((flags & 0x8) || GetKeyState(17) < 0)
        keys |= KF_Control;
    // The mouse message is not asked for Alt, so only the keyboard state can tell. The same goes
    // for the space and command keys below.
    if (GetKeyState(18) < 0)
        keys |= KF_Alt;
    if (flags & 0x1)
        keys |= KF_LButton;
    if (flags & 0x2)
        keys |= KF_RButton;
    if (flags & 0x10)
        keys |= KF_MButton;
    if (GetKeyState(32) < 0)
        keys |= KF_Space;
    if (GetKeyState(92) < 0)
        keys |= KF_Command;
    return keys;
}

template <typename F>
void CBoxImageView::guarded(F&& handler)
{
    // A repaint inside a handler replays the hover at the mouse: the event being served goes first.
    if (inHandler)
        return;
    // The lock is released on every way out of the handler, also when an exception of another type
    // passes through to the caller.
    CBoolLock busy(inHandler);
    try {
        handler();
    } catch (PObj::CInternalError* e) {
        // Logged where it was raised; the gesture ends here and the next event is served.
        e->Delete();
        // Cancelling the gesture can fail too. That error is dropped as well, so that it does not
        // leave the event handler.
        try {
            tools->CancelToolOperation();
        } catch (PObj::CInternalError* again) {
            again->Delete();
        }
    }
}

bool CBoxImageView::cursorImagePoint(PObj::CPoint& point) const
{
    point = GetCursorPos();
    ScreenToClient(point);
    // Tested while the point is still in client coordinates. The point is converted and returned
    // also when the mouse is outside, so callers that need it inside must look at the result.
    const bool inside = GetClientRect().PtInRect(point);
    ClientToImage(point);
    return inside;
}

void CBoxImageView::OnLButtonDown(UINT flags, PObj::CPoint point)
{
    guarded([&] {
        if (tools->GetCurrentToolId() == 0 || !HasImage())
            return;
        // The handlers convert their own copy of the point in place; from here on it is in image
        // coordinates, which is what the tools expect.
        ClientToImage(point);
        tools->OnLButtonDown(mouseFlagsToKF(flags), point);
    });
}

void CBoxImageView::OnLButtonUp(UINT flags, PObj::CPoint point)
{
    guarded([&] {
        if (tools->GetCurrentToolId() == 0 || !HasImage())
            return;
        ClientToImage(point);
        tools->OnLButtonUp(mouseFlagsToKF(flags), point);
        // Sent after the tool has handled the release, so clients already see its result.
        DoNotifyAfterClick(point);
    });
}

void CBoxImageView::OnLButtonDblClk(UINT flags, PObj::CPoint point)
{
    guarded([&] {
        if (!HasImage())
            return;
        ClientToImage(point);
        if (tools->GetCurrentToolId() != 0)
            tools->OnLButtonDblClick(mouseFlagsToKF(flags), point);
        // The block is looked up after the tool has had the double click, since the tool may have
        // changed the blocks. It is reported even when no tool is selected.
        if (CBoxPresentation* presentation = FindBestPresentation(point))
            notifyImageAfterDblClick(point, presentation->GetBlock());
    });
}

void CBoxImageView::OnRButtonDown(UINT flags, PObj::CPoint point)
{
    guarded([&] {
        // A right click ends a running gesture first. Then a click beside all blocks clears the
        // selection, and one on an inactive block selects only that block. On an active block the
        // selection stays, even with several blocks in it.
        CancelToolOperation();
        ClientToImage(point);
        CBoxPresentation* presentation = FindBestPresentation(point);
        if (!presentation)
            DeactivateAll();
        else if (!presentation->IsActive())
            LeaveOneActive(presentation);
    });
}

void CBoxImageView::OnMouseMove(UINT flags, PObj::CPoint point)
{
    guarded([&] {
        // The base class needs the point in client coordinates, so it is called before the
        // conversion.
        CChangingImageView::OnMouseMove(flags, point);
        if (tools->GetCurrentToolId() == 0 || !HasImage())
            return;
        ClientToImage(point);
        tools->OnMouseMove(mouseFlagsToKF(flags), point);
    });
}

void CBoxImageView::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    guarded([&] {
        if (!HasImage())
            return;
        // Without a tool the view handles keys just as its base class does.
        if (tools->GetCurrentToolId() == 0) {
            CChangingImageView::OnKeyDown(key, repeatCount, flags);
            return;
        }
        PObj::CPoint point;
        const bool inside = cursorImagePoint(point);
        const unsigned keyFlags = GetKeyFlags();
        switch (key) {
        case 16:
        case 17:
        case 18:
            // A change of Shift, Control or Alt goes to the tool and not on to the base class.
            modifiersChanged(keyFlags, point);
            return;
        case 27:
            CancelOperation();
            return;
        case 32:
            // A held key keeps sending key-down messages. The flag lets only the first one
            // through, as a mouse move with KF_Space set, so the tool reacts without the mouse
            // being moved.
            if (inside && !spaceHeld) {
                spaceHeld = true;
                tools->OnMouseMove(keyFlags | KF_Space, point);
            }
            return;
        case 37:
        case 38:
        case 39:
        case 40:
            // Arrow keys are offered to OnArrowKeyDown first. If it declines, or while an
            // operation is running, the base class gets them.
            if (!HasActiveToolOperation() && OnArrowKeyDown(key, keyFlags))
                return;
            CChangingImageView::OnKeyDown(key, repeatCount, flags);
            return;
        case 33:
        case 34:
        case 35:
        case 36:
            // Unlike the arrow keys, these four are ignored while an operation is running.
            if (!HasActiveToolOperation())
                CChangingImageView::OnKeyDown(key, repeatCount, flags);
            return;
        default:
            CChangingImageView::OnKeyDown(key, repeatCount, flags);
        }
    });
}

void CBoxImageView::OnKeyUp(UINT key, UINT repeatCount, UINT flags)
{
    guarded([&] {
        // Cleared before any early return; otherwise a space released while there is no image
        // would leave the flag set, and the next press would be ignored.
        if (key == 32)
            spaceHeld = false;
        if (!HasImage())
            return;
        if (tools->GetCurrentToolId() == 0) {
            CChangingImageView::OnKeyUp(key, repeatCount, flags);
            return;
        }
        PObj::CPoint point;
        cursorImagePoint(point);
        const unsigned keyFlags = GetKeyFlags();
        if (HasActiveToolOperation()) {
            // During an operation only the release of Shift or Control is passed on, and no key
            // reaches the base class.
            if (key == 16 || key == 17)
                tools->OnModifyKeysChange(keyFlags, point);
            return;
        }
        // The hover is repeated at the same point with the new flags, so the tool's feedback
        // follows a released key without a mouse move.
        if (tools->HasCurrentTool())
            tools->GetCurrentTool()->MouseMove(point, keyFlags);
        CChangingImageView::OnKeyUp(key, repeatCount, flags);
    });
}

void CBoxImageView::OnSysKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    onSysKey(key, repeatCount, flags, true);
}

void CBoxImageView::OnSysKeyUp(UINT key, UINT repeatCount, UINT flags)
{
    onSysKey(key, repeatCount, flags, false);
}

void CBoxImageView::onSysKey(UINT key, UINT repeatCount, UINT flags, bool down)
{
    guarded([&] {
        if (!HasImage())
            return;
        if (tools->GetCurrentToolId() != 0) {
            PObj::CPoint point;
            cursorImagePoint(point);
            const unsigned keyFlags = GetKeyFlags();
            // Unlike in OnKeyDown, the key is not used up here: after the tool has been told, it
            // normally goes on to the base class as well.
            if (key == 16 || key == 17 || key == 18)
                modifiersChanged(keyFlags, point);
            // Remembers where the mouse was when Alt went down. Key-downs with the 0x4000 flag are
            // left out, so they do not move the stored point.
            if (down && key == 18 && !(flags & 0x4000))
                altPressPoint = point;
            // An Alt released away from where it was pressed ends here (no menu key for the window).
            if (!down && key == 18 && keyFlags == 0 && !(point == altPressPoint))
                return;
        }
        if (down)
            CChangingImageView::OnSysKeyDown(key, repeatCount, flags);
        else
            CChangingImageView::OnSysKeyUp(key, repeatCount, flags);
    });
}

void CBoxImageView::modifiersChanged(unsigned keyFlags, const PObj::CPoint& point)
{
    if (!HasLayout())
        return;
    // A running operation is told of the changed keys; otherwise the current tool gets a hover at
    // the same point. That is how CTableBoxSeparatorChangeTool turns its guide when Shift is
    // pressed and the mouse stands still.
    if (HasActiveToolOperation())
        tools->OnModifyKeysChange(keyFlags, point);
    else if (tools->HasCurrentTool())
        tools->GetCurrentTool()->MouseMove(point, keyFlags);
}

void CBoxImageView::DoAutoHScroll(unsigned int step)
{
    // The tools are asked first, and the view scrolls only if OnScroll agrees.
    if (tools->OnScroll())
        CChangingImageView::DoAutoHScroll(step);
}

void CBoxImageView::DoAutoVScroll(unsigned int step)
{
    if (tools->OnScroll())
        CChangingImageView::DoAutoVScroll(step);
}

void CBoxImageView::OnIdleUpdate()
{
    // The idle update goes on to the current tool.
    guarded([&] { tools->OnIdleUpdate(); });
}
