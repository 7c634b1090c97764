// Colours with sRGB components.
#pragma once

#include "Cocoa/NSObject.h"

typedef double CGFloat;

class COCOA_API NSColor : public NSObject {
    NS_DECLARE_CLASS(NSColor)

    NSColor() = default;
    NSColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Components are clamped to 0..1.
    static NSRef<NSColor> colorWithSRGBRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSRef<NSColor> blueColor();
    // Whether colour choosers leave out opacity (process-wide; off at start).
    static void setIgnoresAlpha(bool on);
    static bool ignoresAlpha();

    CGFloat redComponent() const { return r; }
    CGFloat greenComponent() const { return g; }
    CGFloat blueComponent() const { return b; }
    CGFloat alphaComponent() const { return a; }

    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;

private:
    CGFloat r = 0;
    CGFloat g = 0;
    CGFloat b = 0;
    CGFloat a = 1;
};
