// The editor view's editing, table, hyperlink, font-size, status and print operations that are not
// offered yet: each reports an internal error. This file goes when they are built.
#include "PelmUI/Editor/EditorHandler.h"

void CEditorHandler::DeleteSelection() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::CopySelectionToClipboard() const { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::PasteFromClipboard() { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::CanPasteFromClipboard() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CEditorHandler::SelectAll() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::SplitSelectedTablesCells() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::MergeSelectedTableCells() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::MergeSelectedTableRows() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::EditHyperlink() { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::CanEditHyperlink() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CEditorHandler::OpenHyperlink() { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::CanOpenHyperlink() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CEditorHandler::RemoveHyperlink() { POBJ_INTERNAL_ERROR(); }
bool CEditorHandler::CanRemoveHyperlink() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}
void CEditorHandler::IncreaseFontSize() { POBJ_INTERNAL_ERROR(); }
void CEditorHandler::DecreaseFontSize() { POBJ_INTERNAL_ERROR(); }
PObj::CUnicodeString CEditorHandler::GetStatusBarText() const
{
    POBJ_INTERNAL_ERROR();
    return {};
}
void CEditorHandler::Print(CGContext*, TPrintLargePageBehaviour&) { POBJ_INTERNAL_ERROR(); }

int CEditorHandler::GetScalePercentage() const { return HasRenderTree() ? system->ScaleSystem()->GetScalePercentage() : -1; }
