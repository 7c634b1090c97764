// The text flow item: one paragraph item per rendered paragraph, the ranges kept over structural
// changes, the keys that cross paragraph edges, hit testing between paragraphs and paragraph boxes.
#include <algorithm>
#include <climits>
#include <unordered_set>

#include "PelmUI/Editor/EditorParagraph.h"
#include "PObj/PortLayer.h"
#include "PelmUI/EditorViewSettings.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

constexpr int End = CEditorCursor::End;

}  // namespace

// --- ranges saver --------------------------------------------------------------------------------

CEditorTextRangesSaver::CEditorTextRangesSaver(CEditorText* text) : text(text)
{
    if (text == nullptr)
        POBJ_INTERNAL_ERROR();
}

void CEditorTextRangesSaver::saveCursor(CEditorCursor& cursor, CSavedCursor& saved) const
{
    CEditorItem* item = cursor.GetItem();
    saved.Saved = item != nullptr && item != text && text->IsItemInside(item);
    if (!saved.Saved)
        return;
    saved.Paragraph = text->Index(text->GetItemBranch(item));
    saved.Position = cursor.GetIndex();
}

void CEditorTextRangesSaver::saveRange(CEditorRange& range, CSavedRange& saved) const
{
    saveCursor(range.Cursor(), saved.Cursor);
    saveCursor(range.Anchor(), saved.Anchor);
    // No end points into the paragraphs while they change.
    if (saved.Cursor.Saved)
        range.Cursor().Reset();
    if (saved.Anchor.Saved)
        range.Anchor().Reset();
}

void CEditorTextRangesSaver::SaveRanges()
{
    saveRange(text->SelectionSystem()->Range(), selection);
    saveRange(text->DragDropSystem()->DroppedRange(), dropped);
    saveRange(text->SelectionSystem()->ErrorRange(), error);
}

bool CEditorTextRangesSaver::restoreCursor(CEditorCursor& cursor, const CSavedCursor& saved) const
{
    if (!saved.Saved)
        return false;
    if (saved.Paragraph < text->ChildrenCount()) {
        auto* paragraph = PObj::CheckCast<CEditorParagraph>(text->Child(saved.Paragraph));
        const bool inside = saved.Position >= 0 && saved.Position < paragraph->GetLength();
        cursor.SetLocation(paragraph, inside ? saved.Position : End);
    } else {
        cursor.SetLocation(text, End);
    }
    return true;
}

void CEditorTextRangesSaver::restoreRange(CEditorRange& range, const CSavedRange& saved) const
{
    const bool cursor = restoreCursor(range.Cursor(), saved.Cursor);
    const bool anchor = restoreCursor(range.Anchor(), saved.Anchor);
    if (cursor || anchor)
        range.Invalidate();
}

void CEditorTextRangesSaver::ResoreRanges() const
{
    restoreRange(text->SelectionSystem()->Range(), selection);
    restoreRange(text->DragDropSystem()->DroppedRange(), dropped);
    restoreRange(text->SelectionSystem()->ErrorRange(), error);
}

template <typename F>
void CEditorTextRangesSaver::forEachSaved(F&& f)
{
    for (CSavedRange* range : {&selection, &dropped, &error})
        for (CSavedCursor* cursor : {&range->Cursor, &range->Anchor})
            if (cursor->Saved)
                f(*cursor);
}

void CEditorTextRangesSaver::CorrectSavedRangesAfterParagraphInsert(int paragraph)
{
    forEachSaved([&](CSavedCursor& cursor) {
        if (cursor.Paragraph >= paragraph)
            cursor.Paragraph++;
    });
}

void CEditorTextRangesSaver::CorrectSavedRangesAfterParagraphDelete(int paragraph)
{
    forEachSaved([&](CSavedCursor& cursor) {
        if (cursor.Paragraph > paragraph)
            cursor.Paragraph--;
        else if (cursor.Paragraph == paragraph)
            cursor.Position = 0;
    });
}

