// Tab views: items, the selection and the view shown, and the band of tabs drawn by the view.
#include <algorithm>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSMatrix.h"
#include "Cocoa/NSTabView.h"
#include "PObj/Base.h"

// Keeps an ordered list of tab items, shows the selected item's view beneath a drawn band of tabs,
// and moves the selection by mouse, keyboard or call. The selecting methods end in
// selectTabViewItem, which wraps show in key-value notifications, and show swaps the views. The
// view retains its items, while each item points back through owner, which is set on insertion and
// cleared on removal and destruction. Drawing, clicks and the focus ring share tabRectAtIndex, so
// they agree on where a tab lies. The key tab, which the arrow keys move, is kept apart from the
// selection.
NS_IMPLEMENT_CLASS(NSTabViewItem, NSObject)
NS_IMPLEMENT_CLASS(NSTabView, NSView)

namespace {

constexpr CGFloat TabBandHeight = 24;
constexpr CGFloat TabMinimumWidth = 40;

// The cell that measures and draws a tab's label.
NSRef<NSButtonCell> TabCell(const NSString* label)
{
    NSRef<NSButtonCell> cell = NSMake<NSButtonCell>();
    cell->setTitle(label);
    cell->setImagePosition(NSNoImage);
    return cell;
}

}  // namespace

void NSTabViewItem::setView(NSView* view)
{
    // Held here because assigning content drops the item's own reference, and the old view is
    // still needed for the removal below.
    NSRef<NSView> previous = content;
    content = NSRef<NSView>::retain(view);
    if (owner && owner->selectedTabViewItem() == this) {
        // By now the item answers with the new view, so show could not find the old one to take it
        // out; it has to leave here.
        if (previous)
            previous->removeFromSuperview();
        owner->selectTabViewItem(this);
    }
}

NSTabView::~NSTabView()
{
    // Items can outlive the tab view when others retain them, so their back pointers are cleared.
    for (const auto& item : items)
        item->owner = nullptr;
}

void NSTabView::setTabViewType(NSTabViewType value)
{
    type = value;
    // Changing the type adds or drops the band, which moves the area left for the shown view.
    if (selected && selected->view())
        selected->view()->setFrame(contentRect());
    setNeedsDisplay(true);
}

NSRef<NSArray> NSTabView::tabViewItems() const
{
    NSRef<NSMutableArray> all = NSMutableArray::array();
    for (const auto& item : items)
        all->addObject(item.get());
    return all;
}

NSTabViewItem* NSTabView::tabViewItemAtIndex(NSInteger index) const
{
    if (index < 0 || index >= numberOfTabViewItems())
        POBJ_INTERNAL_ERROR();  // NSRangeException in Cocoa
    return items[static_cast<size_t>(index)].get();
}

void NSTabView::addTabViewItem(NSTabViewItem* item)
{
    insertTabViewItem(item, numberOfTabViewItems());
}

void NSTabView::insertTabViewItem(NSTabViewItem* item, NSInteger index)
{
    // An index equal to the count is accepted and appends. An item that already has an owner is
    // refused, so no item occurs twice in the list.
    if (!item || item->owner || index < 0 || index > numberOfTabViewItems())
        POBJ_INTERNAL_ERROR();  // an item is in one tab view at most
    items.insert(items.begin() + index, NSRef<NSTabViewItem>::retain(item));
    // Set before selecting, since selectTabViewItem ignores an item whose owner is not this view.
    item->owner = this;
    if (!selected)
        selectTabViewItem(item);
    setNeedsDisplay(true);
}

// An item that is not in this view is ignored. A selected item hands the selection to its right
// neighbour, or to the left one if it was last: of A, B, C, removing B selects C, and removing C
// selects B.
void NSTabView::removeTabViewItem(NSTabViewItem* item)
{
    const NSInteger index = indexOfTabViewItem(item);
    if (index == static_cast<NSInteger>(NSNotFound))
        return;
    // The list may hold the last reference, and item is still written to after the erase.
    NSRef<NSTabViewItem> hold = items[static_cast<size_t>(index)];
    if (keyItem == item)
        keyItem = nullptr;
    if (selected == item) {
        NSTabViewItem* next = nullptr;
        if (index + 1 < numberOfTabViewItems())
            next = items[static_cast<size_t>(index + 1)].get();
        else if (index > 0)
            next = items[static_cast<size_t>(index - 1)].get();
        // Selecting comes before the erase, while the neighbour's index still counts the item
        // being removed.
        if (next)
            selectTabViewItem(next);
        else {
            // With no neighbour left, selectTabViewItem cannot help because it rejects null, so
            // the notifications and the removal of the view are done by hand.
            willChangeValueForKey(NSStr("selectedTabViewItem"));
            if (item->view())
                item->view()->removeFromSuperview();
            selected = nullptr;
            didChangeValueForKey(NSStr("selectedTabViewItem"));
        }
    }
    items.erase(items.begin() + index);
    item->owner = nullptr;
    setNeedsDisplay(true);
}

