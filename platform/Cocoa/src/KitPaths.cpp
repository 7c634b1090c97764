// Rectangles appended to paths, the named blue and the colour choosers' alpha switch.
#include <atomic>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSColor.h"
#include "Cocoa/NSKitSupport.h"
#include "PObj/Base.h"

void NSBezierPath::appendBezierPathWithRect(NSRect rect)
{
    if (isRect) {
        if (rx != 0 || ry != 0)
            POBJ_INTERNAL_ERROR();  // a rounded rectangle has no segments to add to
        isRect = false;
        const NSRect first = rect;
        rect = this->rect;
        this->rect = NSZeroRect;
        appendBezierPathWithRect(rect);
        rect = first;
    }
    const NSRect r = CGRectStandardize(rect);
    moveToPoint(r.origin);
    lineToPoint(NSMakePoint(r.origin.x + r.size.width, r.origin.y));
    lineToPoint(NSMakePoint(r.origin.x + r.size.width, r.origin.y + r.size.height));
    lineToPoint(NSMakePoint(r.origin.x, r.origin.y + r.size.height));
    closePath();
}

void NSBezierPath::closePath()
{
    // The segment carries the subpath's start, so the bounds stay those of the drawn points.
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        if (s->move && !s->close) {
            segments.push_back(Segment{false, s->point, true});
            return;
        }
}

NSRef<NSColor> NSColor::blueColor()
{
    return colorWithSRGBRed(0, 0, 1, 1);
}

namespace {
std::atomic<bool> noAlpha{false};
}

void NSColor::setIgnoresAlpha(bool on)
{
    noAlpha = on;
}

bool NSColor::ignoresAlpha()
{
    return noAlpha;
}
