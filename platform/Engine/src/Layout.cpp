// Layouts and blocks: containers, text, picture, barcode and table blocks; collection by selector;
// change notifications and undo of every change.
#include <algorithm>

#include "Model.h"
#include "TableModel.h"
#include "TextModel.h"

namespace EngineImpl {

namespace {
// The selector bit of a block type.
uint32_t selectorBit(Engine::TBlockType type)
{
    switch (type) {
    case Engine::BT_Text:
        return Engine::BS_Text;
    case Engine::BT_Picture:
        return Engine::BS_Pictures;
    case Engine::BT_Table:
        return Engine::BS_Tables;
    case Engine::BT_Barcode:
    case Engine::BT_Separator:
        return Engine::BS_Barcodes;
    case Engine::BT_AnalysisArea:
        return Engine::BS_AnalysisAreas;
    case Engine::BT_Container:
        return Engine::BS_Containers;
    }
    return 0;
}

// Layer, text values and background aren't bits of the attribute word, yet their changes go
// through the same mask argument of the notifications, so they get bits of their own from bit 16
// up.
const uint32_t MaskLayer = 0x10000;
const uint32_t MaskTextValues = 0x20000;
const uint32_t MaskBackground = 0x40000;
}  // namespace

// --- CBlock -------------------------------------------------------------------------------------

CBlock::CBlock(Engine::TBlockType type) : type(type)
{
    // Each block gets a fresh id when it is made. FindBlock and the stored texts go by this id, so
    // a block made to replace another doesn't inherit its texts.
    id.SetGuid(COM::CGuid::CreateNewUniqueGuid());
}

ILayout* CBlock::GetLayout() const
{
    return layout;
}

// Sets the link for the whole subtree. Called with two nulls it clears the owner of this block
// only: the blocks below lose their layout but still have their parent as owner, so a removed
// container stays a usable tree.
void CBlock::Attach(CLayout* newLayout, CBlock* newOwner)
{
    layout = newLayout;
    owner = newOwner;
    for (int i = 0; i < ChildCount(); i++)
        Child(i)->Attach(newLayout, this);
}

// Null for a block outside any layout, so changes made before a block is inserted reach RecordUndo
// without an undo owner.
const IUndoable* CBlock::undoOwner() const
{
    return layout;
}

void CBlock::SetRegion(const CRegionRects& rects)
{
    // Both lists are copied into the closures below, so a later change of the region can't alter
    // what undo or redo brings back.
    std::vector<PObj::CRect> old = region;
    std::vector<PObj::CRect> next = VectorOf(rects);
    region = next;
    // The counted pointer in the closure keeps the block alive for as long as the undo record
    // exists, even when the block has left the layout.
    PObj::CPtr<CBlock> self(this);
    auto apply = [self](const std::vector<PObj::CRect>& values) {
        CRegionRects array;
        FillArray(array, values);
        self->SetRegion(array);
    };
    RecordUndo(undoOwner(), [apply, old] { apply(old); }, [apply, next] { apply(next); });
    CRegionRects current;
    FillArray(current, region);
    ForEachSink([&](IBlockNotification* sink) { sink->NotifyBlockRegionChanged(this, current); });
}

// The common path of the value setters: sinks hear the mask before and after, with the change and
// its undo record between. The two functions must be exact opposites and must hold what they need
// by value, since they run again long after the setter has returned.
void CBlock::changeValue(uint32_t mask, std::function<void()> apply, std::function<void()> undo)
{
    ForEachSink([&](IBlockNotification* sink) { sink->NotifyBeforeBlockAttributesChange(this, mask); });
    apply();
    // Undo and redo run the change again, with its notifications.
    PObj::CPtr<CBlock> self(this);
    // Undo is the same call with the two functions swapped, so sinks get the same pair of
    // notifications and the same mask in either direction.
    RecordUndo(
        undoOwner(), [self, mask, apply, undo] { self->changeValue(mask, undo, apply); },
        [self, mask, apply, undo] { self->changeValue(mask, apply, undo); });
    ForEachSink([&](IBlockNotification* sink) { sink->NotifyAfterBlockAttributesChange(this, mask); });
}

// Setting the value the block already has still notifies and records; only ChangeAttributes leaves
// early when nothing differs.
void CBlock::SetLayer(int value)
{
    int old = layer;
    PObj::CPtr<CBlock> self(this);
    changeValue(MaskLayer, [self, value] { self->layer = value; }, [self, old] { self->layer = old; });
}

void CBlock::SetBackgroundColor(uint32_t color)
{
    uint32_t old = background;
    PObj::CPtr<CBlock> self(this);
    changeValue(MaskBackground, [self, color] { self->background = color; }, [self, old] { self->background = old; });
}

void CBlock::ChangeAttributes(uint32_t clear, uint32_t set)
{
    uint32_t old = word;
    // Set wins over clear for a bit given in both. With word 0x6, clear 0x2 and set 0x1 the next
    // word is 0x5, and changed is 0x3: sinks hear only the bits that really flip, not all those
    // asked for.
    uint32_t next = (word & ~clear) | set;
    uint32_t changed = old ^ next;
    if (!changed)
        return;
    PObj::CPtr<CBlock> self(this);
    changeValue(changed, [self, next] { self->word = next; }, [self, old] { self->word = old; });
}

bool CBlock::IsRecognizable() const
{
    return type == Engine::BT_Text || type == Engine::BT_Table || type == Engine::BT_Barcode;
}

void CBlock::CollectBlocks(uint32_t selector, CBlocksArray& blocks) const
{
    blocks.DeleteAll();
    // A block that stands in a table cell is treated as a cell block even when it is the one
    // asked, so it lists itself only if the selector has BS_CellBlocks.
    collect(selector, owner && owner->GetType() == Engine::BT_Table, true, blocks);
}

// Walks the tree depth first, adding a block before those below it. inCell demands the extra cell
// bit for a match; first marks the block the caller asked, whose children are listed without
// BS_Descend.
void CBlock::collect(uint32_t selector, bool inCell, bool first, CBlocksArray& blocks) const
{
    bool matches = (selector & selectorBit(type)) != 0 && (!inCell || (selector & Engine::BS_CellBlocks));
    if (matches)
        blocks.Add(const_cast<CBlock*>(this));
    if (type == Engine::BT_Table) {
        // Cells are governed by BS_CellBlocks alone: without it the walk stops at the table, and
        // with it the cells are visited even if BS_Descend is missing.
        if (!(selector & Engine::BS_CellBlocks))
            return;
        for (int i = 0; i < ChildCount(); i++)
            Child(i)->collect(selector, true, false, blocks);
        return;
    }
    // The block asked lists its own blocks; nested containers only with the descend bit.
    if (type == Engine::BT_Container && (first || (selector & Engine::BS_Descend)))
        for (int i = 0; i < ChildCount(); i++)
            Child(i)->collect(selector, false, false, blocks);
}

// --- containers ---------------------------------------------------------------------------------

namespace {
void IndexArray(const std::vector<int>& indices, PObj::CArray<int>& array)
{
    FillArray(array, indices);
}

// The indices that name every child of a container: a count of 3 gives 0, 1, 2, and 0 gives an
// empty list.
std::vector<int> AllIndices(int count)
{
    std::vector<int> indices;
    for (int i = 0; i < count; i++)
        indices.push_back(i);
    return indices;
}
}  // namespace

IBlock* CContainerBlock::Item(int index) const
{
    if (index < 0 || index >= Count()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return children[static_cast<size_t>(index)].Ptr();
}

void CContainerBlock::Attach(CLayout* newLayout, CBlock* newOwner)
{
    CBlock::Attach(newLayout, newOwner);
}

// Replaces the list quietly, with no notification and no undo record. It suits containers that are
// out of the layout, whose blocks get announced later by AddGroup. The children take over this
// container's layout, which may be null.
void CContainerBlock::AssignChildren(std::vector<PObj::CPtr<CBlock>> blocks)
{
    children = std::move(blocks);
    for (auto& child : children)
        child->Attach(layout, this);
}

// The indices are the final positions and must ascend, one for each block. Adding X and Y at {0,
// 2} to A, B gives X, A, B first and then X, A, Y, B. It announces but records no undo, so undo
// and redo can call it directly.
void CContainerBlock::AddGroup(const std::vector<int>& indices, const std::vector<PObj::CPtr<CBlock>>& blocks)
{
    // Containers come empty: their blocks follow once they are announced.
    std::vector<std::vector<PObj::CPtr<CBlock>>> held(blocks.size());
    for (size_t i = 0; i < blocks.size(); i++)
        if (auto* inner = dynamic_cast<CContainerBlock*>(blocks[i].Ptr())) {
            // With its list taken away, the container is attached empty. The held blocks get their
            // layout only in the nested AddGroup below, so a sink told of the container can't meet
            // blocks that haven't been announced.
            held[i] = std::move(inner->children);
            inner->children.clear();
        }
    for (size_t i = 0; i < blocks.size(); i++) {
        children.insert(children.begin() + indices[i], blocks[i]);
        blocks[i]->Attach(layout, this);
    }
    PObj::CArray<int> added;
    IndexArray(indices, added);
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBlocksAdded(this, added); });
    // The recursion announces one level at a time, always the container before its contents. Only
    // a container can have a filled entry in held, which is what the cast relies on.
    for (size_t i = 0; i < blocks.size(); i++)
        if (!held[i].empty())
            static_cast<CContainerBlock*>(blocks[i].Ptr())->AddGroup(AllIndices(static_cast<int>(held[i].size())), held[i]);
}

