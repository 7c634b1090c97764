// The presentations of a layout's blocks: visible and hidden lists in the engine's block order,
// following the engine's block list, numbering, searches, activation and deletion.
#include "PObj/Core.h"
#include "PObj/Rational.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/TablePresentation.h"
#include "PelmUI/DebugOptions.h"

namespace {

// The block sends its notifications through a second interface, so the cast has to succeed for
// whatever block is subscribed.
INotifySource<IBlockNotification>* blockSource(IBlock* block)
{
    return PObj::CheckCast<INotifySource<IBlockNotification>>(block);
}

INotifySource<IBlocksNotification>* blocksSource(IBlock* block)
{
    return PObj::CheckCast<INotifySource<IBlocksNotification>>(block);
}

}  // namespace

// Subscribes to the blocks but creates no presentations. InitExistingBlocks does that later, so
// both lists stay empty until it is called.
CBoxPresentations::CBoxPresentations(CBoxImageView* view, ILayout* layout)
    : view(view), root(layout ? layout->GetBlock() : nullptr)
{
    // The root must be a container, because its blocks are later reached through IContainerBlock.
    // A null layout leaves root null and ends here too.
    if (!view || !root || !PObj::CheckCast<IContainerBlock>(root)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBlocksArray blocks;
    processedBlocks(blocks);
    for (int i = 0; i < blocks.Size(); i++)
        advise(blocks[i]);
}

CBoxPresentations::~CBoxPresentations()
{
    // Unsubscribing comes before the deletes, so that no block can notify an object whose
    // presentations are already gone. The root is null after a construction without a layout, and
    // then there is nothing to walk.
    if (root) {
        CBlocksArray blocks;
        processedBlocks(blocks);
        for (int i = 0; i < blocks.Size(); i++)
            unadvise(blocks[i]);
    }
    // The two lists own their presentations. A presentation stands in one list at a time,
    // otherwise it would be deleted twice here.
    for (int i = 0; i < hidden.Size(); i++)
        delete hidden[i];
    for (int i = 0; i < visible.Size(); i++)
        delete visible[i];
}

// Refills the array with the engine's current block order. Positions in both lists are derived
// from this order, so it is fetched anew instead of being cached.
void CBoxPresentations::processedBlocks(CBlocksArray& blocks) const
{
    blocks.DeleteAll();
    root->CollectBlocks(Engine::BS_Shown, blocks);
}

void CBoxPresentations::advise(IBlock* block)
{
    // Containers have a second source, which reports blocks being added, deleted and renumbered.
    if (block->GetType() == Engine::BT_Container)
        blocksSource(block)->Advise(this, 0);
    // The cast picks the base interface pointer that gets registered. Unadvise has to pass the
    // same pointer for the sink to be recognised.
    blockSource(block)->Advise(static_cast<IBlockNotification*>(this), 0);
}

void CBoxPresentations::unadvise(IBlock* block)
{
    if (block->GetType() == Engine::BT_Container)
        blocksSource(block)->Unadvise(this);
    blockSource(block)->Unadvise(static_cast<IBlockNotification*>(this));
}

// Decides which list a block belongs to. Insertion positions are computed with this same test, so
// a change here must hold for blocks already sorted into the lists.
bool CBoxPresentations::isHidden(const IBlock* block)
{
    if (block->GetLayer() == Engine::BLT_Hidden)
        return true;
    // Containers count as hidden whatever their layer, so the root's own presentation goes to the
    // hidden list.
    if (block->GetType() == Engine::BT_Container)
        return true;
    // A text block can also be hidden by attribute. The answer may therefore change during the
    // block's life, and NotifyAfterBlockAttributesChange then moves the presentation.
    if (block->GetType() == Engine::BT_Text) {
        const IBinaryAttributes* attributes = dynamic_cast<const IBinaryAttributes*>(block);
        return attributes && attributes->HasAttribute(IBlock::F_HiddenText);
    }
    return false;
}

void CBoxPresentations::InitExistingBlocks()
{
    CBlocksArray blocks;
    processedBlocks(blocks);
    // Going in block order lets insert append to one list or the other, since the blocks before
    // the current one already have presentations.
    for (int i = 0; i < blocks.Size(); i++)
        createPresentation(blocks[i]);
    if (!visible.IsEmpty())
        view->LeaveOneActive(visible[0]);
}

// Ownership of the new presentation passes to insert, which puts it in a list or deletes it.
void CBoxPresentations::createPresentation(IBlock* block)
{
    if (block->GetType() == Engine::BT_Table)
        insert(new CTableBoxPresentation(this, block));
    else
        insert(new CBoxPresentation(this, block));
}

// Places a presentation by counting blocks instead of comparing presentations. For the order
// container, text, separator, hidden text, table, the table has position 4 with 2 hidden blocks
// before it, so it goes to index 4 - 2 = 2 of the visible list.
void CBoxPresentations::insert(CBoxPresentation* presentation)
{
    CBlocksArray blocks;
    processedBlocks(blocks);
    int position = -1, hiddenBefore = 0;
    for (int i = 0; i < blocks.Size(); i++) {
        if (blocks[i] == presentation->GetBlock()) {
            position = i;
            break;
        }
        if (isHidden(blocks[i]))
            hiddenBefore++;
    }
    if (position < 0) {
        POBJ_INTERNAL_ERROR();  // a block outside the layout
        delete presentation;
        return;
    }
    if (isHidden(presentation->GetBlock())) {
        // The count can exceed the list's size while several blocks are being added and some have
        // no presentation yet. The minimum then turns the insertion into an append.
        hidden.InsertAt(presentation, std::min(hiddenBefore, hidden.Size()));
        return;
    }
    if (position < hiddenBefore)
        POBJ_INTERNAL_ERROR();
    visible.InsertAt(presentation, std::min(position - hiddenBefore, visible.Size()));
    // A visible newcomer shifts the numbers behind it. The hidden branch returns earlier without
    // touching the flag, because hidden presentations take no part in the numbering.
    numbersValid = false;
    presentation->Invalidate();
}

// ------------------------------------------------------------------------------------------ lookups

int CBoxPresentations::FindPresentationIndex(const CBoxPresentation* presentation) const
{
    return visible.Find(const_cast<CBoxPresentation*>(presentation));
}

// Compares block pointers and returns -1 when the block has no presentation in this list. Callers
// use that to tell hidden from visible.
int CBoxPresentations::find(const PObj::CArray<CBoxPresentation*>& list, const IBlock* block)
{
    for (int i = 0; i < list.Size(); i++)
        if (list[i]->GetBlock() == block)
            return i;
    return -1;
}

// Looks through the visible list alone, so a hidden block yields nullptr just as an unknown one
// does.
CBoxPresentation* CBoxPresentations::FindPresentation(const IBlock* block) const
{
    const int index = find(visible, block);
    return index < 0 ? nullptr : visible[index];
}

void CBoxPresentations::FindPresentations(const PObj::CPoint& point, PObj::CArray<CBoxPresentation*>& result,
                                          bool (*filter)(const CBoxPresentation*)) const
{
    // Hits are appended in block order and the result is not cleared first. A null filter lets all
    // hits through.
    for (int i = 0; i < visible.Size(); i++) {
        CBoxPresentation* presentation = visible[i];
        if ((presentation->PointOnBorder(point, presentation->GetIndepDeltaSize()) || presentation->PointInBox(point)) &&
            (!filter || filter(presentation)))
            result.Add(presentation);
    }
}

// Collects the presentations that the given one covers by more than nine tenths, last in block
// order first. The share is taken of the other's area, not of the given one's.
void CBoxPresentations::FindIntersectingPresentations(const CBoxPresentation* presentation,
                                                      PObj::CArray<CBoxPresentation*>& result) const
{
    for (int i = visible.Size() - 1; i >= 0; i--) {
        CBoxPresentation* other = visible[i];
        if (other == presentation || other->GetBlockType() == Engine::BT_Separator)
            continue;
        // An empty region has no share to compute, and with area 0 the test below could not mean
        // anything.
        const int area = other->GetArea();
        if (area <= 0)
            continue;
        // The 64-bit type keeps the products from overflowing on large areas. With area 100,
        // covered 90 gives 900 > 900 and fails, while 91 gives 910 and passes.
        const int64_t covered = CBoxRegion::GetIntersectionArea(other->BoxRegion(), presentation->BoxRegion());
        // covered / area > 9 / 10, exactly.
        if (covered * 10 > static_cast<int64_t>(area) * 9)
            result.Add(other);
    }
}

// Extends the caller's rectangle, so a non-empty one passed in stays part of the result. An empty
// one is replaced by the first region found, and stays empty if there is none.
void CBoxPresentations::GetSummActiveBlocksRect(PObj::CRect& rect) const
{
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->IsActive() && !visible[i]->BoxRegion().IsEmpty())
            rect = rect.IsRectEmpty() ? visible[i]->BoxRegion().GetOuterRect()
                                      : (rect | visible[i]->BoxRegion().GetOuterRect());
}

