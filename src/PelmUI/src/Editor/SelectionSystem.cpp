// The selection subsystem of one editor page: the selection and error ranges, the redaction
// rectangle, their conversion to and from document positions, and the current parameters.
#include "PelmUI/Editor/RenderSystem.h"

#include "Engine/Text.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "PelmUI/EditorViewSettings.h"

// Keeps the selection, error and redaction areas of one page and turns changes in them into
// repaints, scrolling and fresh current parameters. Selecting writes the ends of the range and
// marks it invalid; UpdateRange later computes its geometry, compares it with the last copy and
// refreshes the parameters if they differ. The last copies hold the areas drawn before, so they
// must be overwritten only after the old area has been used. Document positions are converted by
// commands run through the system, and several methods have their own path for a page with no
// tree.
CSelectionSystem::CSelectionSystem(CRenderSystemX* system)
    : system(system), range(system->ScaleSystem()), errorRange(system->ScaleSystem()), lastRange(system->ScaleSystem()),
      lastErrorRange(system->ScaleSystem())
{
}

// Empties the ranges and records without calling OnCurrentParamsChanged, unlike
// ResetCurrentParams.
void CSelectionSystem::Delete()
{
    range.Reset();
    errorRange.Reset();
    lastRange.Reset();
    lastErrorRange.Reset();
    resetRecords();
}

// --- the pending character parameters ------------------------------------------------------------

ICharParams* CSelectionSystem::CurrentCharParams(uint32_t& mask, uint32_t& fontMask) const
{
    mask = charParams.PendingMask;
    fontMask = charParams.PendingStyleMask;
    return charParams.Params();
}

// The values stay pending until the records are next reset or gathered again from the selection.
void CSelectionSystem::SetCurrentCharParams(ICharParams* params, uint32_t mask, uint32_t fontMask)
{
    charParams.SetParams(params);
    charParams.PendingMask = mask;
    charParams.PendingStyleMask = fontMask;
}

// --- ranges ---------------------------------------------------------------------------------------

void CSelectionSystem::updateRange()
{
    CEditorItem* root = system->Tree();
    if (root == nullptr) {
        // Without a tree there are no items for the ends to refer to, so a range that is still set
        // is an internal error.
        if (range.IsSet())
            POBJ_INTERNAL_ERROR();
        return;
    }
    CUpdateActiveItemsCommand update(system);
    system->ExecuteCommand(update);
    // The ends are normalized one after the other, and the second call sees the first one's
    // result. If the first call moved the cursor, both ends share an item and the second returns
    // at once.
    normalizeEnd(range.Cursor(), range.Anchor());
    normalizeEnd(range.Anchor(), range.Cursor());
    root->GetRange(&range);
    root->GetCaret(&range);
    range.Validate();
}

// An end at the start of an item whose first descendants lead to the other end's item moves down
// to it (and likewise at the ends), so that such a pair counts as one place.
void CSelectionSystem::normalizeEnd(CEditorCursor& end, const CEditorCursor& other)
{
    CEditorItem* item = end.GetItem();
    CEditorItem* target = other.GetItem();
    if (item == nullptr || item == target)
        return;
    // Applies when both ends are at index 0 and the item has no previous sibling. If following
    // First() from the item reaches the other end's item, this end becomes index 0 there, and the
    // two ends coincide.
    if (end.GetIndex() == 0 && other.GetIndex() == 0 && item->Prev() == nullptr) {
        for (CEditorItem* down = item->First(); down; down = down->First())
            if (down == target) {
                end.SetLocation(target, 0);
                return;
            }
    } else if (end.GetIndex() == CEditorCursor::End && other.GetIndex() == CEditorCursor::End && item->Next() == nullptr) {
        for (CEditorItem* down = item->Last(); down; down = down->Last())
            if (down == target) {
                end.SetLocation(target, CEditorCursor::End);
                return;
            }
    }
}

