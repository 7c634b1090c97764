/*
 * Shows an engine layout to the renderer through adapters and turns the engine's notifications
 * into the renderer's. CTestLayout collects the shown blocks, has MakeBlock wrap them by type and
 * listens to the containers among them; on a change, update compares the old list with a new one
 * and reports deletions, moves and additions in that order. Each adapter listens to its own block
 * and passes changes on with itself as the sender. Adapters are matched to blocks by identity, so
 * a block that stays keeps its adapter and the renderer's pointers to it stay good.
 */
#include "RendererTestLayout.h"

#include <algorithm>
#include <vector>

#include "Image/ImageLibrary.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace EngineTesting {

namespace {

int RendererType(Engine::TBlockType type)
{
    switch (type) {
    case Engine::BT_Text:
        return TextRendering::IBlock::BT_Text;
    case Engine::BT_Picture:
        return TextRendering::IBlock::BT_Picture;
    case Engine::BT_Table:
        return TextRendering::IBlock::BT_Table;
    default:
        return TextRendering::IBlock::BT_Barcode;
    }
}

// collect asks this before it calls MakeBlock, whose default branch would give any other type a
// barcode adapter.
bool HasAdapter(Engine::TBlockType type)
{
    return type == Engine::BT_Text || type == Engine::BT_Picture || type == Engine::BT_Table || type == Engine::BT_Barcode;
}

// One engine block as the renderer reads it; it passes the block's changes on to the renderer.
class CTestBlock : public TextRendering::IBlock,
                   public CNotifySourceImpl<TextRendering::IBlockNotification>,
                   public ::IBlockNotification {
public:
    CTestBlock(::IBlock* block, TextRendering::ILayout* layout) : block(block), layout(layout)
    {
        // The region is created and filled before the adapter subscribes, so the first
        // notification already finds it in place.
        region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        readRegion();
        PObj::CheckCast<INotifySource<::IBlockNotification>>(block)->Advise(this, 1000);
    }
    // Ends the subscription made in the constructor, so the block does not call an adapter that is
    // gone.
    ~CTestBlock() override { PObj::CheckCast<INotifySource<::IBlockNotification>>(block.Ptr())->Unadvise(this); }
    int GetType() const override { return RendererType(block->GetType()); }
    PObj::CUnicodeString GetId() const override { return block->GetId(); }
    Image::IRegion* GetRegion() const override { return region.Ptr(); }
    uint32_t GetBackgroundColor() const override { return block->GetBackgroundColor(); }
    TextRendering::ILayout* GetLayout() override { return layout; }

    void NotifyBlockRegionChanged(::IBlock*, const CRegionRects&) override
    {
        // The rectangles are read again before the sinks hear of it, so a sink that asks for the
        // region gets the new one.
        readRegion();
        ForEachSink([this](TextRendering::IBlockNotification* sink) { sink->NotifyBlockRegionChanged(this); });
    }
    void NotifyBeforeBlockAttributesChange(::IBlock*, uint32_t) override {}
    void NotifyAfterBlockAttributesChange(::IBlock*, uint32_t) override
    {
        ForEachSink([this](TextRendering::IBlockNotification* sink) { sink->NotifyAfterBlockAttributesChange(this); });
    }
    void NotifyBeforeBlockStructureChange(::IBlock*) override
    {
        ForEachSink([this](TextRendering::IBlockNotification* sink) { sink->NotifyBeforeBlockStructureChange(this); });
    }
    void NotifyAfterBlockStructureChange(::IBlock*) override
    {
        // The adapter updates itself first: a table's cell list must match the new structure when
        // the renderer asks for cells from within its notification.
        structureChanged();
        ForEachSink([this](TextRendering::IBlockNotification* sink) { sink->NotifyAfterBlockStructureChange(this); });
    }
    void NotifyAfterBlockStateChange(::IBlock*) override {}

    ::IBlock* Engine() const { return block.Ptr(); }

protected:
    // Does nothing for blocks without inner structure; the table adapter rebuilds its cells here.
    virtual void structureChanged() {}
    void readRegion()
    {
        CRegionRects rects;
        block->GetRegion(rects);
        // The same region object is refilled, so a pointer got from GetRegion stays good and shows
        // the new rectangles.
        region->SetRects(rects);
    }

    PObj::CPtr<::IBlock> block;
    // A plain pointer: the layout holds its adapters, and they do not hold it in return.
    TextRendering::ILayout* layout;
    PObj::CPtr<Image::IRegion> region;
};

class CTestTextBlock : public CTestBlock, public TextRendering::ITextBlock {
public:
    using CTestBlock::CTestBlock;
    // These values are read from the engine block at each call, so nothing here has to be
    // refreshed when attributes change.
    int GetTextOrientation() const override { return text()->GetOrientation(); }
    int GetTextReadingType() const override { return text()->GetDirection(); }
    bool IsTextInverted() const override { return text()->GetInversion() == 1; }
    int GetTextRole() const override { return text()->GetRole(); }

private:
    ::ITextBlock* text() const { return PObj::CheckCast<::ITextBlock>(block.Ptr()); }
};

class CTestPictureBlock : public CTestBlock, public TextRendering::IPictureBlock {
public:
    using CTestBlock::CTestBlock;
    // Layer 0 is taken as the background; a picture on any other layer is an ordinary one.
    bool IsBackground() const override { return block->GetLayer() == 0; }
};

class CTestBarcodeBlock : public CTestBlock, public TextRendering::IBarcodeBlock {
public:
    using CTestBlock::CTestBlock;
};

// Declared ahead because a table makes adapters for its cells, while MakeBlock itself needs the
// table class.
PObj::CPtr<CTestBlock> MakeBlock(::IBlock* block, TextRendering::ILayout* layout);

class CTestTableBlock : public CTestBlock, public TextRendering::ITableBlock {
public:
    // The cells are filled in this constructor because a virtual call made while the base is being
    // built would not reach this class's override.
    CTestTableBlock(::IBlock* block, TextRendering::ILayout* layout) : CTestBlock(block, layout) { structureChanged(); }
    // The outer borders count as separators, so four vertical separators make three columns; rows
    // are counted the same way.
    int GetColumnsCount() const override { return table()->VSeparators()->Count() - 1; }
    int GetRowsCount() const override { return table()->HSeparators()->Count() - 1; }
    int GetVertSeparatorPosition(int separator) const override { return table()->VSeparators()->Item(separator)->GetPosition(); }
    int GetHorzSeparatorPosition(int separator) const override { return table()->HSeparators()->Item(separator)->GetPosition(); }
    int GetVertSeparatorType(int separator, int segment) override
    {
        return table()->VSeparators()->Item(separator)->GetSegmentKind(segment);
    }
    int GetHorzSeparatorType(int separator, int segment) override
    {
        return table()->HSeparators()->Item(separator)->GetSegmentKind(segment);
    }
    int GetCellsCount() const override { return static_cast<int>(cells.size()); }
    // The rectangle comes from the engine's list and the block from cells. One index fits both
    // because structureChanged fills cells in the engine's order.
    PObj::CRect GetCellRect(int cell) const override { return table()->Cells()->Item(cell)->GetGridRect(); }
    int FindCellIndex(const PObj::CPoint& point) override { return table()->Cells()->IndexAt(point); }
    TextRendering::IBlock* GetCellBlock(int cell) override { return cells.at(static_cast<size_t>(cell)).Ptr(); }
    const TextRendering::IBlock* GetCellBlock(int cell) const override { return cells.at(static_cast<size_t>(cell)).Ptr(); }

private:
    void structureChanged() override
    {
        // Cells keep their adapters while their blocks stay.
        std::vector<PObj::CPtr<CTestBlock>> next;
        ITableCells* list = table()->Cells();
        for (int i = 0; i < list->Count(); i++) {
            ::IBlock* cellBlock = list->Item(i)->GetBlock();
            // The search goes by engine block and not by position, so a cell whose index changed
            // still finds its old adapter.
            auto same = std::find_if(cells.begin(), cells.end(), [cellBlock](const PObj::CPtr<CTestBlock>& c) { return c->Engine() == cellBlock; });
            next.push_back(same != cells.end() ? *same : MakeBlock(cellBlock, layout));
        }
        // Replaced only when the new list is complete, since the search above reads the old one;
        // adapters of vanished cells leave the list here.
        cells = next;
    }
    ::ITableBlock* table() const { return PObj::CheckCast<::ITableBlock>(block.Ptr()); }

