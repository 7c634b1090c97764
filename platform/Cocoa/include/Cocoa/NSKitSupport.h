// What the user-interface kit needs of Foundation and AppKit beyond the basics: parameter
// assertions, associated objects, value transformers, colour conversions, gradients, shadows,
// rounded paths, the bell, main-window notifications and a view's alpha value.
#pragma once

#include <functional>
#include <string>

#include "Cocoa/NSColor.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSView.h"

class NSArray;

// --- assertions -----------------------------------------------------------------------------------

// Where the last assertion failed and what it said (for tests and logs).
struct NSAssertionFailure {
    std::string method;
    std::string file;
    int line = 0;
    std::string description;
};

class COCOA_API NSAssertionHandler {
public:
    // Raises NSInternalInconsistencyException with the description, keeping method, file and line
    // as the last failure of the thread.
    [[noreturn]] static void handleFailure(const char* method, const char* file, int line,
                                           const std::string& description);
    static NSAssertionFailure lastFailure();
};

// A failed parameter check raises "Invalid parameter not satisfying: <text>".
#define NSParameterAssertText(condition, text)                                                              \
    do {                                                                                                    \
        if (!(condition))                                                                                   \
            NSAssertionHandler::handleFailure(__func__, __FILE__, __LINE__,                                 \
                                              std::string("Invalid parameter not satisfying: ") + (text)); \
    } while (0)
#define NSParameterAssert(condition) NSParameterAssertText(condition, #condition)
// A failed assertion raises the description as it stands.
#define NSAssertText(condition, description)                                               \
    do {                                                                                   \
        if (!(condition))                                                                  \
            NSAssertionHandler::handleFailure(__func__, __FILE__, __LINE__, (description)); \
    } while (0)

// --- associated objects ---------------------------------------------------------------------------

typedef NSUInteger objc_AssociationPolicy;
enum : objc_AssociationPolicy {
    OBJC_ASSOCIATION_ASSIGN = 0,
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_RETAIN = 01401,
};
// Keys are compared by identity. An owning association retains the value until it is replaced or
// the object ends; a weak one (ASSIGN) answers null once the value has ended.
COCOA_API void objc_setAssociatedObject(const NSObject* object, const void* key, NSObject* value,
                                        objc_AssociationPolicy policy);
COCOA_API NSObject* objc_getAssociatedObject(const NSObject* object, const void* key);

// --- value transformers ---------------------------------------------------------------------------

extern COCOA_API NSString* const NSValueTransformerBindingOption;
extern COCOA_API NSString* const NSValueTransformerNameBindingOption;
extern COCOA_API NSString* const NSNullPlaceholderBindingOption;

// The null object of collections and binding options.
class COCOA_API NSNull : public NSObject {
    NS_DECLARE_CLASS(NSNull)
    static NSNull* null();
};

class COCOA_API NSValueTransformer : public NSObject {
    NS_DECLARE_CLASS(NSValueTransformer)

    static bool allowsReverseTransformation() { return false; }
    // Whether this transformer's class reverses (the class method of Cocoa, asked of an instance).
    virtual bool allowsReverse() const { return allowsReverseTransformation(); }
    virtual const NSClass* transformedValueClass() const { return NSObject::staticClass(); }
    virtual NSRef<NSObject> transformedValue(NSObject* value) const { return NSRef<NSObject>::retain(value); }
    // Raises NSInternalInconsistencyException unless the transformer reverses.
    virtual NSRef<NSObject> reverseTransformedValue(NSObject* value) const;

    // The registry of named transformers (retained for the process).
    static void setValueTransformer(NSValueTransformer* transformer, const NSString* name);
    static NSValueTransformer* valueTransformerForName(const NSString* name);
};

// --- colours --------------------------------------------------------------------------------------

COCOA_API NSRef<NSColor> NSColorWithCalibratedWhite(CGFloat white, CGFloat alpha);
COCOA_API NSRef<NSColor> NSColorWithCalibratedRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
// The colour as device grey (luminance 0.299 R + 0.587 G + 0.114 B), alpha kept.
COCOA_API NSRef<NSColor> NSColorToDeviceGray(const NSColor* color);
// Blended towards the highlight colour (white) by the level 0..1.
COCOA_API NSRef<NSColor> NSColorHighlightWithLevel(const NSColor* color, CGFloat level);
// The system colours the kit draws with.
COCOA_API NSRef<NSColor> NSColorSystemBlue();
COCOA_API NSRef<NSColor> NSColorSystemWhite();
COCOA_API NSRef<NSColor> NSColorClear();
COCOA_API NSRef<NSColor> NSColorWindowFrame();
COCOA_API NSRef<NSColor> NSColorDarkGray();
COCOA_API NSRef<NSColor> NSColorGray();
// Makes the colour the fill (stroke) colour of the current context.
COCOA_API void NSColorSetFill(const NSColor* color);
COCOA_API void NSColorSetStroke(const NSColor* color);
// Fills the rectangle in the current context with the fill colour (source over or copy).
COCOA_API void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation);
inline void NSRectFill(NSRect rect)
{
    NSRectFillUsingOperation(rect, NSCompositingOperationCopy);
}