CEditorRange* CSelectionSystem::CreateCaret()
{
    CEditorItem* root = system->Tree();
    // With no tree, or while the page layout is kept, there is no caret and the range is left
    // reset.
    if (root == nullptr || system->EditorSettings()->IsKeepingToPageLayout()) {
        range.Reset();
    } else {
        if (!system->IsCreatedOnIText())
            range.SetLocation(root, 0, true, 3);
        updateRange();
    }
    lastRange.Copy(range);
    // Invalidated after the copy, so the next UpdateRange has work to do although the geometry was
    // just computed. It then refreshes the parameters only if the range differs from this copy.
    range.Invalidate();
    return &range;
}

// Returns false when no update was pending, and true after doing one, whether or not the range
// turned out different.
bool CSelectionSystem::UpdateRange(bool scrollToCaret)
{
    if (!NeedToUpdateRange())
        return false;
    updateRange();
    CViewportSystem* viewport = system->ViewportSystem();
    // Passes the region drawn last time, so lastRange must not be overwritten before this call.
    viewport->UpdateSelection(lastRange.GetRangeRegion(), viewport->GetViewScreenRect(), false);
    if (scrollToCaret && !range.GetCaretRect().IsRectEmpty())
        system->ScrollSystem()->ScrollIntoView(range.GetCaretRect());
    // The comparison needs the old copy too; a range that was invalidated but came out equal does
    // not cause the parameters to be gathered again.
    if (range != lastRange)
        UpdateCurrentParams();
    lastRange.Copy(range);
    // updateRange returns before its own Validate when there is no tree, so this call covers that
    // case as well.
    range.Validate();
    return true;
}

void CSelectionSystem::UpdateErrorRange()
{
    if (!NeedToUpdateErrorRange())
        return;
    // The old box is read before the copy below replaces it; afterwards the area to repaint would
    // be lost.
    const PObj::CRect before = lastErrorRange.GetRangeRegion()->GetBoundingRect();
    lastErrorRange.Copy(errorRange);
    PObj::CRect changed = errorRange.GetRangeRegion()->GetBoundingRect();
    // An empty box is kept out of the union: if the error range has just been cleared, the old box
    // alone is repainted.
    if (changed.IsRectEmpty())
        changed = before;
    else if (!before.IsRectEmpty())
        changed.UnionRect(changed, before);
    if (!changed.IsRectEmpty())
        system->ViewportSystem()->InvalidateRect(system->ScaleSystem()->RenderToVisible(changed));
}

PObj::CRect CSelectionSystem::GetRedactionRange() const
{
    // The two corners may come in any order. A start of (50, 80) and an end of (10, 20) normalize
    // to left 10, top 20, right 50, bottom 80.
    PObj::CRect spanned(redactionStart, redactionEnd);
    spanned.NormalizeRect();
    const CScaleSystemX* scale = system->ScaleSystem();
    // The limit is the visible area joined with the tree's rectangle. As it depends on the view,
    // the result can change while both corners stay put.
    PObj::CRect bound = scale->VisibleToRender(system->ViewportSystem()->GetViewScreenRect());
    if (CEditorItem* root = system->Tree()) {
        const PObj::CRect tree = root->GetRenderedRect();
        if (!tree.IsRectEmpty())
            bound.UnionRect(bound, tree);
    }
    PObj::CRect cut;
    cut.IntersectRect(spanned, bound);
    return cut;
}

void CSelectionSystem::UpdateRedactionRange()
{
    const PObj::CRect now = GetRedactionRange();
    // Compares the clipped rectangles, so moving a corner outside the limit causes no repaint if
    // the visible result is the same.
    if (now == lastRedaction)
        return;
    PObj::CRect changed = now;
    if (changed.IsRectEmpty())
        changed = lastRedaction;
    else if (!lastRedaction.IsRectEmpty())
        changed.UnionRect(changed, lastRedaction);
    // Stored once the old value has gone into the union, which covers both the place left and the
    // place now taken.
    lastRedaction = now;
    if (!changed.IsRectEmpty())
        system->ViewportSystem()->InvalidateRect(system->ScaleSystem()->RenderToVisible(changed));
}

