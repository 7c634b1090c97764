// Commands that move the caret, the selection or the active mark: a click on the page image, a block
// chosen on the image, the caret at the top or bottom text, arrow keys in right-to-left text, select
// all and the selection kept inside one part of the page structure.
#include <algorithm>

#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// Runs each command over the tree of editor items in three steps: BeforeExecute prepares or
// refuses the run, ExecuteOnItem acts on an item or hands it to the base class, and AfterExecute,
// where defined, finishes. Results go to a CEditorRange or to the scroll system, except for the
// arrow key command, which leaves its answer in correctedKey. Working fields such as blockReached,
// bestText and correctedKey are set afresh in BeforeExecute, because ExecuteOnItem reads them
// while it recurses. End, paired with index 0 on the same item, makes a range that spans that
// item.
constexpr int End = CEditorCursor::End;

}  // namespace

// --- activate at a point of the page image -------------------------------------------------------

CActivateAtPointCommand::CActivateAtPointCommand(const IBlock* block, const PObj::CPoint& imagePoint, const ITextStorage* storage)
    : CDefaultEditorCommand(DM_AllUntilFirstHandled), block(block), imagePoint(imagePoint), storage(storage)
{
    if (block == nullptr || storage == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Narrows the target before the walk: for a table, block becomes the block of the cell under the
// point. The replacement stays in the field, so everything after this step compares against the
// cell's block and no longer against the table.
bool CActivateAtPointCommand::BeforeExecute(CEditorItem*)
{
    blockReached = false;
    if (block == nullptr || storage == nullptr)
        return false;
    auto* table = dynamic_cast<const ITableBlock*>(block);
    if (table == nullptr)
        return true;
    // A point in a cell makes the cell's block the target.
    const PObj::CPoint grid = table->GetGridPosition(imagePoint);
    // A point that hits no grid position, or a position without a cell, keeps the table itself as
    // the target. A cell that has no block ends the command, as there is nothing to look for.
    if (grid.x < 0 || grid.y < 0)
        return true;
    ITableCells* cells = table->Cells();
    const int index = cells->IndexAt(grid);
    if (index < 0)
        return true;
    IBlock* cellBlock = cells->Item(index)->GetBlock();
    if (cellBlock == nullptr)
        return false;
    block = cellBlock;
    return true;
}

// The rendered block test comes first, so an item that shows a block is always judged by id and
// region. Page structures take a separate way, through the text storage, and come back here with
// the text they found.
bool CActivateAtPointCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* rendered = dynamic_cast<TextRendering::IRenderedBlock*>(item->RenderedItem()))
        return executeOnBlock(item, rendered->GetBlock());
    if (dynamic_cast<CEditorPageStructure*>(item))
        return executeOnPageStructure(item);
    // Paragraphs are tried in order and the first one with a character under the point ends the
    // loop, so the caret is set once.
    if (dynamic_cast<CEditorText*>(item)) {
        for (CEditorItem* child = item->First(); child; child = child->Next())
            if (ExecuteOnItem(child))
                return true;
        return false;
    }
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
        return executeOnParagraph(paragraph);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

// Looks for the target block by id and then for the point inside it. Once blockReached is set, ids
// are no longer compared and the region alone decides, which lets blocks nested in the target be
// entered although their ids differ.
bool CActivateAtPointCommand::executeOnBlock(CEditorItem* item, TextRendering::IBlock* rendered)
{
    if (rendered == nullptr)
        return false;
    if (!blockReached && rendered->GetId() != block->GetId()) {
        // Tables hold the blocks of their cells.
        if (rendered->GetType() == TextRendering::IBlock::BT_Table)
            return CDefaultEditorCommand::ExecuteOnItem(item);
        return false;
    }
    blockReached = true;
    Image::IRegion* region = rendered->GetRegion();
    if (region == nullptr || !region->ContainsPoint(imagePoint))
        return false;
    // The result of the descent is dropped on purpose of the return below: a point inside the
    // block's region counts as handled even where no character lies under it, and the search stops
    // here.
    CDefaultEditorCommand::ExecuteOnItem(item);
    return true;
}

// Gives the editor text that shows a page element. With withPosition the character under
// imagePoint is looked up first, and its paragraph and index narrow the conversion; otherwise, or
// when no character is hit, both stay -1 and the element's id alone is converted. Returns null if
// the rendered structure can't place it.
CEditorText* CActivateAtPointCommand::findText(CEditorItem* structure, const IPageElement* element, bool withPosition) const
{
    TextRendering::CTextPos place;
    place.Paragraph = -1;
    place.Position = -1;
    if (withPosition && element->GetKind() == IPageElement::PEK_Text) {
        IText* text = element->GetAsText();
        auto* recognized = dynamic_cast<IRecognizedText*>(text);
        int index = 0;
        // index runs over the whole text and counts one extra step per paragraph for its break.
        // With paragraphs of 3 and 4 characters the first has indexes 0 to 2, the break takes 3,
        // and the second paragraph starts at 4. Without the outer increment, every later paragraph
        // would read its neighbours' rectangles.
        for (int p = 0; text && recognized && p < text->GetParagraphsCount() && place.Paragraph < 0; p++, index++) {
            const int length = text->GetParagraphLength(p);
            for (int c = 0; c < length; c++, index++) {
                PObj::CPtr<IRecognizedCharParams> params = recognized->GetCharParams(index);
                const PObj::CRect rect = params ? params->GetRect() : PObj::CRect();
                if (!rect.IsRectNull() && rect.PtInRect(imagePoint)) {
                    place.Paragraph = p;
                    place.Position = c;
                    break;
                }
            }
        }
    }
    TextRendering::CRenderedPageStructutePosition position;
    auto* rendered = PObj::CheckCast<TextRendering::IRenderedPageStructure>(structure->RenderedItem());
    if (!rendered->ConvertPosition(element->GetId(), place, position))
        return nullptr;
    CFindEditorTextCommand find(position);
    find.Execute(structure);
    return find.GetFoundText();
}

// Goes from the image to the text in two stages: the page element of the block whose region holds
// the point, then the editor text showing that element. If the block has a list of texts but none
// of them holds the point, the command isn't handled; the lookup by block serves blocks without
// such a list.
bool CActivateAtPointCommand::executeOnPageStructure(CEditorItem* item)
{
    blockReached = true;
    DocumentProcessing::CBlockId blockId;
    blockId.CreateFromString(block->GetId());
    PObj::CPtr<IPageElement> element;
    if (const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage->GetTextsOfTextBlock(blockId)) {
        for (int i = 0; i < elements->Size() && !element; i++) {
            PObj::CArray<PObj::CRect> rects;
            (*elements)[i]->GetRegion(rects);
            for (int k = 0; k < rects.Size(); k++)
                if (rects[k].PtInRect(imagePoint)) {
                    element = (*elements)[i];
                    // Leaves the loop over rectangles; the outer loop then ends through its own
                    // !element test.
                    break;
                }
        }
    } else {
        element = storage->GetPageElementByBlock(blockId);
    }
    if (!element)
        return false;
    CEditorText* text = findText(item, element, false);
    if (text == nullptr)
        return false;
    const bool result = ExecuteOnItem(text);
    // The text found for the element as a whole may not hold the clicked character, so a second
    // lookup goes by that character. It makes sense for text elements alone, since findText reads
    // characters from no other kind.
    if (result || element->GetKind() != IPageElement::PEK_Text)
        return result;
    CEditorText* exact = findText(item, element, true);
    return exact ? ExecuteOnItem(exact) : result;
}

// Tests the characters in text order and puts the caret at the first whose rectangle holds the
// point. Characters without recognition parameters or with a null rectangle have no place on the
// image and are passed over.
bool CActivateAtPointCommand::executeOnParagraph(CEditorParagraph* paragraph)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    for (int i = 0; i < rendered->GetLength(); i++) {
        PObj::CPtr<IRecognizedCharParams> params = rendered->GetRecognizedParams(i);
        if (!params)
            continue;
        const PObj::CRect rect = params->GetRect();
        if (rect.IsRectNull() || !rect.PtInRect(imagePoint))
            continue;
        // A character that belongs to no line still gets the caret, just without scrolling.
        const int line = paragraph->FindLineIndexBySymbol(i, false);
        if (line >= 0)
            paragraph->ScrollSystem()->ScrollIntoView(paragraph->GetLine(line)->GetRect());
        paragraph->SelectionSystem()->Range().SetLocation(paragraph, i, true, 3);
        return true;
    }
    return false;
}

