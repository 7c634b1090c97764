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