bool CSelectionSystem::IsPointInsideSelection(const PObj::CPoint& visible) const
{
    if (range.IsEmpty() || range.GetRangeRegion() == nullptr)
        return false;
    const PObj::CPoint point = system->ScaleSystem()->VisibleToRender(visible);
    PObj::CArray<PObj::CRect> rects;
    // Tests the region's separate rectangles, not its bounding box, so a point in a gap between
    // selected parts counts as outside.
    range.GetRangeRegion()->GetRects(rects);
    for (int i = 0; i < rects.Size(); i++)
        if (rects[i].PtInRect(point))
            return true;
    return false;
}


// --- document positions ---------------------------------------------------------------------------

void CSelectionSystem::SelectRange(const CEditorPosition& cursor, const CEditorPosition& anchor)
{
    // The commands write directly into the ends of range, so a failure of the second would leave
    // the first already moved.
    CSetCursorPositionCommand toCursor(cursor, &range.Cursor(), system->TextStorage());
    CSetCursorPositionCommand toAnchor(anchor, &range.Anchor(), system->TextStorage());
    // A place that no longer exists leaves no selection rather than half of one.
    if (!system->ExecuteCommand(toCursor) || !system->ExecuteCommand(toAnchor))
        range.Reset();
    // This just marks the range; its geometry and parameters follow in the next UpdateRange. It
    // must precede refreshUnfocusedCaret, which does nothing unless an update is pending.
    range.Invalidate();
    refreshUnfocusedCaret();
}

