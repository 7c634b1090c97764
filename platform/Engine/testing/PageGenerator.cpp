/*
 * Draws a described page with cairo and pango and hands it over as a Leptonica image, which can
 * then be blurred or written as PNG; PNG files can in turn be bound into a PDF. The drawing
 * helpers share one cairo context that Render makes and destroys, and text goes through LayoutFor
 * both when it is drawn and when it is measured, so the two agree. The remaining functions make
 * repeatable sample text and score how much of an expected text was read back.
 */
#include "PageGenerator.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include <cairo-pdf.h>
#include <cairo.h>
#include <leptonica/allheaders.h>
#include <pango/pangocairo.h>
#include <zint.h>

namespace PageGenerator {

namespace {

// Makes the pango layout used for drawing and measuring text; the caller frees it with
// g_object_unref. A width of 0 leaves the lines unwrapped.
PangoLayout* LayoutFor(cairo_t* cr, const std::string& font, double points, int width)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // At 300 dpi a 12 point font is 12 * 300 / 72 = 50 pixels high. The layout already exists when
    // its context changes, so it has to be told, or it could keep measurements made at the old
    // resolution.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), Dpi);
    pango_layout_context_changed(layout);
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_font_description_set_size(description, static_cast<int>(points * PANGO_SCALE));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    return layout;
}

// Draws one text and returns the row just under it, which Render stores as the text's Bottom.
// Alignments other than flush left are skipped without a width, since there is no box to align in.
int DrawText(cairo_t* cr, const CText& item)
{
    PangoLayout* layout = LayoutFor(cr, item.Font, item.Points, item.Width);
    const std::string& text = item.Text;
    const int left = item.Left, top = item.Top;
    if (item.Width > 0 && item.Alignment == TA_Centre)
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    if (item.Width > 0 && item.Alignment == TA_Right)
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    if (item.Width > 0 && item.Alignment == TA_Justified)
        pango_layout_set_justify(layout, TRUE);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_set_source_rgb(cr, item.Gray, item.Gray, item.Gray);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, layout);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return top + h;
}

// Strokes the rules first, then sets each cell's text over them.
void DrawTable(cairo_t* cr, const CTable& table)
{
    int width = 0;
    for (int column : table.ColumnWidths)
        width += column;
    const int rows = static_cast<int>(table.Cells.size());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, table.RuleWidth);
    int x = table.Left;
    // Runs one step past the last column to draw the closing rule: three columns get four vertical
    // rules. Without VerticalRules the loop ends before its first step.
    for (size_t c = 0; c <= table.ColumnWidths.size() && table.VerticalRules; c++) {
        // The half pixel centres a rule of odd width on a pixel: 3 wide at x, it covers x - 1 to x
        // + 1 exactly, with no grey edges.
        cairo_move_to(cr, x + 0.5, table.Top);
        cairo_line_to(cr, x + 0.5, table.Top + rows * table.RowHeight);
        if (c < table.ColumnWidths.size())
            x += table.ColumnWidths[c];
    }
    for (int r = 0; r <= rows; r++) {
        cairo_move_to(cr, table.Left, table.Top + r * table.RowHeight + 0.5);
        cairo_line_to(cr, table.Left + width, table.Top + r * table.RowHeight + 0.5);
    }
    // The moves and lines above only built a path; this draws them together with the colour and
    // width set earlier.
    cairo_stroke(cr);
    for (int r = 0; r < rows; r++) {
        x = table.Left;
        for (size_t c = 0; c < table.ColumnWidths.size(); c++) {
            // A row with fewer cells than columns leaves the rest blank, while x still moves on;
            // cells beyond the last column are not drawn.
            if (c < table.Cells[static_cast<size_t>(r)].size()) {
                PangoLayout* layout = LayoutFor(cr, table.Font, table.Points, 0);
                pango_layout_set_text(layout, table.Cells[static_cast<size_t>(r)][c].c_str(), -1);
                int w = 0, h = 0;
                pango_layout_get_pixel_size(layout, &w, &h);
                // Text starts 20 pixels right of the column's edge and is centred in the row: 50
                // high in a row of 90, it begins 20 below the rule. It is not wrapped, so a long
                // text runs on into the next cell.
                cairo_move_to(cr, x + 20, table.Top + r * table.RowHeight + (table.RowHeight - h) / 2);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
            x += table.ColumnWidths[c];
        }
    }
}

