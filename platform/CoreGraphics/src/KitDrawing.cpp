// Gradients, blend modes, tiled and grey images and rounded rectangles over cairo.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "CGObject.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGKitDrawing.h"
#include "PObj/Base.h"

// Adds gradients, blend modes, tiled and faded images and rounded rectangles to a context, all
// through its cairo context. Drawing calls save and restore the cairo state around their own
// source and matrix, whereas the blend mode is meant to stay set and the rounded rectangle is
// added to the current path. The context's alpha is applied by hand, either in the paint call or
// in the gradient's colours.
struct CGGradient : CGObjectBase {
    std::vector<CGGradientStop> stops;
};

// Images created in Image.cpp are read through this definition, so it must stay identical to the
// one there.
struct CGImage : CGObjectBase {
    cairo_surface_t* surface = nullptr;
    ~CGImage() override { cairo_surface_destroy(surface); }
};

namespace {
// Rejects NaN as well as infinities, and therefore the null rectangle with its infinite origin.
bool Finite(CGRect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Runs the drawing on a path of its own, leaving the current path as it was.
template <class F>
void WithOwnPath(cairo_t* cr, F draw)
{
    // Cairo's save and restore do not cover the path, so it is copied and put back. The drawing
    // must leave the matrix as it found it, because the copy is in user coordinates.
    cairo_path_t* kept = cairo_copy_path(cr);
    cairo_new_path(cr);
    draw();
    cairo_new_path(cr);
    if (kept->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, kept);
    cairo_path_destroy(kept);
}
}  // namespace

// The stops are copied in the given order, so the caller's array need not outlive the call.
CGGradientRef CGGradientCreateWithStops(const CGGradientStop* stops, size_t count)
{
    auto* g = new CGGradient;
    for (size_t i = 0; i < count; ++i)
        g->stops.push_back(stops[i]);
    return g;
}

CGGradientRef CGGradientRetain(CGGradientRef gradient)
{
    if (gradient)
        gradient->refCount.fetch_add(1);
    return gradient;
}

void CGGradientRelease(CGGradientRef gradient)
{
    // fetch_sub returns the count before the decrement, so 1 means that the last reference has
    // gone. Of two releases on a count of 2, one sees 2 and the other 1, and only the latter
    // deletes.
    if (gradient && gradient->refCount.fetch_sub(1) == 1)
        delete gradient;
}

void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint start, CGPoint end)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr || !gradient) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
        return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    const double alpha = CGContextGetAlpha(c);
    // Cairo_paint takes no alpha, so the context's alpha is multiplied into each stop: 0.5 under a
    // context alpha of 0.5 becomes 0.25.
    for (const CGGradientStop& s : gradient->stops)
        cairo_pattern_add_color_stop_rgba(p, s.location, s.red, s.green, s.blue, s.alpha * alpha);
    // Beyond the start and end points the outermost colours continue, so the gradient fills the
    // whole clip area; callers clip first to limit it.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Modes other than screen and copy draw as normal source-over.
    switch (mode) {
    case kCGBlendModeScreen:
        cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
        break;
    case kCGBlendModeCopy:
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        break;
    default:
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        break;
    }
}

CGImageRef CGImageCreateGray(const unsigned char* bytes, size_t width, size_t height)
{
    return CGImageCreateGrayRows(bytes, width, height, width);
}

void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr || !image) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const double w = static_cast<double>(CGImageGetWidth(image)), h = static_cast<double>(CGImageGetHeight(image));
    // The rectangle is not standardized here, so a negative size draws nothing.
    if (!Finite(rect) || rect.size.width <= 0 || rect.size.height <= 0 || w <= 0 || h <= 0)
        return;
    WithOwnPath(cr, [&] {
        cairo_save(cr);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(image->surface);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        // Pattern space: one image pixel per tile unit; tiles stand upright (y up in user space).
        cairo_matrix_t m;
        // A pattern matrix maps user space to image pixels, the reverse of a drawing matrix. The
        // translation, though added second, acts first. With a 40×40 image and the tile
        // {10,10,20,20}, the user point (10,30) maps to pixel (0,0) and (30,10) to (40,40).
        cairo_matrix_init_scale(&m, w / rect.size.width, -h / rect.size.height);
        cairo_matrix_translate(&m, -rect.origin.x, -(rect.origin.y + rect.size.height));
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // Paints the whole clip area; the rectangle sets only the size and position of one tile.
        cairo_paint_with_alpha(cr, CGContextGetAlpha(c));
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    });
}

void CGContextDrawImageWithAlpha(CGContextRef c, CGRect rect, CGImageRef image, CGFloat fraction)
{
    if (!c || !image || !std::isfinite(fraction))
        return;
    CGContextSaveGState(c);
    // The fraction is held to 0 … 1 and multiplied with the current alpha, so nested fading adds
    // up. Restoring the state afterwards brings the old alpha back.
    CGContextSetAlpha(c, CGContextGetAlpha(c) * std::fmin(1.0, std::fmax(0.0, fraction)));
    CGContextDrawImage(c, rect, image);
    CGContextRestoreGState(c);
}

void CGContextAddRoundedRect(CGContextRef c, CGRect rect, CGFloat rx, CGFloat ry)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr || !Finite(rect))
        return;
    rect = CGRectStandardize(rect);
    // Radii are limited to half a side so that opposite corners cannot overlap: 30 by 30 on a
    // 100×40 rectangle becomes 30 by 20.
    rx = std::fmax(0.0, std::fmin(rx, rect.size.width / 2));
    ry = std::fmax(0.0, std::fmin(ry, rect.size.height / 2));
    if (!std::isfinite(rx) || !std::isfinite(ry))
        rx = ry = 0;
    // Without a radius the corners are square, and scaling by zero would put cairo into an error
    // state.
    if (rx <= 0 || ry <= 0) {
        CGContextAddRect(c, rect);
        return;
    }
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Keeps the first arc from being joined by a line to the point where the existing path ended.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    // Each corner is a quarter of a unit circle stretched to rx by ry. The matrix is restored
    // after each one, while the arc stays in the path. Cairo joins an arc to the previous one with
    // a straight line, which makes three of the sides; closing the path makes the fourth, along
    // the rectangle's minimum y.
    cairo_translate(cr, x + w - rx, y + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, -M_PI / 2, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w - rx, y + h - ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, M_PI / 2);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + rx, y + h - ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, M_PI / 2, M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + rx, y + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, M_PI, 3 * M_PI / 2);
    cairo_restore(cr);
    cairo_close_path(cr);
}
