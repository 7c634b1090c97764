// Conversions between editor cursors and document positions, the search of a text item by its
// page-structure path and the search of line edges for line-wise scrolling.
#include <algorithm>

#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCaptions.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "PelmUI/Editor/EditorParagraph.h"

namespace {

// Translates a caret in the item tree into a document position of block, page element, paragraph
// and character, and back again, and finds line edges for scrolling. Each command works in three
// steps: BeforeExecute prepares the state, ExecuteOnItem descends from kind to kind until it
// reaches a text or a line, and AfterExecute settles whether the result counts. In a page
// structure the way back has two stages: the storage and the rendered structure turn the position
// into a path, and CFindEditorTextCommand follows that path to the text item.
constexpr int End = CEditorCursor::End;

// The page element index of an element among its block's elements; the block id as text.
bool blockPositionOf(const ITextStorage* storage, const DocumentProcessing::CPageElementId& id, CEditorPosition& position)
{
    PObj::CPtr<IPageElement> element = storage->GetPageElement(id);
    if (!element)
        return false;
    const DocumentProcessing::CBlockId blockId = element->GetBlockId();
    position.BlockId = blockId.ToString();
    position.PageElementIndex = -1;
    if (const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage->GetTextsOfTextBlock(blockId)) {
        for (int i = 0; i < elements->Size(); i++)
            if ((*elements)[i]->GetId() == id) {
                position.PageElementIndex = i;
                break;
            }
        if (position.PageElementIndex < 0)
            POBJ_INTERNAL_ERROR();
    } else {
        // A block without a text list is expected to be a barcode, whose single element has index
        // 0.
        PObj::CPtr<IPageElement> own = storage->GetPageElementByBlock(blockId);
        if (!own || own->GetKind() != IPageElement::PEK_Barcode)
            POBJ_INTERNAL_ERROR();
        position.PageElementIndex = 0;
    }
    return true;
}

}  // namespace

// --- caret to position -----------------------------------------------------------------------------

bool CGetCursorPositionCommand::BeforeExecute(CEditorItem*)
{
    position = CEditorPosition();
    position.IsSet = range != nullptr && range->IsSet();
    return position.IsSet;
}

bool CGetCursorPositionCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* text = dynamic_cast<CEditorText*>(item))
        return executeOnText(text);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CGetCursorPositionCommand::executeOnText(CEditorText* text)
{
    const CEditorCursor& end = cursorEnd ? range->Cursor() : range->Anchor();
    TextRendering::CTextPos at = text->GetCursorPosition(end);
    TextRendering::IRenderedText* rendered = text->Text();
    const int paragraphs = rendered->GetParagraphsCount();
    if (paragraphs == 0 || storage == nullptr)
        return false;
    // The caret may stand behind the last character, so it is moved onto one before the lookup: in
    // a paragraph of length 5, position 5 becomes 4. An empty paragraph gives 0 and is rejected by
    // maps.
    at.Paragraph = std::clamp(at.Paragraph, 0, paragraphs - 1);
    auto length = [&](int p) { return rendered->GetParagraph(p)->GetLength(); };
    at.Position = std::clamp(at.Position, 0, std::max(0, length(at.Paragraph) - 1));
    DocumentProcessing::CPageElementId element;
    TextRendering::CTextPos place;
    auto maps = [&](const TextRendering::CTextPos& p) {
        return length(p.Paragraph) > 0 && rendered->GetParagraph(p.Paragraph)->GetDocumentPosition(p.Position, element, place);
    };
    bool found = maps(at);
    // Back to the text's first character, then forward to its last.
    for (TextRendering::CTextPos p = at; !found;) {
        if (--p.Position < 0) {
            do
                p.Paragraph--;
            while (p.Paragraph >= 0 && length(p.Paragraph) == 0);
            if (p.Paragraph < 0)
                break;
            p.Position = length(p.Paragraph) - 1;
        }
        found = maps(p);
    }
    // Runs only if nothing at or before the caret was mapped, and starts again from the caret
    // itself. With the same lengths, character 2 of the first paragraph is followed by character 0
    // of the third.
    for (TextRendering::CTextPos p = at; !found;) {
        if (++p.Position >= length(p.Paragraph)) {
            do
                p.Paragraph++;
            while (p.Paragraph < paragraphs && length(p.Paragraph) == 0);
            if (p.Paragraph >= paragraphs)
                break;
            p.Position = 0;
        }
        found = maps(p);
    }
    if (!found || !blockPositionOf(storage, element, position))
        return false;
    // These count within the page element found, not within the rendered text in which the caret
    // stood.
    position.ParagraphIndex = place.Paragraph;
    position.CharIndex = place.Position;
    return true;
}

