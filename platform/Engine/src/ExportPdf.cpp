// PDF and PDF/A on cairo's PDF surface, a page at a time. The recognised text of each text block and
// table cell is set in its box (wrapped to the box's width, the size shrunk until it fits); the PDF
// mode decides what else the page holds:
//   0 text and pictures: the text, the picture blocks and the table rules on a white page;
//   1 text over the page image: the image, the text blocks' areas painted with their background,
//     and the text over them (the image's own text is not shown twice);
//   2 the page image with its text layer: the recognised words in invisible text over the image,
//     each where the image shows it (searchable and selectable, looks like the scan);
//   3 page image only.
// Metadata comes from the document information, the outline has one entry per page. The text
// layer's invisibility, security, PDF/A and the lossless page images (deflated ahead on the
// export's threads, where cairo would deflate them on the writer's) are a second step through
// libqpdf: the passwords reach only its API and are wiped after use; no unprotected copy of a
// protected document is ever written.
#include "ExportPaged.h"
#include "PngDecode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <lcms2.h>
#include <leptonica/allheaders.h>
#include <libdeflate.h>
// qpdf 11: its pointer holder without the transition warnings.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "PObj/Archive.h"

namespace EngineImpl {
namespace Exporting {

namespace {

PObj::CError RegisteredPdfError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

const PObj::CError ERR_EN_PDF_PASSWORD_MISSING = RegisteredPdfError(
    L"ERR_EN_PDF_PASSWORD_MISSING", L"The PDF security is on but its password is missing: nothing was saved.");
const PObj::CError ERR_EN_PDFA_SECURITY =
    RegisteredPdfError(L"ERR_EN_PDFA_SECURITY",
                       L"A PDF/A document cannot be protected by passwords: turn its security off or save as PDF.");
const PObj::CError ERR_EN_PDF_WRITE_FAILED =
    RegisteredPdfError(L"ERR_EN_PDF_WRITE_FAILED", L"The PDF document could not be made: %0");
const PObj::CMessage MSG_EN_PDF_OUTLINE_PAGE = [] {
    PObj::RegisterMessageText(L"MSG_EN_PDF_OUTLINE_PAGE", L"Page %0");
    return PObj::CMessage(L"MSG_EN_PDF_OUTLINE_PAGE");
}();

const char* const FontFamily = "DejaVu Sans";

// Characters no text of a document may carry: C0 controls, lone surrogates, non-characters.
bool IsDropped(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    return u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF || u > 0x10FFFF;
}

void AppendUtf8(std::string& out, uint32_t u)
{
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// UTF-8 of the text, the dropped characters left out.
std::string Utf8Of(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (!IsDropped(c))
            AppendUtf8(out, static_cast<uint32_t>(c));
    return out;
}

std::string Utf8Of(const PObj::CUnicodeString& text)
{
    return Utf8Of(std::wstring(text.Ptr(), static_cast<size_t>(text.Length())));
}

// A secret in UTF-8 that is wiped when it goes.
class CSecret {
public:
    explicit CSecret(const PObj::CUnicodeString& text)
    {
        value.reserve(static_cast<size_t>(text.Length()) * 4 + 1);  // no reallocation leaves a copy behind
        for (int i = 0; i < text.Length(); i++)
            AppendUtf8(value, static_cast<uint32_t>(text[i]));
    }
    ~CSecret() { explicit_bzero(value.data(), value.capacity()); }
    CSecret(const CSecret&) = delete;
    CSecret& operator=(const CSecret&) = delete;
    const char* Get() const { return value.c_str(); }
    bool IsEmpty() const { return value.empty(); }

private:
    std::string value;
};

// --- text layout ------------------------------------------------------------------------------

// Part of a word in one look.
struct CPiece {
    std::string Utf8;
    bool Bold = false, Italic = false;
    double Advance = 0;  // at the unit size
};

struct CLaidWord {
    std::vector<CPiece> Pieces;
    std::wstring Text;
    double Advance = 0;  // at the unit size
    double X = 0;        // at the laid-out size, from the area's left edge
    PObj::CRect Box{0, 0, 0, 0};  // where it was recognised: the union of its characters' boxes
    bool Recognised = true;       // every character has its box
};

struct CLaidLine {
    std::vector<CLaidWord> Words;
};

struct CLaidArea {
    PObj::CRect Box;
    uint32_t Background = 0xFFFFFFFF;
    bool IsCell = false;
    double Size = 0;  // pixels
    double Inset = 0;
    bool Recognised = false;  // every word has its recognised box
    std::vector<CLaidLine> Lines;
    double LineHeight() const { return Size * 1.2; }
};

const double UnitSize = 100;

// The writer's font in its four looks, looked up once (cairo's own faces, as selecting them by name
// gives).
class CFaces {
public:
    CFaces()
    {
        for (int i = 0; i < 4; i++)
            faces[i] = cairo_toy_font_face_create(FontFamily, (i & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                  (i & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    ~CFaces()
    {
        for (cairo_font_face_t* face : faces)
            cairo_font_face_destroy(face);
    }
    CFaces(const CFaces&) = delete;
    CFaces& operator=(const CFaces&) = delete;
    void Select(cairo_t* cr, bool bold, bool italic) const { cairo_set_font_face(cr, faces[(bold ? 1 : 0) | (italic ? 2 : 0)]); }

private:
    cairo_font_face_t* faces[4];
};

// Measures text in the writer's font with unhinted metrics, so that widths scale with the size.
class CMeasure {
public:
    CMeasure()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_font_size(cr, UnitSize);
    }
    ~CMeasure()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CMeasure(const CMeasure&) = delete;
    CMeasure& operator=(const CMeasure&) = delete;

    double Advance(const std::string& utf8, bool bold, bool italic)
    {
        if (utf8.empty())
            return 0;
        faces.Select(cr, bold, italic);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, utf8.c_str(), &extents);
        return extents.x_advance;
    }

    // How far the regular face reaches above and below the baseline, at the unit size: what text
    // readers take for the height of its words.
    void Extents(double& ascent, double& descent)
    {
        faces.Select(cr, false, false);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents);
        ascent = extents.ascent;
        descent = extents.descent;
    }

private:
    CFaces faces;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// The words of a paragraph, each in pieces of one look; blanks separate words.
std::vector<CLaidWord> WordsOf(const CExportParagraph& paragraph, CMeasure& measure)
{
    std::vector<CLaidWord> words;
    bool open = false;
    for (const CTextRun& run : paragraph.Runs) {
        for (size_t i = 0; i < run.Text.size(); i++) {
            const wchar_t c = run.Text[i];
            // Blanks, line and page breaks and the separator controls part words; other controls
            // are dropped.
            if (c == L' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0xA0 || c == 0x2028 ||
                c == 0x2029) {
                open = false;
                continue;
            }
            if (IsDropped(c))
                continue;
            if (!open) {
                words.emplace_back();
                open = true;
            }
            CLaidWord& word = words.back();
            if (word.Pieces.empty() || word.Pieces.back().Bold != run.Bold || word.Pieces.back().Italic != run.Italic) {
                word.Pieces.emplace_back();
                word.Pieces.back().Bold = run.Bold;
                word.Pieces.back().Italic = run.Italic;
            }
            AppendUtf8(word.Pieces.back().Utf8, static_cast<uint32_t>(c));
            word.Text.push_back(c);
            const PObj::CRect box = i < run.Boxes.size() ? run.Boxes[i] : PObj::CRect(0, 0, 0, 0);
            if (box.right <= box.left || box.bottom <= box.top) {
                word.Recognised = false;
            } else if (word.Box.right <= word.Box.left) {
                word.Box = box;
            } else {
                word.Box.left = std::min(word.Box.left, box.left);
                word.Box.top = std::min(word.Box.top, box.top);
                word.Box.right = std::max(word.Box.right, box.right);
                word.Box.bottom = std::max(word.Box.bottom, box.bottom);
            }
        }
    }
    for (CLaidWord& word : words)
        for (CPiece& piece : word.Pieces) {
            piece.Advance = measure.Advance(piece.Utf8, piece.Bold, piece.Italic);
            word.Advance += piece.Advance;
        }
    return words;
}

// The first size the text gives, in pixels at the resolution; 0 when none does.
double GivenSize(const std::vector<CExportParagraph>& paragraphs, int resolution)
{
    for (const CExportParagraph& paragraph : paragraphs)
        for (const CTextRun& run : paragraph.Runs)
            if (run.SizeTwips > 0)
                return run.SizeTwips / 20.0 * resolution / 72.0;
    return 0;
}

// Lays the paragraphs into the box: lines wrapped to its width at the size, made smaller until the
// lines fit its height (never below 3 points).
CLaidArea LayOut(const PObj::CRect& box, const std::vector<CExportParagraph>& paragraphs, int resolution,
                 CMeasure& measure, double inset)
{
    CLaidArea area;
    area.Box = box;
    area.Inset = inset;
    std::vector<std::vector<CLaidWord>> words;
    for (const CExportParagraph& paragraph : paragraphs) {
        words.push_back(WordsOf(paragraph, measure));
        if (words.back().empty())
            words.pop_back();
    }
    if (words.empty())
        return area;
    // The recognised boxes are used when every word has one and they are boxes of words: on
    // average no taller than four of their characters are wide, and none fills the box's whole
    // width (characters that merely share out a line or a cell give neither).
    area.Recognised = true;
    double ratios = 0;
    int count = 0;
    for (const std::vector<CLaidWord>& paragraph : words)
        for (const CLaidWord& word : paragraph) {
            area.Recognised = area.Recognised && word.Recognised &&
                              !(word.Box.left <= box.left + 1 && word.Box.right >= box.right - 1);
            if (word.Recognised) {
                ratios += static_cast<double>(word.Box.bottom - word.Box.top) * static_cast<double>(word.Text.size()) /
                          static_cast<double>(word.Box.right - word.Box.left);
                count++;
            }
        }
    area.Recognised = area.Recognised && count > 0 && ratios / count <= 4;
    const double width = std::max(1.0, box.right - box.left - 2 * inset);
    const double height = std::max(1.0, box.bottom - box.top - 2 * inset);
    const double smallest = 3.0 * resolution / 72.0;
    const double space = measure.Advance(" ", false, false);
    double size = GivenSize(paragraphs, resolution);
    if (size <= 0)
        size = std::min(12.0 * resolution / 72.0, height / 1.2);
    size = std::max(size, smallest);
    for (int attempt = 0;; attempt++) {
        area.Lines.clear();
        const double scale = size / UnitSize;
        for (const std::vector<CLaidWord>& paragraph : words) {
            area.Lines.emplace_back();
            double x = 0;
            for (const CLaidWord& word : paragraph) {
                const double advance = word.Advance * scale;
                if (!area.Lines.back().Words.empty() && x + space * scale + advance > width) {
                    area.Lines.emplace_back();
                    x = 0;
                } else if (!area.Lines.back().Words.empty()) {
                    x += space * scale;
                }
                area.Lines.back().Words.push_back(word);
                area.Lines.back().Words.back().X = x;
                x += advance;
            }
        }
        area.Size = size;
        const double needed = static_cast<double>(area.Lines.size()) * area.LineHeight();
        if (needed <= height || size <= smallest || attempt >= 8)
            break;
        size = std::max(smallest, size * height / needed * 0.98);
    }
    return area;
}

// The text blocks and table cells of the page, laid out, in reading order.
std::vector<CLaidArea> LayOutPage(const CExportPage& page, CMeasure& measure)
{
    std::vector<CLaidArea> areas;
    const double inset = std::max(1, page.Resolution / 50);
    for (const CExportBlock& block : page.Blocks) {
        if (block.Kind == CExportBlock::K_Text) {
            areas.push_back(LayOut(block.Box, block.Paragraphs, page.Resolution, measure, 0));
            areas.back().Background = block.Background;
        } else if (block.Kind == CExportBlock::K_Table) {
            const CExportTable& table = block.Table;
            for (const CExportCell& cell : table.Cells) {
                const size_t right = static_cast<size_t>(cell.Column + cell.ColumnSpan);
                const size_t bottom = static_cast<size_t>(cell.Row + cell.RowSpan);
                if (right >= table.ColumnEdges.size() || bottom >= table.RowEdges.size())
                    continue;
                const PObj::CRect box(table.ColumnEdges[static_cast<size_t>(cell.Column)],
                                      table.RowEdges[static_cast<size_t>(cell.Row)], table.ColumnEdges[right],
                                      table.RowEdges[bottom]);
                areas.push_back(LayOut(box, cell.Paragraphs, page.Resolution, measure, inset));
                areas.back().Background = block.Background;
                areas.back().IsCell = true;
            }
        }
    }
    return areas;
}

// --- the hidden text layer --------------------------------------------------------------------
//
// Over a page image the recognised words are set where the image shows them, in invisible text:
// one font size for a line, each word stretched or squeezed to its box's width, lines in reading
// order. Text readers and viewers then find the page's words, lines and paragraphs as the image
// shows them, in the document's order, and a selection covers the words of the image.

// A line of recognised words as the layer sets them.
struct CLayerLine {
    std::vector<const CLaidWord*> Words;
    double Origin = 0;  // the left end of the line
    double Slope = 0;   // how far the line drops per pixel to the right (a page read slanting)
    // The line's band with the slope taken out: from the top of its highest word to the bottom of
    // its lowest.
    double Top = 0, Bottom = 0;
    double Height() const { return Bottom - Top; }
    // Where the band's top is at the x position.
    double TopAt(double x) const { return Top + Slope * (x - Origin); }
};

double Middle(const PObj::CRect& box, bool vertical)
{
    return vertical ? (box.top + box.bottom) / 2.0 : (box.left + box.right) / 2.0;
}

// The slope and the band of the line. A slope that moves the line by less than a quarter of its
// height from one end to the other is the scatter of ascenders and descenders: the line is level.
void MeasureLine(CLayerLine& line)
{
    const PObj::CRect& first = line.Words.front()->Box;
    line.Origin = first.left;
    double weights = 0, mx = 0, my = 0;
    int top = first.top, bottom = first.bottom, right = first.right;
    for (const CLaidWord* word : line.Words) {
        const double w = word->Box.right - word->Box.left;
        weights += w;
        mx += w * Middle(word->Box, false);
        my += w * Middle(word->Box, true);
        top = std::min(top, word->Box.top);
        bottom = std::max(bottom, word->Box.bottom);
        right = std::max(right, word->Box.right);
    }
    line.Slope = 0;
    if (line.Words.size() >= 2 && weights > 0) {
        mx /= weights;
        my /= weights;
        double sxy = 0, sxx = 0;
        for (const CLaidWord* word : line.Words) {
            const double w = word->Box.right - word->Box.left;
            const double dx = Middle(word->Box, false) - mx;
            sxy += w * dx * (Middle(word->Box, true) - my);
            sxx += w * dx * dx;
        }
        if (sxx > 0 && std::fabs(sxy / sxx) * (right - line.Origin) >= 0.25 * (bottom - top))
            line.Slope = sxy / sxx;
    }
    line.Top = HUGE_VAL;
    line.Bottom = -HUGE_VAL;
    for (const CLaidWord* word : line.Words) {
        const double shift = line.Slope * (Middle(word->Box, false) - line.Origin);
        line.Top = std::min(line.Top, word->Box.top - shift);
        line.Bottom = std::max(line.Bottom, word->Box.bottom - shift);
    }
}

// The area's words in lines: a word that starts left of the one before, or that shares less than
// a third of the height of the one before, starts a line.
std::vector<CLayerLine> LayerLinesOf(const CLaidArea& area)
{
    std::vector<CLayerLine> lines;
    const CLaidWord* previous = nullptr;
    for (const CLaidLine& laid : area.Lines)
        for (const CLaidWord& word : laid.Words) {
            bool starts = previous == nullptr;
            if (previous) {
                const PObj::CRect& a = previous->Box;
                const PObj::CRect& b = word.Box;
                const double shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                starts = b.left < a.left || shared < std::min(a.bottom - a.top, b.bottom - b.top) / 3.0;
            }
            if (starts)
                lines.emplace_back();
            lines.back().Words.push_back(&word);
            previous = &word;
        }
    for (CLayerLine& line : lines)
        MeasureLine(line);
    return lines;
}

double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(half), values.end());
    return values[half];
}

// The heights the lines of each area are set in. Text readers take lines of sizes a few hundredths
// apart for lines of different blocks, and a line without descenders is lower than its
// neighbours: so the lines of an area share the area's typical height unless theirs is far from
// it (a heading set in a larger size), and areas whose typical heights are close to the page's
// take the page's.
std::vector<std::vector<double>> LayerHeights(const std::vector<std::vector<CLayerLine>>& areas)
{
    std::vector<double> all;
    std::vector<double> typical;
    for (const std::vector<CLayerLine>& lines : areas) {
        std::vector<double> heights;
        for (const CLayerLine& line : lines)
            heights.push_back(line.Height());
        all.insert(all.end(), heights.begin(), heights.end());
        typical.push_back(MedianOf(heights));
    }
    const double page = MedianOf(all);
    std::vector<std::vector<double>> out;
    for (size_t a = 0; a < areas.size(); a++) {
        double usual = typical[a];
        if (std::fabs(usual - page) <= 0.1 * page)
            usual = page;
        out.emplace_back();
        for (const CLayerLine& line : areas[a]) {
            const double own = line.Height();
            out.back().push_back(own >= 0.7 * usual && own <= 1.3 * usual ? usual : own);
        }
    }
    return out;
}

// Where each word of a layer line is set across the line, at the line's size: on its box, but
// with at least a quarter of the size between one word's end and the next one's start. Text
// readers find word breaks from these gaps (some from nothing else), and the boxes of a line read
// from a page can touch or overlap: the word before a short gap ends early (keeping at least half
// its width), and the next one starts late where that is not enough.
struct CLayerSpan {
    double Left = 0, Right = 0;
};

std::vector<CLayerSpan> LayerSpans(const CLayerLine& line, double size)
{
    const double gap = 0.25 * size;
    std::vector<CLayerSpan> spans(line.Words.size());
    for (size_t w = 0; w < line.Words.size(); w++) {
        const PObj::CRect& box = line.Words[w]->Box;
        CLayerSpan& span = spans[w];
        span.Left = box.left;
        if (w > 0)
            span.Left = std::max(span.Left, spans[w - 1].Right + gap);
        span.Right = std::max(span.Left + 1, static_cast<double>(box.right));
        if (w + 1 < line.Words.size()) {
            const double keep = std::max(1.0, (box.right - box.left) / 2.0);
            span.Right = std::max(span.Left + keep, std::min(span.Right, line.Words[w + 1]->Box.left - gap));
        }
    }
    return spans;
}

// --- images -----------------------------------------------------------------------------------

// A Leptonica image of the same pixels that owns a reference count of its own, for a callee that
// takes references (the pixels' own count is not atomic and they may be shared with other threads).
// Give it back with DropView.
Pix* ViewOf(Pix* pix)
{
    Pix* view = pixCreateHeader(pixGetWidth(pix), pixGetHeight(pix), pixGetDepth(pix));
    if (!view)
        return nullptr;
    pixSetData(view, pixGetData(pix));
    pixCopyResolution(view, pix);
    pixCopySpp(view, pix);
    pixCopyText(view, pix);
    pixCopyInputFormat(view, pix);
    return view;
}

void DropView(Pix*& view)
{
    if (view)
        pixSetData(view, nullptr);  // the pixels stay their owner's
    pixDestroy(&view);
}

// The JPEG bytes of the pixels (grey or colour), or none.
struct CJpeg {
    l_uint8* Bytes = nullptr;
    size_t Size = 0;
};

CJpeg JpegOf(Pix* pix, int quality)
{
    CJpeg jpeg;
    const bool mapped = pixGetColormap(pix) != nullptr;
    Pix* source8or32 = mapped ? pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC) : ViewOf(pix);
    if (source8or32 && (pixWriteMemJpeg(&jpeg.Bytes, &jpeg.Size, source8or32, quality, 0) != 0 || !jpeg.Size)) {
        if (jpeg.Bytes)
            lept_free(jpeg.Bytes);
        jpeg = CJpeg();
    }
    if (mapped)
        pixDestroy(&source8or32);
    else
        DropView(source8or32);
    return jpeg;
}

// The colours of colour (32-bit) pixels where there are 256 or fewer, in the order first met, with
// each pixel's index in them (a byte each) when asked; false for more colours.
bool FewColoursOf(Pix* pix, std::vector<l_uint32>& colours, std::vector<unsigned char>* indices)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    // An open table of 1024 places: a colour's place from its bits, the next free one on a clash.
    constexpr size_t Places = 1024;
    std::vector<l_uint32> keys(Places, 0xFFFFFFFFu);
    std::vector<unsigned char> values(Places, 0);
    colours.clear();
    if (indices)
        indices->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    l_uint32 last = 0xFFFFFFFFu;
    unsigned char lastIndex = 0;
    for (int y = 0; y < height; y++) {
        const l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
        unsigned char* out = indices ? indices->data() + static_cast<size_t>(width) * static_cast<size_t>(y) : nullptr;
        for (int x = 0; x < width; x++) {
            const l_uint32 colour = row[x] >> 8;
            if (colour != last) {
                size_t place = (colour * 2654435761u) >> 22;
                while (keys[place] != colour && keys[place] != 0xFFFFFFFFu)
                    place = (place + 1) % Places;
                if (keys[place] == 0xFFFFFFFFu) {
                    if (colours.size() == 256)
                        return false;
                    keys[place] = colour;
                    values[place] = static_cast<unsigned char>(colours.size());
                    colours.push_back(colour);
                }
                last = colour;
                lastIndex = values[place];
            }
            if (out)
                out[x] = lastIndex;
        }
    }
    return true;
}

// The bits an index of so many colours takes in an indexed image: 1, 2, 4 or 8.
int IndexBits(size_t colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The indices of a row packed at the bits each, the first in the highest bits of a byte.
void PackIndices(const unsigned char* indices, size_t width, int bits, unsigned char* out)
{
    if (bits == 8) {
        memcpy(out, indices, width);
        return;
    }
    const size_t perByte = static_cast<size_t>(8 / bits);
    std::fill(out, out + (width + perByte - 1) / perByte, 0);
    for (size_t x = 0; x < width; x++)
        out[x / perByte] |= static_cast<unsigned char>(indices[x] << (8 - bits * (1 + static_cast<int>(x % perByte))));
}

// The bytes of a lossless page image as the document would hold them, estimated from a quarter of
// its rows deflated at the level the document's images are deflated at (grey bytes for grey
// pixels, RGB for colour).
size_t LosslessSize(Pix* pix)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix);
    if ((depth != 8 && depth != 32) || (depth == 8 && pixGetColormap(pix)) || width <= 0 || height <= 0)
        return SIZE_MAX;  // other depths are never weighed against JPEG
    const l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    auto sampled = [](int y) { return (y / 32) % 4 == 0; };
    // Colour pixels that are all grey are written grey, as cairo does.
    bool grey = depth == 8;
    if (!grey) {
        grey = true;
        for (int y = 0; y < height && grey; y++) {
            const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
            for (int x = 0; sampled(y) && x < width && grey; x++)
                grey = ((line[x] >> 24) & 0xFF) == ((line[x] >> 16) & 0xFF) && ((line[x] >> 16) & 0xFF) == ((line[x] >> 8) & 0xFF);
        }
    }
    // Colour pixels of few colours are written indexed.
    std::vector<l_uint32> colours;
    std::vector<unsigned char> indices;
    const bool indexed = !grey && FewColoursOf(pix, colours, &indices);
    const int bits = indexed ? IndexBits(colours.size()) : 8;
    const size_t rowBytes = indexed ? (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8
                                    : static_cast<size_t>(width) * (grey ? 1 : 3);
    int rows = 0;
    for (int y = 0; y < height; y++)
        rows += sampled(y) ? 1 : 0;
    std::vector<l_uint8> sample(rowBytes * static_cast<size_t>(rows));
    for (int y = 0, row = 0; y < height; y++) {
        if (!sampled(y))
            continue;
        const l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        l_uint8* out = sample.data() + rowBytes * static_cast<size_t>(row++);
        if (indexed) {
            PackIndices(indices.data() + static_cast<size_t>(width) * static_cast<size_t>(y), static_cast<size_t>(width),
                        bits, out);
            continue;
        }
        for (int x = 0; x < width; x++) {
            if (depth == 8) {
                out[x] = static_cast<l_uint8>(GET_DATA_BYTE(line, x));
            } else if (grey) {
                out[x] = static_cast<l_uint8>(line[x] >> 24);
            } else {
                const l_uint32 value = line[x];
                out[3 * x] = static_cast<l_uint8>(value >> 24);
                out[3 * x + 1] = static_cast<l_uint8>(value >> 16);
                out[3 * x + 2] = static_cast<l_uint8>(value >> 8);
            }
        }
    }
    libdeflate_compressor* deflater = libdeflate_alloc_compressor(6);
    if (!deflater)
        return SIZE_MAX;
    std::vector<l_uint8> packed(libdeflate_zlib_compress_bound(deflater, sample.size()));
    const size_t compressed =
        libdeflate_zlib_compress(deflater, sample.data(), sample.size(), packed.data(), packed.size());
    libdeflate_free_compressor(deflater);
    if (!compressed)
        return SIZE_MAX;
    return compressed * static_cast<size_t>(height) / static_cast<size_t>(std::max(1, rows));
}

// The bytes of the JPEG of the pixels (grey or colour) at the quality, estimated from an eighth of
// its rows (in bands of 32) encoded as one image; SIZE_MAX where nothing is estimated.
size_t SampledJpegSize(Pix* pix, int quality)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix);
    if ((depth != 8 && depth != 32) || pixGetColormap(pix) || width <= 0 || height <= 0)
        return SIZE_MAX;
    auto sampled = [](int y) { return (y / 32) % 8 == 0; };
    int rows = 0;
    for (int y = 0; y < height; y++)
        rows += sampled(y) ? 1 : 0;
    Pix* sample = pixCreate(width, rows, depth);
    if (!sample)
        return SIZE_MAX;
    pixCopyResolution(sample, pix);
    pixSetSpp(sample, pixGetSpp(pix));
    const l_uint32* data = pixGetData(pix);
    l_uint32* into = pixGetData(sample);
    const int wpl = pixGetWpl(pix);
    for (int y = 0, row = 0; y < height; y++)
        if (sampled(y))
            memcpy(into + static_cast<ptrdiff_t>(row++) * wpl, data + static_cast<ptrdiff_t>(y) * wpl,
                   sizeof(l_uint32) * wpl);
    l_uint8* bytes = nullptr;
    size_t size = 0;
    const bool written = pixWriteMemJpeg(&bytes, &size, sample, quality, 0) == 0 && size > 0;
    if (bytes)
        lept_free(bytes);
    pixDestroy(&sample);
    return written ? size * static_cast<size_t>(height) / static_cast<size_t>(rows) : SIZE_MAX;
}