NSInteger NSTabView::indexOfTabViewItem(const NSTabViewItem* item) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item)
            return static_cast<NSInteger>(i);
    return static_cast<NSInteger>(NSNotFound);
}

NSInteger NSTabView::indexOfTabViewItemWithIdentifier(const NSObject* identifier) const
{
    for (size_t i = 0; i < items.size(); ++i) {
        const NSObject* name = items[i]->identifier();
        // The pointer comparison comes first, so a null identifier finds the first item that has
        // none; isEqual is called just when both are present.
        if (name == identifier || (name && identifier && name->isEqual(identifier)))
            return static_cast<NSInteger>(i);
    }
    return static_cast<NSInteger>(NSNotFound);
}

void NSTabView::show(NSTabViewItem* item)
{
    // Two items may share one view. It is then left in place instead of being removed and added
    // again.
    if (selected && selected->view() && (!item || selected->view() != item->view()))
        selected->view()->removeFromSuperview();
    selected = item;
    if (NSView* view = item ? item->view() : nullptr) {
        view->setFrame(contentRect());
        view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        // Selecting the item already shown reaches this point with its view in place, so it is not
        // added a second time.
        if (view->superview() != this)
            addSubview(view);
    }
    setNeedsDisplay(true);
}

void NSTabView::selectTabViewItem(NSTabViewItem* item)
{
    // A null item or one from another tab view leaves the selection as it is, without
    // notifications.
    if (!item || item->owner != this)
        return;
    willChangeValueForKey(NSStr("selectedTabViewItem"));
    show(item);
    didChangeValueForKey(NSStr("selectedTabViewItem"));
}

void NSTabView::selectTabViewItemAtIndex(NSInteger index)
{
    selectTabViewItem(tabViewItemAtIndex(index));
}

void NSTabView::selectTabViewItemWithIdentifier(const NSObject* identifier)
{
    const NSInteger index = indexOfTabViewItemWithIdentifier(identifier);
    if (index == static_cast<NSInteger>(NSNotFound))
        POBJ_INTERNAL_ERROR();  // NSRangeException in Cocoa
    selectTabViewItemAtIndex(index);
}

void NSTabView::selectFirstTabViewItem(NSObject*)
{
    if (!items.empty())
        selectTabViewItemAtIndex(0);
}

void NSTabView::selectLastTabViewItem(NSObject*)
{
    if (!items.empty())
        selectTabViewItemAtIndex(numberOfTabViewItems() - 1);
}

void NSTabView::selectNextTabViewItem(NSObject*)
{
    const NSInteger index = indexOfTabViewItem(selected);
    // Testing selected first keeps NSNotFound out of the addition. At the last tab nothing
    // happens; the selection does not wrap round.
    if (selected && index + 1 < numberOfTabViewItems())
        selectTabViewItemAtIndex(index + 1);
}

void NSTabView::selectPreviousTabViewItem(NSObject*)
{
    const NSInteger index = indexOfTabViewItem(selected);
    if (selected && index > 0)
        selectTabViewItemAtIndex(index - 1);
}

NSRect NSTabView::contentRect() const
{
    NSRect rect = bounds();
    if (type == NSTopTabsBezelBorder) {
        rect.origin.y += TabBandHeight;
        // Clamped so that a view lower than the band gets an empty content area: a height of 10
        // gives 0, not -14.
        rect.size.height = std::max<CGFloat>(0, rect.size.height - TabBandHeight);
    }
    return rect;
}

// A tab starts where the widths before it end, so the tabs are measured from the first up to the
// one asked for. With cells 20 and 50 wide the tabs are max(40, 32) = 40 and 62 wide, and the
// second starts 40 to the right of the first. Without a band, or for an index out of range, the
// result is the zero rectangle.
NSRect NSTabView::tabRectAtIndex(NSInteger index) const
{
    if (type != NSTopTabsBezelBorder || index < 0 || index >= numberOfTabViewItems())
        return NSZeroRect;
    CGFloat x = bounds().origin.x;
    NSRect tab = NSZeroRect;
    for (NSInteger i = 0; i <= index; ++i) {
        NSRef<NSButtonCell> cell = TabCell(items[static_cast<size_t>(i)]->label());
        const CGFloat width = std::max(TabMinimumWidth, cell->cellSize().width + 12);
        tab = NSMakeRect(x, bounds().origin.y, width, TabBandHeight);
        x += width;
    }
    return tab;
}

