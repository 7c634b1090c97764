// Items of the blocks and page elements of a rendered page, and the two factories that choose an
// item class by the kind of a rendered node.
#pragma once

#include <vector>

#include "PelmUI/Editor/EditorParagraph.h"

class ITableBlock;

// An item that is selected as a whole (a picture) or, when it is not, behaves as its switcher.
class PELM_EXPORT CEditorWholeSelectableOrDefaultItem : public CEditorFakeDefaultSwitcherItem {
public:
    explicit CEditorWholeSelectableOrDefaultItem(CRenderSystemX* system) : CEditorFakeDefaultSwitcherItem(system) {}
    bool IsFake() const override { return false; }
    virtual bool IsWholeSelectableItem() const = 0;

    bool CheckSpelling() override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    bool OnChar(wchar_t c) override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;

private:
    bool mouseSymbolSelect(unsigned flags);
    bool mouseLineSelect();
    bool mouseLineMove();
    bool whole() const { return !IsFake() && IsWholeSelectableItem(); }
};

// A text or barcode block of the page: one text flow item per rendered text, except running titles
// while the settings hide them (drawn as placeholders); its background, border and markers, and the
// "Area not recognized" message for a block that was not read.
class PELM_EXPORT CEditorTextOrBarcodeBlock : public CEditorFakeDefaultSwitcherItem,
                                              public TextRendering::IRenderedTextOrBarcodeBlockNotification,
                                              public TextRendering::IRenderedBlockNotification {
public:
    CEditorTextOrBarcodeBlock(CRenderSystemX* system, TextRendering::IRenderedTextOrBarcodeBlock* block);
    ~CEditorTextOrBarcodeBlock() override;
    void Create();
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    void HandleEditorSettingsChanged(unsigned changedFlags) override;
    // Not recognized, or hidden: the block takes no input.
    bool IsFake() const override;

    void NotifyAfterBlockTextsChange(TextRendering::IRenderedTextOrBarcodeBlock* block) override;

    bool IsRecognized() const;
    bool IsHidden() const;
    // The child that mirrors the rendered text of the index; null for a hidden text.
    CEditorText* FindCorrespondingTextItem(int index) const;
    // The child index of the rendered text of the index, given the hidden text indexes (ascending);
    // -1 for a hidden text.
    static int CorrespondingChildIndex(const PObj::CArray<int>& hidden, int index);
    PObj::CRect GetChildrenPrintBoundRect() const;
    // The area of the block's running titles (render units); null when it has none.
    PObj::CPtr<Image::IRegion> BuildAllRunningTitlesRegion() const;
    TextRendering::IRenderedTextOrBarcodeBlock* TextOrBarcodeBlock() const { return block; }
    TextRendering::IRenderedBlock* Block() const { return block; }
    // The indexes of the rendered texts without an item, ascending.
    const PObj::CArray<int>& HiddenTextIndexes() const { return hidden; }

private:
    void build();
    bool isLayoutBlock() const;
    bool keepsBlockStructure() const;
    bool hidesRunningTitles() const;
    PObj::CPtr<Image::IRegion> currentRegion() const;
    PObj::CPtr<Image::IRegion> buildTextRegion(const Image::IRegion* blockRegion, TextRendering::IRenderedText* text) const;
    void drawChildren(CGContext* context, unsigned layers, const PObj::CRect& clip) const;
    void drawHiddenRunningTitles(CGContext* context, const PObj::CRect& clip) const;
    void drawRunningTitlesForeground(CGContext* context) const;
    void drawActiveOutline(CGContext* context, const PObj::CArray<PObj::CRect>& rects) const;
    void drawForeground(CGContext* context) const;
    void drawNotRecognizedMessage(CGContext* context) const;

    TextRendering::IRenderedTextOrBarcodeBlock* block;
    PObj::CArray<int> hidden;
};

