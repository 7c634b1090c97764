// The text editor's render system and its subsystems as the item tree reaches them: the link every
// item holds, editor cursors and ranges, the scale, viewport, selection and drop subsystems, and the
// hub that owns the renderer and the root item of one page or text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Engine/Text.h"
#include "Image/ImageLibrary.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Rational.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/EditorPosition.h"
#include "PelmUI/Editor/EditorView.h"
#include "TextRendering/Renderer.h"

class CRenderSystemX;
class CEditorItem;
class CEditorParagraph;
class CScaleSystemX;
class CViewportSystem;
class CSelectionSystem;
class CDragDropSystem;
class IEditorViewSettings;
class ISpellingIgnoredWordsStorage;
class ILanguageDatabase;
class CBaseToInternalLanguageNameCache;
class IUndoStack;
class ILayout;
class IBlock;
class IPageStructure;
class NSCursorWrapper;
typedef NSCursorWrapper* HCURSOR;

// The link of an item or subsystem to its render system.
class PELM_EXPORT CRenderSystemLink {
public:
    CRenderSystemLink() = default;
    ~CRenderSystemLink();
    CRenderSystemLink(const CRenderSystemLink&) = delete;
    CRenderSystemLink& operator=(const CRenderSystemLink&) = delete;

    // A null render system or an attached link is an internal error.
    void AttachRenderSystemLink(CRenderSystemX* system);
    // A detached link is an internal error.
    void DetachRenderSystemLink();
    bool HasRenderSystem() const { return system != nullptr; }

    // Each reports an internal error on a detached link.
    CRenderSystemX* RenderSystem() const;
    CScaleSystemX* ScaleSystem() const;
    CViewportSystem* ViewportSystem() const;
    CSelectionSystem* SelectionSystem() const;
    CDragDropSystem* DragDropSystem() const;
    IEditorViewSettings* EditorSettings() const;
    const IEditorViewStaticConfig* EditorStaticConfig() const;
    IUndoStack* UndoStack() const;
    CEditorItem* Tree() const;

private:
    CRenderSystemX* system = nullptr;
};

// An end of an editor range: an item and an index (-1 not set, 0 before the first position,
// 0x7FFFFFFF after the last).
class PELM_EXPORT CEditorCursor {
public:
    enum : int { NotSet = -1, End = 0x7FFFFFFF };
    CEditorItem* GetItem() const { return item; }
    int GetIndex() const { return index; }
    // The index must be at least 0 or -1 (internal error otherwise).
    void SetLocation(CEditorItem* item, int index);
    void Copy(const CEditorCursor& other) { *this = other; }
    bool IsDefined() const { return item != nullptr && index != NotSet; }
    bool IsSet() const { return IsDefined(); }
    void Reset()
    {
        item = nullptr;
        index = NotSet;
    }
    bool operator==(const CEditorCursor& other) const { return item == other.item && index == other.index; }
    bool operator!=(const CEditorCursor& other) const { return !(*this == other); }

private:
    CEditorItem* item = nullptr;
    int index = NotSet;
};

// A range of the editor: anchor (fixed end) and cursor (moving end), the caret binding point in
// window coordinates with its mask, and the cached caret rectangle and range region (render units),
// which the items' GetCaret and GetRange fill. Two ranges are equal when their ends are.
class PELM_EXPORT CEditorRange {
public:
    enum { BindX = 1, BindY = 2, LineEndAffinity = 4 };
    explicit CEditorRange(const CScaleSystemX* scale = nullptr);
    CEditorRange(const CEditorRange& other);
    CEditorRange& operator=(const CEditorRange& other);

