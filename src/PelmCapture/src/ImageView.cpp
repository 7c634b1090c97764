// The scan-area view, its selection frame and size tooltip, and the pixels-to-units converter.
#include "PelmCapture/ImageView.h"

#include <cmath>
#include <cstdio>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSStringDrawing.h"
#include "Cocoa/NSWindow.h"
#include "VQUIKit/VQAppearance.h"
#include "VQUIKit/VQView.h"

namespace PelmCaptureViews {

// Shows a picture fitted into the view and lets the user move or resize a selected area with the
// mouse or the arrow keys. The area is kept in image pixels; toView maps it to the view for
// drawing and hit tests, and mouse distances are divided by scale on the way back. After a change,
// updateSelectionFrame refreshes the frame and tooltip, and reportSelectedArea propagates the new
// value. The transform must be current before the frame is updated. While a picture is set, a
// timer moves the frame's dashes.
NS_IMPLEMENT_CLASS(CSelectionFrame, NSObject)
NS_IMPLEMENT_CLASS(CSelectionSizeTooltip, NSObject)
NS_IMPLEMENT_CLASS(CPixelsToMeasurmentUnitsTransformer, NSValueTransformer)
NS_IMPLEMENT_CLASS(CImageView, NSView)

namespace {

const CGFloat ImageMargin = 20;
const CGFloat KnobHalf = 4;

NSShadow* ImageShadow()
{
    // Made at the first call and shared by all views; it is kept for the life of the process, so
    // callers must not release it.
    static NSShadow* const shadow = [] {
        NSShadow* s = new NSShadow;
        s->setShadowOffset(NSMakeSize(0, -2));
        s->setShadowBlurRadius(3);
        s->setShadowColor(NSColorWithCalibratedWhite(0, 0.5));
        return s;
    }();
    return shadow;
}

NSColor* BackgroundColor()
{
    // detach gives up the counted reference without releasing it, so the static pointer stays
    // valid after the temporary is gone.
    static NSColor* const color = NSColorWithCalibratedRGB(113.0 / 255, 117.0 / 255, 119.0 / 255, 1).detach();
    return color;
}

NSRef<NSCursor> CursorFromResource(const char* name)
{
    NSRef<NSImage> picture = NSImage_VQUIKit::imageNamed(NSStr(name), CLocalizedMessages::FrameworkBundle());
    // If the resource is not found, the size is zero and the hot spot falls at the origin;
    // otherwise it is the middle of the picture.
    const NSSize size = picture ? picture->size() : NSZeroSize;
    return NSMake<NSCursor>(picture.get(), NSMakePoint(size.width / 2, size.height / 2));
}

// Up-left to down-right diagonal, and up-right to down-left.
NSCursor* ResizeUpDownLeftRightCursor()
{
    static NSCursor* const cursor = CursorFromResource("cursor_resize_udrl").detach();
    return cursor;
}

NSCursor* ResizeUpDownRightLeftCursor()
{
    static NSCursor* const cursor = CursorFromResource("cursor_resize_udlr").detach();
    return cursor;
}

// Knob index → drag type.
const int KnobDragTypes[8] = {1, 3, 2, 6, 4, 12, 8, 9};

// "Contains" with the minimum edges in and the maximum edges out.
bool Contains(NSRect r, NSPoint p)
{
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}

}  // namespace

// --- CSelectionFrame ---

CSelectionFrame::~CSelectionFrame()
{
    // The timer's callback captures this object, and the run loop keeps the timer alive, so it has
    // to be stopped before the object goes.
    stopAnimation();
}

NSRect CSelectionFrame::rectForKnobWithCenterAt(NSPoint centre)
{
    return NSMakeRect(centre.x - KnobHalf, centre.y - KnobHalf, 2 * KnobHalf, 2 * KnobHalf);
}

NSRect CSelectionFrame::rectForKnob(int knob) const
{
    const CGFloat w = frameRect.size.width;
    const CGFloat h = frameRect.size.height;
    // Fractions of width and height for each knob, in the order of KnobDragTypes. Types are sums
    // of edge bits: 1 for the edge at the y origin, 2 for the one at the x origin, 4 for the far y
    // edge and 8 for the far x edge. Knob 3 at (0, 1) therefore has type 6, which is 2 + 4. Change
    // both tables together.
    static const double factors[8][2] = {{0.5, 0}, {0, 0}, {0, 0.5}, {0, 1}, {0.5, 1}, {1, 1}, {1, 0.5}, {1, 0}};
    NSPoint offset = NSZeroPoint;
    if (knob >= 0 && knob < 8)
        offset = NSMakePoint(factors[knob][0] * w, factors[knob][1] * h);
    return rectForKnobWithCenterAt(NSMakePoint(frameRect.origin.x + offset.x, frameRect.origin.y + offset.y));
}

void CSelectionFrame::draw()
{
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    CGContextRef port = context->graphicsPort();
    NSGraphicsContext::saveGraphicsState();
    context->setShouldAntialias(false);
    CGContextSetRGBStrokeColor(port, 1, 1, 1, 1);
    CGContextSetLineWidth(port, 1);
    // A solid white line goes down first and black dashes on top of it, so the frame can be seen
    // on both dark and light pictures.
    CGContextStrokeRect(port, frameRect);
    CGContextSetRGBStrokeColor(port, 0, 0, 0, 1);
    const CGFloat dashes[2] = {4, 4};
    CGContextSetLineDash(port, static_cast<CGFloat>(phase), dashes, 2);
    CGContextStrokeRect(port, frameRect);
    // Back to a solid line, or the knob outlines below would be dashed too.
    CGContextSetLineDash(port, 0, nullptr, 0);
    context->setShouldAntialias(true);
    CGContextBeginPath(port);
    for (int knob = 0; knob < 8; knob++)
        CGContextAddEllipseInRect(port, rectForKnob(knob));
    CGContextSetLineWidth(port, 1.2);
    NSColorSetFill(NSColorSystemBlue());
    CGContextSetRGBStrokeColor(port, 1, 1, 1, 1);
    CGContextDrawPath(port, kCGPathFillStroke);
    NSGraphicsContext::restoreGraphicsState();
}

void CSelectionFrame::startAnimation()
{
    // A second start keeps the running timer; replacing it would leave the old one firing in the
    // run loop.
    if (timer)
        return;
    timer = NSTimer::timerWithTimeInterval(0.1, true, [this](NSTimer* t) { handleAnimationTimer(t); });
    // The first step comes at once instead of after a full interval.
    timer->setFireDate(NSDate::date());
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    // A timer fires only in the modes it was added to, so without this one the dashes would stand
    // still during a modal panel.
    NSRunLoop::currentRunLoop()->addTimer(timer, NSModalPanelRunLoopMode);
}

void CSelectionFrame::stopAnimation()
{
    if (!timer)
        return;
    // Invalidating takes the timer out of the run loop; dropping our reference alone would not
    // stop it.
    timer->invalidate();
    timer.reset();
}

void CSelectionFrame::bandRects(NSRect strips[4]) const
{
    // Each edge with the knobs on it and a point of room for the line.
    const CGFloat pad = KnobHalf + 2;
    const NSRect f = frameRect;
    // pad is 6, so each strip is 12 thick and centred on its edge. The first two strips include
    // the corners, and the side strips fill the gap between them: a frame 100 high gets side
    // strips 88 high. Below a height of 12 the side strips are clamped to zero instead of going
    // negative.
    strips[0] = NSMakeRect(f.origin.x - pad, f.origin.y - pad, f.size.width + 2 * pad, 2 * pad);
    strips[1] = NSMakeRect(f.origin.x - pad, f.origin.y + f.size.height - pad, f.size.width + 2 * pad, 2 * pad);
    strips[2] = NSMakeRect(f.origin.x - pad, f.origin.y + pad, 2 * pad, std::max<CGFloat>(0, f.size.height - 2 * pad));
    strips[3] = NSMakeRect(f.origin.x + f.size.width - pad, f.origin.y + pad, 2 * pad,
                           std::max<CGFloat>(0, f.size.height - 2 * pad));
}

void CSelectionFrame::handleAnimationTimer(NSTimer*)
{
    // The dash pattern repeats after 4 + 4 points, so wrapping at 8 continues it without a jump.
    phase = (phase + 1) % 8;
    // The view clears this pointer in its destructor.
    if (!owner)
        return;
    NSRect strips[4];
    bandRects(strips);
    // A view keeps one dirty rectangle, which for four strips would be the whole frame: the strips
    // are drawn one by one instead, at once when the view is on screen.
    const bool onScreen = owner->window() && owner->window()->backingContext();
    for (const NSRect& strip : strips) {
        if (onScreen)
            owner->displayRect(strip);
        else
            owner->setNeedsDisplayInRect(strip);
    }
}

// --- CSelectionSizeTooltip ---

NSRef<NSString> CSelectionSizeTooltip::text() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.2f x %0.2f", value.width, value.height);
    return NSStr(buffer);
}

