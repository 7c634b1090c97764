// Ruled notebook paper: the long thin coloured rules across the page (and a margin line down it)
// are found on a sparse grid of its pixels, and the reading copy takes them out, keeping the ink
// that lies over them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include <leptonica/allheaders.h>

#include "ReadingPaper.h"

namespace EngineImpl {

namespace {

// A colour as shares of its red, green and blue (its hue and saturation without its brightness).
struct CShare {
    float R = 1.0f / 3, G = 1.0f / 3, B = 1.0f / 3;
};

CShare ShareOf(int r, int g, int b)
{
    const int sum = r + g + b;
    if (sum < 60)  // next to black: no colour to tell
        return CShare();
    return {static_cast<float>(r) / sum, static_cast<float>(g) / sum, static_cast<float>(b) / sum};
}

float Distance(const CShare& a, const CShare& b)
{
    return std::max({std::fabs(a.R - b.R), std::fabs(a.G - b.G), std::fabs(a.B - b.B)});
}

int LuminanceOf(int r, int g, int b)
{
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// A colour this far from the paper's is no shade of the paper (nor of grey ink on it): a
// notebook's light blue is 0.08 off white, its red 0.25; a lamp's warm tint moves the paper, not
// the difference.
constexpr float MinColourDistance = 0.035f;
// A rule crosses this share of the page (the letters over it take a little of it).
constexpr float MinRuleShare = 0.4f;
// A notebook has many rules across the page; a heading's rule or a picture's edge is one.
constexpr int MinRules = 5;

// One rule found: where it starts at the page's edge (its first and last row at the left edge,
// or its first and last column at the top), how it slants (pixels down per pixel across, or
// across per pixel down), and its colour.
struct CRule {
    int From = 0, To = 0;
    double Slope = 0;
    bool Across = true;  // a rule across the page, or one down it
    CShare Share;
    int Luminance = 0;
};

// The runs of bins (of `step` lines each, the first at `first`) that are mostly coloured, thin
// enough to be rules (at most `thickest` pixels).
void FindRules(const std::vector<int>& coloured, int samples, int step, int first, int thickest, double slope, bool across,
               std::vector<CRule>& rules)
{
    const int need = std::max(1, static_cast<int>(MinRuleShare * samples));
    for (size_t i = 0; i < coloured.size();) {
        if (coloured[i] < need) {
            i++;
            continue;
        }
        size_t end = i;
        while (end + 1 < coloured.size() && coloured[end + 1] >= need)
            end++;
        const int from = first + static_cast<int>(i) * step, to = first + static_cast<int>(end) * step + step - 1;
        if (to - from + 1 <= thickest) {
            CRule rule;
            rule.From = from;
            rule.To = to;
            rule.Slope = slope;
            rule.Across = across;
            rules.push_back(rule);
        }
        i = end + 1;
    }
}

// Whether the rules across the page are a notebook's: several, a like distance apart (within a
// fifth of their usual distance, a gap of one or two missing rules allowed), over half the page's
// height at least. A heading's rule, a picture's edge or a few underlines are not.
bool RuledEvenly(const std::vector<CRule>& rules, int height)
{
    if (rules.size() < static_cast<size_t>(MinRules))
        return false;
    std::vector<int> gaps;
    for (size_t i = 1; i < rules.size(); i++)
        gaps.push_back(rules[i].From - rules[i - 1].From);
    std::vector<int> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const int usual = sorted[sorted.size() / 2];
    if (usual <= 0)
        return false;
    for (int gap : gaps) {
        const int apart = (gap + usual / 2) / usual;  // the distance in rules
        if (apart < 1 || apart > 3 || std::abs(gap - apart * usual) * 5 > usual)
            return false;
    }
    return (rules.back().From - rules.front().From) * 2 >= height;
}

// Paper scanned or photographed a little askew: its rules are sought at slants up to a degree
// either way, a fifth of a degree apart.
constexpr int Slants = 5;
constexpr double SlantStep = 0.2 * M_PI / 180;

}  // namespace

CPixelsPtr WithoutColouredRules(Pix* source)
{
    if (!source || pixGetDepth(source) != 32)
        return CPixelsPtr();
    const int width = pixGetWidth(source), height = pixGetHeight(source), wpl = pixGetWpl(source);
    if (width < 200 || height < 200)
        return CPixelsPtr();
    const l_uint32* data = pixGetData(source);
    auto at = [&](int x, int y, int& r, int& g, int& b) {
        const l_uint32 value = data[static_cast<std::ptrdiff_t>(y) * wpl + x];
        r = static_cast<int>(value >> 24);
        g = static_cast<int>((value >> 16) & 0xFF);
        b = static_cast<int>((value >> 8) & 0xFF);
    };
    // The paper's colour: the median of each channel over a sparse grid (most of a page is paper).
    std::array<std::array<int, 256>, 3> histograms{};
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8) {
            int r, g, b;
            at(x, y, r, g, b);
            histograms[0][r]++;
            histograms[1][g]++;
            histograms[2][b]++;
        }
    int paper[3] = {255, 255, 255};
    for (int c = 0; c < 3; c++) {
        int seen = 0;
        const int total = ((height + 7) / 8) * ((width + 7) / 8);
        for (int v = 0; v < 256; v++)
            if ((seen += histograms[c][v]) * 2 >= total) {
                paper[c] = v;
                break;
            }
    }
    const CShare paperShare = ShareOf(paper[0], paper[1], paper[2]);
    const int paperLuminance = LuminanceOf(paper[0], paper[1], paper[2]);
    if (paperLuminance < 100)
        return CPixelsPtr();  // no paper to speak of