// The reverse of AddGroup, with the same ascending indices and likewise no undo record. It returns
// the blocks in index order, ready to be passed back to AddGroup with the same indices.
std::vector<PObj::CPtr<CBlock>> CContainerBlock::RemoveGroup(const std::vector<int>& indices)
{
    // The counted pointers are gathered before anything is erased, so the blocks outlive their
    // place in the list and can still be shown to the sinks and returned.
    std::vector<PObj::CPtr<CBlock>> blocks;
    for (int index : indices)
        blocks.push_back(children[static_cast<size_t>(index)]);
    // A container goes only after its blocks.
    std::vector<std::vector<PObj::CPtr<CBlock>>> held(blocks.size());
    for (size_t i = 0; i < blocks.size(); i++)
        if (auto* inner = dynamic_cast<CContainerBlock*>(blocks[i].Ptr()); inner && inner->Count())
            held[i] = inner->RemoveGroup(AllIndices(inner->Count()));
    PObj::CArray<int> removed;
    IndexArray(indices, removed);
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBeforeBlocksDeleted(this, removed); });
    // Erasing from the highest index down keeps the lower ones valid: for {1, 3} element 3 goes
    // first, and 1 still names the same block.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        children.erase(children.begin() + *it);
    CBlocksArray deleted;
    // Detached before the last notification, so sinks receive blocks that no longer answer with a
    // layout or an owner.
    for (auto& block : blocks) {
        block->Attach(nullptr, nullptr);
        deleted.Add(block.Ptr());
    }
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBlocksDeleted(this, removed, deleted); });
    // The removed containers keep their blocks, out of any layout.
    for (size_t i = 0; i < blocks.size(); i++)
        if (!held[i].empty())
            static_cast<CContainerBlock*>(blocks[i].Ptr())->AssignChildren(std::move(held[i]));
    return blocks;
}

