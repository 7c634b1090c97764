// Items of the blocks and page elements of a rendered page, and the two factories that choose an
// item class by the kind of a rendered node.
#pragma once

#include "PelmUI/Editor/EditorParagraph.h"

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
// cell) as its only child.
class PELM_EXPORT CEditorTableCell : public CEditorDefaultItem, public TextRendering::IRenderedTextTableCellNotification {
public:
    CEditorTableCell(CRenderSystemX* system, TextRendering::IRenderedTableCell* cell);
    ~CEditorTableCell() override;
    void Create();
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    void NotifyBeforeRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell) override;
    void NotifyAfterRenderedTextTableStructureChange(TextRendering::IRenderedTextTableCell* cell) override;

private:
    TextRendering::IRenderedTextTableCell* textCell() const;
};

// A table: one cell item per rendered cell; the table takes no input of its own.
class PELM_EXPORT CEditorTable : public CEditorFakeItem {
public:
    CEditorTable(CRenderSystemX* system, TextRendering::IRenderedTable* table);
    void Create();
    void Delete() override;
    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;

private:
    TextRendering::IRenderedTable* table;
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