// A cell of a table: its content (a page element of a text cell, or the embedded block of a block
// cell) as its only child. While a selection grows with Shift and the arrows, a cell the anchor is
// outside of is entered whole and left to the table, so that the selection grows cell by cell.
class PELM_EXPORT CEditorTableCell : public CEditorDefaultItem, public TextRendering::IRenderedTextTableCellNotification {
public:
    CEditorTableCell(CRenderSystemX* system, TextRendering::IRenderedTableCell* cell);
    ~CEditorTableCell() override;
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    // The whole cell is the caret while the cursor stands on the cell item itself.
    bool GetCaret(CEditorRange* range) override;
    void NotifyBeforeRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell) override;
    void NotifyAfterRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell) override;

    bool IsBlock() const;
    // The rendered node as a cell, a text cell or a block cell (a failed check is an internal error).
    TextRendering::IRenderedTableCell* Cell() const;
    TextRendering::IRenderedTextTableCell* TextCell() const;
    TextRendering::IRenderedTableBlockCell* BlockCell() const;
    PObj::CRect GridRect() const { return Cell()->GetGridRect(); }

private:
    bool onKeydownMove(unsigned key, bool shift, bool control, CEditorRange* range, int position);
    TextRendering::IRenderedTextTableCell* textCell() const;
};

// A table: one cell item per rendered cell, in the renderer's order. It maps render points to the
// grid, moves the caret from cell to cell, selects grid rows, keeps the active cell (drawn last and
// framed while the page layout is kept) and rebuilds its cells when the renderer changes the grid,
// keeping the selection on the same grid points. A table whose block is not recognised takes no
// input and shows only its grid or a message.
class PELM_EXPORT CEditorTable : public CEditorFakeItem, public TextRendering::IRenderedTableNotification {
public:
    CEditorTable(CRenderSystemX* system, TextRendering::IRenderedTable* table);
    ~CEditorTable() override;
    void Create();
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool CheckSpelling() override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    bool OnChar(wchar_t c) override;
    HCURSOR GetCursor(PObj::CPoint point) const override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    bool GetRange(CEditorRange* range) override;
    bool GetCaret(CEditorRange* range) override;
    bool OnMouseMove(PObj::CPoint point, unsigned flags) override;
    void UpdateActiveArea() override;
    CEditorItem* ActiveChild() override;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    void NotifyBeforeTableStructureChange(TextRendering::IRenderedTable* table) override;
    void NotifyAfterTableStructureChange(TextRendering::IRenderedTable* table) override;

    TextRendering::IRenderedTable* Table() const;
    // The engine's table block the table shows (null when none or not a table).
    ITableBlock* GetTableBlock() const;
    bool IsRecognized() const;
    // The page layout is kept (editor-view flag 0x1 or 0x1000).
    bool IsSavingTableLayout() const;

    // The grid: a point is (column, row); rectangles are in line indexes, right and bottom exclusive.
    PObj::CPoint RenderToGrid(const PObj::CPoint& point) const;
    PObj::CRect GridToRender(const PObj::CRect& grid) const;
    CEditorItem* FindChildByGridPoint(const PObj::CPoint& grid);
    bool CursorToGridPoint(const CEditorCursor* cursor, PObj::CPoint& grid) const;
    bool GridPointToCursor(const PObj::CPoint& grid, CEditorCursor* cursor);
    PObj::CPoint GetCursorGridPoint(const CEditorCursor* cursor) const;
    PObj::CPoint GetBindingGrid() const;
    static bool IsCursor(const PObj::CPoint& point) { return point.x != -1 && point.y != -1; }
    PObj::CRect ActiveCellRect() const;
    const PObj::CPoint& CurrentGridPoint() const { return currentGridPoint; }
    const CEditorItem* ActiveCell() const { return activeCell; }
    // The cell item of the rendered table's cell index; null outside.
    CEditorItem* CellItem(int index) const
    {
        return index >= 0 && index < static_cast<int>(cellItems.size()) ? cellItems[static_cast<size_t>(index)] : nullptr;
    }

private:
    // The cell at a grid point; null where a damaged grid has none (input then declines).
    CEditorItem* cellAt(const PObj::CPoint& grid);
    PObj::CRect cellGrid(const CEditorItem* cell) const;
    PObj::CRect cellArea(const CEditorItem* cell) const;
    void command_ActivateItem_Update(CEditorItem* cell);
    bool selection_CorrectBefore(CEditorRange* range);