NSPoint CSelectionSizeTooltip::originForFrame(NSRect frame, NSRect bounds, NSPoint basePoint)
{
    NSPoint p = basePoint;
    const CGFloat maxX = bounds.origin.x + bounds.size.width;
    const CGFloat maxY = bounds.origin.y + bounds.size.height;
    // The far edges are handled before the near ones, so a box larger than the bounds ends up at
    // their origin. With bounds from 0 to 100, a box 30 wide placed at 90 would reach 120 and is
    // moved to 70.
    if (p.x + frame.size.width > maxX)
        p.x = maxX - frame.size.width;
    if (p.y + frame.size.height > maxY)
        p.y = maxY - frame.size.height;
    if (p.x < bounds.origin.x)
        p.x = bounds.origin.x;
    if (p.y < bounds.origin.y)
        p.y = bounds.origin.y;
    return p;
}

namespace {

NSRef<NSDictionary> TooltipAttributes()
{
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSFont::systemFontOfSize(9.5).get(), NSFontAttributeName);
    attributes->setObject(NSColorSystemWhite().get(), NSForegroundColorAttributeName);
    return attributes;
}

}  // namespace

NSRect CSelectionSizeTooltip::boxForPoint(NSPoint point, NSRect bounds) const
{
    const NSSize textSize = NSStringSizeWithAttributes(text(), TooltipAttributes());
    // The extra 10 and 4 are the padding on both sides together; drawAtPoint puts the text at half
    // of each, 5 and 2, and has to follow if these change.
    NSRect box = NSMakeRect(0, 0, textSize.width + 10, textSize.height + 4);
    box.origin = originForFrame(box, bounds, NSMakePoint(point.x + 3, point.y + 5));
    return box;
}

