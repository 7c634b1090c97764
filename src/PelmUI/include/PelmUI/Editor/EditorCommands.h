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
class CFeedbackCursor;
class IAbstractText;
class IParagraphParams;
class IFontFormatting;
class CEditorParagraph;
class ITableCell;
class ITableBlock;

// --- activation and caret placement ---------------------------------------------------------------

// Places the caret at the character under a point of the page image in a layout block.
class PELM_EXPORT CActivateAtPointCommand : public CDefaultEditorCommand {
public:
    CActivateAtPointCommand(const IBlock* block, const PObj::CPoint& imagePoint, const ITextStorage* storage)
        : CDefaultEditorCommand(DM_AllUntilFirstHandled), block(block), imagePoint(imagePoint), storage(storage)
    {
    }

private:
    const IBlock* block;
    PObj::CPoint imagePoint;
    const ITextStorage* storage;
    bool blockReached = false;
};

// Scrolls a layout block (or a cell of a table block) into view.
class PELM_EXPORT CActivateBlockCommand : public CDefaultEditorCommand {
public:
    CActivateBlockCommand(const IBlock* block, const ITableCell* cell)
        : CDefaultEditorCommand(DM_None), block(block), cell(cell)
    {
    }

private:
    const IBlock* block;
    const ITableCell* cell;
};

// Places the range in the topmost (or bottommost) text of the page.
class PELM_EXPORT CPlaceCursorCommand : public CDefaultEditorCommand {
public:
    CPlaceCursorCommand(bool top, CEditorRange* range) : CDefaultEditorCommand(DM_None), top(top), range(range) {}

private:
    bool top;
    CEditorRange* range;
    CEditorText* bestText = nullptr;
    int bestBorder = -1;
};

// Turns an arrow key into the one that moves the caret the same visual way in the text's direction.
class PELM_EXPORT CCorrectArrowKeyCommand : public CDefaultEditorCommand {
public:
    CCorrectArrowKeyCommand(const CEditorRange* range, unsigned key) : CDefaultEditorCommand(DM_Cursor, range), key(key), correctedKey(key) {}
    unsigned GetCorrectedKey() const { return correctedKey; }

private:
    unsigned key;
    unsigned correctedKey;
};

// Selects the whole text part that holds the caret.
class PELM_EXPORT CSelectAllCommand : public CDefaultEditorCommand {
public:
    explicit CSelectAllCommand(CEditorRange* range) : CDefaultEditorCommand(DM_All), range(range) {}

private:
    CEditorRange* range;
};

// Keeps the selection inside one part of the page structure.
class PELM_EXPORT CCorrectSelectionCommand : public CDefaultEditorCommand {
public:
    explicit CCorrectSelectionCommand(CEditorRange* range) : CDefaultEditorCommand(DM_All), range(range) {}

private:
    CEditorRange* range;
};

// --- positions and searches ------------------------------------------------------------------------

// The caret (cursor end) or the anchor of a range as a document position.
class PELM_EXPORT CGetCursorPositionCommand : public CDefaultEditorCommand {
public:
    CGetCursorPositionCommand(const CEditorRange* range, bool cursorEnd, const ITextStorage* storage)
        : CDefaultEditorCommand(cursorEnd ? DM_Cursor : DM_Anchor, range), cursorEnd(cursorEnd), storage(storage)
    {
    }
    const CEditorPosition& GetPosition() const { return position; }

private:
    bool cursorEnd;
    const ITextStorage* storage;
    CEditorPosition position;
};

// A document position as an editor cursor.
class PELM_EXPORT CSetCursorPositionCommand : public CDefaultEditorCommand {
public:
    CSetCursorPositionCommand(const CEditorPosition& target, CEditorCursor* cursor, const ITextStorage* storage)
        : CDefaultEditorCommand(DM_OnlyOneChild), target(target), cursor(cursor), storage(storage)
    {
    }

private:
    CEditorPosition target;
    CEditorCursor* cursor;
    const ITextStorage* storage;
    bool converted = false;
};

// The text item that a page-structure position (a path of child indexes) names.
class PELM_EXPORT CFindEditorTextCommand : public CDefaultEditorCommand {
public:
    explicit CFindEditorTextCommand(const PObj::CArray<int>& position) : CDefaultEditorCommand(DM_OnlyOneChild) { path.Add(position); }
    CEditorText* GetFoundText() const { return foundText; }

private:
    PObj::CArray<int> path;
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

private:
    PObj::CRect band;
    TScrollLinePositionSearchType type;
    int position = 0;
    bool found = false;
};