// Fills the box with a diagonal colour blend, then puts a green disc and a yellow block on it.
// Sizes are shares of the box: in 1200 x 700 the disc has a radius of 210 and stays inside.
void DrawPicture(cairo_t* cr, const CPicture& picture)
{
    cairo_pattern_t* shade = cairo_pattern_create_linear(picture.Left, picture.Top, picture.Left + picture.Width,
                                                         picture.Top + picture.Height);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.2, 0.3, 0.6);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.8, 0.6, 0.3);
    cairo_rectangle(cr, picture.Left, picture.Top, picture.Width, picture.Height);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_set_source_rgb(cr, 0.1, 0.5, 0.2);
    cairo_arc(cr, picture.Left + picture.Width * 0.35, picture.Top + picture.Height * 0.55,
              std::min(picture.Width, picture.Height) * 0.3, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.2);
    cairo_rectangle(cr, picture.Left + picture.Width * 0.6, picture.Top + picture.Height * 0.2, picture.Width * 0.3,
                    picture.Height * 0.5);
    cairo_fill(cr);
}

// Has zint make the symbol as pixels in memory, copies them to a cairo image and paints that at
// the barcode's corner. Returns false, with nothing drawn, when the data cannot be encoded.
bool DrawBarcode(cairo_t* cr, const CBarcode& barcode)
{
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = barcode.Kind == BK_Ean13 ? BARCODE_EANX : BARCODE_QRCODE;
    // At scale 1 zint draws a module two pixels wide, hence the halving: a Scale of 4 becomes 2.0,
    // or four pixels a module.
    symbol->scale = barcode.Kind == BK_Ean13 ? barcode.Scale / 2.0f : barcode.Scale / 2.0f;
    const int failed = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(barcode.Data.c_str()),
                                                  static_cast<int>(barcode.Data.size()), 0);
    // Codes below ZINT_ERROR are warnings; the symbol was still made and gets drawn.
    if (failed >= ZINT_ERROR || !symbol->bitmap) {
        ZBarcode_Delete(symbol);
        return false;
    }
    const int w = symbol->bitmap_width, h = symbol->bitmap_height;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Zint packs three bytes a pixel with no padding between rows, while cairo keeps a
            // 32-bit word a pixel and rows a stride apart, so the two need separate indexing.
            const unsigned char* rgb = symbol->bitmap + 3 * (y * w + x);
            auto* pixel = reinterpret_cast<uint32_t*>(data + y * stride) + x;
            *pixel = (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
        }
    // Cairo must be told that its pixels were written directly before the image is used as a
    // source.
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, barcode.Left, barcode.Top);
    cairo_paint(cr);
    cairo_surface_destroy(image);
    ZBarcode_Delete(symbol);
    return true;
}

}  // namespace

int HeightOf(const CText& text)
{
    // The tiny surface just supplies a context for the layout; nothing is drawn on it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = LayoutFor(cr, text.Font, text.Points, text.Width);
    pango_layout_set_text(layout, text.Text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return h;
}

// Paints in a fixed order, so where items overlap, tables cover texts, pictures cover tables and
// barcodes come on top.
Pix* Render(CPage& page)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.Width, page.Height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    bool ok = true;
    for (CText& text : page.Texts)
        text.Bottom = DrawText(cr, text);
    for (const CTable& table : page.Tables)
        DrawTable(cr, table);
    for (const CPicture& picture : page.Pictures)
        DrawPicture(cr, picture);
    // After one failure no further barcode is tried, and no image is made; the cairo objects are
    // still released.
    for (const CBarcode& barcode : page.Barcodes)
        ok = ok && DrawBarcode(cr, barcode);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Pix* pix = nullptr;
    if (ok) {
        pix = pixCreate(page.Width, page.Height, 32);
        pixSetResolution(pix, Dpi, Dpi);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        l_uint32* words = pixGetData(pix);
        const int wpl = pixGetWpl(pix);
        for (int y = 0; y < page.Height; y++) {
            // Cairo holds a pixel as 0x00RRGGBB and Leptonica as 0xRRGGBB00, so 0x00112233 becomes
            // 0x11223300. The rows are addressed separately because the stride is in bytes and wpl
            // in 32-bit words.
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < page.Width; x++)
                words[y * wpl + x] = (row[x] & 0xFFFFFFu) << 8;  // 0xRRGGBB00
        }
    }
    cairo_surface_destroy(surface);
    return pix;
}

bool WritePng(Pix* pix, const std::string& path)
{
    return pix && pixWrite(path.c_str(), pix, IFF_PNG) == 0;
}

