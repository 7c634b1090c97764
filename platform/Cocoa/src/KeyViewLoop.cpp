// The key-view loop: the views Tab and Shift+Tab go through, and the keyboard focus ring of the
// first responder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"

#include <cairo.h>

namespace {

// The links of the loop, kept beside the views (which never retain each other): a view's next, and
// the view that last named a view its next. Main thread only.
struct Links {
    std::unordered_map<const NSView*, NSView*> next, previous;
};

Links& KeyLinks()
{
    static Links* links = new Links;  // lives as long as the process
    return *links;
}

NSView* Lookup(const std::unordered_map<const NSView*, NSView*>& map, const NSView* view)
{
    const auto found = map.find(view);
    return found == map.end() ? nullptr : found->second;
}

constexpr unsigned short TabKeyCode = 48;
constexpr unsigned short F6KeyCode = 97;
// The ring's width (points), along the inside of what shows of the view (which draws that part
// again when the ring comes or goes).
constexpr CGFloat RingWidth = 3;

}  // namespace

void NSForgetKeyView(const NSView* view)
{
    Links& links = KeyLinks();
    links.next.erase(view);
    links.previous.erase(view);
    std::erase_if(links.next, [view](const auto& link) { return link.second == view; });
    std::erase_if(links.previous, [view](const auto& link) { return link.second == view; });
}

NSView* NSView::nextKeyView() const
{
    return Lookup(KeyLinks().next, this);
}

NSView* NSView::previousKeyView() const
{
    return Lookup(KeyLinks().previous, this);
}

void NSView::setNextKeyView(NSView* view)
{
    Links& links = KeyLinks();
    if (NSView* old = nextKeyView(); old && previousKeyView() != old && Lookup(links.previous, old) == this)
        links.previous.erase(old);
    if (view == nullptr) {
        links.next.erase(this);
        return;
    }
    links.next[this] = view;
    links.previous[view] = this;
}

bool NSView::canBecomeKeyView() const
{
    return acceptsFirstResponder() && window() != nullptr && !isHiddenOrHasHiddenAncestor() && !NSIsEmptyRect(visibleRect());
}

namespace {

// The first view that can take the keyboard along the links from the view (each view once: a loop
// without such a view ends where it began); null when none.
NSView* ValidAlong(const NSView* from, NSView* (NSView::*step)() const)
{
    std::vector<const NSView*> seen{from};
    for (NSView* view = (from->*step)(); view; view = (view->*step)()) {
        if (std::find(seen.begin(), seen.end(), view) != seen.end())
            return view == from && from->canBecomeKeyView() ? view : nullptr;
        if (view->canBecomeKeyView())
            return view;
        seen.push_back(view);
    }
    return nullptr;
}

}  // namespace

NSView* NSView::nextValidKeyView() const
{
    return ValidAlong(this, &NSView::nextKeyView);
}

NSView* NSView::previousValidKeyView() const
{
    return ValidAlong(this, &NSView::previousKeyView);
}

void NSView::noteFocusRingMaskChanged()
{
    const NSRect shown = NSIntersectionRect(visibleRect(), focusRingMaskBounds());
    if (window() && !NSIsEmptyRect(shown))
        setNeedsDisplayInRect(shown);
}

void NSView::setKeyboardFocusRingNeedsDisplayInRect(NSRect rect)
{
    if (!NSIsEmptyRect(rect))
        setNeedsDisplayInRect(CGRectInset(rect, -RingWidth, -RingWidth));
}

namespace {

// The views below the view that accept first responder, in reading order: siblings from top to
// bottom, then left to right (their frames in the window), each before its own subviews.
void CollectKeyViews(NSView* view, std::vector<NSView*>& found)
{
    std::vector<NSView*> children;
    for (const NSRef<NSView>& child : view->subviews())
        children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(), [](NSView* a, NSView* b) {
        const NSRect ra = a->convertRectToView(a->bounds(), nullptr), rb = b->convertRectToView(b->bounds(), nullptr);
        if (CGRectGetMaxY(ra) != CGRectGetMaxY(rb))
            return CGRectGetMaxY(ra) > CGRectGetMaxY(rb);  // base coordinates: the higher top first
        return CGRectGetMinX(ra) < CGRectGetMinX(rb);
    });
    for (NSView* child : children) {
        if (child->acceptsFirstResponder())
            found.push_back(child);
        CollectKeyViews(child, found);
    }
}

}  // namespace

void NSWindow::recalculateKeyViewLoop()
{
    ++keyLoops;
    if (!content)
        return;
    std::vector<NSView*> views;
    if (content->acceptsFirstResponder())
        views.push_back(content.get());
    CollectKeyViews(content.get(), views);
    for (size_t i = 0; i < views.size(); i++)
        views[i]->setNextKeyView(views[(i + 1) % views.size()]);
}