    // Takes the other range's ends, mask and binding point; its region and caret only when they are
    // valid (otherwise this range is left empty and invalid).
    void Copy(const CEditorRange& other);
    // Moves the cursor (and the anchor when asked) and stores the mask.
    void SetLocation(CEditorItem* item, int index, bool moveAnchor, uint32_t mask);
    CEditorCursor& Cursor() { return cursor; }
    const CEditorCursor& Cursor() const { return cursor; }
    CEditorCursor& Anchor() { return anchor; }
    const CEditorCursor& Anchor() const { return anchor; }
    bool IsEmpty() const { return cursor == anchor; }
    bool IsDefined() const { return cursor.IsDefined() && anchor.IsDefined(); }
    bool IsSet() const { return IsDefined(); }
    bool operator==(const CEditorRange& other) const { return anchor == other.anchor && cursor == other.cursor; }
    bool operator!=(const CEditorRange& other) const { return !(*this == other); }
    uint32_t GetCaretBindingMask() const { return mask; }
    void SetCaretBindingMask(uint32_t value) { mask = value; }
    PObj::CPoint GetCaretBindingPoint() const { return bindingPoint; }
    // Changes only the coordinates that the mask allows (window coordinates).
    void SetCaretBindingPoint(const PObj::CPoint& point);
    PObj::CPoint GetCaretBindingPointRender() const;
    // The render point converted to window coordinates; x when mask bit 1 is set, y when bit 2 is.
    void SetCaretBindingPointRender(const PObj::CPoint& point);
    PObj::CRect GetCaretRect() const { return caretRect; }
    void SetCaretRect(const PObj::CRect& rect) { caretRect = rect; }
    Image::IRegion* GetRangeRegion() const { return region.Ptr(); }
    // Marks the cached caret and region stale.
    void Invalidate() { valid = false; }
    bool IsValid() const { return valid; }
    void Validate() { valid = true; }
    // Both ends unset, no region or caret, mask 3, binding point (0, 0), valid.
    void Reset();
    const CScaleSystemX* Scale() const { return scale; }

private:
    const CScaleSystemX* scale;
    CEditorCursor anchor, cursor;
    PObj::CPoint bindingPoint;
    uint32_t mask = 3;
    PObj::CRect caretRect;
    PObj::CPtr<Image::IRegion> region;
    bool valid = true;
};

// Units of the editor: inches, points, hundredths of points, image dots, twips (1/1440 inch) and
// the display's pixels.
class PELM_EXPORT CConvertor {
public:
    // The display's logical resolution.
    explicit CConvertor(int pixelsPerInch = DisplayPixelsPerInch()) : pixelsPerInch(pixelsPerInch) {}
    static int DisplayPixelsPerInch();
    int PixelsPerInch() const { return pixelsPerInch; }

    static int InchesToTwips(int value) { return value * 1440; }
    static int PtsToTwips(int value) { return value * 20; }
    // Truncated toward zero.
    static int CentiPtsToTwips(int value) { return value / 5; }
    static PObj::CSize CentiPtsToTwips(const PObj::CSize& size);
    static int DotsToTwips(int value, int resolution);
    static PObj::CSize DotsToTwips(const PObj::CSize& size, int resolution);
    static PObj::CRect DotsToTwips(const PObj::CRect& rect, int resolution);
    static int TwipsToDots(int value, int resolution);
    static PObj::CSize TwipsToDots(const PObj::CSize& size, int resolution);
    int InchesToPixels(int value) const { return value * pixelsPerInch; }
    int TwipsToPixels(int value) const;
    int DotsToPixels(int value, int resolution) const;

private:
    int pixelsPerInch;
};

// Render units (twips) and visible pixels: the scale is visible pixels per 100 inches of the page.
class PELM_EXPORT CScaleSystemX {
public:
    enum { ScaleBase = 144000 };  // twips per 100 inches

    explicit CScaleSystemX(int scale = ScaleBase) : scale(scale) {}
    // Attaches the link and sets the scale of the percentage given.
    void Create(CRenderSystemX* system, int percent);
    void Delete();
    const CConvertor& Convertor() const { return convertor; }

    int GetScale() const { return scale; }
    // A scale below 1 is an internal error. A new value makes the tree's pictures reload.
    void SetScale(int value);
    PObj::rational GetScaleAsRational() const;
    // Rounded, halves away from zero.
    int GetScalePercentage() const;
    // The scale of the settings for a page of that size (render units).
    void RecalcScale(const PObj::CSize& pageSize);

