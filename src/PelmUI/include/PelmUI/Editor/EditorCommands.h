// The editor's commands over the item tree, each with its walk, its inputs and its results. The
// picture reload, word refresh, anchor-to-line and active-chain commands live with the render system
// (RenderSystem.h). A command whose item handling is not in place yet walks by its method, acts on no
// item and keeps the results it starts with (see README.md).
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "Toolset/Web/Interval.h"

#include <memory>
#include <vector>

class CEditorText;
class CEditorTable;
class CEditorPicture;
class CFeedbackCursor;
class IAbstractText;
class IPageElement;
class IParagraphParams;
class IFontFormatting;
class CEditorParagraph;
struct CHyperlinkManagerParams;
class ITableCell;
class ITableBlock;

// --- activation and caret placement ---------------------------------------------------------------

// Places the caret at the recognised character under a point of the page image in a layout block
// (a cell's block when the point lies in a cell of a table block).
class PELM_EXPORT CActivateAtPointCommand : public CDefaultEditorCommand {
public:
    // A missing block or text storage is an internal error.
    CActivateAtPointCommand(const IBlock* block, const PObj::CPoint& imagePoint, const ITextStorage* storage);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    bool executeOnBlock(CEditorItem* item, TextRendering::IBlock* rendered);
    bool executeOnPageStructure(CEditorItem* item);
    bool executeOnParagraph(CEditorParagraph* paragraph);
    CEditorText* findText(CEditorItem* structure, const IPageElement* element, bool withPosition) const;

    const IBlock* block;
    PObj::CPoint imagePoint;
    const ITextStorage* storage;
    bool blockReached = false;
};

// Scrolls a layout block (or a cell of a table block) into view; only on the exact page.
class PELM_EXPORT CActivateBlockCommand : public CDefaultEditorCommand {
public:
    // A missing block is an internal error.
    CActivateBlockCommand(const IBlock* block, const ITableCell* cell);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    const IBlock* block;
    const ITableCell* cell;
};

// Places the range in the topmost (or bottommost) text of the page.
class PELM_EXPORT CPlaceCursorCommand : public CDefaultEditorCommand {
public:
    CPlaceCursorCommand(bool top, CEditorRange* range) : CDefaultEditorCommand(DM_None), top(top), range(range) {}

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    int border(const CEditorItem* item) const;
    // Negative when the border is better than the best so far.
    int compare(int value) const;

    bool top;
    CEditorRange* range;
    CEditorText* bestText = nullptr;
    int bestBorder = -1;
};

// Turns an arrow key into the one that moves the caret the same visual way in a right-to-left
// paragraph.
class PELM_EXPORT CCorrectArrowKeyCommand : public CDefaultEditorCommand {
public:
    CCorrectArrowKeyCommand(const CEditorRange* range, unsigned key) : CDefaultEditorCommand(DM_Cursor, range), key(key), correctedKey(key) {}
    unsigned GetCorrectedKey() const { return correctedKey; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    unsigned key;
    unsigned correctedKey;
};

// Selects the whole text part that holds the caret.
class PELM_EXPORT CSelectAllCommand : public CDefaultEditorCommand {
public:
    // A missing range is an internal error.
    explicit CSelectAllCommand(CEditorRange* range);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    CEditorRange* range;
    CEditorItem* start = nullptr;
};

// Keeps the selection inside one part of the page structure.
class PELM_EXPORT CCorrectSelectionCommand : public CDefaultEditorCommand {
public:
    // A missing range is an internal error.
    explicit CCorrectSelectionCommand(CEditorRange* range);

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CEditorRange* range;
};

// --- positions and searches ------------------------------------------------------------------------

// The caret (cursor end) or the anchor of a range as a document position.
class PELM_EXPORT CGetCursorPositionCommand : public CDefaultEditorCommand {
public:
    CGetCursorPositionCommand(const CEditorRange* range, bool cursorEnd, const ITextStorage* storage)
        : CDefaultEditorCommand(cursorEnd ? DM_Cursor : DM_Anchor, range), range(range), cursorEnd(cursorEnd), storage(storage)
    {
    }
    const CEditorPosition& GetPosition() const { return position; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool executeOnText(CEditorText* text);

    const CEditorRange* range;
    bool cursorEnd;
    const ITextStorage* storage;
    CEditorPosition position;
};

// A document position as an editor cursor.
class PELM_EXPORT CSetCursorPositionCommand : public CDefaultEditorCommand {
public:
    // A missing cursor is an internal error.
    CSetCursorPositionCommand(const CEditorPosition& target, CEditorCursor* cursor, const ITextStorage* storage);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool convert(CEditorItem* structure);
    bool placeOnText(CEditorText* text);