// The target index counts after the block has been taken out, so it is the block's final position,
// and MoveChild(to, from) restores the old order exactly.
void CContainerBlock::MoveChild(int from, int to)
{
    PObj::CPtr<CBlock> block = children[static_cast<size_t>(from)];
    children.erase(children.begin() + from);
    children.insert(children.begin() + to, block);
    // Element k: the new index of the block that stood at k.
    PObj::CArray<int> order;
    // Moving 0 to 2 in A, B, C, D gives B, C, A, D, and order becomes 2, 0, 1, 3: A is now at 2, B
    // at 0, C at 1, and D stays. Only blocks between the two positions shift, by one.
    for (int k = 0; k < Count(); k++) {
        int index = k;
        if (k == from)
            index = to;
        else if (from < to && k > from && k <= to)
            index = k - 1;
        else if (to < from && k >= to && k < from)
            index = k + 1;
        order.Add(index);
    }
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBlocksRenumbered(this, order); });
}

void CContainerBlock::Insert(IBlock* given, int index)
{
    auto* block = dynamic_cast<CBlock*>(given);
    bool ownDescendant = false;
    // The walk starts at this container and goes up through its owners, so it catches both
    // inserting a container into itself and inserting one that holds this container at some depth.
    // Either would make a cycle.
    for (const CBlock* b = this; b && block; b = dynamic_cast<const CBlock*>(b->GetOwnerBlock()))
        ownDescendant = ownDescendant || b == block;
    // The owner and the layout are both tested because a layout's root has a layout but no owner.
    // An index equal to Count() is allowed and appends.
    if (!block || block->GetOwnerBlock() || block->GetLayout() || ownDescendant || index < 0 || index > Count()) {
        POBJ_INTERNAL_ERROR();  // a foreign or attached block, a container into itself, or a bad index
        return;
    }
    PObj::CPtr<CBlock> keep(block);
    PObj::CPtr<CContainerBlock> self(this);
    // The change is made first and recorded after. The closures call the group methods rather than
    // Insert, so replaying skips these checks; keep holds the block while it is undone.
    AddGroup({index}, {keep});
    RecordUndo(undoOwner(), [self, index] { self->RemoveGroup({index}); },
               [self, keep, index] { self->AddGroup({index}, {keep}); });
}

