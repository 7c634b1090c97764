// Table views and their row views.
#include <algorithm>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSTableView.h"
#include "Cocoa/NSWindow.h"

// Lays out one row view per row of a data source, tracks the selected rows, and builds a tree view
// on top of that. reloadData asks the source and delegate for the rows and stacks their views;
// clicks, keys and calls then work out a set of rows and pass it to applySelection, which updates
// the row views and tells the delegate. The outline view acts as its own table's source and
// delegate: it flattens the expanded part of the tree into a list, and answers the table's
// questions by row from that list. Since row numbers shift when items open or close, it carries
// the selection over by item.
NS_IMPLEMENT_CLASS(NSTableColumn, NSObject)
NS_IMPLEMENT_CLASS(NSTableRowView, NSView)
NS_IMPLEMENT_CLASS(NSTableView, NSControl)

namespace {

constexpr unsigned short DownArrowKeyCode = 125;
constexpr unsigned short UpArrowKeyCode = 126;

}  // namespace

void NSTableRowView::setSelected(bool flag)
{
    // Redraws just on a real change, since applySelection calls this for each row every time the
    // selection is applied.
    if (selectedFlag != flag) {
        selectedFlag = flag;
        setNeedsDisplay(true);
    }
}

void NSTableRowView::setEmphasized(bool flag)
{
    if (emphasizedFlag != flag) {
        emphasizedFlag = flag;
        setNeedsDisplay(true);
    }
}

void NSTableRowView::drawSelectionInRect(NSRect)
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    // The stronger colour marks a table that has the keyboard focus; emphasize switches it as
    // focus comes and goes.
    if (emphasizedFlag)
        CGContextSetRGBFillColor(context->graphicsPort(), 0.22, 0.46, 0.84, 1);
    else
        CGContextSetRGBFillColor(context->graphicsPort(), 0.83, 0.83, 0.83, 1);
    CGContextFillRect(context->graphicsPort(), bounds());
}

void NSTableRowView::drawRect(NSRect dirtyRect)
{
    // The background goes first, as the selection is painted over it.
    drawBackgroundInRect(dirtyRect);
    if (selectedFlag)
        drawSelectionInRect(dirtyRect);
}

void NSTableView::addTableColumn(NSTableColumn* column)
{
    if (column)
        columns.push_back(NSRef<NSTableColumn>::retain(column));
}

NSRef<NSArray> NSTableView::tableColumns() const
{
    NSRef<NSMutableArray> all = NSMutableArray::array();
    for (const auto& column : columns)
        all->addObject(column.get());
    return all;
}

void NSTableView::reloadData()
{
    // The views must leave the table before the list is cleared, for the list is how they are
    // found.
    for (Row& row : rows)
        row.view->removeFromSuperview();
    rows.clear();
    // The count is asked for before the heights and views: an outline view rebuilds its list of
    // items in answer to it. A negative count is taken as 0.
    const NSInteger count = source ? std::max<NSInteger>(0, source->numberOfRowsInTableView(this)) : 0;
    CGFloat top = 0;
    const bool emphasized = window() && window()->firstResponder() == this;
    for (NSInteger i = 0; i < count; ++i) {
        CGFloat rowHeightNow = tableDelegate ? tableDelegate->heightOfRow(this, i) : 0;
        // A delegate can return 0 to leave the height to the table; a table without a delegate
        // takes the same way.
        if (rowHeightNow < 1)
            rowHeightNow = height;
        NSRef<NSTableRowView> view = tableDelegate ? tableDelegate->rowViewForRow(this, i) : nullptr;
        if (!view)
            view = NSMake<NSTableRowView>();
        view->setFrame(NSMakeRect(0, top, frame().size.width, rowHeightNow));
        view->setAutoresizingMask(NSViewWidthSizable);
        view->setEmphasized(emphasized);
        addSubview(view.get());
        // Each row records its top edge, so the tops rise without gaps: heights of 20, 30 and 20
        // give tops of 0, 20 and 50, and the table becomes 70 high.
        rows.push_back(Row{view, top, rowHeightNow});
        top += rowHeightNow;
    }
    setFrameSize(NSMakeSize(frame().size.width, top));
    // The new row views show the selection that stays within the rows.
    NSRef<NSMutableIndexSet> within = selection->mutableCopy();
    within->removeIndexesInRange(NSMakeRange(static_cast<NSUInteger>(count), NSNotFound - static_cast<NSUInteger>(count)));
    // If the last selected row has gone, the highest remaining one takes its place. With rows 1
    // and 4 selected, 4 the last, and 3 rows now, row 1 stays and becomes the last.
    applySelection(within->copy(), selected < count ? selected : within->count() ? static_cast<NSInteger>(within->lastIndex()) : -1);
    setNeedsDisplay(true);
}