// The CCITT group 4 bytes of black-and-white pixels and their decoding parameters for cairo, or
// none. The bytes are malloc's, for cairo to free.
struct CFax {
    unsigned char* Bytes = nullptr;
    size_t Size = 0;
    std::string Parameters;
};

CFax FaxOf(Pix* pix)
{
    CFax fax;
    Pix* view = ViewOf(pix);
    L_COMP_DATA* data = nullptr;
    if (view && pixGenerateCIData(view, L_G4_ENCODE, 0, 0, &data) == 0 && data && data->datacomp && data->nbytescomp) {
        fax.Bytes = static_cast<unsigned char*>(malloc(data->nbytescomp));
        if (fax.Bytes) {
            memcpy(fax.Bytes, data->datacomp, data->nbytescomp);
            fax.Size = data->nbytescomp;
            fax.Parameters = "Columns=" + std::to_string(pixGetWidth(pix)) + " Rows=" + std::to_string(pixGetHeight(pix)) +
                             " K=-1" + (data->minisblack ? " BlackIs1=true" : "");
        }
    }
    l_CIDataDestroy(&data);
    DropView(view);
    return fax;
}

// A lossless image as the document holds it, deflated ahead of its page's turn on any thread, in
// the rows cairo writes for an opaque image: 8-bit grey, one bit (1 white) where the grey is all
// black and white, else 8-bit RGB, or indices into the colours where there are 256 or fewer.
struct CDeflatedImage {
    CBytes Bytes;
    int Bits = 8;
    bool Colour = false;
    int Columns = 0;  // above 0: rows of a PNG file as they are, each with its filter byte
    CBytes Palette;   // colour pixels of 256 colours or fewer: their RGB, the rows their indices
};