    // Keys and the mouse.
    bool keydown_Tab(bool shift, bool control, CEditorRange* range);
    bool keydown_PageUpDown(bool down, bool shift, bool control, CEditorRange* range);
    bool keydown_HomeEnd(bool home, bool shift, bool control, CEditorRange* range);
    bool keydown_LeftRight(bool left, bool shift, bool control, CEditorRange* range);
    bool keydown_UpDown(bool up, bool shift, bool control, CEditorRange* range);
    bool keydown_Del(bool shift, bool control, CEditorRange* range);
    bool keydown_Default(unsigned key, bool shift, bool control, CEditorRange* range);
    CEditorItem* keydown_LeftPrepare();
    CEditorItem* keydown_RightPrepare();
    bool keydown_LeftCell();
    bool keydown_RightCell();
    bool keydown_TabStep(bool left);
    void selection_Empty(bool left, CEditorRange* range);
    void selection_SetPoint(CEditorItem* cell);
    bool mouse_SelectRow(const PObj::CPoint& point);
    bool mouse_OnLineMove(const PObj::CPoint& point);

    // Drawing.
    void drawChildren(CGContext* context, const PObj::CRect& clip, bool layout) const;
    std::vector<const CEditorItem*> cellsNear(const PObj::CRect& clip, const PObj::CRect& shown) const;
    void drawCellBackground(CGContext* context, const PObj::CRect& cellRect, const CEditorItem* cell) const;
    void drawCellBorders(CGContext* context, const PObj::CRect& grid) const;
    void drawTableBorder(CGContext* context, const PObj::CRect& shown) const;
    // The columns and rows of the grid (left..right, top..bottom, inclusive) whose intervals meet
    // the rectangle (render units).
    PObj::CRect gridSpan(const PObj::CRect& bounds) const;
    void drawSeparator(CGContext* context, const PObj::CPoint& segment, bool horizontal) const;
    void drawActiveCell(CGContext* context, const PObj::CRect& clip) const;
    void drawActiveCellBorder(CGContext* context, const PObj::CRect& rect) const;
    void drawNotRecognized(CGContext* context) const;
    void drawNotRecognizedMessage(CGContext* context) const;

public:
    // The colour of a grid segment of the separator type.
    uint32_t drawGetSeparatorColor(int type, bool printing) const;

private:
    static uint32_t separatorColor(int type, bool printing, bool recognized);
    // Whether the table being drawn is recognised (asked once per drawing).
    mutable bool drawingRecognized = true;
    PObj::CPoint currentGridPoint{0, 0};
    CEditorItem* activeCell = nullptr;
    PObj::CRect activeCellRect;
    PObj::CPoint savedAnchorGridPoint{-1, -1};
    PObj::CPoint savedCursorGridPoint{-1, -1};
    // The cell items in the rendered table's order, for lookups by the renderer's cell index.
    std::vector<CEditorItem*> cellItems;
    // The rendered table, looked up once (drawing asks for it for every grid segment).
    TextRendering::IRenderedTable* rendered = nullptr;
};

class PELM_EXPORT CEditorBlockCreator {
public:
    // A new, built item of the rendered block's kind (0 text, 1 barcode, 2 picture, 3 table).
    static CEditorItem* CreateEditorBlock(CRenderSystemX* system, TextRendering::IRenderedBlock* block);
};

class PELM_EXPORT CEditorPageElementCreator {
public:
    // A new, built item of the page element's kind (a captioned element first; 0 text, 1 table,
    // 2 picture).
    static CEditorItem* CreateEditorPageElement(CRenderSystemX* system, TextRendering::IRenderedPageElement* element);
};