// --- activate a block ------------------------------------------------------------------------------

CActivateBlockCommand::CActivateBlockCommand(const IBlock* block, const ITableCell* cell)
    : CDefaultEditorCommand(DM_None), block(block), cell(cell)
{
    if (block == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Refuses to run outside the exact page mode, as ExecuteOnItem knows the item types of that view
// and treats others as an error.
bool CActivateBlockCommand::BeforeExecute(CEditorItem* start)
{
    return block != nullptr && start != nullptr && start->EditorSettings()->GetEditorMode() == EVM_ExactPage;
}

// Recurses by its own hand from page to layout to block and, for a table with a cell given, on to
// the cell. Each level scrolls its find into view; neither caret nor selection is touched. Any
// item other than a page, a layout or a table is an internal error.
bool CActivateBlockCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* page = dynamic_cast<CEditorExactPage*>(item)) {
        CEditorLayout* layout = page->GetLayoutChildItem();
        return layout ? ExecuteOnItem(layout) : false;
    }
    if (dynamic_cast<CEditorLayout*>(item)) {
        for (CEditorItem* child = item->First(); child; child = child->Next()) {
            auto* rendered = dynamic_cast<TextRendering::IRenderedBlock*>(child->RenderedItem());
            if (rendered == nullptr || rendered->GetBlock() == nullptr || rendered->GetBlock()->GetId() != block->GetId())
                continue;
            item->ScrollSystem()->ScrollIntoView(child->GetRenderedRect());
            // The table is already in view at this point; the further step brings the single cell
            // into view, and its result becomes the command's result.
            if (block->GetType() == Engine::BT_Table && cell != nullptr)
                return ExecuteOnItem(child);
            return true;
        }
        return false;
    }
    if (dynamic_cast<CEditorTable*>(item)) {
        auto* table = dynamic_cast<const ITableBlock*>(block);
        auto* renderedTable = dynamic_cast<TextRendering::IRenderedTable*>(item->RenderedItem());
        if (table == nullptr || renderedTable == nullptr)
            return false;
        ITableCells* cells = table->Cells();
        // index pairs the table item's children with the engine's cells, so both must stand in the
        // same order. The cell is recognised by its pointer, not by its contents.
        int index = 0;
        for (CEditorItem* child = item->First(); child; child = child->Next(), index++) {
            if (index < cells->Count() && cells->Item(index) == cell) {
                item->ScrollSystem()->ScrollIntoView(child->GetRenderedRect());
                return true;
            }
        }
        return false;
    }
    POBJ_INTERNAL_ERROR();
    return false;
}

