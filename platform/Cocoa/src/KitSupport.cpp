// Assertions, associated objects, value transformers, colours, gradients, shadows, paths, the bell,
// main-window notifications and view alpha values for the user-interface kit.
#include "Cocoa/NSKitSupport.h"

#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSNumber.h"
#include "CoreGraphics/CGKitDrawing.h"
#include "Runtime.h"

// Supplies the shared services of the user-interface kit: failure reports, values attached to
// objects, named transformers, and drawing helpers for colours, gradients, shadows and paths. The
// association table is the common store, through which per-view values such as alpha are kept
// outside the view. Drawing goes to the port of the current graphics context and does nothing when
// there is none. Code that needs a clip, blend mode or line width for a moment saves the graphics
// state and restores it; setting a colour, shadow or clip on its own changes the state for the
// caller.
NS_IMPLEMENT_CLASS(NSNull, NSObject)
NS_IMPLEMENT_CLASS(NSValueTransformer, NSObject)
NS_IMPLEMENT_CLASS(NSGradient, NSObject)
NS_IMPLEMENT_CLASS(NSShadow, NSObject)
NS_IMPLEMENT_CLASS(NSBezierPath, NSObject)

// --- assertions -----------------------------------------------------------------------------------

namespace {
// One record per thread, so a failure on another thread neither overwrites this one nor needs a
// lock.
thread_local NSAssertionFailure lastAssertion;
}

void NSAssertionHandler::handleFailure(const char* method, const char* file, int line, const std::string& description)
{
    // Stored before the exception is raised, since control does not come back from there. Null
    // names become empty strings, which also makes them fit for the log line below.
    lastAssertion = NSAssertionFailure{method ? method : "", file ? file : "", line, description};
    NSLog("*** Assertion failure in %s, %s:%d", lastAssertion.method.c_str(), lastAssertion.file.c_str(), line);
    NSException::raise(NSInternalInconsistencyException, NSStr(description));
}

NSAssertionFailure NSAssertionHandler::lastFailure()
{
    return lastAssertion;
}

// --- associated objects ---------------------------------------------------------------------------

namespace {
// One stored value. A retained one sits in owned, an assigned one in weak, and the other member
// stays null.
struct Association {
    NSRef<NSObject> owned;
    const NSObject* weak = nullptr;
};
// Guarded by its mutex throughout. The outer map goes by the owner's address, the inner one by the
// address used as key.
struct AssociationTable {
    std::recursive_mutex mutex;
    std::unordered_map<const NSObject*, std::map<const void*, Association>> objects;
    // Objects some weak association points at, so that their end clears it.
    std::unordered_map<const NSObject*, int> weakTargets;
};
AssociationTable& Associations()
{
    // Never freed, so objects that end during program exit can still reach the table.
    static auto* table = new AssociationTable;
    return *table;
}
}  // namespace

// Clears both roles of an ending object: the values attached to it, and the weak links by which
// other objects point at it.
void AssociationsForget(const NSObject* object)
{
    AssociationTable& t = Associations();
    // Declared outside the locked block so that it outlives the lock; the swap moves the values
    // here without releasing any.
    std::map<const void*, Association> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(t.mutex);
        auto it = t.objects.find(object);
        if (it != t.objects.end()) {
            dropped.swap(it->second);
            t.objects.erase(it);
        }
        // The full scan over all owners is costly, so it runs only for objects that were once
        // assigned weakly. Presence in the map decides; the count is not consulted.
        if (t.weakTargets.erase(object)) {
            for (auto& [owner, keys] : t.objects)
                for (auto& [key, a] : keys)
                    if (a.weak == object)
                        a.weak = nullptr;
        }
    }
    // Released outside the lock: a released value may end objects of its own.
}

