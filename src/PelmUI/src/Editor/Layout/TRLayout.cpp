// The layout adapter the text renderer reads: document pairs, hidden indices and the renderer's
// numbering.
#include <algorithm>
#include <functional>

#include "PelmUI/Editor/Layout/TRLayout.h"

// Fills pairs with one entry per collected block, in document order. A block of a type without an
// adapter, such as a container, still takes an entry, and its index goes into hidden, which stays
// sorted ascending. The renderer's numbering skips those entries, so every change to pairs must be
// matched in hidden.
CTRLayout::CTRLayout(::ILayout* documentLayout) : layout(documentLayout)
{
    if (!documentLayout) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CBlocksArray blocks;
    collect(blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        insertPair(blocks[i], i);
        // Containers are the source of the added, deleted and renumbered events, so each one in
        // the document is subscribed to, though the renderer never sees it.
        if (blocks[i]->GetType() == Engine::BT_Container)
            advise(blocks[i], true);
    }
    if (pairs.Size() != blocks.Size())
        POBJ_INTERNAL_ERROR();
}

CTRLayout::~CTRLayout()
{
    // Unsubscribing comes first, while pairs still holds the containers.
    for (int i = 0; i < pairs.Size(); i++)
        if (pairs[i].Block->GetType() == Engine::BT_Container)
            advise(pairs[i].Block.Ptr(), false);
    // Adapters are reference-counted and may outlive the layout, so each one is detached from it.
    for (int i = 0; i < pairs.Size(); i++)
        if (pairs[i].Adapter)
            pairs[i].Adapter->SetLayout(nullptr);
}

// A null result is a normal answer: it marks the block as hidden from the renderer.
PObj::CPtr<CTRBlock> CTRLayout::createTRBlock(::IBlock* block)
{
    switch (block->GetType()) {
    case Engine::BT_Text: return new CTRTextBlock(block);
    case Engine::BT_Picture: return new CTRPictureBlock(block);
    case Engine::BT_Table: return new CTRTableBlock(block);
    case Engine::BT_Barcode: return new CTRBarcodeBlock(block);
    default: return nullptr;
    }
}

void CTRLayout::collect(CBlocksArray& blocks) const
{
    blocks.DeleteAll();
    layout->GetBlock()->CollectBlocks(CollectSelector, blocks);
}

void CTRLayout::advise(::IBlock* block, bool on)
{
    auto* source = PObj::CheckCast<INotifySource<::IBlocksNotification>>(block);
    if (on)
        source->Advise(this, NotificationPriority);
    else
        source->Unadvise(this);
}

// Returns how many hidden indices are less than or equal to index, which is also the position of
// the first greater one. With hidden {1, 4}, index 1 gives 1 and index 3 gives 1. An empty array
// gives 0 without touching its pointer.
int CTRLayout::upperBound(int index) const
{
    const int* begin = hidden.GetPtr();
    return begin ? static_cast<int>(std::upper_bound(begin, begin + hidden.Size(), index) - begin) : 0;
}

// Inserts a block at a document index and moves later hidden indices up by one. With hidden {1,
// 4}, a hidden block inserted at 1 gives {1, 1, 4} and then {1, 2, 5}; a visible one gives {2, 5}.
void CTRLayout::insertPair(::IBlock* block, int index)
{
    CBlocksPair pair{block, createTRBlock(block)};
    int p = upperBound(index);
    // An entry equal to index belongs to the block being pushed back, so it must be shifted as
    // well.
    if (p > 0 && hidden[p - 1] == index)
        p--;
    if (pair.Adapter) {
        pair.Adapter->SetLayout(this);
    } else {
        hidden.InsertAt(index, p);
        // Steps past the new entry so that the loop below doesn't shift it.
        p++;
    }
    pairs.InsertAt(pair, index);
    for (int k = p; k < hidden.Size(); k++) {
        if (hidden[k] < index)
            POBJ_INTERNAL_ERROR();
        hidden[k]++;
    }
}

