// The image browser: items in a grid of cells, a zoom, a selection, thumbnails drawn.
#include <algorithm>
#include <cmath>

#include "Cocoa/IKImageBrowserView.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSScrollView.h"

// Lays items out in rows of equal cells, keeps a selection of them and draws their thumbnails.
// Bound content or a data source supplies the items, and reloadData gathers them into the one list
// that layout, hit testing and drawing index into. Cell frames are not stored but worked out from
// cell size, spacing and current width, so after a change tile has just the view's own frame to
// bring up to date. A click goes through setSelectionIndexes and is then written to the bound
// object, while a selection arriving through key-value coding is not written back.
NS_IMPLEMENT_CLASS(IKImageBrowserView, NSView)

NSString* const IKImageBrowserCGImageRepresentationType = NSStr("IKImageBrowserCGImage").detach();

namespace {

// The cells at zoom 0 and at zoom 1.
constexpr CGFloat SmallestCell = 32;
constexpr CGFloat LargestCell = 256;

}  // namespace

// Carries the selection over by UID, not by index: a selected item that moves from index 2 to 5 is
// selected at 5 afterwards. An item without a UID drops out of the selection here.
void IKImageBrowserView::reloadData()
{
    // The items of the last load may be gone: the selection is kept by the identities taken when it
    // was made.
    const std::vector<NSRef<NSString>> kept = selectedUIDs;
    items.clear();
    // Bound content wins even when it is empty; the data source is asked when there is no content
    // array at all.
    if (boundContent) {
        for (const NSRef<NSObject>& object : *boundContent)
            if (auto* item = dynamic_cast<IKImageBrowserItem*>(object.get()))
                items.push_back(item);
    } else {
        const NSUInteger count = source ? source->numberOfItemsInImageBrowser(this) : 0;
        for (NSUInteger i = 0; i < count; ++i)
            if (IKImageBrowserItem* item = source->itemAtIndex(this, i))
                items.push_back(item);
    }
    NSRef<NSMutableIndexSet> still = NSMutableIndexSet::indexSet();
    // Items sharing a kept UID are all collected; setSelectionIndexes then cuts them to one if
    // multiple selection is off.
    for (NSUInteger i = 0; i < items.size(); ++i)
        for (const auto& uid : kept)
            if (items[i]->imageUID() && items[i]->imageUID()->isEqualToString(uid.get())) {
                still->addIndex(i);
                break;
            }
    setSelectionIndexes(still.get(), false);
    tile();
}

void IKImageBrowserView::setCellSize(NSSize value)
{
    size = value;
    tile();
    setNeedsDisplay(true);
}

// Maps the zoom linearly to a square cell: 0.5 gives 32 + 224 * 0.5 = 144 a side. setCellSize does
// the layout and redraw.
void IKImageBrowserView::setZoomValue(float value)
{
    zoom = std::clamp(value, 0.0f, 1.0f);
    const CGFloat side = SmallestCell + (LargestCell - SmallestCell) * zoom;
    setCellSize(NSMakeSize(side, side));
}

void IKImageBrowserView::setIntercellSpacing(NSSize value)
{
    spacing = value;
    tile();
    setNeedsDisplay(true);
}

// One spacing is taken off for the left margin, then each column needs a cell and the spacing
// after it. With cells 100 wide and spacing 10, a width of 450 gives 440 / 110 = 4 columns. The
// result is at least 1, which the divisions by it in the other methods rely on.
NSUInteger IKImageBrowserView::columnsForWidth(CGFloat width) const
{
    const CGFloat stride = size.width + spacing.width;
    if (stride <= 0 || width <= spacing.width)
        return 1;
    return std::max<NSUInteger>(1, static_cast<NSUInteger>((width - spacing.width) / stride));
}

NSUInteger IKImageBrowserView::numberOfColumns() const
{
    return columnsForWidth(bounds().size.width);
}

CGFloat IKImageBrowserView::heightOfRowsForWidth(CGFloat width) const
{
    const NSUInteger columns = columnsForWidth(width);
    // Rounded up so that a partly filled last row counts: 9 items in 4 columns make (9 + 3) / 4 =
    // 3 rows.
    const NSUInteger rows = (items.size() + columns - 1) / columns;
    return spacing.height + static_cast<CGFloat>(rows) * (size.height + spacing.height);
}

// Inside a clip view the requested size is overridden: the width follows the clip, and the height
// covers the rows but is no less than the clip's. The width is settled first because the number of
// rows depends on it.
void IKImageBrowserView::setFrame(NSRect frame)
{
    if (auto* clip = dynamic_cast<NSClipView*>(superview())) {
        frame.size.width = clip->bounds().size.width;
        frame.size.height = std::max(clip->bounds().size.height, heightOfRowsForWidth(frame.size.width));
    }
    NSView::setFrame(frame);
}

// Passing the present frame back in makes setFrame work out the height again. Outside a clip view
// the size is the caller's and stays as it is.
void IKImageBrowserView::tile()
{
    if (dynamic_cast<NSClipView*>(superview()))
        setFrame(frame());
}

NSRef<NSObject> IKImageBrowserView::valueForKey(const NSString* key) const
{
    const std::string name = key ? key->utf8() : std::string();
    if (name == "selectionIndexes")
        return selection;
    if (name == "content")
        return boundContent;
    return NSView::valueForKey(key);
}

