// Bitmap contexts over cairo image surfaces.
//
// cairo's device space has y growing downwards; every context starts with a base transform that
// flips it (translate by the height, scale y by -1), so that cairo's user space is the Core Graphics
// user space. Colours, global alpha and line width live in a state record of our own, saved and
// restored with cairo's state: cairo has one source for filling and stroking, and no global alpha.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "CGObject.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGKitDrawing.h"
#include "PObj/Base.h"

namespace {
// Draws paths, rectangles, ellipses and shadows through cairo into bitmaps, PDF or PostScript
// files, or a page of someone else's cairo context. The create functions set up a CGContext with
// its base transform; Valid then guards the drawing calls, rejecting null and bringing a grey
// context's surface up to date. Path and transform calls go straight to cairo, while colours,
// alpha, line width and shadow wait in DrawState until Fill or Stroke applies them. A grey context
// keeps its picture twice, as bytes and as surface, and two flags tell GreyPush and GreyPull which
// copy is newer.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};
struct DrawState {
    Rgba fill;
    Rgba stroke;
    double alpha = 1;
    double lineWidth = 1;
    // The shadow of fills (alpha 0: none) and the pattern phase (CGKitDrawing.h).
    Rgba shadow{0, 0, 0, 0};
    double shadowDx = 0, shadowDy = 0, shadowBlur = 0;
    double phaseX = 0, phaseY = 0;
    int interpolation = 0;
};
}  // namespace

// Owns one reference each on the surface and the cairo context, dropped in the destructor. For
// documents and borrowed pages width and height count dots, not points.
struct CGContext : CGObjectBase {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    size_t width = 0;
    size_t height = 0;
    cairo_matrix_t baseInverse;
    // Device dots per inch; a PDF context's pages are open between its begin and end calls.
    double dotsPerInch = 96;
    // Set for PDF, PostScript and borrowed contexts alike: it stands for a context with pages and
    // without readable pixels.
    bool pdf = false;
    bool pageOpen = false;
    bool imageableSet = false;
    CGRect imageable = CGRectZero;
    DrawState state;
    std::vector<DrawState> saved;
    // A device-grey context draws into an RGB surface; its grey bytes (the caller's or its own) are
    // made from the surface when they are read, and put back before the next drawing once handed out.
    bool grey = false;
    // Points at the caller's buffer or into greyOwned, which therefore must not be resized once
    // this is set.
    unsigned char* greyBytes = nullptr;
    std::vector<unsigned char> greyOwned;
    size_t greyStride = 0;
    // greyBytesNewer means the bytes may hold changes the surface lacks, surfaceNewer the reverse.
    // A drawing call pushes the bytes before it sets surfaceNewer, so the drawing lands on top of
    // the caller's changes.
    bool greyBytesNewer = false;
    bool surfaceNewer = false;
    // A context over someone else's cairo context gives its state back.
    bool borrowed = false;

