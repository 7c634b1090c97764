// An editor view that does nothing, for the parts that hold one: tests override what they watch.
#pragma once

#include "PObj/Ptr.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/EditorViewSettings.h"

// Answers the whole IEditorView interface with inert results: actions do nothing, questions give
// false, null or an empty string, and output parameters keep what the caller put in them. Three
// public fields hold the state that can vary, so a test changes the view by assigning to them, and
// no notification follows. A subclass needs to override just the calls it wants to observe or
// answer differently.
class CStubEditorView : public IEditorView {
public:
    // In the initializer the outer name is the field and the inner one the parameter. The raw
    // pointer goes straight into a CPtr, so the caller's own pointer may go away once the
    // constructor has returned.
    explicit CStubEditorView(IEditorViewSettings* settings) : settings(settings) {}
    // Public so that a test can change scale, flags or mode on the same object that GetSettings
    // hands to the code under test.
    PObj::CPtr<IEditorViewSettings> settings;
    // Doubles as the page state: -1 means that there is no page, and any other value, 0 included,
    // makes HasPageData true.
    int percentage = 100;
    bool fullScreenMessage = false;

    const IEditorViewSettings* GetSettings() const override { return settings.Ptr(); }
    int GetScalePercentage() const override { return percentage; }
    bool IsShowingFullScreenMessage() const override { return fullScreenMessage; }

    void Create(CCmdTarget*, WEMU::CWindow*, unsigned, unsigned, IOuterDropTarget*, const IEditorViewSettings*, const IEditorViewStaticConfig*,
                const ILanguageDatabase*, const ISpellSettings*, ISpellingIgnoredWordsStorage*, const IBatchDocumentData*) override
    {
    }
    void Delete() override {}
    // The arguments are dropped. Neither this call nor ReleasePageData changes what HasPageData
    // answers; a test has to write percentage for that.
    void SetPageData(ILayout*, ITextStorage*, IPageStructure*, Image::IUndoableImageDocument*, IText*, int, IBatchCharRecognizer*) override {}
    // Derived from percentage alone, so the two cannot disagree: 100 gives true, -1 gives false.
    bool HasPageData() const override { return percentage != -1; }
    void ReleasePageData() override {}
    void SetPageError(const PObj::CUnicodeString&) override {}
    void SetHelperCallback(IEditorViewHelperCallback*) override {}
    // Keeps no lock count: IsUpdateLocked stays false even between a locking and an unlocking
    // call.
    void LockUpdate(bool) override {}
    bool IsUpdateLocked() const override { return false; }
    void ActivateOn(const PObj::CPoint&, const IBlock*) override {}
    void ActivateBlock(const IBlock*, const ITableCell*) override {}
    // False with the rectangle untouched, so the caller must look at the result before it reads
    // the output. The two range getters below work the same way.
    bool GetSymbolRect(PObj::CRect&) override { return false; }
    bool GetSelectedRange(CEditorPosition&, CEditorPosition&) const override { return false; }
    bool GetErrorRange(CEditorPosition&, int&) const override { return false; }
    void SelectRange(const CEditorPosition&, const CEditorPosition&) override {}
    void SetErrorRange(const CEditorPosition&, int, bool) override {}
    void SetStyleHighlightParams(const PObj::CUnicodeString&, const CEditorPosition&, const CEditorPosition&) override {}
    bool IsCaretVisible() const override { return false; }
    void ScrollToShowCaret() override {}
    void ScrollToPageTopLeft() override {}
    void CreateSelectionUndoEvent() override {}
    void TryScrollAndPlaceCursorTopLeft() override {}
    void TryScrollAndPlaceCursorBottomLeft() override {}
    void RecheckSpelling() override {}
    void OnSatelliteActivated(bool, WEMU::CWindow*) override {}
    bool IsSatelliteActivated() const override { return false; }
    // Null, like the other pointer getters below except for GetSettings above. Code under test
    // that dereferences the layout, the window or the current parameters needs a subclass that
    // returns a real one.
    IUndoStack* UndoStack() override { return nullptr; }
    ILayout* Layout() override { return nullptr; }
    const IEditorViewStaticConfig* GetStaticConfig() const override { return nullptr; }
    const ISpellSettings* GetSpellSettings() const override { return nullptr; }
    const ILanguageDatabase* LanguageDatabase() const override { return nullptr; }
    bool IsInsideDragDrop() const override { return false; }
    WEMU::CFrameWindow* GetWindow() override { return nullptr; }
    IEditorViewCurrentParams* GetCurrentParams() override { return nullptr; }
    void DeleteSelection() override {}
    void CopySelectionToClipboard() const override {}
    void PasteFromClipboard() override {}
    bool CanPasteFromClipboard() const override { return false; }
    void SelectAll() override {}
    void SplitSelectedTablesCells() override {}
    void MergeSelectedTableCells() override {}
    void MergeSelectedTableRows() override {}
    void EditHyperlink() override {}
    bool CanEditHyperlink() const override { return false; }
    void OpenHyperlink() override {}
    bool CanOpenHyperlink() const override { return false; }
    void RemoveHyperlink() override {}
    bool CanRemoveHyperlink() const override { return false; }
    void IncreaseFontSize() override {}
    void DecreaseFontSize() override {}
    PObj::CUnicodeString GetStatusBarText() const override { return PObj::CUnicodeString(); }
    void Print(CGContext*, TPrintLargePageBehaviour&) override {}
    bool OnIdleAction() override { return false; }
    bool IsSelectionOnUnknownWord() const override { return false; }
    // Adds nothing and clears nothing: an array that already held entries still holds them
    // afterwards.
    void GetSuggestions(CEditorStringArray&, int) const override {}
    void ApplySuggestion(const PObj::CUnicodeString&) override {}
    void AddToDictionary() override {}
    void GetLanguageVariants(CEditorStringArray&) const override {}
    void GetCurrentWordLanguage(PObj::CUnicodeString&) const override {}
    void SetCurrentWordLanguage(PObj::CUnicodeString) override {}
    void SetCurrentWordViaDialog() override {}
    void AddCurrentWordToIgnoreList() override {}
    void GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray&, CEditorSymbolImageInfo*) const override {}
    void ApplyRecognitionVariant(const PObj::CUnicodeString&, const PObj::CUnicodeString&) override {}
    void InsertCharacter(wchar_t, const PObj::CUnicodeString&, TFontFamily) override {}
    bool CanInsertCharacter() const override { return false; }
    bool IsPointInRunningTitle(const PObj::CPoint&) const override { return false; }
};
