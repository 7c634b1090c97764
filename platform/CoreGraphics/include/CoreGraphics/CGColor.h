// Colour spaces and colours.
#pragma once

#include "CoreGraphics/CGBase.h"

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGColor* CGColorRef;

// The model settles how long a colour's component array is: with alpha last, grey takes 2 values
// and RGB takes 4.
enum CGColorSpaceModel { kCGColorSpaceModelMonochrome = 0, kCGColorSpaceModelRGB = 1 };

CG_API CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CG_API CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CG_API CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
CG_API void CGColorSpaceRelease(CGColorSpaceRef space);
// Alpha belongs to the colour and not to the space, so an array passed to CGColorCreate needs one
// value more than the space has components.
CG_API size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
CG_API CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);

// Components are the space's components followed by alpha.
CG_API CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
CG_API CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CG_API CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CG_API CGColorRef CGColorRetain(CGColorRef color);
CG_API void CGColorRelease(CGColorRef color);
CG_API CGColorSpaceRef CGColorGetColorSpace(CGColorRef color);
CG_API size_t CGColorGetNumberOfComponents(CGColorRef color);
// The pointer carries no length, so bound any walk over it by CGColorGetNumberOfComponents;
// reading a grey colour as four RGBA values would run past its end.
CG_API const CGFloat* CGColorGetComponents(CGColorRef color);
CG_API CGFloat CGColorGetAlpha(CGColorRef color);
CG_API bool CGColorEqualToColor(CGColorRef a, CGColorRef b);
