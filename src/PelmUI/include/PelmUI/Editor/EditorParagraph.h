// The paragraph item and the text flow that holds paragraphs; the words of a paragraph and the idle
// spelling check over them; pictures that stand in a line of text.
#pragma once

#include <vector>

#include "PObj/Array.h"
#include "PelmUI/SpellAndFind/ParagraphWordSet.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/ImageManager.h"
#include "TextRendering/DirectionTools.h"

class CEditorParagraph;
class ISpellSettings;
namespace WEMU {
class CWindow;
}

// One spelling step over a word set.
class PELM_EXPORT CInlineSpellingChecker {
public:
    // Settings that are no ISpellSettings count as none.
    CInlineSpellingChecker(CParagraphWordSet* words, const PObj::IObject* spellSettings, ISpellingIgnoredWordsStorage* ignored);
    // Checks the first unchecked word (an empty word is correct): true; false when all are checked.
    bool CheckSpelling();
    // The characters whose marks changed ([start, end); empty when start >= end).
    void GetUpdateInterval(int& start, int& end) const
    {
        start = updateStart;
        end = updateEnd;
    }
    void ResetUpdateInterval() { updateStart = updateEnd = 0; }
    // Whether the word (its text) counts as correct: an empty or ignored word, a word of a language
    // not checked against dictionaries, or one the word spelling checker accepts.
    static bool IsWordCorrect(const CParagraphWord& word, const PObj::CUnicodeString& text, const ISpellSettings* settings,
                              ISpellingIgnoredWordsStorage* ignored, const ILanguageDatabase* languages);

    // Both spelling flags set: checked, and found wrong.
    static bool IsWordSpelledAsBad(const CParagraphWord& word);
    // At most maximum corrections of the word at the index (a word not marked wrong is an internal
    // error, then the corrections are looked up all the same).
    void GetSuggestions(int index, int maximum, PObj::CArray<PObj::CUnicodeString>& out) const;
    // Adds the word at the index to the user dictionary of its language; true on success. The
    // dictionary's refusal passes on to the caller.
    bool AddToDictionary(const WEMU::CWindow* parent, int index) const;
    // Clears the checked flag of the words whose text is in the list (ignoring case) and whose
    // language is the one given (any when empty): true when one was marked.
    bool MarkAsNeedToCheckSpelling(const PObj::CArray<PObj::CUnicodeString>& texts, const PObj::CUnicodeString& language);
    // Clears the checked flag of every word: true when the paragraph has words.
    bool MarkAllAsNeedToCheckSpelling();

    // Character attribute of text the user accepted in the interactive spelling check.
    enum : uint32_t { CA_SpellerProofed = 0x20 };

private:
    // Every character of the word carries the speller-proofed mark (rendered paragraphs only).
    bool isProofedBySpeller(const CParagraphWord& word) const;

    CParagraphWordSet* words;
    const ISpellSettings* settings;
    ISpellingIgnoredWordsStorage* ignored;
    int updateStart = 0, updateEnd = 0;
};

// A picture standing in a paragraph's text at a U+FFFC: the part of the page image under its
// rectangle, loaded through the picture manager at the editor's scale.
class PELM_EXPORT CEditorInlinePicture : public IImageManagerPicture,
                                         public Image::IUndoableImageDocumentNotification,
                                         public virtual PObj::IObject {
public:
    CEditorInlinePicture(CEditorItem* owner, const PObj::CRect& rect);
    ~CEditorInlinePicture() override;

    void CreateNewLoad() override;
    int64_t GetCurrentLoad() const override;
    bool IsNeedToLoadPicture() const override { return bitmap == nullptr; }
    void SetPictureLoading(bool value) override { loading = value; }
    bool IsPictureLoading() const override { return loading; }
    bool IsCancelNextPicture() const override { return false; }
    void SetCancelNextPicture(bool cancel) override;
    dispatch_semaphore_s* DispatchSemaphore() const override { return nullptr; }
    void SetDispatchSemaphore(dispatch_semaphore_s*) override {}
    bool FillGetPictureParams(CGetPictureParams& params, bool& large) override;
    void SetPicture(NSBITMAP* picture) override;
    bool SetError(const PObj::CUnicodeString&) override { return false; }

    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* document) override { check(document); }
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document) override { after(document); }
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* document, const Image::IImageModification*) override { check(document); }
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* document, const Image::IImageModification*) override { after(document); }
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* document, Image::TTransformationType) override { check(document); }
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document, Image::TTransformationType) override { after(document); }
    void NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int) override { check(document); }
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document, int) override { after(document); }

    void ReloadPicture(bool reattach);
    // Draws the picture into the rectangle (render units) the line painter gives.
    void Draw(CGContext* context, const PObj::CRect& rect) const;
    PObj::CRect GetRect() const { return rect; }
    bool HasBitmap() const { return bitmap != nullptr; }
    // The image modification of the rectangles: clipped to the page image, scaled to the editor's
    // scale; null for an empty region.
    PObj::CPtr<Image::IImageModification> createImageModification(const PObj::CArray<PObj::CRect>& rects) const;

