// The list view: items, reuse and layout; selection and input; drag reordering and drops.
#include "VQUIKit/VQListView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGText.h"
#include "PObj/Base.h"
#include "PObj/Object.h"

NS_IMPLEMENT_CLASS(CVQListViewItem, NSView)
NS_IMPLEMENT_CLASS(CVQTitledListViewItem, CVQListViewItem)
NS_IMPLEMENT_CLASS(CVQDraggingPlaceholder, NSView)
NS_IMPLEMENT_CLASS(CVQListView, NSView)

namespace {
constexpr NSInteger NotFound = static_cast<NSInteger>(NSNotFound);
constexpr double Gap = 10;

bool Responds(const void* object, const NSObject* asObject, SEL selector)
{
    if (!object)
        return false;
    return !asObject || asObject->respondsToSelector(selector);
}
}  // namespace

// --- items ----------------------------------------------------------------------------------------

void CVQListViewItem::setSelected(bool value, bool)
{
    isSelected = value;
    setNeedsDisplay(true);
}

void CVQListViewItem::drawRect(NSRect dirtyRect)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g)
        return;
    CGContextSaveGState(g->graphicsPort());
    CGContextSetAlpha(g->graphicsPort(), NSViewAlphaValue(this));
    NSColorSetFill(isSelected ? NSColorSystemBlue() : NSColorSystemWhite());
    NSRectFillUsingOperation(dirtyRect, NSCompositingOperationSourceOver);
    CGContextRestoreGState(g->graphicsPort());
}

void CVQListViewItem::prepareForReuse()
{
    setFrame(NSZeroRect);
    setSelected(false, false);
}

// --- titled rows ----------------------------------------------------------------------------------

namespace {
constexpr double TextInset = 12;
constexpr double BoxInset = 8;
}  // namespace

void CVQTitledListViewItem::setTitle(const std::string& value)
{
    if (value != titleText) {
        titleText = value;
        setNeedsDisplay(true);
    }
}

void CVQTitledListViewItem::setSubtitle(const std::string& value)
{
    if (value != subtitleText) {
        subtitleText = value;
        setNeedsDisplay(true);
    }
}

void CVQTitledListViewItem::setImage(NSImage* value)
{
    if (value != picture.get()) {
        picture = NSRef<NSImage>::retain(value);
        setNeedsDisplay(true);
    }
}

void CVQTitledListViewItem::setImageBoxSize(NSSize value)
{
    boxSize = NSMakeSize(std::max(0.0, static_cast<double>(value.width)), std::max(0.0, static_cast<double>(value.height)));
    setNeedsDisplay(true);
}

NSRect CVQTitledListViewItem::imageBoxRect() const
{
    if (boxSize.width <= 0 || boxSize.height <= 0)
        return NSZeroRect;
    return NSMakeRect(BoxInset, std::floor((bounds().size.height - boxSize.height) / 2), boxSize.width, boxSize.height);
}

NSRect CVQTitledListViewItem::imageRect() const
{
    const NSRect box = imageBoxRect();
    const NSSize size = picture ? picture->size() : NSZeroSize;
    if (box.size.width <= 0 || size.width <= 0 || size.height <= 0)
        return NSZeroRect;
    const double scale = std::min(box.size.width / size.width, box.size.height / size.height);
    const double width = std::round(size.width * scale), height = std::round(size.height * scale);
    return NSMakeRect(box.origin.x + std::floor((box.size.width - width) / 2),
                      box.origin.y + std::floor((box.size.height - height) / 2), width, height);
}

void CVQTitledListViewItem::drawContent(CGContextRef port, bool flipped, bool highlighted) const
{
    const NSRect box = imageBoxRect();
    if (box.size.width > 0) {
        if (const NSRect place = imageRect(); place.size.width > 0) {
            picture->drawInRect(place, NSZeroRect, NSCompositingOperationSourceOver, 1, true, nullptr);
            CGContextSetRGBStrokeColor(port, 0.6, 0.6, 0.6, 1);
            CGContextSetLineWidth(port, 1);
            CGContextStrokeRect(port, CGRectInset(place, -0.5, -0.5));
        } else {
            CGContextSetRGBFillColor(port, 0.9, 0.9, 0.9, 1);
            CGContextFillRect(port, box);
        }
    }
    // One line is centred; two lines share the height.
    const double x = box.size.width > 0 ? box.origin.x + box.size.width + BoxInset : TextInset;
    const double height = bounds().size.height;
    const double ink = highlighted ? 1.0 : 0.1;
    const CGTextAttributes attributes{nullptr, ink, ink, ink, 1};
    if (subtitleText.empty()) {
        CGContextDrawTextAtPoint(port, titleText.c_str(), CGPoint{x, (height - 12) / 2}, &attributes, flipped);
        return;
    }
    CGContextDrawTextAtPoint(port, titleText.c_str(), CGPoint{x, height / 2 + 2}, &attributes, flipped);
    const double grey = highlighted ? 0.9 : 0.4;
    const CGTextAttributes small{nullptr, grey, grey, grey, 1};
    CGContextDrawTextAtPoint(port, subtitleText.c_str(), CGPoint{x, height / 2 - 14}, &small, flipped);
}

void CVQTitledListViewItem::drawRect(NSRect dirtyRect)
{
    CVQListViewItem::drawRect(dirtyRect);
    if (NSGraphicsContext* g = NSGraphicsContext::currentContext())
        drawContent(g->graphicsPort(), g->isFlipped(), selected());
}

NSRef<NSImage> CVQTitledListViewItem::draggingImage() const
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(frame().size);
    image->lockFocus();
    if (NSGraphicsContext* g = NSGraphicsContext::currentContext()) {
        CGContextSetRGBFillColor(g->graphicsPort(), 0.85, 0.9, 1.0, 0.9);
        CGContextFillRect(g->graphicsPort(), CGRectMake(0, 0, frame().size.width, frame().size.height));
        drawContent(g->graphicsPort(), false, false);
    }
    image->unlockFocus();
    return image;
}