void CSelectionSizeTooltip::drawAtPoint(NSPoint point, NSRect bounds) const
{
    const NSRect box = boxForPoint(point, bounds);
    NSGraphicsContext::saveGraphicsState();
    NSColorSetFill(NSColorWithCalibratedWhite(0, 0.7));
    NSBezierPath::bezierPathWithRoundedRect(box, 3, 3)->fill();
    NSStringDrawAtPoint(text(), NSMakePoint(box.origin.x + 5, box.origin.y + 2), TooltipAttributes());
    NSGraphicsContext::restoreGraphicsState();
}

// --- CPixelsToMeasurmentUnitsTransformer ---

NSRef<NSObject> CPixelsToMeasurmentUnitsTransformer::transformedValue(NSObject* value) const
{
    auto* number = dynamic_cast<NSNumber*>(value);
    if (!number)
        return nullptr;
    // Pixels over dots per inch give inches, and unit 1 turns them into centimetres: 600 pixels at
    // 300 dpi are 2 inches, or 5.08 cm.
    double length = number->doubleValue() / double(imageDPIValue);
    if (unitValue == 1)
        length *= 2.54;
    return NSNumber::numberWithFloat(static_cast<float>(length));
}

NSRef<NSObject> CPixelsToMeasurmentUnitsTransformer::reverseTransformedValue(NSObject* value) const
{
    auto* number = dynamic_cast<NSNumber*>(value);
    if (!number)
        return nullptr;
    // The exact reverse order of the forward conversion: 5.08 cm at 300 dpi gives 1524, and
    // divided by 2.54 that is 600 pixels.
    double pixels = number->doubleValue() * double(imageDPIValue);
    if (unitValue == 1)
        pixels /= 2.54;
    return NSNumber::numberWithFloat(static_cast<float>(pixels));
}