bool CGetCursorPositionCommand::AfterExecute(bool handled)
{
    // A failed run may have filled some fields already, so IsSet tells the caller whether they
    // count.
    if (!handled)
        position.IsSet = false;
    return handled;
}

// --- position to cursor ----------------------------------------------------------------------------

CSetCursorPositionCommand::CSetCursorPositionCommand(const CEditorPosition& target, CEditorCursor* cursor, const ITextStorage* storage)
    : CDefaultEditorCommand(DM_OnlyOneChild), target(target), cursor(cursor), storage(storage)
{
    if (cursor == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CSetCursorPositionCommand::BeforeExecute(CEditorItem* start)
{
    if (start == nullptr || start->Parent() != nullptr)
        POBJ_INTERNAL_ERROR();
    // An unset target asks for no caret: the cursor is cleared and the command goes no further.
    if (!target.IsSet) {
        if (cursor)
            cursor->Reset();
        return false;
    }
    converted = false;
    return cursor != nullptr;
}

// Each kind of item picks the one child that leads to the target and calls this method again,
// until a text is reached. A layout is searched by block id; a page structure needs a path, since
// its items are nested by sections, streams and titles.
bool CSetCursorPositionCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* page = dynamic_cast<CEditorExactPage*>(item)) {
        CEditorLayout* layout = page->GetLayoutChildItem();
        return layout ? ExecuteOnItem(layout) : false;
    }
    if (dynamic_cast<CEditorLayout*>(item)) {
        if (converted)
            POBJ_INTERNAL_ERROR();
        for (CEditorItem* child = item->First(); child; child = child->Next()) {
            if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(child)) {
                TextRendering::IBlock* engineBlock = block->Block()->GetBlock();
                if (engineBlock && engineBlock->GetId() == target.BlockId)
                    return ExecuteOnItem(child);
            } else if (dynamic_cast<CEditorTable*>(child)) {
                // The cast above does not see inside a table, so the cells are compared through
                // the rendered block of their single child.
                for (CEditorItem* cell = child->First(); cell; cell = cell->Next()) {
                    if (cell->ChildrenCount() > 1)
                        POBJ_INTERNAL_ERROR();
                    CEditorItem* content = cell->First();
                    auto* rendered = content ? dynamic_cast<TextRendering::IRenderedBlock*>(content->RenderedItem()) : nullptr;
                    if (rendered && rendered->GetBlock() && rendered->GetBlock()->GetId() == target.BlockId)
                        return ExecuteOnItem(content);
                }
            }
        }
        return false;
    }
    if (auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(item)) {
        if (converted)
            POBJ_INTERNAL_ERROR();
        CEditorText* text = block->First() ? block->FindCorrespondingTextItem(target.PageElementIndex) : nullptr;
        return text ? ExecuteOnItem(text) : false;
    }
    if (dynamic_cast<CEditorPageStructure*>(item)) {
        if (!convert(item))
            return false;
        // The flag makes placeOnText use the path's paragraph and character instead of the
        // target's, so it is set before the text is executed. The layout and block branches above
        // treat it as an error.
        converted = true;
        CFindEditorTextCommand find(structurePosition);
        find.Execute(item);
        CEditorText* text = find.GetFoundText();
        return text ? ExecuteOnItem(text) : false;
    }
    if (auto* text = dynamic_cast<CEditorText*>(item))
        return placeOnText(text);
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CSetCursorPositionCommand::convert(CEditorItem* structure)
{
    if (storage == nullptr)
        return false;
    DocumentProcessing::CBlockId blockId;
    blockId.CreateFromString(target.BlockId);
    DocumentProcessing::CPageElementId element;
    if (const PObj::CArray<PObj::CPtr<IPageElement>>* elements = storage->GetTextsOfTextBlock(blockId)) {
        if (elements->Size() == 0)
            return false;
        // An index outside the list is brought to its nearest end: with 3 elements, 7 becomes 2
        // and -1 becomes 0. The empty list has been rejected before, as the clamp needs at least
        // one element.
        element = (*elements)[std::clamp(target.PageElementIndex, 0, elements->Size() - 1)]->GetId();
    } else {
        // A block the page no longer has names no place.
        PObj::CPtr<IPageElement> own = storage->GetPageElementByBlock(blockId);
        if (!own)
            return false;
        if (own->GetKind() != IPageElement::PEK_Barcode) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        element = own->GetId();
    }
    TextRendering::CTextPos place;
    place.Paragraph = target.ParagraphIndex;
    place.Position = target.CharIndex;
    structurePosition = TextRendering::CRenderedPageStructutePosition();
    auto* rendered = PObj::CheckCast<TextRendering::IRenderedPageStructure>(structure->RenderedItem());
    return rendered->ConvertPosition(element, place, structurePosition);
}