    ~CGContext() override
    {
        // Undoes the cairo_save made when the context was borrowed. It has to come before
        // cairo_destroy, after which cr may no longer be used here.
        if (borrowed)
            cairo_restore(cr);
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
};

namespace {

// Copies the grey bytes into the surface if they may be newer, each byte into red, green and blue:
// 0x80 becomes 0xFF808080.
void GreyPush(CGContextRef c)
{
    if (!c->grey || !c->greyBytesNewer)
        return;
    c->greyBytesNewer = false;
    // cairo wants a flush before its pixels are touched directly and a mark_dirty after they are
    // changed.
    cairo_surface_flush(c->surface);
    unsigned char* data = cairo_image_surface_get_data(c->surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(c->surface));
    for (size_t y = 0; y < c->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        const unsigned char* in = c->greyBytes + y * c->greyStride;
        for (size_t x = 0; x < c->width; ++x)
            row[x] = 0xFF000000u | (uint32_t(in[x]) << 16) | (uint32_t(in[x]) << 8) | in[x];
    }
    cairo_surface_mark_dirty(c->surface);
}

// The device grey of a colour: 0.299 R + 0.587 G + 0.114 B (the colour layer's formula).
void GreyPull(CGContextRef c)
{
    if (!c->grey || !c->surfaceNewer)
        return;
    c->surfaceNewer = false;
    cairo_surface_flush(c->surface);
    const unsigned char* data = cairo_image_surface_get_data(c->surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(c->surface));
    for (size_t y = 0; y < c->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        unsigned char* out = c->greyBytes + y * c->greyStride;
        for (size_t x = 0; x < c->width; ++x) {
            const uint32_t p = row[x];
            // Adding 500 rounds to nearest. The weights add up to 1000, so a grey pixel keeps its
            // value: 128 gives (128000 + 500) / 1000 = 128, and repeated pushes and pulls do not
            // drift.
            out[x] = static_cast<unsigned char>((299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF) + 500) / 1000);
        }
    }
}

// Every call may draw: a grey context's bytes handed out go back to the surface first.
void WillDraw(CGContextRef c)
{
    if (!c->grey)
        return;
    // The order matters: pushing after the drawing would overwrite it with the old bytes.
    GreyPush(c);
    c->surfaceNewer = true;
}

// The entry check of the public calls. It also runs WillDraw, so mere setters and queries mark a
// grey surface as newer; that costs a needless conversion on the next read.
bool Valid(CGContextRef c)
{
    if (c) {
        WillDraw(c);
        return true;
    }
    POBJ_INTERNAL_ERROR();
    return false;
}

// Global alpha multiplies in here, at drawing time, so a later CGContextSetAlpha also affects
// colours set earlier: colour alpha 0.5 with global alpha 0.5 paints at 0.25.
void UseColor(CGContextRef c, const Rgba& color)
{
    cairo_set_source_rgba(c->cr, color.r, color.g, color.b, color.a * c->state.alpha);
}

void FillShadow(CGContextRef c, cairo_fill_rule_t rule);

// Paints the current path with the fill colour, the shadow first so that it lies underneath. With
// preserve the path stays for a stroke to follow; otherwise cairo clears it.
void Fill(CGContextRef c, cairo_fill_rule_t rule, bool preserve)
{
    if (c->state.shadow.a > 0)
        FillShadow(c, rule);
    UseColor(c, c->state.fill);
    cairo_set_fill_rule(c->cr, rule);
    if (preserve)
        cairo_fill_preserve(c->cr);
    else
        cairo_fill(c->cr);
}

void Stroke(CGContextRef c)
{
    UseColor(c, c->state.stroke);
    if (c->state.lineWidth > 0) {
        cairo_set_line_width(c->cr, c->state.lineWidth);
        cairo_stroke(c->cr);
        return;
    }
    // Width 0: a hairline of one device pixel whatever the CTM.
    cairo_save(c->cr);
    // cairo stores the path already transformed, so changing the matrix now alters only the pen,
    // not the shape.
    cairo_identity_matrix(c->cr);
    cairo_set_line_width(c->cr, 1.0);
    cairo_stroke(c->cr);
    cairo_restore(c->cr);
}

// Runs the drawing on a path of its own, leaving the current path as it was.
template <class F>
void WithOwnPath(CGContextRef c, F draw)
{
    // The copy is in user coordinates, so draw must leave the transform as it found it, or the
    // path would come back in another place. If the copy failed, the current path ends up empty.
    cairo_path_t* kept = cairo_copy_path(c->cr);
    cairo_new_path(c->cr);
    draw();
    cairo_new_path(c->cr);
    if (kept->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(c->cr, kept);
    cairo_path_destroy(kept);
}

void AddEllipse(cairo_t* cr, CGRect rect)
{
    rect = CGRectStandardize(rect);
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Without a new sub-path cairo_arc would draw a line from the current point to the start of
    // the ellipse.
    cairo_new_sub_path(cr);
    cairo_translate(cr, CGRectGetMidX(rect), CGRectGetMidY(rect));
    // A unit circle under this scale becomes the ellipse: a 40 by 20 rectangle scales by 20 and
    // 10. Only the path is built under it; the old matrix is put back before a stroke could be
    // distorted.
    cairo_scale(cr, rect.size.width / 2, rect.size.height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_set_matrix(cr, &m);
}

CGAffineTransform FromCairo(const cairo_matrix_t& m)
{
    return CGAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

}  // namespace

namespace {

// Only contexts over image surfaces have pixels to read.
bool HasPixels(CGContextRef c)
{
    if (c && !c->pdf)
        return true;
    if (c)
        POBJ_INTERNAL_ERROR();  // a PDF context has no pixels
    return false;
}

// With scale 1 and pageHeight 100, user point (0, 0) goes to device (0, 100) and (0, 100) to (0,
// 0). The inverse is taken at once because cairo's matrix changes with later transform calls.
void SetBase(CGContextRef c, double scale, double pageHeight)
{
    cairo_matrix_t base;
    cairo_matrix_init(&base, scale, 0, 0, -scale, 0, pageHeight);
    cairo_set_matrix(c->cr, &base);
    c->baseInverse = base;
    cairo_matrix_invert(&c->baseInverse);
}

// A context over the surface (taken over; one that failed is destroyed, with an internal error),
// its base transform of the scale with y flipped over the height in cairo's units; null on failure.
CGContextRef Adopt(cairo_surface_t* surface, size_t width, size_t height, double scale, double baseHeight)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto* c = new CGContext;
    c->surface = surface;
    c->cr = cairo_create(surface);
    c->width = width;
    c->height = height;
    SetBase(c, scale, baseHeight);
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(c->cr, 1.0);
    return c;
}

}  // namespace

namespace {

CGContextRef CreateGreyContext(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                               CGBitmapInfo bitmapInfo)
{
    if (bytesPerRow == 0)
        bytesPerRow = width;
    if (bitsPerComponent != 8 || (bitmapInfo & kCGBitmapAlphaInfoMask) != kCGImageAlphaNone || width == 0 ||
        height == 0 || width > 32767 || height > 32767 || bytesPerRow < width) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // The surface has memory of its own; the grey buffer is not handed to cairo, so its stride
    // need not suit cairo.
    CGContextRef c = Adopt(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)),
                           width, height, 1.0, static_cast<double>(height));
    if (!c)
        return nullptr;
    c->grey = true;
    c->greyStride = bytesPerRow;
    if (data) {
        c->greyBytes = static_cast<unsigned char*>(data);
    } else {
        c->greyOwned.assign(bytesPerRow * height, 0);
        c->greyBytes = c->greyOwned.data();
    }
    // The caller's bytes are the picture to draw over.
    c->greyBytesNewer = true;
    return c;
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    const uint32_t alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const uint32_t order = bitmapInfo & ~kCGBitmapAlphaInfoMask;
    cairo_format_t format;
    if (alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast)
        format = CAIRO_FORMAT_ARGB32;
    else if (alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast)
        format = CAIRO_FORMAT_RGB24;
    else
        format = CAIRO_FORMAT_INVALID;
    // Has to come before the format check: a grey context is asked for with kCGImageAlphaNone,
    // which leaves format invalid.
    if (space && CGColorSpaceGetModel(space) == kCGColorSpaceModelMonochrome)
        return CreateGreyContext(data, width, height, bitsPerComponent, bytesPerRow, bitmapInfo);
    // Other layouts are not provided.
    if (format == CAIRO_FORMAT_INVALID || bitsPerComponent != 8 || width == 0 || height == 0 || width > 32767 ||
        height > 32767 || !space || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    cairo_surface_t* surface;
    if (data) {
        // cairo draws straight into the caller's memory, so the row length must equal cairo's
        // stride, 40 bytes for a width of 10. The buffer has to outlive the context.
        if (bytesPerRow != static_cast<size_t>(cairo_format_stride_for_width(format, w)) ||
            order == kCGBitmapByteOrder32Big) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, w, h,
                                                      static_cast<int>(bytesPerRow));
    } else {
        surface = cairo_image_surface_create(format, w, h);
    }
    return Adopt(surface, width, height, 1.0, static_cast<double>(height));
}

namespace {

CGContextRef CreateDocumentContext(const char* path, CGRect mediaBox, CGFloat dotsPerInch, bool postScript)
{
    // Written as negated comparisons so that NaN fails too.
    if (!path || !(dotsPerInch >= 1) || !(mediaBox.size.width > 0) || !(mediaBox.size.height > 0)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    cairo_surface_t* surface = postScript ? cairo_ps_surface_create(path, mediaBox.size.width, mediaBox.size.height)
                                          : cairo_pdf_surface_create(path, mediaBox.size.width, mediaBox.size.height);
    // User space in dots, y up: points are dots times 72 / resolution.
    CGContextRef c = Adopt(surface, static_cast<size_t>(std::lround(mediaBox.size.width * dotsPerInch / 72.0)),
                           static_cast<size_t>(std::lround(mediaBox.size.height * dotsPerInch / 72.0)), 72.0 / dotsPerInch,
                           mediaBox.size.height);
    if (!c)
        return nullptr;
    c->pdf = true;
    // The first page is open from the start, so CGPDFContextEndPage works without a begin call.
    c->pageOpen = true;
    c->dotsPerInch = dotsPerInch;
    return c;
}

}  // namespace

CGContextRef CGPDFContextCreateWithPath(const char* path, CGRect mediaBox, CGFloat dotsPerInch)
{
    return CreateDocumentContext(path, mediaBox, dotsPerInch, false);
}

CGContextRef CGPSContextCreateWithPath(const char* path, CGRect mediaBox, CGFloat dotsPerInch)
{
    return CreateDocumentContext(path, mediaBox, dotsPerInch, true);
}

// Wraps a page of a cairo context that belongs to someone else. It takes its own references on the
// context and its target, and brackets its changes with a save here and a restore in the
// destructor. pageOpen stays false, so CGPDFContextEndPage needs a CGPDFContextBeginPage first.
CGContextRef CGContextCreateWithCairoPage(cairo_t* cr, CGSize pageSize, CGFloat dotsPerInch)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !(dotsPerInch >= 1) || !(pageSize.width > 0) ||
        !(pageSize.height > 0)) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto* c = new CGContext;
    c->surface = cairo_surface_reference(cairo_get_target(cr));
    c->cr = cairo_reference(cr);
    c->width = static_cast<size_t>(std::lround(pageSize.width * dotsPerInch / 72.0));
    c->height = static_cast<size_t>(std::lround(pageSize.height * dotsPerInch / 72.0));
    c->dotsPerInch = dotsPerInch;
    c->pdf = true;
    c->borrowed = true;
    cairo_save(cr);
    // Dots with y up, on top of the owner's transform (a printer's device scale and offsets).
    cairo_matrix_t owner, page, base;
    cairo_get_matrix(cr, &owner);
    const double scale = 72.0 / dotsPerInch;
    cairo_matrix_init(&page, scale, 0, 0, -scale, 0, pageSize.height);
    // cairo applies the first matrix first: dots become the owner's units with y down, then the
    // owner's transform takes them to the device.
    cairo_matrix_multiply(&base, &page, &owner);
    cairo_set_matrix(cr, &base);
    c->baseInverse = base;
    cairo_matrix_invert(&c->baseInverse);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 1.0);
    return c;
}