    CEditorPosition target;
    CEditorCursor* cursor;
    const ITextStorage* storage;
    bool converted = false;
    TextRendering::CRenderedPageStructutePosition structurePosition;
};

// The text item that a page-structure position (a path of child indexes) names.
class PELM_EXPORT CFindEditorTextCommand : public CDefaultEditorCommand {
public:
    explicit CFindEditorTextCommand(const TextRendering::CRenderedPageStructutePosition& position)
        : CDefaultEditorCommand(DM_OnlyOneChild), position(position)
    {
    }
    CEditorText* GetFoundText() const { return foundText; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool child(CEditorItem* item, int index);

    TextRendering::CRenderedPageStructutePosition position;
    CEditorText* foundText = nullptr;
};

// Which edge of a line the line and page scrolling look for.
enum TScrollLinePositionSearchType : int {
    SLP_LineUp = 0,    // top, the greater
    SLP_PageUp = 1,    // top, the smaller
    SLP_PageDown = 2,  // bottom, the greater
    SLP_LineDown = 3,  // bottom, the smaller
};

// The line edge nearest to a band of the view (render coordinates).
class PELM_EXPORT CFindScrollLinePositionCommand : public CDefaultEditorCommand {
public:
    CFindScrollLinePositionCommand(const PObj::CRect& band, TScrollLinePositionSearchType type)
        : CDefaultEditorCommand(DM_All), band(band), type(type)
    {
    }
    int GetPosition() const { return position; }
    bool IsFound() const { return found; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    void offer(const PObj::CRect& rect);

    PObj::CRect band;
    TScrollLinePositionSearchType type;
    int position = 0;
    bool found = false;
};

// --- drag and drop -------------------------------------------------------------------------------------

// The drop caret under a point (render coordinates): the paragraph position under it and the caret
// bar there (visible units). False when no paragraph lies under the point.
class PELM_EXPORT CUpdateFeedbackCursorCommand : public CDefaultEditorCommand {
public:
    // A missing caret or scale system is an internal error.
    CUpdateFeedbackCursorCommand(const PObj::CPoint& point, CFeedbackCursor* caret, const CScaleSystemX* scale);

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CFeedbackCursor* caret;
    const CScaleSystemX* scale;
};

// --- copy, paste and delete ------------------------------------------------------------------------

// The selection as parts of document blocks to copy: stretches of block texts, and for a selection of
// several table cells the table block with the cells' grid rectangle. Changes nothing.
class PELM_EXPORT CCopyCommand : public CDefaultEditorCommand {
public:
    CCopyCommand(const CEditorRange* range, const ITextStorage* storage) : CDefaultEditorCommand(DM_LocalSelection, range), storage(storage) {}
    const PObj::CArray<Export::CBlockPartForExport>& GetParts() const { return parts; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool textRule(CEditorText* text);
    bool tableRule(CEditorTable* table);
    // The document position of a place of the text (false when it has none).
    bool convert(CEditorText* text, const TextRendering::CTextPos& place, CEditorPosition& position) const;
    // Adds the part from start to the end of start's text.
    void closeAtTextEnd(const CEditorPosition& start);
    void addPart(const CEditorPosition& start, const CEditorPosition& end);

    const ITextStorage* storage;
    PObj::CArray<Export::CBlockPartForExport> parts;
};

// Inserts a text at the caret, adapting it to the paragraph when asked: the paragraph's parameters
// and style, the character parameters at the caret without recognition marks.
class PELM_EXPORT CPasteTextCommand : public CDefaultEditorCommand {
public:
    CPasteTextCommand(const CEditorRange* range, const IAbstractText* text, bool adapt)
        : CDefaultEditorCommand(DM_Cursor, range), text(text), adapt(adapt)
    {
    }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    bool paragraphRule(CEditorParagraph* paragraph);