// --- drag and drop -------------------------------------------------------------------------------------

// The drop caret under a point (render coordinates).
class PELM_EXPORT CUpdateFeedbackCursorCommand : public CDefaultEditorCommand {
public:
    CUpdateFeedbackCursorCommand(const PObj::CPoint& point, CFeedbackCursor* caret, const CScaleSystemX* scale)
        : CDefaultEditorCommand(DM_Point, point), caret(caret), scale(scale)
    {
    }

private:
    CFeedbackCursor* caret;
    const CScaleSystemX* scale;
};

// --- copy, paste and delete ------------------------------------------------------------------------

// The selection as parts of document blocks to copy.
class PELM_EXPORT CCopyCommand : public CDefaultEditorCommand {
public:
    CCopyCommand(const CEditorRange* range, const ITextStorage* storage) : CDefaultEditorCommand(DM_LocalSelection, range), storage(storage) {}

private:
    const ITextStorage* storage;
};

// Inserts a text at the caret, adapting it to the paragraph when asked.
class PELM_EXPORT CPasteTextCommand : public CDefaultEditorCommand {
public:
    CPasteTextCommand(const CEditorRange* range, const IAbstractText* text, bool adapt)
        : CDefaultEditorCommand(DM_Cursor, range), text(text), adapt(adapt)
    {
    }

private:
    const IAbstractText* text;
    bool adapt;
};

// Deletes the selected text and pictures and places the caret.
class PELM_EXPORT CDeleteRangeCommnand : public CDefaultEditorCommand {
public:
    explicit CDeleteRangeCommnand(const CEditorRange* range) : CDefaultEditorCommand(DM_LocalSelection, range) {}
};

// --- formatting ------------------------------------------------------------------------------------

class PELM_EXPORT CSetCharParamsCommand : public CDefaultEditorCommand {
public:
    CSetCharParamsCommand(const ICharParams* params, uint32_t mask, uint32_t fontMask, const CEditorRange* range)
        : CDefaultEditorCommand(DM_LocalSelection, range), params(params), mask(mask), fontMask(fontMask)
    {
    }

private:
    const ICharParams* params;
    uint32_t mask, fontMask;
};

class PELM_EXPORT CSetParagraphParamsCommand : public CDefaultEditorCommand {
public:
    CSetParagraphParamsCommand(const IParagraphParams* params, uint32_t mask, const CEditorRange* range)
        : CDefaultEditorCommand(DM_LocalSelection, range), params(params), mask(mask)
    {
    }
    // The alignment was mirrored for a right-to-left paragraph.
    bool NeedToUpdateCurrentParams() const { return alignmentMirrored; }

private:
    const IParagraphParams* params;
    uint32_t mask;
    bool alignmentMirrored = false;
};

// One step larger or smaller along the font-size table.
class PELM_EXPORT CAdjustFontSizeCommand : public CDefaultEditorCommand {
public:
    CAdjustFontSizeCommand(const CEditorRange* range, bool increase) : CDefaultEditorCommand(DM_LocalSelection, range), increase(increase) {}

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
};

// The background colour behind an item: its own, an enclosing block's, cell's or incut's, else the
// settings' background.
class PELM_EXPORT CGetParentBackgroundColorCommand : public CDefaultEditorCommand {
public:
    explicit CGetParentBackgroundColorCommand(const IEditorViewSettings* settings) : CDefaultEditorCommand(DM_Parent), settings(settings) {}
    uint32_t GetBackgroundColor() const { return color; }

private:
    const IEditorViewSettings* settings;
    uint32_t color = 0;
};

// The bounding area of what is printed (render coordinates).
class PELM_EXPORT CGetRequiredPrintAreaCommand : public CDefaultEditorCommand {
public:
    CGetRequiredPrintAreaCommand() : CDefaultEditorCommand(DM_All) {}
    PObj::CRect GetRequiredPrintArea() const { return area; }

private:
    PObj::CRect area;
};

// --- spelling and languages ------------------------------------------------------------------------