// --- the placeholder ------------------------------------------------------------------------------

namespace {
CTFontRef BadgeFont()
{
    static CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 13);
    return font;
}
}  // namespace

CVQDraggingPlaceholder::CVQDraggingPlaceholder(CVQListViewItem* item, NSUInteger count)
    : draggedItem(NSRef<CVQListViewItem>::retain(item))
{
    offset = item ? item->draggingImageOrigin() : NSZeroPoint;
    NSRef<NSImage> own = item ? item->draggingImage() : nullptr;
    picture = count < 2 ? own : createStackImageWithImage(own, count);
    setFrameSize(picture ? picture->size() : NSZeroSize);
}

void CVQDraggingPlaceholder::drawRect(NSRect dirtyRect)
{
    NSColorSetFill(NSColorClear());
    NSRectFillUsingOperation(dirtyRect, NSCompositingOperationSourceOver);
    if (picture)
        picture->drawInRect(NSRect{NSZeroPoint, picture->size()}, NSZeroRect, NSCompositingOperationSourceOver, 1.0,
                            true, nullptr);
}

NSSize CVQDraggingPlaceholder::badgeSizeForString(const NSString* text)
{
    CGTextAttributes attributes{BadgeFont(), 1, 1, 1, 1};
    const CGSize s = CGTextGetSize(text ? text->UTF8String() : "", &attributes);
    return NSMakeSize(s.width + 12, s.height + 2);
}

void CVQDraggingPlaceholder::drawBadgeImageWithText(const NSString* text, NSPoint p)
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g)
        return;
    CGContextRef c = g->graphicsPort();
    const NSSize size = badgeSizeForString(text);
    const NSRect b = NSMakeRect(p.x - size.width, p.y - size.height, size.width, size.height);
    const double r = size.height / 2;
    NSGraphicsContext::saveGraphicsState();
    NSShadow_VQUIKit::shadowWithColor(NSColorWithCalibratedWhite(0, 0.4), NSMakeSize(0, -1), 1)->set();
    NSColorSetFill(NSColorSystemWhite());
    NSBezierPath::bezierPathWithRoundedRect(b, r, r)->fill();
    NSGraphicsContext::restoreGraphicsState();
    const NSRect inner = CGRectInset(b, 1.5, 1.5);
    NSRef<NSBezierPath> innerPath = NSBezierPath::bezierPathWithRoundedRect(inner, r, r);
    NSColorSetFill(NSColorWithCalibratedRGB(192.0 / 255, 0, 0, 1));
    innerPath->fill();
    NSGradient::gradientWithStartingColor(NSColorWithCalibratedRGB(241.0 / 255, 113.0 / 255, 115.0 / 255, 1),
                                          NSColorWithCalibratedRGB(192.0 / 255, 0, 0, 1))
        ->drawInBezierPath(innerPath, -90);
    // Centred white text (measured with the system font of 13 points).
    CGTextAttributes attributes{BadgeFont(), 1, 1, 1, 1};
    const CGSize t = CGTextGetSize(text ? text->UTF8String() : "", &attributes);
    CGContextDrawTextAtPoint(c, text ? text->UTF8String() : "",
                             CGPoint{CGRectGetMidX(inner) - t.width / 2, CGRectGetMidY(inner) - t.height / 2},
                             &attributes, g->isFlipped());
}

NSRef<NSImage> CVQDraggingPlaceholder::createStackImageWithImage(const NSImage* image, NSUInteger count)
{
    const NSSize is = image ? image->size() : NSMakeSize(40, 40);
    const double w = is.width > 0 ? is.width : 40, h = is.height > 0 ? is.height : 40;
    NSRef<NSImage> stack = NSMake<NSImage>();
    stack->initWithSize(NSMakeSize(w + 20, h + 20));
    stack->lockFocus();
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    CGContextRef c = g ? g->graphicsPort() : nullptr;
    if (c) {
        // A transparent picture to draw on.
        CGContextClearRect(c, CGRectMake(0, 0, w + 20, h + 20));
        NSGraphicsContext::saveGraphicsState();
        NSShadow_VQUIKit::shadowWithColor(NSColorWithCalibratedWhite(0, 0.4), NSMakeSize(0, -1), 1)->set();
        const NSRect target = NSMakeRect(10, 10, w, h);
        const CGPoint centre{w / 2 + 10, h / 2 + 10};
        for (double degrees : {300.0 / w + 0.3, -(50.0 / w + 1)}) {
            CGContextSaveGState(c);
            CGContextTranslateCTM(c, centre.x, centre.y);
            CGContextRotateCTM(c, degrees * M_PI / 180);
            CGContextTranslateCTM(c, -centre.x, -centre.y);
            if (image)
                image->drawInRect(target, NSZeroRect, NSCompositingOperationSourceOver, 1.0, false, nullptr);
            CGContextRestoreGState(c);
        }
        if (image)
            image->drawInRect(target, NSZeroRect, NSCompositingOperationSourceOver, 1.0, false, nullptr);
        NSGraphicsContext::restoreGraphicsState();
        drawBadgeImageWithText(NSStr(std::to_string(count)), NSMakePoint(w + 20, h + 20));
    }
    stack->unlockFocus();
    return stack;
}

// --- set-up ---------------------------------------------------------------------------------------

CVQListView::CVQListView(NSRect frame) : NSView(frame) {}