private:
    void check(Image::IUndoableImageDocument* document) const;
    void after(Image::IUndoableImageDocument* document);
    void dropBitmap();
    bool keepsPictures() const;

    CEditorItem* owner;
    PObj::CPtr<const Image::IImage> image;
    PObj::CPtr<Image::IUndoableImageDocument> document;
    PObj::CRect rect;
    NSBITMAP* bitmap = nullptr;
    bool loading = false;
};

// The item of one rendered paragraph.
class PELM_EXPORT CEditorParagraph : public CEditorDefaultItem, public TextRendering::IRenderedParagraphNotification {
public:
    // The click series shared by all paragraphs: time of the last press (ms), count, point.
    struct CClickInfo {
        uint32_t Time = 0;
        uint32_t Count = 0;
        PObj::CPoint Point;
    };
    static CClickInfo lastClickInfo;
    // The double-click time (ms) and area (render units on either side).
    enum { DoubleClickTime = 500, DoubleClickArea = 60 };

    CEditorParagraph(CRenderSystemX* system, TextRendering::IRenderedText* text, TextRendering::IRenderedParagraph* paragraph);
    ~CEditorParagraph() override;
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
    PObj::CRect GetRenderedRect() const override;
    bool IsRenderedValid() const override;

    void NotifyBeforeRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* paragraph) override;
    void NotifyAfterRenderedParagraphTextChanged(TextRendering::IRenderedParagraph* paragraph) override;
    // A replaced range of the text (removed and inserted counts) and a changed range of attributes.
    void OnReplace(int start, int removed, int inserted);
    void OnChange(int start, int count);

    TextRendering::IRenderedParagraph* Paragraph() const;
    TextRendering::IRenderedText* RenderedText() const { return text.Ptr(); }
    int GetLinesCount() const { return Paragraph()->GetLinesCount(); }
    PObj::CPtr<TextRendering::IRenderedParagraphLine> GetLine(int index) const { return Paragraph()->GetLine(index); }
    int GetLength() const { return Paragraph()->GetLength(); }
    bool IsHidden() const { return false; }
    bool IsRTL() const;
    bool IsReadOnly() const { return Paragraph()->IsReadOnly(); }

    int FindLineIndexBySymbol(int position, bool atLineEnd) const;
    int FindLineIndexByPoint(const PObj::CPoint& point, int* distance = nullptr) const;
    int GetCursorPosition(const CEditorCursor& cursor) const;
    int GetLastAcceptableCursorPosition() const;
    int GetLastAcceptableCursorPositionInLine(int line) const;
    int getNextCursorPosition(int position) const;
    int getPrevCursorPosition(int position) const;
    int getNextCursorPositionByWords(int position) const;
    // The end of the word the position is in, or of the next one (Ctrl+Right); -1 at the end.
    int getNextWordEnd(int position) const;
    int getPrevCursorPositionByWords(int position) const;

    const CParagraphWordSet& ParagraphWordSet() const { return words; }
    CParagraphWordSet& ParagraphWordSet() { return words; }
    bool GetWordBounds(int position, int& start, int& length) const;
    void GetWordAreaBounds(int position, int& start, int& length) const;
    int GetWordIndex(int start, int count) const;
    int GetWordIndex(const CEditorRange* range) const;
    void GetRangeBounds(const CEditorRange* range, int& start, int& count) const;
    void GetAllWords(PObj::CArray<CParagraphWord>& out) const;
    CEditorInlinePicture* GetInlinePicture(int index) const;
    int InlinePicturesCount() const { return static_cast<int>(pictures.size()); }

    void setRange(CEditorRange* range, int start, int count);
    void setCursor(CEditorCursor* cursor, int position);

    // What a rendered line tells, in paragraph positions (the line counts from its first
    // character): its logical attributes, the caret's coordinate along the line before a
    // character, the position nearest a point, and the first character of a glyph group.
    static uint32_t LineAttributes(const TextRendering::IRenderedParagraphLine* line, int position)
    {
        return line->GetLogicalAttributes(position - line->GetFirst());
    }
    static int LinePosition(const TextRendering::IRenderedParagraphLine* line, int position)
    {
        return line->GetPosition(position - line->GetFirst());
    }
    static int LineHit(const TextRendering::IRenderedParagraphLine* line, const PObj::CPoint& point)
    {
        return line->GetFirst() + line->HitTest(point);
    }
    static int GroupFirst(const TextRendering::IRenderedParagraphLine* line, const TextRendering::CGlyphGroup& group)
    {
        return line->GetFirst() + group.First;
    }
    // Geometry of a line, in the line's direction: the caret point on the baseline at
    // the line index (paragraph position), the glyph-group height there, and the region of a run.
    static PObj::CPoint CaretPoint(const TextRendering::IRenderedParagraphLine* line, int position,
                                   TextRendering::CRenderedGlyphGroupHeight& height);
    static void AddRunRegion(const TextRendering::IRenderedParagraphLine* line, int start, int count, Image::IRegion* region);
    static PObj::CRect RunRect(const TextRendering::IRenderedParagraphLine* line, int start, int count);

