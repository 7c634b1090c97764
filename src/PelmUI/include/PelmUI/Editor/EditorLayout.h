// The page as laid out on the image: the exact page, its layout of blocks and its black separator
// lines.
#pragma once

#include "PelmUI/Editor/EditorItem.h"

// The blocks of a rendered layout, one item per block in the layout's order. With view flag 0x1 the
// blocks keep their places and are drawn in passes by kind; without it the text flows block after
// block.
class PELM_EXPORT CEditorLayout : public CEditorFakeDefaultSwitcherItem, public TextRendering::IRenderedLayoutNotification {
public:
    CEditorLayout(CRenderSystemX* system, TextRendering::IRenderedLayout* layout);
    ~CEditorLayout() override;
    void Create();

    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;
    void UpdateActiveArea() override;
    using CEditorItem::FindItemByPoint;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    // A full-screen message is shown: no blocks, or editor mode 0.
    bool IsFake() const override;

    void NotifyLayoutBlocksAdded(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& indices) override;
    void NotifyLayoutBlocksDeleted(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& indices,
                                   const PObj::CArray<PObj::CPtr<TextRendering::IRenderedBlock>>& blocks) override;
    void NotifyLayoutBlocksRenumbered(TextRendering::IRenderedLayout* layout, const PObj::CArray<int>& newIndices) override;

    TextRendering::IRenderedLayout* Layout() const;
    // The block under the point in block-structure mode: foreground blocks first, then background
    // pictures; whether the point lies in the block's region (not only its bounds).
    CEditorItem* FindBlockByPoint(const PObj::CPoint& point, bool& inRegion);
    // The area last invalidated around the active block (visible coordinates).
    PObj::CRect ActiveBlockArea() const { return activeArea; }

    // "Blank page", grey and centred in the view's screen rectangle, in the message font of the
    // settings' default text size.
    static void DrawNoBlocksMessage(CGContext* context, const CRenderSystemX* system);

private:
    bool isSavingBlockStructure() const;
    void doInsertBlock(int index, TextRendering::IRenderedBlock* block);
    void doDeleteBlock(int index);
    CEditorItem* findActiveItem() const;
    void checkCount() const;
    void checkLayout(const TextRendering::IRenderedLayout* layout) const;
    CEditorItem* findItemByPointOnLayer(const PObj::CPoint& point, bool background, bool& inRegion);
    bool isBlockRecognized(const CEditorItem* child) const;
    void drawLayout(CGContext* context, const PObj::CRect& clip) const;
    void drawInPlainText(CGContext* context, const PObj::CRect& clip) const;
    void drawSeparators(CGContext* context, const PObj::CRect& clip) const;
    PObj::CRect updateActiveBlockAreaRect();

    PObj::CRect activeArea;
};

// One black separator line of the page.
class PELM_EXPORT CEditorBlackSeparator : public CEditorDefaultItem {
public:
    CEditorBlackSeparator(CRenderSystemX* system, TextRendering::IRenderedBlackSeparator* separator);
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;

private:
    void doDraw(CGContext* context) const;
};

// The black separator lines of the page, one item per line.
class PELM_EXPORT CEditorBlackSeparators : public CEditorDefaultItem {
public:
    CEditorBlackSeparators(CRenderSystemX* system, TextRendering::IRenderedBlackSeparators* separators);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
};

// The root of the page as laid out on the image: the layout item, then the separators under it.
class PELM_EXPORT CEditorExactPage : public CEditorDefaultItem {
public:
    CEditorExactPage(CRenderSystemX* system, TextRendering::IRenderedExactPage* page);
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    using CEditorItem::FindItemByPoint;
    // Always the layout item.
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    void HandleEditorSettingsChanged(unsigned changedFlags) override;
    CEditorLayout* GetLayoutChildItem();
    CEditorBlackSeparators* GetSeparatorsChildItem();
};