// Whether every pixel of the grey (8-bit) pixels is black or white.
bool BlackAndWhiteOnly(Pix* pix)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    for (int y = 0; y < height; y++) {
        const l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
        for (int x = 0; x < width; x++) {
            const l_uint32 value = GET_DATA_BYTE(row, x);
            if (value != 0 && value != 255)
                return false;
        }
    }
    return true;
}

// The deflated rows of grey (8-bit, no colour map) or colour (32-bit) pixels; false for other
// pixels and sizes, which cairo writes itself.
bool DeflatedImageOf(Pix* pix, CDeflatedImage& image)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix);
    if ((depth != 8 && depth != 32) || pixGetColormap(pix) || width <= 0 || height <= 0 || width > 65535 ||
        height > 65535)
        return false;
    const l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    const size_t w = static_cast<size_t>(width);
    auto line = [&](int y) { return data + static_cast<ptrdiff_t>(y) * wpl; };
    // The grey bytes of the rows while they are grey: colour pixels that are all grey are written
    // grey, as cairo does, and grey that is all black and white one bit deep.
    CBytes grey(w * static_cast<size_t>(height));
    bool isGrey = true;
    unsigned notBlackOrWhite = 0;
    for (int y = 0; y < height && isGrey; y++) {
        const l_uint32* row = line(y);
        unsigned char* out = grey.data() + w * static_cast<size_t>(y);
        if (depth == 8) {
            for (size_t x = 0; x < w; x++)
                out[x] = static_cast<unsigned char>(GET_DATA_BYTE(row, x));
        } else {
            l_uint32 mixed = 0;  // red against green, green against blue
            for (size_t x = 0; x < w; x++) {
                const l_uint32 p = row[x];
                mixed |= (p ^ (p >> 8)) & 0x00FFFF00u;
                out[x] = static_cast<unsigned char>(p >> 24);
            }
            isGrey = mixed == 0;
        }
        for (size_t x = 0; x < w && isGrey; x++)
            notBlackOrWhite |= static_cast<unsigned char>(out[x] + 1) > 1 ? 1u : 0u;
    }
    const bool blackAndWhite = isGrey && !notBlackOrWhite;
    CBytes packed;
    std::vector<l_uint32> colours;
    std::vector<unsigned char> indices;
    const bool indexed = !isGrey && FewColoursOf(pix, colours, &indices);
    int bits = 8;
    if (indexed) {
        CBytes().swap(grey);
        bits = IndexBits(colours.size());
        const size_t rowBytes = (w * static_cast<size_t>(bits) + 7) / 8;
        packed.resize(rowBytes * static_cast<size_t>(height));
        for (int y = 0; y < height; y++)
            PackIndices(indices.data() + w * static_cast<size_t>(y), w, bits, packed.data() + rowBytes * static_cast<size_t>(y));
        std::vector<unsigned char>().swap(indices);
        image.Palette.clear();
        for (l_uint32 colour : colours)
            image.Palette.insert(image.Palette.end(), {static_cast<unsigned char>(colour >> 16),
                                                       static_cast<unsigned char>(colour >> 8), static_cast<unsigned char>(colour)});
    } else if (!isGrey) {
        packed.resize(w * 3 * static_cast<size_t>(height));
        for (int y = 0; y < height; y++) {
            const l_uint32* row = line(y);
            unsigned char* out = packed.data() + w * 3 * static_cast<size_t>(y);
            for (size_t x = 0; x < w; x++) {
                const l_uint32 p = row[x];
                out[3 * x] = static_cast<unsigned char>(p >> 24);
                out[3 * x + 1] = static_cast<unsigned char>(p >> 16);
                out[3 * x + 2] = static_cast<unsigned char>(p >> 8);
            }
        }
    } else if (blackAndWhite) {
        const size_t rowBytes = (w + 7) / 8;
        packed.assign(rowBytes * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; y++) {
            const unsigned char* in = grey.data() + w * static_cast<size_t>(y);
            unsigned char* out = packed.data() + rowBytes * static_cast<size_t>(y);
            for (size_t x = 0; x < w; x++)
                if (in[x])
                    out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    CBytes().swap(isGrey && !blackAndWhite ? packed : grey);
    const CBytes& raw = isGrey && !blackAndWhite ? grey : packed;
    libdeflate_compressor* deflater = libdeflate_alloc_compressor(6);
    if (!deflater)
        return false;
    image.Bytes.resize(libdeflate_zlib_compress_bound(deflater, raw.size()));
    const size_t size =
        libdeflate_zlib_compress(deflater, raw.data(), raw.size(), image.Bytes.data(), image.Bytes.size());
    libdeflate_free_compressor(deflater);
    if (size == 0) {
        CBytes().swap(image.Bytes);
        return false;
    }
    image.Bytes.resize(size);
    image.Bytes.shrink_to_fit();
    image.Bits = blackAndWhite ? 1 : bits;
    image.Colour = !isGrey;
    return true;
}

// The deflated images of a document, kept on the writer's thread until the second step puts each
// into the place of the header that stood for it (see PlaceholderJpeg): in memory with a document
// kept in memory, else in a file of their own beside the draft, so that a document of many pages
// need not fit in memory.
class CDeflatedImages {
public:
    // The marks carry a number of this writer's own, so that no image the document takes from
    // elsewhere (a picture, a page of its own) is ever taken for a header.
    CDeflatedImages()
    {
        std::random_device random;
        char text[32];
        std::snprintf(text, sizeof(text), "%08x%08x ", random(), random());
        prefix = std::string("Pelmark deflated image ") + text;
    }
    CDeflatedImages(const CDeflatedImages&) = delete;
    CDeflatedImages& operator=(const CDeflatedImages&) = delete;
    ~CDeflatedImages() { Discard(); }

    // The images go into this file (made anew) from the first one on.
    void UseFile(const std::string& path) { filePath = path; }
    bool Empty() const { return kept.empty(); }
    // Keeps the image's bytes; the mark of its header.
    std::string Keep(CDeflatedImage&& image)
    {
        CKept entry;
        entry.Bits = image.Bits;
        entry.Colour = image.Colour;
        entry.Columns = image.Columns;
        entry.Palette = std::move(image.Palette);
        entry.Size = image.Bytes.size();
        if (!filePath.empty()) {
            if (!file) {
                file = std::fopen(filePath.c_str(), "w+b");
                if (!file)
                    PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, L"the images could not be kept");
            }
            entry.Offset = written;
            if (std::fwrite(image.Bytes.data(), 1, image.Bytes.size(), file) != image.Bytes.size())
                PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, L"the images could not be kept");
            written += image.Bytes.size();
        } else {
            entry.Bytes = std::move(image.Bytes);
        }
        kept.push_back(std::move(entry));
        return Mark(kept.size() - 1);
    }
    // The index of the image whose header holds the bytes, or -1.
    long IndexOf(const unsigned char* bytes, size_t size) const
    {
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        const size_t at = text.find(prefix);
        if (at == std::string::npos)
            return -1;
        const long index = std::strtol(text.c_str() + at + prefix.size(), nullptr, 10);
        const bool whole = index >= 0 && static_cast<size_t>(index) < kept.size() &&
                           text.find(Mark(static_cast<size_t>(index))) != std::string::npos;
        return whole ? index : -1;
    }
    int Bits(long index) const { return kept[static_cast<size_t>(index)].Bits; }
    bool Colour(long index) const { return kept[static_cast<size_t>(index)].Colour; }
    int Columns(long index) const { return kept[static_cast<size_t>(index)].Columns; }
    const CBytes& Palette(long index) const { return kept[static_cast<size_t>(index)].Palette; }
    // Writes the image's bytes into the pipeline.
    void Write(long index, Pipeline* pipeline)
    {
        const CKept& entry = kept[static_cast<size_t>(index)];
        if (!file) {
            pipeline->write(entry.Bytes.data(), entry.Bytes.size());
            pipeline->finish();
            return;
        }
        std::vector<unsigned char> part(std::min<size_t>(entry.Size, 1 << 20));
        if (std::fflush(file) != 0 || fseeko(file, static_cast<off_t>(entry.Offset), SEEK_SET) != 0)
            throw std::runtime_error("the images could not be read back");
        for (size_t left = entry.Size; left > 0;) {
            const size_t chunk = std::min(left, part.size());
            if (std::fread(part.data(), 1, chunk, file) != chunk)
                throw std::runtime_error("the images could not be read back");
            pipeline->write(part.data(), chunk);
            left -= chunk;
        }
        pipeline->finish();
    }
    // The images and their file go.
    void Discard()
    {
        kept.clear();
        if (file) {
            std::fclose(file);
            file = nullptr;
            std::remove(filePath.c_str());
        }
        written = 0;
    }