void CContainerBlock::Remove(int index)
{
    PObj::CArray<int> indices;
    indices.Add(index);
    DeleteAt(indices);
}

void CContainerBlock::DeleteAt(const PObj::CArray<int>& given)
{
    std::vector<int> indices = VectorOf(given);
    // Callers may give the indices in any order, but RemoveGroup and AddGroup need them ascending.
    // Sorting also puts equal indices side by side for the duplicate test and leaves the range to
    // be checked at the two ends.
    std::sort(indices.begin(), indices.end());
    if (indices.empty() || indices.front() < 0 || indices.back() >= Count() ||
        std::adjacent_find(indices.begin(), indices.end()) != indices.end()) {
        POBJ_INTERNAL_ERROR();  // no index, one out of range or one given twice
        return;
    }
    const IUndoable* undoable = undoOwner();
    std::vector<PObj::CPtr<CBlock>> removed = RemoveGroup(indices);
    PObj::CPtr<CContainerBlock> self(this);
    // The undo closure holds the removed blocks, so they stay alive and come back as the same
    // objects with the same ids, nested contents included.
    RecordUndo(undoable, [self, removed, indices] { self->AddGroup(indices, removed); },
               [self, indices] { self->RemoveGroup(indices); });
}

void CContainerBlock::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (from == to)
        return;
    MoveChild(from, to);
    PObj::CPtr<CContainerBlock> self(this);
    RecordUndo(undoOwner(), [self, from, to] { self->MoveChild(to, from); }, [self, from, to] { self->MoveChild(from, to); });
}

// --- typed blocks -------------------------------------------------------------------------------

class CTextBlock : public CBlock, public ITextBlock {
public:
    CTextBlock() : CBlock(Engine::BT_Text) {}
    PObj::CUnicodeString GetLanguage() const override { return language; }
    void SetLanguage(const PObj::CUnicodeString& value) override
    {
        PObj::CUnicodeString old = language;
        PObj::CPtr<CTextBlock> self(this);
        // The language and the five numbers share one mask, so a sink learns that some text value
        // changed and must read the block to see which.
        changeValue(MaskTextValues, [self, value] { self->language = value; }, [self, old] { self->language = old; });
    }
    int GetTextType() const override { return values[0]; }
    void SetTextType(int v) override { setValue(0, v); }
    int GetOrientation() const override { return values[1]; }
    void SetOrientation(int v) override { setValue(1, v); }
    int GetDirection() const override { return values[2]; }
    void SetDirection(int v) override { setValue(2, v); }
    int GetInversion() const override { return values[3]; }
    void SetInversion(int v) override { setValue(3, v); }
    int GetRole() const override { return values[4]; }
    void SetRole(int v) override { setValue(4, v); }

private:
    void setValue(int index, int value)
    {
        // The page file's ranges: text type, orientation, direction, inversion, role.
        static const int highest[5] = {11, 3, 2, 2, 6};
        if (value < 0 || value > highest[index])
            POBJ_INTERNAL_ERROR();  // nothing is changed
        int old = values[index];
        PObj::CPtr<CTextBlock> self(this);
        changeValue(MaskTextValues, [self, index, value] { self->values[index] = value; },
                    [self, index, old] { self->values[index] = old; });
    }
    PObj::CUnicodeString language = L"English";
    int values[5] = {0, 0, 0, 0, 0};
};