NSRect NSTableView::rectOfRow(NSInteger row) const
{
    if (row < 0 || row >= numberOfRows())
        return NSZeroRect;
    const Row& entry = rows[static_cast<size_t>(row)];
    return NSMakeRect(0, entry.top, frame().size.width, entry.height);
}

NSInteger NSTableView::rowAtPoint(NSPoint point) const
{
    // The top edge belongs to a row and the bottom edge to the next, so a point on a border
    // matches one row. Points outside the rows give -1.
    for (size_t i = 0; i < rows.size(); ++i)
        if (point.y >= rows[i].top && point.y < rows[i].top + rows[i].height)
            return static_cast<NSInteger>(i);
    return -1;
}

NSTableRowView* NSTableView::rowViewAtRow(NSInteger row) const
{
    return row >= 0 && row < numberOfRows() ? rows[static_cast<size_t>(row)].view.get() : nullptr;
}

NSRef<NSObject> NSTableView::objectValueAtRow(NSInteger row, NSTableColumn* column) const
{
    if (!source || row < 0 || row >= numberOfRows())
        return {};
    // A null column stands for the first one, if the table has columns.
    if (!column && !columns.empty())
        column = columns.front().get();
    return source->objectValueForTableColumn(const_cast<NSTableView*>(this), column, row);
}

// Puts a finished set of rows into effect. The callers have already cut it to existing rows; last
// is the row to report as the selected one and may be -1.
void NSTableView::applySelection(NSRef<NSIndexSet> rowsNow, NSInteger last)
{
    // A last row outside the set gives way to the highest row in it, or to -1 for an empty set. A
    // last of -1 turns into a huge unsigned index here, so it takes the same path.
    if (!rowsNow->containsIndex(static_cast<NSUInteger>(last)))
        last = rowsNow->count() ? static_cast<NSInteger>(rowsNow->lastIndex()) : -1;
    // Compared before the old set is replaced. A new last row within an unchanged set does not
    // notify the delegate.
    const bool changed = !rowsNow->isEqualToIndexSet(selection.get());
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row].view->setSelected(rowsNow->containsIndex(row));
    // Stored before the delegate is called, so that it reads the new selection.
    selection = std::move(rowsNow);
    selected = last;
    if (changed && tableDelegate)
        tableDelegate->selectionDidChange(this);
}

void NSTableView::selectRowIndexes(const NSIndexSet* indexes, bool byExtendingSelection)
{
    NSRef<NSMutableIndexSet> chosen = byExtendingSelection && multiple ? selection->mutableCopy() : NSMutableIndexSet::indexSet();
    NSRef<NSMutableIndexSet> named = indexes ? indexes->mutableCopy() : NSMutableIndexSet::indexSet();
    const NSUInteger count = static_cast<NSUInteger>(numberOfRows());
    // Rows past the end are dropped, so callers may name rows that do not exist.
    named->removeIndexesInRange(NSMakeRange(count, NSNotFound - count));
    // A single-selection table keeps the highest row named: of 2 and 5, the range from 0 to 4 is
    // removed and 5 stays.
    if (!multiple && named->count() > 1)
        named->removeIndexesInRange(NSMakeRange(0, named->lastIndex()));
    if (named->count() == 0 && !byExtendingSelection)
        return applySelection(NSIndexSet::indexSet(), -1);
    chosen->addIndexes(named.get());
    applySelection(chosen->copy(), named->count() ? static_cast<NSInteger>(named->lastIndex()) : selected);
}

void NSTableView::selectRow(NSInteger row)
{
    // A row out of range, such as -1, clears the selection.
    if (row < 0 || row >= numberOfRows())
        return selectRowIndexes(nullptr, false);
    selectRowIndexes(NSIndexSet::indexSetWithIndex(static_cast<NSUInteger>(row)).get(), false);
}

void NSTableView::deselectRow(NSInteger row)
{
    if (!isRowSelected(row))
        return;
    NSRef<NSMutableIndexSet> rest = selection->mutableCopy();
    rest->removeIndex(static_cast<NSUInteger>(row));
    // Passing -1 lets applySelection choose the highest row left: with 1, 3 and 5 selected,
    // deselecting 5 makes 3 the last.
    applySelection(rest->copy(), selected == row ? -1 : selected);
}

