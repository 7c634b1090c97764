// The appearance of a view and the kit's drawing, layout and animation categories.
#include "VQUIKit/VQAppearance.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGKitDrawing.h"

// Paints a view's background, noise and borders, and keeps the view's layout constraints in step
// with the border widths. Widths are added to the constants of edge constraints, so a width change
// first takes the old widths out and then puts the new ones in, with constraintsOffset recording
// which state holds. Constraints added through NSView_VQUIKit::addConstraint() pass through the
// appearance first and get their width there. Drawing goes background, noise, borders, in paler
// colours when the view is outside the main window and mainWindowHandled is set. The category
// helpers supply the gradients, pale colours, image fitting, animation groups and shadows.
NS_IMPLEMENT_CLASS(CVQAppearance, NSObject)

namespace {
// Only the address matters: it is the key of the associated view, and the value is not read.
const char appearanceViewKey = 0;

CGContextRef Port()
{
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    return g ? g->graphicsPort() : nullptr;
}

bool FiniteNonNegative(CGFloat v)
{
    return std::isfinite(v) && v >= 0;
}
}  // namespace

CVQAppearance::CVQAppearance(NSView* view)
{
    setView(view);
}

NSView* CVQAppearance::view() const
{
    return static_cast<NSView*>(objc_getAssociatedObject(this, &appearanceViewKey));
}

void CVQAppearance::setView(NSView* v)
{
    // ASSIGN takes no reference, so the appearance does not keep its view alive. Whoever owns the
    // view has to clear or replace this pointer before the view goes away.
    objc_setAssociatedObject(this, &appearanceViewKey, v, OBJC_ASSOCIATION_ASSIGN);
}

void CVQAppearance::setNoise(CGFloat v)
{
    NSParameterAssertText(std::isfinite(v), "isfinite(noise)");
    noiseOpacity = v;
}

// The colours come in the order top, left, bottom, right, while setBorderWidthTop() takes its
// widths as top, right, bottom, left.
void CVQAppearance::setBorderColorTop(NSColor* top, NSColor* left, NSColor* bottom, NSColor* right)
{
    setBorderColorTop(top);
    setBorderColorLeft(left);
    setBorderColorBottom(bottom);
    setBorderColorRight(right);
}

void CVQAppearance::setBorderWidthTop(CGFloat top, CGFloat right, CGFloat bottom, CGFloat left)
{
    NSParameterAssertText(FiniteNonNegative(top) && FiniteNonNegative(right) && FiniteNonNegative(bottom) &&
                              FiniteNonNegative(left),
                          "border widths are finite and not negative");
    // All four widths change between one reset pair, so the constraints are adjusted once for the
    // whole set. The slots are 0 top, 1 left, 2 bottom, 3 right, the same as for the colours.
    updateViewConstraintsReset(true);
    widths[0] = top;
    widths[3] = right;
    widths[2] = bottom;
    widths[1] = left;
    updateViewConstraintsReset(false);
}

void CVQAppearance::setOneWidth(int index, CGFloat width)
{
    // An unchanged width causes no new layout. NaN compares unequal even to itself, so it gets
    // past this test and is caught by the assertion.
    if (widths[index] == width)
        return;
    NSParameterAssertText(FiniteNonNegative(width), "border width is finite and not negative");
    updateViewConstraintsReset(true);
    widths[index] = width;
    updateViewConstraintsReset(false);
}

// --- constraints ----------------------------------------------------------------------------------

void CVQAppearance::updateConstraint(NSLayoutConstraint* constraint, bool reset)
{
    CGFloat width;
    // The edge is chosen by the constraint's first attribute alone. Widths, heights, centres and
    // other attributes keep their constants.
    switch (constraint->firstAttribute()) {
    case NSLayoutAttributeLeading: width = borderWidthLeft(); break;
    case NSLayoutAttributeTrailing: width = borderWidthRight(); break;
    case NSLayoutAttributeTop: width = borderWidthTop(); break;
    case NSLayoutAttributeBottom: width = borderWidthBottom(); break;
    default: return;
    }
    constraint->setConstant(constraint->constant() + (reset ? -width : width));
}

// Runs before the constraint is in the view, so the pass over the view's constraints cannot have
// reached it yet. The width is added here, which lets a later reset subtract it like the others.
void CVQAppearance::viewWillAddConstraint(NSLayoutConstraint* constraint)
{
    NSView* v = view();
    if (constraint && v && (constraint->firstItem() == v || constraint->secondItem() == v))
        updateConstraint(constraint, false);
    constraintsOffset = true;
}

