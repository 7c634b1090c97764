// The drawing style of one view (background colour, gradient or image, noise, four borders), the
// kit's drawing categories, and its layout and animation tools.
#pragma once

#include "Cocoa/NSAnimationContext.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLayoutConstraint.h"
#include "VQUIKit/VQSingleton.h"

// The inline setters for colours, gradient, angle and image only store their value and do not ask
// the view to redraw, so a caller that changes a visible view must mark it for display itself.
class VQUIKIT_API CVQAppearance : public NSObject {
    NS_DECLARE_CLASS(CVQAppearance)

    CVQAppearance() : CVQAppearance(nullptr) {}
    explicit CVQAppearance(NSView* view);  // initWithView:

    bool handleMainWindow() const { return mainWindowHandled; }
    void setHandleMainWindow(bool v) { mainWindowHandled = v; }
    NSColor* backgroundColor() const { return color.get(); }
    // Keeps a reference to the caller's object rather than a copy; null removes the colour. The
    // gradient, image and border colour setters work the same way.
    void setBackgroundColor(NSColor* v) { color = NSRef<NSColor>::retain(v); }
    NSGradient* backgroundGradient() const { return gradient.get(); }
    void setBackgroundGradient(NSGradient* v) { gradient = NSRef<NSGradient>::retain(v); }
    CGFloat gradientAngle() const { return angle; }
    void setGradientAngle(CGFloat v) { angle = v; }
    // Sets gradient and angle together. The overload with one argument leaves the angle as it was,
    // so a new gradient set that way is drawn at the previous angle.
    void setBackgroundGradient(NSGradient* g, CGFloat a)
    {
        setBackgroundGradient(g);
        setGradientAngle(a);
    }
    NSImage* backgroundImage() const { return image.get(); }
    void setBackgroundImage(NSImage* v) { image = NSRef<NSImage>::retain(v); }
    CGFloat noise() const { return noiseOpacity; }
    // A NaN or infinite opacity is refused by the kit's parameter assertion.
    void setNoise(CGFloat v);

    // The colour slots run top 0, left 1, bottom 2, right 3, and the width accessors use the same
    // numbering. Changing one order means changing every accessor and the arrays together.
    NSColor* borderColorTop() const { return borderColors[0].get(); }
    NSColor* borderColorLeft() const { return borderColors[1].get(); }
    NSColor* borderColorBottom() const { return borderColors[2].get(); }
    NSColor* borderColorRight() const { return borderColors[3].get(); }
    void setBorderColorTop(NSColor* v) { borderColors[0] = NSRef<NSColor>::retain(v); }
    void setBorderColorLeft(NSColor* v) { borderColors[1] = NSRef<NSColor>::retain(v); }
    void setBorderColorBottom(NSColor* v) { borderColors[2] = NSRef<NSColor>::retain(v); }
    void setBorderColorRight(NSColor* v) { borderColors[3] = NSRef<NSColor>::retain(v); }
    // Takes the sides in slot order: top, left, bottom, right. The width setter with four
    // arguments takes top, right, bottom, left instead, so an argument list cannot be carried over
    // from one to the other.
    void setBorderColorTop(NSColor* top, NSColor* left, NSColor* bottom, NSColor* right);
    void setBorderColor(NSColor* color) { setBorderColorTop(color, color, color, color); }

    CGFloat borderWidthTop() const { return widths[0]; }
    CGFloat borderWidthLeft() const { return widths[1]; }
    CGFloat borderWidthBottom() const { return widths[2]; }
    CGFloat borderWidthRight() const { return widths[3]; }
    // Widths must be finite and not negative (the kit's parameter assertion).
    void setBorderWidthTop(CGFloat top, CGFloat right, CGFloat bottom, CGFloat left);
    // With one value for all sides, the argument order of the four-sided setter does not matter
    // here.
    void setBorderWidth(CGFloat width) { setBorderWidthTop(width, width, width, width); }
    // Each single-side setter passes its slot number on: setBorderWidthBottom(3) calls
    // setOneWidth(2, 3), and 2 is the slot borderWidthBottom reads.
    void setBorderWidthTop(CGFloat v) { setOneWidth(0, v); }
    void setBorderWidthLeft(CGFloat v) { setOneWidth(1, v); }
    void setBorderWidthBottom(CGFloat v) { setOneWidth(2, v); }
    void setBorderWidthRight(CGFloat v) { setOneWidth(3, v); }

    NSView* view() const;
    void setView(NSView* v);

    void viewWillAddConstraint(NSLayoutConstraint* constraint);
    void updateViewConstraintsReset(bool reset);
    void updateConstraint(NSLayoutConstraint* constraint, bool reset);

    void drawWithFrame(NSRect frame, NSRect dirtyRect);
    void drawBackgroundWithFrame(NSRect frame, NSView* view, NSRect dirtyRect);
    void drawBorderWithFrame(NSRect frame);
    void drawNoiseWithOpacity(CGFloat opacity, NSView* view);