CVQListView::~CVQListView()
{
    if (autoscrollTimer)
        autoscrollTimer->invalidate();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void CVQListView::setDataSource(CVQListViewDataSource* value)
{
    if (value == source)
        return;
    source = value;
    const auto* o = dynamic_cast<const NSObject*>(value);
    sourceAnswers.numberOfItems = Responds(value, o, "numberOfItemsInListView:");
    sourceAnswers.itemAtIndex = Responds(value, o, "listView:itemAtIndex:");
    needsReload = true;
}

void CVQListView::setDelegate(CVQListViewDelegate* value)
{
    if (value == listDelegate)
        return;
    listDelegate = value;
    const auto* o = dynamic_cast<const NSObject*>(value);
    delegateAnswers.removeItems = Responds(value, o, "listView:removeItemsAtIndexes:");
    delegateAnswers.didMoveItems = Responds(value, o, "listView:didMoveItemsAtIndexes:toIndex:");
    delegateAnswers.heightOfRow = Responds(value, o, "listViewHeightOfRow:");
    delegateAnswers.selectionDidChange = Responds(value, o, "listViewSelectionDidChange:complete:");
    delegateAnswers.menuForItem = Responds(value, o, "listView:menuForItemAtIndex:");
    delegateAnswers.draggedTypes = Responds(value, o, "draggedTypesForListView:");
    delegateAnswers.draggingEntered = Responds(value, o, "listView:draggingEntered:");
    delegateAnswers.performDragOperation = Responds(value, o, "listView:performDragOperation:");
    // Outside drops of the delegate's types reach the list view through the window.
    NSRef<NSArray> types = delegateAnswers.draggedTypes ? value->draggedTypesForListView(this) : nullptr;
    if (types && types->count() > 0)
        registerForDraggedTypes(types.get());
    else
        unregisterDraggedTypes();
}

// --- geometry -------------------------------------------------------------------------------------

double CVQListView::heightOfRow()
{
    if (delegateAnswers.heightOfRow) {
        const double h = listDelegate->listViewHeightOfRow(this);
        // NaN, infinite and negative answers count as 0.
        return std::isfinite(h) && h > 0 ? h : 0;
    }
    NSScrollView* scroll = enclosingScrollView();
    return scroll ? 0.85 * scroll->frame().size.width : 0;
}

NSSize CVQListView::itemSize()
{
    return NSMakeSize(bounds().size.width, heightOfRow());
}

NSUInteger CVQListView::displaySlot(NSUInteger i) const
{
    if (deletion->count() == 0)
        return i;
    NSUInteger s = i - deletion->countOfIndexesInRange(NSMakeRange(0, i));
    if (s >= insertion)
        s += 1;
    return s;
}

NSRect CVQListView::rectForItemAtIndex(NSUInteger index, bool respectReordering) const
{
    const NSUInteger row = respectReordering ? displaySlot(index) : index;
    const double h = cachedItemSize.height;
    return NSMakeRect(0, Gap + static_cast<double>(row) * (h + Gap), cachedItemSize.width, h);
}

NSUInteger CVQListView::indexOfItem(const CVQListViewItem* item, bool respectReordering) const
{
    if (!item)
        return NSNotFound;
    return respectReordering ? displaySlot(item->index()) : item->index();
}

NSRect CVQListView::visibleArea() const
{
    NSScrollView* scroll = enclosingScrollView();
    return scroll ? scroll->documentVisibleRect() : bounds();
}

// --- items ----------------------------------------------------------------------------------------

NSRef<CVQListViewItem> CVQListView::itemAtIndex(NSUInteger index, bool makeIfNecessary)
{
    if (visibleIndexes->containsIndex(index)) {
        for (const NSRef<CVQListViewItem>& item : visible)
            if (item->index() == index)
                return item;
    }
    if (makeIfNecessary && sourceAnswers.itemAtIndex) {
        NSRef<CVQListViewItem> item = source->listViewItemAtIndex(this, index);
        if (item) {
            item->setIndex(index);
            item->setFrame(rectForItemAtIndex(index, false));
        }
        return item;
    }
    return nullptr;
}

NSRef<CVQListViewItem> CVQListView::dequeueReusableItem()
{
    if (reusable.empty())
        return nullptr;
    NSRef<CVQListViewItem> item = reusable.back();
    reusable.pop_back();
    return item;
}

void CVQListView::enqueueItemForReuse(CVQListViewItem* item)
{
    NSParameterAssertText(item != nullptr, "item");
    NSRef<CVQListViewItem> keep = NSRef<CVQListViewItem>::retain(item);
    item->removeFromSuperview();
    std::erase_if(visible, [item](const NSRef<CVQListViewItem>& v) { return v.get() == item; });
    if (reusable.size() <= 9) {
        item->prepareForReuse();
        reusable.push_back(keep);
    }
}

void CVQListView::enqueueItemsAtIndexesForReuse(const NSIndexSet* indexes)
{
    if (!indexes)
        return;
    std::vector<NSRef<CVQListViewItem>> chosen;
    for (const NSRef<CVQListViewItem>& item : visible)
        if (indexes->containsIndex(item->index()))
            chosen.push_back(item);
    for (const NSRef<CVQListViewItem>& item : chosen)
        enqueueItemForReuse(item);
}

void CVQListView::reloadItemsAtIndexes(const NSIndexSet* indexes)
{
    if (!indexes)
        return;
    for (NSUInteger i : indexes->allIndexes()) {
        if (!visibleIndexes->containsIndex(i))
            continue;
        NSRef<CVQListViewItem> fresh = sourceAnswers.itemAtIndex ? source->listViewItemAtIndex(this, i) : nullptr;
        NSRef<CVQListViewItem> old = itemAtIndex(i, false);
        if (!fresh || fresh.get() == old.get())
            continue;
        fresh->setIndex(i);
        if (old)
            enqueueItemForReuse(old);
        const NSRect r = rectForItemAtIndex(i, true);
        fresh->setFrame(r);
        NSAnimationContext_VQUIKit::runAnimationGroup([&](NSAnimationContext*) { NSAnimator(fresh).setFrame(r); }, 0);
        visible.push_back(fresh);
        if (placeholder && placeholder->superview() == this)
            addSubview(fresh, NSWindowBelow, placeholder);
        else
            addSubview(fresh, NSWindowBelow, nullptr);
        // The data source filled the item while it had no size and no window (a reused item's frame
        // is emptied): its marks covered nothing, so it is marked whole now that it has its place.
        fresh->setNeedsDisplay(true);
        if (selection->containsIndex(i))
            fresh->setSelected(true, false);
    }
}

void CVQListView::reloadData()
{
    NSParameterAssertText(source != nullptr, "self.dataSource != nil");
    const std::vector<NSRef<CVQListViewItem>> old = visible;
    for (const NSRef<CVQListViewItem>& item : old)
        enqueueItemForReuse(item);
    visible.clear();
    visibleIndexes->removeAllIndexes();
    deletion->removeAllIndexes();
    selection = NSIndexSet::indexSet();
    current = NotFound;
    cachedCount = 0;
    cachedVisibleCount = 0;
    cachedVisibleSize = NSZeroSize;
    cachedItemSize = NSZeroSize;
    updateCachedValuesAndQueryForDataChange(true);
    needsReload = false;
}

void CVQListView::reloadDataIfNeeded()
{
    if (needsReload)
        reloadData();
}

void CVQListView::removeItemsAtIndexes(const NSIndexSet* indexes, std::function<void()> completion)
{
    if (!indexes)
        return;
    NSRef<NSIndexSet> gone = indexes->copy();
    NSRef<CVQListView> self = NSRef<CVQListView>::retain(this);
    NSAnimationContext_VQUIKit::runAnimationGroup(
        [&](NSAnimationContext*) {
            for (const NSRef<CVQListViewItem>& item : visible)
                if (gone->containsIndex(item->index()))
                    NSAnimator(item).setAlphaValue(0);
        },
        [self, gone, completion] {
            self->deletion->addIndexes(gone);
            self->reloadVisibleItems();
            // The close-up is a group of its own; the caller's block follows it.
            NSAnimationContext::runAnimationGroup([self](NSAnimationContext*) { self->layoutItemsAnimated(true); },
                                                  completion);
        },
        0.1);
}

// --- layout ---------------------------------------------------------------------------------------

void CVQListView::setNeedsLayoutItems(bool needs, bool animated)
{
    needsLayout = needs;
    animateLayout = animated;
    NSViewSetNeedsLayout(this, needs);
}

void CVQListView::layoutItemsIfNeeded()
{
    if (needsLayout)
        layoutItemsAnimated(animateLayout);
}

void CVQListView::layoutItemsAnimated(bool animated)
{
    for (const NSRef<CVQListViewItem>& item : std::vector<NSRef<CVQListViewItem>>(visible)) {
        const NSRect target = rectForItemAtIndex(item->index(), true);
        if (NSEqualRects(item->frame(), target))
            continue;
        if (animated) {
            NSRef<CVQListViewItem> moving = item;
            NSAnimationContext_VQUIKit::runAnimationGroup(
                [&](NSAnimationContext*) { NSAnimator(moving).setFrame(target); }, 0.2,
                NSAnimationContext_VQUIKit::timingFunctionEaseOut());
        } else {
            item->setFrame(target);
        }
    }
    needsLayout = false;
}

void CVQListView::updateCachedValuesAndQueryForDataChange(bool query)
{
    // One guard per list view: another list re-measured meanwhile is not skipped.
    if (measuring)
        return;
    measuring = true;
    try {
        const NSRect v = visibleArea();
        NSUInteger count = cachedCount;
        if (query && sourceAnswers.numberOfItems)
            count = source->numberOfItemsInListView(this);
        const NSSize item = itemSize();
        const NSUInteger d = deletion->count();
        const bool changed = count != cachedCount || !CGSizeEqualToSize(v.size, cachedVisibleSize) ||
                             !CGSizeEqualToSize(item, cachedItemSize) || d > 0;
        NSUInteger rows = cachedVisibleCount;
        if (changed) {
            const double shown = static_cast<double>(count >= d ? count - d : 0) + (dragging ? 1 : 0);
            setFrameSize(NSMakeSize(v.size.width, std::max(v.size.height, (item.height + Gap) * shown + 20)));
            // A row height of 0 shows no items and is never divided by.
            rows = item.height > 0 ? static_cast<NSUInteger>(std::floor(v.size.height / item.height)) + 2 : 0;
            setNeedsLayoutItems(true, false);
        }
        cachedCount = count;
        cachedVisibleCount = rows;
        cachedVisibleSize = v.size;
        cachedItemSize = item;
        reloadVisibleItems();
        layoutItemsIfNeeded();
    } catch (...) {
        measuring = false;
        throw;
    }
    measuring = false;
}

void CVQListView::reloadVisibleItems()
{
    const NSUInteger n = cachedCount;
    if (n == 0)
        return;
    const double h = cachedItemSize.height;
    NSRef<NSMutableIndexSet> r = NSMutableIndexSet::indexSet();
    if (h > 0) {
        const double y = std::max(0.0, visibleArea().origin.y);
        const NSUInteger first = static_cast<NSUInteger>(y / (h + Gap));
        if (first > n)
            return;
        const NSUInteger v = cachedVisibleCount;
        r->addIndexesInRange(NSMakeRange(first, v));
        const NSUInteger d = deletion->count();
        if (d > 0 && r->count() > 0) {
            if (r->firstIndex() < deletion->lastIndex()) {
                r->removeAllIndexes();
                r->addIndexesInRange(NSMakeRange(first, v + d));
                r->removeIndexes(deletion);
                while (r->count() > n)
                    r->removeIndex(r->lastIndex());
            } else {
                r->shiftIndexesStartingAtIndex(0, static_cast<NSInteger>(d));
            }
        }
        if (r->count() > 0 && r->lastIndex() >= n)
            r->removeIndexesInRange(NSMakeRange(n, NSNotFound - n));
        if (r->count() > 100)
            r->removeIndexesInRange(NSMakeRange(r->firstIndex() + 5, r->count() - 100));
    }
    if (r->isEqualToIndexSet(visibleIndexes))
        return;
    NSRef<NSMutableIndexSet> leaving = visibleIndexes->mutableCopy();
    leaving->removeIndexes(r);
    enqueueItemsAtIndexesForReuse(leaving);
    NSRef<NSMutableIndexSet> arriving = r->mutableCopy();
    arriving->removeIndexes(visibleIndexes);
    visibleIndexes = r;
    reloadItemsAtIndexes(arriving);
}

void CVQListView::scrollItemIndexToVisible(NSUInteger index, bool animated)
{
    NSScrollView* scroll = enclosingScrollView();
    if (!scroll || scrollingToItem)
        return;
    scrollingToItem = true;
    const NSRect v = visibleArea();
    const NSRect r = rectForItemAtIndex(index);
    double y;
    bool move = true;
    if (v.origin.y > r.origin.y)
        y = r.origin.y;
    else if (CGRectGetMaxY(r) > CGRectGetMaxY(v))
        y = CGRectGetMaxY(r) - cachedVisibleSize.height + Gap;
    else
        move = false;
    if (move) {
        ++flashes;
        scroll->flashScrollers();
        NSClipView* clip = scroll->contentView();
        const NSPoint to = NSMakePoint(0, y);
        if (animated)
            NSAnimationContext_VQUIKit::runAnimationGroup([&](NSAnimationContext*) { NSAnimator(clip).setBoundsOrigin(to); },
                                                          0.2, NSAnimationContext_VQUIKit::timingFunctionEaseIn());
        else
            clip->scrollToPoint(to);
    }
    scrollingToItem = false;
}

void CVQListView::viewWillMoveToSuperview(NSView* newSuperview)
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (observedClip) {
        center->removeObserver(this, NSViewBoundsDidChangeNotification, observedClip);
        center->removeObserver(this, NSViewFrameDidChangeNotification, observedClip);
        observedClip = nullptr;
    }
    if (auto* clip = dynamic_cast<NSClipView*>(newSuperview)) {
        setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        auto follow = [this](NSNotification* n) { clipViewFrameChanged(n); };
        center->addObserver(this, follow, NSViewBoundsDidChangeNotification, clip);
        center->addObserver(this, follow, NSViewFrameDidChangeNotification, clip);
        clip->setPostsBoundsChangedNotifications(true);
        clip->setPostsFrameChangedNotifications(true);
        observedClip = clip;
    }
}