// constraintsOffset tells whether the constants hold the border widths right now. A call with true
// takes the widths out, one with false puts them in, and a call that would repeat the present
// state does nothing, so no width is counted twice. With a constant of 10 that includes a left
// width of 2, a change to 5 goes 10 - 2 = 8, then 8 + 5 = 13.
void CVQAppearance::updateViewConstraintsReset(bool reset)
{
    if (reset != constraintsOffset)
        return;
    if (NSView* v = view()) {
        for (NSLayoutConstraint* c : NSViewConstraints(v))
            if (c->firstItem() == v || c->secondItem() == v)
                updateConstraint(c, reset);
        NSViewSetNeedsLayout(v, true);
    }
    constraintsOffset = !reset;
}

// --- drawing --------------------------------------------------------------------------------------

bool CVQAppearance::isPale() const
{
    if (!mainWindowHandled)
        return false;
    NSView* v = view();
    // A view that carries an appearance answers for itself; for other views the window is asked. A
    // view without a window counts as outside the main window and is drawn pale.
    if (const auto* carrier = dynamic_cast<const VQAppearanceCarrier*>(v))
        return !carrier->isInMainWindow();
    return !NSView_VQUIKit::isInMainWindow(v);
}

void CVQAppearance::drawWithFrame(NSRect frame, NSRect dirtyRect)
{
    NSParameterAssertText(view() != nullptr, "self.view");
    NSGraphicsContext::saveGraphicsState();
    // The borders come second because the background covers the whole frame and would paint over
    // them.
    drawBackgroundWithFrame(frame, view(), dirtyRect);
    drawBorderWithFrame(frame);
    NSGraphicsContext::restoreGraphicsState();
}

void CVQAppearance::drawBackgroundWithFrame(NSRect frame, NSView* inView, NSRect dirtyRect)
{
    const bool pale = isPale();
    // The first one set wins: colour, then gradient, then image. The colour fills just the dirty
    // rectangle, whereas gradient and image are laid out over the full frame, since their look
    // depends on its size.
    if (color) {
        NSGraphicsContext::saveGraphicsState();
        if (CGContextRef c = Port(); c && inView) {
            const NSRect inWindow = inView->convertRectToView(frame, nullptr);
            // A pattern colour is tiled from the phase, not from the view. Tying the phase to the
            // frame's top left corner in window coordinates makes the pattern move with the view.
            // The phase belongs to the graphics state, hence the save and restore around it.
            CGContextSetPatternPhase(c, CGSize{CGRectGetMinX(inWindow), CGRectGetMaxY(inWindow)});
        }
        NSColorSetFill(pale ? NSColor_VQUIKit::desaturatedColor(color).get() : color.get());
        NSRectFillUsingOperation(dirtyRect, NSCompositingOperationSourceOver);
        NSGraphicsContext::restoreGraphicsState();
    } else if (gradient) {
        (pale ? NSGradient_VQUIKit::desaturatedGradient(gradient) : gradient)->drawInRect(frame, angle);
    } else if (image) {
        image->drawInRect(frame, NSZeroRect, NSCompositingOperationSourceOver, 1.0, true, nullptr);
    }
    if (noiseOpacity > 0)
        drawNoiseWithOpacity(noiseOpacity, inView);
}

void CVQAppearance::drawBorderWithFrame(NSRect frame)
{
    const bool pale = isPale();
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    struct Border {
        CGFloat width;
        NSColor* color;
        NSRect rect;
    };
    // The origin is at the bottom left, so the top border starts at y + h - width: a frame of 100
    // by 50 at 0, 0 with a top width of 2 gives the strip 0, 48, 100, 2. Strips overlap in the
    // corners and are painted in this order, so the right border covers the top one and the left
    // border covers both top and bottom.
    const Border borders[] = {
        {widths[0], borderColors[0].get(), NSMakeRect(x, y + h - widths[0], w, widths[0])},
        {widths[3], borderColors[3].get(), NSMakeRect(x + w - widths[3], y, widths[3], h)},
        {widths[2], borderColors[2].get(), NSMakeRect(x, y, w, widths[2])},
        {widths[1], borderColors[1].get(), NSMakeRect(x, y, widths[1], h)},
    };
    for (const Border& b : borders) {
        // Written as a negation so that a NaN width is skipped along with zero.
        if (!(b.width > 0) || !b.color)
            continue;
        NSColorSetFill(pale ? NSColor_VQUIKit::desaturatedColor(b.color).get() : b.color);
        NSRectFillUsingOperation(b.rect, NSCompositingOperationSourceOver);
    }
}

