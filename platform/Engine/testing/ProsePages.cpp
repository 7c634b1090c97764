/*
 * Sets passages of prose into page layouts, draws them and damages the image, keeping beside each
 * layout the paragraphs a reader should find. ProsePageTable hands passages in order to the layout
 * functions, which move a running y down by each text's measured height and set the layout's
 * height at the end. RenderProsePage draws that layout and, for a spoiled kind, passes the image
 * through Spoiled, which turns it grey and applies one kind of damage. Grain comes from a seeded
 * generator, so equal input gives equal pixels. The later functions work on images and pages
 * outside the table.
 */
#include "ProsePages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include <leptonica/allheaders.h>
#include <zint.h>

#include "Prose.h"

namespace PageGenerator {

namespace {

// Sizes are in pixels: between two margins of 70 a single column is 1240 - 140 = 1100 wide.
const int PageWidth = 1240;
const int Margin = 70;
const char* const Face = "DejaVu Serif";
const double Points = 10;
const char* const HeadingFace = "DejaVu Sans Bold";
const double HeadingPoints = 13;

// Places a text and gives its bottom.
int Place(CPage& page, const std::string& text, int left, int top, int width, const char* font = Face,
          double points = Points)
{
    CText item;
    item.Left = left;
    item.Top = top;
    item.Width = width;
    item.Text = text;
    item.Font = font;
    item.Points = points;
    page.Texts.push_back(item);
    // The height is measured on the very item that is drawn, so font, size and width all count;
    // callers add their own gap to the bottom.
    return top + HeightOf(item);
}

// The sentences of a text: cut after a full stop, question or exclamation mark (and a closing
// quote) that a blank and a capital or an opening quote follow, except after a title.
std::vector<std::string> SentencesOf(const std::string& text)
{
    std::vector<std::string> sentences;
    size_t start = 0;
    // A cut needs a blank and one more character after the mark, so the last two places cannot
    // start one; the sum on the left also keeps texts shorter than two characters from wrapping
    // below zero.
    for (size_t i = 0; i + 2 < text.size(); i++) {
        const char c = text[i];
        if (c != '.' && c != '?' && c != '!')
            continue;
        size_t end = i + 1;
        if (text[end] == '"')
            end++;
        // A closing quote has moved the end one further than the loop's bound allowed for, so the
        // bound is checked again before the two reads.
        if (end + 1 >= text.size() || text[end] != ' ')
            continue;
        const char next = text[end + 1];
        if (!(std::isupper(static_cast<unsigned char>(next)) || next == '"'))
            continue;
        // The word before the mark, without the mark: in "said Mr. Smith" it is "Mr", and no cut
        // is made. Without a blank before it, the word starts at the beginning of the text.
        const size_t wordStart = text.rfind(' ', i);
        const std::string word = text.substr(wordStart == std::string::npos ? 0 : wordStart + 1,
                                             i - (wordStart == std::string::npos ? 0 : wordStart + 1));
        if (word == "Mr" || word == "Mrs" || word == "Dr" || word == "St")
            continue;
        // The mark and its quote stay with the sentence and the blank is dropped. In "He left. She
        // stayed." the mark is at 7 and end is 8, so the sentence is characters 0 to 7 and the
        // next one starts at 9.
        sentences.push_back(text.substr(start, end - start));
        start = end + 1;
        i = end;
    }
    // What follows the last cut, so a text without any cut comes back whole and an empty one gives
    // no sentence.
    if (start < text.size())
        sentences.push_back(text.substr(start));
    return sentences;
}

// Paragraphs are split first because SentencesOf cuts only before a blank; a line break after the
// mark would join the sentences of two paragraphs.
std::vector<std::string> SentencesOfPassage(const std::string& passage)
{
    std::vector<std::string> all;
    for (const std::string& paragraph : ParagraphsOf(passage))
        for (const std::string& sentence : SentencesOf(paragraph))
            all.push_back(sentence);
    return all;
}

// Groups of about two sentences, at most the count.
std::vector<std::string> Clauses(const std::vector<std::string>& sentences, size_t count)
{
    std::vector<std::string> clauses;
    // Rounded up so that the groups never outnumber count, which must not be zero: 11 sentences in
    // 5 clauses give (11 + 4) / 5 = 3 each, hence groups of 3, 3, 3 and 2.
    const size_t each = std::max<size_t>(1, (sentences.size() + count - 1) / count);
    for (size_t i = 0; i < sentences.size(); i += each) {
        std::string clause;
        for (size_t k = i; k < std::min(sentences.size(), i + each); k++)
            clause += (clause.empty() ? "" : " ") + sentences[k];
        clauses.push_back(clause);
    }
    return clauses;
}

// HeadedParagraphs starts two entries further for each page number and wraps round at the end.
const char* const Headings[] = {"The Journey Begins", "Letters from the North", "Of Trade and Labour",
                                "An Evening by the River", "Notes on the House", "The Quiet Years"};

// Figures takes three neighbours for a page, so even page numbers get the first three lines and
// odd ones the last three.
const char* const FigureLines[] = {
    "On 14 June 1847 the bill came to $40.87, with 88 pence still owing.",
    "Paid 25 March 1862: 12 barrels at $3.50 each, and 40 more on 2 April.",
    "The ledger of 9 May 1875 shows 87 sheep sold for 63.20 pounds in all.",
    "Rent for 1839 was $96.00 a year; 17 rooms, 33 windows and 45 chairs.",
    "From 01/07/1851 to 30/09/1851 the mill ran 78 days at 15.75 a day.",
    "Item 42: 19 yards of cloth, $27.60; item 58: 64 buttons, $2.95.",
};

void OneColumn(CProsePage& page, const std::string& passage)
{
    int y = Margin;
    for (const std::string& paragraph : ParagraphsOf(passage)) {
        y = Place(page.Layout, paragraph, Margin, y, PageWidth - 2 * Margin) + 30;
        page.Paragraphs.push_back(paragraph);
    }
    // The last paragraph already left a gap of 30, so the 40 here make a bottom margin of 70,
    // equal to Margin.
    page.Layout.Height = y + 40;
}

// Two columns whose paragraphs start at the same heights, so their gaps line up across the page.
void TwoColumns(CProsePage& page, const std::string& left, const std::string& right)
{
    const std::vector<std::string> lefts = ParagraphsOf(left), rights = ParagraphsOf(right);
    // The right column starts at 1240 - 70 - 510 = 660 and the left one ends at 580, which leaves
    // 80 pixels between them.
    const int width = 510, rightLeft = PageWidth - Margin - width;
    int y = Margin;
    for (size_t i = 0; i < std::max(lefts.size(), rights.size()); i++) {
        // The taller paragraph of the pair decides where the next pair starts; when one side has
        // run out, the other goes on alone.
        int bottom = y;
        if (i < lefts.size())
            bottom = std::max(bottom, Place(page.Layout, lefts[i], Margin, y, width));
        if (i < rights.size())
            bottom = std::max(bottom, Place(page.Layout, rights[i], rightLeft, y, width));
        y = bottom + 30;
    }
    // Reading order is the whole left column and then the right one, although the loop above
    // places the texts in pairs.
    page.Paragraphs = lefts;
    page.Paragraphs.insert(page.Paragraphs.end(), rights.begin(), rights.end());
    page.Layout.Height = y + 40;
}

// Numbered clauses: the number at the margin, the clause's lines indented past it.
void NumberedClauses(CProsePage& page, const std::string& passage)
{
    int y = Margin, number = 1;
    for (const std::string& clause : Clauses(SentencesOfPassage(passage), 5)) {
        const std::string label = std::to_string(number++) + ".";
        // The label's own bottom is ignored: it shares the clause's top, and the clause's height
        // decides where the next one starts.
        Place(page.Layout, label, Margin, y, 70);
        y = Place(page.Layout, clause, Margin + 80, y, PageWidth - 2 * Margin - 80) + 24;
        // Two texts in the layout but one paragraph for the reader, since the label stands on the
        // clause's first line.
        page.Paragraphs.push_back(label + " " + clause);
    }
    page.Layout.Height = y + 40;
}

// A numbered list with lettered items nested under its items.
void NestedLists(CProsePage& page, const std::string& passage)
{
    const std::vector<std::string> sentences = SentencesOfPassage(passage);
    // The levels repeat after twelve sentences and start with 1, so every lettered item has a
    // numbered one above it. The labels run 1. (a) (b) 2. (a) 3. (a) (b) (c) 4. (a) (b), and the
    // thirteenth sentence is 5.
    const int levels[] = {1, 2, 2, 1, 2, 1, 2, 2, 2, 1, 2, 2};
    int y = Margin, number = 1;
    char letter = 'a';
    for (size_t i = 0; i < sentences.size(); i++) {
        const int level = levels[i % (sizeof levels / sizeof levels[0])];
        std::string label;
        if (level == 1) {
            label = std::to_string(number++) + ".";
            // Each numbered item starts its letters afresh; the numbers run on through the page.
            letter = 'a';
        } else {
            label = std::string("(") + letter++ + ")";
        }
        // Level 1 has its label at 70 and its text at 160; level 2 has its label at 160 and its
        // text at 250, so a nested label lines up with the text of its parent.
        const int indent = Margin + (level - 1) * 90;
        Place(page.Layout, label, indent, y, 80);
        y = Place(page.Layout, sentences[i], indent + 90, y, PageWidth - Margin - indent - 90) + 18;
        page.Paragraphs.push_back(label + " " + sentences[i]);
    }
    page.Layout.Height = y + 40;
}

void HeadedParagraphs(CProsePage& page, const std::string& passage, size_t pageNumber)
{
    int y = Margin;
    size_t heading = pageNumber * 2;
    for (const std::string& paragraph : ParagraphsOf(passage)) {
        const std::string title = Headings[heading++ % (sizeof Headings / sizeof Headings[0])];
        y = Place(page.Layout, title, Margin, y, PageWidth - 2 * Margin, HeadingFace, HeadingPoints) + 18;
        // The heading counts as a paragraph of its own, before the one it stands over.
        page.Paragraphs.push_back(title);
        y = Place(page.Layout, paragraph, Margin, y, PageWidth - 2 * Margin) + 40;
        page.Paragraphs.push_back(paragraph);
    }
    page.Layout.Height = y + 40;
}

// Prose with lines of figures after its first paragraph.
void Figures(CProsePage& page, const std::string& passage, size_t pageNumber)
{
    const std::vector<std::string> paragraphs = ParagraphsOf(passage);
    const size_t lines = sizeof FigureLines / sizeof FigureLines[0];
    int y = Margin;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        y = Place(page.Layout, paragraphs[p], Margin, y, PageWidth - 2 * Margin) + 30;
        page.Paragraphs.push_back(paragraphs[p]);
        if (p == 0)
            for (size_t l = 0; l < 3; l++) {
                const std::string line = FigureLines[(pageNumber * 3 + l) % lines];
                y = Place(page.Layout, line, Margin, y, PageWidth - 2 * Margin) + 12;
                page.Paragraphs.push_back(line);
            }
        // Two paragraphs end up 30 + 18 = 48 apart, while the last line of figures is 12 + 18 = 30
        // above the next paragraph.
        y += 18;
    }
    page.Layout.Height = y + 40;
}

// Decides both whether RenderProsePage sends the drawing through Spoiled and which kinds
// ProsePageTable sets in two columns on every other page. A new spoiled kind left out here would
// come out as the clean 32-bit drawing.
bool SpoiledKind(TProseKind kind)
{
    return kind == PK_Grey || kind == PK_Noise || kind == PK_Blur || kind == PK_Jpeg40 || kind == PK_Dpi200 ||
           kind == PK_Figures;
}

// A deterministic generator of small numbers.
struct CRandom {
    unsigned state;
    unsigned Next(unsigned range)
    {
        // A linear congruential step; unsigned arithmetic wraps at 2^32 by the language's rules,
        // so the sequence is the same wherever unsigned has 32 bits.
        state = state * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so eight are dropped. The
        // range must not be zero; the result is 0 to range - 1.
        return (state >> 8) % range;
    }
};

// A copy of the grey image with each pixel's value changed by the function of its place, its value
// and the generator.
template <typename TChange>
Pix* Changed(Pix* gray, unsigned seed, TChange change)
{
    // The changes go into a copy, so the grey image stays as it was and remains the caller's to
    // destroy.
    Pix* out = pixCopy(nullptr, gray);
    // One generator runs through the pixels row by row, so a change that draws one number more or
    // less shifts the grain of every later pixel.
    CRandom random{seed};
    const int w = pixGetWidth(out), h = pixGetHeight(out), wpl = pixGetWpl(out);
    l_uint32* data = pixGetData(out);
    for (int y = 0; y < h; y++) {
        // Rows are padded to whole 32-bit words, so they are stepped by words per line and not by
        // width.
        l_uint32* line = data + y * wpl;
        for (int x = 0; x < w; x++)
            SET_DATA_BYTE(line, x, std::clamp(change(x, y, static_cast<int>(GET_DATA_BYTE(line, x)), random), 0, 255));
    }
    return out;
}

// A grey, uneven background under the ink, with a little grain: the look of a scanned page.
Pix* ScannedLook(Pix* gray, unsigned seed)
{
    return Changed(gray, seed, [](int x, int y, int value, CRandom& random) {
        // The paper varies slowly between 164 and 212. A white pixel takes the paper's value, a
        // black one 25, and grain of -8 to 8 is added: at x = 0, y = 0 the paper is 198, so white
        // becomes 190 to 206.
        const double paper = 188 + 14 * std::sin(x / 310.0) + 10 * std::cos(y / 230.0);
        const double ink = value / 255.0;
        return static_cast<int>(paper * ink + 25 * (1 - ink)) + static_cast<int>(random.Next(17)) - 8;
    });
}

// Grain over the page and scattered black and white specks.
Pix* Noisy(Pix* gray, unsigned seed)
{
    return Changed(gray, seed, [](int, int, int value, CRandom& random) {
        value += static_cast<int>(random.Next(61)) - 30;
        // Of 1000 values four give black and four give white, about 0.4 percent each. Both numbers
        // are drawn for each pixel, speck or not, which keeps the sequence in step.
        const unsigned speck = random.Next(1000);
        return speck < 4 ? 0 : speck < 8 ? 255 : value;
    });
}

Pix* Jpeg(Pix* gray, int quality)
{
    // The round trip stays in memory: the encoder allocates the bytes, so leptonica's own free
    // releases them, and the new image is the caller's. A failed encoding gives null.
    l_uint8* bytes = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&bytes, &size, gray, quality, 0) != 0)
        return nullptr;
    Pix* read = pixReadMemJpeg(bytes, size, 0, 1, nullptr, 0);
    lept_free(bytes);
    return read;
}

}  // namespace

