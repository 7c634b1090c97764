// The layout of a page: a root container of blocks.
#pragma once

#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "Toolset/Interfaces/PropertySetImpl.h"
#include "Toolset/Interfaces/UndoImpl.h"

class ILayout;
class IBlock;

typedef PObj::CArray<IBlock*> CBlocksArray;
typedef PObj::CArray<PObj::CRect> CRegionRects;

// A block. Also IBinaryAttributes: one word with the flags (2 recognised, 0x10 hidden text, 2 the
// double-click opens the editor).
class PELM_EXPORT IBlock : public virtual PObj::IObject {
public:
    enum { F_Recognized = 0x2, F_HiddenText = 0x10 };
    // Null once the block left its layout.
    virtual ILayout* GetLayout() const = 0;
    // Null for the root.
    virtual IBlock* GetOwnerBlock() const = 0;
    virtual Engine::TBlockType GetType() const = 0;
    virtual void GetRegion(CRegionRects& rects) const = 0;
    virtual void SetRegion(const CRegionRects& rects) = 0;
    virtual int GetLayer() const = 0;  // TBlockLayerType
    virtual void SetLayer(int layer) = 0;
    // GUID text, stable for the life of the block.
    virtual PObj::CUnicodeString GetId() const = 0;
    virtual uint32_t GetFlags() const = 0;
    // RGB; 0xFFFFFFFF none.
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(uint32_t color) = 0;
    // The block itself first when it matches, then its blocks in document order (TBlockSelector).
    virtual void CollectBlocks(uint32_t selector, CBlocksArray& blocks) const = 0;
    virtual bool IsRecognizable() const = 0;
    ~IBlock() override {}
};

// The children of a container.
class PELM_EXPORT IBlocks : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    virtual IBlock* Item(int index) const = 0;
    virtual void Insert(IBlock* block, int index) = 0;
    virtual void Move(int from, int to) = 0;
    virtual void Remove(int index) = 0;
    virtual void DeleteAt(const PObj::CArray<int>& indices) = 0;
    ~IBlocks() override {}
};

class PELM_EXPORT IContainerBlock : public virtual PObj::IObject {
public:
    virtual IBlocks* GetBlocks() const = 0;
    ~IContainerBlock() override {}
};

class PELM_EXPORT ITextBlock : public virtual PObj::IObject {
public:
    // "German;English".
    virtual PObj::CUnicodeString GetLanguage() const = 0;
    virtual void SetLanguage(const PObj::CUnicodeString& language) = 0;
    virtual int GetTextType() const = 0;  // 0, 1, 2, 11
    virtual void SetTextType(int type) = 0;
    virtual int GetOrientation() const = 0;  // 0 to 3
    virtual void SetOrientation(int orientation) = 0;
    virtual int GetDirection() const = 0;  // 0 to 2
    virtual void SetDirection(int direction) = 0;
    virtual int GetInversion() const = 0;  // 0 to 2
    virtual void SetInversion(int inversion) = 0;
    virtual int GetRole() const = 0;  // 0 to 6
    virtual void SetRole(int role) = 0;
    ~ITextBlock() override {}
};

class PELM_EXPORT IBarcodeBlock : public virtual PObj::IObject {
public:
    virtual int GetBarcodeType() const = 0;  // 0 to 22, 100
    virtual void SetBarcodeType(int type) = 0;
    ~IBarcodeBlock() override {}
};

class PELM_EXPORT IPictureBlock : public virtual PObj::IObject {
public:
    ~IPictureBlock() override {}
};

// A cell: its rectangle of grid lines (right and bottom exclusive) and its block.
class PELM_EXPORT ITableCell : public virtual PObj::IObject {
public:
    virtual PObj::CRect GetGridRect() const = 0;
    virtual IBlock* GetBlock() const = 0;
    ~ITableCell() override {}
};