void NSTableView::mouseDown(NSEvent* event)
{
    if (!isEnabled())
        return;
    if (window() && window()->firstResponder() != this)
        window()->makeFirstResponder(this);
    clicked = rowAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    // The delegate and the action run below and might release the table, which is still used after
    // them.
    NSRef<NSTableView> hold = NSRef<NSTableView>::retain(this);
    const NSUInteger flags = event->modifierFlags();
    // With multiple selection, a Command click toggles the row and leaves the others alone.
    if (clicked >= 0 && multiple && (flags & NSCommandKeyMask)) {
        if (isRowSelected(clicked))
            deselectRow(clicked);
        else
            selectRowIndexes(NSIndexSet::indexSetWithIndex(static_cast<NSUInteger>(clicked)).get(), true);
    } else if (clicked >= 0 && multiple && (flags & NSShiftKeyMask) && anchor >= 0 && anchor < numberOfRows()) {
        // The rows from the one clicked without Shift to this one; that row stays the anchor.
        const NSInteger from = std::min(anchor, clicked);
        // The range replaces the old selection and includes both ends: an anchor of 5 and a click
        // on 2 give a start of 2 and a length of 4, rows 2 to 5. The anchor was checked against
        // the row count because a reload can leave it past the end.
        applySelection(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(
                           static_cast<NSUInteger>(from), static_cast<NSUInteger>(std::max(anchor, clicked) - from + 1))),
                       clicked);
    } else if (clicked >= 0) {
        selectRow(clicked);
    }
    if (clicked >= 0 && !(multiple && (flags & NSShiftKeyMask)))
        anchor = clicked;
    // When a double action is set, it replaces the plain action from the second click on, and
    // below the rows nothing is sent.
    if (event->clickCount() >= 2 && doubleActionName) {
        if (clicked >= 0)
            sendAction(doubleActionName, target());
        return;
    }
    // Also sent for a click below the rows, where clicked is -1.
    sendAction(action(), target());
}

void NSTableView::keyDown(NSEvent* event)
{
    const unsigned short key = event->keyCode();
    if ((key != DownArrowKeyCode && key != UpArrowKeyCode) || numberOfRows() == 0)
        return NSControl::keyDown(event);
    // Down from no selection (-1) gives row 0, and Up does too. At the ends the row stays: with 10
    // rows, Down from 9 gives min(10, 9) = 9.
    const NSInteger next = key == DownArrowKeyCode ? std::min(selected + 1, numberOfRows() - 1) : selected <= 0 ? 0 : selected - 1;
    // Shift adds the next row to the selection. The anchor is not moved by the keys, so a later
    // Shift click still counts from the row last clicked.
    if (multiple && (event->modifierFlags() & NSShiftKeyMask))
        selectRowIndexes(NSIndexSet::indexSetWithIndex(static_cast<NSUInteger>(next)).get(), true);
    else
        selectRow(next);
}

void NSTableView::emphasize(bool flag)
{
    for (Row& row : rows)
        row.view->setEmphasized(flag);
}

bool NSTableView::becomeFirstResponder()
{
    emphasize(true);
    return true;
}

bool NSTableView::resignFirstResponder()
{
    emphasize(false);
    return true;
}

// --- NSOutlineView -------------------------------------------------------------------------------

NS_IMPLEMENT_CLASS(NSOutlineView, NSTableView)

void NSOutlineView::setDataSource(NSOutlineViewDataSource* value)
{
    // The outline's own source is stored first, so questions the table asks through this object
    // already reach the new one.
    outlineSource = value;
    NSTableView::setDataSource(this);
}

void NSOutlineView::setDelegate(NSOutlineViewDelegate* value)
{
    outlineDelegateObject = value;
    NSTableView::setDelegate(this);
}

// Walks the tree depth first, so a parent's row comes directly before those of its children. With
// A open over A1, and B beside it, the list is A at level 0, A1 at 1, B at 0.
void NSOutlineView::collect(NSObject* parent, NSInteger level)
{
    const NSInteger count = outlineSource->numberOfChildrenOfItem(this, parent);
    for (NSInteger i = 0; i < count; ++i) {
        NSRef<NSObject> item = NSRef<NSObject>::retain(outlineSource->child(this, i, parent));
        // The parent is a plain pointer; it stays valid because the parent's own entry, added
        // earlier, retains it.
        shown.push_back(Shown{item, level, parent});
        if (isItemExpanded(item.get()))
            collect(item.get(), level + 1);
    }
}

NSInteger NSOutlineView::numberOfRowsInTableView(NSTableView*)
{
    // Asked once at the start of every reload: the tree is walked again.
    shown.clear();
    if (outlineSource)
        collect(nullptr, 0);
    return static_cast<NSInteger>(shown.size());
}