private:
    struct CKept {
        CBytes Bytes;  // in memory
        size_t Offset = 0, Size = 0;
        int Bits = 8;
        bool Colour = false;
        int Columns = 0;
        CBytes Palette;
    };
    std::string Mark(size_t index) const { return prefix + std::to_string(index) + ";"; }

    std::string prefix;
    std::vector<CKept> kept;
    std::string filePath;
    std::FILE* file = nullptr;
    size_t written = 0;
};

// The header of a JPEG that tells cairo an image's size and channels and holds the mark in its
// comment; cairo writes it as the image's stream, which the second step replaces.
CBytes PlaceholderJpeg(int width, int height, bool colour, const std::string& mark)
{
    CBytes bytes = {0xFF, 0xD8, 0xFF, 0xFE};
    const size_t comment = mark.size() + 2;
    bytes.push_back(static_cast<unsigned char>(comment >> 8));
    bytes.push_back(static_cast<unsigned char>(comment));
    bytes.insert(bytes.end(), mark.begin(), mark.end());
    const int channels = colour ? 3 : 1;
    const int frame = 8 + 3 * channels;
    bytes.insert(bytes.end(), {0xFF, 0xC0, static_cast<unsigned char>(frame >> 8), static_cast<unsigned char>(frame), 8,
                               static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                               static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width),
                               static_cast<unsigned char>(channels)});
    for (int c = 1; c <= channels; c++)
        bytes.insert(bytes.end(), {static_cast<unsigned char>(c), 0x11, 0});
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

// A picture or page image made ahead of its page's turn, on any thread: the cairo image of its
// pixels (opaque RGB; cairo writes grey and black-and-white images with fewer bits itself, deflated),
// or the bytes that go into the document as they are: CCITT group 4 for black-and-white pixels, and
// with a JPEG quality above 0 for grey or colour pixels the JPEG, unless the lossless image would be
// smaller; for a document with a second step, the deflated rows of a lossless image. Cairo never
// looks at the pixels of an image that has its encoded bytes, so that image is made empty on the
// writer's thread when the page is drawn (cheaply: its memory is not filled). One
// with JPEG bytes (or the header that stands for deflated rows) is a single pixel: cairo takes the
// size from the bytes and scales the pixel into the box, and when the image goes it copies one
// pixel, not a page of them, for the document it still holds the image for.
class CPreparedImage {
public:
    CPreparedImage() = default;
    CPreparedImage(const CPreparedImage&) = delete;
    CPreparedImage& operator=(const CPreparedImage&) = delete;
    ~CPreparedImage()
    {
        if (surface)
            cairo_surface_destroy(surface);
        if (jpeg.Bytes)
            lept_free(jpeg.Bytes);
        free(fax.Bytes);
    }

    // The pixels may be shared with the page model and other threads: they are only read here.
    // A lossless image is deflated here when asked (for a document with a second step), else
    // cairo deflates it on the writer's thread. Grey pixels decoded as they are from a grey PNG
    // file (its bytes given) take its deflated rows as they stand.
    void Make(Pix* pix, int jpegQuality, bool deflate = false, const CBytes* file = nullptr)
    {
        width = pixGetWidth(pix);
        height = pixGetHeight(pix);
        if (makeFromSource(pix))
            return;
        if (deflate && file && makeFromFile(pix, jpegQuality, *file))
            return;
        if (pixGetDepth(pix) == 1 && !pixGetColormap(pix)) {
            fax = FaxOf(pix);
            if (fax.Bytes)
                return;
        }
        if (jpegQuality > 0 && pixGetDepth(pix) > 1)
            jpegWhereSmaller(pix, jpegQuality, LosslessSize(pix));
        if (jpeg.Bytes)
            return;
        if (deflate && DeflatedImageOf(pix, deflated)) {
            isDeflated = true;
            return;
        }
        surface = filled(pix);
    }
    // The JPEG file the pixels decode from as they stand goes into the document as it is, whatever
    // the quality: it is the page as it came, in fewer bytes than any encoding of its pixels.
    void KeepSource(CBytes bytes) { source = std::move(bytes); }
    bool IsEmpty() const { return !surface && !jpeg.Bytes && !fax.Bytes && !isDeflated; }
    // The cairo image (on the writer's thread); it stays this object's. A deflated image goes to
    // the images kept for the second step, and cairo is given the header that stands for it.
    cairo_surface_t* Surface(CDeflatedImages& images)
    {
        if (surface || (!jpeg.Bytes && !fax.Bytes && !isDeflated))
            return surface;
        const bool sized = !jpeg.Bytes && !isDeflated;
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sized ? width : 1, sized ? height : 1);
        bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
        if (!failed && isDeflated) {
            const bool colour = deflated.Colour;
            const CBytes header = PlaceholderJpeg(width, height, colour, images.Keep(std::move(deflated)));
            CBytes().swap(deflated.Bytes);
            isDeflated = false;
            auto* copy = static_cast<unsigned char*>(malloc(header.size()));
            failed = !copy;
            if (copy) {
                memcpy(copy, header.data(), header.size());
                failed = cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, header.size(), free, copy) !=
                         CAIRO_STATUS_SUCCESS;
                if (failed)
                    free(copy);
            }
        }
        if (!failed && jpeg.Bytes) {
            failed = cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, jpeg.Bytes, jpeg.Size, lept_free,
                                                 jpeg.Bytes) != CAIRO_STATUS_SUCCESS;
            if (!failed)
                jpeg = CJpeg();  // cairo's now
        }
        if (!failed && fax.Bytes) {
            // Cairo keeps the surface until the document is finished: it owns copies of both.
            auto* parameters = static_cast<unsigned char*>(malloc(fax.Parameters.size() + 1));
            if (parameters)
                memcpy(parameters, fax.Parameters.c_str(), fax.Parameters.size() + 1);
            failed = !parameters ||
                     cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_CCITT_FAX_PARAMS, parameters, fax.Parameters.size(),
                                                 free, parameters) != CAIRO_STATUS_SUCCESS ||
                     cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_CCITT_FAX, fax.Bytes, fax.Size, free, fax.Bytes) !=
                         CAIRO_STATUS_SUCCESS;
            if (!failed) {
                fax.Bytes = nullptr;  // cairo's now
                fax.Size = 0;
            }
        }
        if (failed)
            PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, L"out of memory");  // the surface goes with this object
        return surface;
    }