// Built once and reused for every draw. The fixed seed gives the same grain in each run, so the
// texture does not flicker between redraws or differ between views.
CGImageRef CVQAppearance::noiseImage()
{
    static CGImageRef image = [] {
        // The kit's own generator (the classic linear congruential one), seeded with 120; each
        // pixel is the low byte of one result.
        unsigned long state = 120;
        auto next = [&state] {
            state = state * 1103515245ul + 12345ul;
            // Takes bits 16 to 30 of the state, which come out the same for a 32-bit and a 64-bit
            // unsigned long. The first result is 21748, whose low byte makes the first pixel 244.
            return static_cast<unsigned>((state / 65536ul) % 32768ul);
        };
        std::vector<unsigned char> bytes(124 * 124);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(next() & 0xFF);
        return CGImageCreateGray(bytes.data(), 124, 124);
    }();
    return image;
}

// The tiles fill the current clip area, not a given frame, so the caller's clip decides how far
// the noise reaches.
void CVQAppearance::drawNoiseWithOpacity(CGFloat opacity, NSView* inView)
{
    CGContextRef c = Port();
    if (!c || !std::isfinite(opacity))
        return;
    CGContextSaveGState(c);
    CGContextSetAlpha(c, opacity);
    // Screen blending can only lighten: black noise pixels leave the background as it is.
    CGContextSetBlendMode(c, kCGBlendModeScreen);
    if (inView && inView->window()) {
        const CGFloat scale = inView->window()->backingScaleFactor();
        // Shrinks the tile so that one noise pixel covers one device pixel. At a scale of 2 the
        // 124-pixel tile spans 62 points. The test keeps a zero or non-finite scale from reaching
        // the division.
        if (scale > 0 && std::isfinite(scale))
            CGContextScaleCTM(c, 1 / scale, 1 / scale);
    }
    CGContextDrawTiledImage(c, CGRectMake(0, 0, 124, 124), noiseImage());
    CGContextRestoreGState(c);
}

// --- NSGradient, NSColor, NSImage -----------------------------------------------------------------

namespace {
// Takes components from 0 to 255 and divides them down to the 0 to 1 range that the colour call
// expects; alpha is already in that range.
NSRef<NSGradient> TwoStops(double r1, double g1, double b1, double r2, double g2, double b2, CGFloat alpha)
{
    return NSGradient::gradientWithColors({NSColorWithCalibratedRGB(r1 / 255, g1 / 255, b1 / 255, alpha),
                                           NSColorWithCalibratedRGB(r2 / 255, g2 / 255, b2 / 255, alpha)});
}
}  // namespace

NSRef<NSGradient> NSGradient_VQUIKit::sourceListGradientWithAlphaComponent(CGFloat a)
{
    return TwoStops(225, 230, 236, 198, 207, 217, a);
}

NSRef<NSGradient> NSGradient_VQUIKit::glassGradientWithAlphaComponent(CGFloat a)
{
    // Two stops share location 0.5, which makes a hard edge in the middle: 240 above it in the
    // list meets 233 without a blend, as on a glass button.
    return NSGradient::gradientWithColorsAtLocations(
        {NSColorWithCalibratedWhite(1.0, a), NSColorWithCalibratedWhite(1.0, a), NSColorWithCalibratedWhite(240.0 / 255, a),
         NSColorWithCalibratedWhite(233.0 / 255, a), NSColorWithCalibratedWhite(234.0 / 255, a),
         NSColorWithCalibratedWhite(239.0 / 255, a)},
        {0.0, 0.2, 0.5, 0.5, 0.8, 1.0});
}

NSRef<NSGradient> NSGradient_VQUIKit::highlightGradientWithAlphaComponent(CGFloat a)
{
    return TwoStops(87, 158, 221, 43, 113, 200, a);
}

NSRef<NSGradient> NSGradient_VQUIKit::innerHighlightGradientWithAlphaComponent(CGFloat a)
{
    return highlightGradientWithAlphaComponent(a);
}