void objc_setAssociatedObject(const NSObject* object, const void* key, NSObject* value, objc_AssociationPolicy policy)
{
    if (!object || !key)
        return;
    AssociationTable& t = Associations();
    // Holds the previous value until after the lock is gone, because releasing it may run a
    // destructor that uses this table.
    Association old;
    {
        std::lock_guard<std::recursive_mutex> lock(t.mutex);
        CocoaRuntimeTrack(object);
        auto& keys = t.objects[object];
        // The lookup creates an empty slot for a new key; it is filled or erased just below.
        old = keys[key];
        if (!value) {
            keys.erase(key);
        } else if (policy == OBJC_ASSOCIATION_ASSIGN) {
            CocoaRuntimeTrack(value);
            t.weakTargets[value]++;
            keys[key] = Association{nullptr, value};
        } else {
            // Every policy but assign ends here and keeps a reference to the value itself.
            keys[key] = Association{NSRef<NSObject>::retain(value), nullptr};
        }
    }
}

// The result carries no reference of its own; a caller that keeps it beyond the association must
// retain it.
NSObject* objc_getAssociatedObject(const NSObject* object, const void* key)
{
    AssociationTable& t = Associations();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    auto it = t.objects.find(object);
    if (it == t.objects.end())
        return nullptr;
    auto k = it->second.find(key);
    if (k == it->second.end())
        return nullptr;
    // A weak link whose target has ended reads as null, just like a key that was never set.
    return k->second.owned ? k->second.owned.get() : const_cast<NSObject*>(k->second.weak);
}

// --- value transformers ---------------------------------------------------------------------------

NSString* const NSValueTransformerBindingOption = NSStr("NSValueTransformer").detach();
NSString* const NSValueTransformerNameBindingOption = NSStr("NSValueTransformerName").detach();
NSString* const NSNullPlaceholderBindingOption = NSStr("NSNullPlaceholder").detach();

NSNull* NSNull::null()
{
    // One object for the whole process, so it can be recognised by comparing pointers.
    static NSNull* one = new NSNull;
    return one;
}

NSRef<NSObject> NSValueTransformer::reverseTransformedValue(NSObject* value) const
{
    // The inherited reverse step hands the value back unchanged, but only for transformers that
    // declare themselves reversible; others raise.
    if (!allowsReverse())
        NSException::raise(NSInternalInconsistencyException,
                           NSStr(std::string(className()) + " does not allow reverse transformations"));
    return NSRef<NSObject>::retain(value);
}

namespace {
std::mutex transformerMutex;
// Takes no lock itself: callers must hold transformerMutex for as long as they use the table.
NSMutableDictionary* Transformers()
{
    static NSMutableDictionary* table = NSMutableDictionary::dictionary().detach();
    return table;
}
}  // namespace

void NSValueTransformer::setValueTransformer(NSValueTransformer* transformer, const NSString* name)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> lock(transformerMutex);
    // A null transformer unregisters the name, and a second one under the same name replaces the
    // first.
    if (transformer)
        Transformers()->setObject(transformer, NSString::stringWithString(name));
    else
        Transformers()->removeObjectForKey(name);
}

NSValueTransformer* NSValueTransformer::valueTransformerForName(const NSString* name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> lock(transformerMutex);
    // An unknown name, or an entry of another class, gives null. The pointer is borrowed from the
    // table.
    return dynamic_cast<NSValueTransformer*>(Transformers()->objectForKey(name));
}

// --- colours --------------------------------------------------------------------------------------

NSRef<NSColor> NSColorWithCalibratedWhite(CGFloat white, CGFloat alpha)
{
    return NSColor::colorWithSRGBRed(white, white, white, alpha);
}

NSRef<NSColor> NSColorWithCalibratedRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return NSColor::colorWithSRGBRed(red, green, blue, alpha);
}

NSRef<NSColor> NSColorToDeviceGray(const NSColor* color)
{
    if (!color)
        return nullptr;
    // The weights add up to 1, so white stays 1 and greys keep their level, while pure red becomes
    // 0.299. Alpha passes through.
    const CGFloat grey =
        0.299 * color->redComponent() + 0.587 * color->greenComponent() + 0.114 * color->blueComponent();
    return NSColorWithCalibratedWhite(grey, color->alphaComponent());
}

