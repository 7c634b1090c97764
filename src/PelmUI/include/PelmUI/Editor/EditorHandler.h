// The text editor view ("PelmUI.SpellerEditor"): CEditorHandler, the façade the host drives through
// IEditorView over the render system of the page shown, and CEditorFrame, its window, which passes
// the window layer's events to the handlers of the view.
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Languages.h"
#include "Engine/Text.h"
#include "PObj/Geometry.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/IgnoredWords.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Wemu/Window.h"

class CEditorHandler;
class CSelectionUndoSupport;
class CTRLayout;

// What the render system tells the view that shows it.
class PELM_EXPORT IRenderSystemNotification {
public:
    // The zoom rectangle and the letter rectangle of the character at the caret (page image).
    virtual void NotifyEditorLetterRectChanged(const PObj::CRect& zoomRect, const PObj::CRect& letterRect) = 0;
    virtual void NotifyEditorRangeUpdated() = 0;
    virtual void NotifyEditorCurrentParamsChanged() = 0;
    virtual void NotifyEditorBlockChanged(const IBlock* block, const ITableCell* cell) = 0;

protected:
    ~IRenderSystemNotification() {}
};

// The editor view's window. Bound to its view and the host's command target between the view's
// Create and Delete; every event goes to the view's handler of the same name.
class PELM_EXPORT CEditorFrame : public WEMU::CFrameWindow, public IDraggingDestination {
public:
    CEditorFrame() = default;
    // A frame still bound is reported as a warning.
    ~CEditorFrame() override;

    // A null or second handler or target is an internal error.
    void Create(CEditorHandler* handler, CCmdTarget* target, WEMU::CWindow* parent, unsigned int style, unsigned int id);
    // An unbound frame is an internal error.
    void Delete();
    CEditorHandler* handler() { return view; }
    const CEditorHandler* handler() const { return view; }
    CCmdTarget* CommandTarget() const { return target; }

    void OnPaint() override;
    void OnLButtonDown(UINT flags, PObj::CPoint point) override;
    void OnLButtonUp(UINT flags, PObj::CPoint point) override;
    void OnLButtonDblClk(UINT flags, PObj::CPoint point) override;
    void OnRButtonDown(UINT flags, PObj::CPoint point) override;
    void OnRButtonUp(UINT, PObj::CPoint) override {}
    void OnMouseMove(UINT flags, PObj::CPoint point) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // Tab types a tab; Ctrl+Tab moves the keyboard focus on, Shift+Tab and Ctrl+Shift+Tab back,
    // except in a table, where Shift+Tab selects the previous cell.
    bool WantsTabKey() const override { return true; }
    bool WantsBackTabKey() const override;
    void OnSize(UINT type, int cx, int cy) override;
    // The layer gives wheel lines; the view takes the wheel delta (120 a notch).
    void OnMouseWheel(UINT flags, short lines, PObj::CPoint point) override;
    // The knob of a scroll bar moved.
    void OnHScroll(UINT code, int position) override;
    void OnVScroll(UINT code, int position) override;
    void OnIdleUpdate() override;
    void OnTimer(UINT_PTR id) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    // Focus moving between the frame and itself does not reach the view.
    void OnSetFocus(WEMU::CWindow* other) override;
    void OnKillFocus(WEMU::CWindow* other) override;
    void OnDestroy() override;
    void OnFontChange() override;
    void OnCancelRedaction();
    // Plain text dragged over the window and dropped (registered in Create, revoked in Delete).
    NSDragOperation DraggingUpdated(NSDraggingInfo* info) override;
    void DraggingExited(NSDraggingInfo* info) override;
    bool PerformDragOperation(NSDraggingInfo* info) override;
    // Not handled: the scroll bars' moves come as OnHScroll and OnVScroll.
    virtual void OnScroll(unsigned int, unsigned int, unsigned int, int, bool) {}

private:
    CCmdTarget* target = nullptr;
    CEditorHandler* view = nullptr;
};

