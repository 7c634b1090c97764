// Raster operations done per pixel on the context's image surface.
#include <cairo.h>

#include <cstring>

#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGRasterOp.h"
#include "PObj/Base.h"

namespace {

// The coverage of the shape in device pixels of the context's surface, as an A8 surface of the same
// size; the clip and transform of the context apply.
template <class Draw>
cairo_surface_t* Coverage(cairo_t* cr, cairo_path_t* path, Draw draw)
{
    // What draw changes (matrix, line width, dashes, fill rule) is undone when the group is
    // popped. Cairo does not save the path with that state, so it is appended anew from the copy.
    cairo_save(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    // Without antialiasing a pixel is either covered or not, which suits the cut at 128 in Apply.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    draw();
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(target),
                                                       cairo_image_surface_get_height(target));
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // The popped group is placed relative to the current user space, so the mask's context needs
    // the same matrix, set before cairo_set_source ties the pattern to it. Otherwise the coverage
    // would land on the wrong pixels.
    cairo_set_matrix(m, &matrix);
    cairo_set_source(m, group);
    cairo_paint(m);
    cairo_destroy(m);
    cairo_pattern_destroy(group);
    cairo_restore(cr);
    // Apply reads the bytes directly, so pending drawing must reach them first. The caller
    // destroys the mask.
    cairo_surface_flush(mask);
    return mask;
}

// Takes 24-bit colours without alpha. XOR undoes itself: 0x123456 with 0xFFFFFF gives 0xEDCBA9,
// and a second time 0x123456 again.
uint32_t Combine(CGRasterOperation op, uint32_t pixel, uint32_t rgb)
{
    switch (op) {
    case kCGRasterXor: return pixel ^ rgb;
    case kCGRasterMask: return pixel & rgb;
    case kCGRasterCopy: break;
    }
    return rgb;
}

// Combines every pixel covered by first with rgb, and those covered by second only with secondRgb.
void Apply(cairo_t* cr, CGRasterOperation op, cairo_surface_t* first, uint32_t rgb, cairo_surface_t* second,
           uint32_t secondRgb)
{
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    // Without an alpha channel the top byte is undefined: the pixel counts as opaque and that byte
    // is written back as found.
    const bool hasAlpha = cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32;
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* a = cairo_image_surface_get_data(first);
    const int strideA = cairo_image_surface_get_stride(first);
    const unsigned char* b = second ? cairo_image_surface_get_data(second) : nullptr;
    const int strideB = second ? cairo_image_surface_get_stride(second) : 0;
    for (int y = 0; y < h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; x++) {
            uint32_t colour;
            // The first mask wins where both cover a pixel, so dashes keep their colour over the
            // solid line.
            if (a[static_cast<size_t>(y) * strideA + x] >= 128)
                colour = rgb;
            else if (b && b[static_cast<size_t>(y) * strideB + x] >= 128)
                colour = secondRgb;
            else
                continue;
            const uint32_t pixel = row[x];
            const uint32_t alpha = hasAlpha ? pixel >> 24 : 255;
            if (alpha == 0)
                continue;  // nothing to combine with; stays transparent
            uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, bl = pixel & 0xFF;
            // Cairo stores colours multiplied by alpha, while the operation works on the plain
            // colour. With alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128; XOR with
            // 0xFF gives 127, stored again as (127 * 128 + 127) / 255 = 64.
            if (alpha != 255) {
                r = (r * 255 + alpha / 2) / alpha;
                g = (g * 255 + alpha / 2) / alpha;
                bl = (bl * 255 + alpha / 2) / alpha;
            }
            uint32_t out = Combine(static_cast<CGRasterOperation>(op), r << 16 | g << 8 | bl, colour & 0xFFFFFF);
            r = (out >> 16) & 0xFF;
            g = (out >> 8) & 0xFF;
            bl = out & 0xFF;
            if (alpha != 255) {
                r = (r * alpha + 127) / 255;
                g = (g * alpha + 127) / 255;
                bl = (bl * alpha + 127) / 255;
            }
            row[x] = (hasAlpha ? alpha << 24 : (pixel & 0xFF000000u)) | r << 16 | g << 8 | bl;
        }
    }
    // Cairo has to be told of pixels changed without its drawing calls.
    cairo_surface_mark_dirty(target);
}

void StrokeShape(cairo_t* cr, CGFloat width)
{
    if (width > 0) {
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
        return;
    }
    // Cairo already holds the path in device space, so the reset moves nothing; it affects the pen
    // and the dash lengths, which now count device pixels.
    cairo_identity_matrix(cr);  // a hairline of one device pixel
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

}  // namespace

void CGContextStrokePathWithRasterOperation(CGContextRef c, CGRasterOperation op, uint32_t rgb, const uint32_t* gapRgb)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const CGFloat width = CGContextGetLineWidth(c);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_surface_t* dashed = Coverage(cr, path, [&] { StrokeShape(cr, width); });
    cairo_surface_t* solid = nullptr;
    // The gaps are what the undashed stroke covers and the dashed one misses; without dashes there
    // are none to colour.
    if (gapRgb && cairo_get_dash_count(cr) > 0)
        solid = Coverage(cr, path, [&] {
            cairo_set_dash(cr, nullptr, 0, 0);
            StrokeShape(cr, width);
        });
    Apply(cr, op, dashed, rgb, solid, gapRgb ? *gapRgb : 0);
    if (solid)
        cairo_surface_destroy(solid);
    cairo_surface_destroy(dashed);
    cairo_path_destroy(path);
}

void CGContextFillPathWithRasterOperation(CGContextRef c, CGRasterOperation op, uint32_t rgb)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    cairo_path_t* path = cairo_copy_path(cr);
    // Filling uses up the context's path, as stroking does; the copy serves the mask.
    cairo_new_path(cr);
    cairo_surface_t* covered = Coverage(cr, path, [&] {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
    Apply(cr, op, covered, rgb, nullptr, 0);
    cairo_surface_destroy(covered);
    cairo_path_destroy(path);
}
