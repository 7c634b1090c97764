// The page's layout as the text renderer reads it: an adapter per shown block of the engine's layout
// (text, picture, table, barcode) and the layout adapter that lists them in renderer indices and
// passes the engine's block and block-list changes on to the renderer's sinks.
#pragma once

#include "Engine/Layout.h"
#include "Image/ImageLibrary.h"
#include "TextRendering/Renderer.h"
#include "Toolset/Interfaces/NotifyImpl.h"

// A block of the engine as the renderer sees it; its engine sink is advised at priority 1000.
class PELM_EXPORT CTRBlock : public TextRendering::IBlock,
                             public CNotifySourceImpl<TextRendering::IBlockNotification>,
                             public ::IBlockNotification {
public:
    enum { NotificationPriority = 1000 };
    explicit CTRBlock(::IBlock* block);
    ~CTRBlock() override;

    int GetType() const override;
    PObj::CUnicodeString GetId() const override;
    Image::IRegion* GetRegion() const override { return region.Ptr(); }
    uint32_t GetBackgroundColor() const override;
    TextRendering::ILayout* GetLayout() override { return layout; }

    void NotifyBlockRegionChanged(::IBlock* block, const CRegionRects& rects) override;
    void NotifyBeforeBlockAttributesChange(::IBlock* block, uint32_t mask) override;
    void NotifyAfterBlockAttributesChange(::IBlock* block, uint32_t mask) override;
    void NotifyBeforeBlockStructureChange(::IBlock* block) override;
    void NotifyAfterBlockStructureChange(::IBlock* block) override;
    void NotifyAfterBlockStateChange(::IBlock* block) override;

    void SetLayout(TextRendering::ILayout* value) { layout = value; }
    ::IBlock* Block() const { return block.Ptr(); }

    // The engine's values in the renderer's terms; a value outside the tables is an internal error.
    static int shellToTRBlockType(int type);
    static int shellToTRSeparatorType(int type);
    static int shellToTRTextOrientation(int orientation);
    static int shellToTRReadingType(int direction);

protected:
    void readRegion();
    void notifySinks(void (TextRendering::IBlockNotification::*call)(TextRendering::IBlock*));

    PObj::CPtr<::IBlock> block;
    TextRendering::ILayout* layout = nullptr;
    PObj::CPtr<Image::IRegion> region;
};

class PELM_EXPORT CTRTextBlock : public CTRBlock, public TextRendering::ITextBlock {
public:
    explicit CTRTextBlock(::IBlock* block) : CTRBlock(block) {}
    int GetTextOrientation() const override;
    int GetTextReadingType() const override;
    bool IsTextInverted() const override;
    int GetTextRole() const override;

private:
    ::ITextBlock* text() const;
};

class PELM_EXPORT CTRTableBlock : public TextRendering::ITableBlock, public CTRBlock {
public:
    explicit CTRTableBlock(::IBlock* block);
    ~CTRTableBlock() override;
    int GetColumnsCount() const override;
    int GetRowsCount() const override;
    int GetVertSeparatorPosition(int separator) const override;
    int GetHorzSeparatorPosition(int separator) const override;
    int GetVertSeparatorType(int separator, int segment) override;
    int GetHorzSeparatorType(int separator, int segment) override;
    int GetCellsCount() const override;
    PObj::CRect GetCellRect(int cell) const override;
    int FindCellIndex(const PObj::CPoint& point) override;
    // An index outside the cells, or cells that differ from the adapters, is an internal error.
    TextRendering::IBlock* GetCellBlock(int cell) override;
    const TextRendering::IBlock* GetCellBlock(int cell) const override;

    void NotifyBeforeBlockStructureChange(::IBlock* block) override;
    // The cell adapters are made anew first.
    void NotifyAfterBlockStructureChange(::IBlock* block) override;

private:
    void recreateCellTRBlocks();
    ::ITableBlock* table() const;

    PObj::CArray<PObj::CPtr<CTRBlock>> cells;
};

class PELM_EXPORT CTRPictureBlock : public TextRendering::IPictureBlock, public CTRBlock {
public:
    explicit CTRPictureBlock(::IBlock* block) : CTRBlock(block) {}
    // A picture on the background layer (0).
    bool IsBackground() const override;
};

class PELM_EXPORT CTRBarcodeBlock : public TextRendering::IBarcodeBlock, public CTRBlock {
public:
    explicit CTRBarcodeBlock(::IBlock* block) : CTRBlock(block) {}
};

// The blocks of a page's layout that have adapters, in document order (selector 247); the others are
// kept as hidden pairs. Its block-list sink is advised at priority 1000 on every container.
class PELM_EXPORT CTRLayout : public TextRendering::ILayout,
                              public CNotifySourceImpl<TextRendering::ILayoutNotification>,
                              public ::IBlocksNotification {
public:
    enum { NotificationPriority = 1000, CollectSelector = 0xF7 };
    struct CBlocksPair {
        PObj::CPtr<::IBlock> Block;
        PObj::CPtr<CTRBlock> Adapter;
    };

    // A null layout is an internal error.
    explicit CTRLayout(::ILayout* layout);
    ~CTRLayout() override;

    int Count() const override;
    TextRendering::IBlock* Item(int index) const override;
    // Deletes the document block from its owner; the engine's notifications that follow update the
    // adapter.
    void DeleteBlock(int index) override;

    void NotifyBlocksAdded(::IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBeforeBlocksDeleted(::IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBlocksDeleted(::IBlock* container, const PObj::CArray<int>& indices, const CBlocksArray& deleted) override;
    void NotifyBlocksRenumbered(::IBlock* container, const PObj::CArray<int>& newIndices) override;

    ::ILayout* Layout() const { return layout.Ptr(); }
    // Document indices of the pairs without an adapter, ascending.
    const PObj::CArray<int>& HiddenIndices() const { return hidden; }
    int PairsCount() const { return pairs.Size(); }
    // Renderer index and document index of a block; an index without an adapter, or out of range, is
    // an internal error.
    int RendererToDocument(int index) const;
    int DocumentToRenderer(int index) const;

    // The adapter for a block of the type (null for types the renderer does not show).
    static PObj::CPtr<CTRBlock> createTRBlock(::IBlock* block);

private:
    void collect(CBlocksArray& blocks) const;
    void insertPair(::IBlock* block, int index);
    PObj::CPtr<CTRBlock> removePair(int index);
    int documentIndexOf(const ::IBlock* block) const;
    int upperBound(int index) const;
    void advise(::IBlock* block, bool on);

    PObj::CPtr<::ILayout> layout;
    PObj::CArray<CBlocksPair> pairs;
    PObj::CArray<int> hidden;
};