// Reverses insertPair and hands back the adapter, which the caller may still need for its sinks; a
// hidden block yields null. Removing hidden index 1 from {1, 2, 5} leaves {2, 5}, which then
// shifts to {1, 4}.
PObj::CPtr<CTRBlock> CTRLayout::removePair(int index)
{
    PObj::CPtr<CTRBlock> adapter = pairs[index].Adapter;
    if (adapter) {
        // The adapter may live on with the caller, so it is detached before its pair goes.
        adapter->SetLayout(nullptr);
    } else {
        const int* begin = hidden.GetPtr();
        const int* found = begin ? std::lower_bound(begin, begin + hidden.Size(), index) : nullptr;
        if (!found || found == begin + hidden.Size() || *found != index) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        hidden.DeleteAt(static_cast<int>(found - begin), 1);
    }
    pairs.DeleteAt(index, 1);
    for (int k = upperBound(index); k < hidden.Size(); k++) {
        if (hidden[k] <= index)
            POBJ_INTERNAL_ERROR();
        hidden[k]--;
    }
    return adapter;
}

// Steps over each hidden entry at or before the running position. With hidden {0, 2}, renderer
// index 1 moves to 2 past the first entry and to 3 past the second. This works in one pass only
// because hidden is sorted.
int CTRLayout::RendererToDocument(int index) const
{
    int d = index;
    for (int k = 0; k < hidden.Size() && hidden[k] <= d; k++)
        d++;
    if (index < 0 || d >= pairs.Size() || !pairs[d].Adapter) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    return d;
}

int CTRLayout::DocumentToRenderer(int index) const
{
    if (index < 0 || index >= pairs.Size() || !pairs[index].Adapter) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    // Subtracts the hidden entries in front of the block: with hidden {0, 2}, document index 3
    // becomes 1. The block itself has an adapter, so it is not among those counted.
    const int r = index - upperBound(index);
    if (r < 0)
        POBJ_INTERNAL_ERROR();
    return r;
}

int CTRLayout::documentIndexOf(const ::IBlock* block) const
{
    for (int i = 0; i < pairs.Size(); i++)
        if (pairs[i].Block.Ptr() == block)
            return i;
    POBJ_INTERNAL_ERROR();
    return -1;
}

int CTRLayout::Count() const
{
    return pairs.Size() - hidden.Size();
}

TextRendering::IBlock* CTRLayout::Item(int index) const
{
    return pairs[RendererToDocument(index)].Adapter.Ptr();
}

// Takes a renderer index but deletes through the owning container's list, where positions differ
// again. pairs is not touched here; the notification handlers update it.
void CTRLayout::DeleteBlock(int index)
{
    ::IBlock* block = pairs[RendererToDocument(index)].Block.Ptr();
    IBlocks* list = PObj::CheckCast<IContainerBlock>(block->GetOwnerBlock())->GetBlocks();
    for (int i = 0; i < list->Count(); i++) {
        if (list->Item(i) == block) {
            PObj::CArray<int> at;
            at.Add(i);
            list->DeleteAt(at);
            return;
        }
    }
    POBJ_INTERNAL_ERROR();  // not among its owner's children
}

void CTRLayout::NotifyBlocksAdded(::IBlock* container, const PObj::CArray<int>& indices)
{
    // Holds a reference to the layout, since a sink may release it and pairs is still read after
    // the sinks return.
    PObj::CPtr<CTRLayout> keep(this);
    IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    CBlocksArray added;
    for (int i = 0; i < indices.Size(); i++)
        added.Add(list->Item(indices[i]));
    CBlocksArray fresh;
    collect(fresh);
    PObj::CArray<int> noted;
    // Walks the fresh document order upwards, so everything that precedes an added block is
    // already in pairs when it is inserted at d. Later insertions land higher and leave the noted
    // indices valid.
    for (int d = 0; d < fresh.Size(); d++) {
        if (!added.Has(fresh[d]))
            continue;
        insertPair(fresh[d], d);
        if (fresh[d]->GetType() == Engine::BT_Container)
            advise(fresh[d], true);
        if (pairs[d].Adapter)
            noted.Add(d);
    }
    PObj::CArray<int> rendererIndices;
    for (int i = 0; i < noted.Size(); i++)
        rendererIndices.Add(DocumentToRenderer(noted[i]));
    ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksAdded(this, rendererIndices); });
    if (pairs.Size() != fresh.Size())
        POBJ_INTERNAL_ERROR();
}

