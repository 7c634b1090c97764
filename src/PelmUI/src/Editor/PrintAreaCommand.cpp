// The area of the page that printing covers: the lines of the paragraphs and the tables and pictures,
// each cut to the printable bound of the block, page text, incut or running title around it.
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/Editor/EditorPicture.h"

namespace {

// The printable bound an item sets for its children, when it sets one.
bool ChildrenPrintBound(const CEditorItem* item, PObj::CRect& bound)
{
    if (auto* block = dynamic_cast<const CEditorTextOrBarcodeBlock*>(item))
        bound = block->GetRenderedRect();
    else if (auto* text = dynamic_cast<const CEditorPageStructureText*>(item))
        bound = text->GetChildrenPrintBoundRect();
    else if (auto* incut = dynamic_cast<const CEditorIncut*>(item))
        bound = incut->GetChildrenPrintBoundRect();
    else if (auto* title = dynamic_cast<const CEditorRunningTitle*>(item))
        bound = title->GetChildrenPrintBoundRect();
    else
        return false;
    return true;
}

}  // namespace

bool CGetRequiredPrintAreaCommand::BeforeExecute(CEditorItem*)
{
    area = PObj::CRect();
    return true;
}

void CGetRequiredPrintAreaCommand::add(const PObj::CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    if (area.IsRectEmpty())
        area = rect;
    else
        area.UnionRect(area, rect);
}

bool CGetRequiredPrintAreaCommand::ExecuteOnItem(CEditorItem* item)
{
    PObj::CRect bound;
    if (ChildrenPrintBound(item, bound)) {
        const PObj::CRect before = area;
        area = PObj::CRect();
        CDefaultEditorCommand::ExecuteOnItem(item);
        PObj::CRect inside;
        const bool meets = inside.IntersectRect(area, bound);
        area = before;
        if (meets)
            add(inside);
        return true;
    }
    if (dynamic_cast<CEditorTable*>(item) || dynamic_cast<CEditorPicture*>(item)) {
        add(item->GetRenderedRect());
        return true;
    }
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        for (int i = 0; i < paragraph->GetLinesCount(); i++)
            add(paragraph->GetLine(i)->GetRect());
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}
