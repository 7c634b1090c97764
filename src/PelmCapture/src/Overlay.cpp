// The message overlay and the placeholder view.
#include "PelmCapture/Overlay.h"

#include <cmath>

#include "Cocoa/NSAnimationContext.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSStringDrawing.h"
#include "VQUIKit/VQAppearance.h"

NS_IMPLEMENT_CLASS(COverlayView, NSView)
NS_IMPLEMENT_CLASS(COverlayProgressIndicator, NSView)
NS_IMPLEMENT_CLASS(COverlayTextField, NSTextField)
NS_IMPLEMENT_CLASS(COverlay, NSObject)
NS_IMPLEMENT_CLASS(CPlaceholderView, CVQView)

namespace {

const char* const InitialText = "Hello world and a long longword";
// Space around the contents and between the indicator and the text above it.
const CGFloat Margin = 15;
// The fades' property key for the animator.
const char AlphaProperty = 0;

NSRef<NSColor> Gray(CGFloat white, CGFloat alpha)
{
    return NSColor::colorWithSRGBRed(white, white, white, alpha);
}

// Without a colour the attributes serve for measuring. Text has to be measured and drawn at the
// same size, or the frame computed by updateWindowFrame would not fit it.
NSRef<NSDictionary> FontAttributes(CGFloat size, NSColor* color = nullptr)
{
    NSRef<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSFont::systemFontOfSize(size).get(), NSFontAttributeName);
    if (color)
        attributes->setObject(color, NSForegroundColorAttributeName);
    return attributes;
}

// Grows the rectangle outward to whole coordinates, so measured text is not cut: x 1.2 with width
// 3.5 runs to 4.7 and becomes x 1 with width 4.
NSRect Integral(NSRect r)
{
    const CGFloat x0 = std::floor(r.origin.x);
    const CGFloat y0 = std::floor(r.origin.y);
    const CGFloat x1 = std::ceil(r.origin.x + r.size.width);
    const CGFloat y1 = std::ceil(r.origin.y + r.size.height);
    return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}

void AnimateAlpha(NSWindow* window, CGFloat from, CGFloat to)
{
    NSAnimationContext::animate(window, &AlphaProperty, {from}, {to},
                                [](NSObject* target, const std::vector<double>& values) {
                                    static_cast<NSWindow*>(target)->setAlphaValue(values[0]);
                                });
}

}  // namespace

// --- COverlayView ---

NSColor* COverlayView::sharedColor()
{
    // Made on the first call and kept by the static pointer, so callers borrow the colour and must
    // not release it.
    static NSColor* const color = Gray(0, 0.6).detach();
    return color;
}

void COverlayView::drawRect(NSRect)
{
    NSColorSetFill(sharedColor());
    // The clip has to come before the fill, which covers the whole bounds and would otherwise
    // paint square corners.
    NSBezierPath::bezierPathWithRoundedRect(bounds(), 5, 5)->addClip();
    NSRectFill(bounds());
}

// --- COverlayProgressIndicator ---

void COverlayProgressIndicator::setProgress(float value)
{
    if (value == percent)
        return;
    // drawRect divides by 100 and takes the result as a share of the width, so the value has to
    // stay within 0 to 100.
    NSParameterAssertText(value <= 100, "progress <= 100");
    NSParameterAssertText(value >= 0, "Progress must be grater or equal to 0");
    percent = value;
    setNeedsDisplay(true);
}

void COverlayProgressIndicator::drawRect(NSRect)
{
    const NSRect b = bounds();
    NSRef<NSColor> white = Gray(1, 1);
    NSColorSetFill(white);
    NSColorSetStroke(white);
    const auto outerRadius = static_cast<float>(b.size.height / 2);
    NSRef<NSBezierPath> outer = NSBezierPath::bezierPathWithRoundedRect(b, outerRadius, outerRadius);
    // Clipped to itself, half of the 3-point line shows inside.
    outer->addClip();
    outer->setLineWidth(3);
    outer->stroke();
    // The outline shows 1.5 points inside the bounds; an inset of 3 leaves a gap of 1.5 between it
    // and the filled part.
    const NSRect inner = CGRectInset(b, 3, 3);
    NSRef<NSBezierPath> innerPath =
        NSBezierPath::bezierPathWithRoundedRect(inner, inner.size.height / 2, inner.size.height / 2);
    innerPath->addClip();
    // The width is a share of the full bounds and the inner clip trims the ends: at 50 percent of
    // a bar 100 wide, the fill reaches x 50 and shows from x 3.
    NSRectFill(NSMakeRect(b.origin.x, b.origin.y, percent / 100 * b.size.width, b.size.height));
}

// --- COverlayTextField ---

void COverlayTextField::setFontSize(CGFloat value)
{
    if (value == size)
        return;
    size = value;
    setNeedsDisplay(true);
}

