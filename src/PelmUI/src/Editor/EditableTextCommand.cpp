// Whether the caret stands in editable text.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"

bool CIsCursorInEditableTextCommand::BeforeExecute(CEditorItem*)
{
    const CEditorRange* range = GetLocalRange();
    refused = range == nullptr || range->Cursor().GetItem() == nullptr || range->Cursor().GetIndex() == CEditorCursor::NotSet ||
              range->Anchor().GetItem() == nullptr || range->Anchor().GetIndex() == CEditorCursor::NotSet;
    inText = false;
    return !refused;
}

bool CIsCursorInEditableTextCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* text = dynamic_cast<CEditorText*>(item);
    if (text != nullptr && !text->RenderedText()->IsReadOnly()) {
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
