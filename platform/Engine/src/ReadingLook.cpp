// The look of paragraphs read from a page image.
#include "ReadingLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include <leptonica/allheaders.h>

namespace EngineImpl {

namespace {

// Letters that reach the ascenders' height (about 0.77 of the size, as boxes of read letters
// come out in the usual faces), the cap height (0.74) and the x-height alone (0.55: the boxes of
// round letters take in their overshoot above and below).
bool IsAscending(const std::string& s)
{
    return s.size() == 1 && std::strchr("bdhkl", s[0]) != nullptr;
}
bool IsCapital(const std::string& s)
{
    return s.size() == 1 && std::strchr("ABCDEFGHIKLMNOPRSTUVWXYZ", s[0]) != nullptr;
}
bool IsShort(const std::string& s)
{
    return s.size() == 1 && std::strchr("acemnorsuvwxz", s[0]) != nullptr;
}
// Letters whose middle row crosses upright stems only.
bool HasStems(const std::string& s)
{
    return s.size() == 1 && std::strchr("mnuhHIilNU", s[0]) != nullptr;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Letters that stand on the baseline on upright stems only: serif faces end the stems in feet.
bool StandsOnStems(const std::string& s)
{
    return s.size() == 1 && std::strchr("ilmnhrI", s[0]) != nullptr;
}

// The widths of the dark runs across the row y of the box.
void RowRuns(Pix* pix, const EngineTesseract::CBox& box, int y, std::vector<double>& widths)
{
    const int w = static_cast<int>(pixGetWidth(pix)), h = static_cast<int>(pixGetHeight(pix));
    if (y < 0 || y >= h)
        return;
    const int depth = pixGetDepth(pix);
    auto dark = [&](int x) {
        l_uint32 value = 0;
        pixGetPixel(pix, x, y, &value);
        if (depth == 1)
            return value != 0;
        if (depth == 32) {
            l_int32 r = 0, g = 0, b = 0;
            extractRGBValues(value, &r, &g, &b);
            return (r + g + b) / 3 < 128;
        }
        return depth == 8 && value < 128;
    };
    int run = 0;
    for (int x = std::max(0, box.Left); x <= std::min(w - 1, box.Right); x++) {
        if (x < box.Right && dark(x)) {
            run++;
        } else if (run > 0) {
            widths.push_back(run);
            run = 0;
        }
    }
}

// The widths of the dark runs across the middle row of the box.
void StemWidths(Pix* pix, const EngineTesseract::CBox& box, std::vector<double>& widths)
{
    RowRuns(pix, box, (box.Top + box.Bottom) / 2, widths);
}

// How much wider the letter is just above its baseline than its stems are at its middle: about 1
// for the plain stems of a sans face, 2 and more where serifs foot them; 0 when not told.
double FootSpread(Pix* pix, const EngineTesseract::CBox& box)
{
    const int height = box.Bottom - box.Top;
    if (height < 12)
        return 0;
    std::vector<double> stems, feet;
    StemWidths(pix, box, stems);
    // A row inside the feet, clear of the anti-aliased edge of the last one.
    RowRuns(pix, box, box.Bottom - 1 - std::max(1, height / 20), feet);
    if (stems.empty() || feet.empty())
        return 0;
    const double stem = *std::min_element(stems.begin(), stems.end());
    return stem > 0 ? *std::max_element(feet.begin(), feet.end()) / stem : 0;
}

// A letter or digit whose ink stands about the middle of its advance in a monospaced face.
bool IsCellLetter(const std::string& s)
{
    return s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0])) != 0 && std::strchr("fjrt1", s[0]) == nullptr;
}

// Whether the letters stand on a fixed pitch: in a monospaced face the middles of the letters
// next to each other in a word lie one advance apart whatever the letters, where a proportional
// face sets an "il" far closer than an "mw". Not told below a few dozen pairs.
bool FixedPitch(const EngineTesseract::CParagraph& paragraph)
{
    std::vector<double> steps;
    for (const EngineTesseract::CLine& line : paragraph.Lines)
        for (const EngineTesseract::CWord& word : line.Words)
            for (size_t i = 1; i < word.Symbols.size(); i++) {
                const EngineTesseract::CSymbol& a = word.Symbols[i - 1];
                const EngineTesseract::CSymbol& b = word.Symbols[i];
                if (IsCellLetter(a.Utf8) && IsCellLetter(b.Utf8))
                    steps.push_back((b.Box.Left + b.Box.Right - a.Box.Left - a.Box.Right) / 2.0);
            }
    if (steps.size() < 24)
        return false;
    const double step = Median(steps);
    if (step <= 0)
        return false;
    const auto onPitch = std::count_if(steps.begin(), steps.end(), [&](double s) { return std::fabs(s - step) <= 0.15 * step; });
    return static_cast<double>(onPitch) >= 0.85 * static_cast<double>(steps.size());
}

