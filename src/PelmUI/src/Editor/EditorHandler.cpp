// The editor view: its binding to the host, the page it shows through a render system, the
// host's position and range requests, and the relay of the render system's notifications.
#include "PelmUI/Editor/EditorHandler.h"

#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/Layout/TRLayout.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "VQAppCore/SpellSettings.h"

// Binds the editor view to its host and shows one page at a time through a render system that
// lives from SetPageData to ReleasePageData. Create stores the host's objects and binds the frame
// window; Delete gives back a page still shown before it unbinds the frame. Position and range
// requests first check for a page or its render tree, and those that set the selection or the
// error range have the items rendered beforehand. SetPageData also subscribes the view to the
// render system, whose notifications are relayed to the view's own sinks.
CEditorHandler::CEditorHandler() = default;

CEditorHandler::~CEditorHandler()
{
    // A view dropped while it still shows a page gives the page back first.
    if (system) {
        // A destructor is noexcept by default, so an error that left it would end the program; it
        // is shown as a warning instead.
        try {
            ReleasePageData();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            // Exceptions are thrown as pointers, so the handler that ends one also deletes it.
            e->Delete();
        }
    }
}

void CEditorHandler::Create(CCmdTarget* target, WEMU::CWindow* parent, unsigned int style, unsigned int id, IOuterDropTarget*,
                            const IEditorViewSettings* viewSettings, const IEditorViewStaticConfig* config,
                            const ILanguageDatabase* languageDatabase, const ISpellSettings* spell,
                            ISpellingIgnoredWordsStorage* ignored, const IBatchDocumentData* data)
{
    // Spell settings and ignored words come as a pair, both or neither: settings without a storage
    // compare as false != true and are refused. The check stands before the first assignment, so a
    // refused call changes no field.
    if (viewSettings == nullptr || (spell == nullptr) != (ignored == nullptr) || config == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    settings = viewSettings;
    languages = languageDatabase;
    spellSettingsObject = spell;
    spellSettings = spell;
    ignoredWords = ignored;
    staticConfig = config;
    documentData = data;
    // Bound last: from here on window events reach the view, and they find the settings in place.
    frame.Create(this, target, parent, style, id);
}

void CEditorHandler::Delete()
{
    // The page goes first, while the settings its render system was made with and the frame are
    // still bound.
    if (HasPageData())
        ReleasePageData();
    settings = nullptr;
    ignoredWords = nullptr;
    staticConfig = nullptr;
    documentData = nullptr;
    frame.Delete();
}

void CEditorHandler::SetPageData(ILayout* layout, ITextStorage* storage, IPageStructure* structure, Image::IUndoableImageDocument* image,
                                 IText* text, int paragraph, IBatchCharRecognizer* recognizer)
{
    if (system) {
        POBJ_INTERNAL_ERROR();  // the previous page is still shown
        return;
    }
    frame.Invalidate(true);
    pageError.Empty();
    // The layout must also implement IUndoable; its stack later takes the selection events and the
    // groups around edits.
    undoStack = PObj::CheckCast<IUndoable>(layout)->GetUndoStack();
    // Built in a local pointer and moved into the member only after Create succeeds. If Create
    // throws, the partly built object is destroyed and system stays null, so the next call passes
    // the check above.
    auto created = std::make_unique<CRenderSystemX>(const_cast<IEditorViewSettings*>(settings.Ptr()));
    try {
        created->Create(this, layout, storage, structure, image, text, paragraph, recognizer);
    } catch (PObj::CException*) {
        // No render system and no page error: the host may give the page again.
        pageError.Empty();
        // The exception is still on its way to the caller, so it is not deleted here.
        throw;
    }
    system = std::move(created);
    // Subscribed after the move, so a notification relayed from here on finds system set.
    system->AdviseNotification(this, 0);
    controllerUpdate();
    selectionUndo = new CSelectionUndoSupport;
    selectionUndo->Attach(this);
}

// A second call finds no system and does nothing.
void CEditorHandler::ReleasePageData()
{
    if (!system)
        return;
    if (selectionUndo) {
        selectionUndo->Detach();
        selectionUndo = nullptr;
    }
    // The member is emptied before the teardown, so a call that comes back into the view during
    // Delete sees no page.
    std::unique_ptr<CRenderSystemX> released = std::move(system);
    released->Delete();
    released->UnadviseNotification(this);
    released.reset();
    undoStack = nullptr;
}

void CEditorHandler::SetPageError(const PObj::CUnicodeString& text)
{
    pageError = text;
    frame.Invalidate(true);
}

void CEditorHandler::LockUpdate(bool lock)
{
    // The lock is a flag and not a count: after two locks, one unlock is enough. It is written
    // first, so the update below already runs unlocked.
    updateLocked = lock;
    if (!lock && system) {
        controllerUpdate();
        system->ViewportSystem()->Invalidate();
    }
}

CRenderSystemX* CEditorHandler::renderSystem() const
{
    if (!system)
        POBJ_INTERNAL_ERROR();  // no page shown
    return system.get();
}

ILayout* CEditorHandler::Layout() { return renderSystem()->Layout(); }

void CEditorHandler::ActivateOn(const PObj::CPoint& point, const IBlock* block)
{
    if (!HasRenderTree())
        return;
    system->RenderItemsNeedToRender();
    CActivateAtPointCommand activate(block, point, system->TextStorage());
    if (system->ExecuteCommand(activate))
        controllerUpdate();
}

void CEditorHandler::ActivateBlock(const IBlock* block, const ITableCell* cell)
{
    if (!HasRenderTree())
        return;
    system->RenderItemsNeedToRender();
    CActivateBlockCommand activate(block, cell);
    if (system->ExecuteCommand(activate))
        controllerUpdate();
}

// Without a page or a set selection the result is false and both positions keep the caller's
// values.
bool CEditorHandler::GetSelectedRange(CEditorPosition& start, CEditorPosition& end) const
{
    if (!system || !system->SelectionSystem()->Range().IsSet())
        return false;
    return system->SelectionSystem()->GetSelectedRange(start, end);
}

bool CEditorHandler::GetErrorRange(CEditorPosition& start, int& length) const
{
    if (!system || !system->SelectionSystem()->ErrorRange().IsSet())
        return false;
    return system->SelectionSystem()->GetErrorRange(start, length);
}

void CEditorHandler::SelectRange(const CEditorPosition& start, const CEditorPosition& end)
{
    if (!HasRenderTree())
        return;
    system->RenderItemsNeedToRender();
    system->SelectionSystem()->SelectRange(start, end);
    // Only a request is left here; this call does not scroll.
    scrollToCaret = true;
}

void CEditorHandler::SetErrorRange(const CEditorPosition& start, int length, bool suspicious)
{
    if (!HasRenderTree())
        return;
    system->RenderItemsNeedToRender();
    system->SelectionSystem()->SetErrorRange(start, length, suspicious);
}

void CEditorHandler::SetStyleHighlightParams(const PObj::CUnicodeString& style, const CEditorPosition& start, const CEditorPosition& end)
{
    // The parameters are changed in place through the reference, so the viewport has to be
    // invalidated explicitly.
    CStyleHighlightParams& params = renderSystem()->StyleHighlightParams();
    params.StyleId = style;
    params.Start = start;
    params.End = end;
    system->ViewportSystem()->Invalidate();
}

bool CEditorHandler::IsCaretVisible() const
{
    if (!HasRenderTree())
        return false;
    const PObj::CRect caret = system->ScaleSystem()->RenderToVisible(system->SelectionSystem()->Range().GetCaretRect());
    PObj::CRect common;
    // A partly visible caret counts: one from y 95 to 110 in a view that ends at 100 still shares
    // 95 to 100 with it.
    return !caret.IsRectEmpty() && common.IntersectRect(caret, system->ViewportSystem()->GetViewScreenRect());
}

void CEditorHandler::ScrollToPageTopLeft()
{
    if (!system)
        return;
    system->ScrollSystem()->ScrollPageTopLeft();
    controllerUpdate();
}

void CEditorHandler::CreateSelectionUndoEvent()
{
    if (!HasRenderTree() || !undoStack || !selectionUndo)
        return;
    CEditorPosition anchor, cursor;
    // The flag picks the end of the selection: false reads the anchor, true the cursor.
    system->SelectionSystem()->GetCursorOrAnchorPosition(false, anchor);
    system->SelectionSystem()->GetCursorOrAnchorPosition(true, cursor);
    PObj::CPtr<IUndoEvent> event = new CSelectionUndoEvent(selectionUndo.Ptr(), anchor, cursor);
    undoStack->AddEvent(event.Ptr());
}

void CEditorHandler::placeCursor(bool top)
{
    if (!HasRenderTree())
        return;
    system->RenderItemsNeedToRender();
    CScrollSystemX* scroll = system->ScrollSystem();
    if (top)
        scroll->ScrollTopLeft();
    else
        scroll->ScrollBottomLeft();
    CEditorRange& range = system->SelectionSystem()->Range();
    CPlaceCursorCommand place(top, &range);
    // When no place is found the old selection is dropped, so it does not stay behind at the
    // former position.
    if (!system->ExecuteCommand(place))
        range.Reset();
    range.Invalidate();
    controllerUpdate();
}

void CEditorHandler::OnSatelliteActivated(bool activated, WEMU::CWindow* window)
{
    // Counted without a page too, so a page shown later gets the right total. Each activation
    // needs its deactivation: two on and one off leave 1.
    satellites += activated ? 1 : -1;
    if (system)
        system->ViewportSystem()->OnSatelliteActivated(activated, window, satellites);
}

bool CEditorHandler::IsInsideDragDrop() const { return system && system->DragDropSystem()->IsInsideDragDrop(); }

bool CEditorHandler::IsShowingFullScreenMessage() const
{
    // A page error alone is not enough: without a render system the answer is false whatever
    // pageError holds.
    if (!system)
        return false;
    return system->IsFullScreenMessage() || !pageError.IsEmpty();
}

// Null while no page is shown, so callers have to check it.
IEditorViewCurrentParams* CEditorHandler::GetCurrentParams() { return system ? system->CurrentParams() : nullptr; }

// --- relay ------------------------------------------------------------------------------------------

void CEditorHandler::NotifyEditorLetterRectChanged(const PObj::CRect& zoomRect, const PObj::CRect& letterRect)
{
    // The sinks get the view's frame as the source, not the render system that raised the
    // notification.
    relay([&](IEditorViewNotification* sink) { sink->NotifyEditorLetterRectChanged(&frame, zoomRect, letterRect); });
}

void CEditorHandler::NotifyEditorRangeUpdated()
{
    relay([&](IEditorViewNotification* sink) { sink->NotifyEditorRangeUpdated(&frame); });
}

void CEditorHandler::NotifyEditorCurrentParamsChanged()
{
    relay([](IEditorViewNotification* sink) { sink->NotifyEditorCurrentParamsChanged(); });
}

void CEditorHandler::NotifyEditorBlockChanged(const IBlock* block, const ITableCell* cell)
{
    relay([&](IEditorViewNotification* sink) { sink->NotifyEditorBlockChanged(&frame, block, cell); });
}

namespace {
PObj::CClassRegistrar<CEditorHandler> registrarEditorHandler(L"PelmUI.SpellerEditor");
}  // namespace