const std::vector<TProseKind>& ProseKinds()
{
    static const std::vector<TProseKind> kinds = {PK_Plain, PK_TwoColumns, PK_Clauses, PK_NestedLists, PK_Headings,
                                                  PK_Grey,  PK_Noise,      PK_Blur,    PK_Jpeg40,      PK_Dpi200};
    return kinds;
}

const char* ProseKindName(TProseKind kind)
{
    switch (kind) {
    case PK_Plain: return "plain";
    case PK_TwoColumns: return "two columns";
    case PK_Clauses: return "numbered clauses";
    case PK_NestedLists: return "nested lists";
    case PK_Headings: return "headings";
    case PK_Grey: return "grey background";
    case PK_Noise: return "noise";
    case PK_Blur: return "blur";
    case PK_Jpeg40: return "JPEG 40";
    case PK_Dpi200: return "200 dpi";
    case PK_Figures: return "figures";
    }
    // Reached only by a value outside the cases; without a default case, compilers can warn about
    // a kind that has no name yet.
    return "?";
}

std::vector<CProsePage> ProsePageTable(const std::vector<TProseKind>& kinds, int pagesPerKind)
{
    std::vector<CProsePage> table;
    // One counter serves all kinds, so no passage is used twice. For the ten kinds of ProseKinds
    // with two pages each, four single-column kinds take 8, the two-column kind 4 and five spoiled
    // kinds 3 each, 27 passages in all.
    size_t next = 0;
    auto passage = [&next]() -> const std::string& {
        if (next >= ProsePassages().size())
            throw std::length_error("the table needs more passages than there are");
        return ProsePassages()[next++];
    };
    for (TProseKind kind : kinds)
        for (int i = 0; i < pagesPerKind; i++) {
            CProsePage page;
            page.Kind = kind;
            page.Name = std::string(ProseKindName(kind)) + " " + std::to_string(i + 1);
            page.Layout.Width = PageWidth;
            // Spoiled kinds use two columns on their second, fourth and further even pages.
            // Figures is excepted because it has a layout of its own, which this branch would
            // bypass.
            const bool twoColumns = kind == PK_TwoColumns || (SpoiledKind(kind) && kind != PK_Figures && i % 2 == 1);
            if (twoColumns) {
                // The left passage is fetched in its own statement because the language does not
                // fix the order in which arguments are evaluated; two calls in one argument list
                // could swap the columns.
                const std::string& left = passage();
                TwoColumns(page, left, passage());
            } else if (kind == PK_Clauses) {
                NumberedClauses(page, passage());
            } else if (kind == PK_NestedLists) {
                NestedLists(page, passage());
            } else if (kind == PK_Headings) {
                HeadedParagraphs(page, passage(), static_cast<size_t>(i));
            } else if (kind == PK_Figures) {
                Figures(page, passage(), static_cast<size_t>(i));
            } else {
                OneColumn(page, passage());
            }
            page.Resolution = kind == PK_Dpi200 ? 200 : Dpi;
            table.push_back(page);
        }
    return table;
}