    const IAbstractText* text;
    bool adapt;
};

// Deletes the selected text of every editable text flow (and the selected pictures outside table
// cells when asked) in one step of the renderer's text support, then puts the caret where the
// deletion began.
class PELM_EXPORT CDeleteRangeCommnand : public CDefaultEditorCommand {
public:
    // A null render system is an internal error. The range is collapsed afterwards.
    CDeleteRangeCommnand(CEditorRange* range, bool includePictures, CRenderSystemX* system);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool textRule(CEditorText* text);
    bool pictureRule(CEditorPicture* picture);
    // A caret past the end of what stayed is clamped to the last paragraph and its length.
    void correctCaret();

    bool includePictures;
    CEditorRange* range;
    CRenderSystemX* system;
    PObj::CArray<TextRendering::CTextDeleteRange> texts;
    PObj::CArray<PObj::CPtr<TextRendering::IRenderedPicture>> pictures;
    CEditorPosition caret;
};

// --- formatting ------------------------------------------------------------------------------------

// Character parameters under two masks applied to the selected stretch of each paragraph; at a caret
// to the word around it (not at its start), a style to the whole paragraph. False when nothing
// changed (the masks then wait for the next typed character).
class PELM_EXPORT CSetCharParamsCommand : public CDefaultEditorCommand {
public:
    // Null parameters or two zero masks are internal errors.
    CSetCharParamsCommand(const ICharParams* params, uint32_t mask, uint32_t fontMask, const CEditorRange* range);

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    const ICharParams* params;
    uint32_t mask, fontMask;
};

// Paragraph parameters under a mask applied to every selected paragraph; a change of direction
// mirrors a left or right alignment.
class PELM_EXPORT CSetParagraphParamsCommand : public CDefaultEditorCommand {
public:
    // Null parameters are an internal error.
    CSetParagraphParamsCommand(const IParagraphParams* params, uint32_t mask, const CEditorRange* range);
    // The alignment was mirrored for a right-to-left paragraph.
    bool NeedToUpdateCurrentParams() const { return alignmentMirrored; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    const IParagraphParams* params;
    uint32_t mask;
    bool alignmentMirrored = false;
};

// One step larger or smaller along the font-size table.
class PELM_EXPORT CAdjustFontSizeCommand : public CDefaultEditorCommand {
public:
    CAdjustFontSizeCommand(const CEditorRange* range, bool increase) : CDefaultEditorCommand(DM_LocalSelection, range), increase(increase) {}

protected:
    // Each run of equal size in the selected stretch (or the word at a caret) one step along the
    // font-size table.
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool) override { return true; }

private:
    bool increase;
};

// Split cells (0), merge cells (1) or merge rows (2) of the selected tables: the walk collects each
// selected table with its selected block of cells, then each is changed in the order collected.
class PELM_EXPORT CTableCellsModifyCommand : public CDefaultEditorCommand {
public:
    enum TTableModifyType : int { TMT_SplitCells = 0, TMT_MergeCells = 1, TMT_MergeRows = 2 };
    struct CTableToModify {
        PObj::CPtr<ITableBlock> TableBlock;
        PObj::CRect Cells;
    };
    // A null render system is an internal error.
    CTableCellsModifyCommand(const CEditorRange* range, int type, CRenderSystemX* system);
    const PObj::CArray<CTableToModify>& Tables() const { return tables; }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    void modify(const CTableToModify& table) const;

    int type;
    CRenderSystemX* system;
    PObj::CArray<CTableToModify> tables;
};

// --- selection queries -----------------------------------------------------------------------------

// The character, paragraph and table parameters of the selection.
class PELM_EXPORT CGetSelectionCurrentParamsCommand : public CDefaultEditorCommand {
public:
    explicit CGetSelectionCurrentParamsCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_LocalSelection, range) {}
    const CEditorSelectionCurrentParams& GetSelectionCurrentParams() const { return selection; }
    const CEditorCharCurrentParams& GetCharCurrentParams() const { return chars; }
    const CEditorParagraphCurrentParams& GetParagraphCurrentParams() const { return paragraphs; }
    const CEditorTableCurrentParams& GetTableCurrentParams() const { return tables; }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    bool tableRule(CEditorItem* item);
    bool paragraphRule(CEditorParagraph* paragraph);
    void takeParagraph(CEditorParagraph* paragraph);
    void takeCharacters(CEditorParagraph* paragraph, int start, int length);
    static PObj::CRect letterRect(const CEditorParagraph* paragraph, int position);