void CGPDFContextBeginPage(CGContextRef c)
{
    // Valid has reported a null context already; the inner test reports only the wrong kind, so
    // one mistake raises one error.
    if (!Valid(c) || !c->pdf) {
        if (c)
            POBJ_INTERNAL_ERROR();
        return;
    }
    c->pageOpen = true;
}

void CGPDFContextEndPage(CGContextRef c)
{
    if (!Valid(c) || !c->pdf || !c->pageOpen) {
        if (c)
            POBJ_INTERNAL_ERROR();  // no page begun
        return;
    }
    // cairo_show_page emits the page and clears the surface for the next; the flag keeps a second
    // end call from emitting an empty page.
    cairo_show_page(c->cr);
    c->pageOpen = false;
}

void CGPDFContextClose(CGContextRef c)
{
    if (!Valid(c) || !c->pdf) {
        if (c)
            POBJ_INTERNAL_ERROR();
        return;
    }
    // Finishing writes out the rest of the file; later drawing on this surface puts cairo into an
    // error state, which CGContextHasFailed shows.
    cairo_surface_finish(c->surface);
}

CGFloat CGContextGetDotsPerInch(CGContextRef c) { return Valid(c) ? c->dotsPerInch : 0; }

CGSize CGContextGetPageSize(CGContextRef c)
{
    if (!Valid(c))
        return CGSizeZero;
    // Converts the dots back to points: 2550 dots at 300 per inch are 612. Because width was
    // rounded to whole dots, the result can differ slightly from the size given at creation.
    return CGSizeMake(c->width * 72.0 / c->dotsPerInch, c->height * 72.0 / c->dotsPerInch);
}

