// The text renderer: lays out a page's text storage and layout into a tree of rendered items in
// twips. Slot orders of IRenderer and IRendererSettings are fixed.
#pragma once

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PObj/Rational.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace Image {
class IRegion;
}
typedef struct _cairo cairo_t;

namespace TextRendering {

class IUniscribe : public virtual PObj::IObject {
public:
    ~IUniscribe() override {}
};

class IFont : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetFaceName() const = 0;
    ~IFont() override {}
};

class IFontStorage : public virtual PObj::IObject {
public:
    // The font of the formatting; the matching mode is the caller's hint.
    virtual PObj::CPtr<IFont> GetFont(const IFontFormatting* formatting, int matchingMode, bool vertical, int angle,
                                      const PObj::rational& scale) = 0;
    ~IFontStorage() override {}
};

class ILayout;

// A block as the renderer reads it (made by the system's adapters over the engine's blocks).
// Slot order fixed.
class PELM_EXPORT IBlock : public virtual PObj::IObject {
public:
    enum TType { BT_Text = 0, BT_Barcode = 1, BT_Picture = 2, BT_Table = 3 };
    virtual int GetType() const = 0;                              // 1
    virtual PObj::CUnicodeString GetId() const = 0;               // 2
    virtual Image::IRegion* GetRegion() const = 0;                // 3: image pixels
    virtual uint32_t GetBackgroundColor() const = 0;              // 4
    virtual ILayout* GetLayout() = 0;                             // 5
    ~IBlock() override {}
};

class PELM_EXPORT ITextBlock : public virtual PObj::IObject {
public:
    virtual int GetTextOrientation() const = 0;  // 0 to 3
    virtual int GetTextReadingType() const = 0;
    virtual bool IsTextInverted() const = 0;
    ~ITextBlock() override {}
};

class PELM_EXPORT ITableBlock : public virtual PObj::IObject {
public:
    virtual int GetColumnsCount() const = 0;
    virtual int GetRowsCount() const = 0;
    virtual int GetVertSeparatorPosition(int separator) const = 0;
    virtual int GetHorzSeparatorPosition(int separator) const = 0;
    // 0 absent, 1 to 3 present.
    virtual int GetVertSeparatorType(int separator, int segment) = 0;
    virtual int GetHorzSeparatorType(int separator, int segment) = 0;
    virtual int GetCellsCount() const = 0;
    // In grid lines, right and bottom exclusive.
    virtual PObj::CRect GetCellRect(int cell) const = 0;
    virtual int FindCellIndex(const PObj::CPoint& point) = 0;
    virtual IBlock* GetCellBlock(int cell) = 0;
    virtual const IBlock* GetCellBlock(int cell) const = 0;
    ~ITableBlock() override {}
};

class PELM_EXPORT IPictureBlock : public virtual PObj::IObject {
public:
    virtual bool IsBackground() const = 0;
    ~IPictureBlock() override {}
};

class PELM_EXPORT IBarcodeBlock : public virtual PObj::IObject {
public:
    ~IBarcodeBlock() override {}
};

// The layout as the renderer reads it: the blocks that have adapters, in document order.
class PELM_EXPORT ILayout : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    // Not add-referenced.
    virtual IBlock* Item(int index) const = 0;
    // Deletes the document block at the index; the layout's notifications follow.
    virtual void DeleteBlock(int index) = 0;
    ~ILayout() override {}
};

// The renderer's sink on a layout (INotifySource<ILayoutNotification>), slot order fixed: renderer
// indices; added ascending, deleted descending with the removed blocks in the same order; moved:
// for each former index in ascending order, its new index.
class PELM_EXPORT ILayoutNotification {
public:
    virtual void NotifyBlocksAdded(ILayout* layout, const PObj::CArray<int>& indices) = 0;
    virtual void NotifyBeforeBlocksDeleted(ILayout* layout, const PObj::CArray<int>& indices) = 0;
    virtual void NotifyBlocksDeleted(ILayout* layout, const PObj::CArray<int>& indices,
                                     const PObj::CArray<IBlock*>& blocks) = 0;
    virtual void NotifyBlocksMoved(ILayout* layout, const PObj::CArray<int>& indices) = 0;

protected:
    ~ILayoutNotification() {}
};