// Runs while the blocks are still in the container's list, so the indices can be resolved through
// it. Nothing is removed from pairs yet; sinks get renderer indices in descending order.
void CTRLayout::NotifyBeforeBlocksDeleted(::IBlock* container, const PObj::CArray<int>& indices)
{
    IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    std::vector<int> documents;
    for (int i = 0; i < indices.Size(); i++)
        documents.push_back(documentIndexOf(list->Item(indices[i])));
    std::sort(documents.begin(), documents.end(), std::greater<int>());
    PObj::CArray<int> rendererIndices;
    for (int d : documents)
        if (pairs[d].Adapter)
            rendererIndices.Add(DocumentToRenderer(d));
    ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBeforeBlocksDeleted(this, rendererIndices); });
}

void CTRLayout::NotifyBlocksDeleted(::IBlock*, const PObj::CArray<int>&, const CBlocksArray& deleted)
{
    PObj::CPtr<CTRLayout> keep(this);
    std::vector<int> documents;
    for (int i = 0; i < deleted.Size(); i++)
        documents.push_back(documentIndexOf(deleted[i]));
    // Highest index first, so that removing one pair doesn't shift those still to be removed.
    std::sort(documents.begin(), documents.end(), std::greater<int>());
    PObj::CArray<int> rendererIndices;
    // All renderer indices are worked out before the first removal and so refer to the old
    // numbering. Deleting documents 1 and 4 with hidden {2} reports {3, 1}.
    for (int d : documents)
        if (pairs[d].Adapter)
            rendererIndices.Add(DocumentToRenderer(d));
    // Keeps the removed adapters alive while the sinks use the raw pointers taken from them. Both
    // arrays skip hidden blocks and share one order, so entry i of each describes the same block.
    PObj::CArray<PObj::CPtr<CTRBlock>> kept;
    for (int d : documents) {
        if (pairs[d].Block->GetType() == Engine::BT_Container)
            advise(pairs[d].Block.Ptr(), false);
        PObj::CPtr<CTRBlock> adapter = removePair(d);
        if (adapter)
            kept.Add(adapter);
    }
    PObj::CArray<TextRendering::IBlock*> removed;
    for (int i = 0; i < kept.Size(); i++)
        removed.Add(kept[i].Ptr());
    ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksDeleted(this, rendererIndices, removed); });
}

void CTRLayout::NotifyBlocksRenumbered(::IBlock* container, const PObj::CArray<int>& newIndices)
{
    IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    const int count = list->Count();
    if (newIndices.Size() != count) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The document index each former position had: its child now stands at newIndices[k].
    std::vector<int> former(static_cast<size_t>(count));
    // The list already has its new order while pairs still has the old one, so this lookup gives
    // old document indices. For A, B, C at 1, 3, 4 and newIndices {2, 0, 1}, the list reads B, C,
    // A and former becomes {1, 3, 4}.
    for (int k = 0; k < count; k++)
        former[static_cast<size_t>(k)] = documentIndexOf(list->Item(newIndices[k]));
    std::vector<int> target(static_cast<size_t>(pairs.Size()));
    for (int d = 0; d < pairs.Size(); d++)
        target[static_cast<size_t>(d)] = d;
    // The child now at position j takes the index the child formerly at j had.
    for (int j = 0; j < count; j++)
        target[static_cast<size_t>(documentIndexOf(list->Item(j)))] = former[static_cast<size_t>(j)];
    PObj::CArray<CBlocksPair> moved;
    moved.SetSize(pairs.Size());
    for (int d = 0; d < pairs.Size(); d++)
        moved[target[static_cast<size_t>(d)]] = pairs[d];
    // Recorded by old index before pairs is replaced, because the final loop runs in the old
    // order.
    std::vector<bool> hadAdapter;
    for (int d = 0; d < pairs.Size(); d++)
        hadAdapter.push_back(static_cast<bool>(pairs[d].Adapter));
    pairs.DeleteAll();
    pairs.Add(moved);
    // Hidden blocks may have moved too, so the list is rebuilt; the ascending scan keeps it
    // sorted, and DocumentToRenderer needs it below.
    hidden.DeleteAll();
    for (int d = 0; d < pairs.Size(); d++)
        if (!pairs[d].Adapter)
            hidden.Add(d);
    // Entry i is the new renderer index of the block that was at i before. With hidden {0, 2}, the
    // example gives {2, 0, 1}.
    PObj::CArray<int> rendererIndices;
    for (int d = 0; d < pairs.Size(); d++)
        if (hadAdapter[static_cast<size_t>(d)])
            rendererIndices.Add(DocumentToRenderer(target[static_cast<size_t>(d)]));
    ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksMoved(this, rendererIndices); });
}