class PELM_EXPORT CEditorHandler : public IEditorView,
                                   public IRenderSystemNotification,
                                   public CNotifySourceImpl<INotifySource<IEditorViewNotification>> {
public:
    CEditorHandler();
    ~CEditorHandler() override;

    // --- binding and the page ---
    void Create(CCmdTarget* target, WEMU::CWindow* parent, unsigned int style, unsigned int id, IOuterDropTarget* dropTarget,
                const IEditorViewSettings* settings, const IEditorViewStaticConfig* config, const ILanguageDatabase* languages,
                const ISpellSettings* spellSettings, ISpellingIgnoredWordsStorage* ignoredWords,
                const IBatchDocumentData* documentData) override;
    void Delete() override;
    void SetPageData(ILayout* layout, ITextStorage* storage, IPageStructure* structure, Image::IUndoableImageDocument* image, IText* text,
                     int paragraph, IBatchCharRecognizer* recognizer) override;
    bool HasPageData() const override { return system != nullptr; }
    void ReleasePageData() override;
    void SetPageError(const PObj::CUnicodeString& text) override;
    const PObj::CUnicodeString& GetPageError() const { return pageError; }
    void SetHelperCallback(IEditorViewHelperCallback* callback) override { host = callback; }
    void LockUpdate(bool lock) override;
    bool IsUpdateLocked() const override { return updateLocked; }
    void ActivateOn(const PObj::CPoint& point, const IBlock* block) override;
    void ActivateBlock(const IBlock* block, const ITableCell* cell) override;
    bool GetSymbolRect(PObj::CRect&) override { return false; }
    bool GetSelectedRange(CEditorPosition& start, CEditorPosition& end) const override;
    bool GetErrorRange(CEditorPosition& start, int& length) const override;
    void SelectRange(const CEditorPosition& start, const CEditorPosition& end) override;
    void SetErrorRange(const CEditorPosition& start, int length, bool suspicious) override;
    void SetStyleHighlightParams(const PObj::CUnicodeString& style, const CEditorPosition& start, const CEditorPosition& end) override;
    bool IsCaretVisible() const override;
    void ScrollToShowCaret() override { scrollToCaret = true; }
    bool IsScrollToCaretRequested() const { return scrollToCaret; }
    void ScrollToPageTopLeft() override;
    void CreateSelectionUndoEvent() override;
    void TryScrollAndPlaceCursorTopLeft() override { placeCursor(true); }
    void TryScrollAndPlaceCursorBottomLeft() override { placeCursor(false); }
    void OnSatelliteActivated(bool activated, WEMU::CWindow* window) override;
    bool IsSatelliteActivated() const override { return satellites > 0; }
    IUndoStack* UndoStack() override { return undoStack.Ptr(); }
    ILayout* Layout() override;
    const IEditorViewSettings* GetSettings() const override { return settings.Ptr(); }
    const IEditorViewStaticConfig* GetStaticConfig() const override { return staticConfig.Ptr(); }
    const ISpellSettings* GetSpellSettings() const override { return spellSettings; }
    const ILanguageDatabase* LanguageDatabase() const override { return languages.Ptr(); }
    bool IsInsideDragDrop() const override;
    bool IsShowingFullScreenMessage() const override;
    WEMU::CFrameWindow* GetWindow() override { return &frame; }
    IEditorViewCurrentParams* GetCurrentParams() override;

    // --- spelling, language and characters ---
    void RecheckSpelling() override;
    bool OnIdleAction() override;
    bool IsSelectionOnUnknownWord() const override;
    void GetSuggestions(CEditorStringArray& suggestions, int maximum) const override;
    void ApplySuggestion(const PObj::CUnicodeString& suggestion) override;
    void AddToDictionary() override;
    void GetLanguageVariants(CEditorStringArray& languages) const override;
    void GetCurrentWordLanguage(PObj::CUnicodeString& language) const override;
    void SetCurrentWordLanguage(PObj::CUnicodeString language) override;
    void SetCurrentWordViaDialog() override;
    void AddCurrentWordToIgnoreList() override;
    void GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray& variants, CEditorSymbolImageInfo* info) const override;
    void ApplyRecognitionVariant(const PObj::CUnicodeString& variant, const PObj::CUnicodeString& language) override;
    void InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily family) override;
    bool CanInsertCharacter() const override;
    bool IsPointInRunningTitle(const PObj::CPoint& point) const override;

    // --- editing, tables, hyperlinks, font size, status and printing ---
    void DeleteSelection() override;
    void CopySelectionToClipboard() const override;
    void PasteFromClipboard() override;
    bool CanPasteFromClipboard() const override;
    void SelectAll() override;
    void SplitSelectedTablesCells() override;
    void MergeSelectedTableCells() override;
    void MergeSelectedTableRows() override;
    void EditHyperlink() override;
    bool CanEditHyperlink() const override;
    void OpenHyperlink() override;
    bool CanOpenHyperlink() const override;
    void RemoveHyperlink() override;
    bool CanRemoveHyperlink() const override;
    void IncreaseFontSize() override;
    void DecreaseFontSize() override;
    PObj::CUnicodeString GetStatusBarText() const override;
    int GetScalePercentage() const override;
    void Print(CGContext* context, TPrintLargePageBehaviour& behaviour) override;

    // --- the render system's notifications, relayed to the host's sinks with the frame ---
    void NotifyEditorLetterRectChanged(const PObj::CRect& zoomRect, const PObj::CRect& letterRect) override;
    void NotifyEditorRangeUpdated() override;
    void NotifyEditorCurrentParamsChanged() override;
    void NotifyEditorBlockChanged(const IBlock* block, const ITableCell* cell) override;

    // --- window events, from the frame ---
    void OnKeyDown(unsigned int key);
    void OnKeyUp(unsigned int key);
    void OnChar(unsigned int character);
    void OnLButtonDown(unsigned int flags, PObj::CPoint point);
    void OnLButtonUp(unsigned int flags, PObj::CPoint point);
    void OnLButtonDblClk(unsigned int flags, PObj::CPoint point) { OnLButtonDown(flags, point); }
    void OnRButtonDown(unsigned int flags, PObj::CPoint point);
    void OnMouseMove(unsigned int flags, PObj::CPoint point);
    // A negative delta turns towards the user; 120 is one notch.
    void OnMouseWheel(unsigned int flags, short delta);
    void OnTimer(unsigned int id);
    void OnPaint();
    // What the paint draws, on the context given (the window's, or a bitmap's for a capture).
    void PaintOn(CGContext* context);
    void OnIdleUpdate();
    void OnSetCursor();
    void OnSetFocus();
    void OnKillFocus();
    void OnSize();
    void OnFontChange();
    void OnDestroy();
    void CancelRedactionMode();
    // Drags over the window: text from other programs or from this view's own drag; the operation
    // a drop there would do, the drop itself.
    NSDragOperation OnDragOver(NSDraggingInfo* info);
    void OnDragLeave();
    bool OnDrop(NSDraggingInfo* info);
    bool CanVScroll(unsigned int code, int thumb) const;
    bool OnVScroll(unsigned int code, int thumb);
    bool CanHScroll(unsigned int code, int thumb) const;
    bool OnHScroll(unsigned int code, int thumb);
    bool renderTreeHandleKeyDown(unsigned int key, bool shift, bool control, CEditorRange* range);
    // The id of the timer a mouse selection runs.
    enum : unsigned { SelectionTimerId = 1 };

    // --- what the other parts of the editor reach ---
    CEditorFrame& EditorFrame() { return frame; }
    // Internal error without a page.
    CRenderSystemX* renderSystem() const;
    CRenderSystemX* RenderSystem() const { return renderSystem(); }
    CEditorItem* tree() const { return renderSystem()->Tree(); }
    CSelectionSystem* selectionSystem() const { return renderSystem()->SelectionSystem(); }
    CScaleSystemX* scaleSystem() const { return renderSystem()->ScaleSystem(); }
    CScrollSystemX* scrollSystem() const { return renderSystem()->ScrollSystem(); }
    CViewportSystem* viewportSystem() const { return renderSystem()->ViewportSystem(); }
    CDragDropSystem* DragDropSystem() const { return renderSystem()->DragDropSystem(); }
    const IEditorViewSettings* EditorSettings() const { return settings.Ptr(); }
    const IEditorViewStaticConfig* EditorStaticConfig() const { return staticConfig.Ptr(); }
    ISpellingIgnoredWordsStorage* SpellingIgnoredWordsStorage() const { return ignoredWords.Ptr(); }
    const IBatchDocumentData* BatchDocumentData() const { return documentData.Ptr(); }
    IEditorViewHelperCallback* HelperCallback() const { return host; }
    int GetSatelliteCounter() const { return satellites; }
    bool HasRenderTree() const { return system != nullptr && system->Tree() != nullptr; }


