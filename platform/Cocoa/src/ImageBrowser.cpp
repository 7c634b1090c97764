// The image browser: items in a grid of cells, a zoom, a selection, thumbnails drawn.
#include <algorithm>
#include <cmath>

#include "Cocoa/IKImageBrowserView.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"

NS_IMPLEMENT_CLASS(IKImageBrowserView, NSView)

NSString* const IKImageBrowserCGImageRepresentationType = NSStr("IKImageBrowserCGImage").detach();

namespace {

// The cells at zoom 0 and at zoom 1.
constexpr CGFloat SmallestCell = 32;
constexpr CGFloat LargestCell = 256;

}  // namespace

void IKImageBrowserView::reloadData()
{
    // The items of the last load may be gone: the selection is kept by the identities taken when it
    // was made.
    const std::vector<NSRef<NSString>> kept = selectedUIDs;
    items.clear();
    const NSUInteger count = source ? source->numberOfItemsInImageBrowser(this) : 0;
    for (NSUInteger i = 0; i < count; ++i)
        if (IKImageBrowserItem* item = source->itemAtIndex(this, i))
            items.push_back(item);
    NSRef<NSMutableIndexSet> still = NSMutableIndexSet::indexSet();
    for (NSUInteger i = 0; i < items.size(); ++i)
        for (const auto& uid : kept)
            if (items[i]->imageUID() && items[i]->imageUID()->isEqualToString(uid.get())) {
                still->addIndex(i);
                break;
            }
    setSelectionIndexes(still.get(), false);
}

void IKImageBrowserView::setCellSize(NSSize value)
{
    size = value;
    setNeedsDisplay(true);
}

void IKImageBrowserView::setZoomValue(float value)
{
    zoom = std::clamp(value, 0.0f, 1.0f);
    const CGFloat side = SmallestCell + (LargestCell - SmallestCell) * zoom;
    setCellSize(NSMakeSize(side, side));
}

void IKImageBrowserView::setIntercellSpacing(NSSize value)
{
    spacing = value;
    setNeedsDisplay(true);
}

NSUInteger IKImageBrowserView::numberOfColumns() const
{
    const CGFloat stride = size.width + spacing.width;
    if (stride <= 0)
        return 1;
    return std::max<NSUInteger>(1, static_cast<NSUInteger>((bounds().size.width - spacing.width) / stride));
}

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
    chosen->removeIndexesInRange(NSMakeRange(items.size(), NSNotFound - items.size()));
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

void IKImageBrowserView::mouseDown(NSEvent* event)
{
    const NSUInteger index = indexOfItemAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    if (index == NSNotFound) {
        setSelectionIndexes(nullptr, false);
        return;
    }
    if (multiple && (event->modifierFlags() & NSCommandKeyMask)) {
        NSRef<NSMutableIndexSet> toggled = selection->mutableCopy();
        if (toggled->containsIndex(index))
            toggled->removeIndex(index);
        else
            toggled->addIndex(index);
        setSelectionIndexes(toggled.get(), false);
        return;
    }
    setSelectionIndexes(NSIndexSet::indexSetWithIndex(index).get(), false);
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
        if (selection->containsIndex(i)) {
            CGContextSetRGBFillColor(port, 0.75, 0.82, 0.93, 1);
            CGContextFillRect(port, CGRectInset(cell, -4, -4));
        }
        // The thumbnail scaled to fit the cell, proportions kept, centred.
        CGImageRef picture = items[i]->imageRepresentation();
        if (!picture)
            continue;
        const CGFloat width = static_cast<CGFloat>(CGImageGetWidth(picture));
        const CGFloat height = static_cast<CGFloat>(CGImageGetHeight(picture));
        if (width <= 0 || height <= 0)
            continue;
        const CGFloat scale = std::min(cell.size.width / width, cell.size.height / height);
        const NSRect place = NSMakeRect(cell.origin.x + (cell.size.width - width * scale) / 2,
                                        cell.origin.y + (cell.size.height - height * scale) / 2, width * scale,
                                        height * scale);
        CGContextDrawImage(port, place, picture);
    }
}
