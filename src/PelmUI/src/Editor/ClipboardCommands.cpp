// Copy, paste and delete over the item tree: the selection as parts of document blocks, a text
// inserted at the caret, and the selected text and pictures deleted in one step.
#include <algorithm>

#include "Engine/Layout.h"
#include "Engine/Text.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "ShellTools/TextSupport.h"

namespace {

// Runs of one document block's text are told apart by this character mask.
constexpr uint32_t PageElementRunMask = 0x20000000;

// A strict order: equal positions are not before each other, so callers swap their ends only when
// they are really reversed.
bool Before(const TextRendering::CTextPos& a, const TextRendering::CTextPos& b)
{
    return a.Paragraph < b.Paragraph || (a.Paragraph == b.Paragraph && a.Position < b.Position);
}

// The paragraphs' lengths without and with their paragraph break of the text a document position
// lies in; empty when the block has no text there. A block without texts must be a barcode.
std::vector<std::pair<int, int>> TextLengthsOf(const ITextStorage* storage, const CEditorPosition& position)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(position.BlockId);
    std::vector<std::pair<int, int>> lengths;
    if (const PObj::CArray<PObj::CPtr<IPageElement>>* texts = storage->GetTextsOfTextBlock(id)) {
        // The index counts within the block's own list of texts, so a position is usable only
        // together with the block id it came with.
        if (position.PageElementIndex < 0 || position.PageElementIndex >= texts->Size()) {
            POBJ_INTERNAL_ERROR();
            return lengths;
        }
        IText* text = (*texts)[position.PageElementIndex]->GetAsText();
        if (text == nullptr) {
            POBJ_INTERNAL_ERROR();
            return lengths;
        }
        for (int p = 0; p < text->GetParagraphsCount(); p++)
            lengths.emplace_back(text->GetParagraphLength(p), text->GetParagraph(p)->LengthWithParagraphBreak());
        return lengths;
    }
    PObj::CPtr<IPageElement> element = storage->GetPageElementByBlock(id);
    auto* barcode = element && element->GetKind() == IPageElement::PEK_Barcode ? dynamic_cast<ITextBarcode*>(element.Ptr()) : nullptr;
    if (barcode == nullptr) {
        POBJ_INTERNAL_ERROR();
        return lengths;
    }
    // A barcode counts as a single paragraph: a text of 3 characters gives the pair 3 and 4.
    lengths.emplace_back(barcode->GetText().Length(), barcode->GetText().Length() + 1);
    return lengths;
}

}  // namespace

// --- copy --------------------------------------------------------------------------------------------

bool CCopyCommand::BeforeExecute(CEditorItem*)
{
    // Emptied before the selection is tested, so a refused copy leaves no parts of an earlier one.
    parts.DeleteAll();
    return GetLocalRange() != nullptr && GetLocalRange()->IsSet() && !GetLocalRange()->IsEmpty();
}

// Texts and tables turn their share of the selection into parts; other items just pass the walk on
// to their children.
bool CCopyCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* text = dynamic_cast<CEditorText*>(item))
        return textRule(text);
    if (auto* table = dynamic_cast<CEditorTable*>(item))
        return tableRule(table);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

// Reports success even if no item was handled, so whether anything was copied shows in parts
// alone.
bool CCopyCommand::AfterExecute(bool) { return true; }

// Turns a place in the shown text into a document position by setting a temporary range there and
// asking the cursor position command. The user's own range isn't moved. Fails when the text has no
// such paragraph or the place has no document position.
bool CCopyCommand::convert(CEditorText* text, const TextRendering::CTextPos& place, CEditorPosition& position) const
{
    CEditorItem* paragraph = text->ParagraphItem(place.Paragraph);
    if (paragraph == nullptr || storage == nullptr)
        return false;
    CEditorRange at(GetLocalRange()->Scale());
    at.SetLocation(paragraph, place.Position, true, 3);
    CGetCursorPositionCommand command(&at, true, storage);
    if (!command.Execute(text))
        return false;
    position = command.GetPosition();
    return position.IsSet;
}

