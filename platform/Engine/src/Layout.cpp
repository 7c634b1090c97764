// Layouts and blocks: containers, text, picture, barcode and table blocks; collection by selector;
// change notifications and undo of every change.
#include <algorithm>

#include "Model.h"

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

const uint32_t MaskLayer = 0x10000;
const uint32_t MaskTextValues = 0x20000;
const uint32_t MaskBackground = 0x40000;
}  // namespace

// --- CBlock -------------------------------------------------------------------------------------

CBlock::CBlock(Engine::TBlockType type) : type(type)
{
    id.SetGuid(COM::CGuid::CreateNewUniqueGuid());
}

ILayout* CBlock::GetLayout() const
{
    return layout;
}

void CBlock::Attach(CLayout* newLayout, CBlock* newOwner)
{
    layout = newLayout;
    owner = newOwner;
    for (int i = 0; i < ChildCount(); i++)
        Child(i)->Attach(newLayout, this);
}

const IUndoable* CBlock::undoOwner() const
{
    return layout;
}

void CBlock::SetRegion(const CRegionRects& rects)
{
    std::vector<PObj::CRect> old = region;
    std::vector<PObj::CRect> next = VectorOf(rects);
    region = next;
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

void CBlock::changeValue(uint32_t mask, std::function<void()> apply, std::function<void()> undo)
{
    ForEachSink([&](IBlockNotification* sink) { sink->NotifyBeforeBlockAttributesChange(this, mask); });
    apply();
    // Undo and redo run the change again, with its notifications.
    PObj::CPtr<CBlock> self(this);
    RecordUndo(
        undoOwner(), [self, mask, apply, undo] { self->changeValue(mask, undo, apply); },
        [self, mask, apply, undo] { self->changeValue(mask, apply, undo); });
    ForEachSink([&](IBlockNotification* sink) { sink->NotifyAfterBlockAttributesChange(this, mask); });
}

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
    collect(selector, owner && owner->GetType() == Engine::BT_Table, true, blocks);
}

void CBlock::collect(uint32_t selector, bool inCell, bool first, CBlocksArray& blocks) const
{
    bool matches = (selector & selectorBit(type)) != 0 && (!inCell || (selector & Engine::BS_CellBlocks));
    if (matches)
        blocks.Add(const_cast<CBlock*>(this));
    if (type == Engine::BT_Table) {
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

void CContainerBlock::insertAt(CBlock* block, int index)
{
    children.insert(children.begin() + index, PObj::CPtr<CBlock>(block));
    block->Attach(layout, this);
    PObj::CArray<int> indices;
    indices.Add(index);
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBlocksAdded(this, indices); });
}

PObj::CPtr<CBlock> CContainerBlock::removeAt(int index)
{
    PObj::CArray<int> indices;
    indices.Add(index);
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBeforeBlocksDeleted(this, indices); });
    PObj::CPtr<CBlock> block = children[static_cast<size_t>(index)];
    children.erase(children.begin() + index);
    block->Attach(nullptr, nullptr);
    CBlocksArray deleted;
    deleted.Add(block.Ptr());
    CNotifySourceImpl<IBlocksNotification>::ForEachSink(
        [&](IBlocksNotification* sink) { sink->NotifyBlocksDeleted(this, indices, deleted); });
    return block;
}

void CContainerBlock::Insert(IBlock* given, int index)
{
    auto* block = dynamic_cast<CBlock*>(given);
    if (!block || block->GetOwnerBlock() || block->GetLayout() || block == this || index < 0 || index > Count()) {
        POBJ_INTERNAL_ERROR();  // a foreign block, one that has an owner, or a bad index
        return;
    }
    PObj::CPtr<CBlock> keep(block);
    PObj::CPtr<CContainerBlock> self(this);
    insertAt(block, index);
    RecordUndo(undoOwner(), [self, index] { self->removeAt(index); },
               [self, keep, index] { self->insertAt(keep.Ptr(), index); });
}

