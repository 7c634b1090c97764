// The render system's traffic with the editor view: the page data the view gives, the
// notifications it relays to the host, the current block, the mouse selection, the tool-tip and
// link hooks, and the current parameters the host's formatting controls read.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/Layout/TRLayout.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/SpellSettings.h"

// --- the page data of the view ----------------------------------------------------------------------

void CRenderSystemX::Create(CEditorHandler* view, ::ILayout* pageLayout, ITextStorage* textStorage, IPageStructure* structure,
                            Image::IUndoableImageDocument* imageDocument, IText* shownText, int paragraph,
                            IBatchCharRecognizer* recognizer)
{
    if (view == nullptr || pageLayout == nullptr || textStorage == nullptr || structure == nullptr || imageDocument == nullptr ||
        recognizer == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    editorView = view;
    if (const IEditorViewStaticConfig* config = view->GetStaticConfig())
        staticConfig = const_cast<IEditorViewStaticConfig*>(config);
    SetSpellSettings(const_cast<ISpellSettings*>(view->GetSpellSettings()));
    SetIgnoredWordsStorage(view->SpellingIgnoredWordsStorage());
    if (view->LanguageDatabase())
        SetLanguageDatabase(const_cast<ILanguageDatabase*>(view->LanguageDatabase()));
    SetUndoStack(view->UndoStack());
    SetCharRecognizer(recognizer);
    ownRendererLayout = new CTRLayout(pageLayout);
    SetPageLayout(pageLayout, ownRendererLayout.Ptr(), structure);
    OnPageError = [view](const PObj::CUnicodeString& message) { view->SetPageError(message); };
    viewport.Create(this, &view->EditorFrame(), view->GetSatelliteCounter());
    adviseSettings(true);
    try {
        Create(textStorage, imageDocument, shownText, paragraph);
    } catch (PObj::CException*) {
        adviseSettings(false);
        viewport.Delete();
        ownRendererLayout = nullptr;
        throw;
    }
}

void CRenderSystemX::adviseSettings(bool advise)
{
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
    selection.Range().Invalidate();
    if (changedFlags != 0 && root)
        root->HandleEditorSettingsChanged(changedFlags);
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
        CScrollShiftSaver keep(this);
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
    currentBlock = blockId;
    currentBlockObject = nullptr;
    currentCell = nullptr;
    ::IBlock* block = GetBlockById(blockId);
    if (block == nullptr)
        return;
    ::IBlock* owner = block->GetOwnerBlock();
    if (owner == nullptr || owner->GetType() != Engine::BT_Table) {
        currentBlockObject = block;
        return;
    }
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
    if (reportedBlock.Ptr() == currentBlockObject.Ptr() && reportedCell.Ptr() == currentCell.Ptr())
        return;
    reportedBlock = currentBlockObject;
    reportedCell = currentCell;
    DoNotifyEditorBlockChanged(currentBlockObject.Ptr(), currentCell.Ptr());
}

void CRenderSystemX::UpdateZoomRect(const PObj::CRect& letterRect)
{
    if (letterRect == lastLetterRect)
        return;
    PObj::CRect zoomRect = letterRect;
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
    if (IsInsideSelection())
        EndSelection(true);
    if (WEMU::CWindow* window = viewport.Window()) {
        window->SetCapture();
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
    const bool rectangle = selectionMode == SM_Redaction;
    selectionMode = SM_None;
    if (WEMU::CWindow* window = viewport.Window()) {
        window->KillTimer(CEditorHandler::SelectionTimerId);
        ReleaseCapture();
    }
    CUndoStackGroup group(undoStack.Ptr());
    RenderItemsNeedToRender();
    IEditorViewHelperCallback* host = editorView != nullptr ? static_cast<CEditorHandler*>(editorView)->HelperCallback() : nullptr;
    CEditorRange& range = selection.Range();
    if (settings->IsInRedactionMode() && !cancel && range.IsSet() && !range.IsEmpty() && !rectangle) {
        WEMU::CWindowDC context(viewport.Window() ? viewport.Window()->Handle() : nullptr);
        CTextRedactionCommand redact(context, &range, settings->GetRedactionModeColor(), host);
        ExecuteCommand(redact);
        range.SetLocation(range.Cursor().GetItem(), range.Cursor().GetIndex(), true, 3);
    }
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
    CGetToolTipParamsCommand tip(scale.VisibleToRender(visible));
    if (ExecuteCommand(tip)) {
        const PObj::CRect window = viewport.ViewToWindow(scale.RenderToVisible(tip.GetTipRect()));
        tipData = {tip.GetTipText(), tip.GetTipLink(), window};
    } else {
        tipData = {};
    }
    if (OnTipData)
        OnTipData(tipData.Text, tipData.Link, tipData.Rect);
}

void CRenderSystemX::updateLinkController()
{
    // The hyperlink manager follows the range once it is built; nothing holds link data yet.
}

// --- current parameters -------------------------------------------------------------------------------

namespace {

// The host's view of the selection's parameters. Only the character parameters are recorded so far;
// the paragraph and table records are not filled.
class CRenderSystemCurrentParams : public IEditorViewCurrentParams {
public:
    explicit CRenderSystemCurrentParams(CRenderSystemX* system) : system(system) {}

    uint32_t GetSelectionInfoFlags() const override { return 0; }
    bool CanChangeCharParams() const override { return CharParams() != nullptr && !readOnly(); }
    bool CanChangeFontParams() const override { return CanChangeCharParams() && (flags() & EVF_FontParamsChangeable) != 0; }
    bool CanChangeFontColorParams() const override
    {
        return CanChangeCharParams() && (flags() & EVF_ParagraphBackgroundChangeable) != 0;
    }
    uint32_t GetCharParamsMask() const override
    {
        uint32_t mask = 0, fontMask = 0;
        system->SelectionSystem()->CurrentCharParams(mask, fontMask);
        return mask;
    }
    uint32_t GetCharStyleMask() const override
    {
        uint32_t mask = 0, fontMask = 0;
        system->SelectionSystem()->CurrentCharParams(mask, fontMask);
        return fontMask;
    }
    ICharParams* CharParams() const override
    {
        uint32_t mask = 0, fontMask = 0;
        return system->SelectionSystem()->CurrentCharParams(mask, fontMask);
    }
    bool CanChangeParagraphParams() const override { return false; }
    bool CanChangeParagraphBackgroundColor() const override { return false; }
    bool IsParagraphCJKJustifyAllowed() const override { return false; }
    bool IsParagraphThaiJustifyAllowed() const override { return false; }
    uint32_t GetParagraphParamsMask() const override { return 0; }
    IParagraphParams* ParagraphParams() const override { return nullptr; }
    void ApplyCharCurrentParamsChanged(uint32_t changed, uint32_t changedStyles, uint32_t held, uint32_t heldStyles) override
    {
        CUndoStackGroup group(system->UndoStack());
        system->RenderItemsNeedToRender();
        uint32_t mask = 0, fontMask = 0;
        ICharParams* params = system->SelectionSystem()->CurrentCharParams(mask, fontMask);
        if (params == nullptr) {
            POBJ_INTERNAL_ERROR();  // the host changed parameters it was not given
            return;
        }
        CSetCharParamsCommand set(params, changed, changedStyles, &system->SelectionSystem()->Range());
        system->ExecuteCommand(set);
        system->SelectionSystem()->SetCurrentCharParams(params, held | changed, heldStyles | changedStyles);
        system->DoNotifyEditorCurrentParamsChanged();
    }
    void ApplyParagraphCurrentParamsChanged(uint32_t, uint32_t) override
    {
        POBJ_INTERNAL_ERROR();  // no paragraph parameters are handed out yet
    }
    bool CanSplitTableCells() const override { return false; }
    bool CanMergeTableCells() const override { return false; }
    bool CanMergeTableRows() const override { return false; }

private:
    bool readOnly() const { return system->EditorStaticConfig()->IsInReadOnlyMode(); }
    uint32_t flags() const { return system->EditorSettings()->GetFlags(); }
    CRenderSystemX* system;
};

}  // namespace

IEditorViewCurrentParams* CRenderSystemX::CurrentParams()
{
    if (!currentParams)
        currentParams = std::make_unique<CRenderSystemCurrentParams>(this);
    return currentParams.get();
}