    int VisibleToRender(int value) const;
    PObj::CPoint VisibleToRender(const PObj::CPoint& point) const;
    PObj::CSize VisibleToRender(const PObj::CSize& size) const;
    PObj::CRect VisibleToRender(const PObj::CRect& rect) const;
    int RenderToVisible(int value) const;
    PObj::CPoint RenderToVisible(const PObj::CPoint& point) const;
    PObj::CSize RenderToVisible(const PObj::CSize& size) const;
    PObj::CRect RenderToVisible(const PObj::CRect& rect) const;
    // The font's size (kept at least 1) and spacing.
    void RenderToVisible(ICharParams* params) const;
    // A rectangle too small for a pixel stays as one pixel when nothing else remains.
    void RenderToVisible(Image::IRegion* region) const;

private:
    int calcHorizontalScale(int pageWidth) const;
    int calcVerticalScale(int pageHeight) const;
    int fit(int window, int page) const;
    PObj::CRect fitWindow() const;

    CRenderSystemLink link;
    CConvertor convertor;
    int scale;
};

// The view's window as the items see it: its screen area in visible coordinates and what they
// invalidate there.
class PELM_EXPORT CViewportSystem {
public:
    explicit CViewportSystem(CRenderSystemX* system) : system(system) {}
    // Cut to the screen area and passed to the window (the invalidation sink).
    void InvalidateRect(const PObj::CRect& visible);
    void Invalidate();
    PObj::CRect GetViewScreenRect() const { return screen; }
    // The screen area in window coordinates (the page is not scrolled here).
    PObj::CRect GetWindowScreenRect() const { return screen; }
    void SetViewScreenRect(const PObj::CRect& rect) { screen = rect; }
    bool IsWindowInScreen(const PObj::CPoint& visible) const { return screen.PtInRect(visible); }
    // The redaction cursor in redaction mode, else the arrow.
    HCURSOR GetDefaultCursor() const;
    // What was invalidated since the last call (visible coordinates), then forgotten.
    PObj::CRect TakeInvalidated();
    // Called with every invalidated rectangle (the window's own invalidation).
    std::function<void(const PObj::CRect&)> OnInvalidate;

private:
    CRenderSystemX* system;
    PObj::CRect screen{0, 0, 1 << 20, 1 << 20};
    PObj::CRect invalidated;
};

// The selection range, the error range and the current character parameters.
class PELM_EXPORT CSelectionSystem {
public:
    explicit CSelectionSystem(CRenderSystemX* system);
    CEditorRange& Range() { return range; }
    CEditorRange& ErrorRange() { return errorRange; }
    bool IsErrorRangeSuspicious() const { return suspicious; }
    void SetErrorRangeSuspicious(bool value) { suspicious = value; }
    // The current character parameters and the masks of their attributes that are set.
    ICharParams* CurrentCharParams(uint32_t& mask, uint32_t& fontMask) const;
    void SetCurrentCharParams(ICharParams* params, uint32_t mask, uint32_t fontMask);
    // With a tree: the active items follow the range, then the root computes range and caret.
    void updateRange();

private:
    CRenderSystemX* system;
    CEditorRange range, errorRange;
    bool suspicious = false;
    PObj::CPtr<ICharParams> charParams;
    uint32_t charMask = 0, charFontMask = 0;
};

class PELM_EXPORT CDragDropSystem {
public:
    explicit CDragDropSystem(const CScaleSystemX* scale) : dropped(scale) {}
    // The range the last drop inserted.
    CEditorRange& DroppedRange() { return dropped; }

private:
    CEditorRange dropped;
};

// How a command walks the item tree from the item it visits.
enum TDispatchMethod : int {
    DM_None = 0,                  // the command's own ExecuteOnItem walks
    DM_LocalSelection = 1,        // every child the local range selects
    DM_Point = 2,                 // the child under the point
    DM_OnlyOneChild = 3,          // the only child
    DM_Cursor = 4,                // down the branch of the range's cursor
    DM_Anchor = 5,                // down the branch of the range's anchor
    DM_OnlyOneSelected = 6,       // the one selected child, nothing when more are selected
    DM_FirstInSelection = 7,      // the first selected child
    DM_All = 8,                   // every child
    DM_Parent = 9,                // the parent
    DM_AllUntilFirstHandled = 10  // the children until one handles the command
};