// --- gradients, shadows and paths -----------------------------------------------------------------

class COCOA_API NSGradient : public NSObject {
    NS_DECLARE_CLASS(NSGradient)

    NSGradient() = default;
    // Colours spaced evenly from 0 to 1; with locations, at those.
    static NSRef<NSGradient> gradientWithColors(const std::vector<NSRef<NSColor>>& colors);
    static NSRef<NSGradient> gradientWithColorsAtLocations(const std::vector<NSRef<NSColor>>& colors,
                                                          const std::vector<CGFloat>& locations);
    static NSRef<NSGradient> gradientWithStartingColor(NSColor* start, NSColor* end);

    NSInteger numberOfColorStops() const { return static_cast<NSInteger>(colors.size()); }
    void getColor(NSRef<NSColor>* color, CGFloat* location, NSInteger index) const;
    // Paints the rectangle with the gradient running at the angle (degrees, counter-clockwise from
    // the positive x axis), from the rectangle's edge to the opposite one.
    void drawInRect(NSRect rect, CGFloat angle) const;
    // The same inside the rounded path.
    void drawInBezierPath(const class NSBezierPath* path, CGFloat angle) const;

private:
    std::vector<NSRef<NSColor>> colors;
    std::vector<CGFloat> locations;
};

class COCOA_API NSShadow : public NSObject {
    NS_DECLARE_CLASS(NSShadow)

    NSColor* shadowColor() const { return color.get(); }
    void setShadowColor(NSColor* value) { color = NSRef<NSColor>::retain(value); }
    NSSize shadowOffset() const { return offset; }
    void setShadowOffset(NSSize value) { offset = value; }
    CGFloat shadowBlurRadius() const { return blur; }
    void setShadowBlurRadius(CGFloat value) { blur = value; }
    // Makes it the shadow of what the current context fills next (until its state is restored).
    void set() const;

private:
    NSRef<NSColor> color;
    NSSize offset = NSZeroSize;
    CGFloat blur = 0;
};

// A path made of a rectangle, a rounded rectangle or line segments.
class COCOA_API NSBezierPath : public NSObject {
    NS_DECLARE_CLASS(NSBezierPath)

    static NSRef<NSBezierPath> bezierPathWithRect(NSRect rect);
    static NSRef<NSBezierPath> bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius);
    static NSRef<NSBezierPath> bezierPath();
    void moveToPoint(NSPoint point);
    void lineToPoint(NSPoint point);
    // Adds a closed rectangle as a subpath of its own (a rectangle path first becomes segments).
    void appendBezierPathWithRect(NSRect rect);
    void closePath();
    CGFloat lineWidth() const { return width; }
    void setLineWidth(CGFloat value) { width = value; }
    NSRect bounds() const;
    // In the current context, with its fill (stroke) colour.
    void fill() const;
    void stroke() const;
    // Narrows the current clip to the path.
    void addClip() const;
    // Puts the path into the current context's path.
    void addToContext(CGContextRef c) const;

private:
    struct Segment {
        bool move;
        NSPoint point;
        bool close = false;
    };
    NSRect rect = NSZeroRect;
    CGFloat rx = 0, ry = 0;
    bool isRect = false;
    std::vector<Segment> segments;
    CGFloat width = 1;
};

// --- the bell, main windows and view alpha --------------------------------------------------------

// Rings the display's bell; headless it is only counted.
COCOA_API void NSBeep();
COCOA_API NSUInteger NSBeepCount();

// Posted with the window as object when it becomes or stops being the main window.
extern COCOA_API NSString* const NSWindowDidBecomeMainNotification;
extern COCOA_API NSString* const NSWindowDidResignMainNotification;

// A view's alpha value (1 until set; kept beside the view, since drawing does not read it here:
// a view that fades draws with it itself).
COCOA_API CGFloat NSViewAlphaValue(const NSView* view);
COCOA_API void NSViewSetAlphaValue(NSView* view, CGFloat alpha);