NSRef<NSColor> NSColorHighlightWithLevel(const NSColor* color, CGFloat level)
{
    if (!color)
        return nullptr;
    // Level 0 keeps the colour and 1 gives white; a level that is not finite counts as 0. A
    // component of 0.2 at level 0.5 becomes 0.6.
    level = std::isfinite(level) ? std::fmin(1.0, std::fmax(0.0, level)) : 0.0;
    auto mix = [level](CGFloat v) { return v + (1.0 - v) * level; };
    return NSColor::colorWithSRGBRed(mix(color->redComponent()), mix(color->greenComponent()),
                                     mix(color->blueComponent()), color->alphaComponent());
}

NSRef<NSColor> NSColorSystemBlue()
{
    return NSColor::colorWithSRGBRed(0.0, 122.0 / 255, 1.0, 1.0);
}
NSRef<NSColor> NSColorSystemWhite()
{
    return NSColor::colorWithSRGBRed(1, 1, 1, 1);
}
NSRef<NSColor> NSColorClear()
{
    return NSColor::colorWithSRGBRed(0, 0, 0, 0);
}
NSRef<NSColor> NSColorWindowFrame()
{
    return NSColorWithCalibratedWhite(0.4, 1.0);
}
NSRef<NSColor> NSColorDarkGray()
{
    return NSColorWithCalibratedWhite(1.0 / 3.0, 1.0);
}
NSRef<NSColor> NSColorGray()
{
    return NSColorWithCalibratedWhite(0.5, 1.0);
}

namespace {
CGContextRef CurrentPort()
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    return g ? g->graphicsPort() : nullptr;
}
// Negative sizes pass; only infinities and NaN are held back.
bool FiniteRect(NSRect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}
}  // namespace

void NSColorSetFill(const NSColor* color)
{
    if (CGContextRef c = CurrentPort(); c && color)
        CGContextSetRGBFillColor(c, color->redComponent(), color->greenComponent(), color->blueComponent(),
                                 color->alphaComponent());
}

void NSColorSetStroke(const NSColor* color)
{
    if (CGContextRef c = CurrentPort(); c && color)
        CGContextSetRGBStrokeColor(c, color->redComponent(), color->greenComponent(), color->blueComponent(),
                                   color->alphaComponent());
}

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation)
{
    CGContextRef c = CurrentPort();
    if (!c || !FiniteRect(rect))
        return;
    // Copy replaces what lies beneath, alpha included, so it needs its own blend mode, undone
    // right after. Other operations fill with the mode already set in the context.
    if (operation == NSCompositingOperationCopy) {
        CGContextSaveGState(c);
        CGContextSetBlendMode(c, kCGBlendModeCopy);
        CGContextFillRect(c, rect);
        CGContextRestoreGState(c);
    } else {
        CGContextFillRect(c, rect);
    }
}

// --- gradients ------------------------------------------------------------------------------------

NSRef<NSGradient> NSGradient::gradientWithColors(const std::vector<NSRef<NSColor>>& colors)
{
    std::vector<CGFloat> locations;
    // Stops are spread evenly: three colours sit at 0, 0.5 and 1. A single colour is put at 0,
    // which also avoids dividing by zero.
    for (size_t i = 0; i < colors.size(); ++i)
        locations.push_back(colors.size() < 2 ? 0.0 : static_cast<CGFloat>(i) / static_cast<CGFloat>(colors.size() - 1));
    return gradientWithColorsAtLocations(colors, locations);
}

NSRef<NSGradient> NSGradient::gradientWithColorsAtLocations(const std::vector<NSRef<NSColor>>& colors,
                                                           const std::vector<CGFloat>& locations)
{
    NSRef<NSGradient> g = NSMake<NSGradient>();
    g->colors = colors;
    g->locations = locations;
    // Makes both lists equally long, as getColor and PaintGradient index them together. Missing
    // locations become 1 and surplus ones are dropped.
    g->locations.resize(colors.size(), 1.0);
    return g;
}

NSRef<NSGradient> NSGradient::gradientWithStartingColor(NSColor* start, NSColor* end)
{
    return gradientWithColors({NSRef<NSColor>::retain(start), NSRef<NSColor>::retain(end)});
}

