// The text editor as its host sees it: the editor view ("PelmUI.SpellerEditor", IEditorView), the
// host's sinks and callback, the editor's fixed configuration ("PelmUI.EditorViewStaticConfig") and
// its zoom steps ("PelmUI.EditorViewScaleExpert").
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/EditorPosition.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Scale.h"

class CCmdTarget;
class ILayout;
class IBlock;
class ITableCell;
class ITextStorage;
class IPageStructure;
class IText;
class IBatchCharRecognizer;
class IBatchDocumentData;
class ILanguageDatabase;
class ISpellSettings;
class ISpellingIgnoredWordsStorage;
class IUndoStack;
class IOuterDropTarget;
class IEditorViewCurrentParams;
class CEditorSymbolImageInfo;
struct CGContext;
namespace Image {
class IRegion;
class IUndoableImageDocument;
}  // namespace Image
namespace WEMU {
class CWindow;
class CFrameWindow;
}  // namespace WEMU

// What the printer does with a page larger than the paper: ask the user (the answer is stored back
// as 1 or 2), print what fits, or print nothing.
enum TPrintLargePageBehaviour : int {
    PLPB_Ask = 0,
    PLPB_Print = 1,
    PLPB_DoNotPrint = 2,
};

// --- static configuration ---------------------------------------------------------------------------

// The schemes a host applies to a new configuration.
enum TEditorViewStaticConfigScheme : int {
    EVSCS_Editor = 0,          // editable, no error range, indent (3, 0)
    EVSCS_ErrorNavigator = 1,  // editable, error range shown, indent (2, 0)
};

class PELM_EXPORT IEditorViewStaticConfig : public virtual PObj::IObject {
public:
    virtual bool IsInReadOnlyMode() const = 0;
    virtual void SetReadOnlyMode(bool readOnly) = 0;
    virtual bool ShowErrorRange() const = 0;
    virtual void SetShowErrorRange(bool show) = 0;
    // The page's offset from the window's upper-left corner when the settings do not keep to the
    // page layout.
    virtual PObj::CSize GetUpLeftIndent() const = 0;
    virtual void SetUpLeftIndent(const PObj::CSize& indent) = 0;
    // One switch for every configuration of the process.
    virtual bool UseExportOnCopy() const = 0;
    virtual void SetUseExportOnCopy(bool use) = 0;
    // An unknown scheme is an internal error and changes nothing.
    virtual void ApplyPredefinedScheme(TEditorViewStaticConfigScheme scheme) = 0;
    // Copies the read-only and error-range switches and the indent (not the process-wide switch).
    virtual void CopyFrom(const IEditorViewStaticConfig* other) = 0;
    ~IEditorViewStaticConfig() override {}
};

// --- the editor view ----------------------------------------------------------------------------------

// The host's sink on the view's notification source (INotifySource<IEditorViewNotification>).
class PELM_EXPORT IEditorViewNotification {
public:
    virtual void NotifyEditorLetterRectChanged(WEMU::CFrameWindow* window, const PObj::CRect& editorRect, const PObj::CRect& imageRect) {}
    virtual void NotifyEditorRangeUpdated(WEMU::CFrameWindow* window) {}
    virtual void NotifyEditorCurrentParamsChanged() {}
    virtual void NotifyEditorBlockChanged(WEMU::CFrameWindow* window, const IBlock* block, const ITableCell* cell) {}
    virtual void NotifyScrollingSizeChanged(WEMU::CFrameWindow* window, const PObj::CSize& size) {}

protected:
    ~IEditorViewNotification() {}
};

// What the view asks of its host.
class PELM_EXPORT IEditorViewHelperCallback {
public:
    virtual void DoZoomIn() = 0;
    virtual void DoZoomOut() = 0;
    // Code 2 the previous page, 3 the next.
    virtual void DoInterpageScrolling(unsigned int code, int argument) = 0;
    // Paints a region of the page image in a colour (redaction).
    virtual void PaintImageRegion(const Image::IRegion* region, unsigned int color) = 0;
    virtual void ExitRedactionMode() = 0;

protected:
    ~IEditorViewHelperCallback() {}
};

typedef PObj::CArray<PObj::CUnicodeString, PObj::CurrentMemoryManager> CEditorStringArray;