    CEditorSelectionCurrentParams selection;
    CEditorCharCurrentParams chars;
    CEditorParagraphCurrentParams paragraphs;
    CEditorTableCurrentParams tables;
};

// The background colour behind an item: its own, an enclosing block's, cell's or incut's, else the
// settings' background.
class PELM_EXPORT CGetParentBackgroundColorCommand : public CDefaultEditorCommand {
public:
    // Null settings are an internal error.
    explicit CGetParentBackgroundColorCommand(const IEditorViewSettings* settings);
    uint32_t GetBackgroundColor() const { return color; }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    const IEditorViewSettings* settings;
    uint32_t color = 0;
};

// The bounding area of what is printed (render coordinates).
class PELM_EXPORT CGetRequiredPrintAreaCommand : public CDefaultEditorCommand {
public:
    CGetRequiredPrintAreaCommand() : CDefaultEditorCommand(DM_All) {}
    PObj::CRect GetRequiredPrintArea() const { return area; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    // Lines, tables and pictures, each kept inside the printable bound of what encloses it.
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool) override { return true; }

private:
    void add(const PObj::CRect& rect);

    PObj::CRect area;
};

// --- spelling and languages ------------------------------------------------------------------------

// The base of the commands that act on the word at the selection: a paragraph goes to the command's
// paragraph handler with its part of the selection, every other item walks on.
class PELM_EXPORT CSelectedWordCommand : public CDefaultEditorCommand {
public:
    explicit CSelectedWordCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_FirstInSelection, range) {}

protected:
    bool ExecuteOnItem(CEditorItem* item) override;
    // The paragraph and the index of the word at the local range (-1: none).
    virtual bool executeOnWord(CEditorParagraph* paragraph, int index) = 0;
};

class PELM_EXPORT CAddWordToDictionaryCommand : public CSelectedWordCommand {
public:
    CAddWordToDictionaryCommand(const CEditorRange* range, const WEMU::CWindow* parent) : CSelectedWordCommand(range), parent(parent) {}

protected:
    bool ExecuteOnItem(CEditorItem* item) override;
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;

private:
    const WEMU::CWindow* parent;
};

class PELM_EXPORT CAddWordToIgnoreListCommand : public CSelectedWordCommand {
public:
    explicit CAddWordToIgnoreListCommand(const CEditorRange* range) : CSelectedWordCommand(range) {}

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;
};

// Replaces the word by a suggestion: each new character takes the formatting of the old character
// at its place (the last old one for the surplus), without the recognition marks.
class PELM_EXPORT CApplySuggestionCommand : public CSelectedWordCommand {
public:
    CApplySuggestionCommand(const CEditorRange* range, const PObj::CUnicodeString& suggestion) : CSelectedWordCommand(range), suggestion(suggestion) {}

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;

private:
    PObj::CUnicodeString suggestion;
};

class PELM_EXPORT CGetWordSuggestionsCommand : public CSelectedWordCommand {
public:
    CGetWordSuggestionsCommand(const CEditorRange* range, int maximum) : CSelectedWordCommand(range), maximum(maximum) {}
    const CEditorStringArray& GetSuggestions() const { return suggestions; }

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;

private:
    int maximum;
    CEditorStringArray suggestions;
};

class PELM_EXPORT CIsSelectionOnUnknownWordCommand : public CSelectedWordCommand {
public:
    explicit CIsSelectionOnUnknownWordCommand(const CEditorRange* range) : CSelectedWordCommand(range) {}
    bool IsOnUnknownWord() const { return onUnknownWord; }

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;
    bool AfterExecute(bool handled) override;

private:
    bool onUnknownWord = false;
};

class PELM_EXPORT CGetWordLanguageCommand : public CSelectedWordCommand {
public:
    explicit CGetWordLanguageCommand(const CEditorRange* range) : CSelectedWordCommand(range) {}
    const PObj::CUnicodeString& GetWordLanguage() const { return language; }
    const PObj::CUnicodeString& WordLanguage() const { return language; }

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;

private:
    PObj::CUnicodeString language;
};

class PELM_EXPORT CSetWordLanguageCommand : public CSelectedWordCommand {
public:
    CSetWordLanguageCommand(const CEditorRange* range, const PObj::CUnicodeString& language) : CSelectedWordCommand(range), language(language) {}

protected:
    bool executeOnWord(CEditorParagraph* paragraph, int index) override;

private:
    PObj::CUnicodeString language;
};

// Marks paragraphs for a new spelling check: every word, or the given words of a language.
class PELM_EXPORT CRespellWordsCommand : public CDefaultEditorCommand {
public:
    CRespellWordsCommand() : CDefaultEditorCommand(DM_All) {}
    // An empty list is an internal error.
    CRespellWordsCommand(const CEditorStringArray& words, const PObj::CUnicodeString& language);

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CEditorStringArray words;
    PObj::CUnicodeString language;
};

// The languages of the text blocks (a group language as its members) and of the paragraphs' characters
// (their internal names), each once, in the order first met.
class PELM_EXPORT CGetAllLanguagesCommand : public CDefaultEditorCommand {
public:
    // A null render system is an internal error.
    explicit CGetAllLanguagesCommand(CRenderSystemX* system);
    const CEditorStringArray& GetAllLanguages() const { return languages; }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    void addLanguage(const PObj::CUnicodeString& name);

