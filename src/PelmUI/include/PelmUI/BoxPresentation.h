// The presentations of a layout's blocks on the block image view: one per block, drawing its fill,
// frame and number, answering hit tests, and the list that follows the engine's block list.
#pragma once

#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxRegion.h"
#include "Toolset/Interfaces/NotifyImpl.h"

struct CGContext;
class CBoxImageView;
class CBoxPresentations;
class CClickOperation;
class CDragOperation;

class PELM_EXPORT CBoxPresentation : public IBlockNotification {
public:
    CBoxPresentation(CBoxPresentations* owner, IBlock* block);
    virtual ~CBoxPresentation();

    // --- IBlockNotification ---
    int GetNotificationVersion() const override { return 0; }
    void NotifyBlockRegionChanged(IBlock* block, const CRegionRects& rects) override;
    void NotifyBeforeBlockAttributesChange(IBlock* block, uint32_t mask) override {}
    void NotifyAfterBlockAttributesChange(IBlock* block, uint32_t mask) override;
    void NotifyBeforeBlockStructureChange(IBlock* block) override {}
    void NotifyAfterBlockStructureChange(IBlock* block) override;
    void NotifyAfterBlockStateChange(IBlock* block) override;

    virtual bool OnDrawBitmap(CGContext* context, const PObj::CRect& rect);
    virtual void Invalidate();
    virtual PObj::CRect GetBoundRect() const;
    // The operations a press on the block starts: the activating click, the click of Shift+Control
    // (dividing a straight edge) and the resize of a press on the border. Each fills its slot or
    // leaves it as it is.
    virtual void CreateActivateClickOperation(const PObj::CPoint& point, CClickOperation*& operation, unsigned keyFlags);
    virtual void CreateBorderClickOperation(const PObj::CPoint& point, CClickOperation*& operation);
    virtual void CreateResizeDragOperation(const PObj::CPoint& point, unsigned keyFlags, CDragOperation*& operation);

    void UpdateVisualSettings();
    IBlock* GetBlock() { return block; }
    const IBlock* GetBlock() const { return block; }
    CBoxRegion& BoxRegion() { return region; }
    const CBoxRegion& BoxRegion() const { return region; }
    CBoxImageView* View() const { return view; }
    Engine::TBlockType GetBlockType() const { return block->GetType(); }
    int GetArea() const { return region.Area(); }
    // The container block of the presentations the presentation belongs to.
    IBlock* GetParentContainer() const;
    // The tool-tip text at the point (image pixels): a presentation has no tool-tip area.
    virtual PObj::CUnicodeString GetTipTextAtPoint(const PObj::CPoint& point) const;
    bool IsActive() const;
    void Activate(bool active);
    bool IsRectangularOnly() const { return GetBlockType() == Engine::BT_Table; }
    uint32_t GetBoxBoundColor() const { return IsActive() ? activeFrame : inactiveFrame; }
    uint32_t GetBoxFillColor() const { return IsActive() ? activeFill : inactiveFill; }
    uint8_t GetBoxAlpha() const;
    int GetBorderPenWidth() const { return frameWidth + (IsActive() ? 1 : 0); }
    PObj::CSize GetIndepDeltaSize() const;
    bool PointOnBorder(const PObj::CPoint& point, const PObj::CSize& tolerance) const;
    bool PointInBox(const PObj::CPoint& point) const;

    // Writes the rectangles to the block (growing enclosing containers); the local copy follows the
    // engine's notification.
    void SetBlockRegion(const CBoxRectList& rects);
    static void changeBlockRegion(IBlock* block, const CBoxRegion& region);
    bool DivideBorder(const PObj::CPoint& point, const PObj::CSize& tolerance);

    void SetBoxNumber(int number);
    int BoxNumber() const;
    void InvalidateBoxNumber();
    PObj::CUnicodeString NumberText() const;
    // The number area in bitmap pixels, measured again (empty for an empty region).
    PObj::CRect NumberRect() const;

    static void FillAlphaRegion(CGContext* context, const PObj::CRect& update, uint32_t color,
                                const CBoxRectList& rects);

protected:
    uint32_t calcBlockColor(int painting, uint8_t* alpha) const;
    // Reads the block's rectangles into the region; a block whose rectangles form no region keeps the
    // region it had (the error is logged).
    void readRegion();
    void drawFrame(CGContext* context, const PObj::CRect& update) const;
    void drawNumber(CGContext* context, const PObj::CRect& update) const;
    bool isVisibleIn(CGContext* context, const PObj::CRect& update, const PObj::CRect& bitmapRect) const;

