// The editor item base and its fake, default and switching handlings.
#include "PelmUI/Editor/EditorItem.h"

#include "CoreGraphics/CGContext.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "PelmUI/EditorViewSettings.h"

namespace {

// Implements the tree of editor items and the default way events travel through it. Keys and
// characters go down to the child that holds the cursor, mouse events to the child found by the
// point's height, and ranges and carets are collected from the children. A fake item answers with
// empty results, and the switching item chooses between both behaviours by IsFake. Cursors name an
// item and an index, with 0 at its start and End at its end, so ends in the main, error and
// dropped ranges must be moved away before an item goes.
constexpr int End = CEditorCursor::End;

}  // namespace

// --- the item -------------------------------------------------------------------------------

CEditorItem::CEditorItem(CRenderSystemX* system) { AttachRenderSystemLink(system); }

CEditorItem::~CEditorItem()
{
    // A destructor cannot raise: ends still on this item are reset (RemoveChild reports them first).
    if (HasRenderSystem()) {
        CRenderSystemX* system = RenderSystem();
        CEditorRange* ranges[] = {&system->SelectionSystem()->Range(), &system->SelectionSystem()->ErrorRange(),
                                  &system->DragDropSystem()->DroppedRange()};
        // Only ends directly on this item are reset here. Ends on its descendants are reset by
        // their own destructors when DeleteAll destroys them.
        for (CEditorRange* range : ranges) {
            if (range->Cursor().GetItem() == this)
                range->Cursor().Reset();
            if (range->Anchor().GetItem() == this)
                range->Anchor().Reset();
        }
        CListBase::DeleteAll();
        DetachRenderSystemLink();
    }
}

// Looks only at the height and relies on the children being ordered from top to bottom. With
// bottoms at 20 and 40, y 19 finds the first child, y 20 the second and y 90 falls through to the
// last. A point above or between children gets the next one down; null comes back only when there
// are no children.
CEditorItem* CEditorItem::FindItemByPoint(const PObj::CPoint& point)
{
    for (CEditorItem* child = First(); child; child = child->Next())
        if (point.y < child->GetRenderedRect().bottom)
            return child;
    return Last();
}

void CEditorItem::HandleEditorSettingsChanged(unsigned changedFlags)
{
    for (CEditorItem* child = First(); child; child = child->Next())
        child->HandleEditorSettingsChanged(changedFlags);
}

TextRendering::IRenderedItem* CEditorItem::RenderedItem() const { return renderedItem; }

PObj::CRect CEditorItem::GetRenderedRect() const
{
    TextRendering::IRenderedItem* item = RenderedItem();
    // An item that has not been rendered has an empty rectangle, so DrawChild skips it.
    return item ? item->GetRect() : PObj::CRect();
}

bool CEditorItem::IsRenderedValid() const
{
    TextRendering::IRenderedItem* item = RenderedItem();
    return item && item->IsValid();
}

void CEditorItem::SetAttribute(uint32_t flag, bool set)
{
    if (set)
        attributes |= flag;
    else
        attributes &= ~flag;
}

// Marks this item and all its ancestors. CheckSpelling turns back at an item without its pending
// flag, so a marked item below an unmarked parent would not be reached.
void CEditorItem::SetAttributeUp(uint32_t flag, bool set)
{
    for (CEditorItem* item = this; item; item = item->Parent())
        item->SetAttribute(flag, set);
}

CEditorItem* CEditorItem::ActiveChild()
{
    CEditorItem* found = nullptr;
    for (CEditorItem* child = First(); child; child = child->Next()) {
        if (!child->IsActive())
            continue;
        // The loop goes on after the first hit so that a second active child is noticed.
        if (found)
            POBJ_INTERNAL_ERROR();  // two active children
        found = child;
    }
    return found;
}

int CEditorItem::ChildrenCount() const
{
    int count = 0;
    for (const CEditorItem* child = First(); child; child = child->Next())
        count++;
    return count;
}

