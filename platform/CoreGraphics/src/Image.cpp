// Images over cairo image surfaces.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "CGObject.h"
#include "CoreGraphics/CGContextState.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageFilters.h"
#include "PObj/Base.h"

// Makes reference-counted images that each own one cairo image surface, draws them into contexts,
// writes them as PNG and derives recoloured copies. Grey rows, context snapshots, PNG and JPEG
// input each fill a new surface, which passes through one wrapping step that turns a cairo failure
// into a null image. Code that touches pixels directly flushes the surface first and marks it
// dirty after writing, so that cairo sees the change. The colour filters leave their source as it
// is and return a new image.
struct CGImage : CGObjectBase {
    cairo_surface_t* surface = nullptr;
    ~CGImage() override { cairo_surface_destroy(surface); }
};

namespace {
// Takes over the caller's reference to the surface, on failure too, so callers must not destroy it
// afterwards. Cairo's create functions report errors through a surface in an error state rather
// than a null pointer, which is why the status is tested.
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

CGImageRef CGImageCreateGrayRows(const unsigned char* bytes, size_t width, size_t height, size_t bytesPerRow)
{
    // Rows may be padded, so bytesPerRow can exceed width but not fall below it. The caller must
    // supply bytesPerRow bytes for each row but the last, which needs width bytes.
    if (!bytes || width == 0 || height == 0 || width > 32768 || height > 32768 || bytesPerRow < width)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (size_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * static_cast<size_t>(stride));
        const unsigned char* in = bytes + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t v = in[x];
            // The grey value goes into red, green and blue alike: 0x80 becomes 0xFF808080.
            row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(s);
    return Wrap(s);
}

CGImageRef CGBitmapContextCreateImage(CGContextRef c)
{
    size_t greyStride = 0;
    // A context with grey pixels of its own is read from those, and the cairo surface is not
    // consulted.
    if (const unsigned char* grey = CGContextGreyPixels(c, &greyStride))
        return CGImageCreateGrayRows(grey, CGBitmapContextGetWidth(c), CGBitmapContextGetHeight(c), greyStride);
    cairo_t* cr = CGContextGetCairo(c);
    if (!cr)
        return nullptr;
    cairo_surface_t* source = cairo_get_target(cr);
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(source), w, h);
    cairo_t* copier = cairo_create(copy);
    // The source operator copies alpha as it stands instead of blending. The new surface is
    // independent, so later drawing in the context does not change the image.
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
    // Cairo expects the full count or an error, so data that ends early fails the read; the
    // resulting error surface then becomes a null image. The source lives on the stack, which is
    // enough because cairo reads it all before returning.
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

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, and the error
// handler casts that to the whole struct to reach the jump buffer.
struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf back;
};

// libjpeg requires that its error handler does not return. The jump leads back into the decoder's
// frame, so it is valid only while that function is running.
void JpegFailed(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr) {}

}  // namespace

CGImageRef CGImageCreateWithJPEGData(const void* bytes, size_t length, size_t largestSide)
{
    if (!bytes || length == 0)
        return nullptr;
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegFailed;
    failure.manager.output_message = JpegQuiet;
    // Set before the jump can come back, and not changed after: what the jump finds to free.
    cairo_surface_t* volatile surface = nullptr;
    // Both pointers are assigned after setjmp; volatile makes sure that their latest values, not
    // stale register copies, are seen after the jump.
    JSAMPLE* volatile row = nullptr;
    // Errors raised by libjpeg in the steps below land here. Whatever has been allocated so far is
    // freed, and the pointers still null are skipped or deleted without effect.
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&info);
        delete[] row;
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 1;
    // Lets libjpeg shrink while decoding, by 2, 4 or 8, as long as the longer side does not fall
    // below largestSide. For 4000×3000 and a limit of 600, halving gives 2000, then 1000; 500
    // would be too small, so the divisor stays at 4. The result can thus exceed the limit, and a
    // limit of 0 means full size.
    while (largestSide > 0 && info.scale_denom < 8 &&
           std::max(info.image_width, info.image_height) / (info.scale_denom * 2) >= largestSide)
        info.scale_denom *= 2;
    // Works out the scaled size without starting the decoder, so the checks below can refuse an
    // image before its pixels are allocated.
    jpeg_calc_output_dimensions(&info);
    const size_t width = info.output_width, height = info.output_height;
    if (width == 0 || height == 0 || width > 32768 || height > 32768 || width * height > (size_t(1) << 26)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    row = new JSAMPLE[width * 3];
    // Without pixel memory the loop is skipped; finishing with unread lines is then an error in
    // libjpeg, which jumps back and frees everything.
    while (data && info.output_scanline < info.output_height) {
        // The target row is found before reading, because jpeg_read_scanlines advances
        // output_scanline.
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(info.output_scanline) * stride);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        const JSAMPLE* in = row;
        for (size_t x = 0; x < width; x++, in += 3)
            out[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete[] row;
    cairo_surface_mark_dirty(surface);
    return Wrap(surface);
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
// Shared by both drawing calls, which differ in the operator. A missing cairo context or image is
// reported as an internal error, while an empty rectangle or image draws nothing and stays silent.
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
    // Image rows run downward while user space runs upward, so the origin moves to the rectangle's
    // top edge and y is flipped. A 10×20 image in {0,0,20,20} is scaled by 2 and -1: row 0 lies at
    // y 20 and the last row ends at y 0.
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / w, -rect.size.height / h);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    static const cairo_filter_t filters[] = {CAIRO_FILTER_GOOD, CAIRO_FILTER_NEAREST, CAIRO_FILTER_FAST,
                                             CAIRO_FILTER_BEST, CAIRO_FILTER_GOOD};
    // The quality is used directly as an index, so the table's order carries meaning. The filter
    // belongs to the pattern made by cairo_set_source_surface and must be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), filters[CGContextGetInterpolationQuality(c)]);
    cairo_rectangle(cr, 0, 0, w, h);
    // The clip confines the paint to the image. With the source operator, an unclipped paint would
    // also overwrite the area around it.
    cairo_clip(cr);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, CGContextGetAlpha(c));
    cairo_restore(cr);
    // The kept path is in user coordinates, so it is put back only after cairo_restore has brought
    // back the matrix it was copied under. Appending a path that failed to copy would put the
    // context into an error state, hence the status test.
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
    // Cairo delivers the file in pieces, so each call appends. A failed write empties the vector
    // again, and the caller never sees half a file.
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