private:
    // The JPEG of the pixels, kept where it is smaller than the lossless image's bytes (SIZE_MAX:
    // not known). A page whose sampled rows make a JPEG far larger than the lossless image (a page
    // of text) makes no JPEG of all its pixels only to throw it away.
    void jpegWhereSmaller(Pix* pix, int quality, size_t lossless)
    {
        const size_t sampled = lossless == SIZE_MAX ? SIZE_MAX : SampledJpegSize(pix, quality);
        if (sampled == SIZE_MAX || sampled / 2 <= lossless)
            jpeg = JpegOf(pix, quality);
        if (jpeg.Bytes && jpeg.Size > lossless) {
            lept_free(jpeg.Bytes);
            jpeg = CJpeg();
        }
    }

    bool makeFromSource(Pix* pix)
    {
        if (source.empty() || !IsJpegKeptAsItIs(source, width, height, pixGetDepth(pix) == 1 ? -1 : 0))
            return false;
        // Leptonica's lept_free, which frees the JPEG bytes, is free.
        jpeg.Bytes = static_cast<l_uint8*>(malloc(source.size()));
        if (!jpeg.Bytes)
            return false;
        memcpy(jpeg.Bytes, source.data(), source.size());
        jpeg.Size = source.size();
        CBytes().swap(source);
        return true;
    }

    // The file's own rows, or the JPEG where it is the smaller; false when the file is no grey one
    // of these pixels, or when the pixels are all black and white (those go one bit deep).
    bool makeFromFile(Pix* pix, int jpegQuality, const CBytes& file)
    {
        int w = 0, h = 0;
        CBytes rows;
        if (pixGetDepth(pix) != 8 || pixGetColormap(pix) || !GreyPngRows(file, w, h, rows, true) || w != width ||
            h != height || BlackAndWhiteOnly(pix))
            return false;
        // A page's own file written quickly (its rows unfiltered, a grey page's deflated as runs)
        // is larger than its rows deflated as the document deflates them: those are deflated anew.
        const size_t anew = LosslessSize(pix);
        if (anew != SIZE_MAX && anew < rows.size() - rows.size() / 20)
            return false;
        if (jpegQuality > 0)
            jpegWhereSmaller(pix, jpegQuality, rows.size());
        if (jpeg.Bytes)
            return true;
        deflated.Bytes = std::move(rows);
        deflated.Bits = 8;
        deflated.Colour = false;
        deflated.Columns = w;
        isDeflated = true;
        return true;
    }

    static cairo_surface_t* filled(Pix* pix)
    {
        Pix* converted = pixGetDepth(pix) == 32 ? nullptr : pixConvertTo32(pix);
        Pix* colour = converted ? converted : pix;
        if (pixGetDepth(colour) != 32) {
            pixDestroy(&converted);
            POBJ_INTERNAL_ERROR();  // the engine's pixels always convert
            return nullptr;
        }
        const int w = pixGetWidth(colour), h = pixGetHeight(colour);
        cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made);
            pixDestroy(&converted);
            PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, L"out of memory");
        }
        cairo_surface_flush(made);
        unsigned char* data = cairo_image_surface_get_data(made);
        const int stride = cairo_image_surface_get_stride(made);
        const l_uint32* source = pixGetData(colour);
        const int wpl = pixGetWpl(colour);
        for (int y = 0; y < h; y++) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            const l_uint32* in = source + static_cast<ptrdiff_t>(y) * wpl;
            for (int x = 0; x < w; x++)
                row[x] = in[x] >> 8;  // Leptonica's 0xRRGGBBAA to cairo's 0x00RRGGBB
        }
        cairo_surface_mark_dirty(made);
        pixDestroy(&converted);
        return made;
    }

    cairo_surface_t* surface = nullptr;
    CBytes source;  // the page's source JPEG file
    CJpeg jpeg;
    CFax fax;
    CDeflatedImage deflated;
    bool isDeflated = false;
    int width = 0, height = 0;
};

// The images of a page made ahead of its turn; they go after the page is shown.
struct CPdfPrepared : CPreparedPage {
    CPreparedImage Image;                                 // the page image, when the mode shows it
    std::vector<std::unique_ptr<CPreparedImage>> Pictures;  // a block each: null for other blocks
};

// --- the writer -------------------------------------------------------------------------------

struct CPdfSettings {
    int Mode = Engine::PEM_TextUnderImage;
    bool PdfA = false;
    int ImageJpegQuality = 0;  // of page images; 0 lossless
    bool Outline = false;
    bool KeepPictures = false;
    Engine::CExportFormatPictureOptions Pictures;
    CPDFSecurity Security;
    std::wstring Title, Author, Subject, Keywords, Creator;
    int64_t Date = 0;
    // A fixed paper in twips (0 x 0: every page the size of its image) and its margins in twips,
    // none below 0.
    PObj::CSize Paper{0, 0};
    PObj::CRect Margins{0, 0, 0, 0};
};

// Where a page of the given size in points goes on the page of the PDF: the PDF page's size, and
// the offset and scale of the page's content on it. A fixed paper takes the content scaled
// uniformly into its margins and centred there.
struct CPagePlacement {
    double Width = 0, Height = 0;
    double Left = 0, Top = 0;
    double Scale = 1;
};

CPagePlacement PlacePage(const CPdfSettings& settings, double width, double height)
{
    CPagePlacement placement;
    if (settings.Paper.cx <= 0 || settings.Paper.cy <= 0) {
        placement.Width = width;
        placement.Height = height;
        return placement;
    }
    placement.Width = settings.Paper.cx / 20.0;
    placement.Height = settings.Paper.cy / 20.0;
    const double left = settings.Margins.left / 20.0, top = settings.Margins.top / 20.0;
    // Margins that leave no room keep one point for the content.
    const double boxWidth = std::max(1.0, placement.Width - left - settings.Margins.right / 20.0);
    const double boxHeight = std::max(1.0, placement.Height - top - settings.Margins.bottom / 20.0);
    placement.Scale = std::min(boxWidth / width, boxHeight / height);
    placement.Left = std::min(left, placement.Width - 1) + (boxWidth - width * placement.Scale) / 2;
    placement.Top = std::min(top, placement.Height - 1) + (boxHeight - height * placement.Scale) / 2;
    return placement;
}

// The JPEG quality of page images for a quality code: high (0) keeps every pixel.
int JpegQualityOf(int code)
{
    switch (code) {
    case 1:
        return 50;
    case 2:
        return 80;
    default:
        return 0;
    }
}