class PELM_EXPORT IEditorView : public virtual PObj::IObject {
public:
    virtual void Create(CCmdTarget* target, WEMU::CWindow* parent, unsigned int style, unsigned int id, IOuterDropTarget* dropTarget,
                        const IEditorViewSettings* settings, const IEditorViewStaticConfig* config, const ILanguageDatabase* languages,
                        const ISpellSettings* spellSettings, ISpellingIgnoredWordsStorage* ignoredWords,
                        const IBatchDocumentData* documentData) = 0;
    virtual void Delete() = 0;
    virtual void SetPageData(ILayout* layout, ITextStorage* storage, IPageStructure* structure, Image::IUndoableImageDocument* image,
                             IText* text, int paragraph, IBatchCharRecognizer* recognizer) = 0;
    virtual bool HasPageData() const = 0;
    virtual void ReleasePageData() = 0;
    virtual void SetPageError(const PObj::CUnicodeString& text) = 0;
    virtual void SetHelperCallback(IEditorViewHelperCallback* callback) = 0;
    virtual void LockUpdate(bool lock) = 0;
    virtual bool IsUpdateLocked() const = 0;
    virtual void ActivateOn(const PObj::CPoint& point, const IBlock* block) = 0;
    virtual void ActivateBlock(const IBlock* block, const ITableCell* cell) = 0;
    virtual bool GetSymbolRect(PObj::CRect& rect) = 0;
    virtual bool GetSelectedRange(CEditorPosition& start, CEditorPosition& end) const = 0;
    virtual bool GetErrorRange(CEditorPosition& start, int& length) const = 0;
    virtual void SelectRange(const CEditorPosition& start, const CEditorPosition& end) = 0;
    virtual void SetErrorRange(const CEditorPosition& start, int length, bool suspicious) = 0;
    virtual void SetStyleHighlightParams(const PObj::CUnicodeString& style, const CEditorPosition& start, const CEditorPosition& end) = 0;
    virtual bool IsCaretVisible() const = 0;
    virtual void ScrollToShowCaret() = 0;
    virtual void ScrollToPageTopLeft() = 0;
    virtual void CreateSelectionUndoEvent() = 0;
    virtual void TryScrollAndPlaceCursorTopLeft() = 0;
    virtual void TryScrollAndPlaceCursorBottomLeft() = 0;
    virtual void RecheckSpelling() = 0;
    virtual void OnSatelliteActivated(bool activated, WEMU::CWindow* window) = 0;
    virtual bool IsSatelliteActivated() const = 0;
    virtual IUndoStack* UndoStack() = 0;
    virtual ILayout* Layout() = 0;
    virtual const IEditorViewSettings* GetSettings() const = 0;
    virtual const IEditorViewStaticConfig* GetStaticConfig() const = 0;
    virtual const ISpellSettings* GetSpellSettings() const = 0;
    virtual const ILanguageDatabase* LanguageDatabase() const = 0;
    virtual bool IsInsideDragDrop() const = 0;
    virtual bool IsShowingFullScreenMessage() const = 0;
    virtual WEMU::CFrameWindow* GetWindow() = 0;
    virtual IEditorViewCurrentParams* GetCurrentParams() = 0;
    virtual void DeleteSelection() = 0;
    virtual void CopySelectionToClipboard() const = 0;
    virtual void PasteFromClipboard() = 0;
    virtual bool CanPasteFromClipboard() const = 0;
    virtual void SelectAll() = 0;
    virtual void SplitSelectedTablesCells() = 0;
    virtual void MergeSelectedTableCells() = 0;
    virtual void MergeSelectedTableRows() = 0;
    virtual void EditHyperlink() = 0;
    virtual bool CanEditHyperlink() const = 0;
    virtual void OpenHyperlink() = 0;
    virtual bool CanOpenHyperlink() const = 0;
    virtual void RemoveHyperlink() = 0;
    virtual bool CanRemoveHyperlink() const = 0;
    virtual void IncreaseFontSize() = 0;
    virtual void DecreaseFontSize() = 0;
    virtual PObj::CUnicodeString GetStatusBarText() const = 0;
    // -1 without a page.
    virtual int GetScalePercentage() const = 0;
    virtual void Print(CGContext* context, TPrintLargePageBehaviour& behaviour) = 0;
    // One step of the idle work; true while more is left.
    virtual bool OnIdleAction() = 0;
    virtual bool IsSelectionOnUnknownWord() const = 0;
    virtual void GetSuggestions(CEditorStringArray& suggestions, int maximum) const = 0;
    virtual void ApplySuggestion(const PObj::CUnicodeString& suggestion) = 0;
    virtual void AddToDictionary() = 0;
    virtual void GetLanguageVariants(CEditorStringArray& languages) const = 0;
    virtual void GetCurrentWordLanguage(PObj::CUnicodeString& language) const = 0;
    virtual void SetCurrentWordLanguage(PObj::CUnicodeString language) = 0;
    virtual void SetCurrentWordViaDialog() = 0;
    virtual void AddCurrentWordToIgnoreList() = 0;
    virtual void GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray& variants, CEditorSymbolImageInfo* info) const = 0;
    virtual void ApplyRecognitionVariant(const PObj::CUnicodeString& variant, const PObj::CUnicodeString& language) = 0;
    virtual void InsertCharacter(wchar_t c, const PObj::CUnicodeString& font, TFontFamily family) = 0;
    virtual bool CanInsertCharacter() const = 0;
    virtual bool IsPointInRunningTitle(const PObj::CPoint& point) const = 0;
    ~IEditorView() override {}
};

