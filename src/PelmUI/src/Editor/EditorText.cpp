// The text flow item: one paragraph item per rendered paragraph.
#include <algorithm>
#include <unordered_set>

#include "PelmUI/Editor/EditorParagraph.h"

namespace {

constexpr int End = CEditorCursor::End;

}  // namespace

CEditorText::CEditorText(CRenderSystemX* system, TextRendering::IRenderedText* text) : CEditorDefaultItem(system), text(text)
{
    if (text == nullptr)
        POBJ_INTERNAL_ERROR();
    SetRenderedItem(text);
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(text)->Advise(this, 0);
}

CEditorText::~CEditorText()
{
    PObj::CheckCast<INotifySource<TextRendering::IRenderedTextNotification>>(text.Ptr())->Unadvise(this);
}

void CEditorText::Create() { CreateWith([&] { build(); }); }

PObj::CRect CEditorText::GetRenderedRect() const { return text->GetRect(); }
bool CEditorText::IsRenderedValid() const { return text->IsValid(); }

CEditorParagraph* CEditorText::ParagraphItem(int index) { return dynamic_cast<CEditorParagraph*>(Child(index)); }

void CEditorText::build()
{
    // Items of paragraphs that left the text go; the others keep their identity and order, and
    // new paragraphs get new items at their places.
    std::unordered_set<const TextRendering::IRenderedParagraph*> present;
    for (int i = 0; i < text->GetParagraphsCount(); i++)
        present.insert(text->GetParagraph(i).Ptr());
    for (CEditorItem* child = First(); child;) {
        CEditorItem* next = child->Next();
        auto* paragraph = dynamic_cast<CEditorParagraph*>(child);
        if (!paragraph || !present.count(paragraph->Paragraph()))
            RemoveChild(child);
        child = next;
    }
    CEditorItem* child = First();
    for (int i = 0; i < text->GetParagraphsCount(); i++) {
        PObj::CPtr<TextRendering::IRenderedParagraph> rendered = text->GetParagraph(i);
        auto* existing = dynamic_cast<CEditorParagraph*>(child);
        if (existing && existing->Paragraph() == rendered.Ptr()) {
            child = child->Next();
            continue;
        }
        PObjExt::CPtrOwner<CEditorParagraph> item(new CEditorParagraph(RenderSystem(), text, rendered));
        item->Create();
        InsertChild(item.Detach(), child);
    }
}

void CEditorText::NotifyAfterRenderedParagraphInsert(TextRendering::IRenderedText*, int, int) { build(); }

void CEditorText::NotifyAfterRenderedParagraphDelete(TextRendering::IRenderedText*, int, int) { build(); }

void CEditorText::NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText*, int paragraph, int start, int oldEnd,
                                                           int newEnd)
{
    PObj::CPtr<TextRendering::IRenderedParagraph> rendered = text->GetParagraph(paragraph);
    for (CEditorItem* child = First(); child; child = child->Next()) {
        auto* item = dynamic_cast<CEditorParagraph*>(child);
        if (item && item->Paragraph() == rendered.Ptr()) {
            item->OnReplace(start, oldEnd - start, newEnd - start);
            shiftCursors(item, start, oldEnd, newEnd);
            return;
        }
    }
}

void CEditorText::NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText*, int paragraph, int start, int end)
{
    PObj::CPtr<TextRendering::IRenderedParagraph> rendered = text->GetParagraph(paragraph);
    for (CEditorItem* child = First(); child; child = child->Next()) {
        auto* item = dynamic_cast<CEditorParagraph*>(child);
        if (item && item->Paragraph() == rendered.Ptr())
            item->OnChange(start, end - start);
    }
}

void CEditorText::shiftCursors(CEditorParagraph* paragraph, int start, int oldEnd, int newEnd)
{
    CEditorRange* ranges[] = {&SelectionSystem()->Range(), &SelectionSystem()->ErrorRange(), &DragDropSystem()->DroppedRange()};
    for (CEditorRange* range : ranges)
        for (CEditorCursor* cursor : {&range->Anchor(), &range->Cursor()}) {
            if (cursor->GetItem() != paragraph || cursor->GetIndex() == End || cursor->GetIndex() < 0)
                continue;
            const int index = cursor->GetIndex();
            if (index >= oldEnd)
                cursor->SetLocation(paragraph, index + newEnd - oldEnd);
            else if (index > newEnd)
                cursor->SetLocation(paragraph, newEnd);
        }
}

bool CEditorText::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    const bool deleting = key == 8 || key == 46;
    auto* cursorItem = dynamic_cast<CEditorParagraph*>(main.Cursor().GetItem());
    auto* anchorItem = dynamic_cast<CEditorParagraph*>(main.Anchor().GetItem());
    if (deleting && !main.IsEmpty()) {
        // A selection inside this text is deleted as a whole.
        if (!cursorItem || !anchorItem || cursorItem->Parent() != this || anchorItem->Parent() != this || text->IsReadOnly())
            return false;
        auto position = [&](CEditorParagraph* item, const CEditorCursor& cursor) {
            return text->GetParagraphStart(text->GetParagraphIndex(item->Paragraph())) + item->GetCursorPosition(cursor);
        };
        int a = position(anchorItem, main.Anchor()), c = position(cursorItem, main.Cursor());
        CEditorParagraph* first = a <= c ? anchorItem : cursorItem;
        const int firstPosition = first->GetCursorPosition(a <= c ? main.Anchor() : main.Cursor());
        const int firstIndex = text->GetParagraphIndex(first->Paragraph());
        RenderSystem()->CreateSelectionUndoEvent();
        main.SetLocation(first, firstPosition, true, 3);
        text->DeleteRange(std::min(a, c), std::max(a, c));
        if (CEditorParagraph* item = ParagraphItem(firstIndex))
            main.SetLocation(item, firstPosition, true, 3);
        return true;
    }
    if (CEditorDefaultItem::OnKeyDown(key, shift, control, range))
        return true;
    if (!deleting || !main.IsEmpty() || !cursorItem || cursorItem->Parent() != this || text->IsReadOnly())
        return false;
    // At a paragraph's edge Delete joins the next paragraph and Backspace the previous one.
    const int index = text->GetParagraphIndex(cursorItem->Paragraph());
    const int position = cursorItem->GetCursorPosition(main.Cursor());
    int joined = -1;
    if (key == 46 && position >= cursorItem->GetLastAcceptableCursorPosition() && index + 1 < text->GetParagraphsCount())
        joined = index;
    else if (key == 8 && position == 0 && index > 0)
        joined = index - 1;
    if (joined < 0)
        return false;
    CEditorParagraph* item = ParagraphItem(joined);
    const int mark = item->GetLastAcceptableCursorPosition();
    const int start = text->GetParagraphStart(joined) + mark;
    RenderSystem()->CreateSelectionUndoEvent();
    main.SetLocation(item, mark, true, 3);
    text->DeleteRange(start, start + 1);
    if (CEditorParagraph* after = ParagraphItem(joined))
        main.SetLocation(after, mark, true, 3);
    return true;
}