void CVQListView::clipViewFrameChanged(NSNotification*)
{
    guarded("clipViewFrameChanged", [&] {
        if (CGSizeEqualToSize(visibleArea().size, cachedVisibleSize)) {
            reloadVisibleItems();
        } else {
            updateCachedValuesAndQueryForDataChange(false);
            if (selection->count() > 0 && current != NotFound)
                scrollItemIndexToVisible(static_cast<NSUInteger>(current), false);
        }
    });
}

// --- selection ------------------------------------------------------------------------------------

void CVQListView::selectItemsAtIndexes(const NSIndexSet* indexes, bool extend)
{
    NSParameterAssertText(indexes != nullptr, "indexes");
    if (indexes->isEqualToIndexSet(selection))
        return;
    NSRef<NSMutableIndexSet> next = indexes->mutableCopy();
    if (extend)
        next->addIndexes(selection);
    for (const NSRef<CVQListViewItem>& item : visible) {
        const bool was = selection->containsIndex(item->index()), will = next->containsIndex(item->index());
        if (will && !was)
            item->setSelected(true, true);
        else if (was && !will)
            item->setSelected(false, true);
    }
    selection = next;
    if (current == NotFound || !next->containsIndex(static_cast<NSUInteger>(current)))
        current = next->count() ? static_cast<NSInteger>(next->lastIndex()) : NotFound;
    if (baseSelected == NotFound) {
        baseSelected = current;
        lastSelected = current;
    }
}

