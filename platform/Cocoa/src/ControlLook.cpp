// The controls' own drawing: what a picture of a view (and a window without a display) shows of
// its buttons, pop-ups, check boxes and text fields. On a display their widgets show the same
// look, from the display backend's style sheet.
#include "ControlLook.h"

#include <algorithm>
#include <cmath>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSGraphicsContext.h"
#include "CoreGraphics/CGText.h"

namespace {

using namespace ControlLook;

// Draws push buttons, check boxes, radio buttons, disclosure triangles, pop-ups and text fields
// into the current graphics context, and sizes buttons to their content. A drawRect first asks
// drawsLook whether it should draw here, then builds a Painter, which turns the context to y down
// and puts it back when it goes out of scope. sizeToFit and the drawing of a push button share
// MeasureButtonContent and the same insets, so the measured frame fits what is drawn. One font
// serves both measuring and drawing.
CTFontRef Font()
{
    // Created on the first call and kept until the process ends, so callers must not release it.
    static CTFontRef font = CTFontCreateWithName(FontFamily, FontSize);
    return font;
}

// Draws top-down: the context's y grows downwards from the view's top while the painter lives.
class Painter {
public:
    // Without a current context the port stays null and nothing is saved. Callers must test the
    // painter before they draw, because the drawing methods use the port unchecked.
    explicit Painter(const NSView* view)
    {
        NSGraphicsContext* context = NSGraphicsContext::currentContext();
        port = context ? context->graphicsPort() : nullptr;
        if (!port)
            return;
        // Paired with the restore in the destructor, which tests the same port, so the flip below
        // does not leak into later drawing.
        CGContextSaveGState(port);
        const NSRect b = view->bounds();
        if (!view->isFlipped()) {
            // Together the three steps map y to 2 * origin + height - y. With origin 0 and height
            // 20, y 0 lands on 20, the view's top edge, and y 5 on 15. A flipped view already runs
            // downwards and is left as it is.
            CGContextTranslateCTM(port, 0, b.origin.y + b.size.height);
            CGContextScaleCTM(port, 1, -1);
            CGContextTranslateCTM(port, 0, -b.origin.y);
        }
        width = b.size.width;
        height = b.size.height;
        left = b.origin.x;
        top = b.origin.y;
    }
    ~Painter()
    {
        if (port)
            CGContextRestoreGState(port);
    }
    explicit operator bool() const { return port != nullptr; }