// The renderer's sink on a block (INotifySource<IBlockNotification>), slot order fixed.
class PELM_EXPORT IBlockNotification {
public:
    virtual void NotifyBlockRegionChanged(IBlock* block) = 0;
    virtual void NotifyBeforeBlockStructureChange(IBlock* block) = 0;
    virtual void NotifyAfterBlockStructureChange(IBlock* block) = 0;
    virtual void NotifyAfterBlockAttributesChange(IBlock* block) = 0;

protected:
    ~IBlockNotification() {}
};

// A position in a text: paragraph and offset.
struct CTextPos {
    int Paragraph = 0;
    int Position = 0;
};

// An item of the rendered tree.
class PELM_EXPORT IRenderedItem : public virtual PObj::IObject {
public:
    virtual bool IsValid() const = 0;
    virtual PObj::CRect GetRect() const = 0;
    virtual int GetChildrenCount() const = 0;
    virtual PObj::CPtr<IRenderedItem> GetChild(int index) const = 0;
    ~IRenderedItem() override {}
};

class PELM_EXPORT IRenderedPageStructure : public IRenderedItem {
public:
    ~IRenderedPageStructure() override {}
};
class PELM_EXPORT IRenderedExactPage : public IRenderedItem {
public:
    ~IRenderedExactPage() override {}
};

// A glyph group of a line, in visual order: the characters first to first + count - 1 of the
// paragraph drawn from x to x + width (twips, from the line's left). An optional hyphen at a line's
// end is drawn as a hyphen and is a text group.
struct CGlyphGroup {
    enum TKind { GK_Break = 1, GK_Tab = 2, GK_InlinePicture = 3, GK_OptionalHyphen = 4, GK_Text = 5 };
    enum { GF_RightToLeft = 0x400 };
    int Kind = GK_Text;
    uint32_t Flags = 0;
    int First = 0;
    int Count = 0;
    int X = 0;
    int Width = 0;
};

class PELM_EXPORT IRenderedParagraphLine : public virtual PObj::IObject {
public:
    enum TLogicalAttribute : uint32_t { LA_Break = 1, LA_White = 2, LA_CaretStop = 4 };
    virtual PObj::CRect GetRect() const = 0;
    virtual int GetFirst() const = 0;
    virtual int GetCount() const = 0;
    // LA_ bits of the paragraph character at the index.
    virtual uint32_t GetLogicalAttributes(int index) const = 0;
    // The paragraph character index nearest to the point (twips, the text's coordinates).
    virtual int HitTest(const PObj::CPoint& point) const = 0;
    // 0 left to right, 1 right to left.
    virtual int GetDirection() const = 0;
    virtual int GetGlyphGroupsCount() const = 0;
    virtual CGlyphGroup GetGlyphGroup(int index) const = 0;
    // The x (twips, the text's coordinates) of the caret before the paragraph character index.
    virtual int GetPosition(int index) const = 0;

    // --- Needed by the editor's items; the renderer does not provide them yet. ---
    // Draws the glyphs of the characters first to first + count - 1 (line positions) into the cairo
    // context, whose user space is the text's twips, in the colour (0xRRGGBB).
    virtual void DrawGlyphs(cairo_t* context, int first, int count, uint32_t color) const
    {
        (void)context, (void)first, (void)count, (void)color;
        POBJ_INTERNAL_ERROR();
    }
    // --- end of the members needed by the editor's items ---
    ~IRenderedParagraphLine() override {}
};

class PELM_EXPORT IRenderedParagraph : public virtual PObj::IObject {
public:
    virtual int GetLinesCount() const = 0;
    virtual PObj::CPtr<IRenderedParagraphLine> GetLine(int index) const = 0;
    // The paragraph's text with its U+000A end, and its length with it.
    virtual PObj::CUnicodeString GetText() const = 0;
    virtual int GetLength() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual PObj::CRect GetRect() const = 0;
    virtual const IParagraphParams* GetParagraphParams() const = 0;
    // The engine paragraph it shows.
    virtual IAbstractTextParagraph* GetSource() const = 0;
    ~IRenderedParagraph() override {}
};

class PELM_EXPORT IRenderedText : public IRenderedItem {
public:
    // U+000A ends a paragraph, U+2028 separates lines, U+FFFC stands for an object.
    virtual PObj::CUnicodeString GetText() const = 0;
    virtual int GetLength() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual int GetParagraphsCount() const = 0;
    virtual PObj::CPtr<IRenderedParagraph> GetParagraph(int index) const = 0;
    virtual void InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params) = 0;
    virtual void InsertAbstractText(int position, const IAbstractText* text) = 0;
    virtual void DeleteRange(int start, int end) = 0;
    virtual void ApplyParams(int start, int end, const ICharParams* params, uint32_t mask, uint32_t fontMask) = 0;
    virtual int GetNextChange(int position, uint32_t mask, int a, int b) const = 0;
    // The index of the paragraph (-1 when not one of this text).
    virtual int GetParagraphIndex(const IRenderedParagraph* paragraph) const = 0;
    // The position in the text of the paragraph's first character.
    virtual int GetParagraphStart(int index) const = 0;
    // The engine text it shows.
    virtual IText* GetSource() const = 0;
    ~IRenderedText() override {}
};