void NSTabView::mouseDown(NSEvent* event)
{
    // A null view stands for the window's coordinates, in which the event gives its location.
    const NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    for (NSInteger i = 0; i < numberOfTabViewItems(); ++i)
        if (NSPointInRect(point, tabRectAtIndex(i))) {
            selectTabViewItemAtIndex(i);
            return;
        }
}

NSInteger NSTabView::keyTabIndex() const
{
    // The key tab falls back to the selected one when none is set, and to NSNotFound when there is
    // no selection either.
    const NSInteger index = keyItem ? indexOfTabViewItem(keyItem) : NSNotFound;
    return index != NSNotFound ? index : selected ? indexOfTabViewItem(selected) : NSNotFound;
}

void NSTabView::setKeyTab(NSInteger index)
{
    if (index < 0 || index >= numberOfTabViewItems())
        return;
    // Noted on both sides of the change, because focusRingMaskBounds answers with the old tab
    // before it and the new tab after it.
    noteFocusRingMaskChanged();
    keyItem = items[static_cast<size_t>(index)].get();
    noteFocusRingMaskChanged();
}

bool NSTabView::acceptsFirstResponder() const
{
    // Without a band or items there is no tab for the keys to act on.
    return type == NSTopTabsBezelBorder && numberOfTabViewItems() > 0;
}

bool NSTabView::becomeFirstResponder()
{
    // Each time focus arrives, the arrows start again from the selected tab.
    keyItem = selected;
    return true;
}

void NSTabView::keyDown(NSEvent* event)
{
    constexpr unsigned short ReturnKeyCode = 36, EnterKeyCode = 76, SpaceKeyCode = 49;
    constexpr unsigned short LeftArrowKeyCode = 123, RightArrowKeyCode = 124;
    const NSInteger index = keyTabIndex();
    // Key presses with Command, Control or Option go on to the base class, as do those that come
    // when there is no tab to act on.
    if (!event || index == NSNotFound || (event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask))) {
        NSView::keyDown(event);
        return;
    }
    switch (event->keyCode()) {
    case LeftArrowKeyCode:
        // The arrows move the key tab without selecting it. At either end the index falls out of
        // range, and setKeyTab ignores it.
        setKeyTab(index - 1);
        return;
    case RightArrowKeyCode:
        setKeyTab(index + 1);
        return;
    case SpaceKeyCode:
    case ReturnKeyCode:
    case EnterKeyCode:
        selectTabViewItemAtIndex(index);
        return;
    default:
        NSView::keyDown(event);
    }
}

NSRect NSTabView::focusRingMaskBounds() const
{
    const NSInteger index = keyTabIndex();
    return index == NSNotFound ? NSZeroRect : tabRectAtIndex(index);
}

void NSTabView::drawRect(NSRect)
{
    if (type != NSTopTabsBezelBorder)
        return;
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    if (!graphics)
        return;
    CGContextRef port = graphics->graphicsPort();
    // Each tab framed, the selected one darker, its label drawn by a button cell.
    for (NSInteger i = 0; i < numberOfTabViewItems(); ++i) {
        const NSRect tab = tabRectAtIndex(i);
        const CGFloat shade = items[static_cast<size_t>(i)].get() == selected ? 0.78 : 0.93;
        CGContextSetRGBFillColor(port, shade, shade, shade, 1);
        CGContextFillRect(port, tab);
        CGContextSetRGBStrokeColor(port, 0.6, 0.6, 0.6, 1);
        // A line of width 1 is centred on its path, so the inset of 0.5 keeps it inside the tab:
        // for a tab from 0 to 40 the path runs from 0.5 to 39.5.
        CGContextStrokeRectWithWidth(port, CGRectInset(tab, 0.5, 0.5), 1);
        // The inset takes 8 from the width, which fits in the 12 that tabRectAtIndex adds to the
        // cell's size.
        TabCell(items[static_cast<size_t>(i)]->label())->drawWithFrame(CGRectInset(tab, 4, 2), this);
    }
}

NSRef<NSObject> NSTabView::valueForKey(const NSString* key) const
{
    // Answers the same key that the selection's change notifications name.
    if (key && key->isEqualToString(NSStr("selectedTabViewItem")))
        return NSRef<NSObject>::retain(selected);
    return NSView::valueForKey(key);
}