class CPictureBlock : public CBlock, public IPictureBlock {
public:
    CPictureBlock() : CBlock(Engine::BT_Picture) {}
};

class CBarcodeBlock : public CBlock, public IBarcodeBlock {
public:
    CBarcodeBlock() : CBlock(Engine::BT_Barcode) {}
    int GetBarcodeType() const override { return barcodeType; }
    void SetBarcodeType(int value) override
    {
        if (value < 0 || value > 100)
            POBJ_INTERNAL_ERROR();  // outside the page file's range: nothing is changed
        int old = barcodeType;
        PObj::CPtr<CBarcodeBlock> self(this);
        // Uses the mask of the text values too, so a sink has to tell the cases apart by the type
        // of the block.
        changeValue(MaskTextValues, [self, value] { self->barcodeType = value; },
                    [self, old] { self->barcodeType = old; });
    }

private:
    int barcodeType = 0;
};

// For types that need nothing beyond CBlock; since two types share the class, the type comes from
// the caller.
class CPlainBlock : public CBlock {
public:
    explicit CPlainBlock(Engine::TBlockType type) : CBlock(type) {}
};

// The block comes without owner or layout, which is the state Insert and ReplaceBlock require of a
// block they take.
PObj::CPtr<CBlock> NewBlock(Engine::TBlockType type)
{
    switch (type) {
    case Engine::BT_Text:
        return PObj::CPtr<CBlock>(new CTextBlock);
    case Engine::BT_Picture:
        return PObj::CPtr<CBlock>(new CPictureBlock);
    case Engine::BT_Table:
        return NewTableBlock();
    case Engine::BT_Barcode:
        return PObj::CPtr<CBlock>(new CBarcodeBlock);
    case Engine::BT_Container:
        return PObj::CPtr<CBlock>(new CContainerBlock);
    case Engine::BT_Separator:
    case Engine::BT_AnalysisArea:
        return PObj::CPtr<CBlock>(new CPlainBlock(type));
    }
    POBJ_INTERNAL_ERROR();  // not a block type
    return PObj::CPtr<CBlock>();
}

// --- the layout ---------------------------------------------------------------------------------

CLayout::CLayout(IUndoable* page) : page(page), root(new CContainerBlock)
{
    // The root is the one block with a layout and no owner; the upward walks through the owners
    // end here.
    root->Attach(this, nullptr);
}

CLayout::~CLayout()
{
    // A block may still be held elsewhere, for instance by a caller's pointer. Detaching the tree
    // makes such blocks answer null instead of pointing at a layout that is gone.
    root->Attach(nullptr, nullptr);
}

IBlock* CLayout::GetBlock() const
{
    return root.Ptr();
}

