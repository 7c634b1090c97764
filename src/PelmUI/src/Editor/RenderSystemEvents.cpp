// The render system's traffic with the editor view: the page data the view gives, the
// notifications it relays to the host, the current block, the mouse selection, the tool-tip and
// link hooks, and the current parameters the host's formatting controls read.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/HyperlinkManager.h"
#include "PelmUI/Editor/Layout/TRLayout.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/SpellSettings.h"

// --- the page data of the view ----------------------------------------------------------------------

void CRenderSystemX::Create(CEditorHandler* view, ::ILayout* pageLayout, ITextStorage* textStorage, IPageStructure* structure,
                            Image::IUndoableImageDocument* imageDocument, IText* shownText, int paragraph,
                            IBatchCharRecognizer* recognizer)
{
    // Only shownText and paragraph go unchecked here and pass straight to the other Create
    // overload. On a missing argument the error is reported and the method returns before any
    // member is set.
    if (view == nullptr || pageLayout == nullptr || textStorage == nullptr || structure == nullptr || imageDocument == nullptr ||
        recognizer == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    editorView = view;
    // The static configuration and the language database are replaced only when the view supplies
    // one; otherwise the system keeps what it already had.
    if (const IEditorViewStaticConfig* config = view->GetStaticConfig())
        staticConfig = const_cast<IEditorViewStaticConfig*>(config);
    SetSpellSettings(const_cast<ISpellSettings*>(view->GetSpellSettings()));
    SetIgnoredWordsStorage(view->SpellingIgnoredWordsStorage());
    if (view->LanguageDatabase())
        SetLanguageDatabase(const_cast<ILanguageDatabase*>(view->LanguageDatabase()));
    SetUndoStack(view->UndoStack());
    SetDocumentData(view->BatchDocumentData());
    SetCharRecognizer(recognizer);
    // The system holds this wrapper in its own member and hands SetPageLayout a plain pointer to
    // it, so the wrapper has to exist before that call.
    ownRendererLayout = new CTRLayout(pageLayout);
    SetPageLayout(pageLayout, ownRendererLayout.Ptr(), structure);
    // The callback captures the raw view pointer, so it may be called only while the view is
    // alive.
    OnPageError = [view](const PObj::CUnicodeString& message) { view->SetPageError(message); };
    viewport.Create(this, &view->EditorFrame(), view->GetSatelliteCounter());
    toolTips.Create(&view->EditorFrame());
    adviseSettings(true);
    try {
        // This overload does the rest of the set-up from the text and image data. If it throws a
        // CException*, the handler undoes the steps above in reverse order (settings subscription,
        // tool tips, viewport, layout wrapper) and passes the exception on. A new step added
        // before this call needs its counterpart there.
        Create(textStorage, imageDocument, shownText, paragraph);
    } catch (PObj::CException*) {
        adviseSettings(false);
        toolTips.Delete();
        viewport.Delete();
        ownRendererLayout = nullptr;
        throw;
    }
}

void CRenderSystemX::adviseSettings(bool advise)
{
    // The flag makes repeated calls harmless: a second advise or a second unadvise returns here,
    // so the sink is registered at most once and removed only if it was registered.
    if (advise == settingsAdvised)
        return;
    settingsAdvised = advise;
    auto* source = PObj::CheckCast<INotifySource<IEditorViewSettingsNotification>>(settings.Ptr());
    if (advise)
        source->Advise(this, 0);
    else
        source->Unadvise(this);
}

// --- the settings ----------------------------------------------------------------------------------------

void CRenderSystemX::NotifyEditorViewSettingsChanged(uint32_t changedFlags)
{
    // The range is invalidated even when changedFlags is 0; only the item tree's own reaction
    // depends on a non-zero mask.
    selection.Range().Invalidate();
    if (changedFlags != 0 && root)
        root->HandleEditorSettingsChanged(changedFlags);
    // Controllers are updated once after the tree has reacted to the settings and again after the
    // word command, which runs on that updated state and may change it.
    UpdateControllers(false);
    if (root) {
        CUpdateParagraphWordsCommand words;
        ExecuteCommand(words);
    }
    UpdateControllers(false);
    viewport.Invalidate();
}

void CRenderSystemX::NotifyEditorViewModeChanged()
{
    {
        // The inner block limits the saver's lifetime: it is constructed before the tree is torn
        // down and destroyed after the new caret exists, but before the controllers are updated.
        CScrollShiftSaver keep(this);
        // A mode change rebuilds the whole tree. The old one goes first, then the renderer
        // settings are refreshed, so that the new tree is created under the new settings. The
        // caret comes last because it needs the new tree.
        deleteTree();
        UpdateRendererSettings(nullptr);
        createTree(-1);
        selection.CreateCaret();
        selection.Range().Invalidate();
    }
    UpdateControllers(false);
    viewport.Invalidate();
}

// --- notifications ------------------------------------------------------------------------------------

void CRenderSystemX::DoNotifyEditorLetterRectChanged(const PObj::CRect& zoomRect, const PObj::CRect& letterRect)
{
    notificationSinks.Notify([&](IRenderSystemNotification* sink) { sink->NotifyEditorLetterRectChanged(zoomRect, letterRect); });
}

void CRenderSystemX::DoNotifyEditorRangeUpdated()
{
    notificationSinks.Notify([](IRenderSystemNotification* sink) { sink->NotifyEditorRangeUpdated(); });
}

void CRenderSystemX::DoNotifyEditorCurrentParamsChanged()
{
    notificationSinks.Notify([](IRenderSystemNotification* sink) { sink->NotifyEditorCurrentParamsChanged(); });
}

void CRenderSystemX::DoNotifyEditorBlockChanged(const ::IBlock* block, const ITableCell* cell)
{
    notificationSinks.Notify([&](IRenderSystemNotification* sink) { sink->NotifyEditorBlockChanged(block, cell); });
}

// --- current block ------------------------------------------------------------------------------------

void CRenderSystemX::SetCurrentBlock(const PObj::CUnicodeString& blockId)
{
    // The id is stored even if no block answers to it; in that case both the block object and the
    // cell stay null.
    currentBlock = blockId;
    currentBlockObject = nullptr;
    currentCell = nullptr;
    ::IBlock* block = GetBlockById(blockId);
    if (block == nullptr)
        return;
    ::IBlock* owner = block->GetOwnerBlock();
    // A block whose owner is not a table is itself the current block, and the cell stays null.
    if (owner == nullptr || owner->GetType() != Engine::BT_Table) {
        currentBlockObject = block;
        return;
    }
    // For a block inside a table the table becomes the current block and the cell is found by
    // comparing block pointers. If the third cell holds the block, the loop stops at i = 2 with
    // currentCell set to that cell; if no cell matches, the table is still current with a null
    // cell.
    currentBlockObject = owner;
    ITableCells* cells = PObj::CheckCast<ITableBlock>(owner)->Cells();
    for (int i = 0; cells != nullptr && i < cells->Count(); i++) {
        if (cells->Item(i)->GetBlock() == block) {
            currentCell = cells->Item(i);
            break;
        }
    }
}

void CRenderSystemX::UpdateBlock()
{
    // Block and cell are compared as a pair, so moving between two cells of one table is reported
    // although the block object is the same.
    if (reportedBlock.Ptr() == currentBlockObject.Ptr() && reportedCell.Ptr() == currentCell.Ptr())
        return;
    reportedBlock = currentBlockObject;
    reportedCell = currentCell;
    DoNotifyEditorBlockChanged(currentBlockObject.Ptr(), currentCell.Ptr());
}

void CRenderSystemX::UpdateZoomRect()
{
    const PObj::CRect letterRect = selection.CurrentCharParams().LetterRect;
    // Only the letter rectangle decides whether sinks are told.
    if (letterRect == lastLetterRect)
        return;
    PObj::CRect zoomRect = letterRect;
    // With a picture as the current block the sinks get an empty zoom rectangle, while the letter
    // rectangle is passed on unchanged.
    if (currentBlockObject && currentBlockObject->GetType() == Engine::BT_Picture)
        zoomRect = PObj::CRect(0, 0, 0, 0);
    DoNotifyEditorLetterRectChanged(zoomRect, letterRect);
    lastLetterRect = letterRect;
}

// --- mouse selection ----------------------------------------------------------------------------------

void CRenderSystemX::BeginSelection(int mode)
{
    if (mode == SM_None) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A selection still in progress is cancelled first. This must come before the capture, the
    // timer and the mode are set, because EndSelection clears all three.
    if (IsInsideSelection())
        EndSelection(true);
    if (WEMU::CWindow* window = viewport.Window()) {
        window->SetCapture();
        // The timer fires every 100 ms; with no callback given, the ticks reach the window as
        // timer messages under this identifier.
        window->SetTimer(CEditorHandler::SelectionTimerId, 100, nullptr);
    }
    selectionMode = mode;
}

void CRenderSystemX::EndSelection(bool cancel)
{
    if (!IsInsideSelection()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The mode is read before it is reset, since the choice between text and rectangle redaction
    // below depends on it.
    const bool rectangle = selectionMode == SM_Redaction;
    selectionMode = SM_None;
    if (WEMU::CWindow* window = viewport.Window()) {
        window->KillTimer(CEditorHandler::SelectionTimerId);
        // Windows reports the loss of capture to the window during this call; selectionMode is
        // already SM_None by then, so code that runs in response sees the selection as finished.
        ReleaseCapture();
    }
    // The group covers whichever redaction command runs below, up to the end of the method.
    CUndoStackGroup group(undoStack.Ptr());
    RenderItemsNeedToRender();
    IEditorViewHelperCallback* host = editorView != nullptr ? static_cast<CEditorHandler*>(editorView)->HelperCallback() : nullptr;
    CEditorRange& range = selection.Range();
    // Text is redacted only when redaction mode is on, the gesture was not cancelled, the range
    // holds something and the gesture was not a rectangle. Any other text selection simply ends
    // with its range left as it is.
    if (settings->IsInRedactionMode() && !cancel && range.IsSet() && !range.IsEmpty() && !rectangle) {
        WEMU::CWindowDC context(viewport.Window() ? viewport.Window()->Handle() : nullptr);
        CTextRedactionCommand redact(context, &range, settings->GetRedactionModeColor(), host);
        ExecuteCommand(redact);
        // After the redaction the range is placed again at its cursor's current item and index.
        range.SetLocation(range.Cursor().GetItem(), range.Cursor().GetIndex(), true, 3);
    }
    // Cancelling skips the command but still resets both corners to (0, 0), so a dropped rectangle
    // does not remain for the next gesture.
    if (rectangle && !selection.GetRedactionRange().IsRectEmpty()) {
        if (!cancel) {
            WEMU::CWindowDC context(viewport.Window() ? viewport.Window()->Handle() : nullptr);
            CRectRedactionCommand redact(context, selection.GetRedactionRange(), settings->GetRedactionModeColor(), host);
            ExecuteCommand(redact);
        }
        selection.SetRedactionRangeStart(PObj::CPoint(0, 0));
        selection.SetRedactionRangeEnd(PObj::CPoint(0, 0));
    }
}

// --- tool tips and links ------------------------------------------------------------------------------

void CRenderSystemX::UpdateTipData(const PObj::CPoint& visible)
{
    if (!root)
        return;
    // The point goes from visible to render coordinates for the lookup; the found rectangle
    // travels back from render to visible and then to window coordinates for the tool tip.
    CGetToolTipParamsCommand tip(scale.VisibleToRender(visible));
    // When the command finds nothing, empty data is filled in, which replaces the tip of the
    // previous position.
    if (ExecuteCommand(tip))
        toolTips.FillTipData(tip.GetTipText(), tip.GetTipLink(), viewport.ViewToWindow(scale.RenderToVisible(tip.GetTipRect())));
    else
        toolTips.FillTipData(PObj::CUnicodeString(), PObj::CUnicodeString(), PObj::CRect());
}

void CRenderSystemX::updateLinkController()
{
    if (!root || !selection.Range().IsSet()) {
        hyperlinks->Invalidate();
        return;
    }
    CHyperlinkManagerParams data;
    CGetHyperlinkInfoCommand info(&selection.Range(), data);
    // The command works on data by reference and its result is not examined, so the manager
    // receives whatever data holds afterwards, including the default values.
    ExecuteCommand(info);
    hyperlinks->FillLinkData(data);
}

// --- current parameters -------------------------------------------------------------------------------

namespace {

// The host's view of the selection's parameters: the selection system's records.
class CRenderSystemCurrentParams : public IEditorViewCurrentParams {
public:
    // The object keeps only a pointer to the system that owns it and caches nothing: each query
    // reads the selection records, settings flags and read-only state as they are at that moment.
    explicit CRenderSystemCurrentParams(CRenderSystemX* system) : system(system) {}

    uint32_t GetSelectionInfoFlags() const override { return selection()->CurrentSelectionParams().Flags; }
    bool CanChangeCharParams() const override { return selection()->CurrentCharParams().Filled && !readOnly(); }
    bool CanChangeFontParams() const override { return CanChangeCharParams() && (flags() & EVF_FontParamsChangeable) != 0; }
    bool CanChangeFontColorParams() const override
    {
        return CanChangeCharParams() && (flags() & EVF_ParagraphBackgroundChangeable) != 0;
    }
    uint32_t GetCharParamsMask() const override { return selection()->CurrentCharParams().Mask; }
    uint32_t GetCharStyleMask() const override { return selection()->CurrentCharParams().StyleMask; }
    ICharParams* CharParams() const override { return selection()->CurrentCharParams().Params(); }
    bool CanChangeParagraphParams() const override
    {
        return selection()->CurrentParagraphParams().Filled && !readOnly() && (flags() & EVF_ParagraphParamsChangeable) != 0;
    }
    bool CanChangeParagraphBackgroundColor() const override
    {
        return selection()->CurrentParagraphParams().Filled && !readOnly() && (flags() & EVF_ParagraphBackgroundChangeable) != 0;
    }
    bool IsParagraphCJKJustifyAllowed() const override
    {
        // The general paragraph check comes first, so read-only mode or an unfilled record gives
        // false whatever the justify flag says.
        return CanChangeParagraphParams() && selection()->CurrentParagraphParams().CJKJustifyAllowed;
    }
    bool IsParagraphThaiJustifyAllowed() const override
    {
        return CanChangeParagraphParams() && selection()->CurrentParagraphParams().ThaiJustifyAllowed;
    }
    uint32_t GetParagraphParamsMask() const override { return selection()->CurrentParagraphParams().Mask; }
    IParagraphParams* ParagraphParams() const override { return selection()->CurrentParagraphParams().Params(); }
    void ApplyCharCurrentParamsChanged(uint32_t changed, uint32_t changedStyles, uint32_t held, uint32_t heldStyles) override
    {
        // The group is opened before anything else so that it spans the rendering request and the
        // command.
        CUndoStackGroup group(system->UndoStack());
        system->RenderItemsNeedToRender();
        CEditorCharCurrentParams& record = selection()->CurrentCharParams();
        CSetCharParamsCommand set(record.Params(), changed, changedStyles, &selection()->Range());
        if (!system->ExecuteCommand(set)) {
            // No text selected: the next typed character takes them.
            record.PendingMask = changed;
            record.PendingStyleMask = changedStyles;
        }
        // The new mask joins what the caller says still holds with what was just changed: held 0x1
        // and changed 0x4 give 0x5. This happens for pending parameters too, so the host's
        // controls show them at once.
        record.Mask = held | changed;
        record.StyleMask = heldStyles | changedStyles;
        system->DoNotifyEditorCurrentParamsChanged();
    }
    void ApplyParagraphCurrentParamsChanged(uint32_t changed, uint32_t held) override
    {
        CUndoStackGroup group(system->UndoStack());
        system->RenderItemsNeedToRender();
        CEditorParagraphCurrentParams& record = selection()->CurrentParagraphParams();
        CSetParagraphParamsCommand set(record.Params(), changed, &selection()->Range());
        // Unlike the character version, a failed command has no pending fallback: the error is
        // reported, the mask stays as it was and no notification goes out.
        if (!system->ExecuteCommand(set)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (set.NeedToUpdateCurrentParams()) {
            selection()->SetNeedToUpdateCurrentParams(true);
            // Message 0 is WM_NULL, which carries no action; posting it only makes the message
            // loop turn over, so the refresh flagged above need not wait for user input.
            if (WEMU::CWindow* window = system->ViewportSystem()->Window())
                window->PostMessageW(0, 0, 0);  // the view's idle processing comes soon
        }
        record.Mask = held | changed;
        system->DoNotifyEditorCurrentParamsChanged();
    }
    bool CanSplitTableCells() const override { return allows(CEditorTableCurrentParams::TO_SplitCells); }
    bool CanMergeTableCells() const override { return allows(CEditorTableCurrentParams::TO_MergeCells); }
    bool CanMergeTableRows() const override { return allows(CEditorTableCurrentParams::TO_MergeRows); }

private:
    CSelectionSystem* selection() const { return system->SelectionSystem(); }
    // The table record decides each operation, with the read-only state passed in as part of the
    // question.
    bool allows(uint32_t operation) const { return selection()->CurrentTableParams().Allows(operation, readOnly()); }
    bool readOnly() const { return system->EditorStaticConfig()->IsInReadOnlyMode(); }
    uint32_t flags() const { return system->EditorSettings()->GetFlags(); }
    CRenderSystemX* system;
};

}  // namespace

IEditorViewCurrentParams* CRenderSystemX::CurrentParams()
{
    // The adapter is created on first use and reused afterwards. The render system owns it, so
    // callers must neither delete the pointer nor keep it beyond the system's life.
    if (!currentParams)
        currentParams = std::make_unique<CRenderSystemCurrentParams>(this);
    return currentParams.get();
}