EngineTesseract::CBox LineBox(const EngineTesseract::CLine& line)
{
    EngineTesseract::CBox box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const EngineTesseract::CWord& word : line.Words)
        for (const EngineTesseract::CSymbol& symbol : word.Symbols) {
            box.Left = std::min(box.Left, symbol.Box.Left);
            box.Top = std::min(box.Top, symbol.Box.Top);
            box.Right = std::max(box.Right, symbol.Box.Right);
            box.Bottom = std::max(box.Bottom, symbol.Box.Bottom);
        }
    return box;
}

}  // namespace

CParagraphLook LookOf(const EngineTesseract::CParagraph& paragraph, Pix* pix, int resolution)
{
    CParagraphLook look;
    const double dpi = resolution > 0 ? resolution : 300;
    std::vector<double> tall, capitals, low, stems, feet;
    for (const EngineTesseract::CLine& line : paragraph.Lines)
        for (const EngineTesseract::CWord& word : line.Words)
            for (const EngineTesseract::CSymbol& symbol : word.Symbols) {
                const double height = symbol.Box.Bottom - symbol.Box.Top;
                if (height <= 0)
                    continue;
                if (IsAscending(symbol.Utf8))
                    tall.push_back(height);
                else if (IsCapital(symbol.Utf8))
                    capitals.push_back(height);
                else if (IsShort(symbol.Utf8))
                    low.push_back(height);
                if (pix && HasStems(symbol.Utf8))
                    StemWidths(pix, symbol.Box, stems);
                if (pix && StandsOnStems(symbol.Utf8))
                    if (const double spread = FootSpread(pix, symbol.Box); spread > 0)
                        feet.push_back(spread);
            }
    // On a line without ascenders the reader may take small letters for capitals of the same shape
    // ("S" for "s") or a short letter for an "l": a tall letter is one clearly above the x-height.
    if (low.size() >= 3) {
        const double xHeight = Median(low);
        auto shortOnes = [&](double height) { return height < 1.2 * xHeight; };
        tall.erase(std::remove_if(tall.begin(), tall.end(), shortOnes), tall.end());
        capitals.erase(std::remove_if(capitals.begin(), capitals.end(), shortOnes), capitals.end());
    }
    // The size in pixels, from the ascending letters when there are a few, else from the capitals
    // or the short letters.
    double size = 0;
    if (tall.size() >= 3)
        size = Median(tall) / 0.77;
    else if (capitals.size() >= 3)
        size = Median(capitals) / 0.74;
    else if (low.size() >= 3)
        size = Median(low) / 0.55;
    if (size > 0) {
        const double points = std::round(size * 72 / dpi * 2) / 2;  // to half a point
        look.SizeTwips = static_cast<int>(points * 20);
        // Bold strokes are about a seventh of the size wide, regular ones a tenth or less.
        if (stems.size() >= 4)
            look.Bold = Median(stems) > 0.125 * size;
    }
    // Monospaced where the letters keep a pitch (such faces foot their "i" and "l" whether serif or
    // not); else serif or sans where a few letters tell it; between the two, not told.
    if (FixedPitch(paragraph)) {
        look.Family = IFontFormatting::FamilyMonospace;
    } else if (feet.size() >= 4) {
        const double spread = Median(feet);
        if (spread > 1.6)
            look.Family = IFontFormatting::FamilySerif;
        else if (spread < 1.3)
            look.Family = IFontFormatting::FamilySans;
    }
    // The alignment where the lines tell it: three lines at least (four for justified text: a few
    // ragged lines may end together), their edges within a third of the size.
    if (paragraph.Lines.size() >= 3 && size > 0) {
        std::vector<EngineTesseract::CBox> boxes;
        for (const EngineTesseract::CLine& line : paragraph.Lines)
            if (!line.Words.empty())
                boxes.push_back(LineBox(line));
        if (boxes.size() >= 3) {
            const double slack = size / 3;
            int left = boxes[0].Left, right = boxes[0].Right;
            for (const auto& box : boxes) {
                left = std::min(left, box.Left);
                right = std::max(right, box.Right);
            }
            bool lefts = true, rights = true, rightsButLast = true, centres = true;
            const double middle = (left + right) / 2.0;
            for (size_t i = 0; i < boxes.size(); i++) {
                const bool last = i + 1 == boxes.size();
                // The first line may be indented.
                lefts = lefts && (boxes[i].Left - left <= slack || (i == 0 && boxes[i].Left - left <= 4 * size));
                const bool reaches = right - boxes[i].Right <= slack;
                rights = rights && reaches;
                if (!last)
                    rightsButLast = rightsButLast && reaches;
                centres = centres && std::fabs((boxes[i].Left + boxes[i].Right) / 2.0 - middle) <= slack;
            }
            if (lefts && rightsButLast && boxes.size() >= 4)
                look.Alignment = 3;
            else if (lefts)
                look.Alignment = 0;
            else if (rights)
                look.Alignment = 2;
            else if (centres)
                look.Alignment = 1;
        }
    }
    return look;
}

}  // namespace EngineImpl