std::wstring WideOf(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

void CheckSecurity(const CPdfSettings& settings)
{
    const CPDFSecurity& security = settings.Security;
    if (!security.Enabled)
        return;
    if (settings.PdfA)
        PObj::GenerateCheck(ERR_EN_PDFA_SECURITY);
    const bool restricted = (security.Permissions & 0xFFFF) != 0xFFFF;
    if ((security.OpenPassword.IsEmpty() && security.PermissionPassword.IsEmpty()) ||
        (restricted && security.PermissionPassword.IsEmpty()))
        PObj::GenerateCheck(ERR_EN_PDF_PASSWORD_MISSING);
}

// ISO 8601 in UTC, as cairo and XMP take it.
std::string IsoDate(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    gmtime_r(&t, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string PdfDate(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    gmtime_r(&t, &parts);
    char text[32];
    strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &parts);
    return text;
}

std::string XmlText(const std::wstring& text)
{
    std::string out;
    for (char c : Utf8Of(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// The document's XMP metadata: PDF/A-2B identification and the values of the information
// dictionary.
std::string XmpOf(const CPdfSettings& s, const std::string& producer)
{
    const std::string date = IsoDate(s.Date);
    std::string x;
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    x += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""
         " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
         " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    x += "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n";
    x += "<dc:format>application/pdf</dc:format>\n";
    if (!s.Title.empty())
        x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(s.Title) + "</rdf:li></rdf:Alt></dc:title>\n";
    if (!s.Author.empty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + XmlText(s.Author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    if (!s.Subject.empty())
        x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(s.Subject) +
             "</rdf:li></rdf:Alt></dc:description>\n";
    if (!s.Keywords.empty())
        x += "<pdf:Keywords>" + XmlText(s.Keywords) + "</pdf:Keywords>\n";
    x += "<pdf:Producer>" + XmlText(std::wstring(producer.begin(), producer.end())) + "</pdf:Producer>\n";
    if (!s.Creator.empty())
        x += "<xmp:CreatorTool>" + XmlText(s.Creator) + "</xmp:CreatorTool>\n";
    x += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n";
    x += "<xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n";
    x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n";
    x += "<?xpacket end=\"w\"?>";
    return x;
}

// The sRGB profile of the output intent, made once.
const std::string& SrgbProfile()
{
    static std::once_flag once;
    static std::string* profile = new std::string;
    std::call_once(once, [] {
        cmsHPROFILE handle = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        if (handle && cmsSaveProfileToMem(handle, nullptr, &size) && size > 0) {
            profile->resize(size);
            if (!cmsSaveProfileToMem(handle, profile->data(), &size))
                profile->clear();
        }
        if (handle)
            cmsCloseProfile(handle);
    });
    if (profile->empty())
        POBJ_INTERNAL_ERROR();  // lcms always makes its built-in profile
    return *profile;
}

// Where the second step writes the document: into the file. An error of the file is kept and
// raised when the step returns (no exception but qpdf's own may pass through it).
class CFilePipeline : public Pipeline {
public:
    explicit CFilePipeline(PObj::CFile& file) : Pipeline("export file", nullptr), file(file) {}
    ~CFilePipeline() override
    {
        if (error)
            error->Delete();
    }
    CFilePipeline(const CFilePipeline&) = delete;
    CFilePipeline& operator=(const CFilePipeline&) = delete;
    void write(unsigned char const* data, size_t length) override
    {
        while (length > 0) {
            const int part = static_cast<int>(std::min<size_t>(length, 1 << 30));
            try {
                file.Write(data, part);
            } catch (PObj::CException* e) {
                error = e;
                throw std::runtime_error("the file could not be written");
            }
            data += part;
            length -= static_cast<size_t>(part);
        }
    }
    void finish() override {}
    // Raises the file's error, when there was one.
    void RethrowError()
    {
        if (PObj::CException* e = error) {
            error = nullptr;
            throw e;
        }
    }

private:
    PObj::CFile& file;
    PObj::CException* error = nullptr;
};

// A page of the document that takes the content of a page of its own (0-based; the file holds
// that page alone).
struct COwnPage {
    size_t Index = 0;
    std::string File;
};

// Links to pages that were replaced (the outline's destinations, as cairo writes them: /Dest or a
// GoTo action's /D, an array that starts with the page) lead to the pages that took their place.
void RelinkReplacedPages(QPDF& pdf, const std::map<QPDFObjGen, QPDFObjectHandle>& replaced)
{
    if (replaced.empty())
        return;
    auto relink = [&](QPDFObjectHandle destination) {
        if (!destination.isArray() || destination.getArrayNItems() < 1)
            return;
        QPDFObjectHandle target = destination.getArrayItem(0);
        if (!target.isIndirect())
            return;
        const auto at = replaced.find(target.getObjGen());
        if (at != replaced.end())
            destination.setArrayItem(0, at->second);
    };
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (!object.isDictionary() || object.isStream())
            continue;
        relink(object.getKey("/Dest"));
        QPDFObjectHandle action = object.getKey("/A");
        if (action.isDictionary())
            relink(action.getKey("/D"));
    }
}

// The second step, on the document cairo made (in memory, or in the draft file), written into the
// file: pages of their own put in, the text layer made invisible, PDF/A metadata and output
// intent, or the encryption.

// The images deflated ahead take the places of the headers that stand for them.
void PutDeflatedImages(QPDF& pdf, CDeflatedImages& images)
{
    if (images.Empty())
        return;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        QPDFObjectHandle dictionary = object.getDict();
        if (!dictionary.getKey("/Subtype").isNameAndEquals("/Image") ||
            !dictionary.getKey("/Filter").isNameAndEquals("/DCTDecode"))
            continue;
        // A header is a few dozen bytes; real JPEG images are not read here.
        QPDFObjectHandle length = dictionary.getKey("/Length");
        if (!length.isInteger() || length.getIntValue() > 256)
            continue;
        std::shared_ptr<Buffer> raw = object.getRawStreamData();
        const long index = images.IndexOf(raw->getBuffer(), raw->getSize());
        if (index < 0)
            continue;
        const CBytes& palette = images.Palette(index);
        if (!palette.empty()) {
            QPDFObjectHandle indexed = QPDFObjectHandle::newArray();
            indexed.appendItem(QPDFObjectHandle::newName("/Indexed"));
            indexed.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
            indexed.appendItem(QPDFObjectHandle::newInteger(static_cast<long long>(palette.size() / 3) - 1));
            indexed.appendItem(QPDFObjectHandle::newString(std::string(palette.begin(), palette.end())));
            dictionary.replaceKey("/ColorSpace", indexed);
        } else {
            dictionary.replaceKey("/ColorSpace",
                                  QPDFObjectHandle::newName(images.Colour(index) ? "/DeviceRGB" : "/DeviceGray"));
        }
        dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(images.Bits(index)));
        // Rows of a PNG file carry the filter of each row: the PNG predictors undo them.
        QPDFObjectHandle parameters = QPDFObjectHandle::newNull();
        if (images.Columns(index) > 0) {
            parameters = QPDFObjectHandle::newDictionary();
            parameters.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
            parameters.replaceKey("/Colors", QPDFObjectHandle::newInteger(images.Colour(index) ? 3 : 1));
            parameters.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(images.Bits(index)));
            parameters.replaceKey("/Columns", QPDFObjectHandle::newInteger(images.Columns(index)));
        }
        object.replaceStreamData([&images, index](Pipeline* pipeline) { images.Write(index, pipeline); },
                                 QPDFObjectHandle::newName("/FlateDecode"), parameters);
    }
}

void Finalize(const CBytes* document, const std::string& draft, const CPdfSettings& settings,
              const std::vector<COwnPage>& ownPages, CDeflatedImages& images, PObj::CFile& out)
{
    CFilePipeline output(out);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        if (document)
            pdf.processMemoryFile("export.pdf", reinterpret_cast<const char*>(document->data()), document->size());
        else
            pdf.processFile(draft.c_str());
        // Pages with text of their own are their own content, resources and fonts as they stand
        // (the sources stay open until the document is written).
        std::vector<std::unique_ptr<QPDF>> sources;
        std::set<QPDFObjGen> own;
        std::map<QPDFObjGen, QPDFObjectHandle> replaced;
        {
            QPDFPageDocumentHelper pages(pdf);
            const std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
            for (const COwnPage& page : ownPages) {
                if (page.Index >= all.size())
                    continue;
                auto source = std::make_unique<QPDF>();
                source->setSuppressWarnings(true);
                source->processFile(page.File.c_str());
                const std::vector<QPDFPageObjectHelper> theirs = QPDFPageDocumentHelper(*source).getAllPages();
                if (theirs.empty())
                    continue;
                QPDFObjectHandle copied = pdf.copyForeignObject(theirs.front().getObjectHandle());
                pages.addPageAt(QPDFPageObjectHelper(copied), true, all[page.Index]);
                pages.removePage(all[page.Index]);
                own.insert(copied.getObjGen());
                replaced[all[page.Index].getObjectHandle().getObjGen()] = copied;
                sources.push_back(std::move(source));
            }
        }
        RelinkReplacedPages(pdf, replaced);
        PutDeflatedImages(pdf, images);
        if (settings.Mode == Engine::PEM_TextUnderImage) {
            // The text of such a page is its text layer alone: the rendering mode, set before the
            // page's own content, holds for all of it (cairo never sets one).
            QPDFObjectHandle invisible = QPDFObjectHandle::newStream(&pdf, "3 Tr\n");
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
                if (!own.count(page.getObjectHandle().getObjGen()))
                    page.addPageContents(invisible, true);
        }
        if (settings.PdfA) {
            // cairo gives every page a transparency group; nothing on these pages is transparent
            // (images are opaque, no soft masks or constant alpha below 1), and PDF/A wants none.
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
                if (!own.count(page.getObjectHandle().getObjGen()))
                    page.getObjectHandle().removeKey("/Group");
            const std::string producer = "Pelmark (cairo, qpdf)";
            QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
            auto text = [&](const char* key, const std::wstring& value) {
                if (!value.empty())
                    info.replaceKey(key, QPDFObjectHandle::newUnicodeString(Utf8Of(value)));
            };
            text("/Title", settings.Title);
            text("/Author", settings.Author);
            text("/Subject", settings.Subject);
            text("/Keywords", settings.Keywords);
            text("/Creator", settings.Creator);
            info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer));
            info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(settings.Date)));
            info.replaceKey("/ModDate", QPDFObjectHandle::newString(PdfDate(settings.Date)));
            pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

            QPDFObjectHandle root = pdf.getRoot();
            QPDFObjectHandle metadata = pdf.newStream(XmpOf(settings, producer));
            metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
            metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
            root.replaceKey("/Metadata", metadata);

            QPDFObjectHandle profile = pdf.newStream(SrgbProfile());
            profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
            QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
            intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
            intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
            intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
            intent.replaceKey("/RegistryName", QPDFObjectHandle::newString("http://www.color.org"));
            intent.replaceKey("/Info", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
            intent.replaceKey("/DestOutputProfile", profile);
            QPDFObjectHandle intents = QPDFObjectHandle::newArray();
            intents.appendItem(pdf.makeIndirectObject(intent));
            root.replaceKey("/OutputIntents", intents);
        }
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&output);
        const CPDFSecurity& security = settings.Security;
        std::unique_ptr<CSecret> user, owner;
        if (security.Enabled) {
            // The permission password guards the permissions; without one, the open password does.
            user = std::make_unique<CSecret>(security.OpenPassword);
            owner = std::make_unique<CSecret>(security.PermissionPassword.IsEmpty() ? security.OpenPassword
                                                                                    : security.PermissionPassword);
            const uint32_t bits = security.Permissions;
            const qpdf_r3_print_e print = (bits & 0x81) == 0x81 ? qpdf_r3p_full
                                          : (bits & 0x01)       ? qpdf_r3p_low
                                                                : qpdf_r3p_none;
            writer.setR6EncryptionParameters(user->Get(), owner->Get(), true, (bits & 0x24) == 0x24,
                                             (bits & 0x40) != 0, (bits & 0x08) != 0, (bits & 0x10) != 0,
                                             (bits & 0x02) != 0, print, true);
        } else {
            writer.setDeterministicID(true);  // the same pages give the same bytes
        }
        writer.write();
    } catch (std::exception& e) {
        output.RethrowError();
        PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, PObj::CUnicodeString(e.what(), PObj::CP_UTF8));
    }
}