// --- place the caret in the topmost or bottommost text -----------------------------------------------

bool CPlaceCursorCommand::BeforeExecute(CEditorItem*)
{
    bestText = nullptr;
    bestBorder = -1;
    return true;
}

int CPlaceCursorCommand::border(const CEditorItem* item) const
{
    const PObj::CRect rect = item->GetRenderedRect();
    return top ? rect.top : rect.bottom;
}

// Negative means that value beats the best border so far. For the top, a best of 100 and a value
// of 40 give -60; for the bottom, a best of 500 and a value of 700 give -200. With no text found
// yet, anything wins.
int CPlaceCursorCommand::compare(int value) const
{
    if (bestText == nullptr)
        return -1;
    return top ? value - bestBorder : bestBorder - value;
}

bool CPlaceCursorCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* text = dynamic_cast<CEditorText*>(item)) {
        const int b = border(text);
        const int c = compare(b);
        // On equal borders the earlier text stays for the top and the later one is taken for the
        // bottom. Since the loop below enters only children with a strictly better border, such a
        // tie arises where a container reaches further than the text inside it.
        if (c < 0 || (c == 0 && !top)) {
            bestText = text;
            bestBorder = b;
            return true;
        }
        return false;
    }
    bool any = false;
    // A child whose own border is no better than the best is skipped with all it contains. This
    // relies on items not reaching beyond the rectangle of their parent.
    for (CEditorItem* child = item->First(); child; child = child->Next())
        if (compare(border(child)) < 0 && ExecuteOnItem(child))
            any = true;
    return any;
}

bool CPlaceCursorCommand::AfterExecute(bool handled)
{
    if (handled && bestText == nullptr)
        POBJ_INTERNAL_ERROR();
    // Without a range the command merely reports whether a text was found.
    if (handled && bestText != nullptr && range != nullptr) {
        CEditorItem* item = bestText;
        int index = top ? 0 : End;
        if (bestText->First() != nullptr) {
            if (top) {
                item = bestText->First();
                index = 0;
            } else {
                auto* last = dynamic_cast<CEditorParagraph*>(bestText->Last());
                if (last == nullptr || last->GetLinesCount() == 0) {
                    POBJ_INTERNAL_ERROR();
                } else {
                    item = last;
                    // For the bottom the caret goes to the first character of the last line, not
                    // to the end of the text. A text without children keeps the text item itself,
                    // with index 0 or End.
                    index = last->GetLine(last->GetLinesCount() - 1)->GetFirst();
                }
            }
        }
        range->SetLocation(item, index, true, 3);
    }
    // Drops the item pointer, so the command holds no reference into the tree after the run.
    bestText = nullptr;
    bestBorder = -1;
    return handled;
}