class PELM_EXPORT CAddWordToDictionaryCommand : public CDefaultEditorCommand {
public:
    CAddWordToDictionaryCommand(const CEditorRange* range, WEMU::CWindow* parent) : CDefaultEditorCommand(DM_FirstInSelection, range), parent(parent) {}

private:
    WEMU::CWindow* parent;
};

class PELM_EXPORT CAddWordToIgnoreListCommand : public CDefaultEditorCommand {
public:
    explicit CAddWordToIgnoreListCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_FirstInSelection, range) {}
};

class PELM_EXPORT CApplySuggestionCommand : public CDefaultEditorCommand {
public:
    CApplySuggestionCommand(const CEditorRange* range, const PObj::CUnicodeString& suggestion)
        : CDefaultEditorCommand(DM_FirstInSelection, range), suggestion(suggestion)
    {
    }

private:
    PObj::CUnicodeString suggestion;
};

class PELM_EXPORT CGetWordSuggestionsCommand : public CDefaultEditorCommand {
public:
    CGetWordSuggestionsCommand(const CEditorRange* range, int maximum) : CDefaultEditorCommand(DM_FirstInSelection, range), maximum(maximum) {}
    const CEditorStringArray& GetSuggestions() const { return suggestions; }

private:
    int maximum;
    CEditorStringArray suggestions;
};

class PELM_EXPORT CIsSelectionOnUnknownWordCommand : public CDefaultEditorCommand {
public:
    explicit CIsSelectionOnUnknownWordCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_FirstInSelection, range) {}
    bool IsOnUnknownWord() const { return onUnknownWord; }

private:
    bool onUnknownWord = false;
};

class PELM_EXPORT CGetWordLanguageCommand : public CDefaultEditorCommand {
public:
    explicit CGetWordLanguageCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_FirstInSelection, range) {}
    const PObj::CUnicodeString& GetWordLanguage() const { return language; }

private:
    PObj::CUnicodeString language;
};

class PELM_EXPORT CSetWordLanguageCommand : public CDefaultEditorCommand {
public:
    CSetWordLanguageCommand(const CEditorRange* range, const PObj::CUnicodeString& language)
        : CDefaultEditorCommand(DM_FirstInSelection, range), language(language)
    {
    }

private:
    PObj::CUnicodeString language;
};

// Marks paragraphs for a new spelling check: every word, or the given words of a language.
class PELM_EXPORT CRespellWordsCommand : public CDefaultEditorCommand {
public:
    CRespellWordsCommand() : CDefaultEditorCommand(DM_All) {}
    // An empty list is an internal error.
    CRespellWordsCommand(const CEditorStringArray& words, const PObj::CUnicodeString& language);

private:
    CEditorStringArray words;
    PObj::CUnicodeString language;
};

// The languages of the text blocks and paragraphs, each once, in the order first met.
class PELM_EXPORT CGetAllLanguagesCommand : public CDefaultEditorCommand {
public:
    // A null render system is an internal error.
    explicit CGetAllLanguagesCommand(CRenderSystemX* system);
    const CEditorStringArray& GetAllLanguages() const { return languages; }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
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

class PELM_EXPORT CGetHyperlinkInfoCommand : public CDefaultEditorCommand {
public:
    explicit CGetHyperlinkInfoCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_LocalSelection, range) {}
    bool IsFound() const { return found; }

private:
    bool found = false;
};

class PELM_EXPORT CGetToolTipParamsCommand : public CDefaultEditorCommand {
public:
    explicit CGetToolTipParamsCommand(const PObj::CPoint& point) : CDefaultEditorCommand(DM_Point, point) {}
    PObj::CRect GetTipRect() const { return tipRect; }
    const PObj::CUnicodeString& GetTipText() const { return tipText; }
    const PObj::CUnicodeString& GetTipLink() const { return tipLink; }

private:
    PObj::CRect tipRect;
    PObj::CUnicodeString tipText, tipLink;
};

class PELM_EXPORT CIsPointInRunningTitleCommand : public CDefaultEditorCommand {
public:
    explicit CIsPointInRunningTitleCommand(const PObj::CPoint& point) : CDefaultEditorCommand(DM_Point, point) {}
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

class PELM_EXPORT CIsCursorInEditableTextCommand : public CDefaultEditorCommand {
public:
    explicit CIsCursorInEditableTextCommand(const CEditorRange* range) : CDefaultEditorCommand(DM_Cursor, range) {}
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
