// Screens, device descriptions and boxed geometry values.
#pragma once

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSKeyedArchiver.h"
#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"

// The key of a device description whose value is the resolution in dots per inch (an NSValue of a
// size).
extern COCOA_API NSString* const NSDeviceResolution;

// A boxed point, size or rectangle; it writes itself into keyed archives ("NS.rect.x", "NS.rect.y",
// "NS.rect.width", "NS.rect.height").
class COCOA_API NSValue : public NSObject, public NSCoding {
    NS_DECLARE_CLASS(NSValue)

    static NSRef<NSValue> valueWithSize(NSSize size);
    static NSRef<NSValue> valueWithPoint(NSPoint point);
    static NSRef<NSValue> valueWithRect(NSRect rect);
    // The boxed rectangle's size, point's coordinates or size; each reads the one value kept.
    NSSize sizeValue() const { return rect.size; }
    NSPoint pointValue() const { return rect.origin; }
    NSRect rectValue() const { return rect; }
    bool isEqual(const NSObject* other) const override;
    void encodeWithCoder(NSKeyedArchiver* coder) const override;
    // An archive without the four finite numbers is refused.
    bool initWithCoder(NSKeyedUnarchiver* coder) override;

private:
    NSRect rect = NSZeroRect;
};

// The main screen. Headless: 1440 × 900 points at a backing scale factor of 1, which tests may
// change; on a display: the primary monitor (points, origin bottom left) and its surface scale.
class COCOA_API NSScreen : public NSObject {
    NS_DECLARE_CLASS(NSScreen)

    static NSScreen* mainScreen();
    NSRect frame() const;
    // The frame less the desktop's panels.
    NSRect visibleFrame() const;
    CGFloat backingScaleFactor() const;
    void setBackingScaleFactor(CGFloat value) { scaleFactor = value; }
    // NSDeviceResolution: 72 × 72.
    NSRef<NSDictionary> deviceDescription() const;

private:
    CGFloat scaleFactor = 1.0;
};