    // The shared noise texture: 124 × 124 device-grey bytes, made once.
    static CGImageRef noiseImage();

private:
    void setOneWidth(int index, CGFloat width);
    bool isPale() const;
    bool constraintsOffset = false;
    bool mainWindowHandled = true;
    NSRef<NSColor> color;
    NSRef<NSGradient> gradient;
    // Degrees in NSGradient's convention, counterclockwise from the horizontal axis: 0 runs left
    // to right, and -90 runs from top to bottom in unflipped coordinates.
    CGFloat angle = -90;
    NSRef<NSImage> image;
    CGFloat noiseOpacity = 0;
    NSRef<NSColor> borderColors[4];  // top, left, bottom, right
    // A new appearance has zero widths, null border colours, no background and zero noise.
    CGFloat widths[4] = {0, 0, 0, 0};
};

// Views that carry an appearance.
class VQUIKIT_API VQAppearanceCarrier {
public:
    virtual ~VQAppearanceCarrier() = default;
    // The result need not belong to the carrier itself: CVQAccordionItemView returns its header's
    // appearance, so a change made through it lands on the header.
    virtual CVQAppearance* vqAppearance() const = 0;
    virtual void setVqAppearance(CVQAppearance* appearance) = 0;
    // Whether the view's window is the main window, as the view keeps it.
    virtual bool isInMainWindow() const = 0;
};

// --- categories -----------------------------------------------------------------------------------

struct VQUIKIT_API NSGradient_VQUIKit {
    // C++ cannot add methods to an existing class, so each category is a struct of static
    // functions. What would be an instance method takes its receiver as the first parameter, as
    // drawCenteredinRect takes the image.
    static NSRef<NSGradient> sourceListGradientWithAlphaComponent(CGFloat alpha);
    static NSRef<NSGradient> glassGradientWithAlphaComponent(CGFloat alpha);
    static NSRef<NSGradient> highlightGradientWithAlphaComponent(CGFloat alpha);
    static NSRef<NSGradient> innerHighlightGradientWithAlphaComponent(CGFloat alpha);
    static NSRef<NSGradient> outerHighlightGradientWithAlphaComponent(CGFloat alpha);
    static NSRef<NSGradient> grayGradientWithAlphaComponent(CGFloat alpha);
    // Takes its source as const and returns the result separately, so the gradient passed in can
    // go on being used with its colours.
    static NSRef<NSGradient> desaturatedGradient(const NSGradient* gradient);
};

struct VQUIKIT_API NSColor_VQUIKit {
    static NSRef<NSColor> desaturatedColor(const NSColor* color);
    // There is no view or context parameter, so this must be called while a graphics context is
    // current, for example inside drawRect.
    static void drawPixelThickLineFrom(const NSColor* color, NSPoint from, NSPoint to);
};

struct VQUIKIT_API NSImage_VQUIKit {
    // With a bundle its image resource of the name ("png", then "tiff", then a "pdf" drawing); without, the named image of
    // the main bundle.
    static NSRef<NSImage> imageNamed(const NSString* name, NSBundle* bundle);
    static void drawCenteredinRect(const NSImage* image, NSRect rect, NSCompositingOperation operation, float fraction);
};

struct VQUIKIT_API NSView_VQUIKit {
    static void addClientSubview(NSView* receiver, NSView* view);
    static bool isInMainWindow(const NSView* view);
    // Installs a constraint on a view, through its appearance when it carries one.
    static void addConstraint(NSView* view, NSLayoutConstraint* constraint);
    static void addConstraints(NSView* view, const NSArray* constraints);
};

struct VQUIKIT_API NSAnimationContext_VQUIKit {
    using Changes = NSAnimationContext::Changes;
    using Completion = NSAnimationContext::Completion;
    // The overloads differ in two optional parts, a completion and a timing function. When two
    // blocks are given, the first makes the changes and the second is the completion; the duration
    // is in seconds.
    static void runAnimationGroup(const Changes& changes, NSTimeInterval duration);
    static void runAnimationGroup(const Changes& changes, NSTimeInterval duration, CAMediaTimingFunction* timing);
    static void runAnimationGroup(const Changes& changes, const Completion& completion, NSTimeInterval duration);
    static void runAnimationGroup(const Changes& changes, const Completion& completion, NSTimeInterval duration,
                                  CAMediaTimingFunction* timing);
    // These results fit the timing parameter of the overloads above. Ease-in starts slowly,
    // ease-out ends slowly, and the third does both.
    static NSRef<CAMediaTimingFunction> timingFunctionEaseIn();
    static NSRef<CAMediaTimingFunction> timingFunctionEaseOut();
    static NSRef<CAMediaTimingFunction> timingFunctionEaseInEaseOut();
};

struct VQUIKIT_API NSShadow_VQUIKit {
    static NSRef<NSShadow> shadowWithColor(NSColor* color, NSSize offset, CGFloat blurRadius);
    // This and darkTextShadow return a plain pointer, unlike shadowWithColor, whose NSRef holds a
    // reference for the caller. Code that stores one of these should take its own reference.
    static NSShadow* lightTextShadow();
    static NSShadow* darkTextShadow();
};