Pix* RenderProsePage(CProsePage& page)
{
    Pix* drawn = Render(page.Layout);
    if (!drawn || !SpoiledKind(page.Kind))
        return drawn;
    // The seed follows from the layout's height, so a page gets the same grain on every run and
    // pages of other heights get other grain.
    Pix* spoiled = Spoiled(drawn, page.Kind, static_cast<unsigned>(page.Layout.Height) * 31u);
    // Spoiled leaves its input alone, so the drawing is released here whether or not the spoiling
    // succeeded.
    pixDestroy(&drawn);
    return spoiled;
}

Pix* Spoiled(Pix* drawn, TProseKind kind, unsigned seed)
{
    Pix* gray = pixConvertRGBToLuminance(drawn);
    if (!gray)
        return nullptr;
    // With the kind added, the same seed gives different grain for different kinds.
    seed += static_cast<unsigned>(kind);
    Pix* spoiled = nullptr;
    switch (kind) {
    case PK_Grey:
    case PK_Figures: spoiled = ScannedLook(gray, seed); break;
    case PK_Noise: spoiled = Noisy(gray, seed); break;
    case PK_Blur: spoiled = Blurred(gray, 1); break;
    case PK_Jpeg40: spoiled = Jpeg(gray, 40); break;
    // From 300 dpi two thirds make 200, so a page 1240 pixels wide shrinks to about 827.
    case PK_Dpi200: spoiled = pixScaleGrayLI(gray, 2.0f / 3.0f, 2.0f / 3.0f); break;
    // A clone is one more reference to the same image, so the destroy below drops one reference
    // and the result lives on.
    default: spoiled = pixClone(gray); break;
    }
    pixDestroy(&gray);
    if (spoiled)
        pixSetResolution(spoiled, kind == PK_Dpi200 ? 200 : Dpi, kind == PK_Dpi200 ? 200 : Dpi);
    return spoiled;
}