// An editor command: built with its inputs, run once over the tree with Execute, read through its
// getters. The base walks the tree by the dispatch method; a command recognises the items it acts on
// in its ExecuteOnItem and passes every other item to this class's ExecuteOnItem.
class PELM_EXPORT CDefaultEditorCommand {
public:
    // Methods 0, 3, 8, 9 and 10; another one is an internal error.
    explicit CDefaultEditorCommand(TDispatchMethod method);
    // Method 2 only.
    CDefaultEditorCommand(TDispatchMethod method, const PObj::CPoint& point);
    // Methods 1, 4, 5, 6 and 7.
    CDefaultEditorCommand(TDispatchMethod method, const CEditorRange* range);
    virtual ~CDefaultEditorCommand() {}
    CDefaultEditorCommand(const CDefaultEditorCommand&) = delete;
    CDefaultEditorCommand& operator=(const CDefaultEditorCommand&) = delete;

    // BeforeExecute, then ExecuteOnItem on the start item when it agreed, then AfterExecute.
    bool Execute(CEditorItem* start);
    // The part of the range inside the item being visited.
    const CEditorRange* GetLocalRange() const { return localRange; }
    const PObj::CPoint& GetPoint() const { return point; }
    TDispatchMethod GetDispatchMethod() const { return method; }

protected:
    virtual bool BeforeExecute(CEditorItem* start);
    // The walk by the dispatch method.
    virtual bool ExecuteOnItem(CEditorItem* item);
    virtual bool AfterExecute(bool handled);
    // Visits the child with the local range given, then restores the local range.
    bool executeOnChild(CEditorItem* child, const CEditorRange* range);

private:
    bool dispatchLocalSelection(CEditorItem* item);
    bool dispatchCaret(CEditorItem* item);
    bool dispatchPoint(CEditorItem* item);
    bool dispatchOnlyOneChild(CEditorItem* item);
    bool dispatchCursor(CEditorItem* item, bool anchor);
    bool dispatchOnlyOneSelected(CEditorItem* item);
    bool dispatchFirstInSelection(CEditorItem* item);
    bool dispatchAll(CEditorItem* item);
    bool dispatchParent(CEditorItem* item);
    bool dispatchAllUntilFirstHandled(CEditorItem* item);
    bool needLocalRange() const;

    TDispatchMethod method;
    const CEditorRange* localRange = nullptr;
    PObj::CPoint point;
};

// The active chain follows the selection range's cursor.
class PELM_EXPORT CUpdateActiveItemsCommand : public CDefaultEditorCommand {
public:
    explicit CUpdateActiveItemsCommand(CRenderSystemX* system);

protected:
    // Sets the chain from the range's cursor directly; the walk is not used.
    bool BeforeExecute(CEditorItem* root) override;

private:
    CRenderSystemX* system;
};

// Moves the range's anchor to the beginning (true) or the end of its line in its paragraph.
class PELM_EXPORT CMoveAnchorToLineBeginOrEndCommand : public CDefaultEditorCommand {
public:
    CMoveAnchorToLineBeginOrEndCommand(CEditorRange* range, bool toBegin)
        : CDefaultEditorCommand(DM_Anchor, range), range(range), toBegin(toBegin)
    {
    }

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    CEditorRange* range;
    bool toBegin;
};

// Every inline picture of every paragraph reloads (reattaching when asked).
class PELM_EXPORT CReloadPicturesCommand : public CDefaultEditorCommand {
public:
    explicit CReloadPicturesCommand(bool reattach) : CDefaultEditorCommand(DM_All), reattach(reattach) {}

protected:
    bool ExecuteOnItem(CEditorItem* item) override;

private:
    bool reattach;
};

// Every paragraph's word set follows its text again.
class PELM_EXPORT CUpdateParagraphWordsCommand : public CDefaultEditorCommand {
public:
    CUpdateParagraphWordsCommand() : CDefaultEditorCommand(DM_All) {}

protected:
    // Gathers the paragraphs; the words are updated once the walk has seen them all.
    bool ExecuteOnItem(CEditorItem* item) override;
    bool AfterExecute(bool handled) override;

private:
    PObj::CArray<CEditorParagraph*> paragraphs;
};

