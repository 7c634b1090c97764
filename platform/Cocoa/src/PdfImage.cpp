// Pictures of PDF documents (the resources' drawings): the first page rendered through poppler.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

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
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0x00ffffff);  // transparent where the page draws nothing
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image image = renderer.render_page(page.get(), 72 * Oversampling, 72 * Oversampling);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return nullptr;
    // poppler gives premultiplied BGRA words; the layer's pixels are straight RGBA.
    NSBitmapPixels pixels;
    pixels.width = static_cast<uint32_t>(image.width());
    pixels.height = static_cast<uint32_t>(image.height());
    pixels.rgba.resize(size_t(pixels.width) * pixels.height * 4);
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.const_data() + size_t(y) * image.bytes_per_row());
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const uint32_t word = row[x];
            const uint32_t a = word >> 24;
            uint8_t* out = &pixels.rgba[(size_t(y) * pixels.width + x) * 4];
            auto straight = [a](uint32_t value) { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + a / 2) / a)) : 0; };
            out[0] = straight((word >> 16) & 0xFF);
            out[1] = straight((word >> 8) & 0xFF);
            out[2] = straight(word & 0xFF);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    if (size)
        *size = NSMakeSize(box.width(), box.height());
    return NSCreateCGImageWithPixels(pixels);
}