private:
    // The rendered paragraph, looked up once (drawing and hit tests ask for it very often).
    TextRendering::IRenderedParagraph* rendered = nullptr;
    // Keys.
    bool keydownLeftRight(bool right, bool shift, bool ctrl, CEditorRange* range);
    bool keydownUpDown(bool down, bool shift, bool ctrl, CEditorRange* range);
    bool keydownHomeEnd(bool end, bool shift, bool ctrl, CEditorRange* range);
    bool keydownPage(bool down, bool shift, CEditorRange* range);
    // The caret position Delete and Backspace start from (-1: not in this paragraph); a selection
    // or a read-only text is an internal error.
    int deletionCaret() const;
    bool keydownDelete(bool ctrl);
    bool keydownBack(bool ctrl);
    bool selectionEmptyLeftHere(CEditorRange* range);
    bool selectionEmptyRightHere(CEditorRange* range);
    // Collapses the selection to the given range's left or right end.
    bool collapseHere(CEditorRange* range, bool right);
    bool insertChar(wchar_t c);
    PObj::CPtr<ICharParams> createCharParamsForInsertChar(int position) const;
    int getInsertCharRenderPosition(int position) const;
    // Mouse.
    bool mouseOnLButtonDown(const PObj::CPoint& point, unsigned flags, bool margin);
    bool mouseSingleClickLeft(const PObj::CPoint& point, unsigned flags, bool margin);
    bool mouseDoubleClickLeft(const PObj::CPoint& point, unsigned flags, bool margin);
    bool mouseTripleClickLeft(const PObj::CPoint& point, unsigned flags, bool margin);
    void mouseSelectLine(int line);
    void mouseSelectWord(const PObj::CPoint& point);
    void mouseSelectParagraph();
    void mouseSelectDocument();
    bool mouseSymbolMove(const PObj::CPoint& point);
    bool mouseLineMove(const PObj::CPoint& point);
    bool mouseIsInsideNClick(uint32_t time, const PObj::CPoint& point) const;
    // Caret and range.
    bool selectionIsInside(const CEditorCursor& cursor) const;
    int selectionGetIndex(const CEditorCursor& cursor) const;
    bool correctRange(CEditorRange* range);
    void getRange(CEditorRange* range, bool flag) const;
    void setCurrentBlock(int position) const;
    void correctInlinePicturesOnReplace(int start, int removed, int inserted);
    // Drawing.
    void drawBackground(CGContext* context, const PObj::CRect& clip) const;
    void drawSymbolsBackground(CGContext* context, const PObj::CRect& clip) const;
    void drawErrorRange(CGContext* context) const;
    void drawLayer(CGContext* context, const PObj::CRect& clip, unsigned layer) const;
    void checkSpellingUpdateWords(CInlineSpellingChecker& checker);
    // Text edits through the rendered text, at paragraph positions.
    void deleteChars(int position, int count);
    void insertChars(int position, const PObj::CUnicodeString& chars, const ICharParams* params);
    int paragraphStart() const;

    PObj::CPtr<TextRendering::IRenderedText> text;
    CRenderedParagraphWordSet words;
    PObj::CPoint lastMousePoint;
    std::vector<PObj::CPtr<CEditorInlinePicture>> pictures;
};

class CEditorText;

