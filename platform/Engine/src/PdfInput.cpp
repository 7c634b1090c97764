// PDF files as page images, through Poppler.
#include "PdfInput.h"

#include <cmath>
#include <cstring>
#include <string>

#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
// qpdf's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "ImageOperations.h"

namespace EngineImpl {

namespace {

// Poppler's complaints about damaged files are reported by the callers, not on the standard error.
void Quiet(const std::string&, void*) {}
const bool quietPoppler = [] {
    poppler::set_debug_error_function(Quiet, nullptr);
    return true;
}();

// A password as UTF-8 bytes that are wiped when it goes.
class CSecretBytes {
public:
    explicit CSecretBytes(const PObj::CUnicodeString& text)
    {
        PObj::CString utf8 = text.CreateString(PObj::CP_UTF8);
        bytes.assign(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    ~CSecretBytes()
    {
        volatile char* p = bytes.data();
        for (size_t i = 0; i < bytes.size(); i++)
            p[i] = 0;
    }
    CSecretBytes(const CSecretBytes&) = delete;
    CSecretBytes& operator=(const CSecretBytes&) = delete;
    const std::string& Get() const { return bytes; }

private:
    std::string bytes;
};

}  // namespace

bool CPdfInput::IsPdf(const CBytes& bytes)
{
    return bytes.size() >= 5 && std::memcmp(bytes.data(), "%PDF-", 5) == 0;
}

CPdfInput::CPdfInput(CBytes given, const PObj::CUnicodeString& name) : bytes(std::move(given)), name(name)
{
    (void)quietPoppler;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    document.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<int>(bytes.size())));
    if (!document)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
}

CPdfInput::~CPdfInput() = default;

bool CPdfInput::IsLocked() const
{
    return document->is_locked();
}

bool CPdfInput::Unlock(const PObj::CUnicodeString& password)
{
    CSecretBytes secret(password);
    return !document->unlock(secret.Get(), secret.Get());
}

int CPdfInput::PageCount() const
{
    if (IsLocked()) {  // Poppler must not be asked for pages of a locked file
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return document->pages();
}

namespace {

// The page's size in pixels at the resolution, as it is rendered (turned pages turned); false when
// it is not within the pixel limit.
bool SizeOf(poppler::page& page, int resolution, int64_t& width, int64_t& height)
{
    const poppler::rectf box = page.page_rect();
    double w = std::ceil(box.width() * resolution / 72.0), h = std::ceil(box.height() * resolution / 72.0);
    if (page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape)
        std::swap(w, h);
    if (!(w >= 1 && h >= 1))
        return false;
    width = static_cast<int64_t>(std::min(w, 1e9));
    height = static_cast<int64_t>(std::min(h, 1e9));
    return IsImageSizeAllowed(width, height);
}

}  // namespace

bool CPdfInput::PageSize(int index, int resolution, int64_t& width, int64_t& height) const
{
    if (index < 0 || index >= PageCount())
        return false;
    std::unique_ptr<poppler::page> page(document->create_page(index));
    return page && SizeOf(*page, resolution, width, height);
}

namespace {

// The 8-bit grey pixels of opaque ARGB rows whose red, green and blue are equal everywhere, or
// none (at the first pixel of colour).
CPixelsPtr GreyOfNeutralArgb(const char* rows, int width, int height, int bytesPerRow)
{
    auto mixed = [](uint32_t p) { return (p ^ (p >> 8)) & 0x0000FFFFu; };
    for (int y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * bytesPerRow);
        uint32_t colours = 0;
        for (int x = 0; x < width; x++)
            colours |= mixed(row[x]);
        if (colours)
            return CPixelsPtr();
    }
    Pix* pix = pixCreateNoInit(width, height, 8);
    if (!pix)
        return CPixelsPtr();
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * bytesPerRow);
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        // Four pixels a word, the first the highest byte; the bytes past the width are zero.
        int x = 0;
        for (; x + 4 <= width; x += 4)
            line[x / 4] = (row[x] & 0xFFu) << 24 | (row[x + 1] & 0xFFu) << 16 | (row[x + 2] & 0xFFu) << 8 |
                          (row[x + 3] & 0xFFu);
        if (x < width) {
            l_uint32 last = 0;
            for (int k = 0; x + k < width; k++)
                last |= (row[x + k] & 0xFFu) << (24 - 8 * k);
            line[x / 4] = last;
        }
        for (int w = (width + 3) / 4; w < wpl; w++)
            line[w] = 0;
    }
    return std::make_shared<CPixels>(pix);
}

}  // namespace