// The paragraph style the editor highlights (empty: none) and the two positions that bound its hot
// part; a position counts only when it is set.
struct CStyleHighlightParams {
    PObj::CUnicodeString StyleId;
    CEditorPosition Start, End;
};

// The hub of one page or text shown in the editor.
class PELM_EXPORT CRenderSystemX {
public:
    // 0 none, 1 by characters, 2 by words, 3 by lines, 4 paragraph, 5 document, 6 redaction
    // rectangle.
    enum TSelectionMode : int { SM_None = 0, SM_Symbol = 1, SM_Word = 2, SM_Line = 3, SM_Paragraph = 4, SM_Document = 5, SM_Redaction = 6 };

    explicit CRenderSystemX(IEditorViewSettings* settings);
    ~CRenderSystemX();
    CRenderSystemX(const CRenderSystemX&) = delete;
    CRenderSystemX& operator=(const CRenderSystemX&) = delete;

    // The page data; the text may be null (then the layout is shown), paragraph -1 is the whole
    // text. Builds the tree by the editor mode; a throw leaves no tree.
    void Create(ITextStorage* storage, Image::IUndoableImageDocument* document, IText* text, int paragraph = -1);
    // The page's engine layout, its view for the renderer and the page structure, for the page
    // structure (mode 1) and the exact page (mode 2 without a text). Read by Create.
    void SetPageLayout(::ILayout* layout, TextRendering::ILayout* rendererLayout, IPageStructure* structure);
    ::ILayout* Layout() const { return layout.Ptr(); }
    IPageStructure* PageStructure() const { return pageStructure.Ptr(); }
    // The layout's root holds at least one block.
    bool HasBlocks() const;
    // No blocks, or editor mode 0.
    bool IsFullScreenMessage() const;
    // The engine's block of the id (GUID text); null when none. Looked up in a map of the layout's
    // blocks, made again when an id is missing or its block left the layout.
    ::IBlock* GetBlockById(const PObj::CUnicodeString& id) const;
    // The laid-out page (render units).
    PObj::CSize GetPageSize() const;
    // The width (twips) the renderer lays text out in; 0 is the page's. Read by Create.
    void SetRenderingPageSize(const PObj::CSize& size) { renderingPageSize = size; }
    void Delete();

    CEditorItem* Tree() const { return root; }
    TextRendering::IRenderer* Renderer() const { return renderer.Ptr(); }
    CScaleSystemX* ScaleSystem() { return &scale; }
    const CScaleSystemX* ScaleSystem() const { return &scale; }
    CViewportSystem* ViewportSystem() { return &viewport; }
    CSelectionSystem* SelectionSystem() { return &selection; }
    CDragDropSystem* DragDropSystem() { return &dragDrop; }
    IEditorViewSettings* EditorSettings() const { return settings.Ptr(); }
    // The static configuration of the view (by default the one of a new configuration object).
    const IEditorViewStaticConfig* EditorStaticConfig() const { return staticConfig.Ptr(); }
    IEditorViewStaticConfig& StaticConfig() { return *staticConfig; }
    ITextStorage* TextStorage() const { return storage.Ptr(); }
    Image::IUndoableImageDocument* ImageDocument() const { return document.Ptr(); }
    IText* Text() const { return text.Ptr(); }
    bool IsCreatedOnIText() const { return text.Ptr() != nullptr; }
    int GetImageResolution() const;
    PObj::CSize GetImageSize() const;
    bool IsPrinting() const { return printing; }
    void SetPrinting(bool value) { printing = value; }
    bool IsShowSpecials() const;

    // Spelling: the view's spell settings (null: spelling off), ignored words and languages.
    PObj::IObject* GetSpellSettings() const { return spellSettings.Ptr(); }
    void SetSpellSettings(PObj::IObject* value) { spellSettings = value; }
    ISpellingIgnoredWordsStorage* IgnoredWordsStorage() const { return ignoredWords.Ptr(); }
    void SetIgnoredWordsStorage(ISpellingIgnoredWordsStorage* value);
    // The database given, else the engine's own, made on first need.
    ILanguageDatabase* LanguageDatabase() const;
    void SetLanguageDatabase(ILanguageDatabase* value);
    // The internal names of the base languages characters carry, over the language database.
    CBaseToInternalLanguageNameCache* LanguageNameCache() const;