class CPdfWriter : public CPagedWriter {
public:
    explicit CPdfWriter(CPdfSettings settings) : settings(std::move(settings))
    {
        CheckSecurity(this->settings);
        surface = cairo_pdf_surface_create_for_stream(&CPdfWriter::write, this, 595, 842);
        cr = cairo_create(surface);
        const std::string date = IsoDate(this->settings.Date);
        auto meta = [&](cairo_pdf_metadata_t key, const std::wstring& value) {
            if (!value.empty())
                cairo_pdf_surface_set_metadata(surface, key, Utf8Of(value).c_str());
        };
        meta(CAIRO_PDF_METADATA_TITLE, this->settings.Title);
        meta(CAIRO_PDF_METADATA_AUTHOR, this->settings.Author);
        meta(CAIRO_PDF_METADATA_SUBJECT, this->settings.Subject);
        meta(CAIRO_PDF_METADATA_KEYWORDS, this->settings.Keywords);
        meta(CAIRO_PDF_METADATA_CREATOR, this->settings.Creator);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
    }
    ~CPdfWriter() override
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        if (writeError)
            writeError->Delete();
        if (file && file->IsOpen())
            file->Abort();
        removeDraft();
    }
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    void ExpectOwnContent() override { ownContent = true; }
    bool NeedsImage() const override { return settings.Mode != Engine::PEM_TextAndPictures; }
    bool NeedsPictures() const override { return settings.Mode == Engine::PEM_TextAndPictures && settings.KeepPictures; }
    // Cairo writes an image of greys grey; a JPEG is written as it is made, so it is made grey too.
    bool TakesGreyOfNeutral() const override { return true; }

    void AddPage(const CExportPage& page, const CPixels* image) override { AddPrepared(page, image, nullptr); }

    // The page image and the pictures as cairo images: they are what takes the time of a page
    // (decoding, converting, JPEG encoding), so they are made here, on any thread.
    std::unique_ptr<CPreparedPage> Prepare(const CExportPage& page, const CPixels* image) const override
    {
        return PrepareDecoded(page, image, nullptr);
    }
    std::unique_ptr<CPreparedPage> PrepareDecoded(const CExportPage& page, const CPixels* image,
                                                  const CBytes* file) const override
    {
        auto prepared = std::make_unique<CPdfPrepared>();
        if (keepsOwn(page))
            return prepared;  // the page's own content stands for it
        if (settings.Mode == Engine::PEM_TextAndPictures) {
            prepared->Pictures.reserve(page.Blocks.size());
            for (const CExportBlock& block : page.Blocks)
                prepared->Pictures.push_back(pictureOf(page, block));
        } else if (image && image->Get()) {
            if (!page.SourceJpeg.IsEmpty()) {
                try {
                    prepared->Image.KeepSource(ReadWholeFile(page.SourceJpeg));
                } catch (PObj::CException* e) {
                    e->Delete();  // the pixels are at hand
                }
            }
            prepared->Image.Make(image->Get(), settings.ImageJpegQuality, deflatesImages, file);
        }
        return prepared;
    }

    void AddPrepared(const CExportPage& page, const CPixels* image, CPreparedPage* given) override
    {
        std::unique_ptr<CPreparedPage> own;
        if (!given) {
            own = Prepare(page, image);
            given = own.get();
        }
        auto* prepared = dynamic_cast<CPdfPrepared*>(given);
        if (!prepared) {
            POBJ_INTERNAL_ERROR();  // prepared by another writer
            return;
        }
        const double dpi = page.Resolution > 0 ? page.Resolution : 300;
        const double width = std::max(1, page.Width), height = std::max(1, page.Height);
        const CPagePlacement placement = PlacePage(settings, width * 72 / dpi, height * 72 / dpi);
        cairo_pdf_surface_set_size(surface, placement.Width, placement.Height);
        cairo_save(cr);
        cairo_translate(cr, placement.Left, placement.Top);
        cairo_scale(cr, placement.Scale * 72 / dpi, placement.Scale * 72 / dpi);
        std::vector<CLaidArea> areas;
        const bool kept = keepsOwn(page);
        if (settings.Mode != Engine::PEM_ImageOnly && !kept)
            areas = LayOutPage(page, measure);
        if (kept)
            ownPages.push_back({static_cast<size_t>(pages), PObj::WideToUtf8(page.OwnContent.Ptr(), page.OwnContent.Length()).Ptr()});
        switch (kept ? -1 : settings.Mode) {
        case Engine::PEM_TextAndPictures:
            drawPictures(page, *prepared);
            drawRules(page);
            drawText(areas);
            break;
        case Engine::PEM_TextOverImage:
            drawImage(page, *prepared);
            for (const CLaidArea& area : areas)
                if (!area.Lines.empty())
                    fill(area.IsCell ? inset(area) : area.Box, area.Background);
            drawText(areas);
            break;
        case Engine::PEM_TextUnderImage:
            drawImage(page, *prepared);
            drawLayer(areas);
            break;
        default:
            drawImage(page, *prepared);
            break;
        }
        cairo_restore(cr);
        cairo_show_page(cr);
        pages++;
        if (settings.Outline) {
            const PObj::CUnicodeString number = PObj::CUnicodeString::Formatted(L"%d", page.Number);
            const std::string title = Utf8Of(MSG_EN_PDF_OUTLINE_PAGE.Format(&number, 1));
            const std::string link = "page=" + std::to_string(pages);
            cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, title.c_str(), link.c_str(),
                                          static_cast<cairo_pdf_outline_flags_t>(0));
        }
        checkStatus();
    }

    // A plain document goes straight into the file. One that the second step changes stays in
    // memory until then when it is protected or PDF/A, so that no unprotected copy of a protected
    // document is ever written; one with a text layer goes into a draft file beside the file (a
    // document of many pages need not fit in memory), which the second step reads.
    // A document that shows page images has the second step too: cairo would deflate each page
    // image on this thread, so they are deflated ahead on the export's threads and put in by it.
    void Start(const PObj::CUnicodeString& path) override
    {
        file = std::make_unique<PObj::CFile>(path, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
        inMemory = settings.PdfA || settings.Security.Enabled;
        if (!inMemory && (settings.Mode == Engine::PEM_TextUnderImage || ownContent || NeedsImage())) {
            const PObj::CUnicodeString draftName = path + L".draft";
            draftPath = PObj::WideToUtf8(draftName.Ptr(), draftName.Length()).Ptr();
            draft = std::make_unique<PObj::CFile>(draftName, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
            const PObj::CUnicodeString imagesName = path + L".images";
            deflated.UseFile(PObj::WideToUtf8(imagesName.Ptr(), imagesName.Length()).Ptr());
        }
        deflatesImages = NeedsImage() && (inMemory || draft);
        if (!inMemory && !bytes.empty()) {  // what cairo wrote before
            (draft ? *draft : *file).Write(bytes.data(), static_cast<int>(bytes.size()));
            CBytes().swap(bytes);
        }
    }

    void Finish() override
    {
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
        rethrowWriteError();
        if (status != CAIRO_STATUS_SUCCESS)
            PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, PObj::CUnicodeString(cairo_status_to_string(status)));
        if (inMemory) {
            Finalize(&bytes, std::string(), settings, ownPages, deflated, *file);
        } else if (draft) {
            draft->Flush();
            draft->Close();
            Finalize(nullptr, draftPath, settings, ownPages, deflated, *file);
            removeDraft();
        }
        deflated.Discard();
        file->Flush();
        file->Close();
    }

private:
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* writer = static_cast<CPdfWriter*>(closure);
        if (writer->writeError)
            return CAIRO_STATUS_WRITE_ERROR;
        if (!writer->file || writer->inMemory) {
            writer->bytes.insert(writer->bytes.end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        }
        // No exception may pass through cairo: it is kept and raised when cairo returns.
        try {
            (writer->draft ? *writer->draft : *writer->file).Write(data, static_cast<int>(length));
        } catch (PObj::CException* e) {
            writer->writeError = e;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    void removeDraft()
    {
        if (!draft)
            return;
        if (draft->IsOpen())
            draft->Abort();
        draft.reset();
        std::remove(draftPath.c_str());
    }

    void rethrowWriteError()
    {
        if (PObj::CException* e = writeError) {
            writeError = nullptr;
            throw e;
        }
    }

    void checkStatus()
    {
        rethrowWriteError();
        const cairo_status_t status = cairo_status(cr);
        if (status != CAIRO_STATUS_SUCCESS)
            PObj::GenerateCheck(ERR_EN_PDF_WRITE_FAILED, PObj::CUnicodeString(cairo_status_to_string(status)));
    }

    // Whether the page is its own content: documents do that, pages saved as images do not.
    bool keepsOwn(const CExportPage& page) const { return ownContent && !page.OwnContent.IsEmpty(); }

    // PDF/A forbids image interpolation.
    cairo_filter_t filter() const { return settings.PdfA ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD; }

    void drawImage(const CExportPage& page, CPdfPrepared& prepared)
    {
        if (!prepared.Image.IsEmpty())
            placeSurface(prepared.Image.Surface(deflated), PObj::CRect(0, 0, page.Width, page.Height));
    }

    // The surface scaled into the box.
    void placeSurface(cairo_surface_t* picture, const PObj::CRect& box)
    {
        const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        if (w <= 0 || h <= 0 || box.right <= box.left || box.bottom <= box.top)
            return;
        cairo_save(cr);
        cairo_translate(cr, box.left, box.top);
        cairo_scale(cr, static_cast<double>(box.right - box.left) / w, static_cast<double>(box.bottom - box.top) / h);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), filter());
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // A picture block at the picture options' resolution (when lower than the page's) and quality
    // (JPEG when given); null for other blocks and for a picture that does not decode.
    std::unique_ptr<CPreparedImage> pictureOf(const CExportPage& page, const CExportBlock& block) const
    {
        if (block.Kind != CExportBlock::K_Picture || block.Png.empty())
            return nullptr;
        Pix* pix = pixReadMem(block.Png.data(), block.Png.size());
        if (!pix)
            return nullptr;
        const int dpi = settings.Pictures.Resolution;
        if (dpi > 0 && dpi < page.Resolution) {
            const float factor = static_cast<float>(dpi) / static_cast<float>(page.Resolution);
            if (Pix* scaled = pixScale(pix, factor, factor)) {
                pixDestroy(&pix);
                pix = scaled;
            }
        }
        const int quality = settings.Pictures.Quality > 0 ? std::min(100, settings.Pictures.Quality) : 0;
        auto picture = std::make_unique<CPreparedImage>();
        try {
            picture->Make(pix, quality);
        } catch (PObj::CException*) {
            pixDestroy(&pix);
            throw;
        }
        pixDestroy(&pix);
        return picture;
    }

    void drawPictures(const CExportPage& page, CPdfPrepared& prepared)
    {
        for (size_t i = 0; i < page.Blocks.size() && i < prepared.Pictures.size(); i++)
            if (prepared.Pictures[i] && !prepared.Pictures[i]->IsEmpty())
                placeSurface(prepared.Pictures[i]->Surface(deflated), page.Blocks[i].Box);
    }

    void drawRules(const CExportPage& page)
    {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, std::max(1.0, page.Resolution / 100.0));
        for (const CExportBlock& block : page.Blocks) {
            if (block.Kind != CExportBlock::K_Table)
                continue;
            const CExportTable& table = block.Table;
            if (table.ColumnEdges.size() < 2 || table.RowEdges.size() < 2)
                continue;
            for (const CExportCell& cell : table.Cells) {
                const size_t right = static_cast<size_t>(cell.Column + cell.ColumnSpan);
                const size_t bottom = static_cast<size_t>(cell.Row + cell.RowSpan);
                if (right >= table.ColumnEdges.size() || bottom >= table.RowEdges.size())
                    continue;
                const double left = table.ColumnEdges[static_cast<size_t>(cell.Column)];
                const double top = table.RowEdges[static_cast<size_t>(cell.Row)];
                cairo_rectangle(cr, left, top, table.ColumnEdges[right] - left, table.RowEdges[bottom] - top);
            }
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }

    static PObj::CRect inset(const CLaidArea& area)
    {
        const int d = static_cast<int>(area.Inset / 2);
        return PObj::CRect(area.Box.left + d, area.Box.top + d, area.Box.right - d, area.Box.bottom - d);
    }

    void fill(const PObj::CRect& box, uint32_t background)
    {
        const uint32_t rgb = background == 0xFFFFFFFF ? 0xFFFFFF : background;
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
        cairo_fill(cr);
    }

    // The text of an area laid out in its box.
    void drawLaidOut(const CLaidArea& area)
    {
        cairo_set_font_size(cr, area.Size);
        double top = area.Box.top + area.Inset;
        for (const CLaidLine& line : area.Lines) {
            const double baseline = top + area.Size;
            for (const CLaidWord& word : line.Words) {
                cairo_move_to(cr, area.Box.left + area.Inset + word.X, baseline);
                for (const CPiece& piece : word.Pieces) {
                    faces.Select(cr, piece.Bold, piece.Italic);
                    cairo_set_font_size(cr, area.Size);
                    cairo_show_text(cr, piece.Utf8.c_str());
                }
            }
            top += area.LineHeight();
        }
    }

    // The text of the areas laid out in their boxes.
    void drawText(const std::vector<CLaidArea>& areas)
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const CLaidArea& area : areas)
            drawLaidOut(area);
    }

    // The text layer over the page image: the recognised words where they were recognised, the
    // text of other areas laid out in their boxes. The document's second step makes it invisible.
    void drawLayer(const std::vector<CLaidArea>& areas)
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
        std::vector<std::vector<CLayerLine>> lines(areas.size());
        for (size_t a = 0; a < areas.size(); a++)
            if (areas[a].Recognised)
                lines[a] = LayerLinesOf(areas[a]);
        const std::vector<std::vector<double>> heights = LayerHeights(lines);
        double ascent = 0, descent = 0;
        measure.Extents(ascent, descent);
        ascent /= UnitSize;
        descent /= UnitSize;
        faces.Select(cr, false, false);
        for (size_t a = 0; a < areas.size(); a++) {
            if (!areas[a].Recognised) {
                drawLaidOut(areas[a]);
                faces.Select(cr, false, false);
                continue;
            }
            for (size_t l = 0; l < lines[a].size(); l++) {
                const CLayerLine& line = lines[a][l];
                // The words reach from the band's top to the line's height below it.
                const double size = heights[a][l] / (ascent + descent);
                const std::vector<CLayerSpan> spans = LayerSpans(line, size);
                for (size_t w = 0; w < line.Words.size(); w++) {
                    const CLaidWord* word = line.Words[w];
                    std::string utf8;
                    for (const CPiece& piece : word->Pieces)
                        utf8 += piece.Utf8;
                    const double width = spans[w].Right - spans[w].Left;
                    const double advance = measure.Advance(utf8, false, false);
                    if (width <= 0 || advance <= 0)
                        continue;
                    // A blank after each word but the line's last: readers that take word breaks
                    // from the text find them there (it lies past the word's end, never drawn).
                    if (w + 1 < line.Words.size())
                        utf8 += ' ';
                    cairo_matrix_t matrix;
                    cairo_matrix_init(&matrix, width * UnitSize / advance, 0, 0, size, 0, 0);
                    cairo_set_font_matrix(cr, &matrix);
                    cairo_move_to(cr, spans[w].Left, line.TopAt(Middle(word->Box, false)) + ascent * size);
                    cairo_show_text(cr, utf8.c_str());
                }
            }
        }
    }

    CPdfSettings settings;
    CFaces faces;
    CMeasure measure;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::unique_ptr<PObj::CFile> file;
    bool inMemory = true;
    std::unique_ptr<PObj::CFile> draft;  // where cairo writes a document with a text layer
    std::string draftPath;
    PObj::CException* writeError = nullptr;
    CBytes bytes;
    int pages = 0;
    bool ownContent = false;         // some page keeps its own content: the second step replaces it
    std::vector<COwnPage> ownPages;  // those pages
    bool deflatesImages = false;     // page images are deflated ahead, for the second step
    CDeflatedImages deflated;        // those images
};

