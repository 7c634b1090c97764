// Whether a point lies in a page header or footer.
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/EditorViewSettings.h"

// Tells whether the command's point lies in a header or footer, choosing the test by the type of
// the item it runs on. A page structure with hidden titles answers from the rendered title
// rectangles, a block from a region built of its titles, and a running title item is itself a hit.
// Other items go to the default handling.
bool CIsPointInRunningTitleCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* structure = dynamic_cast<CEditorPageStructure*>(item)) {
        if (!(structure->EditorSettings()->GetFlags() & EVF_HideRunningTitles))
            return CDefaultEditorCommand::ExecuteOnItem(item);
        // Titles without items are drawn as hidden regions: their rectangles answer.
        TextRendering::IRenderedPageStructure* rendered = structure->PageStructure();
        for (PObj::CPtr<TextRendering::IRenderedRunningTitle> title : {rendered->GetHeaderRunningTitle(), rendered->GetFooterRunningTitle()})
            if (title && title->GetRect().PtInRect(GetPoint()))
                return true;
        return false;
    }
    if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(item)) {
        // A block that has no titles region counts as a miss.
        PObj::CPtr<Image::IRegion> titles = block->BuildAllRunningTitlesRegion();
        return titles && titles->ContainsPoint(GetPoint());
    }
    if (dynamic_cast<CEditorRunningTitle*>(item) != nullptr)
        return true;
    return CDefaultEditorCommand::ExecuteOnItem(item);
}