// Counts along the list from 0, so the cost grows with the index. With three children, 3 and -1
// are both internal errors and give null.
CEditorItem* CEditorItem::Child(int index)
{
    int i = 0;
    if (index >= 0)
        for (CEditorItem* child = First(); child; child = child->Next(), i++)
            if (i == index)
                return child;
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

const CEditorItem* CEditorItem::Child(int index) const { return const_cast<CEditorItem*>(this)->Child(index); }

int CEditorItem::Index(const CEditorItem* item) const
{
    int i = 0;
    for (const CEditorItem* child = First(); child; child = child->Next(), i++)
        if (child == item)
            return i;
    POBJ_INTERNAL_ERROR();
    return -1;
}

// Finds the direct child of this item whose subtree holds the given item. If B is under A and C
// under B, A's branch for C is B. Null means that the item is null, is this item itself or lies
// elsewhere.
CEditorItem* CEditorItem::GetItemBranch(const CEditorItem* item)
{
    if (item == nullptr || item == this)
        return nullptr;
    CEditorItem* current = const_cast<CEditorItem*>(item);
    while (current->Parent() != nullptr && current->Parent() != this)
        current = current->Parent();
    return current->Parent() == this ? current : nullptr;
}

const CEditorItem* CEditorItem::GetItemBranch(const CEditorItem* item) const
{
    return const_cast<CEditorItem*>(this)->GetItemBranch(item);
}

// An item counts as inside itself, unlike in GetItemBranch; null is inside nothing.
bool CEditorItem::IsItemInside(const CEditorItem* item) const
{
    for (const CEditorItem* current = item; current; current = current->Parent())
        if (current == this)
            return true;
    return false;
}

CEditorItem* CEditorItem::GetTopParent()
{
    CEditorItem* item = this;
    while (item->Parent())
        item = item->Parent();
    return item;
}

CEditorItem* CEditorItem::GetDeepestCommonParent(CEditorItem* a, CEditorItem* b)
{
    if (a == nullptr || b == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto depth = [](CEditorItem* item) {
        int d = 0;
        for (; item; item = item->Parent())
            d++;
        return d;
    };
    // The deeper item climbs until both are at the same depth, then both climb together until they
    // meet. With depths 5 and 3, a first goes up two levels. The result is a or b itself when one
    // contains the other, which Compare relies on.
    int da = depth(a), db = depth(b);
    for (; da > db; da--)
        a = a->Parent();
    for (; db > da; db--)
        b = b->Parent();
    while (a != b) {
        a = a->Parent();
        b = b->Parent();
        if (a == nullptr || b == nullptr) {
            POBJ_INTERNAL_ERROR();  // items of different trees
            return nullptr;
        }
    }
    return a;
}

// Gives the order in the tree: -1 when a comes first, with a parent before its descendants.
// Otherwise the two branches below the deepest common parent decide, so branches 2 and 5 give -1.
// Both items must belong to the same tree.
int CEditorItem::Compare(CEditorItem* a, CEditorItem* b)
{
    if (a == b)
        return 0;
    CEditorItem* parent = GetDeepestCommonParent(a, b);
    if (parent == a)
        return -1;
    if (parent == b)
        return 1;
    return parent->Index(parent->GetItemBranch(a)) >= parent->Index(parent->GetItemBranch(b)) ? 1 : -1;
}

// Null both when the cursor is on this item itself and when it is outside, so cursorStep tests the
// first case separately.
CEditorItem* CEditorItem::FindCursorBranch() { return GetItemBranch(SelectionSystem()->Range().Cursor().GetItem()); }
CEditorItem* CEditorItem::FindAnchorBranch() { return GetItemBranch(SelectionSystem()->Range().Anchor().GetItem()); }

// Moves a cursor out of this subtree to the nearest place that remains: the start of the next
// sibling, else the end of the previous one, else the parent. A root has none of these, and the
// cursor becomes unset. This must run while the item is still linked to its neighbours.
bool CEditorItem::Discard(CEditorCursor* cursor)
{
    if (!IsItemInside(cursor->GetItem()))
        return false;
    if (Next())
        cursor->SetLocation(Next(), 0);
    else if (Prev())
        cursor->SetLocation(Prev(), End);
    else
        cursor->SetLocation(Parent(), Parent() ? 0 : CEditorCursor::NotSet);
    return true;
}

bool CEditorItem::Discard(CEditorRange* range)
{
    // The anchor is moved first, whatever happens to the cursor. Only a moved cursor affects the
    // caret, so only then are the binding mask and the range refreshed.
    const bool anchor = Discard(&range->Anchor());
    if (Discard(&range->Cursor())) {
        range->SetCaretBindingMask(3);
        range->Invalidate();
        return true;
    }
    return anchor;
}

bool CEditorItem::DiscardAll()
{
    // All three calls are made before the results are joined; a direct || would stop at the first
    // true and leave the other ranges pointing into this item.
    const bool a = Discard(&SelectionSystem()->Range());
    const bool b = Discard(&SelectionSystem()->ErrorRange());
    const bool c = Discard(&DragDropSystem()->DroppedRange());
    return a || b || c;
}

void CEditorItem::InsertChild(CEditorItem* child, CEditorItem* before)
{
    if (before == nullptr)
        AddLast(child);
    else
        before->InsertPrev(child);
}

void CEditorItem::RemoveChild(CEditorItem* child)
{
    if (child->Parent() != this) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Ends are moved out first, while the child still has siblings and a parent to take them. Only
    // then does it release its contents and get destroyed.
    child->DiscardAll();
    child->Delete();
    delete child;
}

void CEditorItem::DrawChild(CGContext* context, unsigned layers, const PObj::CRect& clip, const CEditorItem* child)
{
    PObj::CRect part;
    // The clip shrinks on the way down: a child gets just the part of it that overlaps its own
    // rectangle, and is not called when there is no overlap.
    if (part.IntersectRect(child->GetRenderedRect(), clip))
        child->Draw(context, layers, part);
}

void CEditorItem::DrawChildren(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    for (const CEditorItem* child = First(); child; child = child->Next())
        DrawChild(context, layers, clip, child);
}

void CEditorItem::DrawChildrenLayered(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    // Goes through the layers outside and the children inside, so the backgrounds of all children
    // are drawn before the foreground of any. The layer bit doubles each round, and children
    // receive one layer at a time.
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1)
        if (layers & layer)
            DrawChildren(context, layer, clip);
}

void CEditorItem::DrawRect(CGContext* context, int penStyle, int width, uint32_t color) const
{
    const PObj::CRect r = ScaleSystem()->RenderToVisible(GetRenderedRect());
    CGContextSaveGState(context);
    DrawSupport::SetStrokeColor(context, color);
    CGContextSetLineWidth(context, width);
    if (penStyle == 2) {
        // Style 2 draws one unit on and one off; other styles give a solid line.
        const CGFloat dash[] = {1, 1};
        CGContextSetLineDash(context, 0, dash, 2);
    }
    CGContextBeginPath(context);
    // The half-unit offsets put a line of width 1 on pixel centres instead of across two pixels.
    // Right and bottom are exclusive, so a rectangle from 10 to 20 is stroked from 10.5 to 19.5.
    CGContextMoveToPoint(context, r.right - 1 + 0.5, r.top + 0.5);
    CGContextAddLineToPoint(context, r.left + 0.5, r.top + 0.5);
    CGContextAddLineToPoint(context, r.left + 0.5, r.bottom - 1 + 0.5);
    CGContextAddLineToPoint(context, r.right - 1 + 0.5, r.bottom - 1 + 0.5);
    CGContextAddLineToPoint(context, r.right - 1 + 0.5, r.top + 0.5);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

// --- fake handling ------------------------------------------------------------------------------

HCURSOR CEditorFakeItem::GetCursor(PObj::CPoint) const { return ViewportSystem()->GetDefaultCursor(); }

bool CEditorFakeItem::GetRange(CEditorRange* range)
{
    range->GetRangeRegion()->SetRect(PObj::CRect());
    return false;
}

bool CEditorFakeItem::GetCaret(CEditorRange* range)
{
    range->SetCaretRect(PObj::CRect(0, 0, 0, 0));
    range->SetCaretBindingPoint(PObj::CPoint(0, 0));
    return false;
}

// --- default handling ---------------------------------------------------------------------------

void CEditorDefaultItem::Delete()
{
    // Each child must stay in the list through its own Delete, as the loop then asks it for Next.
    // Ends are moved out before the children are destroyed, so that no range keeps pointing at
    // them.
    for (CEditorItem* child = First(); child; child = child->Next())
        child->Delete();
    DiscardAll();
    CListBase::DeleteAll();
}

void CEditorDefaultItem::Draw(CGContext* context, unsigned layers, const PObj::CRect& clip) const
{
    DrawChildrenLayered(context, layers, clip);
}

bool CEditorDefaultItem::CheckSpelling()
{
    if (RenderSystem()->GetSpellSettings() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (!HasAttribute(A_SpellingPending))
        return false;
    // Stops at the first child that returns true and leaves the pending flag set, so a later call
    // comes back here. The flag is cleared only once every child has returned false.
    for (CEditorItem* child = First(); child; child = child->Next())
        if (child->CheckSpelling())
            return true;
    SetAttribute(A_SpellingPending, false);
    return false;
}

bool CEditorDefaultItem::cursorStep(unsigned key, bool shift, bool control, CEditorRange* range, bool forwards)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (main.Cursor().GetItem() == this) {
        const int index = main.Cursor().GetIndex();
        // A cursor on this item itself may stand only at 0 or End. At the edge it is leaving by,
        // the result is false, so the parent's loop goes on to the next sibling; at the other edge
        // it steps into the nearest child.
        if (index == (forwards ? End : 0))
            return false;
        if (index != (forwards ? 0 : End)) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        if (First())
            main.SetLocation(forwards ? First() : Last(), forwards ? 0 : End, !shift, main.GetCaretBindingMask());
    }
    CEditorItem* child = FindCursorBranch();
    if (child == nullptr)
        child = forwards ? First() : Last();
    // Starts at the child with the cursor and goes on in the key's direction until one takes the
    // key. This is how the caret crosses between children: going forwards from the second of four,
    // the second, third and fourth are asked in turn.
    for (; child; child = forwards ? child->Next() : child->Prev())
        if (child->OnKeyDown(key, shift, control, range))
            return true;
    return false;
}

bool CEditorDefaultItem::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    switch (key) {
    case 33:
    case 34:
        // Page keys collapse the selection and then still make their step, whereas for the arrow
        // keys below the collapse uses up the key.
        if (!shift && !main.IsEmpty())
            key == 33 ? selectionEmptyLeft(range) : selectionEmptyRight(range);
        return cursorStep(key, shift, control, range, key == 34);
    case 37:
    case 38:
        // Left and Up collapse to the left end of the selection, Right and Down to the right end.
        // The key counts as handled only if the main range is empty afterwards.
        if (!shift && !main.IsEmpty()) {
            selectionEmptyLeft(range);
            return main.IsEmpty();
        }
        return cursorStep(key, shift, control, range, false);
    case 39:
    case 40:
        if (!shift && !main.IsEmpty()) {
            selectionEmptyRight(range);
            return main.IsEmpty();
        }
        return cursorStep(key, shift, control, range, true);
    case 36:
    case 35: {
        const bool home = key == 36;
        if (!shift && !main.IsEmpty())
            home ? selectionEmptyLeft(range) : selectionEmptyRight(range);
        // Control with Shift extends the selection to the edge of this whole item, without asking
        // the children.
        if (control && shift) {
            main.SetLocation(this, home ? 0 : End, false, main.GetCaretBindingMask());
            return true;
        }
        // Unlike cursorStep, this starts from the first or last child and not from the one holding
        // the cursor.
        for (CEditorItem* child = home ? First() : Last(); child; child = home ? child->Next() : child->Prev())
            if (child->OnKeyDown(key, shift, control, range))
                return true;
        return false;
    }
    default: {
        // Other keys go just to the child with the cursor; siblings are not tried when it
        // declines.
        CEditorItem* branch = FindCursorBranch();
        return branch ? branch->OnKeyDown(key, shift, control, range) : false;
    }
    }
}

bool CEditorDefaultItem::selectionEmptyLeft(CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (main.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    CDefaultSelectionIterator iterator;
    iterator.StartIteration(this, range, false);
    CEditorItem* leftmost = nullptr;
    CEditorRange part(range->Scale());
    // Runs to the end and keeps the last selected item met, while selectionEmptyRight stops at the
    // first. Both therefore rely on the iterator going from right to left. The range is copied
    // because the iterator moves on.
    while (iterator.Iterate()) {
        if (!iterator.IsCurrentItemSelected())
            continue;
        leftmost = iterator.CurrentItem();
        part = *iterator.CurrentRange();
    }
    if (leftmost == nullptr)
        return false;
    // The leftmost item gets a left arrow with its own part of the range, so it can collapse the
    // selection at its own level. If it declines, the caret goes to the start of this item.
    if (!leftmost->OnKeyDown(37, false, false, &part))
        main.SetLocation(this, 0, true, 3);
    return true;
}

bool CEditorDefaultItem::selectionEmptyRight(CEditorRange* range)
{
    CEditorRange& main = SelectionSystem()->Range();
    if (main.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // The main range is not empty but the part given to this item is, so the main range is
    // collapsed straight onto that place.
    if (range->IsEmpty()) {
        main.SetLocation(range->Cursor().GetItem(), range->Cursor().GetIndex(), true, 3);
        return true;
    }
    CDefaultSelectionIterator iterator;
    iterator.StartIteration(this, range, false);
    bool found = false;
    while (!found && iterator.Iterate())
        found = iterator.IsCurrentItemSelected();
    if (!found)
        return false;
    CEditorRange part = *iterator.CurrentRange();
    // Mirrors the left side with a right arrow; if the item declines, the caret goes to the end of
    // this item.
    if (!iterator.CurrentItem()->OnKeyDown(39, false, false, &part))
        main.SetLocation(this, End, true, 3);
    return true;
}

bool CEditorDefaultItem::OnChar(wchar_t c)
{
    CEditorItem* branch = FindCursorBranch();
    return branch ? branch->OnChar(c) : false;
}

HCURSOR CEditorDefaultItem::GetCursor(PObj::CPoint point) const
{
    const CEditorItem* item = FindItemByPoint(point);
    return item ? item->GetCursor(point) : ViewportSystem()->GetDefaultCursor();
}

bool CEditorDefaultItem::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    CEditorItem* item = FindItemByPoint(point);
    return item ? item->OnLButton(point, flags, down, outside) : false;
}

bool CEditorDefaultItem::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    CEditorItem* item = FindItemByPoint(point);
    return item ? item->OnMouseMove(point, flags) : false;
}

// Moves an empty range that stands on this container into a child: index 0 to the start of the
// first, End to the end of the last. It goes down one level per call; GetRange then asks that
// child, which can correct again at its own level.
bool CEditorDefaultItem::SelectionCorrectRange(CEditorRange* range)
{
    if (!range->IsEmpty() || range->Cursor().GetItem() != this || First() == nullptr)
        return false;
    const int index = range->Cursor().GetIndex();
    if (index == 0)
        range->SetLocation(First(), 0, true, 3);
    else if (index == End)
        range->SetLocation(Last(), End, true, 3);
    else
        return false;
    return true;
}

bool CEditorItem::childrenRange(CEditorRange* range, Image::IRegion* region, CSelectionIterator& iterator, bool changed,
                                const std::function<PObj::CRect(CEditorItem*)>& wholeArea)
{
    // An empty range concerns just the branch with the cursor, and nothing is added to the region
    // here.
    if (range->IsEmpty()) {
        if (CEditorItem* branch = GetItemBranch(range->Cursor().GetItem()))
            changed = branch->GetRange(range) || changed;
        return changed;
    }
    iterator.StartIteration(this, range, false);
    while (iterator.Iterate()) {
        if (!iterator.IsCurrentItemSelected())
            continue;
        CEditorRange* part = iterator.CurrentRange();
        // GetRange stands on the left of || so that it runs even when changed is already true.
        // Otherwise that child's region would not be worked out before it is added below.
        changed = iterator.CurrentItem()->GetRange(part) || changed;
        // A wholly selected child adds the rectangle given by wholeArea, if the caller passed that
        // function, in place of its own region.
        if (wholeArea && iterator.IsCurrentItemWholeSelected())
            region->AddRect(wholeArea(iterator.CurrentItem()));
        else
            region->AddRegion(part->GetRangeRegion());
    }
    return changed;
}

bool CEditorDefaultItem::GetRange(CEditorRange* range)
{
    PObj::CPtr<Image::IRegion> region = range->GetRangeRegion();
    region->SetRect(PObj::CRect());
    // Correcting the main range counts as a change, so it is passed on as the starting value of
    // the result.
    const bool corrected = SelectionCorrectRange(&SelectionSystem()->Range());
    CDefaultSelectionIterator iterator;
    return childrenRange(range, region, iterator, corrected);
}

bool CEditorDefaultItem::GetCaret(CEditorRange* range)
{
    if (CEditorItem* branch = GetItemBranch(range->Cursor().GetItem()))
        return branch->GetCaret(range);
    // With the cursor on this item itself or outside it, there is no child to ask, and the result
    // is an empty caret.
    return CEditorFakeItem::GetCaret(range);
}

// --- switching handling ---------------------------------------------------------------------------

bool CEditorFakeDefaultSwitcherItem::OnKeyDown(unsigned key, bool shift, bool control, CEditorRange* range)
{
    // IsFake is asked on every call, so an item can change its behaviour between events without
    // being replaced.
    return IsFake() ? CEditorFakeItem::OnKeyDown(key, shift, control, range) : CEditorDefaultItem::OnKeyDown(key, shift, control, range);
}
bool CEditorFakeDefaultSwitcherItem::OnChar(wchar_t c) { return IsFake() ? CEditorFakeItem::OnChar(c) : CEditorDefaultItem::OnChar(c); }
HCURSOR CEditorFakeDefaultSwitcherItem::GetCursor(PObj::CPoint point) const
{
    return IsFake() ? CEditorFakeItem::GetCursor(point) : CEditorDefaultItem::GetCursor(point);
}
bool CEditorFakeDefaultSwitcherItem::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    return IsFake() ? CEditorFakeItem::OnLButton(point, flags, down, outside) : CEditorDefaultItem::OnLButton(point, flags, down, outside);
}
bool CEditorFakeDefaultSwitcherItem::GetRange(CEditorRange* range)
{
    return IsFake() ? CEditorFakeItem::GetRange(range) : CEditorDefaultItem::GetRange(range);
}
bool CEditorFakeDefaultSwitcherItem::GetCaret(CEditorRange* range)
{
    return IsFake() ? CEditorFakeItem::GetCaret(range) : CEditorDefaultItem::GetCaret(range);
}
bool CEditorFakeDefaultSwitcherItem::OnMouseMove(PObj::CPoint point, unsigned flags)
{
    return IsFake() ? CEditorFakeItem::OnMouseMove(point, flags) : CEditorDefaultItem::OnMouseMove(point, flags);
}

// --- ranges over children -----------------------------------------------------------------------

int CompareEditorCursors(const CEditorCursor& a, const CEditorCursor& b)
{
    if (a.GetItem() == b.GetItem())
        return a.GetIndex() < b.GetIndex() ? -1 : (a.GetIndex() > b.GetIndex() ? 1 : 0);
    CEditorItem* parent = CEditorItem::GetDeepestCommonParent(a.GetItem(), b.GetItem());
    // When one cursor's item contains the other's, index 0 counts as before all its content and
    // any other index as after it. With b somewhere inside a's item, a at 0 gives -1 and a at End
    // gives 1.
    if (parent == a.GetItem())
        return a.GetIndex() == 0 ? -1 : 1;
    if (parent == b.GetItem())
        return b.GetIndex() == 0 ? 1 : -1;
    // Neither item contains the other here, so the indexes no longer matter and tree order
    // decides.
    return CEditorItem::Compare(a.GetItem(), b.GetItem());
}
