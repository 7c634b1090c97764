// The core's host of the text editor: the editor made by name inside its layout window, its command
// target, its zoom expert, and the editor's configuration for the page shown (a message, or the page
// format of the current save format).
#pragma once

#include <cstdint>

#include "Engine/EngineTypes.h"
#include "PObj/Ptr.h"
#include "PelmUI/Editor/EditorView.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/Shells.h"

class CCmdUI;
class CShellEditorView;
class IBatchPage;
class IExportOptions;
class IInsertSymbolDialogCallback;
class ISpellSettings;

// The editor's commands of the core, reached by id: one dispatch over the ids below and the update
// that decides whether a command is enabled and checked. The dispatch is a boundary: an error of a
// command is logged, an update that fails leaves its item disabled.
class VQAPPCORE_API CEditorCmdTarget : public CCmdTarget {
public:
    // Ids of the commands the menus of the editor send (those without a fixed number of their own).
    enum : unsigned {
        IdEditCopy = 57634,
        IdEditCut = 57635,
        IdEditPaste = 57637,
        IdEditClear = 57632,
        IdSelectAll = 57642,
        IdShowSpecials = 41201,
        IdMarkErroneous = 41202,
        IdHyperlinkEdit = 41203,
        IdHyperlinkOpen = 41204,
        IdHyperlinkRemove = 41205,
        IdIncreaseFontSize = 41206,
        IdDecreaseFontSize = 41207,
        IdSplitCell = 41208,
        IdMergeCells = 41209,
        IdMergeRows = 41210,
        IdRTLParagraph = 41211,
        IdHideShowRunningTitles = 41212,
        IdAddToDictionary = 41213,
        IdSetLanguage = 41214,
        IdIgnoreAll = 41215,
        IdDeletePicture = 41216,
        IdInsertSymbol = 41217,
        // The position indicator of the status bar: an update, no command.
        IdIndicatorPos = 41218,
        // The spelling suggestions for the word under the caret, in the order the editor gives them.
        FirstSuggestionId = 41401,
        LastSuggestionId = 41410,
        // The languages of the word under the caret and the recognition variants of its letter.
        FirstLanguageId = 40147,
        LastLanguageId = 40156,
        FirstVariantId = 41411,
        LastVariantId = 41419,
    };

    CEditorCmdTarget();
    ~CEditorCmdTarget() override;

    void Create(CShellEditorView* host);
    void Delete();
    bool IsAttached() const { return host != nullptr; }

    // Runs the command; false when the id is none of the editor's.
    bool OnCommand(unsigned id);
    // Fills the item of ui->GetId(); false when the id is none of the editor's.
    bool OnUpdateCommand(CCmdUI* ui);

    // The scale of a zoom command id: fixed 200, 100, 50, 75, 150, 125, 175 per cent for
    // 40406..40412, height 40876, whole page 40877, width 40879; another id is an internal error.
    static PObj::CPtr<IScale> IdToScale(unsigned id);

    // The handlers, each an action on the host's editor.
    void OnFontAttribute(unsigned id);
    void OnParagraphAlign(unsigned id);
    void OnRTLParagraph();
    void OnShowSpecials();
    void OnMarkErroneous();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnSelectAll();
    void OnScaleValue(unsigned id);
    void OnScale(unsigned id);
    void OnHideShowRunningTitles();
    void OnInsertSymbol();
    void OnSuggestion(unsigned id);

    // What the symbol dialog calls with the chosen character.
    IInsertSymbolDialogCallback* InsertSymbolCallback() const { return symbolCallback.Ptr(); }

private:
    bool hasEditor() const;
    IEditorView* getEditor() const;
    IEditorViewSettings* getEditorSettings() const;
    IEditorViewScaleExpert* getScaleExpert() const;
    IEditorViewCurrentParams* params() const;
    void update(CCmdUI* ui);

    CShellEditorView* host = nullptr;
    PObj::CPtr<IInsertSymbolDialogCallback> symbolCallback;
};

// Keeps the caret in view across a zoom change: scrolls to it at the end when it was visible at the
// start.
class VQAPPCORE_API CEditorCaretScrollHelper {
public:
    explicit CEditorCaretScrollHelper(IEditorView* editor);
    ~CEditorCaretScrollHelper();
    CEditorCaretScrollHelper(const CEditorCaretScrollHelper&) = delete;
    CEditorCaretScrollHelper& operator=(const CEditorCaretScrollHelper&) = delete;

private:
    IEditorView* editor;
    bool caretWasVisible;
};

