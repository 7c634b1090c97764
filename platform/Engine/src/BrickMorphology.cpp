// Erosion, dilation, opening and closing of black-and-white images by bricks (rectangles of pixels),
// in place of Leptonica's own functions of these names for the whole process.
//
// Leptonica shifts the whole image once for every pixel of the brick. The reader's search for rule
// lines opens each page with a brick a quarter of an inch long, across and down, which made that
// search a sixth of the reading's work. Here a brick of length L takes about log2(L) passes: a pixel
// combined with the one beside it, then each pair with the pair beside it, and so on, the last step
// overlapping the one before. The pixels that come out are Leptonica's, pad bits included; calls
// this file does not serve (another depth, a destination given, the symmetric boundary condition)
// go to Leptonica's functions.
#include "BrickMorphology.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <leptonica/allheaders.h>

#include "LeptonicaStandIns.h"

namespace EngineImpl {

namespace {

using TWord = l_uint32;

// Leptonica's 1-bit rows: pixel x is bit 31 - x % 32 of word x / 32. Pixels outside the image are
// off, for erosion as for dilation (its asymmetric boundary condition, the default).

// Each pixel x of the words combined with pixel x + k, pixels past the last word being off:
// and-ed for an erosion, or-ed for a dilation, from `in` into `out`.
template <bool Erode>
void CombineAhead(const TWord* __restrict in, TWord* __restrict out, int count, int k)
{
    const int q = k / 32, r = k % 32;
    const auto combined = [](TWord a, TWord b) { return Erode ? a & b : a | b; };
    int w = 0;
    if (r == 0) {
        for (; w + q < count; w++)
            out[w] = combined(in[w], in[w + q]);
    } else {
        for (; w + q + 1 < count; w++)
            out[w] = combined(in[w], (in[w + q] << r) | (in[w + q + 1] >> (32 - r)));
        if (w + q < count) {
            out[w] = combined(in[w], in[w + q] << r);
            w++;
        }
    }
    for (; w < count; w++)
        out[w] = Erode ? 0 : in[w];
}

// The words' pixels from pixel `from` on, into `count` words; pixels past `available` words are off.
void TakeFrom(const TWord* __restrict words, int available, int from, TWord* __restrict out, int count)
{
    const int q = from / 32, r = from % 32;
    // The words whose pixels come from two whole words (one when r is 0) of the source.
    const int whole = std::max(0, std::min(count, available - q - (r == 0 ? 0 : 1)));
    if (r == 0) {
        for (int w = 0; w < whole; w++)
            out[w] = words[w + q];
    } else {
        for (int w = 0; w < whole; w++)
            out[w] = (words[w + q] << r) | (words[w + q + 1] >> (32 - r));
    }
    for (int w = whole; w < count; w++) {
        const TWord first = w + q < available ? words[w + q] : 0;
        out[w] = r == 0 ? first : first << r;
    }
}

// Every window of `size` pixels from each pixel on (and-ed or or-ed), in `count` words: the words
// in `words`, `spare` as many words to work in. Answers the one of the two that holds the windows.
template <bool Erode>
TWord* Windows(TWord* words, TWord* spare, int count, int size)
{
    int span = 1;
    for (; 2 * span <= size; span *= 2) {
        CombineAhead<Erode>(words, spare, count, span);
        std::swap(words, spare);
    }
    // The last step overlaps the one before: two windows of `span` cover the whole size.
    if (span < size) {
        CombineAhead<Erode>(words, spare, count, size - span);
        std::swap(words, spare);
    }
    return words;
}

// The pad bits past the image's width in each row's last word: set (true) or cleared.
void SetPadBits(Pix* pix, bool on)
{
    const int width = pixGetWidth(pix), rest = width % 32;
    if (rest == 0)
        return;
    const int wpl = pixGetWpl(pix), height = pixGetHeight(pix);
    const TWord mask = ~static_cast<TWord>(0) >> rest;
    TWord* last = pixGetData(pix) + width / 32;
    for (int y = 0; y < height; y++, last += wpl)
        *last = on ? *last | mask : *last & ~mask;
}

// The brick's pass across: pixel x becomes the and (or) of the pixels x - before to x - before +
// size - 1 of its row. In place.
template <bool Erode>
void PassAcross(Pix* pix, int size, int before)
{
    const int width = pixGetWidth(pix), height = pixGetHeight(pix), wpl = pixGetWpl(pix);
    // A row sits behind whole words of off pixels, as many as the pixels it reaches back; the
    // windows then start at each pixel of the row and its margin.
    const int margin = (before + 31) / 32;
    const int count = margin + wpl + 1;
    std::vector<TWord> row(static_cast<size_t>(count)), spare(static_cast<size_t>(count));
    const TWord padMask = width % 32 == 0 ? ~static_cast<TWord>(0) : ~(~static_cast<TWord>(0) >> (width % 32));
    TWord* line = pixGetData(pix);
    for (int y = 0; y < height; y++, line += wpl) {
        std::fill(row.begin(), row.begin() + margin, 0u);
        std::copy(line, line + wpl, row.begin() + margin);
        row[static_cast<size_t>(margin + wpl - 1)] &= padMask;
        row[static_cast<size_t>(count - 1)] = 0;
        const TWord* windows = Windows<Erode>(row.data(), spare.data(), count, size);
        TakeFrom(windows, count, margin * 32 - before, line, wpl);
    }
}

// The brick's pass down: row y becomes the and (or) of the rows y - before to y - before + size - 1.
template <bool Erode>
void PassDown(Pix* pix, int size, int before)
{
    const int height = pixGetHeight(pix), wpl = pixGetWpl(pix);
    // The image behind `before` rows of off pixels; the windows start at each of those rows.
    const int rows = height + before;
    const size_t behind = static_cast<size_t>(before) * static_cast<size_t>(wpl);
    const std::unique_ptr<TWord[]> column(new TWord[static_cast<size_t>(rows) * static_cast<size_t>(wpl)]);
    TWord* data = pixGetData(pix);
    std::fill(column.get(), column.get() + behind, 0u);
    std::copy(data, data + static_cast<size_t>(height) * static_cast<size_t>(wpl), column.get() + behind);
    // Each row combined with the one k rows below it, rows past the last being off: the rows lie
    // one after the other, so a word is combined with the word k rows on, read before it is written.
    const auto combine = [&](int k) {
        TWord* words = column.get();
        const size_t ahead = static_cast<size_t>(k) * static_cast<size_t>(wpl);
        const size_t total = static_cast<size_t>(rows) * static_cast<size_t>(wpl);
        const size_t combined = total > ahead ? total - ahead : 0;
#pragma GCC ivdep
        for (size_t i = 0; i < combined; i++)
            words[i] = Erode ? words[i] & words[i + ahead] : words[i] | words[i + ahead];
        if (Erode)
            std::fill(words + combined, words + total, 0u);
    };
    int span = 1;
    for (; 2 * span <= size; span *= 2)
        combine(span);
    if (span < size)
        combine(size - span);
    std::copy(column.get(), column.get() + static_cast<size_t>(height) * static_cast<size_t>(wpl), data);
}

// One erosion or dilation by a brick of hsize by vsize with its centre at (hsize / 2, vsize / 2), as
// Leptonica places it, in place. An erosion reaches back from a pixel to the brick's centre; a
// dilation reaches back as far as the brick goes beyond its centre.
template <bool Erode>
void ByBrick(Pix* pix, int hsize, int vsize)
{
    if (hsize > 1)
        PassAcross<Erode>(pix, hsize, Erode ? hsize / 2 : hsize - 1 - hsize / 2);
    if (vsize > 1)
        PassDown<Erode>(pix, vsize, Erode ? vsize / 2 : vsize - 1 - vsize / 2);
    // Leptonica erodes into an image it first sets whole, pad bits too, and dilates into one it
    // first clears.
    SetPadBits(pix, Erode);
}

// Whether this file serves the call; otherwise Leptonica's function does.
bool Served(Pix* pixd, Pix* pixs, l_int32 hsize, l_int32 vsize)
{
    constexpr l_int32 LargestBrick = 1 << 16;
    return pixd == nullptr && pixs != nullptr && pixGetDepth(pixs) == 1 && pixGetWidth(pixs) > 0 &&
           pixGetHeight(pixs) > 0 && hsize >= 1 && vsize >= 1 && (hsize > 1 || vsize > 1) &&
           hsize <= LargestBrick && vsize <= LargestBrick &&
           getMorphBorderPixelColor(L_MORPH_ERODE, 1) == 0;  // the asymmetric boundary condition
}

// A copy of the image's pixels to work on, as Leptonica's template makes it (resolution, colormap,
// text, input format); null when it cannot be made.
Pix* WorkingCopy(Pix* pixs)
{
    Pix* made = pixCreateTemplate(pixs);
    if (made)
        std::memcpy(pixGetData(made), pixGetData(pixs),
                    sizeof(TWord) * static_cast<size_t>(pixGetWpl(pixs)) * static_cast<size_t>(pixGetHeight(pixs)));
    return made;
}

using TBrickFunction = PIX* (*)(PIX*, PIX*, l_int32, l_int32);

TBrickFunction LeptonicaOwn(const char* name)
{
    return reinterpret_cast<TBrickFunction>(LeptonicaOwnFunction(name));
}

}  // namespace

PIX* LeptonicaBrick(TBrick operation, PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    static const TBrickFunction own[] = {LeptonicaOwn("pixErodeBrick"), LeptonicaOwn("pixDilateBrick"),
                                         LeptonicaOwn("pixOpenBrick"), LeptonicaOwn("pixCloseBrick")};
    const TBrickFunction function = own[static_cast<int>(operation)];
    return function ? function(pixd, pixs, hsize, vsize) : nullptr;
}

PIX* BrickMorphed(TBrick operation, PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    if (!Served(pixd, pixs, hsize, vsize))
        return LeptonicaBrick(operation, pixd, pixs, hsize, vsize);
    Pix* made = WorkingCopy(pixs);
    if (!made)
        return nullptr;
    // Each step an erosion (true) or a dilation: an opening erodes first, a closing dilates first.
    static const std::vector<bool> steps[] = {{true}, {false}, {true, false}, {false, true}};
    try {
        for (const bool erode : steps[static_cast<int>(operation)]) {
            if (erode)
                ByBrick<true>(made, hsize, vsize);
            else
                ByBrick<false>(made, hsize, vsize);
        }
    } catch (const std::bad_alloc&) {
        // As Leptonica answers when it cannot allocate: no image (its callers are C and C++ that
        // take no exception).
        pixDestroy(&made);
    }
    return made;
}

}  // namespace EngineImpl

// Leptonica's names, for every caller in the process (the reader's among them).
extern "C" {

PELM_EXPORT PIX* pixErodeBrick(PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    return EngineImpl::BrickMorphed(EngineImpl::TBrick::Erode, pixd, pixs, hsize, vsize);
}

PELM_EXPORT PIX* pixDilateBrick(PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    return EngineImpl::BrickMorphed(EngineImpl::TBrick::Dilate, pixd, pixs, hsize, vsize);
}

PELM_EXPORT PIX* pixOpenBrick(PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    return EngineImpl::BrickMorphed(EngineImpl::TBrick::Open, pixd, pixs, hsize, vsize);
}

PELM_EXPORT PIX* pixCloseBrick(PIX* pixd, PIX* pixs, l_int32 hsize, l_int32 vsize)
{
    return EngineImpl::BrickMorphed(EngineImpl::TBrick::Close, pixd, pixs, hsize, vsize);
}

}  // extern "C"