CGRect CGContextGetImageableArea(CGContextRef c)
{
    if (!Valid(c))
        return CGRectZero;
    if (c->imageableSet)
        return c->imageable;
    const CGSize page = CGContextGetPageSize(c);
    return CGRectMake(0, 0, page.width, page.height);
}

void CGContextSetImageableArea(CGContextRef c, CGRect area)
{
    if (!Valid(c))
        return;
    c->imageable = area;
    c->imageableSet = true;
}

size_t CGBitmapContextGetWidth(CGContextRef c) { return c ? c->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef c) { return c ? c->height : 0; }

size_t CGBitmapContextGetBytesPerRow(CGContextRef c)
{
    if (c && c->grey)
        return c->greyStride;
    return HasPixels(c) ? static_cast<size_t>(cairo_image_surface_get_stride(c->surface)) : 0;
}

// For a grey context a returned pointer covers one round of writing: the bytes are pushed before
// the next drawing, and writes made after that are taken up only when this is called again.
void* CGBitmapContextGetData(CGContextRef c)
{
    if (!HasPixels(c))
        return nullptr;
    if (c->grey) {
        GreyPush(c);
        GreyPull(c);
        // The caller may write into them.
        c->greyBytesNewer = true;
        return c->greyBytes;
    }
    cairo_surface_flush(c->surface);
    return cairo_image_surface_get_data(c->surface);
}

