// The text renderer: lays out a page's text storage and layout into a tree of rendered items in
// twips. Slot orders of IRenderer and IRendererSettings are fixed.
#pragma once

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PObj/Rational.h"
#include "Toolset/Interfaces/NotifyImpl.h"

#include "Image/ImageLibrary.h"
#include "TextRendering/DirectionTools.h"

typedef struct _cairo cairo_t;

#include "TextRendering/Shaping.h"

namespace TextRendering {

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
    // 0 to 6: 3 a caption (of the picture or table it touches), 4 a footnote.
    virtual int GetTextRole() const = 0;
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

class IRenderedText;
class IRenderedParagraph;
class IRenderedPicture;
class IRenderedBlock;
class IRenderedPageElement;

// A range of a rendered text to delete: from start to end (text positions).
struct CTextDeleteRange {
    PObj::CPtr<IRenderedText> Text;
    CTextPos Start;
    CTextPos End;
};

// A place in a rendered page structure; every index is -1 when unset.
struct CRenderedPageStructutePosition {
    int HeaderTitleText = -1;   // child of the header running title
    int FooterTitleText = -1;   // child of the footer running title
    int Section = -1;           // child of the page text
    int SectionStream = -1;     // stream of the section (-1: its main text)
    int MainTextColumn = -1;    // column of a main text
    int StreamElement = -1;     // element of a page stream
    int Caption = -1;           // caption of a captioned element (-1: the element itself)
    int Cell = -1;              // cell of a table
    int Paragraph = -1;         // paragraph of the text found
    int Character = -1;         // character of that paragraph
};

// Heights of a glyph group at a caret (twips): a top offset, a height and an ascent.
struct CRenderedGlyphGroupHeight {
    int TopOffset = 0;
    int HeightValue = 0;
    int AscentValue = 0;
    int Height() const { return TopOffset + HeightValue; }
    int Ascent() const { return TopOffset + AscentValue; }
    int Descent() const { return HeightValue - AscentValue; }
};

// An item of the rendered tree; its kind is one of the interfaces below (PObj::CheckCast), and it
// is the notification source of its kind's sink where one is named.
class PELM_EXPORT IRenderedItem : public virtual PObj::IObject {
public:
    // False once the renderer dropped or replaced the node.
    virtual bool IsValid() const = 0;
    virtual PObj::CRect GetRect() const = 0;
    virtual int GetChildrenCount() const = 0;
    virtual PObj::CPtr<IRenderedItem> GetChild(int index) const = 0;
    ~IRenderedItem() override {}
};

// The marks the editor draws at the corners of an area on screen (twips).
class PELM_EXPORT IRenderedBorderMarkers : public virtual PObj::IObject {
public:
    virtual PObj::CRect GetMarkedRect() const = 0;
    // How far each corner mark runs along its two sides.
    virtual int GetCornerLength() const = 0;
    ~IRenderedBorderMarkers() override {}
};

// A glyph group of a line, in visual order: the line's characters first to first + count - 1
// (line positions) drawn from x to x + width (twips along the line from the text's left edge; in
// page terms through the line's direction). The paragraph's end is a break without width on the
// last line. An optional hyphen at a line's end is drawn as a hyphen and is a text group.
struct CGlyphGroup {
    enum TKind { GK_Break = 1, GK_Tab = 2, GK_InlinePicture = 3, GK_OptionalHyphen = 4, GK_Text = 5 };
    enum { GF_RightToLeft = 0x400 };
    int Kind = GK_Text;
    uint32_t Flags = 0;
    int First = 0;
    int Count = 0;
    int X = 0;
    int Width = 0;
    // The line's font the group is drawn in (GetCharAdvance).
    int FontIndex = 0;
};

// A line of a rendered paragraph. Character indices are line positions: 0 is the line's first
// character (paragraph position GetFirst()).
class PELM_EXPORT IRenderedParagraphLine : public virtual PObj::IObject {
public:
    enum TLogicalAttribute : uint32_t { LA_Break = 1, LA_White = 2, LA_CaretStop = 4 };
    enum TRegionKind { RK_Highlight = 0, RK_Wave = 1 };
    virtual PObj::CRect GetRect() const = 0;
    virtual int GetFirst() const = 0;
    virtual int GetCount() const = 0;
    // LA_ bits of the character.
    virtual uint32_t GetLogicalAttributes(int index) const = 0;
    // The character index nearest to the point (twips, the text's coordinates), 0 to count.
    virtual int HitTest(const PObj::CPoint& point) const = 0;
    // TRenderedTextDirection of the line.
    virtual int GetDirection() const = 0;
    virtual int GetGlyphGroupsCount() const = 0;
    virtual CGlyphGroup GetGlyphGroup(int index) const = 0;
    // The group that draws the character (-1 for none).
    virtual int GetGlyphGroupOfChar(int index) const = 0;
    // Along the line, the coordinate (twips, the text's coordinates) of the caret before the
    // character; index count gives the line's end.
    virtual int GetPosition(int index) const = 0;
    // The caret before the character: its point on the baseline, the heights of its glyph group
    // and the direction.
    virtual void GetCaretInfo(int index, PObj::CPoint& baseline, CRenderedGlyphGroupHeight& height,
                              int& direction) const = 0;
    // The area of the characters first to first + count - 1 (twips): RK_Highlight the full line
    // height, RK_Wave a band under the baseline for a spelling wave.
    virtual PObj::CPtr<Image::IRegion> GetRegion(int first, int count, int kind) const = 0;
    // Where the line search of the paragraph starts along this line (twips from the line's start).
    virtual int GetOffset() const = 0;
    // The glyph of the character in its font and that font's index (glyph 0xFFFF when none).
    virtual unsigned short GetGlyphIndex(int index, int& fontIndex) const = 0;
    // The advance (twips) of a character in one of the line's fonts.
    virtual int GetCharAdvance(int fontIndex, wchar_t c) const = 0;
    // Draws the glyphs of the characters first to first + count - 1 into the cairo context, whose
    // user space is the text's twips; text in the colour (0xRRGGBB) unless its characters carry
    // their own or a hyperlink colour. Marks (tabs, breaks, spaces) are the caller's.
    virtual void DrawGlyphs(cairo_t* context, int first, int count, uint32_t color) const = 0;
    ~IRenderedParagraphLine() override {}
};

// A rendered paragraph. Positions are paragraph positions; the last character is its U+000A end.
class PELM_EXPORT IRenderedParagraph : public virtual PObj::IObject {
public:
    virtual int GetLinesCount() const = 0;
    virtual PObj::CPtr<IRenderedParagraphLine> GetLine(int index) const = 0;
    // The paragraph's text with its U+000A end, and its length with it.
    virtual PObj::CUnicodeString GetText() const = 0;
    virtual int GetLength() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual PObj::CRect GetRect() const = 0;
    // The rectangle the paragraph's borders surround.
    virtual PObj::CRect GetBorderRect() const = 0;
    // An area before the first line that counts as line 0 (empty when none).
    virtual PObj::CRect GetLeadingArea() const = 0;
    // The direction whose along-the-line axis runs across this paragraph's lines (2 for lines
    // stacked from top to bottom): the line search measures with it.
    virtual int GetDirection() const = 0;
    virtual const IParagraphParams* GetParagraphParams() const = 0;
    // Sets the masked parameters; one undo step, laid out before the call returns.
    virtual void SetParagraphParams(const IParagraphParams* params, uint32_t mask) = 0;
    virtual PObj::CPtr<IParagraphStyle> GetParagraphStyle() const = 0;
    // The engine paragraph it shows.
    virtual IAbstractTextParagraph* GetSource() const = 0;
    // Character parameters at a position into the object.
    virtual void GetCharParams(int position, ICharParams* params) const = 0;
    // The first position after the position where a parameter selected by the masks changes (the
    // paragraph's length when none).
    virtual int GetNextChange(int position, uint32_t mask, uint32_t fontMask) const = 0;
    // Edits; each is one undo step of the text, laid out with its notifications before it returns.
    virtual void InsertChars(int position, const PObj::CUnicodeString& text, const ICharParams* params) = 0;
    virtual void InsertAbstractText(int position, const IAbstractText* text) = 0;
    virtual void DeleteChars(int position, int count) = 0;
    virtual void ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                             bool last) = 0;
    // The hyperlink at a position (null none) and the range it covers; setting null clears.
    virtual PObj::CPtr<IHyperlink> GetHyperlink(int position) const = 0;
    virtual bool GetHyperlinkRange(int position, int& start, int& end) const = 0;
    virtual void SetHyperlink(int start, int length, IHyperlink* link) = 0;
    // Where a recognised character stands on the page image (null for a typed one).
    virtual PObj::CPtr<IRecognizedCharParams> GetRecognizedParams(int position) const = 0;
    // The recognised text the character comes from and its index there; false for none.
    virtual bool GetRecognizedSource(int position, PObj::CPtr<IRecognizedText>& text, int& index) const = 0;
    // The page element and the place in its text of the character; false when it has none.
    virtual bool GetDocumentPosition(int position, DocumentProcessing::CPageElementId& element,
                                     CTextPos& place) const = 0;
    // The page-image rectangle of the picture a U+FFFC at the position stands for (empty: none).
    virtual PObj::CRect GetPictureRect(int position) const = 0;
    ~IRenderedParagraph() override {}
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

// An element of a page stream, a caption or a text cell: kind 0 text (IRenderedText), 1 table
// (IRenderedTable), 2 picture (IRenderedPicture). A captioned element (IRenderedCaptionedPageElement)
// answers the kind of its main element.
class PELM_EXPORT IRenderedPageElement : public virtual IRenderedItem {
public:
    enum TKind { PEK_Text = 0, PEK_Table = 1, PEK_Picture = 2 };
    virtual int GetKind() const = 0;
    virtual DocumentProcessing::CPageElementId GetPageElementId() const = 0;
    // The engine block it comes from (GUID text; empty when none).
    virtual PObj::CUnicodeString GetBlockId() const = 0;
    ~IRenderedPageElement() override {}
};

// A flow of paragraphs: a block's text, a cell's, a running title's, a page element's or a text
// object's.
class PELM_EXPORT IRenderedText : public virtual IRenderedItem {
public:
    // U+000A ends a paragraph, U+2028 separates lines, U+FFFC stands for an object.
    virtual PObj::CUnicodeString GetText() const = 0;
    virtual int GetLength() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsRunningTitle() const = 0;
    // TRenderedTextDirection of the text as a whole.
    virtual int GetDirection() const = 0;
    virtual int GetParagraphsCount() const = 0;
    virtual PObj::CPtr<IRenderedParagraph> GetParagraph(int index) const = 0;
    // Edits in text positions; each is one undo step, laid out with its notifications before it
    // returns.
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

// A picture: a picture block, a picture page element or a page background item.
class PELM_EXPORT IRenderedPicture : public virtual IRenderedItem {
public:
    // Twips, and on the page image (pixels).
    virtual PObj::CPtr<Image::IRegion> GetRegion() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetImageRegion() const = 0;
    // 0xFEFFFFFF none.
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    // The engine block's id (GUID text; empty when none).
    virtual PObj::CUnicodeString GetPictureBlockId() const = 0;
    ~IRenderedPicture() override {}
};

class PELM_EXPORT IRenderedPageBackgroundItem : public virtual IRenderedPicture {
public:
    ~IRenderedPageBackgroundItem() override {}
};

// A cell of a rendered table: its grid rectangle (line indices, right and bottom exclusive).
class PELM_EXPORT IRenderedTableCell : public virtual IRenderedItem {
public:
    virtual PObj::CRect GetGridRect() const = 0;
    ~IRenderedTableCell() override {}
};

// A cell holding one page element (a text as a rule).
class PELM_EXPORT IRenderedTextTableCell : public virtual IRenderedTableCell {
public:
    virtual PObj::CPtr<IRenderedPageElement> GetPageElement() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    // -1 none.
    virtual int GetBackgroundColor() const = 0;
    ~IRenderedTextTableCell() override {}
};

class PELM_EXPORT IRenderedTextTableCellNotification {
public:
    virtual void NotifyBeforeRenderedTextTableStructureChange(IRenderedTextTableCell* cell) {}
    virtual void NotifyAfterRenderedTextTableStructureChange(IRenderedTextTableCell* cell) {}

protected:
    ~IRenderedTextTableCellNotification() {}
};

// A cell holding an embedded block of the layout.
class PELM_EXPORT IRenderedTableBlockCell : public virtual IRenderedTableCell {
public:
    virtual PObj::CPtr<IRenderedBlock> GetBlock() const = 0;
    ~IRenderedTableBlockCell() override {}
};

// A table: H horizontal and V vertical grid lines (outer edges included), its cells in the input's
// order. A grid point is (x column, y row).
class PELM_EXPORT IRenderedTable : public virtual IRenderedItem {
public:
    virtual int GetCellsCount() const = 0;
    virtual PObj::CPtr<IRenderedTableCell> GetCell(int index) const = 0;
    virtual int GetHorzLinesCount() const = 0;
    virtual int GetVertLinesCount() const = 0;
    // Twips.
    virtual int GetLineY(int index) const = 0;
    virtual int GetLineX(int index) const = 0;
    // 0 absent, 1 and 2 present: the segment of horizontal line y between columns x and x + 1, of
    // vertical line x between rows y and y + 1.
    virtual int GetHorzSeparatorType(int y, int x) const = 0;
    virtual int GetVertSeparatorType(int x, int y) const = 0;
    // The cell covering the grid point (-1 none).
    virtual int FindCellIndex(const PObj::CPoint& gridPoint) const = 0;
    ~IRenderedTable() override {}
};

class PELM_EXPORT IRenderedTableNotification {
public:
    virtual void NotifyBeforeTableStructureChange(IRenderedTable* table) {}
    virtual void NotifyAfterTableStructureChange(IRenderedTable* table) {}

protected:
    ~IRenderedTableNotification() {}
};

// A caption of a captioned element: 0 and 2 before the main element, 1 after it, 4 over it.
class PELM_EXPORT IRenderedCaption : public virtual IRenderedItem {
public:
    enum TPlacement { CP_Above = 0, CP_Below = 1, CP_Before = 2, CP_Inside = 4 };
    virtual int GetPlacement() const = 0;
    virtual PObj::CPtr<IRenderedPageElement> GetPageElement() const = 0;
    ~IRenderedCaption() override {}
};

class PELM_EXPORT IRenderedCaptionNotification {
public:
    virtual void NotifyBeforeCaptionStructureChanged(IRenderedCaption* caption) {}
    virtual void NotifyAfterCaptionStructureChanged(IRenderedCaption* caption) {}

protected:
    ~IRenderedCaptionNotification() {}
};

// A table or picture with its captions; its children are the captions and the main element in
// reading order.
class PELM_EXPORT IRenderedCaptionedPageElement : public virtual IRenderedPageElement {
public:
    virtual PObj::CPtr<IRenderedPageElement> GetRenderedPageElement() const = 0;
    virtual int GetCaptionsCount() const = 0;
    virtual PObj::CPtr<IRenderedCaption> GetCaption(int index) const = 0;
    ~IRenderedCaptionedPageElement() override {}
};

// A rendered block of a layout: the input block it shows (its type and engine id are the input's)
// and, for a text block or a text cell, its rendered text (null otherwise).
class PELM_EXPORT IRenderedBlock : public virtual IRenderedItem {
public:
    virtual IBlock* GetBlock() const = 0;
    virtual PObj::CPtr<IRenderedText> GetRenderedText() const = 0;
    // Twips: the region on the page, and the region it covers now (text overflowing below).
    virtual PObj::CPtr<Image::IRegion> GetLayoutRegion() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetCurrentRegion() const = 0;
    // 0xFEFFFFFF none.
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    ~IRenderedBlock() override {}
};

class PELM_EXPORT IRenderedBlockNotification {
public:
    virtual void NotifyBlockRegionChanged(IRenderedBlock* block) {}
    virtual void NotifyAfterBlockAttributesChange(IRenderedBlock* block) {}

protected:
    ~IRenderedBlockNotification() {}
};

// A text or barcode block: its own text and the running titles found in it.
class PELM_EXPORT IRenderedTextOrBarcodeBlock : public virtual IRenderedBlock {
public:
    // True for a text block (input type 0), false for a barcode.
    virtual bool IsTextBlock() const = 0;
    virtual int GetTextsCount() const = 0;
    virtual PObj::CPtr<IRenderedText> GetText(int index) const = 0;
    ~IRenderedTextOrBarcodeBlock() override {}
};

class PELM_EXPORT IRenderedTextOrBarcodeBlockNotification {
public:
    virtual void NotifyBeforeBlockTextsChange(IRenderedTextOrBarcodeBlock* block) {}
    virtual void NotifyAfterBlockTextsChange(IRenderedTextOrBarcodeBlock* block) {}

protected:
    ~IRenderedTextOrBarcodeBlockNotification() {}
};

class PELM_EXPORT IRenderedPictureBlock : public virtual IRenderedBlock, public virtual IRenderedPicture {
public:
    virtual bool IsBackground() const = 0;
    ~IRenderedPictureBlock() override {}
};

class PELM_EXPORT IRenderedTableBlock : public virtual IRenderedBlock, public virtual IRenderedTable {
public:
    ~IRenderedTableBlock() override {}
};

// The blocks of a layout in its order (renderer indices).
class PELM_EXPORT IRenderedLayout : public virtual IRenderedItem {
public:
    virtual int GetBlocksCount() const = 0;
    virtual PObj::CPtr<IRenderedBlock> GetBlock(int index) const = 0;
    virtual ILayout* GetLayout() const = 0;
    ~IRenderedLayout() override {}
};

// Indices are the layout's: added ascending; deleted descending with the removed blocks in the same
// order; renumbered: element k is the new index of the block that stood at k.
class PELM_EXPORT IRenderedLayoutNotification {
public:
    virtual void NotifyLayoutBlocksAdded(IRenderedLayout* layout, const PObj::CArray<int>& indices) {}
    virtual void NotifyLayoutBlocksDeleted(IRenderedLayout* layout, const PObj::CArray<int>& indices,
                                           const PObj::CArray<PObj::CPtr<IRenderedBlock>>& blocks) {}
    virtual void NotifyLayoutBlocksRenumbered(IRenderedLayout* layout, const PObj::CArray<int>& newIndices) {}

protected:
    ~IRenderedLayoutNotification() {}
};

// A black separator line: from start to end, width in twips.
class PELM_EXPORT IRenderedBlackSeparator : public virtual IRenderedItem {
public:
    virtual PObj::CPoint GetStart() const = 0;
    virtual PObj::CPoint GetEnd() const = 0;
    virtual int GetWidth() const = 0;
    ~IRenderedBlackSeparator() override {}
};

// The black separators of a page (children: IRenderedBlackSeparator).
class PELM_EXPORT IRenderedBlackSeparators : public virtual IRenderedItem {
public:
    ~IRenderedBlackSeparators() override {}
};

// The page as laid out on the image; children: the layout, then the black separators.
class PELM_EXPORT IRenderedExactPage : public virtual IRenderedItem {
public:
    virtual PObj::CPtr<IRenderedLayout> GetLayout() const = 0;
    virtual PObj::CPtr<IRenderedBlackSeparators> GetBlackSeparators() const = 0;
    ~IRenderedExactPage() override {}
};

// A flow of page elements: a column, a footnote, an incut.
class PELM_EXPORT IRenderedPageStream : public virtual IRenderedItem {
public:
    virtual int GetElementsCount() const = 0;
    virtual PObj::CPtr<IRenderedPageElement> GetElement(int index) const = 0;
    ~IRenderedPageStream() override {}
};

class PELM_EXPORT IRenderedPageStreamNotification {
public:
    virtual void NotifyBeforePageStreamStructureChange(IRenderedPageStream* stream) {}
    virtual void NotifyAfterPageStreamStructureChange(IRenderedPageStream* stream) {}

protected:
    ~IRenderedPageStreamNotification() {}
};

class PELM_EXPORT IRenderedFootnote : public virtual IRenderedPageStream {
public:
    ~IRenderedFootnote() override {}
};

// A block set into the flow, drawn at its own place.
class PELM_EXPORT IRenderedIncut : public virtual IRenderedPageStream {
public:
    // Twips: the region while inactive, and while edited.
    virtual PObj::CPtr<Image::IRegion> GetRegion() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetEditingRegion() const = 0;
    // 0xFEFFFFFF none.
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    ~IRenderedIncut() override {}
};

// The columns of a section (children: IRenderedPageStream).
class PELM_EXPORT IRenderedMainText : public virtual IRenderedItem {
public:
    virtual int GetColumnsCount() const = 0;
    virtual PObj::CPtr<IRenderedPageStream> GetColumn(int index) const = 0;
    virtual bool IsRightToLeft() const = 0;
    ~IRenderedMainText() override {}
};

// A section: its main text (if any), then its streams (incuts among them).
class PELM_EXPORT IRenderedPageSection : public virtual IRenderedItem {
public:
    virtual PObj::CPtr<IRenderedMainText> GetMainText() const = 0;
    virtual int GetStreamsCount() const = 0;
    virtual PObj::CPtr<IRenderedPageStream> GetStream(int index) const = 0;
    virtual PObj::CPtr<Image::IRegion> GetRegion() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetEditingRegion() const = 0;
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    ~IRenderedPageSection() override {}
};

class PELM_EXPORT IRenderedPageSectionNotification {
public:
    virtual void NotifyBeforePageSectionStructureChange(IRenderedPageSection* section) {}
    virtual void NotifyAfterPageSectionStructureChange(IRenderedPageSection* section) {}

protected:
    ~IRenderedPageSectionNotification() {}
};

// The page's text: its sections, then its footnotes.
class PELM_EXPORT IRenderedPageStructureText : public virtual IRenderedItem {
public:
    virtual int GetSectionsCount() const = 0;
    virtual PObj::CPtr<IRenderedPageSection> GetSection(int index) const = 0;
    virtual int GetFootnotesCount() const = 0;
    virtual PObj::CPtr<IRenderedFootnote> GetFootnote(int index) const = 0;
    virtual PObj::CRect GetTextRect() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetEditingRegion() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    ~IRenderedPageStructureText() override {}
};

// One separately placed text of a running title.
class PELM_EXPORT IRenderedRunningTitleText : public virtual IRenderedItem {
public:
    virtual PObj::CPtr<IRenderedText> GetRenderedText() const = 0;
    virtual PObj::CPtr<Image::IRegion> GetRegion() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    PObj::CRect GetRunningTitleTextRect() const
    {
        PObj::CPtr<Image::IRegion> region = GetRegion();
        return region ? region->GetBoundingRect() : PObj::CRect();
    }
    ~IRenderedRunningTitleText() override {}
};

// A header or footer of the page (children: IRenderedRunningTitleText).
class PELM_EXPORT IRenderedRunningTitle : public virtual IRenderedItem {
public:
    virtual bool IsHeader() const = 0;
    virtual PObj::CRect GetTitleRect() const = 0;
    virtual PObj::CPtr<IRenderedBorderMarkers> GetBorderMarkers() const = 0;
    virtual int GetTextsCount() const = 0;
    virtual PObj::CPtr<IRenderedRunningTitleText> GetText(int index) const = 0;
    ~IRenderedRunningTitle() override {}
};

// The page by its structure. Children: the header title (if any), the background items, the page
// text, the incuts, the footer title (if any).
class PELM_EXPORT IRenderedPageStructure : public virtual IRenderedItem {
public:
    virtual bool HasHeaderRunningTitle() const = 0;
    virtual bool HasFooterRunningTitle() const = 0;
    virtual PObj::CPtr<IRenderedRunningTitle> GetHeaderRunningTitle() const = 0;
    virtual PObj::CPtr<IRenderedRunningTitle> GetFooterRunningTitle() const = 0;
    virtual PObj::CPtr<IRenderedPageStructureText> GetPageText() const = 0;
    virtual int GetBackgroundItemsCount() const = 0;
    virtual PObj::CPtr<IRenderedPageBackgroundItem> GetBackgroundItem(int index) const = 0;
    virtual int GetIncutsCount() const = 0;
    virtual PObj::CPtr<IRenderedIncut> GetIncut(int index) const = 0;
    // The place of a page element's text position in this tree; false when it is not shown.
    virtual bool ConvertPosition(const DocumentProcessing::CPageElementId& element, const CTextPos& place,
                                 CRenderedPageStructutePosition& position) const = 0;
    ~IRenderedPageStructure() override {}
};

class PELM_EXPORT IRenderedPageStructureNotification {
public:
    virtual void NotifyBeforeRenderedPageStructureChanged(IRenderedPageStructure* structure) {}
    virtual void NotifyAfterRenderedPageStructureChanged(IRenderedPageStructure* structure) {}

protected:
    ~IRenderedPageStructureNotification() {}
};

// Renderer settings, slot order fixed.
class PELM_EXPORT IRendererSettings : public virtual PObj::IObject {
public:
    // Flags: exact layout (every block at its place on the page image), black separators from
    // separator blocks, hyperlinks in the hyperlink colour. Others are kept and not read.
    enum TFlags : uint32_t { RF_Exact = 0x8000000, RF_Separators = 0x80000, RF_HyperlinkColor = 0x800000 };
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
    // Deletes the ranges (each of one rendered text) and the pictures' blocks as one undo step.
    virtual void DeleteTextRanges(const PObj::CArray<CTextDeleteRange>& ranges,
                                  const PObj::CArray<PObj::CPtr<IRenderedPicture>>& pictures) = 0;
    virtual bool IsSeparator(wchar_t c) const = 0;
    virtual uint32_t DirectionToFontFlag(int direction) const = 0;
    ~ITextSupport() override {}
};

}  // namespace TextRendering
