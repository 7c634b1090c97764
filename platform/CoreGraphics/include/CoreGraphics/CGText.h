// Fonts and the drawing and measuring of strings, in the manner of AppKit's string drawing, over
// pango, fontconfig and freetype. Font names are family names; families that are not installed are
// replaced by fontconfig's nearest match ("Helvetica" and "Arial" by a sans serif, "Courier New" by
// a monospaced face).
#pragma once

#include "CoreGraphics/CGContext.h"

typedef const struct __CTFont* CTFontRef;

enum CTFontUIFontType : uint32_t {
    kCTFontUIFontUser = 0,
    kCTFontUIFontSystem = 2,
    kCTFontUIFontLabel = 10,
    kCTFontUIFontMessage = 23,
};

// The size of the system's interface fonts (13 points).
CG_API CGFloat CTFontGetSystemFontSize();
// A font of the family (UTF-8) at the size. The size is kept as given, a negative one included; text
// is laid out at its magnitude, and 0 means 12 points.
CG_API CTFontRef CTFontCreateWithName(const char* family, CGFloat size);
// The interface font of the kind; size 0 gives that kind's usual size.
CG_API CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size);
CG_API CTFontRef CTFontRetain(CTFontRef font);
CG_API void CTFontRelease(CTFontRef font);
CG_API CGFloat CTFontGetSize(CTFontRef font);
// The family asked for (UTF-8), not the one fontconfig chose.
CG_API const char* CTFontGetFamilyName(CTFontRef font);
CG_API CGFloat CTFontGetAscent(CTFontRef font);
CG_API CGFloat CTFontGetDescent(CTFontRef font);
CG_API bool CTFontEqualToFont(CTFontRef a, CTFontRef b);
// The installed family that stands for the name (UTF-8): the substitute above, or the name itself.
// The result is the argument or a string that lives as long as the process.
CG_API const char* CTFontGetSubstituteFamily(const char* family);

// What a string is drawn with: a font (null: the default text font, 12 points) and a colour.
struct CGTextAttributes {
    CTFontRef font;
    CGFloat red, green, blue, alpha;
};

// Options of bounding-rectangle measurement (the values of AppKit's string drawing options).
enum : uint32_t {
    kCGTextUsesLineFragmentOrigin = 1,       // lay out lines in the size's width, wrapping at words
    kCGTextTruncatesLastVisibleLine = 0x20,  // lines beyond the size's height are not counted
};

// The size of the string laid out as one line (line breaks in it still start new lines).
CG_API CGSize CGTextGetSize(const char* utf8, const CGTextAttributes* attributes);
// The rectangle the string takes when laid out for the size: with kCGTextUsesLineFragmentOrigin the
// lines wrap at the size's width; without it the string is measured as one line. Its origin is (0, 0).
CG_API CGRect CGTextGetBoundingRect(const char* utf8, CGSize size, uint32_t options,
                                    const CGTextAttributes* attributes);

// Draws the string as one line. Unflipped (y up) the point is the bottom left of the text's line box;
// flipped (y down, as in a flipped view) it is the top left. Glyphs stand upright either way.
CG_API void CGContextDrawTextAtPoint(CGContextRef c, const char* utf8, CGPoint point,
                                     const CGTextAttributes* attributes, bool flipped);
// Draws the string wrapped at the rectangle's width from its top edge down, clipped to the rectangle.
// The top edge is the maximum y unflipped and the minimum y flipped.
CG_API void CGContextDrawTextInRect(CGContextRef c, const char* utf8, CGRect rect,
                                    const CGTextAttributes* attributes, bool flipped);