// --- CImageView ---

CImageView::CImageView(NSRect frame) : NSView(frame)
{
    frameDrawer = NSMake<CSelectionFrame>(this);
    tooltip = NSMake<CSelectionSizeTooltip>();
    isEnabled = true;
}

CImageView::~CImageView()
{
    // The frame object is counted and may outlive the view if someone else holds it, so it loses
    // both its timer and its pointer to the view.
    frameDrawer->stopAnimation();
    frameDrawer->setView(nullptr);
}

NSCursor* CImageView::cursorForDragType(int type)
{
    // Opposite edges share a cursor, and so do opposite corners: 3 and 12 lie on one diagonal, 6
    // and 9 on the other. A type without a cursor gives null, and setCursorForDragType then leaves
    // the current cursor alone.
    switch (type) {
    case 1:
    case 4:
        return NSCursor::resizeUpDownCursor();
    case 2:
    case 8:
        return NSCursor::resizeLeftRightCursor();
    case 3:
    case 12:
        return ResizeUpDownLeftRightCursor();
    case 6:
    case 9:
        return ResizeUpDownRightLeftCursor();
    case 15:
        return NSCursor::closedHandCursor();
    default:
        return nullptr;
    }
}

void CImageView::setCursorForDragType(int type)
{
    if (NSCursor* cursor = cursorForDragType(type))
        cursor->set();
}

void CImageView::setImage(NSImage* value)
{
    if (value == picture.get())
        return;
    // Stopped for a null picture as well, where nothing below starts it again.
    frameDrawer->stopAnimation();
    picture = NSRef<NSImage>::retain(value);
    if (picture) {
        // The selection frame is computed through toView, so the transform for the new picture
        // size has to come first.
        updateDrawingTransform();
        updateSelectionFrame();
        frameDrawer->startAnimation();
    }
    setNeedsDisplay(true);
}

void CImageView::setEnabled(bool value)
{
    isEnabled = value;
    // Ends a drag in progress: mouseDragged ignores further events once the type is 0.
    if (!value)
        dragType = 0;
    if (window())
        window()->invalidateCursorRectsForView(this);
}

void CImageView::setValueTransformerForTooltip(NSValueTransformer* value)
{
    tooltipTransformer = NSRef<NSValueTransformer>::retain(value);
    updateSelectionTooltip();
}

void CImageView::setSelectedArea(NSRect value)
{
    // Also breaks a loop: an observer that answers the report by setting the same area again stops
    // here.
    if (NSEqualRects(value, area))
        return;
    area = value;
    if (picture) {
        // On each axis the size is cut before the origin is shifted, so the shift cannot take the
        // origin below 0. In an image 100 wide, an area at 80 with width 40 ends at 120 and is
        // moved to 60. Without a picture there are no limits to apply.
        const NSSize is = picture->size();
        if (area.size.width > is.width)
            area.size.width = is.width;
        if (area.origin.x + area.size.width > is.width)
            area.origin.x -= area.origin.x + area.size.width - is.width;
        if (area.size.height > is.height)
            area.size.height = is.height;
        if (area.origin.y + area.size.height > is.height)
            area.origin.y -= area.origin.y + area.size.height - is.height;
    }
    updateSelectionFrame();
    reportSelectedArea();
}

void CImageView::reportSelectedArea()
{
    NSObject_VQUIKit::propagateValue(this, NSValue::valueWithRect(area), NSStr("selectedArea"));
}

NSRef<NSObject> CImageView::valueForKey(const NSString* key) const
{
    if (key->isEqualToString(NSStr("selectedArea")))
        return NSValue::valueWithRect(area);
    if (key->isEqualToString(NSStr("enabled")))
        return NSNumber::numberWithBool(isEnabled);
    if (key->isEqualToString(NSStr("image")))
        return picture;
    return NSView::valueForKey(key);
}