void NSGradient::getColor(NSRef<NSColor>* color, CGFloat* location, NSInteger index) const
{
    // Checked before either output is written. Both outputs are optional.
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        NSException::raise(NSInvalidArgumentException, NSStr("color stop index out of range"));
    if (color)
        *color = colors[static_cast<size_t>(index)];
    if (location)
        *location = locations[static_cast<size_t>(index)];
}

namespace {
// Expects a non-empty colour list, a finite rectangle and angle, and a clip already set; both
// callers see to that.
void PaintGradient(CGContextRef c, const std::vector<NSRef<NSColor>>& colors, const std::vector<CGFloat>& locations,
                   NSRect rect, CGFloat angle)
{
    std::vector<CGGradientStop> stops;
    for (size_t i = 0; i < colors.size(); ++i) {
        const NSColor* k = colors[i].get();
        stops.push_back(CGGradientStop{locations[i], k->redComponent(), k->greenComponent(), k->blueComponent(),
                                       k->alphaComponent()});
    }
    CGGradientRef g = CGGradientCreateWithStops(stops.data(), stops.size());
    // The line through the centre at the angle, long enough that its ends touch the rectangle's
    // farthest corners.
    const double a = angle * M_PI / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Half the rectangle's extent along the gradient line. For 100 by 40 it is 50 at 0 degrees, 20
    // at 90 and about 49.5 at 45.
    const double half = (std::fabs(dx) * rect.size.width + std::fabs(dy) * rect.size.height) / 2;
    const CGPoint mid{CGRectGetMidX(rect), CGRectGetMidY(rect)};
    CGContextDrawLinearGradient(c, g, CGPoint{mid.x - dx * half, mid.y - dy * half},
                                CGPoint{mid.x + dx * half, mid.y + dy * half});
    // Balances the create call above; the gradient is built anew for each drawing.
    CGGradientRelease(g);
}
}  // namespace

void NSGradient::drawInRect(NSRect rect, CGFloat angle) const
{
    CGContextRef c = CurrentPort();
    if (!c || colors.empty() || !FiniteRect(rect) || !std::isfinite(angle) || NSIsEmptyRect(rect))
        return;
    CGContextSaveGState(c);
    CGContextClipToRect(c, rect);
    PaintGradient(c, colors, locations, rect, angle);
    CGContextRestoreGState(c);
}

void NSGradient::drawInBezierPath(const NSBezierPath* path, CGFloat angle) const
{
    CGContextRef c = CurrentPort();
    if (!c || !path || colors.empty() || !std::isfinite(angle))
        return;
    // The colours run across the path's bounding box, while the path itself is the clip, so the
    // shape shows a part of the full run.
    const NSRect rect = path->bounds();
    if (!FiniteRect(rect) || NSIsEmptyRect(rect))
        return;
    CGContextSaveGState(c);
    path->addClip();
    PaintGradient(c, colors, locations, rect, angle);
    CGContextRestoreGState(c);
}

// --- shadows and paths ----------------------------------------------------------------------------

void NSShadow::set() const
{
    // No state is saved here: the shadow applies to later drawing until the caller restores the
    // graphics state or sets another one.
    CGContextRef c = CurrentPort();
    if (!c)
        return;
    const NSColor* k = color.get();
    // Cocoa's default shadow colour is black at a third of full opacity.
    CGContextSetShadowWithColor(c, offset, blur, k ? k->redComponent() : 0, k ? k->greenComponent() : 0,
                                k ? k->blueComponent() : 0, k ? k->alphaComponent() : 1.0 / 3);
}

// Kept as a rectangle with a flag and not as segments. Code that reads the segments must therefore
// look at isRect first, as bounds and addToContext do.
NSRef<NSBezierPath> NSBezierPath::bezierPathWithRect(NSRect rect)
{
    NSRef<NSBezierPath> p = NSMake<NSBezierPath>();
    p->rect = rect;
    p->isRect = true;
    return p;
}

NSRef<NSBezierPath> NSBezierPath::bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius)
{
    NSRef<NSBezierPath> p = bezierPathWithRect(rect);
    // The radii take effect only in this rectangle form; segment paths ignore them.
    p->rx = xRadius;
    p->ry = yRadius;
    return p;
}

NSRef<NSBezierPath> NSBezierPath::bezierPath()
{
    return NSMake<NSBezierPath>();
}

