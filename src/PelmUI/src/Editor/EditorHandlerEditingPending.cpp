// The editor view's editing, table, hyperlink, font-size, status and print operations that are not
// offered yet: each reports an internal error. This file goes when they are built.
#include "PelmUI/Editor/EditorHandler.h"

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

int CEditorHandler::GetScalePercentage() const { return HasRenderTree() ? system->ScaleSystem()->GetScalePercentage() : -1; }
