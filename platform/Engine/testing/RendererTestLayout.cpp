#include "RendererTestLayout.h"

#include <vector>

#include "Image/ImageLibrary.h"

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

class CTestBlock : public TextRendering::IBlock, public TextRendering::ITableBlock {
public:
    CTestBlock(::IBlock* block, TextRendering::ILayout* layout) : block(block), layout(layout)
    {
        region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        CRegionRects rects;
        block->GetRegion(rects);
        region->SetRects(rects);
        if (block->GetType() == Engine::BT_Table) {
            ITableCells* cells = table()->Cells();
            for (int i = 0; i < cells->Count(); i++)
                cellBlocks.push_back(new CTestBlock(cells->Item(i)->GetBlock(), layout));
        }
    }
    int GetType() const override { return RendererType(block->GetType()); }
    PObj::CUnicodeString GetId() const override { return block->GetId(); }
    Image::IRegion* GetRegion() const override { return region.Ptr(); }
    uint32_t GetBackgroundColor() const override { return block->GetBackgroundColor(); }
    TextRendering::ILayout* GetLayout() override { return layout; }

    int GetColumnsCount() const override { return table()->VSeparators()->Count() - 1; }
    int GetRowsCount() const override { return table()->HSeparators()->Count() - 1; }
    int GetVertSeparatorPosition(int separator) const override
    {
        return table()->VSeparators()->Item(separator)->GetPosition();
    }
    int GetHorzSeparatorPosition(int separator) const override
    {
        return table()->HSeparators()->Item(separator)->GetPosition();
    }
    int GetVertSeparatorType(int separator, int segment) override
    {
        return table()->VSeparators()->Item(separator)->GetSegmentKind(segment);
    }
    int GetHorzSeparatorType(int separator, int segment) override
    {
        return table()->HSeparators()->Item(separator)->GetSegmentKind(segment);
    }
    int GetCellsCount() const override { return static_cast<int>(cellBlocks.size()); }
    PObj::CRect GetCellRect(int cell) const override { return table()->Cells()->Item(cell)->GetGridRect(); }
    int FindCellIndex(const PObj::CPoint& point) override { return table()->Cells()->IndexAt(point); }
    TextRendering::IBlock* GetCellBlock(int cell) override { return cellBlocks.at(static_cast<size_t>(cell)).Ptr(); }
    const TextRendering::IBlock* GetCellBlock(int cell) const override
    {
        return cellBlocks.at(static_cast<size_t>(cell)).Ptr();
    }

private:
    ::ITableBlock* table() const { return PObj::CheckCast<::ITableBlock>(block.Ptr()); }

    PObj::CPtr<::IBlock> block;
    TextRendering::ILayout* layout;
    PObj::CPtr<Image::IRegion> region;
    std::vector<PObj::CPtr<CTestBlock>> cellBlocks;
};

class CTestLayout : public TextRendering::ILayout {
public:
    explicit CTestLayout(::ILayout* layout)
    {
        CBlocksArray shown;
        layout->GetBlock()->CollectBlocks(Engine::BS_Shown, shown);
        for (int i = 0; i < shown.Size(); i++) {
            const Engine::TBlockType type = shown[i]->GetType();
            if (type == Engine::BT_Text || type == Engine::BT_Picture || type == Engine::BT_Table ||
                type == Engine::BT_Barcode)
                blocks.push_back(new CTestBlock(shown[i], this));
        }
    }
    int Count() const override { return static_cast<int>(blocks.size()); }
    TextRendering::IBlock* Item(int index) const override { return blocks.at(static_cast<size_t>(index)).Ptr(); }
    void DeleteBlock(int) override { POBJ_INTERNAL_ERROR(); }

private:
    std::vector<PObj::CPtr<CTestBlock>> blocks;
};

}  // namespace

PObj::CPtr<TextRendering::ILayout> CreateRendererTestLayout(::ILayout* layout)
{
    return new CTestLayout(layout);
}

}  // namespace EngineTesting