namespace {

NSView* FirstValidKeyView(NSWindow* window)
{
    if (NSView* initial = window->initialFirstResponder(); initial && initial->canBecomeKeyView())
        return initial;
    NSView* content = window->contentView();
    if (!content)
        return nullptr;
    std::vector<NSView*> views;
    CollectKeyViews(content, views);
    for (NSView* view : views)
        if (view->canBecomeKeyView())
            return view;
    return nullptr;
}

}  // namespace

void NSWindow::selectKeyViewFollowingView(NSView* view)
{
    if (view && !view->nextKeyView())
        recalculateKeyViewLoop();
    NSView* next = view ? view->nextValidKeyView() : nullptr;
    if (next && next != view)
        makeFirstResponder(next);
}

void NSWindow::selectKeyViewPrecedingView(NSView* view)
{
    if (view && !view->previousKeyView())
        recalculateKeyViewLoop();
    NSView* previous = view ? view->previousValidKeyView() : nullptr;
    if (previous && previous != view)
        makeFirstResponder(previous);
}

void NSWindow::selectNextKeyView(NSObject*)
{
    if (auto* view = dynamic_cast<NSView*>(first)) {
        selectKeyViewFollowingView(view);
        return;
    }
    if (NSView* start = FirstValidKeyView(this))
        makeFirstResponder(start);
}

void NSWindow::selectPreviousKeyView(NSObject*)
{
    if (auto* view = dynamic_cast<NSView*>(first)) {
        selectKeyViewPrecedingView(view);
        return;
    }
    NSView* start = FirstValidKeyView(this);
    if (!start)
        return;
    // From the window itself Shift+Tab goes to the loop's last view.
    if (!start->previousKeyView())
        recalculateKeyViewLoop();
    NSView* last = start->previousValidKeyView();
    makeFirstResponder(last ? last : start);
}

void NSWindow::keyDown(NSEvent* event)
{
    // Tab and F6 (the desktop's key from pane to pane) go on through the key views, with Shift back.
    if (event && (event->keyCode() == TabKeyCode || event->keyCode() == F6KeyCode)) {
        if (event->modifierFlags() & NSShiftKeyMask)
            selectPreviousKeyView(this);
        else
            selectNextKeyView(this);
        return;
    }
    NSResponder::keyDown(event);
}

NSRect NSWindow::keyboardFocusRingRect() const
{
    auto* view = dynamic_cast<NSView*>(first);
    if (!view || view->window() != this || view->isHiddenOrHasHiddenAncestor())
        return NSZeroRect;
    const NSRect mask = view->focusRingMaskBounds();
    if (NSIsEmptyRect(mask))
        return NSZeroRect;
    const NSRect shown = NSIntersectionRect(view->visibleRect(), mask);
    if (NSIsEmptyRect(shown))
        return NSZeroRect;
    // On whole points, so that the ring's edges are crisp and its pixels its own.
    const NSRect base = view->convertRectToView(shown, nullptr);
    const CGFloat left = std::ceil(CGRectGetMinX(base)), bottom = std::ceil(CGRectGetMinY(base));
    const CGFloat right = std::floor(CGRectGetMaxX(base)), top = std::floor(CGRectGetMaxY(base));
    if (right - left < 2 * RingWidth || top - bottom < 2 * RingWidth)
        return NSZeroRect;
    return NSMakeRect(left, bottom, right - left, top - bottom);
}

namespace {

// The pixels of the backing store under a window's ring, kept so that a ring that goes leaves what
// was drawn there, also where no view draws again (a view that paints nothing until it has a
// picture). One ring a window; main thread only.
struct RingBand {
    NSRect ring = NSZeroRect;  // base coordinates
    int left = 0, top = 0, width = 0, height = 0, band = 0;  // pixels of the store, rows from the top
    size_t storeWidth = 0, storeHeight = 0;  // a store made again keeps nothing of the old one
    std::vector<uint32_t> under, stroked;  // what the views drew there, and what the ring made of it
};

// Keeps what the views drew under the ring, where the filter lets it.
template <typename F>
void SaveBand(CGContextRef port, RingBand& kept, F&& wanted)
{
    ForBand(port, kept, wanted, [&](uint32_t& pixel, size_t at) { kept.under[at] = pixel; });
}

std::unordered_map<const NSWindow*, RingBand>& RingBands()
{
    static auto* bands = new std::unordered_map<const NSWindow*, RingBand>;  // lives as long as the process
    return *bands;
}

// Pixels of the store covered by a rectangle of base coordinates, clamped to the store.
void PixelBox(CGContextRef port, NSRect rect, int& left, int& top, int& right, int& bottom)
{
    const CGRect device = CGRectApplyAffineTransform(rect, CGContextGetCTM(port));
    const int width = static_cast<int>(CGBitmapContextGetWidth(port)), height = static_cast<int>(CGBitmapContextGetHeight(port));
    left = std::clamp(static_cast<int>(std::floor(CGRectGetMinX(device))), 0, width);
    right = std::clamp(static_cast<int>(std::ceil(CGRectGetMaxX(device))), 0, width);
    // The device's y runs up from the store's bottom row.
    top = std::clamp(height - static_cast<int>(std::ceil(CGRectGetMaxY(device))), 0, height);
    bottom = std::clamp(height - static_cast<int>(std::floor(CGRectGetMinY(device))), 0, height);
}

// Visits the band's pixels of the store (with their place in the keeping) where the filter lets them.
template <typename F, typename G>
void ForBand(CGContextRef port, RingBand& kept, F&& wanted, G&& visit)
{
    auto* rows = static_cast<uint8_t*>(CGBitmapContextGetData(port));
    const size_t stride = CGBitmapContextGetBytesPerRow(port);
    if (!rows)
        return;
    for (int y = 0; y < kept.height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(kept.top + y) * stride) + kept.left;
        const bool edgeRow = y < kept.band || y >= kept.height - kept.band;
        for (int x = 0; x < kept.width; x++) {
            if (!edgeRow && x == kept.band)
                x = std::max(x, kept.width - kept.band);  // the inside is not the ring's
            if (!wanted(kept.left + x, kept.top + y))
                continue;
            visit(row[x], static_cast<size_t>(y) * kept.width + x);
        }
    }
}

}  // namespace