CGContextRef CGContextRetain(CGContextRef c)
{
    CFRetain(static_cast<CGObjectBase*>(c));
    return c;
}

void CGContextRelease(CGContextRef c)
{
    CFRelease(static_cast<CGObjectBase*>(c));
}

void CGContextSaveGState(CGContextRef c)
{
    if (!Valid(c))
        return;
    cairo_save(c->cr);
    c->saved.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef c)
{
    if (!Valid(c))
        return;
    // Checked before cairo_restore, since an unmatched restore would put the cairo context into a
    // lasting error state.
    if (c->saved.empty()) {
        POBJ_INTERNAL_ERROR();  // more restores than saves
        return;
    }
    // cairo keeps the path across save and restore, as Core Graphics does.
    cairo_restore(c->cr);
    c->state = c->saved.back();
    c->saved.pop_back();
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (Valid(c))
        c->state.fill = Rgba{red, green, blue, alpha};
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (Valid(c))
        c->state.stroke = Rgba{red, green, blue, alpha};
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha)
{
    CGContextSetRGBFillColor(c, gray, gray, gray, alpha);
}

void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha)
{
    CGContextSetRGBStrokeColor(c, gray, gray, gray, alpha);
}

namespace {
// The colour must not be null: k is read without a check, and both callers test first. Two
// components mean grey and alpha, otherwise red, green, blue and alpha.
Rgba ColorOf(CGColorRef color)
{
    const CGFloat* k = CGColorGetComponents(color);
    if (CGColorGetNumberOfComponents(color) == 2)
        return Rgba{k[0], k[0], k[0], k[1]};
    return Rgba{k[0], k[1], k[2], k[3]};
}
}  // namespace

void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color)
{
    if (Valid(c) && color)
        c->state.fill = ColorOf(color);
}

void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color)
{
    if (Valid(c) && color)
        c->state.stroke = ColorOf(color);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha)
{
    // A NaN ends up as 0, since fmax returns the other operand.
    if (Valid(c))
        c->state.alpha = std::fmin(1.0, std::fmax(0.0, alpha));
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width)
{
    // Negative and NaN widths are ignored; 0 is kept and makes Stroke draw its hairline.
    if (Valid(c) && width >= 0)
        c->state.lineWidth = width;
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap)
{
    // Indexed by the enum value, so the order must follow CGLineCap; the range check keeps the
    // index within the table.
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    if (Valid(c) && cap >= kCGLineCapButt && cap <= kCGLineCapSquare)
        cairo_set_line_cap(c->cr, caps[cap]);
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join)
{
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    if (Valid(c) && join >= kCGLineJoinMiter && join <= kCGLineJoinBevel)
        cairo_set_line_join(c->cr, joins[join]);
}