bool CSelectionSystem::positionsInOrder(const CEditorRange& ends, CEditorPosition& first, CEditorPosition& second) const
{
    if (!ends.IsSet()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    const CEditorCursor& cursor = ends.Cursor();
    const CEditorCursor& anchor = ends.Anchor();
    // Within one item the indexes decide, otherwise the order of the items. With the cursor at 9
    // and the anchor at 4 of the same item, the anchor's position becomes the first.
    const bool cursorFirst = cursor.GetItem() == anchor.GetItem() ? cursor.GetIndex() <= anchor.GetIndex()
                                                                    : CEditorItem::Compare(cursor.GetItem(), anchor.GetItem()) <= 0;
    CGetCursorPositionCommand atCursor(&ends, true, system->TextStorage());
    CGetCursorPositionCommand atAnchor(&ends, false, system->TextStorage());
    // Both ends are always converted.
    const bool cursorFound = system->ExecuteCommand(atCursor);
    const bool anchorFound = system->ExecuteCommand(atAnchor);
    // Both positions are filled even when a conversion failed, so callers must check the result
    // before using them.
    first = cursorFirst ? atCursor.GetPosition() : atAnchor.GetPosition();
    second = cursorFirst ? atAnchor.GetPosition() : atCursor.GetPosition();
    return cursorFound && anchorFound;
}

bool CSelectionSystem::GetSelectedRange(CEditorPosition& start, CEditorPosition& end) const
{
    return positionsInOrder(range, start, end);
}

// Gives the chosen end as it is, without putting the two in order. The position is written even
// when the result is false.
bool CSelectionSystem::GetCursorOrAnchorPosition(bool cursor, CEditorPosition& position) const
{
    CGetCursorPositionCommand command(&range, cursor, system->TextStorage());
    const bool found = system->ExecuteCommand(command);
    position = command.GetPosition();
    return found;
}

void CSelectionSystem::SetErrorRange(const CEditorPosition& start, int length, bool isSuspicious)
{
    CEditorPosition end = start;
    // The end is exclusive: a start at character 12 with length 5 ends at 17, and GetErrorRange
    // gets 5 back by subtraction.
    end.CharIndex += length;
    CSetCursorPositionCommand toStart(start, &errorRange.Cursor(), system->TextStorage());
    CSetCursorPositionCommand toEnd(end, &errorRange.Anchor(), system->TextStorage());
    if (!system->ExecuteCommand(toStart) || !system->ExecuteCommand(toEnd))
        errorRange.Reset();
    suspicious = isSuspicious;
    // Both ends at the start make a caret there, replacing any earlier selection.
    SelectRange(start, start);
    // Updates at once but without scrolling to the caret, because the view is scrolled to the
    // error's own region next.
    UpdateRange(false);
    if (const Image::IRegion* region = errorRange.GetRangeRegion())
        system->ScrollSystem()->ScrollIntoViewTop(region->GetBoundingRect());
    system->UpdateControllers(true);
}

// The length is written only on success, whereas start may already have changed when false is
// returned.
bool CSelectionSystem::GetErrorRange(CEditorPosition& start, int& length) const
{
    CEditorPosition end;
    if (!positionsInOrder(errorRange, start, end))
        return false;
    // Both ends lie in one paragraph, the end not before the start.
    if (!start.IsSet || !end.IsSet || start.BlockId != end.BlockId || start.PageElementIndex != end.PageElementIndex ||
        start.ParagraphIndex != end.ParagraphIndex || end.CharIndex < start.CharIndex) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    length = end.CharIndex - start.CharIndex;
    return true;
}

void CSelectionSystem::refreshUnfocusedCaret()
{
    CViewportSystem* viewport = system->ViewportSystem();
    // Needed only while an update is pending and the view is unfocused.
    if (!NeedToUpdateRange() || !viewport->IsUnfocused())
        return;
    // The grey caret stays where it was last drawn until the next update moves it.
    const PObj::CRect caret = lastRange.GetCaretRect();
    // Repaints the caret's last drawn place, not the new one, which is not computed yet.
    if (!caret.IsRectEmpty())
        viewport->InvalidateRect(system->ScaleSystem()->RenderToVisible(caret));
}

// --- editing and queries ----------------------------------------------------------------------------

void CSelectionSystem::OnSelectAll()
{
    if (system->Tree() == nullptr)
        return;  // nothing shown, nothing to select
    CSelectAllCommand command(&range);
    // An absent tree was ruled out above, so a failure here is an internal error and not an
    // ordinary empty page.
    if (!system->ExecuteCommand(command)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    refreshUnfocusedCaret();
}

void CSelectionSystem::DeleteSelection()
{
    // An empty range leaves before the undo group is opened, so no undo event is made for a
    // deletion of nothing.
    if (range.IsEmpty())
        return;
    system->RenderItemsNeedToRender();
    CSelectionUndoStackGroup group(system, system->UndoStack());
    // The event is created before DeleteRange, while the range still describes the selection. The
    // group stays open to the end of the method and so takes in both steps.
    system->CreateSelectionUndoEvent();
    DeleteRange();
    system->UpdateControllers(true);
}

// Deletes without an undo group, an emptiness test or a controller update of its own;
// DeleteSelection supplies these around it.
void CSelectionSystem::DeleteRange()
{
    CDeleteRangeCommnand command(&range, true, system);
    system->ExecuteCommand(command);
}

bool CSelectionSystem::IsCursorInEditableText() const
{
    // No tree is an ordinary false and is tested first, since a failing command below is reported
    // as an internal error.
    if (system->Tree() == nullptr)
        return false;
    CIsCursorInEditableTextCommand command(&range);
    if (!system->ExecuteCommand(command)) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return command.IsInText();
}

// --- current parameters ------------------------------------------------------------------------------

void CSelectionSystem::resetRecords()
{
    selectionParams.Reset();
    charParams.Reset();
    paragraphParams.Reset();
    tableParams.Reset();
}

void CSelectionSystem::UpdateCurrentParams()
{
    // Resetting first means that a page without a tree ends up with empty records and not those of
    // the previous selection.
    resetRecords();
    if (system->Tree() != nullptr) {
        // A new command for each update starts with its own records, which matters because the
        // command accumulates over the items it visits.
        CGetSelectionCurrentParamsCommand command(&range);
        system->ExecuteCommand(command);
        selectionParams = command.GetSelectionCurrentParams();
        charParams = command.GetCharCurrentParams();
        paragraphParams = command.GetParagraphCurrentParams();
        tableParams = command.GetTableCurrentParams();
    }
    // Cleared before the callback, so a handler that asks for another update does not have its
    // request wiped out.
    needToUpdateParams = false;
    if (OnCurrentParamsChanged)
        OnCurrentParamsChanged();
}

// Empties the records without reading the selection, cancels a pending refresh and still notifies
// the listener if one is set.
void CSelectionSystem::ResetCurrentParams()
{
    resetRecords();
    needToUpdateParams = false;
    if (OnCurrentParamsChanged)
        OnCurrentParamsChanged();
}