NSRef<NSObject> NSOutlineView::objectValueForTableColumn(NSTableView*, NSTableColumn* column, NSInteger row)
{
    NSObject* item = itemAtRow(row);
    return item && outlineSource ? outlineSource->objectValueForItem(this, column, item) : nullptr;
}

NSRef<NSTableRowView> NSOutlineView::rowViewForRow(NSTableView*, NSInteger row)
{
    NSObject* item = itemAtRow(row);
    NSRef<NSTableRowView> view = outlineDelegateObject ? outlineDelegateObject->rowViewForItem(this, item) : nullptr;
    // Made here instead of being left to the table, so that the group style below has a view to be
    // set on.
    if (!view)
        view = NSMake<NSTableRowView>();
    if (outlineDelegateObject && outlineDelegateObject->isGroupItem(this, item))
        view->setGroupRowStyle(true);
    return view;
}

CGFloat NSOutlineView::heightOfRow(NSTableView*, NSInteger row)
{
    return outlineDelegateObject ? outlineDelegateObject->heightOfRowByItem(this, itemAtRow(row)) : 0;
}

void NSOutlineView::selectionDidChange(NSTableView*)
{
    if (outlineDelegateObject)
        outlineDelegateObject->selectionDidChange(this);
}

// Does nothing for an item that is already open or that the source calls not expandable.
void NSOutlineView::expandItem(NSObject* item)
{
    if (!item || isItemExpanded(item) || !outlineSource || !outlineSource->isItemExpandable(this, item))
        return;
    // Taken before the reload, which keeps selected row numbers while the items move. With B
    // selected in row 1, opening A above it with two children puts B in row 3, and reselect moves
    // the selection there.
    const SelectedItems before = selectedItems();
    expanded.push_back(NSRef<NSObject>::retain(item));
    reloadData();
    reselect(before);
}

void NSOutlineView::collapseItem(NSObject* item)
{
    const auto found = std::find_if(expanded.begin(), expanded.end(), [&](const auto& held) { return held.get() == item; });
    if (found == expanded.end())
        return;
    const SelectedItems before = selectedItems();
    // Just this item is forgotten. Open items below it stay in the list and appear open again when
    // it is next expanded.
    expanded.erase(found);
    reloadData();
    reselect(before);
}

NSOutlineView::SelectedItems NSOutlineView::selectedItems() const
{
    SelectedItems held;
    selectedRowIndexes()->enumerateIndexesUsingBlock([&](NSUInteger row, bool*) {
        held.items.push_back(NSRef<NSObject>::retain(itemAtRow(static_cast<NSInteger>(row))));
    });
    // The references keep the items alive through the reload, which clears the list that also
    // holds them.
    held.last = NSRef<NSObject>::retain(itemAtRow(selectedRow()));
    return held;
}

void NSOutlineView::reselect(const SelectedItems& held)
{
    // The items still shown stay selected wherever their rows now are.
    NSRef<NSMutableIndexSet> rowsNow = NSMutableIndexSet::indexSet();
    for (const NSRef<NSObject>& item : held.items)
        if (rowForItem(item.get()) >= 0)
            rowsNow->addIndex(static_cast<NSUInteger>(rowForItem(item.get())));
    // If the last selected item is now hidden, rowForItem gives -1 and applySelection falls back
    // to the highest row still selected.
    applySelection(rowsNow->copy(), held.last ? rowForItem(held.last.get()) : -1);
}

bool NSOutlineView::isItemExpanded(const NSObject* item) const
{
    // Items are compared by identity, so the source has to return the same object for an item on
    // each reload, or its expanded state and selection are lost.
    return std::any_of(expanded.begin(), expanded.end(), [&](const auto& held) { return held.get() == item; });
}

NSObject* NSOutlineView::itemAtRow(NSInteger row) const
{
    return row >= 0 && row < static_cast<NSInteger>(shown.size()) ? shown[static_cast<size_t>(row)].item.get() : nullptr;
}

NSInteger NSOutlineView::rowForItem(const NSObject* item) const
{
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].item.get() == item)
            return static_cast<NSInteger>(i);
    return -1;
}

NSInteger NSOutlineView::levelForRow(NSInteger row) const
{
    return row >= 0 && row < static_cast<NSInteger>(shown.size()) ? shown[static_cast<size_t>(row)].level : -1;
}

NSObject* NSOutlineView::parentForItem(const NSObject* item) const
{
    const NSInteger row = rowForItem(item);
    // Null is the answer both for a top-level item and for one that is not in a row at present.
    return row >= 0 ? shown[static_cast<size_t>(row)].parent : nullptr;
}