NSRef<NSGradient> NSGradient_VQUIKit::outerHighlightGradientWithAlphaComponent(CGFloat a)
{
    return TwoStops(84, 146, 202, 40, 101, 181, a);
}

NSRef<NSGradient> NSGradient_VQUIKit::grayGradientWithAlphaComponent(CGFloat a)
{
    return TwoStops(209, 209, 209, 174, 174, 174, a);
}

// Rebuilds the gradient from its colours alone. The stop locations are not read, so the new stops
// are spaced evenly. A null gradient contributes no colours.
NSRef<NSGradient> NSGradient_VQUIKit::desaturatedGradient(const NSGradient* gradient)
{
    std::vector<NSRef<NSColor>> colors;
    for (NSInteger i = 0; gradient && i < gradient->numberOfColorStops(); ++i) {
        NSRef<NSColor> c;
        gradient->getColor(&c, nullptr, i);
        colors.push_back(NSColor_VQUIKit::desaturatedColor(c));
    }
    return NSGradient::gradientWithColors(colors);
}

NSRef<NSColor> NSColor_VQUIKit::desaturatedColor(const NSColor* color)
{
    // Converting to gray drops the hue, and blending halfway to the highlight colour then lowers
    // the contrast.
    return NSColorHighlightWithLevel(NSColorToDeviceGray(color), 0.5);
}

void NSColor_VQUIKit::drawPixelThickLineFrom(const NSColor* color, NSPoint from, NSPoint to)
{
    CGContextRef c = Port();
    if (!c || !color)
        return;
    NSGraphicsContext::saveGraphicsState();
    CGContextSetShouldAntialias(c, false);
    NSColorSetStroke(color);
    NSRef<NSBezierPath> path = NSBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    // Width 0 asks for the thinnest line the device can draw. With antialiasing off, it stays one
    // pixel wide at any scale and is not smeared over two.
    path->setLineWidth(0);
    path->stroke();
    NSGraphicsContext::restoreGraphicsState();
}