void CEditorTextRangesSaver::CorrectSavedRangesAfterParagraphRangeReplace(int paragraph, int start, int newEnd, int oldEnd)
{
    forEachSaved([&](CSavedCursor& cursor) {
        if (cursor.Paragraph != paragraph || cursor.Position == End)
            return;
        int x = cursor.Position;
        if (start < x && x < oldEnd)
            x = start;
        else if (x >= oldEnd)
            x -= oldEnd - start;
        if (x >= start)
            x += newEnd - start;
        cursor.Position = x;
    });
}

// --- text flow -----------------------------------------------------------------------------------

CEditorText::CEditorText(CRenderSystemX* system, TextRendering::IRenderedText* text)
    : CEditorDefaultItem(system), text(text), saver(this)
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

void CEditorText::Delete()
{
    CEditorDefaultItem::Delete();
    DiscardAll();
}

PObj::CRect CEditorText::GetRenderedRect() const { return text->GetRect(); }
bool CEditorText::IsRenderedValid() const { return text->IsValid(); }

CEditorParagraph* CEditorText::ParagraphItem(int index)
{
    return index >= 0 && index < ChildrenCount() ? dynamic_cast<CEditorParagraph*>(Child(index)) : nullptr;
}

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

// --- notifications ---------------------------------------------------------------------------------

void CEditorText::checkSender(const TextRendering::IRenderedText* sender) const
{
    if (sender != text.Ptr())
        POBJ_INTERNAL_ERROR();
}

void CEditorText::beforeStructureChange()
{
    // The renderer announces a batch of changes before it completes the first one: the ranges are
    // saved at the first announcement and put back when the last change is done.
    if (pendingChanges++ == 0)
        saver.SaveRanges();
}

void CEditorText::afterStructureChange()
{
    if (pendingChanges > 0 && --pendingChanges > 0)
        return;
    // The children mirror the rendered paragraphs again (a batch may have moved paragraphs the
    // single steps could not see).
    build();
    saver.ResoreRanges();
    SelectionSystem()->Range().Invalidate();
}

void CEditorText::NotifyBeforeRenderedParagraphDelete(TextRendering::IRenderedText* sender, int, int)
{
    checkSender(sender);
    beforeStructureChange();
}

void CEditorText::NotifyBeforeRenderedParagraphInsert(TextRendering::IRenderedText* sender, int, int)
{
    checkSender(sender);
    beforeStructureChange();
}

void CEditorText::NotifyBeforeRenderedParagraphRangeReplace(TextRendering::IRenderedText* sender, int, int, int, int)
{
    checkSender(sender);
    beforeStructureChange();
}

void CEditorText::NotifyAfterRenderedParagraphDelete(TextRendering::IRenderedText* sender, int index, int count)
{
    checkSender(sender);
    for (int k = 0; k < std::max(1, count); k++) {
        if (index >= 0 && index < ChildrenCount())
            RemoveChild(Child(index));
        saver.CorrectSavedRangesAfterParagraphDelete(index);
    }
    afterStructureChange();
}

void CEditorText::NotifyAfterRenderedParagraphInsert(TextRendering::IRenderedText* sender, int index, int count)
{
    checkSender(sender);
    for (int k = 0; k < std::max(1, count); k++) {
        const int at = index + k;
        if (at < text->GetParagraphsCount()) {
            PObjExt::CPtrOwner<CEditorParagraph> item(new CEditorParagraph(RenderSystem(), text, text->GetParagraph(at)));
            item->Create();
            InsertChild(item.Detach(), at < ChildrenCount() ? Child(at) : nullptr);
        }
        saver.CorrectSavedRangesAfterParagraphInsert(at);
    }
    afterStructureChange();
}

void CEditorText::NotifyAfterRenderedParagraphRangeReplace(TextRendering::IRenderedText* sender, int paragraph, int start, int oldEnd,
                                                           int newEnd)
{
    checkSender(sender);
    if (paragraph < text->GetParagraphsCount()) {
        PObj::CPtr<TextRendering::IRenderedParagraph> rendered = text->GetParagraph(paragraph);
        for (CEditorItem* child = First(); child; child = child->Next()) {
            auto* item = dynamic_cast<CEditorParagraph*>(child);
            if (item && item->Paragraph() == rendered.Ptr()) {
                item->OnReplace(start, oldEnd - start, newEnd - start);
                break;
            }
        }
    }
    saver.CorrectSavedRangesAfterParagraphRangeReplace(paragraph, start, newEnd, oldEnd);
    afterStructureChange();
}