    std::vector<PObj::CPtr<CTestBlock>> cells;
};

PObj::CPtr<CTestBlock> MakeBlock(::IBlock* block, TextRendering::ILayout* layout)
{
    switch (block->GetType()) {
    case Engine::BT_Text:
        return new CTestTextBlock(block, layout);
    case Engine::BT_Picture:
        return new CTestPictureBlock(block, layout);
    case Engine::BT_Table:
        return new CTestTableBlock(block, layout);
    // Barcodes, and any type a caller has not filtered out beforehand.
    default:
        return new CTestBarcodeBlock(block, layout);
    }
}

// The shown blocks in document order; a change of any container's list tells the renderer what
// left, what came and how the rest moved, in renderer indices.
class CTestLayout : public TextRendering::ILayout,
                    public CNotifySourceImpl<TextRendering::ILayoutNotification>,
                    public ::IBlocksNotification {
public:
    // Both lists are still empty when collect runs, so every block gets a new adapter and every
    // container is subscribed to; no notification goes out.
    explicit CTestLayout(::ILayout* layout) : layout(layout) { blocks = collect(); }
    ~CTestLayout() override { unadviseContainers(); }
    int Count() const override { return static_cast<int>(blocks.size()); }
    TextRendering::IBlock* Item(int index) const override { return blocks.at(static_cast<size_t>(index)).Ptr(); }
    void DeleteBlock(int index) override
    {
        ::IBlock* block = blocks.at(static_cast<size_t>(index))->Engine();
        // The renderer's index counts the adapted blocks of the whole layout, while the engine
        // deletes by position in the owner's list, so the block is looked up there by identity.
        IBlocks* list = PObj::CheckCast<IContainerBlock>(block->GetOwnerBlock())->GetBlocks();
        for (int i = 0; i < list->Count(); i++)
            if (list->Item(i) == block) {
                PObj::CArray<int> at;
                at.Add(i);
                // The adapter list is not touched here: the engine's deletion notice leads to
                // update, which removes the adapter and tells the renderer. The engine's list has
                // changed by then, so the loop must not go on.
                list->DeleteAt(at);
                return;
            }
        // The owner's list did not contain the block, so the two structures disagree.
        POBJ_INTERNAL_ERROR();
    }

    // The indices given count within one container, so they are ignored and update compares the
    // complete lists instead.
    void NotifyBlocksAdded(::IBlock*, const PObj::CArray<int>&) override { update(); }
    void NotifyBeforeBlocksDeleted(::IBlock*, const PObj::CArray<int>&) override {}
    void NotifyBlocksDeleted(::IBlock*, const PObj::CArray<int>&, const CBlocksArray&) override { update(); }
    void NotifyBlocksRenumbered(::IBlock*, const PObj::CArray<int>&) override { update(); }

private:
    // Builds the new list from the engine's shown blocks, reusing adapters found in the current
    // one, and brings the container subscriptions up to date. It leaves blocks unchanged, so
    // update can still compare old with new.
    std::vector<PObj::CPtr<CTestBlock>> collect()
    {
        CBlocksArray shown;
        layout->GetBlock()->CollectBlocks(Engine::BS_Shown, shown);
        std::vector<PObj::CPtr<CTestBlock>> out;
        // Containers stay advised while they are shown (advising during a walk would be walked too).
        std::vector<PObj::CPtr<::IBlock>> next;
        for (int i = 0; i < shown.Size(); i++)
            if (dynamic_cast<IContainerBlock*>(shown[i]))
                next.push_back(shown[i]);
        // Only containers that left are unsubscribed and only new ones subscribed, so one that
        // stays is never subscribed twice.
        for (auto& container : containers)
            if (std::none_of(next.begin(), next.end(), [&](const PObj::CPtr<::IBlock>& b) { return b.Ptr() == container.Ptr(); }))
                PObj::CheckCast<INotifySource<::IBlocksNotification>>(container.Ptr())->Unadvise(this);
        for (auto& container : next)
            if (std::none_of(containers.begin(), containers.end(), [&](const PObj::CPtr<::IBlock>& b) { return b.Ptr() == container.Ptr(); }))
                PObj::CheckCast<INotifySource<::IBlocksNotification>>(container.Ptr())->Advise(this, 1000);
        // Must follow both loops, which compare with the old list.
        containers = next;
        for (int i = 0; i < shown.Size(); i++) {
            // Checked only now, so a container without an adapter of its own is still listened to
            // above.
            if (!HasAdapter(shown[i]->GetType()))
                continue;
            auto same = std::find_if(blocks.begin(), blocks.end(), [&](const PObj::CPtr<CTestBlock>& b) { return b->Engine() == shown[i]; });
            out.push_back(same != blocks.end() ? *same : MakeBlock(shown[i], this));
        }
        return out;
    }
    void unadviseContainers()
    {
        for (auto& container : containers)
            PObj::CheckCast<INotifySource<::IBlocksNotification>>(container.Ptr())->Unadvise(this);
        containers.clear();
    }
    // The renderer gets up to three steps, and blocks is brought in line before each closing
    // notice so that the indices fit. From A B C D to D A E C: B is deleted at 1, leaving A C D;
    // the move is 1, 2, 0, giving D A C; E is added at 2.
    void update()
    {
        std::vector<PObj::CPtr<CTestBlock>> next = collect();
        auto indexIn = [](const std::vector<PObj::CPtr<CTestBlock>>& list, const CTestBlock* block) {
            for (size_t i = 0; i < list.size(); i++)
                if (list[i].Ptr() == block)
                    return static_cast<int>(i);
            return -1;
        };
        // Deleted, descending.
        PObj::CArray<int> deleted;
        PObj::CArray<TextRendering::IBlock*> removed;
        // Going from the end keeps the noted indices right while the erasing below works through
        // them: removing 3 and then 1 shifts neither, whereas removing 1 first would turn 3 into
        // 2.
        for (int i = static_cast<int>(blocks.size()) - 1; i >= 0; i--)
            if (indexIn(next, blocks[static_cast<size_t>(i)].Ptr()) < 0) {
                deleted.Add(i);
                removed.Add(blocks[static_cast<size_t>(i)].Ptr());
            }
        if (deleted.Size() > 0) {
            // Sent while blocks is still whole, so a sink can look up the doomed blocks by these
            // indices.
            ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBeforeBlocksDeleted(this, deleted); });
            for (int k = 0; k < deleted.Size(); k++)
                blocks.erase(blocks.begin() + deleted[k]);
            ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksDeleted(this, deleted, removed); });
        }
        // Moved: the survivors' order in the new list.
        std::vector<PObj::CPtr<CTestBlock>> survivors;
        for (const auto& block : next)
            if (indexIn(blocks, block.Ptr()) >= 0)
                survivors.push_back(block);
        // Every block left after the deletion is also in the new list, so normally just the order
        // can differ; the size check comes first so that the loop reads no survivor that is not
        // there.
        bool same = survivors.size() == blocks.size();
        for (size_t i = 0; same && i < blocks.size(); i++)
            same = survivors[i].Ptr() == blocks[i].Ptr();
        if (!same) {
            PObj::CArray<int> moved;
            // Entry i is the new position of the block that stood at i, counted among the
            // survivors alone, because the added blocks are not announced yet.
            for (const auto& block : blocks)
                moved.Add(indexIn(survivors, block.Ptr()));
            blocks = survivors;
            ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksMoved(this, moved); });
        }
        // Added, ascending.
        PObj::CArray<int> added;
        // Positions in the final list, tested against blocks before it is replaced; afterwards
        // every block would be found and nothing would count as added.
        for (size_t i = 0; i < next.size(); i++)
            if (indexIn(blocks, next[i].Ptr()) < 0)
                added.Add(static_cast<int>(i));
        // The list is complete before the sinks hear of it, so Item answers for each announced
        // index.
        blocks = next;
        if (added.Size() > 0)
            ForEachSink([&](TextRendering::ILayoutNotification* sink) { sink->NotifyBlocksAdded(this, added); });
    }

    ::ILayout* layout;
    // The position in this list is the index the renderer uses.
    std::vector<PObj::CPtr<CTestBlock>> blocks;
    // The containers subscribed to at present; collect and unadviseContainers are the only ones to
    // change it.
    std::vector<PObj::CPtr<::IBlock>> containers;
};

}  // namespace

// The result keeps a plain pointer to the engine's layout, which therefore has to outlive it.
PObj::CPtr<TextRendering::ILayout> CreateRendererTestLayout(::ILayout* layout)
{
    return new CTestLayout(layout);
}

}  // namespace EngineTesting