bool WriteImagePdf(const std::string& pdf, const std::vector<std::string>& images)
{
    cairo_surface_t* document = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
    cairo_t* cr = cairo_create(document);
    bool written = true;
    for (const std::string& image : images) {
        cairo_surface_t* page = cairo_image_surface_create_from_png(image.c_str());
        if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
            // An unreadable image adds no page and makes the result false, but the images after it
            // are still written.
            written = false;
        } else {
            // Saving and restoring keeps one page's scale from multiplying into the next. Width
            // and height scale apart, so an image of other proportions is stretched to fill the
            // 612 x 792 points.
            cairo_save(cr);
            cairo_scale(cr, 612.0 / cairo_image_surface_get_width(page), 792.0 / cairo_image_surface_get_height(page));
            cairo_set_source_surface(cr, page, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        cairo_surface_destroy(page);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read after it to catch late
    // write errors.
    cairo_surface_finish(document);
    written = written && cairo_surface_status(document) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(document);
    return written;
}

bool WritePng(CPage& page, const std::string& path)
{
    Pix* pix = Render(page);
    // A null image from Render passes through: the other overload answers false for it and
    // pixDestroy accepts it.
    const bool written = WritePng(pix, path);
    pixDestroy(&pix);
    return written;
}

Pix* Blurred(Pix* pix, int radius)
{
    // The averaging window is 2 * radius + 1 pixels on a side, so a radius of 2 averages 5 x 5.
    Pix* blurred = pixBlockconv(pix, radius, radius);
    if (blurred)
        pixCopyResolution(blurred, pix);
    return blurred;
}

// Nothing here checks the columns' length: with the table, wordsPerColumn must be low enough for
// them to end above row 1900.
CPage TwoColumnPage(unsigned seed, int wordsPerColumn, bool tableAndPicture)
{
    CPage page;
    page.Width = 2480;
    page.Height = 3508;
    CText column;
    column.Top = 200;
    column.Width = 1000;
    column.Points = 12;
    column.Left = 160;
    column.Text = SampleWords(seed * 2, wordsPerColumn);
    page.Texts.push_back(column);
    // The first column was copied into the page, so the same item can be changed and added again.
    column.Left = 1320;
    column.Text = SampleWords(seed * 2 + 1, wordsPerColumn);
    page.Texts.push_back(column);
    if (tableAndPicture) {
        CTable table;
        table.Left = 400;
        table.Top = 1900;
        table.ColumnWidths = {600, 500, 500};
        table.RowHeight = 100;
        table.Cells = {{"Item", "Count", "Price"}, {"river", "12", "4.50"}, {"garden", "305", "17.25"}};
        page.Tables.push_back(table);
        page.Pictures.push_back(CPicture{640, 2500, 1200, 700});
    }
    return page;
}

// A linear congruential generator picks the words, relying on unsigned arithmetic wrapping round.
// Changing the word list or its order changes the text for existing seeds.
std::string SampleWords(unsigned seed, int count)
{
    static const char* const words[] = {
        "river",   "morning", "garden",  "letter",  "window",  "history", "market",  "evening", "number",
        "station", "summer",  "picture", "village", "question", "country", "company", "quality", "harbour",
        "simple",  "modern",  "yellow",  "quiet",   "strong",  "bright",  "narrow",  "ancient", "careful",
        "travel",  "follow",  "measure", "produce", "listen",  "explain", "deliver", "remember", "collect",
        "table",   "paper",   "water",   "bridge",  "forest",  "winter",  "machine", "problem", "student",
        "report",  "railway", "teacher", "mountain", "kitchen", "people",  "general", "public",  "second"};
    const unsigned total = sizeof words / sizeof words[0];
    std::string text;
    unsigned state = seed * 2654435761u + 12345u;
    for (int i = 0; i < count; i++) {
        state = state * 1103515245u + 12345u;
        if (i)
            text += ' ';
        // The lowest bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken.
        text += words[(state >> 8) % total];
    }
    return text;
}

// Punctuation stays on its word, so "river." and "river" count as different in WordAccuracy.
std::vector<std::string> WordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream input(text);
    std::string word;
    while (input >> word)
        words.push_back(word);
    return words;
}

// Extra words read do not lower the score, but missing, changed or misplaced ones do: a b c d read
// as a x c d shares three words in order and gives 0.75. With nothing expected the score is 1.
double WordAccuracy(const std::vector<std::string>& expected, const std::vector<std::string>& read)
{
    if (expected.empty())
        return 1.0;
    // The longest common subsequence of words.
    std::vector<int> previous(read.size() + 1, 0), current(read.size() + 1, 0);
    // Two rows of the table are enough, as each depends just on the one before. After the swap,
    // previous holds the row last filled, which is why the result is taken from it.
    for (size_t i = 1; i <= expected.size(); i++) {
        for (size_t j = 1; j <= read.size(); j++)
            current[j] = expected[i - 1] == read[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        previous.swap(current);
    }
    return static_cast<double>(previous[read.size()]) / static_cast<double>(expected.size());
}

// Digits weigh 1 and 3 in turn from the left. For 123456789012 the sum is 26 + 3 * 22 = 92, so the
// check digit is 8; the outer remainder turns a 10 into 0.
char Ean13CheckDigit(const std::string& digits)
{
    int sum = 0;
    for (size_t i = 0; i < 12 && i < digits.size(); i++)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Words in table cells are not included.
std::vector<std::string> WordsOfPage(const CPage& page)
{
    std::vector<std::string> words;
    for (const CText& text : page.Texts)
        for (const std::string& word : WordsOf(text.Text))
            words.push_back(word);
    return words;
}

}  // namespace PageGenerator