// Sinks of a rendered text (INotifySource<IRenderedTextNotification> of IRenderedText). Paragraph
// indices and positions are those of the rendered text; a replaced range runs from start to the old
// end before and to the new end after; a changed range keeps its characters.
class PELM_EXPORT IRenderedTextNotification {
public:
    virtual void NotifyBeforeRenderedParagraphDelete(IRenderedText* text, int index, int count) {}
    virtual void NotifyAfterRenderedParagraphDelete(IRenderedText* text, int index, int count) {}
    virtual void NotifyBeforeRenderedParagraphInsert(IRenderedText* text, int index, int count) {}
    virtual void NotifyAfterRenderedParagraphInsert(IRenderedText* text, int index, int count) {}
    virtual void NotifyBeforeRenderedParagraphRangeReplace(IRenderedText* text, int paragraph, int start, int oldEnd, int newEnd) {}
    virtual void NotifyAfterRenderedParagraphRangeReplace(IRenderedText* text, int paragraph, int start, int oldEnd, int newEnd) {}
    virtual void NotifyBeforeRenderedParagraphRangeChange(IRenderedText* text, int paragraph, int start, int end) {}
    virtual void NotifyAfterRenderedParagraphRangeChange(IRenderedText* text, int paragraph, int start, int end) {}

protected:
    ~IRenderedTextNotification() {}
};

// Sinks of a rendered paragraph (INotifySource<IRenderedParagraphNotification>): its text or lines
// changed.
class PELM_EXPORT IRenderedParagraphNotification {
public:
    virtual void NotifyBeforeRenderedParagraphTextChanged(IRenderedParagraph* paragraph) {}
    virtual void NotifyAfterRenderedParagraphTextChanged(IRenderedParagraph* paragraph) {}

protected:
    ~IRenderedParagraphNotification() {}
};

// A rendered block of a layout: the input block it shows and, for a text block or a text cell, its
// rendered text (null otherwise). A table's children are its cells, in the input's cell order.
class PELM_EXPORT IRenderedBlock : public IRenderedItem {
public:
    virtual IBlock* GetBlock() const = 0;
    virtual PObj::CPtr<IRenderedText> GetRenderedText() const = 0;
    ~IRenderedBlock() override {}
};

// --- Needed by the editor's items; the renderer does not provide them yet. ---
// Heights of a glyph group at a caret (twips): a top offset, a height and an ascent.
struct CRenderedGlyphGroupHeight {
    int TopOffset = 0;
    int HeightValue = 0;
    int AscentValue = 0;
    int Height() const { return TopOffset + HeightValue; }
    int Ascent() const { return TopOffset + AscentValue; }
    int Descent() const { return HeightValue - AscentValue; }
};