// --- colour filters (CGImageFilters.h) ----------------------------------------------------------

namespace {

// A copy of the image in which the function changes each pixel's colour components (0 … 1, not
// premultiplied); alpha stays.
template <class F>
CGImageRef MapColours(CGImageRef image, F change)
{
    if (!image)
        return nullptr;
    cairo_surface_t* source = image->surface;
    cairo_surface_flush(source);
    const cairo_format_t format = cairo_image_surface_get_format(source);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        POBJ_INTERNAL_ERROR();  // the layer's images are 32-bit pixels
        return nullptr;
    }
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* out = cairo_image_surface_create(format, w, h);
    cairo_surface_flush(out);
    const unsigned char* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(out);
    const size_t inStride = static_cast<size_t>(cairo_image_surface_get_stride(source));
    const size_t outStride = static_cast<size_t>(cairo_image_surface_get_stride(out));
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * inStride);
        auto* put = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * outStride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            // In RGB24 the top byte is unused and may hold anything, so such pixels are taken as
            // opaque.
            const uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                put[x] = 0;
                continue;
            }
            // Cairo stores components multiplied by alpha, so they are divided by it before the
            // change. In 0x80400000 red is 64 of 128, or 0.5; inversion gives 0.5, 1, 1, which is
            // stored as 0x80408080.
            double c[3] = {double((p >> 16) & 0xFF) / a, double((p >> 8) & 0xFF) / a, double(p & 0xFF) / a};
            change(c);
            uint32_t q = a << 24;
            // Clamping before the multiplication keeps each component no larger than alpha, as
            // premultiplied pixels require, and lets a filter return values outside 0 … 1.
            for (int i = 0; i < 3; ++i)
                q |= uint32_t(std::lround(std::clamp(c[i], 0.0, 1.0) * a)) << (16 - 8 * i);
            put[x] = q;
        }
    }
    cairo_surface_mark_dirty(out);
    return Wrap(out);
}

}  // namespace

CGImageRef CGImageCreateInverted(CGImageRef image)
{
    return MapColours(image, [](double* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = 1 - c[i];
    });
}

CGImageRef CGImageCreatePosterized(CGImageRef image, int levels)
{
    // Fewer than 2 levels are treated as 2, which keeps the divisor above zero. With 4 levels
    // there are 3 steps, so 0.4 becomes 1.2, rounds to 1 and ends at 0.333.
    const double steps = std::max(levels, 2) - 1;
    return MapColours(image, [steps](double* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = std::round(c[i] * steps) / steps;
    });
}

CGImageRef CGImageCreateWithColorControls(CGImageRef image, CGFloat saturation, CGFloat brightness, CGFloat contrast)
{
    return MapColours(image, [=](double* c) {
        // Saturation scales the distance from the pixel's luminance, so 0 gives grey. Brightness
        // is then added, and contrast stretches the result around 0.5. The values 1, 0 and 1 leave
        // colours as they are.
        const double luminance = 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
        for (int i = 0; i < 3; ++i)
            c[i] = ((luminance + saturation * (c[i] - luminance)) + brightness - 0.5) * contrast + 0.5;
    });
}
