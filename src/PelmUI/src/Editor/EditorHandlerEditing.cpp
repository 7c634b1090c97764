// The editor view's editing operations over the render system: delete, select all, the table cell
// changes and printing.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "LangText/LangText.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "../RegisteredMessage.h"

namespace {

constexpr unsigned KeyDelete = 46;
constexpr uint32_t CharLanguageMask = 0x20000;

const PObj::CMessage MSG_PU_MULTILINGUAL_SELECTION =
    PelmUIMessages::Registered(L"MSG_PU_MULTILINGUAL_SELECTION", L"(multilingual selection)");

}  // namespace

void CEditorHandler::DeleteSelection()
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    system->RenderItemsNeedToRender();
    CSelectionSystem* selection = system->SelectionSystem();
    if (!selection->Range().IsSet())
        return;
    {
        CSelectionUndoStackGroup group(system.get(), undoStack.Ptr());
        if (selection->Range().IsEmpty()) {
            CEditorRange copy = selection->Range();
            system->Tree()->OnKeyDown(KeyDelete, false, false, &copy);
        } else {
            selection->DeleteRange();
        }
    }
    system->UpdateControllers(true);
}

void CEditorHandler::SelectAll()
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    system->SelectionSystem()->OnSelectAll();
    system->UpdateControllers(true);
}

void CEditorHandler::modifySelectedTables(int type)
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    {
        CSelectionUndoStackGroup group(system.get(), undoStack.Ptr());
        CTableCellsModifyCommand command(&system->SelectionSystem()->Range(), type, system.get());
        if (!command.Execute(system->Tree()))
            POBJ_INTERNAL_ERROR();
    }
    // The rebuilt table left the selection on its cells: the update brings it back into their text,
    // where the host reads it.
    system->UpdateControllers(true);
}

void CEditorHandler::SplitSelectedTablesCells() { modifySelectedTables(CTableCellsModifyCommand::TMT_SplitCells); }
void CEditorHandler::MergeSelectedTableCells() { modifySelectedTables(CTableCellsModifyCommand::TMT_MergeCells); }
void CEditorHandler::MergeSelectedTableRows() { modifySelectedTables(CTableCellsModifyCommand::TMT_MergeRows); }

void CEditorHandler::adjustFontSize(bool increase)
{
    if (!system)
        POBJ_INTERNAL_ERROR();
    CAdjustFontSizeCommand command(&system->SelectionSystem()->Range(), increase);
    if (!system->Tree() || !command.Execute(system->Tree()))
        POBJ_INTERNAL_ERROR();
    system->UpdateControllers(true);
}

void CEditorHandler::IncreaseFontSize() { adjustFontSize(true); }
void CEditorHandler::DecreaseFontSize() { adjustFontSize(false); }

void CEditorHandler::Print(CGContext* context, TPrintLargePageBehaviour& behaviour)
{
    if (HasRenderTree())
        system->Print(context, behaviour);
}

// The language of the selection: its display name when one language runs through it, a note when
// it spans several, nothing without characters.
PObj::CUnicodeString CEditorHandler::GetStatusBarText() const
{
    if (!HasRenderTree())
        return {};
    const CEditorCharCurrentParams& characters = system->SelectionSystem()->CurrentCharParams();
    if (!characters.Filled)
        return {};
    if ((characters.Mask & CharLanguageMask) == 0)
        return MSG_PU_MULTILINGUAL_SELECTION.Text();
    const uint16_t language = characters.Params()->GetLanguageId();
    return Languages::IsValidId(language) ? Languages::GetDisplayName(language) : PObj::CUnicodeString();
}