void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count)
{
    if (!Valid(c))
        return;
    if (!lengths || count == 0)
        cairo_set_dash(c->cr, nullptr, 0, 0);
    else
        cairo_set_dash(c->cr, lengths, static_cast<int>(count), phase);
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality)
{
    if (Valid(c) && quality >= kCGInterpolationDefault && quality <= kCGInterpolationMedium)
        c->state.interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c)
{
    return c ? static_cast<CGInterpolationQuality>(c->state.interpolation) : kCGInterpolationDefault;
}

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias)
{
    if (Valid(c))
        cairo_set_antialias(c->cr, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContextBeginPath(CGContextRef c)
{
    if (Valid(c))
        cairo_new_path(c->cr);
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y)
{
    if (Valid(c))
        cairo_move_to(c->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y)
{
    if (Valid(c))
        cairo_line_to(c->cr, x, y);
}

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y)
{
    if (Valid(c))
        cairo_curve_to(c->cr, cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y)
{
    if (!Valid(c))
        return;
    double x0, y0;
    if (!cairo_has_current_point(c->cr)) {
        POBJ_INTERNAL_ERROR();  // a curve needs a start
        return;
    }
    cairo_get_current_point(c->cr, &x0, &y0);
    // cairo has only cubic curves, so the quadratic is raised: each control point lies two thirds
    // of the way from an end to the quadratic one. Start 0, control 3 and end 6 give 2 and 4.
    cairo_curve_to(c->cr, x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextClosePath(CGContextRef c)
{
    if (Valid(c))
        cairo_close_path(c->cr);
}

void CGContextAddRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    rect = CGRectStandardize(rect);
    cairo_rectangle(c->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect rect)
{
    if (Valid(c))
        AddEllipse(c->cr, rect);
}

bool CGContextIsPathEmpty(CGContextRef c)
{
    if (!Valid(c))
        return true;
    cairo_path_t* path = cairo_copy_path(c->cr);
    bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

CGRect CGContextGetPathBoundingBox(CGContextRef c)
{
    // Tested first because cairo returns an all-zero box for an empty path, which could not be
    // told from a point at the origin.
    if (!Valid(c) || CGContextIsPathEmpty(c))
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_path_extents(c->cr, &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContextFillPath(CGContextRef c)
{
    if (Valid(c))
        Fill(c, CAIRO_FILL_RULE_WINDING, false);
}

void CGContextEOFillPath(CGContextRef c)
{
    if (Valid(c))
        Fill(c, CAIRO_FILL_RULE_EVEN_ODD, false);
}

void CGContextStrokePath(CGContextRef c)
{
    if (Valid(c))
        Stroke(c);
}

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode)
{
    if (!Valid(c))
        return;
    switch (mode) {
    case kCGPathFill: Fill(c, CAIRO_FILL_RULE_WINDING, false); break;
    case kCGPathEOFill: Fill(c, CAIRO_FILL_RULE_EVEN_ODD, false); break;
    case kCGPathStroke: Stroke(c); break;
    case kCGPathFillStroke:
        Fill(c, CAIRO_FILL_RULE_WINDING, true);
        Stroke(c);
        break;
    case kCGPathEOFillStroke:
        Fill(c, CAIRO_FILL_RULE_EVEN_ODD, true);
        Stroke(c);
        break;
    }
}

void CGContextFillRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        Fill(c, CAIRO_FILL_RULE_WINDING, false);
    });
}

void CGContextStrokeRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        Stroke(c);
    });
}

void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width)
{
    if (!Valid(c))
        return;
    const double kept = c->state.lineWidth;
    // Stroke reads the width from the state, so it is swapped in for this one call; a negative
    // width means the current one.
    c->state.lineWidth = width >= 0 ? width : kept;
    CGContextStrokeRect(c, rect);
    c->state.lineWidth = kept;
}

void CGContextClearRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        // Saved so that the clear operator does not stay in force for later drawing; the source
        // colour does not matter to it.
        cairo_save(c->cr);
        cairo_set_operator(c->cr, CAIRO_OPERATOR_CLEAR);
        CGContextAddRect(c, rect);
        cairo_fill(c->cr);
        cairo_restore(c->cr);
    });
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        AddEllipse(c->cr, rect);
        Fill(c, CAIRO_FILL_RULE_WINDING, false);
    });
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        AddEllipse(c->cr, rect);
        Stroke(c);
    });
}

void CGContextClip(CGContextRef c)
{
    if (!Valid(c))
        return;
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(c->cr);
}

void CGContextEOClip(CGContextRef c)
{
    if (!Valid(c))
        return;
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(c->cr);
}

void CGContextClipToRect(CGContextRef c, CGRect rect)
{
    if (!Valid(c))
        return;
    WithOwnPath(c, [&] {
        CGContextAddRect(c, rect);
        cairo_clip(c->cr);
    });
}

