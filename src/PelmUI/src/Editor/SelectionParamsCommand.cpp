// The current parameters of the selection: what it holds, the characters' and paragraphs' shared
// parameters and the table operations its cells allow.
#include <algorithm>

#include "Engine/Batch.h"
#include "Engine/Text.h"
#include "PelmUI/Editor/CurrentParams.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "PelmUI/Editor/Tools/TableModifier.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

using Flags = CEditorSelectionCurrentParams;
// Gathers, item by item over a selection, one summary of what it holds: flags for the kinds of
// content met, character and paragraph parameters merged through Take, and the operations its
// tables allow. Tables and paragraphs have their own rules, pictures are handled in the
// dispatcher, and each path ends by handing the item to the base command. The records build up
// across calls, so what an earlier item left in the flags affects how a later one is counted.
constexpr uint32_t LanguageMask = 0x20000;
constexpr uint32_t GroupStart = 0x4;

}  // namespace

// Dispatches on the item's real type. An item that is no table, paragraph or picture changes no
// record and goes straight to the base command.
bool CGetSelectionCurrentParamsCommand::ExecuteOnItem(CEditorItem* item)
{
    if (dynamic_cast<CEditorTable*>(item) != nullptr)
        return tableRule(item);
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
        return paragraphRule(paragraph);
    if (dynamic_cast<CEditorPicture*>(item) != nullptr) {
        selection.Flags |= Flags::SI_Something;
        if (!GetLocalRange()->IsEmpty()) {
            selection.Flags |= Flags::SI_NotCaret;
            // A second picture finds SI_Picture already set and takes SI_OnlyPicture away, so two
            // selected pictures are not reported as a lone one.
            if (selection.Flags & Flags::SI_Picture) {
                selection.Flags &= ~Flags::SI_OnlyPicture;
            } else {
                selection.Flags |= Flags::SI_Picture;
                // A paragraph or table met earlier keeps SI_OnlyPicture off. One met later clears
                // it in its own rule, but just when it has selected text or more than one cell.
                if (!(selection.Flags & (Flags::SI_Paragraph | Flags::SI_Table)))
                    selection.Flags |= Flags::SI_OnlyPicture;
            }
        }
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CGetSelectionCurrentParamsCommand::tableRule(CEditorItem* item)
{
    // The cast is unchecked and relies on ExecuteOnItem having tested the type.
    auto* table = static_cast<CEditorTable*>(item);
    CTableSelectionIterator iterator;
    iterator.StartIteration(table, GetLocalRange(), false);
    const PObj::CRect cells = iterator.GetSelection();
    if (ITableBlock* block = table->GetTableBlock()) {
        uint32_t operations = 0;
        if (CTableModifier::CanSplitCell(block, cells))
            operations |= CEditorTableCurrentParams::TO_SplitCells;
        if (CTableModifier::CanMergeCells(block, cells))
            operations |= CEditorTableCurrentParams::TO_MergeCells;
        if (CTableModifier::CanMergeRows(block, cells.top, cells.bottom))
            operations |= CEditorTableCurrentParams::TO_MergeRows;
        // Take also runs with zero operations, so a table that allows nothing still counts in the
        // merged result. A table without a block is left out.
        tables.Take(operations);
    }
    selection.Flags |= Flags::SI_Something | Flags::SI_Table;
    const int index = table->Table()->FindCellIndex(cells.TopLeft());
    // The selection is one cell when the cell found at its top left covers exactly the same grid
    // rectangle, so a merged cell spanning 2 by 2 still counts as one. A negative index means no
    // cell was found, and GetCell is then not called.
    const bool oneCell = index >= 0 && table->Table()->GetCell(index)->GetGridRect() == cells;
    if (!oneCell) {
        selection.Flags |= Flags::SI_NotCaret;
        selection.Flags &= ~Flags::SI_OnlyPicture;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CGetSelectionCurrentParamsCommand::paragraphRule(CEditorParagraph* paragraph)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    // The first read-only paragraph drops everything gathered so far, and the flag then stops
    // later paragraphs from adding to it. The records thus end up empty wherever that paragraph
    // lies in the selection.
    if (rendered->IsReadOnly() && !(selection.Flags & Flags::SI_ReadOnlyParagraph)) {
        chars.Reset();
        paragraphs.Reset();
        selection.Flags |= Flags::SI_ReadOnlyParagraph;
    }
    int start = 0, length = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, length);
    if (!(selection.Flags & Flags::SI_ReadOnlyParagraph)) {
        takeParagraph(paragraph);
        takeCharacters(paragraph, start, length);
    }
    selection.Flags |= Flags::SI_Something | Flags::SI_Paragraph;
    if (length > 0) {
        selection.Flags |= Flags::SI_NotCaret;
        selection.Flags &= ~Flags::SI_OnlyPicture;
    }
    // Set even after a read-only paragraph was met, so a mixed selection carries both flags.
    if (!rendered->IsReadOnly())
        selection.Flags |= Flags::SI_EditableParagraph;
    return CDefaultEditorCommand::ExecuteOnItem(paragraph);
}

void CGetSelectionCurrentParamsCommand::takeParagraph(CEditorParagraph* paragraph)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    const IParagraphParams* params = rendered->GetParagraphParams();
    if (params == nullptr)
        return;
    int background = params->GetBackground();
    // A background of -1 makes the paragraph take the colour found through its parents, so the
    // merged value is the effective one.
    if (background == -1) {
        CGetParentBackgroundColorCommand parent(paragraph->EditorSettings());
        parent.Execute(paragraph);
        background = static_cast<int>(parent.GetBackgroundColor());
    }
    paragraphs.Take(params, background);
    // Both permissions, once turned on by some paragraph, stay on for the following ones, which
    // makes further scanning pointless.
    if (paragraphs.CJKJustifyAllowed && paragraphs.ThaiJustifyAllowed)
        return;
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    PObj::CPtr<ICharParams> character = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    // Scans the whole paragraph, not just its selected part, and stops early once both permissions
    // are on.
    for (int position = 0; position < rendered->GetLength() && !(paragraphs.CJKJustifyAllowed && paragraphs.ThaiJustifyAllowed);) {
        rendered->GetCharParams(position, character);
        const uint16_t language = character->GetLanguageId();
        if (!paragraphs.CJKJustifyAllowed && support->IsEastAsianJustificationLanguage(language))
            paragraphs.CJKJustifyAllowed = true;
        if (!paragraphs.ThaiJustifyAllowed && support->IsThaiJustificationLanguage(language))
            paragraphs.ThaiJustifyAllowed = true;
        // Jumps to the next language change; the max guarantees at least one step forward, without
        // which the loop could hang.
        position = std::max(position + 1, rendered->GetNextChange(position, LanguageMask, 0));
    }
}

void CGetSelectionCurrentParamsCommand::takeCharacters(CEditorParagraph* paragraph, int start, int length)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    PObj::CPtr<TextRendering::ITextSupport> support = PObj::CreateObject<TextRendering::ITextSupport>(L"TextRendering.TextSupport");
    const PObj::CUnicodeString text = rendered->GetText();
    PObj::CPtr<ICharParams> character = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    if (length == 0) {
        // A caret takes its parameters from the character before it: at 5 it reads character 4, at
        // 0 it reads character 0. In an empty paragraph the fresh parameters object is passed on
        // unfilled.
        const int before = std::max(0, start - 1);
        if (rendered->GetLength() > 0)
            rendered->GetCharParams(before, character);
        // The length test must come first: it covers a caret at the end of the text and an empty
        // text, where text[before] would be out of range.
        const bool separator = start >= text.Length() || support->IsSeparator(text[before]);
        chars.Take(character, letterRect(paragraph, start), separator);
        return;
    }
    // Each run of equal parameters is taken once, with the rectangle and separator test of its
    // first character.
    for (int run = start; run < start + length;) {
        rendered->GetCharParams(run, character);
        chars.Take(character, letterRect(paragraph, run), support->IsSeparator(text[run]));
        run = std::max(run + 1, rendered->GetNextChange(run, 0xFFFFFFFF, 0xFFFFFFFF));
    }
}

