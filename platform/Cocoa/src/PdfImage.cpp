// Pictures of PDF documents (the resources' drawings): the first page rendered through poppler.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Cocoa/NSImage.h"

namespace {

void Quiet(const std::string&, void*) {}

// Pixels per point: enough for screens of scale 2 and the scaling down of a picture.
constexpr double Oversampling = 4;

}  // namespace

CGImageRef NSCreateCGImageWithPDFData(const void* bytes, size_t length, NSSize* size)
{
    if (!bytes || length < 5 || std::memcmp(bytes, "%PDF-", 5) != 0 || length > (64u << 20))
        return nullptr;
    poppler::set_debug_error_function(Quiet, nullptr);
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(static_cast<const char*>(bytes), static_cast<int>(length)));
    if (!document || document->is_locked() || document->pages() < 1)
        return nullptr;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        return nullptr;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    if (!(box.width() > 0) || !(box.height() > 0) || box.width() > 4096 || box.height() > 4096)
        return nullptr;
    // The page is drawn once on white paper and once on black: where they differ the drawing lets
    // the paper through, which gives each pixel's transparency (poppler's paper is always opaque).
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xffffffff);
    const poppler::image white = renderer.render_page(page.get(), 72 * Oversampling, 72 * Oversampling);
    renderer.set_paper_color(0xff000000);
    const poppler::image black = renderer.render_page(page.get(), 72 * Oversampling, 72 * Oversampling);
    if (!white.is_valid() || !black.is_valid() || white.width() <= 0 || white.height() <= 0 ||
        white.width() != black.width() || white.height() != black.height())
        return nullptr;
    NSBitmapPixels pixels;
    pixels.width = static_cast<uint32_t>(white.width());
    pixels.height = static_cast<uint32_t>(white.height());
    pixels.rgba.resize(size_t(pixels.width) * pixels.height * 4);
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const auto* overWhite = reinterpret_cast<const uint32_t*>(white.const_data() + size_t(y) * white.bytes_per_row());
        const auto* overBlack = reinterpret_cast<const uint32_t*>(black.const_data() + size_t(y) * black.bytes_per_row());
        for (uint32_t x = 0; x < pixels.width; ++x) {
            uint8_t* out = &pixels.rgba[(size_t(y) * pixels.width + x) * 4];
            int through = 0;  // how much of the paper shows, 0 to 255
            for (int shift : {16, 8, 0})
                through = std::max(through, int((overWhite[x] >> shift) & 0xFF) - int((overBlack[x] >> shift) & 0xFF));
            const int alpha = 255 - std::clamp(through, 0, 255);
            int channel = 0;
            for (int shift : {16, 8, 0})
                out[channel++] = static_cast<uint8_t>(
                    alpha ? std::min(255, (int((overBlack[x] >> shift) & 0xFF) * 255 + alpha / 2) / alpha) : 0);
            out[3] = static_cast<uint8_t>(alpha);
        }
    }
    if (size)
        *size = NSMakeSize(box.width(), box.height());
    return NSCreateCGImageWithPixels(pixels);
}