// Keeps the selection, dropped and error ranges of the editor valid while a text flow's paragraphs
// are inserted, deleted or rewritten: their ends inside the flow become (paragraph, position) pairs
// before the change, move over it and are put back on the rebuilt items afterwards.
class PELM_EXPORT CEditorTextRangesSaver {
public:
    // A null text is an internal error.
    explicit CEditorTextRangesSaver(CEditorText* text);
    void SaveRanges();
    void ResoreRanges() const;
    void CorrectSavedRangesAfterParagraphInsert(int paragraph);
    void CorrectSavedRangesAfterParagraphDelete(int paragraph);
    // The part [start, oldEnd) of the paragraph became [start, newEnd).
    void CorrectSavedRangesAfterParagraphRangeReplace(int paragraph, int start, int newEnd, int oldEnd);

    struct CSavedCursor {
        bool Saved = false;
        int Paragraph = 0;
        int Position = 0;
    };
    struct CSavedRange {
        CSavedCursor Cursor, Anchor;
    };

private:
    template <typename F>
    void forEachSaved(F&& f);
    void saveCursor(CEditorCursor& cursor, CSavedCursor& saved) const;
    void saveRange(CEditorRange& range, CSavedRange& saved) const;
    bool restoreCursor(CEditorCursor& cursor, const CSavedCursor& saved) const;
    void restoreRange(CEditorRange& range, const CSavedRange& saved) const;

    CEditorText* text;
    CSavedRange selection, dropped, error;
};

// The item of a rendered text: one paragraph item per rendered paragraph, kept in step with the
// renderer's notifications; the keys that cross paragraph edges (Backspace and Delete joins, arrows
// turned with the text), the paragraph under a point, and the boxes of bordered paragraph groups.
class PELM_EXPORT CEditorText : public CEditorDefaultItem, public TextRendering::IRenderedTextNotification {
public:
    CEditorText(CRenderSystemX* system, TextRendering::IRenderedText* text);
    ~CEditorText() override;
    void Create();
    void Delete() override;
    TextRendering::IRenderedText* RenderedText() const { return text.Ptr(); }
    TextRendering::IRenderedText* Text() const { return text.Ptr(); }
    CEditorParagraph* ParagraphItem(int index);

    void Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const override;
    bool OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range) override;
    bool OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside) override;
    CEditorItem* FindItemByPoint(const PObj::CPoint& point) override;
    PObj::CRect GetRenderedRect() const override;
    bool IsRenderedValid() const override;

    // The cursor as (paragraph, character) of this text; a cursor on the text itself is its start
    // (index 0) or its end (0x7FFFFFFF).
    TextRendering::CTextPos GetCursorPosition(const CEditorCursor& cursor) const;
    // An arrow key turned so that it moves the caret the same way on screen in text of the direction.
    static unsigned CorrectArrowKey(unsigned key, int direction);

    void NotifyBeforeRenderedParagraphDelete(TextRendering::IRenderedText* text, int index, int count) override;
    void NotifyAfterRenderedParagraphDelete(TextRendering::IRenderedText* text, int index, int count) override;
    void NotifyBeforeRenderedParagraphInsert(TextRendering::IRenderedText* text, int index, int count) override;
    void NotifyAfterRenderedParagraphInsert(TextRendering::IRenderedText* text, int index, int count) override;
    void NotifyBeforeRenderedParagraphRangeReplace(TextRendering::IRenderedText* text, int paragraph, int start, int oldEnd, int newEnd) override;
    void NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText* text, int paragraph, int start, int oldEnd, int newEnd) override;
    void NotifyBeforeRenderedParagraphRangeChange(TextRendering::IRenderedText* text, int paragraph, int start, int end) override;
    void NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText* text, int paragraph, int start, int end) override;

private:
    void build();
    void checkSender(const TextRendering::IRenderedText* sender) const;
    void beforeStructureChange();
    void afterStructureChange();
    int textDirection() const;
    bool backspaceRule(bool shift, bool control, CEditorRange* range);
    bool deleteRule(bool shift, bool control, CEditorRange* range);
    bool deleteSelection();
    void deleteTextRange(const TextRendering::CTextPos& from, const TextRendering::CTextPos& to);
    void drawParagraphBoxes(CGContext* context) const;
    void drawBox(CGContext* context, int first, int count, uint32_t flags) const;

    PObj::CPtr<TextRendering::IRenderedText> text;
    CEditorTextRangesSaver saver;
    // Structural changes announced and not yet completed (the renderer announces a batch of changes
    // before it completes any of them).
    int pendingChanges = 0;
};