void COverlayTextField::drawRect(NSRect)
{
    const NSString* value = stringValue();
    if (!value || value->length() == 0)
        return;
    NSRef<NSDictionary> attributes = FontAttributes(size, Gray(1, 1));
    const NSRect b = bounds();
    const NSRect measured = NSStringBoundingRect(value, b.size, NSStringDrawingUsesLineFragmentOrigin, attributes);
    // Centred, from the top.
    const CGFloat x = b.origin.x + (b.size.width - measured.size.width) / 2;
    // Unflipped coordinates grow upward, so the text's lower edge is needed: a view 40 high with
    // text 20 high gives y 20, and the text touches the top.
    const CGFloat y = isFlipped() ? b.origin.y : b.origin.y + b.size.height - measured.size.height;
    NSStringDrawAtPoint(value, NSMakePoint(x, y), attributes);
}

// --- COverlay ---

COverlay::COverlay()
{
    overlayWindow = NSMake<NSWindow>(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, false);
    overlayWindow->setAlphaValue(1.0);
    overlayWindow->setContentView(NSMake<COverlayView>(NSMakeRect(0, 0, 100, 100)));

    // The field has no size of its own yet; updateWindowFrame gives it one once there is a target.
    field = NSMake<COverlayTextField>(NSZeroRect);
    field->setStringValue(NSStr(InitialText));
    field->setEditable(false);
    overlayWindow->contentView()->addSubview(field);
}

COverlay::~COverlay()
{
    // The frame observer captures this object, so it has to be removed before the object goes.
    end();
}

void COverlay::beginForView(NSView* view, const NSString* value, int newStyle)
{
    // The order matters: setProgress ignores values unless the bar style is already set, and
    // attaching comes last so that the window appears with its new contents.
    setText(value);
    setProgressStyle(newStyle);
    setProgress(0);
    beginForView(view);
}

void COverlay::beginForView(NSView* view)
{
    // Attaching again to the same view changes nothing. Another view goes through end first, since
    // one target is observed at a time.
    if (view == target.get())
        return;
    if (target)
        end();
    NSParameterAssertText(view && view->window(), "view.window");
    target = NSRef<NSView>::retain(view);
    view->window()->addChildWindow(overlayWindow, NSWindowAbove);
    // The layer's views announce frame changes by notification: they lay the overlay out again.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification* note) { frameDidChange(note); }, NSViewFrameDidChangeNotification, view);
    // Needs the target set above, and runs before the window is ordered front so that it appears
    // in its place.
    updateWindowFrame();
    overlayWindow->makeKeyAndOrderFront(nullptr);
    // Starts from the present alpha, so a fade that was under way continues without a jump.
    AnimateAlpha(overlayWindow, overlayWindow->alphaValue(), 1.0);
}

void COverlay::end()
{
    if (!target)
        return;
    AnimateAlpha(overlayWindow, overlayWindow->alphaValue(), 0.0);
    // Both this and the test above read the target, so it is reset last. A second call to end
    // returns at once.
    NSNotificationCenter::defaultCenter()->removeObserver(this, NSViewFrameDidChangeNotification, target.get());
    if (NSWindow* parent = overlayWindow->parentWindow())
        parent->removeChildWindow(overlayWindow);
    overlayWindow->close();
    target.reset();
}

void COverlay::frameDidChange(NSNotification*)
{
    updateWindowFrame();
}

void COverlay::observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary*, void*)
{
    if (target && object == target.get() && keyPath && keyPath->isEqualToString(NSStr("frame")))
        updateWindowFrame();
}

NSRef<NSString> COverlay::text() const
{
    return NSRef<NSString>::retain(field->stringValue());
}

void COverlay::setText(const NSString* value)
{
    if (value == field->stringValue())
        return;
    // Only the lengths are compared: a countdown from 5 to 4 changes in place, while one from 10
    // to 9 fades in.
    const NSUInteger oldLength = field->stringValue() ? field->stringValue()->length() : 0;
    const NSUInteger newLength = value ? value->length() : 0;
    if (newLength != oldLength) {
        // A different message fades in.
        overlayWindow->setAlphaValue(0);
        AnimateAlpha(overlayWindow, 0, 1.0);
    }
    field->setStringValue(value ? value : NSStr(""));
    updateWindowFrame();
}

void COverlay::setProgressStyle(int value)
{
    if (value == style)
        return;
    // The indicator is replaced with the style, which keeps the cast in setProgress valid: with
    // PS_Bar it is a COverlayProgressIndicator. PS_None leaves no indicator.
    if (indicator) {
        indicator->removeFromSuperview();
        indicator.reset();
    }
    if (value == PS_Bar)
        indicator = createProgress();
    else if (value == PS_Spinner)
        indicator = createSpinner();
    if (indicator)
        overlayWindow->contentView()->addSubview(indicator);
    // Set before the layout, which reads the style to decide whether to leave room for an
    // indicator.
    style = value;
    updateWindowFrame();
}

void COverlay::setProgress(double value)
{
    if (value == currentProgress)
        return;
    if (style != PS_Bar)
        return;
    static_cast<COverlayProgressIndicator*>(indicator.get())->setProgress(static_cast<float>(value));
    currentProgress = value;
}