    // Coloured pixels (neither paper nor ink, nor too dark to tell) on every second row, at every
    // eighth pixel along it: a page without enough of them for a few rules across it pays no more.
    const int step = 2, sparse = 8;
    auto coloured = [&](int r, int g, int b) {
        return LuminanceOf(r, g, b) > 60 && Distance(ShareOf(r, g, b), paperShare) >= MinColourDistance;
    };
    struct CPoint {
        int X, Y;
    };
    auto sample = [&](bool across) {
        std::vector<CPoint> found;
        const int lines = across ? height : width, length = across ? width : height;
        for (int line = 0; line < lines; line += step)
            for (int along = 0; along < length; along += sparse) {
                const int x = across ? along : line, y = across ? line : along;
                int r, g, b;
                at(x, y, r, g, b);
                if (coloured(r, g, b))
                    found.push_back({x, y});
            }
        return found;
    };
    const std::vector<CPoint> acrossPoints = sample(true);
    const int acrossSamples = (width + sparse - 1) / sparse, downSamples = (height + sparse - 1) / sparse;
    if (acrossPoints.size() < static_cast<size_t>(MinRules * MinRuleShare * acrossSamples))
        return CPixelsPtr();
    const int dpi = pixGetXRes(source) > 0 ? pixGetXRes(source) : 300;
    const int thickest = std::max(4, dpi / 40);
    // The rules of the points at the slant: each point counted in the bin where a line of that
    // slant through it meets the page's edge.
    auto rulesOf = [&](const std::vector<CPoint>& points, double slope, bool across, std::vector<CRule>& rules) {
        const int lines = across ? height : width, length = across ? width : height;
        const int margin = static_cast<int>(std::ceil(std::fabs(slope) * length)) + step;
        std::vector<int> bins(static_cast<size_t>((lines + 2 * margin) / step + 1));
        for (const CPoint& point : points) {
            const int line = across ? point.Y : point.X, along = across ? point.X : point.Y;
            const long start = std::lround(line - slope * along) + margin;
            if (start >= 0 && start / step < static_cast<long>(bins.size()))
                bins[static_cast<size_t>(start / step)]++;
        }
        FindRules(bins, across ? acrossSamples : downSamples, step, -margin, thickest, slope, across, rules);
    };
    std::vector<CRule> rules;
    double slope = 0;
    for (int slant = 0; slant <= 2 * Slants; slant++) {
        // Level first, then further and further either way: the level reading wins a tie.
        const int turn = (slant + 1) / 2 * (slant % 2 ? 1 : -1);
        const double tried = std::tan(turn * SlantStep);
        std::vector<CRule> found;
        rulesOf(acrossPoints, tried, true, found);
        if (found.size() > rules.size()) {
            rules.swap(found);
            slope = tried;
        }
    }
    if (!RuledEvenly(rules, height))
        return CPixelsPtr();
    // A margin line down the page slants the other way (the page turned as a whole).
    rulesOf(sample(false), -slope, false, rules);
    // Each rule's colour: the mean of its coloured pixels.
    for (CRule& rule : rules) {
        long sum[3] = {0, 0, 0}, count = 0;
        for (int line = rule.From; line <= rule.To; line++)
            for (int along = 0; along < (rule.Across ? width : height); along += step) {
                const int shift = static_cast<int>(std::lround(rule.Slope * along));
                const int x = rule.Across ? along : line + shift, y = rule.Across ? line + shift : along;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                int r, g, b;
                at(x, y, r, g, b);
                if (coloured(r, g, b)) {
                    sum[0] += r;
                    sum[1] += g;
                    sum[2] += b;
                    count++;
                }
            }
        if (count == 0)
            continue;
        const int r = static_cast<int>(sum[0] / count), g = static_cast<int>(sum[1] / count), b = static_cast<int>(sum[2] / count);
        rule.Share = ShareOf(r, g, b);
        rule.Luminance = std::max(1, LuminanceOf(r, g, b));
    }
    // Text in the rules' colour keeps them: the ink (dark pixels off the rules) is sampled, and
    // a rule whose colour a good share of it has is left.
    const int darkest = paperLuminance * 45 / 100;
    long dark = 0;
    std::vector<long> inRuleColour(rules.size(), 0);
    // The bands of the rules across the page, by where they meet its left edge.
    const int reach = static_cast<int>(std::ceil(std::fabs(slope) * width)) + 4;
    std::vector<char> onRule(static_cast<size_t>(height + 2 * reach), 0);
    for (const CRule& rule : rules)
        if (rule.Across)
            for (int y = rule.From - 3; y <= rule.To + 3; y++)
                if (y + reach >= 0 && y + reach < static_cast<int>(onRule.size()))
                    onRule[static_cast<size_t>(y + reach)] = 1;
    for (int y = 0; y < height; y += step) {
        for (int x = 0; x < width; x += step) {
            const long start = y - std::lround(slope * x) + reach;
            if (start >= 0 && start < static_cast<long>(onRule.size()) && onRule[static_cast<size_t>(start)])
                continue;
            int r, g, b;
            at(x, y, r, g, b);
            if (LuminanceOf(r, g, b) >= darkest)
                continue;
            dark++;
            const CShare share = ShareOf(r, g, b);
            for (size_t i = 0; i < rules.size(); i++)
                if (rules[i].Luminance > 0 && Distance(share, rules[i].Share) < MinColourDistance &&
                    Distance(share, paperShare) >= MinColourDistance)
                    inRuleColour[i]++;
        }
    }
    std::vector<CRule> taken;
    for (size_t i = 0; i < rules.size(); i++)
        if (rules[i].Luminance > 0 && inRuleColour[i] * 10 < dark * 3)
            taken.push_back(rules[i]);
    if (std::count_if(taken.begin(), taken.end(), [](const CRule& rule) { return rule.Across; }) < MinRules)
        return CPixelsPtr();