void CEditorText::NotifyBeforeRenderedParagraphRangeChange(TextRendering::IRenderedText* sender, int paragraph, int start, int end)
{
    checkSender(sender);
    if (paragraph >= text->GetParagraphsCount() || start != 0 || end != text->GetParagraph(paragraph)->GetLength())
        return;
    CEditorItem* root = Tree();
    if (root && root->IsRenderedValid())
        ViewportSystem()->InvalidateRect(ScaleSystem()->RenderToVisible(text->GetParagraph(paragraph)->GetRect()));
    else
        ViewportSystem()->Invalidate();
}

void CEditorText::NotifyAfterRenderedParagraphRangeChange(TextRendering::IRenderedText* sender, int paragraph, int start, int end)
{
    checkSender(sender);
    if (paragraph >= text->GetParagraphsCount())
        return;
    PObj::CPtr<TextRendering::IRenderedParagraph> rendered = text->GetParagraph(paragraph);
    for (CEditorItem* child = First(); child; child = child->Next()) {
        auto* item = dynamic_cast<CEditorParagraph*>(child);
        if (item && item->Paragraph() == rendered.Ptr())
            item->OnChange(start, end - start);
    }
}

// --- positions -------------------------------------------------------------------------------------

TextRendering::CTextPos CEditorText::GetCursorPosition(const CEditorCursor& cursor) const
{
    TextRendering::CTextPos position;
    if (cursor.GetItem() == this) {
        if (cursor.GetIndex() == 0)
            return position;
        if (cursor.GetIndex() != End)
            POBJ_INTERNAL_ERROR();
        const int count = ChildrenCount();
        position.Paragraph = count - 1;
        position.Position = count > 0 ? PObj::CheckCast<const CEditorParagraph>(Child(count - 1))->GetLength() : 0;
        return position;
    }
    const CEditorItem* branch = GetItemBranch(cursor.GetItem());
    position.Paragraph = Index(branch);
    position.Position = PObj::CheckCast<const CEditorParagraph>(branch)->GetCursorPosition(cursor);
    return position;
}

unsigned CEditorText::CorrectArrowKey(unsigned key, int direction)
{
    if (key < 37 || key > 40)
        return key;
    // Left, Up, Right, Down as turned by directions 0 to 3.
    static const unsigned turned[4][4] = {
        {37, 38, 39, 40},
        {39, 40, 37, 38},
        {40, 37, 38, 39},
        {38, 39, 40, 37},
    };
    if (direction < 0 || direction > 3) {
        POBJ_INTERNAL_ERROR();
        return key;
    }
    return turned[direction][key - 37];
}

int CEditorText::textDirection() const
{
    if (text->GetParagraphsCount() == 0)
        return -1;
    PObj::CPtr<TextRendering::IRenderedParagraph> first = text->GetParagraph(0);
    if (first->GetLinesCount() == 0)
        return -1;
    return first->GetLine(0)->GetDirection();
}

// --- keys ------------------------------------------------------------------------------------------

bool CEditorText::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    if (!text->IsValid())
        POBJ_INTERNAL_ERROR();
    const int direction = textDirection();
    if (direction >= 0)
        key = CorrectArrowKey(key, direction);
    if (!text->IsReadOnly() && (key == 8 || key == 46)) {
        // A selection inside this text goes as a whole before any rule.
        if (!SelectionSystem()->Range().IsEmpty())
            return deleteSelection();
        return key == 8 ? backspaceRule(shift, control, range) : deleteRule(shift, control, range);
    }
    return CEditorDefaultItem::OnKeyDown(key, shift, control, range);
}

bool CEditorText::deleteSelection()
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!IsItemInside(main.Cursor().GetItem()) || !IsItemInside(main.Anchor().GetItem()))
        return false;
    TextRendering::CTextPos a = GetCursorPosition(main.Anchor()), c = GetCursorPosition(main.Cursor());
    if (c.Paragraph < a.Paragraph || (c.Paragraph == a.Paragraph && c.Position < a.Position))
        std::swap(a, c);
    RenderSystem()->CreateSelectionUndoEvent();
    deleteTextRange(a, c);
    if (CEditorParagraph* item = ParagraphItem(a.Paragraph))
        main.SetLocation(item, std::min(a.Position, item->GetLength()), true, 3);
    return true;
}