std::vector<std::string> ProseWords(const CProsePage& page)
{
    // The words come from Paragraphs and not from the layout's texts, whose order differs for two
    // columns and which hold list labels apart.
    std::vector<std::string> words;
    for (const std::string& paragraph : page.Paragraphs)
        for (const std::string& word : WordsOf(paragraph))
            words.push_back(word);
    return words;
}

void ShadeInHalftone(Pix* pix, int left, int top, int right, int bottom)
{
    // The box is clipped to the image; right and bottom are not part of it.
    for (int y = std::max(0, top); y < std::min(bottom, pixGetHeight(pix)); y++)
        for (int x = std::max(0, left); x < std::min(right, pixGetWidth(pix)); x++) {
            // Squares of 6 by 6 pixels alternate, counted from the image's corner and not the
            // box's: (0,0) takes 0.55, (6,0) 0.75 and (6,6) 0.55 again. White red and green values
            // become 140 or 191, blue a tenth less, and black stays 0 because the shade
            // multiplies.
            const double shade = (x / 6 + y / 6) % 2 ? 0.75 : 0.55;
            l_int32 r = 0, g = 0, b = 0;
            pixGetRGBPixel(pix, x, y, &r, &g, &b);
            pixSetRGBPixel(pix, x, y, static_cast<l_int32>(r * shade), static_cast<l_int32>(g * shade),
                           static_cast<l_int32>(b * shade * 0.9));
        }
}

