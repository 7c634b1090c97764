// Book pages bent into the spine and pages on ruled notebook paper.
#include "PaperPages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <leptonica/allheaders.h>

namespace PageGenerator {

// Works column by column, shifting each down by its own drop and blending two source rows for
// fractions of a pixel. What is pushed past the bottom edge is lost. The drawing must be 32-bit,
// as the code reads one word a pixel.
Pix* CylinderWarped(Pix* drawn, int bend)
{
    if (!drawn || pixGetDepth(drawn) != 32)
        return nullptr;
    const int w = pixGetWidth(drawn), h = pixGetHeight(drawn);
    Pix* bent = pixCreate(w, h, 32);
    if (!bent)
        return nullptr;
    pixCopyResolution(bent, drawn);
    pixSetAllArbitrary(bent, 0xFFFFFF00);
    const l_uint32* from = pixGetData(drawn);
    l_uint32* to = pixGetData(bent);
    const int fromWpl = pixGetWpl(drawn), toWpl = pixGetWpl(bent);
    for (int x = 0; x < w; x++) {
        // Runs from 0 at the left edge to 1 at the right; the maximum avoids dividing by zero on a
        // page one pixel wide. With a bend of 40, the middle drops by 10 and the right edge by 40.
        const double across = static_cast<double>(x) / std::max(1, w - 1);
        const double drop = bend * across * across;
        const int whole = static_cast<int>(std::floor(drop));
        const double part = drop - whole;
        for (int y = 0; y < h; y++) {
            // The pixel drawn `drop` above, between two rows of the drawing.
            const int above = y - whole - 1, below = y - whole;
            // Rows outside the drawing count as white, which fills the gap left at the top.
            auto at = [&](int row) -> l_uint32 {
                return row < 0 || row >= h ? 0xFFFFFF00u : from[static_cast<std::ptrdiff_t>(row) * fromWpl + x];
            };
            const l_uint32 a = at(above), b = at(below);
            l_int32 ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
            extractRGBValues(a, &ar, &ag, &ab);
            extractRGBValues(b, &br, &bg, &bb);
            // For a drop of 2.25, row y takes a quarter of row y - 3 and three quarters of row y -
            // 2, so lines slope smoothly instead of jumping a pixel between columns.
            auto mix = [part](int upper, int lower) {
                return std::clamp(static_cast<int>(std::lround(part * upper + (1 - part) * lower)), 0, 255);
            };
            l_uint32 value = 0;
            composeRGBPixel(mix(ar, br), mix(ag, bg), mix(ab, bb), &value);
            to[static_cast<std::ptrdiff_t>(y) * toWpl + x] = value;
        }
    }
    return bent;
}

Pix* OnRuledPaper(Pix* drawn, const CRuling& ruling)
{
    // The checks also keep Pitch above zero, which the remainder below needs.
    if (!drawn || pixGetDepth(drawn) != 32 || ruling.Pitch <= ruling.Thickness || ruling.Thickness <= 0)
        return nullptr;
    Pix* written = pixCopy(nullptr, drawn);
    if (!written)
        return nullptr;
    const int w = pixGetWidth(written), h = pixGetHeight(written), wpl = pixGetWpl(written);
    l_uint32* data = pixGetData(written);
    l_int32 blueR = 0, blueG = 0, blueB = 0, redR = 0, redG = 0, redB = 0;
    extractRGBValues(ruling.Blue, &blueR, &blueG, &blueB);
    extractRGBValues(ruling.Red, &redR, &redG, &redB);
    for (int y = 0; y < h; y++) {
        // With the defaults, rows 60 to 62 are ruled, then 131 to 133. The first test is needed
        // because above FirstRule the remainder is zero or negative and would count as ruled.
        const bool ruled = y >= ruling.FirstRule && (y - ruling.FirstRule) % ruling.Pitch < ruling.Thickness;
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (int x = 0; x < w; x++) {
            const bool margin = x >= ruling.MarginAt && x < ruling.MarginAt + ruling.Thickness;
            if (!ruled && !margin)
                continue;
            // The paper's colour under the ink, darkened by it.
            const int r = margin ? redR : blueR, g = margin ? redG : blueG, b = margin ? redB : blueB;
            l_int32 inkR = 0, inkG = 0, inkB = 0;
            // Multiplying the colours keeps black at 0 and gives white paper the rule's own
            // colour: a red part of 140 stays 140 on white and becomes 70 on a grey of 128. Where
            // rules cross the margin, the margin's colour is used.
            extractRGBValues(line[x], &inkR, &inkG, &inkB);
            composeRGBPixel(r * inkR / 255, g * inkG / 255, b * inkB / 255, &line[x]);
        }
    }
    return written;
}

}  // namespace PageGenerator