private:
    void placeCursor(bool top);
    // A scroll-bar request; true when the screen position changed.
    bool scrollBar(bool vertical, unsigned int code, int thumb);
    void controllerUpdate() { system->UpdateControllers(true); }
    // A press inside the selection waits: moved past the drag distance it drags the selection, let
    // go it places the caret as a click.
    bool beginDragPress(unsigned int flags, const PObj::CPoint& point);
    bool dragPressMoved(const PObj::CPoint& point);
    bool endDragPress(unsigned int flags, const PObj::CPoint& point);
    // The point of a drag over the window, in view coordinates.
    PObj::CPoint dragViewPoint(NSDraggingInfo* info) const;
    bool dragPending = false;
    bool replayingPress = false;
    unsigned int dragPressFlags = 0;
    PObj::CPoint dragPress;
    // The window point, in view coordinates and render units; outside the screen area x is 0.
    PObj::CPoint renderPoint(const PObj::CPoint& window, bool* outside) const;
    // Keys typed at a message the view showed (a page being read) wait in the queue while the
    // application is busy and may come after the view has turned to the page's text, which they
    // were not typed into: true for the key being handled when it is one of them.
    bool isKeyTypedAtMessage();
    // A message was painted, and the page's text has not been painted since.
    bool messageShown = false;
    // From a message to a page, until a key typed at the page: keys posted before the page's text
    // was first painted (at textShownAt) were typed at the message.
    bool keysGuarded = false;
    double textShownAt = 0;
    template <typename F>
    void relay(F&& call)
    {
        ForEachSink(call);
    }

    CEditorFrame frame;
    // Editing, table and status operations.
    void modifySelectedTables(int type);
    void adjustFontSize(bool increase);

    std::unique_ptr<CRenderSystemX> system;
    PObj::CPtr<const ILanguageDatabase> languages;
    PObj::CPtr<const IBatchDocumentData> documentData;
    PObj::CUnicodeString pageError;
    int satellites = 0;
    bool updateLocked = false;
    bool scrollToCaret = false;
    PObj::CPtr<const IEditorViewSettings> settings;
    // Held through its object interface (the spelling interface is the application core's).
    PObj::CPtr<const PObj::IObject> spellSettingsObject;
    const ISpellSettings* spellSettings = nullptr;
    PObj::CPtr<CSelectionUndoSupport> selectionUndo;
    PObj::CPtr<IUndoStack> undoStack;
    PObj::CPtr<ISpellingIgnoredWordsStorage> ignoredWords;
    PObj::CPtr<const IEditorViewStaticConfig> staticConfig;
    IEditorViewHelperCallback* host = nullptr;
    bool repaintAfterWarning = false;
    // The renderer's view of the page's layout while a page is shown.
    PObj::CPtr<CTRLayout> rendererLayout;
};