void CImageView::setValueForKey(NSObject* value, const NSString* key)
{
    if (key->isEqualToString(NSStr("selectedArea"))) {
        // An object that is not an NSValue leaves the area as it was.
        if (auto* rect = dynamic_cast<NSValue*>(value))
            setSelectedArea(rect->rectValue());
        return;
    }
    if (key->isEqualToString(NSStr("enabled"))) {
        auto* number = dynamic_cast<NSNumber*>(value);
        // Null or a non-number counts as false and disables the view.
        setEnabled(number && number->boolValue());
        return;
    }
    if (key->isEqualToString(NSStr("image"))) {
        // Null or an object of another class removes the current picture.
        setImage(dynamic_cast<NSImage*>(value));
        return;
    }
    NSView::setValueForKey(value, key);
}

void CImageView::setFrame(NSRect frame)
{
    NSView::setFrame(frame);
    // Scale and offsets depend on the bounds, so they are renewed after the resize and before the
    // frame that uses them.
    updateDrawingTransform();
    updateSelectionFrame();
}

void CImageView::updateDrawingTransform()
{
    if (!picture)
        return;
    const NSSize is = picture->size();
    const NSRect b = bounds();
    const CGFloat w = b.size.width - 2 * ImageMargin;
    const CGFloat h = b.size.height - 2 * ImageMargin;
    // The picture is shrunk to fit but not enlarged, with the smaller factor used for both axes to
    // keep its proportions. In a view of 440 by 340 the room inside the margins is 400 by 300; a
    // picture of 800 by 300 gets scale 0.5 and is drawn 400 by 150, at x 20 and y 95, which
    // centres it.
    const double sx = is.width > w ? w / is.width : 1;
    const double sy = is.height > h ? h / is.height : 1;
    scale = std::min(sx, sy);
    const double tx = (w - is.width * scale) / 2 + ImageMargin;
    const double ty = (h - is.height * scale) / 2 + ImageMargin;
    toView = CGAffineTransformMake(scale, 0, 0, scale, tx, ty);
    toImage = CGAffineTransformInvert(toView);
    imageRect = CGRectApplyAffineTransform(NSMakeRect(0, 0, is.width, is.height), toView);
}

void CImageView::updateSelectionTooltip()
{
    // Without a transformer the tooltip shows the size in pixels. With one, each side is converted
    // separately, and a result that is not a number counts as 0.
    NSSize size = area.size;
    if (tooltipTransformer) {
        auto lengthOf = [this](CGFloat pixels) {
            NSRef<NSObject> v = tooltipTransformer->transformedValue(NSNumber::numberWithFloat(static_cast<float>(pixels)));
            auto* number = dynamic_cast<NSNumber*>(v.get());
            return number ? CGFloat(number->floatValue()) : CGFloat(0);
        };
        size = NSMakeSize(lengthOf(area.size.width), lengthOf(area.size.height));
    }
    tooltip->setSize(size);
}

void CImageView::updateSelectionFrame()
{
    frameDrawer->setFrame(CGRectApplyAffineTransform(area, toView));
    updateSelectionTooltip();
    // The cursor areas follow the knobs, so they are out of date as soon as the frame moves.
    if (window())
        window()->invalidateCursorRectsForView(this);
    setNeedsDisplay(true);
}