// Splits the selected stretch of one shown text into parts, one for each block text it runs
// through. current is the start of the part still open: when a run belongs to another block text,
// the open part is closed at the end of its text and the next one begins there.
bool CCopyCommand::textRule(CEditorText* text)
{
    const CEditorRange* local = GetLocalRange();
    TextRendering::CTextPos start = text->GetCursorPosition(local->Cursor()), end = text->GetCursorPosition(local->Anchor());
    if (Before(end, start))
        std::swap(start, end);
    CEditorPosition current;
    if (!convert(text, start, current))
        return false;
    TextRendering::IRenderedText* rendered = text->Text();
    const int paragraphs = rendered->GetParagraphsCount();
    // A run start is converted only where the page element it shows changes: the same element
    // lies in the same block text. A flow that shows one engine text has one element throughout.
    DocumentProcessing::CPageElementId shown, element;
    TextRendering::CTextPos place;
    bool known = false;
    // When the flow shows a single engine text, the bound lies before the first paragraph and the
    // loop doesn't run at all.
    const int walked = rendered->GetSource() != nullptr ? start.Paragraph - 1 : end.Paragraph;
    for (int p = start.Paragraph; p <= walked && p < paragraphs; p++) {
        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = rendered->GetParagraph(p);
        const int to = p == end.Paragraph ? end.Position : paragraph->GetLength();
        for (int run = p == start.Paragraph ? start.Position : 0; run < to;) {
            const bool mapped = paragraph->GetDocumentPosition(run, element, place);
            // A conversion is also made when the run or the one before it has no known element,
            // since then nothing shows that the block text stayed the same.
            if (!mapped || !known || !(element == shown)) {
                CEditorPosition at;
                if (convert(text, {p, run}, at) && (at.BlockId != current.BlockId || at.PageElementIndex != current.PageElementIndex)) {
                    // Closed before current is overwritten, as the old start is needed to add the
                    // part.
                    closeAtTextEnd(current);
                    current = at;
                }
                known = mapped;
                shown = element;
            }
            // Goes on to the next change of run, but by at least one character, so the loop can't
            // stand still.
            run = std::max(run + 1, paragraph->GetNextChange(run, PageElementRunMask, 0));
        }
    }
    CEditorPosition last;
    if (!convert(text, end, last))
        return true;
    // With both ends in one text the last part ends exactly at the selection's end.
    if (last.BlockId == current.BlockId && last.PageElementIndex == current.PageElementIndex) {
        addPart(current, last);
    } else {
        // A different text here means that the selection stops in front of the first character of
        // the next one. For an end at paragraph 4, position 0, the loop has no run to visit in
        // that paragraph, so current still belongs to the text before it, which is then taken to
        // its end.
        if (last.ParagraphIndex != 0 || last.CharIndex != 0)
            POBJ_INTERNAL_ERROR();
        closeAtTextEnd(current);
    }
    return true;
}

