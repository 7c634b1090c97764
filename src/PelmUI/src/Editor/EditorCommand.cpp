// The walks of the editor commands over the item tree and the selection iterators they use.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "PObj/Base.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/SelectionIterators.h"

// --- iterators -------------------------------------------------------------------------------------

bool CSelectionIterator::IsCurrentItemSelected() const
{
    return currentRange.Cursor().IsDefined() && currentRange.Anchor().IsDefined();
}

bool CSelectionIterator::IsCurrentItemWholeSelected() const
{
    const CEditorCursor& a = currentRange.Anchor();
    const CEditorCursor& c = currentRange.Cursor();
    auto atEdge = [](int index) { return index == 0 || index == CEditorCursor::End; };
    return currentItem != nullptr && a.GetItem() == currentItem && c.GetItem() == currentItem &&
           a.GetIndex() != c.GetIndex() && atEdge(a.GetIndex()) && atEdge(c.GetIndex());
}

void CDefaultSelectionIterator::StartIteration(CEditorItem* parent, const CEditorRange* value, bool forwardValue)
{
    if (parent == nullptr || value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    range = value;
    forward = forwardValue;
    inside = false;
    currentItem = nullptr;
    // The parts convert through the range's scale.
    currentRange = CEditorRange(range->Scale());
    // An end on the parent itself at the first position opens the range before every child.
    cursorBranch = parent->GetItemBranch(range->Cursor().GetItem());
    if (cursorBranch == nullptr && range->Cursor().GetIndex() == firstPosition())
        inside = !inside;
    anchorBranch = parent->GetItemBranch(range->Anchor().GetItem());
    if (anchorBranch == nullptr && range->Anchor().GetIndex() == firstPosition())
        inside = !inside;
    next = forward ? parent->First() : parent->Last();
}

bool CDefaultSelectionIterator::Iterate()
{
    currentRange.Cursor().Reset();
    currentRange.Anchor().Reset();
    currentItem = next;
    if (currentItem == nullptr)
        return false;
    // The child on an end's branch takes that end and opens or closes the range on the other; a
    // child inside the range is covered from edge to edge.
    auto step = [&](CEditorItem* branch, const CEditorCursor& end, CEditorCursor& own, CEditorCursor& other, int otherInside) {
        if (currentItem == branch) {
            own.Copy(end);
            if (!other.IsDefined())
                other.SetLocation(currentItem, inside ? firstPosition() : lastPosition());
            inside = !inside;
        } else if (inside && !other.IsDefined()) {
            other.SetLocation(currentItem, otherInside);
        }
    };
    step(cursorBranch, range->Cursor(), currentRange.Cursor(), currentRange.Anchor(), firstPosition());
    step(anchorBranch, range->Anchor(), currentRange.Anchor(), currentRange.Cursor(), lastPosition());
    next = forward ? currentItem->Next() : currentItem->Prev();
    return true;
}

namespace {

TextRendering::IRenderedTableCell* renderedCell(CEditorItem* item)
{
    return item ? dynamic_cast<TextRendering::IRenderedTableCell*>(item->RenderedNode()) : nullptr;
}

}  // namespace

void CTableSelectionIterator::StartIteration(CEditorItem* parent, const CEditorRange* value, bool forwardValue)
{
    table = dynamic_cast<CEditorTable*>(parent);
    renderedTable = table ? dynamic_cast<TextRendering::IRenderedTable*>(table->RenderedNode()) : nullptr;
    if (renderedTable == nullptr || value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    range = value;
    forward = forwardValue;
    selection = PObj::CRect();
    currentItem = nullptr;
    currentCell = nullptr;
    currentRange = CEditorRange(range->Scale());
    CEditorItem* cursorCell = table->GetItemBranch(range->Cursor().GetItem());
    CEditorItem* anchorCell = table->GetItemBranch(range->Anchor().GetItem());
    sameCell = cursorCell != nullptr && cursorCell == anchorCell;
    const PObj::CRect a = endRect(range->Cursor(), cursorCell);
    const PObj::CRect b = endRect(range->Anchor(), anchorCell);
    if (a.IsRectEmpty())
        selection = b;
    else if (b.IsRectEmpty())
        selection = a;
    else
        selection.UnionRect(a, b);
    closeSelection();
    std::vector<int> indexes;
    for (int y = selection.top; y < selection.bottom; y++)
        for (int x = selection.left; x < selection.right; x++) {
            const int index = renderedTable->FindCellIndex(PObj::CPoint(x, y));
            if (table->CellItem(index) != nullptr)
                indexes.push_back(index);
        }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (!forward)
        std::reverse(indexes.begin(), indexes.end());
    cells.clear();
    for (int index : indexes)
        cells.push_back(table->CellItem(index));
    next = 0;
}

PObj::CRect CTableSelectionIterator::endRect(const CEditorCursor& end, CEditorItem* cell) const
{
    if (TextRendering::IRenderedTableCell* rendered = renderedCell(cell))
        return rendered->GetGridRect();
    if (end.GetItem() != table)
        return PObj::CRect();
    // An end on the table itself: its first row at the start, its last row otherwise.
    const int columns = renderedTable->GetVertLinesCount() - 1;
    const int rows = renderedTable->GetHorzLinesCount() - 1;
    if (columns < 1 || rows < 1)
        return PObj::CRect();
    return end.GetIndex() == 0 ? PObj::CRect(0, 0, columns, 1) : PObj::CRect(0, rows - 1, columns, rows);
}

// Merged cells that stick out of the block widen it until it is closed.
void CTableSelectionIterator::closeSelection()
{
    const int cells = renderedTable->GetCellsCount();
    std::set<int> seen;
    for (;;) {
        if (selection.IsRectEmpty() || static_cast<int>(seen.size()) >= cells)
            return;
        PObj::CRect grown = selection;
        for (int y = selection.top; y < selection.bottom; y++)
            for (int x = selection.left; x < selection.right; x++) {
                const int index = renderedTable->FindCellIndex(PObj::CPoint(x, y));
                if (index < 0 || !seen.insert(index).second)
                    continue;
                grown.UnionRect(grown, renderedTable->GetCell(index)->GetGridRect());
            }
        if (grown == selection)
            return;
        selection = grown;
    }
}

bool CTableSelectionIterator::Iterate()
{
    currentRange.Cursor().Reset();
    currentRange.Anchor().Reset();
    currentItem = next < cells.size() ? cells[next] : nullptr;
    currentCell = nullptr;
    if (currentItem == nullptr)
        return false;
    currentCell = renderedCell(currentItem);
    PObj::CRect common;
    if (currentCell && common.IntersectRect(currentCell->GetGridRect(), selection)) {
        if (sameCell) {
            currentRange.Copy(*range);
        } else {
            currentRange.Cursor().SetLocation(currentItem, 0);
            currentRange.Anchor().SetLocation(currentItem, CEditorCursor::End);
        }
    }
    next++;
    return true;
}

CSelectionIterator* CreateSelectionIteratorForItem(CEditorItem* item)
{
    if (dynamic_cast<CEditorTable*>(item) != nullptr)
        return new CTableSelectionIterator;
    return new CDefaultSelectionIterator;
}

// --- commands --------------------------------------------------------------------------------------

namespace {

std::unique_ptr<CSelectionIterator> startIterator(CEditorItem* item, const CEditorRange* range, bool forward)
{
    std::unique_ptr<CSelectionIterator> iterator(CreateSelectionIteratorForItem(item));
    iterator->StartIteration(item, range, forward);
    return iterator;
}

}  // namespace

CDefaultEditorCommand::CDefaultEditorCommand(TDispatchMethod value) : method(value)
{
    if (method != DM_None && method != DM_OnlyOneChild && method != DM_All && method != DM_Parent && method != DM_AllUntilFirstHandled)
        POBJ_INTERNAL_ERROR();
}

CDefaultEditorCommand::CDefaultEditorCommand(TDispatchMethod value, const PObj::CPoint& at) : method(value), point(at)
{
    if (method != DM_Point)
        POBJ_INTERNAL_ERROR();
}

CDefaultEditorCommand::CDefaultEditorCommand(TDispatchMethod value, const CEditorRange* range) : method(value), localRange(range)
{
    if (method != DM_LocalSelection && method != DM_Cursor && method != DM_Anchor && method != DM_OnlyOneSelected &&
        method != DM_FirstInSelection)
        POBJ_INTERNAL_ERROR();
}

bool CDefaultEditorCommand::Execute(CEditorItem* start)
{
    bool handled = true;
    if (BeforeExecute(start))
        handled = ExecuteOnItem(start);
    return AfterExecute(handled);
}

bool CDefaultEditorCommand::BeforeExecute(CEditorItem*) { return true; }

bool CDefaultEditorCommand::AfterExecute(bool handled) { return handled; }

bool CDefaultEditorCommand::executeOnChild(CEditorItem* child, const CEditorRange* range)
{
    const CEditorRange* saved = localRange;
    localRange = range;
    try {
        const bool result = ExecuteOnItem(child);
        localRange = saved;
        return result;
    } catch (...) {
        localRange = saved;
        throw;
    }
}

bool CDefaultEditorCommand::ExecuteOnItem(CEditorItem* item)
{
    switch (method) {
    case DM_LocalSelection:
        return dispatchLocalSelection(item);
    case DM_Point:
        return dispatchPoint(item);
    case DM_OnlyOneChild:
        return dispatchOnlyOneChild(item);
    case DM_Cursor:
        return dispatchCursor(item, false);
    case DM_Anchor:
        return dispatchCursor(item, true);
    case DM_OnlyOneSelected:
        return dispatchOnlyOneSelected(item);
    case DM_FirstInSelection:
        return dispatchFirstInSelection(item);
    case DM_All:
        return dispatchAll(item);
    case DM_Parent:
        return dispatchParent(item);
    case DM_AllUntilFirstHandled:
        return dispatchAllUntilFirstHandled(item);
    default:
        // DM_None: the command walks by itself and never reaches this walk.
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

bool CDefaultEditorCommand::needLocalRange() const
{
    if (localRange == nullptr)
        POBJ_INTERNAL_ERROR();
    return localRange != nullptr;
}

bool CDefaultEditorCommand::dispatchLocalSelection(CEditorItem* item)
{
    if (!needLocalRange())
        return false;
    if (localRange->IsEmpty())
        return dispatchCaret(item);
    std::unique_ptr<CSelectionIterator> iterator = startIterator(item, localRange, true);
    bool result = false;
    while (iterator->Iterate())
        if (iterator->IsCurrentItemSelected())
            result = executeOnChild(iterator->CurrentItem(), iterator->CurrentRange()) || result;
    return result;
}

// A collapsed range goes down the branch of its caret with the local range unchanged.
bool CDefaultEditorCommand::dispatchCaret(CEditorItem* item)
{
    CEditorItem* branch = item->GetItemBranch(localRange->Cursor().GetItem());
    return branch ? executeOnChild(branch, localRange) : false;
}

bool CDefaultEditorCommand::dispatchPoint(CEditorItem* item)
{
    CEditorItem* child = item->FindItemByPoint(point);
    return child ? executeOnChild(child, localRange) : false;
}

bool CDefaultEditorCommand::dispatchOnlyOneChild(CEditorItem* item)
{
    CEditorItem* child = item->First();
    if (child == nullptr)
        return false;
    if (child != item->Last())
        POBJ_INTERNAL_ERROR();
    return executeOnChild(child, localRange);
}

bool CDefaultEditorCommand::dispatchCursor(CEditorItem* item, bool anchor)
{
    if (!needLocalRange())
        return false;
    const CEditorCursor& end = anchor ? localRange->Anchor() : localRange->Cursor();
    if (CEditorItem* branch = item->GetItemBranch(end.GetItem())) {
        std::unique_ptr<CSelectionIterator> iterator = startIterator(item, localRange, false);
        while (iterator->Iterate())
            if (iterator->CurrentItem() == branch)
                return executeOnChild(branch, iterator->CurrentRange());
        return false;
    }
    // The end lies on the item itself: at its start it enters the first child, at its end the last.
    if (item->First() == nullptr || (end.GetIndex() != 0 && end.GetIndex() != CEditorCursor::End))
        return false;
    CEditorRange entry(localRange->Scale());
    if (end.GetIndex() == 0)
        entry.SetLocation(item->First(), 0, true, 0);
    else
        entry.SetLocation(item->Last(), CEditorCursor::End, true, 0);
    return executeOnChild(entry.Cursor().GetItem(), &entry);
}

bool CDefaultEditorCommand::dispatchOnlyOneSelected(CEditorItem* item)
{
    if (!needLocalRange())
        return false;
    std::unique_ptr<CSelectionIterator> iterator = startIterator(item, localRange, false);
    CEditorItem* selected = nullptr;
    CEditorRange part(localRange->Scale());
    while (iterator->Iterate()) {
        if (!iterator->IsCurrentItemSelected())
            continue;
        if (selected != nullptr)
            return false;
        selected = iterator->CurrentItem();
        part.Copy(*iterator->CurrentRange());
    }
    return selected ? executeOnChild(selected, &part) : false;
}

bool CDefaultEditorCommand::dispatchFirstInSelection(CEditorItem* item)
{
    if (!needLocalRange())
        return false;
    if (localRange->IsEmpty())
        return localRange->Cursor().IsDefined() && dispatchCaret(item);
    std::unique_ptr<CSelectionIterator> iterator = startIterator(item, localRange, true);
    while (iterator->Iterate())
        if (iterator->IsCurrentItemSelected())
            return executeOnChild(iterator->CurrentItem(), iterator->CurrentRange());
    return false;
}

bool CDefaultEditorCommand::dispatchAll(CEditorItem* item)
{
    for (CEditorItem* child = item->First(); child; child = child->Next())
        executeOnChild(child, localRange);
    return true;
}

bool CDefaultEditorCommand::dispatchParent(CEditorItem* item)
{
    CEditorItem* parent = item->Parent();
    return parent ? executeOnChild(parent, localRange) : false;
}

bool CDefaultEditorCommand::dispatchAllUntilFirstHandled(CEditorItem* item)
{
    for (CEditorItem* child = item->First(); child; child = child->Next())
        if (executeOnChild(child, localRange))
            return true;
    return false;
}

// --- commands of the editor ---------------------------------------------------------------------------

// --- paragraph style region --------------------------------------------------------------------------

CGetParagraphStyleRegionCommand::CGetParagraphStyleRegionCommand(const PObj::CUnicodeString& styleId)
    : CDefaultEditorCommand(DM_All), styleId(styleId), region(PObj::CreateObject<Image::IRegion>(L"Image.Region"))
{
}

CGetParagraphStyleRegionCommand::CGetParagraphStyleRegionCommand(const PObj::CUnicodeString& styleId, const CEditorRange* range)
    : CDefaultEditorCommand(DM_LocalSelection, range), styleId(styleId), region(PObj::CreateObject<Image::IRegion>(L"Image.Region"))
{
}

PObj::CUnicodeString CGetParagraphStyleRegionCommand::StyleIdString(const ICharParams* params)
{
    if (params == nullptr || params->GetStyleId() == 0)
        return PObj::CUnicodeString();
    return PObj::CUnicodeString(std::to_wstring(params->GetStyleId()).c_str());
}

bool CGetParagraphStyleRegionCommand::BeforeExecute(CEditorItem*)
{
    region->Clear();
    return true;
}

bool CGetParagraphStyleRegionCommand::AfterExecute(bool) { return true; }

bool CGetParagraphStyleRegionCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
        return addParagraph(paragraph);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

// Every run of one style on each line that lies in the interval and carries the style adds the
// line's area of its characters.
bool CGetParagraphStyleRegionCommand::addParagraph(CEditorParagraph* paragraph)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered == nullptr)
        return true;
    int first = 0, count = rendered->GetLength();
    if (GetLocalRange() != nullptr)
        paragraph->GetRangeBounds(GetLocalRange(), first, count);
    if (count <= 0)
        return true;
    const int last = first + count;
    for (int index = 0; index < rendered->GetLinesCount(); index++) {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = rendered->GetLine(index);
        const int lineEnd = line->GetFirst() + line->GetCount();
        for (int p = line->GetFirst(); p < lineEnd;) {
            const int runEnd = std::min(std::max(rendered->GetNextChange(p, ICharParams::CP_Style, 0), p + 1), lineEnd);
            const int a = std::max(p, first), b = std::min(runEnd, last);
            if (a < b) {
                if (charParams == nullptr)
                    charParams = PObj::CreateObject<ICharParams>(L"Text::CharParams");
                rendered->GetCharParams(a, charParams);
                if (StyleIdString(charParams) == styleId)
                    region->AddRegion(line->GetRegion(a - line->GetFirst(), b - a, TextRendering::IRenderedParagraphLine::RK_Highlight));
            }
            p = runEnd;
        }
    }
    return true;
}