    IBlock* block;
    CBoxPresentations* owner;
    CBoxImageView* view;
    uint32_t activeFrame = 0, activeFill = 0, inactiveFrame = 0, inactiveFill = 0;
    uint8_t activeAlpha = 1, inactiveAlpha = 1;
    int frameWidth = 1;
    CBoxRegion region;
    int boxNumber = -1;
    mutable PObj::CSize numberSize;
};

class PELM_EXPORT CBoxPresentations : public IBlocksNotification, public IBlockNotification {
public:
    CBoxPresentations(CBoxImageView* view, ILayout* layout);
    virtual ~CBoxPresentations();

    // --- IBlocksNotification ---
    int GetNotificationVersion() const override { return 0; }
    void NotifyBlocksAdded(IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBeforeBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices, const CBlocksArray& deleted) override;
    void NotifyBlocksRenumbered(IBlock* container, const PObj::CArray<int>& newIndices) override;
    // --- IBlockNotification ---
    void NotifyBlockRegionChanged(IBlock*, const CRegionRects&) override {}
    void NotifyBeforeBlockAttributesChange(IBlock*, uint32_t) override {}
    void NotifyAfterBlockAttributesChange(IBlock* block, uint32_t mask) override;
    void NotifyBeforeBlockStructureChange(IBlock*) override {}
    void NotifyAfterBlockStructureChange(IBlock*) override {}
    void NotifyAfterBlockStateChange(IBlock*) override {}

    void InitExistingBlocks();
    int Size() const { return visible.Size(); }
    CBoxPresentation* Item(int index) { return visible[index]; }
    const CBoxPresentation* Item(int index) const { return visible[index]; }
    IBlock* Container() const { return root; }
    CBoxImageView* View() const { return view; }
    int FindPresentationIndex(const CBoxPresentation* presentation) const;
    CBoxPresentation* FindPresentation(const IBlock* block) const;
    void FindPresentations(const PObj::CPoint& point, PObj::CArray<CBoxPresentation*>& result,
                           bool (*filter)(const CBoxPresentation*)) const;
    void FindIntersectingPresentations(const CBoxPresentation* presentation, PObj::CArray<CBoxPresentation*>& result) const;
    void GetSummActiveBlocksRect(PObj::CRect& rect) const;
    void GetAllBlocksRect(PObj::CRect& rect) const;
    // Unites the bounding rectangles of the visible presentations of the block type into the rect.
    void GetTypedBlocksRect(Engine::TBlockType type, PObj::CRect& rect) const;
    // Whether the presentation's block has no owner block.
    static bool isTopLevelPresentation(const CBoxPresentation* presentation);
    // The first non-empty tool-tip text of the visible presentations at the point, else empty.
    PObj::CUnicodeString GetTipTextAtPoint(const PObj::CPoint& point) const;

    void ActivateAll(bool active);
    void LeaveOneActive(CBoxPresentation* presentation);
    bool HasActiveBlocks() const;
    void GetAllActive(PObj::CArray<CBoxPresentation*>& result) const;
    void FindAllActivePresentations(PObj::CArray<CBoxPresentation*>& result) const;

    void Delete(CBoxPresentation* presentation);
    void DeleteAllActive();
    void DeletePresentations(const PObj::CArray<CBoxPresentation*>& list);

    void InvalidateChildNumbers() { numbersValid = false; }
    bool HasInvalidChildNumbers() const { return !numbersValid; }
    void ValidateBoxNumbers();
    int PresentationIndexByNumber(int number) const;
    int NamedPresentationsCount() const;

    void OnDrawBitmap(CGContext* context, const PObj::CRect& rect);
    void OnGlobalSettingsChanged();

    static bool isHidden(const IBlock* block);
    int HiddenCount() const { return hidden.Size(); }

private:
    void processedBlocks(CBlocksArray& blocks) const;
    void advise(IBlock* block);
    void unadvise(IBlock* block);
    void createPresentation(IBlock* block);
    void insert(CBoxPresentation* presentation);
    void doDeletePresentations(const PObj::CArray<CBoxPresentation*>& list);
    static int find(const PObj::CArray<CBoxPresentation*>& list, const IBlock* block);

    CBoxImageView* view;
    IBlock* root;
    bool numbersValid = false;
    PObj::CArray<CBoxPresentation*> hidden;
    PObj::CArray<CBoxPresentation*> visible;
};
