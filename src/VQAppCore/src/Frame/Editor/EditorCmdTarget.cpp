/*
 * Runs the text editor's menu and toolbar commands by numeric id and sets the enabled and checked
 * state of their items. Small tables map ids to font attributes, alignments and scales, and both
 * the execute path and the update path look ids up there before they turn to a switch. Handlers
 * reach the editor through the attached host: they change its current parameters and apply them
 * with masks of what changed, or change the shared view settings. The target must be attached with
 * Create before editor commands can work and detached with Delete before it can be attached again.
 * A small scope object at the end keeps a visible caret in view across scale changes.
 */
#include "Engine/Options.h"
#include "Engine/Text.h"
#include "Engine/UndoStack.h"
#include "PObj/Base.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/DialogFactory.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellEditorView.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ViewObjects.h"
#include "../View/CommandBoundary.h"

namespace {

// In each row exactly one of style and script is non-zero, and that decides the path taken: 40075
// has style 1 and toggles bold, 40080 has script 1 and changes a character flag.
struct CFontAttributeId {
    unsigned id;
    uint32_t style;
    uint32_t script;
};

constexpr CFontAttributeId fontAttributes[] = {
    {40075, 1, 0}, {40076, 2, 0}, {40077, 4, 0}, {40078, 8, 0}, {40079, 0, 2}, {40080, 0, 1},
};

// The value is handed to SetAlignment as it is; 4 and 5 are the two that need an extra permission
// in update().
struct CAlignId {
    unsigned id;
    int value;
};

constexpr CAlignId alignments[] = {{40081, 0}, {40082, 1}, {40083, 2}, {40084, 3}, {40086, 4}, {40087, 5}};

// For type 0 the value is a percentage, so 40408 means 50%; the rows of other types carry 0
// because their size does not come from the table.
struct CScaleId {
    unsigned id;
    int type;
    int value;
};

constexpr CScaleId scales[] = {{40406, 0, 200}, {40407, 0, 100}, {40408, 0, 50},  {40409, 0, 75},
                               {40410, 0, 150}, {40411, 0, 125}, {40412, 0, 175}, {40876, 2, 0},
                               {40877, 3, 0},   {40879, 1, 0}};

// Returns a pointer into the table itself, or null for an id without a row, so it also serves as a
// membership test in OnCommand and OnUpdateCommand.
template <typename T, size_t N>
const T* findId(const T (&table)[N], unsigned id)
{
    for (const T& row : table)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Both ends belong to the range: 40508 to 40511 are four ids, two for each direction.
bool isZoomStep(unsigned id)
{
    return id >= 40508 && id <= 40511;
}

bool inRange(unsigned id, unsigned first, unsigned last)
{
    return id >= first && id <= last;
}

// Meaningful just for ids that isZoomStep accepts: 40509 and 40511 then mean zooming out, but an
// unrelated id would give false as well.
bool isZoomIn(unsigned id)
{
    return id == 40508 || id == 40510;
}

// The save format's running-titles option on the document's export options.
Engine::TBatchExportFormat saveFormat()
{
    // The save command decides the format, so the running-titles item follows whatever format is
    // currently chosen for saving.
    return ExportInfo::GetFormat(GetShellSettings()->SaveCommand);
}

IExportOptions* documentExportOptions()
{
    return GetPacketDoc()->PacketOptions()->BatchOptions()->ExportOptions();
}

// Inserts the character the symbol dialog chose into the main frame's editor.
class CInsertSymbolDialogCallback : public IInsertSymbolDialogCallback {
public:
    void NotifySymbolSelect(wchar_t, const PObj::CUnicodeString&) override
    {
        CMainFrame* frame = GetMainFrame();
        IEditorView* editor = frame ? frame->GetEditorView() : nullptr;
        if (!editor || !editor->CanInsertCharacter())
            return;
        // No symbol dialog is shown on this platform, so none can have chosen a character.
        POBJ_INTERNAL_ERROR();
    }
};

}  // namespace

CEditorCmdTarget::CEditorCmdTarget() : symbolCallback(new CInsertSymbolDialogCallback) {}

CEditorCmdTarget::~CEditorCmdTarget()
{
    // Being still attached is traced but not repaired; the owner is expected to have called Delete
    // by now.
    if (host)
        PObj::Trace(L"An editor command target destroyed while attached\n");
}

void CEditorCmdTarget::Create(CShellEditorView* owner)
{
    // One owner at a time: a second Create without a Delete in between is an internal error, as is
    // a null owner.
    if (!owner || host)
        POBJ_INTERNAL_ERROR();
    host = owner;
}

void CEditorCmdTarget::Delete()
{
    // Detaching twice is an internal error, so an owner that may be half set up asks IsAttached
    // first, as CShellEditorView::Delete does.
    if (!host)
        POBJ_INTERNAL_ERROR();
    host = nullptr;
}

bool CEditorCmdTarget::hasEditor() const
{
    // An attached host is not enough: CShellEditorView attaches this target before it stores its
    // editor, so during that time the answer is false.
    return host && host->GetEditor();
}

IEditorView* CEditorCmdTarget::getEditor() const
{
    // For handlers that cannot work without an editor. Code that can do without one tests
    // hasEditor() or uses params(), which returns null instead.
    if (!hasEditor())
        POBJ_INTERNAL_ERROR();
    return host->GetEditor();
}

IEditorViewSettings* CEditorCmdTarget::getEditorSettings() const
{
    // The settings belong to the shell and not to one editor, so this works while the target is
    // detached.
    return CShellEditorView::GetEditorSettings();
}

IEditorViewScaleExpert* CEditorCmdTarget::getScaleExpert() const
{
    // Checks for the host alone; the host raises its own internal error when it has no scale
    // expert.
    if (!host)
        POBJ_INTERNAL_ERROR();
    return host->GetEditorScaleExpert();
}

IEditorViewCurrentParams* CEditorCmdTarget::params() const
{
    return hasEditor() ? host->GetEditor()->GetCurrentParams() : nullptr;
}

PObj::CPtr<IScale> CEditorCmdTarget::IdToScale(unsigned id)
{
    // Valid for ids of the scale table alone: 40409 gives type 0 with 75, 40876 gives type 2 with
    // 0.
    const CScaleId* row = findId(scales, id);
    if (!row)
        POBJ_INTERNAL_ERROR();
    return CreateScale(static_cast<TScaleType>(row->type), row->value);
}

// --- the handlers -------------------------------------------------------------------------------------

void CEditorCmdTarget::OnFontAttribute(unsigned id)
{
    const CFontAttributeId* row = findId(fontAttributes, id);
    IEditorViewCurrentParams* current = params();
    if (!row || !current)
        POBJ_INTERNAL_ERROR();
    ICharParams* chars = current->CharParams();
    // Collects each script bit that changes, because the apply call at the end has to be told
    // about the cleared bit as well as the one toggled.
    uint32_t scriptMask = row->script;
    if (row->script) {
        // With flags 1 and id 40079 (script 2), on is true and the flags become 3; the other bit,
        // 1, is then cleared, which leaves flags 2 and a scriptMask of 3. Toggling a bit off
        // leaves the other one alone.
        const bool on = !(chars->GetFlags() & row->script);
        chars->ChangeFlags(row->script, on ? row->script : 0);
        // Subscript and superscript exclude each other.
        const uint32_t other = row->script == 1 ? 2 : 1;
        if (on && (chars->GetFlags() & other)) {
            chars->ChangeFlags(other, 0);
            scriptMask |= other;
        }
    }
    // Styles are toggled from the font's present state; the default branch stands for 8, the one
    // remaining style value in the table.
    if (row->style) {
        IFontFormatting* font = chars->GetFontFormatting();
        switch (row->style) {
        case 1: font->SetBold(!font->IsBold(), 3); break;
        case 2: font->SetItalic(!font->IsItalic()); break;
        case 4: font->SetUnderline(!font->IsUnderline()); break;
        default: font->SetStrikeout(!font->IsStrikeout()); break;
        }
    }
    // Passes the changed script and style bits first and the current masks after them. For a style
    // row scriptMask is 0, and for a script row the style is 0.
    current->ApplyCharCurrentParamsChanged(scriptMask, row->style, current->GetCharParamsMask(), current->GetCharStyleMask());
}

void CEditorCmdTarget::OnParagraphAlign(unsigned id)
{
    const CAlignId* row = findId(alignments, id);
    IEditorViewCurrentParams* current = params();
    if (!row || !current)
        POBJ_INTERNAL_ERROR();
    current->ParagraphParams()->SetAlignment(row->value);
    // The 1 marks the alignment as changed; update() tests the same bit of the paragraph mask
    // before it checks an alignment item.
    current->ApplyParagraphCurrentParamsChanged(1, current->GetParagraphParamsMask());
}

void CEditorCmdTarget::OnRTLParagraph()
{
    IEditorViewCurrentParams* current = params();
    if (!current)
        POBJ_INTERNAL_ERROR();
    IParagraphParams* paragraph = current->ParagraphParams();
    paragraph->SetRightToLeft(!paragraph->IsRightToLeft());
    // The 2 marks the direction as changed, the bit that update() tests for the right-to-left
    // item.
    current->ApplyParagraphCurrentParamsChanged(2, current->GetParagraphParamsMask());
}

void CEditorCmdTarget::OnShowSpecials()
{
    IEditorViewSettings* settings = getEditorSettings();
    settings->SetShowSpecials(!settings->IsShowSpecials());
}

void CEditorCmdTarget::OnMarkErroneous()
{
    IEditorViewSettings* settings = getEditorSettings();
    // Both states are read before either is written, since the new value depends on the pair.
    const bool uncertain = settings->IsShowUncertainSymbols();
    const bool spelling = settings->IsShowCheckSpelling();
    // Joins the two setting changes into one group; its destructor ends the group when the handler
    // returns.
    CEditorViewSettingsChangeGroup group(settings);
    // Equal states flip together: off and off become on, on and on become off. If just one is on,
    // both go off, so the next use turns both on.
    const bool show = uncertain == spelling ? !uncertain : false;
    settings->SetShowUncertainSymbols(show);
    settings->SetShowCheckSpelling(show);
}

void CEditorCmdTarget::OnEditCopy()
{
    getEditor()->CopySelectionToClipboard();
}

void CEditorCmdTarget::OnEditCut()
{
    // Copy and delete are one step of the editor's undo.
    IEditorView* editor = getEditor();
    CUndoStackGroup group(editor->UndoStack());
    // The copy has to come first, as the deletion takes away the selection it reads.
    editor->CopySelectionToClipboard();
    editor->DeleteSelection();
    group.EndGroup();
}

void CEditorCmdTarget::OnEditPaste()
{
    getEditor()->PasteFromClipboard();
}

void CEditorCmdTarget::OnSelectAll()
{
    getEditor()->SelectAll();
}

void CEditorCmdTarget::OnScaleValue(unsigned id)
{
    // Built before the scale changes, so it notes whether the caret was visible at the old scale;
    // its destructor scrolls after the new scale is set.
    CEditorCaretScrollHelper caret(getEditor());
    getEditorSettings()->SetScale(IdToScale(id).Ptr());
}

void CEditorCmdTarget::OnScale(unsigned id)
{
    // Must precede SetScale for the same reason as in OnScaleValue: visibility is noted first and
    // restored on the way out.
    CEditorCaretScrollHelper caret(getEditor());
    if (!isZoomStep(id))
        POBJ_INTERNAL_ERROR();
    IEditorViewScaleExpert* expert = getScaleExpert();
    PObj::CPtr<IScale> next = isZoomIn(id) ? expert->ZoomIn(4) : expert->ZoomOut(4);
    getEditorSettings()->SetScale(next.Ptr());
}

void CEditorCmdTarget::OnHideShowRunningTitles()
{
    const Engine::TBatchExportFormat format = saveFormat();
    IExportOptions* options = documentExportOptions();
    // Flips the option for the current save format in the document's export options, which is
    // where the page format code reads it back.
    ExportInfo::SetKeepRunningTitles(format, options, !ExportInfo::GetKeepRunningTitles(format, options));
    // The host works out the page format again, so the running titles appear or vanish in the
    // editor at once. Without a host just the option changes.
    if (host)
        host->UpdateRecognizeMode(GetPacketDoc()->GetCurrentPage());
}

void CEditorCmdTarget::OnInsertSymbol()
{
    if (!hasEditor() || !getEditor()->CanInsertCharacter())
        return;
    // The symbol dialog is not provided on this platform.
    PObj::CreateObject<PObj::IObject>(L"PelmUI.DialogCreator");
    POBJ_INTERNAL_ERROR();
}

void CEditorCmdTarget::OnSuggestion(unsigned)
{
    // The suggestions are offered by the Cocoa side's own menu, never through these ids.
    POBJ_INTERNAL_ERROR();
}

// --- by id ----------------------------------------------------------------------------------------------

bool CEditorCmdTarget::OnCommand(unsigned id)
{
    // The lambda's result tells whether the id belongs to this target: false lets an unknown
    // command go elsewhere, true means it was dealt with. The whole dispatch runs inside the
    // command boundary.
    return CommandBoundary::Command([&] {
        if (findId(fontAttributes, id))
            OnFontAttribute(id);
        else if (findId(alignments, id))
            OnParagraphAlign(id);
        else if (findId(scales, id))
            OnScaleValue(id);
        else if (isZoomStep(id))
            OnScale(id);
        else {
            switch (id) {
            case IdEditCopy: OnEditCopy(); break;
            case IdEditCut: OnEditCut(); break;
            case IdEditPaste: OnEditPaste(); break;
            case IdSelectAll: OnSelectAll(); break;
            case IdShowSpecials: OnShowSpecials(); break;
            case IdMarkErroneous: OnMarkErroneous(); break;
            // Commands that call getEditor() directly have no quiet path: without an editor they
            // end in an internal error, so they count on the item having been disabled.
            case IdHyperlinkEdit: getEditor()->EditHyperlink(); break;
            case IdHyperlinkOpen: getEditor()->OpenHyperlink(); break;
            case IdHyperlinkRemove: getEditor()->RemoveHyperlink(); break;
            case IdIncreaseFontSize: getEditor()->IncreaseFontSize(); break;
            case IdDecreaseFontSize: getEditor()->DecreaseFontSize(); break;
            case IdSplitCell: getEditor()->SplitSelectedTablesCells(); break;
            case IdMergeCells: getEditor()->MergeSelectedTableCells(); break;
            case IdMergeRows: getEditor()->MergeSelectedTableRows(); break;
            case IdRTLParagraph: OnRTLParagraph(); break;
            case IdHideShowRunningTitles: OnHideShowRunningTitles(); break;
            case IdAddToDictionary: getEditor()->AddToDictionary(); break;
            case IdSetLanguage: getEditor()->SetCurrentWordViaDialog(); break;
            case IdInsertSymbol: OnInsertSymbol(); break;
            // Nothing is cleared, ignored or deleted by these commands.
            case IdEditClear:
            case IdIgnoreAll:
            case IdDeletePicture: POBJ_INTERNAL_ERROR(); break;
            default:
                // Id ranges cannot be case labels, so they are tested here. An id outside the
                // suggestion, language and variant ranges is not ours and gives false.
                if (inRange(id, FirstSuggestionId, LastSuggestionId)) {
                    OnSuggestion(id);
                    break;
                }
                if (!inRange(id, FirstLanguageId, LastLanguageId) && !inRange(id, FirstVariantId, LastVariantId))
                    return false;
                POBJ_INTERNAL_ERROR();
            }
        }
        return true;
    });
}

bool CEditorCmdTarget::OnUpdateCommand(CCmdUI* ui)
{
    return CommandBoundary::Update(ui, [&] {
        const unsigned id = ui->GetId();
        // Decides which ids this target answers for. An id missing here gets false and no state,
        // so a newly handled command must be covered by this list too.
        const bool known = findId(fontAttributes, id) || findId(alignments, id) || findId(scales, id) ||
                           isZoomStep(id) || inRange(id, IdShowSpecials, IdIndicatorPos) ||
                           inRange(id, FirstLanguageId, LastLanguageId) || inRange(id, FirstVariantId, LastVariantId) ||
                           inRange(id, FirstSuggestionId, LastSuggestionId) ||
                           id == IdEditCopy || id == IdEditCut || id == IdEditPaste || id == IdEditClear ||
                           id == IdSelectAll;
        if (!known)
            return false;
        // Each known item starts disabled and unchecked; the early returns in update() rely on
        // that when there is no editor or no current parameters.
        ui->Enable(false);
        ui->SetCheck(false);
        update(ui);
        return true;
    });
}

void CEditorCmdTarget::update(CCmdUI* ui)
{
    const unsigned id = ui->GetId();
    // Has to come before the test for an editor, which would otherwise leave the item disabled.
    if (id == IdHideShowRunningTitles) {
        // Enabled by the save format alone, with or without an editor.
        ui->Enable(ExportInfo::IsKeepRunningTitlesOption(saveFormat(), documentExportOptions()));
        return;
    }
    if (id == IdShowSpecials || id == IdMarkErroneous || id == IdAddToDictionary || id == IdIgnoreAll ||
        id == IdIndicatorPos || inRange(id, FirstSuggestionId, LastSuggestionId))
        POBJ_INTERNAL_ERROR();
    if (!hasEditor())
        return;
    if (inRange(id, FirstLanguageId, LastLanguageId))
        POBJ_INTERNAL_ERROR();
    IEditorView* editor = getEditor();
    IEditorViewCurrentParams* current = editor->GetCurrentParams();
    // An editor without a static configuration counts as writable.
    const bool readOnly = editor->GetStaticConfig() && editor->GetStaticConfig()->IsInReadOnlyMode();
    // With no current parameters the flags are 0, so the selection tests below fail.
    const uint32_t selection = current ? current->GetSelectionInfoFlags() : 0;
    if (const CFontAttributeId* row = findId(fontAttributes, id)) {
        if (!current)
            return;
        ui->Enable(current->CanChangeFontParams());
        ICharParams* chars = current->CharParams();
        if (row->script) {
            // The flag alone is not enough for a check mark; its bit must also be set in the
            // parameters mask.
            ui->SetCheck((current->GetCharParamsMask() & row->script) && (chars->GetFlags() & row->script));
        } else {
            IFontFormatting* font = chars->GetFontFormatting();
            // Follows the same style values as the switch in OnFontAttribute, with the last branch
            // standing for 8. The two must change together.
            const bool state = row->style == 1   ? font->IsBold()
                               : row->style == 2 ? font->IsItalic()
                               : row->style == 4 ? font->IsUnderline()
                                                 : font->IsStrikeout();
            ui->SetCheck(state && (current->GetCharStyleMask() & row->style));
        }
    } else if (const CAlignId* align = findId(alignments, id)) {
        if (!current)
            return;
        bool enabled = current->CanChangeParagraphParams();
        // Values 4 and 5 (ids 40086 and 40087) need their own permission on top of the general
        // right to change the paragraph.
        if (align->value == 4)
            enabled = enabled && current->IsParagraphCJKJustifyAllowed();
        if (align->value == 5)
            enabled = enabled && current->IsParagraphThaiJustifyAllowed();
        ui->Enable(enabled);
        ui->SetCheck((current->GetParagraphParamsMask() & 0x1) && current->ParagraphParams()->GetAlignment() == align->value);
    } else if (const CScaleId* scale = findId(scales, id)) {
        // Fixed percentages (type 0) and relative scales are available under different conditions.
        ui->Enable(scale->type == 0 ? getScaleExpert()->IsScaleAvailable() : getScaleExpert()->IsRelativeScaleAvailable());
        PObj::CPtr<IScale> currentScale = getEditorSettings()->GetScale();
        // Compares by content, since IdToScale makes a new object each time; if the settings hold
        // no scale, nothing is checked.
        ui->SetCheck(currentScale && IdToScale(id)->IsEqual(currentScale.Ptr()));
    } else if (isZoomStep(id)) {
        ui->Enable(isZoomIn(id) ? getScaleExpert()->CanZoomIn() : getScaleExpert()->CanZoomOut());
    } else {
        switch (id) {
        // All three bits are required, not just one: flags 0xB lack 0x4, so they allow cutting
        // below but not copying.
        case IdEditCopy: ui->Enable(current && (selection & 0x7) == 0x7); break;
        case IdEditCut: ui->Enable(current && (selection & 0xB) == 0xB && !readOnly); break;
        case IdEditPaste: ui->Enable(editor->CanPasteFromClipboard()); break;
        // Needs bit 0x1 and at least one of 0x20 and 0x8: 0x21 passes, while 0x1 or 0x28 alone
        // does not.
        case IdEditClear: ui->Enable(current && (selection & 0x1) && (selection & 0x28) && !readOnly); break;
        case IdSelectAll: ui->Enable(!editor->IsShowingFullScreenMessage()); break;
        case IdHyperlinkEdit: ui->Enable(editor->CanEditHyperlink()); break;
        case IdHyperlinkOpen: ui->Enable(editor->CanOpenHyperlink()); break;
        case IdHyperlinkRemove: ui->Enable(editor->CanRemoveHyperlink()); break;
        case IdIncreaseFontSize:
        case IdDecreaseFontSize: ui->Enable(current && current->CanChangeFontParams()); break;
        case IdSplitCell: ui->Enable(current && current->CanSplitTableCells()); break;
        case IdMergeCells: ui->Enable(current && current->CanMergeTableCells()); break;
        case IdMergeRows: ui->Enable(current && current->CanMergeTableRows()); break;
        case IdSetLanguage:
        case IdDeletePicture: ui->Enable(true); break;
        case IdInsertSymbol: ui->Enable(editor->CanInsertCharacter()); break;
        case IdRTLParagraph:
            ui->Enable(current && current->CanChangeCharParams());
            ui->SetCheck(current && (current->GetParagraphParamsMask() & 0x2) && current->ParagraphParams()->IsRightToLeft());
            break;
        default:
            // Of the ids that have no case above, those in the variant range are enabled and the
            // rest stay disabled.
            ui->Enable(inRange(id, FirstVariantId, LastVariantId));
            break;
        }
    }
}

// --- caret scroll scope ---------------------------------------------------------------------------------

CEditorCaretScrollHelper::CEditorCaretScrollHelper(IEditorView* editor) : editor(editor), caretWasVisible(false)
{
    if (!editor)
        POBJ_INTERNAL_ERROR();
    // Taken at construction, so the object must be created before the change it guards.
    caretWasVisible = editor->IsCaretVisible();
}

CEditorCaretScrollHelper::~CEditorCaretScrollHelper()
{
    // A caret that was out of sight stays there, so a view the user had scrolled away is not
    // pulled back.
    if (caretWasVisible)
        editor->ScrollToShowCaret();
}