bool CEditorText::backspaceRule(bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!main.IsEmpty() || text->IsReadOnly())
        POBJ_INTERNAL_ERROR();
    if (CEditorDefaultItem::OnKeyDown(8, shift, control, range))
        return true;
    if (!IsItemInside(main.Cursor().GetItem()) || ChildrenCount() == 0)
        return false;
    const TextRendering::CTextPos p = GetCursorPosition(main.Cursor());
    CEditorParagraph* paragraph = ParagraphItem(p.Paragraph);
    if (paragraph == nullptr)
        return false;
    if (shift && p.Position == paragraph->GetLastAcceptableCursorPosition()) {
        RenderSystem()->CreateSelectionUndoEvent();
        TextRendering::CTextPos to;
        if (p.Paragraph + 1 < ChildrenCount())
            to = {p.Paragraph + 1, 0};
        else
            to = {p.Paragraph, paragraph->GetLength()};
        deleteTextRange(p, to);
        if (CEditorParagraph* item = ParagraphItem(p.Paragraph))
            main.SetLocation(item, p.Position, true, 3);
        return true;
    }
    if (shift || p.Paragraph < 1 || p.Position != 0)
        return false;
    CEditorParagraph* previous = ParagraphItem(p.Paragraph - 1);
    const TextRendering::CTextPos from{p.Paragraph - 1, previous->GetLastAcceptableCursorPosition()};
    RenderSystem()->CreateSelectionUndoEvent();
    deleteTextRange(from, p);
    if (CEditorParagraph* item = ParagraphItem(from.Paragraph))
        main.SetLocation(item, from.Position, true, 3);
    return true;
}

bool CEditorText::deleteRule(bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (!main.IsEmpty() || text->IsReadOnly())
        POBJ_INTERNAL_ERROR();
    if (CEditorDefaultItem::OnKeyDown(46, shift, control, range))
        return true;
    if (!IsItemInside(main.Cursor().GetItem()) || ChildrenCount() == 0)
        return false;
    const TextRendering::CTextPos p = GetCursorPosition(main.Cursor());
    CEditorParagraph* paragraph = ParagraphItem(p.Paragraph);
    if (paragraph == nullptr || p.Position != paragraph->GetLastAcceptableCursorPosition())
        return false;
    if (p.Paragraph + 1 < ChildrenCount())
        deleteTextRange(p, {p.Paragraph + 1, 0});
    else if (!RenderSystem()->IsCreatedOnIText())
        deleteTextRange(p, {p.Paragraph, paragraph->GetLength()});
    if (CEditorParagraph* item = ParagraphItem(p.Paragraph))
        main.SetLocation(item, p.Position, true, 3);
    return true;
}

void CEditorText::deleteTextRange(const TextRendering::CTextPos& from, const TextRendering::CTextPos& to)
{
    if (from.Paragraph == to.Paragraph && from.Position == to.Position)
        return;
    CEditorRange& main = SelectionSystem()->Range();
    if (CEditorParagraph* item = ParagraphItem(from.Paragraph))
        main.Cursor().SetLocation(item, from.Position);
    if (CEditorParagraph* item = ParagraphItem(to.Paragraph))
        main.Anchor().SetLocation(item, to.Position);
    const int start = text->GetParagraphStart(from.Paragraph) + from.Position;
    const int end = text->GetParagraphStart(to.Paragraph) + to.Position;
    text->DeleteRange(std::min(start, end), std::max(start, end));
}

// --- mouse -----------------------------------------------------------------------------------------