    void fill(uint32_t rgb)
    {
        // Splits 0xRRGGBB into bytes and scales each to 0..1: 0x3584e4 gives 53, 132 and 228,
        // about 0.21, 0.52 and 0.89. The colour is opaque.
        CGContextSetRGBFillColor(port, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1);
    }
    // Only builds the path; the caller fills it.
    void roundedRect(CGRect r, double radius)
    {
        // Held between 0 and half the shorter side, so the arcs never overlap. At exactly half of
        // a square the shape becomes a circle, which is how radio buttons get theirs: 14 points
        // wide, radius 7.
        radius = std::max(0.0, std::min({radius, r.size.width / 2, r.size.height / 2}));
        const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
        const double k = radius * 0.5523;  // a quarter circle's control distance
        CGContextBeginPath(port);
        CGContextMoveToPoint(port, x0 + radius, y0);
        CGContextAddLineToPoint(port, x1 - radius, y0);
        CGContextAddCurveToPoint(port, x1 - radius + k, y0, x1, y0 + radius - k, x1, y0 + radius);
        CGContextAddLineToPoint(port, x1, y1 - radius);
        CGContextAddCurveToPoint(port, x1, y1 - radius + k, x1 - radius + k, y1, x1 - radius, y1);
        CGContextAddLineToPoint(port, x0 + radius, y1);
        CGContextAddCurveToPoint(port, x0 + radius - k, y1, x0, y1 - radius + k, x0, y1 - radius);
        CGContextAddLineToPoint(port, x0, y0 + radius);
        CGContextAddCurveToPoint(port, x0, y0 + radius - k, x0 + radius - k, y0, x0 + radius, y0);
        CGContextClosePath(port);
    }
    // A frame of the border colour, its inside of the face colour, as the widget draws it.
    void frame(CGRect r, double radius, uint32_t border, uint32_t face)
    {
        // The border is no stroke but the rim of the outer shape left uncovered by the second,
        // smaller fill, so the border has to be painted first. The inner radius shrinks by the
        // border's width to keep both corners concentric: 4 outside, 3 inside.
        fill(border);
        roundedRect(r, radius);
        CGContextFillPath(port);
        fill(face);
        roundedRect(CGRectInset(r, BorderWidth, BorderWidth), radius - BorderWidth);
        CGContextFillPath(port);
    }
    // The height of a line of text.
    static double lineHeight()
    {
        // Measured on a fixed sample with a capital and a descender, so that the height, and with
        // it the centring, does not vary with the title.
        CGTextAttributes attributes{Font(), 0, 0, 0, 1};
        return CGTextGetSize("Ag", &attributes).height;
    }
    static double textWidth(const NSString* text)
    {
        CGTextAttributes attributes{Font(), 0, 0, 0, 1};
        return text ? CGTextGetSize(text->UTF8String(), &attributes).width : 0;
    }
    // One line of text, its top left at the point, clipped to the rectangle.
    void text(const NSString* text, double x, double y, uint32_t rgb, CGRect clip)
    {
        if (!text || text->length() == 0)
            return;
        // A clip can only be narrowed, not widened again, so it is set inside its own saved state;
        // otherwise it would also cut whatever is drawn next.
        CGContextSaveGState(port);
        CGContextClipToRect(port, clip);
        CGTextAttributes attributes{Font(), ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
        CGContextDrawTextAtPoint(port, text->UTF8String(), CGPointMake(x, y), &attributes, true);
        CGContextRestoreGState(port);
    }
    // The top of a line of text centred in the height, on whole points as the widgets place it.
    double centredLine(double y, double h) const { return y + std::floor((h - lineHeight()) / 2); }
    // The image at its own size, upright, its top left at the point.
    void image(NSImage* picture, double x, double y)
    {
        const NSSize s = picture->size();
        // Upright in the top-down space: drawn in a space of y up over the image's rectangle.
        CGContextSaveGState(port);
        // Moves the origin to the image's bottom edge and turns y up again. For y 10 and height 16
        // the origin is at 26, and the image reaches up to 10.
        CGContextTranslateCTM(port, x, y + s.height);
        CGContextScaleCTM(port, 1, -1);
        // The zero source rectangle stands for the whole image.
        picture->drawInRect(NSMakeRect(0, 0, s.width, s.height), NSZeroRect, NSCompositingOperationSourceOver, 1.0, false,
                            nullptr);
        CGContextRestoreGState(port);
    }
    // In the view's own coordinates, whose origin need not be zero; drawing code therefore adds
    // the origin to its offsets.
    CGRect bounds() const { return CGRectMake(left, top, width, height); }

    CGContextRef port = nullptr;
    double left = 0, top = 0, width = 0, height = 0;
};

// Serves radio buttons too: they differ in the radius of the box and in the mark.
void DrawCheckBox(Painter& p, const NSButton* button)
{
    const CGRect b = p.bounds();
    const double y = b.origin.y + std::floor((b.size.height - CheckSize) / 2);
    const CGRect box = CGRectMake(b.origin.x, y, CheckSize, CheckSize);
    // The mixed state counts as on here, so it gets the filled box and a mark.
    const bool on = button->state() != NSOffState;
    const bool enabled = button->isEnabled();
    // A disabled box that is on uses one colour for border and fill, so no rim shows.
    if (on)
        p.frame(box, button->isRadio() ? CheckSize / 2 : CheckRadius, enabled ? CheckOnBorder : DisabledCheckOn,
                enabled ? CheckOn : DisabledCheckOn);
    else
        p.frame(box, button->isRadio() ? CheckSize / 2 : CheckRadius, enabled ? Border : DisabledBorder,
                enabled ? Field : DisabledField);
    if (on) {
        p.fill(Mark);
        CGContextRef c = p.port;
        const double x0 = box.origin.x, y0 = box.origin.y;
        CGContextBeginPath(c);
        if (button->state() == NSMixedState) {
            // Mixed is tested before radio, so a mixed button shows the dash whatever its kind.
            // The dash is centred in the 14-point box: (14 - 8) / 2 = 3 across and (14 - 2) / 2 =
            // 6 down.
            CGContextAddRect(c, CGRectMake(x0 + 3, y0 + 6, 8, 2));
        } else if (button->isRadio()) {
            CGContextAddEllipseInRect(c, CGRectMake(x0 + 4, y0 + 4, 6, 6));
        } else {
            // The check mark.
            CGContextMoveToPoint(c, x0 + 2.5, y0 + 7.5);
            // The mark is a closed outline of six corners that gets filled, not a stroked line.
            // Its lowest corner is at (6, 11), as y grows downwards.
            CGContextAddLineToPoint(c, x0 + 4, y0 + 6);
            CGContextAddLineToPoint(c, x0 + 6, y0 + 8);
            CGContextAddLineToPoint(c, x0 + 10.5, y0 + 3.5);
            CGContextAddLineToPoint(c, x0 + 12, y0 + 5);
            CGContextAddLineToPoint(c, x0 + 6, y0 + 11);
            CGContextClosePath(c);
        }
        CGContextFillPath(c);
    }
    // The title starts 14 + 4 = 18 points from the view's left edge and is clipped to the view.
    const double x = box.origin.x + CheckSize + CheckSpacing;
    p.text(button->title(), x, p.centredLine(b.origin.y, b.size.height), enabled ? Text : DisabledText, b);
}

// The room the image and title of a push button take together, placed by the image position.
struct ButtonContent {
    // Zero in size when the button shows no image.
    NSSize image;
    // The title's measures are zero without a title, and the gap is zero unless image and title
    // are both shown, so sums over them need no special cases.
    double titleWidth, titleHeight, gap, width, height;
    bool across;
};
// An image of 16 by 16 with a title 40 wide and 15 high takes 16 + 4 + 40 = 60 by 16 side by side,
// and 40 by 16 + 4 + 15 = 35 when stacked.
ButtonContent MeasureButtonContent(const NSButton* button)
{
    const bool image = button->showsImage(), title = button->showsTitle();
    ButtonContent c{};
    c.image = image ? button->image()->size() : NSZeroSize;
    c.titleWidth = title ? Painter::textWidth(button->title()) : 0;
    c.titleHeight = title ? Painter::lineHeight() : 0;
    c.gap = image && title ? ImageSpacing : 0;
    const NSCellImagePosition position = button->imagePosition();
    // A single part counts as side by side whatever the position says, since the other part adds
    // nothing. With both parts, a position other than left or right stacks them.
    c.across = position == NSImageLeft || position == NSImageRight || !title || !image;
    c.width = c.across ? c.image.width + c.gap + c.titleWidth : std::max(c.image.width, c.titleWidth);
    c.height = c.across ? std::max(c.image.height, c.titleHeight) : c.image.height + c.gap + c.titleHeight;
    return c;
}

// The image and title of a push button, placed by the image position and centred together.
void DrawButtonContent(Painter& p, const NSButton* button, CGRect inner, uint32_t color)
{
    const bool image = button->showsImage(), title = button->showsTitle();
    const ButtonContent c = MeasureButtonContent(button);
    const NSSize i = c.image;
    const double tw = c.titleWidth, th = c.titleHeight, gap = c.gap, w = c.width, h = c.height;
    const bool across = c.across;
    const NSCellImagePosition position = button->imagePosition();
    const double x = inner.origin.x + std::floor((inner.size.width - w) / 2);
    const double y = inner.origin.y + std::floor((inner.size.height - h) / 2);
    // Both parts start at the content's left edge, centred in its height; the branches below move
    // only what the position changes. This is already the final place for a part shown alone.
    double ix = x, iy = y + std::floor((h - i.height) / 2), tx = x, ty = y + std::floor((h - th) / 2);
    if (position == NSImageLeft) {
        tx = x + i.width + gap;
    } else if (position == NSImageRight) {
        ix = x + tw + gap;
    } else if (!across) {
        ix = x + std::floor((w - i.width) / 2);
        tx = x + std::floor((w - tw) / 2);
        // With an image 16 high and a title 15 high, the title starts 20 below the top when the
        // image is above; otherwise the image starts 19 below it.
        iy = position == NSImageAbove ? y : y + th + gap;
        ty = position == NSImageAbove ? y + i.height + gap : y;
    }
    if (image)
        p.image(button->image(), ix, iy);
    if (title)
        p.text(button->title(), tx, ty, color, inner);
}

}  // namespace

bool NSControl::drawsLook() const
{
    // On a display, ordinary window drawing must leave these controls to their widgets. A picture
    // has no widgets, so there the look is drawn even when a display exists.
    return !drawsItself() && (NSViewDrawsPicture() || !NSCurrentDisplay());
}

void NSButton::drawRect(NSRect)
{
    if (!drawsLook())
        return;
    Painter p(this);
    if (!p)
        return;
    if (isCheckBox() || isRadio()) {
        DrawCheckBox(p, this);
        return;
    }
    const bool enabled = isEnabled();
    if (isDisclosure()) {
        const CGRect b = p.bounds();
        // The corners count from the button's top left, hence the added origin below. A state
        // other than off, mixed included, shows the triangle as open.
        const Triangle t = DisclosureTriangle(b.size.width, b.size.height, state() != NSOffState);
        p.fill(enabled ? Text : DisabledText);
        CGContextBeginPath(p.port);
        CGContextMoveToPoint(p.port, b.origin.x + t.corners[0].x, b.origin.y + t.corners[0].y);
        for (const Point& corner : {t.corners[1], t.corners[2]})
            CGContextAddLineToPoint(p.port, b.origin.x + corner.x, b.origin.y + corner.y);
        CGContextClosePath(p.port);
        CGContextFillPath(p.port);
        return;
    }
    const CGRect b = p.bounds();
    p.frame(b, Radius, enabled ? Border : DisabledBorder, enabled ? Face : DisabledFace);
    // These insets, 7 points at the sides and 1 above and below, must match the room that
    // sizeToFit adds.
    DrawButtonContent(p, this, CGRectInset(b, BorderWidth + ButtonPadding, BorderWidth), enabled ? Text : DisabledText);
}

// Needs no graphics context, since it only measures. The origin stays where it is and just the
// size changes.
void NSButton::sizeToFit()
{
    NSSize size;
    if (isCheckBox() || isRadio()) {
        const double th = showsTitle() ? Painter::lineHeight() : 0;
        size = NSMakeSize(CheckSize + (showsTitle() ? CheckSpacing + Painter::textWidth(title()) : 0), std::max(CheckSize, th));
    } else if (isDisclosure()) {
        size = NSMakeSize(DisclosureSize, DisclosureSize);
    } else {
        const ButtonContent c = MeasureButtonContent(this);
        // Content of 60 by 16 gives 60 + 2 * 7 = 74 by 16 + 2 = 18.
        size = NSMakeSize(c.width + 2 * (BorderWidth + ButtonPadding), c.height + 2 * BorderWidth);
    }
    // Whole pixels, so that the widget's own measure of the text (rounded up) fits too.
    setFrame(NSMakeRect(frame().origin.x, frame().origin.y, std::ceil(size.width), std::ceil(size.height)));
}

void NSPopUpButton::drawRect(NSRect)
{
    if (!drawsLook())
        return;
    Painter p(this);
    if (!p)
        return;
    const bool enabled = isEnabled();
    const uint32_t color = enabled ? Text : DisabledText;
    const CGRect b = p.bounds();
    p.frame(b, Radius, enabled ? Border : DisabledBorder, enabled ? Face : DisabledFace);
    const CGRect inner = CGRectInset(b, BorderWidth + ButtonPadding, BorderWidth);
    // In a pop-up 100 wide the inside runs from 7 to 93, the arrow's square starts at 77, and the
    // title has 77 - 4 - 7 = 66 points.
    const double arrowX = CGRectGetMaxX(inner) - ArrowSize;
    // A pop-up too narrow for its arrow gets a title area of width 0 rather than a negative one.
    const CGRect titleArea = CGRectMake(inner.origin.x, inner.origin.y, std::max(0.0, arrowX - ArrowSpacing - inner.origin.x),
                                        inner.size.height);
    // With no item selected the title is null and nothing is drawn for it.
    p.text(titleOfSelectedItem(), inner.origin.x, p.centredLine(inner.origin.y, inner.size.height), color, titleArea);
    // The arrow: a small triangle pointing down in the middle of its square.
    const double ay = inner.origin.y + std::floor((inner.size.height - ArrowSize) / 2);
    p.fill(color);
    CGContextBeginPath(p.port);
    CGContextMoveToPoint(p.port, arrowX + 3, ay + 6);
    CGContextAddLineToPoint(p.port, arrowX + 13, ay + 6);
    CGContextAddLineToPoint(p.port, arrowX + 8, ay + 11);
    CGContextClosePath(p.port);
    CGContextFillPath(p.port);
}

void NSTextField::drawRect(NSRect)
{
    if (!drawsLook())
        return;
    Painter p(this);
    if (!p)
        return;
    const CGRect b = p.bounds();
    const bool enabled = isEnabled();
    // A field that can't be edited is drawn as a plain label: no frame, no padding, and no
    // placeholder when it is empty.
    if (!editable) {
        p.text(stringValue(), b.origin.x, p.centredLine(b.origin.y, b.size.height), enabled ? Text : DisabledText, b);
        return;
    }
    p.frame(b, Radius, enabled ? Border : DisabledBorder, enabled ? Field : DisabledField);
    const CGRect inner = CGRectInset(b, BorderWidth + FieldPadding, BorderWidth);
    // Null and empty text both bring up the placeholder, whose colour then wins over the disabled
    // one.
    const bool empty = !stringValue() || stringValue()->length() == 0;
    p.text(empty ? placeholderString() : stringValue(), inner.origin.x, p.centredLine(inner.origin.y, inner.size.height),
           empty ? Placeholder : enabled ? Text : DisabledText, inner);
}