void CContainerBlock::Remove(int index)
{
    if (index < 0 || index >= Count()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const IUndoable* undoable = undoOwner();
    PObj::CPtr<CBlock> removed = removeAt(index);
    PObj::CPtr<CContainerBlock> self(this);
    RecordUndo(undoable, [self, removed, index] { self->insertAt(removed.Ptr(), index); },
               [self, index] { self->removeAt(index); });
}

void CContainerBlock::DeleteAt(const PObj::CArray<int>& indices)
{
    std::vector<int> sorted;
    for (int i = 0; i < indices.Size(); i++)
        sorted.push_back(indices[i]);
    std::sort(sorted.begin(), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        Remove(*it);
}

void CContainerBlock::Move(int from, int to)
{
    ENGINE_NOT_YET();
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
        int old = barcodeType;
        PObj::CPtr<CBarcodeBlock> self(this);
        changeValue(MaskTextValues, [self, value] { self->barcodeType = value; },
                    [self, old] { self->barcodeType = old; });
    }

private:
    int barcodeType = 0;
};

class CPlainBlock : public CBlock {
public:
    explicit CPlainBlock(Engine::TBlockType type) : CBlock(type) {}
};

// A table: grid lines (outer edges included) and one cell block per grid cell.
class CTableBlock : public CBlock, public ITableBlock, public ITableCells, public CPropertySetImpl {
public:
    class CCell : public ITableCell {
    public:
        PObj::CRect GetGridRect() const override { return grid; }
        IBlock* GetBlock() const override { return block.Ptr(); }
        PObj::CRect grid;
        PObj::CPtr<CBlock> block;
    };
    class CSeparator : public ITableSeparator {
    public:
        int GetPosition() const override { return position; }
        void Move(int value) override { ENGINE_NOT_YET(); }
        int GetSegmentKind(int index) const override { return 1; }
        void SetSegmentKind(int index, int kind) override { ENGINE_NOT_YET(); }
        int position = 0;
    };
    class CSeparators : public ITableSeparators {
    public:
        CSeparators(CTableBlock* table, bool vertical) : table(table), vertical(vertical) {}
        int Count() const override { return static_cast<int>(lines.size()); }
        ITableSeparator* Item(int index) const override
        {
            if (index < 0 || index >= Count()) {
                POBJ_INTERNAL_ERROR();
                return nullptr;
            }
            return lines[static_cast<size_t>(index)].Ptr();
        }
        // A new grid line; the cells are laid out anew (tables keep a plain grid at this stage).
        int Insert(int position) override
        {
            if (!table->cellsPlain()) {
                ENGINE_NOT_YET();  // inserting into merged cells
                return -1;
            }
            size_t at = 0;
            while (at < lines.size() && lines[at]->position < position)
                at++;
            if (at < lines.size() && lines[at]->position == position)
                return static_cast<int>(at);
            PObj::CPtr<CSeparator> line(new CSeparator);
            line->position = position;
            lines.insert(lines.begin() + static_cast<long>(at), line);
            table->rebuildCells();
            return static_cast<int>(at);
        }
        void Remove(int index) override { ENGINE_NOT_YET(); }
        void SetEdges(int first, int last)
        {
            lines.clear();
            for (int p : {first, last}) {
                PObj::CPtr<CSeparator> line(new CSeparator);
                line->position = p;
                lines.push_back(line);
            }
        }
        CTableBlock* table;
        bool vertical;
        std::vector<PObj::CPtr<CSeparator>> lines;
    };

    CTableBlock() : CBlock(Engine::BT_Table)
    {
        vertical = new CSeparators(this, true);
        horizontal = new CSeparators(this, false);
        vertical->SetEdges(0, 0);
        horizontal->SetEdges(0, 0);
        rebuildCells();
    }
    ~CTableBlock() override
    {
        vertical->table = nullptr;
        horizontal->table = nullptr;
    }
    void SetRegion(const CRegionRects& rects) override
    {
        CBlock::SetRegion(rects);
        if (vertical->lines.size() == 2 && horizontal->lines.size() == 2) {
            PObj::CRect box(0, 0, 0, 0);
            for (int i = 0; i < rects.Size(); i++)
                box.UnionRect(box, rects[i]);
            vertical->SetEdges(box.left, box.right);
            horizontal->SetEdges(box.top, box.bottom);
        }
    }
    ITableCells* Cells() const override { return const_cast<CTableBlock*>(this); }
    ITableSeparators* VSeparators() const override { return vertical; }
    ITableSeparators* HSeparators() const override { return horizontal; }
    PObj::CPoint GetGridPosition(const PObj::CPoint& imagePoint) const override
    {
        ENGINE_NOT_YET();
        return PObj::CPoint(-1, -1);
    }
    int Count() const override { return static_cast<int>(cells.size()); }
    ITableCell* Item(int index) const override
    {
        if (index < 0 || index >= Count()) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        return cells[static_cast<size_t>(index)].Ptr();
    }
    void Merge(const PObj::CRect& gridRect) override { ENGINE_NOT_YET(); }
    void Split(const PObj::CRect& gridRect) override { ENGINE_NOT_YET(); }
    int IndexAt(const PObj::CPoint& point) const override
    {
        for (size_t i = 0; i < cells.size(); i++) {
            const PObj::CRect& g = cells[i]->grid;
            if (point.x >= g.left && point.x < g.right && point.y >= g.top && point.y < g.bottom)
                return static_cast<int>(i);
        }
        return -1;
    }
    void MergeRows(int top, int bottom) override { ENGINE_NOT_YET(); }
    bool CanMergeRows(int top, int bottom) const override
    {
        ENGINE_NOT_YET();
        return false;
    }
    int ChildCount() const override { return Count(); }
    CBlock* Child(int index) const override { return cells[static_cast<size_t>(index)]->block.Ptr(); }

    bool cellsPlain() const { return true; }
    // One text cell per grid cell, row by row; the cells' regions follow the grid.
    void rebuildCells()
    {
        for (auto& cell : cells)
            cell->block->Attach(nullptr, nullptr);
        cells.clear();
        int columns = static_cast<int>(vertical->lines.size()) - 1;
        int rows = static_cast<int>(horizontal->lines.size()) - 1;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) {
                PObj::CPtr<CCell> cell(new CCell);
                cell->grid = PObj::CRect(c, r, c + 1, r + 1);
                cell->block = new CTextBlock;
                CRegionRects rects;
                rects.Add(PObj::CRect(vertical->lines[static_cast<size_t>(c)]->position,
                                      horizontal->lines[static_cast<size_t>(r)]->position,
                                      vertical->lines[static_cast<size_t>(c) + 1]->position,
                                      horizontal->lines[static_cast<size_t>(r) + 1]->position));
                cell->block->AssignRegion(rects);
                cell->block->Attach(layout, this);
                cells.push_back(cell);
            }
    }

private:
    PObj::CPtr<CSeparators> vertical, horizontal;
    std::vector<PObj::CPtr<CCell>> cells;
};

PObj::CPtr<CBlock> NewBlock(Engine::TBlockType type)
{
    switch (type) {
    case Engine::BT_Text:
        return PObj::CPtr<CBlock>(new CTextBlock);
    case Engine::BT_Picture:
        return PObj::CPtr<CBlock>(new CPictureBlock);
    case Engine::BT_Table:
        return PObj::CPtr<CBlock>(new CTableBlock);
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
    root->Attach(this, nullptr);
}

CLayout::~CLayout()
{
    root->Attach(nullptr, nullptr);
}

IBlock* CLayout::GetBlock() const
{
    return root.Ptr();
}

void CLayout::ReplaceBlock(IBlock* oldBlock, IBlock* newBlock)
{
    ENGINE_NOT_YET();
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
    PObj::CPtr<IBlock> ConvertBlock(IBlock* block, Engine::TBlockType type) override
    {
        ENGINE_NOT_YET();
        return PObj::CPtr<IBlock>();
    }
};

namespace {
PObj::CClassRegistrar<CShellLayoutSupport> layoutSupportRegistrar(L"ShellLayoutSupport");
}  // namespace

}  // namespace EngineImpl