CPixelsPtr CPdfInput::RenderPage(int index, int resolution) const
{
    if (index < 0 || index >= PageCount()) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    int64_t width = 0, height = 0;
    if (!SizeOf(*page, resolution, width, height))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    poppler::image image = renderer.render_page(page.get(), resolution, resolution);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32 || image.width() <= 0 ||
        image.height() <= 0 || !IsImageSizeAllowed(image.width(), image.height()))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    const char* rows = image.const_data();
    // A page of greys alone (a scan, black text) becomes 8-bit grey pixels: nothing is lost, and
    // its file, its reading and its exports take a third of the bytes.
    if (CPixelsPtr grey = GreyOfNeutralArgb(rows, image.width(), image.height(), image.bytes_per_row())) {
        pixSetResolution(grey->Get(), resolution, resolution);
        return grey;
    }
    Pix* pix = pixCreate(image.width(), image.height(), 32);
    if (!pix)
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < image.height(); y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * image.bytes_per_row());
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        // Premultiplied on white paper, so opaque: red, green and blue move up a byte to Leptonica's
        // places (as composeRGBPixel puts them), the alpha byte left 0.
        for (int x = 0; x < image.width(); x++)
            line[x] = row[x] << 8;
    }
    pixSetResolution(pix, resolution, resolution);
    return std::make_shared<CPixels>(pix);
}

namespace {

// A character a word is made of: anything but blanks and controls.
bool IsWordChar(wchar_t c)
{
    return c > L' ' && c != 0x7F && c != 0xA0 && c != 0xFEFF && !(c >= 0x2000 && c <= 0x200B) && c != 0x2028 &&
           c != 0x2029;
}

std::wstring WideOf(const poppler::ustring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); i++) {
        const uint32_t unit = text[i];
        // UTF-16 pairs are joined.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            const uint32_t code = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
            if constexpr (sizeof(wchar_t) >= 4)
                out.push_back(static_cast<wchar_t>(code));
            continue;
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

std::vector<CPdfWord> WordsOf(poppler::page& page, int resolution)
{
    std::vector<CPdfWord> words;
    const double scale = resolution / 72.0;
    auto pixels = [scale](const poppler::rectf& r) {
        return PObj::CRect(static_cast<int>(std::floor(r.left() * scale)), static_cast<int>(std::floor(r.top() * scale)),
                           static_cast<int>(std::ceil(r.right() * scale)), static_cast<int>(std::ceil(r.bottom() * scale)));
    };
    for (const poppler::text_box& box : page.text_list()) {
        const std::wstring text = WideOf(box.text());
        CPdfWord word;
        const PObj::CRect whole = pixels(box.bbox());
        for (size_t i = 0; i < text.size(); i++) {
            if (!IsWordChar(text[i]))
                continue;
            PObj::CRect glyph = pixels(box.char_bbox(i));
            if (glyph.right <= glyph.left || glyph.bottom <= glyph.top)
                glyph = whole;
            word.Text.push_back(text[i]);
            word.Boxes.push_back(glyph);
        }
        if (word.Text.empty() || whole.right <= whole.left || whole.bottom <= whole.top)
            continue;
        word.Box = whole;
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

bool CPdfInput::HasOwnText(int index) const
{
    if (index < 0 || index >= PageCount()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (document->is_encrypted())
        return false;
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page || page->orientation() != poppler::page::portrait)
        return false;
    return !WordsOf(*page, kPdfResolution).empty();
}

CBytes CPdfInput::PageAlone(int index) const
{
    try {
        if (!source) {
            auto read = std::make_unique<QPDF>();
            read->setSuppressWarnings(true);
            read->processMemoryFile("page.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
            source = std::move(read);
        }
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
        if (index < 0 || static_cast<size_t>(index) >= pages.size())
            return CBytes();
        QPDF alone;
        alone.emptyPDF();
        QPDFPageDocumentHelper(alone).addPage(pages[static_cast<size_t>(index)], false);
        QPDFWriter writer(alone);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return CBytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
    } catch (std::exception&) {
        return CBytes();
    }
}

std::vector<CPdfWord> PdfPageWords(const PObj::CUnicodeString& file, int resolution)
{
    (void)quietPoppler;
    const PObj::CString path = file.CreateString(PObj::CP_UTF8);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(std::string(path.Ptr(), path.Length())));
    if (!document || document->is_locked() || document->pages() < 1)
        return {};
    std::unique_ptr<poppler::page> page(document->create_page(0));
    return page ? WordsOf(*page, resolution) : std::vector<CPdfWord>();
}

}  // namespace EngineImpl