bool CSetCursorPositionCommand::placeOnText(CEditorText* text)
{
    TextRendering::CTextPos at;
    if (converted) {
        at.Paragraph = structurePosition.Paragraph;
        at.Position = structurePosition.Character;
    } else {
        // The element's text positions are those of the rendered text's paragraphs.
        TextRendering::IRenderedText* rendered = text->Text();
        // A paragraph index past the end fails, while a character past the end is accepted and
        // brought to the paragraph's end below.
        if (target.ParagraphIndex < 0 || target.ParagraphIndex >= rendered->GetParagraphsCount() || target.CharIndex < 0)
            return false;
        at.Paragraph = target.ParagraphIndex;
        at.Position = target.CharIndex;
    }
    CEditorParagraph* paragraph = text->ParagraphItem(at.Paragraph);
    if (paragraph == nullptr)
        return false;
    // In a paragraph of length 10, position 9 stays 9, while 10 and above become End; a negative
    // one becomes 0.
    cursor->SetLocation(paragraph, at.Position >= paragraph->GetLength() ? End : std::max(0, at.Position));
    return true;
}

bool CSetCursorPositionCommand::AfterExecute(bool handled)
{
    if (!handled && cursor)
        cursor->Reset();
    return handled;
}

// --- text by page-structure path -------------------------------------------------------------------

bool CFindEditorTextCommand::BeforeExecute(CEditorItem*)
{
    foundText = nullptr;
    return true;
}

