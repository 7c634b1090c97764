// The page model classes shared by the batch, layout and text sources.
#pragma once

#include <vector>

#include "EngineInternal.h"

namespace EngineImpl {

class CLayout;
class CBatchPage;
class CBlock;

// A new block of the type, in no layout.
PObj::CPtr<CBlock> NewBlock(Engine::TBlockType type);

// --- blocks -----------------------------------------------------------------------------------

class CBlock : public virtual IBlock, public IBinaryAttributes, public CNotifySourceImpl<IBlockNotification> {
public:
    explicit CBlock(Engine::TBlockType type);
    ILayout* GetLayout() const override;
    IBlock* GetOwnerBlock() const override { return owner; }
    Engine::TBlockType GetType() const override { return type; }
    void GetRegion(CRegionRects& rects) const override { FillArray(rects, region); }
    void SetRegion(const CRegionRects& rects) override;
    int GetLayer() const override { return layer; }
    void SetLayer(int value) override;
    PObj::CUnicodeString GetId() const override { return id.ToString(); }
    uint32_t GetFlags() const override { return word; }
    uint32_t GetBackgroundColor() const override { return background; }
    void SetBackgroundColor(uint32_t color) override;
    void CollectBlocks(uint32_t selector, CBlocksArray& blocks) const override;
    bool IsRecognizable() const override;
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override;

    // Children: containers list their blocks, tables their cell blocks.
    virtual int ChildCount() const { return 0; }
    virtual CBlock* Child(int index) const { return nullptr; }
    // Called when the block joins or leaves a layout (null) under an owner.
    virtual void Attach(CLayout* layout, CBlock* owner);

    DocumentProcessing::CBlockId BlockId() const { return id; }
    // Sets the region without notification or undo (for blocks being built).
    void AssignRegion(const CRegionRects& rects) { region = VectorOf(rects); }
    // Sets the id of a block being read back.
    void AssignId(const DocumentProcessing::CBlockId& value) { id = value; }
    // Sets values of a block being built, without notification or undo.
    void AssignValues(int layerValue, uint32_t wordValue, uint32_t backgroundValue)
    {
        layer = layerValue;
        word = wordValue;
        background = backgroundValue;
    }

protected:
    // Runs a change of attribute-like values between the Before and After notifications and
    // records its undo on the layout's stack.
    void changeValue(uint32_t mask, std::function<void()> apply, std::function<void()> undo);
    void collect(uint32_t selector, bool inCell, bool first, CBlocksArray& blocks) const;
    const IUndoable* undoOwner() const;

    Engine::TBlockType type;
    CLayout* layout = nullptr;
    CBlock* owner = nullptr;
    std::vector<PObj::CRect> region;
    int layer = Engine::BLT_Main;
    uint32_t word = 0;
    uint32_t background = 0xFFFFFFFF;
    DocumentProcessing::CBlockId id;
};

// --- text ---------------------------------------------------------------------------------------

class CFontFormatting;
class CCharParams;
class CParagraph;
class CAbstractText;

}  // namespace EngineImpl

namespace EngineImpl {

class CContainerBlock;
class CTextStorage;

// The layout of a page: the root container; its undo stack is the page's.
class CLayout : public ILayout, public IBinaryAttributes, public IUndoable {
public:
    explicit CLayout(IUndoable* page);
    ~CLayout() override;
    IBlock* GetBlock() const override;
    void PrepareRenumber() override;
    void ReplaceBlock(IBlock* oldBlock, IBlock* newBlock) override;
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override { word = (word & ~clear) | set; }
    void AttachUndoStack(IUndoStack* stack) override;
    IUndoStack* GetUndoStack() const override { return page ? page->GetUndoStack() : nullptr; }

    CContainerBlock* Root() const { return root; }
    IUndoable* page;
    // The page's texts (null for a layout without a page): conversions and merges edit them, and
    // their blocks hear when their texts come or go.
    CTextStorage* storage = nullptr;
    void AttachStorage(CTextStorage* texts);
    // The block of the layout with the identity (containers, tables and their cells), or null.
    CBlock* FindBlock(const DocumentProcessing::CBlockId& id) const;

private:
    PObj::CPtr<CContainerBlock> root;
    uint32_t word = 0;
};

class CContainerBlock : public CBlock, public IContainerBlock, public IBlocks, public CNotifySourceImpl<IBlocksNotification> {
public:
    CContainerBlock() : CBlock(Engine::BT_Container) {}
    IBlocks* GetBlocks() const override { return const_cast<CContainerBlock*>(this); }
    int Count() const override { return static_cast<int>(children.size()); }
    IBlock* Item(int index) const override;
    void Insert(IBlock* block, int index) override;
    void Move(int from, int to) override;
    void Remove(int index) override;
    void DeleteAt(const PObj::CArray<int>& indices) override;
    int ChildCount() const override { return Count(); }
    CBlock* Child(int index) const override { return children[static_cast<size_t>(index)].Ptr(); }
    void Attach(CLayout* newLayout, CBlock* newOwner) override;

    // Puts the blocks at the indices (ascending, of the list after the insertion) and announces
    // them; a container among them comes empty and its blocks are announced after it.
    void AddGroup(const std::vector<int>& indices, const std::vector<PObj::CPtr<CBlock>>& blocks);
    // Takes out the blocks at the indices (ascending), the blocks of containers among them first
    // (those containers get them back once they are out).
    std::vector<PObj::CPtr<CBlock>> RemoveGroup(const std::vector<int>& indices);
    void MoveChild(int from, int to);
    // The children as they stand, and a new list given without notification (blocks being built).
    const std::vector<PObj::CPtr<CBlock>>& Children() const { return children; }
    void AssignChildren(std::vector<PObj::CPtr<CBlock>> blocks);

private:
    std::vector<PObj::CPtr<CBlock>> children;
};

}  // namespace EngineImpl