void CVQListView::notifySelectionChange(bool complete)
{
    if (delegateAnswers.selectionDidChange)
        listDelegate->listViewSelectionDidChange(this, complete);
}

void CVQListView::selectItemsAtIndexesAndNotifyDelegate(const NSIndexSet* indexes, bool complete, bool extend)
{
    NSParameterAssertText(indexes != nullptr, "indexes");
    if ((indexes->count() > 0 || emptyAllowed) && !indexes->isEqualToIndexSet(selection)) {
        selectItemsAtIndexes(indexes, extend);
        notifySelectionChange(complete);
    }
}

void CVQListView::applyRangeRule(NSMutableIndexSet* s, NSInteger t)
{
    const NSInteger L = lastSelected, B = baseSelected;
    auto range = [](NSInteger a, NSInteger b) {  // [a, b]
        return NSMakeRange(static_cast<NSUInteger>(a), static_cast<NSUInteger>(b - a + 1));
    };
    if (s->containsIndex(static_cast<NSUInteger>(t))) {
        if (L == NotFound)
            s->removeIndex(static_cast<NSUInteger>(t));
        else if (t >= L) {
            if (t > L)
                s->removeIndexesInRange(range(L, t - 1));
        } else
            s->removeIndexesInRange(range(t + 1, L));
    } else {
        if (B == NotFound) {
            s->addIndex(static_cast<NSUInteger>(t));
        } else if (t >= B) {
            if (L != NotFound && L < B)
                s->removeIndexesInRange(range(L, B));
            s->addIndexesInRange(range(B, t));
        } else {
            if (L != NotFound && L > B)
                s->removeIndexesInRange(range(B, L));
            s->addIndexesInRange(range(t, B));
        }
    }
    lastSelected = t;
}