// Strokes a ring (in the context's coordinates) where it meets the area.
void NSStrokeFocusRing(CGContextRef port, NSRect ring, NSRect area)
{
    CGContextSaveGState(port);
    CGContextClipToRect(port, area);
    // The desktop's accent blue.
    CGContextSetRGBStrokeColor(port, 53 / 255.0, 132 / 255.0, 228 / 255.0, 1);
    CGContextSetLineWidth(port, RingWidth);
    CGContextStrokeRect(port, CGRectInset(ring, RingWidth / 2, RingWidth / 2));
    CGContextRestoreGState(port);
}

void NSForgetWindowRing(const NSWindow* window)
{
    RingBands().erase(window);
}

void NSWindow::drawKeyboardFocusRing(CGContextRef port, NSRect area) const
{
    if (!port || !CGBitmapContextGetData(port))
        return;
    RingBand& kept = RingBands()[this];
    if (kept.storeWidth != CGBitmapContextGetWidth(port) || kept.storeHeight != CGBitmapContextGetHeight(port))
        kept = RingBand{};
    const NSRect ring = keyboardFocusRingRect();
    CGContextFlush(port);
    int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
    PixelBox(port, area, areaLeft, areaTop, areaRight, areaBottom);
    auto inArea = [&](int x, int y) { return x >= areaLeft && x < areaRight && y >= areaTop && y < areaBottom; };
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!NSEqualRects(kept.ring, ring)) {
        // The old ring goes: what was under it comes back, wherever no view drew over it since.
        if (!NSIsEmptyRect(kept.ring)) {
            ForBand(port, kept, [](int, int) { return true; }, [&](uint32_t& pixel, size_t at) {
                if (pixel == kept.stroked[at])
                    pixel = kept.under[at];
            });
            cairo_surface_mark_dirty(cairo_get_target(CGContextGetCairo(port)));
            if (display)
                display->windowDamaged(const_cast<NSWindow*>(this), kept.ring);
        }
        kept = RingBand{};
        if (NSIsEmptyRect(ring))
            return;
        int right = 0, bottom = 0;
        PixelBox(port, ring, kept.left, kept.top, right, bottom);
        kept.ring = ring;
        kept.storeWidth = CGBitmapContextGetWidth(port);
        kept.storeHeight = CGBitmapContextGetHeight(port);
        kept.width = std::max(0, right - kept.left);
        kept.height = std::max(0, bottom - kept.top);
        kept.band = static_cast<int>(std::ceil(RingWidth * backingScaleFactor())) + 1;
        kept.under.assign(static_cast<size_t>(kept.width) * kept.height, 0);
        kept.stroked.assign(kept.under.size(), 0);
        SaveBand(port, kept, [](int, int) { return true; });
        area = ring;  // the whole new ring is drawn
        if (display)
            display->windowDamaged(const_cast<NSWindow*>(this), ring);
    } else {
        if (NSIsEmptyRect(ring) || !CGRectIntersectsRect(ring, area))
            return;
        // What the views just drew under the ring is what comes back when it goes (a pixel that is
        // still the ring's was not drawn).
        ForBand(port, kept, inArea, [&](uint32_t& pixel, size_t at) {
            if (pixel != kept.stroked[at])
                kept.under[at] = pixel;
        });
    }
    NSStrokeFocusRing(port, ring, area);
    CGContextFlush(port);
    ForBand(port, kept, [&](int x, int y) { return NSEqualRects(area, ring) || inArea(x, y); },
            [&](uint32_t& pixel, size_t at) { kept.stroked[at] = pixel; });
}