bool CFindEditorTextCommand::child(CEditorItem* item, int index)
{
    // The indices come from the path and may not match the items on the page, so they are checked
    // before Child is called.
    if (item == nullptr || index < 0 || index >= item->ChildrenCount()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return ExecuteOnItem(item->Child(index));
}

bool CFindEditorTextCommand::ExecuteOnItem(CEditorItem* item)
{
    if (auto* structure = dynamic_cast<CEditorPageStructure*>(item)) {
        TextRendering::IRenderedPageStructure* rendered = structure->PageStructure();
        // A title index of 0 or more selects that title. If titles are hidden there is no item for
        // it, and the search ends without a text instead of going on into the body.
        if (rendered->HasHeaderRunningTitle() && position.HeaderTitleText >= 0) {
            CEditorRunningTitle* title = structure->GetHeaderRunningTitle();
            return title ? ExecuteOnItem(title) : false;
        }
        if (rendered->HasFooterRunningTitle() && position.FooterTitleText >= 0) {
            CEditorRunningTitle* title = structure->GetFooterRunningTitle();
            return title ? ExecuteOnItem(title) : false;
        }
        CEditorPageStructureWithoutRunningTitles* body = structure->GetTextWithoutRunningTitles();
        return body ? child(body->GetMainText(), position.Section) : false;
    }
    if (dynamic_cast<CEditorRunningTitle*>(item)) {
        const bool header = position.HeaderTitleText >= 0, footer = position.FooterTitleText >= 0;
        if (header == footer) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        return child(item, header ? position.HeaderTitleText : position.FooterTitleText);
    }
    if (auto* section = dynamic_cast<CEditorPageSection*>(item)) {
        if (position.SectionStream < 0) {
            if (!section->HasMainText()) {
                POBJ_INTERNAL_ERROR();
                return false;
            }
            return child(item, 0);
        }
        // The main text, if there is one, takes child 0 and shifts the streams by one: stream 0 is
        // child 1 with it and child 0 without.
        return child(item, position.SectionStream + (section->HasMainText() ? 1 : 0));
    }
    if (dynamic_cast<CEditorMainText*>(item)) {
        if (position.MainTextColumn < 0) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        return child(item, position.MainTextColumn);
    }
    if (dynamic_cast<CEditorPageStream*>(item))
        return child(item, position.StreamElement);
    if (auto* captioned = dynamic_cast<CEditorCaptionedItem*>(item)) {
        // A negative caption index means the main element rather than one of its captions.
        if (position.Caption < 0) {
            CEditorItem* main = captioned->GetMainElementChild();
            return main ? ExecuteOnItem(main) : false;
        }
        CEditorItem* caption = captioned->GetCaptionElementChild(position.Caption);
        return caption ? ExecuteOnItem(caption) : false;
    }
    if (dynamic_cast<CEditorTable*>(item))
        return position.Cell < 0 ? false : child(item, position.Cell);
    if (auto* text = dynamic_cast<CEditorText*>(item)) {
        foundText = text;
        return true;
    }
    return CDefaultEditorCommand::ExecuteOnItem(item);
}

bool CFindEditorTextCommand::AfterExecute(bool handled)
{
    if (!handled)
        foundText = nullptr;
    return handled;
}

// --- line edges ------------------------------------------------------------------------------------

bool CFindScrollLinePositionCommand::BeforeExecute(CEditorItem*)
{
    // The flag is kept apart from the position, because 0 can be a real edge.
    position = 0;
    found = false;
    return true;
}

// Keeps the best edge so far. Types up to SLP_PageUp use the top edge and later ones the bottom,
// so the order of the enumerators matters. With a band from 100 to 200 and tops at 90, 120 and
// 150, SLP_LineUp keeps 150 and SLP_PageUp keeps 120; an edge at exactly 200 is outside.
void CFindScrollLinePositionCommand::offer(const PObj::CRect& rect)
{
    if (type < SLP_LineUp || type > SLP_LineDown) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int edge = type <= SLP_PageUp ? rect.top : rect.bottom;
    if (edge < band.top || edge >= band.bottom)
        return;
    const bool greater = type == SLP_LineUp || type == SLP_PageDown;
    if (!found || (greater ? edge > position : edge < position)) {
        position = edge;
        found = true;
    }
}

bool CFindScrollLinePositionCommand::ExecuteOnItem(CEditorItem* item)
{
    const PObj::CRect rect = item->GetRenderedRect();
    PObj::CRect common;
    // An item that does not meet the band is skipped with all it contains.
    if (!common.IntersectRect(rect, band))
        return false;
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item)) {
        for (int i = 0; i < paragraph->GetLinesCount(); i++)
            offer(paragraph->GetLine(i)->GetRect());
    } else if (item->First()) {
        CDefaultEditorCommand::ExecuteOnItem(item);
    } else {
        offer(rect);
    }
    return true;
}

// Reaching an item in the band is not enough: the command succeeds only if some edge lay within
// it.
bool CFindScrollLinePositionCommand::AfterExecute(bool) { return found; }