void CVQListView::selectItemsForMouseEvent(NSEvent* event)
{
    NSRef<NSMutableIndexSet> s = NSMutableIndexSet::indexSet();
    if (CVQListViewItem* item = itemAtPoint(pointForEvent(event))) {
        const NSInteger c = static_cast<NSInteger>(item->index());
        const NSUInteger flags = event->modifierFlags();
        if (flags & NSShiftKeyMask) {
            s = selection->mutableCopy();
            applyRangeRule(s, c);
        } else if (flags & NSCommandKeyMask) {
            s = selection->mutableCopy();
            if (s->containsIndex(static_cast<NSUInteger>(c))) {
                s->removeIndex(static_cast<NSUInteger>(c));
                lastSelected = baseSelected = s->count() ? static_cast<NSInteger>(s->lastIndex()) : NotFound;
            } else {
                s->addIndex(static_cast<NSUInteger>(c));
                lastSelected = baseSelected = c;
            }
        } else {
            s->addIndex(static_cast<NSUInteger>(c));
            lastSelected = baseSelected = c;
        }
        scrollItemIndexToVisible(static_cast<NSUInteger>(c), true);
    }
    selectItemsAtIndexesAndNotifyDelegate(s, true, false);
}

void CVQListView::selectItemsForKeyboardEvent(NSEvent* event)
{
    NSString* chars = event->charactersIgnoringModifiers();
    if (!chars || chars->length() == 0)
        return;
    const unichar key = chars->characterAtIndex(0);
    const NSInteger n = static_cast<NSInteger>(cachedCount);
    if (n == 0)
        return;
    NSInteger t;
    if (lastSelected == NotFound)
        t = n - 1;
    else if (key == 0xF701)
        t = lastSelected + 1;
    else
        t = lastSelected > 0 ? lastSelected - 1 : 0;
    t = std::clamp<NSInteger>(t, 0, n - 1);
    NSRef<NSMutableIndexSet> s;
    if (event->modifierFlags() & NSShiftKeyMask) {
        s = selection->mutableCopy();
        applyRangeRule(s, t);
    } else {
        s = NSMutableIndexSet::indexSet();
        s->addIndex(static_cast<NSUInteger>(t));
        lastSelected = baseSelected = t;
    }
    scrollItemIndexToVisible(static_cast<NSUInteger>(t), !event->isARepeat());
    selectItemsAtIndexesAndNotifyDelegate(s, true, false);
}

NSRef<NSIndexSet> CVQListView::itemIndexesInRect(NSRect rect)
{
    NSRef<NSMutableIndexSet> out = NSMutableIndexSet::indexSet();
    const double step = cachedItemSize.height + Gap;
    if (cachedCount == 0 || !(step > 0))
        return out;
    const double first = std::trunc(std::max(0.0, rect.origin.y) / step);
    const double last = std::trunc(std::min(std::max(0.0, CGRectGetMaxY(rect)) / step, static_cast<double>(cachedCount - 1)));
    for (double row = first; row <= last; ++row) {
        const NSUInteger i = static_cast<NSUInteger>(row);
        NSRef<CVQListViewItem> item = itemAtIndex(i, true);
        if (!item)
            continue;
        const NSRect r = rectForItemAtIndex(i);
        const NSRect a = item->hotArea();
        const NSRect hot = NSMakeRect(r.origin.x + a.origin.x, r.origin.y + r.size.height - a.origin.y - a.size.height,
                                      a.size.width, a.size.height);
        if (!NSIsEmptyRect(NSIntersectionRect(hot, rect)))
            out->addIndex(i);
    }
    return out;
}

void CVQListView::performSelectionWithEvent(NSEvent* event)
{
    if (!overlay)
        overlay = NSMake<CVQListViewSelectionOverlay>(NSZeroRect);
    overlay->removeFromSuperview();
    addSubview(overlay);
    const NSPoint p = pointForEvent(event);
    const NSRect spanned = NSMakeRect(std::min(p.x, clickPoint.x), std::min(p.y, clickPoint.y),
                                      std::fabs(p.x - clickPoint.x), std::fabs(p.y - clickPoint.y));
    overlay->setFrame(CGRectIntegral(spanned));
    selecting = true;
    NSRef<NSIndexSet> hit = itemIndexesInRect(overlay->frame());
    lastSelected = baseSelected = hit->count() ? static_cast<NSInteger>(hit->lastIndex()) : NotFound;
    selectItemsAtIndexesAndNotifyDelegate(hit, false, (event->modifierFlags() & NSCommandKeyMask) != 0);
}

void CVQListView::stopSelection()
{
    if (overlay)
        overlay->removeFromSuperview();
    overlay.reset();
    selecting = false;
    notifySelectionChange(true);
}

void CVQListView::selectAll(NSObject*)
{
    selectItemsAtIndexesAndNotifyDelegate(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, cachedCount)), true, false);
}

void CVQListView::deselectAll(NSObject*)
{
    selectItemsAtIndexesAndNotifyDelegate(NSIndexSet::indexSet(), true, false);
}

void CVQListView::deleteItems(NSObject*)
{
    if (selection->count() > 0 && delegateAnswers.removeItems) {
        NSRef<NSIndexSet> chosen = selection->copy();
        listDelegate->listViewRemoveItemsAtIndexes(this, chosen);
    } else {
        NSBeep();
    }
}

bool CVQListView::validateMenuItem(NSMenuItem* item) const
{
    if (!item || !item->action())
        return true;
    if (sel_isEqual(item->action(), "delete:"))
        return selection->count() > 0;
    if (sel_isEqual(item->action(), "selectAll:"))
        return cachedCount > 0;
    return true;
}