void CImageView::drawRect(NSRect dirtyRect)
{
    NSColorSetFill(BackgroundColor());
    NSRectFill(dirtyRect);
    if (!picture)
        return;
    NSGraphicsContext::saveGraphicsState();
    ImageShadow()->set();
    NSColorSetFill(NSColorSystemWhite());
    // This rectangle is there to cast the shadow. The saved state is restored right after it, so
    // the image and the selection frame are drawn without one.
    NSRectFillUsingOperation(imageRect, NSCompositingOperationSourceOver);
    NSGraphicsContext::restoreGraphicsState();

    // Only the dirty part of the image: the source is the dirty rectangle in image pixels (y down),
    // which the image's own coordinates count from its bottom.
    const NSRect part = NSIntersectionRect(dirtyRect, imageRect);
    if (!NSIsEmptyRect(part)) {
        const NSRect source = CGRectApplyAffineTransform(part, toImage);
        const NSSize is = picture->size();
        // For a picture 300 high, a source part at y 10 with height 50 starts at 300 - 10 - 50 =
        // 240 when counted from the bottom.
        const NSRect from =
            NSMakeRect(source.origin.x, is.height - source.origin.y - source.size.height, source.size.width, source.size.height);
        picture->drawInRect(part, from, NSCompositingOperationCopy, 1.0, true, nullptr);
    }
    frameDrawer->draw();
    // The size changes only while an edge or corner is dragged, so a move shows no tooltip.
    if (dragType != 0 && dragType != DragMove && window()) {
        const NSPoint inWindow = window()->mouseLocationOutsideOfEventStream();
        tooltip->drawAtPoint(convertPointFromView(inWindow, nullptr), imageRect);
    }
}

int CImageView::dragTypeForPoint(NSPoint point) const
{
    // Knobs are tested before the frame because they overlap its inside; otherwise a press on that
    // part would start a move. Where knobs of a small frame overlap each other, the lowest index
    // wins.
    for (int knob = 0; knob < 8; knob++)
        if (Contains(frameDrawer->rectForKnob(knob), point))
            return KnobDragTypes[knob];
    if (Contains(frameDrawer->frame(), point))
        return DragMove;
    return 0;
}

void CImageView::mouseDown(NSEvent* event)
{
    if (!isEnabled || !picture)
        return;
    const NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    dragType = dragTypeForPoint(point);
    if (dragType != 0) {
        setCursorForDragType(dragType);
        // mouseDragged works from this point and area for the whole drag.
        initialDragLocation = point;
        initialSelectedArea = area;
    }
    // Keeps the cursor areas from changing the drag cursor as the pointer crosses them, until
    // mouseUp enables them again.
    if (window())
        window()->disableCursorRects();
    updateSelectionFrame();
}

void CImageView::mouseDragged(NSEvent* event)
{
    if (dragType == 0)
        return;
    const NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    // View points become image pixels here: at scale 0.5, a move of 10 points is 20 pixels.
    const double dx = (point.x - initialDragLocation.x) / scale;
    const double dy = (point.y - initialDragLocation.y) / scale;
    // Each event starts again from the area at the press and applies the whole distance. Limits
    // hit on the way therefore leave no trace, and the edge meets the pointer again when it comes
    // back.
    area = initialSelectedArea;
    if (dragType == DragMove) {
        moveSelectedAreaBy(dx, dy);
    } else {
        // The two axes are handled independently, so a corner changes both: type 6 moves the left
        // edge by dx and the bottom edge by dy.
        if (dragType & DragLeft)
            resizeSelectedAreaLeftBy(dx);
        else if (dragType & DragRight)
            resizeSelectedAreaRightBy(dx);
        if (dragType & DragTop)
            resizeSelectedAreaTopBy(dy);
        else if (dragType & DragBottom)
            resizeSelectedAreaBottomBy(dy);
    }
    updateSelectionFrame();
    reportSelectedArea();
    setCursorForDragType(dragType);
}

void CImageView::mouseUp(NSEvent*)
{
    // Cleared before the cursor areas are rebuilt, because resetCursorRects adds none during a
    // drag.
    dragType = 0;
    if (window()) {
        window()->enableCursorRects();
        window()->invalidateCursorRectsForView(this);
    }
    // Redraws without the size tooltip.
    setNeedsDisplay(true);
}

NSMenu* CImageView::menuForEvent(NSEvent* event) const
{
    if (!isEnabled)
        return nullptr;
    const NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    // Over the margin around the picture there is no menu.
    return NSPointInRect(point, imageRect) ? contextMenu.get() : nullptr;
}