CEditorItem* CEditorText::FindItemByPoint(const PObj::CPoint& point)
{
    PObj::CArray<CEditorParagraph*> collected;
    for (CEditorItem* child = Last(); child; child = child->Prev())
        if (child->GetRenderedRect().PtInRect(point))
            collected.Add(PObj::CheckCast<CEditorParagraph>(child));
    if (collected.Size() > 0) {
        CEditorParagraph* best = nullptr;
        int bestDistance = INT_MAX;
        for (int i = 0; i < collected.Size(); i++) {
            int distance = 0;
            collected[i]->FindLineIndexByPoint(point, &distance);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = collected[i];
            }
        }
        if (best == nullptr)
            POBJ_INTERNAL_ERROR();
        return best;
    }
    if (First() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const int direction = text->GetDirection();
    const TextRendering::CDirectionTools tools(direction >= 0 && direction <= 3 ? direction : 0);
    for (CEditorItem* child = Last(); child; child = child->Prev())
        if (tools.IsOnRight(point, tools.TopLeft(child->GetRenderedRect())))
            return child;
    return First();
}

bool CEditorText::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    if (First() == nullptr)
        return false;
    CEditorItem* hit = FindItemByPoint(point);
    if (hit == nullptr)
        return false;
    for (CEditorItem* child = hit; child; child = child->Next())
        if (child->OnLButton(point, flags, down, outside))
            return true;
    for (CEditorItem* child = hit->Prev(); child; child = child->Prev())
        if (child->OnLButton(point, flags, down, outside))
            return true;
    return false;
}

// --- drawing ---------------------------------------------------------------------------------------

void CEditorText::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    if (!text->IsValid())
        POBJ_INTERNAL_ERROR();
    if ((EditorSettings()->GetFlags() & 0x1000) != 0 && (layers & EDL_Text) != 0)
        drawParagraphBoxes(context);
    DrawChildrenLayered(context, layers, clip);
}

void CEditorText::drawParagraphBoxes(CGContext* context) const
{
    const int count = text->GetParagraphsCount();
    auto flagsOf = [&](int i) -> uint32_t {
        const IParagraphParams* params = text->GetParagraph(i)->GetParagraphParams();
        return params ? params->GetBorders() & 0x1F : 0;
    };
    for (int first = 0; first < count;) {
        const uint32_t flags = flagsOf(first);
        int next = first + 1;
        while (next < count && flagsOf(next) == flags)
            next++;
        if (flags != 0)
            drawBox(context, first, next - first, flags);
        first = next;
    }
}

void CEditorText::drawBox(CGContext* context, int first, int count, uint32_t flags) const
{
    WEMU::CPen pen;
    pen.CreatePen(0, 1, 0);
    WEMU::CGdiObjectSwitcher usePen(context, pen.Handle());
    PObj::CRect box = text->GetParagraph(first)->GetBorderRect();
    for (int i = first + 1; i < first + count; i++)
        box.UnionRect(box, text->GetParagraph(i)->GetBorderRect());
    box = ScaleSystem()->RenderToVisible(box);
    box.right = std::max(box.left, box.right - 1);
    box.bottom = std::max(box.top, box.bottom - 1);
    PObj::CPtr<TextRendering::IRenderedParagraph> firstParagraph = text->GetParagraph(0);
    const int direction = firstParagraph->GetLinesCount() > 0 ? firstParagraph->GetLine(0)->GetDirection() : 0;
    const TextRendering::CDirectionTools tools(direction);
    const PObj::CPoint tl = tools.TopLeft(box), tr = tools.TopRight(box), bl = tools.BottomLeft(box), br = tools.BottomRight(box);
    auto line = [&](PObj::CPoint a, PObj::CPoint b) {
        if (!MoveToEx(context, a.x, a.y, nullptr))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
        if (!LineTo(context, b.x, b.y))
            POBJ_INTERNAL_ERROR_CODE(GetLastError());
    };
    if (flags & 1)
        line(tl, tr);
    if (flags & 2)
        line(bl, br);
    if (flags & 4)
        line(tl, bl);
    if (flags & 8)
        line(tr, br);
    if ((flags & 16) && count > 0) {
        const int t = tools.Top(box);
        for (int i = first + 1; i < first + count; i++) {
            const int m = (tools.Bottom(text->GetParagraph(i - 1)->GetBorderRect()) + tools.Top(text->GetParagraph(i)->GetBorderRect())) / 2;
            const int d = tools.PerpendicularDifference(ScaleSystem()->RenderToVisible(m), t);
            PObj::CPoint a = tl, b = tr;
            tools.MoveDownward(a, d);
            tools.MoveDownward(b, d);
            line(a, b);
        }
    }
}