// --- events ---------------------------------------------------------------------------------------

template <class F>
void CVQListView::guarded(const char* where, F body)
{
    NSRef<CVQListView> self = NSRef<CVQListView>::retain(this);
    try {
        body();
    } catch (const NSException& e) {
        NSLog("list view: %s failed: %s", where, e.what());
        endGestureAfterFailure(where);
    } catch (PObj::CException* e) {
        NSLog("list view: %s failed with an internal error", where);
        e->Delete();
        endGestureAfterFailure(where);
    }
}

void CVQListView::endGestureAfterFailure(const char*)
{
    stopScrolling();
    if (overlay)
        overlay->removeFromSuperview();
    overlay.reset();
    selecting = false;
    if (placeholder)
        placeholder->removeFromSuperview();
    placeholder.reset();
    const bool wasDragging = dragging;
    dragging = false;
    draggingSet->removeAllIndexes();
    insertion = NSNotFound;
    if (wasDragging && source) {
        try {
            reloadData();
        } catch (const NSException& e) {
            NSLog("list view: reloading after a failure failed: %s", e.what());
        }
    }
}

NSView* CVQListView::hitTest(NSPoint point)
{
    return NSView::hitTest(point) ? this : nullptr;
}

NSPoint CVQListView::pointForEvent(NSEvent* event) const
{
    return convertPointFromView(event->locationInWindow(), nullptr);
}

NSView* CVQListView::viewAtPoint(NSPoint point) const
{
    for (const NSRef<NSView>& sub : subviews())
        if (NSView* hit = sub->hitTest(point))
            return hit;
    return nullptr;
}

CVQListViewItem* CVQListView::itemAtPoint(NSPoint point) const
{
    for (NSView* v = viewAtPoint(point); v && v != this; v = v->superview())
        if (auto* item = dynamic_cast<CVQListViewItem*>(v))
            return item;
    return nullptr;
}

NSMenu* CVQListView::menuForEvent(NSEvent* event)
{
    CVQListViewItem* item = itemAtPoint(pointForEvent(event));
    if (item && delegateAnswers.menuForItem)
        return listDelegate->listViewMenuForItemAtIndex(this, item->index());
    return nullptr;
}

bool CVQListView::becomeFirstResponder()
{
    setNeedsDisplay(true);
    return true;
}

bool CVQListView::resignFirstResponder()
{
    setNeedsDisplay(true);
    return true;
}

void CVQListView::mouseDown(NSEvent* event)
{
    clickPoint = pointForEvent(event);
}

void CVQListView::mouseDragged(NSEvent* event)
{
    guarded("mouseDragged", [&] {
        if (cachedCount == 0)
            return;
        lastDraggedEvent = NSRef<NSEvent>::retain(event);
        handleScrollingForEvent(event);
        const NSPoint p = pointForEvent(event);
        if (!itemAtPoint(clickPoint) && !dragging)
            performSelectionWithEvent(event);
        else if (std::fabs(p.x - clickPoint.x) >= 5 || std::fabs(p.y - clickPoint.y) >= 5)
            performDraggingWithEvent(event, false);
    });
}

void CVQListView::mouseUp(NSEvent* event)
{
    guarded("mouseUp", [&] {
        const NSPoint p = pointForEvent(event);
        if (dragging)
            stopDragging();
        else if (selecting)
            stopSelection();
        else if (std::fabs(p.x - clickPoint.x) <= 5 || std::fabs(p.y - clickPoint.y) <= 5)
            selectItemsForMouseEvent(event);
    });
    stopScrolling();
}

void CVQListView::rightMouseDown(NSEvent* event)
{
    guarded("rightMouseDown", [&] {
        if (CVQListViewItem* item = itemAtPoint(pointForEvent(event)); item && !selection->containsIndex(item->index()))
            selectItemsAtIndexesAndNotifyDelegate(NSIndexSet::indexSetWithIndex(item->index()), true, false);
        if (NSMenu* menu = menuForEvent(event))
            NSMenu::popUpContextMenu(menu, event, this);
    });
}

void CVQListView::scrollWheel(NSEvent* event)
{
    guarded("scrollWheel", [&] {
        if (dragging)
            performDraggingWithEvent(event, true);
    });
    NSView::scrollWheel(event);
}

void CVQListView::keyDown(NSEvent* event)
{
    NSString* chars = event->characters();
    if (!chars || chars->length() == 0) {
        NSView::keyDown(event);
        return;
    }
    const unichar key = chars->characterAtIndex(0);
    if (key == 8 || key == 127 || key == 0xF728) {
        guarded("delete", [&] { deleteItems(this); });
    } else if (key == 0xF700 || key == 0xF701) {
        guarded("keyDown", [&] { selectItemsForKeyboardEvent(event); });
    } else {
        NSView::keyDown(event);
    }
}

void CVQListView::handleScrollingForEvent(NSEvent* event)
{
    if (event->type() != NSLeftMouseDragged)
        return;
    if (NSPointInRect(pointForEvent(event), visibleArea()))
        stopScrolling();
    else
        startScrolling();
}

void CVQListView::startScrolling()
{
    if (autoscrollTimer)
        return;
    autoscrollTimer = NSTimer::scheduledTimerWithTimeInterval(0.01, true, [this](NSTimer* t) { handleScrollTimer(t); });
}

void CVQListView::stopScrolling()
{
    if (autoscrollTimer)
        autoscrollTimer->invalidate();
    autoscrollTimer.reset();
}

void CVQListView::handleScrollTimer(NSTimer*)
{
    NSRef<CVQListView> self = NSRef<CVQListView>::retain(this);
    NSEvent* e = NSApp->currentEvent();
    if (!e || e->type() != NSLeftMouseDragged)
        e = lastDraggedEvent.get();
    if (!e || e->type() != NSLeftMouseDragged)
        return;
    NSRef<NSEvent> event = NSRef<NSEvent>::retain(e);
    guarded("autoscroll", [&] {
        if (dragging)
            performDraggingWithEvent(event, true);
        else if (selecting)
            performSelectionWithEvent(event);
        autoscroll(event);
    });
}