CGRect CGContextGetClipBoundingBox(CGContextRef c)
{
    if (!Valid(c))
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_clip_extents(c->cr, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty)
{
    if (Valid(c))
        cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
    if (Valid(c))
        cairo_scale(c->cr, sx, sy);
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle)
{
    if (Valid(c))
        cairo_rotate(c->cr, angle);
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t)
{
    if (!Valid(c))
        return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(c->cr, &m);
}

CGAffineTransform CGContextGetCTM(CGContextRef c)
{
    if (!Valid(c))
        return CGAffineTransformIdentity;
    cairo_matrix_t m, ctm;
    cairo_get_matrix(c->cr, &m);
    // Takes user space to the device and back through the base, which leaves just the caller's
    // transforms: a fresh context gives the identity, and after a scale by 2 the result is a scale
    // by 2, without the flip.
    cairo_matrix_multiply(&ctm, &m, &c->baseInverse);
    return FromCairo(ctm);
}

void CGContextFlush(CGContextRef c)
{
    if (!Valid(c))
        return;
    cairo_surface_flush(c->surface);
    GreyPull(c);
}

const unsigned char* CGContextGreyPixels(CGContextRef c, size_t* bytesPerRow)
{
    if (!c || !c->grey)
        return nullptr;
    // Valid is not used, so that reading does not mark the surface as newer. bytesPerRow is
    // written only for a grey context and must not be null then.
    GreyPush(c);
    GreyPull(c);
    *bytesPerRow = c->greyStride;
    return c->greyBytes;
}

CGPixelRGBA CGBitmapContextGetPixel(CGContextRef c, size_t column, size_t row)
{
    if (!Valid(c) || !HasPixels(c) || column >= c->width || row >= c->height) {
        if (c && !c->pdf)
            POBJ_INTERNAL_ERROR();
        return CGPixelRGBA{0, 0, 0, 0};
    }
    if (c->grey) {
        GreyPull(c);
        const unsigned char v = c->greyBytes[row * c->greyStride + column];
        return CGPixelRGBA{v, v, v, 255};
    }
    cairo_surface_flush(c->surface);
    const unsigned char* data = cairo_image_surface_get_data(c->surface);
    const int stride = cairo_image_surface_get_stride(c->surface);
    uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + row * static_cast<size_t>(stride) + column * 4);
    uint32_t a = cairo_image_surface_get_format(c->surface) == CAIRO_FORMAT_RGB24 ? 255 : pixel >> 24;
    auto channel = [&](int shift) -> uint8_t {
        uint32_t v = (pixel >> shift) & 0xFF;
        if (a == 0)
            return 0;
        // Undoes premultiplication with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) /
        // 128 = 128. Alpha 0 is caught above to avoid dividing by zero.
        return static_cast<uint8_t>(a == 255 ? v : (v * 255 + a / 2) / a);
    };
    return CGPixelRGBA{channel(16), channel(8), channel(0), static_cast<uint8_t>(a)};
}

bool CGBitmapContextWritePNG(CGContextRef c, const char* path)
{
    if (!Valid(c) || !HasPixels(c) || !path)
        return false;
    if (c->grey) {
        // The surface as the grey bytes read.
        GreyPull(c);
        // Setting the flag forces the push, which replaces whatever colours were drawn by their
        // greys, so the file matches what the bytes show.
        c->greyBytesNewer = true;
        GreyPush(c);
    }
    cairo_surface_flush(c->surface);
    return cairo_surface_write_to_png(c->surface, path) == CAIRO_STATUS_SUCCESS;
}

// The caller may draw with the returned context, so this counts as a drawing call. No reference is
// added. After reading the grey bytes, a caller has to fetch it again before drawing more, or the
// new drawing is not marked for the next pull.
cairo_t* CGContextGetCairo(CGContextRef c)
{
    if (!c)
        return nullptr;
    WillDraw(c);
    return c->cr;
}

bool CGContextHasFailed(CGContextRef c)
{
    // cairo errors are sticky, so one check after a run of calls finds an error raised by an
    // earlier one.
    return c && (cairo_status(c->cr) != CAIRO_STATUS_SUCCESS || cairo_surface_status(c->surface) != CAIRO_STATUS_SUCCESS);
}

// --- reading back the state (CGContextState.h) ---------------------------------------------------

#include "CoreGraphics/CGContextState.h"

namespace {
CGRGBA ToRGBA(const Rgba& color)
{
    return CGRGBA{color.r, color.g, color.b, color.a};
}
}  // namespace

