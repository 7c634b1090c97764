// Whether the caret stands in text the user may edit.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"

bool CIsCursorInEditableTextCommand::BeforeExecute(CEditorItem*)
{
    const CEditorRange* range = GetLocalRange();
    inText = false;
    return range != nullptr && range->Cursor().IsDefined() && range->Anchor().IsDefined();
}

bool CIsCursorInEditableTextCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* text = dynamic_cast<CEditorText*>(item); text && !text->RenderedText()->IsReadOnly()) {
        inText = true;
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CIsCursorInEditableTextCommand::AfterExecute(bool handled)
{
    if (!handled)
        inText = false;
    return true;
}