void CBoxPresentations::GetAllBlocksRect(PObj::CRect& rect) const
{
    for (int i = 0; i < visible.Size(); i++)
        if (!visible[i]->BoxRegion().IsEmpty())
            rect = rect.IsRectEmpty() ? visible[i]->BoxRegion().GetOuterRect()
                                      : (rect | visible[i]->BoxRegion().GetOuterRect());
}

void CBoxPresentations::GetTypedBlocksRect(Engine::TBlockType type, PObj::CRect& rect) const
{
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->GetBlockType() == type && !visible[i]->BoxRegion().IsEmpty())
            rect = rect.IsRectEmpty() ? visible[i]->BoxRegion().GetOuterRect()
                                      : (rect | visible[i]->BoxRegion().GetOuterRect());
}

// Top level means having no owner block, as is the case for the layout's root.
bool CBoxPresentations::isTopLevelPresentation(const CBoxPresentation* presentation)
{
    if (!presentation)
        POBJ_INTERNAL_ERROR();
    return presentation->GetBlock()->GetOwnerBlock() == nullptr;
}

PObj::CUnicodeString CBoxPresentations::GetTipTextAtPoint(const PObj::CPoint& point) const
{
    // The first presentation in block order with a non-empty text wins where several overlap.
    for (int i = 0; i < visible.Size(); i++) {
        PObj::CUnicodeString text = visible[i]->GetTipTextAtPoint(point);
        if (!text.IsEmpty())
            return text;
    }
    return PObj::CUnicodeString();
}