    // The grey of the page; on and beside each rule, a pixel of the rule's colour is the rule
    // darkened by the ink over it: divided by the rule's own brightness, it is that ink on paper.
    Pix* grey = pixConvertRGBToLuminance(source);
    if (!grey)
        return CPixelsPtr();
    pixCopyResolution(grey, source);
    l_uint32* out = pixGetData(grey);
    const int outWpl = pixGetWpl(grey);
    const int fringe = 2;
    auto mend = [&](int x, int y, const CRule& rule) {
        int r, g, b;
        at(x, y, r, g, b);
        const CShare share = ShareOf(r, g, b);
        if (Distance(share, rule.Share) >= 2 * MinColourDistance || Distance(share, paperShare) < MinColourDistance / 2)
            return;
        const int ink = std::min(255, LuminanceOf(r, g, b) * paperLuminance / rule.Luminance);
        SET_DATA_BYTE(out + static_cast<std::ptrdiff_t>(y) * outWpl, x, ink);
    };
    for (const CRule& rule : taken) {
        const int length = rule.Across ? width : height, lines = rule.Across ? height : width;
        for (int along = 0; along < length; along++) {
            const int shift = static_cast<int>(std::lround(rule.Slope * along));
            for (int line = std::max(0, rule.From + shift - fringe); line <= std::min(lines - 1, rule.To + shift + fringe); line++)
                mend(rule.Across ? along : line, rule.Across ? line : along, rule);
        }
    }
    return std::make_shared<CPixels>(grey);
}

}  // namespace EngineImpl