// The marks the editor draws at the corners of an area on screen (twips).
class PELM_EXPORT IRenderedBorderMarkers : public virtual PObj::IObject {
public:
    virtual PObj::CRect GetMarkedRect() const
    {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    // How far each corner mark runs along its two sides.
    virtual int GetCornerLength() const
    {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    ~IRenderedBorderMarkers() override {}
};
// Kinds of rendered nodes the editor's factories choose items by.
// An element of a page stream, a caption or a text cell: kind 0 text, 1 table, 2 picture.
class PELM_EXPORT IRenderedPageElement : public virtual PObj::IObject {
public:
    enum TKind { PEK_Text = 0, PEK_Table = 1, PEK_Picture = 2 };
    virtual int GetKind() const
    {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    ~IRenderedPageElement() override {}
};

// A table or picture with its captions.
class PELM_EXPORT IRenderedCaptionedPageElement : public virtual IRenderedPageElement {
public:
    virtual PObj::CPtr<IRenderedItem> GetRenderedPageElement() const
    {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    ~IRenderedCaptionedPageElement() override {}
};

// A picture: a picture block, a picture page element or a page background item.
class PELM_EXPORT IRenderedPicture : public virtual PObj::IObject {
public:
    ~IRenderedPicture() override {}
};

// A table: its cells in the input's order.
class PELM_EXPORT IRenderedTable : public virtual PObj::IObject {
public:
    virtual int GetCellsCount() const
    {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    virtual PObj::CPtr<IRenderedItem> GetCell(int index) const
    {
        (void)index;
        POBJ_INTERNAL_ERROR();
        return {};
    }
    ~IRenderedTable() override {}
};

// A text or barcode block and its texts.
class PELM_EXPORT IRenderedTextOrBarcodeBlock : public virtual PObj::IObject {
public:
    virtual bool IsTextBlock() const
    {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    virtual int GetTextsCount() const
    {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    virtual PObj::CPtr<IRenderedText> GetText(int index) const
    {
        (void)index;
        POBJ_INTERNAL_ERROR();
        return {};
    }
    ~IRenderedTextOrBarcodeBlock() override {}
};
// --- end of the members needed by the editor's items ---

// Renderer settings, slot order fixed.
class PELM_EXPORT IRendererSettings : public virtual PObj::IObject {
public:
    virtual void SetFlags(uint32_t flags) = 0;                                              // 1
    virtual void SetHyperlinkColor(uint32_t color) = 0;                                     // 2
    virtual void SetDefaultFont(const PObj::CUnicodeString& name, int family) = 0;          // 3
    virtual void SetDefaultSize(int twips) = 0;                                             // 4
    virtual void SetImageResolution(int resolution) = 0;                                    // 5
    virtual void SetImageSize(const PObj::CSize& size) = 0;                                 // 6
    virtual PObj::CSize GetLaidOutPageSize() const = 0;                                     // 7
    virtual void SetRenderingPageSize(const PObj::CSize& size) = 0;                         // 8
    virtual void SetScale(const PObj::rational& scale) = 0;                                 // 9
    virtual void SetBitmapSize(const PObj::CSize& size) = 0;                                // 10
    virtual void SetValue10(int value) = 0;                                                 // 11
    virtual void SetBackgroundColor(uint32_t color) = 0;                                    // 12
    ~IRendererSettings() override {}
};

// "TextRendering.Renderer", slot order fixed.
class PELM_EXPORT IRenderer : public virtual PObj::IObject {
public:
    virtual IRendererSettings* GetSettings() const = 0;                                                    // 1
    virtual void Init(IUniscribe* uniscribe, IFontStorage* fonts) = 0;                                     // 2
    virtual PObj::CPtr<IRenderedPageStructure> RenderPageStructure(IPageStructure* structure, ILayout* layout,
                                                                   ITextStorage* storage) = 0;            // 3
    virtual PObj::CPtr<IRenderedExactPage> RenderExactPage(ILayout* layout, ITextStorage* storage,
                                                           IPageStructure* structure) = 0;                 // 4
    virtual PObj::CPtr<IRenderedText> RenderText(IText* text, const CTextPos* first, const CTextPos* end,
                                                 ILayout* layout, ITextStorage* storage) = 0;              // 5
    virtual void DropTree() = 0;                                                                           // 6
    virtual bool IsUpToDate() const = 0;                                                                   // 7
    // The changed rectangle in twips; empty when nothing changed.
    virtual PObj::CRect RenderWaiting() = 0;                                                               // 8
    virtual void InvalidateAll() = 0;                                                                      // 9
    ~IRenderer() override {}
};

// "TextRendering.TextSupport".
class PELM_EXPORT ITextSupport : public virtual PObj::IObject {
public:
    virtual void DeleteTextRanges(IRenderedText* text, const PObj::CArray<CTextPos>& starts,
                                  const PObj::CArray<CTextPos>& ends) = 0;
    virtual bool IsSeparator(wchar_t c) const = 0;
    virtual uint32_t DirectionToFontFlag(int direction) const = 0;
    ~ITextSupport() override {}
};

// Sinks of rendered items.
class PELM_EXPORT IRenderedItemNotification {
public:
    virtual void NotifyBeforeStructureChange(IRenderedItem* item) = 0;
    virtual void NotifyAfterStructureChange(IRenderedItem* item) = 0;
    virtual void NotifyParagraphRangeReplaced(IRenderedItem* item, int paragraph, int start, int oldEnd, int newEnd) = 0;
    virtual void NotifyParagraphChanged(IRenderedItem* item, int paragraph) = 0;

protected:
    ~IRenderedItemNotification() {}
};

}  // namespace TextRendering