namespace {
// Puts the new block where the old one stands: in its container at the same index, or in its
// table cell.
void ReplaceInOwner(CBlock* oldBlock, CBlock* newBlock)
{
    // A null old block and one without an owner, such as the root, both end up as a null owner and
    // are refused below.
    auto* owner = oldBlock ? dynamic_cast<CBlock*>(oldBlock->GetOwnerBlock()) : nullptr;
    bool ownDescendant = false;
    for (const CBlock* b = owner; b && newBlock; b = dynamic_cast<const CBlock*>(b->GetOwnerBlock()))
        ownDescendant = ownDescendant || b == newBlock;
    if (!owner || !newBlock || newBlock->GetOwnerBlock() || newBlock->GetLayout() || ownDescendant) {
        POBJ_INTERNAL_ERROR();  // the old block has no owner, or the new one is attached or holds the owner
        return;
    }
    if (owner->GetType() == Engine::BT_Table) {
        ReplaceCellBlock(owner, oldBlock, newBlock);
        return;
    }
    auto* container = dynamic_cast<CContainerBlock*>(owner);
    int index = 0;
    while (index < container->Count() && container->Child(index) != oldBlock)
        index++;
    PObj::CPtr<CContainerBlock> self(container);
    PObj::CPtr<CBlock> keepOld(oldBlock), keepNew(newBlock);
    // Removal comes first, so the index may equal the count at the moment of adding: with 3
    // children and index 2, two remain and the new block is appended. Sinks hear a deletion
    // followed by an addition.
    auto swap = [self, index](const PObj::CPtr<CBlock>& in) {
        self->RemoveGroup({index});
        self->AddGroup({index}, {in});
    };
    swap(keepNew);
    // The same swap serves both directions, differing only in the block put in. The closures hold
    // both blocks, so whichever is out of the tree survives.
    RecordUndo(static_cast<CLayout*>(container->GetLayout()), [swap, keepOld] { swap(keepOld); },
               [swap, keepNew] { swap(keepNew); });
}

// Looking at the direct children is enough, since a container nested deeper lies inside one that
// stands at this level.
bool HasNestedContainer(const CContainerBlock* container)
{
    for (int i = 0; i < container->Count(); i++)
        if (container->Child(i)->GetType() == Engine::BT_Container)
            return true;
    return false;
}

// Every container of the tree with its children, the root first.
typedef std::vector<std::pair<PObj::CPtr<CContainerBlock>, std::vector<PObj::CPtr<CBlock>>>> CStructure;

void StructureOf(CContainerBlock* container, CStructure& structure)
{
    // A container is written before those inside it, so the root is the front entry, which
    // ApplyStructure relies on. The child lists are copied with counted pointers and so survive
    // the removal that follows.
    structure.push_back({PObj::CPtr<CContainerBlock>(container), container->Children()});
    for (const auto& child : container->Children())
        if (auto* inner = dynamic_cast<CContainerBlock*>(child.Ptr()))
            StructureOf(inner, structure);
}

void LeavesOf(const CContainerBlock* container, std::vector<PObj::CPtr<CBlock>>& leaves)
{
    // For a root of T1, C(T2, T3), T4 the result is T1, T2, T3, T4. A table counts as a leaf and
    // keeps its cells.
    for (const auto& child : container->Children())
        if (auto* inner = dynamic_cast<const CContainerBlock*>(child.Ptr()))
            LeavesOf(inner, leaves);
        else
            leaves.push_back(child);
}

// Takes every block out of the root, gives the containers their lists and puts the root's back.
void ApplyStructure(const CStructure& structure)
{
    CContainerBlock* root = structure.front().first.Ptr();
    std::vector<int> indices;
    for (int i = 0; i < root->Count(); i++)
        indices.push_back(i);
    // The calls on the root are skipped for an empty list, so sinks aren't told of a group with no
    // blocks.
    if (!indices.empty())
        root->RemoveGroup(indices);
    // All nested lists are emptied before any is filled, so no block is listed in its former
    // container and its new one at once. This happens quietly, because the containers left the
    // layout with the root's blocks.
    for (size_t i = 1; i < structure.size(); i++)
        structure[i].first->AssignChildren(std::vector<PObj::CPtr<CBlock>>());
    for (size_t i = 1; i < structure.size(); i++)
        structure[i].first->AssignChildren(structure[i].second);
    indices.clear();
    for (size_t i = 0; i < structure.front().second.size(); i++)
        indices.push_back(static_cast<int>(i));
    // Nested containers arrive already filled, and AddGroup then announces their contents level by
    // level.
    if (!indices.empty())
        root->AddGroup(indices, structure.front().second);
}
}  // namespace

void CLayout::ReplaceBlock(IBlock* oldBlock, IBlock* newBlock)
{
    auto* old = dynamic_cast<CBlock*>(oldBlock);
    // The root can't be replaced, as it has no owner to put another block into. A new block of a
    // foreign kind becomes null in the cast below and is refused there.
    if (!old || old->GetLayout() != this || old == root.Ptr()) {
        POBJ_INTERNAL_ERROR();  // not a block of this layout
        return;
    }
    ReplaceInOwner(old, dynamic_cast<CBlock*>(newBlock));
}

// The blocks of nested containers move into the root, in document order, and the containers go.
void CLayout::PrepareRenumber()
{
    if (!HasNestedContainer(root))
        return;
    CStructure before, after;
    StructureOf(root, before);
    std::vector<PObj::CPtr<CBlock>> leaves;
    LeavesOf(root, leaves);
    // The containers stay listed, with no children, so that applying this state empties them too,
    // on redo as well. For undo, the before list still has their contents.
    for (const auto& entry : before)
        after.push_back({entry.first, std::vector<PObj::CPtr<CBlock>>()});
    after.front().second = leaves;
    ApplyStructure(after);
    RecordUndo(this, [before] { ApplyStructure(before); }, [after] { ApplyStructure(after); });
}