    CRenderSystemX* system;
    CEditorStringArray languages;
};

// --- recognition variants ------------------------------------------------------------------------

class PELM_EXPORT CGetSymbolRecognitionInfoCommand : public CDefaultEditorCommand {
public:
    CGetSymbolRecognitionInfoCommand(const CEditorRange* range, CEditorSymbolImageInfo* info)
        : CDefaultEditorCommand(DM_FirstInSelection, range), info(info)
    {
    }
    const CEditorStringArray& RecognitionVariants() const { return variants; }

protected:
    // Variants for one to three characters of one line in languages read by letter variants.
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CEditorStringArray variants;
    CEditorSymbolImageInfo* info;
};

class PELM_EXPORT CApplySymbolRecognitionVariantCommand : public CDefaultEditorCommand {
public:
    CApplySymbolRecognitionVariantCommand(const CEditorRange* range, wchar_t symbol, const PObj::CUnicodeString& font)
        : CDefaultEditorCommand(DM_FirstInSelection, range), symbol(symbol), font(font)
    {
    }

    // The font of the formatting has a glyph for the symbol.
    static bool canDisplaySymbol(wchar_t symbol, const IFontFormatting* formatting);

protected:
    // The selected characters (a trailing line break left out) become the symbol, in the first
    // one's formatting without recognition marks.
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    void replaceTextIntervalWithSymbol(CEditorParagraph* paragraph, int start, int count);

    wchar_t symbol;
    PObj::CUnicodeString font;
};

// --- hyperlinks, tool tips and styles ------------------------------------------------------------

// The hyperlink at the selection, into the caller's record (given empty): a caret gives the link
// there or else its word; a link the range touches widens it to the whole link; a second link or a
// second paragraph makes the data invalid.
class PELM_EXPORT CGetHyperlinkInfoCommand : public CDefaultEditorCommand {
public:
    CGetHyperlinkInfoCommand(const CEditorRange* range, CHyperlinkManagerParams& data)
        : CDefaultEditorCommand(DM_LocalSelection, range), data(data)
    {
    }
    bool IsFound() const { return found; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    void getHyperlinkBounds(CEditorParagraph* paragraph, int& start, int& count) const;
    void fillHyperlinkParams(CEditorParagraph* paragraph, int start, int count);

    CHyperlinkManagerParams& data;
    bool found = false;
};

// The tool tip under a point (render units): a running title's, a running-title text's or a
// hyperlink's; Execute answers whether one was found.
class PELM_EXPORT CGetToolTipParamsCommand : public CDefaultEditorCommand {
public:
    explicit CGetToolTipParamsCommand(const PObj::CPoint& point) : CDefaultEditorCommand(DM_Point, point) {}
    PObj::CRect GetTipRect() const { return tipRect; }
    const PObj::CUnicodeString& GetTipText() const { return tipText; }
    const PObj::CUnicodeString& GetTipLink() const { return tipLink; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    // A running title's tip, a running-title text's, a hyperlink's under the point.
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool) override { return !tipRect.IsRectEmpty(); }

private:
    void hyperlinkTip(CEditorParagraph* paragraph);