// --------------------------------------------------------------------------------------- activation

void CBoxPresentations::ActivateAll(bool active)
{
    for (int i = 0; i < visible.Size(); i++)
        visible[i]->Activate(active);
}

// Activates the chosen one before switching the others off, so there is no moment in between with
// nothing active.
void CBoxPresentations::LeaveOneActive(CBoxPresentation* presentation)
{
    presentation->Activate(true);
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i] != presentation)
            visible[i]->Activate(false);
}

bool CBoxPresentations::HasActiveBlocks() const
{
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->IsActive())
            return true;
    return false;
}

// Clears the result and fills it from the last block to the first, whereas
// FindAllActivePresentations appends in block order.
void CBoxPresentations::GetAllActive(PObj::CArray<CBoxPresentation*>& result) const
{
    result.DeleteAll();
    for (int i = visible.Size() - 1; i >= 0; i--)
        if (visible[i]->IsActive())
            result.Add(visible[i]);
}

void CBoxPresentations::FindAllActivePresentations(PObj::CArray<CBoxPresentation*>& result) const
{
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->IsActive())
            result.Add(visible[i]);
}

// ----------------------------------------------------------------------------------------- deletion

void CBoxPresentations::Delete(CBoxPresentation* presentation)
{
    if (FindPresentationIndex(presentation) < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CArray<CBoxPresentation*> list;
    list.Add(presentation);
    DeletePresentations(list);
}

// The active presentations are copied to a separate list, because the visible list shrinks while
// blocks are being removed.
void CBoxPresentations::DeleteAllActive()
{
    PObj::CArray<CBoxPresentation*> list;
    GetAllActive(list);
    DeletePresentations(list);
}

void CBoxPresentations::DeletePresentations(const PObj::CArray<CBoxPresentation*>& list)
{
    doDeletePresentations(list);
    // Once no visible block is left, the hidden ones are removed as well. Blocks without an owner
    // are left out, which keeps the root.
    if (visible.IsEmpty() && !hidden.IsEmpty()) {
        PObj::CArray<CBoxPresentation*> owned;
        for (int i = 0; i < hidden.Size(); i++)
            if (hidden[i]->GetBlock()->GetOwnerBlock())
                owned.Add(hidden[i]);
        doDeletePresentations(owned);
    }
}

// Removes the blocks from their containers. The presentations themselves are deleted in
// NotifyBlocksDeleted, so the pointers in the list must not be used after the removal.
void CBoxPresentations::doDeletePresentations(const PObj::CArray<CBoxPresentation*>& list)
{
    // The blocks are gathered before the first removal and held by reference, so they stay alive
    // after leaving their container and can still be asked for their layout.
    PObj::CArray<PObj::CPtr<IBlock>> blocks;
    for (int i = 0; i < list.Size(); i++)
        if (list[i]->GetBlock()->GetOwnerBlock())
            blocks.Add(PObj::CPtr<IBlock>(list[i]->GetBlock()));
    for (int i = 0; i < blocks.Size(); i++) {
        IBlock* block = blocks[i].Ptr();
        // A block may have left the layout together with one removed earlier in this loop.
        if (!block->GetLayout())
            continue;
        IBlock* owner = block->GetOwnerBlock();
        if (!owner) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        IBlocks* children = PObj::CheckCast<IContainerBlock>(owner)->GetBlocks();
        for (int k = 0; k < children->Count(); k++)
            if (children->Item(k) == block) {
                children->Remove(k);
                break;
            }
        if (block->GetLayout())
            POBJ_INTERNAL_ERROR();
    }
}

// ---------------------------------------------------------------------------------------- numbering

void CBoxPresentations::ValidateBoxNumbers()
{
    // Numbers are assigned lazily: changes just clear the flag, and the next call renumbers the
    // whole list.
    if (numbersValid)
        return;
    int counter = 0;
    for (int i = 0; i < visible.Size(); i++) {
        // Separators and containers get -1 and use up no number. Text, separator, table become 0,
        // -1, 1.
        const Engine::TBlockType type = visible[i]->GetBlockType();
        if (type == Engine::BT_Separator || type == Engine::BT_Container)
            visible[i]->SetBoxNumber(-1);
        else
            visible[i]->SetBoxNumber(counter++);
    }
    numbersValid = true;
}

// Compares stored numbers without refreshing them, so ValidateBoxNumbers has to run after a change
// before the answer can be relied on.
int CBoxPresentations::PresentationIndexByNumber(int number) const
{
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->BoxNumber() == number)
            return i;
    return -1;
}