CGRGBA CGContextGetFillColor(CGContextRef c)
{
    return ToRGBA(c ? c->state.fill : Rgba{});
}

CGRGBA CGContextGetStrokeColor(CGContextRef c)
{
    return ToRGBA(c ? c->state.stroke : Rgba{});
}

CGFloat CGContextGetAlpha(CGContextRef c)
{
    return c ? c->state.alpha : 1.0;
}

CGFloat CGContextGetLineWidth(CGContextRef c)
{
    return c ? c->state.lineWidth : 1.0;
}

// Returns the full number of dashes even when lengths is null or maxCount is smaller, so a caller
// can ask for the count first and then fetch.
size_t CGContextGetLineDash(CGContextRef c, CGFloat* phase, CGFloat* lengths, size_t maxCount)
{
    if (phase)
        *phase = 0;
    if (!c)
        return 0;
    const int count = cairo_get_dash_count(c->cr);
    if (count <= 0)
        return 0;
    std::vector<double> dashes(static_cast<size_t>(count));
    double offset = 0;
    cairo_get_dash(c->cr, dashes.data(), &offset);
    if (phase)
        *phase = offset;
    for (size_t i = 0; lengths && i < maxCount && i < dashes.size(); i++)
        lengths[i] = dashes[i];
    return static_cast<size_t>(count);
}

// --- shadows and pattern phase (declared in CGKitDrawing.h) ---------------------------------------

namespace {
// The shape again under itself, moved by the shadow offset in device space; the blur is spread as
// a few fainter copies around it.
void FillShadow(CGContextRef c, cairo_fill_rule_t rule)
{
    cairo_t* cr = c->cr;
    // Filling uses up the path, so it is kept here to be appended for each copy and once more at
    // the end, for the fill that follows.
    cairo_path_t* path = cairo_copy_path(cr);
    const DrawState& s = c->state;
    const int spread = static_cast<int>(std::ceil(std::fmax(0.0, s.shadowBlur)));
    // A blur of 1.5 gives spread 2, a 5 by 5 grid and 25 copies, each with 1/25 of the alpha.
    const int copies = (2 * spread + 1) * (2 * spread + 1);
    for (int dx = -spread; dx <= spread; ++dx) {
        for (int dy = -spread; dy <= spread; ++dy) {
            cairo_save(cr);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            // Device space has y down; the offset is given with y up.
            cairo_translate(cr, s.shadowDx + dx, -s.shadowDy + dy);
            // The shift is set before the user transform is applied, so it is measured in device
            // pixels and does not turn or scale with the CTM.
            cairo_transform(cr, &m);
            cairo_new_path(cr);
            cairo_append_path(cr, path);
            cairo_set_fill_rule(cr, rule);
            cairo_set_source_rgba(cr, s.shadow.r, s.shadow.g, s.shadow.b, s.shadow.a * s.alpha / copies);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}
}  // namespace

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGFloat red, CGFloat green,
                                 CGFloat blue, CGFloat alpha)
{
    if (!Valid(c))
        return;
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height) || !std::isfinite(blur) || !std::isfinite(alpha)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    c->state.shadow = Rgba{red, green, blue, std::fmin(1.0, std::fmax(0.0, alpha))};
    c->state.shadowDx = offset.width;
    c->state.shadowDy = offset.height;
    // The number of copies grows with the square of the blur; at the limit of 8 there are 17 by
    // 17, or 289.
    c->state.shadowBlur = std::fmin(8.0, std::fmax(0.0, blur));
}

bool CGContextGetShadow(CGContextRef c, CGShadowState* shadow)
{
    // A shadow with alpha 0 counts as none, and the record is then left unwritten. shadow may be
    // null for a caller that only wants to know whether there is one.
    if (!c || c->state.shadow.a <= 0)
        return false;
    if (shadow)
        *shadow = CGShadowState{{c->state.shadowDx, c->state.shadowDy}, c->state.shadowBlur, c->state.shadow.r,
                                c->state.shadow.g, c->state.shadow.b, c->state.shadow.a};
    return true;
}

void CGContextSetPatternPhase(CGContextRef c, CGSize phase)
{
    if (!Valid(c))
        return;
    c->state.phaseX = phase.width;
    c->state.phaseY = phase.height;
}

CGSize CGContextGetPatternPhase(CGContextRef c)
{
    return c ? CGSize{c->state.phaseX, c->state.phaseY} : CGSize{0, 0};
}