bool DrawCode128(Pix* pix, const std::string& data, int left, int top, int scale)
{
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = BARCODE_CODE128;
    // Zint draws a module two pixels wide at scale 1, hence the half: 3 pixels a module need a
    // scale of 1.5.
    symbol->scale = static_cast<float>(scale) / 2.0f;
    const int failed = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.c_str()),
                                                  static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, with which a symbol is still made, so they pass.
    if (failed >= ZINT_ERROR || !symbol->bitmap || pixGetDepth(pix) != 32) {
        ZBarcode_Delete(symbol);
        return false;
    }
    const int w = symbol->bitmap_width, h = symbol->bitmap_height;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The bitmap holds three bytes a pixel in rows without padding. All its pixels are
            // copied, background included, so whatever lay under the symbol is replaced.
            const unsigned char* rgb = symbol->bitmap + 3 * (y * w + x);
            pixSetRGBPixel(pix, left + x, top + y, rgb[0], rgb[1], rgb[2]);
        }
    ZBarcode_Delete(symbol);
    return true;
}

Pix* Photographed(Pix* drawn, const CPhotoLook& look, unsigned seed)
{
    if (!drawn || pixGetDepth(drawn) != 32)
        return nullptr;
    const float radians = static_cast<float>(look.Tilt * M_PI / 180.0);
    // Zero for width and height keeps the image's size: corners turned outside are cut off and the
    // gaps come in white. Without a tilt a copy is taken, since the loop below writes into the
    // image.
    Pix* tilted = std::fabs(look.Tilt) > 0 ? pixRotate(drawn, radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0)
                                           : pixCopy(nullptr, drawn);
    if (!tilted)
        return nullptr;
    // The lamp stands left of the page: the paper and the ink take the light that reaches them, in
    // a warm tint (blue falls off most); the shadow darkens the right edge further.
    const int w = pixGetWidth(tilted), h = pixGetHeight(tilted), wpl = pixGetWpl(tilted);
    l_uint32* data = pixGetData(tilted);
    CRandom random{seed};
    for (int y = 0; y < h; y++) {
        l_uint32* line = data + y * wpl;
        for (int x = 0; x < w; x++) {
            // The light is full at the left edge and 1 - LightFalloff at the right. With 0.5 the
            // middle still gets about 0.8, as the power of 1.3 makes the fall gentle at first.
            double light = 1.0 - look.LightFalloff * std::pow(static_cast<double>(x) / w, 1.3);
            // A weak dimming down the page as well, at most 6 percent, strongest just below the
            // middle.
            light *= 1.0 - 0.06 * std::sin(3.0 * y / h);
            if (look.ShadowedEdge) {
                // The distance from the right edge in units of 9 percent of the width: at the edge
                // 40 percent of the light is left, one unit in about 78 percent, two units in
                // about 99.
                const double far = static_cast<double>(w - x) / (0.09 * w);
                light *= 1.0 - 0.6 * std::exp(-far * far);
            }
            l_int32 r = 0, g = 0, b = 0;
            extractRGBValues(line[x], &r, &g, &b);
            // One value serves all three channels, so the grain changes brightness and leaves the
            // tint alone.
            const int grain = static_cast<int>(random.Next(25)) - 12;
            auto lit = [&](int value, double paper, double tint) {
                const double ink = value / 255.0;
                // Black ink reflects 38, not 0. In the top left corner, where the light is 1,
                // white becomes 238, 220, 180 before the grain.
                const double seen = (paper * ink + 38 * (1 - ink)) * light * tint;
                return std::clamp(static_cast<int>(seen) + grain, 0, 255);
            };
            composeRGBPixel(lit(r, 238, 1.0), lit(g, 232, 0.95), lit(b, 220, 0.82), &line[x]);
        }
    }
    // Averages 3 by 3 pixels. Coming after the grain, it softens grain and letters together; done
    // earlier, it would leave the grain sharp.
    Pix* soft = pixBlockconv(tilted, 1, 1);
    pixDestroy(&tilted);
    if (!soft)
        return nullptr;
    l_uint8* bytes = nullptr;
    size_t size = 0;
    // Stays null when encoding fails; the blurred image is released on either path.
    Pix* photo = nullptr;
    if (pixWriteMemJpeg(&bytes, &size, soft, look.JpegQuality, 0) == 0) {
        photo = pixReadMemJpeg(bytes, size, 0, 1, nullptr, 0);
        lept_free(bytes);
    }
    pixDestroy(&soft);
    if (photo)
        pixSetResolution(photo, Dpi, Dpi);
    return photo;
}