void IKImageBrowserView::setValueForKey(NSObject* value, const NSString* key)
{
    const std::string name = key ? key->utf8() : std::string();
    if (name == "selectionIndexes") {
        setSelectionIndexes(dynamic_cast<NSIndexSet*>(value), false);
    } else if (name == "content") {
        // Copied: the items stay while they are shown.
        auto* list = dynamic_cast<NSArray*>(value);
        // Anything but an array becomes an empty array, not null, so that reloadData shows nothing
        // instead of turning to the data source.
        boundContent = list ? NSArray::arrayWithArray(list) : NSArray::array();
        reloadData();
    } else {
        NSView::setValueForKey(value, key);
    }
}

// Writes the selection to the object and key path it is bound to. It is kept out of
// setSelectionIndexes, which also runs when the bound value changes, so that an incoming change
// does not set off another write.
void IKImageBrowserView::publishSelection()
{
    NSRef<NSDictionary> info = infoForBinding(NSStr("selectionIndexes"));
    if (!info)
        return;
    auto* observed = info->objectForKey(NSObservedObjectKey);
    auto* keyPath = dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey));
    if (observed && keyPath)
        observed->setValueForKeyPath(selection.get(), keyPath);
}

// Fills row by row. With 4 columns, cells of 100 and spacing 10, index 5 is row 1, column 1, with
// its origin at (120, 120).
NSRect IKImageBrowserView::itemFrameAtIndex(NSUInteger index) const
{
    if (index >= items.size())
        return NSZeroRect;
    const NSUInteger columns = numberOfColumns();
    const NSUInteger row = index / columns;
    const NSUInteger column = index % columns;
    return NSMakeRect(spacing.width + column * (size.width + spacing.width),
                      spacing.height + row * (size.height + spacing.height), size.width, size.height);
}

NSUInteger IKImageBrowserView::indexOfItemAtPoint(NSPoint point) const
{
    for (NSUInteger i = 0; i < items.size(); ++i)
        if (NSPointInRect(point, itemFrameAtIndex(i)))
            return i;
    return NSNotFound;
}

void IKImageBrowserView::setSelectionIndexes(const NSIndexSet* indexes, bool byExtendingSelection)
{
    NSRef<NSMutableIndexSet> chosen = byExtendingSelection ? selection->mutableCopy() : NSMutableIndexSet::indexSet();
    if (indexes)
        chosen->addIndexes(indexes);
    // Indexes past the last item go first, since the UID lookup below uses each remaining one to
    // index items.
    chosen->removeIndexesInRange(NSMakeRange(items.size(), NSNotFound - items.size()));
    // Single selection keeps the lowest index: of 3, 5 and 9, everything from 4 up is removed.
    if (!multiple && chosen->count() > 1)
        chosen->removeIndexesInRange(NSMakeRange(chosen->firstIndex() + 1, NSNotFound - chosen->firstIndex() - 1));
    selection = chosen->copy();
    selectedUIDs.clear();
    selection->enumerateIndexesUsingBlock([&](NSUInteger index, bool*) {
        if (NSString* uid = items[index]->imageUID())
            selectedUIDs.push_back(NSString::stringWithString(uid));
    });
    setNeedsDisplay(true);
}

// A click between cells clears the selection, a command-click toggles one item when multiple
// selection is on, and any other click selects that item alone.
void IKImageBrowserView::mouseDown(NSEvent* event)
{
    const NSUInteger index = indexOfItemAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    if (index == NSNotFound) {
        setSelectionIndexes(nullptr, false);
    } else if (multiple && (event->modifierFlags() & NSCommandKeyMask)) {
        NSRef<NSMutableIndexSet> toggled = selection->mutableCopy();
        if (toggled->containsIndex(index))
            toggled->removeIndex(index);
        else
            toggled->addIndex(index);
        setSelectionIndexes(toggled.get(), false);
    } else {
        setSelectionIndexes(NSIndexSet::indexSetWithIndex(index).get(), false);
    }
    publishSelection();
}

void IKImageBrowserView::drawRect(NSRect dirtyRect)
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    CGContextRef port = context->graphicsPort();
    for (NSUInteger i = 0; i < items.size(); ++i) {
        const NSRect cell = itemFrameAtIndex(i);
        if (!CGRectIntersectsRect(cell, dirtyRect))
            continue;
        // Filled before the picture so that it lies behind it and shows as a border 4 wide.
        if (selection->containsIndex(i)) {
            CGContextSetRGBFillColor(port, 0.75, 0.82, 0.93, 1);
            CGContextFillRect(port, CGRectInset(cell, -4, -4));
        }
        // The thumbnail scaled to fit the cell, proportions kept, centred; an empty frame without one.
        CGImageRef picture = items[i]->imageRepresentation();
        const CGFloat width = picture ? static_cast<CGFloat>(CGImageGetWidth(picture)) : 0;
        const CGFloat height = picture ? static_cast<CGFloat>(CGImageGetHeight(picture)) : 0;
        if (width <= 0 || height <= 0) {
            CGContextSetRGBStrokeColor(port, 0.7, 0.7, 0.7, 1);
            CGContextSetLineWidth(port, 1);
            CGContextStrokeRect(port, CGRectInset(cell, 0.5, 0.5));
            continue;
        }
        // The smaller ratio lets both sides fit: a 400 by 200 picture in a cell of 100 gets 0.25,
        // is drawn 100 by 50 and sits 25 from the cell's edge in height. Small pictures are
        // enlarged the same way.
        const CGFloat scale = std::min(cell.size.width / width, cell.size.height / height);
        const NSRect place = NSMakeRect(cell.origin.x + (cell.size.width - width * scale) / 2,
                                        cell.origin.y + (cell.size.height - height * scale) / 2, width * scale,
                                        height * scale);
        CGContextDrawImage(port, place, picture);
    }
}