void CImageView::moveSelectedAreaBy(double dx, double dy)
{
    const NSSize is = picture ? picture->size() : NSZeroSize;
    area.origin.x += dx;
    area.origin.y += dy;
    // The far limit comes before the near one, so an area larger than the image settles at 0. Only
    // the origin changes here; the size is kept.
    if (area.origin.x + area.size.width > is.width)
        area.origin.x = is.width - area.size.width;
    if (area.origin.x < 0)
        area.origin.x = 0;
    if (area.origin.y + area.size.height > is.height)
        area.origin.y = is.height - area.size.height;
    if (area.origin.y < 0)
        area.origin.y = 0;
}

namespace {

// One side of the area moved along its axis: the near edge (origin) stops at 0, the far edge at the
// image's extent, and the length never drops below the minimum (the moved edge gives way).
void MoveNearEdge(CGFloat& origin, CGFloat& length, CGFloat minimum, double d)
{
    origin += d;
    length -= d;
    // What sticks out past 0 is taken off the length, so the far edge stays put: origin 10 and
    // length 50 moved by -15 give -5 and 65, then 0 and 60, still ending at 60.
    if (origin < 0) {
        length += origin;
        origin = 0;
    }
    if (length < minimum) {
        // The difference is negative and pulls the origin back: with a minimum of 20, the same
        // side moved by 45 gives 55 and 5, then 40 and 20, again ending at 60.
        origin += length - minimum;
        length = minimum;
    }
}

void MoveFarEdge(CGFloat origin, CGFloat& length, CGFloat extent, CGFloat minimum, double d)
{
    length += d;
    // From origin 10 in an extent of 100, the length stops at 90 however far the pointer goes.
    if (origin + length > extent)
        length = extent - origin;
    if (length < minimum)
        length = minimum;
}

}  // namespace

void CImageView::resizeSelectedAreaTopBy(double d)
{
    MoveNearEdge(area.origin.y, area.size.height, minSize.height, d);
}

void CImageView::resizeSelectedAreaLeftBy(double d)
{
    MoveNearEdge(area.origin.x, area.size.width, minSize.width, d);
}

void CImageView::resizeSelectedAreaBottomBy(double d)
{
    MoveFarEdge(area.origin.y, area.size.height, picture ? picture->size().height : 0, minSize.height, d);
}

void CImageView::resizeSelectedAreaRightBy(double d)
{
    MoveFarEdge(area.origin.x, area.size.width, picture ? picture->size().width : 0, minSize.width, d);
}

void CImageView::keyDown(NSEvent* event)
{
    NSString* characters = event->charactersIgnoringModifiers();
    if (!characters || characters->length() == 0) {
        NSView::keyDown(event);
        return;
    }
    // One point on screen for each key press, whatever the zoom: at scale 0.5 that is 2 image
    // pixels.
    const double step = 1 / scale;
    switch (characters->characterAtIndex(0)) {
    // Cocoa reports the arrow keys as the characters 0xF700 to 0xF703, for up, down, left and
    // right. Up subtracts from y because image pixels count downwards.
    case 0xF700:
        moveSelectedAreaBy(0, -step);
        break;
    case 0xF701:
        moveSelectedAreaBy(0, step);
        break;
    case 0xF702:
        moveSelectedAreaBy(-step, 0);
        break;
    case 0xF703:
        moveSelectedAreaBy(step, 0);
        break;
    default:
        // Other keys go on to the base class, and the return skips the update below since the area
        // has not changed.
        NSView::keyDown(event);
        return;
    }
    updateSelectionFrame();
    reportSelectedArea();
}

void CImageView::selectAll(NSObject*)
{
    // Going through setSelectedArea also updates the frame and reports the area, unless the whole
    // picture was already selected.
    if (picture)
        setSelectedArea(NSMakeRect(0, 0, picture->size().width, picture->size().height));
}

void CImageView::resetCursorRects()
{
    NSView::resetCursorRects();
    if (!isEnabled || dragType != 0 || !picture)
        return;
    // Uses the same rectangles and types as dragTypeForPoint, so the cursor over a knob matches
    // the drag that a press there starts.
    for (int knob = 0; knob < 8; knob++)
        addCursorRect(frameDrawer->rectForKnob(knob), cursorForDragType(KnobDragTypes[knob]));
    addCursorRect(frameDrawer->frame(), NSCursor::openHandCursor());
}

}  // namespace PelmCaptureViews