    // The undo stack edits are grouped on (may be null).
    void SetUndoStack(IUndoStack* stack) { undoStack = stack; }
    IUndoStack* UndoStack() const { return undoStack.Ptr(); }

    // Mouse selection.
    void BeginSelection(int mode);
    void EndSelection() { selectionMode = SM_None; }
    int GetSelectionMode() const { return selectionMode; }
    bool IsInsideSelection() const { return selectionMode != SM_None; }

    // Inside an open selection-undo group, once: a selection undo event.
    void BeginSelectionUndoGroup();
    void EndSelectionUndoGroup();
    void CreateSelectionUndoEvent();
    int SelectionUndoEvents() const { return selectionUndoEvents; }

    // The block of the caret (its id as a GUID string; empty clears).
    void SetCurrentBlock(const PObj::CUnicodeString& blockId) { currentBlock = blockId; }
    const PObj::CUnicodeString& GetCurrentBlock() const { return currentBlock; }

    // Renders what waits and invalidates the changed area.
    void RenderItemsNeedToRender();
    bool IdleCheckSpelling();
    void NotifyEditorViewSettingsChanged(uint32_t changedFlags);
    // Runs the command over the tree; false without a tree.
    bool ExecuteCommand(CDefaultEditorCommand& command);

    // The view's input entry: brings the items up to date and passes the input to the root.
    bool OnKeyDown(unsigned key, bool shift, bool control);
    bool OnChar(wchar_t c);
    bool OnLButton(const PObj::CPoint& visible, unsigned flags, bool down);
    bool OnMouseMove(const PObj::CPoint& visible, unsigned flags);

    // The engine's single-character reader given with the page data (may be null).
    IBatchCharRecognizer* CharRecognizer() const { return charRecognizer.Ptr(); }
    void SetCharRecognizer(IBatchCharRecognizer* value) { charRecognizer = value; }
    // The languages of the page's characters, each once, in the order met over the tree; without a
    // tree the array stays as it is.
    void GetAllLanguageNames(PObj::CArray<PObj::CUnicodeString>& names);

    // The paragraph style highlighted while the items draw.
    CStyleHighlightParams& StyleHighlightParams() { return styleHighlight; }
    const CStyleHighlightParams& StyleHighlightParams() const { return styleHighlight; }

private:
    void createPageTree(int mode);

    PObj::CPtr<IEditorViewSettings> settings;
    PObj::CPtr<IEditorViewStaticConfig> staticConfig;
    CScaleSystemX scale;
    CViewportSystem viewport;
    CSelectionSystem selection;
    CDragDropSystem dragDrop;
    PObj::CPtr<ITextStorage> storage;
    PObj::CPtr<Image::IUndoableImageDocument> document;
    PObj::CPtr<IText> text;
    PObj::CPtr<::ILayout> layout;
    PObj::CPtr<TextRendering::ILayout> rendererLayout;
    PObj::CPtr<IPageStructure> pageStructure;
    mutable std::unordered_map<std::wstring, PObj::CPtr<::IBlock>> blocksById;
    PObj::CPtr<TextRendering::IRenderer> renderer;
    PObj::CPtr<PObj::IObject> spellSettings;
    PObj::CPtr<ISpellingIgnoredWordsStorage> ignoredWords;
    mutable PObj::CPtr<ILanguageDatabase> languages;
    mutable std::unique_ptr<CBaseToInternalLanguageNameCache> languageNames;
    PObj::CPtr<IUndoStack> undoStack;
    CEditorItem* root = nullptr;
    int selectionMode = SM_None;
    int undoDepth = 0;
    bool undoEventMade = false;
    int selectionUndoEvents = 0;
    bool printing = false;
    PObj::CUnicodeString currentBlock;
    PObj::CSize renderingPageSize;
    PObj::CPtr<IBatchCharRecognizer> charRecognizer;
    CStyleHighlightParams styleHighlight;
};