// One group of settings changes: the listeners hear of them once, when the group ends.
class VQAPPCORE_API CEditorViewSettingsChangeGroup {
public:
    explicit CEditorViewSettingsChangeGroup(IEditorViewSettings* settings);
    // Ends a group still open; an error of a listener is reported, not thrown.
    ~CEditorViewSettingsChangeGroup();
    // Ends the group now: the listeners hear of the changes (and may raise).
    void End();
    CEditorViewSettingsChangeGroup(const CEditorViewSettingsChangeGroup&) = delete;
    CEditorViewSettingsChangeGroup& operator=(const CEditorViewSettingsChangeGroup&) = delete;

private:
    PObj::CPtr<IEditorViewSettings> settings;
};

// Keeps the zoom sensible while a page format is applied: a relative zoom becomes the current
// percentage for a flowing format and comes back for a page-layout format, unless the user changed
// the zoom meanwhile.
class VQAPPCORE_API CEditorViewSettingsScaleCorrector {
public:
    CEditorViewSettingsScaleCorrector(const IEditorView* editor, IEditorViewSettings* settings);
    ~CEditorViewSettingsScaleCorrector() noexcept(false);
    CEditorViewSettingsScaleCorrector(const CEditorViewSettingsScaleCorrector&) = delete;
    CEditorViewSettingsScaleCorrector& operator=(const CEditorViewSettingsScaleCorrector&) = delete;

private:
    IEditorViewSettings* settings;
    int32_t percentage = 0;
    bool wasRelative = false;
};

class VQAPPCORE_API CShellEditorView : public IEditorViewNotification {
public:
    CShellEditorView();
    virtual ~CShellEditorView();
    CShellEditorView(const CShellEditorView&) = delete;
    CShellEditorView& operator=(const CShellEditorView&) = delete;

    void Create(WEMU::CWindow* parent);
    void Delete();

    IEditorView* GetEditor() { return editor.Ptr(); }
    const IEditorView* GetEditor() const { return editor.Ptr(); }
    WEMU::CFrameWindow* GetEditorWindow();
    IEditorViewScaleExpert* GetEditorScaleExpert() const;
    CEditorCmdTarget& CmdTarget() { return commandTarget; }
    static IEditorViewSettings* GetEditorSettings();

    // Shows the page's text in its format, or the message of its state (none, in process, not
    // synthesised, not recognised).
    void UpdateRecognizeMode(const IBatchPage* page);
    static void SetEditorSettingsForRecognizedPage(const IEditorView* editor, IEditorViewSettings* settings);
    // The page format of the export format and mode (the format table of the editor's settings).
    static void ApplyPageFormat(Engine::TBatchExportFormat format, Engine::TExportPageMode mode, uint32_t baseFlags,
                                const IEditorView* editor, IEditorViewSettings* settings);

    void NotifyEditorLetterRectChanged(WEMU::CFrameWindow*, const PObj::CRect&, const PObj::CRect&) override {}
    void NotifyEditorRangeUpdated(WEMU::CFrameWindow*) override {}
    // Sent on every selection change of the editor: nothing to do here.
    void NotifyEditorCurrentParamsChanged() override {}
    void NotifyEditorBlockChanged(WEMU::CFrameWindow*, const IBlock*, const ITableCell*) override {}
    void NotifyScrollingSizeChanged(WEMU::CFrameWindow*, const PObj::CSize&) override {}

private:
    static void setMessageMode(IEditorViewSettings* settings, const PObj::CUnicodeString& text);
    static void setEditorPageFormat(Engine::TBatchExportFormat format, const IExportOptions* options,
                                    const IEditorView* editor, IEditorViewSettings* settings);
    static void setFormat(Engine::TBatchExportFormat format, const IExportOptions* options, const IEditorView* editor,
                          IEditorViewSettings* settings);

    PObj::CPtr<IEditorView> editor;
    CEditorCmdTarget commandTarget;
    PObj::CPtr<IEditorViewScaleExpert> scaleExpert;
    PObj::CPtr<ISpellSettings> spellSettings;
};