NSRef<NSImage> NSImage_VQUIKit::imageNamed(const NSString* name, NSBundle* bundle)
{
    if (!name)
        return nullptr;
    NSBundle* from = bundle ? bundle : NSBundle::mainBundle();
    // The order is the preference. A file that is found but cannot be decoded does not end the
    // search; the next type is tried with a new image object.
    for (const char* type : {"png", "tiff", "tif", "pdf"}) {
        NSRef<NSString> path = from->pathForResource(name, NSStr(type));
        if (!path)
            continue;
        std::ifstream in(path->UTF8String(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        NSRef<NSData> data = NSData::dataWithBytes(bytes.data(), bytes.size());
        NSRef<NSImage> image = NSMake<NSImage>();
        if (data && image->initWithData(data))
            return image;
    }
    return nullptr;
}

void NSImage_VQUIKit::drawCenteredinRect(const NSImage* image, NSRect rect, NSCompositingOperation operation, float fraction)
{
    if (!image)
        return;
    const double W = rect.size.width, H = rect.size.height;
    double w = image->size().width, h = image->size().height;
    if (!(w > 0) || !(h > 0) || !std::isfinite(W) || !std::isfinite(H))
        return;
    double w2 = w, h2 = h;
    // Scales down to fit with the proportions kept, and never up. An image of 200 by 100 in a
    // rectangle of 100 by 30 becomes 100 by 50 for the width, then 60 by 30 for the height, and is
    // placed 20 points in from the left. An image of 50 by 50 in 100 by 100 keeps its size.
    if (w > W) {
        w2 = W;
        h2 = W / w * h;
    }
    if (h2 > H) {
        w2 = H / h2 * w2;
        h2 = H;
    }
    const NSRect destination = NSMakeRect(rect.origin.x + (W - w2) * 0.5, rect.origin.y + (H - h2) * 0.5, w2, h2);
    image->drawInRect(destination, NSMakeRect(0, 0, w, h), operation, fraction, true, nullptr);
}

// --- NSView and NSAnimationContext ----------------------------------------------------------------

void NSView_VQUIKit::addConstraint(NSView* view, NSLayoutConstraint* constraint)
{
    if (!view || !constraint)
        return;
    // The appearance must see the constraint before the view gets it, so that the constant already
    // includes the border width when the constraint takes effect.
    if (auto* carrier = dynamic_cast<VQAppearanceCarrier*>(view); carrier && carrier->vqAppearance())
        carrier->vqAppearance()->viewWillAddConstraint(constraint);
    NSViewAddConstraint(view, constraint);
}

void NSView_VQUIKit::addConstraints(NSView* view, const NSArray* constraints)
{
    // An element that is not a layout constraint becomes null in the cast, and addConstraint()
    // skips it.
    for (NSUInteger i = 0; constraints && i < constraints->count(); ++i)
        addConstraint(view, dynamic_cast<NSLayoutConstraint*>(constraints->objectAtIndex(i)));
}

void NSView_VQUIKit::addClientSubview(NSView* receiver, NSView* view)
{
    NSParameterAssertText(view != nullptr, "aView");
    // Otherwise the view's autoresizing mask would be turned into constraints of its own, which
    // can conflict with the ones added here.
    NSViewSetTranslatesAutoresizingMaskIntoConstraints(view, false);
    receiver->addSubview(view);
    NSRef<NSDictionary> views = NSDictionary::dictionaryWithObject(view, NSStr("aView"));
    // The subview is already in the receiver, as constraints between the two need a common
    // ancestor. The name in the format must match the dictionary key. Going through
    // addConstraints() lets a receiver with an appearance add its border widths.
    addConstraints(receiver, NSLayoutConstraint::constraintsWithVisualFormat(NSStr("V:|[aView]|"), 0, nullptr, views));
    addConstraints(receiver, NSLayoutConstraint::constraintsWithVisualFormat(NSStr("H:|[aView]|"), 0, nullptr, views));
}

bool NSView_VQUIKit::isInMainWindow(const NSView* view)
{
    return view && view->window() && view->window()->isMainWindow();
}

void NSAnimationContext_VQUIKit::runAnimationGroup(const Changes& changes, NSTimeInterval duration)
{
    runAnimationGroup(changes, Completion{}, duration, nullptr);
}

void NSAnimationContext_VQUIKit::runAnimationGroup(const Changes& changes, NSTimeInterval duration,
                                                   CAMediaTimingFunction* timing)
{
    runAnimationGroup(changes, Completion{}, duration, timing);
}

void NSAnimationContext_VQUIKit::runAnimationGroup(const Changes& changes, const Completion& completion,
                                                   NSTimeInterval duration)
{
    runAnimationGroup(changes, completion, duration, nullptr);
}

// The other overloads end up here, with an empty completion or a null timing function for what
// they lack.
void NSAnimationContext_VQUIKit::runAnimationGroup(const Changes& changes, const Completion& completion,
                                                   NSTimeInterval duration, CAMediaTimingFunction* timing)
{
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext* context) {
            // Duration and timing are set before the changes run, because animations take them
            // from the context as they are created. A null timing function leaves the context's
            // own in place.
            context->setDuration(duration);
            if (timing)
                context->setTimingFunction(timing);
            if (changes)
                changes(context);
        },
        completion);
}

NSRef<CAMediaTimingFunction> NSAnimationContext_VQUIKit::timingFunctionEaseIn()
{
    return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
}

NSRef<CAMediaTimingFunction> NSAnimationContext_VQUIKit::timingFunctionEaseOut()
{
    return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
}

NSRef<CAMediaTimingFunction> NSAnimationContext_VQUIKit::timingFunctionEaseInEaseOut()
{
    return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
}

// --- NSShadow -------------------------------------------------------------------------------------

NSRef<NSShadow> NSShadow_VQUIKit::shadowWithColor(NSColor* color, NSSize offset, CGFloat blurRadius)
{
    NSRef<NSShadow> s = NSMake<NSShadow>();
    s->setShadowColor(color);
    s->setShadowOffset(offset);
    s->setShadowBlurRadius(blurRadius);
    return s;
}

NSShadow* NSShadow_VQUIKit::lightTextShadow()
{
    // One object is shared by all callers and kept for good: detach() hands the reference to the
    // static pointer. Changing the returned shadow changes it for everyone.
    static NSShadow* shadow = shadowWithColor(NSColorWithCalibratedWhite(1.0, 0.8), NSMakeSize(0, -1), 1).detach();
    return shadow;
}

NSShadow* NSShadow_VQUIKit::darkTextShadow()
{
    static NSShadow* shadow = shadowWithColor(NSColorWithCalibratedWhite(0.0, 1.0), NSMakeSize(0, -1), 1).detach();
    return shadow;
}