void CLayout::AttachStorage(CTextStorage* texts)
{
    storage = texts;
    if (!texts)
        return;
    // A block whose texts come or go changes its attribute 0x2 (its recognised text).
    texts->onBlockTexts = [this](const DocumentProcessing::CBlockId& id, bool after) {
        // The id is looked up at each call, since blocks come and go between calls. Texts of a
        // block that isn't in the tree are passed over silently.
        CBlock* block = FindBlock(id);
        if (!block)
            return;
        block->ForEachSink([&](IBlockNotification* sink) {
            if (after)
                sink->NotifyAfterBlockAttributesChange(block, IBlock::F_Recognized);
            else
                sink->NotifyBeforeBlockAttributesChange(block, IBlock::F_Recognized);
        });
    };
}

namespace {
// Searches depth first, the block itself before its children, and goes through ChildCount and
// Child, so it covers any kind of block that has children, not just containers.
CBlock* FindUnder(CBlock* block, const DocumentProcessing::CBlockId& id)
{
    if (block->BlockId() == id)
        return block;
    for (int i = 0; i < block->ChildCount(); i++)
        if (CBlock* found = FindUnder(block->Child(i), id))
            return found;
    return nullptr;
}
}  // namespace

CBlock* CLayout::FindBlock(const DocumentProcessing::CBlockId& id) const
{
    // An empty id finds nothing, without a walk through the tree.
    return id.IsEmpty() ? nullptr : FindUnder(root.Ptr(), id);
}

void CLayout::AttachUndoStack(IUndoStack* stack)
{
    POBJ_INTERNAL_ERROR();  // the layout answers its page's stack: attach it to the page
}

class CShellLayoutSupport : public IShellLayoutSupport {
public:
    PObj::CPtr<IBlock> CreateBlock(Engine::TBlockType type) override
    {
        PObj::CPtr<CBlock> block = NewBlock(type);
        return PObj::CPtr<IBlock>(block.Ptr());
    }
    // The new block takes the old one's region, layer and background; the old block's texts go.
    PObj::CPtr<IBlock> ConvertBlock(IBlock* given, Engine::TBlockType type) override
    {
        auto* block = dynamic_cast<CBlock*>(given);
        auto* owner = block ? dynamic_cast<CBlock*>(block->GetOwnerBlock()) : nullptr;
        // The range test relies on BT_Text and BT_Container being the lowest and highest values
        // accepted here.
        bool known = type >= Engine::BT_Text && type <= Engine::BT_Container;
        if (!owner || !known ||
            (owner->GetType() == Engine::BT_Table && type != Engine::BT_Text && type != Engine::BT_Picture)) {
            POBJ_INTERNAL_ERROR();  // a block without owner, no block type, or a cell that would be neither text nor picture
            return PObj::CPtr<IBlock>();
        }
        PObj::CPtr<CBlock> made = NewBlock(type);
        CRegionRects rects;
        block->GetRegion(rects);
        // The values are assigned while the new block has no owner, so when sinks are told of it
        // they can already read its region, layer and background.
        made->AssignRegion(rects);
        made->AssignValues(block->GetLayer(), 0, block->GetBackgroundColor());
        auto* layout = static_cast<CLayout*>(block->GetLayout());
        // The group spans both the replacement and the removal of the texts, so that they belong
        // to one undo group.
        CUndoGroupScope group(layout);
        // The old block's id is still needed after ReplaceInOwner has taken the block out of its
        // owner, so a reference is held across that call.
        PObj::CPtr<CBlock> keep(block);
        ReplaceInOwner(block, made);
        if (layout && layout->storage)
            RemoveBlockTexts(layout->storage, keep->BlockId());
        return PObj::CPtr<IBlock>(made.Ptr());
    }
};

namespace {
// A namespace-scope object: its constructor runs during static initialization, so no code here has
// to call it to register the class under this name.
PObj::CClassRegistrar<CShellLayoutSupport> layoutSupportRegistrar(L"ShellLayoutSupport");
}  // namespace

}  // namespace EngineImpl