void NSBezierPath::moveToPoint(NSPoint point)
{
    segments.push_back(Segment{true, point});
}

void NSBezierPath::lineToPoint(NSPoint point)
{
    segments.push_back(Segment{false, point});
}

NSRect NSBezierPath::bounds() const
{
    if (isRect)
        return rect;
    NSRect r = NSZeroRect;
    // The first point replaces the zero rectangle; a union with that would always draw in the
    // origin. Points (10, 10) and (30, 20) give a box at (10, 10) of 20 by 10.
    bool first = true;
    for (const Segment& s : segments) {
        const NSRect p{s.point, {0, 0}};
        r = first ? p : CGRectUnion(r, p);
        first = false;
    }
    return r;
}

// Only adds geometry. Callers begin a new path first, or leftovers in the context would be painted
// too, and then fill, stroke or clip.
void NSBezierPath::addToContext(CGContextRef c) const
{
    if (isRect) {
        if (FiniteRect(rect))
            CGContextAddRoundedRect(c, rect, rx, ry);
        return;
    }
    for (const Segment& s : segments) {
        // Tested before the point, since closing uses no coordinates. Points that are not finite
        // are left out and the rest of the path goes on.
        if (s.close)
            CGContextClosePath(c);
        else if (!std::isfinite(s.point.x) || !std::isfinite(s.point.y))
            continue;
        else if (s.move)
            CGContextMoveToPoint(c, s.point.x, s.point.y);
        else
            CGContextAddLineToPoint(c, s.point.x, s.point.y);
    }
}

void NSBezierPath::fill() const
{
    if (CGContextRef c = CurrentPort()) {
        CGContextBeginPath(c);
        addToContext(c);
        CGContextFillPath(c);
    }
}

void NSBezierPath::stroke() const
{
    if (CGContextRef c = CurrentPort()) {
        CGContextSaveGState(c);
        // A width of 0 is passed on; a negative or non-finite one falls back to 1. The saved state
        // keeps the width from leaking into later strokes.
        CGContextSetLineWidth(c, std::isfinite(width) && width >= 0 ? width : 1);
        CGContextBeginPath(c);
        addToContext(c);
        CGContextStrokePath(c);
        CGContextRestoreGState(c);
    }
}

// The clip stays in force after the return, so callers wrap it in a saved state as
// drawInBezierPath does.
void NSBezierPath::addClip() const
{
    if (CGContextRef c = CurrentPort()) {
        CGContextBeginPath(c);
        addToContext(c);
        CGContextClip(c);
    }
}

// --- the bell, main windows and view alpha --------------------------------------------------------

namespace {
std::atomic<NSUInteger> beeps{0};
}

void NSBeep()
{
    // Counted before the display is looked up, so the count also grows when no display can sound
    // the bell.
    beeps.fetch_add(1);
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->beep();
}

NSUInteger NSBeepCount()
{
    return beeps.load();
}

NSString* const NSWindowDidBecomeMainNotification = NSStr("NSWindowDidBecomeMainNotification").detach();
NSString* const NSWindowDidResignMainNotification = NSStr("NSWindowDidResignMainNotification").detach();

namespace {
const char viewAlphaKey = 0;
}

CGFloat NSViewAlphaValue(const NSView* view)
{
    // The cast gives null for a view with no stored number, which then reads as fully opaque.
    auto* n = dynamic_cast<NSNumber*>(objc_getAssociatedObject(view, &viewAlphaKey));
    return n ? n->doubleValue() : 1.0;
}

void NSViewSetAlphaValue(NSView* view, CGFloat alpha)
{
    if (!view || !std::isfinite(alpha))
        return;
    alpha = std::fmin(1.0, std::fmax(0.0, alpha));
    // Compared after clamping, so 1.5 on an opaque view changes nothing, and neither a store nor a
    // redraw follows.
    if (alpha == NSViewAlphaValue(view))
        return;
    // The association's reference keeps the number alive once this temporary is gone.
    objc_setAssociatedObject(view, &viewAlphaKey, NSNumber::numberWithDouble(alpha), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    view->setNeedsDisplay(true);
}