int CBoxPresentations::NamedPresentationsCount() const
{
    int count = 0;
    // Counts what ValidateBoxNumbers left with a number other than -1, and likewise relies on it
    // having run.
    for (int i = 0; i < visible.Size(); i++)
        if (visible[i]->BoxNumber() != -1)
            count++;
    return count;
}

// ---------------------------------------------------------------------------------- drawing, settings

void CBoxPresentations::OnDrawBitmap(CGContext* context, const PObj::CRect& rect)
{
    // Hidden containers are drawn for debugging, before the visible blocks, so that those are
    // painted over them.
    if (CPelmUIDebugOptions::HasDebugAttribute(0x100))
        for (int i = 0; i < hidden.Size(); i++)
            if (hidden[i]->GetBlockType() == Engine::BT_Container)
                hidden[i]->OnDrawBitmap(context, rect);
    for (int i = 0; i < visible.Size(); i++)
        visible[i]->OnDrawBitmap(context, rect);
}

void CBoxPresentations::OnGlobalSettingsChanged()
{
    for (int i = 0; i < visible.Size(); i++)
        visible[i]->UpdateVisualSettings();
}

// ------------------------------------------------------------------------------------ notifications

void CBoxPresentations::NotifyBlocksAdded(IBlock* container, const PObj::CArray<int>& indices)
{
    // A running tool operation may rest on the old set of blocks, so it ends before the lists
    // change.
    view->CancelToolOperation();
    IBlocks* children = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    for (int i = 0; i < indices.Size(); i++) {
        IBlock* block = children->Item(indices[i]);
        advise(block);
        createPresentation(block);
    }
    view->DoNotifyBlocksChanged();
}