NSRef<NSView> COverlay::createProgress()
{
    return NSMake<COverlayProgressIndicator>(NSMakeRect(0, 0, 100, 18));
}

NSRef<NSView> COverlay::createSpinner()
{
    NSRef<NSProgressIndicator> spinner = NSMake<NSProgressIndicator>(NSMakeRect(0, 0, 32, 32));
    spinner->setStyle(NSProgressIndicatorSpinningStyle);
    spinner->setIndeterminate(true);
    spinner->startAnimation(nullptr);
    return spinner;
}

void COverlay::updateWindowFrame()
{
    if (!target)
        return;
    NSWindow* parent = target->window();
    if (!parent)
        return;
    // The target's own rectangle on the screen, less 10 on every side.
    const NSRect inWindow = target->convertRectToView(target->bounds(), parent->contentView());
    const NSRect r = CGRectInset(parent->convertRectToScreen(inWindow), 10, 10);

    NSSize windowSize = NSZeroSize;
    // Tries 18, 17 and 16 points and stops at the first size whose window fits. If none fits, the
    // layout for 16 stays.
    for (CGFloat size = 18; size >= 16; size -= 1) {
        NSRect textRect =
            Integral(NSStringBoundingRect(field->stringValue(), NSMakeSize(r.size.width - 15, r.size.height - 15),
                                          NSStringDrawingUsesLineFragmentOrigin, FontAttributes(size)));
        textRect.size.width += 8;
        textRect.origin = NSMakePoint(Margin, Margin);
        if (style != PS_None && indicator) {
            const NSSize is = indicator->frame().size;
            // Centres the indicator under the text: a text 132 wide and a bar 100 wide give x 16 +
            // 15 = 31. The text then moves up by the indicator's height and a margin, for a bar 18
            // high from y 15 to 48.
            indicator->setFrameOrigin(NSMakePoint((textRect.size.width - is.width) / 2 + Margin, Margin));
            textRect.origin.y += is.height + Margin;
        }
        field->setFrame(textRect);
        static_cast<COverlayTextField*>(field.get())->setFontSize(size);
        windowSize = NSMakeSize(textRect.size.width + 2 * Margin, textRect.origin.y + textRect.size.height + Margin);
        if (windowSize.width <= r.size.width && windowSize.height <= r.size.height)
            break;
    }
    // Centred across, with a third of the free height below: 300 points left over put 100 under
    // the window and 200 above it.
    const NSPoint origin = NSMakePoint(r.origin.x + (r.size.width - windowSize.width) / 2,
                                       r.origin.y + (r.size.height - windowSize.height) / 3);
    overlayWindow->setFrame(NSRect{origin, windowSize}, true);
    overlayWindow->display();
}

// --- CPlaceholderView ---

void CPlaceholderView::setImage(NSImage* value)
{
    if (value == picture.get())
        return;
    picture = NSRef<NSImage>::retain(value);
    setNeedsDisplay(true);
}

void CPlaceholderView::setText(const NSString* value)
{
    if (value == line.get())
        return;
    line = NSRef<NSString>::retain(const_cast<NSString*>(value));
    setNeedsDisplay(true);
}

// Leaves a border of 20, and 40 more at the origin side when there is text: bounds of 640 x 450
// give 600 x 410 at (20, 20), or 600 x 370 at (20, 60) with text.
NSRect CPlaceholderView::imageRect() const
{
    NSRect r = CGRectInset(bounds(), 20, 20);
    if (line && line->length() > 0) {
        r.origin.y += 40;
        r.size.height -= 40;
    }
    return r;
}

void CPlaceholderView::drawRect(NSRect dirtyRect)
{
    // The base class draws first, so that the picture and the text lie over whatever it paints.
    CVQView::drawRect(dirtyRect);
    if (picture)
        NSImage_VQUIKit::drawCenteredinRect(picture, imageRect(), NSCompositingOperationSourceOver, 1.0f);
    if (line) {
        NSRef<NSColor> lightGray = Gray(2.0 / 3.0, 1);
        NSRef<NSDictionary> attributes = FontAttributes(24, lightGray);
        // Centred in (0, 10, width, 60), from its top.
        const NSRect box = NSMakeRect(0, 10, bounds().size.width, 60);
        const NSRect measured = NSStringBoundingRect(line, NSMakeSize(box.size.width, box.size.height),
                                                     NSStringDrawingUsesLineFragmentOrigin, attributes);
        const CGFloat x = box.origin.x + (box.size.width - measured.size.width) / 2;
        const CGFloat y = isFlipped() ? box.origin.y : box.origin.y + box.size.height - measured.size.height;
        NSStringDrawAtPoint(line, NSMakePoint(x, y), attributes);
    }
}

void CPlaceholderView::mouseUp(NSEvent*)
{
    // Without an action a click does nothing, which lets the owner switch clicking off by clearing
    // the action.
    if (clickAction && clickTarget)
        clickTarget->performSelector(clickAction, this);
}
