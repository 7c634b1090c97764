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
constexpr float MinColourDistance = 0.05f;
// A rule crosses this share of the page (the letters over it take a little of it).
constexpr float MinRuleShare = 0.4f;
// A notebook has several rules across the page; a heading's rule or a picture's edge is one.
constexpr int MinRules = 3;

// One rule found: its first and last row (or column) and its colour.
struct CRule {
    int From = 0, To = 0;
    bool Across = true;  // a rule across the page, or one down it
    CShare Share;
    int Luminance = 0;
};

// The runs of sampled lines (every `step` pixels) that are mostly coloured, thin enough to be
// rules (at most `thickest` pixels).
void FindRules(const std::vector<int>& coloured, int samples, int step, int thickest, bool across, std::vector<CRule>& rules)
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
        const int from = static_cast<int>(i) * step, to = static_cast<int>(end) * step + step - 1;
        if (to - from + 1 <= thickest) {
            CRule rule;
            rule.From = from;
            rule.To = to;
            rule.Across = across;
            rules.push_back(rule);
        }
        i = end + 1;
    }
}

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
    // eighth pixel along it: a page without rules across it pays no more. Then on every second
    // column for rules down the page.
    const int step = 2, sparse = 8;
    auto coloured = [&](int r, int g, int b) {
        return LuminanceOf(r, g, b) > 60 && Distance(ShareOf(r, g, b), paperShare) >= MinColourDistance;
    };
    auto count = [&](bool across) {
        const int lines = across ? height : width, length = across ? width : height;
        std::vector<int> counts(static_cast<size_t>((lines + step - 1) / step));
        for (int line = 0; line < lines; line += step)
            for (int along = 0; along < length; along += sparse) {
                int r, g, b;
                at(across ? along : line, across ? line : along, r, g, b);
                counts[static_cast<size_t>(line / step)] += coloured(r, g, b);
            }
        return counts;
    };
    const int dpi = pixGetXRes(source) > 0 ? pixGetXRes(source) : 300;
    const int thickest = std::max(4, dpi / 40);
    std::vector<CRule> rules;
    FindRules(count(true), (width + sparse - 1) / sparse, step, thickest, true, rules);
    if (rules.size() < static_cast<size_t>(MinRules))
        return CPixelsPtr();
    FindRules(count(false), (height + sparse - 1) / sparse, step, thickest, false, rules);

    // Each rule's colour: the mean of its coloured pixels.
    for (CRule& rule : rules) {
        long sum[3] = {0, 0, 0}, count = 0;
        for (int line = rule.From; line <= rule.To; line++)
            for (int along = 0; along < (rule.Across ? width : height); along += step) {
                const int x = rule.Across ? along : line, y = rule.Across ? line : along;
                if (x >= width || y >= height)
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
    std::vector<char> onRule(static_cast<size_t>(height), 0);
    for (const CRule& rule : rules)
        if (rule.Across)
            for (int y = std::max(0, rule.From - 3); y <= std::min(height - 1, rule.To + 3); y++)
                onRule[static_cast<size_t>(y)] = 1;
    const int darkest = paperLuminance * 45 / 100;
    long dark = 0;
    std::vector<long> inRuleColour(rules.size(), 0);
    for (int y = 0; y < height; y += step) {
        if (onRule[static_cast<size_t>(y)])
            continue;
        for (int x = 0; x < width; x += step) {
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
        const int from = std::max(0, rule.From - fringe);
        if (rule.Across) {
            for (int y = from; y <= std::min(height - 1, rule.To + fringe); y++)
                for (int x = 0; x < width; x++)
                    mend(x, y, rule);
        } else {
            for (int y = 0; y < height; y++)
                for (int x = from; x <= std::min(width - 1, rule.To + fringe); x++)
                    mend(x, y, rule);
        }
    }
    return std::make_shared<CPixels>(grey);
}

}  // namespace EngineImpl