// --- zoom steps --------------------------------------------------------------------------------------

typedef PObj::CArray<PObj::CPtr<IScale>, PObj::CurrentMemoryManager> CScaleList;

class PELM_EXPORT IEditorViewScaleExpert : public virtual PObj::IObject {
public:
    // Null allowed.
    virtual void SetEditor(const IEditorView* editor) = 0;
    // 25 ... 200 %, then the fitting scales when the settings keep to the page layout; empty when
    // the editor offers no zoom.
    virtual void GetStandardScaleSet(CScaleList& scales) const = 0;
    // Clamps a percentage into 5 ... 800.
    virtual void NormalizeScale(IScale* scale) const = 0;
    virtual bool IsScaleAvailable() const = 0;
    virtual bool IsRelativeScaleAvailable() const = 0;
    // The next step of the lists of the mask; a copy of the current scale when there is none.
    virtual PObj::CPtr<IScale> ZoomIn(unsigned int lists) = 0;
    virtual bool CanZoomIn() const = 0;
    virtual PObj::CPtr<IScale> ZoomOut(unsigned int lists) = 0;
    virtual bool CanZoomOut() const = 0;
    ~IEditorViewScaleExpert() override {}
};

// --- current parameters of the selection, as the host's formatting controls read them --------------

class ICharParams;
class IParagraphParams;

class PELM_EXPORT IEditorViewCurrentParams {
public:
    virtual uint32_t GetSelectionInfoFlags() const = 0;
    virtual bool CanChangeCharParams() const = 0;
    virtual bool CanChangeFontParams() const = 0;
    virtual bool CanChangeFontColorParams() const = 0;
    virtual uint32_t GetCharParamsMask() const = 0;
    virtual uint32_t GetCharStyleMask() const = 0;
    virtual ICharParams* CharParams() const = 0;
    virtual bool CanChangeParagraphParams() const = 0;
    virtual bool CanChangeParagraphBackgroundColor() const = 0;
    virtual bool IsParagraphCJKJustifyAllowed() const = 0;
    virtual bool IsParagraphThaiJustifyAllowed() const = 0;
    virtual uint32_t GetParagraphParamsMask() const = 0;
    virtual IParagraphParams* ParagraphParams() const = 0;
    // The host changed the objects of CharParams or ParagraphParams in place: the masks of what it
    // changed and of what else it holds as set.
    virtual void ApplyCharCurrentParamsChanged(uint32_t changed, uint32_t changedStyles, uint32_t held, uint32_t heldStyles) = 0;
    virtual void ApplyParagraphCurrentParamsChanged(uint32_t changed, uint32_t held) = 0;
    virtual bool CanSplitTableCells() const = 0;
    virtual bool CanMergeTableCells() const = 0;
    virtual bool CanMergeTableRows() const = 0;
    virtual ~IEditorViewCurrentParams() {}
};