// --- arrow keys in right-to-left paragraphs --------------------------------------------------------

bool CCorrectArrowKeyCommand::BeforeExecute(CEditorItem*)
{
    // The key passes through unchanged unless a right-to-left paragraph swaps it below.
    correctedKey = key;
    return true;
}

bool CCorrectArrowKeyCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    // 37 to 40 are the virtual key codes of the left, up, right and down arrows; other keys are
    // left alone.
    if (!paragraph->IsRTL() || key < 37 || key > 40)
        return true;
    const CEditorRange* range = GetLocalRange();
    const int position = range ? paragraph->GetCursorPosition(range->Cursor()) : 0;
    const int line = paragraph->FindLineIndexBySymbol(position, false);
    const int direction = line >= 0 ? paragraph->GetLine(line)->GetDirection() : 0;
    const bool vertical = direction == TextRendering::RTD_TopToBottom || direction == TextRendering::RTD_BottomToTop;
    if (vertical && (key == 38 || key == 40))
        correctedKey = key == 38 ? 40 : 38;
    else if (!vertical && (key == 37 || key == 39))
        correctedKey = key == 37 ? 39 : 37;
    return true;
}

// --- select all ------------------------------------------------------------------------------------

CSelectAllCommand::CSelectAllCommand(CEditorRange* range) : CDefaultEditorCommand(DM_All), range(range)
{
    if (range == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CSelectAllCommand::BeforeExecute(CEditorItem* item)
{
    start = item;
    // The walk has to start at the root of the tree, an item without a parent.
    if (item == nullptr || item->Parent() != nullptr)
        POBJ_INTERNAL_ERROR();
    return item != nullptr && range != nullptr;
}

// Selects the given item as a whole, or in a page structure the branch that holds the cursor.
// Without a set range or such a branch, the text without running titles is taken. Children aren't
// visited, as the range already covers them.
bool CSelectAllCommand::ExecuteOnItem(CEditorItem* item)
{
    CEditorItem* part = item;
    if (auto* structure = dynamic_cast<CEditorPageStructure*>(item)) {
        part = range->IsSet() ? structure->GetItemBranch(range->Cursor().GetItem()) : nullptr;
        if (part == nullptr)
            part = structure->GetTextWithoutRunningTitles();
        if (part == nullptr) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
    }
    range->Anchor().SetLocation(part, 0);
    range->Cursor().SetLocation(part, End);
    range->Invalidate();
    return true;
}

bool CSelectAllCommand::AfterExecute(bool handled)
{
    // Nothing could be selected, so an old selection is cleared instead of being left to look like
    // the result.
    if (!handled && range != nullptr)
        range->Reset();
    return true;
}

// --- selection inside one part of the page structure -----------------------------------------------

CCorrectSelectionCommand::CCorrectSelectionCommand(CEditorRange* range) : CDefaultEditorCommand(DM_All), range(range)
{
    if (range == nullptr)
        POBJ_INTERNAL_ERROR();
}

// Cuts a selection that spans several branches of a page structure down to the branch with the
// cursor. Other items, and a range that isn't set, are accepted unchanged.
bool CCorrectSelectionCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* structure = dynamic_cast<CEditorPageStructure*>(item);
    if (structure == nullptr || range == nullptr || !range->IsSet())
        return true;
    CEditorItem* c = structure->GetItemBranch(range->Cursor().GetItem());
    CEditorItem* a = structure->GetItemBranch(range->Anchor().GetItem());
    if (c == nullptr)
        c = a;
    if (c != nullptr && c == a)
        return true;
    if (c != nullptr) {
        CDefaultSelectionIterator iterator;
        iterator.StartIteration(structure, range, false);
        while (iterator.Iterate()) {
            if (iterator.IsCurrentItemSelected() && iterator.CurrentItem() == c) {
                // The part is copied before range is written, because the iteration was started on
                // that same range. For the same reason the loop ends right after the change.
                const CEditorRange part = *iterator.CurrentRange();
                range->Anchor() = part.Anchor();
                range->Cursor() = part.Cursor();
                range->Invalidate();
                break;
            }
        }
        return true;
    }
    // Reached when neither end lies in a branch: the selection then becomes the whole text without
    // running titles.
    if (CEditorItem* text = structure->GetTextWithoutRunningTitles()) {
        range->Anchor().SetLocation(text, 0);
        range->Cursor().SetLocation(text, End);
        range->Invalidate();
    }
    return true;
}