// The page-image rectangle of the group of characters (a group starts at a character flagged 4)
// around the position; empty at a line's end.
PObj::CRect CGetSelectionCurrentParamsCommand::letterRect(const CEditorParagraph* paragraph, int position)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    if (rendered->GetLinesCount() == 0)
        return {};
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(paragraph->FindLineIndexBySymbol(position, false));
    const int local = position - line->GetFirst();
    // A position past the line's last character belongs to no group.
    if (local < 0 || local >= line->GetCount())
        return {};
    // The range is half open. With groups starting at 0, 3 and 7 and local 4, first moves back to
    // 3 and last forward to 7, giving characters 3 to 6. The line's bounds stop both walks.
    int first = local, last = local + 1;
    while (first > 0 && !(line->GetLogicalAttributes(first) & GroupStart))
        first--;
    while (last < line->GetCount() && !(line->GetLogicalAttributes(last) & GroupStart))
        last++;
    PObj::CRect rect;
    for (int i = first; i < last; i++)
        if (PObj::CPtr<IRecognizedCharParams> recognized = rendered->GetRecognizedParams(line->GetFirst() + i)) {
            const PObj::CRect one = recognized->GetRect();
            // The first rectangle replaces the empty one, since merging with it by min and max
            // would stretch the result to the empty one's corner.
            rect = rect.IsRectEmpty() ? one : PObj::CRect(std::min(rect.left, one.left), std::min(rect.top, one.top),
                                                            std::max(rect.right, one.right), std::max(rect.bottom, one.bottom));
        }
    return rect;
}