    PObj::CRect tipRect;
    PObj::CUnicodeString tipText, tipLink;
};

// Whether a point (render units) lies in a page header or footer: a running-title item under it,
// a title drawn as a hidden region, or a block's running titles.
class PELM_EXPORT CIsPointInRunningTitleCommand : public CDefaultEditorCommand {
public:
    explicit CIsPointInRunningTitleCommand(const PObj::CPoint& point) : CDefaultEditorCommand(DM_Point, point) {}

protected:
    bool ExecuteOnItem(CEditorItem* item) override;
};

// The area (render units) covered by text of one paragraph style: the whole page, or the selection.
// A character's style is named by the string form of the style id it carries.
class PELM_EXPORT CGetParagraphStyleRegionCommand : public CDefaultEditorCommand {
public:
    explicit CGetParagraphStyleRegionCommand(const PObj::CUnicodeString& styleId);
    CGetParagraphStyleRegionCommand(const PObj::CUnicodeString& styleId, const CEditorRange* range);
    Image::IRegion* GetRegion() const { return region.Ptr(); }
    // The name of a character's style as the command compares it (empty for no style).
    static PObj::CUnicodeString StyleIdString(const ICharParams* params);

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool addParagraph(CEditorParagraph* paragraph);

    PObj::CUnicodeString styleId;
    PObj::CPtr<Image::IRegion> region;
    PObj::CPtr<ICharParams> charParams;
};

// The caret stands in editable text: the first text flow on its branch, from the root down, is not
// read-only. A range without both ends answers false.
class PELM_EXPORT CIsCursorInEditableTextCommand : public CDefaultEditorCommand {
public:
    explicit CIsCursorInEditableTextCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_Cursor, range) {}
    bool IsInText() const { return inText; }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool inText = false;
};

// --- redaction -------------------------------------------------------------------------------------

// Redaction blacks out text and the page image under it. The image is painted first, through the
// host, so that a failure there leaves the text as it is; then the text is rewritten. Without a host
// nothing changes. Either failure raises a check error the user sees.
class PELM_EXPORT CTextRedactionCommand : public CDefaultEditorCommand {
public:
    struct CParagraphInterval {
        PObj::CPtr<TextRendering::IRenderedParagraph> Paragraph;
        CInterval Interval;
    };
    CTextRedactionCommand(CGContext* context, const CEditorRange* range, uint32_t color, IEditorViewHelperCallback* host)
        : CDefaultEditorCommand(DM_LocalSelection, range), context(context), color(color), host(host)
    {
    }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    CGContext* context;
    uint32_t color;
    IEditorViewHelperCallback* host;
    PObj::CArray<CParagraphInterval> intervals;
};

class PELM_EXPORT CRectRedactionCommand : public CDefaultEditorCommand {
public:
    struct CParagraphInterval {
        PObj::CPtr<TextRendering::IRenderedParagraph> Paragraph;
        PObj::CArray<CInterval> Intervals;
    };
    CRectRedactionCommand(CGContext* context, const PObj::CRect& rect, uint32_t color, IEditorViewHelperCallback* host)
        : CDefaultEditorCommand(DM_None), context(context), rect(rect), color(color), host(host)
    {
    }
    // The page-image area the pictures under the rectangle gave (after a run).
    const Image::IRegion* PictureRegion() const { return pictureRegion.Ptr(); }

protected:
    bool BeforeExecute(CEditorItem* start) override;
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    bool paragraphTest(CEditorParagraph* paragraph);
    bool pictureTest(CEditorItem* picture);

    CGContext* context;
    PObj::CRect rect;
    uint32_t color;
    IEditorViewHelperCallback* host;
    PObj::CPtr<Image::IRegion> pictureRegion;
    std::vector<std::unique_ptr<CParagraphInterval>> intervals;
};
