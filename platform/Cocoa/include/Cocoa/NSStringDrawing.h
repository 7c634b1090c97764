// Fonts and the drawing and measuring of strings with font and colour attributes, over the Core
// Graphics layer's text.
#pragma once

#include "Cocoa/NSColor.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSString.h"
#include "CoreGraphics/CGText.h"

class COCOA_API NSFont : public NSObject {
    NS_DECLARE_CLASS(NSFont)

    NSFont() = default;
    explicit NSFont(CTFontRef font);  // takes a reference of its own
    ~NSFont() override;

    // A font of the family at the size; null for a null name.
    static NSRef<NSFont> fontWithName(const NSString* name, CGFloat size);
    // The system font; size 0 gives its usual size.
    static NSRef<NSFont> systemFontOfSize(CGFloat size);

    CGFloat pointSize() const { return font ? CTFontGetSize(font) : 0; }
    NSRef<NSString> familyName() const;
    CTFontRef CTFont() const { return font; }

private:
    CTFontRef font = nullptr;
};

// Attribute keys: an NSFont and an NSColor.
extern COCOA_API NSString* const NSFontAttributeName;
extern COCOA_API NSString* const NSForegroundColorAttributeName;

// Options of bounding-rectangle measurement.
enum NSStringDrawingOptions : NSUInteger {
    NSStringDrawingUsesLineFragmentOrigin = kCGTextUsesLineFragmentOrigin,
    NSStringDrawingTruncatesLastVisibleLine = kCGTextTruncatesLastVisibleLine,
};

// The string as one line with the attributes (null: the default font in black).
COCOA_API NSSize NSStringSizeWithAttributes(const NSString* text, const NSDictionary* attributes);
// The rectangle the string takes laid out for the size with the options; its origin is (0, 0).
COCOA_API NSRect NSStringBoundingRect(const NSString* text, NSSize size, NSUInteger options,
                                      const NSDictionary* attributes);
// Draws the string as one line into the current graphics context at the point: the top left of the
// line in a flipped context, the bottom left otherwise. Nothing without a current context.
COCOA_API void NSStringDrawAtPoint(const NSString* text, NSPoint point, const NSDictionary* attributes);