// The end includes the last paragraph's break. With lengths of 10 and 11 for the first paragraph
// and 4 and 5 for the second, the part ends at paragraph 1, character 5.
void CCopyCommand::closeAtTextEnd(const CEditorPosition& start)
{
    const std::vector<std::pair<int, int>> lengths = TextLengthsOf(storage, start);
    if (lengths.empty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CEditorPosition end = start;
    end.ParagraphIndex = static_cast<int>(lengths.size()) - 1;
    end.CharIndex = lengths.back().second;
    addPart(start, end);
}

void CCopyCommand::addPart(const CEditorPosition& start, const CEditorPosition& end)
{
    if (start.BlockId != end.BlockId || start.PageElementIndex != end.PageElementIndex) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // An empty stretch makes no part.
    if (start.ParagraphIndex == end.ParagraphIndex && start.CharIndex == end.CharIndex)
        return;
    Export::CBlockPartForExport part;
    part.BlockId.CreateFromString(start.BlockId);
    part.Start = {start.PageElementIndex, start.ParagraphIndex, start.CharIndex};
    part.End = {end.PageElementIndex, end.ParagraphIndex, end.CharIndex};
    parts.Add(part);
}

// Decides between text and cells: a selection inside one cell is copied as that cell's text, a
// wider one as a rectangle of whole cells in grid coordinates.
bool CCopyCommand::tableRule(CEditorTable* table)
{
    CTableSelectionIterator iterator;
    iterator.StartIteration(table, GetLocalRange(), true);
    const PObj::CRect cells = iterator.GetSelection();
    if (cells.IsRectEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    TextRendering::IRenderedTable* rendered = table->Table();
    const int index = rendered ? rendered->FindCellIndex(cells.TopLeft()) : -1;
    // The whole grid rectangle is compared, not its corner alone, so a merged cell that spans two
    // columns still counts as one cell when just that cell is selected.
    if (index >= 0 && rendered->GetCell(index)->GetGridRect() == cells)
        return CDefaultEditorCommand::ExecuteOnItem(table);  // one cell: its text
    auto* block = dynamic_cast<IBlock*>(table->GetTableBlock());
    if (block == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    Export::CBlockPartForExport part;
    part.BlockId.CreateFromString(block->GetId());
    part.Cells = cells;
    parts.Add(part);
    return true;
}

// --- paste -------------------------------------------------------------------------------------------

bool CPasteTextCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* text = dynamic_cast<CEditorText*>(item)) {
        // Reported as handled without a change, so the walk doesn't enter the paragraphs of a
        // read-only text.
        if (text->Text()->IsReadOnly())
            return true;
        return CDefaultEditorCommand::ExecuteOnItem(item);
    }
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
        return paragraphRule(paragraph);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CPasteTextCommand::paragraphRule(CEditorParagraph* paragraph)
{
    // Records the selection for undo ahead of the insertion that will move it.
    paragraph->RenderSystem()->CreateSelectionUndoEvent();
    int start = 0, count = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, count);
    // The text goes in at a caret. A selection has to be deleted before this command is run.
    if (count != 0) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    PObj::CPtr<IAbstractText> adapted;
    if (adapt && text != nullptr) {
        // A copy in the paragraph's parameters, with the characters' parameters found at the caret
        // without their recognition marks.
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
        // One parameter object, read at the caret, serves every inserted character, so differences
        // in formatting within the source text are not carried over.
        rendered->GetCharParams(start, params);
        TextSupport::ResetRecAttributes(params);
        adapted = PObj::CreateObject<IAbstractText>(TextSupport::AbstractTextClass);
        for (int p = 0; p < text->GetParagraphsCount(); p++) {
            const IAbstractTextParagraph* source = text->GetParagraph(p);
            IAbstractTextParagraph* copy = adapted->InsertParagraph(p);
            if (rendered->GetParagraphParams() && copy->GetParagraphParams())
                copy->GetParagraphParams()->CopyFrom(rendered->GetParagraphParams(), 0xFFFFFFFF);
            const PObj::CUnicodeString chars = source->GetText();
            for (int c = 0; c < chars.Length(); c++)
                copy->InsertChar(c, chars[c], params);
        }
    }
    // The adapted copy is held by its pointer until the insertion returns; without adapting, the
    // given text goes in with its own parameters.
    rendered->InsertAbstractText(start, adapted ? adapted.Ptr() : text);
    return true;
}

// --- delete ------------------------------------------------------------------------------------------

CDeleteRangeCommnand::CDeleteRangeCommnand(CEditorRange* range, bool includePictures, CRenderSystemX* system)
    : CDefaultEditorCommand(DM_LocalSelection, range), includePictures(includePictures), range(range), system(system)
{
    if (system == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CDeleteRangeCommnand::BeforeExecute(CEditorItem*)
{
    if (range == nullptr || !range->IsSet() || range->IsEmpty())
        return false;
    // The lists are filled during the walk and used in AfterExecute, so each run has to start with
    // them empty.
    texts.DeleteAll();
    pictures.DeleteAll();
    caret = CEditorPosition();
    return true;
}

// Collects and deletes nothing yet, so the tree stays intact while it is being walked. Without
// includePictures a picture is treated like any other item.
bool CDeleteRangeCommnand::ExecuteOnItem(CEditorItem* item)
{
    if (includePictures)
        if (auto* picture = dynamic_cast<CEditorPicture*>(item))
            return pictureRule(picture);
    if (auto* text = dynamic_cast<CEditorText*>(item))
        return textRule(text);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CDeleteRangeCommnand::pictureRule(CEditorPicture* picture)
{
    // A picture in a table cell, or one without a block id, is left out of the deletion but still
    // counts as handled.
    if (dynamic_cast<CEditorTableCell*>(picture->Parent()) == nullptr && !picture->GetPictureBlockId().IsEmpty())
        pictures.Add(PObj::CPtr<TextRendering::IRenderedPicture>(picture->Picture()));
    return true;
}

bool CDeleteRangeCommnand::textRule(CEditorText* text)
{
    if (text->Text()->IsReadOnly())
        return true;
    const CEditorRange* local = GetLocalRange();
    TextRendering::CTextPos start = text->GetCursorPosition(local->Cursor()), end = text->GetCursorPosition(local->Anchor());
    const bool cursorFirst = !Before(end, start);
    if (!cursorFirst)
        std::swap(start, end);
    TextRendering::CTextDeleteRange deletion;
    deletion.Text = text->Text();
    deletion.Start = start;
    deletion.End = end;
    texts.Add(deletion);
    // The first text decides where the caret goes afterwards. Its earlier end is used, whichever
    // of cursor and anchor that is, because that place comes before the deleted characters.
    if (texts.Size() == 1 && system != nullptr) {
        CGetCursorPositionCommand command(local, cursorFirst, system->TextStorage());
        if (command.Execute(text))
            caret = command.GetPosition();
    }
    return true;
}

// Deletes all that was collected in a single call, after one undo event, and then sets the caret.
// With both lists empty no undo event is made. The caret was kept as a document position, not as
// an item, so it can be looked up again in the tree as it stands after the deletion.
bool CDeleteRangeCommnand::AfterExecute(bool handled)
{
    if (system == nullptr)
        return handled;
    if (!texts.IsEmpty() || !pictures.IsEmpty()) {
        system->CreateSelectionUndoEvent();
        PObj::CPtr<TextRendering::ITextSupport> support = PObj::CreateObject<TextRendering::ITextSupport>(L"TextRendering.TextSupport");
        support->DeleteTextRanges(texts, pictures);
    }
    if (system->Tree() != nullptr && range != nullptr) {
        correctCaret();
        // A separate cursor takes the lookup's result, so range is changed only if the place was
        // found.
        CEditorCursor placed;
        CSetCursorPositionCommand command(caret, &placed, system->TextStorage());
        if (caret.IsSet && command.Execute(system->Tree()) && placed.IsSet())
            range->SetLocation(placed.GetItem(), placed.GetIndex(), true, 3);
        // If the caret couldn't be placed, the old selection is collapsed onto its cursor.
        if (!range->IsEmpty())
            range->SetLocation(range->Cursor().GetItem(), range->Cursor().GetIndex(), true, 3);
    }
    return handled;
}

// Brings the remembered position back inside the text, which may have become shorter. A caret at
// paragraph 3, character 12, in a text now left with two paragraphs of 8 and 5 characters moves to
// paragraph 1, character 5. The length without the break is used, so the caret stands before the
// break.
void CDeleteRangeCommnand::correctCaret()
{
    if (!caret.IsSet || system->TextStorage() == nullptr)
        return;
    const std::vector<std::pair<int, int>> lengths = TextLengthsOf(system->TextStorage(), caret);
    // No paragraph is left to stand in, and the limit below would become -1.
    if (lengths.empty())
        return;
    caret.ParagraphIndex = std::min(caret.ParagraphIndex, static_cast<int>(lengths.size()) - 1);
    caret.CharIndex = std::min(caret.CharIndex, lengths[static_cast<size_t>(caret.ParagraphIndex)].first);
}
