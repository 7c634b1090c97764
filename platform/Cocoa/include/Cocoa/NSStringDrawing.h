// Fonts and the drawing and measuring of strings with font and colour attributes, over the Core
// Graphics layer's text.
#pragma once

#include "Cocoa/NSColor.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSFont.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSString.h"
#include "CoreGraphics/CGText.h"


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