CPdfSettings SettingsOf(const IBatchOptions* options, bool pdfa)
{
    CPdfSettings settings;
    IExportOptions* exportOptions = options->ExportOptions();
    const IPDFExportOptions* pdf =
        pdfa ? static_cast<const IPDFExportOptions*>(exportOptions->PDFAExportOptions()) : exportOptions->PDFExportOptions();
    settings.PdfA = pdfa;
    settings.Mode = pdf->GetMode();
    if (settings.Mode < Engine::PEM_TextAndPictures || settings.Mode > Engine::PEM_ImageOnly)
        POBJ_INTERNAL_ERROR();  // the options keep their mode in range
    settings.ImageJpegQuality = JpegQualityOf(pdf->GetQuality());
    settings.Outline = pdf->GetOutline() == 1;
    settings.KeepPictures = pdf->HasAttribute(0x800);
    settings.Pictures = pdf->GetPictureOptions();
    settings.Security = pdf->GetSecurity();
    // Bit 0x100 is the automatic paper; a fixed paper without a size is automatic too.
    const PObj::CSize paper = pdf->GetPaperSize();
    if (!pdf->HasAttribute(0x100) && paper.cx > 0 && paper.cy > 0) {
        settings.Paper = paper;
        const PObj::CRect margins = pdf->GetMargins();
        settings.Margins = PObj::CRect(std::max(0, margins.left), std::max(0, margins.top), std::max(0, margins.right),
                                       std::max(0, margins.bottom));
    }
    if (const IDocumentInfo* info = options->DocumentInfo()) {
        settings.Title = WideOf(info->GetField(IDocumentInfo::DI_Title));
        settings.Author = WideOf(info->GetField(IDocumentInfo::DI_Author));
        settings.Subject = WideOf(info->GetField(IDocumentInfo::DI_Subject));
        settings.Keywords = WideOf(info->GetField(IDocumentInfo::DI_Keywords));
        settings.Date = info->GetDate();
    }
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    settings.Creator = WideOf(session->GetApplicationName());
    if (settings.Date == 0)
        settings.Date = static_cast<int64_t>(std::time(nullptr));
    return settings;
}

}  // namespace

std::vector<CPlacedArea> PlaceText(const CExportPage& page)
{
    CMeasure measure;
    std::vector<CPlacedArea> placed;
    for (const CLaidArea& area : LayOutPage(page, measure)) {
        if (area.Lines.empty())
            continue;
        CPlacedArea out;
        out.Box = area.Box;
        if (area.Recognised) {
            // Words where they were recognised; a word left of the one before, or below it, starts a
            // line.
            for (const CLaidLine& line : area.Lines)
                for (const CLaidWord& word : line.Words) {
                    CPlacedWord w;
                    w.Text = word.Text;
                    w.Left = word.Box.left;
                    w.Top = word.Box.top;
                    w.Right = word.Box.right;
                    w.Bottom = word.Box.bottom;
                    const bool next = out.Lines.empty() || w.Left < out.Lines.back().Words.back().Left ||
                                      w.Top >= out.Lines.back().Bottom;
                    if (next) {
                        out.Lines.emplace_back();
                        out.Lines.back().Left = w.Left;
                        out.Lines.back().Top = w.Top;
                        out.Lines.back().Right = w.Right;
                        out.Lines.back().Bottom = w.Bottom;
                    }
                    CPlacedLine& placedLine = out.Lines.back();
                    placedLine.Words.push_back(w);
                    placedLine.Left = std::min(placedLine.Left, w.Left);
                    placedLine.Top = std::min(placedLine.Top, w.Top);
                    placedLine.Right = std::max(placedLine.Right, w.Right);
                    placedLine.Bottom = std::max(placedLine.Bottom, w.Bottom);
                }
            placed.push_back(out);
            continue;
        }
        const double scale = area.Size / UnitSize;
        double top = area.Box.top + area.Inset;
        for (const CLaidLine& line : area.Lines) {
            CPlacedLine placedLine;
            for (const CLaidWord& word : line.Words) {
                CPlacedWord w;
                w.Text = word.Text;
                w.Left = area.Box.left + area.Inset + word.X;
                w.Right = w.Left + word.Advance * scale;
                w.Top = top;
                w.Bottom = top + area.LineHeight();
                placedLine.Words.push_back(w);
            }
            if (!placedLine.Words.empty()) {
                placedLine.Left = placedLine.Words.front().Left;
                placedLine.Right = placedLine.Words.back().Right;
                placedLine.Top = top;
                placedLine.Bottom = top + area.LineHeight();
                out.Lines.push_back(placedLine);
            }
            top += area.LineHeight();
        }
        placed.push_back(out);
    }
    return placed;
}

bool IsPagedFormat(Engine::TBatchExportFormat format)
{
    return format == Engine::BEF_PDF || format == Engine::BEF_PDFA || format == Engine::BEF_DjVu;
}

bool IsPagedSaveFormat(Engine::TShellImageSaveFormat format)
{
    return format == Engine::SISF_Pdf || format == Engine::SISF_DjVuBw || format == Engine::SISF_DjVuGray ||
           format == Engine::SISF_DjVuColor;
}

std::unique_ptr<CPagedWriter> NewPagedWriter(Engine::TBatchExportFormat format, const IBatchOptions* options,
                                             IBatch* batch)
{
    switch (format) {
    case Engine::BEF_PDF:
    case Engine::BEF_PDFA:
        return std::make_unique<CPdfWriter>(SettingsOf(options, format == Engine::BEF_PDFA));
    case Engine::BEF_DjVu:
        return NewDjvuWriter(batch, -1, true);
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

std::unique_ptr<CPagedWriter> NewPdfImageWriter()
{
    CPdfSettings settings;
    settings.Mode = Engine::PEM_ImageOnly;
    settings.Date = static_cast<int64_t>(std::time(nullptr));
    return std::make_unique<CPdfWriter>(settings);
}

std::unique_ptr<CPagedWriter> NewPagedImageWriter(Engine::TShellImageSaveFormat format, IBatch* batch)
{
    switch (format) {
    case Engine::SISF_Pdf:
        return NewPdfImageWriter();
    case Engine::SISF_DjVuBw:
        return NewDjvuWriter(batch, 0, false);
    case Engine::SISF_DjVuGray:
        return NewDjvuWriter(batch, 1, false);
    case Engine::SISF_DjVuColor:
        return NewDjvuWriter(batch, 2, false);
    default:
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
}

}  // namespace Exporting
}  // namespace EngineImpl