void CBoxPresentations::NotifyBeforeBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices)
{
    // Runs while the blocks are still in the container, so the indices can be resolved to blocks.
    // One selected block among them is enough to clear the whole selection.
    PObj::CArray<IBlock*> selected;
    view->GetSelectedBlocks(selected);
    IBlocks* children = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    for (int i = 0; i < indices.Size(); i++)
        if (selected.Has(children->Item(indices[i]))) {
            view->SetSelectedBlocks(PObj::CArray<const IBlock*>());
            return;
        }
}

void CBoxPresentations::NotifyBlocksDeleted(IBlock*, const PObj::CArray<int>&, const CBlocksArray& deleted)
{
    bool anyVisible = false;
    for (int i = 0; i < deleted.Size(); i++) {
        // This first pass changes no list. It ends the subscriptions and finds out whether
        // anything visible is affected, so that the tool operation is cancelled before its
        // presentations are deleted.
        unadvise(deleted[i]);
        if (find(visible, deleted[i]) >= 0)
            anyVisible = true;
    }
    if (anyVisible)
        view->CancelToolOperation();
    for (int i = 0; i < deleted.Size(); i++) {
        int index = find(hidden, deleted[i]);
        if (index >= 0) {
            delete hidden[index];
            hidden.DeleteAt(index, 1);
            continue;
        }
        index = find(visible, deleted[i]);
        if (index < 0) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        // Out of the list first: the window may draw the invalidated area at once.
        CBoxPresentation* gone = visible[index];
        visible.DeleteAt(index, 1);
        gone->Invalidate();
        delete gone;
        // After the removal this index holds the presentation that followed the deleted one, the
        // first whose number can change. If the last one was deleted, there is none.
        if (index < visible.Size())
            visible[index]->InvalidateBoxNumber();
    }
    // Deleting hidden blocks alone neither cancels a tool operation nor reports a change to the
    // view.
    if (anyVisible)
        view->DoNotifyBlocksChanged();
}

void CBoxPresentations::NotifyBlocksRenumbered(IBlock* container, const PObj::CArray<int>& newIndices)
{
    view->CancelToolOperation();
    CBlocksArray blocks;
    processedBlocks(blocks);
    // Both lists are rebuilt by walking the new block order. The presentations are moved over, not
    // created again, so their state survives.
    PObj::CArray<CBoxPresentation*> nextHidden, nextVisible;
    for (int i = 0; i < blocks.Size(); i++) {
        int index = find(hidden, blocks[i]);
        if (index >= 0) {
            nextHidden.Add(hidden[index]);
            continue;
        }
        index = find(visible, blocks[i]);
        if (index >= 0)
            nextVisible.Add(visible[index]);
    }
    nextHidden.MoveTo(hidden);
    nextVisible.MoveTo(visible);
    IBlocks* children = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    // Looks for the first child that changed place and has a visible presentation, and stops
    // there. With newIndices 0, 2, 1, child 0 is passed over and child 1 is invalidated.
    for (int i = 0; i < newIndices.Size(); i++) {
        if (newIndices[i] == i || i >= children->Count())
            continue;
        CBoxPresentation* presentation = FindPresentation(children->Item(i));
        if (presentation) {
            presentation->InvalidateBoxNumber();
            break;
        }
    }
    view->DoNotifyBlocksChanged();
}

void CBoxPresentations::NotifyAfterBlockAttributesChange(IBlock* block, uint32_t)
{
    // The block's present state is compared with the list its presentation is in. If they agree,
    // as for attributes that don't concern visibility, nothing happens.
    const bool nowHidden = isHidden(block);
    const int inHidden = find(hidden, block);
    const int inVisible = find(visible, block);
    if (nowHidden && inHidden < 0) {
        if (inVisible < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CBoxPresentation* presentation = visible[inVisible];
        visible.DeleteAt(inVisible, 1);
        // Has to be cleared here, since insert leaves the flag alone when it puts a presentation
        // in the hidden list.
        numbersValid = false;
        insert(presentation);
    } else if (!nowHidden && inVisible < 0) {
        if (inHidden < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CBoxPresentation* presentation = hidden[inHidden];
        // The presentation leaves its old list before insert runs. Otherwise it would stand in
        // both lists and be deleted twice.
        hidden.DeleteAt(inHidden, 1);
        insert(presentation);
    }
}
