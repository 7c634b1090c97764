// Sizes and rectangles as text: "{w, h}" and "{{x, y}, {w, h}}", numbers in the shortest form
// ("%g"). The readers take the first numbers of the text in order, whatever stands between them,
// so "0,0" is 0×0; numbers that are missing or unparsable are 0.
#pragma once

#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSString.h"

COCOA_API NSRef<NSString> NSStringFromSize(NSSize size);
COCOA_API NSSize NSSizeFromString(const NSString* text);
COCOA_API NSRef<NSString> NSStringFromRect(NSRect rect);
COCOA_API NSRect NSRectFromString(const NSString* text);
