// Images over cairo image surfaces.
#include <cairo.h>

#include <cstring>

#include "CGObject.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGImage.h"
#include "PObj/Base.h"

struct CGImage : CGObjectBase {
    cairo_surface_t* surface = nullptr;
    ~CGImage() override { cairo_surface_destroy(surface); }
};

namespace {
CGImageRef Wrap(cairo_surface_t* surface)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* image = new CGImage;
    image->surface = surface;
    return image;
}
}  // namespace

CGImageRef CGBitmapContextCreateImage(CGContextRef c)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr)
        return nullptr;
    cairo_surface_t* source = cairo_get_target(cr);
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(source), w, h);
    cairo_t* copier = cairo_create(copy);
    cairo_set_operator(copier, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copier, source, 0, 0);
    cairo_paint(copier);
    cairo_destroy(copier);
    return Wrap(copy);
}

CGImageRef CGImageCreateWithPNGFile(const char* path)
{
    return path ? Wrap(cairo_image_surface_create_from_png(path)) : nullptr;
}

CGImageRef CGImageCreateWithPNGData(const void* bytes, size_t length)
{
    if (!bytes)
        return nullptr;
    struct Source {
        const unsigned char* next;
        size_t left;
    } source{static_cast<const unsigned char*>(bytes), length};
    auto read = [](void* closure, unsigned char* data, unsigned int count) {
        auto* s = static_cast<Source*>(closure);
        if (count > s->left)
            return CAIRO_STATUS_READ_ERROR;
        memcpy(data, s->next, count);
        s->next += count;
        s->left -= count;
        return CAIRO_STATUS_SUCCESS;
    };
    return Wrap(cairo_image_surface_create_from_png_stream(read, &source));
}

CGImageRef CGImageRetain(CGImageRef image)
{
    CFRetain(static_cast<CGObjectBase*>(image));
    return image;
}

void CGImageRelease(CGImageRef image)
{
    CFRelease(static_cast<CGObjectBase*>(image));
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image ? static_cast<size_t>(cairo_image_surface_get_width(image->surface)) : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image ? static_cast<size_t>(cairo_image_surface_get_height(image->surface)) : 0;
}

namespace {
void drawImage(CGContextRef c, CGRect rect, CGImageRef image, cairo_operator_t op)
{
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr || !image) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    rect = CGRectStandardize(rect);
    const double w = static_cast<double>(CGImageGetWidth(image)), h = static_cast<double>(CGImageGetHeight(image));
    if (rect.size.width <= 0 || rect.size.height <= 0 || w <= 0 || h <= 0)
        return;
    // The current path belongs to the caller: paint through a rectangle of our own.
    cairo_path_t* kept = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / w, -rect.size.height / h);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, CGContextGetAlpha(c));
    cairo_restore(cr);
    cairo_new_path(cr);
    if (kept->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, kept);
    cairo_path_destroy(kept);
}
}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image)
{
    drawImage(c, rect, image, CAIRO_OPERATOR_OVER);
}

void CGContextDrawImageCopy(CGContextRef c, CGRect rect, CGImageRef image)
{
    drawImage(c, rect, image, CAIRO_OPERATOR_SOURCE);
}

bool CGImageCopyPNGData(CGImageRef image, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (!image || !image->surface)
        return false;
    auto write = [](void* closure, const unsigned char* data, unsigned int count) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + count);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(image->surface, write, &bytes) != CAIRO_STATUS_SUCCESS) {
        bytes.clear();
        return false;
    }
    return true;
}
