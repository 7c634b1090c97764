// Table cells read from images of their own.
#include "ReadingCells.h"

#include <algorithm>
#include <memory>
#include <string>

#include <leptonica/allheaders.h>

namespace EngineImpl {

namespace {

struct CPixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
typedef std::unique_ptr<Pix, CPixDeleter> CPixHolder;
struct CBoxaDeleter {
    void operator()(Boxa* boxa) const { boxaDestroy(&boxa); }
};

// Dark pixels of the rectangle as 1s (a new image); null when Leptonica cannot make it.
Pix* InkOf(Pix* page, const PObj::CRect& rect)
{
    BOX* box = boxCreate(rect.left, rect.top, rect.Width(), rect.Height());
    CPixHolder cut(pixClipRectangle(page, box, nullptr));
    boxDestroy(&box);
    if (!cut)
        return nullptr;
    if (pixGetDepth(cut.get()) == 1)
        return cut.release();
    CPixHolder grey(pixGetDepth(cut.get()) == 32 ? pixConvertRGBToLuminance(cut.get()) : pixConvertTo8(cut.get(), 0));
    return grey ? pixThresholdToBinary(grey.get(), 140) : nullptr;
}

// Share of dark pixels in a row or column of the binary image.
double RowInk(Pix* ink, int y)
{
    l_int32 count = 0;
    BOX* box = boxCreate(0, y, pixGetWidth(ink), 1);
    pixCountPixelsInRect(ink, box, &count, nullptr);
    boxDestroy(&box);
    return count / static_cast<double>(std::max(1, pixGetWidth(ink)));
}

double ColumnInk(Pix* ink, int x)
{
    l_int32 count = 0;
    BOX* box = boxCreate(x, 0, 1, pixGetHeight(ink));
    pixCountPixelsInRect(ink, box, &count, nullptr);
    boxDestroy(&box);
    return count / static_cast<double>(std::max(1, pixGetHeight(ink)));
}

// A run of rows (or columns) at an edge that are mostly dark is what is left of a rule: it is
// cleared. At most a sixth of the side goes.
void ClearRuleEdges(Pix* ink)
{
    const int width = pixGetWidth(ink), height = pixGetHeight(ink);
    const double ruled = 0.5;
    auto clearRows = [&](int from, int step) {
        for (int y = from, n = 0; n < height / 6 && y >= 0 && y < height; y += step, n++) {
            if (RowInk(ink, y) < ruled && n > 0)
                break;
            if (RowInk(ink, y) >= ruled)
                pixRasterop(ink, 0, y, width, 1, PIX_CLR, nullptr, 0, 0);
        }
    };
    auto clearColumns = [&](int from, int step) {
        for (int x = from, n = 0; n < width / 6 && x >= 0 && x < width; x += step, n++) {
            if (ColumnInk(ink, x) < ruled && n > 0)
                break;
            if (ColumnInk(ink, x) >= ruled)
                pixRasterop(ink, x, 0, 1, height, PIX_CLR, nullptr, 0, 0);
        }
    };
    clearRows(0, 1);
    clearRows(height - 1, -1);
    clearColumns(0, 1);
    clearColumns(width - 1, -1);
}

PObj::CRect Union(const PObj::CRect& a, const PObj::CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

// Words read with the page stand for a cell from this many characters on, each word read with at
// least this confidence.
const size_t SureAlongSymbols = 3;
const float SureAlongConfidence = 70.0f;

// The other segmentations to try, best first, when the fitting one reads nothing.
std::vector<EngineTesseract::TSegmentation> TriedFor(EngineTesseract::TSegmentation fitting)
{
    using namespace EngineTesseract;
    switch (fitting) {
    case SG_Char:
        return {SG_Char, SG_Word, SG_Line};
    case SG_Word:
        return {SG_Word, SG_Line, SG_Char};
    case SG_Line:
        return {SG_Line, SG_Word, SG_Block};
    default:
        return {SG_Block, SG_Line};
    }
}

}  // namespace

CCellContent FindCellContent(Pix* page, int resolution, const PObj::CRect& inside)
{
    CCellContent content;
    content.Ink = PObj::CRect(0, 0, 0, 0);
    if (!page || inside.Width() < 3 || inside.Height() < 3)
        return content;
    CPixHolder ink(InkOf(page, inside));
    if (!ink)
        return content;
    ClearRuleEdges(ink.get());
    Boxa* found = pixConnCompBB(ink.get(), 8);
    std::unique_ptr<Boxa, CBoxaDeleter> boxes(found);
    if (!boxes)
        return content;
    // Specks: below a fortieth of an inch either way.
    const int speck = std::max(2, (resolution > 0 ? resolution : 300) / 40);
    std::vector<PObj::CRect> marks;
    for (int i = 0; i < boxaGetCount(found); i++) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(found, i, &x, &y, &w, &h);
        if (w < speck && h < speck)
            continue;
        const PObj::CRect mark(inside.left + x, inside.top + y, inside.left + x + w, inside.top + y + h);
        marks.push_back(mark);
        content.Ink = Union(content.Ink, mark);
    }
    if (marks.empty())
        return content;
    // Lines: marks that overlap in height, taken from the top.
    std::sort(marks.begin(), marks.end(), [](const PObj::CRect& a, const PObj::CRect& b) { return a.top < b.top; });
    int lines = 0, lineBottom = -1, tallest = 0;
    for (const PObj::CRect& mark : marks) {
        tallest = std::max(tallest, static_cast<int>(mark.Height()));
        if (lines == 0 || mark.top >= lineBottom - mark.Height() / 4) {
            lines++;
            lineBottom = mark.bottom;
        } else {
            lineBottom = std::max(lineBottom, static_cast<int>(mark.bottom));
        }
    }
    if (lines > 1 || content.Ink.Height() > 2 * tallest) {
        content.Segmentation = EngineTesseract::SG_Block;
        return content;
    }
    // One line: a gap wider than a third of its tallest letter parts words (letters of a word stand
    // closer).
    std::sort(marks.begin(), marks.end(), [](const PObj::CRect& a, const PObj::CRect& b) { return a.left < b.left; });
    int reach = marks.front().right;
    bool gap = false;
    for (const PObj::CRect& mark : marks) {
        if (3 * (mark.left - reach) > tallest)
            gap = true;
        reach = std::max(reach, static_cast<int>(mark.right));
    }
    if (gap)
        content.Segmentation = EngineTesseract::SG_Line;
    else if (content.Ink.Width() <= content.Ink.Height() * 5 / 4)
        content.Segmentation = EngineTesseract::SG_Char;
    else
        content.Segmentation = EngineTesseract::SG_Word;
    return content;
}

int XHeightOf(const std::vector<EngineTesseract::CLine>& lines)
{
    const std::string small = "acemnorsuvwxz";
    std::vector<int> heights;
    for (const EngineTesseract::CLine& line : lines)
        for (const EngineTesseract::CWord& word : line.Words)
            for (const EngineTesseract::CSymbol& symbol : word.Symbols)
                if (symbol.Utf8.size() == 1 && small.find(symbol.Utf8[0]) != std::string::npos)
                    heights.push_back(symbol.Box.Bottom - symbol.Box.Top);
    if (heights.size() < 5)
        return 0;
    std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

bool CellReadAlongHolds(const std::vector<EngineTesseract::CParagraph>& paragraphs)
{
    size_t symbols = 0;
    for (const EngineTesseract::CParagraph& paragraph : paragraphs)
        for (const EngineTesseract::CLine& line : paragraph.Lines)
            for (const EngineTesseract::CWord& word : line.Words) {
                if (word.Confidence < SureAlongConfidence)
                    return false;
                symbols += word.Symbols.size();
            }
    return symbols >= SureAlongSymbols;
}

void ReadCellImage(EngineTesseract::IReader& reader, Pix* page, int resolution, const PObj::CRect& inside,
                   bool oneLine, int xHeight, std::vector<EngineTesseract::CParagraph>& paragraphs, bool inColour)
{
    paragraphs.clear();
    CCellContent content = FindCellContent(page, resolution, inside);
    if (oneLine && content.Segmentation == EngineTesseract::SG_Block)
        content.Segmentation = EngineTesseract::SG_Line;
    if (content.Ink.IsRectEmpty())
        return;
    // The ink cut from the page (its own shades, not the threshold's) in a white frame: a lone
    // character framed as wide as it is high reads best; words and lines want a narrow frame (a wide
    // one makes the reader see quotes beside them).
    BOX* box = boxCreate(content.Ink.left, content.Ink.top, content.Ink.Width(), content.Ink.Height());
    CPixHolder cut(pixClipRectangle(page, box, nullptr));
    boxDestroy(&box);
    if (cut && inColour && pixGetDepth(cut.get()) == 8 && !pixGetColormap(cut.get())) {
        cut.reset(pixConvert8To32(cut.get()));
        if (cut)
            pixSetSpp(cut.get(), 3);
    }
    if (!cut)
        return;
    const int margin = content.Segmentation == EngineTesseract::SG_Char
                           ? std::max(10, static_cast<int>(content.Ink.Height()))
                           : std::max(8, std::min(12, static_cast<int>(content.Ink.Height()) / 3));
    CPixHolder framed(pixAddBlackOrWhiteBorder(cut.get(), margin, margin, margin, margin, L_GET_WHITE_VAL));
    if (!framed)
        return;
    pixCopyResolution(framed.get(), page);
    for (EngineTesseract::TSegmentation segmentation : TriedFor(content.Segmentation)) {
        reader.ReadCut(framed.get(), resolution, segmentation, paragraphs);
        bool any = false;
        for (const EngineTesseract::CParagraph& paragraph : paragraphs)
            for (const EngineTesseract::CLine& line : paragraph.Lines)
                for (const EngineTesseract::CWord& word : line.Words)
                    any = any || !word.Symbols.empty();
        if (any)
            break;
        paragraphs.clear();
    }
    // A lone letter whose capital has the same shape: its height against the page's x-height
    // tells which it is.
    if (xHeight > 0 && paragraphs.size() == 1 && paragraphs[0].Lines.size() == 1 &&
        paragraphs[0].Lines[0].Words.size() == 1 && paragraphs[0].Lines[0].Words[0].Symbols.size() == 1) {
        std::string& letter = paragraphs[0].Lines[0].Words[0].Symbols[0].Utf8;
        const std::string lower = "cosvwxz", upper = "COSVWXZ";
        const size_t at = letter.size() == 1 ? std::min(lower.find(letter[0]), upper.find(letter[0])) : std::string::npos;
        if (at != std::string::npos)
            letter.assign(1, content.Ink.Height() * 4 < xHeight * 5 ? lower[at] : upper[at]);
    }
    // Back to page pixels.
    const int dx = content.Ink.left - margin, dy = content.Ink.top - margin;
    for (EngineTesseract::CParagraph& paragraph : paragraphs)
        for (EngineTesseract::CLine& line : paragraph.Lines)
            for (EngineTesseract::CWord& word : line.Words)
                for (EngineTesseract::CSymbol& symbol : word.Symbols) {
                    symbol.Box.Left += dx;
                    symbol.Box.Right += dx;
                    symbol.Box.Top += dy;
                    symbol.Box.Bottom += dy;
                }
}

}  // namespace EngineImpl
