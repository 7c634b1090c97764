// Table views and their row views.
#include <algorithm>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSTableView.h"
#include "Cocoa/NSWindow.h"

NS_IMPLEMENT_CLASS(NSTableColumn, NSObject)
NS_IMPLEMENT_CLASS(NSTableRowView, NSView)
NS_IMPLEMENT_CLASS(NSTableView, NSControl)

namespace {

constexpr unsigned short DownArrowKeyCode = 125;
constexpr unsigned short UpArrowKeyCode = 126;

}  // namespace

void NSTableRowView::setSelected(bool flag)
{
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
    if (emphasizedFlag)
        CGContextSetRGBFillColor(context->graphicsPort(), 0.22, 0.46, 0.84, 1);
    else
        CGContextSetRGBFillColor(context->graphicsPort(), 0.83, 0.83, 0.83, 1);
    CGContextFillRect(context->graphicsPort(), bounds());
}

void NSTableRowView::drawRect(NSRect dirtyRect)
{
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
    for (Row& row : rows)
        row.view->removeFromSuperview();
    rows.clear();
    const NSInteger count = source ? std::max<NSInteger>(0, source->numberOfRowsInTableView(this)) : 0;
    CGFloat top = 0;
    const bool emphasized = window() && window()->firstResponder() == this;
    for (NSInteger i = 0; i < count; ++i) {
        CGFloat rowHeightNow = tableDelegate ? tableDelegate->heightOfRow(this, i) : 0;
        if (rowHeightNow < 1)
            rowHeightNow = height;
        NSRef<NSTableRowView> view = tableDelegate ? tableDelegate->rowViewForRow(this, i) : nullptr;
        if (!view)
            view = NSMake<NSTableRowView>();
        view->setFrame(NSMakeRect(0, top, frame().size.width, rowHeightNow));
        view->setAutoresizingMask(NSViewWidthSizable);
        view->setEmphasized(emphasized);
        addSubview(view.get());
        rows.push_back(Row{view, top, rowHeightNow});
        top += rowHeightNow;
    }
    setFrameSize(NSMakeSize(frame().size.width, top));
    if (selected >= count)
        selectRow(-1);
    else if (selected >= 0)
        rows[static_cast<size_t>(selected)].view->setSelected(true);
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
    if (!column && !columns.empty())
        column = columns.front().get();
    return source->objectValueForTableColumn(const_cast<NSTableView*>(this), column, row);
}

void NSTableView::selectRow(NSInteger row)
{
    if (row < -1 || row >= numberOfRows())
        row = -1;
    if (row == selected)
        return;
    if (NSTableRowView* previous = rowViewAtRow(selected))
        previous->setSelected(false);
    selected = row;
    if (NSTableRowView* now = rowViewAtRow(selected))
        now->setSelected(true);
    if (tableDelegate)
        tableDelegate->selectionDidChange(this);
}

void NSTableView::mouseDown(NSEvent* event)
{
    if (!isEnabled())
        return;
    if (window() && window()->firstResponder() != this)
        window()->makeFirstResponder(this);
    clicked = rowAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    NSRef<NSTableView> hold = NSRef<NSTableView>::retain(this);
    if (clicked >= 0)
        selectRow(clicked);
    if (event->clickCount() >= 2 && doubleActionName) {
        if (clicked >= 0)
            sendAction(doubleActionName, target());
        return;
    }
    sendAction(action(), target());
}

void NSTableView::keyDown(NSEvent* event)
{
    const unsigned short key = event->keyCode();
    if (key == DownArrowKeyCode && numberOfRows() > 0)
        selectRow(std::min(selected + 1, numberOfRows() - 1));
    else if (key == UpArrowKeyCode && numberOfRows() > 0)
        selectRow(selected <= 0 ? 0 : selected - 1);
    else
        NSControl::keyDown(event);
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
    outlineSource = value;
    NSTableView::setDataSource(this);
}

void NSOutlineView::setDelegate(NSOutlineViewDelegate* value)
{
    outlineDelegateObject = value;
    NSTableView::setDelegate(this);
}

void NSOutlineView::collect(NSObject* parent, NSInteger level)
{
    const NSInteger count = outlineSource->numberOfChildrenOfItem(this, parent);
    for (NSInteger i = 0; i < count; ++i) {
        NSRef<NSObject> item = NSRef<NSObject>::retain(outlineSource->child(this, i, parent));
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

void NSOutlineView::expandItem(NSObject* item)
{
    if (!item || isItemExpanded(item) || !outlineSource || !outlineSource->isItemExpandable(this, item))
        return;
    NSObject* selectedItem = itemAtRow(selectedRow());
    expanded.push_back(NSRef<NSObject>::retain(item));
    reloadData();
    if (selectedItem)
        selectRow(rowForItem(selectedItem));
}

void NSOutlineView::collapseItem(NSObject* item)
{
    const auto found = std::find_if(expanded.begin(), expanded.end(), [&](const auto& held) { return held.get() == item; });
    if (found == expanded.end())
        return;
    NSRef<NSObject> selectedItem = NSRef<NSObject>::retain(itemAtRow(selectedRow()));
    expanded.erase(found);
    reloadData();
    selectRow(selectedItem ? rowForItem(selectedItem.get()) : -1);
}

bool NSOutlineView::isItemExpanded(const NSObject* item) const
{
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
    return row >= 0 ? shown[static_cast<size_t>(row)].parent : nullptr;
}