class PELM_EXPORT ITableCells : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    virtual ITableCell* Item(int index) const = 0;
    virtual void Merge(const PObj::CRect& gridRect) = 0;
    virtual void Split(const PObj::CRect& gridRect) = 0;
    // -1 when none.
    virtual int IndexAt(const PObj::CPoint& gridPoint) const = 0;
    virtual void MergeRows(int top, int bottom) = 0;
    virtual bool CanMergeRows(int top, int bottom) const = 0;
    ~ITableCells() override {}
};

// A grid line: position in image pixels and, per row or column, a segment kind (0 absent).
class PELM_EXPORT ITableSeparator : public virtual PObj::IObject {
public:
    virtual int GetPosition() const = 0;
    virtual void Move(int position) = 0;
    virtual int GetSegmentKind(int index) const = 0;
    virtual void SetSegmentKind(int index, int kind) = 0;
    ~ITableSeparator() override {}
};

// Grid lines with the outer edges, left (top) first.
class PELM_EXPORT ITableSeparators : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    virtual ITableSeparator* Item(int index) const = 0;
    virtual int Insert(int position) = 0;
    virtual void Remove(int index) = 0;
    ~ITableSeparators() override {}
};

// A table (also IPropertySet).
class PELM_EXPORT ITableBlock : public virtual PObj::IObject {
public:
    virtual ITableCells* Cells() const = 0;
    virtual ITableSeparators* VSeparators() const = 0;
    virtual ITableSeparators* HSeparators() const = 0;
    // The grid cell of an image point; (-1, -1) outside.
    virtual PObj::CPoint GetGridPosition(const PObj::CPoint& imagePoint) const = 0;
    ~ITableBlock() override {}
};

// The layout; also IBinaryAttributes (4: numbered by hand) and IUndoable (the page's stack).
class PELM_EXPORT ILayout : public virtual PObj::IObject {
public:
    // The root container.
    virtual IBlock* GetBlock() const = 0;
    virtual void PrepareRenumber() = 0;
    virtual void ReplaceBlock(IBlock* oldBlock, IBlock* newBlock) = 0;
    ~ILayout() override {}
};

// "ShellLayoutSupport".
class PELM_EXPORT IShellLayoutSupport : public virtual PObj::IObject {
public:
    // A new block that belongs to no layout.
    virtual PObj::CPtr<IBlock> CreateBlock(Engine::TBlockType type) = 0;
    // Replaces the block in its owner at the same index by a new one of the type.
    virtual PObj::CPtr<IBlock> ConvertBlock(IBlock* block, Engine::TBlockType type) = 0;
    ~IShellLayoutSupport() override {}
};

// Sinks of containers and blocks.
class PELM_EXPORT IBlocksNotification {
public:
    virtual int GetNotificationVersion() const { return 0; }
    virtual void NotifyBlocksAdded(IBlock* container, const PObj::CArray<int>& indices) = 0;
    virtual void NotifyBeforeBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices) = 0;
    virtual void NotifyBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices, const CBlocksArray& deleted) = 0;
    virtual void NotifyBlocksRenumbered(IBlock* container, const PObj::CArray<int>& newIndices) = 0;

protected:
    ~IBlocksNotification() {}
};

class PELM_EXPORT IBlockNotification {
public:
    virtual int GetNotificationVersion() const { return 0; }
    virtual void NotifyBlockRegionChanged(IBlock* block, const CRegionRects& rects) = 0;
    virtual void NotifyBeforeBlockAttributesChange(IBlock* block, uint32_t mask) = 0;
    virtual void NotifyAfterBlockAttributesChange(IBlock* block, uint32_t mask) = 0;
    virtual void NotifyBeforeBlockStructureChange(IBlock* block) = 0;
    virtual void NotifyAfterBlockStructureChange(IBlock* block) = 0;
    virtual void NotifyAfterBlockStateChange(IBlock* block) = 0;

protected:
    ~IBlockNotification() {}
};
