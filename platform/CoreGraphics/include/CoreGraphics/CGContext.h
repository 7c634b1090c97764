// Drawing contexts over cairo image surfaces. The user space has the Core Graphics convention: the
// origin at the bottom left, y growing upwards, one unit per pixel until the CTM changes.
#pragma once

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGeometry.h"

typedef struct CGContext* CGContextRef;
typedef struct _cairo cairo_t;

// Alpha layouts and byte orders, combined with '|' into a CGBitmapInfo.
typedef uint32_t CGImageAlphaInfo;
typedef uint32_t CGBitmapInfo;
enum : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder32Little = 2u << 12,
    kCGBitmapByteOrder32Big = 4u << 12,
};

enum CGPathDrawingMode { kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke };
enum CGLineCap { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
enum CGLineJoin { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };

// An RGB context of 8 bits per component with alpha (premultiplied first or last; either is held as
// cairo's native 32-bit pixels) or without (skip first/last). With data null the context owns its
// pixels; with data, bytesPerRow must be cairo's stride for the width and the byte order little.
// A device-grey context (CGColorSpaceCreateDeviceGray) has 8 bits a pixel and no alpha
// (kCGImageAlphaNone), rows of bytesPerRow bytes (0: the width; never less); colours drawn into it
// become their grey 0.299 R + 0.587 G + 0.114 B. Its bytes are brought up to date by
// CGBitmapContextGetData and CGContextFlush; what the caller writes into them is taken by the next
// call on the context. Its images are grey.
// Anything else answers null after an internal error.
CG_API CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                          size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CG_API size_t CGBitmapContextGetWidth(CGContextRef c);
CG_API size_t CGBitmapContextGetHeight(CGContextRef c);
CG_API size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
// Rows from the top of the picture, each pixel 32 bits native-endian 0xAARRGGBB, premultiplied (a
// grey context: one byte a pixel).
CG_API void* CGBitmapContextGetData(CGContextRef c);
// A PDF document context writing to the file: pages of the media box's size in points, a user
// space of device dots at the resolution (dots per inch), origin at the bottom left. Drawing goes to
// the page begun last; closing finishes the file, which releasing does too. An unwritable path or a
// resolution below 1 answers null after an internal error.
CG_API CGContextRef CGPDFContextCreateWithPath(const char* path, CGRect mediaBox, CGFloat dotsPerInch);
// The same as a PostScript document; its pages take the PDF context calls below.
CG_API CGContextRef CGPSContextCreateWithPath(const char* path, CGRect mediaBox, CGFloat dotsPerInch);
// A page context drawing through a cairo context of someone else's (a print dialog's page) whose
// user space is in points with the origin at the page's top left: the user space of a PDF context
// of the page's size at the resolution. The context holds a reference to the cairo context, whose
// state goes back to what it was once the context is released; the page calls above do not apply.
// A null cairo context, an empty page or a resolution below 1 answers null after an internal error.
CG_API CGContextRef CGContextCreateWithCairoPage(cairo_t* cr, CGSize pageSize, CGFloat dotsPerInch);
CG_API void CGPDFContextBeginPage(CGContextRef c);
CG_API void CGPDFContextEndPage(CGContextRef c);
CG_API void CGPDFContextClose(CGContextRef c);
// Device dots per inch of a context: a PDF context's resolution, 96 for bitmap contexts.
CG_API CGFloat CGContextGetDotsPerInch(CGContextRef c);
// A page's size in points (a bitmap's at its dots per inch).
CG_API CGSize CGContextGetPageSize(CGContextRef c);
// The part of the page a printer marks, in points of the page (origin bottom left): the whole page
// unless the paper's margins were set.
CG_API CGRect CGContextGetImageableArea(CGContextRef c);
CG_API void CGContextSetImageableArea(CGContextRef c, CGRect area);
CG_API CGContextRef CGContextRetain(CGContextRef c);
CG_API void CGContextRelease(CGContextRef c);

CG_API void CGContextSaveGState(CGContextRef c);
CG_API void CGContextRestoreGState(CGContextRef c);

CG_API void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CG_API void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CG_API void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha);
CG_API void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha);
CG_API void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
CG_API void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color);
// Multiplies the alpha of everything drawn afterwards.
CG_API void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
// 0 draws the thinnest line the device shows (one pixel).
CG_API void CGContextSetLineWidth(CGContextRef c, CGFloat width);
CG_API void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
CG_API void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
// count 0 (or lengths null) turns dashing off.
CG_API void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count);
CG_API void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
// How images are resampled when drawn scaled (kept with the state): none is the nearest pixel,
// low a fast filter, default and medium a good one, high the best.
enum CGInterpolationQuality {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
    kCGInterpolationMedium = 4,
};
CG_API void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CG_API CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);

// Paths: the current path is built in user space and consumed by filling, stroking or clipping.
CG_API void CGContextBeginPath(CGContextRef c);
CG_API void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
CG_API void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
CG_API void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                                     CGFloat x, CGFloat y);
CG_API void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
CG_API void CGContextClosePath(CGContextRef c);
CG_API void CGContextAddRect(CGContextRef c, CGRect rect);
CG_API void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
CG_API bool CGContextIsPathEmpty(CGContextRef c);
// User space; CGRectNull for an empty path.
CG_API CGRect CGContextGetPathBoundingBox(CGContextRef c);
// Non-zero winding.
CG_API void CGContextFillPath(CGContextRef c);
CG_API void CGContextEOFillPath(CGContextRef c);
CG_API void CGContextStrokePath(CGContextRef c);
CG_API void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);

CG_API void CGContextFillRect(CGContextRef c, CGRect rect);
CG_API void CGContextStrokeRect(CGContextRef c, CGRect rect);
CG_API void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
// Makes the rectangle transparent.
CG_API void CGContextClearRect(CGContextRef c, CGRect rect);
CG_API void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
CG_API void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);

// Clipping narrows the clip by the current path (consumed) or a rectangle; only restoring a saved
// state widens it.
CG_API void CGContextClip(CGContextRef c);
CG_API void CGContextEOClip(CGContextRef c);
CG_API void CGContextClipToRect(CGContextRef c, CGRect rect);
// In user space.
CG_API CGRect CGContextGetClipBoundingBox(CGContextRef c);

CG_API void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
CG_API void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
CG_API void CGContextRotateCTM(CGContextRef c, CGFloat angle);
CG_API void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
// From user space to the context's base space (bottom-left origin, y up).
CG_API CGAffineTransform CGContextGetCTM(CGContextRef c);
CG_API void CGContextFlush(CGContextRef c);

// --- for tests and the layers above --------------------------------------------------------------

struct CGPixelRGBA {
    uint8_t red, green, blue, alpha;
};
// The pixel in the column and row (row 0 at the top of the picture), not premultiplied.
CG_API CGPixelRGBA CGBitmapContextGetPixel(CGContextRef c, size_t column, size_t row);
// Writes the context's pixels as a PNG file; answers whether it succeeded.
CG_API bool CGBitmapContextWritePNG(CGContextRef c, const char* path);
// The cairo context behind a context, for the layers that draw text and images.
CG_API cairo_t* CGContextGetCairo(CGContextRef c);
// Whether the context has gone into an error (a singular transform, a bad pattern, more restores
// than saves on its cairo context): such errors stay, and every later drawing call into it does
// nothing. A null context answers false.
CG_API bool CGContextHasFailed(CGContextRef c);