// --- dragging -------------------------------------------------------------------------------------

void CVQListView::startDraggingWithEvent(NSEvent*)
{
    if (dragging || selection->count() == cachedCount)
        return;
    CVQListViewItem* item = itemAtPoint(clickPoint);
    if (!item)
        return;
    NSRef<CVQListViewItem> grabbed = NSRef<CVQListViewItem>::retain(item);
    const NSUInteger c = item->index();
    draggingSet = NSMutableIndexSet::indexSet();
    draggingSet->addIndex(c);
    if (selection->containsIndex(c))
        draggingSet->addIndexes(selection);
    insertion = c;
    deletion->addIndexes(draggingSet);
    captureDraggingPlaceholderForItem(grabbed);
    dragging = true;
    updateCachedValuesAndQueryForDataChange(false);
    for (const NSRef<CVQListViewItem>& v : visible)
        v->setFrame(rectForItemAtIndex(v->index()));
    layoutItemsAnimated(true);
}

void CVQListView::captureDraggingPlaceholderForItem(CVQListViewItem* item)
{
    placeholder = NSMake<CVQDraggingPlaceholder>(item, draggingSet->count());
    addSubview(placeholder);
    const NSRect r = rectForItemAtIndex(item->index(), false);
    const NSPoint o = placeholder->originOffset();
    initialPlaceholderOrigin =
        NSMakePoint(r.origin.x + o.x, r.origin.y + r.size.height - o.y - placeholder->frame().size.height);
    placeholder->setFrameOrigin(initialPlaceholderOrigin);
}

void CVQListView::performDraggingWithEvent(NSEvent* event, bool fromScroll)
{
    if (!dragging) {
        startDraggingWithEvent(event);
        return;
    }
    const NSPoint p = pointForEvent(event);
    if (!autoscrollTimer || fromScroll)
        translatePlaceholderBy(p.x - clickPoint.x, p.y - clickPoint.y);
    const NSRect v = visibleArea();
    double y = p.y;
    if (v.origin.y > y)
        y = v.origin.y + 1;
    if (y > CGRectGetMaxY(v))
        y = CGRectGetMaxY(v) - 1;
    const double step = cachedItemSize.height + Gap;
    const double remaining = static_cast<double>(cachedCount - std::min(cachedCount, deletion->count()));
    const NSUInteger slot = static_cast<NSUInteger>(std::trunc(std::min(std::max(0.0, y) / step, remaining)));
    if (slot != insertion) {
        insertion = slot;
        layoutItemsAnimated(true);
    }
}

void CVQListView::translatePlaceholderBy(CGFloat dx, CGFloat dy)
{
    if (!placeholder)
        return;
    NSRect f = placeholder->frame();
    f.origin = NSMakePoint(initialPlaceholderOrigin.x + dx, initialPlaceholderOrigin.y + dy);
    const NSRect b = bounds();
    if (CGRectGetMaxX(f) > CGRectGetMaxX(b))
        f.origin.x -= CGRectGetMaxX(f) - CGRectGetMaxX(b);
    else if (f.origin.x < b.origin.x)
        f.origin.x = b.origin.x;
    if (CGRectGetMaxY(f) > CGRectGetMaxY(b))
        f.origin.y -= CGRectGetMaxY(f) - CGRectGetMaxY(b);
    else if (f.origin.y < b.origin.y)
        f.origin.y = b.origin.y;
    placeholder->setFrame(f);
    NSRef<CVQDraggingPlaceholder> keep = placeholder;
    keep->removeFromSuperview();
    addSubview(keep);
}

void CVQListView::stopDragging()
{
    if (!dragging || !placeholder)
        return;
    const NSRect r = rectForItemAtIndex(insertion, false);
    const NSPoint o = placeholder->originOffset();
    const NSPoint target =
        NSMakePoint(r.origin.x + o.x, r.origin.y + r.size.height - o.y - placeholder->frame().size.height);
    NSRef<CVQListView> self = NSRef<CVQListView>::retain(this);
    NSRef<CVQDraggingPlaceholder> moving = placeholder;
    NSAnimationContext_VQUIKit::runAnimationGroup(
        [&](NSAnimationContext*) { NSAnimator(moving).setFrameOrigin(target); },
        [self] {
            self->guarded("drop", [&] {
                CVQListView* v = self.get();
                if (!v->dragging)
                    return;
                v->dragging = false;
                v->needsReload = true;
                NSRef<NSIndexSet> moved = v->draggingSet->copy();
                const NSUInteger k = v->insertion;
                if (v->delegateAnswers.didMoveItems)
                    v->listDelegate->listViewDidMoveItemsAtIndexes(v, moved, k);
                v->reloadDataIfNeeded();
                v->scrollItemIndexToVisible(k);
                v->selectItemsAtIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(k, moved->count())), false);
                v->notifySelectionChange(true);
                v->draggingSet->removeAllIndexes();
                v->insertion = NSNotFound;
                if (v->placeholder)
                    v->placeholder->removeFromSuperview();
                v->placeholder.reset();
            });
        },
        0.2, NSAnimationContext_VQUIKit::timingFunctionEaseOut());
}

NSDragOperation CVQListView::draggingEntered(NSDraggingInfo* info)
{
    return delegateAnswers.draggingEntered ? listDelegate->listViewDraggingEntered(this, info) : NSDragOperationNone;
}

bool CVQListView::performDragOperation(NSDraggingInfo* info)
{
    return delegateAnswers.performDragOperation && listDelegate->listViewPerformDragOperation(this, info);
}