CPage HeadedColumnsPage(THeadedPicture picture)
{
    CPage page;
    page.Width = 2480;
    page.Height = 3508;
    // Each column is (2480 - 400 - 80) / 2 = 1000 wide; they start at 200 and 1280.
    const int margin = 200, gap = 80, column = (page.Width - 2 * margin - gap) / 2;
    CText heading;
    heading.Left = margin;
    heading.Top = margin;
    heading.Width = page.Width - 2 * margin;
    heading.Text = "Notes from a Journey along the Northern Coast";
    heading.Font = "DejaVu Serif Bold";
    heading.Points = 16;
    heading.Alignment = TA_Centre;
    page.Texts.push_back(heading);
    const int top = margin + HeightOf(heading) + 120;
    int bottom = top;
    for (int c = 0; c < 2; c++) {
        int y = top;
        for (int p = 0; p < 2; p++) {
            CText paragraph;
            paragraph.Left = margin + c * (column + gap);
            paragraph.Top = y;
            paragraph.Width = column;
            paragraph.Text = ProsePassage(static_cast<size_t>(5 + 2 * c + p));
            paragraph.Points = 11;
            paragraph.Alignment = TA_Justified;
            y += HeightOf(paragraph) + 70;
            page.Texts.push_back(paragraph);
        }
        // Each y includes the gap of 70 after its last paragraph, so what stands under the columns
        // is that much further from the text than the distances added below.
        bottom = std::max(bottom, y);
    }
    if (picture != HP_None) {
        const int width = 1000, height = 600;
        // On the bottom margin the picture's top is 3508 - 200 - 600 = 2708, however long the
        // columns are; under the text it follows the longer one.
        const int pictureTop = picture == HP_UnderText ? bottom + 100 : page.Height - margin - height;
        page.Pictures.push_back(CPicture{(page.Width - width) / 2, pictureTop, width, height});
        return page;
    }
    CText small;
    small.Left = margin;
    small.Top = bottom + 60;
    small.Width = page.Width - 2 * margin;
    small.Text = ProsePassage(12);
    small.Points = 9;
    page.Texts.push_back(small);
    return page;
}

}  // namespace PageGenerator
