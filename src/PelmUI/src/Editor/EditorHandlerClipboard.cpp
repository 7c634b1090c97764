// The editor view's clipboard operations, through the page's drag-and-drop system, and its
// recognition-variant and running-title operations.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/SelectionUndo.h"

void CEditorHandler::CopySelectionToClipboard() const
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    system->RenderItemsNeedToRender();
    system->DragDropSystem()->CopySelectionToClipboard();
}

void CEditorHandler::PasteFromClipboard()
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    if (staticConfig->IsInReadOnlyMode())
        return;
    system->DragDropSystem()->PasteFromClipboard();
}

bool CEditorHandler::CanPasteFromClipboard() const
{
    return HasRenderTree() && system->DragDropSystem()->CanPasteFromClipboard();
}

void CEditorHandler::GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray& variants, CEditorSymbolImageInfo* info) const
{
    if (!HasRenderTree())
        return;
    CGetSymbolRecognitionInfoCommand command(&system->SelectionSystem()->Range(), info);
    if (!command.Execute(system->Tree()))
        return;
    variants.DeleteAll();
    for (int i = 0; i < command.RecognitionVariants().Size(); i++)
        variants.Add(command.RecognitionVariants()[i]);
}

void CEditorHandler::ApplyRecognitionVariant(const PObj::CUnicodeString& variant, const PObj::CUnicodeString& font)
{
    if (!HasRenderTree() || staticConfig->IsInReadOnlyMode() || variant.IsEmpty())
        POBJ_INTERNAL_ERROR();
    {
        CSelectionUndoStackGroup group(system.get(), undoStack.Ptr());
        CApplySymbolRecognitionVariantCommand command(&system->SelectionSystem()->Range(), variant[0], font);
        if (!command.Execute(system->Tree()))
            POBJ_INTERNAL_ERROR();
    }
    system->UpdateControllers(true);
}

bool CEditorHandler::IsPointInRunningTitle(const PObj::CPoint& point) const
{
    if (!HasRenderTree())
        return false;
    const PObj::CPoint view = system->ViewportSystem()->WindowToView(point);
    CIsPointInRunningTitleCommand command(system->ScaleSystem()->VisibleToRender(view));
    return command.Execute(system->Tree());
}
