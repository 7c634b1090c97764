// The background colour that shows behind an item: its own, else the nearest enclosing block's,
// table cell's or incut's, else the editor's.
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// A paragraph's and a text cell's "no colour" is -1; a block's and an incut's 0xFEFFFFFF. A block the
// engine made without a colour may also answer 0xFFFFFFFF: no value with a high byte is a colour.
constexpr int NoParagraphColor = -1;
bool isBlockColor(uint32_t color) { return (color & 0xFF000000) == 0; }

}  // namespace

CGetParentBackgroundColorCommand::CGetParentBackgroundColorCommand(const IEditorViewSettings* settings)
    : CDefaultEditorCommand(DM_Parent), settings(settings)
{
    if (settings == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CGetParentBackgroundColorCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        const IParagraphParams* params = paragraph->Paragraph()->GetParagraphParams();
        if (params && params->GetBackground() != NoParagraphColor) {
            color = static_cast<uint32_t>(params->GetBackground());
            return true;
        }
    } else if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(item)) {
        if (isBlockColor(block->TextOrBarcodeBlock()->GetBackgroundColor())) {
            color = block->TextOrBarcodeBlock()->GetBackgroundColor();
            return true;
        }
    } else if (auto* cell = dynamic_cast<CEditorTableCell*>(item)) {
        if (!cell->IsBlock() && cell->TextCell()->GetBackgroundColor() != NoParagraphColor) {
            color = static_cast<uint32_t>(cell->TextCell()->GetBackgroundColor());
            return true;
        }
    } else if (auto* incut = dynamic_cast<CEditorIncut*>(item)) {
        if (isBlockColor(incut->GetBackgroundColor())) {
            color = incut->GetBackgroundColor();
            return true;
        }
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CGetParentBackgroundColorCommand::AfterExecute(bool handled)
{
    if (!handled)
        color = settings->GetBackgroundColor();
    return true;
}
